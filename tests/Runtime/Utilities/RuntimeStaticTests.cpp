#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Core/Modules/ModuleManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
std::atomic<int> g_Constructed{ 0 };
std::atomic<int> g_Destroyed{ 0 };

struct Counted
{
    explicit Counted(MemLabelIdentifier l) : label(l) { ++g_Constructed; }
    ~Counted() { ++g_Destroyed; }
    MemLabelIdentifier label;
    int value = 5;
};
} // namespace

TEST(RuntimeStatic, ConcurrentFirstAccessCreatesOneInstance)
{
    static RuntimeStatic<Counted, false> s(kMemUtility);
    g_Constructed = 0;
    g_Destroyed = 0;
    std::vector<Counted*> seen(8);
    std::vector<std::thread> threads;
    std::atomic<bool> go{ false };
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
            {
            }
            seen[i] = s.EnsureInitialized();
        });
    go = true;
    for (auto& t : threads)
        t.join();
    for (Counted* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(g_Constructed.load(), 1);
    EXPECT_EQ(seen[0]->label, kMemUtility);
    s.Destroy();
    EXPECT_EQ(g_Destroyed.load(), 1);
    EXPECT_FALSE(s.IsInitialized());
    // Created again by a later access.
    EXPECT_EQ(s->value, 5);
    s.Destroy();
}

TEST(RuntimeStatic, NamesAreTruncatedTo31Characters)
{
    static RuntimeStatic<Counted, false> s(kMemUtility, "An area name that is far too long", nullptr);
    EXPECT_EQ(std::string(s.GetAreaName()), "An area name that is far too lo");
    EXPECT_STREQ(s.GetObjectName(), "");
    s.SetNames("Managers", "VantaCompilerService");
    EXPECT_STREQ(s.GetObjectName(), "VantaCompilerService");
}

TEST(RuntimeStatic, CreatedAtStartByTheInitializeList)
{
    static RuntimeStatic<Counted> s(kMemManager);
    EXPECT_FALSE(s.IsInitialized());
    ExecuteInitializations();
    EXPECT_TRUE(s.IsInitialized());
    ExecuteCleanup();
    EXPECT_FALSE(s.IsInitialized());
}

namespace
{
int g_ModulesInitializedCalls = 0;
void OnModulesInitialized(ModuleManager*) { ++g_ModulesInitializedCalls; }
} // namespace

TEST(ModuleManager, InitializesOnce)
{
    ModuleManager& m = GetModuleManager();
    EXPECT_EQ(&m, &GetModuleManager());
    m.modulesInitializedCallbacks.Register(OnModulesInitialized);
    m.AddModule(ModuleDescriptor{ "Test", nullptr });
    m.InitializeModules();
    m.InitializeModules();
    EXPECT_EQ(g_ModulesInitializedCalls, 1);
    EXPECT_TRUE(m.AreModulesInitialized());
    EXPECT_EQ(m.GetModules().size(), 1u);
    ExecuteCleanup();
}
