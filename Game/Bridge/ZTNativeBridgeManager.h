#pragma once
// The game side of the native bridge: sends a call (function name, data text)
// to the native layer through ZTCallNative, keeps one answer callback per
// function name, and receives every answer or unasked event as the engine
// message OnNativeCall on the scene object "ZTNativeBridgeManager" (a JSON
// object {"funcName": name, "strData": text}), never inside the call.
//
// Its log lines name the function only: data and answers may carry tokens,
// ids or payment data and are never logged.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "Game/Core/Singleton.h"
#include "Game/Script/LuaOptional.h"
#include "Platform/LuaBinding/Hotfix.h"

extern "C" {
// The native entry (the SDK's bridge); null data means no data.
void ZTCallNative(const char* funcName, const char* strData) __attribute__((weak));
}

namespace game {

class ZTNativeBridgeManager : public Singleton<ZTNativeBridgeManager> {
    QUELT_HOTFIX_SLOT(hotfix_Call, "Game.ZTNativeBridgeManager", "Call");
    QUELT_HOTFIX_SLOT(hotfix_SetCallback, "Game.ZTNativeBridgeManager", "SetCallback");
    QUELT_HOTFIX_SLOT(hotfix_OnNativeCall, "Game.ZTNativeBridgeManager", "OnNativeCall");

public:
    using Callback = std::function<void(const std::string& text)>;
    using NativeEntry = void (*)(const char* funcName, const char* strData);
    static constexpr const char* kObjectName = "ZTNativeBridgeManager";
    static constexpr const char* kMethodName = "OnNativeCall";

    ZTNativeBridgeManager();

    void Call(const std::string& funcName, const std::optional<std::string>& data, Callback callback);
    void SetCallback(const std::string& funcName, Callback callback);
    virtual void InvokeCallback(const std::string& funcName, const std::string& text);
    // The engine message: one JSON text. A text that is not such an object is
    // logged (without its content) and dropped.
    void OnNativeCall(const std::string& json);

    // Where calls go: ZTCallNative when the native layer is linked; tests and
    // tools install their own entry.
    static void SetNativeEntry(NativeEntry entry);

    virtual ~ZTNativeBridgeManager() = default;

private:
    std::unordered_map<std::string, Callback> callbacks_;
};

} // namespace game
