#include "Runtime/NativeMessages/SendMessageQueue.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformScripting.h"

namespace
{
// Set on the thread running a delivery pass: what it queues meanwhile joins
// that pass.
thread_local std::vector<QueuedMessage>* t_SamePass = nullptr;

// Conversion runs on the main thread only.
int s_ConversionDepth = 0;

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

void DeliverOne(const QueuedMessage& message)
{
    Transform* transform = FindActiveTransformByPath(message.objectName.c_str());
    GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (go == nullptr)
    {
        ConsolePrintf("SendMessage: object %s not found!\n", message.objectName.c_str());
        return;
    }
    ScriptingObjectPtr value = ConvertMessageArgument(message.argument);
    if (!GameObjectScripting::SendMessage(*go, message.methodName.c_str(), value))
        ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n", message.objectName.c_str(),
                      message.methodName.c_str());
}
} // namespace

Transform* FindActiveTransformByPath(const char* path)
{
    Transform* transform = FindGameObjectByPath(path);
    GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return go != nullptr && go->IsActiveInHierarchy() ? transform : nullptr;
}

MessageArgument MessageArgument::Text(std::string value)
{
    MessageArgument argument;
    argument.kind = kText;
    argument.text = std::move(value);
    return argument;
}

SendMessageQueue& SendMessageQueue::Get()
{
    // A function-local static is built exactly once even when several threads
    // arrive first together; it is never destroyed, so producers still
    // running at exit find it alive.
    static SendMessageQueue* const queue = new SendMessageQueue();
    return *queue;
}

void SendMessageQueue::Queue(QueuedMessage message)
{
    if (t_SamePass != nullptr)
    {
        t_SamePass->push_back(std::move(message));
        return;
    }
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Messages.push_back(std::move(message));
}

size_t SendMessageQueue::Pending() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_Messages.size() + m_CarriedOver.size();
}

std::vector<QueuedMessage> SendMessageQueue::TakeMessages()
{
    std::vector<QueuedMessage> batch;
    batch.swap(m_CarriedOver);
    std::lock_guard<std::mutex> guard(m_Mutex);
    if (batch.empty())
        batch.swap(m_Messages);
    else
    {
        batch.insert(batch.end(), std::make_move_iterator(m_Messages.begin()), std::make_move_iterator(m_Messages.end()));
        m_Messages.clear();
    }
    return batch;
}

size_t SendMessageQueue::Deliver()
{
    if (t_SamePass != nullptr)
        return 0; // a receiver driving the loop again: the running pass goes on
    std::vector<QueuedMessage> batch = TakeMessages();
    if (batch.empty())
        return 0;

    std::vector<QueuedMessage> samePass;
    size_t addedDuringPass = 0;
    size_t handled = 0;
    t_SamePass = &samePass;
    for (size_t i = 0; i < batch.size(); ++i)
    {
        DeliverOne(batch[i]);
        ++handled;
        // Messages the receiver just queued come after everything already
        // taken for this pass, in the order they were queued.
        for (QueuedMessage& queued : samePass)
        {
            if (addedDuringPass < kMaxMessagesQueuedDuringPass)
            {
                batch.push_back(std::move(queued));
                ++addedDuringPass;
            }
            else
                m_CarriedOver.push_back(std::move(queued));
        }
        samePass.clear();
    }
    t_SamePass = nullptr;
    return handled;
}

void DeliverQueuedSendMessages()
{
    SendMessageQueue::Get().Deliver();
}

ScriptingObjectPtr ConvertMessageArgument(const MessageArgument& argument)
{
    struct Depth
    {
        Depth() { ++s_ConversionDepth; }
        ~Depth() { --s_ConversionDepth; }
    } depth;
    if (s_ConversionDepth > SendMessageQueue::kMaxArgumentDepth)
        return nullptr;
    const CommonScriptingClasses& classes = GetScriptingCommonClasses();
    switch (argument.kind)
    {
    case MessageArgument::kInteger:
        return classes.int32 ? scriptruntime::Box(classes.int32, &argument.integer) : nullptr;
    case MessageArgument::kFloat:
        return classes.floatSingle ? scriptruntime::Box(classes.floatSingle, &argument.floatValue) : nullptr;
    case MessageArgument::kText:
        return reinterpret_cast<ScriptingObjectPtr>(Scripting::NewStringWithLength(argument.text.data(), argument.text.size()));
    case MessageArgument::kArray:
    {
        ScriptingArrayPtr array = Scripting::NewArray(classes.systemObject, sizeof(ScriptingObjectPtr), argument.array.size());
        for (size_t j = 0; j < argument.array.size(); ++j)
            ScriptingArraySetObject(array, static_cast<int32_t>(j), ConvertMessageArgument(argument.array[j]));
        return reinterpret_cast<ScriptingObjectPtr>(array);
    }
    default:
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) void QueueSendMessage(const char* objectName, const char* methodName,
                                                                        const char* text)
{
    QueuedMessage message;
    message.objectName = OrEmpty(objectName);
    message.methodName = OrEmpty(methodName);
    message.argument = MessageArgument::Text(OrEmpty(text));
    SendMessageQueue::Get().Queue(std::move(message));
}

namespace
{
// The delivery system is part of the player loop for the engine's whole run.
void InstallDelivery(void*)
{
    GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PostLateUpdate_ProcessWebSendMessages] = &DeliverQueuedSendMessages;
}

void RemoveDelivery(void*)
{
    PlayerLoopSlotTable& table = GetPlayerLoopSlotTable();
    if (table.callbacks[kPlayerLoop_PostLateUpdate_ProcessWebSendMessages] == &DeliverQueuedSendMessages)
        table.callbacks[kPlayerLoop_PostLateUpdate_ProcessWebSendMessages] = nullptr;
}

RuntimeInitializeAndCleanupHandle s_DeliveryRegistration(InstallDelivery, RemoveDelivery, 0);
} // namespace
