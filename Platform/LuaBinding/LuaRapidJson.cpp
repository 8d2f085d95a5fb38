#include "Platform/LuaBinding/LuaRapidJson.h"

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

namespace platform {
namespace {

const char kNull = 0;
const char kObjectMeta = 0;
const char kArrayMeta = 0;
constexpr int kMaxDepth = 1000;

void PushKindMeta(lua_State* L, const char* key, const char* kind) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, kind);
    lua_setfield(L, -2, "__jsontype");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, key);
}

// Builds Lua values on the stack while RapidJSON reads.
struct LuaBuilder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, LuaBuilder> {
    LuaBuilder(lua_State* l, int objectMeta, int arrayMeta) : L(l), objectMeta(objectMeta), arrayMeta(arrayMeta) {}
    lua_State* L;
    int objectMeta;  // stack slots of the two kind metatables
    int arrayMeta;
    struct Level {
        bool array;
        lua_Integer next;
    };
    std::vector<Level> levels;
    bool tooDeep = false;
    bool numberTooBig = false;

    bool Add() {
        if (levels.empty()) return true;  // the root stays on the stack
        Level& top = levels.back();
        if (top.array) lua_rawseti(L, -2, ++top.next);
        else lua_rawset(L, -3);
        return true;
    }
    bool Null() {
        lua_pushlightuserdata(L, const_cast<char*>(&kNull));
        return Add();
    }
    bool Bool(bool b) {
        lua_pushboolean(L, b);
        return Add();
    }
    bool Int(int i) {
        lua_pushinteger(L, i);
        return Add();
    }
    bool Uint(unsigned u) {
        lua_pushinteger(L, u);
        return Add();
    }
    bool Int64(int64_t i) {
        lua_pushinteger(L, i);
        return Add();
    }
    bool Uint64(uint64_t u) {
        if (u > static_cast<uint64_t>(INT64_MAX)) lua_pushnumber(L, static_cast<lua_Number>(u));
        else lua_pushinteger(L, static_cast<lua_Integer>(u));
        return Add();
    }
    bool Double(double d) {
        lua_pushnumber(L, d);
        return Add();
    }
    // Numbers arrive as their text (see Decode) and are converted here:
    // integers that fit 64 bits as integers, everything else correctly
    // rounded, so that decode(encode(x)) == x. A number past the range of a
    // double is an error, not infinity.
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const char* end = s + n;
        if (std::find_if(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
            int64_t i = 0;
            if (std::from_chars(s, end, i).ec == std::errc()) return Int64(i);
            uint64_t u = 0;
            if (std::from_chars(s, end, u).ec == std::errc()) return Uint64(u);
        }
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        std::string text(s, n);
        double d = strtod_l(text.c_str(), nullptr, cLocale);
        if (std::isinf(d)) {
            numberTooBig = true;
            return false;
        }
        return Double(d);
    }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        lua_pushlstring(L, s, n);
        return Add();
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        lua_pushlstring(L, s, n);
        return true;
    }
    bool Open(bool array) {
        if (levels.size() >= kMaxDepth || !lua_checkstack(L, 4)) {
            tooDeep = true;
            return false;
        }
        lua_newtable(L);
        lua_pushvalue(L, array ? arrayMeta : objectMeta);
        lua_setmetatable(L, -2);
        levels.push_back({array, 0});
        return true;
    }
    bool StartObject() { return Open(false); }
    bool EndObject(rapidjson::SizeType) {
        levels.pop_back();
        return Add();
    }
    bool StartArray() { return Open(true); }
    bool EndArray(rapidjson::SizeType) {
        levels.pop_back();
        return Add();
    }
};

