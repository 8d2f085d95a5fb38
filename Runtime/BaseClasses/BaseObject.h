#pragma once
// Object: the base of every engine object (assets, game objects, components,
// managers), its instance ids, the instance-id map and the per-type object sets.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectScriptingHooks.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/BaseClasses/TypeManager.h"

struct EventEntry;
typedef void (*ObjectEventCallback)(void* userData, void* sender, int eventCode);

// The transfer kinds; the transfer machinery defines them.
class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;
class SafeBinaryRead;

enum AwakeFromLoadMode
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 1,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 2,
    kDidLoadThreaded = 3,
    kActivateAwakeFromLoad = 8,
};

// Events of the object event lists.
enum ObjectEventCode
{
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventWillDestroy = 2,
    kObjectEventAnimation = 3,
};

// Execution-restriction bits.
enum
{
    kDisallowImmediateDestruction = 1 << 0,
    kDisallowSendMessage = 1 << 2,
};

// Hide flags: value 4 marks an object that scene unloading leaves alone.
enum
{
    kDontUnloadUnusedAsset = 4,
};

class Object
{
public:
    explicit Object(MemLabelIdentifier label, ObjectCreationMode mode = kCreateObjectDefault);
    virtual ~Object();

    virtual void MainThreadCleanup() {}
    virtual void AwakeFromLoad(AwakeFromLoadMode) {}
    virtual void AwakeFromLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void SmartReset() {}
    virtual bool IsScriptComponent() const { return false; }
    virtual const Type* GetType() const { return &s_TypeRecord; }
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char*) {}
    virtual bool ShouldIgnoreInGarbageDependencyTracking() { return false; }
    virtual void SetHideFlags(uint32_t flags);
    virtual bool HasCustomDeleteBehaviour() const { return false; }
    virtual void SetCachedScriptingObject(void* wrapper);
    virtual bool IsScriptedObject() const { return false; }
    virtual void VirtualRedirectTransfer(BinaryWriteTransfer&) {}
    virtual void VirtualRedirectTransfer(BinaryReadTransfer&) {}
    virtual void VirtualRedirectTransfer(PPtrRemapTransfer&) {}
    virtual void VirtualRedirectTransfer(TypeTreeTransfer&) {}
    virtual void VirtualRedirectTransfer(SafeBinaryRead&) {}

    // Declares the serialized fields; Object declares none.
    template<class TransferFunction>
    void Transfer(TransferFunction&) {}

    static const Type* GetTypeStatic() { return &s_TypeRecord; }
    static Type s_TypeRecord;

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t id) { m_InstanceID = id; }
    MemLabelIdentifier GetMemoryLabel() const { return static_cast<MemLabelIdentifier>(m_Flags & 0xFFFu); }
    uint32_t GetHideFlags() const { return (m_Flags >> 13) & 0x7Fu; }
    bool IsPersistent() const { return (m_Flags >> 20) & 1u; }
    uint32_t GetRuntimeTypeIndex() const { return m_Flags >> 21; }
    bool Is(const Type* t) const { return Type::IsDerivedFrom(GetRuntimeTypeIndex(), t); }
    template<class T>
    bool Is() const { return Is(T::GetTypeStatic()); }
    const char* GetClassName() const { return GetType()->className; }

    EventEntry*& EventListHead() { return m_EventIndex; }
    ObjectWrapperHandle& GetScriptingHandle() { return m_MonoReference; }
    const ObjectWrapperHandle& GetScriptingHandle() const { return m_MonoReference; }
    // The wrapper object, or null when the object has none. A strong handle
    // keeps the wrapper's address, answered without leaving the caller.
    void* GetCachedScriptingObject() const
    {
        if (m_MonoReference.kind == 2 && m_MonoReference.handle != -1)
            return m_MonoReference.cachedWrapper;
        return ResolveCachedScriptingObject();
    }

    // Instance ids and registration.
    static int32_t AllocateInstanceID();
    static Object* AssignNewInstanceID(Object* obj);
    static Object* AssignNewInstanceIDNoLock(Object* obj);
    static void RegisterInstanceID(Object* obj);
    static void RegisterInstanceIDNoLock(Object* obj);
    static void SetTypeIndex(Object* obj);
    static void SetTypeIndexAndRegisterNoLock(Object* obj);

    static Object* Produce(const Type* requestedBase, const Type* type, int32_t instanceID, MemLabelIdentifier label,
                           ObjectCreationMode mode);
    template<class T>
    static T* Produce(MemLabelIdentifier label = kMemBaseObject, ObjectCreationMode mode = kCreateObjectDefault)
    {
        return static_cast<T*>(Produce(T::GetTypeStatic(), T::GetTypeStatic(), 0, label, mode));
    }

    static void Delete(Object* obj);
    static void DeleteNoLock(Object* obj);
    static void DeleteLocked(Object* obj);
    static void DestroyUnregistered(Object* obj);
    static void DestroyByInstanceID(int32_t instanceID, bool unpersist);

    static Object* IDToPointer(int32_t instanceID, bool locked = false);
    // The loaded object of an id, without asking the persistent manager.
    static Object* FindLoadedObject(int32_t instanceID);
    static Object* LoadObjectForReference(int32_t instanceID, bool threaded);
    // The object of a link being read from a file (see IPersistentManager::ProduceObjectForLink).
    static Object* ResolveLinkForRead(int32_t instanceID);
    static bool IsInstanceIDAvailable(int32_t instanceID);
    static void ClearLoadedInstanceIDs(int32_t* ids, size_t count);
    static void FindObjectsOfType(const Type* type, std::vector<Object*>& out, bool sorted = false);
    static void FindAllDerivedInstanceIDs(const Type* type, std::vector<int32_t>& out, bool sorted = false);
    static void SetIsPersistent(Object* obj, bool persistent);
    static bool IsDontUnloadFlagSet(const Object* obj) { return (obj->m_Flags >> 15) & 1u; }
    static size_t GetOffsetOfInstanceIdMember();

    // Counts deletions; code that calls out and must notice its own object's
    // deletion compares it before the expensive check.
    static uint32_t GetDeletionCount() { return s_DeletionCount.load(std::memory_order_relaxed); }

    // Number of objects in the instance-id map.
    static size_t GetLoadedObjectCount();

    // Object registry start-up and shutdown (type manager, id map, per-type sets).
    static void StaticInitialize();
    static void StaticDestroy();
    static bool IsRegistryInitialized();

    // Object event lists.
    static void AddEvent(Object* obj, ObjectEventCallback callback, void* userData);
    static void RemoveEvent(Object* obj, ObjectEventCallback callback, void* userData);
    static bool HasEvent(const Object* obj, ObjectEventCallback callback, void* userData);
    static void InvokeEvent(Object* obj, int eventCode);

