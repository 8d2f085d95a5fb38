#pragma once
// Fonts and text measurement of the UI stand-in. Nothing is drawn; text is
// measured with a fixed model so layouts are deterministic: a character
// outside ASCII (CJK and the like) is one em wide, an ASCII character half an
// em, a line is 1.2 em high; text wraps at the width, breaking anywhere.
#include "Platform/UIKit/Geometry.h"

#include <string>
#include <string_view>

namespace platform {

enum class UIFontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

class UIFont {
public:
    UIFont() = default;
    static UIFont systemFontOfSize(double size, UIFontWeight weight = UIFontWeight::Regular)
    {
        UIFont f;
        f.m_Size = size;
        f.m_Weight = weight;
        return f;
    }
    static UIFont boldSystemFontOfSize(double size) { return systemFontOfSize(size, UIFontWeight::Bold); }

    double pointSize() const { return m_Size; }
    UIFontWeight weight() const { return m_Weight; }
    double lineHeight() const { return m_Size * 1.2; }
    bool operator==(const UIFont&) const = default;

private:
    double m_Size = 17.0;
    UIFontWeight m_Weight = UIFontWeight::Regular;
};

// The rectangle that `text` (UTF-8) needs in `font` within `size` (a line
// break starts a new line; text wraps at size.width). Origin (0, 0).
CGRect BoundingRectForText(std::string_view text, CGSize size, const UIFont& font);
// One-line size of the text.
CGSize SizeOfText(std::string_view text, const UIFont& font);

} // namespace platform
