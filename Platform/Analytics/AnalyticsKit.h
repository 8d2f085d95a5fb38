#pragma once
// Recording stand-in of the closed usage-analytics kit: the start operation
// (app key and channel) and the event operation (event id and string
// attributes). Nothing leaves the process; tests read what was sent.
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class AnalyticsKit {
public:
    struct Event {
        std::string eventId;
        std::map<std::string, std::string> attributes;
    };

    static AnalyticsKit& shared();

    void initWithAppkey(const std::string& appKey, const std::string& channel);
    void event(const std::string& eventId, const std::map<std::string, std::string>& attributes);

    bool started() const;
    std::string appKey() const;
    std::string channel() const;
    std::vector<Event> events() const;
    void reset();

private:
    mutable std::mutex m_Mutex;
    bool m_Started = false;
    std::string m_AppKey, m_Channel;
    std::vector<Event> m_Events;
};

} // namespace platform
