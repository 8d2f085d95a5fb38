#pragma once
// Batch delete: the main thread unregisters objects under the global object
// lock and hands them, in records of at most 256, to the "BatchDeleteObjects"
// thread, which runs their destructors and frees them. Destroying a large tree
// costs the main thread only the unregistering.
//
// Unused-asset collection: a mark-and-sweep over every loaded object that
// deletes what nothing reachable references. Roots are the scene components,
// objects with hide-flag value 32 (and, when asked, every non-persistent
// object), the first 20 manager slots, the asset bundles' objects in use and
// whatever the mark-roots callback list marks through MarkInstanceIdReachable.
// With a script runtime, engine objects referenced from script statics and
// from the script objects of reachable objects are reachable as well.
#include <cstddef>
#include <cstdint>
#include <vector>

class Object;
class GenericSlowGarbageCollector;

struct DeleteBatch
{
    uint32_t capacity = 0;
    uint32_t count = 0;
    Object** objects = nullptr; // the record's pointer area (in the stream, or a local block)
    bool local = false;         // no batch-delete thread: destroyed on the calling thread
};

void StartBatchDelete();
void StopBatchDelete();
bool IsBatchDeleteRunning();

DeleteBatch BeginDeleteBatch(size_t requestedCount);
void CommitDeleteBatch(DeleteBatch& batch);
void AddToDeleteBatch(Object* object, DeleteBatch& batch);
void DeleteObjectsByInstanceIds(const int32_t* ids, size_t count);

// Called by the batch-delete thread with the object count of every record it
// reads (diagnostics and tests); null for none.
void SetBatchDeleteRecordObserver(void (*observer)(uint32_t count));

void LockAssetCollection();
void UnlockAssetCollection();

// Marks an object reachable during a collection. With a null collector it
// marks in the collection that is running (mark-roots callbacks); outside a
// collection it does nothing.
void MarkInstanceIdReachable(int32_t instanceID, GenericSlowGarbageCollector* collector = nullptr);

void GarbageCollectSharedAssets(bool memoryHooks, bool keepNonPersistent);

// Destroys the game objects of the scenes being unloaded (everything not
// persistent and not marked to survive unloading), roots first.
void UnloadSceneObjects();

// What scene unloading needs of the graphics device and the scene manager;
// installed by those areas, each may be null.
struct SceneUnloadHooks
{
    // Completes the graphics device's pending job fences and moves the scenes
    // being unloaded (state 2) to state 3.
    void (*BeginUnload)() = nullptr;
    // Lets the scene manager finish the unload.
    void (*FinishUnload)() = nullptr;
};
void SetSceneUnloadHooks(const SceneUnloadHooks& hooks);

// Entry bits of the collection.
enum : uint32_t
{
    kGCEntryTypeMask = 0x1FFFFFFFu,
    kGCEntryMarked = 1u << 29,
    kGCEntryPersistent = 1u << 30,
    kGCEntryRoot = 1u << 31,
};
