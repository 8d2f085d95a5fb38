#pragma once
// The engine's small text helpers: comparisons, number parsing and printing,
// printf-style and positional formatting into engine strings, splitting,
// trimming, joining and replacing. Case-insensitive operations fold only the
// ASCII capitals A-Z; all comparisons are on bytes.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

inline char ToLowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }
inline char ToUpperASCII(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }
inline bool IsDigitASCII(char c) { return c >= '0' && c <= '9'; }
inline bool IsAlphaASCII(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Prefix and suffix tests.
bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength);
bool EndsWith(const char* text, const char* suffix);
bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, const char* suffix);
inline bool BeginsWith(const core::string& text, const char* prefix) { return BeginsWith(text.c_str(), prefix); }
inline bool EndsWith(const core::string& text, const char* suffix) { return EndsWith(text.c_str(), text.size(), suffix, std::strlen(suffix)); }

// Comparisons; results are differences of (folded) unsigned bytes.
int StrNICmp(const char* a, const char* b, size_t n);
int StrICmp(const char* a, const char* b);
int StrCmp(const char* a, const char* b);
int StrNCmpUnsigned(const char* a, const char* b, size_t n);
const char* StrStr(const char* text, const char* pattern);
const char* StrStrBounded(const char* text, const char* pattern, size_t n);
inline int StrICmp(const core::string& a, const core::string& b) { return StrICmp(a.c_str(), b.c_str()); }

core::string ToLower(const core::string& text);
core::string ToUpper(const core::string& text);
void ToLowerInplace(core::string& text);
void ToUpperInplace(core::string& text);

core::string ConcatWithSeparator(core::string_ref first, char separator, core::string_ref second);
core::string ConcatWithSeparator(core::string_ref first, core::string_ref separator, core::string_ref second);

// Decimal parsing: leading white space skipped, one optional sign, digits up
// to the first non-digit; no overflow check.
int32_t StringToInt(core::string_ref text);
uint32_t StringToUInt32(core::string_ref text);
int64_t StringToInt64(core::string_ref text);
uint64_t StringToUInt64(core::string_ref text);
// Optional sign, digits, optional "." and fraction digits; no exponent.
float StringToFloat(const char* text, size_t* consumed = nullptr);

core::string IntToString(int32_t value);
core::string UnsignedIntToString(uint32_t value);
core::string Int64ToString(int64_t value);
core::string UnsignedInt64ToString(uint64_t value);
core::string FloatToString(float value);

// vsnprintf into the buffer with the last byte forced to 0; returns the
// smaller of size and the length the formatting wanted.
size_t FormatBounded(char* buffer, size_t size, const char* format, va_list args);
size_t FormatBounded(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// printf-style formatting into a new engine string (results longer than
// 10,239 characters are cut).
core::string VFormat(const char* format, va_list args);
core::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "{N}" placeholders replaced by the N-th text argument; the list ends at the
// first null (at most 10 arguments are used).
core::string FormatPositionalArgs(const char* pattern, const char* const* arguments, int count);
template<typename... Args>
core::string FormatPositional(const char* pattern, Args... args)
{
    const char* list[] = { static_cast<const char*>(args)..., nullptr };
    int count = 0;
    while (count < int(sizeof(list) / sizeof(list[0])) && list[count] != nullptr)
        ++count;
    return FormatPositionalArgs(pattern, list, count);
}

// Byte counts as human-readable text ("512 B", "0.5 KB", "1.0 MB", "0.50 GB").
core::string FormatBytes(int64_t count);

// Hexadecimal.
void BytesToHexString(const void* bytes, size_t count, char* out);
core::string BytesToHexString(const void* bytes, size_t count);
void HexStringToBytes(const char* text, size_t count, void* out);

const char* GetBuildBranchText();
const char* GetBuildVersionText();
extern const char* const kQueltEngineVersion;

// Splitting, trimming, joining, replacing.
core::string Trim(const core::string& text, const char* characters = " \t\r\n");
dynamic_array<core::string> Split(core::string_ref text, char separator, size_t maxCount = 0);
dynamic_array<core::string> Split(core::string_ref text, const char* separators, size_t maxCount = 0);
dynamic_array<core::string_ref> SplitRefs(core::string_ref text, char separator, size_t maxCount = 0);
core::string Join(const dynamic_array<core::string>& strings, core::string_ref separator);
void Replace(core::string& text, core::string_ref find, core::string_ref replacement, size_t start = 0);
core::string Append(const char* a, const char* b);
core::string Append(const core::string& a, const char* b);
// True when the text is one or more letters, then "://".
bool IsURLScheme(core::string_ref text);
// Finds a substring from a position; npos when absent.
size_t FindSubstring(core::string_ref text, core::string_ref pattern, size_t start = 0);
void StringCopyTruncate(char* buffer, const char* text, size_t bufferSize);
void SwapStrings(core::string& a, core::string& b);
