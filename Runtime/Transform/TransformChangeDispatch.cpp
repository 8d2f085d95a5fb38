#include "Runtime/Transform/TransformChangeDispatch.h"

#include <atomic>
#include <cstdio>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

namespace
{
TransformChangeDispatch* s_Dispatch = nullptr;

void InitDispatch(void*)
{
    CreateTransformChangeDispatch();
}
void CleanupDispatch(void*)
{
    DestroyTransformChangeDispatch();
}
RuntimeInitializeAndCleanupHandle s_DispatchInit(&InitDispatch, &CleanupDispatch, -2);
} // namespace

int gHasChangedDeprecatedSystem = -1;

TransformChangeDispatch* GetTransformChangeDispatch()
{
    return s_Dispatch;
}

TransformChangeDispatch& TransformChangeDispatchRef()
{
    return *s_Dispatch;
}

void CreateTransformChangeDispatch()
{
    if (s_Dispatch == nullptr)
        s_Dispatch = QUELT_NEW(TransformChangeDispatch, kMemDefault)();
}

void DestroyTransformChangeDispatch()
{
    if (s_Dispatch != nullptr)
    {
        s_Dispatch->~TransformChangeDispatch();
        FreeWithLabel(s_Dispatch, kMemDefault);
        s_Dispatch = nullptr;
    }
}

TransformChangeDispatch::TransformChangeDispatch() : pendingBlocks(kMemDynamicArray)
{
    for (int i = 0; i < kMaxSystems; ++i)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "(unknown %d)", i);
        m_Names[i].assign(buffer);
    }
}

TransformChangeDispatch::~TransformChangeDispatch()
{
    for (TransformHierarchy* h : pendingBlocks)
        h->dispatchSlot = -1;
}

int TransformChangeDispatch::RegisterSystem(const char* name, uint32_t kinds)
{
    if (registeredSystems == ~uint64_t(0))
    {
        ErrorStringMsg("Only up to %d systems are supported in TransformChangeDispatch", int(kMaxSystems));
        return -1;
    }
    const int bit = __builtin_ctzll(~registeredSystems);
    const uint64_t mask = uint64_t(1) << bit;
    m_Names[bit].assign(name ? name : "");
    registeredSystems |= mask;
    for (int k = 0; k < kTransformChangeKindCount; ++k)
        if (kinds & (1u << k))
            kindSystems[k] |= mask;
    return bit;
}

int TransformChangeDispatch::RegisterSystemForType(const char* name, const Type* type, uint32_t kinds)
{
    const int bit = RegisterSystem(name, kinds);
    if (bit < 0 || type == nullptr)
        return bit;
    const uint64_t mask = uint64_t(1) << bit;
    typeFilteredSystems |= mask;
    const RuntimeTypeArray& types = GetRuntimeTypes();
    for (uint32_t i = 0; i < types.count; ++i)
    {
        const Type* t = types.types[i];
        if (t != nullptr && !t->isAbstract && t->IsDerivedFrom(type))
            m_TypeMap[t->runtimeTypeIndex] |= mask;
    }
    return bit;
}

void TransformChangeDispatch::UnregisterSystem(int& handle)
{
    if (handle < 0)
        return;
    const uint64_t mask = uint64_t(1) << handle;
    core::string old("(old ");
    old.append(m_Names[handle]);
    old.append(")");
    m_Names[handle] = old;
    registeredSystems &= ~mask;
    systemsWithChanges &= ~mask;
    for (auto& e : m_TypeMap)
        e.second &= ~mask;
    typeFilteredSystems &= ~mask;
    for (uint64_t& k : kindSystems)
        k &= ~mask;
    if (m_HasChangedSystem == mask)
        m_HasChangedSystem = 0;
    handle = -1;
}

uint64_t TransformChangeDispatch::GetSystemsForKinds(uint32_t kinds) const
{
    uint64_t m = 0;
    for (int k = 0; k < kTransformChangeKindCount; ++k)
        if (kinds & (1u << k))
            m |= kindSystems[k];
    return m;
}

