// Fuzz entry for reading the server's answers. Byte 0 picks the kind, the
// rest is the body: 0, a plain answer; 1, a sealed answer as received (a JSON
// string of Base64); any other value, a plaintext the harness seals with the
// configured body cipher first, so that mutations reach the reading of the
// decrypted text. Any body reads or is refused, never crashes; an answer
// read is the JSON value of the whole text, nothing ignored.
#include "Platform/Security/AESCrypt.h"
#include "SDK/Velora/Core/VLNetwork.h"
#include "SDK/Velora/Core/VLNetworkHelper.h"
#include "SDK/Velora/Core/VLSettings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
const char kKey[] = "0123456789abcdef0123456789ABCDEF";
const char kIVHex[] = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

[[noreturn]] void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "sdk_answer: %s: %s\n", what, text.c_str());
    std::abort();
}
} // namespace

int SdkAnswerFuzzOneInput(const uint8_t* data, size_t size)
{
    static const bool configured = [] {
        VLSettings settings = VLSettings::current();
        settings.bodyKey = kKey;
        settings.bodyIVHex = kIVHex;
        VLSettings::set(settings);
        return true;
    }();
    (void)configured;
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string body = rest;
    const bool sealed = data[0] != 0;
    if (data[0] > 1)
    {
        auto iv = platform::AESCrypt::HexDecode(kIVHex);
        auto cipher = platform::AESCrypt::EncryptCBC(rest, kKey, *iv);
        if (!cipher)
            return 0;
        body = "\"" + platform::AESCrypt::Base64Encode(*cipher) + "\"";
    }
    platform::NSErrorPtr error;
    platform::Value answer = VLNetwork::readAnswer(body, sealed, &error);
    if (error || answer.is_null())
        return 0;
    // What was read is the whole text's value: the same text read strictly
    // by the JSON reader itself gives the same value.
    const std::string& text = data[0] > 1 ? rest : body;
    if (data[0] != 1)
    {
        platform::Value strict = platform::Value::parse(text, nullptr, false);
        if (strict.is_discarded() || strict != answer || text.find('\0') != std::string::npos)
            Fail("an answer was read from part of the body", text);
    }
    VLNetworkHelper::maskedForLog(answer);
    return 0;
}
