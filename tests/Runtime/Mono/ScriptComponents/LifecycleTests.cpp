#include <algorithm>
#include <utility>

#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "ScriptComponentsTestSupport.h"

namespace TestScripts
{
using QueltEngine::MonoBehaviour;

struct Lifecycle : MonoBehaviour
{
    int32_t tag;
    void L(const char* what) { Log().push_back(std::string(what) + ":" + std::to_string(tag)); }
    void Awake() { L("Awake"); }
    void OnEnable() { L("OnEnable"); }
    void Start() { L("Start"); }
    void Update() { L("Update"); }
    void LateUpdate() { L("LateUpdate"); }
    void FixedUpdate() { L("FixedUpdate"); }
    void OnDisable() { L("OnDisable"); }
    void OnDestroy() { L("OnDestroy"); }
};

struct EarlyLifecycle : Lifecycle
{
};

struct ThrowingAwake : Lifecycle
{
    void Awake()
    {
        L("Awake");
        scriptruntime::Throw("System", "InvalidOperationException", "awake failed");
    }
};

// Its Update throws; when given a victim it first destroys that component.
struct ThrowingUpdate : Lifecycle
{
    static inline MonoBehaviour* victim = nullptr;
    void Update()
    {
        L("Update");
        if (victim != nullptr)
            QueltEngine::Object::DestroyImmediate(std::exchange(victim, nullptr));
        scriptruntime::Throw("System", "InvalidOperationException", "update failed");
    }
};

struct SelfDestroyingAwake : Lifecycle
{
    void Awake()
    {
        L("Awake");
        QueltEngine::Object::DestroyImmediate(this);
    }
};

struct MainAndStart : Lifecycle
{
    void Main() { L("Main"); }
};

struct StartOnly : MonoBehaviour
{
    int32_t tag;
    void L(const char* what) { Log().push_back(std::string(what) + ":" + std::to_string(tag)); }
    void Awake() { L("Awake"); }
    void OnEnable() { L("OnEnable"); }
    void OnDisable() { L("OnDisable"); }
    void Start() { L("Start"); }
};

struct Settings : QueltEngine::ScriptableObject
{
    void Awake() { Log().push_back("Awake"); }
    void OnEnable() { Log().push_back("OnEnable"); }
    void OnDisable() { Log().push_back("OnDisable"); }
    void OnDestroy() { Log().push_back("OnDestroy"); }
    void Update() { Log().push_back("Update"); }
};
} // namespace TestScripts

#define QUELT_LIFECYCLE_METHODS(T)                                                                                     \
    .Field<&T::tag>("tag")                                                                                             \
        .Method<&T::Awake>("Awake")                                                                                    \
        .Method<&T::OnEnable>("OnEnable")                                                                              \
        .Method<&T::Start>("Start")                                                                                    \
        .Method<&T::Update>("Update")                                                                                  \
        .Method<&T::LateUpdate>("LateUpdate")                                                                          \
        .Method<&T::FixedUpdate>("FixedUpdate")                                                                        \
        .Method<&T::OnDisable>("OnDisable")                                                                            \
        .Method<&T::OnDestroy>("OnDestroy")

