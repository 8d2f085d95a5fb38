#pragma once
// The player's persistent manager: every stream path gets a stable index;
// paths match ASCII case-insensitively, the first spelling is kept.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(MemLabelIdentifier label = kMemManager) : PersistentManager(label) {}
    ~PathNamePersistentManager() override = default;

    int32_t StreamIndexForPath(const core::string& path, int options) override
    {
        return StreamIndexForPathImpl(path, (options & 1) != 0);
    }
    int32_t StreamIndexForPathImpl(const core::string& path, bool create) override;
    core::string PathForStreamIndex(int32_t index) override;
    ExternalFile ExternalFileForStreamIndex(int32_t index) override;

private:
    std::vector<core::string> m_Paths;
    std::map<std::string, int32_t> m_IndexMap;
};

// Creates the process-wide manager (and installs it for object references).
PersistentManager* CreatePathNamePersistentManager();
void DestroyPersistentManager();
