// The engine modules' generated records, immediate-mode GUI callers and class
// proxies against test assemblies that hold none, part or all of their classes.
#include "ScriptingTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Scripting/Generated/ScriptingRegistry.h"
#include "ScriptingRegistries/AndroidGridWebVFXScriptingRegistry.h"
#include "ScriptingRegistries/AudioTextCoreUIScriptingRegistry.h"
#include "ScriptingRegistries/IMGUIPhysicsTextScriptingRegistry.h"
#include "ScriptingRegistries/TerrainUIElementsScriptingRegistry.h"

namespace
{
using scriptruntime::ClassDecl;
using scriptruntime::ElementType;
using scriptruntime::TypeRef;

struct GuiScript
{
    std::vector<int32_t> beginArgs;
    int changed = 0;
    int64_t targetNameLength = -1;
    bool throwNext = false;
};
GuiScript g_Gui;

void BeginGUI(int32_t a, int32_t b, int32_t c) { g_Gui.beginArgs = {a, b, c}; }
void MarkGUIChanged() { ++g_Gui.changed; }
int32_t GetGUITargetAttrValue(scriptruntime::Object*, scriptruntime::String* name)
{
    if (g_Gui.throwNext)
        scriptruntime::Throw("System", "InvalidOperationException", "target query failed");
    g_Gui.targetNameLength = ScriptingStringGetLength(reinterpret_cast<ScriptingStringPtr>(name));
    return 3;
}

// Every call a GUI method of the full test assembly received, as text.
std::vector<std::string> g_GuiCalls;
scriptruntime::Object* g_Capture = nullptr;

std::string Describe(scriptruntime::Object* o) { return o == nullptr ? "null" : o == g_Capture ? "capture" : "object"; }
void MakeMasterEventCurrent(int32_t display) { g_GuiCalls.push_back("master " + std::to_string(display)); }
void CallWindowDelegate(scriptruntime::Object* callback, int32_t id, int32_t instanceID, scriptruntime::Object* skin, int32_t forceRect,
    float width, float height, scriptruntime::Object* style)
{
    g_GuiCalls.push_back("window " + Describe(callback) + " " + std::to_string(id) + " " + std::to_string(instanceID) + " " + Describe(skin) +
                         " " + std::to_string(forceRect) + " " + std::to_string(width) + " " + std::to_string(height) + " " + Describe(style));
}
bool EndGUIFromException(scriptruntime::Object* exception)
{
    g_GuiCalls.push_back("endFromException " + Describe(exception));
    return true;
}
void FullBeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    g_GuiCalls.push_back("begin " + std::to_string(skinMode) + " " + std::to_string(instanceID) + " " + std::to_string(useGUILayout));
}
void EndGUI(int32_t layoutType) { g_GuiCalls.push_back("end " + std::to_string(layoutType)); }
void FullMarkGUIChanged() { g_GuiCalls.push_back("changed"); }
scriptruntime::Object* RemoveCapture()
{
    g_GuiCalls.push_back("removeCapture");
    return g_Capture;
}
scriptruntime::Object* TakeCapture()
{
    g_GuiCalls.push_back("takeCapture");
    return g_Capture;
}

// The immediate-mode GUI's classes with a body for each method the callers reach.
void DeclareFullGui(const char* assembly)
{
    std::vector<ClassDecl> decls;
    decls.emplace_back(assembly, "QueltEngine", "GUIContent");
    decls.emplace_back(assembly, "QueltEngine", "GUISkin");
    decls.emplace_back(assembly, "QueltEngine", "GUIStyle");
    decls.emplace_back(assembly, "QueltEngine", "Event");
    decls.back().Method<&MakeMasterEventCurrent>("Internal_MakeMasterEventCurrent");
    decls.emplace_back(assembly, "QueltEngine", "GUI");
    decls.back().Method<&CallWindowDelegate>("CallWindowDelegate");
    decls.emplace_back(assembly, "QueltEngine", "GUITargetAttribute");
    decls.back().Method<&GetGUITargetAttrValue>("GetGUITargetAttrValue");
    decls.emplace_back(assembly, "QueltEngine", "GUIUtility");
    decls.back().Method<&EndGUIFromException>("EndGUIFromException");
    decls.back().Method<&FullBeginGUI>("BeginGUI");
    decls.back().Method<&EndGUI>("EndGUI");
    decls.back().Method<&FullMarkGUIChanged>("MarkGUIChanged");
    decls.back().Method<&RemoveCapture>("RemoveCapture");
    decls.back().Method<&TakeCapture>("TakeCapture");
    decls.back().Method<&EndGUIFromException>("EndContainerGUIFromException");
    decls.back().Method<&FullMarkGUIChanged>("ProcessEvent");
    scriptruntime::DeclareClasses(std::move(decls));
}

