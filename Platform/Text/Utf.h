#pragma once
// UTF-16 to UTF-8 for the platform stand-ins. Only a high surrogate followed
// by a low one forms a pair; any unpaired surrogate becomes U+FFFD and the
// unit after it is kept.
#include <string>
#include <string_view>

namespace platform
{
std::string Utf16ToUtf8(std::u16string_view text);
}
