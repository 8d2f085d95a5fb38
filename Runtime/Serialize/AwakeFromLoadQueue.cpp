#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"

namespace
{
struct BucketEntry
{
    int bucket;
    int order;
};
std::mutex s_BucketMutex;
std::unordered_map<const Type*, BucketEntry>& BucketTable()
{
    static auto* s_Table = new std::unordered_map<const Type*, BucketEntry>();
    return *s_Table;
}
ScriptExecutionOrderHook s_OrderHook = nullptr;

const Type* TypeNamed(const char* name)
{
    TypeManager* tm = TypeManager::GetPtr();
    return tm ? tm->FindTypeByName(name) : nullptr;
}

bool DerivesFrom(const Type* type, const char* baseName)
{
    const Type* base = TypeNamed(baseName);
    return base != nullptr && type->runtimeTypeIndex != kUndefinedRuntimeTypeIndex &&
           base->runtimeTypeIndex != kUndefinedRuntimeTypeIndex && type->IsDerivedFrom(base);
}

int ExecutionOrderOf(const AwakeFromLoadQueue::Item& item)
{
    Object* o = Object::FindLoadedObject(item.objectPPtr);
    int order = 0;
    if (o != nullptr && s_OrderHook != nullptr && s_OrderHook(*o, order))
        return order;
    return GetRegisteredExecutionOrder(item.type);
}
} // namespace

void SetAwakeBucket(const Type* type, int bucket, int executionOrder)
{
    std::lock_guard<std::mutex> lock(s_BucketMutex);
    BucketTable()[type] = BucketEntry{bucket, executionOrder};
}

int GetAwakeBucket(const Type* type)
{
    std::lock_guard<std::mutex> lock(s_BucketMutex);
    auto it = BucketTable().find(type);
    return it == BucketTable().end() ? kNoAwakeBucket : it->second.bucket;
}

int GetRegisteredExecutionOrder(const Type* type)
{
    std::lock_guard<std::mutex> lock(s_BucketMutex);
    auto it = BucketTable().find(type);
    return it == BucketTable().end() ? 0 : it->second.order;
}

void SetAwakeQueueScriptExecutionOrderHook(ScriptExecutionOrderHook hook)
{
    s_OrderHook = hook;
}

int GetAwakeQueueBucket(const Type* type)
{
    const int registered = GetAwakeBucket(type);
    if (registered != kNoAwakeBucket)
        return registered;
    if (DerivesFrom(type, "Transform"))
        return kTransformQueue;
    if (DerivesFrom(type, "MonoBehaviour") || DerivesFrom(type, "ScriptableObject"))
        return kScriptQueue;
    if (DerivesFrom(type, "Collider2D") || DerivesFrom(type, "Collider"))
        return kColliderQueue;
    if (type->IsDerivedFrom(Component::GetTypeStatic()))
        return kComponentQueue;
    if (type->IsDerivedFrom(GameManager::GetTypeStatic()))
        return kManagersQueue;
    if (DerivesFrom(type, "Texture"))
        return kTextureQueue;
    return kDefaultQueue;
}

void RegisterAwakeFromLoadBuckets()
{
    static const struct
    {
        const char* name;
        int bucket;
    } kBuckets[] = {
        {"Animator", 17}, {"GameObject", 1}, {"Material", 5},  {"Rigidbody", 11}, {"Shader", 4},
        {"Canvas", 8},    {"ParticleSystem", 15}, {"Rigidbody2D", 11},
        // Further engine classes with their own places in the order.
        {"Animation", 18}, {"Joint", 12}, {"Mesh", 9}, {"Joint2D", 14}, {"Sprite", 6}, {"RectTransform", 10},
        {"Effector2D", 14},
    };
    for (const auto& b : kBuckets)
        if (const Type* t = TypeNamed(b.name))
            SetAwakeBucket(t, b.bucket, 0);
    SetAwakeBucket(GameObject::GetTypeStatic(), kGameObjectQueue, 0);
}

// ---------------------------------------------------------------------------

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelIdentifier label)
{
    for (auto& a : m_ItemArrays)
        a.set_memory_label(label);
}

void AwakeFromLoadQueue::Reserve(size_t count)
{
    for (int i = 1; i < kMaxQueues; ++i)
        m_ItemArrays[i].reserve(count);
}

void AwakeFromLoadQueue::Add(Object& object)
{
    const Type* type = object.GetType();
    m_ItemArrays[GetAwakeQueueBucket(type)].push_back(Item{&object, object.GetInstanceID(), type});
}

bool AwakeFromLoadQueue::IsEmpty() const
{
    for (const auto& a : m_ItemArrays)
        if (a.size())
            return false;
    return true;
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    LockObjectCreation();
    for (auto& a : m_ItemArrays)
        for (auto& item : a)
            Object::SetTypeIndexAndRegisterNoLock(item.registerObjectPtr);
    UnlockObjectCreation();
}

void AwakeFromLoadQueue::InvokeAwakeFromLoad(Object& object, AwakeFromLoadMode mode)
{
    object.AwakeFromLoad(mode);
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad()
{
    for (int q = 0; q < kMaxQueues; ++q)
    {
        dynamic_array<Item>& items = m_ItemArrays[q];
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.objectPPtr < b.objectPPtr; });
        for (auto& item : items)
        {
            Object* o = Object::FindLoadedObject(item.objectPPtr);
            if (o != nullptr && o->Is(GameObject::GetTypeStatic()))
                static_cast<GameObject*>(o)->ResetActiveInHierarchyCache();
        }
        const uint32_t previous = q == kGameObjectQueue ? SetExecutionRestrictions(4) : 0;
        for (size_t i = 0; i < items.size(); ++i)
        {
            Object* o = Object::FindLoadedObject(items[i].objectPPtr);
            if (o != nullptr)
            {
                // Checked once everything it references has been read.
                o->CheckConsistency();
                InvokeAwakeFromLoad(*o, kDidLoadThreaded);
            }
        }
        if (q == kGameObjectQueue)
            SetExecutionRestrictions(previous);
    }
}

void AwakeFromLoadQueue::AwakeFromLoad(AwakeFromLoadMode mode)
{
    for (int q = 0; q < kMaxQueues; ++q)
    {
        dynamic_array<Item>& items = m_ItemArrays[q];
        if (q == kScriptQueue)
        {
            std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
                const int oa = ExecutionOrderOf(a), ob = ExecutionOrderOf(b);
                if (oa != ob)
                    return oa < ob;
                return a.objectPPtr > b.objectPPtr;
            });
        }
        for (size_t i = 0; i < items.size(); ++i)
        {
            Object* o = Object::FindLoadedObject(items[i].objectPPtr);
            if (o != nullptr)
                InvokeAwakeFromLoad(*o, mode);
        }
    }
}

void AwakeFromLoadQueue::Clear()
{
    for (auto& a : m_ItemArrays)
    {
        a.clear();
        a.shrink_to_fit();
    }
}

void AwakeFromLoadQueue::EnsureTransformHierarchies(void (*buildHierarchy)(Object& rootTransform))
{
    if (buildHierarchy == nullptr)
        return;
    for (auto& item : m_ItemArrays[kTransformQueue])
        if (Object* o = Object::FindLoadedObject(item.objectPPtr))
            buildHierarchy(*o);
}
