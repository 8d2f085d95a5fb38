// Start-up widgets and the message text fallback.
#include "BootTestSupport.h"

#include <fstream>

#include "Game/Assets/BundleBackend.h"
#include "Game/Assets/BundleManager.h"
#include "Game/Assets/ResourceManager.h"
#include "Game/Boot/MessageTextFallback.h"
#include "Game/Script/ScriptArchive.h"
#include "Game/Boot/StartupPanel.h"
#include "Game/Boot/StartupWidgets.h"
#include "Game/Core/EventKeys.h"

namespace {

using namespace game;

using Widgets = boottest::BootFixture;

TEST_F(Widgets, ProgressBarClampsAndStateExitDeactivatesBeforeItBroadcasts)
{
    ProgressBar bar;
    bar.fillImage = std::make_shared<FillImage>();
    bar.Hide();
    for (auto [fraction, fill] : std::vector<std::pair<float, float>>{{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}})
    {
        bar.Show(fraction);
        EXPECT_EQ(bar.fillImage->fillAmount(), fill) << fraction;
        EXPECT_EQ(bar.scale, 1.0f);
    }
    const int32_t redraws = bar.fillImage->redraws;
    bar.Show(0.25f);
    EXPECT_EQ(bar.fillImage->redraws, redraws) << "no redraw without a change";

    AnimatedObject object{"Door", true};
    bool activeSeen = true;
    std::string name;
    EventCenter::Instance()->AddListener(
        EventKeys::AnimationFinished,
        EventCallback3(this, &object, [&](const EventObject& a, const EventObject& b, const EventObject&) {
            activeSeen = object.active;
            name = *std::static_pointer_cast<std::string>(a.value);
            EXPECT_EQ(*std::static_pointer_cast<int32_t>(b.value), 0);
        }));
    StateExitNotifier().OnStateExit(object, 0);
    EXPECT_FALSE(activeSeen);
    EXPECT_EQ(name, "Door");

    SwayTween sway;
    sway.alongX = false;
    sway.Start();
    sway.Tick(0.5f);
    EXPECT_EQ(sway.x, 0.0f);
    EXPECT_FLOAT_EQ(sway.y, 5.0f);
    sway.Tick(1.0f);
    EXPECT_FLOAT_EQ(sway.y, 5.0f) << "back and forth";
}

TEST_F(Widgets, MessageTextFallbackReportsOnceAndDecodesByTheDecimalId)
{
    // The descriptors come from their bundle through the asset pipeline.
    AppEnvironment::Current().platform = 2;
    AssetPaths::Reset();
    BundleBackend::Install(std::make_shared<ArchiveBundleBackend>());
    AssetPaths::Init();
    BundleManager& bundles = BundleManager::Create();
    ResourceManager::Create();
    ScriptArchive archive;
    archive.Add("index", "\xEF\xBB\xBF<messages><m file=\"1025\"/><m/><m file=\"7\"/><m file=\"9\"/></messages>");
    archive.Add("1025", R"(<message><field name="level" type="int32"/><field name="name" type="string"/></message>)");
    archive.Add("7", "<message/>");
    std::filesystem::create_directories(AssetPaths::builtinFolder);
    std::ofstream(AssetPaths::builtinFolder + "messagetext.b", std::ios::binary) << archive.Serialize();
    auto info = std::make_shared<BundleInfo>();
    info->name = "messagetext.b";
    bundles.SetBundleInfos({{MessageTextFallback::kBundleName, info}});

    MessageTextFallback& fallback = *MessageTextFallback::Instance();
    int reports = 0;
    fallback.Load([&] { ++reports; });
    ASSERT_TRUE(FramesUntil([&] { return reports > 0; }));
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(reports, 1) << "once, after the last listed file answered";
    EXPECT_EQ(fallback.Descriptors().size(), 2u) << "the file that does not load leaves no descriptor";

    std::vector<std::pair<std::string, std::string>> delivered;
    MessageTextFallback::deliver = [&](const std::string& key, const std::string& json) {
        delivered.emplace_back(key, json);
    };
    EXPECT_TRUE(fallback.Handle(std::string("\x01\x04\x05\x00\x00\x00\x02\x00hi", 10)));
    EXPECT_TRUE(fallback.Handle(std::string("\x07\x00", 2))) << "decodes to nothing: dropped";
    EXPECT_FALSE(fallback.Handle(std::string("\x09\x00", 2)));
    EXPECT_FALSE(fallback.Handle(std::string("\x01", 1)));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].first, "1025");
    EXPECT_EQ(delivered[0].second, R"({"level":5,"name":"hi"})");
    MessageTextFallback::deliver = nullptr;

    MessageTextDecoder decoder;
    EXPECT_EQ(decoder.Decode(R"(<message><field name="ok" type="bool"/></message>)", std::string("\x03\x00\x01", 3)),
              R"({"ok":true})");
    EXPECT_EQ(decoder.Decode(R"(<message><field name="a" type="int64"/></message>)", std::string("\x04\x00\x01", 3)),
              "") << "a message shorter than its fields";

    ResourceManager::Destroy();
    BundleManager::Destroy();
    BundleBackend::Install(nullptr);
    AssetPaths::Reset();
}

TEST_F(Widgets, StreamingLoadersApplyOnlyWhatLoadedAndOnlyToLiveOwners)
{
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x20", 24);
    std::ofstream(root / "streaming" / StartupBackdropView::kLogoFile, std::ios::binary) << png;
    std::ofstream(root / "streaming" / StartupBackdropView::kBackgroundFile, std::ios::binary) << "not an image";
    std::ofstream(root / "streaming" / StartupBackdropView::kTextFile) << "Welcome";

    auto backdrop = std::make_shared<StartupBackdropView>();
    backdrop->Start();
    {
        // A panel gone before its loads finish is left alone.
        startup::StartupPanel gone;
        gone.Awake();
    }
    startup::StartupPanel panel;
    panel.Awake();
    ASSERT_TRUE(FramesUntil([&] { return backdrop->secondImage.visible && !panel.textLine.empty(); }))
        << backdrop->secondImage.visible << " [" << panel.textLine << "] [" << backdrop->label << "] " << panel.logo.visible;
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(backdrop->secondImage.width, 64);
    EXPECT_EQ(backdrop->secondImage.height, 32);
    EXPECT_EQ(backdrop->secondImage.pivotX, 0.5f);
    EXPECT_FALSE(backdrop->image.visible) << "bytes that are no image change nothing";
    EXPECT_EQ(backdrop->label, "Welcome");
    EXPECT_TRUE(panel.logo.visible);
    EXPECT_FALSE(panel.background.visible);
    EXPECT_EQ(panel.textLine, "Welcome");
    backdrop->keptAddress = "http://a/";
    EXPECT_TRUE(backdrop->MatchesAddress("http://a/"));
    EXPECT_FALSE(backdrop->MatchesAddress("http://b/"));
}

} // namespace
