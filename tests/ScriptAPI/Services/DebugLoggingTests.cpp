// Script logging end to end: Debug's entry points through the logger, its
// filter and the handler to the engine log entry the internal call writes.
#include "ScriptApiFixture.h"

#include <thread>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/ExportBindings.h"
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "ScriptAPI/Core/QueltEngineDebug.h"

using QueltEngine::Debug;
using QueltEngine::DebugLogHandler;
using QueltEngine::QueltLogWriter;
using QueltEngine::ScriptAssert;
using QueltEngine::ScriptLogger;
using QELogType = QueltEngine::LogType;
using QELogOption = QueltEngine::LogOption;
namespace sr = scriptruntime;

namespace LoggingTestScripts
{
std::vector<std::string> g_Handled;
// Game code's own log handler.
struct RecordingHandler : sr::Object
{
    void LogFormat(QueltEngine::LogType type, sr::Object* context, sr::String* format, sr::Array* args)
    {
        g_Handled.push_back(std::to_string(int(type)) + " " + sr::StringToUtf8(format) + (context ? " with context" : ""));
    }
    void LogException(sr::Object* exception, sr::Object*) { g_Handled.push_back("exception " + sr::ExceptionMessage(exception)); }
};
} // namespace LoggingTestScripts

QUELT_SCRIPT_CLASS(LoggingTestScripts::RecordingHandler, "Assembly-CSharp.dll", "LoggingTest", "RecordingHandler")
{
    using H = LoggingTestScripts::RecordingHandler;
    decl.Implements("QueltEngine", "IScriptLogHandler")
        .Method<&H::LogFormat>("LogFormat", { "logType", "context", "format", "args" }, sr::kMethodAttrPublic | sr::kMethodAttrVirtual)
        .Method<&H::LogException>("LogException", { "exception", "context" }, sr::kMethodAttrPublic | sr::kMethodAttrVirtual);
}

