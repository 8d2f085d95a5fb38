#pragma once
// The login view controller: the root view controller of the SDK's interface
// window, which holds the page stack. Window lookups recognise it by type.
#include "Platform/UIKit/UIViewController.h"

class VLUserController : public platform::UIViewController {
public:
    ~VLUserController() override = default;
};
