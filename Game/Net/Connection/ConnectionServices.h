#pragma once
// What the server connection uses of the game around it: the game-state flags
// it reads and writes (GameData) and the operations of the UI framework, the
// session flow, the settings store and the SDK manager that its recovery
// policy calls. Until those land, each is a hook the game installs; an unset
// hook does nothing (the scene query answers "no scene").
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace game::net {

// The game-state singleton, as far as the connection and the login exchange
// need it. Texts start empty, numbers at 0, flags false.
class GameData {
public:
    static GameData& Instance();

    bool Reconnecting = false;
    bool SessionRestarted = false;
    bool SkipReconnectPrompt = false;
    bool IdleCheckPaused = false;
    bool RoleSceneFlag = false;
    std::string Account;
    std::string Password; // only ever hashed, never logged
    std::string LoginText;
    int32_t ServerNumber = 0;
    int32_t SecondLoginNumber = 0;
    std::string ServerText;
    std::string PlatformNumberText;
    std::array<std::string, 5> PlatformTexts;
    std::string ServerHost;
    int32_t LoginServerPort = 0;
    int32_t GameServerPort = 0;
    uint32_t AccountNumber = 0;
    uint32_t SessionNumber = 0;
    std::array<uint8_t, 24> SessionKey{};
    uint32_t EntryNumber = 0;
    uint8_t EntryByte = 0;
    int64_t RoleId = 0;
    std::string RoleName;
    // Start-up: the relogin flag (the boot scene skips its splash), the chosen
    // server, the SDK login answer's channel texts and the channel state.
    bool Relogin = false;
    int32_t ServerId = 0;
    std::string ServerName;
    std::string Zone;
    std::string GameId, ChannelId, GameChannelId, Channel, ProductCode;
    int32_t ChannelStateValue = 0;
    bool ChannelFlag = false;
    int32_t ChannelValue = 0;
};

// The platform-SDK account record (least form): the login mode (0 and 1 log
// in with account and password, anything else with the platform account),
// the texts of the platform SDK's login answer and the device identity.
struct SdkAccountInfo {
    static SdkAccountInfo& Instance();
    int32_t LoginMode = 0;
    std::array<std::string, 4> LoginTexts;
    std::string DeviceId;
};

// The SDK manager (least form): the platform SDK's own side installs what
// Init and ReportServer do.
class SdkManager {
public:
    static SdkManager& Instance();
    bool UsesPlatformLogin() const
    {
        int32_t mode = SdkAccountInfo::Instance().LoginMode;
        return mode != 0 && mode != 1;
    }
    // (Re)starts the platform SDK's initialisation.
    void Init()
    {
        if (onInit)
            onInit();
    }
    // Reports GameData.ServerNumber and GameData.ServerText to the platform SDK.
    void ReportServer()
    {
        if (onReportServer)
            onReportServer();
    }
    std::function<void()> onInit;
    std::function<void()> onReportServer;
};

struct ConnectionServices {
    // SceneLoader.CurrentSceneId: the current scene's identifier, or -1 when
    // the loader has no current scene.
    std::function<int32_t()> currentSceneId;
    // MessageBox.ShowOk (text, action, caption).
    std::function<void(const std::string&, std::function<void()>, const std::string&)> showOk;
    // TipUtil.ShowText (text).
    std::function<void(const std::string&)> showTip;
    // ConnectionFlow.Start.
    std::function<void()> startConnectionFlow;
    // SessionFlow.ResetSession.
    std::function<void()> resetSession;
    // SceneLoader.LoadScene of the start scene.
    std::function<void()> loadStartScene;
    // NetWaitIndicator.SetVisible.
    std::function<void(bool)> setWaitIndicator;
    // NetRequest.SendText (command text).
    std::function<void(const std::string&)> sendText;
    // Copies the saved login settings from SettingsStore into GameData: the
    // account and its three companions always, the saved server host, port
    // and the value beside them only with `withServer`.
    std::function<void(bool withServer)> restoreSavedLogin;

    int32_t CurrentSceneId() const { return currentSceneId ? currentSceneId() : -1; }
};

// The fixed texts of the connection (the game's text resources decide them).
struct ConnectionTexts {
    std::string retryPrompt = "The connection to the server was lost. Reconnect?";
    std::string giveUpPrompt = "The server cannot be reached. Return to the start screen.";
    std::string promptButton = "OK";
    std::string restartTip = "Reconnecting to the server...";
    std::string answerTimeoutTip = "The server did not answer.";
    std::string idleCommand = "ping";
};

} // namespace game::net
