#pragma once
// Stand-in of the general pasteboard: one text item or none, shared by the
// process, safe from any thread. Nothing reaches the host's clipboard.
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class UIPasteboard {
public:
    static UIPasteboard& generalPasteboard();

    // The text on the pasteboard, or null when it holds none.
    std::optional<std::string> string() const;
    // Null clears the pasteboard.
    void setString(std::optional<std::string> text);
    // Goes up at every change.
    long changeCount() const;

private:
    mutable std::mutex m_Mutex;
    std::optional<std::string> m_Text;
    long m_ChangeCount = 0;
};

} // namespace platform
