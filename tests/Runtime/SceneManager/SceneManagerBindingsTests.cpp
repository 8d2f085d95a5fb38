// The scene internal calls as scripts reach them: looked up by name in the
// internal-call table, called with script strings and value types, answering
// with script-side operations; and the script-side scene events.
#include <gtest/gtest.h>

#include <map>
#include <sched.h>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneManagerBindings.h"
#include "Runtime/SceneManager/SceneOperations.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Runtime/Scripting/ScriptingTestSupport.h"

namespace SceneBindingScripts
{
std::vector<std::string> g_ManagedEvents;

struct AsyncOperation : scriptruntime::Object
{
    void* m_Ptr;
};
struct Component : scriptruntime::Object
{
    void* m_CachedPtr;
};
// The script-side scene manager: its events record what they are told.
struct SceneManager : scriptruntime::Object
{
    static void Internal_SceneLoaded(int32_t scene, int32_t mode) { g_ManagedEvents.push_back("loaded mode " + std::to_string(mode) + (scene ? "" : " of no scene")); }
    static void Internal_SceneUnloaded(int32_t scene) { g_ManagedEvents.push_back(scene ? "unloaded" : "unloaded no scene"); }
    static void Internal_ActiveSceneChanged(int32_t previous, int32_t active)
    {
        g_ManagedEvents.push_back(std::string("active changed") + (previous ? "" : " from none") + (active ? "" : " to none"));
    }
};
} // namespace SceneBindingScripts
QUELT_SCRIPT_CLASS(SceneBindingScripts::AsyncOperation, "QueltEngine.CoreModule.dll", "QueltEngine", "AsyncOperation")
{
    decl.Field<&SceneBindingScripts::AsyncOperation::m_Ptr>("m_Ptr");
}
QUELT_SCRIPT_CLASS(SceneBindingScripts::Component, "QueltEngine.CoreModule.dll", "QueltEngine", "Component")
{
    decl.Field<&SceneBindingScripts::Component::m_CachedPtr>("m_CachedPtr");
}
QUELT_SCRIPT_CLASS(SceneBindingScripts::SceneManager, "QueltEngine.CoreModule.dll", "QueltEngine.SceneManagement", "SceneManager")
{
    decl.Method<&SceneBindingScripts::SceneManager::Internal_SceneLoaded>("Internal_SceneLoaded", {"scene", "mode"})
        .Method<&SceneBindingScripts::SceneManager::Internal_SceneUnloaded>("Internal_SceneUnloaded", {"scene"})
        .Method<&SceneBindingScripts::SceneManager::Internal_ActiveSceneChanged>("Internal_ActiveSceneChanged",
                                                                                 {"previousActiveScene", "newActiveScene"});
}

namespace
{
using SceneBindingScripts::g_ManagedEvents;

std::map<std::string, const void*>& Calls()
{
    static std::map<std::string, const void*> calls;
    return calls;
}
void RecordCall(const char* name, const void* implementation) { Calls()[name] = implementation; }

std::vector<std::string> g_Log;
void Capture(const LogEntry& e, LogType, bool) { g_Log.push_back(e.message); }


std::vector<std::pair<std::string, int32_t>> g_CameraScenes;
void SetCameraScene(Object& camera, int32_t scene) { g_CameraScenes.emplace_back(camera.GetClassName(), scene); }

class SceneManagerBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetConsoleHook([](int, const char*, va_list) { return true; });
        InitializeObjectModel();
        RegisterLogCallback(&Capture);
        g_Log.clear();
        g_ManagedEvents.clear();
        g_CameraScenes.clear();
        SetUnloadUnusedAssetsFunctionForTests([](bool, bool) {});
        scriptruntime::CreateRootDomain("scene-bindings-test");
        scripts = new TestScriptingManager();
        scripts->AddSlot("QueltEngine.dll", scriptruntime::LoadAssembly("QueltEngine.dll"), 2);
        scripts->AddSlot("QueltEngine.CoreModule.dll", scriptruntime::LoadAssembly("QueltEngine.CoreModule.dll"), 2);
        RegisterInternalCallHook(&RecordCall);
        RegisterInternalCalls();

