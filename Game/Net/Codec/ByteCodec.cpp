#include "Game/Net/Codec/ByteCodec.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "Game/Core/GameLog.h"
#include "Game/Net/Codec/MessageFactory.h"

namespace game::net {

void ByteCodec::Check(ByteSpan b, int32_t pos, size_t width)
{
    if (pos < 0 || size_t(pos) >= b.size())
        throw std::out_of_range("read position outside the data");
    if (b.size() - size_t(pos) < width)
        throw std::invalid_argument("too few bytes left for the field");
}

uint8_t ByteCodec::ReadByte(ByteSpan b, int32_t& pos)
{
    if (pos < 0 || size_t(pos) >= b.size())
        throw ByteIndexError("index outside the data");
    return b[size_t(pos++)];
}

bool ByteCodec::ReadBool(ByteSpan b, int32_t& pos)
{
    Check(b, pos, 1);
    return b[size_t(pos++)] != 0;
}

std::u16string ByteCodec::ReadString(ByteSpan b, int32_t& pos, int32_t length, const GameTextEncoding& encoding)
{
    if (length < 0 || pos < 0 || size_t(pos) > b.size() || b.size() - size_t(pos) < size_t(length))
        throw std::out_of_range("text field outside the data");
    std::u16string text = encoding.Decode(b.data() + pos, size_t(length));
    pos += length;
    return text;
}

const uint8_t* ByteCodec::ArrayAt(ByteSpan b, int32_t pos, int32_t count, size_t width)
{
    if (count < 0)
        throw std::overflow_error("negative array count");
    if (count == 0)
        return nullptr;
    if (pos < 0 || size_t(pos) >= b.size())
        throw std::out_of_range("read position outside the data");
    if ((b.size() - size_t(pos)) / width < size_t(count))
        throw std::invalid_argument("too few bytes left for the array");
    return b.data() + pos;
}

std::u16string ByteCodec::ReadChars(ByteSpan b, int32_t& pos, int32_t n)
{
    std::vector<char16_t> chars = ReadArray<char16_t>(b, pos, n);
    return std::u16string(chars.begin(), chars.end());
}

Bytes ByteCodec::SerializeObject(scriptruntime::Object* obj, bool markedOnly)
{
    return MessageFactory::SerializeObject(obj, markedOnly);
}

Bytes& ByteCodec::AppendBytes(Bytes& list, const Bytes& bytes)
{
    list.insert(list.end(), bytes.begin(), bytes.end());
    return list;
}

Bytes& ByteCodec::AppendByte(Bytes& list, uint8_t value)
{
    list.push_back(value);
    return list;
}

namespace {
// The platform's integer parse: blanks around, an optional sign, digits.
template <class T>
T ParseNumber(std::string_view text, T fallback, const char* prefix)
{
    if (text.empty())
        return fallback;
    std::string s(text);
    size_t a = 0, e = s.size();
    while (a < e && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (e > a && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    std::string core = s.substr(a, e - a);
    bool ok = !core.empty();
    size_t digitsFrom = (ok && (core[0] == '+' || core[0] == '-')) ? 1 : 0;
    ok = ok && core.size() > digitsFrom;
    for (size_t i = digitsFrom; ok && i < core.size(); ++i)
        ok = std::isdigit(static_cast<unsigned char>(core[i])) != 0;
    if (ok) {
        errno = 0;
        if constexpr (std::is_signed_v<T>) {
            long long v = std::strtoll(core.c_str(), nullptr, 10);
            if (errno == 0 && v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max())
                return T(v);
        } else {
            bool negative = core[0] == '-';
            unsigned long long v = std::strtoull(core.c_str() + (negative ? 1 : 0), nullptr, 10);
            if (errno == 0 && (!negative || v == 0) && v <= std::numeric_limits<T>::max())
                return T(v);
        }
    }
    GameLog::Error(std::string(prefix) + s);
    return fallback;
}
} // namespace

uint8_t ByteCodec::ParseByte(std::string_view t, uint8_t d) { return ParseNumber<uint8_t>(t, d, "ParseByte: not a byte: "); }
int32_t ByteCodec::ParseInt(std::string_view t, int32_t d) { return ParseNumber<int32_t>(t, d, "ParseInt: not an int: "); }
int16_t ByteCodec::ParseShort(std::string_view t, int16_t d) { return ParseNumber<int16_t>(t, d, "ParseShort: not a short: "); }
uint16_t ByteCodec::ParseUShort(std::string_view t, uint16_t d) { return ParseNumber<uint16_t>(t, d, "ParseUShort: not a ushort: "); }
uint32_t ByteCodec::ParseUInt(std::string_view t, uint32_t d) { return ParseNumber<uint32_t>(t, d, "ParseUInt: not a uint: "); }
int64_t ByteCodec::ParseLong(std::string_view t, int64_t d) { return ParseNumber<int64_t>(t, d, "ParseLong: not a long: "); }
uint64_t ByteCodec::ParseULong(std::string_view t, uint64_t d) { return ParseNumber<uint64_t>(t, d, "ParseULong: not a ulong: "); }

float ByteCodec::ParseFloat(std::string_view text, float fallback)
{
    if (text.empty())
        return fallback;
    size_t a = 0, e = text.size();
    while (a < e && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (e > a && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    // Checked by hand so that strtof's extra forms (hex, "inf", "nan") never
    // count as numbers.
    std::string plain;
    size_t i = a;
    if (i < e && (text[i] == '+' || text[i] == '-'))
        plain += text[i++];
    size_t digits = 0;
    for (; i < e && (std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] == ',' && digits > 0)); ++i)
        if (text[i] != ',') {
            plain += text[i];
            ++digits;
        }
    if (i < e && text[i] == '.') {
        plain += text[i++];
        for (; i < e && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits)
            plain += text[i];
    }
    bool ok = digits > 0;
    if (ok && i < e && (text[i] == 'e' || text[i] == 'E')) {
        plain += text[i++];
        if (i < e && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        size_t exponentDigits = 0;
        for (; i < e && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++exponentDigits)
            plain += text[i];
        ok = exponentDigits > 0;
    }
    if (ok && i == e)
        return std::strtof(plain.c_str(), nullptr);
    GameLog::Error("ParseFloat: not a float: " + std::string(text));
    return fallback;
}

std::string ByteCodec::ParseText(std::string_view text, std::string_view fallback)
{
    return std::string(text.empty() ? fallback : text);
}

bool ByteCodec::ParseBool(std::string_view text)
{
    if (text.empty() || text == "False")
        return false;
    std::string lower(text);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower != "false";
}

std::u16string MessageDecoder::ReadFixedText(ByteSpan b, int32_t width, int32_t& pos)
{
    int32_t at = pos;
    std::u16string text = ByteCodec::ReadString(b, at, width, GameTextEncoding::Current());
    size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
    pos = at;
    return text;
}

int32_t MessageDecoder::ReadCount(ByteSpan b, int32_t& pos, size_t minElementSize)
{
    int32_t at = pos;
    int32_t count = ByteCodec::ReadInt32(b, at);
    if (count < 0)
        throw std::overflow_error("negative list count " + std::to_string(count));
    size_t left = b.size() - size_t(at);
    if (minElementSize > 0 && size_t(count) > left / minElementSize)
        throw std::invalid_argument("list count " + std::to_string(count) + " exceeds the " + std::to_string(left) +
                                    " bytes that remain");
    pos = at;
    return count;
}

} // namespace game::net
