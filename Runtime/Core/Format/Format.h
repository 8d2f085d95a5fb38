#pragma once
// Composite formatting: a pattern with numbered or named placeholders
// ("{0}.{1} {2}", "{name,5:D3}") and an argument list. Never fails: a
// placeholder that no argument satisfies is copied into the output as written.

#include <cstdint>
#include <cstdio>
#include <tuple>
#include <type_traits>

#include "Runtime/Core/Containers/String.h"

namespace core
{
// Appends the text of one value, given the placeholder's format text.
typedef void (*FormatterFunction)(core::string& out, const void* value, core::string_ref format);

// A named argument: the record begins with its name.
template<typename T>
struct NamedFormatArg
{
    const char* name;
    T value;
};
template<typename T>
NamedFormatArg<T> FormatArg(const char* name, const T& value) { return NamedFormatArg<T>{ name, value }; }

struct FormatArgList
{
    static const int kMaxArgs = 32;
    int count = 0;
    uint32_t namedMask = 0;
    FormatterFunction formatters[kMaxArgs] = {};
    const void* values[kMaxArgs] = {};
    const char* names[kMaxArgs] = {};
};

void FormatInt32(core::string& out, const void* value, core::string_ref format);
void FormatUInt32(core::string& out, const void* value, core::string_ref format);
void FormatInt64(core::string& out, const void* value, core::string_ref format);
void FormatUInt64(core::string& out, const void* value, core::string_ref format);
void FormatString(core::string& out, const void* value, core::string_ref format);
void FormatStringRef(core::string& out, const void* value, core::string_ref format);
void FormatCString(core::string& out, const void* value, core::string_ref format);

namespace format_detail
{
template<typename T>
FormatterFunction FormatterFor()
{
    typedef std::decay_t<T> U;
    if constexpr (std::is_same_v<U, core::string>)
        return FormatString;
    else if constexpr (std::is_same_v<U, core::string_ref>)
        return FormatStringRef;
    else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
        return FormatCString;
    else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>)
        return FormatInt64;
    else if constexpr (std::is_integral_v<U>)
        return FormatUInt64;
    else
        static_assert(sizeof(U) == 0, "no formatter for this argument type");
}

// Holds converted copies of small integers so that their formatter sees the
// width it expects.
template<typename T>
struct Stored
{
    typedef std::decay_t<T> U;
    typedef std::conditional_t<std::is_integral_v<U> && sizeof(U) <= 4,
        std::conditional_t<std::is_signed_v<U>, int32_t, uint32_t>, U> Type;
};

template<typename T>
FormatterFunction StoredFormatter()
{
    typedef typename Stored<T>::Type S;
    if constexpr (std::is_same_v<S, int32_t>)
        return FormatInt32;
    else if constexpr (std::is_same_v<S, uint32_t>)
        return FormatUInt32;
    else
        return FormatterFor<S>();
}

template<typename T>
void AddArg(FormatArgList& list, const T& value, const char* name)
{
    int i = list.count++;
    list.formatters[i] = StoredFormatter<T>();
    list.values[i] = &value;
    list.names[i] = name;
    if (name)
        list.namedMask |= 1u << (i & 31);
}
} // namespace format_detail

core::string Format(core::string_ref pattern, const FormatArgList& args);

template<typename T>
typename format_detail::Stored<T>::Type Unwrap(const T& value) { return typename format_detail::Stored<T>::Type(value); }
template<typename T>
typename format_detail::Stored<T>::Type Unwrap(const NamedFormatArg<T>& arg) { return typename format_detail::Stored<T>::Type(arg.value); }
template<typename T>
const char* NameOf(const T&) { return nullptr; }
template<typename T>
const char* NameOf(const NamedFormatArg<T>& arg) { return arg.name; }

template<typename... Args>
core::string Format(core::string_ref pattern, const Args&... args)
{
    static_assert(sizeof...(Args) <= FormatArgList::kMaxArgs, "too many format arguments");
    // Each argument is stored with the width its formatter expects.
    auto stored = std::make_tuple(Unwrap(args)...);
    const char* names[] = { NameOf(args)..., nullptr };
    FormatArgList list;
    std::apply([&](const auto&... values) {
        int i = 0;
        (format_detail::AddArg(list, values, names[i++]), ...);
    }, stored);
    return Format(pattern, list);
}
} // namespace core

// Appends the decimal text of an integer to a text output (anything with
// append(bytes, length)).
template<typename Output>
void AppendIntToText(Output& output, int value)
{
    char buffer[16];
    int n = std::snprintf(buffer, sizeof(buffer), "%i", value);
    output.append(buffer, size_t(n));
}