        settings = Object::Produce<BuildSettings>();
        settings->scenes = { core::string("Assets/Menu.quelt"), core::string("Assets/Levels/Forest.quelt") };
        settings->levelNames = { core::string("level0"), core::string("level1") };
        SetManagerInContext(kBuildSettings, settings);
        CreateSceneManager();
        manager = GetSceneManager();
        initial = manager->CreateInitialScene();
        g_ManagedEvents.clear();
    }
    void TearDown() override
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        DestroySceneManager();
        DestroyPreloadManager();
        SetManagerInContext(kBuildSettings, nullptr);
        Object::Delete(settings);
        SetManagerInContext(kMonoManager, nullptr);
        delete scripts;
        scriptruntime::Shutdown();
        SetUnloadUnusedAssetsFunctionForTests(nullptr);
        UnregisterLogCallback(&Capture);
        CleanupObjectModel();
        SetConsoleHook(nullptr);
    }

    template<class F>
    F Call(const char* name)
    {
        auto it = Calls().find(name);
        EXPECT_NE(it, Calls().end()) << name;
        return it == Calls().end() ? nullptr : reinterpret_cast<F>(const_cast<void*>(it->second));
    }
    static ScriptingStringPtr Str(const char* text) { return Scripting::NewStringUTF8(text); }

    // The native operation behind a script-side operation (its reference passes to the caller).
    static AsyncOperation* Native(ScriptingObjectPtr wrapper)
    {
        return wrapper ? static_cast<AsyncOperation*>(reinterpret_cast<SceneBindingScripts::AsyncOperation*>(wrapper)->m_Ptr) : nullptr;
    }
    bool Complete(AsyncOperation* op)
    {
        for (int i = 0; i < 200000 && !op->IsDone(); ++i)
        {
            GetPreloadManager().UpdatePreloading();
            sched_yield();
        }
        return op->IsDone();
    }

    TestScriptingManager* scripts = nullptr;
    BuildSettings* settings = nullptr;
    RuntimeSceneManager* manager = nullptr;
    QueltScene* initial = nullptr;
};

typedef int32_t (*GetSceneCount)();
typedef void (*GetSceneAt)(int32_t, ScriptScene*);
typedef void (*GetActiveScene)(ScriptScene*);
typedef ScriptingObjectPtr (*LoadSceneCall)(ScriptingStringPtr, int32_t, ScriptLoadSceneParameters*, bool);
typedef ScriptingObjectPtr (*UnloadSceneCall)(ScriptingStringPtr, int32_t, bool, int32_t, bool*);
typedef ScriptingStringPtr (*GetName)(int32_t);
typedef int32_t (*GetBuildIndex)(int32_t);
typedef bool (*CanLoad)(ScriptingStringPtr);
typedef void (*SetCameraSceneCall)(ScriptingObjectPtr, ScriptScene*);
typedef bool (*DontDestroy)(ScriptingObjectPtr);

// The class name and message of the script exception a call raises; empty
// when it returns.
template<class F>
std::pair<std::string, std::string> Raised(F&& call)
{
    try
    {
        call();
    }
    catch (const scriptruntime::ManagedException& e)
    {
        return { ScriptingClassGetName(ScriptingObjectGetClassFast(e.Get())), scriptruntime::ExceptionMessage(e.Get()) };
    }
    return {};
}
} // namespace

