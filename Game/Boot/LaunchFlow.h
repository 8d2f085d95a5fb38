#pragma once
// The first scene's launch: reads the SDK settings, asks the launch service
// for the download server's address (or uses the built-in one), probes the
// server's version file and loads the next scene. Later the start-up screen
// starts the update through it. Idle when the resource manager's start-up
// switches (noDownload, noLaunchFlow) are set.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

class SplashView;
class WWW;

class LaunchFlow {
public:
    static constexpr const char* kBuiltinServerUrl = "https://cdn.quelt.game/res/";
    // The launch answer's keys: a store page to open (a newer client exists)
    // and the download server's address.
    static constexpr const char* kStoreUrlKey = "storeUrl";
    static constexpr const char* kServerUrlKey = "serverUrl";
    static constexpr const char* kSeparator = "/";
    static constexpr const char* kVersionFile = "version.txt";
    static constexpr const char* kRetryText = "The launch service does not answer. Retry?";
    static constexpr const char* kEmptyAnswersLog = "Launch service answered empty four times";
    static constexpr const char* kRestartText = "The game must restart.";
    static constexpr const char* kDownloadFailedText = "The file could not be downloaded: ";
    static constexpr const char* kProgressPrefix = "download:";
    static constexpr int32_t kDownloadRetries = 3;
    static constexpr double kTimeoutSeconds = 15.0;
    static constexpr int32_t kMaxEmptyAnswers = 3;

    static LaunchFlow* Instance() { return instance_; }
    LaunchFlow();
    ~LaunchFlow();

    // The engine's start: finds the update manager and splash, then begins.
    void Start();
    void BeginLaunch();
    void RequestLaunchInfo();
    void OnLaunchAnswer(const std::string& answer);
    void StartVersionProbe();
    void EnterNextScene();
    void StartUpdate();
    void SetServerUrl(const std::string& url);
    // Downloads base URL + file name into folder/file name, retrying twice;
    // progress goes to the start-up module (kind 5), a saved file is
    // announced with kind 9. The name must stay inside the folder.
    void DownloadFile(const std::string& baseUrl, const std::string& folder, const std::string& fileName);
    // Every frame while a download runs: its percentage to the start-up
    // module.
    void ReportProgress();
    void ShowRestartBox();
    void Restart();
    // The launch answer's store page and server address (empty when absent
    // or not texts; both empty for a text that is not a JSON object).
    struct LaunchAnswer {
        std::string storeUrl;
        std::string serverUrl;
    };
    static LaunchAnswer ParseLaunchAnswer(const std::string& answer);
    // Stops every routine this component started.
    void StopAllRoutines();

    bool showSplash = false;
    bool useBuiltinServerUrl = false;
    int32_t launchAttempts = 0;
    SplashView* splash = nullptr;
    std::string builtinServerUrl = kBuiltinServerUrl;
    bool updateStarted = false;
    bool requestInFlight = false;
    int32_t downloadAttempts = 0;
    std::shared_ptr<WWW> currentDownload;
    // The platform restart.
    static inline std::function<void()> restart;

private:
    uint64_t StartRoutine(std::function<bool()> routine);
    uint64_t progressUpdate_ = 0;
    std::vector<uint64_t> routines_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    static inline LaunchFlow* instance_ = nullptr;
};

} // namespace game
