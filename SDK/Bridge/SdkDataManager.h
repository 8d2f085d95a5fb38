#pragma once
// The role, server and goods values the scripts report, kept for the channel
// proxy's payments and role submissions. Values stay as the JSON reader gave
// them (a number stays a number); a null value is an absent one.
#include "Platform/Foundation/Value.h"

#include <mutex>
#include <string>

class SdkDataManager {
public:
    static SdkDataManager& Instance();

    // Guarded properties: an absent value is logged ("warning: <name> is nil")
    // and stored as the empty text.
    platform::Value SdkUid() const { return Get(m_SdkUid); }
    platform::Value RoleId() const { return Get(m_RoleId); }
    platform::Value RoleName() const { return Get(m_RoleName); }
    platform::Value RoleLevel() const { return Get(m_RoleLevel); }
    platform::Value RoleCreateTime() const { return Get(m_RoleCreateTime); }
    platform::Value RoleVipLevel() const { return Get(m_RoleVipLevel); }
    platform::Value RoleGold() const { return Get(m_RoleGold); }
    platform::Value RoleUpdateTime() const { return Get(m_RoleUpdateTime); }
    platform::Value ServerId() const { return Get(m_ServerId); }
    platform::Value ServerName() const { return Get(m_ServerName); }
    platform::Value loginToken() const { return Get(m_loginToken); }
    void setSdkUid(const platform::Value& v) { SetGuarded(m_SdkUid, v, "SdkUid"); }
    void setRoleId(const platform::Value& v) { SetGuarded(m_RoleId, v, "RoleId"); }
    void setRoleName(const platform::Value& v) { SetGuarded(m_RoleName, v, "RoleName"); }
    void setRoleLevel(const platform::Value& v) { SetGuarded(m_RoleLevel, v, "RoleLevel"); }
    void setRoleCreateTime(const platform::Value& v) { SetGuarded(m_RoleCreateTime, v, "RoleCreateTime"); }
    void setRoleVipLevel(const platform::Value& v) { SetGuarded(m_RoleVipLevel, v, "RoleVipLevel"); }
    void setRoleGold(const platform::Value& v) { SetGuarded(m_RoleGold, v, "RoleGold"); }
    void setRoleUpdateTime(const platform::Value& v) { Set(m_RoleUpdateTime, v); } // not guarded
    void setServerId(const platform::Value& v) { SetGuarded(m_ServerId, v, "ServerId"); }
    void setServerName(const platform::Value& v) { SetGuarded(m_ServerName, v, "ServerName"); }
    void setloginToken(const platform::Value& v) { SetGuarded(m_loginToken, v, "loginToken"); }
    // The property's generated setter: stores what it gets, absent included.
    void setLoginToken(const platform::Value& v) { Set(m_loginToken, v); }

    // Plain properties: absent values are kept as absent.
    platform::Value CpuId() const { return Get(m_CpuId); }
    platform::Value ConsumCoin() const { return Get(m_ConsumCoin); }
    platform::Value RemainCoin() const { return Get(m_RemainCoin); }
    platform::Value ConsumeBind() const { return Get(m_ConsumeBind); }
    platform::Value RemainBind() const { return Get(m_RemainBind); }
    platform::Value ItemName() const { return Get(m_ItemName); }
    platform::Value ItemCount() const { return Get(m_ItemCount); }
    platform::Value ItemDes() const { return Get(m_ItemDes); }
    void setCpuId(const platform::Value& v) { Set(m_CpuId, v); }
    void setConsumCoin(const platform::Value& v) { Set(m_ConsumCoin, v); }
    void setRemainCoin(const platform::Value& v) { Set(m_RemainCoin, v); }
    void setConsumeBind(const platform::Value& v) { Set(m_ConsumeBind, v); }
    void setRemainBind(const platform::Value& v) { Set(m_RemainBind, v); }
    void setItemName(const platform::Value& v) { Set(m_ItemName, v); }
    void setItemCount(const platform::Value& v) { Set(m_ItemCount, v); }
    void setItemDes(const platform::Value& v) { Set(m_ItemDes, v); }

    // Back to the state of a new instance (tests).
    void ResetForTesting();

private:
    SdkDataManager() { ResetForTesting(); }
    platform::Value Get(const platform::Value& field) const;
    void Set(platform::Value& field, const platform::Value& v);
    void SetGuarded(platform::Value& field, const platform::Value& v, const char* name);

    mutable std::mutex m_Mutex;
    platform::Value m_SdkUid, m_RoleId, m_RoleName, m_RoleLevel, m_RoleCreateTime, m_RoleVipLevel, m_RoleGold,
        m_RoleUpdateTime, m_ServerId, m_ServerName, m_loginToken;
    platform::Value m_CpuId, m_ConsumCoin, m_RemainCoin, m_ConsumeBind, m_RemainBind, m_ItemName, m_ItemCount, m_ItemDes;
};
