#pragma once
// PreloadData: what must be loaded ahead of a scene or a bundle (object 1 of
// every shared-assets file); the asset-reference storage that keeps objects
// held by id alive through unused-asset collection; and the load-order sort.
#include <cstdint>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class PreloadData : public NamedObject
{
    REGISTER_CLASS(PreloadData);
    DECLARE_OBJECT_SERIALIZE();

public:
    PreloadData(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    dynamic_array<PPtr<Object>> m_Assets;
    dynamic_array<core::string> m_Dependencies;
    bool m_ExplicitDataLayout = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Assets, "m_Assets");
        transfer.Align();
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Align();
        transfer.Transfer(m_ExplicitDataLayout, "m_ExplicitDataLayout");
        transfer.Align();
    }
};

// Reference counts of objects that rendering code holds by id, kept alive
// through the unused-asset collection.
class AssetReferenceStorage
{
public:
    static AssetReferenceStorage& Get();
    void Retain(int32_t instanceID);
    // No effect for id 0 or an id that is not held; removed when its count reaches 0.
    void Release(int32_t instanceID);
    int32_t GetCount(int32_t instanceID);
    void MarkReferenced(void (*mark)(int32_t instanceID, void* userData), void* userData);
};

void RetainAssetReference(int32_t instanceID);
void ReleaseAssetReference(int32_t instanceID);
int32_t GetAssetReferenceCount(int32_t instanceID);
// Marks every held id (the unused-asset collection's mark step).
void MarkAssetReferences(void (*mark)(int32_t instanceID, void* userData), void* userData);

// Orders ids for loading: scripts first, then by file, then by local id in the
// file; with scriptsOnly only the scripts are kept.
void SortObjectsForLoading(dynamic_array<int32_t>& ids, bool scriptsOnly);
