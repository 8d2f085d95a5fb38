#pragma once
// The "rapidjson" Lua module over RapidJSON:
//   rapidjson.decode(text)            -> value, or nil and a message for bad JSON
//   rapidjson.encode(value [, opts])  -> text; opts: pretty, sort_keys, empty_table_as_array
//   rapidjson.null                    JSON null (decode gives it, encode takes it)
//   rapidjson.object([t]) / rapidjson.array([t])   mark a table's JSON kind
//   rapidjson.isobject(t) / rapidjson.isarray(t)
// Decoded objects and arrays carry their kind, so {} and [] round-trip.
#include <lua.hpp>

namespace platform {

// The module's open function (what require("rapidjson") runs).
int LuaOpenRapidJson(lua_State* L);

}  // namespace platform
