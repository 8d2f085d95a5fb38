#include "Game/Net/Codec/GameTextEncoding.h"

namespace game::net {

GameTextEncoding::GameTextEncoding() : m_CharToCode(65536, 0), m_CodeToChar(65536, 0)
{
    for (uint16_t c = 1; c < 0x80; ++c) {
        m_CharToCode[c] = c;
        m_CodeToChar[c] = c;
    }
}

std::shared_ptr<const GameTextEncoding> GameTextEncoding::FromPairs(const std::vector<std::pair<uint16_t, char16_t>>& pairs)
{
    std::shared_ptr<GameTextEncoding> enc(new GameTextEncoding());
    for (const auto& [code, ch] : pairs) {
        if (code == 0 || ch == 0 || ch == kLeadMark)
            continue;
        if (code > 0xFF)
            enc->m_CodeToChar[code >> 8] = kLeadMark;
        enc->m_CodeToChar[code] = ch;
        // ASCII always writes as itself; otherwise the first code listed for a
        // character is the one it is written as.
        if (enc->m_CharToCode[ch] == 0)
            enc->m_CharToCode[ch] = code;
    }
    return enc;
}

const GameTextEncoding& GameTextEncoding::Instance()
{
    static const std::shared_ptr<const GameTextEncoding> shipped = FromPairs(ShippedGameTextPairs());
    return *shipped;
}

namespace {
std::shared_ptr<const GameTextEncoding>& Replacement()
{
    static std::shared_ptr<const GameTextEncoding> replacement;
    return replacement;
}
} // namespace

const GameTextEncoding& GameTextEncoding::Current()
{
    const auto& r = Replacement();
    return r ? *r : Instance();
}

void GameTextEncoding::SetCurrent(std::shared_ptr<const GameTextEncoding> encoding)
{
    Replacement() = std::move(encoding);
}

void GameTextEncoding::Encode(std::u16string_view text, std::vector<uint8_t>& out) const
{
    for (char16_t c : text) {
        uint16_t code = m_CharToCode[c];
        if (code == 0 && c != 0) {
            out.push_back(0x3F);
        } else if (code > 0xFF) {
            out.push_back(uint8_t(code >> 8));
            out.push_back(uint8_t(code & 0xFF));
        } else {
            out.push_back(uint8_t(code));
        }
    }
}

size_t GameTextEncoding::ByteCount(std::u16string_view text) const
{
    size_t n = 0;
    for (char16_t c : text)
        n += m_CharToCode[c] > 0xFF ? 2 : 1;
    return n;
}

void GameTextEncoding::DecodeInto(const uint8_t* data, size_t size, uint8_t& pending, bool keepLead,
                                  std::u16string* out, size_t* count) const
{
    size_t i = 0;
    while (i < size) {
        uint32_t code = uint32_t(pending) * 256u + data[i];
        pending = 0;
        uint16_t v = m_CodeToChar[code];
        ++i;
        if (v == kLeadMark) {
            uint8_t lead = uint8_t(code);
            if (i < size) {
                code = uint32_t(lead) * 256u + data[i];
                v = m_CodeToChar[code];
                ++i;
            } else if (keepLead) {
                pending = lead;
                break;
            } else {
                v = 0;
            }
        }
        char16_t ch = (v == 0 && code != 0) ? u'?' : char16_t(v);
        if (out)
            out->push_back(ch);
        if (count)
            ++*count;
    }
}

std::u16string GameTextEncoding::Decode(const uint8_t* data, size_t size) const
{
    std::u16string out;
    out.reserve(size);
    uint8_t pending = 0;
    DecodeInto(data, size, pending, false, &out, nullptr);
    return out;
}

size_t GameTextEncoding::CharCount(const uint8_t* data, size_t size) const
{
    size_t n = 0;
    uint8_t pending = 0;
    DecodeInto(data, size, pending, false, nullptr, &n);
    return n;
}

std::u16string GameTextDecoder::Decode(const uint8_t* data, size_t size)
{
    std::u16string out;
    m_Encoding->DecodeInto(data, size, m_Pending, true, &out, nullptr);
    return out;
}

} // namespace game::net
