#include "Platform/ChatKit/ChatKit.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/RunLoop/NotificationCenter.h"

namespace platform {

ChatKit& ChatKit::shared()
{
    static ChatKit kit;
    return kit;
}

void ChatKit::setupWithAppId(std::int32_t appId, int logLevel)
{
    std::lock_guard lock(m_Mutex);
    m_AppId = appId;
    m_LogLevel = logLevel;
    m_SetUp = true;
}

std::int32_t ChatKit::appId() const { std::lock_guard lock(m_Mutex); return m_AppId; }
int ChatKit::logLevel() const { std::lock_guard lock(m_Mutex); return m_LogLevel; }
bool ChatKit::isSetUp() const { std::lock_guard lock(m_Mutex); return m_SetUp; }
bool ChatKit::loggedIn() const { std::lock_guard lock(m_Mutex); return m_LoggedIn; }

void ChatKit::scriptLoginResult(int code, std::string message)
{
    std::lock_guard lock(m_Mutex);
    m_LoginCode = code;
    m_LoginMessage = std::move(message);
}

void ChatKit::login(const std::string& userId, const std::string& userSig, std::function<void()> success,
                    std::function<void(int, const std::string&)> failure)
{
    int code;
    std::string message;
    {
        std::lock_guard lock(m_Mutex);
        code = m_LoginCode;
        message = m_LoginMessage;
        if (code == 0 && !userId.empty() && !userSig.empty()) {
            m_LoggedIn = true;
            m_User = userId;
        } else if (code == 0) {
            code = 6017; // invalid parameters
            message = "invalid user id or signature";
        }
    }
    DispatchMainAsync([=] {
        if (code == 0) {
            if (success)
                success();
        } else if (failure) {
            failure(code, message);
        }
    });
}

void ChatKit::logout(std::function<void()> success, std::function<void(int, const std::string&)>)
{
    {
        std::lock_guard lock(m_Mutex);
        m_LoggedIn = false;
        m_User.clear();
        ++m_Logouts;
    }
    if (success)
        DispatchMainAsync(std::move(success));
}

void ChatKit::injectUserStatus(int status)
{
    NotificationCenter::Default().Post(ChatKitUserStatusNotification, nullptr, {{"status", status}});
}

void ChatKit::setSelfInfo(const std::string& faceURL, const std::string& nickName)
{
    std::lock_guard lock(m_Mutex);
    m_FaceURL = faceURL;
    m_NickName = nickName;
}

std::string ChatKit::selfFaceURL() const
{
    std::lock_guard lock(m_Mutex);
    return m_FaceURL;
}

std::string ChatKit::selfNickName() const
{
    std::lock_guard lock(m_Mutex);
    return m_NickName;
}

void ChatKit::voiceRoomLogin(std::int32_t, const std::string& userId, const std::string&)
{
    std::lock_guard lock(m_Mutex);
    ++m_VoiceLogins;
    m_VoiceUser = userId;
}

int ChatKit::voiceRoomLogins() const
{
    std::lock_guard lock(m_Mutex);
    return m_VoiceLogins;
}

std::string ChatKit::voiceRoomUser() const
{
    std::lock_guard lock(m_Mutex);
    return m_VoiceUser;
}

void ChatKit::reset()
{
    std::lock_guard lock(m_Mutex);
    m_AppId = 0;
    m_LogLevel = 0;
    m_SetUp = false;
    m_LoginCode = 0;
    m_LoginMessage.clear();
    m_LoggedIn = false;
    m_User.clear();
    m_Logouts = 0;
    m_FaceURL.clear();
    m_NickName.clear();
    m_VoiceLogins = 0;
    m_VoiceUser.clear();
    avatarType = 0;
    defaultAvatarImage.clear();
    defaultGroupAvatarImage.clear();
}

} // namespace platform
