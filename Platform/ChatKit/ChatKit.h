#pragma once
// Recording stand-in of the closed chat UI kit and instant-messaging service:
// set-up, avatar settings, login and logout with scripted results, and the
// user-status notification (kicked offline, signature expired) that tests
// inject. Nothing leaves the process.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace platform {

// Posted on the default notification centre; the status is the "status"
// entry (int) of the user information: 0 kicked offline, 2 signature expired.
inline constexpr const char* ChatKitUserStatusNotification = "TUIKitNotification_onUserStatus";

class ChatKit {
public:
    static ChatKit& shared();

    void setupWithAppId(std::int32_t appId, int logLevel);
    std::int32_t appId() const;
    int logLevel() const;
    bool isSetUp() const;

    int avatarType = 0;
    std::string defaultAvatarImage;
    std::string defaultGroupAvatarImage;

    // The result of the next logins: 0 succeeds, anything else fails with
    // that code. Completions run on the main queue.
    void scriptLoginResult(int code, std::string message = {});
    void login(const std::string& userId, const std::string& userSig, std::function<void()> success,
               std::function<void(int, const std::string&)> failure);
    void logout(std::function<void()> success, std::function<void(int, const std::string&)> failure);
    bool loggedIn() const;
    const std::string& loggedInUser() const { return m_User; }
    int logoutCount() const { return m_Logouts; }

    // The own-profile update (face URL, nickname) and the voice-room login;
    // both are fire-and-forget and only recorded.
    void setSelfInfo(const std::string& faceURL, const std::string& nickName);
    std::string selfFaceURL() const;
    std::string selfNickName() const;
    void voiceRoomLogin(std::int32_t appId, const std::string& userId, const std::string& userSig);
    int voiceRoomLogins() const;
    std::string voiceRoomUser() const;

    // The service reports a user status (posts the notification).
    void injectUserStatus(int status);

    void reset();

private:
    mutable std::mutex m_Mutex;
    std::int32_t m_AppId = 0;
    int m_LogLevel = 0;
    bool m_SetUp = false;
    int m_LoginCode = 0;
    std::string m_LoginMessage;
    bool m_LoggedIn = false;
    std::string m_User;
    int m_Logouts = 0;
    std::string m_FaceURL;
    std::string m_NickName;
    int m_VoiceLogins = 0;
    std::string m_VoiceUser;
};

} // namespace platform
