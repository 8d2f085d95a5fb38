#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "ScriptingTestSupport.h"

namespace
{
using scriptruntime::ClassDecl;
using scriptruntime::Object;
using scriptruntime::TypeRef;

void SetTypeField(Object* attribute, const char* field, ScriptingClassPtr klass)
{
    ScriptingObjectPtr type = ScriptingClassGetSystemTypeObject(klass);
    scriptruntime::SetFieldValue(attribute, scriptruntime::ClassGetFieldFromName(attribute->klass, field), &type);
}

class AttributeTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        static std::vector<ScriptingClassPtr> classes;
        if (classes.empty())
        {
            std::vector<ClassDecl> d;
            d.emplace_back("Attr.dll", "Game", "Rigid");
            d.emplace_back("Attr.dll", "Game", "Collider");
            d.emplace_back("Attr.dll", "Game", "Audio");
            // A: DisallowMultiple; B : A with DisallowMultiple again; C : B.
            d.emplace_back("Attr.dll", "Game", "A");
            d.back().Attribute(TypeRef::Named("QueltEngine", "DisallowMultipleComponent"));
            d.emplace_back("Attr.dll", "Game", "B");
            d.back().Parent("Game", "A").Attribute(TypeRef::Named("QueltEngine", "DisallowMultipleComponent"));
            d.emplace_back("Attr.dll", "Game", "C");
            d.back().Parent("Game", "B");
            // Two RequireComponent attributes; execution order 7.
            d.emplace_back("Attr.dll", "Game", "Needy");
            d.back()
                .Attribute(TypeRef::Named("QueltEngine", "RequireComponent"),
                    [](Object* a) {
                        SetTypeField(a, "m_Type0", FindScriptingClass("Attr.dll", "Game", "Rigid"));
                        SetTypeField(a, "m_Type1", FindScriptingClass("Attr.dll", "Game", "Collider"));
                    })
                .Attribute(TypeRef::Named("QueltEngine", "RequireComponent"),
                    [](Object* a) { SetTypeField(a, "m_Type0", FindScriptingClass("Attr.dll", "Game", "Audio")); })
                .Attribute(TypeRef::Named("QueltEngine", "DefaultExecutionOrder"), [](Object* a) {
                    int32_t order = 7;
                    scriptruntime::SetFieldValue(a, scriptruntime::ClassGetFieldFromName(a->klass, "m_Order"), &order);
                });
            // Inherits Needy: RequireComponent is inherited, the execution order is not.
            d.emplace_back("Attr.dll", "Game", "NeedyChild");
            d.back().Parent("Game", "Needy");
            d.emplace_back("Attr.dll", "Game", "Plain");
            classes = scriptruntime::DeclareClasses(std::move(d));
        }
        scriptruntime::LoadAssembly("Attr.dll");
        manager->AddSlot("Attr.dll", scriptruntime::LoadAssembly("Attr.dll"), 0);
        ClearCommonScriptingClasses(manager->GetCommonClasses());
        BuildCommonScriptingClasses(manager->GetCommonClasses(), nullptr);
        GetManagedAttributeManager().ClearCaches();
    }
    ScriptingClassPtr C(const char* name) { return FindScriptingClass("Attr.dll", "Game", name); }
};

TEST_F(AttributeTest, RequiredComponentsInOrderFound)
{
    std::vector<ScriptingClassPtr> out{C("Plain")};
    GetManagedAttributeManager().GetRequiredComponentClasses(C("Needy"), out);
    EXPECT_EQ(out, (std::vector<ScriptingClassPtr>{C("Rigid"), C("Collider"), C("Audio")}));
    // The inherited attribute is seen once for the child and once for the declaring class.
    GetManagedAttributeManager().GetRequiredComponentClasses(C("NeedyChild"), out);
    EXPECT_EQ(out.size(), 6u);
    GetManagedAttributeManager().GetRequiredComponentClasses(C("Plain"), out);
    EXPECT_TRUE(out.empty());
}

TEST_F(AttributeTest, DisallowMultipleAnswersTheClassNearestTheRoot)
{
    ManagedAttributeManager& m = GetManagedAttributeManager();
    EXPECT_EQ(m.FindDisallowMultipleClass(C("C")), C("A"));
    EXPECT_EQ(m.FindDisallowMultipleClass(C("B")), C("A"));
    EXPECT_EQ(m.FindDisallowMultipleClass(C("Plain")), nullptr);
}

TEST_F(AttributeTest, ExecutionOrderIsNotInherited)
{
    ManagedAttributeManager& m = GetManagedAttributeManager();
    EXPECT_EQ(m.GetDefaultExecutionOrder(C("Needy")), 7);
    EXPECT_EQ(m.GetDefaultExecutionOrder(C("NeedyChild")), 0);
    EXPECT_EQ(m.GetDefaultExecutionOrder(C("Plain")), 0);
}