TEST_F(SceneManagerBindingsTest, LoadsByNameAndIndexWithTheLoadErrorsAndAnswersSceneQueries)
{
    const char* prefix = "QueltEngine.SceneManagement.SceneManager::";
    auto load = Call<LoadSceneCall>((std::string(prefix) + "LoadSceneAsyncNameIndexInternal_Injected").c_str());
    auto count = Call<GetSceneCount>((std::string(prefix) + "get_sceneCount").c_str());
    auto at = Call<GetSceneAt>((std::string(prefix) + "GetSceneAt_Injected").c_str());
    auto active = Call<GetActiveScene>((std::string(prefix) + "GetActiveScene_Injected").c_str());
    auto name = Call<GetName>("QueltEngine.SceneManagement.Scene::GetNameInternal");
    auto buildIndex = Call<GetBuildIndex>("QueltEngine.SceneManagement.Scene::GetBuildIndexInternal");
    auto canLoad = Call<CanLoad>("QueltEngine.Application::CanStreamedLevelBeLoaded");
    ASSERT_TRUE(load && count && at && active && name && buildIndex && canLoad);

    ScriptLoadSceneParameters additive{ 1, 0 };
    const struct { const char* name; int32_t index; std::string message; } failures[] = {
        { "", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1" },
        { "Forest", 7, "Scene with build index: 7 couldn't be loaded because it has not been added to the build "
                       "settings.\nTo add a scene to the build settings use the menu File->Build Settings..." },
        { "Desert", -1, "Scene 'Desert' couldn't be loaded because it has not been added to the build settings or the "
                        "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build "
                        "Settings..." },
    };
    for (const auto& f : failures)
    {
        g_Log.clear();
        EXPECT_EQ(load(Str(f.name), f.index, &additive, false), nullptr);
        EXPECT_EQ(g_Log, std::vector<std::string>{ f.message });
    }
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(canLoad(Str("Desert")));
    EXPECT_TRUE(canLoad(Str("forest")));

    ScriptingObjectPtr wrapper = load(Str("Forest"), -1, &additive, false);
    AsyncOperation* op = Native(wrapper);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(count(), 2);
    ScriptScene second{ 0 }, current{ 0 }, outside{ 99 };
    at(1, &second);
    active(&current);
    // An index outside the list raises, after the invalid scene is written.
    for (int32_t index : { -1, 2 })
    {
        outside.m_Handle = 99;
        EXPECT_EQ(Raised([&] { at(index, &outside); }),
                  std::make_pair(std::string("IndexOutOfRangeException"), "Scene index \"" + std::to_string(index) + "\" is out of range."));
        EXPECT_EQ(outside.m_Handle, 0);
    }
    auto inBuild = Call<GetSceneCount>((std::string(prefix) + "get_sceneCountInBuildSettings").c_str());
    ASSERT_TRUE(inBuild);
    EXPECT_EQ(inBuild(), 2);
    EXPECT_EQ(current.m_Handle, initial->GetHandle());
    EXPECT_EQ(Scripting::StringToCore(name(second.m_Handle)), "Forest");
    EXPECT_EQ(buildIndex(second.m_Handle), 1);
    EXPECT_EQ(name(12345), nullptr);
    EXPECT_EQ(buildIndex(12345), -1);

    // Scripts hold the scene back at 0.9 and let it go.
    auto isDone = Call<bool (*)(ScriptingObjectPtr)>("QueltEngine.AsyncOperation::get_isDone");
    auto progress = Call<float (*)(ScriptingObjectPtr)>("QueltEngine.AsyncOperation::get_progress");
    auto allow = Call<void (*)(ScriptingObjectPtr, bool)>("QueltEngine.AsyncOperation::set_allowSceneActivation");
    auto isLoading = Call<bool (*)()>("QueltEngine.Application::get_isLoadingLevel");
    auto destroy = Call<void (*)(void*)>("QueltEngine.AsyncOperation::InternalDestroy");
    ASSERT_TRUE(isDone && progress && allow && isLoading && destroy);
    allow(wrapper, false);
    for (int i = 0; i < 200000 && progress(wrapper) < 0.9f; ++i)
    {
        GetPreloadManager().UpdatePreloading();
        sched_yield();
    }
    for (int i = 0; i < 5; ++i)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FLOAT_EQ(progress(wrapper), 0.9f);
    EXPECT_FALSE(isDone(wrapper));
    EXPECT_TRUE(isLoading());
    allow(wrapper, true);
    ASSERT_TRUE(Complete(op));
    EXPECT_TRUE(isDone(wrapper));
    EXPECT_FALSE(isLoading());
    EXPECT_EQ(g_ManagedEvents, std::vector<std::string>{ "loaded mode 1" });
    destroy(op);    // the script object goes: its reference with it
}

TEST_F(SceneManagerBindingsTest, UnloadsByNameOrIndexAndRefusesTheLastScene)
{
    auto unload = Call<UnloadSceneCall>("QueltEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal");
    auto load = Call<LoadSceneCall>("QueltEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected");
    ASSERT_TRUE(unload && load);

    bool ok = true;
    EXPECT_EQ(Raised([&] { unload(Str("Nowhere"), -1, false, 0, &ok); }),
              std::make_pair(std::string("ArgumentException"), std::string("Scene to unload is invalid")));
    EXPECT_FALSE(ok);
    EXPECT_EQ(Raised([&] { unload(nullptr, 7, false, 0, &ok); }).first, "ArgumentException");
    {
        // Inside physics callbacks only the queued form is allowed.
        ExecutionRestrictionScope physics(1);
        EXPECT_EQ(Raised([&] { unload(Str("Menu"), -1, true, 0, &ok); }),
                  std::make_pair(std::string("InvalidOperationException"),
                                 std::string("Scene cannot be unloaded synchronous during physics callbacks, use UnloadSceneAsync(...)")));
    }
    // The initial scene (empty path) is the last loaded one: it stays, with the warning.
    g_Log.clear();
    EXPECT_EQ(unload(Str(""), -1, true, 0, &ok), nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(g_Log, std::vector<std::string>{ "Unloading the last loaded scene (build index: -1), is not supported. "
                                               "Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to "
                                               "switch to another scene." });
    EXPECT_TRUE(initial->IsLoaded());

    ScriptLoadSceneParameters additive{ 1, 0 };
    AsyncOperation* loading = Native(load(nullptr, 1, &additive, false));
    ASSERT_TRUE(Complete(loading));
    loading->Release();
    g_ManagedEvents.clear();

    // Queued by a path given without "Assets/" and extension, then immediately
    // by build index once loaded again.
    ScriptingObjectPtr wrapper = unload(Str("Levels/Forest"), -1, false, 0, &ok);
    EXPECT_TRUE(ok);
    AsyncOperation* op = Native(wrapper);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(Complete(op));
    op->Release();
    EXPECT_EQ(manager->GetSceneCount(), 1);
    EXPECT_EQ(g_ManagedEvents, std::vector<std::string>{ "unloaded" });

    loading = Native(load(Str("Forest"), -1, &additive, false));
    ASSERT_TRUE(Complete(loading));
    loading->Release();
    EXPECT_EQ(unload(nullptr, 1, true, 0, &ok), nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(manager->GetSceneCount(), 1);
}

TEST(SceneUnloadPath, GetsTheAssetsFolderAndExtensionOnlyWhenMissing)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Levels/Town", "Assets/Levels/Town.quelt" },
        { "assets/Levels/Town.quelt", "assets/Levels/Town.quelt" },
        { "Assets/Town", "Assets/Town.quelt" },
        { "Levels/Town.quelt", "Assets/Levels/Town.quelt" },
        { "Levels/Town.QUELT", "Assets/Levels/Town.QUELT.quelt" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeUnloadScenePath(core::string(c.first)), c.second) << c.first;
}

TEST_F(SceneManagerBindingsTest, CameraSceneAndDontDestroyOnLoadReachTheirNativeObjects)
{
    auto setScene = Call<SetCameraSceneCall>("QueltEngine.Camera::set_scene_Injected");
    auto dontDestroy = Call<DontDestroy>("QueltEngine.Object::DontDestroyOnLoad");
    ASSERT_TRUE(setScene && dontDestroy);

    GameObject* go = Object::Produce<GameObject>();
    Transform* t = Object::Produce<Transform>();
    go->AddComponentInternal(t);
    RemoveRootTransform(*t);
    manager->AddRootToScene(*initial, *t);
    ScriptingClassPtr klass = FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine", "Component");
    ASSERT_NE(klass, nullptr);
    auto* wrapper = reinterpret_cast<SceneBindingScripts::Component*>(Scripting::NewObject(klass));
    wrapper->m_CachedPtr = t;

    // The camera module gives cameras their scene and leaves other components
    // alone; another setter installed in its place gets every call.
    ScriptScene scene{ initial->GetHandle() };
    setScene(wrapper, &scene);
    GameObject* cameraObject = Object::Produce<GameObject>();
    Camera* camera = Object::Produce<Camera>();
    cameraObject->AddComponentInternal(camera);
    auto* cameraWrapper = reinterpret_cast<SceneBindingScripts::Component*>(Scripting::NewObject(klass));
    cameraWrapper->m_CachedPtr = camera;
    setScene(cameraWrapper, &scene);
    EXPECT_EQ(camera->GetScene(), initial->GetHandle());
    cameraWrapper->m_CachedPtr = nullptr;
    Object::Delete(cameraObject);
    Object::Delete(camera);
    EXPECT_TRUE(g_CameraScenes.empty());
    SetCameraSceneSetter(&SetCameraScene);
    setScene(wrapper, &scene);
    SetCameraSceneSetter(nullptr);
    EXPECT_EQ(g_CameraScenes, (std::vector<std::pair<std::string, int32_t>>{ { "Transform", initial->GetHandle() } }));
    bool raised = false;
    try
    {
        setScene(nullptr, &scene);
    }
    catch (const scriptruntime::ManagedException& e)
    {
        raised = std::string(ScriptingClassGetName(ScriptingObjectGetClassFast(e.Get()))) == "NullReferenceException";
    }
    EXPECT_TRUE(raised);

    static std::vector<SceneHandle> s_Changing;
    s_Changing.clear();
    GetSceneManagerCallbacks().GameObjectSceneChanging.Register([](GameObject*, SceneHandle old) { s_Changing.push_back(old); });
    EXPECT_TRUE(dontDestroy(wrapper));    // a component stands for its root game object
    EXPECT_TRUE(dontDestroy(wrapper));    // already there: no second change
    GetSceneManagerCallbacks().GameObjectSceneChanging.Clear();
    EXPECT_EQ(s_Changing, std::vector<SceneHandle>{ initial->GetHandle() });
    EXPECT_EQ(t->GetSceneHandleInternal(), manager->GetDontDestroyOnLoadScene().GetHandle());
    EXPECT_FALSE(dontDestroy(nullptr));

    RemoveRootTransform(*t);
    Object::Delete(go);
    Object::Delete(t);
}

TEST_F(SceneManagerBindingsTest, ScriptsHearSceneEventsWithHandles)
{
    // The managed events follow the scene lists: a merge changes the active
    // scene and unloads the source.
    LoadSceneParameters additive;
    additive.loadMode = kLoadSceneAdditive;
    QueltScene* other = manager->LoadScene(core::string("Assets/Menu.quelt"), core::string("level0"),
                                           core::string(), 0, additive);
    ASSERT_NE(other, nullptr);
    g_ManagedEvents.clear();
    std::vector<std::string> merged;
    static std::vector<std::string>* s_Merged = &merged;
    GetSceneManagerCallbacks().ScenesMerged.Register([](SceneHandle, SceneHandle) { s_Merged->push_back("merged"); });
    manager->MergeScenes(initial, other);
    GetSceneManagerCallbacks().ScenesMerged.Clear();
    EXPECT_EQ(merged, std::vector<std::string>{ "merged" });
    EXPECT_EQ(g_ManagedEvents, (std::vector<std::string>{ "active changed", "unloaded" }));
    EXPECT_EQ(manager->GetSceneCount(), 1);
    EXPECT_EQ(manager->GetActiveScene(), other);
}
