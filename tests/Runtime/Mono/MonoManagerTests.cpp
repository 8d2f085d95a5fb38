#include <cstring>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Scripting/ScriptingTestSupport.h"

QUELT_SCRIPT_METADATA_CLASS("Folder.dll", "Plugins", "InAFolder") {}

namespace
{
int s_LoadedCallbacks = 0;
void CountLoaded() { ++s_LoadedCallbacks; }
core::string TestFolder() { return core::string("/data/app"); }

std::vector<std::string> CapturedMessages;
std::vector<std::string> CapturedStripped;
void CaptureMessage(const LogEntry& e, LogType, bool)
{
    CapturedMessages.push_back(e.message);
    CapturedStripped.push_back(e.strippedStacktrace ? e.strippedStacktrace : "");
}

class MonoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptRuntime("/bundle/Data/Managed", "/bundle/Data/Managed", 1, nullptr));
        manager = new MonoManager(kMemDefault, kCreateObjectDefault);
        CapturedMessages.clear();
        RegisterLogCallback(&CaptureMessage);
    }
    void TearDown() override
    {
        UnregisterLogCallback(&CaptureMessage);
        delete manager;
        StopScriptRuntime();
    }
    MonoManager* manager = nullptr;
};

TEST_F(MonoManagerTest, RuntimeStartsAndStopsOnce)
{
    EXPECT_TRUE(IsScriptRuntimeStarted());
    EXPECT_TRUE(StartScriptRuntime("/bundle/Data/Managed", "/bundle/Data/Managed", 1, nullptr));
    EXPECT_EQ(scriptruntime::GetConfigName(), "unused_application_configuration");
    EXPECT_EQ(scriptruntime::GetAssembliesPath(), "/bundle/Data/Managed");
    EXPECT_EQ(GetScriptingClassUserDataOffset(), scriptruntime::ClassUserDataOffset());
    EXPECT_EQ(GetMonoManagerPtr(), manager);
    EXPECT_EQ(&GetMonoManager(), manager);
}

TEST_F(MonoManagerTest, SerializedDataRoundTripsAligned)
{
    manager->SetAssemblies({"abc"}, {2});
    std::vector<uint8_t> bytes;
    manager->WriteBinary(bytes);
    // count 0 | count 1 | len 3 "abc" pad | count 1 | kind 2
    const uint8_t expected[] = {0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0, 1, 0, 0, 0, 2, 0, 0, 0};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);

    MonoManager::ScriptReference ref;
    ref.fileID = 1;
    ref.pathID = 0x123456789LL;
    manager->GetScripts().push_back(ref);
    manager->SetAssemblies({"QueltEngine.dll", "", "Assembly-CSharp.dll"}, {0, 0, 4});
    bytes.clear();
    manager->WriteBinary(bytes);
    EXPECT_EQ(bytes.size() % 4, 0u);

    MonoManager* other = new MonoManager(kMemDefault, kCreateObjectDefault);
    std::string error;
    ASSERT_TRUE(other->ReadBinary(bytes.data(), bytes.size(), &error)) << error;
    EXPECT_EQ(other->GetScripts().size(), 1u);
    EXPECT_TRUE(other->GetScripts()[0] == ref);
    EXPECT_EQ(other->GetAssemblyCount(), 3);
    EXPECT_EQ(other->GetAssemblyKind(2), 4u);

    // Every truncation and an absurd count are refused without a crash.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(other->ReadBinary(bytes.data(), cut, &error)) << cut;
    const uint8_t huge[] = {0xff, 0xff, 0xff, 0x7f};
    EXPECT_FALSE(other->ReadBinary(huge, sizeof(huge), &error));
    EXPECT_EQ(other->GetScripts().size(), 1u); // unchanged by failed reads
    delete other;
    SetManagerInContext(kMonoManager, manager);
}

