#include "Platform/Pasteboard/UIPasteboard.h"

namespace platform {

UIPasteboard& UIPasteboard::generalPasteboard()
{
    static UIPasteboard board;
    return board;
}

std::optional<std::string> UIPasteboard::string() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Text;
}

void UIPasteboard::setString(std::optional<std::string> text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Text = std::move(text);
    ++m_ChangeCount;
}

long UIPasteboard::changeCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ChangeCount;
}

} // namespace platform
