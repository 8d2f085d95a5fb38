#include "Game/Util/GameUtil.h"

#include <mbedtls/md5.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Game/Core/TextFormat.h"
#include "Game/Net/Codec/GameTextEncoding.h"
#include "Game/Net/Codec/ByteCodec.h"

namespace game {

namespace {

std::string Two(uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof(b), "%02u", v);
    return b;
}

std::array<uint8_t, 16> Md5(const uint8_t* data, size_t size)
{
    std::array<uint8_t, 16> d{};
    mbedtls_md5_ret(data, size, d.data());
    return d;
}

// The local zone's offset from universal time at a Unix time, in seconds.
int64_t ZoneOffset(int64_t unix)
{
    std::time_t t = std::time_t(unix);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

uint32_t ParseHex32(std::string_view piece)
{
    if (piece.empty() || piece.size() > 8)
        throw std::invalid_argument("not a 32-bit hexadecimal number: " + std::string(piece));
    uint32_t v = 0;
    for (char c : piece) {
        int d = std::isdigit(uint8_t(c)) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0)
            throw std::invalid_argument("not a 32-bit hexadecimal number: " + std::string(piece));
        v = v * 16 + uint32_t(d);
    }
    return v;
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return pieces;
        start = at + 1;
    }
}

int16_t Round16(float v)
{
    float r = std::nearbyint(v); // ties to even under the default rounding mode
    if (!(r >= -32768.0f && r <= 32767.0f))
        throw std::overflow_error("value does not fit a signed 16-bit field");
    return int16_t(r);
}

} // namespace

GameUtil::Texts& GameUtil::DisplayTexts()
{
    static Texts texts;
    return texts;
}

std::string GameUtil::FormatDateStampOf(const std::tm& local)
{
    return std::to_string(local.tm_year + 1900 - 2000) + Two(uint32_t(local.tm_mon + 1)) + Two(uint32_t(local.tm_mday)) +
           "-" + Two(uint32_t(local.tm_hour)) + Two(uint32_t(local.tm_min));
}

std::string GameUtil::FormatDateStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return FormatDateStampOf(local);
}

std::string GameUtil::FormatMinSec(int32_t seconds)
{
    return std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 && seconds % 60 >= 0 ? "0" : "") +
           std::to_string(seconds % 60);
}

std::string GameUtil::FormatHoursMinutes(uint32_t seconds)
{
    uint32_t minutes = (seconds % 3600) / 60;
    if (seconds >= 3600)
        return TextFormat::Format(DisplayTexts().hoursMinutes, seconds / 3600, minutes);
    return TextFormat::Format(DisplayTexts().minutesOnly, minutes);
}

std::string GameUtil::FormatHoursUp(uint32_t seconds)
{
    return TextFormat::Format(DisplayTexts().wholeHours, uint32_t((uint64_t(seconds) + 3599) / 3600));
}

std::string GameUtil::FormatClock(uint32_t seconds)
{
    return Two(seconds / 3600) + ":" + Two((seconds % 3600) / 60) + ":" + Two(seconds % 60);
}

uint32_t GameUtil::SecondsLeftInDayAt(uint32_t startUnix, int64_t nowUnix)
{
    // Local now minus (the epoch in local time + start), as the clock readings say.
    int64_t elapsed = (nowUnix + ZoneOffset(nowUnix)) - (ZoneOffset(0) + int64_t(startUnix));
    uint32_t e = uint32_t(int32_t(elapsed));
    return e < 86400u ? 86400u - e : 86400u;
}

uint32_t GameUtil::SecondsLeftInDay(uint32_t startUnix)
{
    return SecondsLeftInDayAt(startUnix, NowUnixSeconds());
}

std::string GameUtil::FormatTimeLeft(uint32_t end)
{
    return FormatTimeLeftAt(end, int64_t(std::time(nullptr)));
}

