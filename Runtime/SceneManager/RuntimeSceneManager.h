#pragma once
// The engine's scene manager: the scenes that exist at run time, the active
// scene and the DontDestroyOnLoad scene. It resolves scenes by path, name or
// build index in the build settings, queues their load and unload operations
// on the preload manager, and keeps each scene's root transforms (the
// transform hierarchy reaches it through TransformSceneServices).
//
// Created at engine start by the runtime initialize list, destroyed at stop.

#include <cstdint>

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/SceneManager/QueltScene.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class GameObject;
class AwakeFromLoadQueue;
class LoadSceneOperation;
class UnloadSceneOperation;

// The scene events. Lists are called in registration order; scenes are
// passed by handle (0 for none).
struct SceneManagerCallbacks
{
    // A scene was unloaded (its handle).
    CallbackArray<SceneHandle> SceneUnloaded;
    // The active scene changed (previous, new).
    CallbackArray<SceneHandle, SceneHandle> ActiveSceneChanged;
    // The source scene's roots moved to the destination (source, destination).
    CallbackArray<SceneHandle, SceneHandle> ScenesMerged;
    // A game object is about to move to another scene (game object, its old scene).
    CallbackArray<GameObject*, SceneHandle> GameObjectSceneChanging;
    // A game object moved to a scene of another sorting key.
    CallbackArray<GameObject*> GameObjectSceneChanged;
    // A loaded scene's managers are registered, its objects not yet awake
    // (scene, the load's awake queue, load mode); mode 6 goes to the
    // not-listed list instead. The late list runs after the objects' awake.
    CallbackArray<SceneHandle, AwakeFromLoadQueue&, int> SceneLoaded;
    CallbackArray<SceneHandle, AwakeFromLoadQueue&, int> SceneLoadedNotListed;
    CallbackArray<SceneHandle, AwakeFromLoadQueue&, int> SceneLoadedLate;
};
SceneManagerCallbacks& GetSceneManagerCallbacks();

enum LoadSceneMode
{
    kLoadSceneSingle = 0,
    kLoadSceneAdditive = 1,
    kLoadSceneFirst = 2,
    kLoadSceneSingleNoActivation = 3,
    kLoadSceneFirstNoActivation = 4,
    kLoadSceneAdditiveAlt = 5,
    kLoadSceneNotListed = 6,
};

struct LoadSceneParameters
{
    int32_t loadMode = kLoadSceneSingle;
    int32_t localPhysicsMode = 0;
    bool mustCompleteNextFrame = false;
};

enum UnloadSceneOptions
{
    kUnloadSceneNone = 0,
    kUnloadAllEmbeddedSceneObjects = 1,
};

class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    virtual QueltScene* GetSceneByHandle(SceneHandle handle);
    virtual void MergeScenes(QueltScene* source, QueltScene* destination);

    // The script entry: script mode 1 is additive, every other mode single.
    // Null after logging the error when the scene cannot be resolved.
    LoadSceneOperation* LoadSceneAsyncNameIndexInternal(const core::string& name, int buildIndex, int scriptLoadMode,
                                                        int localPhysicsMode, bool mustCompleteNextFrame);
    // Creates the scene and queues its operation; the caller owns one reference to the operation.
    LoadSceneOperation* LoadSceneAsync(const core::string& path, const core::string& levelFile,
                                       const core::string& sharedAssetsFile, int buildIndex,
                                       const LoadSceneParameters& parameters, QueltScene** outScene = nullptr);
    QueltScene* LoadScene(const core::string& path, const core::string& levelFile, const core::string& sharedAssetsFile,
                          int buildIndex, const LoadSceneParameters& parameters);
    UnloadSceneOperation* UnloadSceneAsync(QueltScene* scene, int options);
    bool UnloadSceneImmediate(QueltScene* scene, int options);
    bool CanUnloadScene(QueltScene* scene);

    QueltScene* GetSceneByPath(const core::string& path);
    QueltScene* GetSceneByName(const core::string& name);
    QueltScene* GetSceneByBuildIndex(int buildIndex);
    QueltScene* GetSceneAt(int index);
    QueltScene* GetActiveScene();
    // The scene objects are being loaded into: the innermost one being
    // activated, else the active scene.
    QueltScene* GetLoadingScene();
    bool SetActiveScene(QueltScene* scene);
    int GetSceneCount() const { return int(m_Scenes.size()); }
    QueltScene& GetDontDestroyOnLoadScene() { return *m_DontDestroyOnLoad; }

    bool DontDestroyOnLoad(Object& object);
    void AddRootToScene(QueltScene& scene, Transform& transform);
    void RemoveRootFromScene(Transform& transform);
    void NotifyGameObjectSceneChange(GameObject& gameObject, QueltScene* newScene, QueltScene* oldScene);

    QueltScene* CreateInitialScene();

    // Called by the load operation.
    void PushLoadingScene(QueltScene* scene) { m_LoadingStack.push_back(scene); }
    void FinishLoadingScene(int loadMode);
    // Activation of a loaded scene: its managers, the scene-loaded lists and
    // the awake of its objects.
    void RegisterLoadedSceneAndAwake(QueltScene& scene, AwakeFromLoadQueue& awakeQueue, int loadMode);
    // Destroys the world before a single load: every game object that is not
    // kept (DontDestroyOnLoad hierarchies carry hide flag 4 meanwhile); prints
    // "UnloadTime". Loaded scenes are marked unloading first
    // (DestroyWorldBeforeSingleLoad) and dropped after (ReleaseUnloadedScenes).
    void DestroyWorld();
    void DestroyWorldBeforeSingleLoad();
    void ReleaseUnloadedScenes();
    // Unloads the scene now (roots, owned objects) and notifies SceneUnloaded.
    void UnloadScene(QueltScene* scene, int options);
    void RemoveSceneFromList(QueltScene* scene);
    // At quit: scenes still loading are dropped.
    void ReleaseLoadingScenes();

    // Resolves a scene by name (build index -1) or build index: a loaded
    // bundle's scene first, else the build settings.
    bool ResolveScene(const core::string& name, int& buildIndex, core::string& path, core::string& levelFile,
                      core::string& sharedAssets);

private:
    QueltScene* FindInList(QueltScene* scene);

    dynamic_array<QueltScene*> m_Scenes;
    dynamic_array<QueltScene*> m_Loading;
    QueltScene* m_Active = nullptr;
    dynamic_array<QueltScene*> m_LoadingStack;
    QueltScene* m_DontDestroyOnLoad;
};

// The manager between engine start and shutdown; null outside.
RuntimeSceneManager* GetSceneManager();
// The start and stop steps the runtime initialize list runs (tests call them).
void CreateSceneManager();
void DestroySceneManager();
