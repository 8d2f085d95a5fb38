#include "Platform/Security/AESCrypt.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>
#include <vector>

namespace platform {

namespace {
bool ValidKey(std::string_view key) { return key.size() == 16 || key.size() == 24 || key.size() == 32; }
} // namespace

std::optional<std::string> AESCrypt::EncryptCBC(std::string_view plain, std::string_view key, std::string_view iv)
{
    if (!ValidKey(key) || iv.size() != 16)
        return std::nullopt;
    std::size_t pad = 16 - plain.size() % 16;
    std::string buf(plain);
    buf.append(pad, static_cast<char>(pad));
    std::string out(buf.size(), '\0');
    unsigned char ivBuf[16];
    std::copy(iv.begin(), iv.end(), ivBuf);
    mbedtls_aes_context ctx;
    mbedtls_aes_init(&ctx);
    int rc = mbedtls_aes_setkey_enc(&ctx, reinterpret_cast<const unsigned char*>(key.data()),
                                    static_cast<unsigned>(key.size() * 8));
    if (rc == 0)
        rc = mbedtls_aes_crypt_cbc(&ctx, MBEDTLS_AES_ENCRYPT, buf.size(), ivBuf,
                                   reinterpret_cast<const unsigned char*>(buf.data()),
                                   reinterpret_cast<unsigned char*>(out.data()));
    mbedtls_aes_free(&ctx);
    if (rc != 0)
        return std::nullopt;
    return out;
}

std::optional<std::string> AESCrypt::DecryptCBC(std::string_view cipher, std::string_view key, std::string_view iv)
{
    if (!ValidKey(key) || iv.size() != 16 || cipher.empty() || cipher.size() % 16 != 0)
        return std::nullopt;
    std::string out(cipher.size(), '\0');
    unsigned char ivBuf[16];
    std::copy(iv.begin(), iv.end(), ivBuf);
    mbedtls_aes_context ctx;
    mbedtls_aes_init(&ctx);
    int rc = mbedtls_aes_setkey_dec(&ctx, reinterpret_cast<const unsigned char*>(key.data()),
                                    static_cast<unsigned>(key.size() * 8));
    if (rc == 0)
        rc = mbedtls_aes_crypt_cbc(&ctx, MBEDTLS_AES_DECRYPT, cipher.size(), ivBuf,
                                   reinterpret_cast<const unsigned char*>(cipher.data()),
                                   reinterpret_cast<unsigned char*>(out.data()));
    mbedtls_aes_free(&ctx);
    if (rc != 0)
        return std::nullopt;
    unsigned char pad = static_cast<unsigned char>(out.back());
    if (pad == 0 || pad > 16)
        return std::nullopt;
    for (std::size_t i = out.size() - pad; i < out.size(); ++i)
        if (static_cast<unsigned char>(out[i]) != pad)
            return std::nullopt;
    out.resize(out.size() - pad);
    return out;
}

std::string AESCrypt::Base64Encode(std::string_view bytes)
{
    std::size_t needed = 0;
    mbedtls_base64_encode(nullptr, 0, &needed, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string out(needed, '\0');
    std::size_t written = 0;
    if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &written,
                              reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 0)
        return {};
    out.resize(written);
    return out;
}

std::optional<std::string> AESCrypt::Base64Decode(std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
            c == '=')
            clean.push_back(c);
    }
    std::size_t needed = 0;
    int rc = mbedtls_base64_decode(nullptr, 0, &needed, reinterpret_cast<const unsigned char*>(clean.data()),
                                   clean.size());
    if (rc == MBEDTLS_ERR_BASE64_INVALID_CHARACTER)
        return std::nullopt;
    std::string out(needed, '\0');
    std::size_t written = 0;
    if (mbedtls_base64_decode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &written,
                              reinterpret_cast<const unsigned char*>(clean.data()), clean.size()) != 0)
        return std::nullopt;
    out.resize(written);
    return out;
}

std::string AESCrypt::HexEncode(std::string_view bytes, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::optional<std::string> AESCrypt::HexDecode(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = val(hex[i]), lo = val(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

std::string AESCrypt::RandomBytes(std::size_t count)
{
    std::string out(count, '\0');
    std::size_t off = 0;
    while (off < count) {
        ssize_t n = ::getrandom(out.data() + off, count - off, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("system random source failed");
        }
        off += static_cast<std::size_t>(n);
    }
    return out;
}

} // namespace platform
