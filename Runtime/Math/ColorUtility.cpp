#include "Runtime/Math/ColorUtility.h"

#include <algorithm>
#include <cmath>
#include <atomic>

namespace
{
std::atomic<ActiveColorSpaceGetter> s_ActiveColorSpaceGetter{nullptr};

float Clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    return true;
}

struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

const NamedColor kNamedColors[] = {
    {"red", {255, 0, 0, 255}},        {"cyan", {0, 255, 255, 255}},       {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},   {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},   {"lime", {0, 255, 0, 255}},         {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}},  {"silver", {192, 192, 192, 255}},   {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},        {"orange", {255, 165, 0, 255}},     {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},     {"green", {0, 128, 0, 255}},        {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},       {"teal", {0, 128, 128, 255}},       {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},  {"transparent", {0, 0, 0, 0}},
};
}  // namespace

void SetActiveColorSpaceGetter(ActiveColorSpaceGetter getter)
{
    s_ActiveColorSpaceGetter.store(getter);
}

int32_t GetActiveColorSpaceOrNone()
{
    ActiveColorSpaceGetter getter = s_ActiveColorSpaceGetter.load();
    return getter ? getter() : -1;
}

ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin)
{
    const float t = kelvin < 1000.0f ? 1.0f : std::min(kelvin, 40000.0f) / 1000.0f;
    const float t2 = t * t;
    float r, g, b;
    if (t < 6.57f)
    {
        r = 1.0f;
        g = (414.271f * t - 399.809f + 111.543f * t2) / (164.143f * t + 2779.24f + 84.7356f * t2);
    }
    else
    {
        r = (0.216422f * t + 1.35651f + 0.000633715f * t2) / (0.918711f * t - 3.24223f);
        g = (734.616f * t + 1370.38f + 0.689955f * t2) / (1699.87f * t - 4625.69f);
    }
    if (t > 6.57f)
        b = 1.0f;
    else
        b = (348.963f - 523.53f * t + 183.62f * t2) / (2848.82f - 214.52f * t + 78.8614f * t2);
    return ColorRGBAf(Clamp01(r), Clamp01(g), Clamp01(b), 1.0f);
}

bool TryParseHtmlColor(std::string_view text, ColorRGBA32* out)
{
    *out = ColorRGBA32(255, 255, 255, 255);
    if (!text.empty() && text[0] == '#')
    {
        if (text.size() > 9)
            return false;
        std::string_view digits = text.substr(1);
        int values[8];
        for (size_t i = 0; i < digits.size(); ++i)
        {
            values[i] = HexDigit(digits[i]);
            if (values[i] < 0)
                return false;
        }
        uint8_t bytes[4] = {255, 255, 255, 255};
        switch (digits.size())
        {
            case 3:
            case 4:
                for (size_t i = 0; i < digits.size(); ++i)
                    bytes[i] = uint8_t(values[i] * 17);
                break;
            case 6:
            case 8:
                for (size_t i = 0; i < digits.size() / 2; ++i)
                    bytes[i] = uint8_t(values[2 * i] * 16 + values[2 * i + 1]);
                break;
            default:
                return false;
        }
        *out = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
        return true;
    }
    for (const NamedColor& named : kNamedColors)
        if (EqualsIgnoreAsciiCase(text, named.name))
        {
            *out = named.color;
            return true;
        }
    return false;
}

float GammaToLinearSpace(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}

float LinearToGammaSpace(float v)
{
    if (v <= 0.0f)
        return 0.0f;
    if (v <= 0.0031308f)
        return v * 12.92f;
    if (v < 1.0f)
        return 1.055f * std::pow(v, 0.4166667f) - 0.055f;
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 0.45454547f);
}
