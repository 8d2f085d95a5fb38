#pragma once
// Shared fixture of the device tests: captures the error log and resets the
// process-wide capability flags the tests change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"

namespace gfxtest
{
inline std::vector<std::string>& Errors()
{
    static std::vector<std::string> errors;
    return errors;
}

inline void CaptureErrors(const LogEntry& entry, LogType, bool)
{
    Errors().push_back(entry.message);
}

class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Errors().clear();
        RegisterLogCallback(&CaptureErrors);
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        UnregisterLogCallback(&CaptureErrors);
        GetGraphicsCaps() = m_SavedCaps;
    }
    std::vector<std::string>& errors() { return Errors(); }

private:
    GraphicsCaps m_SavedCaps;
};
} // namespace gfxtest
