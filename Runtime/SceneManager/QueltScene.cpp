#include "Runtime/SceneManager/QueltScene.h"

#include <cstring>
#include <new>

#include "Runtime/BaseClasses/BaseObject.h"

core::string GetSceneNameFromPath(const core::string& path)
{
    const char* s = path.c_str();
    const char* slash = std::strrchr(s, '/');
    const char* last = slash ? slash + 1 : s;
    const char* dot = std::strrchr(last, '.');
    return core::string(last, dot ? size_t(dot - last) : std::strlen(last));
}

QueltScene::QueltScene(MemLabelIdentifier label, const core::string& path, const core::string& sharedAssets,
                       int buildIndex)
    : m_Label(label)
    , m_Handle(Object::AllocateInstanceID())
    , m_Path(path)
    , m_Name(GetSceneNameFromPath(path))
    , m_SharedAssets(sharedAssets)
    , m_BuildIndex(buildIndex)
    , m_OwnedObjects(kMemDynamicArray)
{
}

QueltScene* QueltScene::Create(MemLabelIdentifier label, const core::string& path, const core::string& sharedAssets,
                               int buildIndex)
{
    void* memory = MallocWithLabel(sizeof(QueltScene), alignof(QueltScene), label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (memory) QueltScene(label, path, sharedAssets, buildIndex);
}

void QueltScene::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemLabelIdentifier label = m_Label;
    this->~QueltScene();
    FreeWithLabel(this, label);
}