TEST_F(MonoManagerTest, AwakeLoadsAssembliesAndRunsTheStartupCalls)
{
    GetGlobalCallbacks().afterScriptsReloaded.Register(&CountLoaded);
    SetScriptingCurrentDirectoryFunction(&TestFolder);
    TestScripts::g_UECatcherCalls = 0;
    TestScripts::g_SyncContextCalls = 0;
    // A stale record from before the load does not survive it.
    GetCoreScriptingClasses();
    manager->SetAssemblies({"QueltEngine.dll", "", "QueltEngine.CoreModule.dll", "../../etc/Evil.dll", "/abs/X.dll", "Missing.dll",
                               "Plugins/Folder.dll"},
        {0, 0, 2, 2, 2, 2, 0});
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);

    EXPECT_NE(manager->GetAssemblyImage(0), nullptr);
    EXPECT_EQ(manager->GetAssemblyImage(1), nullptr);
    EXPECT_NE(manager->GetAssemblyImage(2), nullptr);
    EXPECT_EQ(manager->GetAssemblyImage(3), nullptr);
    EXPECT_EQ(manager->GetAssemblyImage(4), nullptr);
    EXPECT_EQ(manager->GetAssemblyImage(5), nullptr);
    EXPECT_EQ(manager->FindAssemblySlot("QueltEngine.CoreModule.dll"), 2);
    EXPECT_EQ(manager->FindAssemblySlot("QueltEngine.CoreModule"), 2);
    EXPECT_EQ(manager->FindAssemblySlot("Plugins/Folder.dll"), 6);
    EXPECT_EQ(manager->FindAssemblySlot("Folder"), 6);
    EXPECT_EQ(manager->FindAssemblySlot("QueltEngine"), 0);
    EXPECT_EQ(manager->FindAssemblySlot("Evil"), -1);
    EXPECT_EQ(manager->GetAssemblySlotOfImage(manager->GetAssemblyImage(2)), 2);
    EXPECT_EQ(manager->GetAssemblySlotOfImage(nullptr), 1);
    int refused = 0;
    for (const std::string& m : CapturedMessages)
        refused += m.find("does not lie inside the Managed folder") != std::string::npos;
    EXPECT_EQ(refused, 2);

    EXPECT_EQ(TestScripts::g_UECatcherCalls, 1);
    EXPECT_EQ(TestScripts::g_SyncContextCalls, 1);
    EXPECT_EQ(TestScripts::g_ProjectFolder, "/data/app/");
    EXPECT_EQ(s_LoadedCallbacks, 1);
    EXPECT_NE(GetScriptingCommonClasses().string, nullptr);
    EXPECT_NE(GetCoreScriptingClasses()->object, nullptr);

    // The log now asks the script side for stack traces.
    SetStackTraceLogType(LogType_Error, StackTraceLogType_ScriptOnly);
    TestScripts::g_ManagedStackTrace = "Game.Player:Update () (at /data/app/Assets/Player.cs:10)\n";
    CapturedMessages.clear();
    CapturedStripped.clear();
    ErrorString("with a trace");
    ASSERT_EQ(CapturedStripped.size(), 1u);
    EXPECT_EQ(CapturedStripped[0], "Game.Player:Update () (at Assets/Player.cs:10)\n");
    ResetStackTraceLogTypes();
    TestScripts::g_ManagedStackTrace = "";

    SetScriptingCurrentDirectoryFunction(nullptr);
    GetGlobalCallbacks().afterScriptsReloaded.Unregister(&CountLoaded);
}

TEST_F(MonoManagerTest, ClassTestsForSerialization)
{
    ScriptingImagePtr corlib = ScriptingGetCorlibImage();
    ScriptingClassPtr list = ScriptingClassFromName(corlib, "System.Collections.Generic", "List`1");
    ScriptingClassPtr dict = ScriptingClassFromName(corlib, "System.Collections.Generic", "Dictionary`2");
    EXPECT_TRUE(IsGenericListClass(list));
    EXPECT_FALSE(IsGenericListClass(dict));
    EXPECT_TRUE(IsGenericDictionaryClass(dict));
    EXPECT_STREQ(ScriptingFieldGetName(GetListItemsField(list)), "_items");
    EXPECT_EQ(GetListItemsField(dict), nullptr);

    scriptruntime::ClassDecl fake("Other.dll", "System.Collections.Generic", "List`1");
    ScriptingClassPtr foreignList = scriptruntime::DeclareClass(std::move(fake));
    EXPECT_FALSE(IsGenericListClass(foreignList));

    std::vector<scriptruntime::ClassDecl> decls;
    decls.emplace_back("Enums.dll", "Game", "Mode");
    decls.back().Enum(scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::I8));
    decls.emplace_back("Enums.dll", "Game", "Settings");
    decls.back().Field("mode", scriptruntime::TypeRef::Named("Game", "Mode", true));
    auto classes = scriptruntime::DeclareClasses(std::move(decls));
    ScriptingFieldPtr field = ScriptingClassGetField(classes[1], "mode");
    EXPECT_STREQ(FormatUnsupportedEnumMessage(field).c_str(), "Unsupported enum type 'Game.Mode' used for field 'mode' in class 'Settings'");
}
} // namespace
