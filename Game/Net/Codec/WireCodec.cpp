#include "Game/Net/Codec/WireCodec.h"

#include "Game/Net/Codec/GameTextEncoding.h"

namespace game::net {

void RaiseCodecError(const char* exceptionName, const std::string& message)
{
    sr::Raise(sr::NewException(sr::GetCorlib(), "System", exceptionName, message.c_str()));
}

sr::String* EmptyText()
{
    return sr::NewStringUtf16(u"", 0);
}

void WireWriter::PutText(const sr::String* text, int32_t width)
{
    size_t start = m_Out.size();
    if (text != nullptr)
        GameTextEncoding::Current().Encode(sr::StringView(text), m_Out);
    size_t used = m_Out.size() - start;
    if (used > size_t(width)) {
        m_Out.resize(start);
        RaiseCodecError("ArgumentException", "text of " + std::to_string(used) + " bytes does not fit its " +
                                                 std::to_string(width) + "-byte field");
    }
    m_Out.resize(start + size_t(width), 0);
}

sr::String* WireReader::GetText(int32_t width)
{
    Need(size_t(width));
    std::u16string text = GameTextEncoding::Current().Decode(m_Data + m_Pos, size_t(width));
    m_Pos += width;
    std::u16string_view cut = CutAtNul(text);
    return sr::NewStringUtf16(cut.data(), cut.size());
}

int32_t WireReader::GetCount(size_t minElementSize)
{
    int32_t count = Get<int32_t>();
    if (count < 0)
        RaiseCodecError("ArgumentException", "negative list count " + std::to_string(count));
    if (minElementSize > 0 && size_t(count) > Remaining() / minElementSize)
        RaiseCodecError("ArgumentException", "list count " + std::to_string(count) + " exceeds the " +
                                                 std::to_string(Remaining()) + " bytes that remain");
    return count;
}

std::u16string_view CutAtNul(std::u16string_view text)
{
    size_t nul = text.find(u'\0');
    return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

} // namespace game::net
