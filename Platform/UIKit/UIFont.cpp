#include "Platform/UIKit/UIFont.h"

#include <vector>

namespace platform {

namespace {
// Width in ems of each character of a UTF-8 text; -1 marks a line break.
std::vector<double> CharWidths(std::string_view text)
{
    std::vector<double> out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (c == '\n')
            out.push_back(-1);
        else
            out.push_back(c < 0x80 ? 0.5 : 1.0);
        i += len;
    }
    return out;
}
} // namespace

CGRect BoundingRectForText(std::string_view text, CGSize size, const UIFont& font)
{
    if (text.empty())
        return {};
    double em = font.pointSize();
    double maxWidth = size.width > 0 ? size.width : 0;
    double lineW = 0, widest = 0;
    int lines = 1;
    for (double w : CharWidths(text)) {
        if (w < 0) {
            widest = std::max(widest, lineW);
            lineW = 0;
            ++lines;
            continue;
        }
        double cw = w * em;
        if (maxWidth > 0 && lineW > 0 && lineW + cw > maxWidth) {
            widest = std::max(widest, lineW);
            lineW = 0;
            ++lines;
        }
        lineW += cw;
    }
    widest = std::max(widest, lineW);
    double height = lines * font.lineHeight();
    if (size.height > 0)
        height = std::min(height, std::max(font.lineHeight(), std::floor(size.height / font.lineHeight()) * font.lineHeight()));
    return {{0, 0}, {widest, height}};
}

CGSize SizeOfText(std::string_view text, const UIFont& font)
{
    return BoundingRectForText(text, {0, 0}, font).size;
}

} // namespace platform
