#pragma once
// Callbacks kept under 32-bit ids: an id's upper 16 bits are a module number,
// its lower 16 bits an index. Ids of a module other than 0 are events, which
// the owner fires; ids of module 0 are timers, which the hub fires from its
// per-frame Update once their interval has passed. Callbacks receive their
// registration, so one callback can serve several.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace game {

struct BytesUtil {
    static constexpr uint32_t MakeId(uint16_t module, uint16_t index) { return uint32_t(module) * 65536u + index; }
    static constexpr uint16_t HighWord(uint32_t id) { return uint16_t(id >> 16); }
};

class EventTimerHub;
struct HubEntry;

// A bound function: equal when target and function are the same.
struct HubCallback {
    const void* target = nullptr;
    const void* function = nullptr;
    std::function<void(HubEntry&)> call;
    bool operator==(const HubCallback& other) const { return target == other.target && function == other.function; }
    explicit operator bool() const { return bool(call); }
};

struct HubEntry {
    uint32_t id = 0;
    HubCallback callback;
    EventTimerHub* hub = nullptr;
    const void* owner = nullptr;
    virtual ~HubEntry() = default;
};

struct HubTimer : HubEntry {
    static constexpr uint32_t DelayedChannel = BytesUtil::MakeId(0, 1);
    static constexpr uint32_t ImmediateChannel = BytesUtil::MakeId(0, 2);
    uint32_t lastFire = 0;
    uint32_t interval = 0;
    uint32_t limit = 1;
    uint32_t fireCount = 0;
};

struct HubEventEntry : HubEntry {
    static constexpr uint32_t kId = BytesUtil::MakeId(1, 1);
};

class EventTimerHub {
public:
    // Drops every registration (the table also exists from construction).
    void Init() { table_.clear(); }

    void AddListener(uint32_t id, const HubCallback& callback, const void* owner);
    void AddTimer(uint32_t id, const HubCallback& callback, const void* owner, uint32_t intervalMs, uint32_t limit);
    void RemoveAll(uint32_t id) { table_.erase(id); }
    void RemoveListener(uint32_t id, const HubCallback& callback);
    void Clear() { table_.clear(); }
    void Fire(uint32_t id);
    void Dispatch(HubEntry& argument);
    void Tick(uint32_t id);
    // The per-frame tick: the immediate channel, then the delayed channel.
    void Update();

    size_t Count(uint32_t id) const
    {
        auto found = table_.find(id);
        return found == table_.end() ? 0 : found->second.size();
    }

private:
    static uint32_t NowMs();
    bool Holds(uint32_t id, const HubCallback& callback, const void* owner) const;
    template <class Entry>
    Entry& Append(uint32_t id, const HubCallback& callback, const void* owner);
    template <class Visit>
    void ForEachEvent(uint32_t id, Visit visit);

    std::unordered_map<uint32_t, std::vector<std::shared_ptr<HubEntry>>> table_;
};

} // namespace game
