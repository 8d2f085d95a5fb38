#include "Platform/LuaBinding/LuaBinding.h"

#include <gtest/gtest.h>

#include <string>

using platform::LuaEnvironment;
using platform::LuaException;

namespace {

std::string Eval(LuaEnvironment& env, const std::string& chunk) {
    auto r = env.DoString("local json = require('rapidjson')\n" + chunk);
    return r.empty() ? "" : r[0].AsString();
}

TEST(RapidJsonModule, DecodeAndEncode) {
    LuaEnvironment env;
    env.AddBuildin("rapidjson", &platform::LuaOpenRapidJson);
    struct Case {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return json.encode(json.decode('{\"a\":[1,2.5,\"x\",true,null],\"b\":{}}'), {sort_keys = true})",
         "{\"a\":[1,2.5,\"x\",true,null],\"b\":{}}"},
        {"return json.encode(json.decode('[]'))", "[]"},
        {"local t = json.decode('{\"n\":null}') return tostring(t.n == json.null)", "true"},
        {"return math.type(json.decode('[9007199254740993]')[1]) .. json.decode('[9007199254740993]')[1]",
         "integer9007199254740993"},
        {"return math.type(json.decode('[18446744073709551615]')[1])", "float"},
        {"return json.encode({1, 2, 3})", "[1,2,3]"},
        {"return json.encode({})", "{}"},
        {"return json.encode({}, {empty_table_as_array = true})", "[]"},
        {"return json.encode(json.array())", "[]"},
        {"return json.encode(json.object({}))", "{}"},
        {"return json.encode({[1] = 'a', [3] = 'c'}, {sort_keys = true})", "{\"1\":\"a\",\"3\":\"c\"}"},
        {"return json.encode({b = 1, a = {x = 'y'}}, {sort_keys = true})", "{\"a\":{\"x\":\"y\"},\"b\":1}"},
        {"return json.encode('quote\" and \\n')", "\"quote\\\" and \\n\""},
        {"return json.encode(math.maxinteger)", "9223372036854775807"},
        {"return json.encode({a = 1}, {pretty = true})", "{\n    \"a\": 1\n}"},
        {"return tostring(json.isarray(json.decode('[1]'))) .. tostring(json.isobject(json.decode('{}')))",
         "truetrue"},
        {"local d = json.decode('{\"s\":\"\\\\u00e9\"}') return d.s", "\xc3\xa9"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(env, c.chunk), c.expected) << c.chunk;
}

TEST(RapidJsonModule, BadInputGivesClearErrors) {
    LuaEnvironment env;
    env.AddBuildin("rapidjson", &platform::LuaOpenRapidJson);
    struct Case {
        const char* chunk;
        const char* expected;
    };
    // Bad JSON text: nil and a message (the module's contract); bad values
    // to encode and bad arguments: Lua errors.
    const Case cases[] = {
        {"local v, err = json.decode('{\"a\":') return tostring(v) .. '|' .. err", "nil|JSON parse error: "},
        {"local v, err = json.decode('') return err", "JSON parse error: The document is empty. (at offset 0)"},
        {"local v, err = json.decode('[1] x') return err", "JSON parse error: The document root must not be followed"},
        {"local v, err = json.decode(string.rep('[', 100000)) return err", "nesting deeper than 1000 levels"},
        {"local ok, err = pcall(json.decode, {}) return err", "(string expected, got table)"},
        {"local ok, err = pcall(json.encode, {f = print}) return err", "cannot encode a function value"},
        {"local ok, err = pcall(json.encode, 0/0) return err", "cannot encode NaN or infinity"},
        {"local t = {} t.self = t local ok, err = pcall(json.encode, t) return err", "nesting deeper than 1000"},
        {"local ok, err = pcall(json.encode, {[true] = 1}) return err", "object keys must be strings or integers"},
        // Past the range of a double: an error, never infinity.
        {"local v, err = json.decode('[172e308]') return tostring(v) .. '|' .. err",
         "nil|JSON parse error: Number too big to be stored in double."},
        {"local v, err = json.decode('[1e309]') return err", "Number too big to be stored in double."},
        // A NUL byte does not end the text early.
        {"local v, err = json.decode('33\\0[') return tostring(v) .. '|' .. err",
         "nil|JSON parse error: a NUL character is not allowed (at offset 2)"},
    };
    for (const Case& c : cases) {
        std::string got = Eval(env, c.chunk);
        EXPECT_NE(got.find(c.expected), std::string::npos) << c.chunk << " -> " << got;
    }
}

TEST(RapidJsonModule, NumbersReadBackExactly) {
    LuaEnvironment env;
    env.AddBuildin("rapidjson", &platform::LuaOpenRapidJson);
    // Lua's own reading of a numeral (strtod) is correctly rounded; decoding
    // must give the same double, and decode(encode(x)) must be x.
    const char* numerals[] = {"90.71992547233720368547758080", "0.1", "2.2250738585072011e-308", "5e-324",
                              "1.7976931348623157e308", "9007199254740993.0", "-0.0", "123456789012345678901234567890",
                              "1e-400"};
    for (const char* numeral : numerals) {
        std::string chunk = std::string("local x = tonumber('") + numeral +
                            "') local d = json.decode('[" + numeral + "]')[1] "
                            "return tostring(d == x and 1/d == 1/x) .. tostring(json.decode(json.encode({x}))[1] == x)";
        EXPECT_EQ(Eval(env, chunk), "truetrue") << numeral;
    }
}

}  // namespace
