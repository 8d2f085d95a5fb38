#pragma once
// The view tree of the UI stand-in: views own their subviews, know their
// superview and window, lay out on demand and carry a layer; nothing is
// drawn. Controls, labels, buttons, text fields, image and scroll views keep
// the state their users read and set; touches arrive through the test driver.
#include "Platform/UIKit/CALayer.h"
#include "Platform/UIKit/Geometry.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class UIWindow;
class UIView;
class UIViewController;

struct UITouch {
    CGPoint locationInWindow;
    UIView* view = nullptr;
    int tapCount = 1;
};

class UIGestureRecognizer {
public:
    using Handler = std::function<void(UIGestureRecognizer&)>;
    explicit UIGestureRecognizer(Handler handler) : m_Handler(std::move(handler)) {}
    virtual ~UIGestureRecognizer() = default;
    UIView* view() const { return m_View; }
    bool enabled = true;
    CGPoint locationInWindow;
    // Runs the handler (the test driver calls it for a recognised gesture).
    void fire() { if (m_Handler) m_Handler(*this); }

private:
    friend class UIView;
    Handler m_Handler;
    UIView* m_View = nullptr;
};

class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
};

class UIView : public std::enable_shared_from_this<UIView> {
public:
    UIView() : UIView(CGRect{}) {}
    explicit UIView(CGRect frame);
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    // The layer a new view gets; a kit may install its own (for example so
    // every plain view is backed by a gradient layer). Null restores CALayer.
    using LayerFactory = std::function<std::shared_ptr<CALayer>(const UIView&)>;
    static void SetDefaultLayerFactory(LayerFactory factory);

    CGRect frame() const { return m_Frame; }
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return {{0, 0}, m_Frame.size}; }
    CGPoint center() const { return {m_Frame.midX(), m_Frame.midY()}; }
    void setCenter(CGPoint c);

    int tag = 0;
    bool hidden = false;
    double alpha = 1.0;
    bool userInteractionEnabled = true;
    bool clipsToBounds = false;
    std::optional<UIColor> backgroundColor;
    // Kept and read back only: frames and hit testing ignore it.
    CGAffineTransform transform;
    // A name for finding the view in tests and descriptions.
    std::string accessibilityIdentifier;

    CALayer& layer() { return *m_Layer; }
    const CALayer& layer() const { return *m_Layer; }
    std::shared_ptr<CALayer> layerPtr() const { return m_Layer; }

    UIView* superview() const { return m_Superview; }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return m_Subviews; }
    void addSubview(std::shared_ptr<UIView> view);
    void insertSubviewAtIndex(std::shared_ptr<UIView> view, std::size_t index);
    void bringSubviewToFront(UIView* view);
    void removeFromSuperview();
    bool isDescendantOfView(const UIView* view) const;
    UIView* viewWithTag(int tag);
    // The window the view is in, or null.
    virtual UIWindow* window() const;

    void setNeedsLayout() { m_NeedsLayout = true; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual CGSize sizeThatFits(CGSize size) const { return m_Frame.size; }
    void sizeToFit();

    virtual UIEdgeInsets safeAreaInsets() const;

    void addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return m_Recognizers; }

    // The deepest visible, interactive view containing the point (in this
    // view's coordinates), or null.
    virtual UIView* hitTest(CGPoint point);
    CGPoint convertPointToWindow(CGPoint point) const;
    CGRect frameInWindow() const;

    virtual void touchesBegan(const std::vector<UITouch>& touches) {}
    virtual void touchesEnded(const std::vector<UITouch>& touches) {}
    // The view controller whose root view this is (set by the controller).
    UIViewController* viewController() const { return m_ViewController; }

    // Values other kits attach to a view (associated objects).
    std::any& associatedObject(const std::string& key) { return m_Associated[key]; }
    const std::any* findAssociatedObject(const std::string& key) const;

    // Called when the view moved into another window (or out of one).
    virtual void didMoveToWindow() {}

protected:
    void replaceLayer(std::shared_ptr<CALayer> layer) { m_Layer = std::move(layer); }

private:
    friend class UIViewController;
    void NotifyMovedToWindow();

    CGRect m_Frame;
    std::shared_ptr<CALayer> m_Layer;
    UIView* m_Superview = nullptr;
    std::vector<std::shared_ptr<UIView>> m_Subviews;
    std::vector<std::shared_ptr<UIGestureRecognizer>> m_Recognizers;
    std::map<std::string, std::any> m_Associated;
    UIViewController* m_ViewController = nullptr;
    bool m_NeedsLayout = true;
};

