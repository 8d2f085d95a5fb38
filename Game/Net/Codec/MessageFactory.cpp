#include "Game/Net/Codec/MessageFactory.h"

#include <sparsehash/dense_hash_set>

#include <unordered_map>
#include <utility>

namespace game::net {

namespace sr = scriptruntime;

namespace {

// One class's spare objects: a ring of kPoolLimit slots in a script array that
// a strong handle keeps alive, so a collection never takes a pooled object and
// taking or giving one back touches no handle.
struct Queue {
    uint32_t handle = 0;
    sr::Array* ring = nullptr;
    size_t head = 0;
    size_t count = 0;
    sr::Object** Slots() { return static_cast<sr::Object**>(sr::ArrayElements(ring)); }
};

struct Pools {
    Pools()
    {
        // An open-addressing set: recycling does not allocate once it has grown.
        queued.set_empty_key(nullptr);
        queued.set_deleted_key(reinterpret_cast<sr::Object*>(uintptr_t(1)));
    }
    std::unordered_map<sr::Class*, Queue> queues;
    google::dense_hash_set<sr::Object*> queued;
};

Pools& ThePools()
{
    static Pools pools;
    return pools;
}

ServerSendFunction& TheSend()
{
    static ServerSendFunction send;
    return send;
}

} // namespace

void SetServerConnectionSend(ServerSendFunction send)
{
    TheSend() = std::move(send);
}

sr::Object* MessageFactory::Get(sr::Class* klass)
{
    if (klass == nullptr)
        return nullptr;
    Pools& pools = ThePools();
    auto it = pools.queues.find(klass);
    if (it != pools.queues.end() && it->second.count != 0) {
        Queue& q = it->second;
        sr::Object* obj = q.Slots()[q.head];
        sr::WriteBarrier(&q.Slots()[q.head], nullptr);
        q.head = (q.head + 1) % kPoolLimit;
        --q.count;
        pools.queued.erase(obj);
        return obj;
    }
    if (FindMessageClass(klass) == nullptr)
        RaiseCodecError("ArgumentException", "class " + klass->name + " is not a message class");
    return sr::NewObject(klass);
}

sr::Object* MessageFactory::Get(std::string_view fullName)
{
    size_t dot = fullName.rfind('.');
    std::string_view ns = dot == std::string_view::npos ? std::string_view() : fullName.substr(0, dot);
    std::string_view name = dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
    sr::Class* klass = nullptr;
    if (sr::Image* game = sr::FindImage(kMessageAssembly))
        klass = sr::ClassFromName(game, ns, name);
    if (klass == nullptr)
        klass = sr::FindClassAnywhere(ns, name);
    if (klass == nullptr)
        return nullptr;
    return Get(klass);
}

sr::Object* MessageFactory::Parse(const MessageClassInfo& info, const uint8_t* data, size_t size)
{
    sr::Object* obj = sr::NewObject(info.klass());
    int32_t position = 0;
    ScriptRead([&] { info.decode(obj, ByteSpan(data, size), position); });
    return obj;
}

std::vector<uint8_t> MessageFactory::SerializeBytes(sr::Object* message)
{
    if (message == nullptr)
        RaiseNullReference("no message to serialize");
    const MessageClassInfo* info = FindMessageClass(message->klass);
    if (info == nullptr)
        RaiseCodecError("ArgumentException", "class " + message->klass->name + " is not a message class");
    std::vector<uint8_t> bytes;
    info->encode(message, bytes);
    return bytes;
}

void MessageFactory::Send(sr::Object* message, bool recycle)
{
    if (message == nullptr)
        RaiseNullReference("no message to send");
    std::vector<uint8_t> bytes = SerializeBytes(message);
    if (!bytes.empty() && TheSend())
        TheSend()(bytes);
    if (recycle)
        Recycle(message);
}

bool MessageFactory::Recycle(sr::Object* message)
{
    if (message == nullptr)
        RaiseNullReference("no message to recycle");
    Pools& pools = ThePools();
    Queue& q = pools.queues[message->klass];
    if (q.count >= kPoolLimit || pools.queued.count(message) != 0)
        return false;
    if (q.ring == nullptr) {
        q.ring = sr::NewArray(message->klass, kPoolLimit);
        q.handle = sr::GCHandleNew(q.ring, false);
    }
    sr::WriteBarrier(&q.Slots()[(q.head + q.count) % kPoolLimit], message);
    ++q.count;
    pools.queued.insert(message);
    return true;
}

size_t MessageFactory::PooledCount(sr::Class* klass)
{
    auto it = ThePools().queues.find(klass);
    return it == ThePools().queues.end() ? 0 : it->second.count;
}

void MessageFactory::ClearPools()
{
    Pools& pools = ThePools();
    for (auto& [klass, queue] : pools.queues)
        if (queue.ring != nullptr)
            sr::GCHandleFree(queue.handle);
    pools.queues.clear();
    pools.queued.clear_no_resize();
}

} // namespace game::net
