#pragma once
// The SDK's one HTTP client: POSTs with the common headers and either form
// pairs or an AES-encrypted JSON body, answers read (and decrypted) on the
// session's queue, every callback posted to the main queue. TLS is verified.
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/Value.h"
#include "Platform/URLSession/NSURLSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

using VLTaskPtr = std::shared_ptr<platform::NSURLSessionDataTask>;

inline constexpr const char* VLNetworkErrorDomain = "VLNetworkErrorDomain";

class VLNetwork {
public:
    // The answer as read: a JSON value (null for an answer that read as
    // nothing usable, see the source).
    using Success = std::function<void(const platform::Value& answer)>;
    using Failure = std::function<void(const platform::NSErrorPtr& error)>;

    // `parameters`: an object of texts and numbers; null counts as empty.
    // Returns the started task, or null when the request could not be made
    // (the failure callback then gets the reason on the main queue).
    static VLTaskPtr POST(const std::string& url, const platform::Value& parameters, bool encode, Success success,
                          Failure failure);
    // The form text of the parameters: "key=value&" for each pair, keys and
    // values percent-encoded.
    static std::string dealWithParam(const platform::Value& parameters);
    // The request POST sends (headers in order, body), or null with `error` set.
    static std::optional<platform::NSMutableURLRequest> requestFor(const std::string& url,
                                                                   const platform::Value& parameters, bool encode,
                                                                   platform::NSErrorPtr* error = nullptr);
    // Reads an answer body as the success callback receives it; on a body that
    // is no JSON, `error` gets the JSON reader's error.
    static platform::Value readAnswer(const std::string& body, bool encode, platform::NSErrorPtr* error);

    // The shared session (default configuration) is made on first use; the
    // host or a test may replace it with one of another configuration.
    static void useSessionConfiguration(const platform::NSURLSessionConfiguration& configuration);
};
