#include "Runtime/BaseClasses/BaseObject.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include "Runtime/Threads/Mutex.h"

#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"

namespace
{
// The object mutex: guards the id map, the per-type sets, creation-time
// registration and deletion. Recursive, so code holding it (cloning) may
// create and delete objects.
Mutex& ObjectMutex()
{
    static Mutex* s_Mutex = new Mutex();
    return *s_Mutex;
}

std::atomic<int64_t> s_InstanceIDCounter{-10};
IntegerHashMap<Object*>* s_IDToPointer = nullptr;
PointerHashSet<Object>** s_TypeToObjectSet = nullptr;
std::atomic<uint32_t> s_ExecutionRestrictions{0};
bool s_IsWorldPlaying = false;
IPersistentManager* s_PersistentManager = nullptr;
ObjectScriptingHooks s_ScriptingHooks;

constexpr uint32_t kTypeIndexShift = 21;
constexpr uint32_t kTypeIndexUnset = 0x7FFu;
constexpr uint32_t kPersistentBit = 1u << 20;

PointerHashSet<Object>* TypeSetOf(uint32_t typeIndex)
{
    if (s_TypeToObjectSet == nullptr || typeIndex >= kMaxRuntimeTypeCount)
        return nullptr;
    return s_TypeToObjectSet[typeIndex];
}
} // namespace

Type Object::s_TypeRecord;
std::atomic<uint32_t> Object::s_DeletionCount{0};

IPersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

void SetPersistentManager(IPersistentManager* manager)
{
    s_PersistentManager = manager;
}

const ObjectScriptingHooks& GetObjectScriptingHooks()
{
    return s_ScriptingHooks;
}

void SetObjectScriptingHooks(const ObjectScriptingHooks& hooks)
{
    s_ScriptingHooks = hooks;
}

Object::Object(MemLabelIdentifier label, ObjectCreationMode)
    : m_InstanceID(0), m_Flags((static_cast<uint32_t>(label) & 0xFFFu) | (kTypeIndexUnset << kTypeIndexShift)), m_EventIndex(nullptr)
{
}

Object::~Object() = default;

void Object::SetHideFlags(uint32_t flags)
{
    m_Flags = (m_Flags & ~(0x7Fu << 13)) | ((flags & 0x7Fu) << 13);
}

void* Object::ResolveCachedScriptingObject() const
{
    if (m_MonoReference.handle == -1)
        return nullptr;
    if (m_MonoReference.kind == 2)
        return m_MonoReference.cachedWrapper;
    return s_ScriptingHooks.ResolveTarget ? s_ScriptingHooks.ResolveTarget(m_MonoReference.handle) : nullptr;
}

void Object::SetCachedScriptingObject(void* wrapper)
{
    if (wrapper != nullptr)
    {
        if (s_ScriptingHooks.AcquireStrong)
            s_ScriptingHooks.AcquireStrong(m_MonoReference, wrapper);
        return;
    }
    if (m_MonoReference.handle == -1)
        return;
    void* target = GetCachedScriptingObject();
    if (target && s_ScriptingHooks.ClearNativePointer)
        s_ScriptingHooks.ClearNativePointer(target);
    if (s_ScriptingHooks.Release)
        s_ScriptingHooks.Release(m_MonoReference);
    m_MonoReference.handle = -1;
    m_MonoReference.cachedWrapper = nullptr;
}

// ---------------------------------------------------------------- registry life

void Object::StaticInitialize()
{
    if (s_IDToPointer != nullptr)
        return;
    TypeManager::CreateInstance();
    s_IDToPointer = new IntegerHashMap<Object*>(kMemBaseObject, 65536);
    s_TypeToObjectSet = new PointerHashSet<Object>*[kMaxRuntimeTypeCount];
    for (uint32_t i = 0; i < kMaxRuntimeTypeCount; ++i)
        s_TypeToObjectSet[i] = new PointerHashSet<Object>(kMemHashMap);

    TypeRegistrationDesc d{};
    d.init.className = "Object";
    d.init.classNamespace = "";
    d.init.module = "Core";
    d.init.persistentTypeID = kClassID_Object;
    d.init.size = sizeof(Object);
    d.init.isAbstract = true;
    d.type = &s_TypeRecord;
    TypeManager::Get().RegisterClass(d);
}

