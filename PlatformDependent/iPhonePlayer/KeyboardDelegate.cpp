#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"

#include <memory>

namespace
{
std::unique_ptr<KeyboardDelegate> g_Keyboard;

// A character limit above 0 cuts the text to that many UTF-8 code points.
std::string Limit(const std::string& text, int limit)
{
    if (limit <= 0)
        return text;
    size_t points = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && points++ == size_t(limit))
            return text.substr(0, i);
    return text;
}
} // namespace

KeyboardDelegate* KeyboardDelegate::Instance() { return g_Keyboard.get(); }

KeyboardDelegate& KeyboardDelegate::Create()
{
    if (!g_Keyboard)
        g_Keyboard = std::make_unique<KeyboardDelegate>();
    return *g_Keyboard;
}

void KeyboardDelegate::Destroy() { g_Keyboard.reset(); }

void KeyboardDelegate::Show(const KeyboardShowParam& param)
{
    m_Param = param;
    m_Text = Limit(param.text, param.characterLimit);
    m_OpenedText = m_Text;
    m_SelectionStart = int(m_Text.size());
    m_SelectionLength = 0;
    m_Active = true;
    SetStatus(kEditing);
}

void KeyboardDelegate::Activate() { m_Active = true; }

void KeyboardDelegate::Hide() { LoseFocus(); m_Active = false; }

void KeyboardDelegate::Done()
{
    if (m_Status == kEditing)
    {
        m_Active = false;
        SetStatus(kDone);
    }
}

void KeyboardDelegate::Cancel()
{
    m_Text = m_OpenedText;
    m_Active = false;
    SetStatus(kCanceled);
}

void KeyboardDelegate::LoseFocus()
{
    if (m_Status == kEditing && m_Active)
    {
        m_Active = false;
        SetStatus(kLostFocus);
    }
}

void KeyboardDelegate::SetText(const std::string& text)
{
    m_Text = Limit(text, m_Param.characterLimit);
    if (m_SelectionStart > int(m_Text.size()))
        m_SelectionStart = int(m_Text.size());
    m_SelectionLength = 0;
}

void KeyboardDelegate::SetCharacterLimit(int limit)
{
    m_Param.characterLimit = limit;
    m_Text = Limit(m_Text, limit);
}

void KeyboardDelegate::GetSelection(int* start, int* length) const
{
    *start = m_SelectionStart;
    *length = m_SelectionLength;
}

void KeyboardDelegate::SetSelection(int start, int length)
{
    const int size = int(m_Text.size());
    start = start < 0 ? 0 : (start > size ? size : start);
    length = length < 0 ? 0 : (start + length > size ? size - start : length);
    m_SelectionStart = start;
    m_SelectionLength = length;
}

void KeyboardDelegate::SetHideInput(bool hide) { m_HideInput = hide; }

void KeyboardDelegate::SetStatus(Status status)
{
    m_Status = status;
    if (onStatusChanged)
        onStatusChanged(status);
}
