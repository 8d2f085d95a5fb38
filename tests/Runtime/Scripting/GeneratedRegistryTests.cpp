// The generated scripting registries against test assemblies that hold none,
// part or all of a record's classes and methods.
#include "ScriptingTestSupport.h"

#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Scripting/Generated/ScriptingRegistry.h"
#include "ScriptingRegistries/AnimationXRScriptingRegistry.h"
#include "ScriptingRegistries/InputAnalyticsVideoScriptingRegistry.h"
#include "ScriptingRegistries/NavigationBundlesScriptingRegistry.h"

namespace
{
using scriptruntime::ClassDecl;
using scriptruntime::ElementType;
using scriptruntime::TypeRef;

// What the test script methods saw and whether they throw.
struct ScriptSide
{
    int calls = 0;
    std::vector<int64_t> arguments;
    bool throwNext = false;
    bool wantsToQuit = true;
    bool tickWrites = false;
    bool tickValue = false;
};
ScriptSide g_Script;

void ThrowIfAsked()
{
    if (g_Script.throwNext)
        scriptruntime::Throw("System", "InvalidOperationException", "script side failed");
}

scriptruntime::Object* DoNothing(const scriptruntime::Method*, void*, void**) { return nullptr; }

// Arguments arrive as addresses of 8-byte value slots.
int64_t Read(void* slot, size_t bytes)
{
    int64_t value = 0;
    std::memcpy(&value, slot, bytes);
    return value;
}

scriptruntime::Object* RemoteSettingsUpdated(const scriptruntime::Method*, void*, void** args)
{
    ++g_Script.calls;
    g_Script.arguments = {Read(args[0], 1)};
    ThrowIfAsked();
    return nullptr;
}

scriptruntime::Object* RemoteSettingsUpdateCompleted(const scriptruntime::Method*, void*, void** args)
{
    ++g_Script.calls;
    g_Script.arguments = {Read(args[0], 1), Read(args[1], 1), static_cast<int32_t>(Read(args[2], 4))};
    return nullptr;
}

scriptruntime::Object* CallSessionStateChanged(const scriptruntime::Method*, void*, void** args)
{
    ++g_Script.calls;
    g_Script.arguments = {static_cast<int32_t>(Read(args[0], 4)), Read(args[1], 8), Read(args[2], 8), Read(args[3], 1)};
    return nullptr;
}

bool WantsToQuit()
{
    ++g_Script.calls;
    ThrowIfAsked();
    return g_Script.wantsToQuit;
}

struct Wrapper : scriptruntime::Object
{
    void TickRealtimeProbes(bool& value)
    {
        ++g_Script.calls;
        if (g_Script.tickWrites)
            value = g_Script.tickValue;
    }
};

struct Method
{
    std::vector<TypeRef> params;
    scriptruntime::MethodBody body;
};
const std::map<std::string, Method>& AnalyticsBodies()
{
    static const std::map<std::string, Method> bodies = {
        {"RemoteSettingsUpdated", {{TypeRef::Primitive(ElementType::Boolean)}, &RemoteSettingsUpdated}},
        {"RemoteSettingsUpdateCompleted",
            {{TypeRef::Primitive(ElementType::Boolean), TypeRef::Primitive(ElementType::Boolean), TypeRef::Primitive(ElementType::I4)},
                &RemoteSettingsUpdateCompleted}},
        {"CallSessionStateChanged",
            {{TypeRef::Primitive(ElementType::I4), TypeRef::Primitive(ElementType::I8), TypeRef::Primitive(ElementType::I8),
                 TypeRef::Primitive(ElementType::Boolean)},
                &CallSessionStateChanged}},
    };
    return bodies;
}

// Declares a test assembly holding the classes and methods of a record's
// entries that `keep` selects (a kept method brings its class, a nested class
// its outer class); methods do nothing unless `bodies` names them.
ScriptingImagePtr DeclareAssembly(const std::string& assembly, const ScriptingRegistryTable& table,
    const std::function<bool(const ScriptingRegistryEntry&)>& keep, const std::map<std::string, Method>& bodies = {})
{
    std::vector<std::pair<std::string, std::string>> order; // (namespace, path)
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> methods;
    auto addClass = [&](const std::string& ns, const std::string& path) {
        const auto key = std::make_pair(ns, path);
        if (methods.count(key))
            return;
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos && !methods.count({ns, path.substr(0, slash)}))
        {
            methods[{ns, path.substr(0, slash)}];
            order.push_back({ns, path.substr(0, slash)});
        }
        methods[key];
        order.push_back(key);
    };
    for (size_t i = 0; i < table.count; ++i)
    {
        const ScriptingRegistryEntry& e = table.entries[i];
        if (!keep(e))
            continue;
        addClass(e.nameSpace, e.className);
        if (e.methodName)
            methods[{e.nameSpace, e.className}].push_back(e.methodName);
    }
    std::vector<ClassDecl> decls;
    for (const auto& key : order)
    {
        const std::string& path = key.second;
        const size_t slash = path.rfind('/');
        decls.emplace_back(assembly, key.first, slash == std::string::npos ? path : path.substr(slash + 1));
        if (slash != std::string::npos)
            decls.back().NestedIn(path.substr(0, slash));
        for (const std::string& name : methods[key])
        {
            auto it = bodies.find(name);
            decls.back().RawMethod(name, it == bodies.end() ? std::vector<TypeRef>{} : it->second.params,
                TypeRef::Primitive(ElementType::Void), it == bodies.end() ? &DoNothing : it->second.body,
                scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrStatic);
        }
    }
    scriptruntime::DeclareClasses(std::move(decls));
    return scriptruntime::LoadAssembly(assembly);
}

