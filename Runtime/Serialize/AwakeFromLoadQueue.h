#pragma once
// Loaded objects finished by AwakeFromLoad in class order: 21 buckets
// (managers, game objects, transforms, textures, shaders, materials, ...,
// components, scripts last), awakened bucket by bucket.
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/dynamic_array.h"

enum
{
    kManagersQueue = 0,
    kGameObjectQueue = 1,
    kTransformQueue = 2,
    kTextureQueue = 3,
    kShaderQueue = 4,
    kMaterialQueue = 5,
    kDefaultQueue = 7,
    kColliderQueue = 13,
    kComponentQueue = 16,
    kScriptQueue = 20,
    kMaxQueues = 21,
    kNoAwakeBucket = 21,
};

// Per-type registrations (bucket, execution order); kNoAwakeBucket when none.
void SetAwakeBucket(const Type* type, int bucket, int executionOrder = 0);
int GetAwakeBucket(const Type* type);
int GetRegisteredExecutionOrder(const Type* type);
// The bucket the queue uses for an object of this type.
int GetAwakeQueueBucket(const Type* type);
// Registers the engine's explicit buckets for the types that are registered.
void RegisterAwakeFromLoadBuckets();

// Script behaviours report their script's execution order through this hook.
typedef bool (*ScriptExecutionOrderHook)(Object& object, int& order);
void SetAwakeQueueScriptExecutionOrderHook(ScriptExecutionOrderHook hook);

class AwakeFromLoadQueue
{
public:
    struct Item
    {
        Object* registerObjectPtr;
        int32_t objectPPtr;
        const Type* type;
    };

    explicit AwakeFromLoadQueue(MemLabelIdentifier label);
    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    void Reserve(size_t count);
    void Add(Object& object);
    void RegisterObjectInstanceIDs();
    void PersistentManagerAwakeFromLoad();
    void AwakeFromLoad(AwakeFromLoadMode mode);
    void Clear();
    void EnsureTransformHierarchies(void (*buildHierarchy)(Object& rootTransform));
    static void InvokeAwakeFromLoad(Object& object, AwakeFromLoadMode mode);

    size_t GetItemCount(int bucket) const { return m_ItemArrays[bucket].size(); }
    const Item& GetItem(int bucket, size_t i) const { return m_ItemArrays[bucket][i]; }
    bool IsEmpty() const;

private:
    dynamic_array<Item> m_ItemArrays[kMaxQueues];
};