// The immediate-mode GUI's classes without GUIContent and GUISkin; the three
// methods the test calls have bodies.
void DeclareGuiWithoutContentAndSkin(const char* assembly)
{
    std::vector<ClassDecl> decls;
    decls.emplace_back(assembly, "QueltEngine", "GUIStyle");
    decls.emplace_back(assembly, "QueltEngine", "Event");
    decls.back().RawMethod("Internal_MakeMasterEventCurrent", {TypeRef::Primitive(ElementType::I4)}, TypeRef::Primitive(ElementType::Void),
        [](const scriptruntime::Method*, void*, void**) -> scriptruntime::Object* { return nullptr; },
        scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrStatic);
    decls.emplace_back(assembly, "QueltEngine", "GUITargetAttribute");
    decls.back().Method<&GetGUITargetAttrValue>("GetGUITargetAttrValue");
    decls.emplace_back(assembly, "QueltEngine", "GUIUtility");
    decls.back().Method<&BeginGUI>("BeginGUI");
    decls.back().Method<&MarkGUIChanged>("MarkGUIChanged");
    scriptruntime::DeclareClasses(std::move(decls));
}

// A GUIContent class whose fields follow `leading` padding fields; `withImage`
// false leaves out m_Image.
void DeclareGuiContent(const char* assembly, int leading, bool withImage)
{
    std::vector<ClassDecl> decls;
    decls.emplace_back(assembly, "QueltEngine", "GUIContent");
    for (int i = 0; i < leading; ++i)
        decls.back().Field("m_Padding" + std::to_string(i), TypeRef::Primitive(ElementType::I8));
    decls.back().Field("m_Text", TypeRef::Primitive(ElementType::String));
    if (withImage)
        decls.back().Field("m_Image", TypeRef::Primitive(ElementType::Object));
    decls.back().Field("m_Tooltip", TypeRef::Primitive(ElementType::String));
    scriptruntime::DeclareClasses(std::move(decls));
}

void DeclareModuleTestAssemblies()
{
    static bool declared = false;
    if (declared)
        return;
    declared = true;
    scriptruntime::DeclareClasses({});
    DeclareGuiWithoutContentAndSkin("ModuleTest.GUIPartial.dll");
    DeclareFullGui("ModuleTest.GUIFull.dll");
    DeclareGuiContent("ModuleTest.GUIContentFirst.dll", 0, true);
    DeclareGuiContent("ModuleTest.GUIContentReloaded.dll", 3, false);
}

class ModuleRegistryTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        DeclareModuleTestAssemblies();
        g_Gui = GuiScript();
        DropRecords();
    }
    void TearDown() override
    {
        DropRecords();
        ScriptingTest::TearDown();
    }
    static void DropRecords()
    {
        CleanupAudioScriptingClasses();
        CleanupUIScriptingClasses();
        CleanupIMGUIScriptingClasses();
        CleanupPhysicsScriptingClasses();
        CleanupTextRenderingScriptingClasses();
        CleanupQueltWebRequestScriptingClasses();
    }
    // A fresh script manager whose module assembly is the given test image
    // (null: the module's assembly is not part of the build).
    void UseModuleAssembly(const char* moduleAssembly, const char* testAssembly)
    {
        DropRecords();
        delete manager;
        manager = new TestScriptingManager();
        manager->AddSlot("QueltEngine.dll", scriptruntime::LoadAssembly("QueltEngine.dll"), 0);
        manager->AddSlot("QueltEngine.CoreModule.dll", coreModule, 2);
        if (testAssembly)
            manager->AddSlot(moduleAssembly, scriptruntime::LoadAssembly(testAssembly), 2);
        Captured().clear();
    }
    static int CountContaining(const std::string& part)
    {
        int n = 0;
        for (const auto& e : Captured())
            n += e.message.find(part) != std::string::npos;
        return n;
    }
};

