// Scene loads from real scene files: a level file (a game object with its
// transform and components, the per-scene managers, an asset the scene owns,
// a global manager that is not the scene's) and its shared-assets file
// (PreloadData listing an asset), written with the engine's own writer and
// read back through the persistent manager on the loading thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/LevelGameManagers.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneLoadServices.h"
#include "Runtime/SceneManager/SceneOperations.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Transform/Transform.h"

namespace
{
std::vector<std::string> g_Events;
}

// A component that records its awake and "OnLevelWasLoaded".
class SceneLoadRecorder : public Component
{
    REGISTER_CLASS(SceneLoadRecorder);
    DECLARE_OBJECT_SERIALIZE();

public:
    SceneLoadRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Component::AwakeFromLoad(mode);
        g_Events.push_back(mode == kDidLoadThreaded ? "awake" : "awake " + std::to_string(int(mode)));
    }
    static void InitializeClass()
    {
        GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), GetLevelWasLoadedMessage(), &Record, nullptr);
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Component::Transfer(transfer); }

private:
    static void Record(void*, int, MessageData& data) { g_Events.push_back("OnLevelWasLoaded " + std::to_string(data.GetInt())); }
};
IMPLEMENT_REGISTER_CLASS(SceneLoadRecorder, 6110, Component,
                         ClassRegistrationOptions().Callbacks(&SceneLoadRecorder::InitializeClass, nullptr, nullptr));
IMPLEMENT_OBJECT_SERIALIZE(SceneLoadRecorder)

