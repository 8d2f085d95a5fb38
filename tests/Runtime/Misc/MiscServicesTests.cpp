#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/DependencyList.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Misc/ModuleInterfaces.h"
#include "Runtime/Misc/Plugins.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<std::string> g_Events;

struct Tracked
{
    explicit Tracked(std::string n) : name(std::move(n)) {}
    ~Tracked() { g_Events.push_back("deleted " + name); }
    std::string name;
};

struct RecordingCallback : EndOfFrameCallback
{
    explicit RecordingCallback(std::string n) : name(std::move(n)) {}
    void Callback() override
    {
        g_Events.push_back(name);
        delete this;
    }
    std::string name;
};
} // namespace

TEST(EndOfFrameCallbacks, ThisFrameNextFrameAndFromOtherThreads)
{
    g_Events.clear();
    TriggerEndOfFrameCallbacks(); // an empty queue only flips
    DelayedDeletor<Tracked>::Schedule(new (MallocWithLabel(sizeof(Tracked), 16, kMemDefault, 0, __FILE__, __LINE__))
                                          Tracked("table"),
                                      kMemDefault, true);
    std::thread producer([] { EndOfFrameCallback::Enqueue(new RecordingCallback("now"), false); });
    producer.join();
    TriggerEndOfFrameCallbacks(); // frame N
    EXPECT_EQ(g_Events, (std::vector<std::string>{"now"}));
    TriggerEndOfFrameCallbacks(); // frame N + 1
    EXPECT_EQ(g_Events, (std::vector<std::string>{"now", "deleted table"}));

    EndOfFrameCallback::Enqueue(new RecordingCallback("a"), false);
    EndOfFrameCallback::Enqueue(new RecordingCallback("b"), true);
    g_Events.clear();
    FlushEndOfFrameCallbacks(); // shutdown drains both queues
    EXPECT_EQ(g_Events, (std::vector<std::string>{"a", "b"}));
}

TEST(Plugins, MissingLibraryLogsOnlyWhenAsked)
{
    static std::vector<std::string> logged;
    logged.clear();
    RegisterLogCallback([](const LogEntry& e, LogType, bool) { logged.push_back(e.message); });
    EXPECT_EQ(LoadPluginLibrary("/nonexistent/libnothing.so", false), nullptr);
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(LoadPluginLibrary("/nonexistent/libnothing.so", true), nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("Plugins: Couldn't open /nonexistent/libnothing.so, error: ", 0), 0u);
    void* libc = LoadPluginLibrary("libc.so.6", true);
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(LookupPluginSymbol(libc, "strlen"), nullptr);
    EXPECT_EQ(LookupPluginSymbol(libc, "no_such_symbol_here"), nullptr);

    static int deviceEvents = 0;
    GetGlobalCallbacks().deviceEvent.Register([](int) { ++deviceEvents; });
    EXPECT_EQ(GetPluginCount(), 0);
    NotifyPluginsOfDeviceEvent(nullptr, 11, 0);
    EXPECT_EQ(deviceEvents, 1);
    EXPECT_EQ(GetCurrentRendererForPlugins(), 11);
    EXPECT_EQ(GetPluginAudioEffectDefinitions(0, nullptr), 0);
}

// A class whose objects receive the dependency notification.
namespace
{
MessageIdentifier kDependencyChanged("OnTestDependencyChanged", MessageIdentifier::kNoOptions);

class DependentThing : public Object
{
    REGISTER_CLASS(DependentThing);

public:
    DependentThing(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode), node(this), list(this) {}
    static void InitializeClass()
    {
        GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kDependencyChanged, &OnChanged, nullptr);
    }
    static void OnChanged(void* receiver, int, MessageData&)
    {
        DependentThing* self = static_cast<DependentThing*>(receiver);
        g_Events.push_back(std::to_string(self->tag));
        if (self->dropOnNotify)
            RemoveNode(self->node);
    }
    DependencyNode node;
    DependencyList list;
    int tag = 0;
    bool dropOnNotify = false;
};
} // namespace
IMPLEMENT_REGISTER_CLASS(DependentThing, 9001, Object, ClassRegistrationOptions().Module("Test").Callbacks(&DependentThing::InitializeClass, nullptr, nullptr));

