#include "Runtime/GameCode/CloneObject.h"

#include <cstring>

#include "Runtime/BaseClasses/BaseObjectLog.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/QuaternionMath.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializationCaching/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
enum
{
    kCloneWriteFlags = 0x4000,
    kCloneReadFlags = 0x10004080,
    kStackObjectPointers = 249,
    kStackIndices = 499,
    kInstantiateAwakeMode = 4,
};

Transform* TransformOf(Object* object)
{
    return static_cast<Transform*>(GetTransformOf(object));
}

int32_t SourceOf(uint64_t pair)
{
    return int32_t(uint32_t(pair));
}
int32_t CloneOf(uint64_t pair)
{
    return int32_t(uint32_t(pair >> 32));
}

// A scratch array on the stack up to N entries, else a "TempAlloc" block.
template<class T, size_t N>
class ScratchArray
{
public:
    explicit ScratchArray(size_t n)
    {
        m_Data = n <= N ? m_Local
                        : static_cast<T*>(MallocWithLabel(sizeof(T) * n, alignof(T) < 16 ? 16 : alignof(T), kMemTempAlloc,
                                                          kAllocateOptionNone, __FILE__, __LINE__));
    }
    ~ScratchArray()
    {
        if (m_Data != m_Local)
            FreeWithLabel(m_Data, kMemTempAlloc);
    }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    T& operator[](size_t i) { return m_Data[i]; }
    T* Data() { return m_Data; }
    bool OnHeap() const { return m_Data != m_Local; }

private:
    T m_Local[N];
    T* m_Data;
};

CloneScriptClassHook s_ScriptClassHook = nullptr;

Object* ProduceCloneOf(Object& source)
{
    Object* clone = Object::Produce(nullptr, source.GetType(), 0, source.GetMemoryLabel(), kCreateObjectDefaultNoLock);
    if (clone != nullptr && s_ScriptClassHook != nullptr && source.IsScriptedObject())
        s_ScriptClassHook(source, *clone);
    return clone;
}

