#pragma once
// The progress HUD of the UI stand-in: a view laid over another view with a
// box (bezel), a label, an activity indicator or a custom view. Showing and
// hiding take effect at once (animations are instantaneous); a delayed hide
// runs on the main queue. Every HUD shown is also appended to a record that
// tests read: what it said, which icon, over which view, when it went away.
#include "Platform/UIKit/UIView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ProgressHUD : public UIView {
public:
    enum class Mode { Indeterminate, CustomView, Text };
    enum class BezelStyle { Blur, SolidColor };

    struct Record {
        std::uint64_t id = 0;
        std::string text;
        Mode mode = Mode::Indeterminate;
        std::string customImage;       // source of the custom view's image, empty without one
        const UIView* view = nullptr;  // the view it covered
        bool shownAnimated = false;
        double shownAt = 0;            // main-queue clock
        bool hidden = false;
        bool hiddenAnimated = false;
        double hiddenAt = 0;
        std::optional<UIColor> labelColor, contentColor, bezelColor;
        BezelStyle bezelStyle = BezelStyle::Blur;
    };

    // Adds a new HUD over `view` and shows it.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(UIView& view, bool animated);
    // The HUD most recently added to `view` that is not hidden, or null.
    static std::shared_ptr<ProgressHUD> HUDForView(const UIView& view);
    // Hides the HUD of `view`; false when there is none.
    static bool hideHUDForView(const UIView& view, bool animated);

    // The most recent HUDs (at most a thousand; older entries are dropped).
    static const std::vector<Record>& records();
    static void clearRecords();

    Mode mode = Mode::Indeterminate;
    BezelStyle bezelStyle = BezelStyle::Blur;
    std::optional<UIColor> bezelColor;
    std::optional<UIColor> contentColor;
    std::shared_ptr<UIView> customView;
    bool removeFromSuperViewOnHide = false;
    UILabel& label() { return *m_Label; }
    const UILabel& label() const { return *m_Label; }

    void hideAnimated(bool animated);
    void hideAnimatedAfterDelay(bool animated, double delaySeconds);
    bool isHiddenHUD() const { return m_Hidden; }
    // This HUD's entry in the record (updated as its settings change).
    const Record& record() const;

    ProgressHUD();
    ~ProgressHUD() override;

private:
    void Sync() const;
    std::shared_ptr<UILabel> m_Label;
    std::uint64_t m_RecordId = 0;
    bool m_Hidden = false;
};

// Empty-state view of a list: an image, a title and a detail text shown while
// the list has no rows.
class EmptyStateView : public UIView {
public:
    static std::shared_ptr<EmptyStateView> emptyViewWithImage(UIImagePtr image, std::string title, std::string detail);
    UIImagePtr image;
    std::string titleText;
    std::string detailText;
    std::optional<UIColor> titleColor;
    std::optional<UIFont> titleFont;
    bool ignoreContentInset = false;
};

} // namespace platform
