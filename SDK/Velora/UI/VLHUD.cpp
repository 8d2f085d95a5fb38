#include "SDK/Velora/UI/VLHUD.h"

#include "Platform/Foundation/MainQueue.h"
#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLStyle.h"

using platform::ProgressHUD;
using platform::UIColor;

namespace {
platform::UIView* Target(platform::UIView* view)
{
    return view ? view : VLInterfaceHelper::vl_topVisibleWindow();
}
} // namespace

void vl_show(const std::string& message, const std::string& icon, platform::UIView* view, VLHUDCompletion completion)
{
    // The completion is due 1.5 s after the call whatever happens to the HUD.
    if (completion)
        platform::DispatchMainAfter(1.5, std::move(completion));
    platform::UIView* target = Target(view);
    if (!target)
        return;
    ProgressHUD::hideHUDForView(*target, true);
    auto hud = ProgressHUD::showHUDAddedTo(*target, true);
    hud->bezelStyle = ProgressHUD::BezelStyle::SolidColor;
    hud->bezelColor = UIColor::blackColor();
    hud->label().text = message;
    hud->label().textColor = vl_themeColor();
    hud->contentColor = vl_themeColor();
    hud->customView = std::make_shared<platform::UIImageView>(vl_imagePathForResource("progress/" + icon));
    hud->mode = ProgressHUD::Mode::CustomView;
    hud->removeFromSuperViewOnHide = true;
    hud->hideAnimatedAfterDelay(true, 1.5);
}

void vl_showError(const std::string& m, platform::UIView* v, VLHUDCompletion c) { vl_show(m, "vl_hud_error", v, std::move(c)); }
void vl_showSuccess(const std::string& m, platform::UIView* v, VLHUDCompletion c) { vl_show(m, "vl_hud_success", v, std::move(c)); }
void vl_showInfo(const std::string& m, platform::UIView* v, VLHUDCompletion c) { vl_show(m, "vl_hud_info", v, std::move(c)); }
void vl_showWarn(const std::string& m, platform::UIView* v, VLHUDCompletion c) { vl_show(m, "vl_hud_warning", v, std::move(c)); }

void vl_showLoading(const std::string& message, platform::UIView* view)
{
    platform::UIView* target = Target(view);
    if (!target)
        return;
    ProgressHUD::hideHUDForView(*target, true);
    auto hud = ProgressHUD::showHUDAddedTo(*target, false);
    hud->bezelStyle = ProgressHUD::BezelStyle::SolidColor;
    hud->bezelColor = UIColor::blackColor();
    hud->label().text = message;
    hud->label().textColor = vl_themeColor();
    hud->contentColor = vl_themeColor();
    hud->removeFromSuperViewOnHide = true;
}

void vl_hideForView(platform::UIView* view)
{
    if (view)
        ProgressHUD::hideHUDForView(*view, true);
}

void vl_hide() { vl_hideForView(VLInterfaceHelper::vl_topVisibleWindow()); }

namespace {
std::shared_ptr<platform::EmptyStateView> MakeEmpty(const std::string& image, const std::string& title)
{
    auto v = platform::EmptyStateView::emptyViewWithImage(vl_imagePathForResource(image), title, "");
    v->titleColor = vl_mediumWhiteColor();
    v->titleFont = vl_regularFontOfSize(16);
    v->ignoreContentInset = true;
    return v;
}
} // namespace

std::shared_ptr<platform::EmptyStateView> VLEmptyViewHelper::normalEmptyView() { return MakeEmpty("empty_icon/nodata_empty", "暂无数据"); }
std::shared_ptr<platform::EmptyStateView> VLEmptyViewHelper::couponEmptyView() { return MakeEmpty("empty_icon/coupon_empty", "暂无代金券"); }
std::shared_ptr<platform::EmptyStateView> VLEmptyViewHelper::discountCouponEmptyView() { return MakeEmpty("empty_icon/coupon_empty", "暂无优惠券"); }
std::shared_ptr<platform::EmptyStateView> VLEmptyViewHelper::giftEmptyView() { return MakeEmpty("empty_icon/gift_empty", "暂无礼包"); }
std::shared_ptr<platform::EmptyStateView> VLEmptyViewHelper::noticeEmptyView() { return MakeEmpty("empty_icon/notice_empty", "暂无公告"); }
std::shared_ptr<platform::EmptyStateView> VLEmptyViewHelper::recordEmptyView() { return MakeEmpty("empty_icon/record_empty", "暂无记录"); }
