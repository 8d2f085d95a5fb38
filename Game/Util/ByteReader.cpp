#include "Game/Util/ByteReader.h"

#include "Game/Net/Codec/GameTextEncoding.h"
#include "Game/Net/Codec/WireCodec.h"

namespace game {

const uint8_t* ByteReader::Need(size_t n)
{
    if (!m_Open)
        throw EndOfDataError("the byte reader has no data (closed or created without an array)");
    if (m_Size - m_Pos < n) {
        m_Pos = m_Size;
        throw EndOfDataError("unable to read beyond the end of the table data");
    }
    const uint8_t* p = m_Data + m_Pos;
    m_Pos += n;
    return p;
}

char16_t ByteReader::ReadChar()
{
    uint8_t b0 = ReadByte();
    if (b0 < 0x80)
        return char16_t(b0);
    int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : -1;
    if (extra < 0)
        return u'\uFFFD';
    uint32_t c = b0 & (extra == 1 ? 0x1F : 0x0F);
    for (int i = 0; i < extra; ++i) {
        if (m_Pos >= m_Size || (m_Data[m_Pos] & 0xC0) != 0x80)
            return u'\uFFFD';
        c = (c << 6) | (ReadByte() & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    if ((extra == 1 && c < 0x80) || (extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))))
        return u'\uFFFD';
    return char16_t(c);
}

std::u16string ByteReader::ReadText(int32_t width)
{
    if (width < 0)
        throw std::invalid_argument("a text width cannot be negative");
    const uint8_t* p = Need(size_t(width));
    std::u16string text = net::GameTextEncoding::Current().Decode(p, size_t(width));
    return std::u16string(net::CutAtNul(text));
}

} // namespace game
