// Exceptions no script code caught: the whole inner chain is logged,
// outermost first, then the engine's crash handling gets the outer
// exception's texts; a thrown non-exception logs nothing and reports nulls.
#include "ScriptApiFixture.h"

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Corlib.h"
#include "Platform/ScriptRuntime/Reflection.h"

namespace sr = scriptruntime;

namespace
{
struct NativeReport
{
    int calls = 0;
    bool nulls = false;
    std::string type, message;
};
NativeReport g_Report;

int32_t FakeNativeHandler(sr::String* type, sr::String* message, sr::String*)
{
    ++g_Report.calls;
    g_Report.nulls = type == nullptr && message == nullptr;
    g_Report.type = type ? sr::StringToUtf8(type) : "";
    g_Report.message = message ? sr::StringToUtf8(message) : "";
    return 0;
}

sr::Object* Chain()
{
    auto make = [](const char* name, const char* text, sr::Object* inner) {
        sr::Object* e = sr::NewException(sr::GetCorlib(), "System", name, text);
        sr::WriteBarrier(&static_cast<System::Exception*>(e)->_innerException, inner);
        return e;
    };
    return make("InvalidOperationException", "outer", make("ArgumentException", "inner", make("Exception", "innermost", nullptr)));
}

void RegisterCatcher()
{
    sr::Class* k = sr::FindClassAnywhere("QueltEngine", "UnhandledExceptionHandler");
    for (sr::Method* m : k->methods)
        if (m->name == "RegisterUECatcher")
            sr::Invoke(m, nullptr, nullptr, nullptr);
}
} // namespace

TEST_F(ScriptApiTest, AnUnhandledChainIsLoggedOutermostFirstThenReportedToTheEngine)
{
    // The engine's crash handling stops the process; here a fake stands under its name.
    sr::AddInternalCall("QueltEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler",
                        reinterpret_cast<const void*>(&FakeNativeHandler));
    g_Report = {};
    RegisterCatcher();
    Log().clear();
    sr::RaiseUnhandledException(Chain(), true);
    std::vector<std::string> exceptionEntries;
    for (const LoggedEntry& e : Log())
        exceptionEntries.push_back(e.message);
    ASSERT_EQ(exceptionEntries.size(), 3u);
    EXPECT_NE(exceptionEntries[0].find("outer"), std::string::npos) << exceptionEntries[0];
    EXPECT_NE(exceptionEntries[1].find("inner"), std::string::npos) << exceptionEntries[1];
    EXPECT_NE(exceptionEntries[2].find("innermost"), std::string::npos) << exceptionEntries[2];
    EXPECT_EQ(g_Report.calls, 1);
    EXPECT_EQ(g_Report.type, "System.InvalidOperationException");
    EXPECT_EQ(g_Report.message, "outer");

    // A thrown object that is no exception: nothing logged, three null texts.
    Log().clear();
    sr::RaiseUnhandledException(S("not an exception"), true);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(g_Report.calls, 2);
    EXPECT_TRUE(g_Report.nulls);

    // Registering again adds the same handler again: the event calls it twice.
    RegisterCatcher();
    sr::RaiseUnhandledException(S("again"), true);
    EXPECT_EQ(g_Report.calls, 4);
}
