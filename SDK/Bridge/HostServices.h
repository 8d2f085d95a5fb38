#pragma once
// What the bridge uses of the engine's host layer, reached without a link
// edge to the engine: the symbol is weak and resolved when the player's
// application controller is part of the process (tests define their own).
namespace platform {
class UIViewController;
}

// The application controller's root view controller, whose view holds the
// engine's view.
platform::UIViewController* GetRootViewController() __attribute__((weak));

inline platform::UIViewController* HostRootViewController()
{
    return &GetRootViewController != nullptr ? GetRootViewController() : nullptr;
}
