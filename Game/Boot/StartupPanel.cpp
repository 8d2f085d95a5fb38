#include "Game/Boot/StartupPanel.h"

#include <algorithm>
#include <filesystem>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/HttpHelpers.h"
#include "Game/Assets/MessageBox.h"
#include "Game/Assets/ResourceManager.h"
#include "Game/Assets/WebRequest.h"
#include "Game/Boot/LaunchFlow.h"
#include "Game/Boot/SdkManager.h"
#include "Game/Boot/WebService.h"
#include "Game/Core/DataUtil.h"
#include "Game/Core/GameLog.h"
#include "Game/Core/Prefs/PrefsUtil.h"
#include "Game/Net/Connection/ConnectionServices.h"
#include "Game/Util/GameUtil.h"

namespace game::startup {
namespace {

std::string Format1(std::string format, const std::string& value)
{
    if (size_t at = format.find("{0}"); at != std::string::npos)
        format.replace(at, 3, value);
    return format;
}

int32_t ParseInt(const std::string& text)
{
    try
    {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used == text.size() && v >= INT32_MIN && v <= INT32_MAX)
            return static_cast<int32_t>(v);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}

bool PassesFilter(const ServerInfo& server)
{
    return ServerList::tagFilter.empty() || ServerList::tagFilter == server.tag;
}

std::string StreamingUrl(const std::string& file)
{
    return std::string(StartupPanel::kStreamingPrefix) + AppEnvironment::Current().streamingAssetsPath + "/" + file;
}

} // namespace

// ---------------------------------------------------------------- ServerList

std::optional<ServerInfo> ServerList::Find(int32_t id)
{
    for (const Group& group : groups)
        for (const ServerInfo& server : group.second)
            if (server.id == id)
                return server;
    return std::nullopt;
}

std::pair<std::optional<ServerInfo>, std::optional<ServerInfo>> ServerList::GetLastTwo()
{
    std::optional<ServerInfo> last, previous;
    if (PrefsUtil::HasKey(kLastKey))
        last = Find(PrefsUtil::GetInt(kLastKey));
    if (PrefsUtil::HasKey(kPreviousKey))
    {
        const int32_t id = PrefsUtil::GetInt(kPreviousKey);
        if (!PrefsUtil::HasKey(kLastKey) || id != PrefsUtil::GetInt(kLastKey))
            previous = Find(id);
    }
    return {last, previous};
}

void ServerList::SetLast(const ServerInfo& server)
{
    const bool hasLast = PrefsUtil::HasKey(kLastKey);
    const int32_t last = PrefsUtil::GetInt(kLastKey);
    if (hasLast && last == server.id)
        return;
    if (hasLast)
        PrefsUtil::SetInt(kPreviousKey, last);
    PrefsUtil::SetInt(kLastKey, server.id);
}

void ServerList::Clear()
{
    groups.clear();
    selected.reset();
    tagFilter.clear();
    notices.reset();
}

std::string ServerLabel::Text(const ServerInfo& server)
{
    if (server.status == 111 || server.status == 112)
        return server.name + " (busy)";
    if (server.status == 101)
        return server.name + " (new)";
    return server.name;
}

// ----------------------------------------------------------- ServerDirectory

ServerDirectory& ServerDirectory::Instance()
{
    static ServerDirectory directory;
    return directory;
}

std::optional<std::string> ServerDirectory::ResolveHost(const std::string& host)
{
    unsigned char buffer[sizeof(in6_addr)];
    if (inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1)
        return host;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr)
    {
        GameLog::Error("Server host does not resolve: " + host);
        return std::nullopt;
    }
    char text[INET6_ADDRSTRLEN] = {};
    const void* address = result->ai_family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(result->ai_addr)->sin6_addr);
    const bool ok = inet_ntop(result->ai_family, address, text, sizeof(text)) != nullptr;
    freeaddrinfo(result);
    if (!ok)
        return std::nullopt;
    return std::string(text);
}