// Builds the clone of a transform subtree (structure and components) and
// answers the new root transform.
Transform* CloneTransformSubtree(Transform& sourceRoot, Transform* parent, TempRemapTable& remap)
{
    const uint32_t n = CountSubtree(sourceRoot);
    if (parent != nullptr)
    {
        CompleteFence(*parent);
        EnsureCapacity(*parent, n);
    }
    // Read the source block only after the target grew (they may be one block).
    TransformAccess sa = CompleteFence(sourceRoot);
    if (sa.hierarchy == nullptr)
    {
        RebuildHierarchy(sourceRoot);
        sa = CompleteFence(sourceRoot);
    }
    TransformHierarchy& source = *sa.hierarchy;

    SubtreeCopyMasks masks;
    masks.keepForm = false;
    if (TransformChangeDispatch* d = GetTransformChangeDispatch())
    {
        masks.changeMask = d->GetTypeFilteredSystems();
        masks.extraChanged = d->GetHasChangedSystem();
    }
    else
        masks.changeMask = 0;
    masks.hierarchyMask = 0;
    if (TransformHierarchyChangeDispatch* hd = GetTransformHierarchyChangeDispatch())
        masks.hierarchyMask = hd->GetTypeFilteredSystems();

    TransformHierarchy* target;
    TransformChain chain;
    int32_t insertion = -1;
    if (parent != nullptr)
    {
        target = parent->GetHierarchyInternal();
        insertion = LastInSubtree(*parent);
        chain = CopySubtreeInto(source, int32_t(sa.index), *target, masks);
    }
    else
    {
        target = CreateHierarchy(n, kMemTransform);
        chain = CopySubtreeToFresh(source, int32_t(sa.index), *target, masks);
    }

    ScratchArray<Transform*, kStackObjectPointers> sourceTransforms(n);
    ScratchArray<int32_t, kStackIndices> indexMap(source.capacity);
    int32_t s = int32_t(sa.index);
    int32_t d = chain.first;
    for (uint32_t k = 0; k < n; ++k, s = source.nextInOrder[s], d = target->nextInOrder[d])
    {
        Transform* srcTransform = source.transformOf[s];
        sourceTransforms[k] = srcTransform;
        indexMap[size_t(s)] = d;
        GameObject* srcGO = srcTransform->GetGameObjectPtr();
        GameObject* newGO = static_cast<GameObject*>(ProduceCloneOf(*srcGO));
        remap.push_back(MakeRemapPair(srcGO->GetInstanceID(), newGO->GetInstanceID()));
        srcGO->CopyStateForClone(*newGO);
        dynamic_array<ComponentPair>& list = newGO->GetComponentContainerInternal();
        list.resize_initialized(srcGO->GetComponentCount());
        Transform* newTransform = nullptr;
        for (size_t c = 0; c < srcGO->GetComponentCount(); ++c)
        {
            Component* srcComponent = srcGO->GetComponentAtIndex(c);
            Component* clone = srcComponent ? static_cast<Component*>(ProduceCloneOf(*srcComponent)) : nullptr;
            GameObject::SetupComponentPairForClone(list[c], clone);
            if (clone == nullptr)
                continue;
            clone->SetGameObjectInternal(newGO);
            remap.push_back(MakeRemapPair(srcComponent->GetInstanceID(), clone->GetInstanceID()));
            if (srcComponent == srcTransform)
                newTransform = static_cast<Transform*>(clone);
        }
        target->transformOf[d] = newTransform;
    }
    CloneFixUp(*target, sourceTransforms.Data(), indexMap.Data(), chain.first, n);

    Transform* newRoot = target->transformOf[chain.first];
    if (parent != nullptr)
    {
        parent->GetChildrenInternal().push_back(newRoot);
        newRoot->SetParentInternal(parent);
        target->parentIndex[chain.first] = int32_t(parent->GetTransformAccessInternal().index);
        LinkAfter(*target, insertion, chain.first, chain.last);
        AddToSubtreeSizes(*target, int32_t(parent->GetTransformAccessInternal().index), int32_t(n));
        const SceneHandle scene = parent->GetScene();
        if (scene != 0)
            NotifyGameObjectSceneChanged(*newRoot->GetGameObjectPtr(), scene, 0);
    }
    else
    {
        const SceneHandle scene = sourceRoot.GetScene();
        if (scene != 0)
        {
            AddRootTransform(scene, *newRoot);
            NotifyGameObjectSceneChanged(*newRoot->GetGameObjectPtr(), scene, 0);
        }
    }
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->AddHierarchy(target);
    return newRoot;
}

void CollectClones(Object& source, Transform* parent, TempRemapTable& remap)
{
    LockObjectCreation();
    remap.reserve(64);
    GameObject* go = nullptr;
    if (source.Is<GameObject>())
        go = static_cast<GameObject*>(&source);
    else if (source.Is<Component>())
        go = static_cast<Component&>(source).GetGameObjectPtr();
    Transform* root = go ? go->QueryComponent<Transform>() : nullptr;
    if (root != nullptr)
        CloneTransformSubtree(*root, parent, remap);
    else if (Object* clone = ProduceCloneOf(source))
        remap.push_back(MakeRemapPair(source.GetInstanceID(), clone->GetInstanceID()));
    UnlockObjectCreation();
    std::sort(remap.begin(), remap.end(), [](uint64_t a, uint64_t b) { return SourceOf(a) < SourceOf(b); });
}

