#pragma once
// Typed object helpers over the script runtime's class declarations. They
// live in game::typed so that they do not collide with the text and number
// helpers of game::GameUtil (Game/Util) until the two are joined.
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace game::typed {

class SerializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GameUtil {
public:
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

} // namespace game::typed
