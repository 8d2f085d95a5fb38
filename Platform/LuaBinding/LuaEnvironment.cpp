#include "Platform/LuaBinding/LuaEnvironment.h"

#include "Platform/LuaBinding/LuaClass.h"
#include "Platform/LuaBinding/LuaException.h"
#include "Platform/LuaBinding/LuaInternal.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {
namespace luadetail {

const char kCacheKey = 0;
const char kBuiltinsKey = 0;
const char kTracebackKey = 0;

int TracebackHandler(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (msg == nullptr) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
            msg = lua_tostring(L, -1);
        } else {
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        }
    }
    luaL_traceback(L, L, nullptr, 1);
    CoreOf(L)->lastTraceback = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_pushstring(L, msg);
    return 1;
}

void ProtectedCall(lua_State* L, int nargs, int nresults) {
    int fnIndex = lua_gettop(L) - nargs;
    lua_pushcfunction(L, &TracebackHandler);
    lua_insert(L, fnIndex);
    int status = lua_pcall(L, nargs, nresults, fnIndex);
    lua_remove(L, fnIndex);
    if (status != LUA_OK) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error without message)";
        lua_pop(L, 1);
        std::string traceback;
        if (status == LUA_ERRRUN || status == LUA_ERRERR) traceback.swap(CoreOf(L)->lastTraceback);
        throw LuaException(std::move(message), std::move(traceback));
    }
}

const char* TypeNameAt(lua_State* L, int idx) {
    if (ObjectBox* box = ToBox(L, idx)) return box->type->name.c_str();
    if (lua_type(L, idx) == LUA_TNUMBER) return lua_isinteger(L, idx) ? "integer" : "number";
    return luaL_typename(L, idx);
}

void ArgTypeError(lua_State* L, int arg, const char* expected) {
    const char* msg = lua_pushfstring(L, "%s expected, got %s", expected, TypeNameAt(L, arg));
    luaL_argerror(L, arg, msg);
    __builtin_unreachable();  // luaL_argerror raises
}

namespace {

// package.searchers[2]: the built-in C modules.
int SearchBuiltin(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kBuiltinsKey);
    lua_getfield(L, -1, name);
    if (lua_isnil(L, -1)) {
        lua_pushfstring(L, "\n\tno built-in module '%s'", name);
        return 1;
    }
    lua_pushstring(L, name);
    return 2;
}

// package.searchers[3]: the custom loaders, in the order they were added.
int SearchCustom(lua_State* L) {
    const char* requested = luaL_checkstring(L, 1);
    EnvCore* core = CoreOf(L);
    std::string errorText;
    bool failed = false;
    bool found = false;
    std::string name;
    std::string bytes;
    try {
        for (size_t i = 0; i < core->loaders.size() && !found; ++i) {
            name = requested;
            std::optional<std::string> result = core->loaders[i](name);
            if (result) {
                bytes = std::move(*result);
                found = true;
            }
        }
    } catch (const std::exception& e) {
        errorText = e.what();
        failed = true;
    } catch (...) {
        if (CurrentExceptionIsLuaError()) throw;
        errorText = "unknown C++ exception";
        failed = true;
    }
    if (failed) {
        lua_pushfstring(L, "error in loader of module '%s': %s", requested, errorText.c_str());
        return lua_error(L);
    }
    if (!found) {
        lua_pushfstring(L, "\n\tno custom loader has '%s'", requested);
        return 1;
    }
    std::string chunkName = "@" + name;
    if (luaL_loadbufferx(L, bytes.data(), bytes.size(), chunkName.c_str(), "bt") != LUA_OK) {
        return luaL_error(L, "error loading module '%s':\n\t%s", requested, lua_tostring(L, -1));
    }
    lua_pushstring(L, name.c_str());
    return 2;
}

// package.searchers[4]: <streaming assets>/a/b.lua for "a.b".
int SearchStreamingAssets(lua_State* L) {
    const char* requested = luaL_checkstring(L, 1);
    EnvCore* core = CoreOf(L);
    if (core->streamingAssetsPath.empty()) {
        lua_pushliteral(L, "");
        return 1;
    }
    std::string name = requested;
    // Module names come from scripts: keep them inside the folder.
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos ||
        name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) {
        lua_pushfstring(L, "\n\tinvalid module name '%s' for streaming assets", requested);
        return 1;
    }
    for (char& c : name) {
        if (c == '.') c = '/';
    }
    std::string path = core->streamingAssetsPath + "/" + name + ".lua";
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            lua_pushfstring(L, "\n\tno file '%s'", path.c_str());
            return 1;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        bytes = ss.str();
    }
    std::string chunkName = "@" + path;
    if (luaL_loadbufferx(L, bytes.data(), bytes.size(), chunkName.c_str(), "bt") != LUA_OK) {
        return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", requested, path.c_str(),
                          lua_tostring(L, -1));
    }
    lua_pushstring(L, path.c_str());
    return 2;
}

