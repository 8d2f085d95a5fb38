#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <cstring>

#ifndef QUELT_SOURCE_REVISION
#define QUELT_SOURCE_REVISION "local"
#endif

const char* const kQueltEngineVersion = "4027.1.16f2";

namespace
{
inline unsigned char Fold(char c) { return static_cast<unsigned char>(ToLowerASCII(c)); }

inline bool IsParseSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Shared part of the integer parsers: skips white space, reads the sign and
// accumulates digits.
template<typename T>
T ParseDecimal(core::string_ref text, bool* negative)
{
    *negative = false;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsParseSpace(*p))
        ++p;
    if (p < end && (*p == '+' || *p == '-'))
    {
        *negative = *p == '-';
        ++p;
    }
    T value = 0;
    while (p < end && IsDigitASCII(*p))
    {
        value = T(value * 10 + T(*p - '0'));
        ++p;
    }
    return value;
}
} // namespace

bool BeginsWith(const char* text, const char* prefix)
{
    while (*prefix)
    {
        if (*text != *prefix)
            return false;
        ++text;
        ++prefix;
    }
    return true;
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    while (*prefix)
    {
        if (*text == 0 || Fold(*text) != Fold(*prefix))
            return false;
        ++text;
        ++prefix;
    }
    return true;
}

bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    if (length < suffixLength)
        return false;
    return std::memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWith(const char* text, const char* suffix)
{
    return EndsWith(text, std::strlen(text), suffix, std::strlen(suffix));
}

bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    if (length < suffixLength)
        return false;
    return StrNICmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, const char* suffix)
{
    return EndsWithCaseInsensitive(text, std::strlen(text), suffix, std::strlen(suffix));
}

int StrNICmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        int ca = Fold(a[i]), cb = Fold(b[i]);
        if (ca != cb)
            return ca - cb;
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        int ca = Fold(*a), cb = Fold(*b);
        if (ca != cb)
            return ca - cb;
        if (*a == 0)
            return 0;
    }
}

int StrCmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
}

int StrNCmpUnsigned(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        int ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
    return 0;
}

const char* StrStr(const char* text, const char* pattern)
{
    return std::strstr(text, pattern);
}

const char* StrStrBounded(const char* text, const char* pattern, size_t n)
{
    size_t patternLength = std::strlen(pattern);
    if (patternLength == 0)
        return text;
    if (patternLength > n)
        return nullptr;
    size_t starts = n - patternLength + 1;
    for (size_t i = 0; i < starts && text[i] != 0; ++i)
    {
        if (std::strncmp(text + i, pattern, patternLength) == 0)
            return text + i;
    }
    return nullptr;
}

core::string ToLower(const core::string& text)
{
    core::string result(text.c_str(), text.size(), text.get_memory_label());
    ToLowerInplace(result);
    return result;
}

core::string ToUpper(const core::string& text)
{
    core::string result(text.c_str(), text.size(), text.get_memory_label());
    ToUpperInplace(result);
    return result;
}

void ToLowerInplace(core::string& text)
{
    for (char* p = text.begin(); p != text.end(); ++p)
        *p = ToLowerASCII(*p);
}

void ToUpperInplace(core::string& text)
{
    for (char* p = text.begin(); p != text.end(); ++p)
        *p = ToUpperASCII(*p);
}

core::string ConcatWithSeparator(core::string_ref first, char separator, core::string_ref second)
{
    return ConcatWithSeparator(first, core::string_ref(&separator, 1), second);
}

core::string ConcatWithSeparator(core::string_ref first, core::string_ref separator, core::string_ref second)
{
    core::string result;
    result.reserve(first.size() + separator.size() + second.size());
    result.append(first.data(), first.size());
    if (!first.empty() && !second.empty())
        result.append(separator.data(), separator.size());
    result.append(second.data(), second.size());
    return result;
}

int32_t StringToInt(core::string_ref text)
{
    bool negative;
    uint32_t v = ParseDecimal<uint32_t>(text, &negative);
    return negative ? int32_t(0u - v) : int32_t(v);
}

uint32_t StringToUInt32(core::string_ref text)
{
    bool negative;
    uint32_t v = ParseDecimal<uint32_t>(text, &negative);
    return negative ? 0 : v;
}

int64_t StringToInt64(core::string_ref text)
{
    bool negative;
    uint64_t v = ParseDecimal<uint64_t>(text, &negative);
    return negative ? int64_t(0ull - v) : int64_t(v);
}

uint64_t StringToUInt64(core::string_ref text)
{
    bool negative;
    uint64_t v = ParseDecimal<uint64_t>(text, &negative);
    return negative ? 0 : v;
}

float StringToFloat(const char* text, size_t* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    while (IsDigitASCII(*p))
    {
        value = value * 10.0 + double(*p - '0');
        ++p;
    }
    if (*p == '.')
    {
        ++p;
        double weight = 0.1;
        while (IsDigitASCII(*p))
        {
            value += double(*p - '0') * weight;
            weight *= 0.1;
            ++p;
        }
    }
    if (consumed)
        *consumed = size_t(p - text);
    float result = float(value);
    return negative ? -result : result;
}