TEST_F(ModuleRegistryTest, EachRecordReadsBackByEntryNameAndReportsOnlyItsRequiredMissingEntries)
{
    struct Case
    {
        const char* assembly;
        const ScriptingRegistryTable& table;
        void* (*get)();
        size_t slots;
        int typeErrors, methodErrors;
    };
    const Case cases[] = {
        {"QueltEngine.AudioModule.dll", GetAudioScriptingClassesTable(), [] { return static_cast<void*>(GetAudioScriptingClasses()); }, 9, 3, 5},
        {"QueltEngine.UIModule.dll", GetUIScriptingClassesTable(), [] { return static_cast<void*>(GetUIScriptingClasses()); }, 1, 0, 1},
        {"QueltEngine.IMGUIModule.dll", GetIMGUIScriptingClassesTable(), [] { return static_cast<void*>(GetIMGUIScriptingClasses()); }, 14, 2,
            11},
        {"QueltEngine.PhysicsModule.dll", GetPhysicsScriptingClassesTable(), [] { return static_cast<void*>(GetPhysicsScriptingClasses()); }, 9,
            7, 0},
        {"QueltEngine.TextRenderingModule.dll", GetTextRenderingScriptingClassesTable(),
            [] { return static_cast<void*>(GetTextRenderingScriptingClasses()); }, 6, 0, 1},
        {"QueltEngine.QueltWebRequestModule.dll", GetQueltWebRequestScriptingClassesTable(),
            [] { return static_cast<void*>(GetQueltWebRequestScriptingClasses()); }, 7, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.assembly);
        EXPECT_STREQ(c.table.assembly, c.assembly);
        ASSERT_EQ(c.table.count, c.slots);
        UseModuleAssembly(c.assembly, nullptr);
        void* record = c.get();
        ASSERT_NE(record, nullptr);
        for (size_t i = 0; i < c.table.count; ++i)
        {
            EXPECT_EQ(static_cast<void* const*>(record)[i], nullptr) << c.table.entries[i].fieldName;
            EXPECT_EQ(FindScriptingRecordSlot(record, c.table, c.table.entries[i].fieldName), static_cast<void* const*>(record) + i)
                << c.table.entries[i].fieldName;
        }
        EXPECT_EQ(FindScriptingRecordSlot(record, c.table, "noSuchEntry"), nullptr);
        EXPECT_EQ(CountContaining(std::string("Unable to find type [") + c.assembly + "]"), c.typeErrors);
        EXPECT_EQ(CountContaining("Unable to find method "), c.methodErrors);
        EXPECT_EQ(static_cast<int>(Captured().size()), c.typeErrors + c.methodErrors) << "silent entries stay quiet";
        EXPECT_EQ(c.get(), record) << "built once";
        EXPECT_EQ(static_cast<int>(Captured().size()), c.typeErrors + c.methodErrors);
    }
    EXPECT_EQ(CountCaptured("Unable to find method RedirectTo in [QueltEngine.QueltWebRequestModule.dll]QueltEngineInternal.WebRequestUtils"), 1);
}