TEST_F(AttributeTest, UsageWithoutDeclarationIsEverywhereAndInherited)
{
    AttributeFilter filter;
    filter.attributeClasses[0] = GetCoreScriptingClasses()->disallowMultipleComponent;
    filter.attributeCount = 1;
    filter.ResolveUsage(0);
    EXPECT_EQ(filter.usages[0].validOn, -1);
    EXPECT_TRUE(filter.usages[0].inherited);
    EXPECT_FALSE(filter.usages[0].allowMultiple);

    filter.attributeClasses[0] = GetCoreScriptingClasses()->defaultExecutionOrder;
    filter.ResolveUsage(0);
    EXPECT_EQ(filter.usages[0].validOn, 4);
    EXPECT_FALSE(filter.usages[0].inherited);

    filter.attributeClasses[0] = GetScriptingCommonClasses().attributeUsage;
    filter.ResolveUsage(0);
    EXPECT_EQ(filter.usages[0].validOn, 4);
    EXPECT_TRUE(filter.usages[0].inherited);
}

TEST_F(AttributeTest, AnswersAreCachedUntilCleared)
{
    ManagedAttributeManager& m = GetManagedAttributeManager();
    ScriptingClassPtr needy = C("Needy");
    EXPECT_EQ(m.GetDefaultExecutionOrder(needy), 7);
    // Without the attribute class the query could not answer 7 again unless cached.
    ScriptingClassPtr saved = GetCoreScriptingClasses()->defaultExecutionOrder;
    GetCoreScriptingClasses()->defaultExecutionOrder = nullptr;
    EXPECT_EQ(m.GetDefaultExecutionOrder(needy), 7);
    m.ClearCaches();
    EXPECT_EQ(m.GetDefaultExecutionOrder(needy), 0);
    GetCoreScriptingClasses()->defaultExecutionOrder = saved;
}

// ---------------------------------------------------------------------------

int32_t GetChildImpl(int32_t index) { return index * 2; }
void SetParentImpl() {}
QUELT_INTERNAL_CALL("QueltEngine.Transform::GetChild", &GetChildImpl);
QUELT_INTERNAL_CALL("QueltEngine.ParticleSystem/MainModule::get_duration_Injected", &SetParentImpl);

std::vector<std::string> s_HookSeen;
void RecordingHook(const char* name, const void*) { s_HookSeen.push_back(name); }

TEST(EngineRegistration, InternalCallsBindByNameOnce)
{
    RegisterInternalCallHook(&RecordingHook);
    RegisterInternalCalls();
    // The engine's own registrations linked into this program (the inert
    // Android bridge) come along; this file's two keep their order.
    std::vector<std::string> own;
    for (const std::string& name : s_HookSeen)
        if (name.rfind("QueltEngine.AndroidJNI::", 0) != 0)
            own.push_back(name);
    EXPECT_EQ(own, (std::vector<std::string>{"QueltEngine.Transform::GetChild",
                       "QueltEngine.ParticleSystem/MainModule::get_duration_Injected"}));
    auto fn = reinterpret_cast<int32_t (*)(int32_t)>(
        const_cast<void*>(scriptruntime::LookupInternalCall("QueltEngine.Transform::GetChild(System.Int32)")));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(21), 42);
    EXPECT_NE(scriptruntime::LookupInternalCall("QueltEngine.ParticleSystem/MainModule::get_duration_Injected"), nullptr);
    // A second run registers nothing again.
    RegisterInternalCalls();
    EXPECT_EQ(s_HookSeen.size(), own.size() + 76u);
    EXPECT_EQ(GetInternalCallRegistrationCount(), static_cast<int>(s_HookSeen.size()));
}
} // namespace

#include "Runtime/Core/Modules/ModuleManager.h"

namespace
{
int s_AnimationSetups = 0, s_AnimationTeardowns = 0, s_TlsSetups = 0;

TEST(EngineRegistration, ModulesInitialiseOnceAndCleanUpOnlyAfterInitialise)
{
    SetEngineModuleSetup("Animation", [] { ++s_AnimationSetups; }, [] { ++s_AnimationTeardowns; });
    SetEngineModuleSetup("TLS", [] { ++s_TlsSetups; }, nullptr);
    ModuleManager& registry = GetModuleManager();
    // A clean-up before the initialise does nothing.
    RegisterEarlyEngineModules();
    RegisterEngineModules();
    registry.beforeUnloadCallbacks.Invoke();
    EXPECT_EQ(s_AnimationTeardowns, 0);

    registry.initializeCallbacks.Invoke();
    registry.initializeCallbacks.Invoke();
    EXPECT_EQ(s_AnimationSetups, 1);
    EXPECT_EQ(s_TlsSetups, 1); // registered twice, set up once
    EXPECT_EQ(registry.GetModules().size(), 2u + 26u);
    EXPECT_STREQ(registry.GetModules()[2].name, "Core");
    registry.beforeUnloadCallbacks.Invoke();
    EXPECT_EQ(s_AnimationTeardowns, 1);
}
} // namespace