std::optional<ServerDirectory::ServerListAnswer> ServerDirectory::ParseAnswer(const std::string& text)
{
    const std::string decoded = Base64Text::Decode(text);
    const nlohmann::json json = nlohmann::json::parse(decoded, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    ServerListAnswer answer;
    if (json.contains("success") && json["success"].is_boolean())
        answer.success = json["success"].get<bool>();
    if (json.contains("message") && json["message"].is_string())
        answer.message = json["message"].get<std::string>();
    if (json.contains("servers") && json["servers"].is_array())
        for (const nlohmann::json& item : json["servers"])
        {
            if (!item.is_object())
                continue;
            Entry entry;
            if (item.contains("id") && item["id"].is_string())
                entry.id = item["id"].get<std::string>();
            if (item.contains("title") && item["title"].is_string())
                entry.title = item["title"].get<std::string>();
            answer.servers.push_back(std::move(entry));
        }
    return answer;
}

std::optional<ServerDirectory::Details> ServerDirectory::ParseDetails(const std::string& text)
{
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    auto textOf = [&](const char* key) -> std::optional<std::string> {
        auto found = json.find(key);
        if (found == json.end())
            return std::string();
        if (found->is_string())
            return found->get<std::string>();
        if (found->is_number_integer())
            return std::to_string(found->get<int64_t>());
        return std::nullopt;
    };
    auto numberOf = [&](const char* key) -> std::optional<int32_t> {
        auto found = json.find(key);
        if (found == json.end())
            return 0;
        if (found->is_number_integer() && found->get<int64_t>() >= INT32_MIN && found->get<int64_t>() <= INT32_MAX)
            return static_cast<int32_t>(found->get<int64_t>());
        return std::nullopt;
    };
    Details d;
    auto id = numberOf("id");
    auto zone = numberOf("zone");
    auto host = textOf("host");
    auto group = textOf("group");
    auto port = textOf("port");
    auto res = textOf("resUrl");
    if (!id || !zone || !host || !group || !port || !res)
        return std::nullopt;
    d.id = *id;
    d.zone = *zone;
    d.host = *host;
    d.group = *group;
    d.port = *port;
    d.resourceUrl = *res;
    return d;
}

void ServerDirectory::RequestJson(const std::string& suffix, DetailsCallback callback)
{
    auto request = std::make_shared<QueltWebRequest>(jsonPrefix + kJsonPath + WebServiceRequest::Escape(suffix), "GET");
    request->set_timeout(WebServiceRequest::kTimeoutSeconds);
    request->set_downloadHandler(DownloadHandlerBuffer::Create());
    request->SendWebRequest();
    CoroutineHost::Instance().Start([request, callback = std::move(callback)] {
        if (!request->isDone())
            return true;
        std::optional<Details> details;
        std::string error = request->error();
        if (error.empty() && request->isHttpError())
            error = "HTTP " + std::to_string(request->responseCode());
        if (error.empty())
        {
            const std::string text = request->downloadHandler() ? request->downloadHandler()->text() : "";
            details = ParseDetails(text);
            if (!details)
                error = text.empty() ? "empty answer" : text;
        }
        request->Dispose();
        if (callback)
            callback(details, error);
        return false;
    });
}

void ServerDirectory::ShowRetry(const std::string& text)
{
    MessageBoxes::ShowTwo([] { Instance().FetchServerList(); }, [] { AppActions::Quit(); }, text);
}

void ServerDirectory::FetchServerList()
{
    const std::string account = net::GameData::Instance().Account;
    const std::string sign = GameUtil::SignFields({{"account", account}}, signingKey);
    const ServerListRequest record{account, sign};
    const nlohmann::json request = {{"account", record.account}, {"sign", record.sign}};
    const std::string body = Base64Text::Encode(request.dump());
    // The request is signed and names the account: only its size is logged.
    GameLog::Info("Server list request (" + std::to_string(body.size()) + " bytes)");
    std::string error;
    const std::string text = HttpHelper::Request(serverListUrl, body, HttpHelper::MethodPost, error);
    GameLog::Info("Server list answer (" + std::to_string(text.size()) + " bytes)");
    if (!error.empty())
    {
        ShowRetry(Format1(kErrorFormat, error));
        return;
    }
    last_ = ParseAnswer(text);
    if (!last_)
    {
        ShowRetry(Format1(kParseFormat, kParseText));
        return;
    }
    if (last_->success)
        return;
    ShowRetry(Format1(kErrorFormat, last_->message));
}

// -------------------------------------------------------------- StartupPanel

StartupPanel::~StartupPanel()
{
    *alive_ = false;
    if (agreementRoutine_ != 0)
        CoroutineHost::Instance().Stop(agreementRoutine_);
    if (current_ == this)
        current_ = nullptr;
}

std::string StartupPanel::agreementKey() const
{
    const AppEnvironment& app = AppEnvironment::Current();
    return std::string(kAgreementPrefix) + app.identifier + app.version;
}

void StartupPanel::Awake()
{
    MainHud::Instance().AddToViewLayer(view);
    background.visible = false;
    logo.visible = false;
    // Cleared before the loads start: a local file may load at once.
    textLine.clear();
    StartStreamingLoads();
    const AppEnvironment& app = AppEnvironment::Current();
    identifierLabel = std::string(kIdentifierPrefix) + app.identifier + " " + app.version;
    popupVisible = false;
    serverPanelVisible = false;
    agreementLinkVisible = {false, false, false};
    agreementRowScale = 0.0f;
    StartAgreementLoad();
    current_ = this;
}

void StartupPanel::StartStreamingLoads()
{
    // The loaders outlive the panel on the shared host and leave it alone
    // once it is gone.
    std::weak_ptr<void> owner = alive_;
    StreamingAssetLoader::LoadImage(owner, kBackgroundFile, &background, false);
    StreamingAssetLoader::LoadImage(owner, kLogoFile, &logo, true);
    StreamingAssetLoader::LoadText(owner, kTextLineFile, &textLine);
}

void StartupPanel::StartAgreementLoad()
{
    auto index = std::make_shared<int>(0);
    auto download = std::make_shared<std::shared_ptr<WWW>>(std::make_shared<WWW>(StreamingUrl(kAgreementFiles[0])));
    agreementRoutine_ = CoroutineHost::Instance().Start([this, index, download] {
        std::shared_ptr<WWW>& current = *download;
        if (!current->isDone())
            return true;
        // Files are read in the order text 3, text 1, text 2.
        static constexpr int kSlot[3] = {2, 0, 1};
        if (current->error().empty())
            agreementTexts[kSlot[*index]] = current->text();
        current->Dispose();
        if (++*index < 3)
        {
            current = std::make_shared<WWW>(StreamingUrl(kAgreementFiles[*index]));
            return true;
        }
        if (agreementTexts[0].empty() && agreementTexts[1].empty())
            PrefsUtil::SetInt(agreementKey(), 1);
        for (int i = 0; i < 3; ++i)
            agreementLinkVisible[i] = !agreementTexts[i].empty();
        if (!agreementTexts[0].empty() || !agreementTexts[1].empty() || !agreementTexts[2].empty())
            agreementRowScale = 1.0f;
        agreementToggle = PrefsUtil::GetInt(agreementKey()) == 1;
        agreementsLoaded = true;
        agreementRoutine_ = 0;
        return false;
    });
}

void StartupPanel::OnScrollbarChanged(float value)
{
    groupScrollbarValue = value;
    groupListPosition = std::clamp(value, 0.000001f, 0.99999f);
}

void StartupPanel::OnGroupListScrolled(float position)
{
    groupListPosition = position;
    if (dragging)
        groupScrollbarValue = position;
}

void StartupPanel::OnEnterClicked()
{
    if (!agreementToggle)
    {
        TipUtil::Show(kPleaseAccept);
        return;
    }
    const std::optional<ServerInfo> server = GetPreferredServer();
    if (!server)
    {
        MessageBoxes::Show(nullptr, kNoServer);
        return;
    }
    EnterGame(&*server);
    PrefsUtil::SetInt(agreementKey(), 1);
}

void StartupPanel::OnLastClicked()
{
    if (auto last = ServerList::GetLastTwo().first)
        SelectServer(*last);
}

void StartupPanel::OnPreviousClicked()
{
    if (auto previous = ServerList::GetLastTwo().second)
        SelectServer(*previous);
}

void StartupPanel::OnRepairClicked()
{
    std::weak_ptr<bool> alive = alive_;
    MessageBoxes::Show(
        [this, alive] {
            if (!alive.expired())
                Reset();
        },
        kRepairQuestion);
}

std::optional<ServerInfo> StartupPanel::GetPreferredServer() const
{
    if (ServerList::selected)
        return ServerList::selected;
    auto [last, previous] = ServerList::GetLastTwo();
    if (last && PassesFilter(*last))
        return last;
    if (previous && PassesFilter(*previous))
        return previous;
    return std::nullopt;
}

void StartupPanel::EnterGame(const ServerInfo* server)
{
    if (server != nullptr && !SaveServer(server))
        return;
    LaunchFlow* launch = LaunchFlow::Instance();
    if (!ResourceManager::noDownload && !ResourceManager::noLaunchFlow && launch != nullptr && server != nullptr)
    {
        if (!server->tag.empty())
        {
            launch->SetServerUrl(server->tag);
            ServerList::tagFilter = server->tag;
        }
        else
            ServerList::tagFilter = kDefaultTag;
        view->SetVisible(false, true);
        launch->StartUpdate();
        return;
    }
    Connect(server);
}

bool StartupPanel::SaveServer(const ServerInfo* server)
{
    if (server == nullptr)
        return true;
    const size_t colon = server->address.find(':');
    const std::string host = colon == std::string::npos ? server->address : server->address.substr(0, colon);
    // Resolved before anything is written: an unknown host leaves the stored
    // server as it was and tells the player.
    const std::optional<std::string> resolved = ServerDirectory::ResolveHost(host);
    if (!resolved)
    {
        MessageBoxes::Show(nullptr, kUnresolvedHost);
        return false;
    }
    const AppEnvironment& app = AppEnvironment::Current();
    SettingsStore::SetServerGroup(std::to_string(server->group));
    SettingsStore::SetServerId(std::to_string(server->id));
    ServerList::SetLast(*server);
    SettingsStore::SetServerHost(*resolved);
    SettingsStore::SetServerPort(server->port);
    SettingsStore::SetLoginText(std::string(kLoginTextPrefix) + app.identifier + app.version);

    net::GameData& data = net::GameData::Instance();
    data.ServerName = server->name;
    data.ServerText = server->name;
    data.Zone = std::to_string(server->zone);
    data.ServerId = ParseInt(SettingsStore::Get(SettingsStore::kServerId));
    data.ServerNumber = data.ServerId;
    data.ServerHost = SettingsStore::Get(SettingsStore::kServerHost);
    data.GameServerPort = ParseInt(SettingsStore::Get(SettingsStore::kServerPort));
    data.LoginText = SettingsStore::Get(SettingsStore::kServerHost) + ":" + SettingsStore::Get(SettingsStore::kServerPort);
    return true;
}

void StartupPanel::Connect(const ServerInfo* server)
{
    if (server == nullptr)
    {
        GameLog::Error(kNoServerLog);
        return;
    }
    if (connect)
        connect();
}

void StartupPanel::OpenServerList()
{
    serverPanelVisible = true;
    groupRows.clear();
    for (const ServerList::Group& group : ServerList::GetGroups())
        groupRows.push_back(group.first);
    if (!groupRows.empty())
    {
        // Selecting the first row fires its callback.
        ServerList::Group& first = ServerList::groups.front();
        ShowGroupServers(first.first, &first.second);
    }
    auto [last, previous] = ServerList::GetLastTwo();
    lastButtonVisible = last && PassesFilter(*last);
    lastLabel.text = lastButtonVisible ? ServerLabel::Text(*last) : std::string();
    previousButtonVisible = previous && PassesFilter(*previous);
    previousLabel.text = previousButtonVisible ? ServerLabel::Text(*previous) : std::string();
    UpdateGroupScrollbar();
}

void StartupPanel::UpdateGroupScrollbar()
{
    groupScrollbarScale = ServerList::GetGroups().size() > kScrollbarGroups ? 1.0f : 0.0f;
}

void StartupPanel::ShowGroupServers(const std::string&, std::vector<ServerInfo>* servers)
{
    if (servers == nullptr)
        return;
    std::stable_sort(servers->begin(), servers->end(),
                     [](const ServerInfo& a, const ServerInfo& b) { return a.id > b.id; });
    serverRows = *servers;
    markedServerId.reset();
    if (ServerList::selected)
        for (const ServerInfo& server : serverRows)
            if (server.id == ServerList::selected->id)
                markedServerId = server.id;
}

void StartupPanel::SelectServer(const ServerInfo& server)
{
    ServerList::selected = server;
    serverPanelVisible = false;
    RefreshSelectedServer();
}

std::string StartupPanel::LastPathPart(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = text.find('/', start);
        parts.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parts.size() > 2 ? parts.back() : text;
}

void StartupPanel::RefreshSelectedServer()
{
    std::optional<ServerInfo> server = GetPreferredServer();
    if (!server)
        for (const ServerList::Group& group : ServerList::GetGroups())
            if (!group.second.empty())
            {
                server = group.second.front();
                break;
            }
    if (!server)
    {
        ServerList::selected.reset();
        OpenServerList();
        return;
    }
    ServerList::selected = server;
    selectedLabel.Set(*server);
    const std::string address = server->tag.empty() ? AssetPaths::serverUrl : server->tag;
    versionLabel = std::string(kVersionPrefix) + AppEnvironment::Current().version + " " + LastPathPart(address);
}

void StartupPanel::ClearNotices()
{
    noticeTabs.clear();
    noticeText.clear();
}

void StartupPanel::BuildNoticeTabs()
{
    ClearNotices();
    if (!ServerList::notices)
        return;
    noticePanelVisible = true;
    for (const auto& [title, text] : *ServerList::notices)
        noticeTabs.push_back(title);
    if (!ServerList::notices->empty())
        ShowNoticeText(ServerList::notices->front().second);
}

void StartupPanel::ShowNoticeText(const std::string& text) { noticeText = text; }

void StartupPanel::ShowPopupText(const std::string& text)
{
    popupText = text;
    popupScroll = 0.0f;
}

void StartupPanel::OnLogoTapped()
{
    if (++tapCount < kHiddenTaps)
        return;
    tapCount = 0;
    if (UIViewPtr hidden = AssetCache::Instance().GetOrLoad(kHiddenViewName, ""))
        hidden->SetVisible(true, true);
}

void StartupPanel::EmptyFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    // A fresh install has no downloaded folder: nothing to empty.
    if (folder.empty() || !fs::exists(folder))
        return;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
}

