// Script-side Application over its internal calls: log handlers fed by the
// engine's log bridge, the quit vote, ordered before-render callbacks, the
// application events, and the answers of the native calls.
#include "ScriptApiFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "Platform/UIKit/UIWindow.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/ExportBindings.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GUID.h"
#include "ScriptAPI/Core/QueltEngineApplication.h"

namespace sr = scriptruntime;
using QueltEngine::Application;
using QueltEngine::Debug;
using QueltEngine::PreRenderCallbackRegistry;

namespace AppTestScripts
{
std::vector<std::string> g_Calls;
bool g_SecondVote = true;
bool g_SecondRaises = false;

struct Listener : sr::Object
{
    void OnMain(sr::String* message, sr::String*, QueltEngine::LogType type)
    {
        g_Calls.push_back("main " + sr::StringToUtf8(message) + " " + std::to_string(int(type)));
    }
    void OnThreaded(sr::String* message, sr::String*, QueltEngine::LogType)
    {
        g_Calls.push_back("threaded " + sr::StringToUtf8(message));
    }
    void Throwing(sr::String* message, sr::String*, QueltEngine::LogType)
    {
        g_Calls.push_back("throwing " + sr::StringToUtf8(message));
        sr::Throw("System", "InvalidOperationException", "handler failed");
    }
    bool VoteFirst() { g_Calls.push_back("vote 1"); return true; }
    bool VoteSecond()
    {
        g_Calls.push_back("vote 2");
        if (g_SecondRaises)
            sr::Throw("System", "InvalidOperationException", "vote failed");
        return g_SecondVote;
    }
    bool VoteThird() { g_Calls.push_back("vote 3"); return true; }
    void RenderLate() { g_Calls.push_back("render 10 a"); }
    void RenderEarly() { g_Calls.push_back("render -5"); }
    void RenderLateToo() { g_Calls.push_back("render 10 b"); }
    void Focus(bool focus) { g_Calls.push_back(focus ? "focus on" : "focus off"); }
    void Link(sr::String* url) { g_Calls.push_back("link " + sr::StringToUtf8(url)); }
    void AdsId(sr::String* id, bool tracking, sr::String* error)
    {
        g_Calls.push_back("ads [" + sr::StringToUtf8(id) + "] " + (tracking ? "tracking" : "not tracking") + " [" + sr::StringToUtf8(error) + "]");
    }
};
} // namespace AppTestScripts

namespace
{
scriptruntime::TypeRef OrderAttribute()
{
    return scriptruntime::TypeRef{ sr::ElementType::Class, [] { return sr::ClassOf<QueltEngine::PreRenderOrderAttribute>::Get(); } };
}
std::function<void(sr::Object*)> Order(int32_t order)
{
    return [order](sr::Object* o) { static_cast<QueltEngine::PreRenderOrderAttribute*>(o)->m_Order = order; };
}
} // namespace

QUELT_SCRIPT_CLASS(AppTestScripts::Listener, "Assembly-CSharp.dll", "AppTest", "Listener")
{
    using L = AppTestScripts::Listener;
    decl.Method<&L::OnMain>("OnMain")
        .Method<&L::OnThreaded>("OnThreaded")
        .Method<&L::Throwing>("Throwing")
        .Method<&L::VoteFirst>("VoteFirst")
        .Method<&L::VoteSecond>("VoteSecond")
        .Method<&L::VoteThird>("VoteThird")
        .Method<&L::RenderLate>("RenderLate")
        .MethodAttribute(OrderAttribute(), Order(10))
        .Method<&L::RenderEarly>("RenderEarly")
        .MethodAttribute(OrderAttribute(), Order(-5))
        .Method<&L::RenderLateToo>("RenderLateToo")
        .MethodAttribute(OrderAttribute(), Order(10))
        .Method<&L::Focus>("Focus")
        .Method<&L::Link>("Link")
        .Method<&L::AdsId>("AdsId");
}

void RegisterInternalCallsForTest()
{
    sr::Initialize();
    RegisterInternalCalls();
}