TEST_F(ModuleRegistryTest, GuiCallersBuildTheRecordOnceAndFollowTheExceptionSlotRule)
{
    UseModuleAssembly("QueltEngine.IMGUIModule.dll", "ModuleTest.GUIPartial.dll");
    using Scripting::QueltEngine::GUITargetAttributeProxy;
    using Scripting::QueltEngine::GUIUtilityProxy;

    GUIUtilityProxy::BeginGUI(4, -2, 7);
    EXPECT_EQ(g_Gui.beginArgs, (std::vector<int32_t>{4, -2, 7}));
    GUIUtilityProxy::MarkGUIChanged();
    EXPECT_EQ(g_Gui.changed, 1);
    // The record was built by the first call only: GUISkin reported once, GUIContent (silent) never.
    EXPECT_EQ(CountCaptured("Unable to find type [QueltEngine.IMGUIModule.dll]QueltEngine.GUISkin"), 1);
    EXPECT_EQ(CountContaining("GUIContent"), 0);
    EXPECT_EQ(GetIMGUIScriptingClasses()->gUIContent, nullptr);
    EXPECT_NE(GetIMGUIScriptingClasses()->gUIStyle, nullptr);

    EXPECT_EQ(GUITargetAttributeProxy::GetGUITargetAttrValue(nullptr, core::string("OnGUI")), 3);
    EXPECT_EQ(g_Gui.targetNameLength, 5);
    g_Gui.throwNext = true;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(GUITargetAttributeProxy::GetGUITargetAttrValue(nullptr, core::string("OnGUI"), &exception), 0);
    EXPECT_NE(exception, nullptr) << "the slot takes the exception";
    EXPECT_EQ(CountContaining("target query failed"), 0) << "and nothing is logged";
    EXPECT_EQ(GUITargetAttributeProxy::GetGUITargetAttrValue(nullptr, core::string("OnGUI")), 0);
    EXPECT_EQ(CountContaining("target query failed"), 1);

    // Methods the assembly lacks are never called; their callers answer empty.
    exception = reinterpret_cast<ScriptingExceptionPtr>(1);
    EXPECT_FALSE(GUIUtilityProxy::EndGUIFromException(nullptr, &exception));
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(GUIUtilityProxy::TakeCapture(), nullptr);
}

TEST_F(ModuleRegistryTest, EveryGuiCallerHandsItsArgumentsInOrderAndReturnsTheScriptResult)
{
    UseModuleAssembly("QueltEngine.IMGUIModule.dll", "ModuleTest.GUIFull.dll");
    using namespace Scripting::QueltEngine;
    g_GuiCalls.clear();
    ScriptingClassPtr skinClass = FindScriptingClass("QueltEngine.IMGUIModule.dll", "QueltEngine", "GUISkin");
    ScriptingObjectPtr object = ::Scripting::NewObject(skinClass);
    ScriptingObjectPtr capture = ::Scripting::NewObject(skinClass);
    g_Capture = capture;

    EventProxy::Internal_MakeMasterEventCurrent(2);
    GUIProxy::CallWindowDelegate(object, 7, -3, nullptr, 1, 320.5f, -0.25f, capture);
    GUIUtilityProxy::BeginGUI(0, 41, 1);
    GUIUtilityProxy::MarkGUIChanged();
    EXPECT_EQ(GUITargetAttributeProxy::GetGUITargetAttrValue(object, core::string("OnGUI")), 3);
    EXPECT_TRUE(GUIUtilityProxy::EndGUIFromException(object));
    EXPECT_EQ(GUIUtilityProxy::TakeCapture(), capture);
    EXPECT_EQ(GUIUtilityProxy::RemoveCapture(), capture);
    GUIUtilityProxy::EndGUI(1);
    EXPECT_EQ(g_GuiCalls, (std::vector<std::string>{"master 2", "window object 7 -3 null 1 320.500000 -0.250000 capture", "begin 0 41 1",
                              "changed", "endFromException object", "takeCapture", "removeCapture", "end 1"}));
    EXPECT_EQ(g_Gui.targetNameLength, 5);
    EXPECT_TRUE(Captured().empty()) << "every entry of the full assembly was found";
    // The two methods without a caller are still looked up.
    EXPECT_NE(GetIMGUIScriptingClasses()->gUIUtilityEndContainerGUIFromException, nullptr);
    EXPECT_NE(GetIMGUIScriptingClasses()->gUIUtilityProcessEvent, nullptr);
    g_Capture = nullptr;
}

int IndexOf(const ScriptingManagedProxySupport& registry, const char* name, int* count)
{
    int index = -1;
    *count = 0;
    for (size_t i = 0; i < registry.GetCount(); ++i)
        if (std::strcmp(registry.GetEntry(i).name, name) == 0)
        {
            index = index < 0 ? static_cast<int>(i) : index;
            ++*count;
        }
    return index;
}

