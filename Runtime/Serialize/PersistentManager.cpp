#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>
#include <strings.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
PersistentManager* s_PersistentManager = nullptr;

bool EqualsNoCase(const core::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

bool FileExists(const core::string& path)
{
    FileSystemEntry entry(path.c_str());
    return entry.Exists() && !entry.IsDirectory();
}

struct LoadRequest
{
    int32_t stream;
    int64_t pathID;
    int32_t instanceID;
};
} // namespace

PersistentManager* GetPersistentManager()
{
    return s_PersistentManager;
}

void SetPersistentManagerInstance(PersistentManager* manager)
{
    s_PersistentManager = manager;
}

PersistentManager::PersistentManager(MemLabelIdentifier label) : m_Label(label) {}

PersistentManager::~PersistentManager()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        for (size_t i = 0; i < m_Streams.size(); ++i)
            CloseStream(int32_t(i), true);
    }
    if (s_PersistentManager == this)
        s_PersistentManager = nullptr;
}

void PersistentManager::Lock(int mask)
{
    if (mask & kMutexLock)
        m_Mutex.Lock();
    if (mask & kIntegrationMutexLock)
        m_PendingMutex.Lock();
}

void PersistentManager::Unlock(int mask)
{
    if (mask & kIntegrationMutexLock)
        m_PendingMutex.Unlock();
    if (mask & kMutexLock)
        m_Mutex.Unlock();
}

// ---------------------------------------------------------------- index tables

int32_t PersistentManager::Lookup(const IndexTable& table, int32_t key)
{
    auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(key, INT32_MIN));
    return it != table.end() && it->first == key ? it->second : -1;
}

void PersistentManager::Insert(IndexTable& table, int32_t key, int32_t value)
{
    auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(key, INT32_MIN));
    if (it != table.end() && it->first == key)
        it->second = value;
    else
        table.insert(it, std::make_pair(key, value));
}

// ---------------------------------------------------------------- streams

void PersistentManager::AddStreamSlot()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Streams.emplace_back();
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
}

void PersistentManager::CloseStream(int32_t index, bool freeExcluded)
{
    StreamSlot& s = m_Streams[size_t(index)];
    if (s.file)
    {
        s.file->Release();
        s.file = nullptr;
    }
    if (freeExcluded)
    {
        delete s.excluded;
        s.excluded = nullptr;
    }
    m_GlobalToLocal[size_t(index)].clear();
    m_LocalToGlobal[size_t(index)].clear();
}

void PersistentManager::BuildIndexTables(int32_t index)
{
    SerializedFile* file = m_Streams[size_t(index)].file;
    m_Streams[size_t(index)].highestPathID = std::max(m_Streams[size_t(index)].highestPathID, file->GetHighestPathId());
    for (size_t i = 1; i <= file->GetExternalCount(); ++i)
    {
        const int32_t g = StreamIndexForPath(file->GetExternal(i - 1).pathName, 1);
        Insert(m_GlobalToLocal[size_t(index)], g, int32_t(i));
        Insert(m_LocalToGlobal[size_t(index)], int32_t(i), g);
    }
    Insert(m_GlobalToLocal[size_t(index)], index, 0);
    Insert(m_LocalToGlobal[size_t(index)], 0, index);
}

void PersistentManager::OpenStreamOnDemand(int32_t index)
{
    if (index < 0 || size_t(index) >= m_Streams.size() || m_Streams[size_t(index)].file != nullptr)
        return;
    const core::string path = PathForStreamIndex(index);
    if (path.empty())
        return;
    const core::string real = ResolveStreamPath(path);
    if (!FileExists(real))
        return;
    const uint32_t options = EqualsNoCase(path, "library/quelt default resources") ||
                                     EqualsNoCase(path, "library/quelt editor resources")
                                 ? kSerializedFileBuiltinResources
                                 : 0;
    SerializedFile* file = QUELT_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ResourceImage* images[3] = {nullptr, nullptr, nullptr};
    const char* extensions[2] = {"resG", "res"};
    for (int i = 0; i < 2; ++i)
    {
        const core::string companion = real + "." + extensions[i];
        if (FileExists(companion))
            images[i] = QUELT_NEW(ResourceImage, kMemFile)(companion);
    }
    const int result = file->InitializeRead(real, images, kStreamBlockSize, false, options, 0, -1);
    m_Streams[size_t(index)].openResult = result;
    if (result != SerializedFile::kInitOK)
    {
        file->Release();
        return;
    }
    m_Streams[size_t(index)].file = file;
    BuildIndexTables(index);
}

