#include "Game/Bridge/ZTNativeBridgeManager.h"

#include <atomic>

#include <nlohmann/json.hpp>

#include "Game/Bridge/NativeMessageQueue.h"
#include "Game/Bridge/ZTNativeBridgeComponent.h"
#include "Game/Core/GameLog.h"

namespace game {
namespace {
std::atomic<ZTNativeBridgeManager::NativeEntry> g_Entry{nullptr};
} // namespace

void ZTNativeBridgeManager::SetNativeEntry(NativeEntry entry) { g_Entry.store(entry); }

ZTNativeBridgeManager::ZTNativeBridgeManager()
{
    NativeMessageQueue::Main().RegisterReceiver(kObjectName, kMethodName,
                                                [this](const std::string& text) { OnNativeCall(text); });
}

void ZTNativeBridgeManager::Call(const std::string& funcName, const std::optional<std::string>& data, Callback callback)
{
    QUELT_HOTFIX(hotfix_Call, void, this, funcName, data, callback);
    GameLog::Info("native call " + funcName + (data ? " with " + std::to_string(data->size()) + " bytes of data" : ""));
    if (callback)
        callbacks_[funcName] = std::move(callback);
    // Answers come back to the scene object "ZTNativeBridgeManager".
    ZTNativeBridgeComponent::EnsureInScene();
    NativeEntry entry = g_Entry.load();
    if (entry == nullptr)
        entry = ZTCallNative;
    if (entry == nullptr)
    {
        GameLog::Error("native call " + funcName + " dropped: no native layer is linked");
        return;
    }
    entry(funcName.c_str(), data ? data->c_str() : nullptr);
}

void ZTNativeBridgeManager::SetCallback(const std::string& funcName, Callback callback)
{
    QUELT_HOTFIX(hotfix_SetCallback, void, this, funcName, callback);
    callbacks_[funcName] = std::move(callback);
}

void ZTNativeBridgeManager::InvokeCallback(const std::string& funcName, const std::string& text)
{
    auto found = callbacks_.find(funcName);
    if (found == callbacks_.end() || !found->second)
        return;
    Callback callback = found->second; // stays registered; may be replaced while it runs
    callback(text);
}

void ZTNativeBridgeManager::OnNativeCall(const std::string& json)
{
    QUELT_HOTFIX(hotfix_OnNativeCall, void, this, json);
    nlohmann::json message = nlohmann::json::parse(json, nullptr, false);
    if (message.is_discarded() || !message.is_object())
    {
        GameLog::Error("native answer dropped: not a JSON object (" + std::to_string(json.size()) + " bytes)");
        return;
    }
    auto name = message.find("funcName");
    auto data = message.find("strData");
    if (name == message.end() || !name->is_string() || (data != message.end() && !data->is_string() && !data->is_null()))
    {
        GameLog::Error("native answer dropped: funcName and strData must be texts");
        return;
    }
    const std::string funcName = name->get<std::string>();
    GameLog::Info("native answer " + funcName);
    InvokeCallback(funcName, data != message.end() && data->is_string() ? data->get<std::string>() : std::string());
}

} // namespace game
