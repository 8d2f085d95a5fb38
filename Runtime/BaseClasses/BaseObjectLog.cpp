#include "Runtime/BaseClasses/BaseObjectLog.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Logging/LogAssert.h"

void ObjectSystemLog(ObjectLogKind kind, const std::string& text, int instanceID)
{
    uint32_t mode = kLog;
    if (kind == kObjectLogError)
        mode = kError;
    else if (kind == kObjectLogWarning)
        mode = kScriptingWarning;
    DebugStringToFile(text.c_str(), __FILE__, __LINE__, mode, instanceID);
}

std::string FormatObjectLog(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::string(buffer);
}