protected:
    // Runs the destructor and frees the block with the object's label.
    static void DestroyAndFree(Object* obj);
    static void Unregister(Object* obj);

private:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static std::atomic<uint32_t> s_DeletionCount;

    void* ResolveCachedScriptingObject() const;

    int32_t m_InstanceID;
    uint32_t m_Flags;
    EventEntry* m_EventIndex;
    ObjectWrapperHandle m_MonoReference;
};

void LockObjectCreation();
void UnlockObjectCreation();
uint32_t GetExecutionRestrictions();
uint32_t SetExecutionRestrictions(uint32_t restrictions);
bool IsWorldPlaying();
void SetIsWorldPlaying(bool playing);

// Null for ids <= 0; else the persistent manager loads or finds the object.
Object* LoadObjectFromPersistentManager(int32_t instanceID);

// A reference to an object by instance id.
template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    PPtr(const T* o) : m_InstanceID(o ? o->GetInstanceID() : 0) {}
    static PPtr FromInstanceID(int32_t id)
    {
        PPtr p;
        p.m_InstanceID = id;
        return p;
    }

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t id) { m_InstanceID = id; }

    // 0 -> null; the loaded object; else the persistent manager's. An object
    // that is not of class T gives null.
    T* operator->() const { return Resolve(); }
    operator T*() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }
    bool IsNull() const { return Resolve() == nullptr; }

    bool operator==(const PPtr& o) const { return m_InstanceID == o.m_InstanceID; }
    bool operator!=(const PPtr& o) const { return m_InstanceID != o.m_InstanceID; }

    static const char* GetTypeString();

private:
    T* Resolve() const
    {
        Object* o = Object::IDToPointer(m_InstanceID, false);
        return (o != nullptr && o->Is(T::GetTypeStatic())) ? static_cast<T*>(o) : nullptr;
    }
    int32_t m_InstanceID;
};

// Runs a phase with execution restrictions and restores the previous word.
class ExecutionRestrictionScope
{
public:
    explicit ExecutionRestrictionScope(uint32_t bits) : m_Previous(SetExecutionRestrictions(GetExecutionRestrictions() | bits)) {}
    ~ExecutionRestrictionScope() { SetExecutionRestrictions(m_Previous); }

private:
    uint32_t m_Previous;
};