// An asset: owned by the scene when it sits in the level file.
class SceneTestAsset : public NamedObject
{
    REGISTER_CLASS(SceneTestAsset);
    DECLARE_OBJECT_SERIALIZE();

public:
    SceneTestAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int32_t m_Value = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
    }
};
IMPLEMENT_REGISTER_CLASS(SceneTestAsset, 6111, NamedObject, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(SceneTestAsset)

namespace
{
struct LogLine
{
    std::string message;
    uint32_t mode;
};
std::vector<LogLine> g_Log;
void Capture(const LogEntry& e, LogType, bool) { g_Log.push_back({ e.message, e.mode }); }
int Logged(const std::string& text)
{
    int n = 0;
    for (const LogLine& e : g_Log)
        n += e.message == text;
    return n;
}

int g_Collections = 0;
void CountCollection(bool, bool) { ++g_Collections; }

void OnUnloaded(SceneHandle) { g_Events.push_back("SceneUnloaded"); }
// The scene being activated counts as the active one while none is.
void OnLoaded(SceneHandle scene, AwakeFromLoadQueue&, int mode)
{
    QueltScene* active = GetSceneManager()->GetActiveScene();
    g_Events.push_back("SceneLoaded " + std::to_string(mode) + (active && active->GetHandle() == scene ? "" : " (another scene active)"));
}
std::vector<std::string> g_Timings;
void OnTimings(int32_t buildIndex, float, float, float, float total, const core::string& name)
{
    g_Timings.push_back(std::to_string(buildIndex) + " " + name.c_str() + (total >= 0.0f ? "" : " negative"));
}
void OnLoadedLate(SceneHandle, AwakeFromLoadQueue&, int mode) { g_Events.push_back("SceneLoadedLate " + std::to_string(mode)); }
void OnActiveChanged(SceneHandle previous, SceneHandle) { g_Events.push_back(previous ? "ActiveSceneChanged" : "ActiveSceneChanged from none"); }
void OnAfterSceneAwake() { g_Events.push_back("AfterSceneAwake"); }

class SceneFileLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetConsoleHook([](int, const char*, va_list) { return true; });
        InitializeObjectModel();
        SceneLoadRecorder::InitializeClass();
        GetMessageHandler().ResolveCallbacks();
        RegisterLogCallback(&Capture);
        g_Log.clear();
        g_Events.clear();
        g_Collections = 0;
        SetUnloadUnusedAssetsFunctionForTests(&CountCollection);
        pm = CreatePathNamePersistentManager();
        char folder[] = "/tmp/sceneloadXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir = folder;
        WriteSceneFiles();

        settings = Object::Produce<BuildSettings>();
        settings->scenes = { core::string("Assets/Scenes/Castle.quelt") };
        settings->levelNames = { core::string("level0") };
        SetManagerInContext(kBuildSettings, settings);
        CreateSceneManager();
        manager = GetSceneManager();
        SceneManagerCallbacks& callbacks = GetSceneManagerCallbacks();
        callbacks.SceneUnloaded.Register(&OnUnloaded);
        callbacks.SceneLoaded.Register(&OnLoaded);
        callbacks.SceneLoadedLate.Register(&OnLoadedLate);
        callbacks.ActiveSceneChanged.Register(&OnActiveChanged);
        AfterSceneAwake.Register(&OnAfterSceneAwake);
        SceneLoadTimings.Register(&OnTimings);
        g_Timings.clear();
    }

    void TearDown() override
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        SceneManagerCallbacks& callbacks = GetSceneManagerCallbacks();
        callbacks.SceneUnloaded.Unregister(&OnUnloaded);
        callbacks.SceneLoaded.Unregister(&OnLoaded);
        callbacks.SceneLoadedLate.Unregister(&OnLoadedLate);
        callbacks.ActiveSceneChanged.Unregister(&OnActiveChanged);
        AfterSceneAwake.Unregister(&OnAfterSceneAwake);
        SceneLoadTimings.Unregister(&OnTimings);
        // Everything the scenes made goes: game objects, then the scenes' managers and assets.
        manager->DestroyWorld();
        DestroySceneManager();
        DestroyPreloadManager();
        // (The second LightmapSettings of the level is nobody's: the unused-asset collection takes such.)
        for (const Type* type : { SceneTestAsset::GetTypeStatic(), PreloadData::GetTypeStatic(), LevelGameManager::GetTypeStatic() })
        {
            std::vector<Object*> left;
            Object::FindObjectsOfType(type, left);
            for (Object* o : left)
                Object::Delete(o);
        }
        SetManagerInContext(kBuildSettings, nullptr);
        Object::Delete(settings);
        DestroyPersistentManager();
        for (const char* name : { "/level0", "/sharedassets0.assets" })
            std::remove((dir + name).c_str());
        rmdir(dir.c_str());
        SetUnloadUnusedAssetsFunctionForTests(nullptr);
        UnregisterLogCallback(&Capture);
        CleanupObjectModel();
        SetConsoleHook(nullptr);
    }

    template<class T>
    T* Make(const char* stream, int64_t pathID)
    {
        const int32_t id = pm->GetInstanceIDForFileAndLocalID(core::string(stream), pathID);
        T* object = static_cast<T*>(Object::Produce(T::GetTypeStatic(), T::GetTypeStatic(), id, kMemBaseObject, kCreateObjectDefault));
        files[stream].emplace_back(pathID, object);
        return object;
    }

    void WriteFile(const char* stream)
    {
        SerializedFileWriter writer;
        const core::string real((dir + "/" + stream).c_str());
        const int32_t index = pm->StreamIndexForPath(core::string(stream), 1);
        pm->SetActiveWritingStream(index, &writer.GetExternals());
        for (const auto& entry : files[stream])
            writer.AddObject(entry.first, *entry.second);
        pm->SetActiveWritingStream(-1);
        ASSERT_TRUE(writer.WriteToFile(real));
        pm->SetStreamPathRemap(core::string(stream), real);
    }

    void WriteSceneFiles()
    {
        GameObject* go = Make<GameObject>("level0", 1);
        go->Reset();
        go->SetName("Keep");
        go->Activate();
        Transform* t = Make<Transform>("level0", 2);
        go->AppendComponentNoHookup(t);
        go->AppendComponentNoHookup(Make<SceneLoadRecorder>("level0", 3));
        Make<RenderSettings>("level0", 4);
        Make<LightmapSettings>("level0", 5)->m_EnableRealtimeLightmaps = true;
        Make<LightmapSettings>("level0", 6);    // one too many
        Make<SceneTestAsset>("level0", 7)->m_Value = 7;
        Make<BuildSettings>("level0", 8);       // a global manager: never the scene's

        PreloadData* preload = Make<PreloadData>("sharedassets0.assets", 1);
        preload->Reset();
        SceneTestAsset* shared = Make<SceneTestAsset>("sharedassets0.assets", 2);
        shared->m_Value = 2;
        preload->m_Assets.push_back(PPtr<Object>(shared));
        WriteFile("level0");
        WriteFile("sharedassets0.assets");
        for (auto& file : files)
            for (auto it = file.second.rbegin(); it != file.second.rend(); ++it)
                Object::Delete(it->second);
        files.clear();
    }

    // Runs frames until the operation completed (bounded; the loading thread does the first part).
    bool Complete(AsyncOperation* op)
    {
        for (int i = 0; i < 200000 && !op->IsDone(); ++i)
        {
            GetPreloadManager().UpdatePreloading();
            sched_yield();
        }
        return op->IsDone();
    }

    template<class T>
    T* Manager(QueltScene& scene, int index)
    {
        Object* o = Object::IDToPointer(scene.GetManagerID(index));
        return o != nullptr && o->Is<T>() ? static_cast<T*>(o) : nullptr;
    }

    PersistentManager* pm = nullptr;
    std::string dir;
    std::map<std::string, std::vector<std::pair<int64_t, Object*>>> files;
    BuildSettings* settings = nullptr;
    RuntimeSceneManager* manager = nullptr;
};
} // namespace

