#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <new>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/HashSet.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
enum : uint32_t
{
    kMaxBatch = 256,
};

// Object keeps unregistering and freeing to itself and its kind; the batch
// delete splits the two between threads.
struct ObjectAccess : Object
{
    using Object::DestroyAndFree;
    using Object::Unregister;
};

struct alignas(64) BatchDeleteThread
{
    Thread thread;
    ThreadedStreamBuffer stream;
    BatchDeleteThread(uint32_t size) : stream(ThreadedStreamBuffer::kModeThreaded, size, kMemGarbageCollector) {}
};

BatchDeleteThread* g_BatchDelete = nullptr;
std::atomic<void (*)(uint32_t)> g_RecordObserver{nullptr};

void* BatchDeleteMain(void* userData)
{
    ThreadedStreamBuffer& stream = static_cast<BatchDeleteThread*>(userData)->stream;
    for (;;)
    {
        const uint32_t n = stream.ReadValueType<uint32_t>();
        if (n == 0)
        {
            stream.ReadReleaseData();
            break;
        }
        Object* const* objects = static_cast<Object* const*>(stream.GetReadPointer(n * sizeof(Object*), 8));
        for (uint32_t i = 0; i < n; ++i)
            if (objects[i] != nullptr)
                ObjectAccess::DestroyAndFree(objects[i]);
        if (void (*observer)(uint32_t) = g_RecordObserver.load())
            observer(n);
        stream.ReadReleaseData();
    }
    return nullptr;
}

uint32_t BatchDeleteStreamSize()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const uint64_t megabytes = (pages > 0 && pageSize > 0) ? uint64_t(pages) * uint64_t(pageSize) / 1048576ull : 0;
    return megabytes < 2048 ? 0x40000u : 0x100000u;
}

Mutex& AssetCollectionMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}
} // namespace

void SetBatchDeleteRecordObserver(void (*observer)(uint32_t count))
{
    g_RecordObserver.store(observer);
}

void StartBatchDelete()
{
    if (g_BatchDelete != nullptr)
        return;
    void* mem = MallocWithLabel(sizeof(BatchDeleteThread), 64, kMemGarbageCollector, 0, __FILE__, __LINE__);
    g_BatchDelete = new (mem) BatchDeleteThread(BatchDeleteStreamSize());
    g_BatchDelete->thread.SetName("BatchDeleteObjects");
    g_BatchDelete->thread.SetPriority(1);
    g_BatchDelete->thread.Run(&BatchDeleteMain, g_BatchDelete);
}

void StopBatchDelete()
{
    if (g_BatchDelete == nullptr)
        return;
    g_BatchDelete->stream.WriteValueType<uint32_t>(0);
    g_BatchDelete->stream.WriteSubmitData();
    g_BatchDelete->stream.WakeReader();
    g_BatchDelete->thread.WaitForExit(false);
    g_BatchDelete->~BatchDeleteThread();
    FreeWithLabel(g_BatchDelete, kMemGarbageCollector);
    g_BatchDelete = nullptr;
}

bool IsBatchDeleteRunning()
{
    return g_BatchDelete != nullptr;
}

DeleteBatch BeginDeleteBatch(size_t requestedCount)
{
    DeleteBatch batch;
    batch.capacity = requestedCount < kMaxBatch ? uint32_t(requestedCount) : kMaxBatch;
    if (batch.capacity == 0)
        return batch;
    if (g_BatchDelete != nullptr)
    {
        g_BatchDelete->stream.WriteValueType<uint32_t>(batch.capacity);
        batch.objects = static_cast<Object**>(g_BatchDelete->stream.GetWritePointer(batch.capacity * sizeof(Object*), 8));
    }
    else
    {
        batch.local = true;
        batch.objects = static_cast<Object**>(
            MallocWithLabel(batch.capacity * sizeof(Object*), 16, kMemGarbageCollector, 0, __FILE__, __LINE__));
    }
    return batch;
}

