#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <algorithm>
#include <unordered_set>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

namespace
{
TransformHierarchyChangeDispatch* s_Dispatch = nullptr;

void InitDispatch(void*)
{
    CreateTransformHierarchyChangeDispatch();
}
void CleanupDispatch(void*)
{
    DestroyTransformHierarchyChangeDispatch();
}
RuntimeInitializeAndCleanupHandle s_DispatchInit(&InitDispatch, &CleanupDispatch, -2);
} // namespace

TransformHierarchyChangeDispatch* GetTransformHierarchyChangeDispatch()
{
    return s_Dispatch;
}

TransformHierarchyChangeDispatch& TransformHierarchyChangeDispatchRef()
{
    return *s_Dispatch;
}

void CreateTransformHierarchyChangeDispatch()
{
    if (s_Dispatch == nullptr)
        s_Dispatch = QUELT_NEW(TransformHierarchyChangeDispatch, kMemDefault)();
}

void DestroyTransformHierarchyChangeDispatch()
{
    if (s_Dispatch != nullptr)
    {
        s_Dispatch->~TransformHierarchyChangeDispatch();
        FreeWithLabel(s_Dispatch, kMemDefault);
        s_Dispatch = nullptr;
    }
}

int TransformHierarchyChangeDispatch::RegisterSystem(const char* name, uint32_t kinds, TransformHierarchyChangeCallback callback)
{
    for (int i = 0; i < kMaxSystems; ++i)
    {
        if (m_Systems[i].kinds != 0)
            continue;
        m_Systems[i].kinds = kinds;
        m_Systems[i].callback = callback;
        m_Systems[i].name.assign(name ? name : "");
        registeredSystems |= 1u << i;
        return i;
    }
    ErrorString("TransformHierarchyChangeDispatch only supports up to 31 systems");
    return -1;
}

int TransformHierarchyChangeDispatch::RegisterSystemForType(const char* name, const Type* type, uint32_t kinds,
                                                            TransformHierarchyChangeCallback callback)
{
    const int i = RegisterSystem(name, kinds, callback);
    if (i < 0 || type == nullptr)
        return i;
    const uint32_t mask = 1u << i;
    typeFilteredSystems |= mask;
    const RuntimeTypeArray& types = GetRuntimeTypes();
    for (uint32_t t = 0; t < types.count; ++t)
    {
        const Type* record = types.types[t];
        if (record != nullptr && !record->isAbstract && record->IsDerivedFrom(type))
            m_TypeMap[record->runtimeTypeIndex] |= mask;
    }
    return i;
}

void TransformHierarchyChangeDispatch::UnregisterSystem(int& handle)
{
    if (handle < 0)
        return;
    const uint32_t mask = 1u << handle;
    registeredSystems &= ~mask;
    m_Systems[handle].kinds = 0;
    m_Systems[handle].callback = nullptr;
    m_Systems[handle].name.assign("");
    for (auto& e : m_TypeMap)
        e.second &= ~mask;
    typeFilteredSystems &= ~mask;
    handle = -1;
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformAccess a, int system, bool interested)
{
    if (system < 0 || a.hierarchy == nullptr)
        return;
    if (interested)
        a.hierarchy->hierarchyInterestMask[a.index] |= 1u << system;
    else
        a.hierarchy->hierarchyInterestMask[a.index] &= ~(1u << system);
}

bool TransformHierarchyChangeDispatch::IsSystemInterested(TransformAccess a, int system) const
{
    if (system < 0 || a.hierarchy == nullptr)
        return false;
    return (a.hierarchy->hierarchyInterestMask[a.index] >> system) & 1u;
}

uint32_t TransformHierarchyChangeDispatch::GetTypeMask(uint32_t typeIndex) const
{
    auto it = m_TypeMap.find(typeIndex);
    return it == m_TypeMap.end() ? 0 : it->second;
}

void TransformHierarchyChangeDispatch::OnDidAddComponent(TransformAccess a, uint32_t typeIndex)
{
    if (a.hierarchy != nullptr)
        a.hierarchy->hierarchyInterestMask[a.index] |= GetTypeMask(typeIndex);
}

void TransformHierarchyChangeDispatch::OnDidRemoveComponent(TransformAccess a, uint32_t typeIndex, const Transform& t)
{
    if (a.hierarchy != nullptr && m_TypeMap.find(typeIndex) != m_TypeMap.end())
        RecomputeInterest(a, t);
}