TEST_F(ModuleRegistryTest, ModuleProxiesRegisterOnceInTheirPassesAndGuiContentOffsetsFollowAReload)
{
    EXPECT_EQ(GetTerrainUIElementsScriptingProxies().count, 12u);
    EXPECT_EQ(GetAudioTextCoreUIScriptingProxies().count, 27u);
    EXPECT_EQ(GetIMGUIPhysicsTextScriptingProxies().count, 34u);
    EXPECT_EQ(GetAndroidGridWebVFXScriptingProxies().count, 16u);
    ExecuteInitializations();
    const ScriptingManagedProxySupport& registry = GetScriptingManagedProxySupport();
    int previous = -1;
    for (const char* name : {"::Scripting::QueltEngine::Experimental::TerrainAPI::TerrainCallbacksProxy",
             "::Scripting::QueltEngine::Yoga::NativeProxy", "::Scripting::QueltEngine::Audio::AudioClipPlayableProxy",
             "::Scripting::QueltEngine::XR::XRDeviceProxy", "::Scripting::QueltEngine::GUIContentProxy",
             "::Scripting::QueltEngine::ParticleSystem::ParticleProxy", "::Scripting::QueltEngine::UIVertexProxy",
             "::Scripting::QueltEngine::_AndroidJNIHelperProxy", "::Scripting::QueltEngineInternal::WebRequestUtilsProxy",
             "::Scripting::QueltEngine::Experimental::VFX::VisualEffectAssetProxy"})
    {
        int count = 0;
        const int index = IndexOf(registry, name, &count);
        EXPECT_EQ(count, 1) << name;
        EXPECT_GT(index, previous) << name;
        previous = index;
    }
    EXPECT_STREQ(Scripting::QueltEngine::ParticleSystem::ParticleProxy::proxy.className, "ParticleSystem/Particle");
    EXPECT_EQ(Scripting::QueltEngine::ParticleSystem::ParticleProxy::proxy.elementSize, 1);

    using Scripting::QueltEngine::GUIContentProxy;
    struct Load
    {
        const char* assembly;
        bool image;
    };
    CommonScriptingClasses common = {};
    int32_t firstTextOffset = -1;
    for (const Load load : {Load{"ModuleTest.GUIContentFirst.dll", true}, Load{"ModuleTest.GUIContentReloaded.dll", false}})
    {
        SCOPED_TRACE(load.assembly);
        UseModuleAssembly("QueltEngine.IMGUIModule.dll", load.assembly);
        ClearCommonScriptingClasses(common);
        Captured().clear();
        BuildCommonScriptingClasses(common, nullptr);
        ASSERT_NE(GUIContentProxy::proxy.klass, nullptr);
        for (ScriptingProxyField* field : {&GUIContentProxy::TextField(), &GUIContentProxy::TooltipField()})
        {
            ASSERT_NE(field->field, nullptr) << field->name;
            EXPECT_EQ(field->offset, ScriptingFieldGetOffset(field->field)) << field->name;
        }
        EXPECT_EQ(GUIContentProxy::ImageField().field != nullptr, load.image);
        EXPECT_EQ(GUIContentProxy::ImageField().offset >= 0, load.image);
        if (firstTextOffset < 0)
            firstTextOffset = GUIContentProxy::TextField().offset;
        else
            EXPECT_GT(GUIContentProxy::TextField().offset, firstTextOffset) << "the reloaded class's layout, not the old one";
        // No visual-effects assembly in this build: its proxies stay empty and nothing is logged.
        EXPECT_EQ(Scripting::QueltEngine::Experimental::VFX::VFXManagerProxy::proxy.klass, nullptr);
        EXPECT_EQ(CountContaining("QueltEngine.VFXModule.dll"), 0);
    }
    ClearCommonScriptingClasses(common);
    EXPECT_EQ(GUIContentProxy::TextField().offset, -1);
    EXPECT_EQ(GUIContentProxy::TextField().field, nullptr);
    EXPECT_STREQ(GUIContentProxy::TooltipField().name, "Tooltip");
    EXPECT_STREQ(GUIContentProxy::TooltipField().scriptName, "m_Tooltip");
}
} // namespace
