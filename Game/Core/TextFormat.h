#pragma once
// Allocation-free text formatting: numbers are written into a text builder
// digit by digit, and a small subset of composite formatting takes up to four
// arguments: "{n}" with an optional specifier ":000" (padding), ":X4"
// (hexadecimal, padding 4) or ":.00" (decimal places). "{{" writes "{".
// Signed and unsigned 32-bit integers, 32-bit floats and texts are formatted;
// arguments of any other type write nothing. An index with no argument (or
// that is not a number) makes the placeholder vanish.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace game {

// A text builder with a fixed maximum length; appending past it throws
// std::length_error and keeps what was there.
class TextBuilder {
public:
    explicit TextBuilder(size_t maxLength) : maxLength_(maxLength) { text_.reserve(maxLength); }

    void Append(char c, size_t count = 1)
    {
        Grow(count);
        text_.append(count, c);
    }
    void Append(std::string_view s)
    {
        Grow(s.size());
        text_.append(s);
    }
    char* AppendSpace(size_t count)
    {
        Grow(count);
        text_.append(count, '\0');
        return text_.data() + text_.size() - count;
    }
    void Clear() { text_.clear(); }
    // The most characters the builder may hold.
    size_t Capacity() const { return maxLength_; }
    const std::string& Text() const { return text_; }
    size_t Length() const { return text_.size(); }

private:
    void Grow(size_t count)
    {
        if (count > maxLength_ - text_.size())
            throw std::length_error("text builder: the formatted text exceeds its maximum length");
    }

    std::string text_;
    size_t maxLength_;
};

class StringBuilderUtil {
public:
    static constexpr int32_t defaultDecimals = 5;
    static constexpr char defaultPadChar = '0';

    static TextBuilder& AppendNumber(TextBuilder& b, uint32_t value, int32_t padding = 0,
                                     char pad = defaultPadChar, uint32_t base = 10);
    static TextBuilder& AppendNumber(TextBuilder& b, int32_t value, int32_t padding = 0, char pad = defaultPadChar,
                                     uint32_t base = 10);
    static TextBuilder& AppendFloat(TextBuilder& b, float value, int32_t decimals = defaultDecimals,
                                    int32_t padding = 0, char pad = defaultPadChar);

    template <class T>
    static TextBuilder& AppendFormatValue(TextBuilder& b, const T& value, int32_t padding, uint32_t base,
                                          int32_t decimals)
    {
        using U = std::decay_t<T>;
        if constexpr (std::is_same_v<U, int32_t>)
            AppendNumber(b, value, padding, '0', base);
        else if constexpr (std::is_same_v<U, uint32_t>)
            AppendNumber(b, value, padding, '0', base);
        else if constexpr (std::is_same_v<U, float>)
            AppendFloat(b, value, decimals, padding, '0');
        else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>)
            b.Append(std::string_view(value));
        else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
        {
            if (value == nullptr)
                throw std::invalid_argument("text format: null text argument");
            b.Append(std::string_view(value));
        }
        return b;
    }

    template <class A, class B = int32_t, class C = int32_t, class D = int32_t>
    static TextBuilder& AppendFormat(TextBuilder& b, std::string_view format, const A& a, const B& bb = 0,
                                     const C& c = 0, const D& d = 0)
    {
        size_t i = 0;
        size_t copied = 0;
        Placeholder p;
        while (NextPlaceholder(b, format, i, copied, p))
        {
            switch (p.index)
            {
            case 0: AppendFormatValue(b, a, p.padding, p.base, p.decimals); break;
            case 1: AppendFormatValue(b, bb, p.padding, p.base, p.decimals); break;
            case 2: AppendFormatValue(b, c, p.padding, p.base, p.decimals); break;
            case 3: AppendFormatValue(b, d, p.padding, p.base, p.decimals); break;
            default: break; // no such argument: the placeholder vanishes
            }
        }
        return b;
    }

    // Length 0; the capacity stays.
    static void Clear(TextBuilder& b) { b.Clear(); }
    // Fills the whole capacity with spaces once and empties the builder again,
    // so the storage is committed before the first real text.
    static void ClearKeepingBuffer(TextBuilder& b)
    {
        b.Clear();
        b.Append(' ', b.Capacity());
        b.Clear();
    }
    // The builder's own storage, without a copy.
    static const std::string& GetText(const TextBuilder& b) { return b.Text(); }

private:
    struct Placeholder {
        int32_t index = -1;
        int32_t padding = 0;
        uint32_t base = 10;
        int32_t decimals = defaultDecimals;
    };

    // Copies text up to the next placeholder and reads it; false at the end
    // (the rest of the text has been copied). An unterminated placeholder
    // throws std::out_of_range.
    static bool NextPlaceholder(TextBuilder& b, std::string_view format, size_t& i, size_t& copied, Placeholder& p);
};

class TextFormat {
public:
    static constexpr size_t kMaxLength = 800;

    template <class A, class B = int32_t, class C = int32_t, class D = int32_t>
    static std::string Format(std::string_view format, const A& a, const B& b = 0, const C& c = 0, const D& d = 0)
    {
        TextBuilder& builder = Shared();
        builder.Clear();
        StringBuilderUtil::AppendFormat(builder, format, a, b, c, d);
        return builder.Text();
    }

private:
    static TextBuilder& Shared();
};

} // namespace game