void TransformChangeDispatch::AddHierarchy(TransformHierarchy* h)
{
    systemsWithChanges |= h->anyChanged;
    if (h->dispatchSlot == -1 && (h->anyChanged & ~m_HasChangedSystem) != 0)
    {
        h->dispatchSlot = int32_t(pendingBlocks.size());
        pendingBlocks.push_back(h);
    }
}

void TransformChangeDispatch::RemoveHierarchy(TransformHierarchy* h)
{
    if (h->dispatchSlot >= 0)
    {
        const size_t slot = size_t(h->dispatchSlot);
        TransformHierarchy* last = pendingBlocks.back();
        pendingBlocks[slot] = last;
        last->dispatchSlot = int32_t(slot);
        pendingBlocks.pop_back();
    }
    h->dispatchSlot = -1;
}

void TransformChangeDispatch::CopyKindSystems(TransformHierarchy* h) const
{
    h->selfChangeSystems = kindSystems[kTransformChangeSelf];
    h->positionSystems = kindSystems[kTransformChangePosition];
    h->rotationSystems = kindSystems[kTransformChangeRotation];
    h->scaleSystems = kindSystems[kTransformChangeScale];
}

void TransformChangeDispatch::SetSystemInterested(TransformAccess a, int system, bool interested)
{
    if (system < 0 || a.hierarchy == nullptr)
        return;
    CopyKindSystems(a.hierarchy);
    const uint64_t mask = uint64_t(1) << system;
    if (interested)
    {
        a.hierarchy->interestMask[a.index] |= mask;
        a.hierarchy->anyInterest |= mask;
    }
    else
    {
        a.hierarchy->interestMask[a.index] &= ~mask;
        a.hierarchy->changedMask[a.index] &= ~mask;
    }
}

bool TransformChangeDispatch::IsSystemInterested(TransformAccess a, int system) const
{
    if (system < 0 || a.hierarchy == nullptr)
        return false;
    return (a.hierarchy->interestMask[a.index] >> system) & 1u;
}

uint64_t TransformChangeDispatch::GetTypeMask(uint32_t typeIndex) const
{
    auto it = m_TypeMap.find(typeIndex);
    return it == m_TypeMap.end() ? 0 : it->second;
}

void TransformChangeDispatch::OnDidAddComponent(TransformAccess a, uint32_t typeIndex)
{
    if (a.hierarchy == nullptr)
        return;
    const uint64_t m = GetTypeMask(typeIndex);
    a.hierarchy->interestMask[a.index] |= m;
    a.hierarchy->anyInterest |= m;
}

void TransformChangeDispatch::OnDidRemoveComponent(TransformAccess a, uint32_t typeIndex, const Transform& t)
{
    if (a.hierarchy != nullptr && m_TypeMap.find(typeIndex) != m_TypeMap.end())
        RecomputeInterest(a, t);
}

void TransformChangeDispatch::RecomputeInterest(TransformAccess a, const Transform& t)
{
    if (a.hierarchy == nullptr)
        return;
    TransformHierarchy& h = *a.hierarchy;
    uint64_t m = h.interestMask[a.index] & ~typeFilteredSystems;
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
    h.interestMask[a.index] = m;
    h.changedMask[a.index] &= m;
    h.anyInterest |= m;
}

size_t TransformChangeDispatch::CountChanged(uint64_t mask)
{
    if ((mask & systemsWithChanges) == 0 || pendingBlocks.empty())
        return 0;
    size_t n = 0;
    for (TransformHierarchy* h : pendingBlocks)
    {
        if ((h->anyInterest & mask) == 0)
            continue;
        CompleteHierarchyFence(h);
        if (h->anyChanged & mask)
            n += h->GetTransformCount();
    }
    return n;
}

// ---------------------------------------------------------------------------
// Collection.

