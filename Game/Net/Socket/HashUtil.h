#pragma once
// MD5 digests as lower-case hexadecimal text and the reverse hex conversion,
// used by the login requests and the scripts.
#include <string>
#include <string_view>

#include "Game/Net/Socket/BytesUtil.h"

namespace game::net {

class HashUtil {
public:
    // MD5 of the text's bytes in the current game text encoding.
    static std::string Md5Hex(std::u16string_view text);
    static std::string Md5HexOfBytes(const Bytes& bytes);
    // MD5 of the text's UTF-8 bytes, a leading byte-order mark removed.
    static std::string Md5HexUtf8(std::u16string_view text);
    // Two hex digits per byte (either case); a trailing odd character is
    // ignored, any other non-hex character is std::invalid_argument.
    static Bytes HexToBytes(std::string_view text);
};

} // namespace game::net
