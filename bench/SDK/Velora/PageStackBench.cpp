// A push and a pop on the page container, with its layout pass (frames, page
// type, buttons, corners), against the view tree's plain adding and removing
// of the same page.
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Login/VLUserController.h"

#include "bench/BenchRatio.h"

#include <filesystem>

namespace {
struct Fixture {
    Fixture()
    {
        auto dir = std::filesystem::temp_directory_path() / "quelt-bench-velora";
        std::filesystem::create_directories(dir);
        platform::NSUserDefaults::SetStandardPath((dir / "standard.plist").string());
        platform::SetMainQueue(&loop);
        platform::UIScreen::mainScreen().configure({812, 375}, 3);
        VLConfigure::setOrientationMask(24);
    }
    ~Fixture() { platform::SetMainQueue(nullptr); }
    platform::ManualClock clock;
    platform::RunLoop loop{clock};
};

void BM_ContainerPushPop(benchmark::State& state)
{
    Fixture f;
    auto container = std::make_shared<VLUserController>();
    container->setRootView(std::make_shared<VLBaseView>(), false);
    auto page = std::make_shared<VLBaseView>();
    for (auto _ : state) {
        container->pushView(page, false);
        container->popViewAnimated(false);
    }
    benchmark::DoNotOptimize(container->views().size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContainerPushPop);

void BM_PlainAddRemove(benchmark::State& state)
{
    Fixture f;
    auto root = std::make_shared<platform::UIView>(platform::UIScreen::mainScreen().bounds());
    root->addSubview(std::make_shared<VLBaseView>());
    auto page = std::make_shared<VLBaseView>();
    for (auto _ : state) {
        root->addSubview(page);
        page->removeFromSuperview();
    }
    benchmark::DoNotOptimize(root->subviews().size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainAddRemove);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_ContainerPushPop", "BM_PlainAddRemove", 0})
