#include "Platform/LuaBinding/LuaClass.h"

#include "Platform/LuaBinding/LuaException.h"
#include "Platform/LuaBinding/LuaInternal.h"

#include <cstring>

namespace platform {

const LuaTypeInfo* LuaTypeInfo::Parent() const {
    // Resolved on first use: the parent may register after its child.
    if (parentCache_ == nullptr && parentType) parentCache_ = LuaTypeRegistry::Instance().Find(*parentType);
    return parentCache_;
}

bool LuaTypeInfo::DerivesFrom(const LuaTypeInfo* base) const {
    for (const LuaTypeInfo* t = this; t != nullptr; t = t->Parent()) {
        if (t == base) return true;
    }
    return false;
}

const LuaMethodInfo* LuaTypeInfo::FindMethod(const std::string& n) const {
    for (const LuaTypeInfo* t = this; t != nullptr; t = t->Parent()) {
        auto it = t->methods.find(n);
        if (it != t->methods.end()) return &it->second;
    }
    return nullptr;
}

const LuaAccessorInfo* LuaTypeInfo::FindProperty(const std::string& n) const {
    for (const LuaTypeInfo* t = this; t != nullptr; t = t->Parent()) {
        auto it = t->properties.find(n);
        if (it != t->properties.end()) return &it->second;
    }
    return nullptr;
}

LuaTypeRegistry& LuaTypeRegistry::Instance() {
    static LuaTypeRegistry registry;
    return registry;
}

const LuaTypeInfo* LuaTypeRegistry::Register(std::unique_ptr<LuaTypeInfo> info) {
    LuaTypeInfo* raw = info.get();
    auto old = byName_.find(raw->name);
    if (old != byName_.end()) byType_.erase(old->second->type);
    byType_[raw->type] = raw;
    byName_[raw->name] = std::move(info);
    return raw;
}

const LuaTypeInfo* LuaTypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const LuaTypeInfo* LuaTypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

bool LuaTypeRegistry::IsNamespace(const std::string& prefix) const {
    std::string p = prefix + ".";
    auto it = byName_.lower_bound(p);
    return it != byName_.end() && it->first.compare(0, p.size(), p) == 0;
}

namespace luadetail {

namespace {

const char kClassesKey = 0;

int Guarded(lua_State* L, const std::function<int(lua_State*)>& fn) {
    std::string error;
    try {
        return fn(L);
    } catch (const LuaException& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        if (CurrentExceptionIsLuaError()) throw;  // let Lua unwind its own error
        error = "unknown C++ exception";
    }
    lua_pushlstring(L, error.data(), error.size());
    return lua_error(L);
}

int Dispatch(lua_State* L, const LuaMethodInfo* m, int base) {
    if (m->overloads.size() == 1) return Guarded(L, m->overloads[0].call);
    int n = lua_gettop(L) - base + 1;
    for (const LuaOverload& o : m->overloads) {
        if (o.arity == n && (o.matches == nullptr || o.matches(L, base))) return Guarded(L, o.call);
    }
    std::string msg = "no overload of '" + m->qualifiedName + "' takes (";
    for (int i = base; i <= lua_gettop(L); ++i) {
        if (i > base) msg += ", ";
        msg += TypeNameAt(L, i);
    }
    msg += ")";
    lua_pushstring(L, msg.c_str());
    return lua_error(L);
}

int MethodTrampoline(lua_State* L) {
    auto* m = static_cast<const LuaMethodInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    return Dispatch(L, m, m->isStatic ? 1 : 2);
}

int ConstructorTrampoline(lua_State* L) {
    auto* type = static_cast<const LuaTypeInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (type->constructors.overloads.empty()) return luaL_error(L, "%s has no constructor", type->name.c_str());
    return Dispatch(L, &type->constructors, 2);
}

bool IsDestroyed(const ObjectBox* box) { return box->ptr == nullptr || !box->holder || !box->holder->IsAlive(); }

int IsNullFn(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    ObjectBox* box = ToBox(L, 1);
    lua_pushboolean(L, box != nullptr && IsDestroyed(box));
    return 1;
}

int InstanceIndex(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));  // methods
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));  // getters
    if (lua_islightuserdata(L, -1)) {
        auto* acc = static_cast<const LuaAccessorInfo*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (acc->get) return Guarded(L, acc->get);
        return luaL_error(L, "member '%s' is write-only", lua_tostring(L, 2));
    }
    lua_pushnil(L);
    return 1;
}

int InstanceNewIndex(lua_State* L) {
    auto* type = static_cast<const LuaTypeInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_settop(L, 3);
    const char* key = lua_tostring(L, 2);
    const LuaAccessorInfo* acc = key ? type->FindProperty(key) : nullptr;
    if (acc == nullptr || !acc->set)
        return luaL_error(L, "cannot set '%s' on %s: no writable member of that name", key ? key : "?",
                          type->name.c_str());
    return Guarded(L, acc->set);
}

