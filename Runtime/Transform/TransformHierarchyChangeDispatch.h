#pragma once
// TransformHierarchyChangeDispatch: structural changes of transform trees
// (slots moved, children changed, parent changed, transforms destroyed or
// replaced, blocks dismantled) reported at once through callbacks. Each
// registered system (at most 31) owns one bit of every transform's
// hierarchyInterestMask.
#include <cstdint>

#include <unordered_map>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array.h"

struct Type;
class Transform;

enum TransformHierarchyChangeKind : uint32_t
{
    kHierarchyChangeSlots = 1,            // block or slot changed
    kHierarchyChangeChildren = 2,         // children of the transform (or of a descendant) changed
    kHierarchyChangeParent = 4,           // reparented subtree
    kHierarchyChangeDestroyed = 8,
    kHierarchyChangeReplaced = 16,        // component replaced by another transform component
    kHierarchyChangeDismantled = 32,
};

struct TransformHierarchyChangeRecord
{
    TransformHierarchy* hierarchy;
    uint32_t index;
};
static_assert(sizeof(TransformHierarchyChangeRecord) == 16, "16-byte records");

typedef void (*TransformHierarchyChangeCallback)(const TransformHierarchyChangeRecord* records, size_t count);

class TransformHierarchyChangeDispatch
{
public:
    enum { kMaxSystems = 31, kStackRecords = 124 };

    TransformHierarchyChangeDispatch() = default;
    TransformHierarchyChangeDispatch(const TransformHierarchyChangeDispatch&) = delete;
    TransformHierarchyChangeDispatch& operator=(const TransformHierarchyChangeDispatch&) = delete;

    int RegisterSystem(const char* name, uint32_t kinds, TransformHierarchyChangeCallback callback);
    int RegisterSystemForType(const char* name, const Type* type, uint32_t kinds, TransformHierarchyChangeCallback callback);
    void UnregisterSystem(int& handle);
    const char* GetSystemName(int i) const { return m_Systems[i].name.c_str(); }

    void SetSystemInterested(TransformAccess access, int system, bool interested);
    bool IsSystemInterested(TransformAccess access, int system) const;
    void OnDidAddComponent(TransformAccess access, uint32_t componentTypeIndex);
    void OnDidRemoveComponent(TransformAccess access, uint32_t componentTypeIndex, const Transform& transform);
    void RecomputeInterest(TransformAccess access, const Transform& transform);
    uint32_t GetTypeMask(uint32_t typeIndex) const;
    uint32_t GetTypeFilteredSystems() const { return typeFilteredSystems; }

    void NotifySingle(TransformAccess access, uint32_t kinds);
    void NotifyAncestors(TransformAccess access, uint32_t kinds);
    void NotifySubtree(TransformAccess access, uint32_t kinds);

private:
    struct System
    {
        uint32_t kinds = 0;
        TransformHierarchyChangeCallback callback = nullptr;
        core::string name;
    };
    enum Walk { kWalkSingle, kWalkAncestors, kWalkSubtree };
    void Notify(TransformAccess access, uint32_t kinds, Walk walk);

    uint32_t registeredSystems = 0;
    System m_Systems[kMaxSystems];
    uint32_t typeFilteredSystems = 0;
    std::unordered_map<uint32_t, uint32_t> m_TypeMap;
};

TransformHierarchyChangeDispatch* GetTransformHierarchyChangeDispatch();
TransformHierarchyChangeDispatch& TransformHierarchyChangeDispatchRef();
void CreateTransformHierarchyChangeDispatch();
void DestroyTransformHierarchyChangeDispatch();

// Splits n block pointers (of sorted accesses) into about k runs so that one
// block never spans two runs; leading nulls are skipped. Writes (start,
// length) pairs and answers the run count.
struct TransformAccessRun
{
    int32_t start;
    int32_t length;
    int32_t runCount;
};
int SplitIntoRuns(const TransformHierarchy* const* blocks, int n, int k, TransformAccessRun* runs);

// Job-side arrays of transform accesses kept current by three hierarchy
// systems ("kTransformAccessArrayChangeHandle" 1, "...DestroyHandle" 8,
// "...ClearHandle" 32).
class TransformAccessArray
{
public:
    explicit TransformAccessArray(MemLabelIdentifier label = kMemTransform);
    ~TransformAccessArray();
    TransformAccessArray(const TransformAccessArray&) = delete;
    TransformAccessArray& operator=(const TransformAccessArray&) = delete;

    // Adds a transform at the next user index.
    int Add(Transform& transform);
    size_t Size() const { return m_Accesses.size(); }
    TransformAccess Get(size_t userIndex) const { return m_Accesses[m_IndexTable[userIndex]]; }
    bool IsDirty() const { return m_Dirty; }
    void ClearDirty() { m_Dirty = false; }

    // Upkeep from the hierarchy callbacks.
    void SetAccess(int userIndex, TransformAccess access)
    {
        m_Accesses[m_IndexTable[userIndex]] = access;
        m_Dirty = true;
    }

private:
    dynamic_array<TransformAccess> m_Accesses;
    dynamic_array<int32_t> m_IndexTable;
    dynamic_array<int32_t> m_InstanceIDs;
    bool m_Dirty = false;
};

void RegisterTransformAccessArraySystems();
void UnregisterTransformAccessArraySystems();
bool IsTransformIDCleared(int32_t instanceID);
