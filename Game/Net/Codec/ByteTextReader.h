#pragma once
// Reads a fixed-width text field in the game's text encoding out of a byte
// array (map-grid files and received message fields): `length` bytes are
// decoded, the position moves past them, and the text ends at the first NUL.
#include <cstddef>
#include <cstdint>
#include <string>

namespace game::net {

class ByteTextReader {
public:
    // Raises the script index error when fewer than `length` bytes remain at
    // `position` (or the position lies outside the data); the position then
    // stays where it was.
    static std::u16string ReadText(const uint8_t* data, size_t size, int32_t length, int32_t& position);
};

} // namespace game::net
