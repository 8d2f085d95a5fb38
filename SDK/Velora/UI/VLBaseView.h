#pragma once
// The base of every SDK page. The page container calls the three life-cycle
// operations as the page becomes or stops being the visible top page.
#include "Platform/UIKit/UIView.h"

class VLBaseView : public platform::UIView {
public:
    VLBaseView() = default;
    explicit VLBaseView(platform::CGRect frame) : platform::UIView(frame) {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisAppear() {}
    // YES: a tap on the game beside this page must not close the interface.
    bool isOnShowPage = false;
};

using VLBaseViewPtr = std::shared_ptr<VLBaseView>;
