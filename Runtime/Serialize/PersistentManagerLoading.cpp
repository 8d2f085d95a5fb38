// Object loading of the persistent manager: the pending table, loads on
// dereference, load lists, whole-file loads and integration into the
// awake-from-load queue. A read that fails (byte-swapped data without a tree,
// a read past the object) leaves no object behind: the reference stays null.
#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"

namespace
{
struct Request
{
    int32_t stream;
    int64_t pathID;
    int32_t instanceID;
};
void SortRequests(std::vector<Request>& r)
{
    std::sort(r.begin(), r.end(), [](const Request& a, const Request& b) {
        return a.stream != b.stream ? a.stream < b.stream : a.pathID < b.pathID;
    });
}
} // namespace

size_t PersistentManager::GetPendingCount()
{
    Mutex::AutoLock lock(m_PendingMutex);
    return m_Pending.size();
}

void PersistentManager::AwakeSingle(Object& object)
{
    object.CheckConsistency();
    object.AwakeFromLoad(kDidLoadThreaded);
}

Object* PersistentManager::CreateEmptyObject(SerializedFile* file, int32_t streamIndex, int64_t pathID, int32_t instanceID,
                                             int lockState)
{
    const Type* type = nullptr;
    ScriptTypeReference script{-1, 0};
    MemLabelIdentifier label = kMemBaseObject;
    if (file == nullptr || !file->GetProduceData(pathID, type, script, label))
        return nullptr;
    Object* object = type ? Object::Produce(nullptr, type, instanceID, label, kCreateObjectFromNonMainThread) : nullptr;
    if (object == nullptr)
    {
        if (type)
            ErrorStringMsg("Could not produce class with ID %d.\nThis could be caused by a class being stripped from the "
                           "build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
                           type->persistentTypeID);
        else
            ErrorString("Could not produce class with NULL type.");
        return nullptr;
    }
    const ScriptObjectSerializationHooks& hooks = GetScriptObjectSerializationHooks();
    if (script.pathID == 0)
    {
        if (m_CreationCallback)
            if (void* wrapper = m_CreationCallback(m_CreationUserData, instanceID, type, object))
                object->SetCachedScriptingObject(wrapper);
    }
    else if (IsScriptObjectClass(type))
    {
        const int32_t scriptID = ResolveFileReference(streamIndex, LocalIdentifier{script.fileIndex, script.pathID}, lockState);
        Object* scriptObject = FindPendingObject(scriptID, lockState);
        if (scriptObject == nullptr)
            scriptObject = Object::FindLoadedObject(scriptID);
        if (hooks.setScriptInstanceID)
            hooks.setScriptInstanceID(*object, scriptID);
        void* wrapper = m_CreationCallback ? m_CreationCallback(m_CreationUserData, instanceID, type, object) : nullptr;
        if (scriptObject == nullptr)
            wrapper = nullptr;
        if (hooks.setupScriptComponent)
            hooks.setupScriptComponent(*object, scriptObject, wrapper);
    }
    return object;
}

Object* PersistentManager::GetOrProduceObject(int32_t instanceID, int lockState)
{
    LockScope lock(*this, kMutexLock | kIntegrationMutexLock, lockState);
    if (Object* live = Object::FindLoadedObject(instanceID))
        return live;
    auto it = m_Pending.find(instanceID);
    if (it != m_Pending.end())
        return it->second.object;
    SerializedObjectIdentifier id;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, id))
        return nullptr;
    SerializedFile* file = GetFileForObject(id.serializedFileIndex, id.localIdentifierInFile, kMutexLock);
    if (file == nullptr)
        return nullptr;
    Object* object = CreateEmptyObject(file, id.serializedFileIndex, id.localIdentifierInFile, instanceID,
                                       kMutexLock | kIntegrationMutexLock);
    if (object)
        m_Pending[instanceID] = PendingEntry{instanceID, nullptr, object, false, false, false};
    return object;
}

