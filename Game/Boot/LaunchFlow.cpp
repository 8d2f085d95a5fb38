#include "Game/Boot/LaunchFlow.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/HttpHelpers.h"
#include "Game/Assets/MessageBox.h"
#include "Game/Assets/Nrbf.h"
#include "Game/Assets/RemoteFileStore.h"
#include "Game/Assets/ResourceManager.h"
#include "Game/Assets/SdkSettings.h"
#include "Game/Assets/UpdateManager.h"
#include "Game/Assets/WebRequest.h"
#include "Game/Boot/StartupServices.h"
#include "Game/Boot/WebService.h"
#include "Game/Core/GameLog.h"

namespace game {

LaunchFlow::LaunchFlow() { instance_ = this; }

LaunchFlow::~LaunchFlow()
{
    *alive_ = false;
    StopAllRoutines();
    if (progressUpdate_ != 0)
        CoroutineHost::Instance().RemoveUpdate(progressUpdate_);
    if (instance_ == this)
        instance_ = nullptr;
}

uint64_t LaunchFlow::StartRoutine(std::function<bool()> routine)
{
    const uint64_t id = CoroutineHost::Instance().Start(std::move(routine));
    if (id != 0)
        routines_.push_back(id);
    return id;
}

void LaunchFlow::StopAllRoutines()
{
    for (uint64_t id : routines_)
        CoroutineHost::Instance().Stop(id);
    routines_.clear();
}

void LaunchFlow::Start()
{
    if (splash == nullptr)
        splash = SplashView::Current();
    if (ResourceManager::noDownload || ResourceManager::noLaunchFlow)
        return;
    launchAttempts = 0;
    if (showSplash && splash != nullptr)
    {
        std::weak_ptr<bool> alive = alive_;
        splash->Play([this, alive] {
            if (alive.expired())
                return;
            launchAttempts = 0;
            BeginLaunch();
        });
        return;
    }
    BeginLaunch();
}

void LaunchFlow::BeginLaunch()
{
    std::weak_ptr<bool> alive = alive_;
    SdkSettings::Instance()->Load([this, alive] {
        if (!alive.expired())
            RequestLaunchInfo();
    });
}

void LaunchFlow::RequestLaunchInfo()
{
    if (useBuiltinServerUrl)
    {
        SetServerUrl(builtinServerUrl);
        StartVersionProbe();
        return;
    }
    requestInFlight = true;
    std::weak_ptr<bool> alive = alive_;
    const AppEnvironment& app = AppEnvironment::Current();
    WebServiceRequest::Send(WebServiceRequest::Kind::Launch,
                            {{"appIdentifier", app.identifier}, {"appVersion", app.version}},
                            [this, alive](const std::string& answer) {
                                if (!alive.expired())
                                    OnLaunchAnswer(answer);
                            });
    const uint64_t id = CoroutineUtil::StartDelayed(
        [this, alive] {
            if (alive.expired() || !requestInFlight)
                return;
            MessageBoxes::ShowTwo(
                [this, alive] {
                    if (alive.expired())
                        return;
                    launchAttempts = 0;
                    BeginLaunch();
                },
                [] { AppActions::Quit(); }, kRetryText);
        },
        kTimeoutSeconds);
    if (id != 0)
        routines_.push_back(id);
}

void LaunchFlow::OnLaunchAnswer(const std::string& answer)
{
    requestInFlight = false;
    ++launchAttempts;
    if (answer.empty())
    {
        if (launchAttempts <= kMaxEmptyAnswers)
        {
            RequestLaunchInfo();
            return;
        }
        std::weak_ptr<bool> alive = alive_;
        MessageBoxes::ShowTwo(
            [this, alive] {
                if (alive.expired())
                    return;
                launchAttempts = 0;
                BeginLaunch();
            },
            [] { AppActions::Quit(); }, kRetryText);
        GameLog::Error(kEmptyAnswersLog);
        return;
    }
    const LaunchAnswer parsed = ParseLaunchAnswer(answer);
    if (!parsed.storeUrl.empty())
    {
        // Only http and https pages are opened; the routines stop either way.
        AppActions::OpenURL(parsed.storeUrl);
        StopAllRoutines();
        return;
    }
    SetServerUrl(parsed.serverUrl + kSeparator);
    StartVersionProbe();
}

LaunchFlow::LaunchAnswer LaunchFlow::ParseLaunchAnswer(const std::string& answer)
{
    const nlohmann::json json = nlohmann::json::parse(answer, nullptr, false);
    LaunchAnswer out;
    if (!json.is_object())
    {
        GameLog::Warning("Launch answer is not a JSON object");
        return out;
    }
    auto text = [&](const char* key) -> std::string {
        auto found = json.find(key);
        return found != json.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    out.storeUrl = text(kStoreUrlKey);
    out.serverUrl = text(kServerUrlKey);
    return out;
}

void LaunchFlow::StartVersionProbe()
{
    const std::string folder = AssetPaths::serverUrl + AssetPaths::platformFolder + kSeparator;
    auto download = std::make_shared<WWW>(folder + kVersionFile);
    std::weak_ptr<bool> alive = alive_;
    StartRoutine([this, alive, download] {
        if (!download->isDone())
            return true;
        download->Dispose();
        if (!alive.expired())
            EnterNextScene();
        return false;
    });
}

void LaunchFlow::EnterNextScene() { SceneLoader::Instance().LoadScene<NextSceneController>(nullptr, 0, 10, true); }

void LaunchFlow::StartUpdate()
{
    UpdateManager* updates = UpdateManager::Instance();
    if (updates == nullptr)
        return;
    if (updateStarted)
    {
        updates->EndUpdateFiles();
        return;
    }
    updateStarted = true;
    RemoteFileStore::Instance()->Init(AssetPaths::serverUrl, [] {
        CoroutineHost::Instance().Start([] {
            if (UpdateManager* current = UpdateManager::Instance())
                current->StartCheck();
            return false;
        });
    });
}

void LaunchFlow::SetServerUrl(const std::string& url) { UpdateManager::SetServerUrl(url); }

void LaunchFlow::DownloadFile(const std::string& baseUrl, const std::string& folder, const std::string& fileName)
{
    if (!IsSafeRelativeName(fileName))
    {
        GameLog::Error("Refused a download whose name leaves its folder");
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    if (progressUpdate_ == 0)
        progressUpdate_ = CoroutineHost::Instance().AddUpdate([this, alive] {
            if (!alive.expired() && currentDownload)
                ReportProgress();
        });
    auto download = std::make_shared<WWW>(baseUrl + fileName);
    currentDownload = download;
    StartRoutine([this, alive, download, baseUrl, folder, fileName] {
        if (!download->isDone())
            return true;
        if (alive.expired())
            return false;
        const std::string error = download->error();
        std::string bytes = error.empty() ? download->bytes() : std::string();
        download->Dispose();
        if (currentDownload == download)
            currentDownload.reset();
        if (!error.empty())
        {
            if (downloadAttempts++ < kDownloadRetries)
                DownloadFile(baseUrl, folder, fileName);
            else
                MessageBoxes::Show([] { AppActions::Quit(); }, kDownloadFailedText + error);
            return false;
        }
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::create_directories(folder, ec);
        FileWriter::WriteAll(folder + fileName, bytes);
        ModuleMessenger::Instance()->Dispatch(GameModule::Get<StartupModule>(), 9);
        return false;
    });
}

void LaunchFlow::ReportProgress()
{
    if (!currentDownload)
        return;
    const int32_t percent = static_cast<int32_t>(currentDownload->progress() * 100.0f);
    ModuleMessenger::Instance()->Dispatch(GameModule::Get<StartupModule>(), 5,
                                          std::make_shared<std::string>(kProgressPrefix + std::to_string(percent)));
}

void LaunchFlow::ShowRestartBox()
{
    std::weak_ptr<bool> alive = alive_;
    MessageBoxes::Show(
        [this, alive] {
            if (!alive.expired())
                Restart();
        },
        kRestartText);
}

void LaunchFlow::Restart()
{
    if (restart)
        restart();
}

} // namespace game