void TransformHierarchyChangeDispatch::RecomputeInterest(TransformAccess a, const Transform& t)
{
    if (a.hierarchy == nullptr)
        return;
    uint32_t m = a.hierarchy->hierarchyInterestMask[a.index] & ~typeFilteredSystems;
    m |= GetTypeMask(t.GetRuntimeTypeIndex());
    if (GameObject* go = t.GetGameObjectPtr())
    {
        const Type* transformType = Transform::GetTypeStatic();
        for (size_t i = 0; i < go->GetComponentCount(); ++i)
        {
            const uint32_t ti = go->GetComponentTypeIndexAtIndex(i);
            if (!Type::IsDerivedFrom(ti, transformType))
                m |= GetTypeMask(ti);
        }
    }
    a.hierarchy->hierarchyInterestMask[a.index] = m;
}

void TransformHierarchyChangeDispatch::NotifySingle(TransformAccess a, uint32_t kinds)
{
    Notify(a, kinds, kWalkSingle);
}

void TransformHierarchyChangeDispatch::NotifyAncestors(TransformAccess a, uint32_t kinds)
{
    Notify(a, kinds, kWalkAncestors);
}

void TransformHierarchyChangeDispatch::NotifySubtree(TransformAccess a, uint32_t kinds)
{
    Notify(a, kinds, kWalkSubtree);
}

void TransformHierarchyChangeDispatch::Notify(TransformAccess a, uint32_t kinds, Walk walk)
{
    if (a.hierarchy == nullptr)
        return;
    TransformHierarchy& h = *a.hierarchy;
    size_t walkLength = 1;
    if (walk == kWalkSubtree)
        walkLength = size_t(h.subtreeSize[a.index]);
    else if (walk == kWalkAncestors)
    {
        walkLength = 0;
        for (int32_t i = int32_t(a.index); i != -1; i = h.parentIndex[i])
            ++walkLength;
    }
    TransformHierarchyChangeRecord stackRecords[kStackRecords];
    TransformHierarchyChangeRecord* records = stackRecords;
    if (walkLength > size_t(kStackRecords))
        records = static_cast<TransformHierarchyChangeRecord*>(MallocWithLabel(
            sizeof(TransformHierarchyChangeRecord) * walkLength, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));

    for (int s = 0; s < kMaxSystems; ++s)
    {
        const System& system = m_Systems[s];
        if ((system.kinds & kinds) == 0 || system.callback == nullptr)
            continue;
        const uint32_t bit = 1u << s;
        size_t n = 0;
        if (walk == kWalkSingle)
        {
            if (h.hierarchyInterestMask[a.index] & bit)
                records[n++] = TransformHierarchyChangeRecord{&h, a.index};
        }
        else if (walk == kWalkAncestors)
        {
            for (int32_t i = int32_t(a.index); i != -1; i = h.parentIndex[i])
                if (h.hierarchyInterestMask[i] & bit)
                    records[n++] = TransformHierarchyChangeRecord{&h, uint32_t(i)};
        }
        else
        {
            int32_t i = int32_t(a.index);
            for (size_t k = 0; k < walkLength && i != -1; ++k, i = h.nextInOrder[i])
                if (h.hierarchyInterestMask[i] & bit)
                    records[n++] = TransformHierarchyChangeRecord{&h, uint32_t(i)};
        }
        if (n != 0)
            system.callback(records, n);
    }
    if (records != stackRecords)
        FreeWithLabel(records, kMemTempAlloc);
}

// ---------------------------------------------------------------------------

int SplitIntoRuns(const TransformHierarchy* const* blocks, int n, int k, TransformAccessRun* runs)
{
    int start = 0;
    while (start < n && blocks[start] == nullptr)
        ++start;
    if (start >= n || k <= 0)
        return 0;
    const int per = (n + k - 1) / k;
    int count = 0;
    while (start < n)
    {
        int end = std::min(n, start + per);
        while (end < n && blocks[end] == blocks[end - 1])
            ++end;
        runs[count++] = TransformAccessRun{start, end - start, 0};
        start = end;
    }
    for (int i = 0; i < count; ++i)
        runs[i].runCount = count;
    return count;
}

// ---------------------------------------------------------------------------
// Transform-access array upkeep.

