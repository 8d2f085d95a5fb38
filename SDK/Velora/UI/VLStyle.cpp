#include "SDK/Velora/UI/VLStyle.h"

#include "Platform/UIKit/UIWindow.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"

#include <cctype>
#include <string>

using platform::UIColor;
using platform::UIFont;
using platform::UIFontWeight;
using platform::UIImage;

UIColor vl_themeColor() { return vl_colorWithHexString("#FAAF3B"); }
UIColor vl_themeBgColor() { return vl_colorWithHexString("#2a2a2a", 0.9); }
UIColor vl_themeDarkBgColor() { return UIColor::colorWithWhite(0, 0.9); }
UIColor vl_mediumDarkBgColor() { return UIColor::colorWithWhite(0, 0.6); }
UIColor vl_LightWhiteColor() { return UIColor::colorWithWhite(1, 0.9); }
UIColor vl_mediumWhiteColor() { return UIColor::colorWithWhite(1, 0.6); }
UIColor vl_seriousDarkTextColor() { return vl_colorWithHexString("#333333"); }
UIColor vl_mediumDarkTextColor() { return vl_colorWithHexString("#666666"); }
UIColor vl_lightDarkTextColor() { return vl_colorWithHexString("#999999"); }
UIColor vl_themeGreenColor() { return vl_colorWithHexString("#59B54B"); }
UIColor vl_goldColor() { return vl_colorWithHexString("#FED89D"); }
UIColor vl_darkGoldColor() { return vl_colorWithHexString("#c1a26c"); }
UIColor vl_couponPurpleColor() { return vl_colorWithHexString("#C438AA"); }
UIColor vl_couponOrangeColor() { return vl_colorWithHexString("#FD8400"); }
UIColor vl_couponRedColor() { return vl_colorWithHexString("#F60000"); }
UIColor vl_blackBarBgColor() { return vl_colorWithHexString("#323232"); }

namespace {
// Reads the hexadecimal digits a pair begins with (stops at the first other
// character); 0 when it begins with none.
unsigned ScanHex(std::string_view pair)
{
    unsigned v = 0;
    for (char c : pair) {
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0)
            break;
        v = v * 16 + static_cast<unsigned>(d);
    }
    return v;
}
} // namespace

UIColor vl_colorWithHexString(std::string_view text, double alpha)
{
    std::size_t b = 0, e = text.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (b < e && space(text[b]))
        ++b;
    while (e > b && space(text[e - 1]))
        --e;
    std::string s(text.substr(b, e - b));
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (s.size() < 6)
        return UIColor::clearColor();
    if (s.rfind("0X", 0) == 0)
        s.erase(0, 2);
    if (s.rfind("#", 0) == 0)
        s.erase(0, 1);
    if (s.size() != 6)
        return UIColor::clearColor();
    float r = static_cast<float>(ScanHex(std::string_view(s).substr(0, 2))) / 255.0f;
    float g = static_cast<float>(ScanHex(std::string_view(s).substr(2, 2))) / 255.0f;
    float bl = static_cast<float>(ScanHex(std::string_view(s).substr(4, 2))) / 255.0f;
    return UIColor::colorWithRed(r, g, bl, alpha);
}

UIColor vl_colorWithColor(const UIColor& color, double alpha)
{
    double r, g, b, a;
    if (!color.getRed(&r, &g, &b, &a))
        return color;
    return UIColor::colorWithRed(r, g, b, alpha);
}

UIFont vl_lightFontOfSize(double size) { return UIFont::systemFontOfSize(VLScaledLength(size), UIFontWeight::Light); }
UIFont vl_regularFontOfSize(double size) { return UIFont::systemFontOfSize(VLScaledLength(size), UIFontWeight::Regular); }
UIFont vl_mediumFontOfSize(double size) { return UIFont::systemFontOfSize(VLScaledLength(size), UIFontWeight::Medium); }
UIFont vl_boldFontOfSize(double size) { return UIFont::systemFontOfSize(VLScaledLength(size), UIFontWeight::Bold); }
UIFont vl_heavyFontOfSize(double size) { return UIFont::systemFontOfSize(VLScaledLength(size), UIFontWeight::Heavy); }

platform::UIImagePtr vl_imageWithColor(const UIColor& color)
{
    return std::make_shared<UIImage>(platform::CGSize{1, 1}, 1.0, "color");
}

platform::UIImagePtr vl_imageResizeTo(const platform::UIImagePtr& image, platform::CGSize size)
{
    if (!image)
        return nullptr;
    return std::make_shared<UIImage>(size, platform::UIScreen::mainScreen().scale(), image->source());
}

platform::UIImagePtr vl_imageWithView(const platform::UIView& view, platform::CGSize size)
{
    return std::make_shared<UIImage>(size, platform::UIScreen::mainScreen().scale(), "view");
}

platform::UIImagePtr vl_imageRotation(const platform::UIImagePtr& image, int orientation)
{
    if (!image)
        return nullptr;
    platform::CGSize s = image->size();
    if (orientation == 2 || orientation == 3)
        s = {s.height, s.width};
    return std::make_shared<UIImage>(s, 1.0, image->source());
}
