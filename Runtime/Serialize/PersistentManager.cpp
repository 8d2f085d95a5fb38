#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

namespace
{
PersistentManager* s_PersistentManager = nullptr;
}

PersistentManager* GetPersistentManager()
{
    return s_PersistentManager;
}

void SetPersistentManagerInstance(PersistentManager* manager)
{
    s_PersistentManager = manager;
}

PersistentManager::PersistentManager()
{
    // Files read from now on may need the built-in conversions.
    RegisterBuiltinTypeConverters();
}

PersistentManager::~PersistentManager()
{
    for (FileEntry& e : m_Files)
        delete e.removedLocalIDs;
    if (s_PersistentManager == this)
        s_PersistentManager = nullptr;
}

void PersistentManager::Lock(int mask)
{
    if (mask & kMutexLock)
        m_Mutex.Lock();
    if (mask & kIntegrationMutexLock)
        m_IntegrationMutex.Lock();
}

void PersistentManager::Unlock(int mask)
{
    if (mask & kIntegrationMutexLock)
        m_IntegrationMutex.Unlock();
    if (mask & kMutexLock)
        m_Mutex.Unlock();
}

int32_t PersistentManager::InsertPathName(const core::string& path, bool create)
{
    Mutex::AutoLock lock(m_Mutex);
    auto it = m_PathToIndex.find(std::string(path.c_str(), path.size()));
    if (it != m_PathToIndex.end())
        return it->second;
    if (!create)
        return -1;
    const int32_t index = int32_t(m_IndexToPath.size());
    m_IndexToPath.emplace_back(path.c_str(), path.size());
    m_PathToIndex.emplace(m_IndexToPath.back(), index);
    m_Files.emplace_back();
    return index;
}

core::string PersistentManager::PathIndexToPathName(int32_t index)
{
    Mutex::AutoLock lock(m_Mutex);
    if (index < 0 || size_t(index) >= m_IndexToPath.size())
        return core::string();
    return core::string(m_IndexToPath[size_t(index)].c_str());
}

PersistentManager::FileEntry& PersistentManager::Entry(int32_t index)
{
    FileEntry& e = m_Files[size_t(index)];
    if (!e.loadTried)
    {
        e.loadTried = true;
        e.file = LoadSerializedFile(index, core::string(m_IndexToPath[size_t(index)].c_str()));
        e.loadResult = e.file ? 0 : 1;
    }
    return e;
}

int32_t PersistentManager::GetInstanceIDForFileAndLocalID(const core::string& path, int64_t localID)
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t index = InsertPathName(path, true);
    return m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(index, localID));
}

SerializedFileObjects* PersistentManager::GetSerializedFileForIndex(int32_t fileIndex, int flags)
{
    if (fileIndex < 0)
        return nullptr;
    const bool lock = !(flags & 1);
    if (lock)
        m_Mutex.Lock();
    SerializedFileObjects* file = size_t(fileIndex) < m_Files.size() ? Entry(fileIndex).file : nullptr;
    if (lock)
        m_Mutex.Unlock();
    return file;
}

const Type* PersistentManager::GetObjectTypeForFileAndLocalID(const core::string& path, int64_t localID)
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t index = InsertPathName(path, false);
    SerializedFileObjects* file = GetSerializedFileForIndex(index, 1);
    return file ? file->GetTypeForLocalID(localID) : nullptr;
}

const Type* PersistentManager::GetObjectTypeForInstanceID(int32_t instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier id;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, id))
        return nullptr;
    SerializedFileObjects* file = GetSerializedFileForIndex(id.serializedFileIndex, 1);
    return file ? file->GetTypeForLocalID(id.localIdentifierInFile) : nullptr;
}

void PersistentManager::GetObjectTypesForInstanceIDs(const int32_t* ids, size_t count, dynamic_array<const Type*>& types)
{
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < count; ++i)
        types.push_back(GetObjectTypeForInstanceID(ids[i]));
}

void PersistentManager::GetObjectTypesForInstanceIDs(const int32_t* ids, size_t count, dynamic_array<const Type*>& types,
                                                     dynamic_array<SerializedObjectIdentifier>& identifiers)
{
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < count; ++i)
    {
        types.push_back(GetObjectTypeForInstanceID(ids[i]));
        SerializedObjectIdentifier id;
        m_Remapper.InstanceIDToIdentifier(ids[i], id);
        identifiers.push_back(id);
    }
}

void PersistentManager::LoadableLocalIDs(int32_t index, dynamic_array<int64_t>& ids, dynamic_array<const Type*>* types)
{
    SerializedFileObjects* file = GetSerializedFileForIndex(index, 1);
    if (file == nullptr)
        return;
    std::vector<int64_t> all;
    file->GetLocalIDs(all);
    const std::vector<int64_t>* removed = m_Files[size_t(index)].removedLocalIDs;
    for (int64_t id : all)
    {
        const Type* type = file->GetTypeForLocalID(id);
        if (type == nullptr || type->factory == nullptr)
            continue;
        if (removed && std::find(removed->begin(), removed->end(), id) != removed->end())
            continue;
        ids.push_back(id);
        if (types)
            types->push_back(type);
    }
}

void PersistentManager::GetLoadableLocalIDs(const core::string& path, dynamic_array<int64_t>& ids)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadableLocalIDs(InsertPathName(path, false), ids, nullptr);
}

void PersistentManager::GetLoadableObjects(const core::string& path, dynamic_array<int64_t>& ids,
                                           dynamic_array<const Type*>& types)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadableLocalIDs(InsertPathName(path, false), ids, &types);
}

bool PersistentManager::ForgetFileInstanceIDs(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t index = InsertPathName(path, false);
    if (index == -1)
        return false;
    std::vector<int32_t> removed;
    m_Remapper.RemoveFile(index, removed);
    return true;
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Mutex::AutoLock lock(m_Mutex);
    Object* object = Object::FindLoadedObject(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    if (mode == 1)
    {
        SerializedObjectIdentifier id;
        if (m_Remapper.InstanceIDToIdentifier(instanceID, id) && id.serializedFileIndex >= 0 &&
            size_t(id.serializedFileIndex) < m_Files.size())
        {
            FileEntry& e = Entry(id.serializedFileIndex);
            if (e.removedLocalIDs == nullptr)
                e.removedLocalIDs = new std::vector<int64_t>();
            e.removedLocalIDs->push_back(id.localIdentifierInFile);
        }
    }
    m_Remapper.Remove(instanceID);
    if (object != nullptr)
        Object::SetIsPersistent(object, false);
}