std::string GameUtil::FormatTimeLeftAt(uint32_t end, int64_t nowUnix)
{
    const std::string& baseText = DisplayTexts().timeLeftBase;
    std::tm base{};
    char rest = 0;
    if (std::sscanf(baseText.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &base.tm_year, &base.tm_mon, &base.tm_mday,
                    &base.tm_hour, &base.tm_min, &base.tm_sec, &rest) != 6 ||
        base.tm_mon < 1 || base.tm_mon > 12 || base.tm_mday < 1 || base.tm_mday > 31 || base.tm_hour > 23 ||
        base.tm_min > 59 || base.tm_sec > 59)
        throw std::invalid_argument("the time-left base date is not \"yyyy-MM-dd HH:mm:ss\": " + baseText);
    base.tm_year -= 1900;
    base.tm_mon -= 1;
    // Both sides are clock readings: the base date has no zone of its own.
    int64_t elapsed64 = (nowUnix + ZoneOffset(nowUnix)) - int64_t(timegm(&base));
    int32_t elapsed = int32_t(std::clamp<int64_t>(elapsed64, INT32_MIN, INT32_MAX));
    int64_t left = int64_t(end) >= elapsed ? int64_t(end) - elapsed : 0;
    return FormatHoursMinutes(uint32_t(std::min<int64_t>(left, UINT32_MAX)));
}

GameUtil::LocalDateTime GameUtil::UnixToLocal(double seconds)
{
    // The range a date-time can hold: years 1 to 9999.
    if (!(seconds >= -62135596800.0 && seconds <= 253402300799.0))
        throw std::out_of_range("Unix time outside the years 1 to 9999");
    int64_t millis = int64_t(std::round(seconds * 1000.0)); // half away from zero
    int64_t whole = millis / 1000, ms = millis % 1000;
    if (ms < 0) {
        ms += 1000;
        whole -= 1;
    }
    LocalDateTime out;
    std::time_t t = std::time_t(whole);
    localtime_r(&t, &out.time);
    out.millisecond = int32_t(ms);
    return out;
}

double GameUtil::LocalMillisAt(double nowUnixMillis)
{
    return nowUnixMillis + double(ZoneOffset(int64_t(std::floor(nowUnixMillis / 1000.0)))) * 1000.0;
}

double GameUtil::LocalMillis()
{
    return LocalMillisAt(NowUnixSecondsExact() * 1000.0);
}

double GameUtil::NowUnixSecondsExact()
{
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    return double(us.count()) / 1e6;
}

int64_t GameUtil::NowUnixSeconds()
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return int64_t(std::nearbyint(double(ms.count()) / 1000.0));
}

