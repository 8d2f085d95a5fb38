#pragma once
// The one entry by which native code outside the engine (the SDK layer, the
// small web view) reaches the scene: queue a message (scene object name or
// path, method name, one text argument) from any thread; the engine delivers
// queued messages once per frame on the main thread to the script components
// of the named object.
//
// The symbol is declared weak so that this header carries no link edge to
// the engine: a library that includes it links against the platform layer
// only, and the entry is resolved when the engine's script-component library
// is part of the process. Where it is not, the entry's address is null and
// NativeMessageEntryAvailable() says so.
//
// The texts are copied byte for byte when queued and never interpreted; the
// caller keeps ownership of its buffers. Null texts count as empty.
extern "C" {
void QueueSendMessage(const char* objectName, const char* methodName, const char* text) __attribute__((weak));
}

inline bool NativeMessageEntryAvailable()
{
    return &QueueSendMessage != nullptr;
}
