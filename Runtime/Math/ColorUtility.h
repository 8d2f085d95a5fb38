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

// One colour channel between the sRGB curve and linear light, exact at 0 and
// 1; values above 1 follow plain powers of 2.2 and 1/2.2.
float GammaToLinearSpace(float v);
float LinearToGammaSpace(float v);

// Colour of a black body at a temperature in kelvin (alpha 1).
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin);

// Parses "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or one of the named colours
// (ASCII case ignored). out is set to opaque white first, so a failed parse
// leaves opaque white.
bool TryParseHtmlColor(std::string_view text, ColorRGBA32* out);