#define QUELT_NUMBER_TO_STRING(name, type, format) \
    core::string name(type value) \
    { \
        char buffer[64]; \
        int n = std::snprintf(buffer, sizeof(buffer), format, value); \
        return core::string(buffer, size_t(n < 0 ? 0 : n), kMemString); \
    }
QUELT_NUMBER_TO_STRING(IntToString, int32_t, "%i")
QUELT_NUMBER_TO_STRING(UnsignedIntToString, uint32_t, "%u")
#undef QUELT_NUMBER_TO_STRING

core::string Int64ToString(int64_t value)
{
    char buffer[64];
    int n = std::snprintf(buffer, sizeof(buffer), "%lli", static_cast<long long>(value));
    return core::string(buffer, size_t(n < 0 ? 0 : n), kMemString);
}

core::string UnsignedInt64ToString(uint64_t value)
{
    char buffer[64];
    int n = std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(value));
    return core::string(buffer, size_t(n < 0 ? 0 : n), kMemString);
}

core::string FloatToString(float value)
{
    char buffer[512];
    int n = std::snprintf(buffer, sizeof(buffer), "%f", double(value));
    if (n < 0)
        n = 0;
    if (size_t(n) >= sizeof(buffer))
        n = int(sizeof(buffer) - 1);
    return core::string(buffer, size_t(n), kMemString);
}

size_t FormatBounded(char* buffer, size_t size, const char* format, va_list args)
{
    if (size == 0)
        return 0;
    int wanted = vsnprintf(buffer, size, format, args);
    buffer[size - 1] = 0;
    if (wanted < 0)
        return 0;
    return size_t(wanted) < size ? size_t(wanted) : size;
}

size_t FormatBounded(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    size_t n = FormatBounded(buffer, size, format, args);
    va_end(args);
    return n;
}

core::string VFormat(const char* format, va_list args)
{
    char buffer[10240];
    int n = vsnprintf(buffer, sizeof(buffer), format, args);
    if (n < 0)
        n = 0;
    if (size_t(n) >= sizeof(buffer))
        n = int(sizeof(buffer) - 1);
    return core::string(buffer, size_t(n), kMemString);
}

core::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = VFormat(format, args);
    va_end(args);
    return result;
}

core::string FormatPositionalArgs(const char* pattern, const char* const* arguments, int count)
{
    if (count > 10)
        count = 10;
    if (count <= 0)
        return core::string(pattern, kMemString);

    core::string out(kMemString);
    out.reserve(std::strlen(pattern));
    const char* p = pattern;
    while (*p)
    {
        if (p[0] == '{' && p[1] == '{')
        {
            out.push_back('{');
            p += 2;
        }
        else if (p[0] == '}' && p[1] == '}')
        {
            out.push_back('}');
            p += 2;
        }
        else if (p[0] == '{')
        {
            const char* close = std::strchr(p, '}');
            if (IsDigitASCII(p[1]))
            {
                int index = p[1] - '0';
                const char* end = close ? close + 1 : p + std::strlen(p);
                if (index < count && close)
                    out.append(arguments[index]);
                else
                    out.append(p, size_t(end - p));
                p = end;
            }
            else
            {
                // A "{" without a digit drops everything up to its "}".
                p = close ? close + 1 : p + std::strlen(p);
            }
        }
        else
        {
            out.push_back(*p);
            ++p;
        }
    }
    return out;
}

core::string FormatBytes(int64_t count)
{
    if (count < 0)
        return core::string("Unknown", kMemString);
    if (count <= 511)
        return Format("%lld B", static_cast<long long>(count));
    if (count <= 524287)
        return Format("%01.1f KB", double(count) / 1024.0);
    if (count > 536870911)
        return Format("%01.2f GB", double(count / 1048576) / 1024.0);
    return Format("%01.1f MB", double(count / 1024) / 1024.0);
}

void BytesToHexString(const void* bytes, size_t count, char* out)
{
    static const char kHex[] = "0123456789abcdef";
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kHex[b[i] >> 4];
        out[2 * i + 1] = kHex[b[i] & 15];
    }
}

core::string BytesToHexString(const void* bytes, size_t count)
{
    core::string out(kMemString);
    out.resize(count * 2);
    BytesToHexString(bytes, count, out.begin());
    return out;
}

