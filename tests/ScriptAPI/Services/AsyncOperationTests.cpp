// Script-side async operations over real scene loads on the preload thread:
// completion callbacks run exactly once, and the finaliser gives up the
// script side's reference from the runtime's finaliser thread.
#include "ScriptApiFixture.h"

#include <sched.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/ScriptComponents.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneOperations.h"
#include "ScriptAPI/Core/QueltEngineApplication.h"

namespace sr = scriptruntime;
using QueltEngine::Application;

namespace AsyncTestScripts
{
std::vector<std::string> g_Calls;
struct Watcher : sr::Object
{
    void Done(sr::Object* operation) { g_Calls.push_back(operation ? "done" : "done without operation"); }
    void AlsoDone(sr::Object*) { g_Calls.push_back("also done"); }
};
} // namespace AsyncTestScripts

QUELT_SCRIPT_CLASS(AsyncTestScripts::Watcher, "Assembly-CSharp.dll", "AsyncTest", "Watcher")
{
    decl.Method<&AsyncTestScripts::Watcher::Done>("Done").Method<&AsyncTestScripts::Watcher::AlsoDone>("AlsoDone");
}

namespace
{
using AsyncTestScripts::g_Calls;

class AsyncOperationTest : public ScriptApiTest
{
protected:
    void SetUp() override
    {
        ScriptApiTest::SetUp();
        sr::LoadAssembly("Assembly-CSharp.dll");
        InitializeScriptComponents();
        SetUnloadUnusedAssetsFunctionForTests([](bool, bool) {});
        settings = ::Object::Produce<BuildSettings>();
        settings->scenes = { core::string("Assets/Menu.quelt"), core::string("Assets/Levels/Forest.quelt") };
        settings->levelNames = { core::string("level0"), core::string("level1") };
        SetManagerInContext(kBuildSettings, settings);
        CreateSceneManager();
        GetSceneManager()->CreateInitialScene();
        watcher = sr::NewObject(sr::ClassOf<AsyncTestScripts::Watcher>::Get());
        keep = sr::GCHandleNew(watcher, false);
        g_Calls.clear();
    }
    void TearDown() override
    {
        sr::GCHandleFree(keep);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        DestroySceneManager();
        DestroyPreloadManager();
        SetManagerInContext(kBuildSettings, nullptr);
        ::Object::Delete(settings);
        SetUnloadUnusedAssetsFunctionForTests(nullptr);
        CleanupScriptComponents();
        ScriptApiTest::TearDown();
    }
    sr::DelegateObject* Callback(const char* method)
    {
        for (sr::Method* m : watcher->klass->methods)
            if (m->name == method)
                return sr::DelegateCreate(sr::ClassOf<System::Action1>::Get(), watcher, m);
        return nullptr;
    }
    static bool Complete(::AsyncOperation* op)
    {
        for (int i = 0; i < 200000 && !op->IsDone(); ++i)
        {
            GetPreloadManager().UpdatePreloading();
            sched_yield();
        }
        return op->IsDone();
    }

    BuildSettings* settings = nullptr;
    sr::Object* watcher = nullptr;
    uint32_t keep = 0;
};

TEST_F(AsyncOperationTest, CompletionCallbacksRunOnceAtCompletionOrAtOnceWhenAlreadyDone)
{
    QueltEngine::AsyncOperation* operation = Application::LoadSceneAdditiveAsyncLegacyByName(S("Forest"));
    ASSERT_NE(operation, nullptr);
    auto* native = static_cast<::AsyncOperation*>(operation->m_Ptr);
    uint32_t hold = sr::GCHandleNew(operation, false);
    operation->set_allowSceneActivation(false);
    operation->add_completed(Callback("Done"));
    operation->add_completed(Callback("AlsoDone"));
    operation->remove_completed(Callback("AlsoDone"));
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_FALSE(operation->get_isDone());
    operation->set_allowSceneActivation(true);
    ASSERT_TRUE(Complete(native));
    for (int i = 0; i < 3; ++i)
        GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(g_Calls, std::vector<std::string>{ "done" });
    EXPECT_TRUE(operation->get_isDone());

    // Added later: called at once, not kept.
    operation->add_completed(Callback("AlsoDone"));
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "done", "also done" }));
    EXPECT_EQ(operation->m_completeCallback, nullptr);
    EXPECT_EQ(Raised([&] { operation->add_completed(nullptr); }).first, "System.NullReferenceException");
    sr::GCHandleFree(hold);
}

TEST_F(AsyncOperationTest, TheFinaliserReleasesTheScriptSidesReferenceOnce)
{
    QueltEngine::AsyncOperation* operation = Application::LoadLevelAsyncByName(S("Forest"));
    ASSERT_NE(operation, nullptr);
    auto* native = static_cast<::AsyncOperation*>(operation->m_Ptr);
    native->Retain();    // the test's own look at the operation
    ASSERT_TRUE(Complete(native));
    for (int i = 0; i < 3; ++i)
        GetPreloadManager().UpdatePreloading();
    const int32_t before = native->GetRefCount();
    // Completion released the operation's hold on its script object; nothing
    // else keeps it, so its finaliser runs on the finaliser thread.
    sr::GCCollectAndFinalize();
    EXPECT_EQ(native->GetRefCount(), before - 1);
    sr::GCCollectAndFinalize();
    EXPECT_EQ(native->GetRefCount(), before - 1);
    native->Release();

    // Properties on an object without a native operation name the missing self.
    auto* unbound = static_cast<QueltEngine::AsyncOperation*>(sr::NewObject(sr::ClassOf<QueltEngine::AsyncOperation>::Get()));
    EXPECT_EQ(Raised([&] { unbound->get_isDone(); }), std::make_pair(std::string("System.ArgumentNullException"), std::string("Value cannot be null.")));
}

TEST_F(AsyncOperationTest, AuthorizationRequestsAreAnsweredAtOnce)
{
    QueltEngine::AsyncOperation* operation = Application::RequestUserAuthorization(QueltEngine::UserAuthorization(3));
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(operation->get_isDone());
    EXPECT_FLOAT_EQ(operation->get_progress(), 1.0f);
    operation->add_completed(Callback("Done"));
    EXPECT_EQ(g_Calls, std::vector<std::string>{ "done" });
}
} // namespace