void Object::StaticDestroy()
{
    delete s_IDToPointer;
    s_IDToPointer = nullptr;
    if (s_TypeToObjectSet)
    {
        for (uint32_t i = 0; i < kMaxRuntimeTypeCount; ++i)
            delete s_TypeToObjectSet[i];
        delete[] s_TypeToObjectSet;
        s_TypeToObjectSet = nullptr;
    }
    TypeManager::DestroyInstance();
}

bool Object::IsRegistryInitialized()
{
    return s_IDToPointer != nullptr;
}

size_t Object::GetLoadedObjectCount()
{
    Mutex::AutoLock lock(ObjectMutex());
    return s_IDToPointer ? s_IDToPointer->size() : 0;
}

// ---------------------------------------------------------------- ids

int32_t Object::AllocateInstanceID()
{
    const int64_t value = s_InstanceIDCounter.fetch_sub(2) - 2;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

void Object::SetTypeIndex(Object* obj)
{
    const uint32_t index = obj->GetType()->runtimeTypeIndex;
    const uint32_t stored = index < kMaxRuntimeTypeCount ? index : kTypeIndexUnset;
    obj->m_Flags = (obj->m_Flags & ((1u << kTypeIndexShift) - 1)) | (stored << kTypeIndexShift);
}

void Object::RegisterInstanceIDNoLock(Object* obj)
{
    // An id that is already mapped keeps its first object.
    s_IDToPointer->insert(obj->m_InstanceID, obj);
    if (PointerHashSet<Object>* set = TypeSetOf(obj->GetRuntimeTypeIndex()))
        set->insert(obj, hash_detail::NoValue{});
}

void Object::RegisterInstanceID(Object* obj)
{
    Mutex::AutoLock lock(ObjectMutex());
    RegisterInstanceIDNoLock(obj);
}

void Object::SetTypeIndexAndRegisterNoLock(Object* obj)
{
    SetTypeIndex(obj);
    RegisterInstanceIDNoLock(obj);
}

Object* Object::AssignNewInstanceIDNoLock(Object* obj)
{
    obj->m_InstanceID = AllocateInstanceID();
    SetTypeIndex(obj);
    RegisterInstanceIDNoLock(obj);
    return obj;
}

Object* Object::AssignNewInstanceID(Object* obj)
{
    Mutex::AutoLock lock(ObjectMutex());
    return AssignNewInstanceIDNoLock(obj);
}

void LockObjectCreation()
{
    ObjectMutex().Lock();
}

void UnlockObjectCreation()
{
    ObjectMutex().Unlock();
}

// ---------------------------------------------------------------- produce / delete

Object* Object::Produce(const Type* requestedBase, const Type* type, int32_t instanceID, MemLabelIdentifier label,
                        ObjectCreationMode mode)
{
    if (type == nullptr || type->factory == nullptr)
        return nullptr;
    Object* obj = type->factory(label, mode);
    if (obj == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        obj->m_InstanceID = instanceID;
        SetTypeIndex(obj);
        if (mode == kCreateObjectDefaultNoLock)
            RegisterInstanceIDNoLock(obj);
        else if (mode == kCreateObjectDefault)
            RegisterInstanceID(obj);
    }
    else if (mode == kCreateObjectDefaultNoLock)
        AssignNewInstanceIDNoLock(obj);
    else
        AssignNewInstanceID(obj);

    if (requestedBase != nullptr && !Type::IsDerivedFrom(obj->GetRuntimeTypeIndex(), requestedBase))
    {
        obj->Reset();
        Delete(obj);
        return nullptr;
    }
    return obj;
}

void Object::Unregister(Object* obj)
{
    s_DeletionCount.fetch_add(1, std::memory_order_relaxed);
    if (obj->m_EventIndex != nullptr)
    {
        InvokeEvent(obj, kObjectEventWillDestroy);
        EventManager::FreeList(obj->m_EventIndex);
        obj->m_EventIndex = nullptr;
    }
    if (s_IDToPointer != nullptr)
    {
        // Only the object the id maps to takes the mapping away: a second object
        // registered under a taken id must not erase the first one's entry.
        auto* b = s_IDToPointer->find(obj->m_InstanceID);
        if (b != nullptr && b->value == obj)
            s_IDToPointer->erase(b);
    }
    if (PointerHashSet<Object>* set = TypeSetOf(obj->GetRuntimeTypeIndex()))
        set->erase(obj);
    obj->MainThreadCleanup();
    obj->m_InstanceID = 0;
    if (s_ScriptingHooks.GetMonoManagerPtr && s_ScriptingHooks.GetMonoManagerPtr() != nullptr && obj->m_MonoReference.handle != -1)
        obj->SetCachedScriptingObject(nullptr);
}

void Object::DestroyAndFree(Object* obj)
{
    const MemLabelIdentifier label = obj->GetMemoryLabel();
    obj->~Object();
    FreeWithLabel(obj, label);
}

void Object::DestroyUnregistered(Object* obj)
{
    DestroyAndFree(obj);
}

void Object::DeleteNoLock(Object* obj)
{
    if (obj == nullptr)
        return;
    Unregister(obj);
    DestroyAndFree(obj);
}

void Object::DeleteLocked(Object* obj)
{
    if (obj == nullptr)
        return;
    Mutex::AutoLock lock(ObjectMutex());
    DeleteNoLock(obj);
}

void Object::Delete(Object* obj)
{
    if (obj == nullptr)
        return;
    if (obj->IsPersistent() && s_PersistentManager != nullptr)
        s_PersistentManager->MakeObjectUnpersistent(obj->m_InstanceID, 1);
    DeleteLocked(obj);
}

void Object::DestroyByInstanceID(int32_t instanceID, bool unpersist)
{
    if (unpersist && s_PersistentManager != nullptr)
        s_PersistentManager->MakeObjectUnpersistent(instanceID, 1);
    Mutex::AutoLock lock(ObjectMutex());
    if (s_IDToPointer == nullptr)
        return;
    auto* b = s_IDToPointer->find(instanceID);
    if (b != nullptr && b->value != nullptr)
        DeleteNoLock(b->value);
}

// ---------------------------------------------------------------- lookups

Object* LoadObjectFromPersistentManager(int32_t instanceID)
{
    if (instanceID <= 0 || s_PersistentManager == nullptr)
        return nullptr;
    return s_PersistentManager->LoadObjectByInstanceID(instanceID);
}

Object* Object::IDToPointer(int32_t instanceID, bool locked)
{
    if (instanceID == 0 || s_IDToPointer == nullptr)
        return nullptr;
    {
        // The map is read under the mutex even on the main thread, so that
        // lookups stay sound while loading threads insert.
        Mutex::AutoLock lock(ObjectMutex());
        if (auto* b = s_IDToPointer->find(instanceID))
            return b->value;
        if (locked)
            return s_PersistentManager ? s_PersistentManager->GetObjectBeingLoaded(instanceID) : nullptr;
    }
    return LoadObjectFromPersistentManager(instanceID);
}

Object* Object::FindLoadedObject(int32_t instanceID)
{
    if (instanceID == 0 || s_IDToPointer == nullptr)
        return nullptr;
    Mutex::AutoLock lock(ObjectMutex());
    auto* b = s_IDToPointer->find(instanceID);
    return b ? b->value : nullptr;
}

Object* Object::LoadObjectForReference(int32_t instanceID, bool threaded)
{
    if (threaded)
    {
        if (instanceID == 0)
            return nullptr;
        if (s_PersistentManager != nullptr)
            return s_PersistentManager->LoadObjectThreaded(instanceID);
        return IDToPointer(instanceID, true);
    }
    return IDToPointer(instanceID, false);
}

Object* Object::ResolveLinkForRead(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* live = FindLoadedObject(instanceID))
        return live;
    return s_PersistentManager != nullptr && instanceID > 0 ? s_PersistentManager->ProduceObjectForLink(instanceID) : nullptr;
}