bool All(const ScriptingRegistryEntry&) { return true; }
bool None(const ScriptingRegistryEntry&) { return false; }
bool WithoutCameraSubsystem(const ScriptingRegistryEntry& e)
{
    return std::strcmp(e.className, "XRCameraSubsystem") != 0;
}

// Declared once per process: declarations outlive the runtime's shutdown.
void DeclareTestAssemblies()
{
    static bool declared = false;
    if (declared)
        return;
    declared = true;
    DeclareAssembly("RegistryTest.XRComplete.dll", GetXRScriptingClassesTable(), &All);
    DeclareAssembly("RegistryTest.XRPartial.dll", GetXRScriptingClassesTable(), &WithoutCameraSubsystem);
    DeclareAssembly("RegistryTest.Empty.dll", GetXRScriptingClassesTable(), &None);
    DeclareAssembly("RegistryTest.AnalyticsComplete.dll", GetQueltAnalyticsScriptingClassesTable(), &All, AnalyticsBodies());

    // Core classes that the boolean and read-back callers reach.
    std::vector<ClassDecl> core;
    core.emplace_back("QueltEngine.CoreModule.dll", "QueltEngine", "Application");
    core.back().Method<&WantsToQuit>("Internal_ApplicationWantsToQuit");
    core.push_back(ClassDecl::For<Wrapper>("QueltEngine.CoreModule.dll", "QueltEngine.Experimental.Rendering",
        "ScriptableRuntimeReflectionSystemWrapper"));
    core.back().Method<&Wrapper::TickRealtimeProbes>("Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes");
    scriptruntime::DeclareClasses(std::move(core));
}

class GeneratedRegistryTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        DeclareTestAssemblies();
        CleanupCoreScriptingClasses(); // built before the test's own Core classes were declared
        g_Script = ScriptSide();
        DropModuleRecords();
    }
    void TearDown() override
    {
        DropModuleRecords();
        ScriptingTest::TearDown();
    }
    static void DropModuleRecords()
    {
        CleanupXRScriptingClasses();
        CleanupQueltAnalyticsScriptingClasses();
    }
    // A fresh script manager whose module assembly is the given test image.
    void UseModuleAssembly(const char* moduleAssembly, const char* testAssembly)
    {
        DropModuleRecords();
        delete manager;
        manager = new TestScriptingManager();
        manager->AddSlot("QueltEngine.dll", scriptruntime::LoadAssembly("QueltEngine.dll"), 0);
        manager->AddSlot("QueltEngine.CoreModule.dll", coreModule, 2);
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

size_t NullSlots(const void* record, const ScriptingRegistryTable& table)
{
    size_t n = 0;
    for (size_t i = 0; i < table.count; ++i)
        n += static_cast<void* const*>(record)[i] == nullptr;
    return n;
}

TEST_F(GeneratedRegistryTest, RecordsFillFoundEntriesReportMissingRequiredOnesAndKeepSilentOnesQuiet)
{
    const ScriptingRegistryTable& table = GetXRScriptingClassesTable();
    ASSERT_EQ(table.count, 80u);
    struct Case
    {
        const char* assembly;
        size_t nullSlots;
        int typeErrors;
        int methodErrors;
    };
    const Case cases[] = {
        {"RegistryTest.Empty.dll", 80, 7, 25},
        {"RegistryTest.XRPartial.dll", 2, 0, 1}, // the silent class stays quiet; only its method is reported
        {"RegistryTest.XRComplete.dll", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.assembly);
        UseModuleAssembly("QueltEngine.XRModule.dll", c.assembly);
        XRScriptingClasses* record = GetXRScriptingClasses();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(NullSlots(record, table), c.nullSlots);
        EXPECT_EQ(CountContaining("Unable to find type [QueltEngine.XRModule.dll]"), c.typeErrors);
        EXPECT_EQ(CountContaining("Unable to find method "), c.methodErrors);
        EXPECT_EQ(static_cast<int>(Captured().size()), c.typeErrors + c.methodErrors);
    }
    // Slots read back by entry name, in the table's order.
    XRScriptingClasses* record = GetXRScriptingClasses();
    EXPECT_EQ(FindScriptingRecordSlot(record, table, "internal_SubsystemDescriptorsInternal_ClearManagedDescriptors"),
        reinterpret_cast<void* const*>(record) + 62);
    EXPECT_EQ(FindScriptingRecordSlot(record, table, "internal_SubsystemInstancesInternal_ClearManagedInstances"),
        reinterpret_cast<void* const*>(record) + 64);
    EXPECT_STREQ(ScriptingClassGetName(record->integratedSubsystem_1), "IntegratedSubsystem`1");
    UseModuleAssembly("QueltEngine.XRModule.dll", "RegistryTest.XRPartial.dll");
    GetXRScriptingClasses();
    EXPECT_EQ(CountCaptured("Unable to find method InvokeFrameReceivedEvent in [QueltEngine.XRModule.dll]QueltEngine.Experimental.XR.XRCameraSubsystem"), 1);
}

TEST_F(GeneratedRegistryTest, GetterBuildsOnceAndEachLoadFreesAndRebuildsTheRecord)
{
    UseModuleAssembly("QueltEngine.XRModule.dll", "RegistryTest.Empty.dll");
    XRScriptingClasses* first = GetXRScriptingClasses();
    EXPECT_EQ(CountContaining("Unable to find"), 32);
    EXPECT_EQ(GetXRScriptingClasses(), first);
    EXPECT_EQ(CountContaining("Unable to find"), 32) << "the second call looks nothing up";
    EXPECT_TRUE(GetScriptingClassesBuildCallbacks().IsRegistered(&BuildXRScriptingClasses));
    EXPECT_TRUE(GetScriptingClassesCleanupCallbacks().IsRegistered(&CleanupXRScriptingClasses));

    // Three loads of the scripts: each frees the record and builds it anew at
    // once, without a getter call; one build per load means one message each.
    CommonScriptingClasses common = {};
    for (int load = 0; load < 3; ++load)
    {
        ClearCommonScriptingClasses(common);
        Captured().clear();
        BuildCommonScriptingClasses(common, nullptr);
        EXPECT_EQ(CountContaining("[QueltEngine.XRModule.dll]"), 32) << "load " << load;
    }
    ClearCommonScriptingClasses(common);
    Captured().clear();
    GetXRScriptingClasses();
    EXPECT_EQ(CountContaining("[QueltEngine.XRModule.dll]"), 32) << "after a clean-up the getter builds again";
}

// Reads the Core record from inside the Core record's own build, as the log's
// script callback does once the scripts have installed it.
struct ReentrantProbe
{
    bool done = false;
    CoreScriptingClasses* seen = nullptr;
    ScriptingClassPtr lateEntry = reinterpret_cast<ScriptingClassPtr>(1);
    bool quitAnswer = true;
};
ReentrantProbe g_Probe;

void ReadCoreDuringBuild(const LogEntry&, LogType, bool)
{
    if (g_Probe.done)
        return;
    g_Probe.done = true;
    g_Probe.seen = GetCoreScriptingClasses();
    g_Probe.lateEntry = g_Probe.seen->waitForSeconds;
    // Its method slot is still null: the caller must not invoke it.
    g_Probe.quitAnswer = Scripting::QueltEngine::ApplicationProxy::Internal_ApplicationWantsToQuit();
}

TEST_F(GeneratedRegistryTest, CoreRecordIsPublishedBeforeItsLookupsAndNullSlotsAreNotCalled)
{
    CleanupCoreScriptingClasses();
    g_Probe = ReentrantProbe();
    RegisterLogCallback(&ReadCoreDuringBuild);
    CoreScriptingClasses* built = GetCoreScriptingClasses();
    UnregisterLogCallback(&ReadCoreDuringBuild);
    ASSERT_TRUE(g_Probe.done) << "the test core module lacks required classes";
    EXPECT_EQ(g_Probe.seen, built) << "the re-entrant call got the partly built record, not a second one";
    EXPECT_EQ(g_Probe.lateEntry, nullptr) << "entries after the one being looked up were still empty";
    EXPECT_FALSE(g_Probe.quitAnswer);
    EXPECT_EQ(g_Script.calls, 0);
    EXPECT_NE(built->applicationInternal_ApplicationWantsToQuit, nullptr) << "the build went on to the end";
}

TEST_F(GeneratedRegistryTest, CallersPassTheirArgumentsAndFollowTheExceptionSlotRule)
{
    UseModuleAssembly("QueltEngine.QueltAnalyticsModule.dll", "RegistryTest.AnalyticsComplete.dll");
    using Scripting::QueltEngine::RemoteSettingsProxy;
    using Scripting::QueltEngine::Analytics::AnalyticsSessionInfoProxy;

    RemoteSettingsProxy::RemoteSettingsUpdateCompleted(true, false, -7);
    EXPECT_EQ(g_Script.arguments, (std::vector<int64_t>{1, 0, -7}));
    AnalyticsSessionInfoProxy::CallSessionStateChanged(2, int64_t(1) << 40, 12345, true);
    EXPECT_EQ(g_Script.arguments, (std::vector<int64_t>{2, int64_t(1) << 40, 12345, 1}));

    g_Script.throwNext = true;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(RemoteSettingsProxy::RemoteSettingsUpdated(true, &exception), nullptr);
    EXPECT_NE(exception, nullptr) << "the slot takes the exception";
    EXPECT_EQ(CountContaining("script side failed"), 0) << "and nothing is logged";
    RemoteSettingsProxy::RemoteSettingsUpdated(true);
    EXPECT_EQ(CountContaining("script side failed"), 1) << "without a slot the invocation logs it once";
    EXPECT_EQ(g_Script.calls, 4);

    // Boolean form: the method's answer; false after an exception.
    using Scripting::QueltEngine::ApplicationProxy;
    g_Script = ScriptSide();
    EXPECT_TRUE(ApplicationProxy::Internal_ApplicationWantsToQuit());
    g_Script.throwNext = true;
    exception = nullptr;
    EXPECT_FALSE(ApplicationProxy::Internal_ApplicationWantsToQuit(&exception));
    EXPECT_NE(exception, nullptr);

    // A method the assembly lacks: nothing is called and the result is empty.
    UseModuleAssembly("QueltEngine.QueltAnalyticsModule.dll", "RegistryTest.Empty.dll");
    g_Script = ScriptSide();
    exception = reinterpret_cast<ScriptingExceptionPtr>(1);
    EXPECT_EQ(RemoteSettingsProxy::RemoteSettingsUpdated(true, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(g_Script.calls, 0);
}

TEST_F(GeneratedRegistryTest, ReadBackCallerReturnsTheBooleanTheScriptLeft)
{
    using Scripting::QueltEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapperProxy;
    ScriptingClassPtr klass = FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine.Experimental.Rendering",
        "ScriptableRuntimeReflectionSystemWrapper");
    ASSERT_NE(klass, nullptr);
    ScriptingObjectPtr wrapper = Scripting::NewObject(klass);
    struct Case
    {
        bool writes, value, expected;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, false}})
    {
        g_Script.tickWrites = c.writes;
        g_Script.tickValue = c.value;
        bool flag = true;
        EXPECT_EQ(ScriptableRuntimeReflectionSystemWrapperProxy::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(
                      wrapper, &flag),
            c.expected);
        EXPECT_EQ(flag, c.expected);
    }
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

TEST_F(GeneratedRegistryTest, ProxiesRegisterOnceInListOrderAndHoldOneArrayPerFoundClass)
{
    ExecuteInitializations();
    ExecuteInitializations();
    const ScriptingManagedProxySupport& registry = GetScriptingManagedProxySupport();
    const char* ordered[] = {
        "::Scripting::Quelt::Collections::AllocatorProxy",
        "::Scripting::Quelt::Profiling::ProfilerMarker::AutoScopeProxy",
        "::Scripting::QueltEngine::ObjectProxy",
        "::Scripting::QueltEngine::WaitForSecondsProxy",
        "::Scripting::QueltEngine::Events::QueltEvent_1Proxy",
        "::Scripting::QueltEngine::Experimental::PlayerLoop::EarlyUpdate::ClearLinesProxy",
        "::Scripting::QueltEngine::Experimental::PlayerLoop::FixedUpdate::ClearLinesProxy",
        "::Scripting::QueltEngine::U2D::SpriteAtlasManagerProxy",
        "::Scripting::QueltEngine::SocialPlatforms::GameCenter::GameCenterPlatformProxy",
        "::Scripting::QueltEngine::RaycastHit2DProxy",
    };
    int previous = -1;
    for (const char* name : ordered)
    {
        int count = 0;
        const int index = IndexOf(registry, name, &count);
        EXPECT_EQ(count, 1) << name;
        EXPECT_GT(index, previous) << name;
        previous = index;
    }
    for (const char* name : {"::Scripting::QueltEngine::IntegratedSubsystem_1Proxy",
             "::Scripting::QueltEngine::RemoteConfigSettingsHelper::TagProxy", "::Scripting::QueltEngine::AI::NavMeshProxy",
             "::Scripting::QueltEngineInternal::Video::VideoPlaybackMgrProxy"})
    {
        int count = 0;
        IndexOf(registry, name, &count);
        EXPECT_EQ(count, 1) << name;
    }

    // Each load: clean-ups, then look-ups; a found class holds one array, a missing one nothing.
    UseModuleAssembly("QueltEngine.XRModule.dll", "RegistryTest.XRComplete.dll");
    ScriptingClassProxy& generic = Scripting::QueltEngine::IntegratedSubsystem_1Proxy::proxy;
    ScriptingClassProxy& video = Scripting::QueltEngine::Video::VideoPlayerProxy::proxy;
    ScriptingClassProxy& object = Scripting::QueltEngine::ObjectProxy::proxy;
    ScriptingProxyField& cachedPtr = Scripting::QueltEngine::ObjectProxy::CachedPtrField();
    CommonScriptingClasses common = {};
    int64_t previousHandle = -1;
    for (int load = 0; load < 2; ++load)
    {
        ClearCommonScriptingClasses(common);
        EXPECT_EQ(generic.klass, nullptr);
        EXPECT_EQ(generic.array.m_Handle, -1);
        BuildCommonScriptingClasses(common, nullptr);
        EXPECT_EQ(generic.klass, GetXRScriptingClasses()->integratedSubsystem_1);
        ASSERT_TRUE(generic.array.HasTarget());
        EXPECT_NE(generic.array.m_Handle, previousHandle) << "each load holds a new array";
        previousHandle = generic.array.m_Handle;
        EXPECT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(generic.array.Resolve())), 0);
        EXPECT_EQ(video.klass, nullptr);
        EXPECT_FALSE(video.array.HasTarget());
        ASSERT_NE(object.klass, nullptr);
        ASSERT_NE(cachedPtr.field, nullptr);
        EXPECT_EQ(cachedPtr.offset, ScriptingFieldGetOffset(cachedPtr.field));
    }
    ClearCommonScriptingClasses(common);
    ClearCommonScriptingClasses(common); // twice: nothing left to free
    EXPECT_EQ(cachedPtr.offset, -1);
    EXPECT_EQ(cachedPtr.field, nullptr);
    EXPECT_STREQ(cachedPtr.name, "CachedPtr");
    EXPECT_FALSE(object.array.HasTarget());
}