// Scripts' own load/loadfile/dofile: text chunks only (bytecode is not
// checked by the VM and could crash it), and never under a name of the
// game's script sources ("@..."), which hot-fix hooks are tied to.
int SafeLoad(lua_State* L) {
    // load(chunk [, chunkname [, mode [, env]]])
    bool hasEnv = lua_gettop(L) >= 4;
    lua_settop(L, 4);
    if (lua_isnil(L, 2)) {
        lua_pushliteral(L, "=(load)");
        lua_replace(L, 2);
    } else if (lua_type(L, 2) == LUA_TSTRING && lua_tostring(L, 2)[0] == '@') {
        lua_pushfstring(L, "=%s", lua_tostring(L, 2) + 1);
        lua_replace(L, 2);
    }
    if (!lua_isnil(L, 3)) {
        const char* mode = luaL_checkstring(L, 3);
        if (std::strchr(mode, 't') == nullptr) {
            lua_pushnil(L);
            lua_pushliteral(L, "attempt to load a binary chunk (not allowed)");
            return 2;
        }
    }
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    if (!hasEnv) lua_settop(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, hasEnv ? 4 : 3, LUA_MULTRET);
    return lua_gettop(L);
}

int SafeLoadFile(lua_State* L) {
    const char* path = luaL_optstring(L, 1, nullptr);
    if (path == nullptr) return luaL_error(L, "loadfile from standard input is not supported");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        lua_pushnil(L);
        lua_pushfstring(L, "cannot open %s", path);
        return 2;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    std::string name = std::string("=") + path;
    if (luaL_loadbufferx(L, bytes.data(), bytes.size(), name.c_str(), "t") != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (lua_gettop(L) >= 4 && !lua_isnone(L, 3)) {  // env argument
        lua_pushvalue(L, 3);
        if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
    }
    return 1;
}

int SafeDoFile(lua_State* L) {
    lua_settop(L, 1);
    lua_pushcfunction(L, &SafeLoadFile);
    lua_pushvalue(L, 1);
    lua_call(L, 1, 2);
    if (lua_isnil(L, -2)) return lua_error(L);
    lua_pop(L, 1);
    int base = lua_gettop(L) - 1;
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

void InstallSearchers(lua_State* L) {
    lua_getglobal(L, "package");
    // No native code and no files through package.path/cpath.
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "path");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_getfield(L, -1, "searchers");
    lua_rawgeti(L, -1, 1);  // preload searcher
    lua_newtable(L);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushcfunction(L, &SearchBuiltin);
    lua_rawseti(L, -2, 2);
    lua_pushcfunction(L, &SearchCustom);
    lua_rawseti(L, -2, 3);
    lua_pushcfunction(L, &SearchStreamingAssets);
    lua_rawseti(L, -2, 4);
    lua_setfield(L, -3, "searchers");
    lua_pop(L, 2);

    lua_getglobal(L, "load");
    lua_pushcclosure(L, &SafeLoad, 1);
    lua_setglobal(L, "load");
    lua_pushcfunction(L, &SafeLoadFile);
    lua_setglobal(L, "loadfile");
    lua_pushcfunction(L, &SafeDoFile);
    lua_setglobal(L, "dofile");
}

int OpenEnvironment(lua_State* L) {
    luaL_openlibs(L);
    lua_newtable(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kBuiltinsKey);
    InstallSearchers(L);
    OpenClassSupport(L);
    OpenHotfixSupport(L);
    OpenUInt64(L);
    return 0;
}

}  // namespace

void DestroyBox(EnvCore* core, ObjectBox* box) {
    if (box->holder == nullptr) return;
    delete box->holder;
    box->holder = nullptr;
    box->ptr = nullptr;
    if (box->index < core->boxes.size() && core->boxes[box->index] == box) {
        ObjectBox* last = core->boxes.back();
        core->boxes[box->index] = last;
        last->index = box->index;
        core->boxes.pop_back();
    }
}

}  // namespace luadetail

using luadetail::EnvCore;

LuaEnvironment::LuaEnvironment() : core_(std::make_shared<EnvCore>()) {
    lua_State* L = luaL_newstate();
    if (L == nullptr) throw LuaException("cannot create Lua state: out of memory", "");
    *static_cast<EnvCore**>(lua_getextraspace(L)) = core_.get();
    core_->L = L;
    core_->owner = this;
    lua_pushcfunction(L, &luadetail::OpenEnvironment);
    try {
        luadetail::ProtectedCall(L, 0, 0);
    } catch (...) {
        lua_close(L);
        core_->L = nullptr;
        core_->disposed = true;
        throw;
    }
    luadetail::RegisterSocketModules(*this);
}

