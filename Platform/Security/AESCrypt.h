#pragma once
// The AES, hex and Base64 helper of the platform layer, over mbed TLS:
// AES-CBC with PKCS#7 padding (128/192/256-bit keys) and RFC 4648 Base64.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class AESCrypt {
public:
    // Key of 16, 24 or 32 bytes and an IV of 16 bytes; null on a wrong length.
    static std::optional<std::string> EncryptCBC(std::string_view plain, std::string_view key, std::string_view iv);
    // Null on a wrong key or IV length, a ciphertext that is no whole number
    // of blocks, or bad padding.
    static std::optional<std::string> DecryptCBC(std::string_view cipher, std::string_view key, std::string_view iv);

    // Standard alphabet, "=" padding, no line breaks.
    static std::string Base64Encode(std::string_view bytes);
    // Characters outside the alphabet (line breaks, spaces, anything else)
    // are skipped; null when what remains is not valid Base64.
    static std::optional<std::string> Base64Decode(std::string_view text);

    static std::string HexEncode(std::string_view bytes, bool upper = false);
    // Null on an odd length or a character that is no hexadecimal digit.
    static std::optional<std::string> HexDecode(std::string_view hex);

    // Bytes from the system's random source.
    static std::string RandomBytes(std::size_t count);
};

} // namespace platform
