#pragma once
// Recording stand-ins of the system's in-app browser and video player view
// controllers: they keep what they were given; nothing loads or plays.
#include "Platform/UIKit/UIViewController.h"

#include <optional>
#include <string>

namespace platform {

class SFSafariViewController : public UIViewController {
public:
    explicit SFSafariViewController(std::string url) : m_URL(std::move(url)) {}
    const std::string& URL() const { return m_URL; }
    std::optional<UIColor> preferredControlTintColor;
    int dismissButtonStyle = 0; // 0 done, 1 close, 2 cancel
    virtual bool shouldAutorotate() const { return true; }
    virtual int preferredInterfaceOrientationForPresentation() const { return 1; }

private:
    std::string m_URL;
};

class AVPlayerViewController : public UIViewController {
public:
    std::string playerURL; // the item the opener set
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual bool shouldAutorotate() const { return true; }
};

} // namespace platform