using UIViewPtr = std::shared_ptr<UIView>;

enum class NSTextAlignment { Left, Center, Right };

class UILabel : public UIView {
public:
    using UIView::UIView;
    std::string text;
    UIFont font = UIFont::systemFontOfSize(17);
    UIColor textColor = UIColor::blackColor();
    NSTextAlignment textAlignment = NSTextAlignment::Left;
    int numberOfLines = 1;

    // The rectangle the text takes within `bounds` (at most `lines` lines, 0 = any).
    virtual CGRect textRectForBounds(CGRect bounds, int lines) const;
    // Draws (records) the text into the rectangle.
    virtual void drawTextInRect(CGRect rect);

    // The text layout of every label may be exchanged once, process-wide, for
    // one that wraps the label's own (platformTextRectForBounds and
    // platformDrawTextInRect), e.g. to honour text insets. Null hooks restore it.
    using TextRectHook = std::function<CGRect(const UILabel&, CGRect bounds, int lines)>;
    using DrawTextHook = std::function<void(UILabel&, CGRect rect)>;
    static void ExchangeTextLayout(TextRectHook textRect, DrawTextHook drawText);
    CGRect platformTextRectForBounds(CGRect bounds, int lines) const;
    void platformDrawTextInRect(CGRect rect) { m_LastTextRect = rect; }
    // Lays the label out and "draws" it: the rectangle its text went into.
    CGRect drawnTextRect();
    CGSize sizeThatFits(CGSize size) const override;

private:
    CGRect m_LastTextRect;
};

class UIImageView : public UIView {
public:
    UIImageView() = default;
    explicit UIImageView(UIImagePtr img) : UIView(CGRect{{0, 0}, img ? img->size() : CGSize{}}), image(std::move(img)) {}
    UIImagePtr image;
    CGSize sizeThatFits(CGSize) const override { return image ? image->size() : CGSize{}; }

    // Frame animation: the images play in order over `animationDuration`
    // seconds per cycle, `animationRepeatCount` cycles (0 without end), timed
    // on the main queue's clock from `startAnimating`.
    std::vector<UIImagePtr> animationImages;
    double animationDuration = 0;
    int animationRepeatCount = 0;
    void startAnimating();
    void stopAnimating() { m_Animating = false; }
    bool isAnimating() const;
    // The frame shown at main-queue time `now` (-1 when not animating).
    int animationFrameAt(double now) const;

private:
    bool m_Animating = false;
    double m_AnimationStart = 0;
};

enum UIControlEvents : unsigned {
    UIControlEventTouchDown = 1u << 0,
    UIControlEventTouchUpInside = 1u << 6,
    UIControlEventValueChanged = 1u << 12,
    UIControlEventEditingDidBegin = 1u << 16,
    UIControlEventEditingChanged = 1u << 17,
    UIControlEventEditingDidEnd = 1u << 18,
};

enum UIControlState : unsigned {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1,
    UIControlStateDisabled = 2,
    UIControlStateSelected = 4,
};

class UIControl : public UIView {
public:
    using UIView::UIView;
    using Action = std::function<void(UIControl&)>;
    void addTarget(Action action, unsigned events) { m_Actions.push_back({events, std::move(action)}); }
    void removeAllTargets() { m_Actions.clear(); }
    void sendActionsForControlEvents(unsigned events);
    bool enabled = true;
    bool selected = false;
    bool highlighted = false;

private:
    std::vector<std::pair<unsigned, Action>> m_Actions;
};

class UIButton : public UIControl {
public:
    UIButton();
    explicit UIButton(CGRect frame);

    void setTitle(std::optional<std::string> title, unsigned state);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColor(UIColor color, unsigned state) { m_TitleColors[state] = color; }
    std::optional<UIColor> titleColorForState(unsigned state) const;
    void setImage(UIImagePtr image, unsigned state) { m_Images[state] = std::move(image); }
    UIImagePtr imageForState(unsigned state) const;
    void setBackgroundImage(UIImagePtr image, unsigned state) { m_Backgrounds[state] = std::move(image); }
    UIImagePtr backgroundImageForState(unsigned state) const;
    // The title and image for the current state (falling back to normal).
    std::optional<std::string> currentTitle() const;
    UIImagePtr currentImage() const;

