// What scripts reach of the script host and the event center.
#include <iterator>
#include <memory>
#include <utility>
#include <string>

#include "Game/Core/EventCenter.h"
#include "Game/Core/EventKeys.h"
#include "Game/Script/LuaManager.h"
#include "Platform/LuaBinding/LuaBind.h"
#include "Platform/LuaBinding/LuaDelegate.h"

namespace game {
namespace {

using LuaAction = platform::LuaDelegate<void()>;
using LuaAction3 = platform::LuaDelegate<void(platform::LuaValue, platform::LuaValue, platform::LuaValue)>;

// Callbacks made from the same Lua function compare equal: the function's
// bridge is their identity.
EventCallback<> FromLua(const LuaAction& fn)
{
    return EventCallback<>(nullptr, fn.Bridge().get(), [fn] { fn(); });
}

platform::LuaValue ToLua(const EventObject& o)
{
    auto* value = static_cast<platform::LuaValue*>(o.value.get());
    return value ? *value : platform::LuaValue();
}

EventObject FromLuaValue(const platform::LuaValue& v) { return EventObject{std::make_shared<platform::LuaValue>(v)}; }

EventCallback3 FromLua3(const LuaAction3& fn)
{
    return EventCallback3(nullptr, fn.Bridge().get(), [fn](const EventObject& a, const EventObject& b, const EventObject& c) {
        fn(ToLua(a), ToLua(b), ToLua(c));
    });
}

// The one center, reached through class functions.
struct EventCenterLua {
    static EventCenter& C() { return *EventCenter::Instance(); }
    static void AddListener(const std::string& key, LuaAction fn) { C().AddListener(key, FromLua(fn)); }
    static void AddListener3(const std::string& key, LuaAction3 fn) { C().AddListener(key, FromLua3(fn)); }
    static void RemoveListener(const std::string& key, LuaAction fn) { C().RemoveListener(key, FromLua(fn)); }
    static void RemoveListener3(const std::string& key, LuaAction3 fn) { C().RemoveListener(key, FromLua3(fn)); }
    static void Broadcast(const std::string& key) { C().Broadcast(key); }
    static void Broadcast3(const std::string& key, platform::LuaValue a, platform::LuaValue b, platform::LuaValue c)
    {
        C().Broadcast(key, FromLuaValue(a), FromLuaValue(b), FromLuaValue(c));
    }
    static void Clear() { C().Clear(); }
};

} // namespace
} // namespace game

// Scripts register plain and three-value callbacks (AddListener and
// AddListener3) and broadcast them; a Lua error raised by a type mismatch
// carries the center's message.
QUELT_LUA_BIND(game::EventCenter, "Game.EventCenter")
{
    using L = game::EventCenterLua;
    type.StaticMethod("AddListener", &L::AddListener);
    type.StaticMethod("AddListener3", &L::AddListener3);
    type.StaticMethod("RemoveListener", &L::RemoveListener);
    type.StaticMethod("RemoveListener3", &L::RemoveListener3);
    type.StaticMethod("Broadcast", &L::Broadcast);
    type.StaticMethod("Broadcast3", &L::Broadcast3);
    type.StaticMethod("Clear", &L::Clear);
}

QUELT_LUA_BIND(game::LuaManager, "Game.LuaManager")
{
    using M = game::LuaManager;
    type.StaticMethod("Instance", +[] { return M::Instance(); });
    type.Method("Dispose", &M::Dispose);
}

// The event keys as read-only class values: CS.Game.EventKeys.GameStarted.
QUELT_LUA_BIND(game::EventKeys, "Game.EventKeys")
{
    constexpr size_t count = std::size(game::EventKeys::All);
    [&]<size_t... I>(std::index_sequence<I...>) {
        (type.StaticProperty(game::EventKeys::All[I], +[] { return std::string(game::EventKeys::All[I]); }), ...);
    }(std::make_index_sequence<count>{});
}
