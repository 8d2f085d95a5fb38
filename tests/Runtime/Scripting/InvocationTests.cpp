#include <cstring>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptingTestSupport.h"

namespace InvocationScripts
{
using scriptruntime::Array;
using scriptruntime::Object;
using scriptruntime::String;

struct Recorder : Object
{
    static std::string s_Seen;
    static void Everything(bool b, int32_t i, float f, String* s, Object* o, Array* a, int32_t e, int64_t l, void* p, uint64_t u)
    {
        s_Seen = std::to_string(b) + "|" + std::to_string(i) + "|" + std::to_string(f) + "|" + scriptruntime::StringToUtf8(s) + "|" +
                 (o ? "obj" : "null") + "|" + std::to_string(a ? a->maxLength : 0) + "|" + std::to_string(e) + "|" +
                 std::to_string(l) + "|" + std::to_string(reinterpret_cast<uintptr_t>(p)) + "|" + std::to_string(u);
    }
    static void SetTrue(bool& flag) { flag = true; }
    static void MakeString(String*& out) { out = scriptruntime::NewStringUtf8("made", 4); }
    static void WriteStruct(int32_t& target) { target = 99; }
    static void Nothing() {}
    static bool Throws() { scriptruntime::Throw("System", "InvalidOperationException", "boom"); }
    static int32_t Answer() { return 42; }
    static int32_t Add(int32_t a, int32_t b) { return a + b; }
};
std::string Recorder::s_Seen;
} // namespace InvocationScripts

QUELT_SCRIPT_CLASS(InvocationScripts::Recorder, "Invocation.dll", "Game", "Recorder")
{
    using R = InvocationScripts::Recorder;
    decl.Method<&R::Everything>("Everything")
        .Method<&R::SetTrue>("SetTrue")
        .Method<&R::MakeString>("MakeString")
        .Method<&R::WriteStruct>("WriteStruct")
        .Method<&R::Nothing>("Nothing")
        .Method<&R::Throws>("Throws")
        .Method<&R::Answer>("Answer")
        .Method<&R::Add>("Add");
}

namespace
{
using InvocationScripts::Recorder;

class InvocationTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        recorder = FindScriptingClass("mscorlib.dll", "", "") ? nullptr : nullptr;
        recorder = ScriptingClassFromName(scriptruntime::LoadAssembly("Invocation.dll"), "Game", "Recorder");
        ASSERT_NE(recorder, nullptr);
    }
    ScriptingMethodPtr M(const char* name) { return Scripting::GetMethodByName(recorder, name, -1); }
    ScriptingClassPtr recorder = nullptr;
};

TEST_F(InvocationTest, EveryArgumentKindReachesTheMethod)
{
    ScriptingClassPtr object = ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "Object");
    ScriptingInvocation invocation(M("Everything"));
    invocation.arguments.AddBoolean(true);
    invocation.arguments.AddInt(-5);
    invocation.arguments.AddFloat(1.5f);
    invocation.arguments.AddString("text");
    invocation.arguments.AddObject(Scripting::NewObject(object));
    invocation.arguments.AddArray(Scripting::NewArray(object, 8, 4));
    invocation.arguments.AddEnum(3);
    invocation.arguments.AddLong(-1234567890123LL);
    invocation.arguments.AddPointerValue(reinterpret_cast<void*>(0x1000));
    invocation.arguments.AddULong(18000000000000000000ULL);
    const int32_t kinds[] = {0, 1, 2, 4, 5, 7, 8, 9, 10, 11};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(invocation.arguments.argumentTypes[i], kinds[i]);
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(1);
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Recorder::s_Seen, "1|-5|1.500000|text|obj|4|3|-1234567890123|4096|18000000000000000000");

    // A copy whose source is gone passes the same values from its own slots.
    ScriptingArguments* source = new ScriptingArguments(invocation.arguments);
    ScriptingInvocation copy(M("Everything"));
    copy.arguments = *source;
    std::memset(static_cast<void*>(source), 0xAB, sizeof(*source));
    delete source;
    Recorder::s_Seen.clear();
    copy.Invoke(&exception);
    EXPECT_EQ(Recorder::s_Seen, "1|-5|1.500000|text|obj|4|3|-1234567890123|4096|18000000000000000000");
}

