#pragma once
// The per-root block of transform data. Every transform tree keeps the local
// placement and the bookkeeping of all of its transforms in one allocation of
// parallel arrays (struct of arrays); a transform is addressed inside it by a
// TransformAccess (block, slot). Used slots form a depth-first chain through
// nextInOrder starting at the root in slot 0; free slots form a second chain
// starting at freeHead. Jobs that read or write a block run behind its fence,
// which the main thread completes before touching the block.
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Transform;
struct TransformHierarchy;

struct TransformAccess
{
    TransformHierarchy* hierarchy = nullptr;
    uint32_t index = 0;

    bool operator==(const TransformAccess& o) const { return hierarchy == o.hierarchy && index == o.index; }
    bool operator!=(const TransformAccess& o) const { return !(*this == o); }
};

enum TransformScaleClass : uint8_t
{
    kNoScaleTransform = 0,
    kScaleUniform = 1,
    kScaleNonUniform = 2,
    kScaleMirrored = 4,
};

// Local position (w ignored), rotation quaternion, scale (w ignored).
struct alignas(16) TransformTRS
{
    float t[4];
    float q[4];
    float s[4];

    Vector3f GetPosition() const { return {t[0], t[1], t[2]}; }
    Quaternionf GetRotation() const { return {q[0], q[1], q[2], q[3]}; }
    Vector3f GetScale() const { return {s[0], s[1], s[2]}; }
    void SetPosition(const Vector3f& v) { t[0] = v.x; t[1] = v.y; t[2] = v.z; t[3] = 0.0f; }
    void SetRotation(const Quaternionf& v) { q[0] = v.x; q[1] = v.y; q[2] = v.z; q[3] = v.w; }
    void SetScale(const Vector3f& v) { s[0] = v.x; s[1] = v.y; s[2] = v.z; s[3] = 0.0f; }
};

struct TransformHierarchy
{
    JobFence fence;
    uint32_t capacity;
    int32_t freeHead;
    int32_t dispatchSlot;      // position in the change dispatch's pending list, -1 none, -2 deciding
    MemLabelIdentifier memLabel;
    uint64_t anyChanged;
    uint64_t anyInterest;
    uint64_t selfChangeSystems;
    uint64_t positionSystems;
    uint64_t rotationSystems;
    uint64_t scaleSystems;

    TransformTRS* localTRS;
    Transform** transformOf;
    uint64_t* changedMask;
    uint64_t* interestMask;
    int32_t* parentIndex;
    int32_t* subtreeSize;
    uint32_t* hierarchyInterestMask;
    int32_t* nextInOrder;
    int32_t* prevInOrder;
    uint8_t* scaleClass;

    uint32_t GetTransformCount() const { return uint32_t(subtreeSize[0]); }
};

struct TransformChain
{
    int32_t first;
    int32_t last;
};

// Block life.
TransformHierarchy* CreateHierarchy(uint32_t capacity, MemLabelIdentifier label);
void DestroyHierarchy(TransformHierarchy* hierarchy);

// Completes and clears the block's fence, then answers the access. Every main
// thread read or write of block data goes through it.
TransformAccess CompleteFence(const Transform& transform);
TransformAccess GetTransformAccess(const Transform& transform);
inline void CompleteHierarchyFence(TransformHierarchy* h)
{
    if (h != nullptr && !h->fence.IsEmpty())
    {
        h->fence.Complete();
        h->fence.Clear();
    }
}

// Chain operations on one block.
void SplitFreeAfter(TransformHierarchy& h, int32_t last);
void LinkAfter(TransformHierarchy& h, int32_t after, int32_t first, int32_t last);
void Unlink(TransformHierarchy& h, int32_t first, int32_t last);
void FreeChain(TransformHierarchy& h, int32_t first, int32_t last);
void AddToSubtreeSizes(TransformHierarchy& h, int32_t index, int32_t delta);
int32_t LastInSubtree(const Transform& transform);
uint32_t CountSubtree(const Transform& transform);
void FixUpSubtree(TransformHierarchy& h, int32_t index);

// Copies of subtrees between blocks. With keepForm the interests are copied
// unchanged (reparenting, capacity changes); otherwise they are filtered by
// the masks (cloning).
struct SubtreeCopyMasks
{
    uint64_t changeMask = ~uint64_t(0);
    uint64_t extraChanged = 0;
    uint32_t hierarchyMask = ~uint32_t(0);
    bool keepForm = true;
};
TransformChain CopySubtreeInto(TransformHierarchy& source, int32_t index, TransformHierarchy& target,
                               const SubtreeCopyMasks& masks = SubtreeCopyMasks());
TransformChain CopySubtreeToFresh(TransformHierarchy& source, int32_t index, TransformHierarchy& target,
                                  const SubtreeCopyMasks& masks = SubtreeCopyMasks());

void EnsureCapacity(Transform& newParent, uint32_t extra);
void SetCapacity(Transform& transform, uint32_t capacity);
void RebuildHierarchy(Transform& transform);
void DismantleHierarchy(Transform& transform);

// Scale classes.
uint8_t ComputeScaleClass(const Vector3f& scale);
uint8_t CombineScaleClass(uint8_t parent, uint8_t own);
uint8_t GetScaleClass(TransformAccess access);
uint8_t GetCombinedScaleClass(const Transform& transform);

// Cloning: for each chain entry from `first` (count entries), attaches the
// clone (already in transformOf) to its slot, sets its father from the parent
// slot mapped through indexMap (source slot -> target slot) and rebuilds its
// children from the source transform's children.
void CloneFixUp(TransformHierarchy& h, Transform* const* sourceTransforms, const int32_t* indexMap, int32_t first,
                uint32_t count);