std::string GameUtil::FormatUnixTime(uint32_t seconds)
{
    std::time_t t = std::time_t(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[128];
    size_t n = std::strftime(buf, sizeof(buf), DisplayTexts().dateFormat.c_str(), &utc);
    return std::string(buf, n);
}

std::string GameUtil::FormatUnixDateYmd(uint32_t seconds)
{
    std::string text = FormatUnixTime(seconds);
    auto pieces = SplitAt(text, '/');
    if (pieces.size() < 3)
        throw std::out_of_range("the formatted date has fewer than three slash-separated pieces");
    return std::string(pieces[2]) + "\xE5\xB9\xB4" + std::string(pieces[0]) + "\xE6\x9C\x88" + std::string(pieces[1]) +
           "\xE6\x97\xA5";
}

int32_t GameUtil::ToInt(const ScriptValue& value)
{
    struct Convert {
        int32_t operator()(std::monostate) const { return 0; }
        int32_t operator()(bool b) const { return b ? 1 : 0; }
        int32_t operator()(int64_t v) const
        {
            if (v < INT32_MIN || v > INT32_MAX)
                throw std::overflow_error("value does not fit a signed 32-bit integer: " + std::to_string(v));
            return int32_t(v);
        }
        int32_t operator()(double v) const
        {
            if (!(v >= -2147483648.5 && v < 2147483647.5))
                throw std::overflow_error("value does not fit a signed 32-bit integer");
            return int32_t(std::nearbyint(v)); // ties to even under the default rounding mode
        }
        int32_t operator()(const std::string& text) const
        {
            size_t b = text.find_first_not_of(" \t\r\n\v\f"), e = text.find_last_not_of(" \t\r\n\v\f");
            std::string core = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
            size_t digits = !core.empty() && (core[0] == '+' || core[0] == '-') ? 1 : 0;
            if (digits >= core.size() || core.find_first_not_of("0123456789", digits) != std::string::npos)
                throw std::invalid_argument("not an integer: " + text);
            errno = 0;
            long long v = std::strtoll(core.c_str(), nullptr, 10);
            if (errno == ERANGE)
                throw std::overflow_error("value does not fit a signed 32-bit integer: " + text);
            return (*this)(int64_t(v));
        }
    };
    return std::visit(Convert{}, value);
}

std::vector<uint32_t> GameUtil::ParseUIntArray(const std::vector<std::string>& texts)
{
    std::vector<uint32_t> values;
    values.reserve(texts.size());
    for (const std::string& text : texts)
        values.push_back(net::ByteCodec::ParseUInt(text, 0));
    return values;
}

GameUtil::Color32 GameUtil::ParseColor32(std::string_view text, char separator)
{
    auto pieces = SplitAt(text, separator);
    if (pieces.size() != 4)
        return {255, 255, 255, 255};
    return {net::ByteCodec::ParseByte(pieces[0], 0), net::ByteCodec::ParseByte(pieces[1], 0),
            net::ByteCodec::ParseByte(pieces[2], 0), net::ByteCodec::ParseByte(pieces[3], 0)};
}

QueltEngine::Vector3 GameUtil::ParseVector3(std::string_view text, char separator)
{
    auto pieces = SplitAt(text, separator);
    if (pieces.size() != 3)
        return {0, 0, 0};
    return {net::ByteCodec::ParseFloat(pieces[0], 0), net::ByteCodec::ParseFloat(pieces[1], 0),
            net::ByteCodec::ParseFloat(pieces[2], 0)};
}

std::vector<uint32_t> GameUtil::SplitUIntList(std::string_view text, char separator)
{
    std::vector<uint32_t> values;
    if (text.empty())
        return values;
    for (std::string_view piece : SplitAt(text, separator)) {
        std::string s(piece);
        size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
        if (b == std::string::npos)
            continue;
        s = s.substr(b, e - b + 1);
        bool negative = !s.empty() && s[0] == '-';
        size_t digits = (s[0] == '+' || s[0] == '-') ? 1 : 0;
        if (digits >= s.size() || s.find_first_not_of("0123456789", digits) != std::string::npos)
            continue;
        errno = 0;
        unsigned long long v = std::strtoull(s.c_str() + digits, nullptr, 10);
        if (errno != 0 || v > 0xFFFFFFFFull || (negative && v != 0))
            continue;
        if (v != 0)
            values.push_back(uint32_t(v));
    }
    return values;
}

std::string GameUtil::FormatId(uint64_t id)
{
    char b[32];
    uint32_t low = uint32_t(id), high = uint32_t(id >> 32);
    if (high == 0)
        std::snprintf(b, sizeof(b), "%x", low);
    else
        std::snprintf(b, sizeof(b), "%x_%x", low, high);
    return b;
}

uint64_t GameUtil::ParseId(std::string_view text)
{
    auto pieces = SplitAt(text, '_');
    if (pieces.size() == 1)
        return ParseHex32(pieces[0]);
    if (pieces.size() == 2)
        return uint64_t(ParseHex32(pieces[0])) + (uint64_t(ParseHex32(pieces[1])) << 32);
    return 0;
}

std::array<uint8_t, 8> GameUtil::ToBytes(int64_t value)
{
    std::array<uint8_t, 8> b{};
    for (int i = 0; i < 8; ++i)
        b[size_t(i)] = uint8_t(uint64_t(value) >> (8 * i));
    return b;
}

int64_t GameUtil::PackInt16x4(float x, float y, float z, float angle)
{
    if (angle < 0)
        angle += 360.0f;
    uint64_t v = uint64_t(uint16_t(Round16(x))) | uint64_t(uint16_t(Round16(y))) << 16 |
                 uint64_t(uint16_t(Round16(z))) << 32 | uint64_t(uint16_t(Round16(angle))) << 48;
    return int64_t(v);
}

std::array<int32_t, 4> GameUtil::UnpackInt16x4(int64_t value)
{
    std::array<int32_t, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = int16_t(uint16_t(uint64_t(value) >> (16 * i)));
    return out;
}

std::string GameUtil::ColorToHex(uint32_t packed)
{
    char b[16];
    std::snprintf(b, sizeof(b), "#%02x%02x%02x", packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF);
    return b;
}

uint32_t GameUtil::CheckCode(std::u16string_view text, int32_t sessionValueA, int32_t playerId)
{
    if (text.empty())
        return 0;
    uint32_t key = uint32_t(sessionValueA) * uint32_t(playerId);
    std::vector<uint8_t> encoded;
    net::GameTextEncoding::Current().Encode(text, encoded);
    std::array<uint8_t, 16> inner = Md5(encoded.data(), encoded.size());
    uint8_t block[20] = {uint8_t(key >> 24), uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key)};
    std::copy(inner.begin(), inner.end(), block + 4);
    uint32_t sum = 0;
    for (uint8_t b : Md5(block, sizeof(block)))
        sum += b;
    return sum;
}

