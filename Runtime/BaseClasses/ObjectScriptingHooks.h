#pragma once
// The engine object's handle to its script-side wrapper, and the script bridge
// operations the object system calls on it. The script bridge installs the
// operations (SetObjectScriptingHooks); until it does, objects have no wrappers.
#include <cstdint>

class Object;

struct ObjectWrapperHandle
{
    int32_t handle = -1;       // -1: none
    int32_t kind = 0;          // 2: strong, wrapper pointer cached
    void* cachedWrapper = nullptr;

    bool HasTarget() const { return handle != -1; }
};

struct ObjectScriptingHooks
{
    // Takes a strong handle (kind 2) to the wrapper and caches its pointer.
    void (*AcquireStrong)(ObjectWrapperHandle& handle, void* wrapper) = nullptr;
    // The wrapper behind a handle number.
    void* (*ResolveTarget)(int32_t handle) = nullptr;
    // Frees the handle and sets its number to -1.
    void (*Release)(ObjectWrapperHandle& handle) = nullptr;
    // Clears the wrapper's pointer to its native object.
    void (*ClearNativePointer)(void* wrapper) = nullptr;
    // Whether the wrapper still points at a native object.
    bool (*HasNativePointer)(void* wrapper) = nullptr;
    // The script manager (manager slot 5) or null.
    void* (*GetMonoManagerPtr)() = nullptr;
};

const ObjectScriptingHooks& GetObjectScriptingHooks();
void SetObjectScriptingHooks(const ObjectScriptingHooks& hooks);
