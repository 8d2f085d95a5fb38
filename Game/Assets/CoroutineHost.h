#pragma once
// The shared host on which start-up code and the download classes run
// routines that outlive whoever started them, and the per-frame updates of
// the pipeline's components. The player calls Tick once per frame on the main
// thread (tests call it in a loop).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace game {

class CoroutineHost {
public:
    // A routine step: true while the routine wants to run again next frame.
    using Routine = std::function<bool()>;

    static CoroutineHost& Instance();

    // Runs the routine's first step at once (as an engine routine starts);
    // later steps run from Tick. Returns an id for Stop (0 when it ended).
    uint64_t Start(Routine routine);
    // Stops a running routine; its state is released.
    void Stop(uint64_t id);
    bool IsRunning(uint64_t id) const { return routines_.count(id) != 0; }
    // An update that runs every frame after the routines, in adding order.
    uint64_t AddUpdate(std::function<void()> update);
    void RemoveUpdate(uint64_t id);

    void Tick();
    uint64_t Frame() const { return frame_; }
    // Drops every routine and update (tests).
    void Clear();

private:
    std::map<uint64_t, std::shared_ptr<Routine>> routines_;
    std::map<uint64_t, std::function<void()>> updates_;
    uint64_t next_ = 1;
    uint64_t frame_ = 0;
};

} // namespace game
