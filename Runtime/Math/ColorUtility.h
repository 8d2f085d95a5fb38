#pragma once

#include <cstdint>
#include <string_view>

#include "Runtime/Math/Color.h"

// The player setting "m_ActiveColorSpace", or -1 while no player settings
// object exists. The player settings install their getter when they are created
// and remove it (null) when destroyed.
typedef int32_t (*ActiveColorSpaceGetter)();
void SetActiveColorSpaceGetter(ActiveColorSpaceGetter getter);
int32_t GetActiveColorSpaceOrNone();

// Colour of a black body at a temperature in kelvin (alpha 1).
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin);

// Parses "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or one of the named colours
// (ASCII case ignored). out is set to opaque white first, so a failed parse
// leaves opaque white.
bool TryParseHtmlColor(std::string_view text, ColorRGBA32* out);
