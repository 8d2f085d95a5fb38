#pragma once
// What every generated message and record class stands on: the script-side
// marker and interface classes, the class table (one row per class with its
// fields as the layout gives them) and the helpers the generated encoders and
// decoders call.
#include <cstdint>
#include <string_view>
#include <vector>

#include "Game/Net/Codec/WireCodec.h"
#include "Platform/ScriptRuntime/ClassDecl.h"

namespace game::net {

inline constexpr const char* kMessageAssembly = "Assembly-CSharp.dll";
inline constexpr const char* kMessageNamespace = "";

// The interface every message and record class implements (Read, Serialize).
struct INetMessage : scriptruntime::Object {};

// The marker a member carries when the member-driven codec writes and reads
// it: a text's width, an array's element count, 0 for a length-prefixed
// member (lists), 1 for everything else.
struct MessageField : scriptruntime::Object {
    int32_t length;
};

// Adds a MessageField marker of `length` to the field declared last.
void MarkMessageField(scriptruntime::ClassDecl& decl, int32_t length);

enum class WireFieldKind : uint8_t { Number, Text, Array, Record, Records, List, RecordList };

struct WireFieldInfo {
    const char* name;
    WireFieldKind kind;
    scriptruntime::ElementType element; // numbers and number arrays; String for texts
    int32_t count;                      // text width, fixed array length; 1 for single values; 0 for lists
    const char* record;                 // record class name of record fields, else null
};

struct MessageClassInfo {
    const char* name;
    const char* letter;  // the record's letter in the record catalogue ("" for messages)
    bool isMessage;
    uint16_t id;
    int32_t form;
    int32_t size;        // whole size (id included); for variable classes with every list empty
    bool variable;
    scriptruntime::Class* (*klass)();
    void (*encode)(scriptruntime::Object* obj, std::vector<uint8_t>& out); // id included
    // Steps over the id, then reads the fields at `position` through the
    // byte codec; a target of another class (or none) consumes the first
    // field and raises the null-reference error.
    void (*decode)(scriptruntime::Object* obj, ByteSpan bytes, int32_t& position);
    const WireFieldInfo* fields;
    size_t fieldCount;
};

// Every message and record class, records first, in table order.
const std::vector<MessageClassInfo>& AllMessageClasses();
// The row of a script class, or null when it is not a message or record class.
const MessageClassInfo* FindMessageClass(const scriptruntime::Class* klass);
const MessageClassInfo* FindMessageClass(std::string_view name);

[[noreturn]] void RaiseNullReference(const char* what);
scriptruntime::Array* ToByteArray(const std::vector<uint8_t>& bytes);

template <class T>
concept WireMessage = requires { T::kId; };

template <class T>
T* NewRecord()
{
    return static_cast<T*>(scriptruntime::NewObject(scriptruntime::ClassOf<T>::Get()));
}

template <class T>
scriptruntime::Array* NewRecordArray(int32_t n)
{
    scriptruntime::Array* a = scriptruntime::NewArray(scriptruntime::ClassOf<T>::Get(), uintptr_t(n));
    T** items = ArrayData<T*>(a);
    for (int32_t i = 0; i < n; ++i)
        scriptruntime::WriteBarrier(&items[i], NewRecord<T>());
    return a;
}

template <class T>
void EncodeRecords(scriptruntime::Array* a, WireWriter& w)
{
    int32_t n = ArrayLength(a);
    T** items = n ? ArrayData<T*>(a) : nullptr;
    for (int32_t i = 0; i < n; ++i) {
        if (items[i] == nullptr)
            RaiseNullReference("a record inside an array or list is missing");
        T::Encode(items[i], w);
    }
}

// The complete bytes of an object: a message's id and fields, a record's fields.
template <class T>
void EncodeBytes(T* self, std::vector<uint8_t>& out)
{
    if (self == nullptr)
        RaiseNullReference("no message to write");
    WireWriter w(out);
    if (!T::kVariable)
        w.Reserve(size_t(T::kSize));
    if constexpr (WireMessage<T>)
        w.Put<uint16_t>(T::kId);
    T::Encode(self, w);
}

template <class T>
void EncodeAs(scriptruntime::Object* obj, std::vector<uint8_t>& out) { EncodeBytes(static_cast<T*>(obj), out); }

// The target as a T, or null when it is of another class.
template <class T>
T* AsReadTarget(scriptruntime::Object* obj)
{
    if (obj == nullptr || !scriptruntime::ClassIsSubclassOf(obj->klass, scriptruntime::ClassOf<T>::Get(), false))
        return nullptr;
    return static_cast<T*>(obj);
}

// Byte codec errors pass out as they are (std exceptions); the script-facing
// entries wrap this in ScriptRead.
template <class T>
void DecodeAs(scriptruntime::Object* obj, ByteSpan b, int32_t& pos)
{
    if constexpr (WireMessage<T>)
        pos += 2; // the id chose the decoder; it is not read again
    T::Decode(AsReadTarget<T>(obj), b, pos);
}

template <class T>
scriptruntime::Array* SerializeWith(T* self)
{
    std::vector<uint8_t> out;
    EncodeBytes(self, out);
    return ToByteArray(out);
}

// Fills `target` (an object of class T) from `data` at `position`. The
// position moves with every field read, so after a failure it points at the
// start of the field that failed.
template <class T>
scriptruntime::Object* ReadWith(scriptruntime::Object* target, int32_t& position, scriptruntime::Array* data)
{
    if (data == nullptr)
        RaiseNullReference("Read needs data");
    ByteSpan bytes(static_cast<const uint8_t*>(scriptruntime::ArrayElements(data)), size_t(uint32_t(data->maxLength)));
    ScriptRead([&] { DecodeAs<T>(target, bytes, position); });
    return target;
}

} // namespace game::net
