#pragma once
// The keychain stand-in: generic-password items, each identified by a service
// and an account, kept in one file encrypted with AES-256-GCM under a random
// key that lives in its own file readable only by the owner (mode 0600).
// Every operation reads and writes the file, so a new Keychain over the same
// folder (a restarted process) sees the same items.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Keychain {
public:
    enum class Status { Success, ItemNotFound, BadParameter, StoreUnreadable, WriteFailed };

    // `directory` holds "keychain.items" and "keychain.key".
    explicit Keychain(std::string directory);

    // <home>/Library/Keychains, or the folder set with SetDefaultDirectory.
    static Keychain& Default();
    static void SetDefaultDirectory(const std::string& directory); // empty restores the default

    const std::string& directory() const { return m_Directory; }

    // Adds the item or replaces the value of the one with the same service and account.
    Status setPassword(const std::string& password, const std::string& service, const std::string& account);
    std::optional<std::string> passwordForService(const std::string& service, const std::string& account,
                                                  Status* status = nullptr) const;
    Status deletePassword(const std::string& service, const std::string& account);
    // The attributes of every item of the service ("svce", "acct"), in the
    // order the items were first added. Empty on any failure.
    std::vector<std::map<std::string, std::string>> itemsForService(const std::string& service,
                                                                    Status* status = nullptr) const;

private:
    struct Item {
        std::string service, account, value;
    };
    Status Load(std::vector<Item>& items) const;
    Status Save(const std::vector<Item>& items) const;
    std::optional<std::string> Key(bool create) const;

    mutable std::mutex m_Mutex;
    std::string m_Directory;
};

} // namespace platform