QUELT_SCRIPT_CLASS(TestScripts::Lifecycle, "Assembly-CSharp.dll", "Game", "Lifecycle")
{
    using T = TestScripts::Lifecycle;
    decl.Parent<QueltEngine::MonoBehaviour>() QUELT_LIFECYCLE_METHODS(T);
}
QUELT_SCRIPT_CLASS(TestScripts::EarlyLifecycle, "Assembly-CSharp.dll", "Game", "EarlyLifecycle")
{
    decl.Parent<TestScripts::Lifecycle>().Attribute<QueltEngine::DefaultExecutionOrder>(
        [](QueltEngine::DefaultExecutionOrder* a) { a->m_Order = -100; });
}
QUELT_SCRIPT_CLASS(TestScripts::ThrowingAwake, "Assembly-CSharp.dll", "Game", "ThrowingAwake")
{
    decl.Parent<TestScripts::Lifecycle>().Method<&TestScripts::ThrowingAwake::Awake>("Awake");
}
QUELT_SCRIPT_CLASS(TestScripts::ThrowingUpdate, "Assembly-CSharp.dll", "Game", "ThrowingUpdate")
{
    decl.Parent<TestScripts::Lifecycle>().Method<&TestScripts::ThrowingUpdate::Update>("Update");
}
QUELT_SCRIPT_CLASS(TestScripts::SelfDestroyingAwake, "Assembly-CSharp.dll", "Game", "SelfDestroyingAwake")
{
    decl.Parent<TestScripts::Lifecycle>().Method<&TestScripts::SelfDestroyingAwake::Awake>("Awake");
}
QUELT_SCRIPT_CLASS(TestScripts::MainAndStart, "Assembly-CSharp.dll", "Game", "MainAndStart")
{
    decl.Parent<TestScripts::Lifecycle>().Method<&TestScripts::MainAndStart::Main>("Main");
}
QUELT_SCRIPT_CLASS(TestScripts::StartOnly, "Assembly-CSharp.dll", "Game", "StartOnly")
{
    using T = TestScripts::StartOnly;
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Field<&T::tag>("tag")
        .Method<&T::Awake>("Awake")
        .Method<&T::OnEnable>("OnEnable")
        .Method<&T::OnDisable>("OnDisable")
        .Method<&T::Start>("Start");
}
QUELT_SCRIPT_CLASS(TestScripts::Settings, "Assembly-CSharp.dll", "Game", "Settings")
{
    using T = TestScripts::Settings;
    decl.Parent<QueltEngine::ScriptableObject>()
        .Method<&T::Awake>("Awake")
        .Method<&T::OnEnable>("OnEnable")
        .Method<&T::OnDisable>("OnDisable")
        .Method<&T::OnDestroy>("OnDestroy")
        .Method<&T::Update>("Update");
}

namespace
{
using TestScripts::Log;
using Strings = std::vector<std::string>;

class LifecycleTest : public ScriptComponentsTest
{
protected:
    // The log with frame-method entries of other tags and FixedUpdate counts left out.
    static Strings Without(const std::string& prefix)
    {
        Strings out;
        for (const std::string& s : Log())
            if (s.rfind(prefix, 0) != 0)
                out.push_back(s);
        return out;
    }
};

TEST_F(LifecycleTest, RunsTheLifeCycleInOrderThroughTheUpdateManagers)
{
    GameObject* go = MakeGameObject("hero");
    MonoBehaviour* b = AddScript(go, "Lifecycle", 1);
    EXPECT_EQ(Log(), (Strings{"Awake:1", "OnEnable:1"}));
    Log().clear();

    Frame();
    Frame();
    // Start at the first delayed-call point, before any frame method.
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().front(), "Start:1");
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Start:1"), 1);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Update:1"), 2);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "LateUpdate:1"), 2);
    EXPECT_GE(std::count(Log().begin(), Log().end(), "FixedUpdate:1"), 1);
    // Within a frame: Update before LateUpdate; the fixed steps come earlier in the frame.
    EXPECT_EQ(Without("FixedUpdate"), (Strings{"Start:1", "Update:1", "LateUpdate:1", "Update:1", "LateUpdate:1"}));
    const auto firstFixed = std::find(Log().begin(), Log().end(), "FixedUpdate:1");
    EXPECT_LT(firstFixed - Log().begin(), std::find(Log().begin(), Log().end(), "Update:1") - Log().begin());

    Log().clear();
    b->SetEnabled(false);
    b->SetEnabled(true);
    Frame();
    EXPECT_EQ(Without("FixedUpdate"), (Strings{"OnDisable:1", "OnEnable:1", "Update:1", "LateUpdate:1"})) << "no second Awake or Start";

    Log().clear();
    Scripting::DestroyObjectChecked(b);
    EXPECT_EQ(Log(), (Strings{"OnDisable:1", "OnDestroy:1"}));
    Log().clear();
    Frame();
    EXPECT_TRUE(Log().empty());
}

TEST_F(LifecycleTest, StartRunsBeforeTheFirstUpdateEvenWithoutTheDelayedCall)
{
    GameObject* go = MakeGameObject("hero");
    MonoBehaviour* b = AddScript(go, "MainAndStart", 2);
    Log().clear();
    // A frame method called first runs Main, then Start, then itself.
    b->Update();
    EXPECT_EQ(Log(), (Strings{"Main:2", "Start:2", "Update:2"}));
    Log().clear();
    Frame();
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Start:2"), 0);
}

TEST_F(LifecycleTest, AComponentWhoseAwakeThrowsEndsDisabled)
{
    GameObject* go = MakeGameObject("hero");
    MonoBehaviour* b = AddScript(go, "ThrowingAwake", 3);
    EXPECT_EQ(Log(), (Strings{"Awake:3", "OnDisable:3"}));
    EXPECT_FALSE(b->GetEnabled());
    EXPECT_TRUE(EngineLogContains("awake failed"));
    Log().clear();
    Frame();
    Frame();
    EXPECT_TRUE(Log().empty()) << "no OnEnable, no Start, no frame methods";
}

