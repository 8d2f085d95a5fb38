#pragma once
// The game's static helpers shared by start-up code, message handlers and the
// scripts: time, text and number conversions, the two MD5-based checks of its
// web requests, and typed copies and enumeration parses of script objects.
// Stateless; texts are UTF-8 unless they are UTF-16 code-unit sequences by
// nature (TextHash). The display formats are settings with the game's texts as
// defaults.
#include <array>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace game {

class SerializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GameUtil {
public:
    // Display formats ({0}, {1} are filled in); settings of the game.
    struct Texts {
        std::string hoursMinutes = "{0}\xE5\xB0\x8F\xE6\x97\xB6{1}\xE5\x88\x86\xE9\x92\x9F"; // {0}小时{1}分钟
        std::string minutesOnly = "{0}\xE5\x88\x86\xE9\x92\x9F";                            // {0}分钟
        std::string wholeHours = "{0}\xE5\xB0\x8F\xE6\x97\xB6";                             // {0}小时
        std::string dateFormat = "%m/%d/%Y"; // strftime form of the fixed date format
    };
    static Texts& DisplayTexts();

    // Time and date.
    static std::string FormatDateStamp();                         // local now, "yyMMdd-HHmm" (year - 2000 unpadded)
    static std::string FormatDateStampOf(const std::tm& local);
    static std::string FormatMinSec(int32_t seconds);             // "m:ss"
    static std::string FormatHoursMinutes(uint32_t seconds);
    static std::string FormatHoursUp(uint32_t seconds);
    static std::string FormatClock(uint32_t seconds);             // "hh:mm:ss", hours unlimited
    static uint32_t SecondsLeftInDay(uint32_t startUnix);
    static uint32_t SecondsLeftInDayAt(uint32_t startUnix, int64_t nowUnix);
    static int64_t NowUnixSeconds();
    static std::string FormatUnixTime(uint32_t seconds);          // universal time, date format setting
    static std::string FormatUnixDateYmd(uint32_t seconds);       // year年month月day日

    // Numbers and texts.
    static std::vector<uint32_t> SplitUIntList(std::string_view text, char separator);
    static std::string FormatId(uint64_t id);
    static uint64_t ParseId(std::string_view text);               // std::invalid_argument for a bad piece
    static uint32_t HighByte(uint32_t value) { return (value >> 8) & 0xFF; }
    static uint32_t LowByte(uint32_t value) { return value & 0xFF; }
    static std::array<uint8_t, 8> ToBytes(int64_t value);
    static int64_t PackInt16x4(float x, float y, float z, float angle); // std::overflow_error out of range
    static std::array<int32_t, 4> UnpackInt16x4(int64_t value);
    static std::string ColorToHex(uint32_t packed);
    // Sum of the bytes of MD5(key big-endian || MD5(text in the game's text
    // encoding)) with key = sessionValueA * playerId (32-bit wrap-around).
    static uint32_t CheckCode(std::u16string_view text, int32_t sessionValueA, int32_t playerId);
    static std::optional<std::string> SafeSubstring(const std::string* text, int32_t start);
    static int32_t TextHash(std::u16string_view text);
    static std::vector<uint8_t> StripUtf8Bom(const std::vector<uint8_t>& bytes);
    static std::string DecodeUtf8(const std::vector<uint8_t>& bytes); // invalid sequences become U+FFFD

    // MD5 text (32 lower-case hex digits) of the signed fields' values, in
    // name order, followed by the key.
    static std::string SignFields(std::vector<std::pair<std::string, std::string>> fields, std::string_view key);
    static std::string Md5Text(std::string_view bytes);

    // A deep copy of a script object whose class is marked serializable, or
    // null when it is not. Every field is copied except those marked
    // NotSerialized (left at their defaults); referenced objects and arrays
    // are copied recursively, references shared inside the graph stay shared,
    // texts are shared (they never change). A referenced object whose class
    // is not serializable throws SerializationError; nothing partial escapes.
    static scriptruntime::Object* CloneObject(scriptruntime::Object* source);

    template <class T>
    static T* Clone(T* source)
    {
        if (source == nullptr)
            throw std::invalid_argument("GameUtil.Clone of null");
        scriptruntime::Object* copy = CloneObject(reinterpret_cast<scriptruntime::Object*>(source));
        if (copy == nullptr || !scriptruntime::ClassIsSubclassOf(copy->klass, scriptruntime::ClassOf<T>::Get(), false))
            return nullptr;
        return reinterpret_cast<T*>(copy);
    }

    // The member of a declared script enumeration named exactly by the text;
    // std::invalid_argument for a text that names no member.
    template <class T>
        requires std::is_enum_v<T>
    static T ParseEnum(const std::string& text)
    {
        T value{};
        const scriptruntime::Field* member = FindEnumMember(scriptruntime::ClassOf<T>::Get(), text);
        if (member == nullptr || member->staticAddress == nullptr)
            throw std::invalid_argument("\"" + text + "\" names no member of the enumeration");
        std::memcpy(&value, member->staticAddress, sizeof(T));
        return value;
    }

private:
    static const scriptruntime::Field* FindEnumMember(scriptruntime::Class* enumClass, const std::string& name);
};

} // namespace game
