#include "Game/Assets/RemoteFileStore.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/HttpEngine.h"
#include "Game/Assets/Nrbf.h"
#include "Game/Assets/WebRequest.h"
#include "Game/Core/GameLog.h"
#include "Game/Util/GameUtil.h"

namespace game {

RemoteFileStore::RemoteFileStore()
{
    localFolder = AppEnvironment::Current().persistentDataPath + kFolderText;
}

void RemoteFileStore::Reset()
{
    localFolder = AppEnvironment::Current().persistentDataPath + kFolderText;
    baseUrl.clear();
    index.clear();
    loaders.clear();
}

std::string RemoteFileStore::PlatformFolder()
{
    switch (AppEnvironment::Current().platform)
    {
    case 11: return "android";
    case 8: return "ios";
    case 2: return "windows";
    default:
        GameLog::Error("RemoteFileStore: no file folder for this platform, using the Windows one");
        return "windows";
    }
}

void RemoteFileStore::Init(const std::string& serverUrl, const std::function<void()>& completion)
{
    if (serverUrl.empty())
    {
        GameLog::Error("RemoteFileStore: no file server address");
        if (completion)
            completion();
        return;
    }
    baseUrl = serverUrl + PlatformFolder() + kFolderText;
    CoroutineHost::Instance().Start(RemoteIndexLoader(completion));
}

CoroutineHost::Routine RemoteFileStore::RemoteIndexLoader(std::function<void()> completion)
{
    auto request = std::make_shared<QueltWebRequest>(baseUrl + kIndexFile, "GET");
    request->set_downloadHandler(DownloadHandlerBuffer::Create());
    request->SendWebRequest();
    return [this, request, completion]() {
        if (!request->isDone())
            return true;
        if (request->error().empty())
        {
            // A body that is not a text-to-text dictionary leaves no index,
            // and the start-up that waits for the completion still goes on.
            std::map<std::string, std::string> read;
            try
            {
                for (auto& [name, version] : Nrbf::ReadStringMap(request->downloadHandler()->data()))
                {
                    if (IsSafeRelativeName(version))
                        read[name] = version;
                    else
                        GameLog::Error("RemoteFileStore: refused the version name of " + name.substr(0, 128));
                }
            }
            catch (const NrbfError& error)
            {
                GameLog::Error(std::string("RemoteFileStore: the index is unreadable: ") + error.what());
            }
            index = std::move(read);
        }
        else
            GameLog::Error("RemoteFileStore: index download failed: " + request->error());
        request->Dispose();
        if (completion)
            completion();
        return false;
    };
}

void RemoteFileStore::LoadFile(const std::string& fileName, const BytesCallback& callback)
{
    if (baseUrl.empty())
    {
        GameLog::Error("RemoteFileStore: not started");
        if (callback)
            callback(nullptr);
        return;
    }
    auto entry = index.find(fileName);
    if (entry == index.end())
    {
        GameLog::Error("RemoteFileStore: no such file: " + fileName);
        if (callback)
            callback(nullptr);
        return;
    }
    std::shared_ptr<RemoteFileLoader> loader;
    auto found = loaders.find(fileName);
    if (found != loaders.end())
        loader = found->second;
    else
        loader = std::make_shared<RemoteFileLoader>(baseUrl, localFolder, fileName, entry->second);
    loader->AddCallback(callback);
}

void RemoteFileStore::LoadTextAsset(const std::string& fileName,
                                    const std::function<void(const AssetEntryPtr&, const std::any&)>& callback,
                                    const std::any& userData)
{
    LoadFile(fileName, [fileName, callback, userData](const std::shared_ptr<const std::vector<uint8_t>>& bytes) {
        auto entry = std::make_shared<AssetEntry>();
        if (bytes)
        {
            auto text = std::make_shared<EngineAsset>();
            text->name = fileName;
            text->className = "TextAsset";
            text->bytes = GameUtil::DecodeUtf8(*bytes);
            entry->asset = text;
        }
        if (callback)
            callback(entry, userData);
    });
}

RemoteFileLoader::RemoteFileLoader(std::string baseUrl, std::string localFolder, std::string fileName,
                                   std::string versionName)
    : baseUrl_(std::move(baseUrl)), localPath_(std::move(localFolder)), fileName_(std::move(fileName)),
      versionName_(std::move(versionName))
{
    Load();
}

void RemoteFileLoader::AddCallback(const BytesCallback& callback)
{
    if (done)
    {
        if (callback)
            callback(data);
        return;
    }
    waiting_.push_back(callback);
}

void RemoteFileLoader::Load()
{
    localPath_ += versionName_;
    std::error_code ec;
    if (std::filesystem::is_regular_file(localPath_, ec))
    {
        std::ifstream in(localPath_, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        const std::string bytes = out.str();
        if (in.bad())
            return Complete("cannot read " + localPath_);
        data = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
        return Complete({});
    }
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->url = baseUrl_ + versionName_;
    transfer->timeoutMs = RemoteFileStore::kDownloadTimeoutMs;
    HttpEngine::Instance().Run(transfer);
    if (transfer->Failed())
        return Complete(transfer->error);
    // An announced empty body is an error; an answer without a length
    // (chunked) is read to its end.
    if (transfer->totalBytes.load() == 0 || (transfer->totalBytes.load() < 0 && transfer->data.empty()))
        return Complete("empty answer from " + UrlForLog(baseUrl_));
    const std::vector<uint8_t> raw(transfer->data.begin(), transfer->data.end());
    auto stripped = std::make_shared<const std::vector<uint8_t>>(GameUtil::StripUtf8Bom(raw));
    try
    {
        std::filesystem::remove(localPath_, ec);
        std::filesystem::create_directories(std::filesystem::path(localPath_).parent_path());
        const std::string temp = localPath_ + ".part";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(stripped->data()), static_cast<std::streamsize>(stripped->size()));
            if (!out)
                throw std::runtime_error("cannot write " + localPath_);
        }
        std::filesystem::rename(temp, localPath_);
    }
    catch (const std::exception& error)
    {
        std::filesystem::remove(localPath_ + ".part", ec);
        return Complete(error.what());
    }
    data = stripped;
    Complete({});
}

void RemoteFileLoader::Complete(const std::string& error)
{
    done = true;
    if (!error.empty())
    {
        data.reset();
        GameLog::Error("RemoteFileStore: " + fileName_ + ": " + error);
    }
    while (!waiting_.empty())
    {
        BytesCallback callback = std::move(waiting_.front());
        waiting_.pop_front();
        if (callback)
            callback(data);
    }
}

} // namespace game
