#pragma once
// The preload-manager operations that move scenes in and out of memory.
// A scene load reads the scene's shared-assets and level files on the loading
// thread, awakens the objects in time slices, holds at progress 0.9 while
// scene activation is off, and activates the scene on the main thread one
// update after its last object was awakened.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/SceneManager/QueltScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

// Invoked when a scene load reports its timings: the scene's build index, the
// four durations in milliseconds (thread part, completion step, time slices,
// total) and the scene's name.
typedef CallbackArray<int32_t, float, float, float, float, const core::string&> SceneLoadTimingCallbackArray;
extern SceneLoadTimingCallbackArray SceneLoadTimings;
// Invoked after a single-mode scene load has awakened its objects and sent
// "OnLevelWasLoaded".
extern CallbackArray<> AfterSceneAwake;

class PersistentManager;

class LoadSceneOperation : public LoadOperation
{
public:
    explicit LoadSceneOperation(MemLabelIdentifier label);
    ~LoadSceneOperation() override;

    void SetScene(QueltScene* scene, const core::string& levelPath, int loadMode, bool mustCompleteNextFrame);
    QueltScene* GetScene() const { return m_Scene; }
    int GetLoadMode() const { return m_LoadMode; }
    // The scene's loaded objects waiting for its activation.
    AwakeFromLoadQueue& GetSceneAwakeQueue() { return m_SceneAwakeQueue; }

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    void ReportTimings(float threadMs, float completionMs, float slicesMs, float totalMs) override;
    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
    core::string GetDebugName() override { return m_LevelPath; }

private:
    void CollectPreloadList(PersistentManager& pm, dynamic_array<int32_t>& preload);
    void FinishLevelFile(PersistentManager& pm);
    void ReportUnreadableLevel();
    void ActivateSingle();
    void ActivateAdditive();
    void ActivateFirstScene();

    QueltScene* m_Scene = nullptr;
    core::string m_LevelPath;
    AwakeFromLoadQueue m_SceneAwakeQueue;
    int m_LoadMode = 0;
    bool m_AllowSceneActivation = true;
    bool m_ActivationDeferred = false;
    bool m_MustCompleteNextFrame = false;
};

class UnloadSceneOperation : public PreloadManagerOperation
{
public:
    UnloadSceneOperation(MemLabelIdentifier label, SceneHandle scene, int options);
    void Perform() override {}
    bool IntegrateTimeSliced(int) override { return true; }
    void IntegrateMainThread() override;

private:
    SceneHandle m_Scene;
    int m_Options;
};

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    UnloadUnusedAssetsOperation(MemLabelIdentifier label, bool includeSceneObjects, bool secondOption);
    void Perform() override;
    bool IntegrateTimeSliced(int) override { return true; }
    void IntegrateMainThread() override;
    bool CanLoadingThreadContinue() override { return false; }

private:
    bool m_IncludeSceneObjects;
    bool m_SecondOption;
};

class MessageIdentifier;
class PersistentManager;
// "OnLevelWasLoaded" (the scene's build index), sent after single loads.
const MessageIdentifier& GetLevelWasLoadedMessage();

// Allocates, queues and returns the operation with the creator's reference.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool includeSceneObjects, bool secondOption);

// Replaces the unused-asset collection the operation runs (tests count it);
// null restores GarbageCollectSharedAssets.
void SetUnloadUnusedAssetsFunctionForTests(void (*collect)(bool, bool));