namespace
{
struct CollectShared
{
    uint64_t mask;
    uint64_t hasChangedSystem;
    TransformChangeSink sink;
    void* userData;
    TransformHierarchy** blocks;
    JobRange ranges[kMaxJobRanges];
    uint32_t kept[kMaxJobRanges];
};

struct CollectJob
{
    CollectShared* shared;
    int index;
};

void CollectRange(CollectShared& sh, int job)
{
    const JobRange& r = sh.ranges[job];
    TransformAccess records[TransformChangeDispatch::kReportBatch];
    uint64_t masks[TransformChangeDispatch::kReportBatch];
    int pending = 0;
    uint32_t kept = 0;
    for (uint64_t b = r.start; b < r.start + r.count; ++b)
    {
        TransformHierarchy* h = sh.blocks[b];
        uint64_t d = h->anyChanged & ~sh.hasChangedSystem;
        if (d & sh.mask)
        {
            const int32_t n = h->subtreeSize[0];
            int32_t i = 0;
            for (int32_t k = 0; k < n && i != -1; ++k, i = h->nextInOrder[i])
            {
                const uint64_t bits = h->changedMask[i] & sh.mask;
                if (bits == 0)
                    continue;
                h->changedMask[i] &= ~bits;
                records[pending] = TransformAccess{h, uint32_t(i)};
                masks[pending] = bits;
                if (++pending == TransformChangeDispatch::kReportBatch)
                {
                    sh.sink(sh.userData, job, records, masks, pending);
                    pending = 0;
                }
            }
            d &= ~sh.mask;
            h->anyChanged = d;
        }
        if (d != 0)
        {
            sh.blocks[r.start + kept++] = h;
            h->dispatchSlot = -2;
        }
        else
            h->dispatchSlot = -1;
    }
    if (pending)
        sh.sink(sh.userData, job, records, masks, pending);
    sh.kept[job] = kept;
}

void CollectJobFunc(void* userData)
{
    CollectJob* j = static_cast<CollectJob*>(userData);
    CollectRange(*j->shared, j->index);
}
} // namespace

