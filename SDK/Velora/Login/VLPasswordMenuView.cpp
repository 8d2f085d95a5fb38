#include "SDK/Velora/Login/VLPasswordMenuView.h"

#include "Platform/UIKit/UIAnimation.h"
#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/Login/VLKeychainHelper.h"
#include "SDK/Velora/UI/VLAlertView.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLStyle.h"

using namespace platform;

namespace {
double S(double v) { return VLScaledLength(v); }
} // namespace

VLPasswordMenuCell::VLPasswordMenuCell()
{
    contentView = std::make_shared<UIView>();
    contentView->backgroundColor = UIColor::colorWithWhite(1, 0.3);
    textLabel = std::make_shared<UILabel>();
    textLabel->font = vl_regularFontOfSize(15);
    textLabel->textColor = UIColor::colorWithWhite(1, 0.7);
    deleteButton = std::make_shared<UIButton>();
    deleteButton->setImage(vl_imagePathForResource("close"), UIControlStateNormal);
    deleteButton->addTarget([this](UIControl&) { deleteButtonEvent(); }, UIControlEventTouchUpInside);
    addSubview(contentView);
    contentView->addSubview(textLabel);
    contentView->addSubview(deleteButton);
}

void VLPasswordMenuCell::layoutSubviews()
{
    contentView->setFrame(bounds());
    contentView->layer().cornerRadius = S(10);
    auto size = textLabel->sizeThatFits({1e9, 1e9});
    CGRect c = contentView->frame();
    textLabel->setFrame({{S(10), c.size.height / 2 - size.height / 2}, size});
    deleteButton->setFrame({{c.size.width - S(40), 0}, {S(30), c.size.height}});
}

void VLPasswordMenuCell::deleteButtonEvent()
{
    std::string account = textLabel->text;
    std::weak_ptr<VLPasswordMenuCell> self = std::static_pointer_cast<VLPasswordMenuCell>(shared_from_this());
    auto popup = VLAlertHelper::alertWithTitle(
        "清除账号" + account, VLTextAttributes{vl_themeColor(), std::nullopt},
        std::string("清除后账号将从列表中移除，不可恢复，是否确认删除 ？"), std::nullopt, std::string("取消"), std::nullopt,
        "删除", VLTextAttributes{UIColor::colorWithRed(1, 0.231, 0.188, 1), std::nullopt}, nullptr,
        [self, account](PopupController& popup) {
            popup.dismiss();
            VLKeychainHelper::deletePasswordForAccount(account);
            auto cell = self.lock();
            if (cell && cell->deleteBlock) {
                auto block = cell->deleteBlock; // the reload it runs drops this row
                block();
            }
        });
    if (auto* window = VLInterfaceHelper::vl_interfaceWindow())
        popup->showInView(*window);
}

VLPasswordMenuView::VLPasswordMenuView(CGRect frame) : UIView(frame)
{
    backgroundColor = UIColor::colorWithWhite(0, 0.8);
    closeButton = std::make_shared<UIButton>();
    closeButton->setImage(vl_imagePathForResource("arrow_up"), UIControlStateNormal);
    closeButton->addTarget([this](UIControl&) { hide(); }, UIControlEventTouchUpInside);
    titleLabel = std::make_shared<UILabel>();
    titleLabel->text = "选择用以下账号登录";
    titleLabel->font = vl_regularFontOfSize(16);
    titleLabel->textColor = UIColor::colorWithWhite(1, 0.7);
    collectionView = std::make_shared<UIView>();
    collectionView->clipsToBounds = true;
    addSubview(titleLabel);
    addSubview(closeButton);
    addSubview(collectionView);
}

void VLPasswordMenuView::setAccounts(std::vector<std::string> accounts)
{
    m_Accounts = std::move(accounts);
    reloadData();
}

void VLPasswordMenuView::reloadData()
{
    for (auto& cell : m_Cells)
        cell->removeFromSuperview();
    m_Cells.clear();
    for (std::size_t i = 0; i < m_Accounts.size(); ++i) {
        auto cell = std::make_shared<VLPasswordMenuCell>();
        cell->textLabel->text = m_Accounts[i];
        cell->deleteBlock = [this, i] {
            if (i < m_Accounts.size())
                m_Accounts.erase(m_Accounts.begin() + static_cast<std::ptrdiff_t>(i));
            reloadData();
        };
        // A tap on the row (outside its delete button) selects it.
        auto tap = std::make_shared<UITapGestureRecognizer>([this, i](UIGestureRecognizer&) { didSelectItemAtIndex(i); });
        cell->addGestureRecognizer(tap);
        collectionView->addSubview(cell);
        m_Cells.push_back(cell);
    }
    layoutSubviews();
}

void VLPasswordMenuView::layoutSubviews()
{
    layer().cornerRadius = S(8);
    double w = frame().size.width, h = frame().size.height;
    closeButton->setFrame({{w - S(60), S(10)}, {S(50), S(50)}});
    titleLabel->setFrame({{S(10), S(10)}, {w - S(10) - closeButton->frame().size.width - S(10), S(50)}});
    collectionView->setFrame({{0, S(60)}, {w, h - S(60)}});
    // Flow layout: S(10) insets, S(10) between rows, rows of the content width less S(120).
    double y = S(10);
    for (auto& cell : m_Cells) {
        cell->setFrame({{S(10), y}, {VLInterfaceHelper::vl_interfaceWidth() - S(120), S(50)}});
        cell->layoutSubviews();
        y += S(50) + S(10);
    }
    updateForBackgroundStyle();
}

void VLPasswordMenuView::updateForBackgroundStyle()
{
    if (effectView)
        effectView->removeFromSuperview();
    effectView = std::make_shared<UIVisualEffectView>(11); // system ultra-thin material, light
    effectView->setFrame(bounds());
    effectView->flexibleSize = true;
    insertSubviewAtIndex(effectView, 0);
}

void VLPasswordMenuView::hide()
{
    hidden = true;
    if (delegate)
        delegate->passwordMenuViewDidClose(*this);
}

void VLPasswordMenuView::didSelectItemAtIndex(std::size_t index)
{
    if (index >= m_Accounts.size())
        return;
    std::string account = m_Accounts[index];
    hide();
    if (delegate)
        delegate->passwordMenuViewDidSelectedAccount(*this, account);
}
