#include "Game/Assets/UpdateManager.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/BundleManager.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/MessageBox.h"
#include "Game/Assets/ResourceManager.h"
#include "Game/Assets/SdkSettings.h"
#include "Game/Assets/StartupUtil.h"
#include "Game/Assets/WebRequest.h"
#include "Game/Core/DataUtil.h"
#include "Game/Core/GameLog.h"

namespace game {

bool StartsWithNoCase(const std::string& text, const std::string& prefix);
bool EndsWithNoCase(const std::string& text, const std::string& suffix);

namespace {

std::unique_ptr<UpdateManager>& Slot()
{
    static std::unique_ptr<UpdateManager> manager;
    return manager;
}

// The outcome of one engine web request or legacy download.
struct Fetched {
    bool failed = false;
    std::string error;
    std::string body;
};

// Version-check requests: an engine web request with a buffer handler and a
// time-out of 5000 (seconds), or the legacy download object for file URLs;
// `done` receives the outcome on a later frame unless the owner is gone.
void FetchThen(const std::string& url, std::weak_ptr<bool> owner, std::function<void(Fetched)> done)
{
    if (url.rfind(AssetPaths::kFileUrlPrefix, 0) == 0)
    {
        auto download = std::make_shared<WWW>(url);
        CoroutineHost::Instance().Start([owner, done, download, first = true]() mutable {
            if (first || !download->isDone())
            {
                first = false;
                return true;
            }
            if (!owner.expired())
            {
                Fetched fetched;
                fetched.error = download->error();
                fetched.failed = !fetched.error.empty();
                fetched.body = download->bytes();
                done(std::move(fetched));
            }
            download->Dispose();
            return false;
        });
        return;
    }
    std::shared_ptr<QueltWebRequest> request = QueltWebRequest::Get(url);
    request->set_downloadHandler(DownloadHandlerBuffer::Create());
    request->set_timeout(5000);
    request->SendWebRequest();
    CoroutineHost::Instance().Start([request, owner, done]() {
        if (owner.expired())
        {
            request->Dispose();
            return false;
        }
        if (!request->isDone())
            return true;
        Fetched fetched;
        fetched.failed = request->isNetworkError() || request->isHttpError();
        fetched.error = request->error();
        if (!fetched.failed)
            fetched.body = request->downloadHandler()->data();
        request->Dispose();
        done(std::move(fetched));
        return false;
    });
}

std::map<std::string, BundleInfoPtr> ToTable(const BundleManifest& manifest)
{
    std::map<std::string, BundleInfoPtr> table;
    for (const auto& [key, info] : manifest)
        table[key] = std::make_shared<BundleInfo>(info);
    return table;
}


} // namespace

UpdateManager* UpdateManager::Instance()
{
    return Slot().get();
}

UpdateManager& UpdateManager::Create()
{
    if (!Slot())
    {
        Slot().reset(new UpdateManager());
        if (ResourceManager::noDownload)
            Slot()->LoadBuiltinManifest();
    }
    return *Slot();
}

void UpdateManager::Destroy()
{
    Slot().reset();
}

UpdateManager::UpdateManager()
{
    AssetPaths::Init();
    ModuleMessenger::Instance()->AddListener(StartupModule::kKey, this);
}

UpdateManager::~UpdateManager()
{
    ModuleMessenger::Instance()->RemoveListener(StartupModule::kKey, this);
}

void UpdateManager::SetServerUrl(const std::string& url)
{
    AssetPaths::serverUrl = url;
    DownloadTask::timeoutSeconds = StartsWithNoCase(url, "https") ? 20000 : 10000;
}

void UpdateManager::Dispatch(int32_t kind, std::shared_ptr<void> data)
{
    ModuleMessenger::Instance()->Dispatch(GameModule::Get<StartupModule>(), kind, data);
}

std::string UpdateManager::SizeText(int64_t bytes)
{
    const float mebibytes = static_cast<float>(bytes) * (1.0f / 1024.0f) * (1.0f / 1024.0f);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(mebibytes));
    return text;
}

void UpdateManager::StartCheck()
{
    CheckVersion();
}

