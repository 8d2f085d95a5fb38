#pragma once
// Shared by the scripting bridge tests: a script manager with a hand-filled
// assembly table, log capture, and the test script classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "tests/Runtime/Scripting/TestScriptingManager.h"

struct CapturedEntry
{
    std::string message;
    std::string secondText;
    std::string strippedStackTrace;
    std::string stackTrace;
    uint32_t mode;
    int32_t instanceID;
};

std::vector<CapturedEntry>& Captured();
int CountCaptured(const std::string& message);


// Brings the runtime up with the test images loaded, a script manager in slot 5
// whose slot 0 is "QueltEngine.dll" and slot 1 the core module (kind 2), and log capture.
class ScriptingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    TestScriptingManager* manager = nullptr;
    ScriptingImagePtr coreModule = nullptr;
};

namespace TestScripts
{
// Switches of the test script classes.
extern bool g_DebugHandlerTakes;
extern int g_DebugHandlerCalls;
extern ScriptingObjectPtr g_DebugHandlerContext;
extern bool g_ExtractThrows;
extern const char* g_ManagedStackTrace;
extern int g_UECatcherCalls;
extern int g_SyncContextCalls;
extern std::string g_ProjectFolder;
} // namespace TestScripts
