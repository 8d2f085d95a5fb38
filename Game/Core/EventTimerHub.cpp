#include "Game/Core/EventTimerHub.h"

#include <cmath>
#include <limits>

#include "Game/Core/GameLog.h"

namespace game {

uint32_t EventTimerHub::NowMs()
{
    const double ms = double(GameTime::Now()) * 1000.0;
    if (!(ms > 0.0))
        return 0;
    if (ms >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(ms);
}

bool EventTimerHub::Holds(uint32_t id, const HubCallback& callback, const void* owner) const
{
    auto found = table_.find(id);
    if (found == table_.end())
        return false;
    for (const auto& entry : found->second)
        if (entry->callback == callback && entry->hub == this && entry->owner == owner)
            return true;
    return false;
}

template <class Entry>
Entry& EventTimerHub::Append(uint32_t id, const HubCallback& callback, const void* owner)
{
    auto entry = std::make_shared<Entry>();
    entry->id = id;
    entry->callback = callback;
    entry->hub = this;
    entry->owner = owner;
    Entry& added = *entry;
    table_[id].push_back(std::move(entry));
    return added;
}

void EventTimerHub::AddListener(uint32_t id, const HubCallback& callback, const void* owner)
{
    if (BytesUtil::HighWord(id) == 0 || Holds(id, callback, owner))
        return;
    Append<HubEntry>(id, callback, owner);
}

void EventTimerHub::AddTimer(uint32_t id, const HubCallback& callback, const void* owner, uint32_t intervalMs,
                             uint32_t limit)
{
    if (BytesUtil::HighWord(id) != 0 || Holds(id, callback, owner))
        return;
    HubTimer& timer = Append<HubTimer>(id, callback, owner);
    timer.lastFire = id == HubTimer::ImmediateChannel ? 0 : NowMs();
    timer.interval = intervalMs;
    timer.limit = limit;
}

void EventTimerHub::RemoveListener(uint32_t id, const HubCallback& callback)
{
    auto found = table_.find(id);
    if (found == table_.end())
        return;
    std::erase_if(found->second, [&](const auto& entry) { return entry->callback == callback; });
    if (found->second.empty())
        table_.erase(found);
}

template <class Visit>
void EventTimerHub::ForEachEvent(uint32_t id, Visit visit)
{
    if (BytesUtil::HighWord(id) == 0)
        return;
    // The list is looked up again at every step: callbacks may add or remove.
    for (size_t i = 0;; ++i)
    {
        auto found = table_.find(id);
        if (found == table_.end() || i >= found->second.size())
            return;
        std::shared_ptr<HubEntry> entry = found->second[i];
        visit(*entry);
    }
}

void EventTimerHub::Fire(uint32_t id)
{
    ForEachEvent(id, [](HubEntry& entry) { entry.callback.call(entry); });
}

void EventTimerHub::Dispatch(HubEntry& argument)
{
    ForEachEvent(argument.id, [&argument](HubEntry& entry) {
        argument.callback = entry.callback;
        argument.hub = entry.hub;
        argument.owner = entry.owner;
        entry.callback.call(argument);
    });
}

void EventTimerHub::Tick(uint32_t id)
{
    if (BytesUtil::HighWord(id) != 0 || table_.find(id) == table_.end())
        return;
    const uint32_t now = NowMs();
    for (size_t i = 0;;)
    {
        auto found = table_.find(id);
        if (found == table_.end() || i >= found->second.size())
            return;
        auto& list = found->second;
        auto* timer = dynamic_cast<HubTimer*>(list[i].get());
        if (timer == nullptr)
        {
            ++i;
            continue;
        }
        if (uint32_t(timer->lastFire + timer->interval) > now)
        {
            ++i;
            continue;
        }
        if (timer->fireCount >= timer->limit)
        {
            list.erase(list.begin() + ptrdiff_t(i));
            continue;
        }
        std::shared_ptr<HubEntry> keep = list[i];
        timer->callback.call(*timer);
        timer->lastFire = now;
        if (timer->fireCount != std::numeric_limits<uint32_t>::max())
            ++timer->fireCount;
        ++i;
    }
}

void EventTimerHub::Update()
{
    Tick(HubTimer::ImmediateChannel);
    Tick(HubTimer::DelayedChannel);
}

} // namespace game