void UpdateManager::CheckVersion()
{
    ++generation_;
    Dispatch(kCheckBegins);
    const std::string base = AssetPaths::serverUrl + AssetPaths::platformFolder;
    const std::string manifestUrl = base + "/" + AssetPaths::platformFolder + kManifestSuffix;
    const std::string prefixUrl = base + kPrefixListFile;
    const uint64_t generation = generation_;
    auto requestManifest = [this, manifestUrl, generation](std::optional<std::vector<std::string>> prefixes) {
        FetchThen(manifestUrl, alive_, [this, prefixes, generation](Fetched fetched) {
            if (generation != generation_)
                return;
            if (fetched.failed)
            {
                ShowError(kManifestFailedText);
                return;
            }
            try
            {
                BundleManager::Create().SetBundleInfos(ToTable(Nrbf::ReadManifest(fetched.body)));
            }
            catch (const NrbfError& error)
            {
                GameLog::Error(std::string("UpdateManager: the server manifest is unreadable: ") + error.what());
                ShowError(kManifestFailedText);
                return;
            }
            CompareManifests(prefixes);
        });
    };
    if (SdkSettings::Instance()->resourceMode == SdkSettings::kOnDemandResourceMode)
    {
        FetchThen(prefixUrl, alive_, [requestManifest](Fetched fetched) {
            std::optional<std::vector<std::string>> prefixes;
            if (!fetched.failed)
            {
                try
                {
                    prefixes = Nrbf::ReadStringList(fetched.body);
                }
                catch (const NrbfError&)
                {
                }
            }
            requestManifest(prefixes);
        });
    }
    else
        requestManifest(std::nullopt);
}

void UpdateManager::CompareManifests(std::optional<std::vector<std::string>> prefixes)
{
    const std::string url = std::string(AssetPaths::kFileUrlPrefix) + AssetPaths::builtinFolder +
                             AssetPaths::platformFolder + kManifestSuffix;
    const uint64_t generation = generation_;
    FetchThen(url, alive_, [this, prefixes, generation](Fetched fetched) {
        if (generation != generation_)
            return;
        updateFiles.clear();
        laterFiles.clear();
        std::set<std::string> builtin;
        if (!fetched.failed)
        {
            try
            {
                for (const auto& [key, info] : Nrbf::ReadManifest(fetched.body))
                    builtin.insert(info.name);
                receivedBytes = 0;
            }
            catch (const NrbfError& error)
            {
                GameLog::Error(std::string("UpdateManager: the built-in manifest is unreadable: ") + error.what());
            }
        }
        BundleManager& bundles = BundleManager::Create();
        for (const auto& [name, key] : bundles.keysByName)
        {
            BundleInfoPtr info = bundles.GetBundleInfo(key);
            if (!info)
                continue;
            const bool onDemandFile = EndsWithNoCase(name, AssetPaths::bundleSuffix);
            if (onDemandFile)
                info->downloaded = true;
            if (builtin.count(name))
                continue;
            info->downloaded = true;
            std::error_code ec;
            if (std::filesystem::exists(AssetPaths::downloadFolder + name, ec))
                continue;
            if (!ShouldDownload(key, prefixes))
                continue;
            if (onDemandFile)
                continue;
            totalBytes += info->size;
            updateFiles.push_back(name);
            UpdateLog::Write("update file: " + name);
        }
        fileCount = static_cast<int32_t>(updateFiles.size());
        laterFileCount = static_cast<int32_t>(laterFiles.size());
        OnListReady();
    });
}

bool UpdateManager::ShouldDownload(const std::string& key, const std::optional<std::vector<std::string>>& prefixes) const
{
    if (SdkSettings::Instance()->resourceMode == SdkSettings::kDefaultResourceMode)
        return true;
    if (key.rfind(BundleManager::kConfigOnDemandPrefix, 0) == 0)
        return false;
    if (!StartsWithNoCase(key, BundleManager::kOnDemandPrefix) || !prefixes)
        return true;
    if (prefixes->empty())
        return false;
    for (const std::string& prefix : *prefixes)
        if (StartsWithNoCase(key, prefix))
            return true;
    return false;
}

void UpdateManager::OnListReady()
{
    if (updateFiles.empty())
    {
        UpdateLog::Write("nothing to update");
        EndUpdateFiles();
        return;
    }
    if (static_cast<float>(totalBytes) * (1.0f / 1048576.0f) >= 1.0f)
    {
        Dispatch(kAskUpdate, std::make_shared<std::string>(SizeText(totalBytes)));
        return;
    }
    StartUpdateFiles();
}

void UpdateManager::StartUpdateFiles()
{
    phase = 1;
    failedFiles.clear();
    AppEnvironment::Current().backgroundLoadingPriority = 4;
    for (const std::string& name : updateFiles)
        QueueFile(name, 0);
    stopwatch.Restart();
}

