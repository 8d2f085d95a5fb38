#include "Runtime/Utilities/Argv.h"

#include <cstring>

#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
int g_Argc = 0;
const char* const* g_Argv = nullptr;
bool g_IsBatchmode = false;
bool g_IsHeadless = false;
bool g_IsNoGraphics = false;
bool g_IsTestRun = false;
bool g_IsAutomated = false;

// Index of the first argument equal to "-name" (case-insensitive), or -1.
int FindArgument(const char* name)
{
    if (name == nullptr)
        return -1;
    size_t nameLength = std::strlen(name);
    for (int i = 0; i < g_Argc; ++i)
    {
        const char* arg = g_Argv[i];
        if (arg && arg[0] == '-' && std::strlen(arg + 1) == nameLength && StrICmp(arg + 1, name) == 0)
            return i;
    }
    return -1;
}
} // namespace

void SetupArgv(int argc, const char* const* argv)
{
    g_Argc = argv ? argc : 0;
    g_Argv = argv;
    g_IsBatchmode = HasArgument("batchmode");
    g_IsHeadless = HasArgument("headless");
    g_IsNoGraphics = HasArgument("nographics");
    g_IsTestRun = HasArgument("runTests") || HasArgument("runEditorTests") || HasArgument("runNativeTests");
    g_IsAutomated = HasArgument("automated");

    if (HasArgument("stackTraceLogType"))
    {
        core::string value = GetFirstValueForArgument("stackTraceLogType");
        if (value == "None")
            SetAllStackTraceLogTypes(StackTraceLogType_None);
        else if (value == "ScriptOnly")
            SetAllStackTraceLogTypes(StackTraceLogType_ScriptOnly);
        else if (value == "Full")
            SetAllStackTraceLogTypes(StackTraceLogType_Full);
    }
    if (HasArgument("forceFullStacktrace"))
    {
        dynamic_array<core::string> values = GetValuesForArgument("forceFullStacktrace");
        for (const core::string& value : values)
            for (int type = 0; type < LogType_NumLevels; ++type)
                if (value == GetLogTypeName(type))
                    ForceStackTraceLogType(type, StackTraceLogType_Full);
    }
}

int GetArgc() { return g_Argc; }
const char* const* GetArgv() { return g_Argv; }

bool HasArgument(const char* name)
{
    return FindArgument(name) >= 0;
}

dynamic_array<core::string> GetValuesForArgument(const char* name)
{
    dynamic_array<core::string> values(kMemString);
    int index = FindArgument(name);
    if (index < 0)
        return values;
    for (int i = index + 1; i < g_Argc; ++i)
    {
        const char* arg = g_Argv[i];
        if (arg == nullptr || arg[0] == 0 || IsSwitchArgument(arg))
            break;
        values.push_back(core::string(arg, kMemString));
    }
    return values;
}

core::string GetFirstValueForArgument(const char* name)
{
    int index = FindArgument(name);
    if (index < 0 || index + 1 >= g_Argc)
        return core::string(kMemString);
    const char* arg = g_Argv[index + 1];
    if (arg == nullptr || arg[0] == 0 || IsSwitchArgument(arg))
        return core::string(kMemString);
    return core::string(arg, kMemString);
}

bool IsBatchmode() { return g_IsBatchmode; }
bool IsNoGraphics() { return g_IsNoGraphics; }
bool IsTestRun() { return g_IsTestRun; }
bool IsAutomated() { return g_IsAutomated; }

bool IsHeadless()
{
    return g_IsHeadless || (g_IsBatchmode && g_IsNoGraphics) || BootConfig::GetGlobalConfig().HasKey("headless");
}

bool IsHumanControllingUs()
{
    return !(g_IsBatchmode || g_IsAutomated || g_IsTestRun);
}
