// The start-up screen's rules and the server directory.
#include "BootTestSupport.h"
#include "LocalServer.h"

#include "Game/Boot/WebService.h"

#include <fstream>

#include "Game/Assets/ResourceManager.h"
#include "Game/Boot/LaunchFlow.h"
#include "Game/Boot/StartupPanel.h"
#include "Game/Core/DataUtil.h"

namespace {

using namespace game;
using namespace game::startup;

ServerInfo Server(int32_t id, const std::string& tag = "", const std::string& address = "127.0.0.1:7000")
{
    ServerInfo s;
    s.id = id;
    s.name = "S" + std::to_string(id);
    s.zone = id * 10;
    s.group = 1;
    s.address = address;
    s.tag = tag;
    s.port = "7000";
    return s;
}

class Startup : public boottest::BootFixture {
protected:
    void SetUp() override
    {
        BootFixture::SetUp();
        ServerList::Clear();
        ResourceManager::noDownload = true; // enter connects directly unless a test says otherwise
        StartupPanel::connect = [this] { ++connects; };
        StartupPanel::clearCache = [this] { ++cacheClears; };
    }
    void TearDown() override
    {
        ResourceManager::noDownload = false;
        StartupPanel::connect = nullptr;
        StartupPanel::clearCache = nullptr;
        ServerList::Clear();
        BootFixture::TearDown();
    }
    // The player enters a server the way the panel does (select, then enter).
    void Enter(StartupPanel& panel, const ServerInfo& server)
    {
        panel.SelectServer(server);
        panel.OnEnterClicked();
        ServerList::selected.reset();
    }
    void WriteStreaming(const std::string& name, const std::string& text)
    {
        std::ofstream(root / "streaming" / name) << text;
    }
    int connects = 0;
    int cacheClears = 0;
};

TEST_F(Startup, AgreementKeyCarriesTheVersionAndMissingTextsCountAsAccepted)
{
    StartupPanel panel;
    panel.Awake();
    ASSERT_TRUE(FramesUntil([&] { return panel.AgreementsLoaded(); }));
    EXPECT_EQ(panel.agreementKey(), "agreement.game.quelt.test1.2.3");
    EXPECT_EQ(PrefsUtil::GetInt(panel.agreementKey()), 1);
    EXPECT_TRUE(panel.agreementToggle);
    EXPECT_EQ(panel.agreementRowScale, 0.0f);
    EXPECT_EQ(panel.identifierLabel, "App game.quelt.test 1.2.3");

    // With two texts present the toggle starts off and enter asks to accept.
    WriteStreaming("agreement1.txt", "terms");
    WriteStreaming("agreement2.txt", "privacy");
    AppEnvironment::Current().version = "1.2.4";
    StartupPanel next;
    next.Awake();
    ASSERT_TRUE(FramesUntil([&] { return next.AgreementsLoaded(); }));
    EXPECT_FALSE(next.agreementToggle);
    EXPECT_EQ(next.agreementTexts[0], "terms");
    EXPECT_EQ(next.agreementLinkVisible, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(next.agreementRowScale, 1.0f);
    ServerList::groups = {{"1", {Server(1)}}};
    TipUtil::shown.clear();
    next.OnEnterClicked();
    EXPECT_EQ(TipUtil::shown, (std::vector<std::string>{StartupPanel::kPleaseAccept}));
    EXPECT_EQ(connects, 0);
    next.agreementToggle = true;
    ServerList::selected = Server(1);
    next.OnEnterClicked();
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(PrefsUtil::GetInt(next.agreementKey()), 1);
}

TEST_F(Startup, PreferredServerFollowsTheTagFilterAndShortcuts)
{
    StartupPanel panel;
    panel.agreementToggle = true;
    ServerList::groups = {{"1", {Server(1, "cdn/a"), Server(2, "cdn/b"), Server(3, "x/y/z/res")}}};
    Enter(panel, Server(1, "cdn/a"));
    Enter(panel, Server(2, "cdn/b"));
    Enter(panel, Server(2, "cdn/b")); // the same server again keeps the previous one
    auto [last, previous] = ServerList::GetLastTwo();
    ASSERT_TRUE(last && previous);
    EXPECT_EQ(last->id, 2);
    EXPECT_EQ(previous->id, 1);
    EXPECT_EQ(SettingsStore::Get(SettingsStore::kServerId), "2");
    EXPECT_EQ(net::GameData::Instance().Zone, "20");

    ServerList::tagFilter = "cdn/a";
    EXPECT_EQ(panel.GetPreferredServer()->id, 1);
    panel.OpenServerList();
    EXPECT_FALSE(panel.lastButtonVisible);
    EXPECT_TRUE(panel.previousButtonVisible);
    EXPECT_EQ(panel.serverRows.front().id, 3) << "servers show by descending id";

    ServerList::tagFilter = "other";
    EXPECT_FALSE(panel.GetPreferredServer());
    panel.RefreshSelectedServer();
    EXPECT_EQ(ServerList::selected->id, 3) << "the first server of the first non-empty group";
    EXPECT_EQ(panel.versionLabel, "Version 1.2.3 res");
    ServerList::selected = Server(1, "cdn/a");
    panel.RefreshSelectedServer();
    EXPECT_EQ(panel.versionLabel, "Version 1.2.3 cdn/a") << "two parts show whole";

    for (auto [text, part] : std::vector<std::pair<std::string, std::string>>{
             {"a", "a"}, {"a/b", "a/b"}, {"a/b/c", "c"}, {"http://h/res/", ""}})
        EXPECT_EQ(StartupPanel::LastPathPart(text), part) << text;
}

TEST_F(Startup, ScrollbarHiddenViewAndStatusLabels)
{
    StartupPanel panel;
    for (size_t groups : {6u, 7u})
    {
        ServerList::groups.clear();
        for (size_t i = 0; i < groups; ++i)
            ServerList::groups.push_back({std::to_string(i), {Server(int32_t(i) + 1)}});
        panel.OpenServerList();
        EXPECT_EQ(panel.groupScrollbarScale, groups > 6 ? 1.0f : 0.0f) << groups;
    }
    panel.dragging = true;
    panel.OnGroupListScrolled(0.4f);
    EXPECT_EQ(panel.groupScrollbarValue, 0.4f);
    panel.OnScrollbarChanged(1.0f);
    EXPECT_EQ(panel.groupListPosition, 0.99999f);

    for (int i = 0; i < 9; ++i)
        panel.OnLogoTapped();
    EXPECT_FALSE(AssetCache::Instance().Get(StartupPanel::kHiddenViewName));
    panel.OnLogoTapped();
    EXPECT_TRUE(AssetCache::Instance().Get(StartupPanel::kHiddenViewName)->visible);
    EXPECT_EQ(panel.tapCount, 0);
    panel.OnLogoTapped();
    EXPECT_EQ(panel.tapCount, 1);

    ServerInfo s = Server(5);
    s.status = 111;
    EXPECT_EQ(ServerLabel::Text(s), "S5 (busy)");
    s.status = 101;
    EXPECT_EQ(ServerLabel::Text(s), "S5 (new)");
    s.status = 1;
    EXPECT_EQ(ServerLabel::Text(s), "S5");
}

TEST_F(Startup, ResetWipesCachePrefsAndFolderAlsoOnAFreshInstall)
{
    StartupPanel panel;
    PrefsUtil::SetInt("kept", 1);
    AssetPaths::downloadFolder = (root / "download").string();
    std::filesystem::create_directories(root / "download" / "sub");
    std::ofstream(root / "download" / "sub" / "a.bundle") << "x";
    std::ofstream(root / "download" / "b.bundle") << "y";
    panel.OnRepairClicked();
    EXPECT_EQ(Box()->label, StartupPanel::kRepairQuestion);
    Box()->OnConfirm();
    EXPECT_EQ(cacheClears, 1);
    EXPECT_FALSE(PrefsUtil::HasKey("kept"));
    EXPECT_TRUE(std::filesystem::exists(root / "download"));
    EXPECT_TRUE(std::filesystem::is_empty(root / "download"));

    // Fresh install: no downloaded folder at all.
    std::filesystem::remove_all(root / "download");
    PrefsUtil::SetInt("kept", 1);
    EXPECT_NO_THROW(panel.Reset());
    EXPECT_FALSE(PrefsUtil::HasKey("kept"));
    EXPECT_EQ(cacheClears, 2);
}

TEST_F(Startup, AnUnresolvableHostIsShownBeforeAnythingIsWritten)
{
    StartupPanel panel;
    panel.agreementToggle = true;
    Enter(panel, Server(4, "", "no-such-host.invalid:7000"));
    EXPECT_EQ(Box()->label, StartupPanel::kUnresolvedHost);
    EXPECT_FALSE(PrefsUtil::HasKey(SettingsStore::kServerId));
    EXPECT_FALSE(PrefsUtil::HasKey(ServerList::kLastKey));
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(ServerDirectory::ResolveHost("10.1.2.3"), std::optional<std::string>("10.1.2.3"));
    EXPECT_EQ(ServerDirectory::ResolveHost("localhost").has_value(), true);
}

TEST_F(Startup, EnteringWithTheLaunchFlowHidesThePanelAndSetsTheAddress)
{
    ResourceManager::noDownload = false;
    LaunchFlow flow;
    StartupPanel panel;
    panel.agreementToggle = true;
    panel.view->visible = true;
    Enter(panel, Server(8, "http://127.0.0.1:1/res/"));
    EXPECT_FALSE(panel.view->visible);
    EXPECT_EQ(AssetPaths::serverUrl, "http://127.0.0.1:1/res/");
    EXPECT_EQ(ServerList::tagFilter, "http://127.0.0.1:1/res/");
    EXPECT_EQ(connects, 0);
    AssetPaths::serverUrl.clear();
}

TEST_F(Startup, ServerListFetchIsSignedAndAFailureOffersRetryOrQuit)
{
    boottest::LocalServer web;
    std::string answer = Base64Text::Encode(R"({"success": true, "servers": [{"id": "s1", "title": "One"}]})");
    web.server.Post("/list", [&](const httplib::Request& r, httplib::Response& s) {
        web.Record(r);
        s.set_content(answer, "text/plain");
    });
    ServerDirectory& directory = ServerDirectory::Instance();
    directory.serverListUrl = web.Url("/list");
    directory.signingKey = "test-key";
    net::GameData::Instance().Account = "acc-1";
    directory.FetchServerList();
    ASSERT_TRUE(directory.GetResponse());
    EXPECT_EQ(directory.GetResponse()->servers.at(0).title, "One");
    EXPECT_FALSE(Box()->panelActive);
    const std::string body = Base64Text::Decode(web.Requests().at(0).substr(web.Requests().at(0).find(' ') + 1));
    EXPECT_NE(body.find(R"("account":"acc-1")"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("sign":")"), std::string::npos) << body;
    for (const std::string& line : log)
        EXPECT_EQ(line.find("acc-1"), std::string::npos) << line;

    // Plain JSON answers are read unchanged; refused and unreadable ones ask.
    answer = R"({"success": false, "message": "maintenance"})";
    directory.FetchServerList();
    EXPECT_NE(Box()->label.find("maintenance"), std::string::npos);
    answer = "<html>";
    directory.FetchServerList();
    EXPECT_NE(Box()->label.find(ServerDirectory::kParseText), std::string::npos);
    Box()->OnCancel();
    EXPECT_EQ(quits, 1);

    directory.serverListUrl = "http://127.0.0.1:1/list";
    directory.FetchServerList();
    EXPECT_TRUE(Box()->panelActive);
    directory.serverListUrl = web.Url("/list");
    answer = Base64Text::Encode(R"({"success": true})");
    Box()->OnConfirm();
    EXPECT_TRUE(directory.GetResponse()->success) << "retry repeats the whole fetch";
    directory.serverListUrl = ServerDirectory::kServerListUrl;
}

TEST_F(Startup, WebLoginViewEntersAPickedServerAndReEnablesAFailedRow)
{
    boottest::LocalServer web;
    web.server.Post("/list", [&](const httplib::Request& r, httplib::Response& s) {
        web.Record(r);
        s.set_content(R"({"success": true, "servers": [{"id": "s1", "title": "One"}, {"id": "../x?y", "title": "Bad"}]})",
                      "application/json");
    });
    std::string lastTarget;
    web.server.Get(R"(/server/(.*))", [&](const httplib::Request& r, httplib::Response& s) {
        web.Record(r);
        {
            std::lock_guard<std::mutex> lock(web.mutex);
            lastTarget = r.target;
        }
        if (r.path == "/server/s1")
            s.set_content(R"({"id": 11, "host": "127.0.0.1", "group": "2", "port": "7100", "zone": 3, "resUrl": ""})",
                          "application/json");
        else
            s.status = 404;
    });
    ServerDirectory& directory = ServerDirectory::Instance();
    directory.serverListUrl = web.Url("/list");
    directory.jsonPrefix = web.Url("");
    directory.FetchServerList();

    {
        WebLoginView off;
        off.Awake();
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(web.count.load(), 1) << "nothing is fetched while the agreement is off";
        EXPECT_TRUE(off.rows.at(0).interactable);
    }

    WebLoginView view;
    view.Awake();
    view.agreementToggle = true;
    view.OnRowSelected(1);
    EXPECT_FALSE(view.rows[1].interactable);
    ASSERT_TRUE(FramesUntil([&] { return Box()->panelActive; }));
    EXPECT_TRUE(view.rows[1].interactable);
    EXPECT_EQ(lastTarget, "/server/..%2Fx%3Fy")
        << "the identifier stays inside the path";

    view.OnRowSelected(0);
    ASSERT_TRUE(FramesUntil([&] { return connects == 1; }));
    EXPECT_EQ(SettingsStore::Get(SettingsStore::kServerId), "11");
    EXPECT_EQ(SettingsStore::Get(SettingsStore::kServerPort), "7100");
    EXPECT_EQ(net::GameData::Instance().ServerName, "One");
    EXPECT_EQ(net::GameData::Instance().Zone, "3");

    view.SetData({{"a", "A"}, {"b", "B"}});
    EXPECT_EQ(view.boundRowCount, 2);
    EXPECT_EQ(view.RowAt(1)->title, "B");
    EXPECT_FALSE(view.RowAt(2));
    EXPECT_FALSE(view.RowAt(-1));
    directory.serverListUrl = ServerDirectory::kServerListUrl;
    directory.jsonPrefix = ServerDirectory::kJsonPrefix;
}

} // namespace