int Decode(lua_State* L) {
    size_t len = 0;
    const char* text = luaL_checklstring(L, 1, &len);
    lua_settop(L, 1);
    PushKindMeta(L, &kObjectMeta, "object");
    PushKindMeta(L, &kArrayMeta, "array");
    LuaBuilder builder(L, 2, 3);
    // Building a large document would otherwise run the collector over and
    // over across tables that are all reachable; restart it however we leave.
    struct GcPause {
        lua_State* L;
        bool wasRunning;
        ~GcPause() {
            if (wasRunning) lua_gc(L, LUA_GCRESTART, 0);
        }
    } pause{L, lua_gc(L, LUA_GCISRUNNING, 0) != 0};
    if (pause.wasRunning) lua_gc(L, LUA_GCSTOP, 0);
    // JSON text holds no NUL byte (inside a string it must be escaped); the
    // reader would take one for the end of the text and ignore the rest.
    if (const void* nul = std::memchr(text, 0, len)) {
        lua_settop(L, 1);
        lua_pushnil(L);
        lua_pushfstring(L, "JSON parse error: a NUL character is not allowed (at offset %d)",
                        static_cast<int>(static_cast<const char*>(nul) - text));
        return 2;
    }
    rapidjson::Reader reader;
    rapidjson::MemoryStream ms(text, len);
    // Numbers are handed over as text (see LuaBuilder::RawNumber). Recursion
    // is bounded: the builder refuses to open level kMaxDepth.
    rapidjson::ParseResult ok = reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(ms, builder);
    if (!ok) {
        lua_settop(L, 1);
        lua_pushnil(L);
        if (builder.numberTooBig) {
            lua_pushfstring(L, "JSON parse error: %s (at offset %d)",
                            rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig),
                            static_cast<int>(ok.Offset()));
        } else if (builder.tooDeep) {
            lua_pushfstring(L, "JSON parse error: nesting deeper than %d levels (at offset %d)", kMaxDepth,
                            static_cast<int>(ok.Offset()));
        } else {
            lua_pushfstring(L, "JSON parse error: %s (at offset %d)", rapidjson::GetParseError_En(ok.Code()),
                            static_cast<int>(ok.Offset()));
        }
        return 2;
    }
    return 1;  // the root, on top
}

struct EncodeOptions {
    bool pretty = false;
    bool sortKeys = false;
    bool emptyAsArray = false;
};

template <class Writer>
class Encoder {
public:
    Encoder(lua_State* l, Writer& w, const EncodeOptions& o) : L(l), writer_(w), opts_(o) {}

    void Value(int idx, int depth) {
        idx = lua_absindex(L, idx);
        switch (lua_type(L, idx)) {
            case LUA_TNIL: writer_.Null(); break;
            case LUA_TBOOLEAN: writer_.Bool(lua_toboolean(L, idx) != 0); break;
            case LUA_TNUMBER:
                if (lua_isinteger(L, idx)) {
                    writer_.Int64(lua_tointeger(L, idx));
                } else {
                    double d = lua_tonumber(L, idx);
                    if (!std::isfinite(d)) luaL_error(L, "rapidjson.encode: cannot encode NaN or infinity");
                    writer_.Double(d);
                }
                break;
            case LUA_TSTRING: {
                size_t n = 0;
                const char* s = lua_tolstring(L, idx, &n);
                writer_.String(s, static_cast<rapidjson::SizeType>(n));
                break;
            }
            case LUA_TLIGHTUSERDATA:
                if (lua_touserdata(L, idx) == &kNull) {
                    writer_.Null();
                    break;
                }
                luaL_error(L, "rapidjson.encode: cannot encode a userdata value");
                break;
            case LUA_TTABLE: Table(idx, depth); break;
            default: luaL_error(L, "rapidjson.encode: cannot encode a %s value", luaL_typename(L, idx));
        }
    }

private:
    // 1 array, 0 object, by marker or by shape.
    bool IsArray(int idx) {
        if (luaL_getmetafield(L, idx, "__jsontype") != LUA_TNIL) {
            bool array = lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), "array") == 0;
            lua_pop(L, 1);
            return array;
        }
        lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
        lua_Integer count = 0;
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            lua_pop(L, 1);
            if (!lua_isinteger(L, -1)) {
                lua_pop(L, 1);
                return false;
            }
            lua_Integer k = lua_tointeger(L, -1);
            if (k < 1 || k > n) {
                lua_pop(L, 1);
                return false;
            }
            ++count;
        }
        if (count == 0) return opts_.emptyAsArray;
        return count == n;
    }

    void Table(int idx, int depth) {
        if (depth >= kMaxDepth) luaL_error(L, "rapidjson.encode: nesting deeper than %d levels (cycle?)", kMaxDepth);
        luaL_checkstack(L, 6, "rapidjson.encode: nesting too deep");
        if (IsArray(idx)) {
            writer_.StartArray();
            lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
            for (lua_Integer i = 1; i <= n; ++i) {
                lua_rawgeti(L, idx, i);
                Value(-1, depth + 1);
                lua_pop(L, 1);
            }
            writer_.EndArray();
            return;
        }
        std::vector<std::string> keys;
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            lua_pop(L, 1);
            if (lua_type(L, -1) == LUA_TSTRING) {
                size_t n = 0;
                const char* s = lua_tolstring(L, -1, &n);
                keys.emplace_back(s, n);
            } else if (lua_isinteger(L, -1)) {
                keys.push_back(std::to_string(lua_tointeger(L, -1)));
            } else {
                luaL_error(L, "rapidjson.encode: object keys must be strings or integers, got %s",
                           luaL_typename(L, -1));
            }
        }
        if (opts_.sortKeys) std::sort(keys.begin(), keys.end());
        writer_.StartObject();
        for (const std::string& key : keys) {
            writer_.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            lua_pushlstring(L, key.data(), key.size());
            lua_rawget(L, idx);
            if (lua_isnil(L, -1)) {  // an integer key written as text
                lua_pop(L, 1);
                lua_Integer k = std::stoll(key);
                lua_rawgeti(L, idx, k);
            }
            Value(-1, depth + 1);
            lua_pop(L, 1);
        }
        writer_.EndObject();
    }

    lua_State* L;
    Writer& writer_;
    const EncodeOptions& opts_;
};

