#pragma once
// The folders and the download server address the bundle layer builds its
// paths and addresses from, and the application facts they come from (the
// player sets AppEnvironment from the engine's Application at start; tests
// point the folders at temporary directories).
#include <functional>
#include <string>

namespace game {

struct AppEnvironment {
    // The engine's platform code: 11 Android, 8 iOS player, 2 Windows player.
    int platform = 2;
    std::string persistentDataPath;
    std::string streamingAssetsPath;
    std::string identifier;
    std::string version;
    std::string deviceUniqueIdentifier;
    // The engine's background loading priority (4 high, 2 normal).
    int backgroundLoadingPriority = 2;
    // Application.Quit.
    std::function<void()> quit;

    static AppEnvironment& Current();
};

class AssetPaths {
public:
    static constexpr const char* kAndroidFolder = "Android";
    static constexpr const char* kIosFolder = "iOS";
    static constexpr const char* kWindowsFolder = "Windows";
    static constexpr const char* kFileUrlPrefix = "file://";

    static inline std::string serverUrl;
    static inline std::string downloadFolder;
    static inline std::string platformFolder;
    static inline std::string builtinFolder;
    static inline std::string builtinFolderUrl;
    static inline std::string bundleSuffix = ".ondemand";

    // Recomputes platformFolder; builds each folder only while it is empty.
    static void Init();
    // The folder name of AppEnvironment's platform; another code logs an
    // error and gives the Windows folder.
    static std::string GetPlatformFolder();
    // Empties every member (bundleSuffix back to its default); for tests and
    // the repair action.
    static void Reset();
};

} // namespace game
