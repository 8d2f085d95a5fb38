#include "Game/Bridge/NativeMessageQueue.h"

#include "Game/Core/GameLog.h"

namespace game {

NativeMessageQueue& NativeMessageQueue::Main()
{
    static NativeMessageQueue queue;
    return queue;
}

void NativeMessageQueue::QueueSendMessage(const std::string& objectName, const std::string& methodName,
                                          const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    queue_.push_back({objectName, methodName, text});
}

void NativeMessageQueue::RegisterReceiver(const std::string& objectName, const std::string& methodName,
                                          Receiver receiver)
{
    receivers_[{objectName, methodName}] = std::move(receiver);
}

void NativeMessageQueue::UnregisterReceiver(const std::string& objectName, const std::string& methodName)
{
    receivers_.erase({objectName, methodName});
}

size_t NativeMessageQueue::Pending() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return queue_.size();
}

size_t NativeMessageQueue::ProcessMessages()
{
    std::vector<Entry> batch;
    {
        std::lock_guard<std::mutex> guard(lock_);
        batch.swap(queue_);
    }
    for (const Entry& entry : batch)
    {
        bool objectKnown = false;
        for (const auto& [key, receiver] : receivers_)
            objectKnown = objectKnown || key.first == entry.object;
        auto found = receivers_.find({entry.object, entry.method});
        if (found == receivers_.end())
        {
            GameLog::Error(objectKnown ? "SendMessage: object " + entry.object + " does not have receiver for function " +
                                             entry.method + "!\n"
                                       : "SendMessage: object " + entry.object + " not found!\n");
            continue;
        }
        Receiver receiver = found->second; // the receiver may unregister itself
        receiver(entry.text);
    }
    return batch.size();
}

} // namespace game
