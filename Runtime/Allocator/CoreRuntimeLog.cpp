#include "Runtime/Allocator/CoreRuntimeLog.h"

#include <csignal>
#include <cstdio>

void CoreRuntimeLogText(const char* text, uint32_t mode, const char* file, int line)
{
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

bool CoreRuntimeHasSwitch(const char* name, const char** firstValue)
{
    if (firstValue)
        *firstValue = nullptr;
    return false;
}
