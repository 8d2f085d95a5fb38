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
#include <variant>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptAPI/Core/QueltEngineCore.h"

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
        // Local date-time "yyyy-MM-dd HH:mm:ss" that FormatTimeLeft counts from.
        std::string timeLeftBase = "2020-01-01 00:00:00";
    };
    static Texts& DisplayTexts();

    // A local clock reading: the calendar fields and the millisecond.
    struct LocalDateTime {
        std::tm time{};
        int32_t millisecond = 0;
    };
    // Four 8-bit channels.
    struct Color32 {
        uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Color32&) const = default;
    };
    // A value handed over by the scripts: nil, a boolean, an integer, a
    // floating number or a text.
    using ScriptValue = std::variant<std::monostate, bool, int64_t, double, std::string>;

    // Time and date.
    static std::string FormatDateStamp();                         // local now, "yyMMdd-HHmm" (year - 2000 unpadded)
    static std::string FormatDateStampOf(const std::tm& local);
    static std::string FormatMinSec(int32_t seconds);             // "m:ss"
    static std::string FormatHoursMinutes(uint32_t seconds);
    static std::string FormatHoursUp(uint32_t seconds);
    static std::string FormatClock(uint32_t seconds);             // "hh:mm:ss", hours unlimited
    static uint32_t SecondsLeftInDay(uint32_t startUnix);
    static uint32_t SecondsLeftInDayAt(uint32_t startUnix, int64_t nowUnix);
    // The duration from local now until `end` seconds after the base date
    // setting, as FormatHoursMinutes; 0 once it has passed.
    static std::string FormatTimeLeft(uint32_t end);
    static std::string FormatTimeLeftAt(uint32_t end, int64_t nowUnix);
    static LocalDateTime UnixToLocal(double seconds);
    // Local clock reading now counted in milliseconds from 1970 as if it were
    // universal time: ahead of the Unix time by the zone offset.
    static double LocalMillis();
    static double LocalMillisAt(double nowUnixMillis);
    static double NowUnixSecondsExact();
    static int64_t NowUnixSeconds();
    static std::string FormatUnixTime(uint32_t seconds);          // universal time, date format setting
    static std::string FormatUnixDateYmd(uint32_t seconds);       // year年month月day日

    // Numbers and texts.
    // nil gives 0; integers must fit, floating numbers round half to even,
    // texts are decimal integers (blanks around and a sign allowed), a
    // boolean gives 1 or 0. std::overflow_error when it does not fit,
    // std::invalid_argument for a text that is not a number.
    static int32_t ToInt(const ScriptValue& value);
    // Each text through ByteCodec::ParseUInt with default 0.
    static std::vector<uint32_t> ParseUIntArray(const std::vector<std::string>& texts);
    static std::vector<uint32_t> SplitUIntList(std::string_view text, char separator);
    // Exactly four pieces: red, green, blue, alpha (ByteCodec::ParseByte,
    // default 0); anything else gives opaque white.
    static Color32 ParseColor32(std::string_view text, char separator);
    // Exactly three pieces: x, y, z (ByteCodec::ParseFloat, default 0);
    // anything else gives the zero vector.
    static QueltEngine::Vector3 ParseVector3(std::string_view text, char separator);
    static std::string FormatId(uint64_t id);
    static std::string FormatIdCopy(uint64_t id) { return FormatId(id); } // the same under its second name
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

    // Members: the fields and properties of script classes, in declaration
    // order. A property is its get_/set_ accessor pair.
    struct Member {
        enum class Kind { Field, Property };
        Kind kind = Kind::Field;
        std::string name;
        scriptruntime::Class* declaringClass = nullptr;
        scriptruntime::Field* field = nullptr;    // fields
        scriptruntime::Method* getter = nullptr;  // properties (either may be missing)
        scriptruntime::Method* setter = nullptr;
        bool IsStatic() const;
        bool IsPublic() const;
        bool IsPrivate() const;
    };
    // The type's fields, then its properties, each list holding what the type
    // declares and the non-private members its base classes add (static ones
    // included), followed by GetBaseMembers.
    static std::vector<Member> GetMembers(scriptruntime::Class* type);
    // The list (null: empty), then for each base class up to the root, the
    // engine's MonoBehaviour or its Object base (which add nothing) the base's
    // non-public instance fields and then its non-public instance properties;
    // a protected member is listed again at every level that sees it.
    static std::vector<Member> GetBaseMembers(scriptruntime::Class* type, const std::vector<Member>* list);
    // A field's value in target (a static field's without one), a property's
    // get result; value types come boxed. Null member, or an instance member
    // without target: the script null-reference error.
    static scriptruntime::Object* GetMemberValue(const Member* member, scriptruntime::Object* target);
    static scriptruntime::Class* GetMemberType(const Member* member);
    // Sets a property through its set accessor, or an instance field of
    // target; a static field is left unchanged. A value of another type
    // raises the script argument error.
    static void SetMemberValue(const Member* member, scriptruntime::Object* target, scriptruntime::Object* value);
    // The member named memberName (the property before the field, public or
    // not, inherited ones included) of what the public parameterless method
    // methodName of the type named typeName (the game's types first) returns;
    // null for every missing piece.
    static scriptruntime::Object* GetSingletonMember(std::string_view typeName, std::string_view methodName,
                                                     std::string_view memberName);
    // One array holding the elements of each array in turn.
    template <class T>
    static std::vector<T> ConcatArrays(const std::vector<const std::vector<T>*>& arrays)
    {
        size_t total = 0;
        for (const std::vector<T>* a : arrays) {
            if (a == nullptr)
                throw std::invalid_argument("ConcatArrays: an array is missing");
            total += a->size();
        }
        std::vector<T> out;
        out.reserve(total);
        for (const std::vector<T>* a : arrays)
            out.insert(out.end(), a->begin(), a->end());
        return out;
    }

private:
    static const scriptruntime::Field* FindEnumMember(scriptruntime::Class* enumClass, const std::string& name);
};

} // namespace game
