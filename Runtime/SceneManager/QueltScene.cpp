#include "Runtime/SceneManager/QueltScene.h"

#include <cstring>
#include <new>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/LevelGameManagers.h"
#include "Runtime/SceneManager/SceneLoadServices.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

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

QueltScene::~QueltScene()
{
    // The physics modules' default scenes outlive every scene.
    const SceneModuleHooks& hooks = GetSceneModuleHooks();
    if (m_PhysicsScene != -1 && hooks.destroyPhysicsScene &&
        !(hooks.isDefaultPhysicsScene && hooks.isDefaultPhysicsScene(m_PhysicsScene)))
        hooks.destroyPhysicsScene(m_PhysicsScene);
    if (m_PhysicsScene2D != -1 && m_PhysicsScene2D != 0 && hooks.destroyPhysicsScene2D &&
        !(hooks.isDefaultPhysicsScene2D && hooks.isDefaultPhysicsScene2D(m_PhysicsScene2D)))
        hooks.destroyPhysicsScene2D(m_PhysicsScene2D);
}

void QueltScene::SetManagersInContext() const
{
    for (int i = 0; i < kPerSceneManagerCount; ++i)
        SetManagerInContext(kFirstPerSceneManagerSlot + i, Object::IDToPointer(m_Managers[i]));
}

void QueltScene::RegisterLoadedManagers(AwakeFromLoadQueue* awakeQueue)
{
    ClearManagers();
    for (int i = 0; i < kPerSceneManagerCount; ++i)
    {
        const Type* type = GetPerSceneManagerType(i);
        if (awakeQueue == nullptr)
            break;
        for (size_t n = 0; n < awakeQueue->GetItemCount(kManagersQueue); ++n)
        {
            const AwakeFromLoadQueue::Item& item = awakeQueue->GetItem(kManagersQueue, n);
            if (item.type != type)
                continue;
            if (m_Managers[i] != 0)
            {
                ErrorStringMsg("Multiple managers are loaded of type: %s", type->className);
                continue;
            }
            Object* object = item.registerObjectPtr;
            m_Managers[i] = object != nullptr && object->Is<LevelGameManager>() ? item.objectPPtr : 0;
        }
    }
    for (int i = 0; i < kPerSceneManagerCount; ++i)
    {
        if (m_Managers[i] != 0)
            continue;
        const Type* type = GetPerSceneManagerType(i);
        Object* manager = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
        if (manager == nullptr)
            continue;
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        manager->SetName(type->className);
        m_Managers[i] = manager->GetInstanceID();
    }
}

void QueltScene::DestroyManagers()
{
    for (int i = 0; i < kPerSceneManagerCount; ++i)
    {
        const int32_t id = m_Managers[i];
        m_Managers[i] = 0;
        if (id == 0)
            continue;
        // Only a manager that is alive goes; none is loaded just to be destroyed.
        Object* manager = Object::FindLoadedObject(id);
        if (manager == nullptr)
            continue;
        // A manager in the table goes with its scene.
        if (GetManagerPtrFromContext(kFirstPerSceneManagerSlot + i) == manager)
            SetManagerInContext(kFirstPerSceneManagerSlot + i, nullptr);
        Object::Delete(manager);
    }
}

void QueltScene::ClearManagers()
{
    for (int i = 0; i < kPerSceneManagerCount; ++i)
        m_Managers[i] = 0;
}
