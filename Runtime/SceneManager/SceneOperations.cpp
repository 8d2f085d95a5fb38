#include "Runtime/SceneManager/SceneOperations.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneNameQuery.h"
#include "Runtime/Serialize/PersistentManager.h"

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

LoadSceneOperation::LoadSceneOperation(MemLabelIdentifier label) : LoadOperation(label), m_LevelPath(kMemString)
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
        SceneLoadTimingCallbacks.Invoke(m_Scene->GetBuildIndex(), threadMs, completionMs, slicesMs, totalMs,
                                        m_Scene->GetName());
}

// Lists the objects of one file that the scene loads (global managers are
// the engine's, not the scene's). False when the file cannot be read.
bool LoadSceneOperation::ListFileObjects(const core::string& path, dynamic_array<int32_t>& ids)
{
    PersistentManager* pm = GetPersistentManager();
    if (pm == nullptr || pm->GetFileForPath(path) == nullptr)
        return false;
    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    dynamic_array<const Type*> types(kMemTempAlloc);
    pm->GetLoadableObjects(path, localIDs, types);
    const Type* globalManager = GlobalGameManager::GetTypeStatic();
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        if (types[i] != nullptr && types[i]->IsDerivedFrom(globalManager))
            continue;
        ids.push_back(pm->GetInstanceIDForFileAndLocalID(path, localIDs[i]));
    }
    return true;
}

void LoadSceneOperation::Perform()
{
    dynamic_array<int32_t>& ids = GetInstanceIDs();
    ids.clear();
    if (m_Scene != nullptr)
    {
        const core::string& shared = m_Scene->GetSharedAssetsFile();
        // A missing shared-assets file is normal for scenes without one; a
        // level file that cannot be read is a failed load, and says so.
        if (!shared.empty())
            ListFileObjects(shared, ids);
        if (!ListFileObjects(m_LevelPath, ids))
        {
            m_Scene->SetLoadFailed(true);
            ErrorStringMsg("Failed to load scene '%s': its file '%s' could not be read.", m_Scene->GetPath().c_str(),
                           m_LevelPath.c_str());
        }
    }
    LoadOperation::Perform();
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
    RuntimeSceneManager* manager = GetSceneManager();
    if (manager != nullptr && m_Scene != nullptr)
        manager->sceneLoaded.Invoke(m_Scene->GetHandle(), m_LoadMode);
}

void LoadSceneOperation::ActivateSingle()
{
    RuntimeSceneManager* manager = GetSceneManager();
    if (manager != nullptr)
        manager->DestroyWorldBeforeSingleLoad();
    ActivateAdditive();
    if (m_LoadMode != kLoadSceneFirst && m_Scene != nullptr)
    {
        // To every active game object, with the scene's build index.
        std::vector<GameObject*> targets;
        for (int list = 0; list < 2; ++list)
            for (size_t i = 0, n = CountActiveGameObjects(list); i < n; ++i)
                if (GameObject* go = GetActiveGameObjectAt(list, i))
                    targets.push_back(go);
        for (GameObject* go : targets)
        {
            MessageData data(nullptr, intptr_t(m_Scene->GetBuildIndex()));
            go->SendMessage(kLevelWasLoaded, data);
        }
    }
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager* manager = GetSceneManager();
    if (manager != nullptr && m_Scene != nullptr)
        manager->PushLoadingScene(m_Scene);
    switch (m_LoadMode)
    {
        case kLoadSceneSingle:
        case kLoadSceneFirst:
            ActivateSingle();
            break;
        case kLoadSceneAdditive:
        case kLoadSceneAdditiveAlt:
            ActivateAdditive();
            break;
        default:
            break;
    }
    if (manager != nullptr && m_Scene != nullptr)
        manager->FinishLoadingScene(m_LoadMode);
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