void CommitDeleteBatch(DeleteBatch& batch)
{
    if (batch.capacity == 0)
        return;
    LockObjectCreation();
    for (uint32_t i = 0; i < batch.count; ++i)
        if (batch.objects[i] != nullptr)
            ObjectAccess::Unregister(batch.objects[i]);
    for (uint32_t i = batch.count; i < batch.capacity; ++i)
        batch.objects[i] = nullptr;
    UnlockObjectCreation();

    if (batch.local)
    {
        for (uint32_t i = 0; i < batch.count; ++i)
            if (batch.objects[i] != nullptr)
                ObjectAccess::DestroyAndFree(batch.objects[i]);
        FreeWithLabel(batch.objects, kMemGarbageCollector);
    }
    else
    {
        g_BatchDelete->stream.WriteSubmitData();
        g_BatchDelete->stream.WakeReader();
    }
    batch = DeleteBatch();
}

void AddToDeleteBatch(Object* object, DeleteBatch& batch)
{
    if (batch.count == batch.capacity)
    {
        CommitDeleteBatch(batch);
        batch = BeginDeleteBatch(kMaxBatch);
    }
    batch.objects[batch.count++] = object;
}

void DeleteObjectsByInstanceIds(const int32_t* ids, size_t count)
{
    size_t done = 0;
    while (done < count)
    {
        DeleteBatch batch = BeginDeleteBatch(count - done);
        LockObjectCreation();
        for (uint32_t i = 0; i < batch.capacity; ++i)
            batch.objects[i] = Object::FindLoadedObject(ids[done + i]);
        batch.count = batch.capacity;
        UnlockObjectCreation();
        done += batch.capacity;
        CommitDeleteBatch(batch);
    }
}

void LockAssetCollection()
{
    AssetCollectionMutex().Lock();
}

void UnlockAssetCollection()
{
    AssetCollectionMutex().Unlock();
}

// ------------------------------------------------------------------ collection

struct GarbageCollectorEntry
{
    Object* object;
    uint32_t bits;
};

class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(std::vector<GarbageCollectorEntry>& entries) : m_Entries(entries) {}

    virtual int32_t MarkInstanceID(int32_t instanceID)
    {
        if (instanceID == 0)
            return instanceID;
        if (!m_Index)
            return instanceID;
        const auto* bucket = m_Index->find(instanceID);
        if (bucket == nullptr)
            return instanceID;
        Mark(bucket->value);
        return instanceID;
    }
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) override { return MarkInstanceID(instanceID); }

    void Mark(uint32_t entry)
    {
        GarbageCollectorEntry& e = m_Entries[entry];
        if (e.bits & kGCEntryMarked)
            return;
        e.bits |= kGCEntryMarked;
        if (!e.object->ShouldIgnoreInGarbageDependencyTracking())
            m_Stack.push_back(entry);
    }

    void BuildIndex()
    {
        m_Index.reset(new IntegerHashMap<uint32_t>(kMemGarbageCollector, m_Entries.size() * 2 + 8));
        for (uint32_t i = 0; i < m_Entries.size(); ++i)
            if (!(m_Entries[i].bits & kGCEntryMarked))
                m_Index->insert(m_Entries[i].object->GetInstanceID(), i);
    }

    void Drain();
    // With a script runtime: engine objects that script objects reference are
    // reachable too (from the script statics, and from the script objects of
    // reachable engine objects).
    void EnableScriptHeapScan(ScriptingClassPtr engineObjectClass) { m_EngineObjectClass = engineObjectClass; }
    void ScanScriptHeap();

private:
    static void ReportLive(scriptruntime::Object** objects, int count, void* self);
    static void VisitID(void* self, int32_t id) { static_cast<GenericSlowGarbageCollector*>(self)->MarkInstanceID(id); }
    void Visit(Object& o);

    std::vector<GarbageCollectorEntry>& m_Entries;
    std::unique_ptr<IntegerHashMap<uint32_t>> m_Index;
    std::vector<uint32_t> m_Stack;
    ScriptingClassPtr m_EngineObjectClass = nullptr;
    std::vector<ScriptingObjectPtr> m_PendingScriptRoots;
};

namespace
{
GenericSlowGarbageCollector* g_RunningCollector = nullptr;

const Type* RegisteredType(const char* name)
{
    const Type* t = TypeManager::Get().FindTypeByName(name);
    return (t != nullptr && t->runtimeTypeIndex < GetRuntimeTypes().count) ? t : nullptr;
}
} // namespace

