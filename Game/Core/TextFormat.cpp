#include "Game/Core/TextFormat.h"

#include <cmath>
#include <limits>

namespace game {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

void AppendMagnitude(TextBuilder& b, uint64_t value, int32_t padding, char pad, uint32_t base)
{
    if (base < 2 || base > 16)
        base = 10;
    size_t digits = 1;
    for (uint64_t v = value / base; v >= 1; v /= base)
        ++digits;
    const size_t width = padding > 0 && size_t(padding) > digits ? size_t(padding) : digits;
    char* out = b.AppendSpace(width);
    for (size_t k = 0; k < width - digits; ++k)
        out[k] = pad;
    for (size_t k = width; k-- > width - digits;)
    {
        out[k] = kDigits[value % base];
        value /= base;
    }
}

} // namespace

TextBuilder& StringBuilderUtil::AppendNumber(TextBuilder& b, uint32_t value, int32_t padding, char pad, uint32_t base)
{
    AppendMagnitude(b, value, padding, pad, base);
    return b;
}

TextBuilder& StringBuilderUtil::AppendNumber(TextBuilder& b, int32_t value, int32_t padding, char pad, uint32_t base)
{
    if (value < 0)
    {
        b.Append('-');
        AppendMagnitude(b, uint32_t(0) - uint32_t(value), padding, pad, base);
    }
    else
        AppendMagnitude(b, uint32_t(value), padding, pad, base);
    return b;
}

TextBuilder& StringBuilderUtil::AppendFloat(TextBuilder& b, float value, int32_t decimals, int32_t padding, char pad)
{
    double x = double(value);
    if (std::isnan(x))
        x = 0.0;
    // Magnitudes beyond 64 bits are clamped; a float holds no more digits there.
    constexpr double kMax = 1.8e19;
    const bool negative = x < 0.0;
    double magnitude = std::fabs(x);
    if (magnitude > kMax)
        magnitude = kMax;
    if (decimals <= 0)
    {
        const uint64_t rounded = uint64_t(magnitude + 0.5);
        if (negative && rounded != 0)
            b.Append('-');
        AppendMagnitude(b, rounded, padding, pad, 10);
        return b;
    }
    // The fraction is scaled and rounded; a fraction that rounds up to a whole
    // unit is carried into the integer digits (0.999 with two places: 1.00).
    const int32_t scaledPlaces = decimals > 9 ? 9 : decimals;
    uint64_t unit = 1;
    for (int32_t k = 0; k < scaledPlaces; ++k)
        unit *= 10;
    uint64_t whole = uint64_t(magnitude);
    uint64_t fraction = uint64_t((magnitude - double(whole)) * double(unit) + 0.5);
    if (fraction >= unit)
    {
        fraction -= unit;
        ++whole;
    }
    // The minus sign stays also when the integer digits are 0 (-0.5: "-0.5").
    if (negative && (whole != 0 || fraction != 0))
        b.Append('-');
    AppendMagnitude(b, whole, padding, pad, 10);
    b.Append('.');
    AppendMagnitude(b, fraction, scaledPlaces, '0', 10);
    if (decimals > scaledPlaces)
        b.Append('0', size_t(decimals - scaledPlaces));
    return b;
}

bool StringBuilderUtil::NextPlaceholder(TextBuilder& b, std::string_view s, size_t& i, size_t& copied, Placeholder& p)
{
    const size_t length = s.size();
    while (i < length)
    {
        if (s[i] != '{')
        {
            ++i;
            continue;
        }
        if (copied < i)
            b.Append(s.substr(copied, i - copied));
        if (i + 1 >= length)
            throw std::out_of_range("text format: the text ends inside a placeholder");
        if (s[i + 1] == '{')
        {
            b.Append('{');
            i += 2;
            copied = i;
            continue;
        }
        // The index: every decimal digit up to the specifier or the closing brace.
        size_t j = i + 1;
        int64_t index = 0;
        bool numeric = false;
        while (j < length && s[j] >= '0' && s[j] <= '9')
        {
            if (index < 1000)
                index = index * 10 + (s[j] - '0');
            numeric = true;
            ++j;
        }
        if (!numeric)
            ++j; // a non-digit selector: the placeholder vanishes
        p = Placeholder{};
        p.index = numeric ? int32_t(index) : -1;
        if (j < length && s[j] == ':')
        {
            ++j;
            while (j < length && s[j] == '0')
            {
                ++p.padding;
                ++j;
            }
            if (j < length && s[j] == 'X')
            {
                p.base = 16;
                if (j + 1 < length && s[j + 1] >= '0' && s[j + 1] <= '9')
                    p.padding = s[j + 1] - '0';
            }
            else if (j < length && s[j] == '.')
            {
                p.decimals = 0;
                ++j;
                while (j < length && s[j] == '0')
                {
                    ++p.decimals;
                    ++j;
                }
            }
        }
        while (j < length && s[j] != '}')
            ++j;
        if (j >= length)
            throw std::out_of_range("text format: a placeholder has no closing brace");
        i = j + 1;
        copied = i;
        return true;
    }
    if (copied < length)
        b.Append(s.substr(copied));
    copied = length;
    return false;
}

TextBuilder& TextFormat::Shared()
{
    static TextBuilder builder(kMaxLength);
    return builder;
}

} // namespace game
