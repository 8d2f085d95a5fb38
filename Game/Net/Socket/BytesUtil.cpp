#include "Game/Net/Socket/BytesUtil.h"

#include <arpa/inet.h>
#include <array>
#include <cstring>
#include <ctime>
#include <mbedtls/cipher.h>
#include <zlib.h>

#include "Game/Core/DataUtil.h"

namespace game::net {

namespace {
const GameTextEncoding& Resolve(const GameTextEncoding* given)
{
    return given ? *given : BytesUtil::get_TextEncoding();
}

std::array<uint8_t, 4> FirstFourAddressBytes(const std::string& address)
{
    uint8_t raw[16];
    if (::inet_pton(AF_INET, address.c_str(), raw) != 1 && ::inet_pton(AF_INET6, address.c_str(), raw) != 1)
        throw std::invalid_argument("not an IP address: " + address);
    return {raw[0], raw[1], raw[2], raw[3]};
}

Bytes RunCipher(const Bytes& key, const Bytes& iv, const Bytes& data, mbedtls_operation_t op)
{
    mbedtls_cipher_type_t type;
    switch (key.size()) {
    case 16: type = MBEDTLS_CIPHER_AES_128_CBC; break;
    case 24: type = MBEDTLS_CIPHER_AES_192_CBC; break;
    case 32: type = MBEDTLS_CIPHER_AES_256_CBC; break;
    default: throw CryptoError("AES key must be 16, 24 or 32 bytes");
    }
    if (iv.size() != 16)
        throw CryptoError("AES initialisation vector must be 16 bytes");
    mbedtls_cipher_context_t ctx;
    mbedtls_cipher_init(&ctx);
    Bytes out(data.size() + 16);
    size_t produced = 0;
    int rc = mbedtls_cipher_setup(&ctx, mbedtls_cipher_info_from_type(type));
    if (rc == 0)
        rc = mbedtls_cipher_setkey(&ctx, key.data(), int(key.size() * 8), op);
    if (rc == 0)
        rc = mbedtls_cipher_set_padding_mode(&ctx, MBEDTLS_PADDING_PKCS7);
    if (rc == 0)
        rc = mbedtls_cipher_crypt(&ctx, iv.data(), iv.size(), data.data(), data.size(), out.data(), &produced);
    mbedtls_cipher_free(&ctx);
    if (rc != 0)
        throw CryptoError(op == MBEDTLS_DECRYPT ? "AES decryption failed (bad data or padding)" : "AES encryption failed");
    out.resize(produced);
    return out;
}
} // namespace

std::u16string BytesUtil::GetString(const uint8_t* data, size_t size, const GameTextEncoding* encoding)
{
    std::u16string text = Resolve(encoding).Decode(data, size);
    size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
    return text;
}

std::u16string BytesUtil::GetString(const Bytes& bytes, const GameTextEncoding* encoding)
{
    return GetString(bytes.data(), bytes.size(), encoding);
}

Bytes BytesUtil::GetBytes(std::u16string_view text, const GameTextEncoding* encoding)
{
    Bytes out;
    Resolve(encoding).Encode(text, out);
    return out;
}

Bytes BytesUtil::Compress(const Bytes& data)
{
    return ZlibUtil::Compress(data);
}

Bytes BytesUtil::Uncompress(const Bytes& zlib, int32_t rawLength)
{
    if (rawLength < 0)
        throw std::overflow_error("negative raw length");
    Bytes out(size_t(rawLength), 0);
    uLongf produced = uLongf(out.size());
    // A damaged stream is not reported: the bytes it did not produce stay zero.
    ::uncompress(out.data(), &produced, zlib.data(), uLong(zlib.size()));
    return out;
}

uint32_t BytesUtil::IpToNumber(const std::string& address)
{
    auto b = FirstFourAddressBytes(address);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

uint32_t BytesUtil::IpToNumberLE(const std::string& address)
{
    auto b = FirstFourAddressBytes(address);
    return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}

uint32_t BytesUtil::UnixSeconds()
{
    return uint32_t(std::time(nullptr));
}

Bytes BytesUtil::Encrypt(const Bytes& key, const Bytes& iv, const Bytes& data)
{
    return RunCipher(key, iv, data, MBEDTLS_ENCRYPT);
}

Bytes BytesUtil::Decrypt(const Bytes& key, const Bytes& iv, const Bytes& data)
{
    return RunCipher(key, iv, data, MBEDTLS_DECRYPT);
}

} // namespace game::net