namespace
{
using AppTestScripts::g_Calls;

sr::Method* FindMethod(sr::Class* klass, const char* name)
{
    for (sr::Method* m : klass->methods)
        if (m->name == name)
            return m;
    return nullptr;
}

class ApplicationTest : public ScriptApiTest
{
protected:
    void SetUp() override
    {
        ScriptApiTest::SetUp();
        sr::LoadAssembly("Assembly-CSharp.dll");
        listener = sr::NewObject(sr::ClassOf<AppTestScripts::Listener>::Get());
        keep = sr::GCHandleNew(listener, false);
        g_Calls.clear();
        AppTestScripts::g_SecondVote = true;
        AppTestScripts::g_SecondRaises = false;
    }
    void TearDown() override
    {
        Application::ResetForTesting();
        SetLogCallbackDefined(false);
        sr::GCHandleFree(keep);
        Debug::s_Logger = nullptr;
        ScriptApiTest::TearDown();
    }
    sr::DelegateObject* Handler(sr::Class* delegateClass, const char* method)
    {
        return sr::DelegateCreate(delegateClass, listener, FindMethod(listener->klass, method));
    }
    sr::DelegateObject* LogHandler(const char* method) { return Handler(sr::ClassOf<Application::LogMessageHandler>::Get(), method); }

    sr::Object* listener = nullptr;
    uint32_t keep = 0;
};
} // namespace

TEST_F(ApplicationTest, LogHandlersHearMainThreadEntriesFirstAndWorkerEntriesOnlyThreaded)
{
    const size_t before = GetGlobalCallbacks().logMessage.GetNumRegistered();
    Application::add_logMessageReceived(LogHandler("OnMain"));
    Application::add_logMessageReceivedThreaded(LogHandler("OnThreaded"));
    EXPECT_TRUE(IsLogCallbackDefined());
    EXPECT_EQ(GetGlobalCallbacks().logMessage.GetNumRegistered(), before + 1);    // the bridge once

    Debug::LogWarning(S("on main"));
    std::thread([] {
        sr::ThreadAttach(sr::GetDomain());
        Debug::Log(S("on worker"));
    }).join();
    std::thread([] { Debug::Log(S("unattached")); }).join();    // no script call from a thread the runtime does not know
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "main on main 2", "threaded on main", "threaded on worker" }));

    // Removing the last handler leaves the bridge in place; nothing is called.
    Application::remove_logMessageReceived(LogHandler("OnMain"));
    Application::remove_logMessageReceivedThreaded(LogHandler("OnThreaded"));
    g_Calls.clear();
    Debug::Log(S("nobody"));
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_TRUE(IsLogCallbackDefined());
}

TEST_F(ApplicationTest, AThrowingLogHandlerIsLoggedOnceAndLoggingGoesOn)
{
    Application::add_logMessageReceived(LogHandler("Throwing"));
    Debug::Log(S("first"));
    Debug::Log(S("second"));
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "throwing first", "throwing second" }));
    // Each failure is one exception entry; written inside the log's own
    // listener call, it reaches the console but no listener again.
    EXPECT_EQ(Messages(), (std::vector<std::string>{ "first", "second" }));
    size_t failures = 0;
    for (size_t at = Console().find("handler failed"); at != std::string::npos; at = Console().find("handler failed", at + 1))
        ++failures;
    EXPECT_EQ(failures, 2u);
}

TEST_F(ApplicationTest, TheDeprecatedRegistrationKeepsOnlyTheLatestHandler)
{
    Application::RegisterLogCallback(LogHandler("OnMain"));
    Application::RegisterLogCallback(LogHandler("OnThreaded"));
    Debug::Log(S("a"));
    Application::RegisterLogCallbackThreaded(nullptr);
    Debug::Log(S("b"));
    EXPECT_EQ(g_Calls, std::vector<std::string>{ "threaded a" });
    EXPECT_EQ(Raised([&] { Application::RegisterLogCallback(Handler(sr::ClassOf<System::Action>::Get(), "RenderEarly")); }).first,
              "System.InvalidCastException");
}