void StartupPanel::Reset()
{
    if (clearCache)
        clearCache();
    PrefsUtil::DeleteAll();
    EmptyFolder(AssetPaths::downloadFolder);
}

void StartupPanel::ShowAfterReport(int step)
{
    StartupPanel* panel = current_;
    if (panel == nullptr)
    {
        UIViewPtr view = AssetCache::Instance().GetOrLoad(kViewName, "");
        panel = current_;
        if (view == nullptr || panel == nullptr)
            return;
    }
    panel->view->SetVisible(true, true);
    if (step == 1)
        panel->BuildNoticeTabs();
    else
        panel->RefreshSelectedServer();
}

// -------------------------------------------------------------- WebLoginView

WebLoginView::~WebLoginView()
{
    *alive_ = false;
    if (current_ == this)
        current_ = nullptr;
}

void WebLoginView::Awake()
{
    MainHud::Instance().AddToViewLayer(view);
    BuildList();
    current_ = this;
}

void WebLoginView::BuildList()
{
    rows.clear();
    const std::optional<ServerDirectory::ServerListAnswer>& answer = ServerDirectory::Instance().GetResponse();
    if (!answer)
        return;
    for (const ServerDirectory::Entry& entry : answer->servers)
        rows.push_back({entry});
    if (!rows.empty())
    {
        rows.front().on = true;
        OnRowSelected(0);
    }
}

