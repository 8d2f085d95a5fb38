#include "SDK/Velora/Login/VLKeychainHelper.h"

#include "Platform/Security/Keychain.h"

using platform::Keychain;

bool VLKeychainHelper::setItem(const std::string& value, const std::string& service, const std::string& account)
{
    return Keychain::Default().setPassword(value, service, account) == Keychain::Status::Success;
}

std::optional<std::string> VLKeychainHelper::item(const std::string& service, const std::string& account)
{
    return Keychain::Default().passwordForService(service, account);
}

bool VLKeychainHelper::deleteItem(const std::string& service, const std::string& account)
{
    return Keychain::Default().deletePassword(service, account) == Keychain::Status::Success;
}

bool VLKeychainHelper::setPassword(const std::string& password, const std::string& account)
{
    return setItem(password, VLKeychainPasswordService, account);
}

std::optional<std::string> VLKeychainHelper::passwordForAccount(const std::string& account)
{
    return item(VLKeychainPasswordService, account);
}

bool VLKeychainHelper::deletePasswordForAccount(const std::string& account)
{
    return deleteItem(VLKeychainPasswordService, account);
}

std::vector<std::string> VLKeychainHelper::accountsForPassword()
{
    std::vector<std::string> names;
    for (const auto& attrs : Keychain::Default().itemsForService(VLKeychainPasswordService))
        if (auto it = attrs.find("acct"); it != attrs.end())
            names.push_back(it->second);
    return names;
}

bool VLKeychainHelper::storedImei(const std::string& imei) { return setItem(imei, VLKeychainImeiService, VLKeychainImeiAccount); }
std::optional<std::string> VLKeychainHelper::imei() { return item(VLKeychainImeiService, VLKeychainImeiAccount); }
bool VLKeychainHelper::deleteImei() { return deleteItem(VLKeychainImeiService, VLKeychainImeiAccount); }