Object* PersistentManager::ProducePendingObject(int32_t instanceID, int32_t streamIndex, int64_t pathID,
                                                SerializedFile* file, int lockState)
{
    LockScope lock(*this, kIntegrationMutexLock, lockState);
    auto it = m_Pending.find(instanceID);
    if (it != m_Pending.end())
    {
        it->second.readRequested = true;
        return it->second.object;
    }
    Object* object = CreateEmptyObject(file, streamIndex, pathID, instanceID, lockState | kIntegrationMutexLock);
    if (object != nullptr)
        m_Pending[instanceID] = PendingEntry{instanceID, nullptr, object, false, false, true};
    return object;
}

Object* PersistentManager::LoadObjectFromFile(int32_t instanceID, int32_t streamIndex, int64_t pathID, SerializedFile* file,
                                              bool persistent, int lockState)
{
    // The main mutex is held for the whole load, so that the pending mutex is
    // always taken after it (object creation may resolve references).
    LockScope mainLock(*this, kMutexLock, lockState);
    lockState |= kMutexLock;
    if (file == nullptr)
        file = GetFileForObject(streamIndex, pathID, lockState);
    if (file == nullptr)
        return nullptr;
    Object* object = ProducePendingObject(instanceID, streamIndex, pathID, file, lockState);
    if (object == nullptr)
        return nullptr;
    const TypeTree* tree = nullptr;
    bool usedConverter = false;
    {
        LockScope lock(*this, kMutexLock, lockState);
        m_ActiveReadingStream = streamIndex;
        file->ReadObject(pathID, 1, true, &tree, &usedConverter, *object);
        m_ActiveReadingStream = -1;
    }
    LockScope lock(*this, kIntegrationMutexLock, lockState);
    auto it = m_Pending.find(instanceID);
    // A failed or refused read still leaves the object
    // with what the reader produced, and it is integrated like any other:
    // objects read before it may already link to it.
    // Its consistency check waits for its integration: the objects it
    // references (a game object's components) may not be read yet.
    if (it != m_Pending.end())
    {
        it->second.typeTree = tree;
        it->second.usedConverter = usedConverter;
        it->second.readFinished = true;
    }
    return object;
}

Object* PersistentManager::LoadOrFindPendingObject(int32_t instanceID, int lockState)
{
    {
        LockScope lock(*this, kIntegrationMutexLock, lockState);
        auto it = m_Pending.find(instanceID);
        if (it != m_Pending.end() && it->second.readRequested)
            return it->second.object;
    }
    SerializedObjectIdentifier id;
    {
        LockScope lock(*this, kMutexLock, lockState);
        if (!m_Remapper.InstanceIDToIdentifier(instanceID, id))
            return nullptr;
    }
    return LoadObjectFromFile(instanceID, id.serializedFileIndex, id.localIdentifierInFile, nullptr, true, lockState);
}

Object* PersistentManager::LoadObjectForReference(int32_t instanceID)
{
    m_PendingMutex.Lock();
    auto it = m_Pending.find(instanceID);
    if (it != m_Pending.end() && it->second.readFinished)
        return TakeAndAwakeFinishedObject(instanceID);
    m_PendingMutex.Unlock();

    Mutex::AutoLock lock(m_Mutex);
    if (m_ActiveReadingStream != -1)
    {
        ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors "
                    "of C# classes may not load objects either. See stacktrace.)");
        return nullptr;
    }
    if (Object* live = Object::FindLoadedObject(instanceID))
        return live;
    Object* object = LoadOrFindPendingObject(instanceID, kMutexLock);
    if (object)
        FinishAllPendingObjects(kMutexLock);
    return Object::FindLoadedObject(instanceID);
}

Object* PersistentManager::ProduceObjectForLink(int32_t instanceID)
{
    {
        // A read holds the main mutex throughout: an active reading stream
        // seen under it is this thread's own read.
        Mutex::AutoLock lock(m_Mutex);
        if (m_ActiveReadingStream != -1)
            return GetOrProduceObject(instanceID, kMutexLock);
    }
    return LoadObjectForReference(instanceID);
}

