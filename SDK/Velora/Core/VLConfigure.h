#pragma once
// Process-wide configuration (class operations only) and the login session.
#include "SDK/Velora/Core/VLModels.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class VLConfigure {
public:
    VLConfigure() = delete;

    static std::optional<std::string> appId();
    static std::optional<std::string> gameId();
    static void setAppId(std::optional<std::string> appId);
    static void setGameId(std::optional<std::string> gameId);
    static std::int32_t TIMAppId();
    static unsigned orientationMask();
    static void setOrientationMask(unsigned mask);

    static double interfaceWindowLevel();
    static long interfaceWindowTag();
    static double suspensionWindowLevel();
    static long suspensionWindowTag();
    static double pointTouchWindowLevel();
    static long pointTouchWindowTag();
    static double recordTouchWindowLevel();
    static long recordTouchWindowTag();

    static std::string currentVersion();
    static std::string gameVersion();
    static std::string deviceType();
    static std::string chanelName();
    static std::string readChanelName();
    static std::optional<std::string> imei();
    // Makes and stores the device id when none is stored (see the source).
    static void storagedImei();
    static void clearImei();

    static std::string wxPayScheme();
    static std::string aliPayScheme();
    static std::string unionPayScheme();
    static std::string sdkCallScheme();
    static std::string wxPayH5Refer();
    static std::string gameBoxScheme();
};

// Login states and styles.
enum : std::int64_t {
    VLLoginStateNone = 0,
    VLLoginStateSignedOut = 1,
    VLLoginStateRequesting = 2,
    VLLoginStateLoggedIn = 3,
    VLLoginStateInGame = 4,
};
enum : std::int64_t { VLLoginStyleNone = 0, VLLoginStyleAccount = 1, VLLoginStylePhone = 2 };

inline constexpr const char* VLLoginAccountKey = "VLLoginAccountKey";
inline constexpr const char* VLLoginStateKey = "VLLoginStateKey";
inline constexpr const char* VLLoginStyleKey = "VLLoginStyleKey";
inline constexpr const char* VLLoginTokenKey = "VLLoginTokenKey";

// The login session: one instance; the account, state and style live in
// user defaults and the token in the keychain (every read and write goes to
// the store); the game and user records live in memory.
class VLGlobal {
public:
    static VLGlobal& global();
    VLGlobal(const VLGlobal&) = delete;
    VLGlobal& operator=(const VLGlobal&) = delete;

    std::optional<std::string> loginAccount() const;
    void setLoginAccount(const std::optional<std::string>& account); // null removes the key
    std::optional<std::string> loginToken() const;
    void setLoginToken(const std::optional<std::string>& token); // null deletes the item
    std::int64_t loginState() const;
    void setLoginState(std::int64_t state);
    std::int64_t loginStyle() const;
    void setLoginStyle(std::int64_t style);

    std::shared_ptr<VLGameBaseInfo> gameInfo() const;
    void setGameInfo(std::shared_ptr<VLGameBaseInfo> info);
    std::shared_ptr<VLUserInfo> userInfo() const;
    void setUserInfo(std::shared_ptr<VLUserInfo> info);

private:
    VLGlobal() = default;
    mutable std::mutex m_Mutex;
    std::shared_ptr<VLGameBaseInfo> m_GameInfo;
    std::shared_ptr<VLUserInfo> m_UserInfo;
};
