#pragma once
// Bound types: how Lua holds C++ objects, the per-type description that the
// declarative registration fills, and the process-wide registry of bound
// types. This is the one seam through which engine and game objects are made
// visible to Lua: a type registers once (LuaBind.h), and its ownership rules
// come from LuaObjectTraits<T>.
#include <lua.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace platform {

// What a Lua userdata keeps of its C++ object.
class LuaObjectHolder {
public:
    virtual ~LuaObjectHolder() = default;
    // False once the object was destroyed (engine objects): Lua then sees it
    // as null, and using it raises an error.
    virtual bool IsAlive() const { return true; }
    // Lets go of the object (called by Tick once it was found destroyed).
    virtual void Drop() {}
    // Shared ownership of the object, when Lua has one.
    virtual std::shared_ptr<void> Shared() const { return nullptr; }
};

// Lua shares ownership of the object.
class LuaSharedHolder : public LuaObjectHolder {
public:
    explicit LuaSharedHolder(std::shared_ptr<void> p) : p_(std::move(p)) {}
    bool IsAlive() const override { return p_ != nullptr; }
    void Drop() override { p_.reset(); }
    std::shared_ptr<void> Shared() const override { return p_; }

private:
    std::shared_ptr<void> p_;
};

// The object outlives every Lua reference to it (statics, singletons).
class LuaBorrowedHolder : public LuaObjectHolder {};

template <class T>
concept LuaSharesFromThis = requires(T* p) { p->weak_from_this(); };

// How Lua holds an object of type T. Specialize for engine objects (a GC
// handle and the destroyed test) when the script runtime binds them.
template <class T>
struct LuaObjectTraits {
    static std::unique_ptr<LuaObjectHolder> Hold(T* p) {
        if constexpr (LuaSharesFromThis<T>) {
            if (auto sp = p->weak_from_this().lock()) return std::make_unique<LuaSharedHolder>(std::move(sp));
        }
        return std::make_unique<LuaBorrowedHolder>();
    }
    static std::unique_ptr<LuaObjectHolder> Hold(const std::shared_ptr<T>& p) {
        return std::make_unique<LuaSharedHolder>(std::const_pointer_cast<std::remove_const_t<T>>(p));
    }
};

// One callable shape of a method or constructor.
struct LuaOverload {
    int arity = 0;
    bool (*matches)(lua_State* L, int base) = nullptr;
    std::function<int(lua_State*)> call;
};

struct LuaMethodInfo {
    std::string name;
    std::string qualifiedName;  // "Game.Counter.Add"
    bool isStatic = false;
    std::vector<LuaOverload> overloads;
};

// A property or field: getter pushes the value (self at 1 for instances),
// setter reads it from index 3 (self at 1 for instances).
struct LuaAccessorInfo {
    std::function<int(lua_State*)> get;
    std::function<int(lua_State*)> set;
};

struct LuaTypeInfo {
    std::string name;  // full dotted name, "Game.Counter"
    std::type_index type = typeid(void);
    std::optional<std::type_index> parentType;
    void* (*toParent)(void*) = nullptr;
    bool isEnum = false;

    std::map<std::string, LuaMethodInfo> methods;  // instance methods and events
    std::map<std::string, LuaAccessorInfo> properties;
    std::map<std::string, LuaMethodInfo> staticMethods;  // static methods and events
    std::map<std::string, LuaAccessorInfo> staticProperties;
    std::vector<std::pair<std::string, int64_t>> enumValues;
    LuaMethodInfo constructors;

    // The registered parent, or null.
    const LuaTypeInfo* Parent() const;
    // Same type or derived from `base`.
    bool DerivesFrom(const LuaTypeInfo* base) const;
    // Finds a member along the parent chain.
    const LuaMethodInfo* FindMethod(const std::string& n) const;
    const LuaAccessorInfo* FindProperty(const std::string& n) const;

private:
    mutable const LuaTypeInfo* parentCache_ = nullptr;
};

class LuaTypeRegistry {
public:
    static LuaTypeRegistry& Instance();
    // Takes a filled description; a second registration of the same C++
    // type or name replaces the first.
    const LuaTypeInfo* Register(std::unique_ptr<LuaTypeInfo> info);
    const LuaTypeInfo* Find(std::type_index type) const;
    const LuaTypeInfo* Find(const std::string& name) const;
    // Whether some bound type's name starts with prefix + ".".
    bool IsNamespace(const std::string& prefix) const;

private:
    std::map<std::type_index, LuaTypeInfo*> byType_;
    std::map<std::string, std::unique_ptr<LuaTypeInfo>> byName_;
};

template <class T>
const LuaTypeInfo* LuaTypeOf() {
    return LuaTypeRegistry::Instance().Find(typeid(T));
}

namespace luadetail {

using HolderFactory = std::unique_ptr<LuaObjectHolder> (*)(void* ctx);

// Pushes the one userdata of the object `identity` (creating it with
// makeHolder when Lua has none); pushes nil when the holder reports the object
// destroyed.
void PushObject(lua_State* L, const LuaTypeInfo* type, void* ptr, const void* identity, HolderFactory makeHolder,
                void* ctx);

// The object at idx as a pointer to `want` (nil gives null with ok = true).
// ok = false for another kind of value, a type not derived from `want`, or a
// destroyed object. Never raises.
void* ToObject(lua_State* L, int idx, const LuaTypeInfo* want, bool& ok);

// Like ToObject, but raises "bad argument" naming `want` (or "destroyed").
void* CheckObject(lua_State* L, int idx, const LuaTypeInfo* want, bool allowNil);

// Shared ownership of the object at idx (null unless Lua shares ownership).
std::shared_ptr<void> SharedOf(lua_State* L, int idx);

void* CastTo(const LuaTypeInfo* from, void* p, const LuaTypeInfo* to);

// Pushes the class table of a bound type (CS.Game.Counter).
void PushClassTable(lua_State* L, const LuaTypeInfo* type);

// Finds the bound type and pointer of a polymorphic object's dynamic type.
template <class T>
void ResolveDynamic(T* p, const LuaTypeInfo*& type, void*& ptr, const void*& identity) {
    using U = std::remove_cv_t<T>;
    ptr = const_cast<U*>(p);
    identity = ptr;
    type = LuaTypeRegistry::Instance().Find(typeid(U));
    if constexpr (std::is_polymorphic_v<U>) {
        identity = dynamic_cast<const void*>(p);
        if (typeid(*p) != typeid(U)) {
            if (const LuaTypeInfo* dyn = LuaTypeRegistry::Instance().Find(typeid(*p))) {
                type = dyn;
                ptr = const_cast<void*>(identity);
            }
        }
    }
}

}  // namespace luadetail
}  // namespace platform