bool Object::IsInstanceIDAvailable(int32_t instanceID)
{
    if (instanceID == 0 || s_IDToPointer == nullptr)
        return false;
    {
        Mutex::AutoLock lock(ObjectMutex());
        auto* b = s_IDToPointer->find(instanceID);
        if (b != nullptr && b->value != nullptr)
            return true;
    }
    return s_PersistentManager != nullptr && s_PersistentManager->IsInstanceIDLoadable(instanceID);
}

void Object::ClearLoadedInstanceIDs(int32_t* ids, size_t count)
{
    Mutex::AutoLock lock(ObjectMutex());
    for (size_t i = 0; i < count; ++i)
        if (s_IDToPointer != nullptr && s_IDToPointer->find(ids[i]) != nullptr)
            ids[i] = 0;
}

void Object::FindObjectsOfType(const Type* type, std::vector<Object*>& out, bool sorted)
{
    if (type == nullptr || TypeManager::GetPtr() == nullptr)
        return;
    std::vector<const Type*> types;
    TypeManager::Get().FindAllDerivedClasses(type, types, false);
    for (const Type* t : types)
        if (PointerHashSet<Object>* set = TypeSetOf(t->runtimeTypeIndex))
            for (auto& b : *set)
                out.push_back(b.key);
    if (sorted)
    {
        // Sorted on (id, object) pairs: comparing through the objects would
        // reach into each one on every comparison.
        std::vector<std::pair<int32_t, Object*>> keyed;
        keyed.reserve(out.size());
        for (Object* o : out)
            keyed.emplace_back(o->GetInstanceID(), o);
        std::sort(keyed.begin(), keyed.end());
        for (size_t i = 0; i < keyed.size(); ++i)
            out[i] = keyed[i].second;
    }
}

