// Fuzz entry for the request layer's answer handling. Byte 0 picks the
// transfer's outcome (status code, or a transport error), the rest is the
// body. Every outcome reaches the handler exactly once; an answer is given
// only for a 2xx status with a body, and is then a JSON object or array
// equal to the strict reading of the body.
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "kivu_channel_answer: %s\n", what);
    std::abort();
}
} // namespace

int KivuChannelAnswerFuzzOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        ztbridge::SetConsoleSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    static const long kStatus[] = {200, 201, 204, 299, 300, 301, 400, 404, 500, 503, 0};
    const std::size_t pick = data[0] % 12;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto response = std::make_shared<platform::NSHTTPURLResponse>();
    platform::NSErrorPtr error;
    if (pick == 11)
        error = platform::NSError::errorWithDomain(platform::NSURLErrorDomain, platform::NSURLErrorTimedOut);
    else
        response->statusCode = kStatus[pick];
    int calls = 0;
    KivuSDKUtils::DeliverKivuSDKAnswer(
        [&](std::shared_ptr<platform::NSHTTPURLResponse>, std::optional<platform::Value> answer, platform::NSErrorPtr e) {
            ++calls;
            const bool success = !error && !body.empty() && response->statusCode >= 200 && response->statusCode <= 299;
            if (answer && !success)
                Fail("an answer for a failed transfer");
            if (answer && e)
                Fail("an answer and an error");
            if (answer) {
                if (!answer->is_object() && !answer->is_array())
                    Fail("an answer that is no object or array");
                if (platform::Value::parse(body, nullptr, false) != *answer)
                    Fail("the answer is not the body's value");
            }
            if (success && !answer && !e)
                Fail("a 2xx body neither read nor refused");
            if (error && e != error)
                Fail("the transport error is lost");
        },
        body.empty() && pick != 11 ? std::nullopt : std::optional<std::string>(body), response, error, "fuzz://", false);
    if (calls != 1)
        Fail("the handler did not run exactly once");
    return 0;
}
