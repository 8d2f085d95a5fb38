#pragma once
// Surfaces that follow the dynamic-resolution scale.

#include <cstdint>
#include <set>

#include "Runtime/GfxDevice/GfxDevice.h"

class DynamicResolutionRegistry
{
public:
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    std::set<RenderSurfaceBase*> surfaces;
    DynamicResolutionScale records[3];
    uint32_t recordIndex = 0;
};

DynamicResolutionRegistry& GetDynamicResolutionRegistry();
void RegisterScalableSurface(DynamicResolutionRegistry& registry, RenderSurfaceBase* surface);
void UnregisterScalableSurface(DynamicResolutionRegistry& registry, RenderSurfaceBase* surface, bool reset);
float GetWidthScaleFactor(const DynamicResolutionRegistry& registry);
float GetHeightScaleFactor(const DynamicResolutionRegistry& registry);
