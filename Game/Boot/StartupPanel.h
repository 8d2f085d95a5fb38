#pragma once
// The start-up screen: application identifier and version, the agreement
// texts and toggle, the server that will be entered, the server panel with
// its groups and the last/previous shortcuts, the notice panel, the repair
// action and the enter action; and the server directory that fetches the
// account's signed server list and resolves server hosts.
//
// Widgets are kept as their observable state (texts, visibility, scale,
// toggles and list rows); the UI framework's views draw them.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Boot/StartupServices.h"
#include "Game/Boot/StartupWidgets.h"

namespace game::startup {

struct ServerInfo {
    int32_t id = 0;
    std::string name;
    int32_t zone = 0;
    int32_t status = 0;
    int32_t group = 0;
    std::string address; // host, optionally ":port"
    std::string tag;     // the server's resource address
    std::string port;
};

// The static server data: groups in their fixed order, the selected server,
// the tag filter, the notices and the last two servers entered (player
// preferences).
class ServerList {
public:
    static constexpr const char* kLastKey = "server.last";
    static constexpr const char* kPreviousKey = "server.previous";
    using Group = std::pair<std::string, std::vector<ServerInfo>>;

    static const std::vector<Group>& GetGroups() { return groups; }
    // The servers stored as last and previous (the previous only when its id
    // differs from the last).
    static std::pair<std::optional<ServerInfo>, std::optional<ServerInfo>> GetLastTwo();
    static void SetLast(const ServerInfo& server);
    static std::optional<ServerInfo> Find(int32_t id);
    static void Clear();

    static inline std::vector<Group> groups;
    static inline std::optional<ServerInfo> selected;
    static inline std::string tagFilter;
    static inline std::optional<std::vector<std::pair<std::string, std::string>>> notices;
};

// A server's label: the name and a status suffix.
struct ServerLabel {
    static std::string Text(const ServerInfo& server);
    void Set(const ServerInfo& server) { text = Text(server); }
    std::string text;
};

class ServerDirectory {
public:
    static constexpr const char* kServerListUrl = "https://login.quelt.game/serverlist";
    static constexpr const char* kContentType = "text/plain; charset=utf-8";
    static constexpr const char* kErrorFormat = "The server list could not be loaded ({0}). Retry?";
    static constexpr const char* kParseFormat = "The server list could not be read ({0}). Retry?";
    static constexpr const char* kParseText = "bad answer";
    static constexpr const char* kDefaultSigningKey = "QueltServerList";
    static constexpr const char* kJsonPrefix = "https://login.quelt.game";
    static constexpr const char* kJsonPath = "/server/";

    struct Entry {
        std::string id;
        std::string title;
    };
    // The signed request (JSON, then Base64).
    struct ServerListRequest {
        std::string account;
        std::string sign;
    };
    struct ServerListAnswer {
        bool success = false;
        std::string message;
        std::vector<Entry> servers;
    };

    static ServerDirectory& Instance();
    // Blocks for the POST (up to the transport's 10 s). Failures end in the
    // retry-or-quit box.
    void FetchServerList();
    const std::optional<ServerListAnswer>& GetResponse() const { return last_; }
    // A numeric address unchanged; else the name's first address; none (and
    // an error line) when the name does not resolve.
    static std::optional<std::string> ResolveHost(const std::string& host);
    // Reads an answer text (Base64 or plain JSON); none when it is not one.
    static std::optional<ServerListAnswer> ParseAnswer(const std::string& text);

    // A server's details (the JSON answer of RequestJson).
    struct Details {
        int32_t id = 0;
        std::string host;
        std::string group;
        std::string port;
        int32_t zone = 0;
        std::string resourceUrl;
    };
    static std::optional<Details> ParseDetails(const std::string& text);
    using DetailsCallback = std::function<void(const std::optional<Details>&, const std::string& error)>;
    // GETs the prefix, the path and the suffix (escaped: an entry's
    // identifier never changes where the request goes) on the shared host;
    // calls back with the details and an empty error, or none and the error
    // (or the received text when it is not the details).
    void RequestJson(const std::string& suffix, DetailsCallback callback);
    std::string jsonPrefix = kJsonPrefix;

    // Settings: the list address and the signing key (defaults built in).
    std::string serverListUrl = kServerListUrl;
    std::string signingKey = kDefaultSigningKey;

private:
    void ShowRetry(const std::string& text);
    std::optional<ServerListAnswer> last_;
};

class StartupPanel {
public:
    static constexpr const char* kViewName = "StartupPanel";
    static constexpr const char* kHiddenViewName = "DebugView";
    static constexpr const char* kAgreementPrefix = "agreement.";
    static constexpr const char* kStreamingPrefix = "file://";
    static constexpr const char* kAgreementFiles[3] = {"agreement3.txt", "agreement1.txt", "agreement2.txt"};
    static constexpr const char* kBackgroundFile = "startup_bg.png";
    static constexpr const char* kLogoFile = "startup_logo.png";
    static constexpr const char* kTextLineFile = "startup_text.txt";
    static constexpr const char* kVersionPrefix = "Version ";
    static constexpr const char* kIdentifierPrefix = "App ";
    static constexpr const char* kLoginTextPrefix = "login:";
    static constexpr const char* kPleaseAccept = "Please accept the agreements first.";
    static constexpr const char* kNoServer = "No server is available.";
    static constexpr const char* kRepairQuestion = "Repair clears downloaded data and settings. Continue?";
    static constexpr const char* kUnresolvedHost = "The server address cannot be found. Choose another server.";
    static constexpr const char* kDefaultTag = "default";
    static constexpr const char* kNoServerLog = "Enter without a server";
    static constexpr int32_t kHiddenTaps = 10;
    static constexpr size_t kScrollbarGroups = 6;