bool BoolOption(lua_State* L, int idx, const char* name) {
    lua_getfield(L, idx, name);
    bool v = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return v;
}

int Encode(lua_State* L) {
    luaL_checkany(L, 1);
    EncodeOptions opts;
    if (!lua_isnoneornil(L, 2)) {
        luaL_checktype(L, 2, LUA_TTABLE);
        opts.pretty = BoolOption(L, 2, "pretty");
        opts.sortKeys = BoolOption(L, 2, "sort_keys");
        opts.emptyAsArray = BoolOption(L, 2, "empty_table_as_array");
    }
    rapidjson::StringBuffer buffer;
    if (opts.pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 4);
        Encoder<rapidjson::PrettyWriter<rapidjson::StringBuffer>>(L, writer, opts).Value(1, 0);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        Encoder<rapidjson::Writer<rapidjson::StringBuffer>>(L, writer, opts).Value(1, 0);
    }
    lua_pushlstring(L, buffer.GetString(), buffer.GetSize());
    return 1;
}

int Mark(lua_State* L, const char* key, const char* kind) {
    if (lua_isnoneornil(L, 1)) {
        lua_settop(L, 0);
        lua_newtable(L);
    } else {
        luaL_checktype(L, 1, LUA_TTABLE);
        lua_settop(L, 1);
    }
    PushKindMeta(L, key, kind);
    lua_setmetatable(L, 1);
    return 1;
}
int MarkObject(lua_State* L) { return Mark(L, &kObjectMeta, "object"); }
int MarkArray(lua_State* L) { return Mark(L, &kArrayMeta, "array"); }

int IsKind(lua_State* L, const char* kind) {
    bool is = false;
    if (lua_type(L, 1) == LUA_TTABLE && luaL_getmetafield(L, 1, "__jsontype") == LUA_TSTRING) {
        is = std::strcmp(lua_tostring(L, -1), kind) == 0;
    }
    lua_pushboolean(L, is);
    return 1;
}
int IsObject(lua_State* L) { return IsKind(L, "object"); }
int IsArray(lua_State* L) { return IsKind(L, "array"); }

}  // namespace

int LuaOpenRapidJson(lua_State* L) {
    static const luaL_Reg kFuncs[] = {{"decode", &Decode},   {"encode", &Encode},     {"object", &MarkObject},
                                      {"array", &MarkArray}, {"isobject", &IsObject}, {"isarray", &IsArray},
                                      {nullptr, nullptr}};
    luaL_newlib(L, kFuncs);
    lua_pushlightuserdata(L, const_cast<char*>(&kNull));
    lua_setfield(L, -2, "null");
    return 1;
}

}  // namespace platform
