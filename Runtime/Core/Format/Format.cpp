#include "Runtime/Core/Format/Format.h"

#include <cstring>

#include "Runtime/Utilities/Word.h"

namespace core
{
namespace
{
// Decimal digits of a magnitude.
void AppendDigits(core::string& out, uint64_t m)
{
    char buffer[24];
    int n = 0;
    do
    {
        buffer[n++] = char('0' + m % 10);
        m /= 10;
    } while (m);
    while (n)
        out.push_back(buffer[--n]);
}

int DigitCount(uint64_t m)
{
    int n = 1;
    while (m >= 10)
    {
        m /= 10;
        ++n;
    }
    return n;
}

void AppendScientific(core::string& out, uint64_t m, int p, int width, char letter)
{
    char digits[24];
    int n = std::snprintf(digits, sizeof(digits), "%llu", static_cast<unsigned long long>(m));
    int exponent = n - 1;
    int kept = n;
    if (p + 1 < n)
    {
        kept = p + 1;
        if (digits[kept] >= '5')
        {
            int i = kept - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0)
                digits[i]++;
            else
            {
                // Carry out of the first digit: 999 -> 1.0E+003.
                std::memmove(digits + 1, digits, size_t(kept));
                digits[0] = '1';
                ++exponent;
            }
        }
    }
    out.push_back(digits[0]);
    if (p > 0)
    {
        out.push_back('.');
        out.append(digits + 1, size_t(kept - 1));
    }
    if (p >= n)
        out.append(size_t(p - n + 1), '0');
    out.push_back(letter);
    out.push_back('+');
    char exp[16];
    std::snprintf(exp, sizeof(exp), "%0*d", width, exponent);
    out.append(exp);
}

void AppendHex(core::string& out, uint64_t v, int bytes, bool upper, int minDigits)
{
    const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[32];
    int n = 0;
    int top = bytes - 1;
    while (top > 0 && ((v >> (top * 8)) & 0xFF) == 0)
        --top;
    for (int b = top; b >= 0; --b)
    {
        unsigned byte = unsigned((v >> (b * 8)) & 0xFF);
        text[n++] = hex[byte >> 4];
        text[n++] = hex[byte & 15];
    }
    if (minDigits > n)
        out.append(size_t(minDigits - n), '0');
    out.append(text, size_t(n));
}

// value = sign and magnitude; is64 selects the 64-bit defaults.
void FormatInteger(core::string& out, bool negative, uint64_t magnitude, bool is64, core::string_ref format)
{
    char letter = format.empty() ? 0 : format[0];
    bool hasPrecision = format.size() > 1;
    int precision = hasPrecision ? StringToInt(core::string_ref(format.data() + 1, format.size() - 1)) : 0;
    if (precision < 0)
        precision = 0;

    switch (letter)
    {
        case 0:
            if (negative)
                out.push_back('-');
            AppendDigits(out, magnitude);
            return;
        case 'D':
        case 'd':
        {
            if (negative)
                out.push_back('-');
            int n = DigitCount(magnitude);
            if (precision > n)
                out.append(size_t(precision - n), '0');
            AppendDigits(out, magnitude);
            return;
        }
        case 'E':
        case 'e':
            if (negative)
                out.push_back('-');
            AppendScientific(out, magnitude, hasPrecision ? precision : 6, 3, letter);
            return;
        case 'F':
        case 'f':
        {
            int p = hasPrecision ? precision : 2;
            if (negative)
                out.push_back('-');
            AppendDigits(out, magnitude);
            if (p >= 1)
            {
                out.push_back('.');
                out.append(size_t(p), '0');
            }
            return;
        }
        case 'X':
        case 'x':
        {
            bool upper = letter == 'X';
            if (negative)
            {
                // Two's complement of the full width.
                uint64_t bits = is64 ? uint64_t(0) - magnitude : uint64_t(uint32_t(0u - uint32_t(magnitude)));
                int width = is64 ? 16 : 8;
                if (precision > width)
                    out.append(size_t(precision - width), '0');
                const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
                for (int i = width - 1; i >= 0; --i)
                    out.push_back(hex[(bits >> (i * 4)) & 15]);
                return;
            }
            AppendHex(out, magnitude, is64 ? 8 : 4, upper, precision);
            return;
        }
        default:
        {
            int p = hasPrecision ? precision : (is64 ? 20 : 10);
            // Is magnitude > 10^p? Computed without overflow.
            bool large = false;
            if (!negative)
            {
                uint64_t power = 1;
                int i = 0;
                for (; i < p; ++i)
                {
                    if (power > UINT64_MAX / 10)
                        break;
                    power *= 10;
                }
                large = i == p && magnitude > power;
            }
            if (large)
                AppendScientific(out, magnitude, p, 2, letter == 'G' ? 'E' : 'e');
            else
            {
                if (negative)
                    out.push_back('-');
                AppendDigits(out, magnitude);
            }
            return;
        }
    }
}

// Removes the doubling of braces inside a placeholder.
core::string Undouble(const char* text, size_t length)
{
    core::string out(kMemTempAlloc);
    for (size_t i = 0; i < length; ++i)
    {
        out.push_back(text[i]);
        if ((text[i] == '{' || text[i] == '}') && i + 1 < length && text[i + 1] == text[i])
            ++i;
    }
    return out;
}
} // namespace