void GenericSlowGarbageCollector::Visit(Object& o)
{
    if (o.Is<GameObject>())
    {
        static_cast<GameObject&>(o).VisitComponentReferences(&VisitID, this);
        return;
    }
    if (o.Is<Component>())
    {
        Component& c = static_cast<Component&>(o);
        if (c.GetGameObjectPtr() != nullptr && c.GetGameObjectPtr()->IsPersistent())
            MarkInstanceID(c.GetGameObjectPtr()->GetInstanceID());
        const Type* transformType = GetTransformType();
        if (transformType != nullptr && c.Is(transformType))
        {
            const TransformHooks& hooks = GetTransformHooks();
            if (hooks.GetChildrenCount && hooks.GetChild)
                for (size_t i = 0, n = hooks.GetChildrenCount(c); i < n; ++i)
                    if (Component* child = hooks.GetChild(c, i))
                        MarkInstanceID(child->GetInstanceID());
            if (hooks.GetParent)
                if (Component* parent = hooks.GetParent(c))
                    MarkInstanceID(parent->GetInstanceID());
            return;
        }
    }
    if (m_EngineObjectClass != nullptr)
        if (ScriptingObjectPtr wrapper = static_cast<ScriptingObjectPtr>(o.GetCachedScriptingObject()))
            m_PendingScriptRoots.push_back(wrapper);
    PPtrRemapTransfer transfer(0, false);
    transfer.SetIDFunctor(this);
    o.VirtualRedirectTransfer(transfer);
}

void GenericSlowGarbageCollector::ReportLive(scriptruntime::Object** objects, int count, void* self)
{
    GenericSlowGarbageCollector& collector = *static_cast<GenericSlowGarbageCollector*>(self);
    for (int i = 0; i < count; ++i)
        if (Object* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(objects[i])))
            collector.MarkInstanceID(native->GetInstanceID());
}

void GenericSlowGarbageCollector::ScanScriptHeap()
{
    if (m_EngineObjectClass == nullptr)
    {
        Drain();
        return;
    }
    bool first = true;
    for (;;)
    {
        Drain();
        if (!first && m_PendingScriptRoots.empty())
            break;
        ScriptingLivenessState* state = ScriptingLivenessBegin(m_EngineObjectClass, 1024, &ReportLive, this, nullptr, nullptr);
        if (first)
            ScriptingLivenessFromStatics(state);
        std::vector<ScriptingObjectPtr> roots;
        roots.swap(m_PendingScriptRoots);
        for (ScriptingObjectPtr root : roots)
            ScriptingLivenessFromRoot(root, state);
        ScriptingLivenessEnd(state);
        first = false;
    }
}

void GenericSlowGarbageCollector::Drain()
{
    while (!m_Stack.empty())
    {
        const uint32_t entry = m_Stack.back();
        m_Stack.pop_back();
        Visit(*m_Entries[entry].object);
    }
}

void MarkInstanceIdReachable(int32_t instanceID, GenericSlowGarbageCollector* collector)
{
    if (collector == nullptr)
        collector = g_RunningCollector;
    if (collector != nullptr)
        collector->MarkInstanceID(instanceID);
}

