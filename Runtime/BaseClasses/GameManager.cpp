#include "Runtime/BaseClasses/GameManager.h"

#include <cstring>

#include "Runtime/BaseClasses/BaseObjectLog.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"

IMPLEMENT_REGISTER_CLASS(GameManager, kClassID_GameManager, Object, ClassRegistrationOptions().Abstract());
IMPLEMENT_REGISTER_CLASS(LevelGameManager, kClassID_LevelGameManager, GameManager, ClassRegistrationOptions().Abstract());
IMPLEMENT_REGISTER_CLASS(GlobalGameManager, kClassID_GlobalGameManager, GameManager, ClassRegistrationOptions().Abstract());

namespace
{
ManagerContext s_Context = {};
const std::vector<int32_t>* (*s_PreloadAssets)(Object&) = nullptr;

const char* const kSlotClassNames[kManagerCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
    "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings", "QualitySettings",
    "ResourceManager", "NavMeshProjectSettings", "Physics2DSettings", "ClusterInputManager",
    "RuntimeInitializeOnLoadManager", "QueltConnectSettings", "StreamingManager", "VFXManager",
    "OcclusionCullingSettings", "RenderSettings", "LightmapSettings", "NavMeshSettings",
};

void LoadManager(const std::string& path, int slot)
{
    Object* result = nullptr;
    if (IPersistentManager* pm = GetPersistentManagerPtr())
    {
        const int32_t id = pm->InstanceIDOfFileObject(path, slot + 1);
        Object* o = Object::IDToPointer(id, false);
        // Only the slot's own class: the managers' accessors cast without a
        // check, and a damaged file may hold another manager at this path id.
        const Type* expected = s_Context.m_ManagerTypes[slot];
        if (o != nullptr && o->Is(expected != nullptr ? expected : GameManager::GetTypeStatic()))
            result = o;
    }
    SetManagerInContext(slot, result);
}
} // namespace

void GameManager::MainThreadCleanup()
{
    for (int i = 0; i < kManagerCount; ++i)
        if (s_Context.m_Managers[i] == this)
            s_Context.m_Managers[i] = nullptr;
    Object::MainThreadCleanup();
}

void ManagerContext::InitializeClasses()
{
    TypeManager* tm = TypeManager::GetPtr();
    for (int i = 0; i < kManagerCount; ++i)
        s_Context.m_ManagerTypes[i] = tm ? tm->FindTypeByName(kSlotClassNames[i]) : nullptr;
}

const char* ManagerContext::GetSlotClassName(int slot)
{
    return slot >= 0 && slot < kManagerCount ? kSlotClassNames[slot] : "";
}

ManagerContext& GetManagerContext()
{
    return s_Context;
}

Object& GetManagerFromContext(int slot)
{
    return *s_Context.m_Managers[slot];
}

Object* GetManagerPtrFromContext(int slot)
{
    return slot >= 0 && slot < kManagerCount ? s_Context.m_Managers[slot] : nullptr;
}

bool IsManagerInContext(int slot)
{
    return GetManagerPtrFromContext(slot) != nullptr;
}

void SetManagerInContext(int slot, Object* manager)
{
    if (slot >= 0 && slot < kManagerCount)
        s_Context.m_Managers[slot] = manager;
}

void SetPreloadDataAssetsAccessor(const std::vector<int32_t>* (*accessor)(Object&))
{
    s_PreloadAssets = accessor;
}

std::string LoadGlobalManagersNoGraphics(const std::string& path)
{
    static const int kSlots[] = {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings, kQualitySettings,
                                 kRuntimeInitializeOnLoadManager};
    for (int slot : kSlots)
    {
        LoadManager(path, slot);
        Object* m = s_Context.m_Managers[slot];
        const Type* expected = s_Context.m_ManagerTypes[slot];
        if (m == nullptr || expected == nullptr || !m->Is(expected))
            return FormatObjectLog("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with "
                                   "mismatching\r\neditor and platform support versions.",
                                   kSlotClassNames[slot], slot);
    }
    return std::string();
}

std::string LoadGlobalManagersAndPreloadData(const std::string& managersPath, const std::string& assetsPath, uint32_t slotMask)
{
    for (int i = 0; i < kGlobalManagerCount; ++i)
        if ((slotMask & (1u << i)) && s_Context.m_ManagerTypes[i] != nullptr)
            LoadManager(managersPath, i);

    IPersistentManager* pm = GetPersistentManagerPtr();
    Object* preload = nullptr;
    if (pm != nullptr)
    {
        const Type* preloadType = TypeManager::GetPtr() ? TypeManager::Get().FindTypeByName("PreloadData") : nullptr;
        Object* o = Object::IDToPointer(pm->InstanceIDOfFileObject(assetsPath, 1), false);
        if (o != nullptr && preloadType != nullptr && o->Is(preloadType))
            preload = o;
    }
    if (preload == nullptr)
        return "PreloadData is missing. It should always be there.";

    if (s_PreloadAssets != nullptr)
        if (const std::vector<int32_t>* assets = s_PreloadAssets(*preload))
        {
            std::vector<int32_t> ids(*assets);
            pm->LoadInstanceIDs(ids);
        }
    if (pm->LoadFileCompletely(assetsPath) != 0)
        return "PlayerInitEngineGraphics: Loading game manager assets failed";
    return std::string();
}
