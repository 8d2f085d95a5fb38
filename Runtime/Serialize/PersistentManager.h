#pragma once
// The engine's store of objects that live in serialized files. Every file it
// has heard of is a stream with a global index; a stream's SerializedFile is
// opened on first use. File-local references (file index, path id) map to
// instance ids and back through the remapper and per-stream index tables.
// Objects are created and read on demand (dereference, load lists, whole
// files), wait in the pending table until integrated, and are awakened on the
// main thread. The path <-> stream index mapping is the subclass's
// (PathNamePersistentManager).
//
// Locks, in order: main mutex, pending mutex, the object-creation lock.
// A lock-state argument says which of the first two the caller holds.
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

struct LoadProgress
{
    float* output = nullptr;
    float scale = 0.9f;
    int done = 0;
    int total = 0;
    std::vector<std::pair<void (*)(Object&, void*), void*>> callbacks;
    void Advance()
    {
        done = std::min(done + 1, total);
        if (output)
            *output = total == 0 ? 1.0f : scale * float(done) / float(total);
    }
};

class PersistentManager : public IPersistentManager
{
public:
    enum LockFlags
    {
        kLockFlagNone = 0,
        kMutexLock = 1 << 0,
        kIntegrationMutexLock = 1 << 1,
    };
    enum
    {
        kStreamBlockSize = 7168,
        kWholeFileBlockSize = 1048576,
    };

    explicit PersistentManager(MemLabelIdentifier label = kMemManager);
    ~PersistentManager() override;

    void Lock(int mask = kMutexLock);
    void Unlock(int mask = kMutexLock);

    // Path <-> stream index (implemented by the path-name manager).
    virtual int32_t StreamIndexForPath(const core::string& path, int options) = 0;
    virtual int32_t StreamIndexForPathImpl(const core::string& path, bool create) = 0;
    virtual core::string PathForStreamIndex(int32_t index) = 0;
    virtual ExternalFile ExternalFileForStreamIndex(int32_t index) = 0;

    // Streams.
    void AddStreamSlot();
    void OpenStreamOnDemand(int32_t index);
    SerializedFile* GetFileForPath(const core::string& path, int lockState = 0);
    bool IsStreamOpen(const core::string& path);
    SerializedFile* GetFileForObject(int32_t streamIndex, int64_t pathID, int lockState = 0);
    bool LoadStreamAt(const core::string& streamPath, const core::string& realPath, uint32_t options, uint32_t start = 0,
                      int64_t endPosition = -1);
    void UnloadStream(const core::string& path, bool freeExcluded);
    bool IsStreamNameLoaded(const core::string& path);
    void UnloadUnusedStreams();
    void SetStreamPathRemap(const core::string& streamPath, const core::string& realPath);
    core::string ResolveStreamPath(const core::string& path);
    int GetStreamOpenResult(int32_t index);

    // References.
    int32_t ResolveFileReference(int32_t streamIndex, const LocalIdentifier& reference, int lockState = 0);
    LocalIdentifier MakeFileReference(int32_t globalStream, int64_t pathID);
    LocalIdentifier MakeFileReferenceForInstance(int32_t instanceID);
    core::string GetStreamPathOfInstance(int32_t instanceID);
    void ExcludeObjectFromStream(int32_t instanceID);
    void ListLoadedInstanceIdsOfStream(const core::string& path, dynamic_array<int32_t>& ids);
    // The stream whose file receives new external references; `externals`
    // collects them when the stream has no open file (a file being written).
    void SetActiveWritingStream(int32_t index, std::vector<ExternalFile>* externals = nullptr);
    int32_t GetActiveReadingStream() const { return m_ActiveReadingStream; }