    UILabel& titleLabel() { return *m_TitleLabel; }
    const UILabel& titleLabel() const { return *m_TitleLabel; }
    UIEdgeInsets titleEdgeInsets;
    UIEdgeInsets imageEdgeInsets;
    UIEdgeInsets contentEdgeInsets;

private:
    unsigned CurrentState() const;
    std::shared_ptr<UILabel> m_TitleLabel;
    std::map<unsigned, std::optional<std::string>> m_Titles;
    std::map<unsigned, UIColor> m_TitleColors;
    std::map<unsigned, UIImagePtr> m_Images;
    std::map<unsigned, UIImagePtr> m_Backgrounds;
};

// A text view showing attributed text: the text, its font and colour, and
// link ranges (byte offsets into the UTF-8 text) with their URLs. A tapped
// link asks `shouldInteractWithURL`; when it answers true (or is unset) the
// platform opens the URL, recorded in `openedURLs`.
class UITextView : public UIView {
public:
    using UIView::UIView;
    struct Link {
        std::size_t location = 0;
        std::size_t length = 0;
        std::string url;
    };
    std::string text;
    UIFont font = UIFont::systemFontOfSize(12);
    UIColor textColor = UIColor::blackColor();
    std::optional<UIColor> linkTextColor;
    std::vector<Link> links;
    bool editable = true;
    double paragraphSpacing = 0;
    std::function<bool(const std::string& url)> shouldInteractWithURL;
    std::vector<std::string> openedURLs;
    // Puts a link on the first occurrence of `linkText`; false when absent.
    bool addLink(const std::string& linkText, const std::string& url);
    // A tap on the link whose text is `linkText`; false when there is none.
    bool tapLink(const std::string& linkText);
};

// A blur effect view: records its blur style (the platform's numbering, e.g.
// 1 light, 11 system ultra-thin material light) and autoresizing.
class UIVisualEffectView : public UIView {
public:
    explicit UIVisualEffectView(int blurStyle) : m_Style(blurStyle) {}
    int blurStyle() const { return m_Style; }
    bool flexibleSize = false;

private:
    int m_Style;
};

class UITextField;
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    // Range and replacement in UTF-16 units of the current text.
    virtual bool textFieldShouldChangeCharacters(UITextField& field, std::size_t location, std::size_t length,
                                                 const std::string& replacement) { return true; }
    virtual bool textFieldShouldReturn(UITextField& field) { return true; }
    virtual void textFieldDidBeginEditing(UITextField& field) {}
    virtual void textFieldDidEndEditing(UITextField& field) {}
};

class UITextField : public UIControl {
public:
    using UIControl::UIControl;
    std::string text;
    std::string placeholder;
    bool secureTextEntry = false;
    UIFont font = UIFont::systemFontOfSize(17);
    std::optional<UIColor> textColor;
    UITextFieldDelegate* delegate = nullptr;
    bool isFirstResponder() const { return m_FirstResponder; }
    bool becomeFirstResponder();
    bool resignFirstResponder();

private:
    bool m_FirstResponder = false;
};

// Pull-to-refresh controls of a list: a header that refreshes when pulled
// down and a footer that loads more when pulled up beyond the end. They show
// an animation of image frames per state; the test driver pulls them.
class RefreshComponent {
public:
    enum class State { Idle, Pulling, Refreshing, NoMoreData };
    explicit RefreshComponent(std::function<void()> handler) : m_Handler(std::move(handler)) {}
    virtual ~RefreshComponent() = default;

    State state() const { return m_State; }
    bool isRefreshing() const { return m_State == State::Refreshing; }
    // Starts refreshing; the handler runs on the main queue.
    void beginRefreshing();
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();

    void setImages(State state, std::vector<UIImagePtr> images, double duration);
    const std::vector<UIImagePtr>& imagesForState(State state) const;
    double durationForState(State state) const;
    bool stateLabelHidden = false;
    bool lastUpdatedTimeLabelHidden = false;
    bool automaticallyChangeAlpha = false;

private:
    std::function<void()> m_Handler;
    State m_State = State::Idle;
    std::map<State, std::pair<std::vector<UIImagePtr>, double>> m_Images;
};

class RefreshHeader : public RefreshComponent {
public:
    using RefreshComponent::RefreshComponent;
};

class RefreshFooter : public RefreshComponent {
public:
    using RefreshComponent::RefreshComponent;
    // Back style: springs back when loading ends instead of staying below the list.
    bool backStyle = false;
};

class UIScrollView : public UIView {
public:
    using UIView::UIView;
    CGSize contentSize;
    CGPoint contentOffset;
    UIEdgeInsets contentInset;
    bool scrollEnabled = true;
    std::shared_ptr<RefreshHeader> refreshHeader;
    std::shared_ptr<RefreshFooter> refreshFooter;
};

} // namespace platform