int PersistentManager::GetStreamOpenResult(int32_t index)
{
    Mutex::AutoLock lock(m_Mutex);
    return index >= 0 && size_t(index) < m_Streams.size() ? m_Streams[size_t(index)].openResult : -1;
}

SerializedFile* PersistentManager::GetFileForPath(const core::string& path, int lockState)
{
    LockScope lock(*this, kMutexLock, lockState);
    const int32_t index = StreamIndexForPath(path, 1);
    OpenStreamOnDemand(index);
    return index >= 0 ? m_Streams[size_t(index)].file : nullptr;
}

bool PersistentManager::IsStreamOpen(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t index = StreamIndexForPath(path, 0);
    return index >= 0 && m_Streams[size_t(index)].file != nullptr;
}

bool PersistentManager::IsExcluded(int32_t index, int64_t pathID) const
{
    const dynamic_array<int64_t>* ex = m_Streams[size_t(index)].excluded;
    return ex && std::find(ex->begin(), ex->end(), pathID) != ex->end();
}

SerializedFile* PersistentManager::GetFileForObject(int32_t streamIndex, int64_t pathID, int lockState)
{
    if (streamIndex < 0)
        return nullptr;
    LockScope lock(*this, kMutexLock, lockState);
    if (size_t(streamIndex) >= m_Streams.size())
        return nullptr;
    OpenStreamOnDemand(streamIndex);
    SerializedFile* file = m_Streams[size_t(streamIndex)].file;
    if (file == nullptr || !file->HasObject(pathID) || IsExcluded(streamIndex, pathID))
        return nullptr;
    return file;
}

bool PersistentManager::LoadStreamAt(const core::string& streamPath, const core::string& realPath, uint32_t options,
                                     uint32_t start, int64_t endPosition)
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t index = StreamIndexForPath(streamPath, 1);
    if (index < 0)
        return false;
    if (m_Streams[size_t(index)].file != nullptr)
    {
        ErrorString("Trying to load a stream which is already loaded.");
        return false;
    }
    if (!FileExists(realPath))
        return false;
    SerializedFile* file = QUELT_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    const int result = file->InitializeRead(realPath, nullptr, kStreamBlockSize, false, options, start, endPosition);
    m_Streams[size_t(index)].openResult = result;
    if (result != SerializedFile::kInitOK)
    {
        file->Release();
        return false;
    }
    file->m_ExplicitlyLoaded = true;
    m_Streams[size_t(index)].file = file;
    BuildIndexTables(index);
    Mutex::AutoLock names(m_NameMutex);
    m_LoadedStreamNames.insert(std::string(streamPath.c_str(), streamPath.size()));
    return true;
}

void PersistentManager::UnloadStream(const core::string& path, bool freeExcluded)
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t index = StreamIndexForPath(path, 0);
    if (index < 0 || m_Streams[size_t(index)].file == nullptr)
        return;
    CloseStream(index, freeExcluded);
    Mutex::AutoLock names(m_NameMutex);
    m_LoadedStreamNames.erase(std::string(path.c_str(), path.size()));
}

bool PersistentManager::IsStreamNameLoaded(const core::string& path)
{
    Mutex::AutoLock names(m_NameMutex);
    return m_LoadedStreamNames.count(std::string(path.c_str(), path.size())) != 0;
}

