#include <gtest/gtest.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"

TEST(Argv, LookupAndValues)
{
    const char* args[] = { "player", "-stackTraceLogType", "Full", "-batchmode", "-values", "1", "-5", "", "x", "-NoGraphics" };
    SetupArgv(10, args);
    EXPECT_TRUE(HasArgument("BATCHMODE"));
    EXPECT_FALSE(HasArgument("batch"));
    dynamic_array<core::string> values = GetValuesForArgument("stackTraceLogType");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], "Full");
    values = GetValuesForArgument("values");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1], "-5");
    EXPECT_EQ(GetFirstValueForArgument("batchmode"), "");
    EXPECT_EQ(GetFirstValueForArgument("missing"), "");
    EXPECT_TRUE(IsBatchmode());
    EXPECT_TRUE(IsHeadless()); // batch mode with no graphics
    EXPECT_FALSE(IsHumanControllingUs());
    EXPECT_EQ(GetStackTraceLogType(LogType_Log), StackTraceLogType_Full);

    const char* forced[] = { "player", "-forceFullStacktrace", "Warning", "Nope", "Debug" };
    ResetStackTraceLogTypes();
    SetupArgv(5, forced);
    EXPECT_EQ(GetStackTraceLogType(LogType_Warning), StackTraceLogType_Full);
    EXPECT_EQ(GetStackTraceLogType(LogType_Debug), StackTraceLogType_Full);
    EXPECT_EQ(GetStackTraceLogType(LogType_Log), StackTraceLogType_None);
    SetAllStackTraceLogTypes(StackTraceLogType_None);
    EXPECT_EQ(GetStackTraceLogType(LogType_Warning), StackTraceLogType_Full);
    EXPECT_TRUE(IsHumanControllingUs());
    ResetStackTraceLogTypes();
    SetupArgv(0, nullptr);
}