Object* PersistentManager::TakeAndAwakeFinishedObject(int32_t instanceID)
{
    auto it = m_Pending.find(instanceID);
    Object* object = it->second.object;
    m_Pending.erase(it);
    Object::RegisterInstanceID(object);
    m_PendingMutex.Unlock();
    AwakeSingle(*object);
    return object;
}

Object* PersistentManager::LoadObjectThreaded(int32_t instanceID)
{
    if (Object* live = Object::FindLoadedObject(instanceID))
        return live;
    return LoadOrFindPendingObject(instanceID, 0);
}

void PersistentManager::DropLoadedOrPendingIds(int32_t* ids, size_t count, int lockState)
{
    {
        LockScope lock(*this, kIntegrationMutexLock, lockState);
        for (size_t i = 0; i < count; ++i)
            if (ids[i] != 0 && m_Pending.count(ids[i]))
                ids[i] = 0;
    }
    for (size_t i = 0; i < count; ++i)
        if (ids[i] != 0 && Object::FindLoadedObject(ids[i]) != nullptr)
            ids[i] = 0;
}

void PersistentManager::LoadObjectList(const int32_t* ids, size_t count, LoadProgress* progress, bool sort, int lockState)
{
    if (count == 0)
        return;
    std::vector<int32_t> copy(ids, ids + count);
    DropLoadedOrPendingIds(copy.data(), copy.size(), lockState);
    std::vector<Request> requests;
    {
        LockScope lock(*this, kMutexLock, lockState);
        for (int32_t id : copy)
        {
            SerializedObjectIdentifier where;
            if (id != 0 && m_Remapper.InstanceIDToIdentifier(id, where))
                requests.push_back(Request{where.serializedFileIndex, where.localIdentifierInFile, id});
            else
                requests.push_back(Request{-1, 0, 0});
        }
    }
    if (sort)
        SortRequests(requests);
    for (const Request& r : requests)
    {
        if (m_Abort)
            break;
        if (progress)
            progress->Advance();
        if (r.instanceID == 0)
            continue;
        if (Object* o = LoadObjectFromFile(r.instanceID, r.stream, r.pathID, nullptr, true, lockState))
            if (progress)
                for (auto& cb : progress->callbacks)
                    cb.first(*o, cb.second);
    }
    ReadAllPendingObjects(lockState);
}

void PersistentManager::LoadObjectsAndFinish(const int32_t* ids, size_t count)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadProgress progress;
    progress.total = int(count);
    LoadObjectList(ids, count, &progress, false, kMutexLock);
    FinishAllPendingObjects(kMutexLock);
}