TEST_F(ApplicationTest, TheQuitVoteStopsAtTheFirstNoAndCountsAFailureAsYes)
{
    EXPECT_TRUE(Application::Internal_ApplicationWantsToQuit());
    for (const char* vote : { "VoteFirst", "VoteSecond", "VoteThird" })
        Application::add_wantsToQuit(Handler(sr::ClassOf<System::Func1>::Get(), vote));
    AppTestScripts::g_SecondVote = false;
    EXPECT_FALSE(Application::Internal_ApplicationWantsToQuit());
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "vote 1", "vote 2" }));

    g_Calls.clear();
    AppTestScripts::g_SecondRaises = true;
    EXPECT_TRUE(Application::Internal_ApplicationWantsToQuit());
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "vote 1", "vote 2", "vote 3" }));
    EXPECT_EQ(Messages(), std::vector<std::string>{ "System.InvalidOperationException: vote failed" });
}

TEST_F(ApplicationTest, BeforeRenderCallbacksRunByOrderAndJoinTheirOrdersBlock)
{
    sr::Class* action = sr::ClassOf<QueltEngine::Events::QueltAction>::Get();
    Application::add_PreRender(Handler(action, "RenderLate"));
    Application::add_PreRender(Handler(action, "RenderEarly"));
    Application::add_PreRender(Handler(action, "RenderLateToo"));
    EXPECT_EQ(PreRenderCallbackRegistry::BlockCount(), 2u);
    Application::InvokeOnBeforeRender();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "render -5", "render 10 a", "render 10 b" }));

    Application::remove_PreRender(Handler(action, "RenderEarly"));
    Application::remove_PreRender(Handler(action, "RenderLate"));
    EXPECT_EQ(PreRenderCallbackRegistry::BlockCount(), 1u);
    g_Calls.clear();
    Application::InvokeOnBeforeRender();
    EXPECT_EQ(g_Calls, std::vector<std::string>{ "render 10 b" });
    EXPECT_EQ(Raised([] { Application::add_PreRender(nullptr); }).first, "System.NullReferenceException");
}

TEST_F(ApplicationTest, EngineEventsReachTheirHandlers)
{
    Application::add_FocusChangeEvent(Handler(sr::ClassOf<System::Action1>::Get(), "Focus"));
    Application::add_DeepLinkOpened(Handler(sr::ClassOf<System::Action1>::Get(), "Link"));
    Application::InvokeFocusChanged(false);
    Application::InvokeDeepLinkActivated(S("game://open"));
    Application::remove_FocusChangeEvent(Handler(sr::ClassOf<System::Action1>::Get(), "Focus"));
    Application::InvokeFocusChanged(true);
    Application::CallLowMemory();    // no handler: nothing happens
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "focus off", "link game://open" }));
    EXPECT_EQ(Raised([&] { Application::add_QuitStarting(Handler(sr::ClassOf<System::Action1>::Get(), "Focus")); }).first,
              "System.InvalidCastException");
}

