#pragma once
// Shared internals of the binding kit (not for users of the kit).
#include "Platform/LuaBinding/LuaRef.h"
#include "Platform/LuaBinding/LuaEnvironment.h"

#include <cxxabi.h>

#include <atomic>
#include <cstring>
#include <typeinfo>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace platform {
class DelegateBridge;
class LuaObjectHolder;
struct LuaTypeInfo;

namespace luadetail {

struct ObjectBox;

struct EnvCore {
    lua_State* L = nullptr;
    LuaEnvironment* owner = nullptr;
    std::atomic<bool> disposed{false};

    std::mutex pendingMutex;
    std::vector<int> pendingUnrefs;

    std::string lastTraceback;

    std::vector<ObjectBox*> boxes;  // every live bound-object userdata
    size_t tickCursor = 0;

    std::unordered_map<const void*, std::weak_ptr<DelegateBridge>> bridges;

    std::vector<LuaCustomLoader> loaders;
    std::string streamingAssetsPath;
};

// Whether the exception being handled is a Lua error: the C++ build of Lua
// throws a pointer to its private jump record. Code that must catch every
// C++ exception rethrows that one so Lua unwinds as it expects.
inline bool CurrentExceptionIsLuaError() {
    const std::type_info* t = abi::__cxa_current_exception_type();
    return t != nullptr && std::strcmp(t->name(), "P11lua_longjmp") == 0;
}

inline EnvCore* CoreOf(lua_State* L) { return *static_cast<EnvCore**>(lua_getextraspace(L)); }

// The userdata of a bound object.
constexpr uint64_t kBoxMagic = 0x51554c54424f5831ull;
struct ObjectBox {
    uint64_t magic;
    const LuaTypeInfo* type;  // the (most derived bound) type of ptr
    void* ptr;                // null once the object was found destroyed
    const void* identity;
    LuaObjectHolder* holder;
    size_t index;             // position in EnvCore::boxes
};

inline ObjectBox* ToBox(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA) return nullptr;
    if (lua_rawlen(L, idx) != sizeof(ObjectBox)) return nullptr;
    auto* box = static_cast<ObjectBox*>(lua_touserdata(L, idx));
    return box->magic == kBoxMagic ? box : nullptr;
}

// Registry keys (addresses of these objects).
extern const char kCacheKey;       // identity -> userdata, weak values
extern const char kBuiltinsKey;    // name -> open function
extern const char kTracebackKey;

// Message handler used by every protected call from C++: records the
// traceback in the core and leaves the message.
int TracebackHandler(lua_State* L);

// Calls the function below nargs arguments on top of L's stack under the
// traceback handler; throws LuaException on error. Leaves nresults results.
void ProtectedCall(lua_State* L, int nargs, int nresults);

// Runs f(L) inside a protected call, with the nargs values on top of the
// stack as its stack; Lua errors it raises become LuaException. f must leave
// exactly its results on its stack; nresults of them stay.
template <class F>
void RunProtected(lua_State* L, int nargs, F&& f, int nresults) {
    using Fn = std::remove_reference_t<F>;
    struct Thunk {
        static int Run(lua_State* S) {
            auto* fn = static_cast<Fn*>(lua_touserdata(S, -1));
            lua_pop(S, 1);
            (*fn)(S);
            return lua_gettop(S);
        }
    };
    lua_pushcfunction(L, &Thunk::Run);
    lua_insert(L, -(nargs + 1));
    lua_pushlightuserdata(L, &f);
    ProtectedCall(L, nargs + 1, nresults);
}

// Raises a Lua error "bad argument #arg (expected expected, got <kind>)".
[[noreturn]] void ArgTypeError(lua_State* L, int arg, const char* expected);
// The kind of a Lua value as error messages name it (bound type names too).
const char* TypeNameAt(lua_State* L, int idx);

// Releases what a box holds (on __gc and on Dispose).
void DestroyBox(EnvCore* core, ObjectBox* box);

// Per-environment hooks of the other kit parts.
void OpenClassSupport(lua_State* L);   // CS, xlua helpers, metatables
void ClearHotfixHooks(EnvCore* core);  // on Dispose
void OpenHotfixSupport(lua_State* L);
void OpenUInt64(lua_State* L);
void RegisterSocketModules(LuaEnvironment& env);

}  // namespace luadetail
}  // namespace platform