TEST_F(SceneFileLoadTest, SingleLoadRegistersManagersWakesObjectsAndFiresListsInOrder)
{
    QueltScene* initial = manager->CreateInitialScene();
    const int32_t initialRender = initial->GetManagerID(1);
    ASSERT_NE(Manager<RenderSettings>(*initial, 1), nullptr);    // an empty scene gets default managers
    EXPECT_EQ(GetManagerPtrFromContext(kRenderSettings), Object::IDToPointer(initialRender));
    g_Events.clear();

    LoadSceneOperation* op = manager->LoadSceneAsyncNameIndexInternal(core::string("castle"), -1, 0, 0, false);
    ASSERT_NE(op, nullptr);
    QueltScene* scene = op->GetScene();
    ASSERT_TRUE(Complete(op));
    EXPECT_FALSE(scene->HasLoadFailed());
    EXPECT_EQ(g_Events, (std::vector<std::string>{ "SceneUnloaded", "SceneLoaded 0", "awake", "SceneLoadedLate 0",
                                                   "OnLevelWasLoaded 0", "AfterSceneAwake", "ActiveSceneChanged from none" }));
    EXPECT_EQ(g_Timings, std::vector<std::string>{ "0 Castle" });
    EXPECT_EQ(Logged("Multiple managers are loaded of type: LightmapSettings"), 1);

    // The loaded managers are the scene's and in the table; missing classes got defaults.
    RenderSettings* render = Manager<RenderSettings>(*scene, 1);
    LightmapSettings* lightmap = Manager<LightmapSettings>(*scene, 2);
    ASSERT_NE(render, nullptr);
    ASSERT_NE(lightmap, nullptr);
    EXPECT_TRUE(lightmap->GetEnableRealtimeLightmaps());    // the first of the two
    EXPECT_NE(Manager<OcclusionCullingSettings>(*scene, 0), nullptr);
    EXPECT_NE(Manager<NavMeshSettings>(*scene, 3), nullptr);
    EXPECT_EQ(GetManagerPtrFromContext(kRenderSettings), render);
    EXPECT_EQ(GetLightmapSettingsPtr(), lightmap);
    EXPECT_EQ(Object::IDToPointer(initialRender), nullptr);    // the old scene's went with it

    // The root joined the scene; the level's asset is owned by it; the global
    // manager of the level file was not loaded; the pre-loaded shared asset is.
    ASSERT_EQ(scene->GetRoots().Size(), 1u);
    GameObject* root = scene->GetRoots().At(0)->GetGameObjectPtr();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Keep");
    EXPECT_TRUE(root->IsActiveInHierarchy());
    EXPECT_EQ(CountActiveGameObjects(0) + CountActiveGameObjects(1), 1u);
    ASSERT_EQ(scene->GetOwnedObjects().size(), 1u);
    Object* owned = Object::IDToPointer(scene->GetOwnedObjects()[0]);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(static_cast<SceneTestAsset*>(owned)->m_Value, 7);
    std::vector<Object*> buildSettings;
    Object::FindObjectsOfType(BuildSettings::GetTypeStatic(), buildSettings);
    EXPECT_EQ(buildSettings.size(), 1u);
    Object* sharedAsset = Object::IDToPointer(pm->GetInstanceIDForFileAndLocalID(core::string("sharedassets0.assets"), 2));
    ASSERT_NE(sharedAsset, nullptr);
    EXPECT_EQ(static_cast<SceneTestAsset*>(sharedAsset)->m_Value, 2);
    op->Release();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(g_Collections, 1);

    // Loading the same scene again replaces it with new objects.
    const int32_t firstRootID = root->GetInstanceID();
    g_Events.clear();
    LoadSceneOperation* again = manager->LoadSceneAsyncNameIndexInternal(core::string(), 0, 0, 0, false);
    ASSERT_TRUE(Complete(again));
    QueltScene* second = again->GetScene();
    ASSERT_EQ(second->GetRoots().Size(), 1u);
    EXPECT_NE(second->GetRoots().At(0)->GetGameObjectPtr()->GetInstanceID(), firstRootID);
    EXPECT_EQ(Object::IDToPointer(firstRootID), nullptr);
    EXPECT_EQ(manager->GetSceneCount(), 1);
    again->Release();
}

