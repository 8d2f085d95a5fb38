#include "Game/Boot/StartupServices.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/RemoteFileStore.h"
#include "Game/Assets/SdkSettings.h"
#include "Game/Core/GameLog.h"
#include "Game/Core/Prefs/PrefsUtil.h"

namespace game {

MainHud& MainHud::Instance()
{
    static MainHud hud;
    return hud;
}

void MainHud::AddToViewLayer(const UIViewPtr& view)
{
    if (!view)
        return;
    viewLayer.erase(std::remove(viewLayer.begin(), viewLayer.end(), view), viewLayer.end());
    viewLayer.push_back(view);
}

AssetCache& AssetCache::Instance()
{
    static AssetCache cache;
    return cache;
}

UIViewPtr AssetCache::Get(const std::string& name) const
{
    auto it = views_.find(name);
    return it == views_.end() ? nullptr : it->second;
}

UIViewPtr AssetCache::GetOrLoad(const std::string& name, const std::string& folder)
{
    UIViewPtr view = Get(name);
    if (view && view->alive)
        return view;
    view = loader ? loader(name, folder) : nullptr;
    if (!view)
    {
        GameLog::Error("View cannot be loaded: " + name);
        return nullptr;
    }
    views_[name] = view;
    return view;
}

void AssetCache::Load(const std::string& name, std::function<void(const UIViewPtr&)> onLoaded,
                      const std::string& folder)
{
    UIViewPtr view = GetOrLoad(name, folder);
    if (view && onLoaded)
        onLoaded(view);
}

void AssetCache::Remove(const std::string& name)
{
    auto it = views_.find(name);
    if (it == views_.end())
        return;
    if (it->second && it->second->alive)
        it->second->Destroy();
    views_.erase(it);
}

namespace {
SplashView* g_splash = nullptr;
}

void SplashView::Awake() { g_splash = this; }
void SplashView::OnDestroy()
{
    if (g_splash == this)
        g_splash = nullptr;
}
SplashView* SplashView::Current() { return g_splash; }

void SplashView::Play(std::function<void()> onFinished)
{
    onFinished_ = std::move(onFinished);
    alpha = 1.0f;
    ++plays;
    std::error_code ec;
    const std::filesystem::path image =
        std::filesystem::path(AppEnvironment::Current().streamingAssetsPath) / kImageFile;
    if (!std::filesystem::is_regular_file(image, ec))
    {
        alpha = 0.0f;
        if (auto done = std::exchange(onFinished_, nullptr))
            done();
        return;
    }
    playing = true;
    left_ = kDisplaySeconds;
}

void SplashView::Tick(float seconds)
{
    if (!playing)
        return;
    left_ -= seconds;
    if (left_ > 0)
        return;
    playing = false;
    alpha = 0.0f;
    if (auto done = std::exchange(onFinished_, nullptr))
        done();
}

ConfigTableLoader& ConfigTableLoader::Instance()
{
    static ConfigTableLoader loader;
    return loader;
}

void ConfigTableLoader::LoadAll(std::function<void()> onDone)
{
    onDone_ = std::move(onDone);
    loadedCount = 0;
    if (tables.empty())
    {
        if (auto done = std::exchange(onDone_, nullptr))
            done();
        return;
    }
    const std::vector<std::string> names = tables;
    for (const std::string& name : names)
    {
        if (tableLoader)
        {
            tableLoader(name, [this] { OnTableLoaded(); });
            continue;
        }
        RemoteFileStore::Instance()->LoadTextAsset(
            name,
            [this, name](const AssetEntryPtr& entry, const std::any&) {
                if (name == kPayItemTable && entry && entry->asset)
                    PayItemRegistry::Instance()->Replace(
                        PayItemRegistry::BuildFromTable(entry->asset->bytes, SdkSettings::Instance()->channelMode));
                OnTableLoaded();
            },
            {});
    }
}

void ConfigTableLoader::OnTableLoaded()
{
    if (++loadedCount < static_cast<int32_t>(tables.size()))
        return;
    if (auto done = std::exchange(onDone_, nullptr))
        done();
}

SceneLoader& SceneLoader::Instance()
{
    static SceneLoader loader;
    return loader;
}

bool SceneLoader::LoadNamed(const std::string& sceneName, void*, int32_t, int32_t, bool keep)
{
    if (loading)
    {
        GameLog::Error("A scene is loading; refused to load " + sceneName);
        return false;
    }
    loading = true;
    loaded.push_back(sceneName);
    if (load)
        load(sceneName, keep);
    return true;
}

void SceneLoader::FinishLoad(SceneController* controller)
{
    loading = false;
    current = controller;
}

uint64_t CoroutineUtil::StartDelayed(std::function<void()> action, double seconds)
{
    const double due = StartupClock::Now() + seconds;
    return CoroutineHost::Instance().Start([action = std::move(action), due] {
        if (StartupClock::Now() < due)
            return true;
        if (action)
            action();
        return false;
    });
}

void AppActions::Quit()
{
    if (quit)
        quit();
    else if (AppEnvironment::Current().quit)
        AppEnvironment::Current().quit();
}

bool AppActions::OpenURL(const std::string& url)
{
    auto startsWith = [&](const char* prefix) {
        const std::string p(prefix);
        if (url.size() <= p.size())
            return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i])
                return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://"))
    {
        GameLog::Error("Refused to open an address that is not http or https");
        return false;
    }
    if (openUrl)
        openUrl(url);
    return true;
}

void SettingsStore::SetServerGroup(const std::string& v) { PrefsUtil::SetString(kServerGroup, v); }
void SettingsStore::SetServerId(const std::string& v) { PrefsUtil::SetString(kServerId, v); }
void SettingsStore::SetServerHost(const std::string& v) { PrefsUtil::SetString(kServerHost, v); }
void SettingsStore::SetServerPort(const std::string& v) { PrefsUtil::SetString(kServerPort, v); }
void SettingsStore::SetLoginText(const std::string& v) { PrefsUtil::SetString(kLoginText, v); }
void SettingsStore::SetAccount(const std::string& v) { PrefsUtil::SetString(kAccount, v); }
std::string SettingsStore::Get(const char* key) { return PrefsUtil::GetString(key); }

void ConfirmDialog::Show(const std::string& message, std::function<void()> confirm)
{
    shownText = message;
    visible = true;
    confirm_ = std::move(confirm);
}

void ConfirmDialog::Confirm()
{
    visible = false;
    if (auto action = std::exchange(confirm_, nullptr))
        action();
}

} // namespace game
