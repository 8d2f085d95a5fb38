#pragma once
// What the game knows about its channel, account and web services (read from
// the settings file in the streaming assets and filled by the login answer and
// the scripts), and the channel's pay items.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Core/Singleton.h"

namespace game {

class SdkSettings : public Singleton<SdkSettings> {
public:
    static constexpr const char* kFileName = "sdk_settings.json";
    // The nine keys of the settings file, in reading order.
    static constexpr const char* kKeys[9] = {"channelMode", "accountPrefix", "updateMode", "spareSetting",
                                             "reportServiceUrl", "orderServiceUrl", "deviceServiceUrl",
                                             "launchServiceUrl", "resourceMode"};
    static constexpr const char* kFixedTag = "quelt";
    static constexpr const char* kDefaultUpdateMode = "auto";
    static constexpr const char* kDefaultResourceMode = "full";
    // resourceMode of a deployment that fetches bundles on demand.
    static constexpr const char* kOnDemandResourceMode = "ondemand";

    int32_t channelMode = 1;
    std::string extraText;
    std::string userId;
    std::string token;
    std::string channelSecret;
    std::string accountPrefix;
    std::string account;
    std::string roleId;
    int32_t roleLevel = 0;
    std::string roleName;
    int32_t roleGold = 0;
    int32_t roleVipLevel = 0;
    std::string fixedTag = kFixedTag;
    std::string appIdentifier;
    std::string appVersion;
    std::string deviceId;
    std::string reportServiceUrl;
    std::string orderServiceUrl;
    std::string deviceServiceUrl;
    std::string launchServiceUrl;
    std::string updateMode = kDefaultUpdateMode;
    std::string spareSetting = kDefaultResourceMode;
    std::string resourceMode = kDefaultResourceMode;

    SdkSettings();

    void ReadDeviceId() { deviceId = GetDeviceId(); }
    static std::string GetDeviceId();

    // Starts SdkSettingsLoader on the coroutine host: it reads the settings
    // file from the streaming assets, then runs the callback (also when the
    // file is missing, which changes nothing).
    void Load(const std::function<void()>& completion);
    // Reads the nine keys of a settings text in order; the first key that
    // fails stops the reading with one error line (earlier keys keep their
    // new values). False when it stopped.
    bool ReadText(const std::string& text);

    // Back to the construction values (tests).
    void ResetToDefaults() { *this = SdkSettings(); }
};

struct PayItem {
    int32_t amount = 0;
    std::string code;
    std::string label;
    int32_t key = 0;
    std::string note;
    int32_t keyAlias = 0;
    std::string spare;
    int32_t ordinal = 1;

    PayItem() = default;
    PayItem(std::string code_, std::string label_, int32_t key_, std::string note_, int32_t amount_)
        : amount(amount_), code(std::move(code_)), label(std::move(label_)), key(key_), note(std::move(note_)),
          keyAlias(key_), ordinal(key_) {}
};

class PayItemRegistry : public Singleton<PayItemRegistry> {
public:
    using Items = std::map<int32_t, std::shared_ptr<PayItem>>;

    // Holds the given items from now on. Handing back the held map keeps it
    // (clearing first would empty the very map being installed).
    void Replace(const std::shared_ptr<Items>& items);
    std::shared_ptr<PayItem> Get(int32_t key) const;
    const std::shared_ptr<Items>& Held() const { return items_; }

    // The pay items of a pay-item table (one row per line, the first line a
    // header, cells split like configuration lines) that belong to the
    // channel mode; a later row replaces an earlier one with the same key.
    static std::shared_ptr<Items> BuildFromTable(const std::string& table, int32_t channelMode);

private:
    std::shared_ptr<Items> items_ = std::make_shared<Items>();
};

// The table parse of a signed 32-bit decimal number: an empty text gives the
// default; a text that does not parse is logged and gives the default.
int32_t ParseIntOr(const std::string& text, int32_t fallback);

} // namespace game
