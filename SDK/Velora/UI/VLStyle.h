#pragma once
// The SDK's palette, scaled fonts and generated images (extensions of the
// colour, font and image classes).
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

#include <string_view>

platform::UIColor vl_themeColor();
platform::UIColor vl_themeBgColor();
platform::UIColor vl_themeDarkBgColor();
platform::UIColor vl_mediumDarkBgColor();
platform::UIColor vl_LightWhiteColor();
platform::UIColor vl_mediumWhiteColor();
platform::UIColor vl_seriousDarkTextColor();
platform::UIColor vl_mediumDarkTextColor();
platform::UIColor vl_lightDarkTextColor();
platform::UIColor vl_themeGreenColor();
platform::UIColor vl_goldColor();
platform::UIColor vl_darkGoldColor();
platform::UIColor vl_couponPurpleColor();
platform::UIColor vl_couponOrangeColor();
platform::UIColor vl_couponRedColor();
platform::UIColor vl_blackBarBgColor();
// RRGGBB, #RRGGBB, 0xRRGGBB or 0X#RRGGBB in any case, trimmed; the clear
// colour for anything else.
platform::UIColor vl_colorWithHexString(std::string_view text, double alpha = 1.0);
platform::UIColor vl_colorWithColor(const platform::UIColor& color, double alpha);

platform::UIFont vl_lightFontOfSize(double size);
platform::UIFont vl_regularFontOfSize(double size);
platform::UIFont vl_mediumFontOfSize(double size);
platform::UIFont vl_boldFontOfSize(double size);
platform::UIFont vl_heavyFontOfSize(double size);

platform::UIImagePtr vl_imageWithColor(const platform::UIColor& color);
platform::UIImagePtr vl_imageResizeTo(const platform::UIImagePtr& image, platform::CGSize size);
platform::UIImagePtr vl_imageWithView(const platform::UIView& view, platform::CGSize size);
platform::UIImagePtr vl_imageRotation(const platform::UIImagePtr& image, int orientation);