DownloadRequestPtr UpdateManager::MakeRequest(const std::string& name, int32_t attempts)
{
    auto request = std::make_shared<DownloadRequest>();
    request->name = name;
    request->attempts = attempts;
    if (BundleManager* bundles = BundleManager::Instance())
    {
        auto key = bundles->keysByName.find(name);
        if (key != bundles->keysByName.end())
            if (BundleInfoPtr info = bundles->GetBundleInfo(key->second))
            {
                if (info->size > 0)
                    request->expectedSize = info->size;
                request->sha256 = info->sha256;
            }
    }
    return request;
}

void UpdateManager::QueueFile(const std::string& name, int32_t attempts)
{
    DownloadRequestPtr request = MakeRequest(name, attempts);
    std::weak_ptr<bool> owner = alive_;
    std::weak_ptr<DownloadRequest> weak = request;
    const uint64_t generation = generation_;
    request->onFinished = [this, owner, weak, name, generation](const DownloadErrorPtr& error, uint64_t bytes) {
        auto self = weak.lock();
        if (owner.expired() || generation != generation_ || !self)
            return;
        OnFileDone(name, error, bytes, self->attempts);
    };
    DownloadQueue::Instance().Enqueue(request, false);
}

void UpdateManager::OnFileDone(const std::string& name, const DownloadErrorPtr& error, uint64_t bytes, int32_t attempts)
{
    if (error)
    {
        // A failed file is fetched again; one that fails every time is
        // reported when the phase ends instead of counting as fetched.
        if (attempts < kMaxTransfers)
        {
            QueueFile(name, attempts);
            return;
        }
        GameLog::Error("UpdateManager: could not download " + name);
        failedFiles.push_back(name);
    }
    doneCount += 1;
    receivedBytes += static_cast<int64_t>(bytes);
    if (onProgress)
        onProgress(receivedBytes, totalBytes, 1, Seconds());
    if (doneCount >= fileCount)
    {
        stopwatch.Stop();
        OnPhaseDone();
    }
}

void UpdateManager::OnPhaseDone()
{
    if (!failedFiles.empty())
    {
        ShowError(kUpdateFailedText);
        return;
    }
    if (phase == 1)
        ConsiderLaterFiles();
    else
        Finish();
}

void UpdateManager::EndUpdateFiles()
{
    ResetCounters();
    ConsiderLaterFiles();
}

void UpdateManager::ConsiderLaterFiles()
{
    phase = 2;
    failedFiles.clear();
    if (laterFiles.empty())
    {
        UpdateLog::Write("no later files");
        OnPhaseDone();
        return;
    }
    if (IsMarkerMissing() && SdkSettings::Instance()->updateMode == SdkSettings::kDefaultUpdateMode)
    {
        if (static_cast<float>(laterTotalBytes) * (1.0f / 1048576.0f) < 1.0f)
            StartLaterFiles();
        else
            Dispatch(kAskLater, std::make_shared<std::string>(SizeText(laterTotalBytes)));
        return;
    }
    OnPhaseDone();
}

void UpdateManager::StartLaterFiles()
{
    totalBytes = laterTotalBytes;
    fileCount = laterFileCount;
    doneCount = 0;
    receivedBytes = 0;
    failedFiles.clear();
    AppEnvironment::Current().backgroundLoadingPriority = 4;
    const std::vector<std::string> files = std::move(laterFiles);
    laterFiles.clear();
    for (const std::string& name : files)
        QueueFile(name, 0);
    WriteMarker();
    stopwatch.Restart();
}

bool UpdateManager::IsMarkerMissing() const
{
    std::error_code ec;
    return !std::filesystem::exists(AssetPaths::downloadFolder + kMarkerName, ec);
}

void UpdateManager::WriteMarker()
{
    if (!IsMarkerMissing())
        return;
    // The marker written is the one tested, so the later files are offered
    // once and not on every start.
    const std::string path = AssetPaths::downloadFolder + kMarkerName;
    try
    {
        PathUtil::EnsureParentDirectory(path);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            GameLog::Error("UpdateManager: cannot write " + path);
    }
    catch (const std::exception& error)
    {
        GameLog::Error(std::string("UpdateManager: cannot write the marker: ") + error.what());
    }
}

void UpdateManager::Finish()
{
    WriteMarker();
    AppEnvironment::Current().backgroundLoadingPriority = 2;
    PreDownloadLaterFiles();
    if (ResourceManager* resources = ResourceManager::Instance())
        resources->Refresh();
    UpdateLog::Write("update finished");
    Dispatch(kFinished);
    EnterGame();
    ResetAll();
}

