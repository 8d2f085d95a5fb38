#pragma once
// The SDK's access to user defaults, the notification centre, its debug log,
// device facts and identifiers.
#include "Platform/Foundation/Value.h"
#include "Platform/RunLoop/NotificationCenter.h"

#include <functional>
#include <optional>
#include <string>

class VLUserDefault {
public:
    static void vl_setObject(const std::optional<platform::Value>& object, const std::optional<std::string>& key,
                             bool synchronize = true);
    static platform::Value vl_objectForKey(const std::optional<std::string>& key); // null when missing
    static void vl_removeObjectForKey(const std::optional<std::string>& key, bool synchronize = true);
    static bool vl_boolForKey(const std::optional<std::string>& key);
    static void vl_setBool(bool value, const std::optional<std::string>& key, bool synchronize = true);
};

// Notification names of the SDK.
inline constexpr const char* VLNotification_suspensionWindow_create = "VLNotification_suspensionWindow_create";
inline constexpr const char* VLNotification_defaultAccount_switch = "VLNotification_defaultAccount_switch";
inline constexpr const char* VLNotification_userInterface_show = "VLNotification_userInterface_show";
inline constexpr const char* VLNotification_chatView_show = "VLNotification_chatView_show";
inline constexpr const char* VLNotification_chatView_unReadCount = "VLNotification_chatView_unReadCount";
inline constexpr const char* VLNotification_VoiceRoomList_Refresh = "VLNotification_VoiceRoomList_Refresh";
inline constexpr const char* VLNotification_DiscountCoupon_Selected = "VLNotification_DiscountCoupon_Selected";
inline constexpr const char* VLNotification_BindMobile = "VLNotification_BindMobile";
inline constexpr const char* VLNotification_TouchPoint_Setting_Reload = "VLNotification_TouchPoint_Setting_Reload";
inline constexpr const char* VLNotification_TouchPoint_AddNew = "VLNotification_TouchPoint_AddNew";
inline constexpr const char* VLNotification_RecordPoint_AddNew = "VLNotification_RecordPoint_AddNew";
inline constexpr const char* VLNotification_RecordPoint_Update = "VLNotification_RecordPoint_Update";

// Observers are identified by an address (usually the observing object).
class VLNotification {
public:
    using Handler = platform::NotificationCenter::Handler;
    static void registerNotification(const std::string& name, const void* observer, Handler handler,
                                     const void* object = nullptr);
    static void unRegisterNotification(const std::string& name, const void* observer);
    static void unRegisterAllNotificationObserver(const void* observer);
    static void postNotificationName(const std::string& name, const void* object = nullptr,
                                     std::map<std::string, std::any> userInfo = {});
};

class VLLogManager {
public:
    static void setLogEnable(bool enable);
    static bool getLogEnable();
    // One entry in the begin/end frame, only while the switch is on.
    static void customLogWithFunction(const char* function, int lineNumber, const std::string& message);
    // Where entries go (standard error by default); null restores it. Tests.
    static void setLogSink(std::function<void(const std::string&)> sink);
};

#define VLLog(message) VLLogManager::customLogWithFunction(__func__, __LINE__, (message))

class VLDevice {
public:
    static std::string machine();
    static std::string systemName();
    static std::string systemVersion();
};

// Identifiers (VLIMei of the string class).
class VLIMei {
public:
    // A new UUID, 36 upper-case characters in groups 8-4-4-4-12.
    static std::string UUID();
    // The advertising identifier, or the empty text when tracking is not
    // authorised or the identifier is all zeros. The completion may run on
    // a background queue.
    static void getIDFAStringCompletionHandler(std::function<void(const std::string&)> completion);
};
