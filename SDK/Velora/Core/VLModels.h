#pragma once
// Records the server's answers are mapped into (by key name, with the key
// replacements each record names). Texts are copies; a null or missing text
// reads as empty; numbers given where a text is expected become their text.
#include "Platform/Foundation/Value.h"

#include <memory>
#include <string>

class VLGameAccountModel {
public:
    std::string accountId; // "id"
    std::string username;
    std::string nickname;
    std::string show_username;
    std::string login_time;
    std::string sign;

    static std::shared_ptr<VLGameAccountModel> fromJSON(const platform::Value& object);
};

class VLGameBaseInfo {
public:
    std::string gid;  // "id"
    std::string name; // "gamename"
    std::string logo; // "pic1"

    static std::shared_ptr<VLGameBaseInfo> fromJSON(const platform::Value& object);
};

class VLUserInfo {
public:
    std::string userId; // "id"
    std::string username;
    std::string avatar;
    std::string nicename;
    std::string mobile;
    std::string cpsName;
    std::string realname;
    std::string vip_expiry_time;
    std::string id_card;
    std::string userSig;
    std::string expire;
    std::string create_time;
    bool isrealname = false;
    std::string djq;
    std::string ptb;
    std::string auto_token;
    std::string realType;
    bool noticeStatus = false;
    std::shared_ptr<VLGameAccountModel> altaccount;
    std::string accountUserName; // not mapped

    static std::shared_ptr<VLUserInfo> fromJSON(const platform::Value& object);

    // True while the month-card membership runs (now defaults to the current time).
    bool isMonthcard_vip(double now = -1) const;
    bool monthcard_vip() const { return isMonthcard_vip(); }
    // The nickname, else the user name; a phone number is shown masked.
    std::string safeNickName() const;
};

// Mapping helpers shared by the records.
std::string VLModelText(const platform::Value& object, const char* key);
bool VLModelBool(const platform::Value& object, const char* key);
