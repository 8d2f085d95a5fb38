#pragma once
// TransformChangeDispatch: engine systems (renderers, lights, physics bodies,
// the rectangle layout, the scripts' hasChanged flag...) learn which
// transforms changed since they last asked. Each registered system owns one
// bit (at most 64); each transform carries in its block an interest mask and
// a changed mask; setters set changed bits, a system collects and clears its
// bit over all listed blocks, in parallel jobs when the job system runs.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <unordered_map>

struct Type;
class Transform;

enum TransformChangeKind
{
    kTransformChangePosition = 0,
    kTransformChangeRotation = 1,
    kTransformChangeScale = 2,
    kTransformChangeRenderer = 3,
    kTransformChangeParent = 4,
    kTransformChangeSiblingOrder = 5,
    kTransformChangePhysicsAnimation = 6,
    kTransformChangeSelf = 7,
    kTransformChangeLight = 8,
    kTransformChangeKindCount = 9,
};

// Receives reported transforms in batches (at most 32) from collection jobs.
typedef void (*TransformChangeSink)(void* userData, int jobIndex, const TransformAccess* records, const uint64_t* masks,
                                    int count);

class TransformChangeDispatch
{
public:
    enum { kMaxSystems = 64, kReportBatch = 32 };

    TransformChangeDispatch();
    ~TransformChangeDispatch();
    TransformChangeDispatch(const TransformChangeDispatch&) = delete;
    TransformChangeDispatch& operator=(const TransformChangeDispatch&) = delete;

    int RegisterSystem(const char* name, uint32_t kinds);
    int RegisterSystemForType(const char* name, const Type* type, uint32_t kinds);
    void UnregisterSystem(int& handle);
    uint64_t GetSystemsForKinds(uint32_t kinds) const;
    const char* GetSystemName(int bit) const { return m_Names[bit].c_str(); }

    void AddHierarchy(TransformHierarchy* h);
    void RemoveHierarchy(TransformHierarchy* h);
    void CopyKindSystems(TransformHierarchy* h) const;

    void SetSystemInterested(TransformAccess access, int system, bool interested);
    bool IsSystemInterested(TransformAccess access, int system) const;
    void OnDidAddComponent(TransformAccess access, uint32_t componentTypeIndex);
    void OnDidRemoveComponent(TransformAccess access, uint32_t componentTypeIndex, const Transform& transform);
    void RecomputeInterest(TransformAccess access, const Transform& transform);
    // The interest a transform without a block starts with.
    uint64_t GetTypeMask(uint32_t typeIndex) const;
    uint64_t GetTypeFilteredSystems() const { return typeFilteredSystems; }
    uint64_t GetHasChangedSystem() const { return m_HasChangedSystem; }
    void SetHasChangedSystem(int bit) { m_HasChangedSystem = bit < 0 ? 0 : (uint64_t(1) << bit); }

    size_t CountChanged(uint64_t systemMask);
    size_t GetChangedTransforms(int system, dynamic_array<TransformAccess>& out);
    size_t GetChangedTransformsWithMasks(uint64_t systemMask, dynamic_array<TransformAccess>& out,
                                         dynamic_array<uint64_t>& masks);
    bool AnyTransformChanged(uint64_t systemMask);

    // Collects (and clears) the bits of `systemMask` over all listed blocks.
    void Collect(uint64_t systemMask, TransformChangeSink sink, void* userData);

    // Inspection.
    size_t GetPendingBlockCount() const { return pendingBlocks.size(); }
    TransformHierarchy* GetPendingBlock(size_t i) const { return pendingBlocks[i]; }
    uint64_t GetSystemsWithChanges() const { return systemsWithChanges; }
    uint64_t GetRegisteredSystems() const { return registeredSystems; }
    // Blocks from which collection runs in jobs (fewer run inline).
    void SetParallelThreshold(size_t blocks) { m_ParallelThreshold = blocks; }
    // Number of collections that ran in jobs (for tests and profiling).
    uint32_t GetParallelCollectionCount() const { return m_ParallelCollections; }

private:
    uint64_t systemsWithChanges = 0;
    dynamic_array<TransformHierarchy*> pendingBlocks;
    uint64_t kindSystems[kTransformChangeKindCount] = {};
    uint64_t registeredSystems = 0;
    core::string m_Names[kMaxSystems];
    uint64_t typeFilteredSystems = 0;
    std::unordered_map<uint32_t, uint64_t> m_TypeMap;
    uint64_t m_HasChangedSystem = 0;
    size_t m_ParallelThreshold = 16;
    uint32_t m_ParallelCollections = 0;
};

// The process-wide dispatch (created at runtime initialisation, order -2).
TransformChangeDispatch* GetTransformChangeDispatch();
TransformChangeDispatch& TransformChangeDispatchRef();
void CreateTransformChangeDispatch();
void DestroyTransformChangeDispatch();

// The scripts' hasChanged system ("gHasChangedDeprecatedSystem").
extern int gHasChangedDeprecatedSystem;