    // Object loading. A read that fails leaves no object: the reference stays null.
    Object* GetOrProduceObject(int32_t instanceID, int lockState = 0);
    Object* LoadObjectForReference(int32_t instanceID);
    Object* LoadOrFindPendingObject(int32_t instanceID, int lockState = 0);
    Object* LoadObjectFromFile(int32_t instanceID, int32_t streamIndex, int64_t pathID, SerializedFile* file,
                               bool persistent, int lockState = 0);
    Object* CreateEmptyObject(SerializedFile* file, int32_t streamIndex, int64_t pathID, int32_t instanceID,
                              int lockState = 0);
    void LoadObjectList(const int32_t* ids, size_t count, LoadProgress* progress, bool sort, int lockState = 0);
    void LoadObjectsAndFinish(const int32_t* ids, size_t count);
    // True after loading; false when the path's stream could not be opened.
    bool LoadWholeFile(const core::string& path, const dynamic_array<int64_t>* pathIDs, dynamic_array<int32_t>* outIDs,
                       int count, int options, LoadProgress* progress, int lockState = 0);
    bool LoadWholeFileAndFinish(const core::string& path);
    void ReadAllPendingObjects(int lockState = 0);
    void FinishAllPendingObjects(int lockState = 0);
    void AwakePendingObjects();
    void TakePendingObjects(const int32_t* ids, size_t count, AwakeFromLoadQueue& queue, int lockState = 0);
    void ListPendingInstanceIds(dynamic_array<int32_t>& out, int lockState = 0);
    // Scene loads. Moves those listed objects that were read on the loading
    // thread and wait for integration into `queue` (room reserved first),
    // taking them out of the waiting set; the others stay where they are.
    void AddThreadLoadedObjectsToAwakeQueue(const int32_t* ids, size_t count, AwakeFromLoadQueue& queue,
                                            int lockState = 0);
    // Hands every object still waiting for integration to the time-sliced
    // queue's plain ring, in the awake queue's bucket order; each is taken out
    // of the waiting set when the main thread integrates it.
    void IntegrateThreadedObjects(TimeSliceAwakeFromLoadQueue& queue, int lockState = 0);
    // Whether a file stays open after the scene that read it finished loading
    // (loaded explicitly, e.g. from a bundle, or marked to keep).
    bool IsKeptLoaded(const core::string& path);
    Object* FindPendingObject(int32_t instanceID, int lockState = 0);
    Object* FindFinishedPendingObject(int32_t instanceID);
    Object* TakeAndAwakeFinishedObject(int32_t instanceID);
    void DropLoadedOrPendingIds(int32_t* ids, size_t count, int lockState = 0);
    bool IsObjectLoadable(int32_t instanceID);
    bool RereadObjectFromDisk(Object& object);
    bool TryLockPendingMutex() { return m_PendingMutex.TryLock(); }
    void UnlockPendingMutex() { m_PendingMutex.Unlock(); }
    size_t GetPendingCount();
    void SetAbort(int value) { m_Abort = value; }
    // Called for each object created without a script reference; a returned script object becomes its wrapper.
    void SetObjectCreationCallback(void* (*callback)(void*, int32_t, const Type*, Object*), void* userData)
    {
        m_CreationCallback = callback;
        m_CreationUserData = userData;
    }

    // Queries used by the loaders (no object is loaded).
    int32_t InsertPathName(const core::string& path, bool create) { return StreamIndexForPathImpl(path, create); }
    core::string PathIndexToPathName(int32_t index) { return PathForStreamIndex(index); }
    int32_t GetInstanceIDForFileAndLocalID(const core::string& path, int64_t localID);
    SerializedFile* GetSerializedFileForIndex(int32_t fileIndex, int flags = 0);
    const Type* GetObjectTypeForFileAndLocalID(const core::string& path, int64_t localID);
    const Type* GetObjectTypeForInstanceID(int32_t instanceID);
    void GetObjectTypesForInstanceIDs(const int32_t* ids, size_t count, dynamic_array<const Type*>& types);
    void GetObjectTypesForInstanceIDs(const int32_t* ids, size_t count, dynamic_array<const Type*>& types,
                                      dynamic_array<SerializedObjectIdentifier>& identifiers);
    void GetLoadableLocalIDs(const core::string& path, dynamic_array<int64_t>& ids);
    void GetLoadableObjects(const core::string& path, dynamic_array<int64_t>& ids, dynamic_array<const Type*>& types);
    bool ForgetFileInstanceIDs(const core::string& path);

