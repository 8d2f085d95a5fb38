#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKKeyChain.h"

#include "Platform/Security/Keychain.h"

using platform::Value;

namespace {
constexpr const char* kArchiveKey = "archived";
}

Value KivuSDKKeyChain::getKeychainQuery(const std::string& key)
{
    return Value{{"class", "genp"}, {"svce", key}, {"acct", key}, {"pdmn", "ck"}};
}

void KivuSDKKeyChain::saveKivuSDKKeychainValue(const Value& value, const std::string& key)
{
    auto& keychain = platform::Keychain::Default();
    keychain.deletePassword(key, key);
    Value archive = Value::object();
    archive[kArchiveKey] = value;
    keychain.setPassword(archive.dump(-1, ' ', false, Value::error_handler_t::replace), key, key);
}

std::optional<Value> KivuSDKKeyChain::readKivuSDKKeychainValue(const std::string& key)
{
    auto data = platform::Keychain::Default().passwordForService(key, key);
    if (!data)
        return std::nullopt;
    Value archive = Value::parse(*data, nullptr, false);
    if (archive.is_discarded() || !archive.is_object() || !archive.contains(kArchiveKey))
        return std::nullopt;
    return archive[kArchiveKey];
}

void KivuSDKKeyChain::deleteKivuSDKKeychainValue(const std::string& key)
{
    platform::Keychain::Default().deletePassword(key, key);
}
