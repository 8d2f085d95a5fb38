#include "Runtime/SceneManager/LevelGameManagers.h"

IMPLEMENT_REGISTER_CLASS(OcclusionCullingSettings, 29, LevelGameManager, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(OcclusionCullingSettings)
IMPLEMENT_REGISTER_CLASS(RenderSettings, 104, LevelGameManager, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)
IMPLEMENT_REGISTER_CLASS(LightmapSettings, 157, LevelGameManager, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)
IMPLEMENT_REGISTER_CLASS(NavMeshSettings, 196, LevelGameManager, ClassRegistrationOptions().Module("AI"));
IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)

const Type* GetPerSceneManagerType(int index)
{
    switch (index)
    {
        case 0: return OcclusionCullingSettings::GetTypeStatic();
        case 1: return RenderSettings::GetTypeStatic();
        case 2: return LightmapSettings::GetTypeStatic();
        case 3: return NavMeshSettings::GetTypeStatic();
        default: return nullptr;
    }
}

LightmapSettings* GetLightmapSettingsPtr()
{
    Object* manager = GetManagerPtrFromContext(kLightmapSettings);
    return manager != nullptr && manager->Is<LightmapSettings>() ? static_cast<LightmapSettings*>(manager) : nullptr;
}