TEST_F(SceneFileLoadTest, AdditiveLoadKeepsTheActiveScenesManagersAndUnloadDestroysItsOwn)
{
    QueltScene* initial = manager->CreateInitialScene();
    Object* initialRender = Object::IDToPointer(initial->GetManagerID(1));
    g_Events.clear();

    LoadSceneOperation* op = manager->LoadSceneAsyncNameIndexInternal(core::string("Assets/Scenes/Castle.quelt"), -1, 1, 0, false);
    ASSERT_NE(op, nullptr);
    QueltScene* scene = op->GetScene();
    scene->AddRef();
    ASSERT_TRUE(Complete(op));
    op->Release();
    EXPECT_EQ(g_Events, (std::vector<std::string>{ "SceneLoaded 1 (another scene active)", "awake", "SceneLoadedLate 1" }));
    EXPECT_EQ(manager->GetActiveScene(), initial);
    EXPECT_EQ(GetManagerPtrFromContext(kRenderSettings), initialRender);    // additive: the table stays
    ASSERT_EQ(scene->GetOwnedObjects().size(), 1u);
    const int32_t ownedID = scene->GetOwnedObjects()[0];
    const int32_t renderID = scene->GetManagerID(1);
    const int32_t rootID = scene->GetRoots().At(0)->GetGameObjectPtr()->GetInstanceID();
    EXPECT_EQ(g_Collections, 0);

    // Unloading with option 1 takes the roots, the owned objects and the managers.
    g_Events.clear();
    UnloadSceneOperation* unload = manager->UnloadSceneAsync(scene, kUnloadAllEmbeddedSceneObjects);
    ASSERT_NE(unload, nullptr);
    EXPECT_EQ(scene->GetLoadingState(), QueltScene::kUnloading);
    ASSERT_TRUE(Complete(unload));
    unload->Release();
    EXPECT_EQ(g_Events, std::vector<std::string>{ "SceneUnloaded" });
    EXPECT_EQ(scene->GetLoadingState(), QueltScene::kNotLoaded);
    EXPECT_EQ(Object::IDToPointer(rootID), nullptr);
    EXPECT_EQ(Object::IDToPointer(ownedID), nullptr);
    EXPECT_EQ(Object::IDToPointer(renderID), nullptr);
    EXPECT_EQ(scene->GetManagerID(1), 0);
    EXPECT_EQ(manager->GetSceneCount(), 1);
    scene->Release();
}

