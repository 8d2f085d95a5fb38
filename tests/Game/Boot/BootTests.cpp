// The boot scene's four steps, the announcement, the splash and the first view.
#include "BootTestSupport.h"

#include "Game/Boot/BootComponent.h"
#include "Game/Core/EventKeys.h"

#include <fstream>

namespace {

using namespace game;

class Boot : public boottest::BootFixture {
protected:
    void SetUp() override
    {
        BootFixture::SetUp();
        BootComponent::startupDone = false;
        saved = BootComponent::steps;
        // Four steps whose completions the test holds (or runs at once).
        BootComponent::steps.clear();
        for (int i = 0; i < 4; ++i)
            BootComponent::steps.push_back([this](std::function<void()> done) {
                ++started;
                if (synchronous)
                    done();
                else
                    pending.push_back(std::move(done));
            });
        EventCenter::Instance()->AddListener(EventKeys::LoadingFinished,
                                             EventCallback<>(this, &announcements, [this] { ++announcements; }));
        std::filesystem::create_directories(root / "streaming");
    }
    void TearDown() override
    {
        BootComponent::steps = saved;
        if (splash)
            splash->OnDestroy();
        BootFixture::TearDown();
    }
    void MakeSplash(bool withImage)
    {
        if (withImage)
            std::ofstream(root / "streaming" / SplashView::kImageFile) << "png";
        splash = std::make_unique<SplashView>();
        splash->Awake();
    }
    bool FirstViewOpen()
    {
        UIViewPtr view = AssetCache::Instance().Get(BootComponent::kFirstViewName);
        return view && view->visible && !MainHud::Instance().viewLayer.empty() &&
               MainHud::Instance().viewLayer.back() == view;
    }
    std::vector<BootComponent::Step> saved;
    std::vector<std::function<void()>> pending;
    bool synchronous = true;
    int started = 0;
    int announcements = 0;
    std::unique_ptr<SplashView> splash;
};

TEST_F(Boot, SynchronousStepsAnnounceInsideStartAndALaterBootStartsNoStep)
{
    MakeSplash(false);
    {
        BootComponent boot;
        boot.Start();
        EXPECT_EQ(started, 4);
        EXPECT_EQ(announcements, 1);
        EXPECT_TRUE(boot.stepsDone);
        EXPECT_TRUE(BootComponent::startupDone);
        EXPECT_FALSE(FirstViewOpen()) << "waits for the loading view to close";
        EventCenter::Instance()->Broadcast(EventKeys::LoadingViewClosed);
        EXPECT_EQ(splash->plays, 1);
        EXPECT_TRUE(FirstViewOpen()) << "a splash without its image finishes at once";
    }
    // The boot scene loaded again later in the run.
    BootComponent again;
    again.Start();
    EXPECT_EQ(started, 4);
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(again.GetKind(), 2);
    EXPECT_FALSE(again.viewClosed);
    // The destroyed first component no longer listens.
    EventCenter::Instance()->Broadcast(EventKeys::LoadingViewClosed);
    EXPECT_EQ(splash->plays, 2);
}

TEST_F(Boot, ViewClosedEarlyPlaysTheSplashRightAfterTheLastReport)
{
    synchronous = false;
    MakeSplash(true);
    AssetCache::Instance().GetOrLoad(BootComponent::kStartupViewName, "")->visible = true;
    BootComponent boot;
    boot.Start();
    EventCenter::Instance()->Broadcast(EventKeys::LoadingViewClosed);
    ASSERT_EQ(pending.size(), 4u);
    for (int i = 0; i < 3; ++i)
        pending[i]();
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(splash->plays, 0);
    pending[3]();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(splash->plays, 1);
    EXPECT_FALSE(FirstViewOpen());
    splash->Tick(SplashView::kDisplaySeconds);
    EXPECT_TRUE(FirstViewOpen());
    EXPECT_FALSE(AssetCache::Instance().Get(BootComponent::kStartupViewName)->visible);
}

TEST_F(Boot, ReloginSkipsTheSplashAndATwiceReportingStepFinishesEarly)
{
    synchronous = false;
    MakeSplash(true);
    net::GameData::Instance().Relogin = true;
    BootComponent boot;
    boot.Start();
    pending[0]();
    pending[0](); // counts as two reports
    pending[1]();
    EXPECT_EQ(announcements, 0);
    pending[2](); // the fourth report; step 4 has not reported
    EXPECT_EQ(announcements, 1);
    EXPECT_TRUE(FirstViewOpen()) << "the first condition opens the first view";
    EXPECT_EQ(splash->plays, 0);
}

TEST_F(Boot, ReportsAfterTheBootSceneWasLeftCountNothing)
{
    synchronous = false;
    {
        BootComponent boot;
        boot.Start();
    }
    for (auto& done : pending)
        done();
    EXPECT_EQ(announcements, 0);
    EXPECT_FALSE(BootComponent::startupDone);
}

} // namespace
