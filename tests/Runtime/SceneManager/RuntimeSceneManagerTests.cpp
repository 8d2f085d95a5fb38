#include <gtest/gtest.h>

#include <sched.h>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneOperations.h"
#include "Runtime/Transform/Transform.h"

// Records "OnLevelWasLoaded" with its build index.
class LevelListener : public Component
{
    REGISTER_CLASS(LevelListener);

public:
    LevelListener(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), GetLevelWasLoadedMessage(), &Record, nullptr);
    }
    static std::vector<int>& Received()
    {
        static std::vector<int> s_Received;
        return s_Received;
    }

private:
    static void Record(void*, int, MessageData& data) { Received().push_back(data.GetInt()); }
};
IMPLEMENT_REGISTER_CLASS(LevelListener, 6100, Component,
                         ClassRegistrationOptions().Module("Test").Callbacks(&LevelListener::InitializeClass, nullptr, nullptr));

namespace
{
struct Entry
{
    std::string message;
    uint32_t mode;
};
std::vector<Entry> g_Log;
void Capture(const LogEntry& e, LogType, bool) { g_Log.push_back({ e.message, e.mode }); }
int Logged(const std::string& text)
{
    int n = 0;
    for (const Entry& e : g_Log)
        n += e.message == text;
    return n;
}

int g_Collections = 0;
void CountCollection(bool, bool) { ++g_Collections; }

class SceneManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetConsoleHook([](int, const char*, va_list) { return true; });
        InitializeObjectModel();
        RegisterLogCallback(&Capture);
        g_Log.clear();
        g_Collections = 0;
        SetUnloadUnusedAssetsFunctionForTests(&CountCollection);
        settings = Object::Produce<BuildSettings>();
        settings->scenes = { core::string("Assets/Scenes/Menu.scene"), core::string("Assets/Scenes/Level.scene") };
        settings->levelNames = { core::string("level0"), core::string("level1") };
        SetManagerInContext(kBuildSettings, settings);
        CreateSceneManager();
        manager = GetSceneManager();
    }
    void TearDown() override
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        DestroySceneManager();
        DestroyPreloadManager();
        SetManagerInContext(kBuildSettings, nullptr);
        Object::Delete(settings);
        SetUnloadUnusedAssetsFunctionForTests(nullptr);
        UnregisterLogCallback(&Capture);
        CleanupObjectModel();
        SetConsoleHook(nullptr);
    }
    // Frames until the operation reaches the progress (bounded; the loading
    // thread does the first part).
    bool UpdateUntil(AsyncOperation* op, float progress)
    {
        for (int i = 0; i < 200000; ++i)
        {
            GetPreloadManager().UpdatePreloading();
            if (op->GetProgress() >= progress)
                return true;
            sched_yield();
        }
        return false;
    }
    Transform* MakeRoot(const char* name, QueltScene& scene)
    {
        GameObject* go = Object::Produce<GameObject>();
        go->SetName(name);
        Transform* t = Object::Produce<Transform>();
        go->AddComponentInternal(t);
        RemoveRootTransform(*t);
        manager->AddRootToScene(scene, *t);
        return t;
    }
    BuildSettings* settings = nullptr;
    RuntimeSceneManager* manager = nullptr;
};
} // namespace

