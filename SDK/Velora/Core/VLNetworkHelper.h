#pragma once
// The table of the server's actions. Every action goes through one POST
// routine that prefixes the base URL, sends through the HTTP client, turns
// the answer into the common form ("code", "data", "msg"), shows the HUD
// message of a failure and calls the caller's handler on the main queue.
#include "SDK/Velora/Core/VLNetwork.h"

#include <cstdint>
#include <functional>
#include <string>

// Success flag, code, message, the whole answer, the data (or an empty object).
using VLAnswerHandler = std::function<void(bool success, std::int32_t code, const std::string& message,
                                           const platform::Value& answer, const platform::Value& data)>;
using VLFailureHandler = std::function<void(const platform::NSErrorPtr& error)>;

class VLNetworkHelper {
public:
    VLNetworkHelper() = delete;

    static VLTaskPtr POST(const std::string& path, const platform::Value& parameters, bool encode,
                          VLAnswerHandler success, VLFailureHandler failure);
    static void commonSuccessDataWithObject(const platform::Value& answer, const VLAnswerHandler& handler);
    static void commonFailureWithFailure(const platform::NSErrorPtr& error, const VLFailureHandler& handler);

    // The base URL (a setting) followed by the path.
    static std::string urlForPath(const std::string& path);
    // Compact JSON of the answer with the values of credential and identity
    // fields (tokens, signatures, passwords, codes, identity numbers) masked.
    static std::string maskedForLog(const platform::Value& answer);

#define VL_ACTION(name, path, encrypted)                                                                   \
    static VLTaskPtr name(const platform::Value& parameters, VLAnswerHandler success, VLFailureHandler failure) \
    {                                                                                                      \
        return POST(path, parameters, encrypted, std::move(success), std::move(failure));                  \
    }
#include "SDK/Velora/Core/VLNetworkActions.h"
#undef VL_ACTION
};
