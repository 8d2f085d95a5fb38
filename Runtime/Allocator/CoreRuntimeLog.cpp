#include "Runtime/Allocator/CoreRuntimeLog.h"

#include <atomic>
#include <csignal>
#include <cstdio>

static std::atomic<CoreRuntimeLogObserver> s_LogObserver{nullptr};

void SetCoreRuntimeLogObserver(CoreRuntimeLogObserver observer)
{
    s_LogObserver.store(observer);
}

void CoreRuntimeLogText(const char* text, uint32_t mode, const char* file, int line)
{
    if (CoreRuntimeLogObserver observer = s_LogObserver.load())
        observer(text, mode);
    fprintf(stdout, "%s\n", text);
    fflush(stdout);
    if (mode & kCoreLogFatal)
        raise(SIGTRAP);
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

bool CoreRuntimeHasSwitch(const char* name, const char** firstValue)
{
    if (firstValue)
        *firstValue = nullptr;
    CoreRuntimeSwitchLookup lookup = s_SwitchLookup.load();
    return lookup && lookup(name, firstValue);
}
