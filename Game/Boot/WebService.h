#pragma once
// The game's web-service requests: each kind sends its named arguments as a
// GET query to its base address (the matching SDK settings address when set,
// else a built-in one) and calls back on the main thread (from the shared
// coroutine host) when the request ends. Logs name the kind and the outcome,
// never the arguments or the answer (they carry account data).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace game {

class WebServiceRequest {
public:
    using Args = std::vector<std::pair<std::string, std::string>>;
    // The answer text; empty when the request failed.
    using Callback = std::function<void(const std::string& answer)>;
    enum class Kind { Launch, Order, LaunchReport, DeviceReport, LoginReport };
    static constexpr int32_t kTimeoutSeconds = 10;

    static std::string BaseUrl(Kind kind);
    static void Send(Kind kind, const Args& args, Callback callback);
    static std::string Escape(const std::string& text);

    // The order request: on an answer {"code": 1, "orderId": ...} keeps the
    // order id and calls back with the answer; an empty answer also calls
    // back; any other answer shows the order-failed tip and does not.
    static void SendOrder(const Args& args, Callback callback);
    static inline std::string lastOrderId;
    static constexpr const char* kOrderFailedTip = "The order could not be created.";
};

// The text tip of the UI framework (least form): the last shown text.
class TipUtil {
public:
    static void Show(const std::string& text);
    static inline std::vector<std::string> shown;
};

} // namespace game
