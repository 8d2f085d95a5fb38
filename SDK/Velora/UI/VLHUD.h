#pragma once
// The SDK's HUD messages (extension of the progress HUD) and empty-state views.
#include "Platform/UIKit/ProgressHUD.h"

#include <functional>
#include <memory>
#include <string>

using VLHUDCompletion = std::function<void()>;

// A null view means the top visible window.
void vl_showError(const std::string& message, platform::UIView* view, VLHUDCompletion completion = {});
void vl_showSuccess(const std::string& message, platform::UIView* view, VLHUDCompletion completion = {});
void vl_showInfo(const std::string& message, platform::UIView* view, VLHUDCompletion completion = {});
void vl_showWarn(const std::string& message, platform::UIView* view, VLHUDCompletion completion = {});
void vl_show(const std::string& message, const std::string& icon, platform::UIView* view,
             VLHUDCompletion completion = {});
void vl_showLoading(const std::string& message, platform::UIView* view);
void vl_hideForView(platform::UIView* view);
void vl_hide();

class VLEmptyViewHelper {
public:
    static std::shared_ptr<platform::EmptyStateView> normalEmptyView();
    static std::shared_ptr<platform::EmptyStateView> couponEmptyView();
    static std::shared_ptr<platform::EmptyStateView> discountCouponEmptyView();
    static std::shared_ptr<platform::EmptyStateView> giftEmptyView();
    static std::shared_ptr<platform::EmptyStateView> noticeEmptyView();
    static std::shared_ptr<platform::EmptyStateView> recordEmptyView();
};
