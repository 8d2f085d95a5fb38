#pragma once
// The native-to-scene message queue. Native code outside the engine queues
// (object name or path, method name, argument) from any thread through the C
// entry QueueSendMessage (Platform/NativeMessages/NativeMessageEntry.h); once
// per frame, at PostLateUpdate/ProcessWebSendMessages, the main thread
// delivers the queued messages in order through GameObject SendMessage to
// every script component of the named active object that has the method.
//
// Delivery takes the frame's messages out of the queue and runs the scripts
// with no lock held, so a producer never waits for a whole pass and a
// receiver that waits on a producer cannot deadlock. A message a receiver
// queues during delivery (on the delivering thread) joins the same pass after
// the messages already taken; one queued by another thread meanwhile waits
// for the next frame. A pass delivers at most kMaxMessagesQueuedDuringPass
// messages queued during it; the rest open the next frame's pass, in order,
// so a receiver that keeps re-queuing to itself cannot hang the frame.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingApi.h"

// The one argument of a queued message; arrays nest.
struct MessageArgument
{
    enum Kind : int32_t
    {
        kNone = 0,
        kNoValue = 1,
        kInteger = 2,
        kFloat = 3,
        kText = 4,
        kArray = 5,
    };
    int32_t kind = kNone;
    int32_t integer = -1;
    float floatValue = -1.0f;
    std::string text;
    std::vector<MessageArgument> array;

    static MessageArgument Text(std::string value);
};

struct QueuedMessage
{
    std::string objectName;
    std::string methodName;
    MessageArgument argument;
};

class SendMessageQueue
{
public:
    static constexpr size_t kMaxMessagesQueuedDuringPass = 4096;
    // Nesting deeper than this converts to null.
    static constexpr int kMaxArgumentDepth = 10;

    // The process's queue, created on first use from any thread, never destroyed.
    static SendMessageQueue& Get();

    // Any thread.
    void Queue(QueuedMessage message);
    // Messages waiting for a pass (any thread; a snapshot).
    size_t Pending() const;

    // Main thread, once per frame. Returns the number of messages handled
    // (delivered or dropped with their console line).
    size_t Deliver();
    // Main thread: takes the messages of the next pass out of the queue (the
    // ones carried over from the previous pass first), leaving it empty.
    std::vector<QueuedMessage> TakeMessages();

private:
    SendMessageQueue() = default;

    mutable std::mutex m_Mutex;
    std::vector<QueuedMessage> m_Messages; // guarded by m_Mutex
    // Main thread only: messages queued during a pass beyond its bound, first
    // in the next pass.
    std::vector<QueuedMessage> m_CarriedOver;
};

class Transform;
// The transform a name or "/"-separated path names (a leading "/": a root
// object; each element a whole name), when its game object is active in the
// hierarchy; null otherwise.
Transform* FindActiveTransformByPath(const char* path);

// The player-loop system of PostLateUpdate/ProcessWebSendMessages.
void DeliverQueuedSendMessages();

// Converts an argument to the script value SendMessage passes on: boxed
// System.Int32 / System.Single, a string, an object array, or null.
ScriptingObjectPtr ConvertMessageArgument(const MessageArgument& argument);
