#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "ScriptingTestSupport.h"

namespace
{
core::string s_Folder;
core::string TestFolder() { return s_Folder; }

std::string Clean(const char* text, const char* folder = "")
{
    s_Folder = core::string(folder);
    SetScriptingCurrentDirectoryFunction(&TestFolder);
    core::string out("unchanged");
    CleanManagedStackTrace(text, out);
    SetScriptingCurrentDirectoryFunction(nullptr);
    return std::string(out.c_str(), out.size());
}

TEST(StackTraceCleaning, Cases)
{
    struct Case
    {
        const char* name;
        const char* input;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"example", "  at Game.Player.Hit (System.Int32 amount) [0x00012] in /var/app/Assets/Player.script:42 \n", "/var/app",
            "Game.Player.Hit (System.Int32 amount) (at Assets/Player.script:42)\n"},
        {"engine frames only keep the last", "QueltEngine.A:B () (at X.cs:1)\nQueltEngine.C:D () (at Y.cs:2)\n", "",
            "QueltEngine.C:D () (at Y.cs:2)\n"},
        {"engine, user, engine", "QueltEngine.A:B () (at X.cs:1)\nGame.U:V ()\nQueltEngine.C:D () (at Y.cs:2)\n", "",
            "QueltEngine.A:B ()\nGame.U:V ()\nQueltEngine.C:D () (at Y.cs:2)\n"},
        {"bracketed line dropped", "Game.A ()\n[0x00012]\n", "", "Game.A ()\n"},
        {"unclosed offset kept", "Game.A () [0x00012 in x\n", "", "Game.A () [0x00012 in x\n"},
        {"backslash folder", "Game.A ()  in C:\\proj\\Assets\\A.cs:3\n", "C:\\proj", "Game.A () (at Assets/A.cs:3)\n"},
        {"empty folder removes nothing", "Game.A ()  in /var/app/A.cs:3\n", "", "Game.A () (at /var/app/A.cs:3)\n"},
        {"wrappers and unmanaged skipped",
            "in (unmanaged) foo\n(wrapper managed-to-native) X\nat <0x00000> <unknown method>\nGame.B ()\n", "", "Game.B ()\n"},
        {"filename unknown", "  at Game.C () [0x00000] in <filename unknown>:0\n", "", "Game.C ()\n"},
        {"editor render stops", "Game.A ()\nGame.B ()\nQueltEditor.EditorGUIUtility:RenderGameViewCameras ()\nGame.C ()\n", "",
            "Game.A ()\nGame.B ()\n"},
        {"empty lines", "\n\n  \nGame.A ()\n\n", "", "Game.A ()\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clean(c.input, c.folder), c.expected) << c.name;
    core::string untouched("keep");
    CleanManagedStackTrace(nullptr, untouched);
    EXPECT_STREQ(untouched.c_str(), "keep");
}

TEST(StackTraceCleaning, EngineFramePrefixes)
{
    for (const char* line : {"QueltEditor.X", "QueltEngine.X", "System.X", "QueltScript.Lang.X", "Boo.Lang.X"})
        EXPECT_TRUE(IsEngineFrameLine(line)) << line;
    for (const char* line : {"Game.X", "queltengine.X", " QueltEngine.X", "Systems.X"})
        EXPECT_FALSE(IsEngineFrameLine(line)) << line;
}

class LogEntryTraceTest : public ScriptingTest
{
};

TEST_F(LogEntryTraceTest, TracesFollowTheModeFlags)
{
    TestScripts::g_ManagedStackTrace = "Game.Player:Update () (at Assets/Player.cs:10)\n";
    core::string message("m"), stripped, full, file("Native.cpp");
    int line = 12, column = 0;
    ScriptingStackTraceForLogEntry(message, stripped, full, file, &line, &column, kDontExtractStacktrace, 0);
    EXPECT_TRUE(full.empty());

    ScriptingStackTraceForLogEntry(message, stripped, full, file, &line, &column, kScriptingLog | kMayIgnoreLineNumber, 0);
    EXPECT_STREQ(full.c_str(), "Game.Player:Update () (at Assets/Player.cs:10)\n");
    EXPECT_STREQ(stripped.c_str(), "Game.Player:Update () (at Assets/Player.cs:10)\n");

    ScriptingStackTraceForLogEntry(message, stripped, full, file, &line, &column, kError, 0);
    EXPECT_STREQ(full.c_str(), "Game.Player:Update () (at Assets/Player.cs:10)\n\n[Native.cpp line 12]");
    EXPECT_STREQ(stripped.c_str(), "Game.Player:Update () (at Assets/Player.cs:10)\n");
}

TEST_F(LogEntryTraceTest, ExceptionInfoCarriesMessageAndTraces)
{
    ScriptingExceptionPtr e = Scripting::CreateInvalidOperationException("bad %s", "thing");
    ManagedExceptionInfo info;
    ExtractExceptionInfo(e, info);
    EXPECT_STREQ(info.message.c_str(), "bad thing");
    EXPECT_EQ(info.line, -1);
    EXPECT_STREQ(info.file.c_str(), kManagedExceptionFileNotAvailable);
}
} // namespace
