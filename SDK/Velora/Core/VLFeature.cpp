#include "SDK/Velora/Core/VLFeature.h"

#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLModels.h"
#include "SDK/Velora/Core/VLNetworkHelper.h"

using platform::Value;

std::shared_ptr<VLFeature> VLFeature::feature()
{
    auto f = std::make_shared<VLFeature>();
    f->service = f->bindMobile = f->changePassword = f->moreGame = f->openApp = f->RealName = true;
    f->activityNotice = f->altAccountManage = f->altAccountRecovery = f->altAccountSell = true;
    f->continuousClick = false;
    return f;
}

std::shared_ptr<VLFeature> VLFeature::fromJSON(const Value& o)
{
    auto f = std::make_shared<VLFeature>();
    f->service = VLModelBool(o, "service");
    f->bindMobile = VLModelBool(o, "bindMobile");
    f->changePassword = VLModelBool(o, "changePassword");
    f->moreGame = VLModelBool(o, "moreGame");
    f->openApp = VLModelBool(o, "openApp");
    f->RealName = VLModelBool(o, "RealName");
    f->activityNotice = VLModelBool(o, "activityNotice");
    f->altAccountManage = VLModelBool(o, "altAccountManage");
    f->continuousClick = VLModelBool(o, "continuousClick");
    f->altAccountRecovery = VLModelBool(o, "altAccountRecovery");
    f->altAccountSell = VLModelBool(o, "altAccountSell");
    return f;
}

VLFeatureSettingHelper& VLFeatureSettingHelper::defaultFeature()
{
    static VLFeatureSettingHelper* instance = new VLFeatureSettingHelper();
    return *instance;
}

std::shared_ptr<VLFeature> VLFeatureSettingHelper::feature() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Feature;
}

void VLFeatureSettingHelper::setFeature(std::shared_ptr<VLFeature> feature)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Feature = std::move(feature);
}

void VLFeatureSettingHelper::startRequestServerFeatureSettingsWithCompletion(std::function<void(bool)> completion)
{
    Value params = {{"gameId", VLConfigure::gameId().value_or("")}};
    VLNetworkHelper::requestFeatureSettingWithParameters(
        params,
        [this, completion](bool success, std::int32_t, const std::string&, const Value&, const Value& data) {
            auto open = data.is_object() ? data.find("open") : data.end();
            if (success && data.is_object() && open != data.end()) {
                setFeature(VLFeature::fromJSON(*open));
                if (completion)
                    completion(true);
                return;
            }
            setFeature(VLFeature::feature());
            if (completion)
                completion(false);
        },
        [this, completion](const platform::NSErrorPtr&) {
            setFeature(VLFeature::feature());
            if (completion)
                completion(false);
        });
}