namespace
{
using LoggingTestScripts::g_Handled;

class DebugLoggingTest : public ScriptApiTest
{
protected:
    void SetUp() override
    {
        ScriptApiTest::SetUp();
        sr::LoadAssembly("Assembly-CSharp.dll");
        logger = Debug::get_logger();
        g_Handled.clear();
    }
    void TearDown() override
    {
        Debug::s_Logger = nullptr;
        ScriptAssert::raiseExceptions = true;
        ScriptApiTest::TearDown();
    }
    ScriptLogger* logger = nullptr;
};

TEST_F(DebugLoggingTest, EachEntryPointWritesOneEntryWithItsModeAndTheScriptLocation)
{
    const struct
    {
        std::function<void()> call;
        uint32_t mode;
    } cases[] = {
        { [] { Debug::Log(S("m")); }, 0x4400 },
        { [] { Debug::LogError(S("m")); }, 0x4100 },
        { [] { Debug::LogWarning(S("m")); }, 0x4200 },
        { [] { Debug::LogAssertion(S("m")); }, 0x204000 },
        { [] { Debug::LogErrorFormat(S("{0}"), ObjectArray({ S("m") })); }, 0x4100 },
        { [] { Debug::LogFormatWithOptions(QELogType::Log, QELogOption::NoStacktrace, nullptr, S("m"), nullptr); }, 0x44400 },
        { [] { Debug::AssertMessage(false, S("m")); }, 0x204000 },
        { [] { DebugLogHandler::Internal_Log(QELogType(7), QELogOption::None, S("m"), nullptr); }, 0x204000 },
        { [] { DebugLogHandler::Internal_Log(QELogType(-1), QELogOption::None, S("m"), nullptr); }, 0x204000 },
    };
    for (const auto& c : cases)
    {
        Log().clear();
        c.call();
        ASSERT_EQ(Log().size(), 1u);
        EXPECT_EQ(Log()[0].message, "m");
        EXPECT_EQ(Log()[0].mode, c.mode);
        EXPECT_EQ(Log()[0].file, "./Runtime/Export/Debug/Debug.bindings");
        EXPECT_EQ(Log()[0].line, 35);
    }
    EXPECT_EQ(ScriptLogEntryMode(0, 1), 0x44100u);
    EXPECT_EQ(ScriptLogEntryMode(3, 0), 0x4400u);
    EXPECT_EQ(ScriptLogEntryMode(4, 0), 0x24000u);
}

TEST_F(DebugLoggingTest, MessagesAreLoggedLiterallyAndFormatsAreFormatted)
{
    Debug::Log(S("{0}"));
    Debug::Log(nullptr);
    Debug::Log(BoxInt(42));
    const double half = 1.5;
    Debug::LogFormat(S("{0}-{1,3}|{2:F2}|{{x}}"), ObjectArray({ S("a"), BoxInt(5), sr::Box(sr::PrimitiveClass(sr::ElementType::R8), &half) }));
    Debug::Assert(true);
    Debug::Assert(false);
    EXPECT_EQ(Messages(), (std::vector<std::string>{ "{0}", "Null", "42", "a-  5|1.50|{x}", "Assertion failed" }));

    // Bad formats raise the formatting errors and log nothing.
    Log().clear();
    EXPECT_EQ(Raised([] { Debug::LogFormat(S("{1}"), ObjectArray({ S("a") })); }).first, "System.FormatException");
    EXPECT_EQ(Raised([] { Debug::LogFormat(S("{0}"), nullptr); }).first, "System.FormatException");
    EXPECT_EQ(Raised([] { Debug::LogFormat(nullptr, nullptr); }).first, "System.ArgumentNullException");
    EXPECT_EQ(Raised([] { Debug::LogFormat(S("{0"), ObjectArray({ S("a") })); }).first, "System.FormatException");
    EXPECT_TRUE(Log().empty());
}

TEST_F(DebugLoggingTest, TheFilterAndTheEnabledFlagDecideWhatPasses)
{
    static const char kException[] = "System.InvalidOperationException: exception";
    auto logAll = [] {
        Debug::LogError(S("error"));
        Debug::LogAssertion(S("assert"));
        Debug::LogWarning(S("warning"));
        Debug::Log(S("log"));
        Debug::LogException(sr::NewException(nullptr, "System", "InvalidOperationException", "exception"));
    };
    const struct
    {
        QELogType filter;
        bool enabled;
        std::vector<std::string> passed;
    } cases[] = {
        { QELogType::Log, true, { "error", "assert", "warning", "log", kException } },
        { QELogType::Warning, true, { "error", "assert", "warning", kException } },
        { QELogType::Error, true, { "error", kException } },
        { QELogType::Exception, true, { kException } },
        { QELogType::Log, false, {} },
    };
    for (const auto& c : cases)
    {
        logger->set_filterLogType(c.filter);
        logger->set_logEnabled(c.enabled);
        Log().clear();
        logAll();
        EXPECT_EQ(Messages(), c.passed) << int(c.filter) << " " << c.enabled;
    }
    // With options on the default handler, the logger is not asked.
    Log().clear();
    Debug::LogFormatWithOptions(QELogType::Log, QELogOption::NoStacktrace, nullptr, S("{0}"), ObjectArray({ S("forced") }));
    EXPECT_EQ(Messages(), std::vector<std::string>{ "forced" });
    EXPECT_EQ(Log()[0].mode & 0x40000u, 0x40000u);
}

TEST_F(DebugLoggingTest, TheContextIsRecordedOnlyForALiveObjectOnTheMainThread)
{
    ::GameObject* go = ::Object::Produce<::GameObject>();
    auto* wrapper = static_cast<QueltEngine::Object*>(sr::NewObject(sr::ClassOf<QueltEngine::Object>::Get()));
    wrapper->m_CachedPtr = go;
    uint32_t keep = sr::GCHandleNew(wrapper, false);

    Debug::LogContext(S("main"), wrapper);
    std::thread([&] {
        sr::ThreadAttach(sr::GetDomain());
        Debug::LogContext(S("worker"), wrapper);
    }).join();
    wrapper->m_CachedPtr = nullptr;    // destroyed: no id, no exception
    Debug::LogContext(S("destroyed"), wrapper);
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[0].instanceID, go->GetInstanceID());
    EXPECT_EQ(Log()[1].message, "worker");
    EXPECT_EQ(Log()[1].instanceID, 0);
    EXPECT_FALSE(Log()[1].mainThread);
    EXPECT_EQ(Log()[2].instanceID, 0);
    sr::GCHandleFree(keep);
    ::Object::Delete(go);
}

