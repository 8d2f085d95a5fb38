#include "Platform/LuaBinding/LuaRef.h"

#include "Platform/LuaBinding/LuaException.h"
#include "Platform/LuaBinding/LuaInternal.h"

namespace platform {
namespace luadetail {

RefCell::~RefCell() {
    if (ref == LUA_NOREF || ref == LUA_REFNIL || !core || core->disposed.load()) return;
    std::lock_guard<std::mutex> lock(core->pendingMutex);
    core->pendingUnrefs.push_back(ref);
}

}  // namespace luadetail

LuaRef LuaRef::FromStack(lua_State* L, int idx) {
    LuaRef r;
    auto* core = luadetail::CoreOf(L);
    lua_State* main = core->L;
    idx = lua_absindex(L, idx);
    lua_pushvalue(L, idx);
    if (L != main) lua_xmove(L, main, 1);
    int ref = luaL_ref(main, LUA_REGISTRYINDEX);
    if (ref == LUA_REFNIL) return r;
    // The core is owned by the environment; the shared owner keeps it alive
    // for handles that outlive the environment (they become invalid).
    r.cell_ = std::make_shared<luadetail::RefCell>(core->owner->Core(), ref);
    return r;
}

bool LuaRef::IsValid() const {
    return cell_ && cell_->ref != LUA_NOREF && cell_->core && !cell_->core->disposed.load();
}

void LuaRef::Release() {
    if (!IsValid()) return;
    luaL_unref(cell_->core->L, LUA_REGISTRYINDEX, cell_->ref);
    cell_->ref = LUA_NOREF;
    cell_.reset();
}

void LuaRef::Push(lua_State* L) const {
    if (!IsValid()) {
        lua_pushnil(L);
        return;
    }
    if (luadetail::CoreOf(L) != cell_->core.get()) luaL_error(L, "value belongs to another Lua environment");
    lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
}

lua_State* LuaRef::State() const {
    if (!IsValid()) throw LuaException("invalid Lua reference (released, or its environment was disposed)", "");
    return cell_->core->L;
}

bool LuaRef::operator==(const LuaRef& other) const {
    if (!IsValid() || !other.IsValid()) return IsValid() == other.IsValid();
    if (cell_ == other.cell_) return true;
    if (cell_->core != other.cell_->core) return false;
    lua_State* L = cell_->core->L;
    Push(L);
    other.Push(L);
    bool eq = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return eq;
}

int64_t LuaTable::Length() const {
    lua_State* L = State();
    Push(L);
    int64_t n = static_cast<int64_t>(lua_rawlen(L, -1));
    lua_pop(L, 1);
    return n;
}

std::vector<std::pair<LuaValue, LuaValue>> LuaTable::Entries() const {
    lua_State* L = State();
    std::vector<std::pair<LuaValue, LuaValue>> out;
    Push(L);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        out.emplace_back(LuaValue::FromStack(L, -2), LuaValue::FromStack(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return out;
}

std::vector<LuaValue> LuaFunction::Call(const std::vector<LuaValue>& args) const {
    lua_State* L = State();
    int top = lua_gettop(L);
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 2)) throw LuaException("too many arguments", "");
    Push(L);
    for (const auto& a : args) a.Push(L);
    luadetail::ProtectedCall(L, static_cast<int>(args.size()), LUA_MULTRET);
    std::vector<LuaValue> results;
    int n = lua_gettop(L) - top;
    results.reserve(n);
    for (int i = 1; i <= n; ++i) results.push_back(LuaValue::FromStack(L, top + i));
    lua_settop(L, top);
    return results;
}

LuaValue LuaValue::FromStack(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNONE:
        case LUA_TNIL: return LuaValue();
        case LUA_TBOOLEAN: return LuaValue(lua_toboolean(L, idx) != 0);
        case LUA_TNUMBER:
            if (lua_isinteger(L, idx)) return LuaValue(static_cast<int64_t>(lua_tointeger(L, idx)));
            return LuaValue(static_cast<double>(lua_tonumber(L, idx)));
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            return LuaValue(std::string(s, len));
        }
        case LUA_TTABLE: return LuaValue(LuaTable(LuaRef::FromStack(L, idx)));
        case LUA_TFUNCTION: return LuaValue(LuaFunction(LuaRef::FromStack(L, idx)));
        default: return LuaValue::Other(LuaRef::FromStack(L, idx));
    }
}

void LuaValue::Push(lua_State* L) const {
    switch (GetKind()) {
        case Kind::Nil: lua_pushnil(L); break;
        case Kind::Boolean: lua_pushboolean(L, std::get<bool>(v_)); break;
        case Kind::Integer: lua_pushinteger(L, std::get<int64_t>(v_)); break;
        case Kind::Number: lua_pushnumber(L, std::get<double>(v_)); break;
        case Kind::String: {
            const auto& s = std::get<std::string>(v_);
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case Kind::Table: std::get<LuaTable>(v_).Push(L); break;
        case Kind::Function: std::get<LuaFunction>(v_).Push(L); break;
        case Kind::Other: std::get<LuaRef>(v_).Push(L); break;
    }
}

bool LuaValue::AsBoolean() const {
    if (GetKind() == Kind::Nil) return false;
    if (GetKind() == Kind::Boolean) return std::get<bool>(v_);
    return true;
}

int64_t LuaValue::AsInteger() const {
    if (GetKind() == Kind::Integer) return std::get<int64_t>(v_);
    if (GetKind() == Kind::Number) {
        double d = std::get<double>(v_);
        lua_Integer i = 0;
        if (lua_numbertointeger(d, &i) && static_cast<double>(i) == d) return i;
    }
    return 0;
}

double LuaValue::AsNumber() const {
    if (GetKind() == Kind::Integer) return static_cast<double>(std::get<int64_t>(v_));
    if (GetKind() == Kind::Number) return std::get<double>(v_);
    return 0;
}

std::string LuaValue::AsString() const {
    return GetKind() == Kind::String ? std::get<std::string>(v_) : std::string();
}

LuaTable LuaValue::AsTable() const { return GetKind() == Kind::Table ? std::get<LuaTable>(v_) : LuaTable(); }
LuaFunction LuaValue::AsFunction() const {
    return GetKind() == Kind::Function ? std::get<LuaFunction>(v_) : LuaFunction();
}

LuaRef LuaValue::AsRef() const {
    switch (GetKind()) {
        case Kind::Table: return std::get<LuaTable>(v_);
        case Kind::Function: return std::get<LuaFunction>(v_);
        case Kind::Other: return std::get<LuaRef>(v_);
        default: return LuaRef();
    }
}

bool LuaValue::operator==(const LuaValue& o) const {
    if (GetKind() != o.GetKind()) {
        // 1 == 1.0 as in Lua.
        bool num = (GetKind() == Kind::Integer || GetKind() == Kind::Number) &&
                   (o.GetKind() == Kind::Integer || o.GetKind() == Kind::Number);
        return num && AsNumber() == o.AsNumber();
    }
    switch (GetKind()) {
        case Kind::Nil: return true;
        case Kind::Boolean: return std::get<bool>(v_) == std::get<bool>(o.v_);
        case Kind::Integer: return std::get<int64_t>(v_) == std::get<int64_t>(o.v_);
        case Kind::Number: return std::get<double>(v_) == std::get<double>(o.v_);
        case Kind::String: return std::get<std::string>(v_) == std::get<std::string>(o.v_);
        default: return AsRef() == o.AsRef();
    }
}

}  // namespace platform
