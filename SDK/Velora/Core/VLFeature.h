#pragma once
// The server's per-game feature switches.
#include "Platform/Foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>

class VLFeature {
public:
    bool service = false;
    bool bindMobile = false;
    bool changePassword = false;
    bool moreGame = false;
    bool openApp = false;
    bool RealName = false;
    bool activityNotice = false;
    bool altAccountManage = false;
    bool continuousClick = false;
    bool altAccountRecovery = false;
    bool altAccountSell = false;

    // A new record with the defaults that apply when the server cannot be asked.
    static std::shared_ptr<VLFeature> feature();
    // Mapped by key name; switches missing from the object read false.
    static std::shared_ptr<VLFeature> fromJSON(const platform::Value& object);
};

class VLFeatureSettingHelper {
public:
    static VLFeatureSettingHelper& defaultFeature();
    VLFeatureSettingHelper(const VLFeatureSettingHelper&) = delete;

    // Asks the server; the completion gets whether the server's switches were applied.
    void startRequestServerFeatureSettingsWithCompletion(std::function<void(bool)> completion);
    // Null until the first request completes (readers then see every switch false).
    std::shared_ptr<VLFeature> feature() const;
    void setFeature(std::shared_ptr<VLFeature> feature);

private:
    VLFeatureSettingHelper() = default;
    mutable std::mutex m_Mutex;
    std::shared_ptr<VLFeature> m_Feature;
};