TEST_F(DebugLoggingTest, AReplacedHandlerGetsEveryCallAndTheExceptionsTheEngineCatches)
{
    sr::Object* exception = sr::NewException(nullptr, "System", "InvalidOperationException", "caught");
    EXPECT_FALSE(Debug::CallOverridenDebugHandler(exception, nullptr));    // the default handler: the engine logs it

    logger->set_logHandler(sr::NewObject(sr::ClassOf<LoggingTestScripts::RecordingHandler>::Get()));
    Debug::Log(S("text"));
    Debug::LogWarningFormat(S("{0}!"), ObjectArray({ S("x") }));
    Debug::AssertFormatContext(false, logger, S("ctx"), nullptr);
    Debug::LogFormatWithOptions(QELogType::Error, QELogOption::NoStacktrace, nullptr, S("opts"), nullptr);    // options dropped
    EXPECT_TRUE(Debug::CallOverridenDebugHandler(exception, nullptr));
    EXPECT_EQ(g_Handled, (std::vector<std::string>{ "3 {0}", "2 {0}!", "1 ctx with context", "0 opts", "exception caught" }));
    EXPECT_TRUE(Log().empty());

    // A null handler fails only for calls that get past the filter.
    logger->set_logHandler(nullptr);
    logger->set_filterLogType(QELogType::Error);
    Debug::Log(S("filtered"));
    EXPECT_EQ(Raised([] { Debug::LogError(S("passes")); }).first, "System.NullReferenceException");
}

TEST_F(DebugLoggingTest, ExceptionsBecomeOneExceptionEntry)
{
    Debug::LogException(sr::NewException(nullptr, "System", "InvalidOperationException", "broken"));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].mode, 0x420100u);
    EXPECT_NE(Log()[0].message.find("broken"), std::string::npos);
    auto* handler = static_cast<DebugLogHandler*>(logger->get_logHandler());
    EXPECT_EQ(Raised([&] { handler->LogException(nullptr, nullptr); }).first, "System.ArgumentNullException");
}

TEST_F(DebugLoggingTest, FailedAssertionsRaiseOrLogWithTheUserMessage)
{
    auto raised = Raised([] { ScriptAssert::Fail(S("failed"), S("U")); });
    EXPECT_EQ(raised, std::make_pair(std::string("QueltEngine.ScriptAssertionException"), std::string("failed\nU")));
    ScriptAssert::raiseExceptions = false;
    ScriptAssert::Fail(S("failed"), S("U"));
    ScriptAssert::AreEqualInts(3, 3);
    ScriptAssert::AreEqualInts(3, 4);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].message, "U\nfailed");
    EXPECT_EQ(Log()[0].mode, 0x204000u);
    EXPECT_NE(Log()[1].message.find("4 == 3"), std::string::npos);
}

TEST_F(DebugLoggingTest, TheRawWriterPrintsTextUnchangedAndTheInertCallsAnswerNeutrally)
{
    QueltLogWriter::WriteStringToQueltLog(S("100%d %s\n"));
    EXPECT_EQ(Console(), "100%d %s\n");
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(Debug::get_developerConsoleVisible());
    EXPECT_EQ(Debug::GetDiagnosticSwitch(S("any")), nullptr);
    Debug::OpenConsoleFile();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].message, "Opening Console File is not supported on this platform.");
    EXPECT_EQ(Log()[0].mode, 1u);
    QueltEngine::Profiling::Profiler::BeginSample(S("sample"));
    QueltEngine::Profiling::Profiler::EndSample();
    EXPECT_GE(QueltEngine::Profiling::Profiler::GetTotalAllocatedMemoryLong(), 0);
}

TEST_F(DebugLoggingTest, ForcedCrashesEndTheProcessAndUnknownKindsRaise)
{
    EXPECT_EQ(Raised([] { QueltEngine::Diagnostics::Utils::ForceCrash(9); }),
              std::make_pair(std::string("System.ArgumentException"), std::string("Invalid crash type: 9")));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QueltEngine::Diagnostics::Utils::ForceCrash(0), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(QueltEngine::Diagnostics::Utils::ForceCrash(3), ::testing::ExitedWithCode(1), "");
}
} // namespace
