#include "Game/Assets/AssetPaths.h"

#include "Game/Core/GameLog.h"

namespace game {

AppEnvironment& AppEnvironment::Current()
{
    static AppEnvironment environment;
    return environment;
}

std::string AssetPaths::GetPlatformFolder()
{
    switch (AppEnvironment::Current().platform)
    {
    case 11: return kAndroidFolder;
    case 8: return kIosFolder;
    case 2: return kWindowsFolder;
    default:
        GameLog::Error("AssetPaths: no bundle folder for this platform, using the Windows one");
        return kWindowsFolder;
    }
}

void AssetPaths::Init()
{
    const AppEnvironment& app = AppEnvironment::Current();
    platformFolder = GetPlatformFolder();
    if (downloadFolder.empty())
        downloadFolder = app.persistentDataPath + "/" + platformFolder + "/";
    if (builtinFolder.empty())
    {
        builtinFolder = app.streamingAssetsPath + "/" + platformFolder + "/";
        builtinFolderUrl = std::string(kFileUrlPrefix) + app.streamingAssetsPath + "/";
    }
}

void AssetPaths::Reset()
{
    serverUrl.clear();
    downloadFolder.clear();
    platformFolder.clear();
    builtinFolder.clear();
    builtinFolderUrl.clear();
    bundleSuffix = ".ondemand";
}

} // namespace game
