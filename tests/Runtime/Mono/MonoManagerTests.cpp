#include <algorithm>
#include <cstring>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Scripting/ScriptingTestSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Serialize/TransferUtility.h"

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

dynamic_array<uint8_t> WriteManager(MonoManager& m)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(m, bytes);
    return bytes;
}

void GenerateTree(MonoManager& m, TypeTree& tree)
{
    TypeTreeTransfer t(tree, 0, &m, 0);
    m.VirtualRedirectTransfer(t);
}

void ReadConverted(MonoManager& m, const TypeTree& stored, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cache(bytes);
    SafeBinaryRead reader;
    reader.InitRead(stored.Root(), 0, bytes.size(), 0).InitRead(cache, 0, bytes.size());
    m.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

class AddThousand : public GenerateIDFunctor
{
public:
    int32_t RemapInstanceID(int32_t id, uint32_t) override { return id + 1000; }
};

TEST_F(MonoManagerTest, SerializedFormIsDeclaredOnceAndRoundTrips)
{
    GetRuntimeScriptList().clear();
    manager->SetAssemblies({"abc"}, {2});
    // count 0 | count 1 | len 3 "abc" pad | count 1 | kind 2
    const uint8_t expected[] = {0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0, 1, 0, 0, 0, 2, 0, 0, 0};
    dynamic_array<uint8_t> bytes = WriteManager(*manager);
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);

    TypeTree tree;
    GenerateTree(*manager, tree);
    const TypeTreeIterator scripts = FindTypeTreeNodeByPath(tree.Root(), "m_Scripts");
    ASSERT_FALSE(scripts.IsNull());
    EXPECT_STREQ(scripts.Type(), "set");
    const TypeTreeIterator element = FindTypeTreeNodeByPath(tree.Root(), "m_Scripts.Array.data");
    ASSERT_FALSE(element.IsNull());
    // "PPtr<MonoScript>" once the object model names its classes.
    EXPECT_EQ(std::string(element.Type()).rfind("PPtr<", 0), 0u);
    EXPECT_FALSE(FindTypeTreeNodeByPath(tree.Root(), "m_Scripts.Array.data.m_FileID").IsNull());
    EXPECT_FALSE(FindTypeTreeNodeByPath(tree.Root(), "m_Scripts.Array.data.m_PathID").IsNull());
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_AssemblyNames").Type(), "vector");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_AssemblyNames.Array.data").Type(), "string");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_AssemblyTypes.Array.data").Type(), "int");
    EXPECT_EQ(tree.Root().GetNode()->m_Version, MonoManager::kSerializedVersion);

    // Script references, an empty slot and three names; every kind of read gives them back.
    manager->GetScripts() = {42, 7};
    manager->SetAssemblies({"QueltEngine.dll", "", "Assembly-CSharp.dll"}, {0, 0, 4});
    std::sort(manager->GetScripts().begin(), manager->GetScripts().end());
    bytes = WriteManager(*manager);
    EXPECT_EQ(bytes.size() % 4, 0u);
    TypeTree full;
    GenerateTree(*manager, full);
    for (int converted = 0; converted < 2; ++converted)
    {
        MonoManager* other = new MonoManager(kMemDefault, kCreateObjectDefault);
        GetRuntimeScriptList().clear();
        if (converted)
            ReadConverted(*other, full, bytes);
        else
            ReadObjectFromVector(*other, bytes);
        EXPECT_EQ(other->GetScripts(), (std::vector<int32_t>{7, 42})) << converted;
        ASSERT_EQ(other->GetAssemblyCount(), 3) << converted;
        EXPECT_EQ(other->GetAssemblyKind(2), 4u);
        const dynamic_array<uint8_t> again = WriteManager(*other);
        EXPECT_TRUE(again.size() == bytes.size() && std::memcmp(again.data(), bytes.data(), bytes.size()) == 0)
            << "names, kinds and references written back unchanged (" << converted << ")";
        delete other;
    }
    SetManagerInContext(kMonoManager, manager);

    // The reference remapper maps every script and stores the result only when it writes.
    AddThousand functor;
    PPtrRemapTransfer look(0, false);
    look.SetIDFunctor(&functor);
    manager->VirtualRedirectTransfer(look);
    EXPECT_EQ(manager->GetScripts(), (std::vector<int32_t>{7, 42}));
    PPtrRemapTransfer remap(0, true);
    remap.SetIDFunctor(&functor);
    manager->VirtualRedirectTransfer(remap);
    EXPECT_EQ(manager->GetScripts(), (std::vector<int32_t>{1007, 1042}));
    GetRuntimeScriptList().clear();
}

TEST_F(MonoManagerTest, DamagedSerializedDataIsRefusedWithoutACrash)
{
    GetRuntimeScriptList().clear();
    manager->GetScripts() = {5};
    manager->SetAssemblies({"QueltEngine.dll", "Assembly-CSharp.dll"}, {2, 1});
    dynamic_array<uint8_t> bytes = WriteManager(*manager);
    TypeTree tree;
    GenerateTree(*manager, tree);
    // Every truncation through the converting reader, and an absurd count.
    for (size_t cut = 0; cut < bytes.size(); cut += 3)
    {
        dynamic_array<uint8_t> part(kMemTempAlloc);
        part.assign(bytes.begin(), bytes.begin() + cut);
        MonoManager* other = new MonoManager(kMemDefault, kCreateObjectDefault);
        ReadConverted(*other, tree, part);
        EXPECT_LE(other->GetAssemblyCount(), 2) << cut;
        delete other;
    }
    dynamic_array<uint8_t> huge(kMemTempAlloc);
    const uint8_t prefix[] = {0xff, 0xff, 0xff, 0x7f};
    huge.assign(prefix, prefix + sizeof(prefix));
    MonoManager* other = new MonoManager(kMemDefault, kCreateObjectDefault);
    ReadConverted(*other, tree, huge);
    EXPECT_EQ(other->GetAssemblyCount(), 0);
    delete other;
    SetManagerInContext(kMonoManager, manager);
    GetRuntimeScriptList().clear();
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
