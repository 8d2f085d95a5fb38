#pragma once
// Server exchanges that need checks before sending, fixed parameters or a
// reduction of the answer: role upload, order status, game update, group
// system notices.
#include "SDK/Velora/Core/VLNetworkHelper.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The game-update record of the user centre.
class VLGameUpdateInfo {
public:
    std::int64_t status = 0; // 1 or 2: an update is offered; 0: none
    std::string version;
    std::string downUrl;
    std::string updateInfo;

    static std::shared_ptr<VLGameUpdateInfo> fromJSON(const platform::Value& data);
};

class VLRequestHelper {
public:
    using OptText = std::optional<std::string>;
    static void uploadUserInfoWithRoleId(const OptText& roleId, const OptText& roleName, const OptText& roleLevel,
                                         const OptText& zoneId, const OptText& zoneName, const OptText& attach,
                                         std::function<void(bool, const std::string&)> handler);
    static void checkOrderPayStatusWithOrderNumber(const OptText& orderNumber,
                                                   std::function<void(std::int64_t, const std::string&)> handler);
    static void updateGameInfoHandler(std::function<void(std::shared_ptr<VLGameUpdateInfo>)> handler);
};

// Payload of a group system notice; records of the group component extend it
// with fields of their own (written by toJSON).
class VLResetApiMsg {
public:
    virtual ~VLResetApiMsg() = default;
    const std::string& resetApiType() const { return m_Type; }
    void setResetApiType(std::string type) { m_Type = std::move(type); }
    const platform::Value& data() const { return m_Data; }
    void setData(platform::Value data) { m_Data = std::move(data); }
    // The record as a JSON object keyed by field name.
    virtual platform::Value toJSON() const;

private:
    std::string m_Type;
    platform::Value m_Data;
};

class VLResetApiHelper {
public:
    static void resetApiSendGroupSystemTipsWithGroupId(const std::string& groupId, const VLResetApiMsg* apiMsg,
                                                       VLAnswerHandler success, VLFailureHandler failure);
    static void resetApiSendGroupSystemTipsWithGroupIdToUser(const std::string& groupId, const VLResetApiMsg* apiMsg,
                                                             const std::optional<std::string>& toUser,
                                                             VLAnswerHandler success, VLFailureHandler failure);
};