bool PersistentManager::LoadWholeFile(const core::string& path, const dynamic_array<int64_t>* pathIDs,
                                      dynamic_array<int32_t>* outIDs, int count, int options, LoadProgress* progress,
                                      int lockState)
{
    const bool previousProduce = m_ProduceOnResolve;
    if (options & 2)
        m_ProduceOnResolve = true;
    int32_t stream = -1;
    SerializedFile* file = nullptr;
    {
        LockScope lock(*this, kMutexLock, lockState);
        stream = StreamIndexForPath(path, 1);
        OpenStreamOnDemand(stream);
        file = stream >= 0 ? m_Streams[size_t(stream)].file : nullptr;
        if (file)
            file->Retain();
    }
    if (file == nullptr)
    {
        m_ProduceOnResolve = previousProduce;
        return false;
    }
    FileCacherRead* whole = new FileCacherRead(kMemTempAlloc, file->GetPath(), kWholeFileBlockSize, true);
    CacheReaderBase* own = file->SwapBlockSource(whole);

    dynamic_array<int64_t> ids(kMemTempAlloc);
    if (count == -1 || pathIDs == nullptr)
    {
        dynamic_array<int64_t> all(kMemTempAlloc);
        file->GetLoadableObjectIds(all);
        LockScope lock(*this, kMutexLock, lockState);
        for (int64_t id : all)
            if (!IsExcluded(stream, id))
                ids.push_back(id);
        if (progress)
            progress->total += int(ids.size());
    }
    else
        ids.assign(pathIDs->begin(), pathIDs->begin() + std::min<size_t>(size_t(count), pathIDs->size()));

    std::vector<int32_t> instanceIDs(ids.size(), 0);
    const bool bulk = (options & 1) != 0;
    {
        LockScope lock(*this, kMutexLock, lockState);
        if (bulk)
        {
            int32_t first = 0, last = 0;
            const int64_t highest = std::max<int64_t>(m_Streams[size_t(stream)].highestPathID, file->GetHighestPathId());
            m_Remapper.PreallocateIDs(int32_t(highest), stream, first, last);
            for (size_t i = 0; i < ids.size(); ++i)
                instanceIDs[i] = m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(stream, ids[i]));
        }
        else
            for (size_t i = 0; i < ids.size(); ++i)
                instanceIDs[i] = m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier(stream, ids[i]));
    }
    if (!bulk)
        DropLoadedOrPendingIds(instanceIDs.data(), instanceIDs.size(), lockState);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (m_Abort)
            break;
        if (progress)
            progress->Advance();
        if (instanceIDs[i] == 0)
            continue;
        Object* o = LoadObjectFromFile(instanceIDs[i], stream, ids[i], file, !bulk, lockState);
        if (o && progress)
            for (auto& cb : progress->callbacks)
                cb.first(*o, cb.second);
    }
    if (outIDs)
        outIDs->assign(instanceIDs.begin(), instanceIDs.end());
    ReadAllPendingObjects(lockState);
    {
        LockScope lock(*this, kMutexLock, lockState);
        file->SwapBlockSource(own);
        delete whole;
        file->Release();
    }
    m_ProduceOnResolve = previousProduce;
    return true;
}

bool PersistentManager::LoadWholeFileAndFinish(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadProgress progress;
    const bool loaded = LoadWholeFile(path, nullptr, nullptr, -1, 0, &progress, kMutexLock);
    AwakePendingObjects();
    return loaded;
}

void PersistentManager::ReadAllPendingObjects(int lockState)
{
    while (!m_Abort)
    {
        std::vector<Request> requests;
        {
            LockScope lock(*this, kIntegrationMutexLock, lockState);
            for (const auto& e : m_Pending)
                if (!e.second.readRequested)
                    requests.push_back(Request{-1, 0, e.first});
        }
        if (requests.empty())
            break;
        {
            LockScope lock(*this, kMutexLock, lockState);
            for (Request& r : requests)
            {
                SerializedObjectIdentifier where;
                if (m_Remapper.InstanceIDToIdentifier(r.instanceID, where))
                {
                    r.stream = where.serializedFileIndex;
                    r.pathID = where.localIdentifierInFile;
                }
            }
        }
        SortRequests(requests);
        for (const Request& r : requests)
        {
            if (m_Abort)
                break;
            if (r.stream >= 0 && LoadObjectFromFile(r.instanceID, r.stream, r.pathID, nullptr, true, lockState))
                continue;
            // A produced object that cannot be read is dropped, so this loop ends.
            LockScope lock(*this, kIntegrationMutexLock, lockState);
            auto it = m_Pending.find(r.instanceID);
            if (it != m_Pending.end() && !it->second.readRequested)
            {
                Object* object = it->second.object;
                m_Pending.erase(it);
                Object::DestroyUnregistered(object);
            }
        }
    }
}

void PersistentManager::FinishAllPendingObjects(int lockState)
{
    for (;;)
    {
        {
            LockScope lock(*this, kIntegrationMutexLock, lockState);
            if (m_Pending.empty())
                return;
        }
        ReadAllPendingObjects(lockState);
        AwakePendingObjects();
        if (m_Abort)
            return;
    }
}

void PersistentManager::AwakePendingObjects()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_PendingMutex);
        for (auto& e : m_Pending)
            if (e.second.object)
                queue.Add(*e.second.object);
        m_Pending.clear();
    }
    queue.RegisterObjectInstanceIDs();
    queue.PersistentManagerAwakeFromLoad();
}

