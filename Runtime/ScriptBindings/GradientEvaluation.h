#pragma once
// Gradient colours as line and trail geometry takes them, and the edits the
// line and trail renderer calls make to gradients and width curves.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

namespace GradientEvaluation
{
// The colour at a normalised time as four bytes: colour and alpha each from
// their own keys (white / opaque with fewer than two keys), blended or fixed
// by the gradient's mode, each channel clamped to 0..1, times 255 plus 0.5.
ColorRGBA32 Evaluate(const Gradient& gradient, float time);
// Makes sure two colour and two alpha keys exist and gives the last ones the colour.
void SetLastColorKey(Gradient& gradient, ColorRGBA32 color);
} // namespace GradientEvaluation

namespace WidthCurve
{
// The width curve's end value: the last key takes width / multiplier, or a
// key at time 1 is added when the curve has fewer than two keys.
void SetEndValue(AnimationCurve& curve, float widthMultiplier, float width);
} // namespace WidthCurve