void WebLoginView::OnRowSelected(size_t index)
{
    if (index >= rows.size() || !agreementToggle)
        return;
    rows[index].interactable = false;
    const ServerDirectory::Entry entry = rows[index].entry;
    std::weak_ptr<bool> alive = alive_;
    ServerDirectory::Instance().RequestJson(
        entry.id, [this, alive, index, entry](const std::optional<ServerDirectory::Details>& details,
                                              const std::string& error) {
            if (alive.expired())
                return;
            if (details)
            {
                Enter(*details, entry);
                return;
            }
            if (index < rows.size())
                rows[index].interactable = true;
            MessageBoxes::Show(nullptr, Format1(kErrorFormat, error));
        });
}

void WebLoginView::Enter(const ServerDirectory::Details& details, const ServerDirectory::Entry& entry)
{
    ServerInfo server;
    server.id = details.id;
    server.name = entry.title;
    server.zone = details.zone;
    server.group = ParseInt(details.group);
    server.address = details.host;
    server.tag = details.resourceUrl;
    server.port = details.port;
    if (!StartupPanel::SaveServer(&server))
        return;
    LaunchFlow* launch = LaunchFlow::Instance();
    if (!ResourceManager::noDownload && !ResourceManager::noLaunchFlow && launch != nullptr)
    {
        if (!details.resourceUrl.empty())
        {
            launch->SetServerUrl(details.resourceUrl);
            lastResourceUrl_ = details.resourceUrl;
        }
        view->SetVisible(false, true);
        launch->StartUpdate();
        return;
    }
    if (StartupPanel::connect)
        StartupPanel::connect();
}

void WebLoginView::SetData(std::vector<ServerDirectory::Entry> list)
{
    data = std::move(list);
    boundRowCount = static_cast<int32_t>(data.size());
}

std::optional<ServerDirectory::Entry> WebLoginView::RowAt(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= data.size())
        return std::nullopt;
    return data[static_cast<size_t>(index)];
}

void WebLoginView::Close() { AssetCache::Instance().Remove(kViewName); }

} // namespace game::startup
