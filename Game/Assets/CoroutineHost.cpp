#include "Game/Assets/CoroutineHost.h"

namespace game {

CoroutineHost& CoroutineHost::Instance()
{
    static CoroutineHost host;
    return host;
}

uint64_t CoroutineHost::Start(Routine routine)
{
    auto held = std::make_shared<Routine>(std::move(routine));
    if (!*held || !(*held)())
        return 0;
    const uint64_t id = next_++;
    routines_.emplace(id, std::move(held));
    return id;
}

void CoroutineHost::Stop(uint64_t id)
{
    routines_.erase(id);
}

uint64_t CoroutineHost::AddUpdate(std::function<void()> update)
{
    const uint64_t id = next_++;
    updates_.emplace(id, std::move(update));
    return id;
}

void CoroutineHost::RemoveUpdate(uint64_t id)
{
    updates_.erase(id);
}

void CoroutineHost::Tick()
{
    ++frame_;
    // Routines started during this frame first run next frame.
    std::vector<uint64_t> ids;
    for (const auto& [id, routine] : routines_)
        ids.push_back(id);
    for (uint64_t id : ids)
    {
        auto found = routines_.find(id);
        if (found == routines_.end())
            continue;
        std::shared_ptr<Routine> step = found->second; // a step may stop or start routines
        if (!(*step)())
            routines_.erase(id);
    }
    std::vector<uint64_t> updateIds;
    for (const auto& [id, update] : updates_)
        updateIds.push_back(id);
    for (uint64_t id : updateIds)
    {
        auto found = updates_.find(id);
        if (found != updates_.end())
        {
            auto update = found->second;
            update();
        }
    }
}

void CoroutineHost::Clear()
{
    routines_.clear();
    updates_.clear();
}

} // namespace game