void PersistentManager::UnloadUnusedStreams()
{
    Mutex::AutoLock lock(m_Mutex);
    int loaded = 0, unloaded = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamSlot& s = m_Streams[i];
        if (s.file == nullptr)
            continue;
        if (s.file->m_Keep || s.file->m_ExplicitlyLoaded || (s.excluded && !s.excluded->empty()))
        {
            ++loaded;
            continue;
        }
        CloseStream(int32_t(i), true);
        ++unloaded;
    }
    printf_console("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, loaded);
}

void PersistentManager::SetStreamPathRemap(const core::string& streamPath, const core::string& realPath)
{
    Mutex::AutoLock lock(m_Mutex);
    auto less = [](const std::pair<core::string, core::string>& e, const core::string& key) {
        return strcasecmp(e.first.c_str(), key.c_str()) < 0;
    };
    auto it = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), streamPath, less);
    const bool found = it != m_PathRemap.end() && strcasecmp(it->first.c_str(), streamPath.c_str()) == 0;
    if (realPath.empty())
    {
        if (found)
            m_PathRemap.erase(it);
        return;
    }
    if (!found)
        m_PathRemap.insert(it, std::make_pair(streamPath, realPath));
}

core::string PersistentManager::ResolveStreamPath(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    for (const auto& e : m_PathRemap)
        if (strcasecmp(e.first.c_str(), path.c_str()) == 0)
            return e.second;
    const std::string absolute = GetFileSystem().ToAbsolutePath(path.c_str());
    return core::string(absolute.c_str(), absolute.size());
}

// ---------------------------------------------------------------- references

int32_t PersistentManager::ResolveFileReference(int32_t streamIndex, const LocalIdentifier& reference, int lockState)
{
    if (reference.pathID == 0)
        return 0;
    int32_t id = 0;
    {
        LockScope lock(*this, kMutexLock, lockState);
        const int32_t stream = streamIndex >= 0 ? streamIndex : m_ActiveReadingStream;
        if (stream < 0 || size_t(stream) >= m_Streams.size())
            return 0;
        const int32_t global = reference.fileID == 0 ? stream : Lookup(m_LocalToGlobal[size_t(stream)], reference.fileID);
        if (global < 0)
            return 0;
        id = m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(global, reference.pathID));
    }
    if (id != 0 && m_ProduceOnResolve)
        GetOrProduceObject(id, lockState);
    return id;
}

void PersistentManager::SetActiveWritingStream(int32_t index, std::vector<ExternalFile>* externals)
{
    Mutex::AutoLock lock(m_Mutex);
    m_ActiveWritingStream = index;
    m_WritingExternals = externals;
}

LocalIdentifier PersistentManager::MakeFileReference(int32_t globalStream, int64_t pathID)
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t w = m_ActiveWritingStream;
    if (w < 0 || size_t(w) >= m_Streams.size())
        return LocalIdentifier{0, 0};
    const int32_t local = Lookup(m_GlobalToLocal[size_t(w)], globalStream);
    if (local >= 0)
        return LocalIdentifier{local, pathID};
    if (globalStream == w)
    {
        Insert(m_GlobalToLocal[size_t(w)], w, 0);
        Insert(m_LocalToGlobal[size_t(w)], 0, w);
        return LocalIdentifier{0, pathID};
    }
    int32_t index = 0;
    if (m_Streams[size_t(w)].file != nullptr)
        index = int32_t(m_Streams[size_t(w)].file->AddExternal(ExternalFileForStreamIndex(globalStream)));
    else if (m_WritingExternals != nullptr)
    {
        m_WritingExternals->push_back(ExternalFileForStreamIndex(globalStream));
        index = int32_t(m_WritingExternals->size());
    }
    else
        return LocalIdentifier{0, 0};
    Insert(m_GlobalToLocal[size_t(w)], globalStream, index);
    Insert(m_LocalToGlobal[size_t(w)], index, globalStream);
    return LocalIdentifier{index, pathID};
}

