#include "Runtime/SceneManager/SceneOperations.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneNameQuery.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/SceneManager/LevelGameManagers.h"
#include "Runtime/SceneManager/SceneLoadServices.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
void (*s_CollectForTests)(bool, bool) = nullptr;

MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kSendToScripts);
} // namespace

const MessageIdentifier& GetLevelWasLoadedMessage()
{
    return kLevelWasLoaded;
}

void SetUnloadUnusedAssetsFunctionForTests(void (*collect)(bool, bool))
{
    s_CollectForTests = collect;
}

// ---------------------------------------------------------------- load

constinit SceneLoadTimingCallbackArray SceneLoadTimings;
constinit CallbackArray<> AfterSceneAwake;

LoadSceneOperation::LoadSceneOperation(MemLabelIdentifier label)
    : LoadOperation(label), m_LevelPath(kMemString), m_SceneAwakeQueue(kMemDynamicArray)
{
}

LoadSceneOperation::~LoadSceneOperation()
{
    if (m_Scene != nullptr)
        m_Scene->Release();
}

void LoadSceneOperation::SetScene(QueltScene* scene, const core::string& levelPath, int loadMode, bool mustComplete)
{
    if (scene != nullptr)
        scene->AddRef();
    if (m_Scene != nullptr)
        m_Scene->Release();
    m_Scene = scene;
    m_LevelPath = levelPath;
    m_LoadMode = loadMode;
    m_MustCompleteNextFrame = mustComplete;
    SetName(levelPath);
}

void LoadSceneOperation::ReportTimings(float threadMs, float completionMs, float slicesMs, float totalMs)
{
    if (m_Scene != nullptr)
        SceneLoadTimings.Invoke(m_Scene->GetBuildIndex(), threadMs, completionMs, slicesMs, totalMs,
                                m_Scene->GetName());
}

// The shared-assets file's PreloadData (its object 1) lists what the scene
// needs loaded first; the asset-bundle module adds what its dependencies bring.
// Called only when the shared-assets file is readable.
void LoadSceneOperation::CollectPreloadList(PersistentManager& pm, dynamic_array<int32_t>& preload)
{
    const core::string& shared = m_Scene->GetSharedAssetsFile();
    const int32_t id = pm.GetInstanceIDForFileAndLocalID(shared, 1);
    Object* object = Object::FindLoadedObject(id);
    if (object == nullptr)
        object = pm.LoadObjectThreaded(id);
    if (object == nullptr || !object->Is<PreloadData>())
        return;
    PreloadData& data = static_cast<PreloadData&>(*object);
    for (const PPtr<Object>& asset : data.m_Assets)
        preload.push_back(asset.GetInstanceID());
    const SceneModuleHooks& hooks = GetSceneModuleHooks();
    if (hooks.addPreloadDependencies)
        hooks.addPreloadDependencies(data, preload);
}

// The level's objects are the scene's, not the file's: they leave the
// persistent manager's books (a later load of the same level makes new ones,
// and the world's destruction treats them as scene objects), and the file is
// closed unless something keeps it loaded. The shared-assets objects stay
// the file's assets.
void LoadSceneOperation::FinishLevelFile(PersistentManager& pm)
{
    for (int q = 0; q < kMaxQueues; ++q)
        for (size_t i = 0; i < m_SceneAwakeQueue.GetItemCount(q); ++i)
            if (Object* object = m_SceneAwakeQueue.GetItem(q, i).registerObjectPtr)
                Object::SetIsPersistent(object, false);
    pm.ForgetFileInstanceIDs(m_LevelPath);
    if (!pm.IsKeptLoaded(m_LevelPath))
        pm.UnloadStream(m_LevelPath, true);
    const core::string& shared = m_Scene->GetSharedAssetsFile();
    if (!shared.empty() && !pm.IsKeptLoaded(shared))
        pm.UnloadStream(shared, false);
}

// A level file that cannot be read is a failed load, and says so (the scene
// still completes, empty).
void LoadSceneOperation::ReportUnreadableLevel()
{
    m_Scene->SetLoadFailed(true);
    ErrorStringMsg("Failed to load scene '%s': its file '%s' could not be read.", m_Scene->GetPath().c_str(),
                   m_LevelPath.c_str());
}

