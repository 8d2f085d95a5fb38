#pragma once
// Stand-ins of the search-ads attribution kits: the AdServices attribution
// token and the older iAd client's attribution details. Tests script what
// they answer; nothing leaves the process.
#include "Platform/Foundation/Value.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class AAAttribution {
public:
    // The token the next calls answer; null: the kit cannot make one.
    static void scriptToken(std::optional<std::string> token);
    static std::optional<std::string> attributionTokenWithError(std::string* error = nullptr);
    static int tokenRequests();
};

class ADClient {
public:
    struct Script {
        bool available = true;          // the client offers the details request
        std::optional<Value> details;   // the details delivered
        int errorCode = 0;              // non-zero: the request fails with this code
    };
    static ADClient& sharedClient();
    void script(Script script);
    bool respondsToRequestAttributionDetails() const;
    // The block runs on a background thread with (details, error code or 0).
    void requestAttributionDetailsWithBlock(std::function<void(std::optional<Value>, int)> block);

private:
    mutable std::mutex m_Mutex;
    Script m_Script;
};

} // namespace platform