void UpdateManager::PreDownloadLaterFiles()
{
    for (const std::string& name : laterFiles)
        DownloadQueue::Instance().PreDownload(name);
}

void UpdateManager::EnterGame()
{
    if (ResourceManager::noLaunchFlow || ResourceManager::noDownload)
    {
        if (loadLoginScene)
            loadLoginScene();
    }
    else if (connectToServer)
        connectToServer();
}

void UpdateManager::ResetCounters()
{
    fileCount = 0;
    doneCount = 0;
    totalBytes = 0;
    receivedBytes = 0;
    updateFiles.clear();
}

void UpdateManager::ResetAll()
{
    ResetCounters();
    laterFiles.clear();
}

int32_t UpdateManager::OnModuleMessage(GameModuleBase* sender, int32_t kind, const std::shared_ptr<void>&)
{
    if (sender == nullptr || sender->ModuleKey() != StartupModule::kKey)
        return 0;
    switch (kind)
    {
    case kStartUpdate: StartUpdateFiles(); break;
    case kStartLater: StartLaterFiles(); break;
    case kSkipLater: Finish(); break;
    default: break;
    }
    return 0;
}

void UpdateManager::LoadBuiltinManifest()
{
    const std::string url = std::string(AssetPaths::kFileUrlPrefix) + AssetPaths::builtinFolder +
                            AssetPaths::platformFolder + kManifestSuffix;
    FetchThen(url, alive_, [this](Fetched fetched) {
        std::string error = fetched.error;
        if (!fetched.failed)
        {
            try
            {
                BundleManager::Create().SetBundleInfos(ToTable(Nrbf::ReadManifest(fetched.body)));
                EndUpdateFiles();
                return;
            }
            catch (const NrbfError& e)
            {
                error = e.what();
            }
        }
        MessageBoxes::Show(
            [] {
                if (AppEnvironment::Current().quit)
                    AppEnvironment::Current().quit();
            },
            kBuiltinFailedText + error);
    });
}

void UpdateManager::DownloadBundles(const std::vector<std::string>& keys, Progress progress,
                                    std::function<void(bool)> completion)
{
    ResetCounters();
    stopwatch.Restart();
    auto allOk = std::make_shared<bool>(true);
    BundleManager& bundles = BundleManager::Create();
    for (const std::string& key : keys)
    {
        std::string lower = key;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        BundleInfoPtr info = bundles.GetBundleInfo(lower);
        if (!info || bundles.IsInDownloadFolder(*info))
            continue;
        totalBytes += info->size;
        fileCount += 1;
        DownloadBundleFile(info->name, progress, completion, 0, allOk);
    }
    if (fileCount == 0 && completion)
        completion(true);
}

void UpdateManager::DownloadBundleFile(const std::string& name, Progress progress,
                                       std::function<void(bool)> completion, int32_t attempts,
                                       std::shared_ptr<bool> allOk)
{
    DownloadRequestPtr request = MakeRequest(name, attempts);
    std::weak_ptr<bool> owner = alive_;
    std::weak_ptr<DownloadRequest> weak = request;
    request->onFinished = [this, owner, weak, name, progress, completion, allOk](const DownloadErrorPtr& error,
                                                                              uint64_t bytes) {
        auto self = weak.lock();
        if (owner.expired() || !self)
            return;
        if (error)
        {
            if (self->attempts <= 3)
            {
                DownloadBundleFile(name, progress, completion, self->attempts, allOk);
                return;
            }
            GameLog::Error("UpdateManager: could not download the bundle " + name);
            *allOk = false;
        }
        doneCount += 1;
        receivedBytes += static_cast<int64_t>(bytes);
        if (progress)
            progress(receivedBytes, totalBytes, 2, Seconds());
        if (doneCount >= fileCount)
        {
            stopwatch.Stop();
            // The completion tells whether every file arrived.
            if (completion)
                completion(*allOk);
            AppEnvironment::Current().backgroundLoadingPriority = 2;
            ResetAll();
        }
    };
    DownloadQueue::Instance().Enqueue(request, false);
}

void UpdateManager::ShowError(const std::string& text)
{
    std::weak_ptr<bool> owner = alive_;
    MessageBoxes::ShowTwo(
        [this, owner] {
            if (!owner.expired())
                StartCheck();
        },
        [] {
            if (AppEnvironment::Current().quit)
                AppEnvironment::Current().quit();
        },
        text);
}

} // namespace game
