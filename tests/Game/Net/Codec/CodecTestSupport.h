#pragma once
// Shared helpers of the message codec tests: a started script runtime, bytes
// of an object, and catching the script errors the codec raises.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Net/Codec/CodecRegistry.h"
#include "Game/Net/Codec/GameMessages.h"
#include "Game/Net/Codec/MessageFactory.h"

namespace codectest {

namespace sr = scriptruntime;

class CodecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sr::Initialize();
        sr::CreateRootDomain("codec");
        // The registry's table, filled once as the connection's start-up does.
        if (game::net::CodecRegistry::Instance().Rows().empty())
            game::net::CodecRegistry::Instance().Init();
    }
    void TearDown() override
    {
        game::net::SetServerConnectionSend(nullptr);
        game::net::MessageFactory::ClearPools();
        sr::Shutdown();
    }
};

// The script exception class name the call raised, or "" when it returned.
inline std::string RaisedBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const sr::ManagedException& e) {
        return e.Get()->klass->name;
    }
    return "";
}

inline std::vector<uint8_t> Bytes(sr::Object* obj) { return game::net::MessageFactory::SerializeBytes(obj); }

inline sr::String* Text(std::u16string_view s) { return sr::NewStringUtf16(s.data(), s.size()); }

template <class T>
T* New() { return game::net::NewRecord<T>(); }

} // namespace codectest