namespace
{
class DependencyListTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModel(); InitializeObjectModelPostGraphics(); }
    void TearDown() override { CleanupObjectModel(); }
};
void ExpectNodeInvariants(const DependencyList& list)
{
    for (size_t i = 0; i < list.entries.size(); ++i)
    {
        const DependencyEntry& e = list.entries[i];
        if (e.backIndex == -1)
        {
            EXPECT_EQ(static_cast<DependencyNode*>(e.target)->list, &list);
            EXPECT_EQ(static_cast<DependencyNode*>(e.target)->index, int32_t(i));
        }
        else
        {
            const DependencyList* other = static_cast<DependencyList*>(e.target);
            EXPECT_EQ(other->entries[e.backIndex].target, &list);
            EXPECT_EQ(other->entries[e.backIndex].backIndex, int32_t(i));
        }
    }
}
} // namespace

TEST_F(DependencyListTest, NodesMoveBetweenListsAndSwapRemoveRepairsBackReferences)
{
    DependencyList a, b, c;
    DependencyNode n1, n2, n3;
    AddNode(a, n1);
    AddNode(a, n2);
    AddNode(a, n3);
    AddNode(b, n2); // leaves a first
    EXPECT_EQ(a.entries.size(), 2u);
    EXPECT_EQ(n3.index, 1);
    ExpectNodeInvariants(a);
    ExpectNodeInvariants(b);

    LinkLists(a, c);
    LinkLists(b, c);
    ExpectNodeInvariants(a);
    ExpectNodeInvariants(c);
    ClearList(a); // drops a's links on both sides
    EXPECT_EQ(n1.list, nullptr);
    EXPECT_EQ(n3.index, -1);
    EXPECT_EQ(c.entries.size(), 1u);
    ExpectNodeInvariants(b);
    ExpectNodeInvariants(c);
    RemoveNode(n2);
    EXPECT_EQ(b.entries.size(), 1u); // only the link to c is left
}

TEST_F(DependencyListTest, NotifyVisitsEveryDependentOnceWhenOwnersLeaveDuringTheWalk)
{
    DependencyList owner;
    DependentThing* things[4];
    for (int i = 0; i < 4; ++i)
    {
        things[i] = Object::Produce<DependentThing>();
        things[i]->tag = i;
        things[i]->dropOnNotify = (i == 2);
        AddNode(owner, things[i]->node);
    }
    g_Events.clear();
    MessageData data;
    NotifyDependents(owner, kDependencyChanged, data);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"3", "2", "1", "0"}));
    EXPECT_EQ(owner.entries.size(), 3u);
    ExpectNodeInvariants(owner);
    ClearList(owner);
    for (DependentThing* t : things)
        Object::Delete(t);
}

namespace
{
class TestOperation : public AsyncOperation
{
public:
    explicit TestOperation(MemLabelIdentifier label) : AsyncOperation(label) {}
    ~TestOperation() override { g_Events.push_back("destroyed"); }
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.5f; }
    bool done = false;
};

std::vector<void*> g_ScriptEvents;
const AsyncOperationScriptingHooks kHooks = {
    [](void* object) { return AsyncOperationScriptHandle{7, 2, object}; },
    [](const AsyncOperationScriptHandle& h) { return h.cachedObject; },
    [](AsyncOperationScriptHandle& h) { g_Events.push_back("released"); },
    [](void* object) { g_ScriptEvents.push_back(object); },
};

class AsyncOperationTest : public DependencyListTest
{
};
} // namespace

