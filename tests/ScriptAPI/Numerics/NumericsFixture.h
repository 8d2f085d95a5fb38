#pragma once
// The script API as game code meets it for the numeric classes: the core
// module's script-side classes over the registered internal calls, a time
// manager and a tag manager in the manager context, and the engine log
// captured.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

class TimeManager;
class TagManager;

class NumericsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Engine log messages since the test started.
    static std::vector<std::string>& Messages();
    TimeManager* time = nullptr;
    TagManager* tags = nullptr;
};

// The class name, message and (for argument exceptions) parameter name of the
// script exception a call raises; empty when it returns.
struct RaisedException
{
    std::string type, message, parameter;
};
RaisedException Raised(const std::function<void()>& call);

inline scriptruntime::String* S(const char* text) { return scriptruntime::NewStringUtf8(text, __builtin_strlen(text)); }
