#pragma once
// The game's one text encoding: a table-driven double-byte character set. Two
// tables of 65,536 entries drive it: character (UTF-16 code unit) to code, and
// code (a single byte b, or lead * 256 + trail) to character, where 0xFFFE at a
// single byte's index marks that byte as a lead byte and 0 means "no
// character". Characters without a code are written as '?', byte pairs
// without a character read as '?'.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game::net {

class GameTextDecoder;

class GameTextEncoding {
public:
    static constexpr uint16_t kLeadMark = 0xFFFE;

    // Builds both tables from (code, character) pairs; ASCII maps to itself
    // unless a pair says otherwise. A code above 0xFF marks its high byte as a
    // lead byte.
    static std::shared_ptr<const GameTextEncoding> FromPairs(const std::vector<std::pair<uint16_t, char16_t>>& pairs);
    // The encoding the program ships with (built on first use).
    static const GameTextEncoding& Instance();
    // The encoding every message text goes through: the shipped one unless
    // replaced. Replacing it affects every later encode and decode (main
    // thread only); null restores the shipped one.
    static const GameTextEncoding& Current();
    static void SetCurrent(std::shared_ptr<const GameTextEncoding> encoding);

    // Text to bytes, appended to `out`.
    void Encode(std::u16string_view text, std::vector<uint8_t>& out) const;
    size_t ByteCount(std::u16string_view text) const;
    // Bytes to text. Without a decoder a lead byte that ends the range has no
    // trail byte and reads as '?'.
    std::u16string Decode(const uint8_t* data, size_t size) const;
    size_t CharCount(const uint8_t* data, size_t size) const;

    uint16_t CodeOf(char16_t c) const { return m_CharToCode[c]; }
    char16_t CharOf(uint16_t code) const { return char16_t(m_CodeToChar[code]); }

private:
    friend class GameTextDecoder;
    GameTextEncoding();
    // Decodes [data, data+size) with `pending` as the held lead byte (0: none);
    // when `keepLead` is true a lead byte at the end is left in `pending`.
    void DecodeInto(const uint8_t* data, size_t size, uint8_t& pending, bool keepLead, std::u16string* out,
                    size_t* count) const;

    std::vector<uint16_t> m_CharToCode;
    std::vector<uint16_t> m_CodeToChar;
};

// Decoder object of the encoding: carries a lead byte split across calls.
class GameTextDecoder {
public:
    explicit GameTextDecoder(const GameTextEncoding& encoding = GameTextEncoding::Current()) : m_Encoding(&encoding) {}
    std::u16string Decode(const uint8_t* data, size_t size);
    bool HasPendingLead() const { return m_Pending != 0; }

private:
    const GameTextEncoding* m_Encoding;
    uint8_t m_Pending = 0;
};

// The (code, character) pairs of the shipped tables, generated at build time.
const std::vector<std::pair<uint16_t, char16_t>>& ShippedGameTextPairs();

} // namespace game::net
