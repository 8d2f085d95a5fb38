#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneNameQuery.h"
#include "Runtime/SceneManager/SceneOperations.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/SceneManager/LevelGameManagers.h"
#include "Runtime/SceneManager/SceneLoadServices.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
RuntimeSceneManager* s_SceneManager = nullptr;
constinit SceneManagerCallbacks s_Callbacks;

// The script-side scene manager's events ("QueltEngine.SceneManagement.SceneManager");
// nothing is called while no scripts are loaded. A scene reaches scripts as its handle.
void InvokeManagedSceneEvent(const char* method, int32_t first, int32_t second, int argumentCount)
{
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ScriptingInvocation invocation;
    invocation.InitWithAssemblyClassMethodName("QueltEngine.CoreModule.dll", "QueltEngine.SceneManagement",
                                               "SceneManager", method);
    if (invocation.method == nullptr)
        return;
    invocation.arguments.AddInt(first);
    if (argumentCount > 1)
        invocation.arguments.AddInt(second);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void InvokeManagedSceneUnloaded(SceneHandle scene)
{
    InvokeManagedSceneEvent("Internal_SceneUnloaded", scene, 0, 1);
}

void InvokeManagedActiveSceneChanged(SceneHandle previous, SceneHandle active)
{
    InvokeManagedSceneEvent("Internal_ActiveSceneChanged", previous, active, 2);
}

// The unused-asset collection's roots: every listed scene keeps its managers.
void CollectReferencedObjects()
{
    if (s_SceneManager == nullptr)
        return;
    for (int i = 0; i < s_SceneManager->GetSceneCount(); ++i)
        if (QueltScene* scene = s_SceneManager->GetSceneAt(i))
            for (int m = 0; m < kPerSceneManagerCount; ++m)
                if (scene->GetManagerID(m) != 0)
                    MarkInstanceIdReachable(scene->GetManagerID(m));
}

// Destroying the world before a single load: the scenes are marked before
// the game objects go, and dropped after.
void BeginWorldUnload()
{
    if (s_SceneManager)
        s_SceneManager->DestroyWorldBeforeSingleLoad();
}

void FinishWorldUnload()
{
    if (s_SceneManager)
        s_SceneManager->ReleaseUnloadedScenes();
}

void CreateSceneManagerStep(void*)
{
    CreateSceneManager();
}

void DestroySceneManagerStep(void*)
{
    DestroySceneManager();
}

// Static initialisation of this unit: the scene manager joins the engine's
// start and stop steps (order 0); at process exit the record leaves the list.
RuntimeInitializeAndCleanupHandle s_SceneManagerRegistration(CreateSceneManagerStep, DestroySceneManagerStep, 0);

// What the transform hierarchy asks of the scenes.
SceneHandle ServiceGetLoadingScene()
{
    QueltScene* scene = s_SceneManager ? s_SceneManager->GetLoadingScene() : nullptr;
    return scene ? scene->GetHandle() : 0;
}

TransformRootList* ServiceGetRootList(SceneHandle handle)
{
    QueltScene* scene = s_SceneManager ? s_SceneManager->GetSceneByHandle(handle) : nullptr;
    return scene ? &scene->GetRoots() : nullptr;
}

void ServiceNotify(GameObject& go, SceneHandle newScene, SceneHandle oldScene)
{
    if (s_SceneManager)
        s_SceneManager->NotifyGameObjectSceneChange(go, s_SceneManager->GetSceneByHandle(newScene),
                                                    s_SceneManager->GetSceneByHandle(oldScene));
}

void ServiceMove(GameObject& go, SceneHandle from, SceneHandle to)
{
    Transform* t = go.QueryComponent<Transform>();
    if (s_SceneManager == nullptr || t == nullptr || t->GetParent() != nullptr)
        return;
    QueltScene* target = s_SceneManager->GetSceneByHandle(to);
    if (target == nullptr)
        return;
    s_SceneManager->RemoveRootFromScene(*t);
    s_SceneManager->AddRootToScene(*target, *t);
    s_SceneManager->NotifyGameObjectSceneChange(go, target, s_SceneManager->GetSceneByHandle(from));
}

void DestroyRoots(QueltScene& scene)
{
    // Each destruction takes its root out of the list.
    TransformRootList& roots = scene.GetRoots();
    while (!roots.Empty())
    {
        Transform* t = roots.At(0);
        RemoveRootTransform(*t);
        if (GameObject* go = t->GetGameObjectPtr())
            DestroyObject(go);
    }
}
} // namespace

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemSceneManager), m_Loading(kMemSceneManager), m_LoadingStack(kMemSceneManager)
{
    m_DontDestroyOnLoad = QueltScene::Create(kMemSceneManager, core::string("DontDestroyOnLoad"), core::string(), -1);
    m_DontDestroyOnLoad->SetLoadingState(QueltScene::kLoaded);
    GetGlobalCallbacks().garbageCollectSharedAssetsMarkRoots.Register(&CollectReferencedObjects);
    s_Callbacks.SceneUnloaded.Register(&InvokeManagedSceneUnloaded);
    s_Callbacks.ActiveSceneChanged.Register(&InvokeManagedActiveSceneChanged);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    GetGlobalCallbacks().garbageCollectSharedAssetsMarkRoots.Unregister(&CollectReferencedObjects);
    s_Callbacks.SceneUnloaded.Unregister(&InvokeManagedSceneUnloaded);
    s_Callbacks.ActiveSceneChanged.Unregister(&InvokeManagedActiveSceneChanged);
    // Managers that outlived the engine's object clean-up go with their scenes.
    for (QueltScene* scene : m_Scenes)
        scene->DestroyManagers();
    for (QueltScene* scene : m_Loading)
        scene->Release();
    for (QueltScene* scene : m_Scenes)
        scene->Release();
    m_DontDestroyOnLoad->Release();
}