TEST_F(SceneFileLoadTest, FirstSceneLoadSendsNoLevelMessageAndReawakensThePhysicsManager)
{
    PhysicsManager* physics = Object::Produce<PhysicsManager>();
    SetManagerInContext(kPhysicsManager, physics);
    manager->CreateInitialScene();
    g_Events.clear();
    LoadSceneParameters parameters;
    parameters.loadMode = kLoadSceneFirst;
    QueltScene* scene = manager->LoadScene(core::string("Assets/Scenes/Castle.quelt"), core::string("level0"),
                                           core::string("sharedassets0.assets"), 0, parameters);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLoadingState(), QueltScene::kLoaded);
    EXPECT_EQ(manager->GetActiveScene(), scene);
    EXPECT_EQ(g_Events, (std::vector<std::string>{ "SceneUnloaded", "SceneLoaded 2", "awake", "SceneLoadedLate 2",
                                                   "AfterSceneAwake", "ActiveSceneChanged from none" }));
    // Once after the level load, once more for the first scene's physics scenes.
    EXPECT_EQ(physics->GetAwakeCount(), 2);
    EXPECT_EQ(g_Collections, 0);    // the first scene queues no collection
    SetManagerInContext(kPhysicsManager, nullptr);
    Object::Delete(physics);
}

namespace
{
std::vector<std::string> g_ModuleCalls;
}

TEST_F(SceneFileLoadTest, ModuleStepsRunWhenTheModulesArePresent)
{
    SceneModuleHooks hooks;
    hooks.giSceneLoadStarted = [] { g_ModuleCalls.push_back("gi load started"); };
    hooks.giSetSceneLightingData = [](int32_t scene, int32_t) { g_ModuleCalls.push_back(scene ? "gi lighting data" : "gi lighting data of no scene"); };
    hooks.giUpdateRealtimeSystems = [] { g_ModuleCalls.push_back("gi realtime"); };
    hooks.createPhysicsScene = [] { g_ModuleCalls.push_back("3d scene"); return int32_t(7); };
    hooks.createPhysicsScene2D = [] { g_ModuleCalls.push_back("2d scene"); return int32_t(8); };
    hooks.isDefaultPhysicsScene = [](int32_t handle) { return handle == 7; };
    hooks.destroyPhysicsScene = [](int32_t) { g_ModuleCalls.push_back("3d scene destroyed"); };
    hooks.destroyPhysicsScene2D = [](int32_t handle) { g_ModuleCalls.push_back("2d scene " + std::to_string(handle) + " destroyed"); };
    hooks.findBundleScene = [](const core::string& name, core::string& path, core::string& level, core::string& shared) {
        if (name != "Bundled")
            return false;
        path = "Assets/Bundled.quelt";
        level = "level0";
        shared = "sharedassets0.assets";
        return true;
    };
    g_ModuleCalls.clear();
    SetSceneModuleHooks(hooks);

    manager->CreateInitialScene();
    // A loaded bundle's scene is found by name before the build settings.
    LoadSceneOperation* op = manager->LoadSceneAsyncNameIndexInternal(core::string("Bundled"), -1, 1, 3, false);
    ASSERT_NE(op, nullptr);
    QueltScene* scene = op->GetScene();
    EXPECT_EQ(scene->GetPath(), "Assets/Bundled.quelt");
    EXPECT_EQ(scene->GetPhysicsScene(), 7);
    EXPECT_EQ(scene->GetPhysicsScene2D(), 8);
    ASSERT_TRUE(Complete(op));
    op->Release();
    // Real-time systems follow the active scene's lightmap settings, which have it off.
    EXPECT_EQ(g_ModuleCalls, (std::vector<std::string>{ "2d scene", "3d scene", "gi load started", "gi lighting data" }));

    // The scene's own physics scenes go with it; the module's default one stays.
    g_ModuleCalls.clear();
    EXPECT_TRUE(manager->UnloadSceneImmediate(scene, 0));
    EXPECT_EQ(g_ModuleCalls, std::vector<std::string>{ "2d scene 8 destroyed" });
    SetSceneModuleHooks(SceneModuleHooks());
}