void LoadSceneOperation::Perform()
{
    const SceneModuleHooks& hooks = GetSceneModuleHooks();
    if (hooks.giSceneLoadStarted && m_LoadMode != kLoadSceneNotListed)
        hooks.giSceneLoadStarted();
    PersistentManager* pm = GetPersistentManager();
    if (m_Scene == nullptr)
    {
        SetProgress(0.9f);
        return;
    }
    if (pm == nullptr)
    {
        ReportUnreadableLevel();
        SetProgress(0.9f);
        return;
    }
    TimeSliceAwakeFromLoadQueue& timeSliced = GetAwakeQueue();

    // The shared assets are the scene's preload list and assets. Without them
    // the scene still loads (its objects find what is already in memory), and
    // the file is named once.
    const core::string& shared = m_Scene->GetSharedAssetsFile();
    const bool sharedReadable = !shared.empty() && pm->GetFileForPath(shared) != nullptr;
    if (!shared.empty() && !sharedReadable)
        ErrorStringMsg("Scene '%s' loads without its shared assets: its file '%s' could not be read.",
                       m_Scene->GetPath().c_str(), shared.c_str());
    dynamic_array<int32_t> preload(kMemTempAlloc);
    if (sharedReadable)
        CollectPreloadList(*pm, preload);

    // The level's objects: global managers are the engine's and skipped;
    // objects that are no game object, component or scene manager belong to
    // the scene and go with it; all but the time-sliced families wake with
    // the scene at its activation.
    dynamic_array<int32_t> levelList(kMemTempAlloc), owned(kMemTempAlloc), sceneAwake(kMemTempAlloc);
    const bool levelReadable = pm->GetFileForPath(m_LevelPath) != nullptr;
    if (levelReadable)
    {
        dynamic_array<int64_t> localIDs(kMemTempAlloc);
        dynamic_array<const Type*> types(kMemTempAlloc);
        pm->GetLoadableObjects(m_LevelPath, localIDs, types);
        for (size_t i = 0; i < localIDs.size(); ++i)
        {
            const Type* type = types[i];
            if (type == nullptr || type->IsDerivedFrom(GlobalGameManager::GetTypeStatic()))
                continue;
            const int32_t id = pm->GetInstanceIDForFileAndLocalID(m_LevelPath, localIDs[i]);
            if (!type->IsDerivedFrom(GameObject::GetTypeStatic()) && !type->IsDerivedFrom(Component::GetTypeStatic()) &&
                !type->IsDerivedFrom(LevelGameManager::GetTypeStatic()))
                owned.push_back(id);
            if (!IsAwakenedInTimeSlices(type))
                sceneAwake.push_back(id);
            levelList.push_back(id);
        }
    }
    else
        ReportUnreadableLevel();

    LoadProgressTracker tracker(*this, 0.9f, int(preload.size() + levelList.size()), timeSliced);
    LoadProgress progress;
    progress.total = int(preload.size() + levelList.size());
    progress.callbacks.push_back(std::make_pair(
        [](Object& o, void* t) { static_cast<LoadProgressTracker*>(t)->ObjectLoaded(o); }, static_cast<void*>(&tracker)));

    pm->LoadObjectList(preload.data(), preload.size(), &progress, false);
    preload.clear();

    if (sharedReadable)
    {
        pm->LoadWholeFile(shared, nullptr, nullptr, -1, 0, &progress);
        pm->IntegrateThreadedObjects(timeSliced);
    }

    if (levelReadable)
    {
        pm->LoadObjectList(levelList.data(), levelList.size(), &progress, true);
        for (int32_t id : owned)
            m_Scene->GetOwnedObjects().push_back(id);
        pm->AddThreadLoadedObjectsToAwakeQueue(sceneAwake.data(), sceneAwake.size(), m_SceneAwakeQueue);
    }
    pm->IntegrateThreadedObjects(timeSliced);

    // Script objects that stand alone belong to the scene too: scripts of the
    // scriptable-object kinds, which are attached to no game object.
    for (size_t i = 0; i < m_SceneAwakeQueue.GetItemCount(kScriptQueue); ++i)
    {
        const AwakeFromLoadQueue::Item& item = m_SceneAwakeQueue.GetItem(kScriptQueue, i);
        Object* object = item.registerObjectPtr;
        if (object != nullptr && object->IsScriptComponent() && object->Is<Component>() &&
            static_cast<Component*>(object)->GetGameObjectPtr() == nullptr)
            m_Scene->GetOwnedObjects().push_back(item.objectPPtr);
    }

    if (levelReadable && hooks.giSetSceneLightingData && m_LoadMode != kLoadSceneNotListed)
    {
        for (size_t i = 0; i < m_SceneAwakeQueue.GetItemCount(kManagersQueue); ++i)
        {
            const AwakeFromLoadQueue::Item& item = m_SceneAwakeQueue.GetItem(kManagersQueue, i);
            if (item.registerObjectPtr == nullptr || !item.registerObjectPtr->Is<LightmapSettings>())
                continue;
            LightmapSettings& settings = static_cast<LightmapSettings&>(*item.registerObjectPtr);
            hooks.giSetSceneLightingData(m_Scene->GetHandle(), settings.GetLightingDataAssetID());
            break;
        }
        LightmapSettings* current = GetLightmapSettingsPtr();
        if (current != nullptr && current->GetEnableRealtimeLightmaps() && hooks.giUpdateRealtimeSystems)
            hooks.giUpdateRealtimeSystems();
    }

    if (levelReadable)
        FinishLevelFile(*pm);
    SetProgress(0.9f);
}

