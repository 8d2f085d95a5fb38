#include "Game/Net/Codec/ByteTextReader.h"

#include "Game/Net/Codec/GameTextEncoding.h"
#include "Game/Net/Codec/WireCodec.h"

namespace game::net {

std::u16string ByteTextReader::ReadText(const uint8_t* data, size_t size, int32_t length, int32_t& position)
{
    if (length < 0 || position < 0 || size_t(position) > size || size - size_t(position) < size_t(length))
        RaiseCodecError("IndexOutOfRangeException", "text field reaches past the end of the data");
    return MessageDecoder::ReadFixedText(ByteSpan(data, size), length, position);
}

} // namespace game::net
