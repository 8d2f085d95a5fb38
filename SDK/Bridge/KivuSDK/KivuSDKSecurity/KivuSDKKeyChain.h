#pragma once
// Values kept in the system keychain under a text key (a generic-password
// item whose service and account are both the key, readable after the first
// unlock), so that they survive a reinstallation of the game. Values are
// stored archived: the JSON form of the value object.
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

class KivuSDKKeyChain {
public:
    // The item attributes of the key ("class", "svce", "acct", "pdmn").
    static platform::Value getKeychainQuery(const std::string& key);
    // Replaces whatever the key holds; the outcome is not reported.
    static void saveKivuSDKKeychainValue(const platform::Value& value, const std::string& key);
    // Null when no item matches or its data does not unarchive.
    static std::optional<platform::Value> readKivuSDKKeychainValue(const std::string& key);
    static void deleteKivuSDKKeychainValue(const std::string& key);
};
