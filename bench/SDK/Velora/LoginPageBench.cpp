// Making the automatic-login page again, with its 73 loading frames already
// read, against reading those frames from the resource bundle (what the first
// page of a run pays on top).
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Security/Keychain.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/Login/VLLoginPages.h"

#include "bench/BenchRatio.h"

#include <filesystem>
#include <string>

namespace {
struct Fixture {
    Fixture()
    {
        auto dir = std::filesystem::temp_directory_path() / "quelt-bench-velora-login";
        auto frames = dir / "App.app" / "VLSDKResource.bundle" / "loading";
        std::filesystem::create_directories(frames);
        const unsigned char png[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                       0,    0,   0,   4,   0,    0,    0,    4};
        for (int i = 0; i <= 72; ++i)
            platform::WriteFileAtomically((frames / ("loading_" + std::to_string(i) + ".png")).string(),
                                          std::string(reinterpret_cast<const char*>(png), 24));
        platform::PropertyListWriteFile((dir / "App.app" / "Info.plist").string(), {{"CFBundleDisplayName", "Tavra"}},
                                        platform::PropertyListFormat::XML);
        platform::NSBundle::SetMainBundlePath((dir / "App.app").string());
        VLResetSDKResourceBundle();
        platform::NSUserDefaults::SetStandardPath((dir / "standard.plist").string());
        platform::Keychain::SetDefaultDirectory((dir / "Keychains").string());
        platform::SetMainQueue(&loop);
        platform::UIScreen::mainScreen().configure({375, 667}, 2);
    }
    ~Fixture() { platform::SetMainQueue(nullptr); }
    platform::ManualClock clock;
    platform::RunLoop loop{clock};
};

void BM_AutoLoginPageAgain(benchmark::State& state)
{
    Fixture f;
    { VLAutoLoginView first; } // reads the frames once
    for (auto _ : state) {
        auto page = std::make_shared<VLAutoLoginView>();
        benchmark::DoNotOptimize(page->loadingImageView->animationImages.size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutoLoginPageAgain);

void BM_LoadingFramesRead(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        std::size_t n = 0;
        for (int i = 0; i <= 72; ++i)
            n += vl_imagePathForCommonResource("loading/loading_" + std::to_string(i), "png") != nullptr;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadingFramesRead);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_AutoLoginPageAgain", "BM_LoadingFramesRead", 0})
