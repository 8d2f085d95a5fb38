#pragma once

#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"

// Collects the messages the engine log hands to its callbacks while alive.
class GeometryLogCapture
{
public:
    GeometryLogCapture()
    {
        Messages().clear();
        SetConsoleHook([](int, const char*, va_list) { return false; });
        RegisterLogCallback(&Capture);
    }
    ~GeometryLogCapture()
    {
        UnregisterLogCallback(&Capture);
        SetConsoleHook(nullptr);
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> s;
        return s;
    }

private:
    static void Capture(const LogEntry& entry, LogType, bool) { Messages().push_back(entry.message); }
};
