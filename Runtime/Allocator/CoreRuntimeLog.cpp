#include "Runtime/Allocator/CoreRuntimeLog.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"

static std::atomic<CoreRuntimeLogObserver> s_LogObserver{nullptr};

void SetCoreRuntimeLogObserver(CoreRuntimeLogObserver observer)
{
    s_LogObserver.store(observer);
}

void CoreRuntimeLogText(const char* text, uint32_t mode, const char* file, int line)
{
    if (CoreRuntimeLogObserver observer = s_LogObserver.load())
        observer(text, mode);
    DebugStringToFile(text, file, line, mode);
}

void CoreRuntimeLog(uint32_t mode, const char* file, int line, const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    CoreRuntimeLogText(buffer, mode, file, line);
}

static std::atomic<CoreRuntimeSwitchLookup> s_SwitchLookup{nullptr};

void SetCoreRuntimeSwitchLookup(CoreRuntimeSwitchLookup lookup)
{
    s_SwitchLookup.store(lookup);
}

// The command line's switches; the value is kept for the caller in a buffer
// of its own (switches are read on the main thread at start-up).
static bool CommandLineSwitch(const char* name, const char** firstValue)
{
    if (!HasArgument(name))
        return false;
    if (firstValue)
    {
        static char s_Value[256];
        core::string value = GetFirstValueForArgument(name);
        strncpy(s_Value, value.c_str(), sizeof(s_Value) - 1);
        s_Value[sizeof(s_Value) - 1] = '\0';
        *firstValue = value.empty() ? nullptr : s_Value;
    }
    return true;
}

bool CoreRuntimeHasSwitch(const char* name, const char** firstValue)
{
    if (firstValue)
        *firstValue = nullptr;
    CoreRuntimeSwitchLookup lookup = s_SwitchLookup.load();
    if (!lookup)
        lookup = CommandLineSwitch;
    return lookup(name, firstValue);
}