void CopyClonedData(TempRemapTable& remap)
{
    RemapFunctorTempRemapTable functor(remap);
    for (uint64_t pair : remap)
    {
        Object* source = Object::IDToPointer(SourceOf(pair));
        Object* clone = Object::IDToPointer(CloneOf(pair));
        if (source == nullptr || clone == nullptr || source->Is<GameObject>())
            continue;
        // Plain transforms were copied structurally; a RectTransform still
        // needs its layout fields.
        if (source->Is<Transform>() && !static_cast<Transform*>(source)->IsRectTransform())
            continue;
        BlockMemoryCacheWriter cache(kMemTempAlloc);
        size_t size;
        {
            BinaryWriteTransfer write(kCloneWriteFlags);
            write.GetCachedWriter().InitWrite(cache);
            source->VirtualRedirectTransfer(write);
            size = write.GetCachedWriter().GetPosition();
            write.GetCachedWriter().CompleteWriting();
        }
        {
            MemoryCacherReadBlocks blocks(cache.GetCacheBlocks(), size, BlockMemoryCacheWriter::kBlockSize);
            BinaryReadTransfer read(kCloneReadFlags, clone->GetMemoryLabel());
            read.GetCachedReader().InitRead(blocks, 0, size);
            clone->VirtualRedirectTransfer(read);
            read.GetCachedReader().End();
        }
        PPtrRemapTransfer remapTransfer(kCloneWriteFlags, true);
        remapTransfer.SetIDFunctor(&functor);
        clone->VirtualRedirectTransfer(remapTransfer);
    }
}

int32_t FindClone(const TempRemapTable& remap, int32_t source)
{
    auto it = std::lower_bound(remap.begin(), remap.end(), source,
                               [](uint64_t pair, int32_t id) { return SourceOf(pair) < id; });
    return (it != remap.end() && SourceOf(*it) == source) ? CloneOf(*it) : 0;
}

Object* AwakeClones(const TempRemapTable& remap, int32_t resultID, bool resultIsTransform)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(remap.size());
    for (uint64_t pair : remap)
        if (Object* clone = Object::IDToPointer(CloneOf(pair)))
        {
            clone->SetHideFlags(0);
            if (clone->Is<GameObject>())
                static_cast<GameObject*>(clone)->ResetActiveInHierarchyCache();
            queue.Add(*clone);
        }
    queue.AwakeFromLoad(static_cast<AwakeFromLoadMode>(kInstantiateAwakeMode));
    Object* result = Object::IDToPointer(resultID);
    if (result != nullptr && resultIsTransform)
    {
        GameObject* go = static_cast<Transform*>(result)->GetGameObjectPtr();
        result = go ? go->QueryComponent<Transform>() : nullptr;
    }
    return result;
}

Transform* CloneRootTransform(const TempRemapTable& remap, Object& source)
{
    GameObject* go = source.Is<GameObject>()  ? static_cast<GameObject*>(&source)
                     : source.Is<Component>() ? static_cast<Component&>(source).GetGameObjectPtr()
                                              : nullptr;
    Transform* t = go ? go->QueryComponent<Transform>() : nullptr;
    if (t == nullptr)
        return nullptr;
    return static_cast<Transform*>(Object::IDToPointer(FindClone(remap, t->GetInstanceID())));
}

struct CloneResult
{
    TempRemapTable remap;
    Object* result = nullptr;
    Transform* sourceRoot = nullptr;
    Transform* cloneRoot = nullptr;
};

// Collection, copy and naming; placement and awake follow in the callers.
void CloneCommon(Object& source, Transform* parent, CloneResult& out)
{
    CollectClones(source, parent, out.remap);
    CopyClonedData(out.remap);
    out.result = Object::IDToPointer(FindClone(out.remap, source.GetInstanceID()));
    if (out.result != nullptr)
    {
        std::string name = source.GetName();
        name += "(Clone)";
        out.result->SetName(name.c_str());
    }
    out.sourceRoot = TransformOf(&source);
    out.cloneRoot = CloneRootTransform(out.remap, source);
}

Object* Finish(CloneResult& r, Transform* parent)
{
    const int32_t id = r.result ? r.result->GetInstanceID() : 0;
    const bool isTransform = r.result != nullptr && r.result->Is<Transform>();
    Object* result = AwakeClones(r.remap, id, isTransform);
    if (parent != nullptr)
    {
        if (TransformHierarchyChangeDispatch* hd = GetTransformHierarchyChangeDispatch())
            hd->NotifyAncestors(CompleteFence(*parent), kHierarchyChangeChildren);
        MessageData data;
        parent->SendMessage(kTransformChildrenChanged, data);
    }
    return result;
}

