#pragma once
// The SDK's secrets in the keychain: remembered passwords (one item per
// account, service "vl_password"), the device id and, through the same
// wrapper, the session's login token.
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* VLKeychainPasswordService = "vl_password";
inline constexpr const char* VLKeychainImeiService = "AppName";
inline constexpr const char* VLKeychainImeiAccount = "Identfier";

class VLKeychainHelper {
public:
    static bool setPassword(const std::string& password, const std::string& account);
    static std::optional<std::string> passwordForAccount(const std::string& account);
    static bool deletePasswordForAccount(const std::string& account);
    static std::vector<std::string> accountsForPassword();
    static bool storedImei(const std::string& imei);
    static std::optional<std::string> imei();
    static bool deleteImei();

    // The wrapper operations by service and account.
    static bool setItem(const std::string& value, const std::string& service, const std::string& account);
    static std::optional<std::string> item(const std::string& service, const std::string& account);
    static bool deleteItem(const std::string& service, const std::string& account);
};