bool LoadSceneOperation::IntegrateTimeSliced(int budgetMs)
{
    if (!LoadOperation::IntegrateTimeSliced(budgetMs))
        return false;
    // The scene activates at the earliest one update after its last object woke.
    if (m_ActivationDeferred || GetStatus() != kThreadPartDone)
        return true;
    m_ActivationDeferred = true;
    return false;
}

void LoadSceneOperation::ActivateAdditive()
{
    m_SceneAwakeQueue.RegisterObjectInstanceIDs();
    if (RuntimeSceneManager* manager = GetSceneManager())
        if (m_Scene != nullptr)
            manager->RegisterLoadedSceneAndAwake(*m_Scene, m_SceneAwakeQueue, m_LoadMode);
    GetPreloadManager().LoadingTick.Invoke(true);
}

namespace
{
// Every object of the hierarchy under a root transform: its game objects and their components.
void CollectHierarchy(Transform& transform, std::vector<Object*>& out)
{
    if (GameObject* go = transform.GetGameObjectPtr())
    {
        out.push_back(go);
        for (size_t i = 0; i < go->GetComponentCount(); ++i)
            if (Component* component = go->GetComponentAtIndex(i))
                out.push_back(component);
    }
    else
        out.push_back(&transform);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectHierarchy(transform.GetChild(i), out);
}
} // namespace

void LoadSceneOperation::ActivateSingle()
{
    RuntimeSceneManager* manager = GetSceneManager();
    const SceneModuleHooks& hooks = GetSceneModuleHooks();
    if (hooks.prepareLevelChange)
        hooks.prepareLevelChange();

    // The DontDestroyOnLoad hierarchies are marked to survive the world's
    // destruction; objects that carried the mark already keep it afterwards.
    std::vector<int32_t> marked;
    if (manager != nullptr)
    {
        std::vector<Object*> kept;
        TransformRootList& roots = manager->GetDontDestroyOnLoadScene().GetRoots();
        for (size_t i = 0; i < roots.Size(); ++i)
            CollectHierarchy(*roots.At(i), kept);
        for (Object* object : kept)
            if (!Object::IsDontUnloadFlagSet(object))
            {
                object->SetHideFlags(object->GetHideFlags() | kDontUnloadUnusedAsset);
                marked.push_back(object->GetInstanceID());
            }
    }
    GetPreloadManager().LoadingTick.Invoke(true);
    if (hooks.audioLevelChangeStarted)
        hooks.audioLevelChangeStarted();

    if (manager != nullptr)
        manager->DestroyWorld();
    for (int32_t id : marked)
        if (Object* object = Object::IDToPointer(id))
            object->SetHideFlags(object->GetHideFlags() & ~uint32_t(kDontUnloadUnusedAsset));

    if (hooks.finishLevelChange)
        hooks.finishLevelChange();
    m_SceneAwakeQueue.RegisterObjectInstanceIDs();
    if (manager != nullptr && m_Scene != nullptr)
        manager->RegisterLoadedSceneAndAwake(*m_Scene, m_SceneAwakeQueue, m_LoadMode);
    FinishLevelLoad(0);
    GetPreloadManager().LoadingTick.Invoke(true);

    if (m_LoadMode != kLoadSceneFirst && m_Scene != nullptr)
    {
        // To every active game object, with the scene's build index.
        SendMessageToEveryActiveGameObject(kLevelWasLoaded, intptr_t(m_Scene->GetBuildIndex()));
    }
    AfterSceneAwake.Invoke();
    if (TimeManager* time = GetTimeManagerIfExists())
        time->DidFinishLoadingLevel();
}