void FormatInt32(core::string& out, const void* value, core::string_ref format)
{
    int32_t v = *static_cast<const int32_t*>(value);
    FormatInteger(out, v < 0, v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v), false, format);
}

void FormatUInt32(core::string& out, const void* value, core::string_ref format)
{
    FormatInteger(out, false, *static_cast<const uint32_t*>(value), false, format);
}

void FormatInt64(core::string& out, const void* value, core::string_ref format)
{
    int64_t v = *static_cast<const int64_t*>(value);
    FormatInteger(out, v < 0, v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v), true, format);
}

void FormatUInt64(core::string& out, const void* value, core::string_ref format)
{
    FormatInteger(out, false, *static_cast<const uint64_t*>(value), true, format);
}

void FormatString(core::string& out, const void* value, core::string_ref)
{
    out.append(*static_cast<const core::string*>(value));
}

void FormatStringRef(core::string& out, const void* value, core::string_ref)
{
    const core::string_ref& r = *static_cast<const core::string_ref*>(value);
    out.append(r.data(), r.size());
}

void FormatCString(core::string& out, const void* value, core::string_ref)
{
    const char* text = *static_cast<const char* const*>(value);
    if (text)
        out.append(text);
}

core::string Format(core::string_ref pattern, const FormatArgList& args)
{
    core::string out(kMemTempAlloc);
    out.reserve(pattern.size());
    const char* p = pattern.data();
    const char* end = p + pattern.size();
    while (p < end)
    {
        char c = *p;
        if (c == '{' && p + 1 < end && p[1] == '{')
        {
            out.push_back('{');
            p += 2;
            continue;
        }
        if (c == '}')
        {
            out.push_back('}');
            p += (p + 1 < end && p[1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{')
        {
            out.push_back(c);
            ++p;
            continue;
        }

        // A placeholder: find its closing brace, stepping over doubled braces.
        const char* q = p + 1;
        const char* close = nullptr;
        while (q < end)
        {
            if ((*q == '{' || *q == '}') && q + 1 < end && q[1] == *q)
            {
                q += 2;
                continue;
            }
            if (*q == '}')
            {
                close = q;
                break;
            }
            ++q;
        }
        if (!close)
        {
            out.push_back('{');
            ++p;
            continue;
        }

        core::string inner = Undouble(p + 1, size_t(close - p - 1));
        std::string_view text(inner.c_str(), inner.size());
        std::string_view key = text, alignText, formatText;
        size_t comma = text.find(',');
        if (comma != std::string_view::npos)
        {
            key = text.substr(0, comma);
            size_t colon = text.find(':', comma + 1);
            if (colon != std::string_view::npos)
            {
                alignText = text.substr(comma + 1, colon - comma - 1);
                formatText = text.substr(colon + 1);
            }
            else
                alignText = text.substr(comma + 1);
        }
        else
        {
            size_t colon = text.find(':');
            if (colon != std::string_view::npos)
            {
                key = text.substr(0, colon);
                formatText = text.substr(colon + 1);
            }
        }

        int index = -1;
        if (!key.empty() && IsDigitASCII(key[0]))
            index = StringToInt(core::string_ref(key.data(), key.size()));
        else
        {
            for (int i = 0; i < args.count; ++i)
            {
                const char* name = args.names[i];
                if (name && std::string_view(name) == key)
                {
                    index = i;
                    break;
                }
            }
        }

        if (index >= 0 && index < args.count && args.formatters[index])
        {
            int alignment = alignText.empty() ? 0 : StringToInt(core::string_ref(alignText.data(), alignText.size()));
            size_t before = out.size();
            args.formatters[index](out, args.values[index], core::string_ref(formatText.data(), formatText.size()));
            size_t written = out.size() - before;
            size_t width = size_t(alignment < 0 ? -int64_t(alignment) : alignment);
            if (width > written)
            {
                size_t pad = width - written;
                if (alignment > 0)
                    out.insert(before, pad, ' ');
                else
                    out.append(pad, ' ');
            }
        }
        else
        {
            out.append(p, size_t(close - p + 1));
        }
        p = close + 1;
    }
    return out;
}
} // namespace core