    Remapper& GetRemapper() { return m_Remapper; }

    // IPersistentManager.
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override;
    Object* LoadObjectByInstanceID(int32_t instanceID) override { return LoadObjectForReference(instanceID); }
    Object* ProduceObjectForLink(int32_t instanceID) override;
    Object* LoadObjectThreaded(int32_t instanceID) override;
    Object* GetObjectBeingLoaded(int32_t instanceID) override { return FindPendingObject(instanceID); }
    bool IsInstanceIDLoadable(int32_t instanceID) override { return IsObjectLoadable(instanceID); }
    int32_t LocalIdentifierToInstanceID(const LocalIdentifier& id) override { return ResolveFileReference(-1, id); }
    LocalIdentifier InstanceIDToLocalIdentifier(int32_t instanceID) override
    {
        return MakeFileReferenceForInstance(instanceID);
    }
    int32_t InstanceIDOfFileObject(const std::string& path, int64_t pathID) override
    {
        return GetInstanceIDForFileAndLocalID(core::string(path.c_str(), path.size()), pathID);
    }
    void LoadInstanceIDs(const std::vector<int32_t>& ids) override { LoadObjectsAndFinish(ids.data(), ids.size()); }
    // 0 on success, as the interface says (LoadWholeFileAndFinish answers true on success).
    int LoadFileCompletely(const std::string& path) override
    {
        return LoadWholeFileAndFinish(core::string(path.c_str(), path.size())) ? 0 : 1;
    }

private:
    struct StreamSlot
    {
        SerializedFile* file = nullptr;
        int64_t highestPathID = 0;
        dynamic_array<int64_t>* excluded = nullptr;
        int openResult = 0;
    };
    struct PendingEntry
    {
        int32_t instanceID;
        const TypeTree* typeTree;
        Object* object;
        bool usedConverter;
        bool readFinished;
        bool readRequested;
    };
    typedef std::vector<std::pair<int32_t, int32_t>> IndexTable;

    struct LockScope
    {
        PersistentManager& pm;
        int taken;
        LockScope(PersistentManager& p, int wanted, int held) : pm(p), taken(wanted & ~held) { pm.Lock(taken); }
        ~LockScope() { pm.Unlock(taken); }
    };

    // The pending entry's object for the id (read now requested), created when there is none.
    Object* ProducePendingObject(int32_t instanceID, int32_t streamIndex, int64_t pathID, SerializedFile* file,
                                 int lockState);
    void CloseStream(int32_t index, bool freeExcluded);
    void BuildIndexTables(int32_t index);
    bool IsExcluded(int32_t index, int64_t pathID) const;
    static int32_t Lookup(const IndexTable& table, int32_t key);
    static void Insert(IndexTable& table, int32_t key, int32_t value);
    void AwakeSingle(Object& object);

    std::vector<StreamSlot> m_Streams;
    MemLabelIdentifier m_Label;
    std::vector<IndexTable> m_GlobalToLocal;
    std::vector<IndexTable> m_LocalToGlobal;
    Remapper m_Remapper;
    std::vector<std::pair<core::string, core::string>> m_PathRemap;
    int32_t m_ActiveReadingStream = -1;
    int32_t m_ActiveWritingStream = -1;
    std::vector<ExternalFile>* m_WritingExternals = nullptr;
    std::set<std::string> m_LoadedStreamNames;
    std::unordered_map<int32_t, PendingEntry> m_Pending;
    Mutex m_Mutex;
    Mutex m_PendingMutex;
    Mutex m_NameMutex;
    bool m_ProduceOnResolve = false;
    volatile int m_Abort = 0;
    void* (*m_CreationCallback)(void*, int32_t, const Type*, Object*) = nullptr;
    void* m_CreationUserData = nullptr;
};

PersistentManager* GetPersistentManager();
void SetPersistentManagerInstance(PersistentManager* manager);
