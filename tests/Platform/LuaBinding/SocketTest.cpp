#include "Platform/LuaBinding/LuaBinding.h"

#include <gtest/gtest.h>

#include <string>

using platform::LuaEnvironment;

namespace {

std::string Eval(LuaEnvironment& env, const std::string& chunk) {
    auto r = env.DoString(chunk, "socket_test");
    return r.empty() ? "" : r[0].AsString();
}

// A loopback TCP echo inside one state: every call is bounded by a timeout,
// and the exchange is a fixed number of steps.
TEST(LuaSocketModule, TcpEchoOverLoopback) {
    LuaEnvironment env;
    const char* chunk = R"(
        local socket = require('socket')
        local server = assert(socket.bind('127.0.0.1', 0))
        server:settimeout(2)
        local _, port = server:getsockname()
        local client = assert(socket.tcp())
        client:settimeout(2)
        assert(client:connect('127.0.0.1', port))
        local peer = assert(server:accept())
        peer:settimeout(2)
        local out = {}
        for i = 1, 3 do
            assert(client:send('line ' .. i .. '\n'))
            local line = assert(peer:receive('*l'))
            assert(peer:send(line:upper() .. '\n'))
            out[#out + 1] = assert(client:receive('*l'))
        end
        local readable = socket.select({client}, nil, 0)
        client:close() peer:close() server:close()
        return table.concat(out, ',') .. '|' .. #readable
    )";
    EXPECT_EQ(Eval(env, chunk), "LINE 1,LINE 2,LINE 3|0");
}

TEST(LuaSocketModule, UdpDnsMimeAndErrorsInsideTheModule) {
    LuaEnvironment env;
    const char* udp = R"(
        local socket = require('socket')
        local a = assert(socket.udp()) local b = assert(socket.udp())
        a:settimeout(2) b:settimeout(2)
        assert(a:setsockname('127.0.0.1', 0)) assert(b:setsockname('127.0.0.1', 0))
        local _, pb = b:getsockname()
        assert(a:sendto('ping', '127.0.0.1', pb))
        local data = b:receivefrom()
        a:close() b:close()
        return data
    )";
    EXPECT_EQ(Eval(env, udp), "ping");
    // The resolver functions are reached without asking the machine's host
    // names: a numeric address is parsed, not looked up.
    EXPECT_EQ(Eval(env, "local r = assert(require('socket').dns.getaddrinfo('127.0.0.1'))\n"
                        "return r[1].family .. ' ' .. r[1].addr"),
              "inet 127.0.0.1");
    EXPECT_EQ(Eval(env, "return type(require('socket').dns.gethostname())"), "string");
    EXPECT_EQ(Eval(env, "return (require('mime').b64('hi'))"), "aGk=");
    EXPECT_EQ(Eval(env, "return require('socket.core') == require('socket') and 'same' or 'core'"), "same");
    // An argument error raised inside the socket C code unwinds as a Lua
    // error and leaves the state usable.
    std::string err = Eval(env, "local s = require('socket').tcp()\n"
                                "local ok, e = pcall(s.settimeout, s, 'x') s:close() return e");
    EXPECT_NE(err.find("bad argument"), std::string::npos) << err;
    std::string bad = Eval(env, "local ok, e = pcall(require('socket').tcp().connect) return e");
    EXPECT_NE(bad.find("bad argument"), std::string::npos) << bad;
    EXPECT_EQ(Eval(env, "return 'alive'"), "alive");
}

}  // namespace