TEST_F(GeneratedRegistryTest, InstancesMatchTheirTables)
{
    struct Kinds
    {
        const ScriptingRegistryTable& table;
        size_t classes, optionalClasses, methods, optionalMethods;
    };
    for (const Kinds& k : {Kinds{GetCoreScriptingClassesTable(), 190, 89, 82, 2}, Kinds{GetXRScriptingClassesTable(), 7, 48, 25, 0},
             Kinds{GetAnimationScriptingClassesTable(), 20, 15, 1, 0}, Kinds{GetGameCenterScriptingClassesTable(), 5, 0, 21, 0}})
    {
        size_t counts[4] = {};
        for (size_t i = 0; i < k.table.count; ++i)
            ++counts[k.table.entries[i].kind];
        EXPECT_EQ(counts[kScriptingEntryClass], k.classes) << k.table.assembly;
        EXPECT_EQ(counts[kScriptingEntryOptionalClass], k.optionalClasses) << k.table.assembly;
        EXPECT_EQ(counts[kScriptingEntryMethod], k.methods) << k.table.assembly;
        EXPECT_EQ(counts[kScriptingEntryOptionalMethod], k.optionalMethods) << k.table.assembly;
    }
    EXPECT_EQ(GetCoreScriptingProxies().count, 326u);
    EXPECT_EQ(GetNavigationBundlesScriptingProxies().count, 10u);
    EXPECT_EQ(GetInputAnalyticsVideoScriptingProxies().count, 22u);
    EXPECT_EQ(GetAnimationXRScriptingProxies().count, 93u);
    size_t sizeOne = 0;
    for (size_t i = 0; i < 314; ++i)
        sizeOne += GetCoreScriptingProxies().proxies[i]->elementSize == 1;
    EXPECT_EQ(sizeOne, 179u);
    EXPECT_EQ(Scripting::QueltEngine::Matrix4x4Proxy::proxy.elementSize, 64);
    EXPECT_EQ(Scripting::QueltEngine::ContactPoint2DProxy::proxy.elementSize, 56);
    EXPECT_STREQ(Scripting::QueltEngine::Experimental::PlayerLoop::EarlyUpdate::ClearLinesProxy::proxy.className, "EarlyUpdate/ClearLines");
    EXPECT_STREQ(Scripting::QueltEngine::Events::QueltEvent_1Proxy::proxy.className, "QueltEvent`1");
}
} // namespace