void TransformChangeDispatch::Collect(uint64_t mask, TransformChangeSink sink, void* userData)
{
    if ((mask & systemsWithChanges) == 0 || pendingBlocks.empty())
        return;
    CollectShared* sh = static_cast<CollectShared*>(
        MallocWithLabel(sizeof(CollectShared), 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    new (sh) CollectShared();
    sh->mask = mask;
    sh->hasChangedSystem = m_HasChangedSystem;
    sh->sink = sink;
    sh->userData = userData;
    sh->blocks = pendingBlocks.data();
    const int blockCount = int(pendingBlocks.size());
    const bool parallel = JobQueueExists() && size_t(blockCount) >= m_ParallelThreshold;
    int rangeCount;
    if (parallel)
        rangeCount = ComputeJobRanges(sh->ranges, blockCount, 1);
    else
    {
        rangeCount = 1;
        sh->ranges[0] = JobRange{0, uint64_t(blockCount), 1};
    }

    if (parallel)
    {
        ++m_ParallelCollections;
        CollectJob* jobs = static_cast<CollectJob*>(
            MallocWithLabel(sizeof(CollectJob) * rangeCount, 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__));
        // The gathered fences stay on the stack while they take under 2,000 bytes.
        enum { kStackFences = 1999 / sizeof(JobFence) };
        JobFence stackFences[kStackFences];
        JobFence* fences = size_t(blockCount) <= size_t(kStackFences)
                               ? stackFences
                               : static_cast<JobFence*>(MallocWithLabel(sizeof(JobFence) * size_t(blockCount), 16,
                                                                        kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
        JobFence* done = static_cast<JobFence*>(
            MallocWithLabel(sizeof(JobFence) * rangeCount, 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__));
        JobBatch batch;
        for (int r = 0; r < rangeCount; ++r)
        {
            int n = 0;
            for (uint64_t b = sh->ranges[r].start; b < sh->ranges[r].start + sh->ranges[r].count; ++b)
            {
                TransformHierarchy* h = sh->blocks[b];
                if (!h->fence.IsEmpty() && (n == 0 || !(fences[n - 1] == h->fence)))
                    fences[n++] = h->fence;
                h->fence.Clear();
            }
            JobFence dependency;
            JobBatch::CombineDependencies(dependency, batch, fences, n, kMemTempJobAlloc);
            jobs[r] = CollectJob{sh, r};
            new (&done[r]) JobFence();
            batch.ScheduleJob(done[r], &CollectJobFunc, &jobs[r], dependency);
        }
        batch.Kick();
        systemsWithChanges &= ~mask;
        for (int r = 0; r < rangeCount; ++r)
            done[r].Complete();
        if (fences != stackFences)
            FreeWithLabel(fences, kMemTempAlloc);
        FreeWithLabel(done, kMemTempJobAlloc);
        FreeWithLabel(jobs, kMemTempJobAlloc);
    }
    else
    {
        for (int b = 0; b < blockCount; ++b)
            CompleteHierarchyFence(sh->blocks[b]);
        systemsWithChanges &= ~mask;
        CollectRange(*sh, 0);
    }

    // Compact: the kept blocks of later ranges fill the gaps.
    size_t total = 0;
    for (int r = 0; r < rangeCount; ++r)
        for (uint32_t k = 0; k < sh->kept[r]; ++k)
        {
            TransformHierarchy* h = pendingBlocks[sh->ranges[r].start + k];
            pendingBlocks[total] = h;
            h->dispatchSlot = int32_t(total);
            ++total;
        }
    pendingBlocks.resize_uninitialized(total);
    sh->~CollectShared();
    FreeWithLabel(sh, kMemTempJobAlloc);
}

namespace
{
struct AppendSink
{
    TransformAccess* out;
    uint64_t* masks;
    std::atomic<size_t> position{0};

    static void Sink(void* user, int, const TransformAccess* records, const uint64_t* bits, int count)
    {
        AppendSink* s = static_cast<AppendSink*>(user);
        const size_t at = s->position.fetch_add(size_t(count));
        for (int i = 0; i < count; ++i)
        {
            s->out[at + i] = records[i];
            if (s->masks)
                s->masks[at + i] = bits[i];
        }
    }
};
} // namespace

size_t TransformChangeDispatch::GetChangedTransforms(int system, dynamic_array<TransformAccess>& out)
{
    out.clear();
    if (system < 0)
        return 0;
    const uint64_t mask = uint64_t(1) << system;
    const size_t bound = CountChanged(mask);
    if (bound == 0)
        return 0;
    out.resize_uninitialized(bound);
    AppendSink sink;
    sink.out = out.data();
    sink.masks = nullptr;
    Collect(mask, &AppendSink::Sink, &sink);
    const size_t n = sink.position.load();
    out.resize_uninitialized(n);
    return n;
}

size_t TransformChangeDispatch::GetChangedTransformsWithMasks(uint64_t mask, dynamic_array<TransformAccess>& out,
                                                             dynamic_array<uint64_t>& masks)
{
    out.clear();
    const size_t bound = CountChanged(mask);
    if (bound == 0)
    {
        masks.clear();
        return 0;
    }
    out.resize_uninitialized(bound);
    masks.resize_uninitialized(bound);
    AppendSink sink;
    sink.out = out.data();
    sink.masks = masks.data();
    Collect(mask, &AppendSink::Sink, &sink);
    const size_t n = sink.position.load();
    out.resize_uninitialized(n);
    return n;
}

bool TransformChangeDispatch::AnyTransformChanged(uint64_t mask)
{
    std::atomic<uint32_t> batches{0};
    Collect(
        mask,
        [](void* user, int, const TransformAccess*, const uint64_t*, int) {
            static_cast<std::atomic<uint32_t>*>(user)->fetch_add(1);
        },
        &batches);
    return batches.load() != 0;
}
