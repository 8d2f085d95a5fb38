#include "Platform/RunLoop/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::Default()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverId NotificationCenter::AddObserver(std::string name, const void* object, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const ObserverId id = m_NextId++;
    m_Entries.push_back(Entry{id, std::move(name), object, std::move(handler)});
    return id;
}

void NotificationCenter::RemoveObserver(ObserverId id)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), [id](const Entry& e) { return e.id == id; }),
                    m_Entries.end());
}

void NotificationCenter::Post(const Notification& n)
{
    std::vector<std::pair<ObserverId, Handler>> targets;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const Entry& e : m_Entries)
            if ((e.name.empty() || e.name == n.name) && (e.object == nullptr || e.object == n.object))
                targets.emplace_back(e.id, e.handler);
    }
    // Handlers run unlocked: they may post, add or remove observers. One that
    // was removed by an earlier handler of this post is skipped.
    for (auto& [id, handler] : targets) {
        bool stillThere;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            stillThere = std::any_of(m_Entries.begin(), m_Entries.end(), [id = id](const Entry& e) { return e.id == id; });
        }
        if (stillThere)
            handler(n);
    }
}

void NotificationCenter::Post(std::string name, const void* object, std::map<std::string, std::any> userInfo)
{
    Post(Notification{std::move(name), object, std::move(userInfo)});
}

} // namespace platform
