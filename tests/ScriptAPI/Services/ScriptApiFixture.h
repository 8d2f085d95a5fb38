#pragma once
// The script API as game code meets it: the real script-side classes of the
// core module over the real internal calls, the engine log (every entry
// captured) and the object model, with a script manager holding the engine
// assemblies. One fixture for the logging, application and service tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingManager.h"

struct LoggedEntry
{
    std::string message;
    std::string stackTrace;
    std::string file;
    int line;
    uint32_t mode;
    int32_t instanceID;
    bool mainThread;
};

class ScriptApiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Entries the engine log forwarded since the last clear.
    static std::vector<LoggedEntry>& Log();
    // Console text printed since the last clear (entries and raw writes).
    static std::string& Console();
    static std::vector<std::string> Messages();

    ScriptingManager* scripts = nullptr;
};

// The class name and message of the script exception a call raises; empty
// when it returns.
std::pair<std::string, std::string> Raised(const std::function<void()>& call);

inline scriptruntime::String* S(const char* text) { return scriptruntime::NewStringUtf8(text, __builtin_strlen(text)); }
scriptruntime::Array* ObjectArray(std::initializer_list<scriptruntime::Object*> items);
scriptruntime::Object* BoxInt(int32_t value);
