#pragma once
// Real OpenGL ES contexts for the device tests, made by the host's EGL code
// on Mesa, and the helpers every test shares: switches, captured console and
// log lines, a counting wrapper over entry points, an offscreen target.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/GlesHelper.h"
#include "Runtime/Allocator/CoreRuntimeLog.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionRegistryGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"

namespace glestest
{
inline std::set<std::string>& Switches()
{
    static std::set<std::string> s;
    return s;
}
inline bool SwitchLookup(const char* name, const char** value)
{
    if (value)
        *value = nullptr;
    return Switches().count(name) != 0;
}

inline std::vector<std::string>& Console()
{
    static std::vector<std::string> lines;
    return lines;
}
inline bool ConsoleHook(int, const char* format, va_list args)
{
    char buffer[4096];
    vsnprintf(buffer, sizeof(buffer), format, args);
    Console().push_back(buffer);
    return false;
}

struct LoggedEntry
{
    std::string message;
    uint32_t mode;
    std::string file;
};
inline std::vector<LoggedEntry>& Logged()
{
    static std::vector<LoggedEntry> entries;
    return entries;
}
inline void LogCallback(const LogEntry& e, LogType, bool)
{
    Logged().push_back({e.message ? e.message : "", e.mode, e.file ? e.file : ""});
}

// Captures console lines and log entries, and installs switches, for one test.
class Capture
{
public:
    explicit Capture(std::set<std::string> switches = {})
    {
        Switches() = std::move(switches);
        Console().clear();
        Logged().clear();
        SetCoreRuntimeSwitchLookup(&SwitchLookup);
        SetConsoleHook(&ConsoleHook);
        RegisterLogCallback(&LogCallback);
    }
    ~Capture()
    {
        UnregisterLogCallback(&LogCallback);
        SetConsoleHook(nullptr);
        SetCoreRuntimeSwitchLookup(nullptr);
        Switches().clear();
    }
    bool ConsoleHas(const std::string& text) const
    {
        for (const std::string& l : Console())
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// A host context of the given API (2 or 3), current on this thread. Fails
// the test when Mesa cannot make one: rendering tests never skip.
inline std::shared_ptr<EAGLContext> MakeCurrentContext(int api)
{
    std::shared_ptr<EAGLContext> context = EAGLContext::initWithAPI(api);
    EXPECT_TRUE(context) << "no OpenGL ES " << api << " context: scripts/setup installs Mesa (libegl-mesa0, libgl1-mesa-dri)";
    if (context)
        EXPECT_TRUE(EAGLContext::setCurrentContext(context.get()));
    return context;
}

inline EAGLContext*& HookContext()
{
    static EAGLContext* c = nullptr;
    return c;
}
inline int& HookAPI()
{
    static int api = 3;
    return api;
}

// The device's platform hooks over a test context.
inline GlesContextHooks HooksFor(EAGLContext* context, int api)
{
    HookContext() = context;
    HookAPI() = api;
    GlesContextHooks h;
    h.create = [] { return HookContext() != nullptr && EAGLContext::setCurrentContext(HookContext()); };
    h.acquire = [] { return EAGLContext::setCurrentContext(HookContext()); };
    h.release = [] { EAGLContext::setCurrentContext(nullptr); };
    h.renderingAPI = [] { return HookAPI(); };
    return h;
}

// A device on a fresh context of the API; null device fails the test.
struct DeviceOnMesa
{
    std::shared_ptr<EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;

    // `hostAPI`: the rendering-API number the host reports (default: `api`);
    // 4 or 5 with renderer 11 asks for the ES 3.1 levels on an ES 3 context.
    explicit DeviceOnMesa(int api, int renderer, int hostAPI = 0)
    {
        context = MakeCurrentContext(api);
        if (context)
            device.reset(GfxDeviceCreateGLES(renderer, HooksFor(context.get(), hostAPI ? hostAPI : api)));
        EXPECT_TRUE(device) << "device creation failed on Mesa";
    }
    ~DeviceOnMesa()
    {
        device.reset();
        EAGLContext::setCurrentContext(nullptr);
        context.reset();
        GetGraphicsCaps() = GraphicsCaps();
    }
    ApiGLES& Api() { return device->GetApi(); }
};

// Counts the calls that reach the driver through a wrapped entry point.
inline std::map<std::string, int>& Counts()
{
    static std::map<std::string, int> c;
    return c;
}
} // namespace glestest
