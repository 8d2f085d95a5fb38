#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"

// A gradient baked for four-at-a-time evaluation.
struct GradientBakedTable
{
    enum { kMaxTimes = 16 };
    float times[kMaxTimes];
    ColorRGBAf colors[kMaxTimes];
    int32_t timeCount;
    int32_t reserved;                   // 0
    float inverseDeltas[kMaxTimes];     // [i] = 1 / max(times[i] - times[i-1], 0.000001), i >= 1
};

// Colour gradient: up to eight colour keys and eight alpha keys, their times
// stored as 16-bit fractions of 65535. The alpha of colour key i is the value
// of alpha key i.
class Gradient
{
public:
    enum { kMaxNumKeys = 8 };
    enum GradientMode
    {
        kGradientModeBlend = 0,
        kGradientModeFixed = 1
    };

    struct ColorKey
    {
        float r, g, b, ignored, time;
    };
    struct AlphaKey
    {
        float alpha, time;
    };

    ColorRGBAf m_Keys[kMaxNumKeys];   // "key0" .. "key7"
    uint16_t m_ColorTimes[kMaxNumKeys]; // "ctime0" .. "ctime7"
    uint16_t m_AlphaTimes[kMaxNumKeys]; // "atime0" .. "atime7"
    int32_t m_Mode;                    // "m_Mode"
    uint8_t m_NumColorKeys;            // "m_NumColorKeys"
    uint8_t m_NumAlphaKeys;            // "m_NumAlphaKeys"

    // Two white opaque colour and alpha keys at times 0 and 65535, blend mode.
    Gradient();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kMaxNumKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[kMaxNumKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                 "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[kMaxNumKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                 "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_Keys[i], kKeyNames[i]);
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
    }

    void SetColorKeys(const ColorKey* keys, int count);
    void SetAlphaKeys(const AlphaKey* keys, int count);
    void EnsureTwoColorKeys();
    void EnsureTwoAlphaKeys();
    bool operator==(const Gradient& o) const;
    bool operator!=(const Gradient& o) const { return !(*this == o); }

    // Colour at normalised time t: linear between keys (blend) or the colour
    // of the first key at or after t (fixed).
    ColorRGBAf EvaluateBlend(float t) const;
    ColorRGBAf EvaluateFixed(float t) const;
    ColorRGBAf Evaluate(float t) const { return m_Mode == kGradientModeFixed ? EvaluateFixed(t) : EvaluateBlend(t); }

    // Bakes the key times and colours into a table for four-at-a-time evaluation.
    static void Bake(const Gradient& gradient, GradientBakedTable& out);
};

// Four packed colours (r in bits 0-7 ... a in bits 24-31) at four times.
void GradientEvaluateBlendPacked4(const Gradient& gradient, const float times[4], uint32_t out[4]);
void GradientEvaluateFixedPacked4(const Gradient& gradient, const float times[4], uint32_t out[4]);


