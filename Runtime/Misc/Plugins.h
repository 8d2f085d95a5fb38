#pragma once
// Native plugin libraries and the hooks through which graphics devices and the
// audio module notify plugins.
#include <cstdint>

// Opens a library with every symbol bound now; null on failure (logged as a
// warning when logErrors is set).
void* LoadPluginLibrary(const char* path, bool logErrors);
void* LookupPluginSymbol(void* library, const char* name);
// Opens a library named by outside data (a boot key) only from `folder`: a
// name with a path separator or "..", or an empty name, is refused (null).
void* LoadPluginLibraryFromFolder(const char* folder, const char* name, bool logErrors);
// The XR pre-initialisation: when the boot key "xrsdk-pre-init-library" names a
// library, opens it from the bundle's folder and calls its "XRSDKPreInit".
// True when the entry point was found and called.
bool RunXRPreInit(const char* bundleFolder);

typedef void (*PluginDeviceEventFunc)(void* argument, int32_t renderer, int32_t eventType);
typedef void (*PluginRenderEventFunc)(int32_t argument);
typedef int32_t (*PluginAudioEffectDefinitionsFunc)(void** definitions);

struct PluginRecord
{
    PluginDeviceEventFunc deviceEvent;
    PluginRenderEventFunc renderEvent;
    PluginAudioEffectDefinitionsFunc audioEffectDefinitions;
    void* reserved[6];
};
static_assert(sizeof(PluginRecord) == 72, "plugin records are nine words");

// The device-event list and then every registered plugin; event 0 (initialise)
// also records the renderer that plugins are told about.
void NotifyPluginsOfDeviceEvent(void* argument, int32_t renderer, int32_t eventType);
// Called by the graphics device while it executes a plugin event; the device
// brackets each callback with its own begin/end (passed in by the device).
void ForwardPluginRenderEvent(int32_t argument, void (*beginPluginEvent)(), void (*endPluginEvent)());
int GetPluginCount();
int32_t GetPluginAudioEffectDefinitions(int index, void** definitions);
int32_t GetCurrentRendererForPlugins();