int InstanceGc(lua_State* L) {
    if (ObjectBox* box = ToBox(L, 1)) DestroyBox(CoreOf(L), box);
    return 0;
}

int InstanceToString(lua_State* L) {
    ObjectBox* box = ToBox(L, 1);
    if (box == nullptr || IsDestroyed(box)) {
        lua_pushliteral(L, "null");
    } else {
        lua_pushfstring(L, "%s: %p", box->type->name.c_str(), box->identity);
    }
    return 1;
}

void PushMethod(lua_State* L, const LuaMethodInfo* m) {
    lua_pushlightuserdata(L, const_cast<LuaMethodInfo*>(m));
    lua_pushcclosure(L, &MethodTrampoline, 1);
}

// The instance metatable of a type, made once per environment.
void PushMetatable(lua_State* L, const LuaTypeInfo* type) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, type) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 8);
    int mt = lua_gettop(L);

    lua_newtable(L);  // methods, the most derived first
    int methods = lua_gettop(L);
    lua_newtable(L);  // getters
    int getters = lua_gettop(L);
    for (const LuaTypeInfo* t = type; t != nullptr; t = t->Parent()) {
        for (const auto& [name, m] : t->methods) {
            lua_pushstring(L, name.c_str());
            if (lua_rawget(L, methods) == LUA_TNIL) {
                lua_pop(L, 1);
                PushMethod(L, &m);
                lua_setfield(L, methods, name.c_str());
            } else {
                lua_pop(L, 1);
            }
        }
        for (const auto& [name, acc] : t->properties) {
            lua_pushstring(L, name.c_str());
            if (lua_rawget(L, getters) == LUA_TNIL) {
                lua_pop(L, 1);
                lua_pushlightuserdata(L, const_cast<LuaAccessorInfo*>(&acc));
                lua_setfield(L, getters, name.c_str());
            } else {
                lua_pop(L, 1);
            }
        }
    }
    lua_pushcfunction(L, &IsNullFn);
    lua_setfield(L, methods, "IsNull");

    lua_pushnil(L);
    bool hasProperties = lua_next(L, getters) != 0;
    if (hasProperties) lua_pop(L, 2);
    if (hasProperties) {
        lua_pushcclosure(L, &InstanceIndex, 2);
    } else {
        // Methods only: Lua looks them up in the table itself, no C call.
        lua_pop(L, 1);
    }
    lua_setfield(L, mt, "__index");
    lua_pushlightuserdata(L, const_cast<LuaTypeInfo*>(type));
    lua_pushcclosure(L, &InstanceNewIndex, 1);
    lua_setfield(L, mt, "__newindex");
    lua_pushcfunction(L, &InstanceGc);
    lua_setfield(L, mt, "__gc");
    lua_pushcfunction(L, &InstanceToString);
    lua_setfield(L, mt, "__tostring");
    lua_pushstring(L, type->name.c_str());
    lua_setfield(L, mt, "__name");
    lua_pushvalue(L, mt);
    lua_rawsetp(L, LUA_REGISTRYINDEX, type);
}

int StaticIndex(lua_State* L) {
    auto* type = static_cast<const LuaTypeInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_settop(L, 2);
    const char* key = lua_tostring(L, 2);
    if (key != nullptr) {
        auto it = type->staticProperties.find(key);
        if (it != type->staticProperties.end() && it->second.get) return Guarded(L, it->second.get);
    }
    lua_pushnil(L);
    return 1;
}

int StaticNewIndex(lua_State* L) {
    auto* type = static_cast<const LuaTypeInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_settop(L, 3);
    const char* key = lua_tostring(L, 2);
    if (key != nullptr) {
        auto it = type->staticProperties.find(key);
        if (it != type->staticProperties.end() && it->second.set) return Guarded(L, it->second.set);
    }
    return luaL_error(L, "cannot set '%s' on %s: no writable static member of that name", key ? key : "?",
                      type->name.c_str());
}

int NamespaceIndex(lua_State* L) {
    const char* prefix = lua_tostring(L, lua_upvalueindex(1));
    const char* key = lua_tostring(L, 2);
    if (key == nullptr) return 0;
    std::string full = prefix[0] ? std::string(prefix) + "." + key : std::string(key);
    if (const LuaTypeInfo* type = LuaTypeRegistry::Instance().Find(full)) {
        PushClassTable(L, type);
    } else if (LuaTypeRegistry::Instance().IsNamespace(full)) {
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushstring(L, full.c_str());
        lua_pushcclosure(L, &NamespaceIndex, 1);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
    } else {
        return 0;
    }
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
    return 1;
}

}  // namespace

