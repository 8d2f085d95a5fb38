#pragma once
// The OpenGL ES device's context hooks on this platform. The host layer owns
// the contexts: the one it made for the engine (the main context) and the one
// of the main display's surface, which the device renders with.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <cstdint>

class EAGLContext;

// What Present hands to the main display connection.
struct IosPresentParams
{
    GfxFrameStats frameStats;
    bool frameRendered = false;   // a rendered frame was waiting
    bool presentRequested = false;
};

// True once after the device presented through Present: the host's frame
// then leaves the present to it instead of presenting the frame a second time.
bool HostTakeDevicePresented();

namespace IosGlesContext
{
// Remembers the main context, prepares the main display for rendering, makes
// its surface's context current and zeroes the blit-copy programs. False
// without a main context.
bool Create();
bool IsValid();
// Deletes the blit-copy programs.
void Destroy();
// The framebuffer the platform renders to by default (always 0 here).
bool GetDefaultFramebuffer(uint32_t* framebuffer);
// Makes the surface context current, looking it up first when not known yet.
bool Acquire();
// Leaves no context current.
void Release();
// Sends the frame's present parameters to the main display connection.
void Present();
EAGLContext* GetCurrentContext();
EAGLContext* GetMainContext();

// The hooks as GfxDeviceGLES takes them.
GlesContextHooks GetHooks();
// Tests: forget both contexts.
void ResetForTests();
} // namespace IosGlesContext