void HexStringToBytes(const char* text, size_t count, void* out)
{
    unsigned char* o = static_cast<unsigned char*>(out);
    auto nibble = [](char c) -> unsigned {
        if (c >= '0' && c <= '9')
            return unsigned(c - '0');
        if (c >= 'a' && c <= 'f')
            return unsigned(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return unsigned(c - 'A' + 10);
        return 0;
    };
    for (size_t i = 0; i < count; ++i)
        o[i] = static_cast<unsigned char>((nibble(text[2 * i]) << 4) | nibble(text[2 * i + 1]));
}

const char* GetBuildBranchText()
{
    return "4027.1/release";
}

const char* GetBuildVersionText()
{
    return "4027.1.16f2 (" QUELT_SOURCE_REVISION ")";
}

core::string Trim(const core::string& text, const char* characters)
{
    size_t first = text.find_first_not_of(characters);
    if (first == core::string::npos)
        return core::string(text.get_memory_label());
    size_t last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

namespace
{
template<typename Out, typename IsSeparator>
void SplitImpl(core::string_ref text, IsSeparator isSeparator, size_t maxCount, Out&& emit)
{
    const char* p = text.data();
    const char* end = p + text.size();
    if (maxCount == 1)
    {
        if (p != end)
            emit(p, end);
        return;
    }
    size_t pieces = 0;
    while (p < end)
    {
        while (p < end && isSeparator(*p))
            ++p;
        if (p == end)
            break;
        if (maxCount != 0 && pieces + 1 == maxCount)
        {
            emit(p, end);
            return;
        }
        const char* start = p;
        while (p < end && !isSeparator(*p))
            ++p;
        emit(start, p);
        ++pieces;
    }
}
} // namespace

dynamic_array<core::string> Split(core::string_ref text, char separator, size_t maxCount)
{
    dynamic_array<core::string> out(kMemString);
    SplitImpl(text, [separator](char c) { return c == separator; }, maxCount,
        [&out](const char* a, const char* b) { out.push_back(core::string(a, size_t(b - a), kMemString)); });
    return out;
}

dynamic_array<core::string> Split(core::string_ref text, const char* separators, size_t maxCount)
{
    dynamic_array<core::string> out(kMemString);
    SplitImpl(text, [separators](char c) { return c != 0 && std::strchr(separators, c) != nullptr; }, maxCount,
        [&out](const char* a, const char* b) { out.push_back(core::string(a, size_t(b - a), kMemString)); });
    return out;
}

dynamic_array<core::string_ref> SplitRefs(core::string_ref text, char separator, size_t maxCount)
{
    dynamic_array<core::string_ref> out(kMemString);
    SplitImpl(text, [separator](char c) { return c == separator; }, maxCount,
        [&out](const char* a, const char* b) { out.push_back(core::string_ref(a, size_t(b - a))); });
    return out;
}

core::string Join(const dynamic_array<core::string>& strings, core::string_ref separator)
{
    core::string out(kMemString);
    for (size_t i = 0; i < strings.size(); ++i)
    {
        if (i)
            out.append(separator.data(), separator.size());
        out.append(strings[i]);
    }
    return out;
}

void Replace(core::string& text, core::string_ref find, core::string_ref replacement, size_t start)
{
    if (find.empty())
        return;
    if (find.size() == replacement.size())
    {
        size_t pos = text.find(find.data(), start, find.size());
        while (pos != core::string::npos)
        {
            std::memcpy(text.begin() + pos, replacement.data(), replacement.size());
            pos = text.find(find.data(), pos + find.size(), find.size());
        }
        return;
    }
    size_t pos = text.find(find.data(), start, find.size());
    if (pos == core::string::npos)
        return;
    core::string result(text.get_memory_label());
    result.reserve(text.size());
    size_t copied = 0;
    while (pos != core::string::npos)
    {
        result.append(text.c_str() + copied, pos - copied);
        result.append(replacement.data(), replacement.size());
        copied = pos + find.size();
        pos = text.find(find.data(), copied, find.size());
    }
    result.append(text.c_str() + copied, text.size() - copied);
    text.swap(result);
}

core::string Append(const char* a, const char* b)
{
    core::string out(kMemString);
    size_t la = std::strlen(a), lb = std::strlen(b);
    out.reserve(la + lb);
    out.append(a, la);
    out.append(b, lb);
    return out;
}

core::string Append(const core::string& a, const char* b)
{
    return a + b;
}

bool IsURLScheme(core::string_ref text)
{
    size_t i = 0;
    while (i < text.size() && IsAlphaASCII(text[i]))
        ++i;
    if (i == 0)
        return false;
    return text.size() >= i + 3 && text[i] == ':' && text[i + 1] == '/' && text[i + 2] == '/';
}

size_t FindSubstring(core::string_ref text, core::string_ref pattern, size_t start)
{
    std::string_view v(text.data(), text.size());
    size_t pos = v.find(std::string_view(pattern.data(), pattern.size()), start);
    return pos == std::string_view::npos ? core::string::npos : pos;
}

void StringCopyTruncate(char* buffer, const char* text, size_t bufferSize)
{
    if (bufferSize == 0)
        return;
    size_t n = std::strlen(text);
    if (n > bufferSize - 1)
        n = bufferSize - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

void SwapStrings(core::string& a, core::string& b)
{
    a.swap(b);
}
