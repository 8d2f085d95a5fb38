#include "SDK/Velora/Core/VLModels.h"

#include "SDK/Velora/Core/VLExtension.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

using platform::Value;

std::string VLModelText(const Value& object, const char* key)
{
    if (!object.is_object())
        return {};
    auto it = object.find(key);
    if (it == object.end() || !(it->is_string() || it->is_number() || it->is_boolean()))
        return {};
    return VLTextValue(*it);
}

bool VLModelBool(const Value& object, const char* key)
{
    if (!object.is_object())
        return false;
    auto it = object.find(key);
    if (it == object.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() != 0.0;
    if (it->is_string()) {
        std::string s = it->get<std::string>();
        for (auto& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (s == "true" || s == "yes")
            return true;
        return VLIntegerValueOfText(s) != 0;
    }
    return false;
}

std::shared_ptr<VLGameAccountModel> VLGameAccountModel::fromJSON(const Value& o)
{
    if (!o.is_object())
        return nullptr;
    auto m = std::make_shared<VLGameAccountModel>();
    m->accountId = VLModelText(o, "id");
    m->username = VLModelText(o, "username");
    m->nickname = VLModelText(o, "nickname");
    m->show_username = VLModelText(o, "show_username");
    m->login_time = VLModelText(o, "login_time");
    m->sign = VLModelText(o, "sign");
    return m;
}

std::shared_ptr<VLGameBaseInfo> VLGameBaseInfo::fromJSON(const Value& o)
{
    if (!o.is_object())
        return nullptr;
    auto m = std::make_shared<VLGameBaseInfo>();
    m->gid = VLModelText(o, "id");
    m->name = VLModelText(o, "gamename");
    m->logo = VLModelText(o, "pic1");
    return m;
}

std::shared_ptr<VLUserInfo> VLUserInfo::fromJSON(const Value& o)
{
    if (!o.is_object())
        return nullptr;
    auto m = std::make_shared<VLUserInfo>();
    m->userId = VLModelText(o, "id");
    m->username = VLModelText(o, "username");
    m->avatar = VLModelText(o, "avatar");
    m->nicename = VLModelText(o, "nicename");
    m->mobile = VLModelText(o, "mobile");
    m->cpsName = VLModelText(o, "cpsName");
    m->realname = VLModelText(o, "realname");
    m->vip_expiry_time = VLModelText(o, "vip_expiry_time");
    m->id_card = VLModelText(o, "id_card");
    m->userSig = VLModelText(o, "userSig");
    m->expire = VLModelText(o, "expire");
    m->create_time = VLModelText(o, "create_time");
    m->isrealname = VLModelBool(o, "isrealname");
    m->djq = VLModelText(o, "djq");
    m->ptb = VLModelText(o, "ptb");
    m->auto_token = VLModelText(o, "auto_token");
    m->realType = VLModelText(o, "realType");
    m->noticeStatus = VLModelBool(o, "noticeStatus");
    if (auto it = o.find("altaccount"); it != o.end())
        m->altaccount = VLGameAccountModel::fromJSON(*it);
    return m;
}

bool VLUserInfo::isMonthcard_vip(double now) const
{
    if (vl_isEmptyString(vip_expiry_time))
        return false;
    double expiry = std::strtod(vip_expiry_time.c_str(), nullptr);
    if (now < 0)
        now = VLNow();
    return now < expiry;
}

std::string VLUserInfo::safeNickName() const
{
    std::string chosen = !vl_isEmptyString(nicename) ? nicename : username;
    if (vl_isEmptyString(chosen))
        return {};
    if (vl_isMobileLengh(chosen))
        return vl_securityMobileString(chosen);
    return chosen;
}
