#include "Runtime/SceneManager/SceneLoadServices.h"

#include "Runtime/BaseClasses/TypeManager.h"

IMPLEMENT_REGISTER_CLASS(AudioClip, 83, NamedObject, ClassRegistrationOptions().Module("Audio"));
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)
IMPLEMENT_REGISTER_CLASS(PhysicsManager, 55, GlobalGameManager, ClassRegistrationOptions().Module("Physics"));
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

namespace
{
SceneModuleHooks s_Hooks;
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    ++m_AwakeCount;
}

PhysicsManager* GetPhysicsManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(kPhysicsManager);
    return manager != nullptr && manager->Is<PhysicsManager>() ? static_cast<PhysicsManager*>(manager) : nullptr;
}

bool IsAwakenedInTimeSlices(const Type* type)
{
    if (type == nullptr)
        return false;
    if (type->IsDerivedFrom(AudioClip::GetTypeStatic()))
        return true;
    // The other families belong to the rendering, 2D and animation code; they
    // count once their classes are registered.
    static const char* const kOtherFamilies[] = { "Material", "Sprite", "AnimationClip", "Texture", "Mesh" };
    TypeManager* tm = TypeManager::GetPtr();
    if (tm == nullptr)
        return false;
    for (const char* name : kOtherFamilies)
        if (const Type* family = tm->FindTypeByName(name))
            if (type->IsDerivedFrom(family))
                return true;
    return false;
}

void SetSceneModuleHooks(const SceneModuleHooks& hooks)
{
    s_Hooks = hooks;
}

const SceneModuleHooks& GetSceneModuleHooks()
{
    return s_Hooks;
}
