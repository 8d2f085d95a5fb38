// One reload of the scripts' generated registries (every record built, every
// class proxy looked up) against the same number of direct class and method
// lookups, and a generated managed-method caller against a hand-prepared
// ScriptingInvocation of the same empty script method.
#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptingRegistries/AnimationXRScriptingRegistry.h"
#include "ScriptingRegistries/InputAnalyticsVideoScriptingRegistry.h"
#include "ScriptingRegistries/NavigationBundlesScriptingRegistry.h"
#include "bench/BenchRatio.h"

namespace
{
// Every assembly named by the registries, with each of their classes and methods.
class BenchScriptingManager : public ScriptingManager
{
public:
    BenchScriptingManager() : ScriptingManager(kMemDefault, kCreateObjectDefault) {}
    void Add(const std::string& name)
    {
        m_AssemblyNames.emplace_back(name);
        m_AssemblyImages.push_back(scriptruntime::LoadAssembly(name));
        m_AssemblyKinds.push_back(2);
    }
    int FindAssemblySlot(const char* name) const override
    {
        for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
            if (m_AssemblyNames[i] == name)
                return static_cast<int>(i);
        return -1;
    }
};

scriptruntime::Object* Empty(const scriptruntime::Method*, void*, void**) { return nullptr; }

std::vector<const ScriptingRegistryTable*> Tables()
{
    return {&GetCoreScriptingClassesTable(), &GetGameCenterScriptingClassesTable(), &GetPhysics2DScriptingClassesTable(),
        &GetAIScriptingClassesTable(), &GetAssetBundleScriptingClassesTable(), &GetInputLegacyScriptingClassesTable(),
        &GetQueltAnalyticsScriptingClassesTable(), &GetAnimationScriptingClassesTable(), &GetXRScriptingClassesTable()};
}

std::vector<const ScriptingClassProxyList*> ProxyLists()
{
    return {&GetCoreScriptingProxies(), &GetNavigationBundlesScriptingProxies(), &GetInputAnalyticsVideoScriptingProxies(),
        &GetAnimationXRScriptingProxies()};
}

void BuildEveryRecord()
{
    GetCoreScriptingClasses();
    GetGameCenterScriptingClasses();
    GetPhysics2DScriptingClasses();
    GetAIScriptingClasses();
    GetAssetBundleScriptingClasses();
    GetInputLegacyScriptingClasses();
    GetQueltAnalyticsScriptingClasses();
    GetAnimationScriptingClasses();
    GetXRScriptingClasses();
}

BenchScriptingManager* Setup()
{
    static BenchScriptingManager* manager = nullptr;
    if (manager)
        return manager;
    // (assembly, namespace, path) -> methods; outer classes before nested ones.
    std::map<std::vector<std::string>, std::set<std::string>> classes;
    std::vector<std::vector<std::string>> order;
    std::set<std::string> assemblies;
    auto add = [&](const std::string& assembly, const std::string& ns, const std::string& path) {
        assemblies.insert(assembly);
        const size_t slash = path.rfind('/');
        std::vector<std::vector<std::string>> keys;
        if (slash != std::string::npos)
            keys.push_back({assembly, ns, path.substr(0, slash)});
        keys.push_back({assembly, ns, path});
        for (const auto& key : keys)
            if (classes.emplace(key, std::set<std::string>()).second)
                order.push_back(key);
        return std::vector<std::string>{assembly, ns, path};
    };
    for (const ScriptingRegistryTable* t : Tables())
        for (size_t i = 0; i < t->count; ++i)
        {
            const ScriptingRegistryEntry& e = t->entries[i];
            auto key = add(t->assembly, e.nameSpace, e.className);
            if (e.methodName)
                classes[key].insert(e.methodName);
        }
    for (const ScriptingClassProxyList* list : ProxyLists())
        for (size_t i = 0; i < list->count; ++i)
            add(list->proxies[i]->assembly, list->proxies[i]->nameSpace, list->proxies[i]->className);
    std::vector<scriptruntime::ClassDecl> decls;
    for (const auto& key : order)
    {
        const std::string& path = key[2];
        const size_t slash = path.rfind('/');
        decls.emplace_back(key[0], key[1], slash == std::string::npos ? path : path.substr(slash + 1));
        if (slash != std::string::npos)
            decls.back().NestedIn(path.substr(0, slash));
        for (const std::string& method : classes[key])
            decls.back().RawMethod(method, {}, scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::Void), &Empty,
                scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrStatic);
    }
    scriptruntime::CreateRootDomain("bench");
    scriptruntime::DeclareClasses(std::move(decls));
    manager = new BenchScriptingManager();
    for (const std::string& assembly : assemblies)
        manager->Add(assembly);
    ExecuteInitializations(); // the proxies reach the class-proxy registry
    BuildEveryRecord();       // and every record joins the build list
    return manager;
}

void BM_RegistryReload(benchmark::State& state)
{
    Setup();
    CommonScriptingClasses common = {};
    for (auto _ : state)
    {
        ClearCommonScriptingClasses(common);
        BuildCommonScriptingClasses(common, nullptr);
    }
    ClearCommonScriptingClasses(common);
}
BENCHMARK(BM_RegistryReload);

// The same lookups made directly: each record entry and each proxy's class.
void BM_DirectLookups(benchmark::State& state)
{
    Setup();
    const auto tables = Tables();
    const auto lists = ProxyLists();
    for (auto _ : state)
    {
        for (const ScriptingRegistryTable* t : tables)
            for (size_t i = 0; i < t->count; ++i)
            {
                const ScriptingRegistryEntry& e = t->entries[i];
                if (e.methodName)
                    benchmark::DoNotOptimize(GetCommonScriptingMethod(t->assembly, e.nameSpace, e.className, e.methodName));
                else
                    benchmark::DoNotOptimize(FindScriptingClass(t->assembly, e.nameSpace, e.className));
            }
        for (const ScriptingClassProxyList* list : lists)
            for (size_t i = 0; i < list->count; ++i)
            {
                const ScriptingClassProxy& p = *list->proxies[i];
                benchmark::DoNotOptimize(FindScriptingClass(p.assembly, p.nameSpace, p.className));
            }
    }
}
BENCHMARK(BM_DirectLookups);

void BM_GeneratedCaller(benchmark::State& state)
{
    Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(Scripting::QueltEngine::SendMouseEventsProxy::SetMouseMoved());
}
BENCHMARK(BM_GeneratedCaller);

void BM_HandPreparedInvocation(benchmark::State& state)
{
    Setup();
    ScriptingMethodPtr method = FindScriptingMethod("QueltEngine.InputLegacyModule.dll", "QueltEngine", "SendMouseEvents", "SetMouseMoved");
    for (auto _ : state)
    {
        ScriptingInvocation invocation(method);
        ScriptingExceptionPtr exception = nullptr;
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
    }
}
BENCHMARK(BM_HandPreparedInvocation);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_RegistryReload", "BM_DirectLookups", 0}, {"BM_GeneratedCaller", "BM_HandPreparedInvocation", 0})