TEST_F(AsyncOperationTest, CompletionOrderDeadOwnerAndSecondCall)
{
    SetAsyncOperationScriptingHooks(&kHooks);
    int scriptObject = 0;
    DependentThing* owner = Object::Produce<DependentThing>();
    TestOperation* op = AsyncOperation::Create<TestOperation>(kMemDefault);
    op->SetCachedScriptingObject(&scriptObject);
    op->SetCoroutineCallback([](Object*, void*) { g_Events.push_back("completion"); }, owner, nullptr,
                             [](void*) { g_Events.push_back("cleanup"); });
    g_Events.clear();
    g_ScriptEvents.clear();
    op->done = true;
    op->InvokeCompletionEvent();
    op->InvokeCompletionEvent();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"completion", "cleanup", "released"}));
    EXPECT_EQ(g_ScriptEvents, (std::vector<void*>{&scriptObject}));

    // The waiting behaviour died first: no completion, cleanup still runs.
    TestOperation* second = AsyncOperation::Create<TestOperation>(kMemDefault);
    second->SetCoroutineCallback([](Object*, void*) { g_Events.push_back("completion"); }, owner, nullptr,
                                 [](void*) { g_Events.push_back("cleanup"); });
    Object::Delete(owner);
    g_Events.clear();
    second->InvokeCompletionEvent();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"cleanup"}));

    // Cancel runs only the cleanup; a second cancel does nothing.
    second->SetCoroutineCallback([](Object*, void*) { g_Events.push_back("completion"); }, nullptr, nullptr,
                                 [](void*) { g_Events.push_back("cleanup"); });
    g_Events.clear();
    second->CancelCompletionCallback();
    second->CancelCompletionCallback();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"cleanup"}));

    EXPECT_EQ(second->GetPriority(), 0);
    second->SetPriority(5);
    EXPECT_EQ(second->GetPriority(), 0);
    second->SetAllowSceneActivation(false);
    EXPECT_TRUE(second->GetAllowSceneActivation());

    // The last reference dropped on another thread frees the operation.
    g_Events.clear();
    second->Retain();
    second->Release();
    EXPECT_TRUE(g_Events.empty());
    std::thread([second] { second->Release(); }).join();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"destroyed"}));
    // The script side's destroy drops its handle and its reference.
    op->Retain();
    op->SetCachedScriptingObject(&scriptObject);
    g_Events.clear();
    op->InternalDestroy();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"released"}));
    op->Release();
    SetAsyncOperationScriptingHooks(nullptr);
}

TEST(ModuleInterfaces, NeverFilledSlotsAreNullAndTheAssetBundleRegistersOnce)
{
    EXPECT_EQ(GetITerrainManager(), nullptr);
    EXPECT_EQ(GetRenderPipelineHooks(), nullptr);
    EXPECT_EQ(GetPhysicsHookA(), nullptr);
    EXPECT_EQ(GetIPhysics(), nullptr);
    IAssetBundle* first = reinterpret_cast<IAssetBundle*>(0x1000);
    IAssetBundle* second = reinterpret_cast<IAssetBundle*>(0x2000);
    SetIAssetBundle(first);
    SetIAssetBundle(second);
    EXPECT_EQ(GetIAssetBundle(), first);
}

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ScriptMessages.h"

TEST_F(DependencyListTest, ScriptMessagesAreDeclaredWithTheirOptionsAndArguments)
{
    struct Case { const MessageIdentifier* id; const char* name; int options; const Type* argument; };
    const Case cases[] = {
        {&kTriggerStay, "OnTriggerStay", 9, nullptr},
        {&kCollisionEnter, "OnCollisionEnter", 9, &g_TypeCollision},
        {&kJointBreak, "OnJointBreak", 1, &g_TypeFloat},
        {&kDidVelocityChange, "OnDidVelocityChange", 12, &g_TypeVector3f},
        {&kAnimatorIK, "OnAnimatorIK", 13, &g_TypeInt},
        {&kParticleCollision, "OnParticleCollision", 1, &GameObject::s_TypeRecord},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.id->messageName, c.name);
        EXPECT_EQ(c.id->options, c.options) << c.name;
        EXPECT_EQ(c.id->parameterType, c.argument) << c.name;
        EXPECT_GE(c.id->messageID, 0) << c.name; // numbered at start-up
    }
    EXPECT_STREQ(gCombineJobResults.name, "CombineJobResults");
    EXPECT_EQ(gCombineJobResults.category, 24);
}

#include "Runtime/Bootstrap/BootConfig.h"

TEST(Plugins, LibrariesNamedByBootDataStayInTheBundleFolder)
{
    static std::vector<std::string> logged;
    logged.clear();
    auto capture = [](const LogEntry& e, LogType, bool) { logged.push_back(e.message); };
    RegisterLogCallback(capture);
    for (const char* name : {"../libc.so.6", "/usr/lib/x86_64-linux-gnu/libc.so.6", "sub/../../x.so", ""})
        EXPECT_EQ(LoadPluginLibraryFromFolder("/tmp", name, true), nullptr) << name;
    EXPECT_EQ(logged.size(), 4u);

    BootConfig::Set("xrsdk-pre-init-library", "../../lib/x86_64-linux-gnu/libc.so.6");
    EXPECT_FALSE(RunXRPreInit("/tmp"));
    BootConfig::Set("xrsdk-pre-init-library", nullptr);
    EXPECT_FALSE(RunXRPreInit("/tmp"));
    UnregisterLogCallback(capture);
}
