#include "Runtime/Serialize/PathNamePersistentManager.h"

#include <cctype>

#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"

namespace
{
bool TryLockIntegration()
{
    PersistentManager* pm = GetPersistentManager();
    return pm == nullptr || pm->TryLockPendingMutex();
}

// Called with the pending mutex held; releases it in every case.
void IntegrateObject(int32_t instanceID)
{
    PersistentManager* pm = GetPersistentManager();
    if (pm == nullptr)
        return;
    if (pm->FindFinishedPendingObject(instanceID) != nullptr)
        pm->TakeAndAwakeFinishedObject(instanceID);
    else
        pm->UnlockPendingMutex();
}
} // namespace

int32_t PathNamePersistentManager::StreamIndexForPathImpl(const core::string& path, bool create)
{
    Lock(kMutexLock);
    std::string key(path.c_str(), path.size());
    for (char& ch : key)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    auto it = m_IndexMap.find(key);
    int32_t result = -1;
    if (it != m_IndexMap.end())
        result = it->second;
    else if (create)
    {
        result = int32_t(m_Paths.size());
        m_IndexMap.emplace(key, result);
        m_Paths.push_back(path);
        AddStreamSlot();
    }
    Unlock(kMutexLock);
    return result;
}

core::string PathNamePersistentManager::PathForStreamIndex(int32_t index)
{
    Lock(kMutexLock);
    core::string path = index >= 0 && size_t(index) < m_Paths.size() ? m_Paths[size_t(index)] : core::string();
    Unlock(kMutexLock);
    return path;
}

ExternalFile PathNamePersistentManager::ExternalFileForStreamIndex(int32_t index)
{
    ExternalFile e;
    e.pathName = PathForStreamIndex(index);
    return e;
}

PersistentManager* CreatePathNamePersistentManager()
{
    PersistentManager* pm = QUELT_NEW(PathNamePersistentManager, kMemManager)(kMemManager);
    SetPersistentManagerInstance(pm);
    SetPersistentManager(pm);
    RegisterStandardConversions();
    TimeSliceIntegrationHooks hooks = GetTimeSliceIntegrationHooks();
    hooks.tryLockIntegration = &TryLockIntegration;
    hooks.integrateObject = &IntegrateObject;
    SetTimeSliceIntegrationHooks(hooks);
    return pm;
}

void DestroyPersistentManager()
{
    PersistentManager* pm = GetPersistentManager();
    if (pm == nullptr)
        return;
    if (GetPersistentManagerPtr() == pm)
        SetPersistentManager(nullptr);
    TimeSliceIntegrationHooks hooks = GetTimeSliceIntegrationHooks();
    if (hooks.integrateObject == &IntegrateObject)
    {
        hooks.tryLockIntegration = nullptr;
        hooks.integrateObject = nullptr;
        SetTimeSliceIntegrationHooks(hooks);
    }
    pm->~PersistentManager();
    FreeWithLabel(pm, kMemManager);
    SetPersistentManagerInstance(nullptr);
}
