#pragma once
// A persistent manager that serves objects registered by hand under positive ids.
#include <map>
#include <string>

#include "Runtime/BaseClasses/PersistentManagerInterface.h"

class FakePersistentManager : public IPersistentManager
{
public:
    std::map<int32_t, Object*> fileObjects;            // id -> object (loaded on request)
    std::map<std::pair<std::string, int64_t>, int32_t> pathIDs; // (file, path id) -> instance id
    std::vector<int32_t> unpersisted;
    std::vector<int32_t> loadRequests;
    int loadFileResult = 0;

    void MakeObjectUnpersistent(int32_t id, int) override { unpersisted.push_back(id); }
    Object* LoadObjectByInstanceID(int32_t id) override
    {
        loadRequests.push_back(id);
        auto it = fileObjects.find(id);
        return it == fileObjects.end() ? nullptr : it->second;
    }
    Object* LoadObjectThreaded(int32_t id) override { return LoadObjectByInstanceID(id); }
    Object* GetObjectBeingLoaded(int32_t) override { return nullptr; }
    bool IsInstanceIDLoadable(int32_t id) override { return fileObjects.count(id) != 0; }
    int32_t LocalIdentifierToInstanceID(const LocalIdentifier& l) override { return l.fileID; }
    LocalIdentifier InstanceIDToLocalIdentifier(int32_t id) override { return {id, 0}; }
    int32_t InstanceIDOfFileObject(const std::string& path, int64_t pathID) override
    {
        auto it = pathIDs.find({path, pathID});
        return it == pathIDs.end() ? 0 : it->second;
    }
    void LoadInstanceIDs(const std::vector<int32_t>& ids) override { loadRequests.insert(loadRequests.end(), ids.begin(), ids.end()); }
    int LoadFileCompletely(const std::string&) override { return loadFileResult; }
};

// Installs a fake for the scope of a test.
struct ScopedPersistentManager
{
    FakePersistentManager fake;
    ScopedPersistentManager() { SetPersistentManager(&fake); }
    ~ScopedPersistentManager() { SetPersistentManager(nullptr); }
};
