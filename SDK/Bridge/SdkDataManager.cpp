#include "SDK/Bridge/SdkDataManager.h"

#include "SDK/Bridge/BridgeConsole.h"

SdkDataManager& SdkDataManager::Instance()
{
    static SdkDataManager* manager = new SdkDataManager();
    return *manager;
}

platform::Value SdkDataManager::Get(const platform::Value& field) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return field;
}

void SdkDataManager::Set(platform::Value& field, const platform::Value& v)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    field = v;
}

void SdkDataManager::SetGuarded(platform::Value& field, const platform::Value& v, const char* name)
{
    if (v.is_null()) {
        ztbridge::ConsoleLog(std::string("warning: ") + name + " is nil");
        Set(field, "");
        return;
    }
    Set(field, v);
}

void SdkDataManager::ResetForTesting()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto* f : {&m_SdkUid, &m_RoleId, &m_RoleName, &m_RoleLevel, &m_RoleCreateTime, &m_RoleVipLevel, &m_RoleGold,
                    &m_ServerId, &m_ServerName, &m_loginToken})
        *f = "";
    for (auto* f : {&m_RoleUpdateTime, &m_CpuId, &m_ConsumCoin, &m_RemainCoin, &m_ConsumeBind, &m_RemainBind, &m_ItemName,
                    &m_ItemCount, &m_ItemDes})
        *f = nullptr;
}
