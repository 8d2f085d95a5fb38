#pragma once
// Shared by the object-model test binaries: log capture and the environment
// that brings the object model up once per binary (classes register at load
// time, so every test class of a binary is known before the types are numbered).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"

struct CapturedLogEntry
{
    std::string message;
    uint32_t mode;
    int32_t instanceID;
};

inline std::vector<CapturedLogEntry>& CapturedLog()
{
    static std::vector<CapturedLogEntry> s_Log;
    return s_Log;
}

inline void CaptureLogEntry(const LogEntry& entry, LogType, bool)
{
    CapturedLog().push_back({entry.message ? entry.message : "", entry.mode, entry.instanceID});
}

inline int CountLog(const std::string& text)
{
    int n = 0;
    for (const auto& e : CapturedLog())
        if (e.message == text)
            ++n;
    return n;
}

inline const CapturedLogEntry* FindLog(const std::string& text)
{
    for (const auto& e : CapturedLog())
        if (e.message == text)
            return &e;
    return nullptr;
}

// Entries logged while the environment started (conflict reports and the like).
inline std::vector<CapturedLogEntry>& StartupLog()
{
    static std::vector<CapturedLogEntry> s_Log;
    return s_Log;
}

class ObjectModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetConsoleHook([](int, const char*, va_list) { return false; });
        RegisterLogCallback(&CaptureLogEntry);
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
        StartupLog() = CapturedLog();
        CapturedLog().clear();
    }
    void TearDown() override
    {
        CleanupObjectModel();
        UnregisterLogCallback(&CaptureLogEntry);
    }
};

// A fixture that clears the captured log before each test.
class ObjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override { CapturedLog().clear(); }
};