QueltScene* RuntimeSceneManager::GetSceneByHandle(SceneHandle handle)
{
    if (handle == 0)
        return nullptr;
    if (m_DontDestroyOnLoad->GetHandle() == handle)
        return m_DontDestroyOnLoad;
    for (QueltScene* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    for (QueltScene* scene : m_Loading)
        if (scene->GetHandle() == handle)
            return scene;
    return nullptr;
}

QueltScene* RuntimeSceneManager::FindInList(QueltScene* scene)
{
    auto it = std::find(m_Scenes.begin(), m_Scenes.end(), scene);
    return it != m_Scenes.end() ? *it : nullptr;
}

QueltScene* RuntimeSceneManager::GetSceneByPath(const core::string& path)
{
    for (QueltScene* scene : m_Scenes)
        if (scene->GetPath() == path)
            return scene;
    return nullptr;
}

QueltScene* RuntimeSceneManager::GetSceneByName(const core::string& name)
{
    SceneNameQuery query(name);
    for (QueltScene* scene : m_Scenes)
        if (SceneNameMatches(query, scene->GetName()))
            return scene;
    return nullptr;
}

QueltScene* RuntimeSceneManager::GetSceneByBuildIndex(int buildIndex)
{
    for (QueltScene* scene : m_Scenes)
        if (scene->GetBuildIndex() == buildIndex)
            return scene;
    return nullptr;
}

QueltScene* RuntimeSceneManager::GetSceneAt(int index)
{
    return index >= 0 && size_t(index) < m_Scenes.size() ? m_Scenes[size_t(index)] : nullptr;
}

QueltScene* RuntimeSceneManager::GetActiveScene()
{
    if (m_Active != nullptr)
        return m_Active;
    return m_LoadingStack.empty() ? nullptr : m_LoadingStack.back();
}

QueltScene* RuntimeSceneManager::GetLoadingScene()
{
    return m_LoadingStack.empty() ? m_Active : m_LoadingStack.back();
}

bool RuntimeSceneManager::SetActiveScene(QueltScene* scene)
{
    if (scene == nullptr || scene == m_Active || !scene->IsLoaded() || scene == m_DontDestroyOnLoad)
        return false;
    QueltScene* previous = m_Active;
    m_Active = scene;
    scene->SetManagersInContext();
    s_Callbacks.ActiveSceneChanged.Invoke(previous ? previous->GetHandle() : 0, scene->GetHandle());
    return true;
}

bool RuntimeSceneManager::ResolveScene(const core::string& name, int& buildIndex, core::string& path,
                                       core::string& levelFile, core::string& sharedAssets)
{
    if (buildIndex == -1 && !name.empty())
    {
        // A scene of a loaded bundle, when both its files are known to the persistent manager.
        const SceneModuleHooks& hooks = GetSceneModuleHooks();
        PersistentManager* pm = GetPersistentManager();
        core::string bundlePath, bundleLevel, bundleShared;
        if (hooks.findBundleScene && pm != nullptr &&
            hooks.findBundleScene(name, bundlePath, bundleLevel, bundleShared) &&
            pm->InsertPathName(bundleLevel, false) != -1 && pm->InsertPathName(bundleShared, false) != -1)
        {
            path = bundlePath;
            levelFile = bundleLevel;
            sharedAssets = bundleShared;
            return true;
        }
    }
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
        return false;
    if (buildIndex == -1)
    {
        if (name.empty())
            return false;
        const int index = settings->GetSceneIndex(name);
        if (index < 0)
            return false;
        buildIndex = index;
    }
    else if (buildIndex < 0 || buildIndex >= settings->GetSceneCount())
        return false;
    path = settings->scenes[size_t(buildIndex)];
    levelFile = settings->GetLevelName(buildIndex);
    if (path.empty() && levelFile.empty())
        return false;
    char shared[64];
    snprintf(shared, sizeof(shared), "sharedassets%d.assets", buildIndex);
    sharedAssets = shared;
    return true;
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsyncNameIndexInternal(const core::string& name, int buildIndex,
                                                                         int scriptLoadMode, int localPhysicsMode,
                                                                         bool mustCompleteNextFrame)
{
    core::string path, levelFile, sharedAssets;
    int resolvedIndex = buildIndex;
    if (!ResolveScene(name, resolvedIndex, path, levelFile, sharedAssets))
    {
        if (buildIndex >= 0)
            ErrorStringMsg("Scene with build index: %d couldn't be loaded because it has not been added to the build "
                           "settings.\nTo add a scene to the build settings use the menu File->Build Settings...",
                           buildIndex);
        else if (!name.empty())
            ErrorStringMsg("Scene '%s' couldn't be loaded because it has not been added to the build settings or the "
                           "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu "
                           "File->Build Settings...",
                           name.c_str());
        else
            ErrorStringMsg("Cannot load scene: Invalid scene name (empty string) and invalid build index %d", buildIndex);
        return nullptr;
    }
    LoadSceneParameters parameters;
    parameters.loadMode = scriptLoadMode == kLoadSceneAdditive ? kLoadSceneAdditive : kLoadSceneSingle;
    parameters.localPhysicsMode = localPhysicsMode;
    parameters.mustCompleteNextFrame = mustCompleteNextFrame;
    return LoadSceneAsync(path, levelFile, sharedAssets, resolvedIndex, parameters);
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const core::string& path, const core::string& levelFile,
                                                        const core::string& sharedAssetsFile, int buildIndex,
                                                        const LoadSceneParameters& parameters, QueltScene** outScene)
{
    QueltScene* scene = QueltScene::Create(kMemSceneLoad, path, sharedAssetsFile, buildIndex);
    if (parameters.loadMode != kLoadSceneNotListed)
        m_Scenes.push_back(scene);    // the creator's reference becomes the list's
    const SceneModuleHooks& hooks = GetSceneModuleHooks();
    const int32_t physics2D = (parameters.localPhysicsMode & 1) && hooks.createPhysicsScene2D ? hooks.createPhysicsScene2D() : -1;
    const int32_t physics3D = (parameters.localPhysicsMode & 2) && hooks.createPhysicsScene ? hooks.createPhysicsScene() : -1;
    scene->SetPhysicsScenes(physics3D, physics2D);
    LoadSceneOperation* op = AsyncOperation::Create<LoadSceneOperation>(kMemFile);
    op->SetScene(scene, levelFile, parameters.loadMode, parameters.mustCompleteNextFrame);
    scene->SetLoadingState(QueltScene::kLoading);
    scene->AddRef();
    m_Loading.push_back(scene);
    if (parameters.loadMode == kLoadSceneNotListed)
        scene->Release();    // the operation and the loading list hold it
    GetPreloadManager().AddToQueue(op);
    if (parameters.loadMode == kLoadSceneSingle || parameters.loadMode == kLoadSceneSingleNoActivation)
        CreateUnloadUnusedAssetsOperation(true, false)->Release();
    if (outScene != nullptr)
        *outScene = scene;
    return op;
}

QueltScene* RuntimeSceneManager::LoadScene(const core::string& path, const core::string& levelFile,
                                           const core::string& sharedAssetsFile, int buildIndex,
                                           const LoadSceneParameters& parameters)
{
    LoadSceneParameters synchronous = parameters;
    synchronous.mustCompleteNextFrame = true;
    QueltScene* scene = nullptr;
    LoadSceneOperation* op = LoadSceneAsync(path, levelFile, sharedAssetsFile, buildIndex, synchronous, &scene);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    op->Release();
    return scene;
}

void RuntimeSceneManager::FinishLoadingScene(int loadMode)
{
    if (m_LoadingStack.empty())
        return;
    QueltScene* scene = m_LoadingStack.back();
    scene->AddRef();    // held through the events below
    scene->SetLoadingState(QueltScene::kLoaded);
    auto it = std::find(m_Loading.begin(), m_Loading.end(), scene);
    if (it != m_Loading.end())
    {
        m_Loading.erase(it);
        scene->Release();
    }
    m_LoadingStack.pop_back();
    if (m_Active == nullptr)
        SetActiveScene(scene);
    InvokeManagedSceneEvent("Internal_SceneLoaded", scene->GetHandle(), loadMode, 2);
    scene->Release();
}

void RuntimeSceneManager::RegisterLoadedSceneAndAwake(QueltScene& scene, AwakeFromLoadQueue& awakeQueue, int loadMode)
{
    scene.RegisterLoadedManagers(&awakeQueue);
    if (loadMode != kLoadSceneAdditive && loadMode != kLoadSceneAdditiveAlt && loadMode != kLoadSceneNotListed)
        scene.SetManagersInContext();
    if (loadMode == kLoadSceneNotListed)
        s_Callbacks.SceneLoadedNotListed.Invoke(scene.GetHandle(), awakeQueue, loadMode);
    else
        s_Callbacks.SceneLoaded.Invoke(scene.GetHandle(), awakeQueue, loadMode);
    awakeQueue.PersistentManagerAwakeFromLoad();
    if (loadMode != kLoadSceneNotListed)
        s_Callbacks.SceneLoadedLate.Invoke(scene.GetHandle(), awakeQueue, loadMode);
}

bool RuntimeSceneManager::CanUnloadScene(QueltScene* scene)
{
    if (scene == nullptr || FindInList(scene) == nullptr)
        return false;
    switch (scene->GetLoadingState())
    {
        case QueltScene::kNotLoaded:
            return true;
        case QueltScene::kLoading:
        case QueltScene::kUnloading:
            return false;
        default:
            break;
    }
    int loaded = 0;
    for (QueltScene* s : m_Scenes)
        loaded += s->IsLoaded() ? 1 : 0;
    if (loaded > 1)
        return true;
    WarningStringMsg("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                     "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                     scene->GetPath().c_str(), scene->GetBuildIndex());
    return false;
}

UnloadSceneOperation* RuntimeSceneManager::UnloadSceneAsync(QueltScene* scene, int options)
{
    if (!CanUnloadScene(scene))
        return nullptr;
    UnloadSceneOperation* op = AsyncOperation::Create<UnloadSceneOperation>(kMemDefault, scene->GetHandle(), options);
    scene->SetLoadingState(QueltScene::kUnloading);
    GetPreloadManager().AddToQueue(op);
    return op;
}

bool RuntimeSceneManager::UnloadSceneImmediate(QueltScene* scene, int options)
{
    if (!CanUnloadScene(scene))
        return false;
    scene->SetLoadingState(QueltScene::kUnloading);
    UnloadScene(scene, options);
    RemoveSceneFromList(scene);
    return true;
}

void RuntimeSceneManager::UnloadScene(QueltScene* scene, int options)
{
    scene->AddRef();    // held through the events below
    if (scene == m_Active)
    {
        for (QueltScene* other : m_Scenes)
            if (other != scene && other->IsLoaded())
            {
                SetActiveScene(other);
                break;
            }
    }
    DestroyRoots(*scene);
    if (options & kUnloadAllEmbeddedSceneObjects)
    {
        dynamic_array<int32_t> owned(kMemTempAlloc);
        owned.swap(scene->GetOwnedObjects());
        for (int32_t id : owned)
            Object::DestroyByInstanceID(id, true);
    }
    s_Callbacks.SceneUnloaded.Invoke(scene->GetHandle());
    scene->DestroyManagers();
    scene->SetLoadingState(QueltScene::kNotLoaded);
    scene->Release();
}

void RuntimeSceneManager::RemoveSceneFromList(QueltScene* scene)
{
    auto it = std::find(m_Scenes.begin(), m_Scenes.end(), scene);
    if (it == m_Scenes.end())
        return;
    m_Scenes.erase(it);
    if (m_Active == scene)
        m_Active = nullptr;
    scene->Release();
}

void RuntimeSceneManager::DestroyWorldBeforeSingleLoad()
{
    for (QueltScene* scene : m_Scenes)
    {
        if (scene->GetLoadingState() == QueltScene::kLoaded || scene->GetLoadingState() == QueltScene::kUnloading)
        {
            scene->SetLoadingState(QueltScene::kUnloading);
            s_Callbacks.SceneUnloaded.Invoke(scene->GetHandle());
        }
    }
}

void RuntimeSceneManager::ReleaseUnloadedScenes()
{
    dynamic_array<QueltScene*> kept(kMemSceneManager);
    dynamic_array<QueltScene*> dropped(kMemSceneManager);
    for (QueltScene* scene : m_Scenes)
        (scene->GetLoadingState() == QueltScene::kLoading ? kept : dropped).push_back(scene);
    m_Scenes.swap(kept);
    m_Active = nullptr;
    for (QueltScene* scene : dropped)
    {
        if (scene->GetLoadingState() == QueltScene::kUnloading)
        {
            // Their managers go with the world; whatever root survived is no longer the scene's.
            scene->DestroyManagers();
            TransformRootList& roots = scene->GetRoots();
            while (!roots.Empty())
                RemoveRootTransform(*roots.At(0));
        }
        scene->Release();
    }
}

void RuntimeSceneManager::DestroyWorld()
{
    UnloadSceneObjects();
}

void RuntimeSceneManager::ReleaseLoadingScenes()
{
    dynamic_array<QueltScene*> loading(kMemSceneManager);
    loading.swap(m_Loading);
    for (QueltScene* scene : loading)
    {
        UnloadScene(scene, kUnloadSceneNone);
        RemoveSceneFromList(scene);
        scene->Release();
    }
}

void RuntimeSceneManager::AddRootToScene(QueltScene& scene, Transform& transform)
{
    if (transform.IsInSceneRootList())
        return;
    scene.GetRoots().PushBack(transform.GetSceneRootNode());
    transform.SetSceneHandleInternal(scene.GetHandle());
}

void RuntimeSceneManager::RemoveRootFromScene(Transform& transform)
{
    RemoveRootTransform(transform);
}

void RuntimeSceneManager::NotifyGameObjectSceneChange(GameObject& gameObject, QueltScene* newScene, QueltScene* oldScene)
{
    if (newScene != oldScene)
    {
        s_Callbacks.GameObjectSceneChanging.Invoke(&gameObject, oldScene ? oldScene->GetHandle() : 0);
        const int32_t new3D = newScene ? newScene->GetPhysicsScene() : -1;
        const int32_t new2D = newScene ? newScene->GetPhysicsScene2D() : -1;
        const int32_t old3D = oldScene ? oldScene->GetPhysicsScene() : -1;
        const int32_t old2D = oldScene ? oldScene->GetPhysicsScene2D() : -1;
        const SceneModuleHooks& hooks = GetSceneModuleHooks();
        if ((new3D != old3D || new2D != old2D) && hooks.movePhysicsObjects)
            hooks.movePhysicsObjects(gameObject, new3D, new2D);
    }
    const uint64_t newKey = newScene ? newScene->GetSortingKey() : 0;
    const uint64_t oldKey = oldScene ? oldScene->GetSortingKey() : 0;
    if (newKey != oldKey)
        s_Callbacks.GameObjectSceneChanged.Invoke(&gameObject);
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* go = dynamic_cast<GameObject*>(&object);
    if (go == nullptr)
        if (Component* component = dynamic_cast<Component*>(&object))
            go = component->GetGameObjectPtr();
    if (go == nullptr)
        return false;
    Transform* t = go->QueryComponent<Transform>();
    if (t == nullptr || t->GetParent() != nullptr)
    {
        WarningStringMsg("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return false;
    }
    QueltScene* old = GetSceneByHandle(t->GetSceneHandleInternal());
    if (old == m_DontDestroyOnLoad)
        return true;
    RemoveRootTransform(*t);
    AddRootToScene(*m_DontDestroyOnLoad, *t);
    NotifyGameObjectSceneChange(*go, m_DontDestroyOnLoad, old);
    return true;
}

void RuntimeSceneManager::MergeScenes(QueltScene* source, QueltScene* destination)
{
    if (source == nullptr || destination == nullptr || source->GetHandle() == destination->GetHandle())
        return;
    TransformRootList& roots = source->GetRoots();
    while (!roots.Empty())
    {
        Transform* t = roots.At(0);
        RemoveRootTransform(*t);
        AddRootToScene(*destination, *t);
        if (GameObject* go = t->GetGameObjectPtr())
            NotifyGameObjectSceneChange(*go, destination, source);
    }
    s_Callbacks.ScenesMerged.Invoke(source->GetHandle(), destination->GetHandle());
    source->SetLoadingState(QueltScene::kUnloading);
    UnloadScene(source, kUnloadSceneNone);
    RemoveSceneFromList(source);
}

QueltScene* RuntimeSceneManager::CreateInitialScene()
{
    QueltScene* scene = QueltScene::Create(kMemSceneManager, core::string(), core::string(), -1);
    m_Scenes.push_back(scene);
    scene->RegisterLoadedManagers(nullptr);
    scene->SetLoadingState(QueltScene::kLoaded);
    SetActiveScene(scene);
    return scene;
}

void CreateSceneManager()
{
    if (s_SceneManager)
        return;
    void* memory = MallocWithLabel(sizeof(RuntimeSceneManager), alignof(RuntimeSceneManager), kMemSceneManager,
                                   kAllocateOptionNone, "./Runtime/SceneManager/RuntimeSceneManager", __LINE__);
    s_SceneManager = new (memory) RuntimeSceneManager();
    TransformSceneServices services;
    services.GetLoadingScene = &ServiceGetLoadingScene;
    services.GetRootList = &ServiceGetRootList;
    services.NotifyGameObjectSceneChanged = &ServiceNotify;
    services.MoveGameObjectToScene = &ServiceMove;
    SetTransformSceneServices(services);
    SceneUnloadHooks unloadHooks;
    unloadHooks.BeginUnload = &BeginWorldUnload;
    unloadHooks.FinishUnload = &FinishWorldUnload;
    SetSceneUnloadHooks(unloadHooks);
}

void DestroySceneManager()
{
    if (!s_SceneManager)
        return;
    SetTransformSceneServices(TransformSceneServices());
    SetSceneUnloadHooks(SceneUnloadHooks());
    s_SceneManager->~RuntimeSceneManager();
    FreeWithLabel(s_SceneManager, kMemSceneManager);
    s_SceneManager = nullptr;
}

RuntimeSceneManager* GetSceneManager()
{
    return s_SceneManager;
}

SceneManagerCallbacks& GetSceneManagerCallbacks()
{
    return s_Callbacks;
}
