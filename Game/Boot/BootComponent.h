#pragma once
// The boot scene's controller: starts the four start-up steps (object
// registry, message text fallback, script host, configuration tables),
// counts their reports, announces LoadingFinished once the count runs out,
// waits for LoadingViewClosed, plays the splash and opens the first view.
// A boot component that starts after start-up completed in this run starts
// no step and announces at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Boot/StartupServices.h"

namespace game {

class BootComponent : public SceneController {
public:
    static constexpr const char* kStartupViewName = "StartupPanel";
    static constexpr const char* kFirstViewName = "LoadingView";
    static constexpr const char* kFirstViewFolder = "UI/";

    // A start-up step: starts its work and calls done once when complete
    // (possibly before returning).
    using Step = std::function<void(std::function<void()> done)>;
    // The four steps in order; the defaults are the game's own.
    static std::vector<Step> DefaultSteps();
    static inline std::vector<Step> steps = DefaultSteps();

    ~BootComponent() override;
    void Start();
    void OnStepDone();
    void OnLoadingViewClosed();
    void CheckProceed(bool stepsDone_, bool viewClosed_);
    void OpenFirstView();
    int32_t GetKind() const override { return 2; }

    int32_t pendingSteps = 0;
    bool stepsDone = false;
    bool viewClosed = false;
    static inline bool startupDone = false;

private:
    bool listening_ = false;
    // Step reports and the splash may come after the component is gone
    // (the boot scene was left): they then count nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace game
