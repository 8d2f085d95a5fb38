#include "Game/Assets/StartupUtil.h"

#include "Game/Assets/ResourceManager.h"
#include "Game/Core/GameLog.h"

namespace game {

StopwatchLog& StopwatchLog::Instance()
{
    static StopwatchLog log;
    return log;
}

StopwatchLog::StopwatchLog()
{
    clock_ = [] {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    };
}

void StopwatchLog::Restart()
{
    sharedStart_ = Now();
    sharedRunning_ = true;
}

void StopwatchLog::StopAndLog(const std::string& label)
{
    const int64_t elapsed = sharedRunning_ ? Now() - sharedStart_ : 0;
    GameLog::Info("Timing: " + label + " took " + std::to_string(elapsed) + " ms");
    sharedRunning_ = false;
}

void StopwatchLog::Begin(const std::string& key)
{
    if (!named_.count(key))
        named_[key] = Now();
}

void StopwatchLog::End(const std::string& key)
{
    auto found = named_.find(key);
    if (found == named_.end())
        return;
    const int64_t elapsed = Now() - found->second;
    named_.erase(found);
    if (elapsed >= 2)
        GameLog::Error("Slow phase: " + key + " took " + std::to_string(elapsed) + " ms");
}

float CanvasAspectMatch(int screenWidth, int screenHeight)
{
    if (screenHeight == 0)
        return 0.0f;
    const float ratio = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    return ratio > 16.0f / 9.0f ? 1.0f : 0.0f;
}

void PrefabSpawner::Start(const std::function<void(const EngineAssetPtr&)>& spawn)
{
    ResourceManager::Create().LoadAsset(
        kBundle, kAsset,
        [spawn](const AssetEntryPtr& entry, const std::any&) {
            if (entry && entry->asset && spawn)
                spawn(entry->asset);
        },
        LoadFlags::kSync);
}

} // namespace game