TEST_F(LifecycleTest, AnUpdateThatThrowsIsLoggedAndLaterComponentsStillUpdateUnlessDestroyed)
{
    GameObject* go = MakeGameObject("hero");
    AddScript(go, "ThrowingUpdate", 1);
    MonoBehaviour* victim = AddScript(go, "Lifecycle", 2);
    AddScript(go, "Lifecycle", 3);
    Frame();
    Log().clear();
    Frame();
    EXPECT_EQ(Without("FixedUpdate"), (Strings{"Update:1", "Update:2", "Update:3", "LateUpdate:1", "LateUpdate:2", "LateUpdate:3"}));
    EXPECT_TRUE(EngineLogContains("update failed"));

    // Destroyed during the pass, before its turn: skipped, and the pass goes on.
    TestScripts::ThrowingUpdate::victim = static_cast<TestScripts::Lifecycle*>(static_cast<void*>(victim->GetInstance()));
    Log().clear();
    Frame();
    EXPECT_EQ(Without("FixedUpdate"), (Strings{"Update:1", "OnDisable:2", "OnDestroy:2", "Update:3", "LateUpdate:1", "LateUpdate:3"}));
}

TEST_F(LifecycleTest, NoFurtherCallOnAComponentItsScriptDestroyed)
{
    GameObject* go = MakeGameObject("hero");
    MonoBehaviour* b = AddScript(nullptr, "SelfDestroyingAwake", 4);
    const int32_t id = b->GetInstanceID();
    go->AddComponentInternal(b);
    EXPECT_EQ(Log().front(), "Awake:4");
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "OnEnable:4"), 0);
    EXPECT_EQ(Object::FindLoadedObject(id), nullptr) << "freed once the script call returned";
    EXPECT_EQ(go->GetComponentCount(), 1u);
    Log().clear();
    Frame();
    EXPECT_TRUE(Log().empty());
}

TEST_F(LifecycleTest, DisabledOrInactiveComponentsWaitForActivation)
{
    GameObject* go = MakeGameObject("hero");
    MonoBehaviour* disabled = Object::Produce<MonoBehaviour>();
    disabled->SetScript(MonoScript::CreateForClass(GameClass("Lifecycle")));
    disabled->SetEnabled(false);
    go->AddComponentInternal(disabled);
    EXPECT_EQ(Log(), (Strings{"Awake:0"})) << "awoken at load, nothing more";
    Frame();
    EXPECT_EQ(Log(), (Strings{"Awake:0"}));

    GameObject* sleeping = MakeGameObject("sleeping", false);
    AddScript(sleeping, "Lifecycle", 5);
    Frame();
    EXPECT_EQ(Log(), (Strings{"Awake:0"}));
    Log().clear();
    sleeping->Activate();
    EXPECT_EQ(Log(), (Strings{"Awake:5", "OnEnable:5"}));
}

TEST_F(LifecycleTest, ExecutionOrderComesFromTheScriptOrItsClassDefault)
{
    GameObject* go = MakeGameObject("hero");
    MonoBehaviour* normal = AddScript(go, "Lifecycle", 1);
    MonoBehaviour* early = AddScript(go, "EarlyLifecycle", 2);
    Log().clear();
    Frame();
    Strings updates;
    for (const auto& s : Log())
        if (s.rfind("Update", 0) == 0)
            updates.push_back(s);
    EXPECT_EQ(updates, (Strings{"Update:2", "Update:1"}));

    ExecutionOrderManager& order = *GetExecutionOrderManager();
    EXPECT_EQ(order.GetExecutionOrder(early->GetInstanceID()), -100);
    EXPECT_EQ(order.GetExecutionOrder(normal->GetInstanceID()), 0);
    EXPECT_EQ(order.GetExecutionOrder(go->GetInstanceID()), 0);
    EXPECT_EQ(order.GetExecutionOrder(123456789), 0);
    EXPECT_TRUE(order.CompareExecutionOrder(early->GetInstanceID(), normal->GetInstanceID()));

    // A class registered after the manager was made grows the table with (0, 0).
    Type late{};
    late.runtimeTypeIndex = static_cast<uint32_t>(order.GetEntryCount() + 3);
    order.SetClassEntry(&late, 7, 9);
    EXPECT_EQ(order.GetEntryCount(), static_cast<size_t>(late.runtimeTypeIndex) + 1);
    EXPECT_EQ(order.GetLoadingOrder(&late), 7);
    Type between{};
    between.runtimeTypeIndex = late.runtimeTypeIndex - 1;
    EXPECT_EQ(order.GetLoadingOrder(&between), 0);
    EXPECT_EQ(order.GetLoadingOrder(GameObject::GetTypeStatic()), 21);
}