TEST_F(SceneManagerTest, UnresolvableLoadsLogTheirErrorAndReturnNull)
{
    struct Case { const char* name; int buildIndex; std::string message; };
    const Case cases[] = {
        { "", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1" },
        { "Level", 7, "Scene with build index: 7 couldn't be loaded because it has not been added to the build "
                      "settings.\nTo add a scene to the build settings use the menu File->Build Settings..." },
        { "Nowhere", -1, "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings or "
                         "the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu "
                         "File->Build Settings..." },
    };
    for (const Case& c : cases)
    {
        g_Log.clear();
        EXPECT_EQ(manager->LoadSceneAsyncNameIndexInternal(core::string(c.name), c.buildIndex, 0, 0, false), nullptr);
        ASSERT_EQ(g_Log.size(), 1u) << c.name;
        EXPECT_EQ(g_Log[0].message, c.message);
        EXPECT_EQ(g_Log[0].mode, uint32_t(kError));
    }
    EXPECT_EQ(manager->GetSceneCount(), 0);
}

TEST_F(SceneManagerTest, AdditiveLoadHeldAt09UntilActivationThenUnloadable)
{
    QueltScene* first = manager->CreateInitialScene();
    EXPECT_EQ(manager->GetActiveScene(), first);

    LoadSceneOperation* op = manager->LoadSceneAsyncNameIndexInternal(core::string("level"), -1, 1, 0, false);
    ASSERT_NE(op, nullptr);
    QueltScene* scene = op->GetScene();
    EXPECT_EQ(scene->GetName(), "Level");
    EXPECT_EQ(scene->GetBuildIndex(), 1);
    EXPECT_EQ(scene->GetSharedAssetsFile(), "sharedassets1.assets");
    EXPECT_EQ(scene->GetLoadingState(), QueltScene::kLoading);
    EXPECT_EQ(manager->GetSceneCount(), 2);
    EXPECT_EQ(manager->GetSceneByPath(core::string("Assets/Scenes/Level.scene")), scene);
    EXPECT_EQ(manager->GetSceneByBuildIndex(1), scene);

    op->SetAllowSceneActivation(false);
    ASSERT_TRUE(UpdateUntil(op, 0.9f));
    for (int i = 0; i < 5; ++i)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FLOAT_EQ(op->GetProgress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(manager->GetSceneByName(core::string("LEVEL")), scene);

    op->SetAllowSceneActivation(true);
    ASSERT_TRUE(UpdateUntil(op, 1.0f));
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(scene->GetLoadingState(), QueltScene::kLoaded);
    EXPECT_EQ(manager->GetActiveScene(), first);    // additive: the active scene stays
    // The level file does not exist here: the load completes and says it failed.
    EXPECT_TRUE(scene->HasLoadFailed());
    EXPECT_EQ(Logged("Failed to load scene 'Assets/Scenes/Level.scene': its file 'level1' could not be read."), 1);
    EXPECT_EQ(g_Collections, 0);    // additive loads queue no collection
    op->Release();

    EXPECT_TRUE(manager->UnloadSceneImmediate(scene, kUnloadSceneNone));
    EXPECT_EQ(manager->GetSceneCount(), 1);
    g_Log.clear();
    EXPECT_EQ(manager->UnloadSceneAsync(first, kUnloadSceneNone), nullptr);
    ASSERT_EQ(g_Log.size(), 1u);
    EXPECT_EQ(g_Log[0].message, "Unloading the last loaded scene (build index: -1), is not supported. Please use "
                                "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.");
    EXPECT_EQ(g_Log[0].mode, uint32_t(kScriptingWarning));
    EXPECT_TRUE(first->IsLoaded());
}

TEST_F(SceneManagerTest, SingleLoadReplacesScenesKeepsDontDestroyOnLoadAndCollects)
{
    QueltScene* first = manager->CreateInitialScene();
    const SceneHandle firstHandle = first->GetHandle();
    Transform* kept = MakeRoot("Kept", *first);
    Transform* doomed = MakeRoot("Doomed", *first);
    Transform* child = Object::Produce<Transform>();
    GameObject* childGo = Object::Produce<GameObject>();
    childGo->AddComponentInternal(child);
    child->SetParent(kept, false);

    g_Log.clear();
    EXPECT_FALSE(manager->DontDestroyOnLoad(*childGo));
    EXPECT_EQ(Logged("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects."), 1);
    EXPECT_TRUE(manager->DontDestroyOnLoad(*kept));    // a component stands for its game object
    EXPECT_TRUE(manager->DontDestroyOnLoad(kept->GetGameObject()));
    EXPECT_EQ(manager->GetDontDestroyOnLoadScene().GetRoots().Size(), 1u);
    LevelListener* listener = Object::Produce<LevelListener>();
    kept->GetGameObject().AddComponentInternal(listener);
    LevelListener::InitializeClass();    // the object model is brought up per test here
    GetMessageHandler().ResolveCallbacks();
    kept->GetGameObject().SetActive(true);
    ASSERT_GT(CountActiveGameObjects(0) + CountActiveGameObjects(1), 0u);
    ASSERT_TRUE(GetMessageHandler().HasMessageCallback(LevelListener::GetTypeStatic()->runtimeTypeIndex, GetLevelWasLoadedMessage().messageID));
    LevelListener::Received().clear();
    const int32_t doomedId = doomed->GetGameObject().GetInstanceID();

    std::vector<SceneHandle> unloaded;
    static std::vector<SceneHandle>* s_Unloaded = &unloaded;
    GetSceneManagerCallbacks().SceneUnloaded.Register([](SceneHandle h) { s_Unloaded->push_back(h); });

    LoadSceneOperation* op = manager->LoadSceneAsyncNameIndexInternal(core::string(), 0, 0, 0, false);
    ASSERT_NE(op, nullptr);
    QueltScene* menu = op->GetScene();
    ASSERT_TRUE(UpdateUntil(op, 1.0f));
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(g_Collections, 1);    // a single load queues one collection
    EXPECT_EQ(manager->GetSceneCount(), 1);
    EXPECT_EQ(manager->GetSceneAt(0), menu);
    EXPECT_EQ(manager->GetActiveScene(), menu);
    EXPECT_EQ(unloaded, std::vector<SceneHandle>{ firstHandle });
    EXPECT_EQ(Object::IDToPointer(doomedId), nullptr);
    EXPECT_EQ(manager->GetDontDestroyOnLoadScene().GetRoots().At(0), kept);
    EXPECT_EQ(LevelListener::Received(), std::vector<int>{ 0 });    // single load, build index 0
    op->Release();

    // An additive load sends no "OnLevelWasLoaded".
    LoadSceneOperation* additive = manager->LoadSceneAsyncNameIndexInternal(core::string(), 1, 1, 0, false);
    ASSERT_TRUE(UpdateUntil(additive, 1.0f));
    EXPECT_EQ(LevelListener::Received(), std::vector<int>{ 0 });
    additive->Release();

    GetSceneManagerCallbacks().SceneUnloaded.Clear();
    child->SetParent(nullptr, false);
    RemoveRootTransform(*kept);
    RemoveRootTransform(*child);
    Object::Delete(childGo);
    Object::Delete(child);
    GameObject* keptGo = kept->GetGameObjectPtr();
    keptGo->Deactivate();
    Object::Delete(listener);
    Object::Delete(keptGo);
    Object::Delete(kept);
}