TEST_F(ApplicationTest, NativeAnswersFollowTheirFixedForms)
{
    GUID guid;
    guid.data[0] = 1;
    EXPECT_EQ(BuildGUIDText(guid), "1" + std::string(31, '0'));
    guid.data[0] = 0x12345678;
    guid.data[3] = 0xabcdef00;
    EXPECT_EQ(BuildGUIDText(guid), "87654321" + std::string(16, '0') + "00fedcba");

    static const char* const kArgs[] = { "player", "-BATCHMODE", "-N", "-5", "-x", "-n" };
    SetupArgv(6, kArgs);
    EXPECT_TRUE(sr::StringToUtf8(Application::GetValueForARGV(S("n"))) == "-5");
    EXPECT_TRUE(Application::HasARGV(S("BatchMode")));
    EXPECT_TRUE(Application::get_isBatchMode());
    EXPECT_FALSE(Application::get_isHumanControllingUs());
    EXPECT_EQ(sr::StringToUtf8(Application::GetValueForARGV(S("x"))), "");
    EXPECT_EQ(sr::StringToUtf8(Application::GetValueForARGV(S("missing"))), "");
    static const char* const kLast[] = { "player", "-n" };
    SetupArgv(2, kLast);
    EXPECT_EQ(sr::StringToUtf8(Application::GetValueForARGV(S("n"))), "");
    EXPECT_FALSE(Application::HasARGV(nullptr));
    SetupArgv(0, nullptr);

    EXPECT_EQ(sr::StringToUtf8(Application::get_queltVersion()), "4027.1.16e2");
    EXPECT_EQ(Application::get_platform(), 8);
    EXPECT_TRUE(Application::get_isHandheldPlatform());
    EXPECT_FALSE(Application::get_isGameConsolePlatform());
    EXPECT_EQ(sr::StringToUtf8(Application::get_consoleLogPath()), "");
    EXPECT_TRUE(Application::HasUserAuthorization(QueltEngine::UserAuthorization(0)));
    EXPECT_FALSE(Application::HasUserAuthorization(QueltEngine::UserAuthorization::WebCam));
    EXPECT_EQ(Raised([] { Application::CaptureScreenshot(S("shot.png")); }).first, "System.NotSupportedException");
    EXPECT_EQ(Raised([] { Application::IsPlaying(nullptr); }).first, "System.NullReferenceException");

    // External calls are only logged.
    Application::ExternalEval(S("f()"));
    Application::ExternalEval(S("f();"));
    Application::ExternalCall(S("g"), ObjectArray({ S("a\"b"), BoxInt(3), nullptr }));
    EXPECT_EQ(Messages(), (std::vector<std::string>{ "External Call: f();", "External Call: f();", "External Call: g(\"a\\\"b\",3,null);" }));
    EXPECT_EQ(Log()[0].mode, 4u);
    EXPECT_EQ(Log()[0].file, "Runtime/Export/Application/Application.bindings");
    EXPECT_EQ(Log()[0].line, 53);
    EXPECT_EQ(Raised([] { Application::ExternalCall(S("g"), nullptr); }).first, "System.NullReferenceException");
}