TEST_F(InvocationTest, ByReferenceResultsAreReadBack)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation flag(M("SetTrue"));
    flag.arguments.AddBoolean(false);
    flag.Invoke(&exception);
    EXPECT_TRUE(flag.arguments.GetBoolean(0));

    ScriptingStringPtr made = nullptr;
    ScriptingInvocation out(M("MakeString"));
    out.arguments.AddOutReference(reinterpret_cast<ScriptingObjectPtr*>(&made));
    out.Invoke(&exception);
    EXPECT_STREQ(Scripting::StringToCore(made).c_str(), "made");

    int32_t target = 0;
    ScriptingInvocation byAddress(M("WriteStruct"));
    byAddress.arguments.AddIntPtr(&target);
    byAddress.Invoke(&exception);
    EXPECT_EQ(target, 99);

    ScriptingInvocation answer(M("Answer"));
    EXPECT_EQ(answer.InvokeInt(&exception), 42);
    ScriptingInvocation nothing(M("Nothing"));
    EXPECT_EQ(nothing.Invoke(&exception), nullptr);
    EXPECT_EQ(exception, nullptr);
}

TEST_F(InvocationTest, ExceptionsGoToTheDebugHandlerThenTheLog)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation invocation(M("Throws"));
    EXPECT_FALSE(invocation.InvokeBoolean(&exception));
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(TestScripts::g_DebugHandlerCalls, 1);
    EXPECT_EQ(TestScripts::g_DebugHandlerContext, nullptr); // context id 0
    ASSERT_EQ(Captured().size(), 1u);
    EXPECT_EQ(Captured()[0].message, "boom");
    EXPECT_EQ(Captured()[0].secondText, "InvalidOperationException");
    EXPECT_EQ(Captured()[0].mode, 0x420100u);
    EXPECT_EQ(Captured()[0].stackTrace, "  at Game.Recorder.Throws () [0x00000] in <filename unknown>:0\n");
    EXPECT_EQ(Captured()[0].strippedStackTrace, "Game.Recorder.Throws ()\n");

    // A handler that takes the exception suppresses the log entry.
    Captured().clear();
    TestScripts::g_DebugHandlerTakes = true;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    EXPECT_NE(exception, nullptr);
    EXPECT_TRUE(Captured().empty());

    // Routing switched off: the caller gets the exception, nothing is logged.
    TestScripts::g_DebugHandlerTakes = false;
    TestScripts::g_DebugHandlerCalls = 0;
    invocation.logException = false;
    invocation.Invoke(&exception);
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(TestScripts::g_DebugHandlerCalls, 0);
    EXPECT_TRUE(Captured().empty());

    // A prefix is joined to the message directly.
    Scripting::LogExceptionToEngineLog(exception, 0, "Prefix:", true);
    ASSERT_EQ(Captured().size(), 1u);
    EXPECT_EQ(Captured()[0].message, "Prefix:boom");
}

TEST_F(InvocationTest, FormatterFailureIsReported)
{
    TestScripts::g_ExtractThrows = true;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation invocation(M("Throws"));
    invocation.Invoke(&exception);
    EXPECT_EQ(CountCaptured("Couldn't extract exception string from exception (another exception of class "
                            "'InvalidOperationException' was thrown while processing the stack trace)"),
        1);
}

TEST_F(InvocationTest, CheckedCallsAndMissingMethods)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation missing(static_cast<ScriptingMethodPtr>(nullptr));
    // A method slot that failed lookup is never called.
    EXPECT_EQ(missing.Invoke(&exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_FALSE(missing.InvokeBoolean(&exception));
    EXPECT_EQ(missing.InvokeChecked(nullptr), nullptr);
    EXPECT_EQ(CountCaptured("Failed to call function because it was null"), 1);

    ScriptingInvocation add(M("Add"));
    add.arguments.AddInt(2);
    add.arguments.AddInt(3);
    add.arguments.AddInt(4);
    const size_t logged = Captured().size();
    EXPECT_EQ(add.InvokeChecked(&exception), nullptr);
    EXPECT_EQ(Captured().size(), logged);
    EXPECT_EQ(add.AdjustArgumentCount(), 2);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingObjectUnbox(add.InvokeChecked(&exception))), 5);

    ScriptingInvocation byName;
    byName.InitWithClassMethodName(recorder, "Answer");
    EXPECT_EQ(byName.InvokeInt(&exception), 42);
    ScriptingInvocation byAssembly;
    byAssembly.InitWithAssemblyClassMethodName("mscorlib.dll", "System", "Object", "Nope");
    EXPECT_EQ(byAssembly.method, nullptr);

    // A thirteenth argument is refused.
    ScriptingArguments args;
    for (int i = 0; i < 13; ++i)
        args.AddInt(i);
    EXPECT_EQ(args.GetCount(), 12);
}
} // namespace
