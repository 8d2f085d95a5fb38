#pragma once
// Small start-up helpers: the stopwatch log for timing phases, the canvas
// scaling choice by screen aspect, the one-prefab spawner and the update log.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Game/Assets/BundleBackend.h"

namespace game {

class StopwatchLog {
public:
    using Clock = std::function<int64_t()>; // milliseconds

    static StopwatchLog& Instance();

    // The shared stopwatch: Restart resets and starts it; StopAndLog writes
    // the label and the elapsed whole milliseconds, then stops it.
    void Restart();
    void StopAndLog(const std::string& label);
    // Named stopwatches: Begin starts one unless the key runs already; End
    // stops it and forgets it, writing an error line when it ran 2 ms or more.
    void Begin(const std::string& key);
    void End(const std::string& key);

    // The time source (tests install their own).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

private:
    StopwatchLog();
    int64_t Now() const { return clock_(); }

    Clock clock_;
    int64_t sharedStart_ = 0;
    bool sharedRunning_ = false;
    std::map<std::string, int64_t> named_;
};

// The canvas scaler's match weight for a screen: 1 (height) when the screen
// is wider than 16:9, else 0 (width).
float CanvasAspectMatch(int screenWidth, int screenHeight);

// The prefab spawner: loads its fixed asset synchronously (flags 8) and hands
// it to the spawn action (the engine's clone into the scene).
class PrefabSpawner {
public:
    static constexpr const char* kBundle = "prefabs/startup";
    static constexpr const char* kAsset = "StartupRoot";
    static void Start(const std::function<void(const EngineAssetPtr&)>& spawn);
};

// The update flow's milestones; the three operations take a text and do
// nothing unless a sink is installed (tools and tests).
class UpdateLog {
public:
    static inline bool enabled = true;
    static inline std::function<void(const std::string&)> sink;
    static void Write(const std::string& text)
    {
        if (enabled && sink)
            sink(text);
    }
    static void Warning(const std::string&) {}
    static void Error(const std::string&) {}
};

} // namespace game
