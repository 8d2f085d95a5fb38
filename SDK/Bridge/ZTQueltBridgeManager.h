#pragma once
// The native end of the game bridge. The scripts call ZTCallNative with a
// function name and a data text; the bridge manager calls the method of that
// name on the active SDK proxy, and every answer (or unasked event) goes back
// as one JSON text {"funcName", "strData"} through the engine's
// native-to-scene message queue to "ZTNativeBridgeManager" / "OnNativeCall".
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class ZTBaseSdkProxy;

extern "C" {
// Exported for the script runtime; either argument may be null.
void ZTCallNative(const char* funcName, const char* strData);
}

// The answer block a proxy method gets: one call, one answer message; it may
// be called from any thread, any number of times.
using ZTAnswerBlock = std::function<void(const std::string& result)>;

class ZTQueltBridgeManager {
public:
    static constexpr const char* kObjectName = "ZTNativeBridgeManager";
    static constexpr const char* kMethodName = "OnNativeCall";

    static ZTQueltBridgeManager& Instance();

    // Dispatches one bridge call (an absent name is ignored).
    void OnCall(const std::optional<std::string>& name, const std::string& data);
    // Queues one answer message.
    void CallQuelt(const std::string& name, const std::string& result);

    std::shared_ptr<ZTBaseSdkProxy> queltDelegate() const;
    void setQueltDelegate(const std::shared_ptr<ZTBaseSdkProxy>& proxy);

    // The answer message's text (pretty-printed JSON object of two strings).
    static std::string AnswerMessage(const std::string& name, const std::string& result);

private:
    ZTQueltBridgeManager() = default;
    mutable std::mutex m_Mutex;
    std::weak_ptr<ZTBaseSdkProxy> m_Delegate;
};
