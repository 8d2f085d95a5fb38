#pragma once
// A script component that stands where the game's native bridge receiver
// stands: on the scene object "ZTNativeBridgeManager", receiving the engine
// message "OnNativeCall" with one text. One that waits for answers
// (`quitAfterMessages` > 0) asks the native layer for them through
// ZTCallNative("StartNativeAnswers") in Start. It logs each text it
// receives as "NativeCallReceiver.OnNativeCall frame <frame> <hex bytes>".
// The message "OnRequeue" with a count n > 0 queues "OnRequeue" with n - 1 to
// the same object through the native-to-scene entry, logging the frames
// where such a chain starts and ends. The message "OnWaitForNative" calls
// ZTCallNative("QueueFromAnotherThreadAndWait") and so waits, inside the
// delivery, for the native layer. After `quitAfterMessages` messages of
// either kind (0: never) it asks the application to quit.
#include <cstdint>

#include "ScriptAPI/Core/QueltEngineCore.h"

namespace QueltSample {

inline constexpr const char* kNativeCallReceiverClassName = "NativeCallReceiver";

struct NativeCallReceiver : QueltEngine::MonoBehaviour {
    int32_t quitAfterMessages; // public, serialized
    int32_t m_Received;        // private, not serialized
    bool m_RequeueStarted;     // private, not serialized

    void Construct();
    void Start();
    void OnNativeCall(scriptruntime::String* text);
    void OnRequeue(scriptruntime::String* count);
    void OnWaitForNative(scriptruntime::String* text);

private:
    void Received();
};

} // namespace QueltSample
