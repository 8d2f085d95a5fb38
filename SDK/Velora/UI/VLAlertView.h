#pragma once
// Alert cards: a black card with a title, a message, an input field and a
// custom view laid out top to bottom, and action buttons stacked under the
// content or placed side by side. VLAlertHelper builds the one- and
// two-button alerts in a popup controller.
#include "Platform/UIKit/UIAnimation.h"
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class VLAlertButton : public platform::UIButton {
public:
    using Handler = std::function<void(VLAlertButton&)>;
    VLAlertButton(const std::string& title, Handler handler);
    static std::shared_ptr<VLAlertButton> buttonWithTitle(const std::string& title, Handler handler);

    const std::optional<platform::UIColor>& lineColor() const { return m_LineColor; }
    void setLineColor(platform::UIColor color);
    double lineWidth = 0; // 0: one device pixel
    platform::CALayer& horizontalLine() { return *m_Horizontal; }
    platform::CALayer& verticalLine() { return *m_Vertical; }
    bool verticalLineHidden = true;
    Handler buttonClickedBlock;
    platform::UIEdgeInsets edgeInsets;

    void handlerClicked();
    void layoutSubviews() override;

private:
    std::optional<platform::UIColor> m_LineColor;
    std::shared_ptr<platform::CALayer> m_Horizontal, m_Vertical;
};

// Text attributes as the alerts read them.
struct VLTextAttributes {
    std::optional<platform::UIColor> foregroundColor;
    std::optional<platform::UIFont> font;
};

// An attributed message: its text, colour, font and line spacing.
struct VLAttributedText {
    std::string text;
    std::optional<platform::UIColor> color;
    std::optional<platform::UIFont> font;
    double lineSpacing = 0;
};

class VLAlertView : public platform::UIView {
public:
    using OptText = std::optional<std::string>;
    VLAlertView(const OptText& title, const OptText& message, double constantWidth);
    VLAlertView(const OptText& title, const OptText& message, const OptText& inputHolder, double constantWidth);
    VLAlertView(const OptText& title, const std::optional<VLAttributedText>& message, const OptText& inputHolder,
                std::shared_ptr<platform::UIView> customView, double constantWidth);

    platform::CGSize contentSize;
    double paddingTop, paddingBottom, paddingLeft, spacing;
    double subOverflyButtonHeight;

    platform::UILabel* titleLabel() const { return m_Title.get(); }
    platform::UILabel* messageLabel() const { return m_Message.get(); }
    platform::UITextField* inputTextField() const { return m_Input.get(); }
    platform::UIView* contentBackgroundView() const { return m_Background.get(); }
    platform::UIView* customView() const { return m_Custom.get(); }
    const std::vector<std::shared_ptr<VLAlertButton>>& adjoinActions() const { return m_Adjoin; }

    void addAction(const std::shared_ptr<VLAlertButton>& button);
    void adjoinWithLeftAction(const std::shared_ptr<VLAlertButton>& left, const std::shared_ptr<VLAlertButton>& right);
    void clearActions(const std::vector<std::shared_ptr<platform::UIView>>& views);

private:
    void Build(const OptText& title, const std::optional<VLAttributedText>& message, const OptText& inputHolder,
               std::shared_ptr<platform::UIView> customView, double constantWidth);
    void SetSize(platform::CGSize size);

    std::shared_ptr<platform::UILabel> m_Title, m_Message;
    std::shared_ptr<platform::UITextField> m_Input;
    std::shared_ptr<platform::UIView> m_Background, m_Custom;
    std::vector<std::shared_ptr<VLAlertButton>> m_Adjoin;
    std::weak_ptr<VLAlertButton> m_LastStacked;
};

using VLPopupHandler = std::function<void(platform::PopupController&)>;

class VLAlertHelper {
public:
    using OptText = std::optional<std::string>;
    static std::shared_ptr<platform::PopupController> alertWithTitle(const OptText& title, const OptText& message,
                                                                     const std::string& confirm,
                                                                     VLPopupHandler confirmHandler);
    static std::shared_ptr<platform::PopupController> alertWithTitle(const OptText& title, const OptText& message,
                                                                     const OptText& cancel, const std::string& confirm,
                                                                     VLPopupHandler cancelHandler,
                                                                     VLPopupHandler confirmHandler);
    static std::shared_ptr<platform::PopupController>
    alertWithTitle(const OptText& title, const std::optional<VLTextAttributes>& titleAttributes,
                   const OptText& message, const std::optional<VLTextAttributes>& messageAttributes,
                   const OptText& cancel, const std::optional<VLTextAttributes>& cancelAttributes,
                   const std::string& confirm, const std::optional<VLTextAttributes>& confirmAttributes,
                   VLPopupHandler cancelHandler, VLPopupHandler confirmHandler);
};
