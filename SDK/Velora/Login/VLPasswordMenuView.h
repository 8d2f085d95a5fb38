#pragma once
// The remembered-accounts menu of the account login page: lists the accounts
// whose passwords the keychain store keeps; a row fills the page's fields, a
// row's delete button forgets the account after a confirmation.
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VLPasswordMenuView;
class VLPasswordMenuViewDelegate {
public:
    virtual ~VLPasswordMenuViewDelegate() = default;
    virtual void passwordMenuViewDidSelectedAccount(VLPasswordMenuView& menu, const std::string& account) = 0;
    virtual void passwordMenuViewDidClose(VLPasswordMenuView& menu) = 0;
};

class VLPasswordMenuCell : public platform::UIView {
public:
    VLPasswordMenuCell();
    void layoutSubviews() override;
    std::shared_ptr<platform::UIView> contentView;
    std::shared_ptr<platform::UILabel> textLabel;
    std::shared_ptr<platform::UIButton> deleteButton;
    std::function<void()> deleteBlock;
    // Asks "清除账号…" in the interface window; "删除" forgets the password and
    // runs deleteBlock, "取消" changes nothing.
    void deleteButtonEvent();
};

class VLPasswordMenuView : public platform::UIView {
public:
    explicit VLPasswordMenuView(platform::CGRect frame);
    VLPasswordMenuViewDelegate* delegate = nullptr; // the login page, which owns the menu

    const std::vector<std::string>& accounts() const { return m_Accounts; }
    void setAccounts(std::vector<std::string> accounts);
    void layoutSubviews() override;
    void hide();
    // A row tap: closes, then hands the row's account to the delegate.
    void didSelectItemAtIndex(std::size_t index);
    const std::vector<std::shared_ptr<VLPasswordMenuCell>>& cells() const { return m_Cells; }

    std::shared_ptr<platform::UIVisualEffectView> effectView;
    std::shared_ptr<platform::UILabel> titleLabel;
    std::shared_ptr<platform::UIButton> closeButton;
    std::shared_ptr<platform::UIView> collectionView;

private:
    void reloadData();
    // Rebuilds the blurred background behind every subview on each layout.
    void updateForBackgroundStyle();
    std::vector<std::string> m_Accounts;
    std::vector<std::shared_ptr<VLPasswordMenuCell>> m_Cells;
};