namespace
{
template <typename F>
F Bridge(const char* call)
{
    return reinterpret_cast<F>(const_cast<void*>(scriptruntime::ResolveInternalCall(call)));
}

TEST_F(GeneratedRegistryTest, AndroidBridgeCallsAnswerTheirFixedEmptyResults)
{
    RegisterInternalCalls();
    typedef void* Handle;
    auto findClass = Bridge<Handle (*)(ScriptingStringPtr)>("QueltEngine.AndroidJNI::FindClass(System.String)");
    auto getMethodID = Bridge<Handle (*)(Handle, ScriptingStringPtr, ScriptingStringPtr)>(
        "QueltEngine.AndroidJNI::GetMethodID(System.IntPtr,System.String,System.String)");
    ASSERT_NE(findClass, nullptr);
    ASSERT_NE(getMethodID, nullptr);
    Handle klass = findClass(Scripting::NewStringUTF8("java/lang/Object"));
    EXPECT_EQ(klass, nullptr);
    EXPECT_EQ(getMethodID(klass, Scripting::NewStringUTF8("toString"), Scripting::NewStringUTF8("()V")), nullptr);

    // Strings are empty script strings, never null.
    for (const char* call : {"QueltEngine.AndroidJNI::CallStringMethod(System.IntPtr,System.IntPtr,QueltEngine.jvalue[])",
             "QueltEngine.AndroidJNI::CallStaticStringMethod(System.IntPtr,System.IntPtr,QueltEngine.jvalue[])"})
    {
        ScriptingStringPtr text = Bridge<ScriptingStringPtr (*)(Handle, Handle, ScriptingArrayPtr)>(call)(nullptr, nullptr, nullptr);
        ASSERT_NE(text, nullptr) << call;
        EXPECT_EQ(ScriptingStringGetLength(text), 0) << call;
    }
    ScriptingStringPtr chars = Bridge<ScriptingStringPtr (*)(Handle)>("QueltEngine.AndroidJNI::GetStringChars(System.IntPtr)")(nullptr);
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(ScriptingStringGetLength(chars), 0);
    ScriptingStringPtr field = Bridge<ScriptingStringPtr (*)(Handle, Handle)>(
        "QueltEngine.AndroidJNI::GetStaticStringField(System.IntPtr,System.IntPtr)")(nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(ScriptingStringGetLength(field), 0);

    EXPECT_EQ(Bridge<ScriptingArrayPtr (*)(Handle)>("QueltEngine.AndroidJNI::FromIntArray(System.IntPtr)")(klass), nullptr);
    EXPECT_EQ(Bridge<int32_t (*)(Handle)>("QueltEngine.AndroidJNI::GetArrayLength(System.IntPtr)")(reinterpret_cast<Handle>(0x10)), 0);
    EXPECT_FALSE(Bridge<bool (*)(Handle, Handle, ScriptingArrayPtr)>(
        "QueltEngine.AndroidJNI::CallBooleanMethod(System.IntPtr,System.IntPtr,QueltEngine.jvalue[])")(nullptr, nullptr, nullptr));
    EXPECT_EQ(Bridge<int64_t (*)(Handle, Handle, ScriptingArrayPtr)>(
                  "QueltEngine.AndroidJNI::CallStaticLongMethod(System.IntPtr,System.IntPtr,QueltEngine.jvalue[])")(nullptr, nullptr, nullptr),
        0);
    EXPECT_EQ(Bridge<double (*)(Handle, Handle)>("QueltEngine.AndroidJNI::GetStaticDoubleField(System.IntPtr,System.IntPtr)")(nullptr, nullptr),
        0.0);
    Bridge<void (*)(Handle)>("QueltEngine.AndroidJNI::DeleteLocalRef(System.IntPtr)")(nullptr);
    Bridge<void (*)()>("QueltEngine.AndroidJNI::ExceptionClear()")();
    Bridge<void (*)(Handle, int32_t, Handle)>("QueltEngine.AndroidJNI::SetObjectArrayElement(System.IntPtr,System.Int32,System.IntPtr)")(
        nullptr, -1, nullptr);
    EXPECT_TRUE(Captured().empty()) << "nothing is reported";
}
} // namespace