TEST_F(ApplicationTest, OutsideURLsReachTheHostOnlyWithAnAllowedSchemeAndAsOneArgument)
{
    platform::UIApplication::sharedApplication().resetForTesting();
    const std::pair<const char*, bool> cases[] = {
        { "https://example.org/a?b=c", true },  { "HTTP://example.org", true }, { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },       { "no scheme", false },         { "https://x\n--flag", false },
        { ":empty", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOpenURLAllowed(c.first), c.second) << c.first;
    Application::OpenURL(S("https://example.org/ok"));
    Application::OpenURL(S("file:///etc/passwd"));
    EXPECT_EQ(platform::UIApplication::sharedApplication().openedURLs(), std::vector<std::string>{ "https://example.org/ok" });
    EXPECT_EQ(Messages().size(), 1u);    // the refusal, as a warning

    SetOpenURLAllowedSchemes({ "Game" });
    EXPECT_TRUE(IsOpenURLAllowed("game://level/3"));
    EXPECT_FALSE(IsOpenURLAllowed("https://example.org"));
    SetOpenURLAllowedSchemes({ "http", "https" });

    // The desktop opener gets the URL as its single argument, shell characters untouched.
    char dir[] = "/tmp/openurlXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string opener = std::string(dir) + "/opener";
    const std::string out = std::string(dir) + "/args";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << "'\n";
    }
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
    const std::string url = "https://example.org/?q=$(touch " + std::string(dir) + "/pwned);x=`id`&y='z'";
    EXPECT_TRUE(LaunchWithSystemOpener(url, opener.c_str()));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1|" + url);
    EXPECT_NE(access((std::string(dir) + "/pwned").c_str(), F_OK), 0);
    EXPECT_FALSE(LaunchWithSystemOpener(url, "/nonexistent/opener"));
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

TEST_F(ApplicationTest, AdvertisingIdentifierRequestsAreAnsweredAtOnce)
{
    sr::Class* callback = sr::ClassOf<Application::AdvertisingIdentifierCallback>::Get();
    EXPECT_TRUE(Application::RequestAdvertisingIdentifierAsync(Handler(callback, "AdsId")));
    EXPECT_TRUE(Application::RequestAdvertisingIdentifierAsync(Handler(callback, "AdsId")));
    ASSERT_EQ(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[0], g_Calls[1]);
    EXPECT_NE(g_Calls[0].find("[]", g_Calls[0].size() - 2), std::string::npos);    // no error text
}

TEST(ApplicationCallTable, EveryNameOfTheElevenClassesIsBound)
{
    RegisterInternalCallsForTest();
    const char* const kNames[] = {
        "Application::CanStreamedLevelBeLoaded", "Application::CancelQuit", "Application::GetBuildTags", "Application::GetStackTraceLogType",
        "Application::GetValueForARGV", "Application::HasARGV", "Application::HasProLicense", "Application::HasUserAuthorization",
        "Application::Internal_ExternalCall", "Application::IsPlaying", "Application::OpenURL", "Application::Quit",
        "Application::RequestAdvertisingIdentifierAsync", "Application::RequestUserAuthorization", "Application::SetBuildTags",
        "Application::SetLogCallbackDefined", "Application::SetStackTraceLogType", "Application::Unload", "Application::get_absoluteURL",
        "Application::get_backgroundLoadingPriority", "Application::get_buildGUID", "Application::get_cloudProjectId",
        "Application::get_companyName", "Application::get_consoleLogPath", "Application::get_dataPath", "Application::get_genuine",
        "Application::get_genuineCheckAvailable", "Application::get_identifier", "Application::get_installMode",
        "Application::get_installerName", "Application::get_internetReachability", "Application::get_isBatchMode",
        "Application::get_isFocused", "Application::get_isHumanControllingUs", "Application::get_isLoadingLevel",
        "Application::get_isPlaying", "Application::get_isTestRun", "Application::get_persistentDataPath", "Application::get_platform",
        "Application::get_productName", "Application::get_queltVersion", "Application::get_runInBackground", "Application::get_sandboxType",
        "Application::get_stackTraceLogType", "Application::get_streamingAssetsPath", "Application::get_submitAnalytics",
        "Application::get_systemLanguage", "Application::get_targetFrameRate", "Application::get_temporaryCachePath",
        "Application::get_version", "Application::set_backgroundLoadingPriority", "Application::set_runInBackground",
        "Application::set_stackTraceLogType", "Application::set_targetFrameRate",
        "Debug::Break", "Debug::ClearDeveloperConsole", "Debug::DebugBreak", "Debug::DrawLine_Injected", "Debug::GetDiagnosticSwitch",
        "Debug::GetDiagnosticSwitches", "Debug::OpenConsoleFile", "Debug::SetDiagnosticSwitch", "Debug::get_developerConsoleVisible",
        "Debug::get_isDebugBuild", "Debug::set_developerConsoleVisible",
        "DebugLogHandler::Internal_Log", "DebugLogHandler::Internal_LogException",
        "PlayerConnectionInternal::DisconnectAll", "PlayerConnectionInternal::Initialize", "PlayerConnectionInternal::IsConnected",
        "PlayerConnectionInternal::PollInternal", "PlayerConnectionInternal::RegisterInternal", "PlayerConnectionInternal::SendMessage",
        "PlayerConnectionInternal::TrySendMessage", "PlayerConnectionInternal::UnregisterInternal",
        "QueltLogWriter::WriteStringToQueltLogImpl", "UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler",
        "Diagnostics.Utils::ForceCrash", "Profiling.Profiler::BeginSampleImpl", "Profiling.Profiler::EndSample",
        "Profiling.Profiler::GetTotalAllocatedMemoryLong", "SceneManagement.Scene::GetBuildIndexInternal",
        "SceneManagement.Scene::GetNameInternal", "SceneManagement.SceneManager::GetActiveScene_Injected",
        "SceneManagement.SceneManager::GetSceneAt_Injected", "SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected",
        "SceneManagement.SceneManager::UnloadSceneNameIndexInternal", "SceneManagement.SceneManager::get_sceneCount",
        "SceneManagement.SceneManager::get_sceneCountInBuildSettings", "AsyncOperation::InternalDestroy",
        "AsyncOperation::get_allowSceneActivation", "AsyncOperation::get_isDone", "AsyncOperation::get_priority",
        "AsyncOperation::get_progress", "AsyncOperation::set_allowSceneActivation", "AsyncOperation::set_priority",
    };
    EXPECT_EQ(sizeof(kNames) / sizeof(kNames[0]), 96u);
    for (const char* name : kNames)
        EXPECT_NE(sr::LookupInternalCall(std::string("QueltEngine.") + name), nullptr) << name;
}