TEST_F(LifecycleTest, ScriptableObjectsGetAwakeOnEnableOnDisableOnDestroyOnly)
{
    ScriptingObjectPtr instance = Scripting::CreateScriptableObjectInstanceFromType(TypeOf(GameClass("Settings")), true);
    ASSERT_NE(instance, nullptr);
    MonoBehaviour* host = static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPtr(instance));
    EXPECT_TRUE(host->IsScriptableObject());
    EXPECT_EQ(Log(), (Strings{"Awake", "OnEnable"}));
    Frame();
    EXPECT_EQ(Log().size(), 2u) << "no frame methods";
    Scripting::DestroyObjectChecked(host);
    EXPECT_EQ(Log(), (Strings{"Awake", "OnEnable", "OnDisable", "OnDestroy"}));
    EXPECT_EQ(ScriptingObjectGetCachedPtr(instance), nullptr);
}

TEST_F(LifecycleTest, ScriptableObjectMadeWithNewWarnsAndIsMadeUsable)
{
    ScriptingObjectPtr instance = Scripting::NewObject(GameClass("Settings"));
    Scripting::CreateScriptableObjectForManagedInstance(instance);
    EXPECT_EQ(CountEngineLog("Game.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of new Settings."), 1);
    MonoBehaviour* host = static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPtr(instance));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetInstance(), instance);
    EXPECT_EQ(Log(), (Strings{"Awake", "OnEnable"}));
    Scripting::DestroyObjectChecked(host);
}

TEST_F(LifecycleTest, AnimatedEnabledCurveSwitchesTheComponent)
{
    GameObject* go = MakeGameObject("hero");
    MonoBehaviour* b = AddScript(go, "Lifecycle", 1);
    const struct
    {
        float value;
        bool enabled;
    } cases[] = {{0.0005f, false}, {-0.002f, true}, {0.0f, false}, {1.0f, true}, {-0.001f, false}};
    for (const auto& c : cases)
    {
        MonoBehaviourPropertyBinding::SetFloatValue(*b, c.value);
        EXPECT_EQ(b->GetEnabled(), c.enabled) << c.value;
        EXPECT_EQ(MonoBehaviourPropertyBinding::GetFloatValue(*b), c.enabled ? 1.0f : 0.0f);
    }
    EXPECT_TRUE(MonoBehaviourPropertyBinding::GenerateBinding("m_Enabled", false));
    EXPECT_FALSE(MonoBehaviourPropertyBinding::GenerateBinding("m_Enabled", true));
    EXPECT_FALSE(MonoBehaviourPropertyBinding::GenerateBinding("m_Name", false));
}

TEST_F(LifecycleTest, NameIsTheGameObjectsName)
{
    GameObject* go = MakeGameObject("hero");
    MonoBehaviour* b = AddScript(go, "Lifecycle", 1);
    EXPECT_STREQ(b->GetName(), "hero");
    b->SetName("villain");
    EXPECT_STREQ(go->GetName(), "villain");
    MonoBehaviour* loose = AddScript(nullptr, "Lifecycle", 2);
    loose->SetName("own");
    EXPECT_STREQ(loose->GetName(), "own");
}

TEST_F(LifecycleTest, StartWithoutUpdateRunsAtTheNextDelayedCallPoint)
{
    GameObject* go = MakeGameObject("hero");
    MonoBehaviour* b = AddScript(go, "StartOnly", 6);
    b->SetEnabled(false);
    Frame();
    EXPECT_EQ(Log(), (Strings{"Awake:6", "OnEnable:6", "OnDisable:6"})) << "disabling cancelled the pending Start";
    Log().clear();
    b->SetEnabled(true);
    EXPECT_EQ(Log(), (Strings{"OnEnable:6"}));
    Frame();
    EXPECT_EQ(Log(), (Strings{"OnEnable:6", "Start:6"}));
    EXPECT_FALSE(b->GetManagedReference().GetMethod(kMethodUpdate));
}
} // namespace

