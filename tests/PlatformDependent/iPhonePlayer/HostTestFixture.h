#pragma once
// A fresh host for each test: a bundle folder, user defaults in a temporary
// file, the main queue on a manual clock, every process-wide host state reset,
// and process exits turned into exceptions.
#include "Platform/RunLoop/Clock.h"
#include "Platform/RunLoop/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct HostExitCalled
{
    int status;
};

class HostTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Lines of the engine-step log that equal `line`.
    static int CountLog(const std::string& line);
    static bool LogHas(const std::string& line) { return CountLog(line) > 0; }
    void WriteFile(const std::string& relative, const std::string& bytes);

    std::string m_Bundle;
    std::unique_ptr<platform::ManualClock> m_Clock;
    std::unique_ptr<platform::RunLoop> m_Loop;
};
