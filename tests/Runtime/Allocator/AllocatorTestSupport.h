#pragma once
// Shared helpers of the allocator tests: capture of the core log and a fixture
// that brings the memory manager up on the main thread and down again.
#include <gtest/gtest.h>

#include <mutex>
#include <unistd.h>
#include <string>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/CoreRuntimeLog.h"
#include "Runtime/Allocator/MemoryManager.h"

struct CapturedLog
{
    std::string text;
    uint32_t mode;
};

inline std::mutex& CapturedLogMutex()
{
    static std::mutex m;
    return m;
}

inline std::vector<CapturedLog>& CapturedLogs()
{
    static std::vector<CapturedLog> logs;
    return logs;
}

inline void CaptureLog(const char* text, uint32_t mode)
{
    std::lock_guard<std::mutex> lock(CapturedLogMutex());
    CapturedLogs().push_back({text, mode});
}

inline bool LogContains(const std::string& piece)
{
    std::lock_guard<std::mutex> lock(CapturedLogMutex());
    for (const CapturedLog& log : CapturedLogs())
        if (log.text.find(piece) != std::string::npos)
            return true;
    return false;
}

class MemoryManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CapturedLogs().clear();
        SetCoreRuntimeLogObserver(CaptureLog);
        MemoryManager::ThreadInitialize(1024 * 1024);
        ASSERT_TRUE(GetMemoryManager().IsInitialized());
    }
    void TearDown() override
    {
        GetMemoryManager().FrameMaintenance(true);
        MemoryManager::ThreadCleanup();
        SetCoreRuntimeLogObserver(nullptr);
        SetCoreRuntimeSwitchLookup(nullptr);
    }

    static const char* OwnerName(void* ptr)
    {
        BaseAllocator* owner = GetMemoryManager().FindAllocatorContaining(ptr);
        return owner ? owner->GetName() : "none";
    }
};

// The engine log writes to standard output; death tests read standard error.
#define WITH_STDOUT_ON_STDERR(statement) \
    {                                    \
        dup2(2, 1);                      \
        statement;                       \
    }
