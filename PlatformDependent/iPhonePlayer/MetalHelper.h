#pragma once
// The steps a display's Metal surface runs: layer configuration, proxy
// textures standing for the drawable, render target and its multisample
// texture, depth-stencil texture, engine render surfaces, and the frame
// sequence that acquires the real drawable only at its first use.
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"

void InitRenderingMTL();
uint32_t MetalColorFormat(bool wideColor, bool srgb);
void CreateSystemRenderingSurfaceMTL(QueltDisplaySurfaceMTL* surface);
void CreateRenderTargetMTL(QueltDisplaySurfaceMTL* surface);
void DestroyRenderTargetMTL(QueltDisplaySurfaceMTL* surface);
void CreateSharedDepthbufferMTL(QueltDisplaySurfaceMTL* surface);
void DestroySharedDepthbufferMTL(QueltDisplaySurfaceMTL* surface);
void CreateRenderingSurfaceMTL(QueltDisplaySurfaceMTL* surface);
void DestroyRenderingSurfaceMTL(QueltDisplaySurfaceMTL* surface);
void StartFrameRenderingMTL(QueltDisplaySurfaceMTL* surface);
platform::MTLTexturePtr AcquireDrawableMTL(QueltDisplaySurfaceMTL* surface);
// Called when the device resolves an engine colour surface for a pass.
void SwapInDrawableMTL(RenderSurfaceBase* surface);
void PreparePresentMTL(QueltDisplaySurfaceMTL* surface);
void PresentMTL(QueltDisplaySurfaceMTL* surface);
void PresentOnSecondQueueMTL(QueltDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(QueltDisplaySurfaceMTL* surface);

// The Metal device's side the host uses (least form).
platform::MTLCommandBufferPtr& QueltCurrentMTLCommandBuffer();
bool& MetalAcquireDrawableSwitchOff();
