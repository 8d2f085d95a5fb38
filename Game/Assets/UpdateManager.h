#pragma once
// Brings the client's asset bundles up to date before the game is entered and
// fetches bundles on demand later: reads the server's bundle manifest,
// compares it with the built-in one, fetches the changed files through the
// download queue (asking the player through key-15 module messages when they
// total 1 MiB or more) and enters the game. Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Game/Assets/DownloadQueue.h"
#include "Game/Assets/Nrbf.h"
#include "Game/Core/GenericUtil.h"

namespace game {

// The start-up logic module: the sender and receiver of key-15 messages
// between the update flow and the start-up screen's scripts.
class StartupModule : public GameModuleBase {
public:
    static constexpr int32_t kKey = 15;
    int32_t ModuleKey() const override { return kKey; }
};

// Elapsed time with millisecond resolution, stopped and restarted.
class Stopwatch {
public:
    void Restart() { start_ = Clock::now(); running_ = true; elapsed_ = 0; }
    void Stop() { if (running_) { elapsed_ = Now(); running_ = false; } }
    int64_t ElapsedMilliseconds() const { return running_ ? Now() : elapsed_; }

private:
    using Clock = std::chrono::steady_clock;
    int64_t Now() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
    }
    Clock::time_point start_ = Clock::now();
    bool running_ = false;
    int64_t elapsed_ = 0;
};

class UpdateManager : public ModuleListener {
public:
    enum Kind : int32_t { kAskUpdate = 1, kStartUpdate = 2, kFinished = 10, kAskLater = 11, kStartLater = 12,
                          kSkipLater = 13, kCheckBegins = 15 };
    static constexpr const char* kManifestSuffix = ".manifest";
    static constexpr const char* kPrefixListFile = "/prefixes.bytes";
    static constexpr const char* kMarkerName = "update.done";
    static constexpr const char* kManifestFailedText = "Cannot reach the update server. Retry?";
    static constexpr const char* kUpdateFailedText = "Some files could not be downloaded. Retry?";
    static constexpr const char* kBuiltinFailedText = "The game data cannot be read: ";
    // Transfers of one file before it counts as failed.
    static constexpr int32_t kMaxTransfers = 4;
    using Progress = std::function<void(int64_t received, int64_t total, int32_t source, float seconds)>;

    static UpdateManager* Instance();
    // Awake: AssetPaths.Init, listens to key 15, becomes the instance; then
    // Start (the built-in manifest road when noDownload is set).
    static UpdateManager& Create();
    static void Destroy();
    ~UpdateManager() override;

    static void SetServerUrl(const std::string& url);
    void StartCheck();
    void EndUpdateFiles();
    void DownloadBundles(const std::vector<std::string>& keys, Progress progress, std::function<void(bool)> completion);
    int32_t OnModuleMessage(GameModuleBase* sender, int32_t kind, const std::shared_ptr<void>& data) override;
    bool ShouldDownload(const std::string& key, const std::optional<std::vector<std::string>>& prefixes) const;
    static std::string SizeText(int64_t bytes);

    // Where the flow ends: the login scene without the launch flow, else the
    // game server connection. The start-up code installs both.
    static inline std::function<void()> loadLoginScene;
    static inline std::function<void()> connectToServer;

    int32_t fileCount = 0;
    int32_t laterFileCount = 0;
    int32_t doneCount = 0;
    int64_t totalBytes = 0;
    int64_t laterTotalBytes = 0;
    uint8_t phase = 0;
    int64_t receivedBytes = 0;
    Stopwatch stopwatch;
    Progress onProgress;
    std::vector<std::string> updateFiles;
    std::vector<std::string> laterFiles;
    // Files of the running phase that failed every transfer.
    std::vector<std::string> failedFiles;

private:
    UpdateManager();
    void CheckVersion();
    void CompareManifests(std::optional<std::vector<std::string>> prefixes);
    void OnListReady();
    void StartUpdateFiles();
    void QueueFile(const std::string& name, int32_t attempts);
    void OnFileDone(const std::string& name, const DownloadErrorPtr& error, uint64_t bytes, int32_t attempts);
    void OnPhaseDone();
    void ConsiderLaterFiles();
    void StartLaterFiles();
    bool IsMarkerMissing() const;
    void WriteMarker();
    void Finish();
    void PreDownloadLaterFiles();
    void EnterGame();
    void ResetCounters();
    void ResetAll();
    void DownloadBundleFile(const std::string& name, Progress progress, std::function<void(bool)> completion,
                            int32_t attempts, std::shared_ptr<bool> allOk);
    void LoadBuiltinManifest();
    void ShowError(const std::string& text);
    void Dispatch(int32_t kind, std::shared_ptr<void> data = nullptr);
    DownloadRequestPtr MakeRequest(const std::string& name, int32_t attempts);
    float Seconds() const { return static_cast<float>(stopwatch.ElapsedMilliseconds()) * 0.001f; }

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    uint64_t generation_ = 0; // a new check or reset drops callbacks of the old one
};

} // namespace game
