#include "Runtime/Misc/Plugins.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Bootstrap/BootConfig.h"

#include <cstring>
#include <dlfcn.h>
#include <string>

namespace
{
struct PluginRegistry
{
    PluginRegistry() : records(kMemManager) {}
    dynamic_array<PluginRecord> records;
};
RuntimeStatic<PluginRegistry, false> s_Registry(kMemManager, "Plugins", "Registry");
int32_t s_CurrentRenderer = 4;
} // namespace

void* LoadPluginLibrary(const char* path, bool logErrors)
{
    void* handle = dlopen(path, RTLD_NOW);
    if (handle == nullptr && logErrors)
    {
        const char* error = dlerror();
        DebugStringToFileFormat("Runtime/Misc/Plugins", __LINE__, kScriptingWarning, 0, "Plugins: Couldn't open %s, error: %s",
                                path, error ? error : "");
    }
    return handle;
}

void* LookupPluginSymbol(void* library, const char* name)
{
    return library ? dlsym(library, name) : nullptr;
}

void* LoadPluginLibraryFromFolder(const char* folder, const char* name, bool logErrors)
{
    if (folder == nullptr || name == nullptr || name[0] == 0 || strchr(name, '/') || strchr(name, '\\') ||
        strstr(name, ".."))
    {
        if (logErrors)
            DebugStringToFileFormat("Runtime/Misc/Plugins", __LINE__, kScriptingWarning, 0,
                                    "Plugins: Couldn't open %s, error: %s", name ? name : "",
                                    "the name must be a file in the application's folder");
        return nullptr;
    }
    const std::string path = std::string(folder) + "/" + name;
    return LoadPluginLibrary(path.c_str(), logErrors);
}

bool RunXRPreInit(const char* bundleFolder)
{
    const char* name = BootConfig::GetValue("xrsdk-pre-init-library");
    if (name == nullptr || name[0] == 0)
        return false;
    void* library = LoadPluginLibraryFromFolder(bundleFolder, name, true);
    typedef void (*PreInitFunc)();
    PreInitFunc preInit = reinterpret_cast<PreInitFunc>(LookupPluginSymbol(library, "XRSDKPreInit"));
    if (preInit == nullptr)
        return false;
    preInit();
    return true;
}

void NotifyPluginsOfDeviceEvent(void* argument, int32_t renderer, int32_t eventType)
{
    if (eventType == 0)
        s_CurrentRenderer = renderer;
    GetGlobalCallbacks().deviceEvent.Invoke(eventType);
    for (const PluginRecord& r : s_Registry->records)
        if (r.deviceEvent)
            r.deviceEvent(argument, renderer, eventType);
}

void ForwardPluginRenderEvent(int32_t argument, void (*beginPluginEvent)(), void (*endPluginEvent)())
{
    for (const PluginRecord& r : s_Registry->records)
    {
        if (!r.renderEvent)
            continue;
        if (beginPluginEvent)
            beginPluginEvent();
        r.renderEvent(argument);
        if (endPluginEvent)
            endPluginEvent();
    }
}

int GetPluginCount()
{
    return int(s_Registry->records.size());
}

int32_t GetPluginAudioEffectDefinitions(int index, void** definitions)
{
    if (index < 0 || index >= GetPluginCount())
        return 0;
    const PluginRecord& r = s_Registry->records[index];
    return r.audioEffectDefinitions ? r.audioEffectDefinitions(definitions) : 0;
}

int32_t GetCurrentRendererForPlugins()
{
    return s_CurrentRenderer;
}
