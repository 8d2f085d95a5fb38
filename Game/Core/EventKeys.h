#pragma once
// The game's event keys. The text of a key is its own name, so that scripts
// (which read these as read-only class values) and compiled code use the
// same keys.
namespace game {

struct EventKeys {
    // The boot component's start-up completion.
    static constexpr const char* GameStarted = "GameStarted";
    // A stage was entered (broadcast by the stages without arguments).
    static constexpr const char* StageEntered = "StageEntered";
    // The connection stage was entered.
    static constexpr const char* ConnectStageEntered = "ConnectStageEntered";
    // Map loading progress (the map scene).
    static constexpr const char* MapProgress = "MapProgress";
    // A number setting of the local settings store was saved.
    static constexpr const char* SettingsSaved = "SettingsSaved";
    // One value the scripts hand to game code (LuaCalls.BroadcastValue).
    static constexpr const char* LuaValueEvent = "LuaValueEvent";
    // The loading view finished.
    static constexpr const char* LoadingClosed = "LoadingClosed";
    // The native layer reports the player logged out.
    static constexpr const char* SdkLogout = "SdkLogout";

    // Start-up's four steps have all reported.
    static constexpr const char* LoadingFinished = "LoadingFinished";
    // The loading view has closed (the scripts broadcast it).
    static constexpr const char* LoadingViewClosed = "LoadingViewClosed";
    // An animator state that notifies its end was left (object name, 0, 0).
    static constexpr const char* AnimationFinished = "AnimationFinished";
    // The login scene was entered or the SDK login ended.
    static constexpr const char* LoginEntryEvent = "LoginEntryEvent";

    static constexpr const char* const All[] = {GameStarted,     StageEntered,      ConnectStageEntered, MapProgress,
                                                SettingsSaved,   LuaValueEvent,     LoadingClosed,       SdkLogout,
                                                LoadingFinished, LoadingViewClosed, AnimationFinished,   LoginEntryEvent};
};

} // namespace game