    static StartupPanel* Current() { return current_; }
    ~StartupPanel();

    void Awake();
    void Reset();
    void OpenServerList();
    void RefreshSelectedServer();
    void BuildNoticeTabs();
    void ShowGroupServers(const std::string& key, std::vector<ServerInfo>* servers);
    void SelectServer(const ServerInfo& server);
    void EnterGame(const ServerInfo* server);
    void ShowNoticeText(const std::string& text);
    void ShowPopupText(const std::string& text);
    // The enter button, the logo tap, the repair button, the shortcuts.
    void OnEnterClicked();
    void OnLogoTapped();
    void OnRepairClicked();
    void OnLastClicked();
    void OnPreviousClicked();
    // Group scrollbar and list scrolling.
    void OnScrollbarChanged(float value);
    void OnGroupListScrolled(float position);

    std::optional<ServerInfo> GetPreferredServer() const;
    void UpdateGroupScrollbar();
    static std::string LastPathPart(const std::string& text);
    // False (and the unresolved-host box) when the host does not resolve;
    // nothing is written then.
    static bool SaveServer(const ServerInfo* server);
    void Connect(const ServerInfo* server);
    void ClearNotices();
    static void EmptyFolder(const std::string& folder);
    std::string agreementKey() const;
    // Whether the agreement-text load has finished.
    bool AgreementsLoaded() const { return agreementsLoaded; }

    // The SDK manager's reports open the panel and run a follow-up step
    // (1: notices, 2: selected server).
    static void ShowAfterReport(int step);
    // The engine's download cache.
    static inline std::function<void()> clearCache;
    // The connection flow (connects to the server GameData holds).
    static inline std::function<void()> connect;

    // Widget state.
    std::shared_ptr<UIView> view = std::make_shared<UIView>(kViewName);
    std::vector<std::string> groupRows;
    std::vector<ServerInfo> serverRows;
    std::optional<int32_t> markedServerId;
    std::vector<std::string> noticeTabs;
    bool noticePanelVisible = false;
    std::string noticeText;
    std::string popupText;
    bool popupVisible = false;
    float popupScroll = 1.0f;
    bool serverPanelVisible = false;
    ServerLabel selectedLabel;
    bool lastButtonVisible = false;
    ServerLabel lastLabel;
    bool previousButtonVisible = false;
    ServerLabel previousLabel;
    std::string versionLabel;
    std::string identifierLabel;
    std::string textLine;
    ImageWidget background;
    ImageWidget logo;
    bool agreementToggle = false;
    std::array<bool, 3> agreementLinkVisible{};
    float agreementRowScale = 0.0f;
    float groupScrollbarScale = 0.0f;
    float groupScrollbarValue = 0.0f;
    float groupListPosition = 0.0f;
    bool dragging = false;
    int32_t tapCount = 0;
    // Texts 1, 2, 3.
    std::array<std::string, 3> agreementTexts;
    bool agreementsLoaded = false;

private:
    void StartAgreementLoad();
    void StartStreamingLoads();
    uint64_t agreementRoutine_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    static inline StartupPanel* current_ = nullptr;
};

// The second start-up view: the servers of the server-list answer; picking
// one (with the agreement accepted) fetches its details and enters it.
class WebLoginView {
public:
    static constexpr const char* kViewName = "WebLoginView";
    static constexpr const char* kErrorFormat = "The server could not be reached ({0}).";
    struct Row {
        ServerDirectory::Entry entry;
        bool on = false;
        bool interactable = true;
    };
    static WebLoginView* Current() { return current_; }
    static const std::string& LastResourceUrl() { return lastResourceUrl_; }
    ~WebLoginView();

    void Awake();
    void BuildList();
    // A row switched on.
    void OnRowSelected(size_t index);
    void Enter(const ServerDirectory::Details& details, const ServerDirectory::Entry& entry);
    // The index-bound list.
    void SetData(std::vector<ServerDirectory::Entry> data);
    std::optional<ServerDirectory::Entry> RowAt(int32_t index) const;
    void Close();

    std::shared_ptr<UIView> view = std::make_shared<UIView>(kViewName);
    bool agreementToggle = false;
    std::vector<Row> rows;
    std::vector<ServerDirectory::Entry> data;
    int32_t boundRowCount = 0;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    static inline WebLoginView* current_ = nullptr;
    static inline std::string lastResourceUrl_;
};

} // namespace game::startup
