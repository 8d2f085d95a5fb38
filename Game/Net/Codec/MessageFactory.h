#pragma once
// The one place where game message objects are obtained, sent and given back.
// Spare objects wait in a first-in first-out queue per exact class (at most
// 500 each); the queues are script arrays held by strong handles, so a collection
// never takes them from under the pool. Nothing here takes a lock: the
// factory belongs to the main thread.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "Game/Net/Codec/MessageRegistry.h"

namespace game::net {

// The server connection's send, as the factory reaches it. The network client
// installs its connection here; until then sent bytes go nowhere.
using ServerSendFunction = std::function<void(const std::vector<uint8_t>& bytes)>;
void SetServerConnectionSend(ServerSendFunction send);

class MessageFactory {
public:
    static constexpr size_t kPoolLimit = 500;

    // The oldest pooled object of the class (unchanged), else a new one; null
    // for a null class. A class that is not a message or record class is an
    // argument error.
    static scriptruntime::Object* Get(scriptruntime::Class* klass);
    // By full class name; null when the name names no class.
    static scriptruntime::Object* Get(std::string_view fullName);
    template <class T>
    static T* Get() { return static_cast<T*>(Get(scriptruntime::ClassOf<T>::Get())); }

    // A new T (not pooled) filled from the bytes of a received message.
    template <class T>
    static T* Parse(const uint8_t* data, size_t size)
    {
        T* obj = NewRecord<T>();
        int32_t position = 0;
        ScriptRead([&] { DecodeAs<T>(obj, ByteSpan(data, size), position); });
        return obj;
    }
    // Parse by class row (used where the class is picked at run time).
    static scriptruntime::Object* Parse(const MessageClassInfo& info, const uint8_t* data, size_t size);

    // Serializes the message and hands non-empty bytes to the server
    // connection; with `recycle` the message then goes back to its pool (also
    // when nothing was sent). A failed encoding sends and recycles nothing.
    static void Send(scriptruntime::Object* message, bool recycle = false);
    // Gives a message back to its class's queue. Returns false when it was
    // not queued: the queue is full, or the object already waits in it (one
    // object must never serve two users).
    static bool Recycle(scriptruntime::Object* message);

    // The serialized bytes of a message or record object (id included for messages).
    static std::vector<uint8_t> SerializeBytes(scriptruntime::Object* message);

    // The member-driven codec: every member carrying a MessageField marker,
    // in member order, in the forms of its declared type (no message id);
    // nested objects and array elements are written as SerializeObject with
    // the flag set.
    static std::vector<uint8_t> Serialize(scriptruntime::Object* obj);
    // The same walk for any object: with `markedOnly` a message or record
    // object writes its marked members only; any other object (or every
    // object, without the flag) writes all its members, an unmarked one with
    // length 0 and no length prefix. Nested objects and array elements are
    // written with the flag set.
    static std::vector<uint8_t> SerializeObject(scriptruntime::Object* obj, bool markedOnly);
    // Fills the marked members of `target` from `data` at `position`; a null
    // target comes back at once. The position moves only when the whole read
    // succeeds.
    static scriptruntime::Object* ReadFields(const uint8_t* data, size_t size, int32_t& position,
                                             scriptruntime::Object* target);
    // An object from Get (maybe pooled) filled by ReadFields from position 0;
    // null when no object is obtained.
    static scriptruntime::Object* Deserialize(const uint8_t* data, size_t size, scriptruntime::Class* klass);
    static scriptruntime::Object* Deserialize(const uint8_t* data, size_t size, std::string_view fullName);
    // Sets every instance member to its zero value; nested objects are reset
    // in place, arrays become absent.
    static void Reset(scriptruntime::Object* obj);
    // The member order of a class (fields; the codec's classes mark no
    // properties): its own fields in declaration order, the non-private
    // fields its base classes add, then the bases' non-public instance fields,
    // up to the root, MonoBehaviour or Object.
    static std::vector<const scriptruntime::Field*> GetMembers(scriptruntime::Class* klass);

    // Number of objects waiting in the class's queue.
    static size_t PooledCount(scriptruntime::Class* klass);
    // Drops every pooled object (the runtime is going away).
    static void ClearPools();
};

// A record of a received message, taken from the pool and filled in place.
template <class T>
T* DecodePooledRecord(ByteSpan b, int32_t& pos)
{
    T* rec = MessageFactory::Get<T>();
    T::Decode(rec, b, pos);
    return rec;
}

// `count` records, each from the pool, decoded one after the other.
template <class T>
scriptruntime::Array* DecodeRecords(ByteSpan b, int32_t& pos, int32_t count)
{
    if (count < 0)
        throw std::overflow_error("negative record count");
    scriptruntime::Array* a = scriptruntime::NewArray(scriptruntime::ClassOf<T>::Get(), uintptr_t(count));
    T** items = ArrayData<T*>(a);
    for (int32_t i = 0; i < count; ++i)
        scriptruntime::WriteBarrier(&items[i], DecodePooledRecord<T>(b, pos));
    return a;
}

} // namespace game::net
