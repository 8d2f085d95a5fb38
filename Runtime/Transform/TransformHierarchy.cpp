#include "Runtime/Transform/TransformHierarchy.h"

#include <cmath>
#include <cstring>

#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
size_t AlignUp(size_t v, size_t a)
{
    return (v + a - 1) & ~(a - 1);
}

// Carving of the single allocation: header, then arrays by falling alignment.
struct HierarchyLayout
{
    size_t trs, transformOf, changed, interest, parent, subtree, hierarchyInterest, next, prev, scale, total;

    explicit HierarchyLayout(uint32_t n)
    {
        size_t o = AlignUp(sizeof(TransformHierarchy), 16);
        trs = o;
        o += sizeof(TransformTRS) * n;
        transformOf = o = AlignUp(o, 8);
        o += sizeof(Transform*) * n;
        changed = o;
        o += sizeof(uint64_t) * n;
        interest = o;
        o += sizeof(uint64_t) * n;
        parent = o;
        o += sizeof(int32_t) * n;
        subtree = o;
        o += sizeof(int32_t) * n;
        hierarchyInterest = o;
        o += sizeof(uint32_t) * n;
        next = o;
        o += sizeof(int32_t) * n;
        prev = o;
        o += sizeof(int32_t) * n;
        scale = o;
        o += n;
        total = AlignUp(o, 16);
    }
};

void CopyEntry(TransformHierarchy& src, int32_t s, TransformHierarchy& dst, int32_t d, const SubtreeCopyMasks& masks)
{
    dst.localTRS[d] = src.localTRS[s];
    dst.scaleClass[d] = src.scaleClass[s];
    dst.subtreeSize[d] = src.subtreeSize[s];
    dst.transformOf[d] = src.transformOf[s];
    dst.parentIndex[d] = src.parentIndex[s];
    uint64_t interest, changed;
    uint32_t hierarchyInterest;
    if (masks.keepForm)
    {
        interest = src.interestMask[s];
        changed = interest & src.changedMask[s];
        hierarchyInterest = src.hierarchyInterestMask[s];
    }
    else
    {
        interest = src.interestMask[s] & masks.changeMask;
        changed = interest & (src.changedMask[s] | masks.extraChanged);
        hierarchyInterest = src.hierarchyInterestMask[s] & masks.hierarchyMask;
    }
    dst.interestMask[d] = interest;
    dst.changedMask[d] = changed;
    dst.hierarchyInterestMask[d] = hierarchyInterest;
    dst.anyInterest |= interest;
    dst.anyChanged |= changed;
}
} // namespace

