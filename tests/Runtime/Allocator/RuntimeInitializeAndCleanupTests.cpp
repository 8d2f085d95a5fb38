#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"

namespace
{
std::vector<std::string> s_Calls;

void Init(void* name)
{
    s_Calls.push_back(std::string("init ") + (const char*)name);
}

void Cleanup(void* name)
{
    s_Calls.push_back(std::string("cleanup ") + (const char*)name);
}

class RuntimeInitializeAndCleanupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MemoryManager::ThreadInitialize(1024 * 1024);
        s_Calls.clear();
    }
    void TearDown() override
    {
        for (RuntimeInitializeAndCleanup* r : registered)
            UnregisterRuntimeInitializeAndCleanup(r);
        MemoryManager::ThreadCleanup();
    }
    void Register(RuntimeInitializeAndCleanup* record, bool withInit, bool withCleanup, int order, const char* name)
    {
        RegisterRuntimeInitializeAndCleanup(record, withInit ? Init : nullptr, withCleanup ? Cleanup : nullptr, order,
                                            (void*)name);
        registered.push_back(record);
    }
    std::vector<RuntimeInitializeAndCleanup*> registered;
    RuntimeInitializeAndCleanup records[5];
};
}

TEST_F(RuntimeInitializeAndCleanupTest, RunsByOrderAndCleansUpInReverse)
{
    Register(&records[0], true, true, 0, "zero");
    Register(&records[1], true, true, -2, "minus2");
    Register(&records[2], true, true, -1000000, "first");
    // Equal orders run by address: records[3] before records[4].
    Register(&records[4], true, true, 7, "b");
    Register(&records[3], true, true, 7, "a");
    ExecuteInitializations();
    ExecuteInitializations(); // already initialized: nothing runs twice
    ExecuteCleanup();
    const std::vector<std::string> expected = {"init first", "init minus2", "init zero", "init a", "init b",
                                               "cleanup b", "cleanup a", "cleanup zero", "cleanup minus2",
                                               "cleanup first"};
    EXPECT_EQ(s_Calls, expected);
}

TEST_F(RuntimeInitializeAndCleanupTest, CleanupOnlyRecordsAreMarkedByTheInitializeRun)
{
    RuntimeInitializeAndCleanup& record = records[0];
    Register(&record, false, true, 3, "only");
    ExecuteCleanup();
    EXPECT_TRUE(s_Calls.empty());
    ExecuteInitializations();
    EXPECT_TRUE(record.initialized);
    ExecuteCleanup();
    EXPECT_EQ(s_Calls, std::vector<std::string>{"cleanup only"});
    EXPECT_FALSE(record.initialized);
}

TEST_F(RuntimeInitializeAndCleanupTest, UnregisteredRecordsNoLongerRun)
{
    RuntimeInitializeAndCleanup& a = records[0];
    RuntimeInitializeAndCleanup& b = records[1];
    RuntimeInitializeAndCleanup& c = records[2];
    Register(&a, true, false, 1, "a");
    Register(&b, true, false, 2, "b");
    Register(&c, true, false, 3, "c");
    UnregisterRuntimeInitializeAndCleanup(&b); // middle of the list
    UnregisterRuntimeInitializeAndCleanup(&c); // the head
    ExecuteInitializations();
    EXPECT_EQ(s_Calls, std::vector<std::string>{"init a"});
}
