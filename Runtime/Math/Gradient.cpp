#include "Runtime/Math/Gradient.h"

#include <algorithm>
#include <utility>

namespace
{
const float kInv65535 = 1.0f / 65535.0f;

// Clamp into [0, 1]; NaN counts as 0.
float Saturate(float v)
{
    return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
}

uint16_t TimeToFraction(float time)
{
    return uint16_t(Saturate(time) * 65535.0f + 0.5f);
}

void SwapRGB(ColorRGBAf& a, ColorRGBAf& b)
{
    std::swap(a.r, b.r);
    std::swap(a.g, b.g);
    std::swap(a.b, b.b);
}

// Adjacent-swap sort by time; equal times keep their input order.
template <class SwapValue>
void SortKeys(uint16_t* times, int count, SwapValue swapValue)
{
    for (int i = 1; i < count; ++i)
        for (int j = i - 1; j >= 0 && times[j + 1] < times[j]; --j)
        {
            std::swap(times[j], times[j + 1]);
            swapValue(j, j + 1);
        }
}

// Blend: linear between the keys around t; fixed: the first key at or after t.
template <class Get>
float EvaluateChannel(const uint16_t* times, int count, float t, bool fixed, Get value)
{
    if (count <= 0)
        return 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float ti = times[i] * kInv65535;
        if (t <= ti)
        {
            if (fixed || i == 0)
                return value(i);
            const float t0 = times[i - 1] * kInv65535;
            const float span = ti - t0;
            if (span <= 0.0f)
                return value(i);
            const float f = (t - t0) / span;
            return value(i - 1) + (value(i) - value(i - 1)) * f;
        }
    }
    return value(count - 1);
}

ColorRGBAf EvaluateGradient(const Gradient& g, float t, bool fixed)
{
    ColorRGBAf c;
    for (int ch = 0; ch < 3; ++ch)
        c[ch] = EvaluateChannel(g.m_ColorTimes, g.m_NumColorKeys, t, fixed, [&](int i) { return g.m_Keys[i][ch]; });
    c.a = EvaluateChannel(g.m_AlphaTimes, g.m_NumAlphaKeys, t, fixed, [&](int i) { return g.m_Keys[i].a; });
    return c;
}

uint32_t PackColor(const ColorRGBAf& c)
{
    uint32_t packed = 0;
    for (int ch = 0; ch < 4; ++ch)
    {
        const float v = Saturate(c[ch]) * 255.0f + 0.5f;
        packed |= uint32_t(v) << (8 * ch);
    }
    return packed;
}
}  // namespace

Gradient::Gradient()
{
    for (int i = 0; i < kMaxNumKeys; ++i)
    {
        m_Keys[i] = ColorRGBAf(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = m_Keys[1] = ColorRGBAf(1, 1, 1, 1);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_Mode = kGradientModeBlend;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::SetColorKeys(const ColorKey* keys, int count)
{
    count = std::clamp(count, 0, int(kMaxNumKeys));
    for (int i = 0; i < count; ++i)
    {
        m_Keys[i].r = keys[i].r;
        m_Keys[i].g = keys[i].g;
        m_Keys[i].b = keys[i].b;
        m_ColorTimes[i] = TimeToFraction(keys[i].time);
    }
    m_NumColorKeys = uint8_t(count);
    SortKeys(m_ColorTimes, count, [this](int a, int b) { SwapRGB(m_Keys[a], m_Keys[b]); });
    EnsureTwoColorKeys();
}

void Gradient::SetAlphaKeys(const AlphaKey* keys, int count)
{
    count = std::clamp(count, 0, int(kMaxNumKeys));
    for (int i = 0; i < count; ++i)
    {
        m_Keys[i].a = keys[i].alpha;
        m_AlphaTimes[i] = TimeToFraction(keys[i].time);
    }
    m_NumAlphaKeys = uint8_t(count);
    SortKeys(m_AlphaTimes, count, [this](int a, int b) { std::swap(m_Keys[a].a, m_Keys[b].a); });
    EnsureTwoAlphaKeys();
}

void Gradient::EnsureTwoColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
    m_NumColorKeys = 2;
}

void Gradient::EnsureTwoAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
    m_NumAlphaKeys = 2;
}

bool Gradient::operator==(const Gradient& o) const
{
    if (m_Mode != o.m_Mode || m_NumColorKeys != o.m_NumColorKeys || m_NumAlphaKeys != o.m_NumAlphaKeys)
        return false;
    for (int i = 0; i < m_NumColorKeys; ++i)
        if (m_ColorTimes[i] != o.m_ColorTimes[i] || m_Keys[i].r != o.m_Keys[i].r || m_Keys[i].g != o.m_Keys[i].g ||
            m_Keys[i].b != o.m_Keys[i].b)
            return false;
    for (int i = 0; i < m_NumAlphaKeys; ++i)
        if (m_AlphaTimes[i] != o.m_AlphaTimes[i] || m_Keys[i].a != o.m_Keys[i].a)
            return false;
    return true;
}

ColorRGBAf Gradient::EvaluateBlend(float t) const
{
    return EvaluateGradient(*this, t, false);
}

ColorRGBAf Gradient::EvaluateFixed(float t) const
{
    return EvaluateGradient(*this, t, true);
}

void Gradient::Bake(const Gradient& gradient, GradientBakedTable& out)
{
    float times[GradientBakedTable::kMaxTimes];
    int count = 0;
    auto addUnique = [&](float t) {
        for (int i = 0; i < count; ++i)
            if (times[i] == t)
                return;
        times[count++] = t;
    };
    for (int i = 0; i < gradient.m_NumColorKeys && i < kMaxNumKeys; ++i)
        addUnique(gradient.m_ColorTimes[i] * kInv65535);
    for (int i = 0; i < gradient.m_NumAlphaKeys && i < kMaxNumKeys; ++i)
        addUnique(gradient.m_AlphaTimes[i] * kInv65535);
    const bool fixed = gradient.m_Mode == kGradientModeFixed;
    if (fixed)
        for (int i = 0; i < count; ++i)
            times[i] -= kInv65535;
    for (int i = 1; i < count; ++i)
        for (int j = i - 1; j >= 0 && times[j + 1] < times[j]; --j)
            std::swap(times[j], times[j + 1]);
    if (count < GradientBakedTable::kMaxTimes)
        times[count++] = 1.0f;
    while (count % 4 != 0)
        times[count++] = 1.0f;

    for (int i = 0; i < count; ++i)
    {
        out.times[i] = times[i];
        out.colors[i] = fixed ? gradient.EvaluateFixed(times[i]) : gradient.EvaluateBlend(times[i]);
    }
    for (int i = count; i < GradientBakedTable::kMaxTimes; ++i)
    {
        out.times[i] = 1.0f;
        out.colors[i] = out.colors[count - 1];
    }
    out.timeCount = count;
    out.reserved = 0;
    out.inverseDeltas[0] = 0.0f;
    for (int i = 1; i < GradientBakedTable::kMaxTimes; ++i)
        out.inverseDeltas[i] = i < count ? 1.0f / std::max(times[i] - times[i - 1], 0.000001f) : 0.0f;
}

void GradientEvaluateBlendPacked4(const Gradient& gradient, const float times[4], uint32_t out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = PackColor(gradient.EvaluateBlend(times[i]));
}

void GradientEvaluateFixedPacked4(const Gradient& gradient, const float times[4], uint32_t out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = PackColor(gradient.EvaluateFixed(times[i]));
}