void PushClassTable(lua_State* L, const LuaTypeInfo* type) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kClassesKey);
    if (lua_rawgetp(L, -1, type) == LUA_TTABLE) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    int cls = lua_gettop(L);
    for (const auto& [name, m] : type->staticMethods) {
        PushMethod(L, &m);
        lua_setfield(L, cls, name.c_str());
    }
    for (const auto& [name, value] : type->enumValues) {
        lua_pushinteger(L, value);
        lua_setfield(L, cls, name.c_str());
    }
    lua_createtable(L, 0, 5);
    lua_pushlightuserdata(L, const_cast<LuaTypeInfo*>(type));
    lua_pushcclosure(L, &StaticIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushlightuserdata(L, const_cast<LuaTypeInfo*>(type));
    lua_pushcclosure(L, &StaticNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushlightuserdata(L, const_cast<LuaTypeInfo*>(type));
    lua_pushcclosure(L, &ConstructorTrampoline, 1);
    lua_setfield(L, -2, "__call");
    lua_pushstring(L, type->name.c_str());
    lua_setfield(L, -2, "__typename");
    lua_setmetatable(L, cls);
    lua_pushvalue(L, cls);
    lua_rawsetp(L, -3, type);
    lua_remove(L, -2);
}

void* CastTo(const LuaTypeInfo* from, void* p, const LuaTypeInfo* to) {
    for (const LuaTypeInfo* t = from; t != nullptr && p != nullptr; t = t->Parent()) {
        if (t == to) return p;
        if (t->toParent == nullptr) return nullptr;
        p = t->toParent(p);
    }
    return nullptr;
}

void PushObject(lua_State* L, const LuaTypeInfo* type, void* ptr, const void* identity, HolderFactory makeHolder,
                void* ctx) {
    EnvCore* core = CoreOf(L);
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kCacheKey);
    lua_rawgetp(L, -1, identity);
    if (ObjectBox* box = ToBox(L, -1)) {
        if (!IsDestroyed(box)) {
            if (box->type->DerivesFrom(type)) {
                lua_remove(L, -2);
                return;
            }
            if (type->DerivesFrom(box->type) && box->ptr == ptr) {
                box->type = type;  // now known as the more derived type
                lua_getmetatable(L, -1);
                PushMetatable(L, type);
                lua_setmetatable(L, -3);
                lua_pop(L, 1);
                lua_remove(L, -2);
                return;
            }
        }
    }
    lua_pop(L, 1);
    std::unique_ptr<LuaObjectHolder> holder = makeHolder(ctx);
    if (!holder->IsAlive()) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    auto* box = static_cast<ObjectBox*>(lua_newuserdata(L, sizeof(ObjectBox)));
    *box = ObjectBox{kBoxMagic, type, ptr, identity, nullptr, core->boxes.size()};
    PushMetatable(L, type);
    lua_setmetatable(L, -2);
    core->boxes.push_back(box);
    box->holder = holder.release();
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, identity);
    lua_remove(L, -2);
}

void* ToObject(lua_State* L, int idx, const LuaTypeInfo* want, bool& ok) {
    if (lua_isnoneornil(L, idx)) {
        ok = true;
        return nullptr;
    }
    ObjectBox* box = ToBox(L, idx);
    if (box == nullptr || IsDestroyed(box)) {
        ok = false;
        return nullptr;
    }
    void* p = CastTo(box->type, box->ptr, want);
    ok = p != nullptr;
    return p;
}

void* CheckObject(lua_State* L, int idx, const LuaTypeInfo* want, bool allowNil) {
    if (lua_isnoneornil(L, idx)) {
        if (allowNil) return nullptr;
        ArgTypeError(L, idx, want->name.c_str());
    }
    ObjectBox* box = ToBox(L, idx);
    if (box == nullptr) ArgTypeError(L, idx, want->name.c_str());
    if (IsDestroyed(box)) {
        luaL_argerror(L, idx, lua_pushfstring(L, "%s was destroyed", box->type->name.c_str()));
    }
    void* p = CastTo(box->type, box->ptr, want);
    if (p == nullptr) ArgTypeError(L, idx, want->name.c_str());
    return p;
}

std::shared_ptr<void> SharedOf(lua_State* L, int idx) {
    ObjectBox* box = ToBox(L, idx);
    if (box == nullptr || IsDestroyed(box)) return nullptr;
    return box->holder->Shared();
}

bool EnumFromName(const LuaTypeInfo* type, const char* name, int64_t& out) {
    if (type == nullptr || name == nullptr) return false;
    for (const auto& [n, v] : type->enumValues) {
        if (n == name) {
            out = v;
            return true;
        }
    }
    return false;
}

void OpenClassSupport(lua_State* L) {
    lua_newtable(L);  // identity -> userdata, weak values
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kCacheKey);

    lua_newtable(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kClassesKey);

    lua_newtable(L);  // CS
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "");
    lua_pushcclosure(L, &NamespaceIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "CS");

    if (lua_getglobal(L, "xlua") != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "xlua");
    }
    lua_pushcfunction(L, &IsNullFn);
    lua_setfield(L, -2, "IsNull");
    lua_pop(L, 1);
}

}  // namespace luadetail
}  // namespace platform