LocalIdentifier PersistentManager::MakeFileReferenceForInstance(int32_t instanceID)
{
    SerializedObjectIdentifier id;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (instanceID == 0 || !m_Remapper.InstanceIDToIdentifier(instanceID, id))
            return LocalIdentifier{0, 0};
    }
    return MakeFileReference(id.serializedFileIndex, id.localIdentifierInFile);
}

core::string PersistentManager::GetStreamPathOfInstance(int32_t instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier id;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, id))
        return core::string();
    return PathForStreamIndex(id.serializedFileIndex);
}

void PersistentManager::ExcludeObjectFromStream(int32_t instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier id;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, id) || id.serializedFileIndex < 0 ||
        size_t(id.serializedFileIndex) >= m_Streams.size())
        return;
    StreamSlot& s = m_Streams[size_t(id.serializedFileIndex)];
    if (s.file == nullptr)
        return;
    if (s.excluded == nullptr)
        s.excluded = new dynamic_array<int64_t>(kMemSerialization);
    s.excluded->push_back(id.localIdentifierInFile);
}

void PersistentManager::ListLoadedInstanceIdsOfStream(const core::string& path, dynamic_array<int32_t>& ids)
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t index = StreamIndexForPath(path, 0);
    if (index >= 0)
        m_Remapper.GetLoadedInstanceIDs(index, ids);
}

// ---------------------------------------------------------------- queries

int32_t PersistentManager::GetInstanceIDForFileAndLocalID(const core::string& path, int64_t localID)
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t index = StreamIndexForPath(path, 1);
    return m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(index, localID));
}

SerializedFile* PersistentManager::GetSerializedFileForIndex(int32_t fileIndex, int flags)
{
    if (fileIndex < 0)
        return nullptr;
    LockScope lock(*this, kMutexLock, (flags & 1) ? kMutexLock : 0);
    if (size_t(fileIndex) >= m_Streams.size())
        return nullptr;
    OpenStreamOnDemand(fileIndex);
    return m_Streams[size_t(fileIndex)].file;
}

const Type* PersistentManager::GetObjectTypeForFileAndLocalID(const core::string& path, int64_t localID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedFile* file = GetSerializedFileForIndex(StreamIndexForPath(path, 0), 1);
    return file ? file->GetTypeOfObject(localID) : nullptr;
}

const Type* PersistentManager::GetObjectTypeForInstanceID(int32_t instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier id;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, id))
        return nullptr;
    SerializedFile* file = GetFileForObject(id.serializedFileIndex, id.localIdentifierInFile, kMutexLock);
    return file ? file->GetTypeOfObject(id.localIdentifierInFile) : nullptr;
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

void PersistentManager::GetLoadableLocalIDs(const core::string& path, dynamic_array<int64_t>& ids)
{
    dynamic_array<const Type*> types(kMemTempAlloc);
    GetLoadableObjects(path, ids, types);
}

void PersistentManager::GetLoadableObjects(const core::string& path, dynamic_array<int64_t>& ids,
                                           dynamic_array<const Type*>& types)
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t index = StreamIndexForPath(path, 0);
    SerializedFile* file = GetSerializedFileForIndex(index, 1);
    if (file == nullptr)
        return;
    dynamic_array<int64_t> all(kMemTempAlloc);
    file->GetLoadableObjectIds(all);
    for (int64_t id : all)
    {
        if (IsExcluded(index, id))
            continue;
        ids.push_back(id);
        types.push_back(file->GetTypeOfObject(id));
    }
}

bool PersistentManager::ForgetFileInstanceIDs(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t index = StreamIndexForPath(path, 0);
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
        ExcludeObjectFromStream(instanceID);
    m_Remapper.Remove(instanceID);
    if (object != nullptr)
        Object::SetIsPersistent(object, false);
}