void Object::FindAllDerivedInstanceIDs(const Type* type, std::vector<int32_t>& out, bool sorted)
{
    if (type == nullptr || TypeManager::GetPtr() == nullptr)
        return;
    std::vector<const Type*> types;
    TypeManager::Get().FindAllDerivedClasses(type, types, false);
    for (const Type* t : types)
        if (PointerHashSet<Object>* set = TypeSetOf(t->runtimeTypeIndex))
            for (auto& b : *set)
                out.push_back(b.key->GetInstanceID());
    if (sorted)
        std::sort(out.begin(), out.end());
}

void Object::SetIsPersistent(Object* obj, bool persistent)
{
    if (persistent)
        obj->m_Flags |= kPersistentBit;
    else
        obj->m_Flags &= ~kPersistentBit;
}

size_t Object::GetOffsetOfInstanceIdMember()
{
    return sizeof(void*);
}

uint32_t GetExecutionRestrictions()
{
    return s_ExecutionRestrictions.load();
}

uint32_t SetExecutionRestrictions(uint32_t restrictions)
{
    return s_ExecutionRestrictions.exchange(restrictions);
}

bool IsWorldPlaying()
{
    return s_IsWorldPlaying;
}

void SetIsWorldPlaying(bool playing)
{
    s_IsWorldPlaying = playing;
}

// The registry's start-up and shutdown step (type manager, id map, per-type sets).
static RuntimeInitializeAndCleanupHandle s_ObjectRegistryStep([](void*) { Object::StaticInitialize(); },
                                                              [](void*) { Object::StaticDestroy(); }, 0);
