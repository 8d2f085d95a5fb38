#pragma once
// Notification centre of the stand-in: observers register for a name (and
// optionally one sender); posting delivers synchronously on the posting
// thread, in registration order.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct Notification {
    std::string name;
    const void* object = nullptr; // the sender, or null
    std::map<std::string, std::any> userInfo;
};

class NotificationCenter {
public:
    using ObserverId = std::uint64_t;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& Default();

    // An empty name observes every notification; a null object every sender.
    ObserverId AddObserver(std::string name, const void* object, Handler handler);
    void RemoveObserver(ObserverId id);
    void Post(const Notification& notification);
    void Post(std::string name, const void* object = nullptr, std::map<std::string, std::any> userInfo = {});

private:
    struct Entry {
        ObserverId id;
        std::string name;
        const void* object;
        Handler handler;
    };
    std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
    ObserverId m_NextId = 1;
};

} // namespace platform
