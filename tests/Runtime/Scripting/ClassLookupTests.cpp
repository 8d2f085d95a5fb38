#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "ScriptingTestSupport.h"

namespace
{
using scriptruntime::ClassDecl;

class ClassLookupTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        static bool declared = false;
        if (!declared)
        {
            declared = true;
            std::vector<ClassDecl> decls;
            decls.emplace_back("Lookup.dll", "Game", "Outer");
            decls.emplace_back("Lookup.dll", "Game", "Inner");
            decls.back().NestedIn("Outer");
            decls.emplace_back("QueltEngine.PhysicsModule.dll", "QueltEngine", "Rigidbody");
            decls.emplace_back("QueltEngine.AudioModule.dll", "QueltEngine.Audio", "AudioMixerPlayable");
            scriptruntime::DeclareClasses(std::move(decls));
        }
        manager->AddSlot("Lookup.dll", scriptruntime::LoadAssembly("Lookup.dll"), 0);
        manager->AddSlot("QueltEngine.PhysicsModule.dll", scriptruntime::LoadAssembly("QueltEngine.PhysicsModule.dll"), 2);
        manager->AddSlot("QueltEngine.AudioModule.dll", scriptruntime::LoadAssembly("QueltEngine.AudioModule.dll"), 1);
        manager->AddSlot("Unloaded.dll", nullptr, 2);
    }
};

TEST_F(ClassLookupTest, FindsClassesByAssemblyNamespaceAndPath)
{
    ScriptingClassPtr outer = FindScriptingClass("Lookup.dll", "Game", "Outer");
    ASSERT_NE(outer, nullptr);
    struct Case
    {
        const char* assembly;
        const char* ns;
        const char* name;
        bool found;
    } cases[] = {
        {"Lookup.dll", "Game", "Outer/Inner", true},
        {"Lookup.dll", "Game", "Outer/Missing", false},
        {"Lookup.dll", "Game", "Outer/", true},
        {"Lookup.dll", "Game", "Inner", false},
        // Slot 0 falls back to module assemblies (kind bit 2 or 4) only.
        {"QueltEngine.dll", "QueltEngine", "Rigidbody", true},
        {"QueltEngine.dll", "QueltEngine.Audio", "AudioMixerPlayable", false},
        {"QueltEngine.PhysicsModule.dll", "QueltEngine", "Rigidbody", true},
        {"QueltEngine.AudioModule.dll", "QueltEngine", "Rigidbody", false},
        {"Nowhere.dll", "QueltEngine", "Rigidbody", false},
        {"mscorlib.dll", "System", "String", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindScriptingClass(c.assembly, c.ns, c.name) != nullptr, c.found) << c.assembly << " " << c.ns << "." << c.name;
    EXPECT_EQ(ScriptingClassGetDeclaringClass(FindScriptingClass("Lookup.dll", "Game", "Outer/Inner")), outer);
    EXPECT_EQ(FindScriptingClass("Lookup.dll", "Game", "Outer/"), outer);
}

TEST_F(ClassLookupTest, ReportingLookupsLogTheExactTexts)
{
    EXPECT_EQ(GetCommonScriptingClass("Lookup.dll", "Game", "Missing"), nullptr);
    EXPECT_EQ(CountCaptured("Unable to find type [Lookup.dll]Game.Missing"), 1);
    EXPECT_EQ(GetCommonScriptingMethod("Lookup.dll", "Game", "Outer", "Nope"), nullptr);
    EXPECT_EQ(CountCaptured("Unable to find method Nope in [Lookup.dll]Game.Outer"), 1);
    EXPECT_EQ(GetCorlibScriptingClass("System", "Nothing"), nullptr);
    EXPECT_EQ(CountCaptured("Unable to find corlib type System.Nothing"), 1);
    EXPECT_EQ(GetCorlibScriptingMethod("System", "Object", "Nope"), nullptr);
    EXPECT_EQ(CountCaptured("Unable to find method Nope in corlib System.Object"), 1);
    // The silent forms log nothing.
    const size_t before = Captured().size();
    EXPECT_EQ(FindScriptingClass("Lookup.dll", "Game", "Missing"), nullptr);
    EXPECT_EQ(FindScriptingMethod("Lookup.dll", "Game", "Missing", "M"), nullptr);
    EXPECT_EQ(Captured().size(), before);
    for (const auto& e : Captured())
        EXPECT_EQ(e.mode & kError, static_cast<uint32_t>(kError));
}

namespace
{
int s_Builds = 0, s_Cleanups = 0, s_ProxyLookups = 0, s_ProxyCleanups = 0;
std::vector<std::string> s_Order;
void CountingBuild(void*) { ++s_Builds; s_Order.push_back("build"); }
void CountingCleanup() { ++s_Cleanups; s_Order.push_back("cleanup"); }
void ProxyLookup() { ++s_ProxyLookups; s_Order.push_back("proxy lookup"); }
void ProxyCleanup() { ++s_ProxyCleanups; s_Order.push_back("proxy cleanup"); }
} // namespace

TEST_F(ClassLookupTest, CommonClassesBuildAndClearWithTheRegistries)
{
    RegisterScriptingClassesCallbacks(&CountingBuild, &CountingCleanup);
    RegisterScriptingClassesCallbacks(&CountingBuild, &CountingCleanup);
    EXPECT_TRUE(GetScriptingClassesBuildCallbacks().IsRegistered(&CountingBuild));
    GetScriptingManagedProxySupport().RegisterProxy("::Scripting::Test::CountingProxy", &ProxyLookup, &ProxyCleanup);

    CommonScriptingClasses& record = manager->GetCommonClasses();
    s_Order.clear();
    ClearCommonScriptingClasses(record);
    BuildCommonScriptingClasses(record, nullptr);
    EXPECT_EQ(s_Order, (std::vector<std::string>{"proxy cleanup", "cleanup", "build", "proxy lookup"}));
    EXPECT_EQ(s_Builds, 1); // registered twice, one entry
    EXPECT_EQ(record.coreModuleImage, coreModule);
    EXPECT_EQ(record.string, ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "String"));
    EXPECT_EQ(record.floatSingleArray, ScriptingArrayClassOf(record.floatSingle, 1));
    EXPECT_NE(record.iEnumeratorMoveNext, nullptr);
    EXPECT_NE(record.iDisposableDispose, nullptr);
    EXPECT_EQ(&GetScriptingCommonClasses(), &record);

    ClearCommonScriptingClasses(record);
    const void* const* fields = reinterpret_cast<const void* const*>(&record);
    for (size_t i = 0; i < sizeof(record) / sizeof(void*); ++i)
        EXPECT_EQ(fields[i], nullptr) << i;
}

