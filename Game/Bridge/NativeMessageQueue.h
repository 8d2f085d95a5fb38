#pragma once
// The native-to-scene message queue: native code queues (object name, method
// name, one text) from any thread; once per frame, on the main thread, the
// queued entries are delivered in order to the receiver registered under
// that object and method. Answers therefore never arrive inside the call
// that caused them. (The engine's own queue takes this role once it lands;
// the receivers stay the same.)
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace game {

class NativeMessageQueue {
public:
    using Receiver = std::function<void(const std::string& text)>;

    static NativeMessageQueue& Main();

    // Any thread.
    void QueueSendMessage(const std::string& objectName, const std::string& methodName, const std::string& text);

    // Main thread: the scene object objectName answering methodName.
    void RegisterReceiver(const std::string& objectName, const std::string& methodName, Receiver receiver);
    void UnregisterReceiver(const std::string& objectName, const std::string& methodName);

    // Main thread, once per frame: delivers what was queued before the call;
    // returns the number of entries delivered.
    size_t ProcessMessages();
    size_t Pending() const;

private:
    struct Entry {
        std::string object, method, text;
    };
    mutable std::mutex lock_;
    std::vector<Entry> queue_;
    std::map<std::pair<std::string, std::string>, Receiver> receivers_;
};

} // namespace game