namespace
{
struct AccessArrayEntry
{
    TransformAccessArray* array;
    int32_t userIndex;
};

struct AccessArrayRegistry
{
    std::unordered_map<int32_t, std::vector<AccessArrayEntry>> entries;
    std::unordered_set<int32_t> clearedIDs;
    int changeHandle = -1;
    int destroyHandle = -1;
    int clearHandle = -1;
};

AccessArrayRegistry* s_Registry = nullptr;

AccessArrayRegistry& Registry()
{
    if (s_Registry == nullptr)
        s_Registry = QUELT_NEW(AccessArrayRegistry, kMemTransform)();
    return *s_Registry;
}

uint32_t AccessArrayBits()
{
    AccessArrayRegistry& r = Registry();
    uint32_t bits = 0;
    for (int h : {r.changeHandle, r.destroyHandle, r.clearHandle})
        if (h >= 0)
            bits |= 1u << h;
    return bits;
}

void OnAccessChange(const TransformHierarchyChangeRecord* records, size_t count)
{
    AccessArrayRegistry& r = Registry();
    for (size_t i = 0; i < count; ++i)
    {
        Transform* t = records[i].hierarchy->transformOf[records[i].index];
        auto it = r.entries.find(t->GetInstanceID());
        if (it == r.entries.end())
            continue;
        for (AccessArrayEntry& e : it->second)
            e.array->SetAccess(e.userIndex, TransformAccess{records[i].hierarchy, records[i].index});
    }
}

void ClearEntries(const TransformHierarchyChangeRecord* records, size_t count, bool destroy)
{
    AccessArrayRegistry& r = Registry();
    const uint32_t bits = AccessArrayBits();
    for (size_t i = 0; i < count; ++i)
    {
        Transform* t = records[i].hierarchy->transformOf[records[i].index];
        const int32_t id = t->GetInstanceID();
        auto it = r.entries.find(id);
        if (it == r.entries.end())
            continue;
        records[i].hierarchy->hierarchyInterestMask[records[i].index] &= ~bits;
        for (AccessArrayEntry& e : it->second)
            e.array->SetAccess(e.userIndex, TransformAccess());
        if (destroy)
            r.entries.erase(it);
        else
            r.clearedIDs.insert(id);
    }
}
} // namespace

void RegisterTransformAccessArraySystems()
{
    TransformHierarchyChangeDispatch* d = GetTransformHierarchyChangeDispatch();
    AccessArrayRegistry& r = Registry();
    if (d == nullptr || r.changeHandle >= 0)
        return;
    r.changeHandle = d->RegisterSystem("kTransformAccessArrayChangeHandle", kHierarchyChangeSlots, &OnAccessChange);
    r.destroyHandle = d->RegisterSystem("kTransformAccessArrayDestroyHandle", kHierarchyChangeDestroyed,
                                        [](const TransformHierarchyChangeRecord* rec, size_t n) { ClearEntries(rec, n, true); });
    r.clearHandle = d->RegisterSystem("kTransformAccessArrayClearHandle", kHierarchyChangeDismantled,
                                      [](const TransformHierarchyChangeRecord* rec, size_t n) { ClearEntries(rec, n, false); });
}

void UnregisterTransformAccessArraySystems()
{
    if (s_Registry == nullptr)
        return;
    if (TransformHierarchyChangeDispatch* d = GetTransformHierarchyChangeDispatch())
    {
        d->UnregisterSystem(s_Registry->changeHandle);
        d->UnregisterSystem(s_Registry->destroyHandle);
        d->UnregisterSystem(s_Registry->clearHandle);
    }
    s_Registry->~AccessArrayRegistry();
    FreeWithLabel(s_Registry, kMemTransform);
    s_Registry = nullptr;
}

bool IsTransformIDCleared(int32_t instanceID)
{
    return s_Registry != nullptr && s_Registry->clearedIDs.count(instanceID) != 0;
}

TransformAccessArray::TransformAccessArray(MemLabelIdentifier label)
    : m_Accesses(label), m_IndexTable(label), m_InstanceIDs(label)
{
}

TransformAccessArray::~TransformAccessArray()
{
    if (s_Registry == nullptr)
        return;
    for (int32_t id : m_InstanceIDs)
    {
        auto it = s_Registry->entries.find(id);
        if (it == s_Registry->entries.end())
            continue;
        auto& v = it->second;
        v.erase(std::remove_if(v.begin(), v.end(), [this](const AccessArrayEntry& e) { return e.array == this; }), v.end());
        if (v.empty())
            s_Registry->entries.erase(it);
    }
}

int TransformAccessArray::Add(Transform& transform)
{
    const int userIndex = int(m_IndexTable.size());
    m_IndexTable.push_back(int32_t(m_Accesses.size()));
    m_Accesses.push_back(CompleteFence(transform));
    m_InstanceIDs.push_back(transform.GetInstanceID());
    AccessArrayRegistry& r = Registry();
    r.entries[transform.GetInstanceID()].push_back(AccessArrayEntry{this, userIndex});
    if (TransformHierarchy* h = transform.GetHierarchyInternal())
        h->hierarchyInterestMask[transform.GetTransformAccessInternal().index] |= AccessArrayBits();
    m_Dirty = true;
    return userIndex;
}
