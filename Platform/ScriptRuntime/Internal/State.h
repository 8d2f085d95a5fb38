#pragma once
// Shared state of the runtime's translation units.
#include "Platform/ScriptRuntime/ClassDecl.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace scriptruntime {

struct Domain {
    std::string name;
};

namespace internal {

struct ResolvedAttribute {
    Class* klass;
    std::function<void(Object*)> init;
};

// A running invocation. Frames live on the C++ stack of the invoking call and
// link to the frame of their caller, so entering a call allocates nothing.
struct Frame {
    const Method* method;
    void* self;
    void** args;
    const Frame* caller;
};

struct ThreadState {
    bool attached = false;
    const Frame* top = nullptr; // innermost running invocation
    ThreadState();
    ~ThreadState();
};

enum HandleKind : uint8_t { kHandleFree = 0, kHandleWeak = 1, kHandleWeakTrack = 2, kHandleNormal = 3, kHandlePinned = 4 };

struct HandleEntry {
    Object* target = nullptr;
    HandleKind kind = kHandleFree;
};

struct State {
    std::recursive_mutex mutex;
    bool initialized = false;
    bool initializing = false;
    // Set once every declared class is built: later calls skip the lock.
    std::atomic<bool> built{false};
    std::vector<std::unique_ptr<Image>> images;
    std::vector<std::unique_ptr<Class>> classes;
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Method>> methods;
    std::vector<std::unique_ptr<uint64_t[]>> staticStorage;
    std::vector<std::vector<ResolvedAttribute>> attributeLists;
    Class* primitives[0x20] = {};
    Image* corlib = nullptr;

    std::unique_ptr<Domain> domain;
    std::string assembliesPath, configPath, configName;

    // heap
    std::vector<Object*> objects;
    std::vector<HandleEntry> handles;
    std::vector<uint32_t> freeHandles;
    bool incremental = false;
    int64_t timeSlice = 3000000;
    size_t collections = 0;

    std::vector<ThreadState*> threads;
    std::unordered_map<std::string, const void*> internalCalls;
    // The domain's unhandled-exception event: a handle on the combined delegate (0: none).
    uint32_t unhandledExceptionHandlers = 0;
};

State& GetState();
ThreadState& CurrentThread();

// Well-known core classes, resolved once the core library is built.
struct CorlibClasses {
    Class* object = nullptr;
    Class* valueType = nullptr;
    Class* enumClass = nullptr;
    Class* string = nullptr;
    Class* array = nullptr;
    Class* type = nullptr;
    Class* exception = nullptr;
};
CorlibClasses& Corlib();

// Frees the heap (runtime shutdown).
void ResetHeap();
Object* AllocateObject(Class* klass, size_t size);

} // namespace internal
} // namespace scriptruntime