void GarbageCollectSharedAssets(bool memoryHooks, bool keepNonPersistent)
{
    (void)memoryHooks; // the memory manager offers no scan hooks in this program
    Mutex::AutoLock collectionLock(AssetCollectionMutex());
    typedef std::chrono::steady_clock Clock;
    const Clock::time_point t0 = Clock::now();
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };

    // 1. Find live objects.
    const size_t countAtStart = Object::GetLoadedObjectCount();
    std::vector<Object*> objects;
    Object::FindObjectsOfType(Object::GetTypeStatic(), objects);
    std::vector<GarbageCollectorEntry> entries;
    entries.reserve(objects.size());
    const Type* transformType = GetTransformType();
    const Type* monoBehaviourType = RegisteredType("MonoBehaviour");
    const AssetBundleObjectHooks& bundles = GetAssetBundleObjectHooks();
    GenericSlowGarbageCollector collector(entries);
    for (Object* o : objects)
    {
        const bool persistent = o->IsPersistent();
        if (!persistent && (o->Is<GameObject>() || (transformType != nullptr && o->Is(transformType))))
            continue;
        uint32_t bits = o->GetRuntimeTypeIndex() & kGCEntryTypeMask;
        if (persistent)
            bits |= kGCEntryPersistent;
        if ((o->GetHideFlags() & 32u) || (keepNonPersistent && !persistent))
            bits |= kGCEntryRoot;
        const bool isComponent = o->Is<Component>();
        const bool attached = isComponent && static_cast<Component*>(o)->GetGameObjectPtr() != nullptr;
        const bool sceneComponent = !persistent && attached;
        if (!sceneComponent && !(monoBehaviourType && o->Is(monoBehaviourType) && attached && !persistent) &&
            bundles.IsAssetBundleType && bundles.IsAssetBundleType(o->GetType()))
            continue;
        entries.push_back({o, bits});
    }
    for (uint32_t i = 0; i < entries.size(); ++i)
    {
        Object* o = entries[i].object;
        const bool persistent = (entries[i].bits & kGCEntryPersistent) != 0;
        const bool sceneComponent =
            !persistent && o->Is<Component>() && static_cast<Component*>(o)->GetGameObjectPtr() != nullptr;
        if (sceneComponent || (entries[i].bits & kGCEntryRoot))
            collector.Mark(i);
    }
    const Clock::time_point t1 = Clock::now();

    // 2. Create the object mapping (the marked entries need no lookups: they are already reached).
    collector.BuildIndex();
    const Clock::time_point t2 = Clock::now();

    // 3. Mark objects.
    for (int slot = 0; slot < 20; ++slot)
        if (Object* manager = GetManagerPtrFromContext(slot))
            collector.MarkInstanceID(manager->GetInstanceID());
    if (bundles.ListObjectsInUse)
    {
        std::vector<int32_t> inUse;
        bundles.ListObjectsInUse(inUse);
        for (int32_t id : inUse)
            collector.MarkInstanceID(id);
    }
    if (Scripting::GetCurrentDomain() != nullptr)
        collector.EnableScriptHeapScan(scriptruntime::FindClassAnywhere("QueltEngine", "Object"));
    g_RunningCollector = &collector;
    GetGlobalCallbacks().garbageCollectSharedAssetsMarkRoots.Invoke();
    collector.ScanScriptHeap();
    g_RunningCollector = nullptr;
    if (Object::GetLoadedObjectCount() != countAtStart)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
    const Clock::time_point t3 = Clock::now();

    // 5. Delete objects.
    std::vector<int32_t> unused;
    for (const GarbageCollectorEntry& e : entries)
        if (!(e.bits & kGCEntryMarked))
        {
            if (e.object->IsScriptedObject() && GetScriptComponentHooks().ReleaseScriptObject)
                GetScriptComponentHooks().ReleaseScriptObject(*e.object);
            unused.push_back(e.object->GetInstanceID());
        }
    DeleteObjectsByInstanceIds(unused.data(), unused.size());
    const Clock::time_point t4 = Clock::now();

    const size_t countNow = Object::GetLoadedObjectCount();
    printf_console("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                   int(countAtStart) - int(countNow), int(countNow));
    printf_console("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f "
                   "ms)\n\n",
                   ms(t4 - t0), ms(t1 - t0), ms(t2 - t1), ms(t3 - t2), ms(t4 - t3));
}

namespace
{
SceneUnloadHooks g_SceneUnloadHooks;
}

void SetSceneUnloadHooks(const SceneUnloadHooks& hooks)
{
    g_SceneUnloadHooks = hooks;
}

void UnloadSceneObjects()
{
    typedef std::chrono::steady_clock Clock;
    const Clock::time_point start = Clock::now();
    if (g_SceneUnloadHooks.BeginUnload)
        g_SceneUnloadHooks.BeginUnload();
    std::vector<Object*> objects;
    Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects);
    std::vector<int32_t> ids;
    for (Object* o : objects)
        if (!o->IsPersistent() && !Object::IsDontUnloadFlagSet(o))
            ids.push_back(o->GetInstanceID());

    const TransformHooks& hooks = GetTransformHooks();
    for (int32_t id : ids)
    {
        Object* o = Object::IDToPointer(id);
        if (o == nullptr || !o->Is<GameObject>())
            continue;
        Component* t = GetTransformOf(o);
        if (t == nullptr || hooks.GetParent == nullptr || hooks.GetParent(*t) == nullptr)
            DestroyObjectChecked(o, false);
    }
    for (int32_t id : ids)
        if (Object* o = Object::IDToPointer(id))
            DestroyObjectChecked(o, false);

    if (g_SceneUnloadHooks.FinishUnload)
        g_SceneUnloadHooks.FinishUnload();
    GetGlobalCallbacks().sceneUnloaded.Invoke();
    printf_console("UnloadTime: %f ms\n", std::chrono::duration<double, std::milli>(Clock::now() - start).count());
}
