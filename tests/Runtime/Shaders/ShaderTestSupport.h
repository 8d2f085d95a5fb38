#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"

// Collects the engine log while alive.
class LogCapture
{
public:
    LogCapture()
    {
        Lines().clear();
        RegisterLogCallback(&Capture);
    }
    ~LogCapture() { UnregisterLogCallback(&Capture); }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<std::string> out;
        out.swap(Lines());
        return out;
    }
    size_t CountContaining(const std::string& text)
    {
        size_t n = 0;
        std::lock_guard<std::mutex> lock(Mutex());
        for (const std::string& l : Lines())
            if (l.find(text) != std::string::npos)
                ++n;
        return n;
    }

private:
    static std::mutex& Mutex() { static std::mutex m; return m; }
    static std::vector<std::string>& Lines() { static std::vector<std::string> l; return l; }
    static void Capture(const LogEntry& entry, LogType, bool)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back(entry.message);
    }
};

// Switches the project's colour space (1 linear, 0 gamma) while alive, the
// way the player settings publish it.
class ColorSpaceScope
{
public:
    explicit ColorSpaceScope(int space)
    {
        Space() = space;
        SetActiveColorSpaceGetter(&Get);
    }
    ~ColorSpaceScope() { SetActiveColorSpaceGetter(nullptr); }

private:
    static int& Space() { static int s = 0; return s; }
    static int32_t Get() { return Space(); }
};
