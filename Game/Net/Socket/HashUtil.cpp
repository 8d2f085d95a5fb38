#include "Game/Net/Socket/HashUtil.h"

#include <mbedtls/md5.h>
#include <stdexcept>

#include "Platform/Text/Utf.h"

namespace game::net {

namespace {
std::string Md5HexOf(const uint8_t* data, size_t size)
{
    unsigned char digest[16];
    mbedtls_md5_ret(data, size, digest);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (unsigned char b : digest) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 15]);
    }
    return hex;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument(std::string("not a hexadecimal digit: ") + c);
}
} // namespace

std::string HashUtil::Md5Hex(std::u16string_view text)
{
    Bytes bytes = BytesUtil::GetBytes(text);
    return Md5HexOf(bytes.data(), bytes.size());
}

std::string HashUtil::Md5HexOfBytes(const Bytes& bytes)
{
    return Md5HexOf(bytes.data(), bytes.size());
}

std::string HashUtil::Md5HexUtf8(std::u16string_view text)
{
    std::string utf8 = platform::Utf16ToUtf8(text);
    size_t skip = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    return Md5HexOf(reinterpret_cast<const uint8_t*>(utf8.data()) + skip, utf8.size() - skip);
}

Bytes HashUtil::HexToBytes(std::string_view text)
{
    Bytes out(text.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t(HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1]));
    return out;
}

} // namespace game::net
