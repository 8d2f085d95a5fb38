#pragma once
// Files published on the game's file server beside the bundles (chiefly
// configuration tables): an index maps each file name to the name of its
// current version; a request is served from the local copy of that version,
// or downloaded (synchronously), saved and served. A changed file gets a new
// version name and is downloaded once.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/ResourceManager.h"
#include "Game/Core/Singleton.h"

namespace game {

using BytesCallback = std::function<void(const std::shared_ptr<const std::vector<uint8_t>>&)>;

class RemoteFileLoader {
public:
    // Creating a loader loads the file at once (from disk or the server).
    RemoteFileLoader(std::string baseUrl, std::string localFolder, std::string fileName, std::string versionName);
    void AddCallback(const BytesCallback& callback);
    bool done = false;
    std::shared_ptr<const std::vector<uint8_t>> data;

private:
    void Load();
    void Complete(const std::string& error);

    std::string baseUrl_;
    std::string localPath_;
    std::string fileName_;
    std::string versionName_;
    std::deque<BytesCallback> waiting_;
};

class RemoteFileStore : public Singleton<RemoteFileStore> {
public:
    static constexpr const char* kFolderText = "/remote/";
    static constexpr const char* kIndexFile = "index.bytes";
    static constexpr long kDownloadTimeoutMs = 5000;

    RemoteFileStore();

    // Starts the index download; the callback runs when it ends, whatever
    // happened (at once for an empty URL).
    void Init(const std::string& serverUrl, const std::function<void()>& completion);
    static std::string PlatformFolder();
    // Answers before it returns: the bytes, or null (no index entry, a failed
    // download, no server).
    void LoadFile(const std::string& fileName, const BytesCallback& callback);
    void LoadTextAsset(const std::string& fileName,
                       const std::function<void(const AssetEntryPtr&, const std::any&)>& callback,
                       const std::any& userData);

    // The index download routine; runs the completion when it ends.
    CoroutineHost::Routine RemoteIndexLoader(std::function<void()> completion);

    // Back to the construction state (tests).
    void Reset();

    std::string localFolder;
    std::string baseUrl;
    std::map<std::string, std::string> index;
    std::map<std::string, std::shared_ptr<RemoteFileLoader>> loaders;
};

} // namespace game