std::optional<std::string> GameUtil::SafeSubstring(const std::string* text, int32_t start)
{
    if (text == nullptr || start < 0 || size_t(start) > text->size())
        return std::nullopt;
    return text->substr(size_t(start));
}

int32_t GameUtil::TextHash(std::u16string_view text)
{
    if (text.empty())
        return 0;
    uint32_t h1 = 5381, h2 = 5381;
    for (size_t i = 0; i < text.size(); i += 2) {
        char16_t c1 = text[i];
        if (c1 == 0)
            break;
        h1 = (h1 * 33) ^ c1;
        if (i + 1 >= text.size() || text[i + 1] == 0)
            break;
        h2 = (h2 * 33) ^ text[i + 1];
    }
    return int32_t(h1 + h2 * 1566083941u);
}

std::vector<uint8_t> GameUtil::StripUtf8Bom(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return std::vector<uint8_t>(bytes.begin() + 3, bytes.end());
    return bytes;
}

std::string GameUtil::DecodeUtf8(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> bytes = StripUtf8Bom(raw);
    std::string out;
    static const char kReplacement[] = "\xEF\xBF\xBD";
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t b = bytes[i];
        size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        bool ok = n != 0 && i + n <= bytes.size();
        uint32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (size_t k = 1; ok && k < n; ++k) {
            ok = (bytes[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (bytes[i + k] & 0x3F);
        }
        if (ok)
            ok = !(n == 2 && c < 0x80) && !(n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) &&
                 !(n == 4 && (c < 0x10000 || c > 0x10FFFF));
        if (ok) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
            i += n;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

std::string GameUtil::Md5Text(std::string_view bytes)
{
    std::array<uint8_t, 16> d = Md5(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

std::string GameUtil::SignFields(std::vector<std::pair<std::string, std::string>> fields, std::string_view key)
{
    // Name order as a linguistic comparison sees it: letters without regard
    // to case first, then lower case before upper case.
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
        const std::string &x = a.first, &y = b.first;
        for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
            int cx = std::tolower(uint8_t(x[i])), cy = std::tolower(uint8_t(y[i]));
            if (cx != cy)
                return cx < cy;
        }
        if (x.size() != y.size())
            return x.size() < y.size();
        return x > y;
    });
    std::string text;
    for (const auto& f : fields)
        text += f.second;
    text += key;
    std::vector<uint8_t> bytes = StripUtf8Bom(std::vector<uint8_t>(text.begin(), text.end()));
    return Md5Text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace game