TransformHierarchy* CreateHierarchy(uint32_t capacity, MemLabelIdentifier label)
{
    if (capacity == 0)
        capacity = 1;
    HierarchyLayout layout(capacity);
    uint8_t* mem = static_cast<uint8_t*>(MallocWithLabel(layout.total, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
    TransformHierarchy* h = new (mem) TransformHierarchy();
    h->capacity = capacity;
    h->freeHead = 0;
    h->dispatchSlot = -1;
    h->memLabel = label;
    h->anyChanged = 0;
    h->anyInterest = 0;
    h->selfChangeSystems = h->positionSystems = h->rotationSystems = h->scaleSystems = 0;
    h->localTRS = reinterpret_cast<TransformTRS*>(mem + layout.trs);
    h->transformOf = reinterpret_cast<Transform**>(mem + layout.transformOf);
    h->changedMask = reinterpret_cast<uint64_t*>(mem + layout.changed);
    h->interestMask = reinterpret_cast<uint64_t*>(mem + layout.interest);
    h->parentIndex = reinterpret_cast<int32_t*>(mem + layout.parent);
    h->subtreeSize = reinterpret_cast<int32_t*>(mem + layout.subtree);
    h->hierarchyInterestMask = reinterpret_cast<uint32_t*>(mem + layout.hierarchyInterest);
    h->nextInOrder = reinterpret_cast<int32_t*>(mem + layout.next);
    h->prevInOrder = reinterpret_cast<int32_t*>(mem + layout.prev);
    h->scaleClass = mem + layout.scale;
    for (uint32_t i = 0; i < capacity; ++i)
    {
        TransformTRS& trs = h->localTRS[i];
        std::memset(&trs, 0, sizeof trs);
        trs.q[3] = 1.0f;
        trs.s[0] = trs.s[1] = trs.s[2] = 1.0f;
        h->transformOf[i] = nullptr;
        h->changedMask[i] = 0;
        h->interestMask[i] = 0;
        h->parentIndex[i] = -1;
        h->subtreeSize[i] = 0;
        h->hierarchyInterestMask[i] = 0;
        h->nextInOrder[i] = i + 1 < capacity ? int32_t(i + 1) : -1;
        h->prevInOrder[i] = int32_t(i) - 1;
        h->scaleClass[i] = 0;
    }
    h->subtreeSize[0] = 0;
    if (TransformChangeDispatch* d = GetTransformChangeDispatch())
        d->CopyKindSystems(h);
    return h;
}

void DestroyHierarchy(TransformHierarchy* h)
{
    if (h == nullptr)
        return;
    CompleteHierarchyFence(h);
    if (TransformChangeDispatch* d = GetTransformChangeDispatch())
        d->RemoveHierarchy(h);
    const MemLabelIdentifier label = h->memLabel;
    h->~TransformHierarchy();
    FreeWithLabel(h, label);
}

TransformAccess CompleteFence(const Transform& transform)
{
    TransformAccess a = transform.GetTransformAccessInternal();
    CompleteHierarchyFence(a.hierarchy);
    return a;
}

TransformAccess GetTransformAccess(const Transform& transform)
{
    return transform.GetTransformAccessInternal();
}

// ---------------------------------------------------------------------------
// Chains.

void SplitFreeAfter(TransformHierarchy& h, int32_t last)
{
    const int32_t next = h.nextInOrder[last];
    h.freeHead = next;
    if (next != -1)
        h.prevInOrder[next] = -1;
    h.nextInOrder[last] = -1;
}

void LinkAfter(TransformHierarchy& h, int32_t after, int32_t first, int32_t last)
{
    const int32_t next = h.nextInOrder[after];
    h.nextInOrder[after] = first;
    h.prevInOrder[first] = after;
    h.nextInOrder[last] = next;
    if (next != -1)
        h.prevInOrder[next] = last;
}

void Unlink(TransformHierarchy& h, int32_t first, int32_t last)
{
    const int32_t prev = h.prevInOrder[first];
    const int32_t next = h.nextInOrder[last];
    if (prev != -1)
        h.nextInOrder[prev] = next;
    if (next != -1)
        h.prevInOrder[next] = prev;
    h.prevInOrder[first] = -1;
    h.nextInOrder[last] = -1;
}

void FreeChain(TransformHierarchy& h, int32_t first, int32_t last)
{
    // Walk the chain once to empty its slots.
    for (int32_t i = first;; i = h.nextInOrder[i])
    {
        h.transformOf[i] = nullptr;
        h.subtreeSize[i] = 0;
        h.parentIndex[i] = -1;
        h.changedMask[i] = 0;
        h.interestMask[i] = 0;
        h.hierarchyInterestMask[i] = 0;
        if (i == last)
            break;
    }
    h.prevInOrder[first] = -1;
    h.nextInOrder[last] = h.freeHead;
    if (h.freeHead != -1)
        h.prevInOrder[h.freeHead] = last;
    h.freeHead = first;
}

void AddToSubtreeSizes(TransformHierarchy& h, int32_t index, int32_t delta)
{
    for (int32_t i = index; i != -1; i = h.parentIndex[i])
        h.subtreeSize[i] += delta;
}

int32_t LastInSubtree(const Transform& transform)
{
    const Transform* t = &transform;
    while (t->GetChildrenCount() != 0)
        t = &t->GetChild(t->GetChildrenCount() - 1);
    return int32_t(t->GetTransformAccessInternal().index);
}

uint32_t CountSubtree(const Transform& transform)
{
    uint32_t n = 1;
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        n += CountSubtree(transform.GetChild(i));
    return n;
}

void FixUpSubtree(TransformHierarchy& h, int32_t index)
{
    const int32_t n = h.subtreeSize[index];
    int32_t i = index;
    for (int32_t k = 0; k < n && i != -1; ++k, i = h.nextInOrder[i])
    {
        Transform* owner = h.transformOf[i];
        owner->SetTransformAccessInternal(TransformAccess{&h, uint32_t(i)});
        if (i == 0)
            h.parentIndex[i] = -1;
        else
        {
            Transform* father = owner->GetParent();
            h.parentIndex[i] = father ? int32_t(father->GetTransformAccessInternal().index) : -1;
        }
    }
}

TransformChain CopySubtreeInto(TransformHierarchy& source, int32_t index, TransformHierarchy& target,
                               const SubtreeCopyMasks& masks)
{
    const int32_t n = source.subtreeSize[index];
    TransformChain chain{target.freeHead, target.freeHead};
    int32_t s = index;
    int32_t d = target.freeHead;
    for (int32_t k = 0; k < n; ++k)
    {
        CopyEntry(source, s, target, d, masks);
        chain.last = d;
        s = source.nextInOrder[s];
        d = target.nextInOrder[d];
    }
    SplitFreeAfter(target, chain.last);
    return chain;
}

TransformChain CopySubtreeToFresh(TransformHierarchy& source, int32_t index, TransformHierarchy& target,
                                  const SubtreeCopyMasks& masks)
{
    const int32_t n = source.subtreeSize[index];
    int32_t s = index;
    for (int32_t d = 0; d < n; ++d)
    {
        CopyEntry(source, s, target, d, masks);
        s = source.nextInOrder[s];
    }
    SplitFreeAfter(target, n - 1);
    return TransformChain{0, n - 1};
}

void EnsureCapacity(Transform& newParent, uint32_t extra)
{
    TransformHierarchy* h = newParent.GetHierarchyInternal();
    if (h == nullptr)
        return;
    const uint32_t needed = uint32_t(h->subtreeSize[0]) + extra;
    if (h->capacity < needed)
        SetCapacity(*h->transformOf[0], needed * 2);
}

void SetCapacity(Transform& transform, uint32_t capacity)
{
    TransformHierarchy* old = CompleteFence(transform).hierarchy;
    if (old == nullptr || old->capacity == capacity)
        return;
    const uint32_t count = old->GetTransformCount();
    if (capacity < count)
        capacity = count;
    Transform* root = old->transformOf[0];
    TransformHierarchy* h = CreateHierarchy(capacity, root->GetMemoryLabel());
    CopySubtreeToFresh(*old, 0, *h);
    FixUpSubtree(*h, 0);
    DestroyHierarchy(old);
    if (TransformChangeDispatch* d = GetTransformChangeDispatch())
        d->AddHierarchy(h);
    if (TransformHierarchyChangeDispatch* hd = GetTransformHierarchyChangeDispatch())
        hd->NotifySubtree(TransformAccess{h, 0}, kHierarchyChangeSlots);
}

// ---------------------------------------------------------------------------
// Building from the object tree and taking apart.

namespace
{
struct RebuildState
{
    TransformHierarchy* h;
    int32_t nextSlot;
};

int32_t AssignSlots(RebuildState& st, Transform& t, int32_t parentSlot)
{
    TransformHierarchy& h = *st.h;
    const int32_t slot = st.nextSlot++;
    h.transformOf[slot] = &t;
    h.parentIndex[slot] = parentSlot;
    const TransformAccess old = t.GetTransformAccessInternal();
    bool recompute = false;
    if (old.hierarchy != nullptr)
    {
        TransformHierarchy& o = *old.hierarchy;
        h.localTRS[slot] = o.localTRS[old.index];
        h.scaleClass[slot] = o.scaleClass[old.index];
        h.changedMask[slot] = o.changedMask[old.index];
        h.interestMask[slot] = o.interestMask[old.index];
        h.hierarchyInterestMask[slot] = o.hierarchyInterestMask[old.index];
    }
    else
    {
        h.localTRS[slot].SetPosition(t.GetSerializedLocalPosition());
        h.localTRS[slot].SetRotation(t.GetSerializedLocalRotation());
        h.localTRS[slot].SetScale(t.GetSerializedLocalScale());
        h.scaleClass[slot] = ComputeScaleClass(t.GetSerializedLocalScale());
        uint64_t hasChanged = 0;
        if (TransformChangeDispatch* d = GetTransformChangeDispatch())
            hasChanged = d->GetHasChangedSystem();
        h.changedMask[slot] = hasChanged;
        h.interestMask[slot] = hasChanged;
        h.hierarchyInterestMask[slot] = 0;
        recompute = true;
    }
    h.anyChanged |= h.changedMask[slot];
    h.anyInterest |= h.interestMask[slot];
    t.SetTransformAccessInternal(TransformAccess{&h, uint32_t(slot)});
    if (recompute)
    {
        if (TransformChangeDispatch* d = GetTransformChangeDispatch())
            d->RecomputeInterest(TransformAccess{&h, uint32_t(slot)}, t);
        if (TransformHierarchyChangeDispatch* hd = GetTransformHierarchyChangeDispatch())
            hd->RecomputeInterest(TransformAccess{&h, uint32_t(slot)}, t);
    }
    int32_t size = 1;
    for (size_t i = 0; i < t.GetChildrenCount(); ++i)
        size += AssignSlots(st, t.GetChild(i), slot);
    h.subtreeSize[slot] = size;
    return size;
}
} // namespace

void RebuildHierarchy(Transform& transform)
{
    Transform* root = &transform;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    // Collect every old block of the tree (a child may still hold one of its own).
    dynamic_array<TransformHierarchy*> oldBlocks(kMemTempAlloc);
    struct Collect
    {
        static void Run(Transform& t, dynamic_array<TransformHierarchy*>& out)
        {
            if (TransformHierarchy* h = t.GetHierarchyInternal())
            {
                CompleteHierarchyFence(h);
                bool seen = false;
                for (TransformHierarchy* b : out)
                    seen |= b == h;
                if (!seen)
                    out.push_back(h);
            }
            for (size_t i = 0; i < t.GetChildrenCount(); ++i)
                Run(t.GetChild(i), out);
        }
    };
    Collect::Run(*root, oldBlocks);

    const uint32_t count = CountSubtree(*root);
    TransformHierarchy* h = CreateHierarchy(count, root->GetMemoryLabel());
    SplitFreeAfter(*h, int32_t(count) - 1);
    RebuildState st{h, 0};
    AssignSlots(st, *root, -1);
    // Transforms outside the new tree that still point into an old block lose it.
    for (TransformHierarchy* old : oldBlocks)
    {
        for (uint32_t i = 0; i < old->capacity; ++i)
        {
            Transform* owner = old->transformOf[i];
            if (owner != nullptr && owner->GetHierarchyInternal() == old)
                owner->SetTransformAccessInternal(TransformAccess());
        }
        DestroyHierarchy(old);
    }
    if (TransformChangeDispatch* d = GetTransformChangeDispatch())
        d->AddHierarchy(h);
    if (TransformHierarchyChangeDispatch* hd = GetTransformHierarchyChangeDispatch())
        hd->NotifySubtree(TransformAccess{h, 0}, kHierarchyChangeSlots);
}

void DismantleHierarchy(Transform& transform)
{
    TransformHierarchy* h = CompleteFence(transform).hierarchy;
    if (h == nullptr)
        return;
    if (TransformHierarchyChangeDispatch* hd = GetTransformHierarchyChangeDispatch())
        hd->NotifySubtree(TransformAccess{h, 0}, kHierarchyChangeDismantled);
    const int32_t n = h->subtreeSize[0];
    int32_t i = 0;
    for (int32_t k = 0; k < n && i != -1; ++k, i = h->nextInOrder[i])
    {
        Transform* owner = h->transformOf[i];
        owner->SetSerializedPlacement(h->localTRS[i].GetPosition(), h->localTRS[i].GetRotation(), h->localTRS[i].GetScale());
        owner->SetTransformAccessInternal(TransformAccess());
    }
    DestroyHierarchy(h);
}

// ---------------------------------------------------------------------------
// Scale classes.

uint8_t ComputeScaleClass(const Vector3f& s)
{
    const bool odd = std::signbit(s.x) ^ std::signbit(s.y) ^ std::signbit(s.z);
    if (odd)
        return kScaleMirrored | kScaleNonUniform;
    const float eps = 1e-4f;
    if (std::fabs(s.x - s.y) > eps || std::fabs(s.y - s.z) > eps || std::fabs(s.z - s.x) > eps)
        return kScaleNonUniform;
    if (std::fabs(s.x - 1.0f) > eps && std::fabs(s.y - 1.0f) > eps && std::fabs(s.z - 1.0f) > eps)
        return kScaleUniform;
    return kNoScaleTransform;
}

uint8_t CombineScaleClass(uint8_t parent, uint8_t own)
{
    uint8_t c = uint8_t((parent | own) & (kScaleUniform | kScaleNonUniform));
    c |= uint8_t((parent ^ own) & kScaleMirrored);
    if (c & kScaleNonUniform)
        c &= uint8_t(~kScaleUniform);
    return c;
}

uint8_t GetScaleClass(TransformAccess access)
{
    return access.hierarchy->scaleClass[access.index];
}

uint8_t GetCombinedScaleClass(const Transform& transform)
{
    TransformAccess a = CompleteFence(transform);
    if (a.hierarchy == nullptr)
        return ComputeScaleClass(transform.GetSerializedLocalScale());
    uint8_t c = 0;
    for (int32_t i = int32_t(a.index); i != -1; i = a.hierarchy->parentIndex[i])
        c = CombineScaleClass(c, a.hierarchy->scaleClass[i]);
    return c;
}

// ---------------------------------------------------------------------------

void CloneFixUp(TransformHierarchy& h, Transform* const* sourceTransforms, const int32_t* indexMap, int32_t first,
                uint32_t count)
{
    int32_t i = first;
    for (uint32_t k = 0; k < count && i != -1; ++k, i = h.nextInOrder[i])
    {
        Transform* clone = h.transformOf[i];
        clone->SetTransformAccessInternal(TransformAccess{&h, uint32_t(i)});
        if (k == 0)
            h.parentIndex[i] = -1; // set by the caller when attaching under a parent
        else
        {
            const int32_t parentSlot = indexMap[h.parentIndex[i]];
            h.parentIndex[i] = parentSlot;
            clone->SetParentInternal(h.transformOf[parentSlot]);
        }
        const Transform& source = *sourceTransforms[k];
        Transform::TransformComList& children = clone->GetChildrenInternal();
        children.clear();
        children.reserve(source.GetChildrenCount());
        for (size_t c = 0; c < source.GetChildrenCount(); ++c)
            children.push_back(h.transformOf[indexMap[source.GetChild(c).GetTransformAccessInternal().index]]);
    }
}
