#include "Runtime/ScriptBindings/GradientEvaluation.h"

#include <algorithm>

namespace
{
// One channel group (colour or alpha) over its own key times.
template<class Value, class Lerp>
Value EvaluateKeys(const uint16_t* times, int count, bool fixed, float time, Value fallback, Value (*key)(const Gradient&, int),
                   const Gradient& gradient, Lerp lerp)
{
    if (count < 2)
        return fallback;
    float t = time * 65535.0f;
    t = std::clamp(t, float(times[0]), float(times[count - 1]));
    int i = 1;
    while (i < count - 1 && float(times[i]) < t)
        ++i;
    if (fixed)
        return t <= float(times[0]) ? key(gradient, 0) : key(gradient, i);
    const float span = std::max(float(times[i]) - float(times[i - 1]), 1e-6f);
    const float f = std::min((t - float(times[i - 1])) / span, 1.0f);
    return lerp(key(gradient, i - 1), key(gradient, i), f);
}

struct Rgb
{
    float r, g, b;
};

Rgb ColorKey(const Gradient& g, int i) { return {g.m_Keys[i].r, g.m_Keys[i].g, g.m_Keys[i].b}; }
float AlphaKey(const Gradient& g, int i) { return g.m_Keys[i].a; }

uint8_t ToByte(float v)
{
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
} // namespace

namespace GradientEvaluation
{
ColorRGBA32 Evaluate(const Gradient& gradient, float time)
{
    const bool fixed = gradient.m_Mode == Gradient::kGradientModeFixed;
    const Rgb rgb = EvaluateKeys<Rgb>(gradient.m_ColorTimes, gradient.m_NumColorKeys, fixed, time, Rgb{1, 1, 1}, &ColorKey, gradient,
                                      [](Rgb a, Rgb b, float f) { return Rgb{a.r + f * (b.r - a.r), a.g + f * (b.g - a.g), a.b + f * (b.b - a.b)}; });
    const float alpha = EvaluateKeys<float>(gradient.m_AlphaTimes, gradient.m_NumAlphaKeys, fixed, time, 1.0f, &AlphaKey, gradient,
                                            [](float a, float b, float f) { return a + f * (b - a); });
    return ColorRGBA32(ToByte(rgb.r), ToByte(rgb.g), ToByte(rgb.b), ToByte(alpha));
}

void SetLastColorKey(Gradient& gradient, ColorRGBA32 color)
{
    if (gradient.m_NumColorKeys < 2)
    {
        gradient.m_NumColorKeys = 2;
        gradient.m_ColorTimes[1] = 65535;
    }
    if (gradient.m_NumAlphaKeys < 2)
    {
        gradient.m_NumAlphaKeys = 2;
        gradient.m_AlphaTimes[1] = 65535;
    }
    ColorRGBAf& lastColor = gradient.m_Keys[gradient.m_NumColorKeys - 1];
    lastColor.r = color.r / 255.0f;
    lastColor.g = color.g / 255.0f;
    lastColor.b = color.b / 255.0f;
    gradient.m_Keys[gradient.m_NumAlphaKeys - 1].a = color.a / 255.0f;
}

} // namespace GradientEvaluation

namespace WidthCurve
{
void SetEndValue(AnimationCurve& curve, float widthMultiplier, float width)
{
    const float value = width / widthMultiplier;
    if (curve.GetKeyCount() >= 2)
    {
        curve.GetKey(curve.GetKeyCount() - 1).value = value;
        curve.InvalidateCache();
        return;
    }
    Keyframe key(1.0f, value);
    curve.AddKey(key);
}
} // namespace WidthCurve
