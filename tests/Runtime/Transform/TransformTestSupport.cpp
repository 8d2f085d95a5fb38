#include "TransformTestSupport.h"

#include <functional>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/ModuleInterfaces.h"
#include "Runtime/Transform/RectTransform.h"

IMPLEMENT_REGISTER_CLASS(MessageRecorder, 6000, Component,
                         ClassRegistrationOptions().Module("Test").Callbacks(&MessageRecorder::InitializeClass, nullptr, nullptr));
IMPLEMENT_REGISTER_CLASS(TestRendererComponent, 6001, Component, ClassRegistrationOptions().Module("Test"));

std::vector<TransformLogEntry>& TransformLog()
{
    static std::vector<TransformLogEntry> s_Log;
    return s_Log;
}

int CountTransformLog(const std::string& text)
{
    int n = 0;
    for (const auto& e : TransformLog())
        if (e.message == text)
            ++n;
    return n;
}

std::vector<std::string>& MessageRecorder::Received()
{
    static std::vector<std::string> s_Received;
    return s_Received;
}

static void Record(void* receiver, int messageID, MessageData&)
{
    MessageRecorder* r = static_cast<MessageRecorder*>(receiver);
    MessageRecorder::Received().push_back(std::string(r->GetName()) + ":" + GetMessageIdentifierByID(messageID).messageName);
}

void MessageRecorder::InitializeClass()
{
    MessageHandler& h = GetMessageHandler();
    h.RegisterMessageCallback(GetTypeStatic(), kBeforeTransformParentChanged, &Record, nullptr);
    h.RegisterMessageCallback(GetTypeStatic(), kTransformParentChanged, &Record, nullptr);
    h.RegisterMessageCallback(GetTypeStatic(), kTransformChildrenChanged, &Record, nullptr);
    h.RegisterMessageCallback(GetTypeStatic(), kRectTransformDimensionsChange, &Record, nullptr);
}

Transform* MakeTransform(const char* name, Transform* parent)
{
    GameObject* go = Object::Produce<GameObject>();
    go->SetName(name);
    Transform* t = Object::Produce<Transform>();
    go->AddComponentInternal(t);
    if (parent != nullptr)
        t->SetParent(parent, false);
    return t;
}

void DestroyTree(Transform* root)
{
    if (root == nullptr)
        return;
    while (root->GetChildrenCount() != 0)
        DestroyTree(&root->GetChild(root->GetChildrenCount() - 1));
    GameObject* go = root->GetGameObjectPtr();
    if (go != nullptr)
    {
        for (size_t i = go->GetComponentCount(); i-- > 0;)
        {
            Component* c = go->GetComponentAtIndex(i);
            if (c != root)
                Object::Delete(c);
        }
    }
    Object::Delete(root);
    Object::Delete(go);
}

TestAnimation& TestAnimationModule()
{
    static TestAnimation s_Module;
    return s_Module;
}

namespace
{
void Capture(const LogEntry& entry, LogType, bool)
{
    TransformLog().push_back({entry.message ? entry.message : "", entry.mode, entry.instanceID});
}

class TransformEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetConsoleHook([](int, const char*, va_list) { return false; });
        RegisterLogCallback(&Capture);
        SetIAnimation(&TestAnimationModule());
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
    }
    void TearDown() override
    {
        CleanupObjectModel();
        UnregisterLogCallback(&Capture);
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new TransformEnvironment());
} // namespace