LuaEnvironment::~LuaEnvironment() { Dispose(); }

void LuaEnvironment::AddBuildin(const std::string& name, lua_CFunction open) {
    lua_State* L = State();
    lua_rawgetp(L, LUA_REGISTRYINDEX, &luadetail::kBuiltinsKey);
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 1);
}

void LuaEnvironment::AddLoader(LuaCustomLoader loader) {
    State();
    core_->loaders.push_back(std::move(loader));
}

void LuaEnvironment::SetStreamingAssetsPath(std::string dir) { core_->streamingAssetsPath = std::move(dir); }

std::vector<LuaValue> LuaEnvironment::DoString(const std::string& chunk, const std::string& chunkName,
                                               const LuaTable& env) const {
    lua_State* L = State();
    int top = lua_gettop(L);
    std::string name = "@" + chunkName;
    if (luaL_loadbufferx(L, chunk.data(), chunk.size(), name.c_str(), "t") != LUA_OK) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "syntax error";
        lua_settop(L, top);
        throw LuaException(std::move(message), "");
    }
    if (env.IsValid()) {
        env.Push(L);
        if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
    }
    luadetail::ProtectedCall(L, 0, LUA_MULTRET);
    std::vector<LuaValue> results;
    for (int i = top + 1; i <= lua_gettop(L); ++i) results.push_back(LuaValue::FromStack(L, i));
    lua_settop(L, top);
    return results;
}

LuaTable LuaEnvironment::Global() const {
    lua_State* L = State();
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    LuaTable t(LuaRef::FromStack(L, -1));
    lua_pop(L, 1);
    return t;
}

LuaTable LuaEnvironment::NewTable() const {
    lua_State* L = State();
    lua_newtable(L);
    LuaTable t(LuaRef::FromStack(L, -1));
    lua_pop(L, 1);
    return t;
}

void LuaEnvironment::Tick() {
    lua_State* L = State();
    std::vector<int> refs;
    {
        std::lock_guard<std::mutex> lock(core_->pendingMutex);
        refs.swap(core_->pendingUnrefs);
    }
    for (int ref : refs) luaL_unref(L, LUA_REGISTRYINDEX, ref);

    // A slice of the bound objects: let go of destroyed ones.
    constexpr size_t kSlice = 256;
    auto& boxes = core_->boxes;
    size_t n = std::min(kSlice, boxes.size());
    for (size_t i = 0; i < n && !boxes.empty(); ++i) {
        if (core_->tickCursor >= boxes.size()) core_->tickCursor = 0;
        luadetail::ObjectBox* box = boxes[core_->tickCursor];
        if (box->holder != nullptr && box->ptr != nullptr && !box->holder->IsAlive()) {
            box->holder->Drop();
            box->ptr = nullptr;
            lua_rawgetp(L, LUA_REGISTRYINDEX, &luadetail::kCacheKey);
            lua_rawgetp(L, -1, box->identity);
            if (lua_touserdata(L, -1) == box) {
                lua_pushnil(L);
                lua_rawsetp(L, -3, box->identity);
            }
            lua_pop(L, 2);
        }
        ++core_->tickCursor;
    }

    for (auto it = core_->bridges.begin(); it != core_->bridges.end();) {
        if (it->second.expired()) it = core_->bridges.erase(it);
        else ++it;
    }
}

void LuaEnvironment::Dispose() {
    if (!core_ || core_->L == nullptr) return;
    luadetail::ClearHotfixHooks(core_.get());
    lua_State* L = core_->L;
    core_->disposed = true;
    lua_close(L);  // runs the finalizers of every bound object
    core_->L = nullptr;
    core_->bridges.clear();
    core_->loaders.clear();
    std::lock_guard<std::mutex> lock(core_->pendingMutex);
    core_->pendingUnrefs.clear();
}

bool LuaEnvironment::IsDisposed() const { return core_->L == nullptr; }

lua_State* LuaEnvironment::State() const {
    if (core_->L == nullptr) throw LuaException("the Lua environment was disposed", "");
    return core_->L;
}

LuaEnvironment* LuaEnvironment::FromState(lua_State* L) { return luadetail::CoreOf(L)->owner; }

size_t LuaEnvironment::PendingReleaseCount() const {
    std::lock_guard<std::mutex> lock(core_->pendingMutex);
    return core_->pendingUnrefs.size();
}

size_t LuaEnvironment::LiveObjectCount() const { return core_->boxes.size(); }

}  // namespace platform