void PersistentManager::TakePendingObjects(const int32_t* ids, size_t count, AwakeFromLoadQueue& queue, int lockState)
{
    LockScope lock(*this, kIntegrationMutexLock, lockState);
    for (size_t i = 0; i < count; ++i)
    {
        auto it = m_Pending.find(ids[i]);
        if (it == m_Pending.end())
            continue;
        if (it->second.object)
            queue.Add(*it->second.object);
        m_Pending.erase(it);
    }
}

void PersistentManager::ListPendingInstanceIds(dynamic_array<int32_t>& out, int lockState)
{
    LockScope lock(*this, kIntegrationMutexLock, lockState);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (auto& e : m_Pending)
        if (e.second.object)
            queue.Add(*e.second.object);
    for (int q = 0; q < kMaxQueues; ++q)
        for (size_t i = 0; i < queue.GetItemCount(q); ++i)
            out.push_back(queue.GetItem(q, i).objectPPtr);
}

void PersistentManager::AddThreadLoadedObjectsToAwakeQueue(const int32_t* ids, size_t count, AwakeFromLoadQueue& queue,
                                                           int lockState)
{
    LockScope lock(*this, kIntegrationMutexLock, lockState);
    queue.Reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        auto it = m_Pending.find(ids[i]);
        if (it == m_Pending.end() || !it->second.readFinished || it->second.object == nullptr)
            continue;
        queue.Add(*it->second.object);
        m_Pending.erase(it);
    }
}

void PersistentManager::IntegrateThreadedObjects(TimeSliceAwakeFromLoadQueue& queue, int lockState)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ListPendingInstanceIds(ids, lockState);
    for (int32_t id : ids)
        queue.AddInstanceID(id);
}

bool PersistentManager::IsKeptLoaded(const core::string& path)
{
    if (IsStreamNameLoaded(path))
        return true;
    Mutex::AutoLock lock(m_Mutex);
    const int32_t index = StreamIndexForPath(path, 0);
    if (index < 0 || size_t(index) >= m_Streams.size() || m_Streams[size_t(index)].file == nullptr)
        return false;
    return m_Streams[size_t(index)].file->m_Keep || m_Streams[size_t(index)].file->m_ExplicitlyLoaded;
}

Object* PersistentManager::FindPendingObject(int32_t instanceID, int lockState)
{
    LockScope lock(*this, kIntegrationMutexLock, lockState);
    auto it = m_Pending.find(instanceID);
    return it != m_Pending.end() ? it->second.object : nullptr;
}

Object* PersistentManager::FindFinishedPendingObject(int32_t instanceID)
{
    Mutex::AutoLock lock(m_PendingMutex);
    auto it = m_Pending.find(instanceID);
    return it != m_Pending.end() && it->second.readFinished ? it->second.object : nullptr;
}

bool PersistentManager::IsObjectLoadable(int32_t instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier id;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, id))
        return false;
    SerializedFile* file = GetFileForObject(id.serializedFileIndex, id.localIdentifierInFile, kMutexLock);
    if (file == nullptr)
        return false;
    const Type* t = file->GetTypeOfObject(id.localIdentifierInFile);
    return t != nullptr && !t->isAbstract;
}

bool PersistentManager::RereadObjectFromDisk(Object& object)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier id;
    if (!m_Remapper.InstanceIDToIdentifier(object.GetInstanceID(), id))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", object.GetInstanceID());
        return false;
    }
    SerializedFile* file = GetFileForObject(id.serializedFileIndex, id.localIdentifierInFile, kMutexLock);
    if (file == nullptr)
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", object.GetInstanceID());
        return false;
    }
    m_ActiveReadingStream = id.serializedFileIndex;
    file->ReadObject(id.localIdentifierInFile, 1, true, nullptr, nullptr, object);
    object.CheckConsistency();
    m_ActiveReadingStream = -1;
    AwakeSingle(object);
    FinishAllPendingObjects(kMutexLock);
    return true;
}
