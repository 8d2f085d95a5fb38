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

void RaiseReadError()
{
    try {
        throw;
    } catch (const ByteIndexError& e) {
        RaiseCodecError("IndexOutOfRangeException", e.what());
    } catch (const std::out_of_range& e) {
        RaiseCodecError("ArgumentOutOfRangeException", e.what());
    } catch (const std::invalid_argument& e) {
        RaiseCodecError("ArgumentException", e.what());
    } catch (const std::overflow_error& e) {
        RaiseCodecError("OverflowException", e.what());
    }
}

sr::String* ReadTextField(ByteSpan b, int32_t& pos, int32_t width)
{
    std::u16string text = MessageDecoder::ReadFixedText(b, width, pos);
    return sr::NewStringUtf16(text.data(), text.size());
}

std::u16string_view CutAtNul(std::u16string_view text)
{
    size_t nul = text.find(u'\0');
    return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

} // namespace game::net