void LoadSceneOperation::ActivateFirstScene()
{
    ActivateSingle();
    GetPreloadManager().LoadingTick.Invoke(true);
    // The physics settings are applied again, now to the first scene's physics scenes.
    if (PhysicsManager* physics = GetPhysicsManagerPtr())
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager* manager = GetSceneManager();
    if (manager != nullptr && m_Scene != nullptr)
        manager->PushLoadingScene(m_Scene);
    LoadOperation::IntegrateMainThread();    // frees the time-sliced queue
    GetPreloadManager().LoadingTick.Invoke(true);
    switch (m_LoadMode)
    {
        case kLoadSceneSingle:
            ActivateSingle();
            break;
        case kLoadSceneFirst:
            ActivateFirstScene();
            break;
        case kLoadSceneAdditive:
        case kLoadSceneAdditiveAlt:
            ActivateAdditive();
            break;
        default:
            break;
    }
    GetPreloadManager().LoadingTick.Invoke(true);
    if (manager != nullptr && m_Scene != nullptr)
        manager->FinishLoadingScene(m_LoadMode);
    if (m_LoadMode == kLoadSceneFirst || m_LoadMode == kLoadSceneFirstNoActivation)
        RunInitializeOnLoadMethods(GetRuntimeInitializeOnLoadManager(), kAfterSceneLoad);
    m_SceneAwakeQueue.Clear();
    LoadOperation::IntegrateMainThread();
    SetProgress(1.0f);
}

// ---------------------------------------------------------------- unload

UnloadSceneOperation::UnloadSceneOperation(MemLabelIdentifier label, SceneHandle scene, int options)
    : PreloadManagerOperation(label), m_Scene(scene), m_Options(options)
{
}

void UnloadSceneOperation::IntegrateMainThread()
{
    if (RuntimeSceneManager* manager = GetSceneManager())
        if (QueltScene* scene = manager->GetSceneByHandle(m_Scene))
        {
            manager->UnloadScene(scene, m_Options);
            manager->RemoveSceneFromList(scene);
        }
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation::UnloadUnusedAssetsOperation(MemLabelIdentifier label, bool includeSceneObjects,
                                                         bool secondOption)
    : PreloadManagerOperation(label), m_IncludeSceneObjects(includeSceneObjects), m_SecondOption(secondOption)
{
}

void UnloadUnusedAssetsOperation::Perform()
{
    if (PersistentManager* pm = GetPersistentManager())
        pm->UnloadUnusedStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    if (s_CollectForTests != nullptr)
        s_CollectForTests(m_IncludeSceneObjects, m_SecondOption);
    else
        GarbageCollectSharedAssets(m_IncludeSceneObjects, m_SecondOption);
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool includeSceneObjects, bool secondOption)
{
    UnloadUnusedAssetsOperation* op =
        AsyncOperation::Create<UnloadUnusedAssetsOperation>(kMemDefault, includeSceneObjects, secondOption);
    GetPreloadManager().AddToQueue(op);
    return op;
}