Transform* CheckParent(Transform* parent, bool checkDestroying)
{
    if (parent == nullptr)
        return nullptr;
    GameObject* go = parent->GetGameObjectPtr();
    if (checkDestroying && go != nullptr && go->GetActivationState() == GameObject::kDestroying)
    {
        ErrorStringObjectID("Cannot instantiate objects with a parent which is being destroyed. New object will be created without a parent.",
                            parent->GetInstanceID());
        return nullptr;
    }
    if (parent->IsPersistent())
    {
        ErrorStringObjectID("Cannot instantiate objects with a parent which is persistent. New object will be created without a parent.",
                            parent->GetInstanceID());
        return nullptr;
    }
    return parent;
}

void PlaceAt(Transform& clone, const Vector3f& position, const Quaternionf& rotation)
{
    RectTransform* rect = clone.IsRectTransform() ? static_cast<RectTransform*>(&clone) : nullptr;
    if (rect != nullptr)
        rect->ResetLayoutState();
    clone.SetPosition(position);
    clone.SetRotation(rotation);
    if (rect != nullptr)
        RectTransform::UpdateAllRectTransforms();
}
} // namespace

void SetCloneScriptClassHook(CloneScriptClassHook hook)
{
    s_ScriptClassHook = hook;
}

int32_t RemapFunctorTempRemapTable::RemapInstanceID(int32_t instanceID, uint32_t)
{
    const int32_t clone = FindClone(m_Table, instanceID);
    return clone != 0 ? clone : instanceID;
}

Object* CloneObject(Object& source)
{
    CloneResult r;
    CloneCommon(source, nullptr, r);
    return Finish(r, nullptr);
}

Object* CloneObject(Object& source, Transform* parent, bool instantiateInWorldSpace)
{
    parent = CheckParent(parent, false);
    Vector3f capturedPosition;
    Vector2f capturedSize;
    RectTransform* sourceRect = nullptr;
    if (parent != nullptr && instantiateInWorldSpace)
        if (Transform* t = TransformOf(&source))
            if (t->IsRectTransform())
            {
                sourceRect = static_cast<RectTransform*>(t);
                sourceRect->CaptureWorldPlacement(capturedPosition, capturedSize);
            }
    CloneResult r;
    CloneCommon(source, parent, r);
    if (parent != nullptr && instantiateInWorldSpace && r.sourceRoot != nullptr && r.cloneRoot != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        r.sourceRoot->GetPositionAndRotation(position, rotation);
        Matrix3x3f rs;
        Quaternion::ToMatrix(rotation, rs);
        rs = rs * r.sourceRoot->GetWorldScaleMatrix();
        TransformAccess a = CompleteFence(*r.cloneRoot);
        SetWorldPose(*a.hierarchy, int32_t(a.index), position, rotation, rs);
        if (TransformChangeDispatch* d = GetTransformChangeDispatch())
            d->AddHierarchy(a.hierarchy);
        if (sourceRect != nullptr && r.cloneRoot->IsRectTransform())
            static_cast<RectTransform*>(r.cloneRoot)->RestoreWorldPlacement(capturedPosition, capturedSize, true);
    }
    return Finish(r, parent);
}

Object* CloneObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneResult r;
    CloneCommon(source, nullptr, r);
    if (r.cloneRoot != nullptr)
        PlaceAt(*r.cloneRoot, position, rotation);
    return Finish(r, nullptr);
}

Object* CloneObject(Object& source, Transform* parent, const Vector3f& position, const Quaternionf& rotation)
{
    parent = CheckParent(parent, true);
    CloneResult r;
    CloneCommon(source, parent, r);
    if (r.cloneRoot != nullptr)
        PlaceAt(*r.cloneRoot, position, rotation);
    return Finish(r, parent);
}
