#include "Game/Net/Codec/MessageFactory.h"

#include <sparsehash/dense_hash_set>

#include <deque>
#include <unordered_map>
#include <utility>

namespace game::net {

namespace sr = scriptruntime;

namespace {

struct Pools {
    Pools()
    {
        // An open-addressing set: recycling does not allocate once it has grown.
        queued.set_empty_key(nullptr);
        queued.set_deleted_key(reinterpret_cast<sr::Object*>(uintptr_t(1)));
    }
    std::unordered_map<sr::Class*, std::deque<uint32_t>> queues; // strong handles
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
    if (it != pools.queues.end() && !it->second.empty()) {
        uint32_t handle = it->second.front();
        it->second.pop_front();
        sr::Object* obj = sr::GCHandleGetTarget(handle);
        sr::GCHandleFree(handle);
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
    WireReader r(data, size, 0);
    info.decode(obj, r);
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
    std::deque<uint32_t>& queue = pools.queues[message->klass];
    if (queue.size() >= kPoolLimit || pools.queued.count(message) != 0)
        return false;
    queue.push_back(sr::GCHandleNew(message, false));
    pools.queued.insert(message);
    return true;
}

size_t MessageFactory::PooledCount(sr::Class* klass)
{
    auto it = ThePools().queues.find(klass);
    return it == ThePools().queues.end() ? 0 : it->second.size();
}

void MessageFactory::ClearPools()
{
    Pools& pools = ThePools();
    for (auto& [klass, queue] : pools.queues)
        for (uint32_t handle : queue)
            sr::GCHandleFree(handle);
    pools.queues.clear();
    pools.queued.clear_no_resize();
}

} // namespace game::net