TEST_F(ClassLookupTest, ModuleClassesAndAssemblyNames)
{
    EXPECT_NE(manager->FindModuleClass("Rigidbody", "Physics"), nullptr);
    EXPECT_NE(manager->FindModuleClass("AudioMixerPlayable", "Audio"), nullptr);
    EXPECT_EQ(manager->FindModuleClass("Rigidbody", "Audio"), nullptr);
    EXPECT_STREQ(manager->GetAssemblyName(0).c_str(), "QueltEngine.dll");
    // A slot without a loaded image has no name to give.
    EXPECT_TRUE(manager->GetAssemblyName(5).empty());
    EXPECT_TRUE(manager->GetAssemblyName(99).empty());
}

class FakeCache : public ScriptingCacheBase
{
public:
    FakeCache(uint64_t key, int refs) : m_Key(key), m_Refs(refs) {}
    int GetReferenceCount() const override { return m_Refs; }
    void Release() override { released = true; }
    uint64_t GetKey() const override { return m_Key; }
    bool released = false;
    uint64_t m_Key;
    int m_Refs;
};

TEST_F(ClassLookupTest, ScriptCacheRegistryKeepsTheFirstCache)
{
    FakeCache first(7, 1), second(7, 1), shared(9, 3);
    manager->RegisterScriptCache(&first);
    manager->RegisterScriptCache(&second);
    EXPECT_EQ(manager->FindScriptCache(7), &first);
    manager->RegisterScriptCache(&shared);
    manager->ReleaseScriptCache(9); // still referenced elsewhere
    EXPECT_EQ(manager->FindScriptCache(9), &shared);
    EXPECT_FALSE(shared.released);
    manager->ReleaseScriptCache(7);
    EXPECT_TRUE(first.released);
    EXPECT_EQ(manager->FindScriptCache(7), nullptr);
}
} // namespace
