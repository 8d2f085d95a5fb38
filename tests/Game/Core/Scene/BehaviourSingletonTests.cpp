// The component holders on the engine's object model with the script
// runtime: found or created, named, kept across scene loads (the engine's
// DontDestroyOnLoad internal call is recorded here, as no scene manager
// runs), exclusive recreation and the self-registering wake-up.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "SceneTestSupport.h"
#include "Game/Core/GenericUtil.h"
#include "Game/Core/MainThreadDispatcher.h"
#include "Game/Core/Scene/MainThreadDispatcherComponent.h"
#include "Game/Core/Scene/BehaviourSingleton.h"
#include "Game/Core/Scene/HierarchyUtil.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace HolderTests {

struct Cache : game::BehaviourSingleton<Cache> {
    int32_t hits;
};

struct Bridge : game::ExclusiveBehaviourSingleton<Bridge> {
    static inline int inits = 0;
    void OnInit() { ++inits; }
};

struct Guarded : game::GuardedBehaviourSingleton<Guarded> {};

struct Registering : game::SelfRegisteringSingleton<Registering> {
    static inline int inits = 0;
    void OnInit() { ++inits; }
};

struct Settings : QueltEngine::MonoBehaviour {
    int32_t speed;                  // public
    scriptruntime::String* title;   // public
    float hidden;                   // private
    static inline int32_t shared = 0;
};

std::vector<int32_t>& Kept()
{
    static std::vector<int32_t> kept;
    return kept;
}

bool RecordKeep(scriptruntime::Object* target)
{
    auto* object = static_cast<QueltEngine::Object*>(target);
    Kept().push_back(QueltEngine::Object::IsNull(object) ? 0 : object->GetInstanceID());
    return true;
}

} // namespace HolderTests

QUELT_INTERNAL_CALL("QueltEngine.Object::DontDestroyOnLoad", &HolderTests::RecordKeep);

QUELT_SCRIPT_CLASS(HolderTests::Cache, "Assembly-CSharp.dll", "Game", "Cache")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Field<&HolderTests::Cache::hits>("hits");
}
QUELT_SCRIPT_CLASS(HolderTests::Bridge, "Assembly-CSharp.dll", "Game", "Bridge")
{
    decl.Parent<QueltEngine::MonoBehaviour>();
}
QUELT_SCRIPT_CLASS(HolderTests::Guarded, "Assembly-CSharp.dll", "Game", "Guarded")
{
    decl.Parent<QueltEngine::MonoBehaviour>();
}
QUELT_SCRIPT_CLASS(HolderTests::Settings, "Assembly-CSharp.dll", "Game", "Settings")
{
    using S = HolderTests::Settings;
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Field<&S::speed>("speed")
        .Field<&S::title>("title")
        .Field<&S::hidden>("hidden", scriptruntime::kFieldAttrPrivate)
        .StaticField("shared", &S::shared);
}
QUELT_SCRIPT_CLASS(HolderTests::Registering, "Assembly-CSharp.dll", "Game", "Registering")
{
    using R = HolderTests::Registering;
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Field<&R::lifetime>("lifetime")
        .Method<&R::Awake>("Awake");
}

namespace {

using namespace HolderTests;
namespace so = game::sceneobjects;

class Holders : public ScriptComponentsTest {
protected:
    void SetUp() override
    {
        ScriptComponentsTest::SetUp();
        Kept().clear();
    }
    void TearDown() override
    {
        // Everything the holders made goes with the test.
        for (const char* name : {"Cache", "Bridge", "Guarded", "Registering", "Settings", "MainThreadDispatcher"})
            for (QueltEngine::Component* c : so::FindAll(GameClass(name)))
                Scripting::DestroyObjectChecked(static_cast<::Component*>(c->m_CachedPtr)->GetGameObjectPtr());
        game::GameTime::SetSource(nullptr);
        ScriptComponentsTest::TearDown();
    }
    static int32_t GameObjectId(QueltEngine::Component* c) { return so::GameObjectOf(c)->GetInstanceID(); }
};

TEST_F(Holders, BehaviourSingletonFindsOrCreatesNamesAndKeepsAcrossScenes)
{
    // A Cache already in the scene is the instance; nothing is created.
    GameObject* placed = MakeGameObject("Placed");
    MonoBehaviour* existing = AddScript(placed, "Cache");
    Cache* found = Cache::Instance();
    EXPECT_EQ(found, reinterpret_cast<Cache*>(existing->GetInstance()));
    EXPECT_EQ(so::FindAll(GameClass("Cache")).size(), 1u);
    EXPECT_EQ(Kept(), std::vector<int32_t>{placed->GetInstanceID()});
    EXPECT_EQ(Cache::Instance(), found) << "a present instance is answered without a search";
    EXPECT_EQ(Kept().size(), 1u);

    // Once it is destroyed, the next access creates one, named after the type.
    DestroyAll();
    Cache* created = Cache::Instance();
    ASSERT_FALSE(so::IsMissing(created));
    EXPECT_NE(created, found);
    EXPECT_EQ(so::NameOf(so::GameObjectOf(created)), std::string(so::kHolderPrefix) + "Game.Cache");
    EXPECT_EQ(Kept().back(), GameObjectId(created));

    // After OnQuit the slot is answered as it is, even destroyed, and nothing is made.
    created->OnQuit();
    Scripting::DestroyObjectChecked(static_cast<::Component*>(created->m_CachedPtr)->GetGameObjectPtr());
    EXPECT_EQ(Cache::Instance(), created);
    EXPECT_TRUE(so::IsMissing(Cache::Instance()));
    EXPECT_TRUE(so::FindAll(GameClass("Cache")).empty());
}

TEST_F(Holders, ExclusiveSingletonDestroysDuplicatesAndInitialisesOnce)
{
    GameObject* a = MakeGameObject("A");
    GameObject* b = MakeGameObject("B");
    AddScript(a, "Bridge");
    AddScript(b, "Bridge");
    const int32_t idA = a->GetInstanceID();
    const int32_t idB = b->GetInstanceID();
    Bridge::inits = 0;

    Bridge* bridge = Bridge::Instance();
    ASSERT_FALSE(so::IsMissing(bridge));
    EXPECT_EQ(Bridge::inits, 1);
    EXPECT_EQ(so::NameOf(so::GameObjectOf(bridge)), "Bridge");
    EXPECT_EQ(Kept(), std::vector<int32_t>{GameObjectId(bridge)});
    EXPECT_EQ(Bridge::Instance(), bridge);
    EXPECT_EQ(Bridge::inits, 1);

    // The duplicates go at the end of the frame.
    EXPECT_NE(Object::FindLoadedObject(idA), nullptr);
    Frame();
    EXPECT_EQ(Object::FindLoadedObject(idA), nullptr);
    EXPECT_EQ(Object::FindLoadedObject(idB), nullptr);
    EXPECT_EQ(so::FindAll(GameClass("Bridge")).size(), 1u);

    // Destroyed: the next access starts again from a fresh one.
    Scripting::DestroyObjectChecked(static_cast<::Component*>(bridge->m_CachedPtr)->GetGameObjectPtr());
    Bridge* again = Bridge::Instance();
    EXPECT_FALSE(so::IsMissing(again));
    EXPECT_NE(again, bridge);
    EXPECT_EQ(Bridge::inits, 2);
}

TEST_F(Holders, GuardedSingletonReportsDuplicatesAndFollowsItsLifetime)
{
    GameObject* a = MakeGameObject("A");
    GameObject* b = MakeGameObject("B");
    AddScript(a, "Guarded");
    AddScript(b, "Guarded");
    Guarded* first = Guarded::Instance();
    EXPECT_FALSE(so::IsMissing(first));
    EXPECT_TRUE(EngineLogContains("More than one singleton Game.Guarded"));
    EXPECT_EQ(so::FindAll(GameClass("Guarded")).size(), 2u) << "duplicates are left alone";
    EXPECT_EQ(Kept().size(), 1u);

    DestroyAll();
    first->SetLifetime(int32_t(game::SingletonLifetime::SceneBound));
    first->SetLifetime(7); // changes nothing
    Guarded* created = Guarded::Instance();
    EXPECT_EQ(so::NameOf(so::GameObjectOf(created)), std::string(so::kHolderPrefix) + "Game.Guarded");
    EXPECT_EQ(Kept().size(), 1u) << "a scene-bound type is not kept";
    created->SetLifetime(int32_t(game::SingletonLifetime::Persistent));
}

TEST_F(Holders, SelfRegisteringComponentsStoreThemselvesWhenTheyWake)
{
    Registering::inits = 0;
    Registering* made = Registering::Instance();
    ASSERT_FALSE(so::IsMissing(made));
    EXPECT_EQ(Registering::inits, 1);
    EXPECT_EQ(so::NameOf(so::GameObjectOf(made)), std::string(so::kHolderPrefix) + "Registering");
    EXPECT_EQ(Kept(), std::vector<int32_t>{GameObjectId(made)});

    // A later one that wakes replaces the first; a scene-bound one is not kept.
    GameObject* other = MakeGameObject("Other", false);
    MonoBehaviour* later = AddScript(other, "Registering");
    reinterpret_cast<Registering*>(later->GetInstance())->Lifetime(int32_t(game::SingletonLifetime::SceneBound));
    other->Activate();
    EXPECT_EQ(Registering::Instance(), reinterpret_cast<Registering*>(later->GetInstance()));
    EXPECT_EQ(Registering::inits, 2);
    EXPECT_EQ(Kept().size(), 1u);
}

// ---- hierarchy and component helpers ----

QueltEngine::GameObject* Wrap(GameObject* go)
{
    return static_cast<QueltEngine::GameObject*>(Scripting::GetOrCreateScriptingWrapper(go));
}

TEST_F(Holders, HierarchyChildrenSiblingsLayersAndCountedNames)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* a = MakeGameObject("A", true, root);
    GameObject* b = MakeGameObject("B", true, root);
    GameObject* c = MakeGameObject("C", true, root);
    GameObject* grandchild = MakeGameObject("G", true, c);
    EXPECT_EQ(game::HierarchyUtil::GetSiblingIndex(Wrap(root)), -1);
    EXPECT_EQ(game::HierarchyUtil::GetSiblingIndex(Wrap(c)), 2);
    EXPECT_EQ(game::HierarchyUtil::GetSiblingIndex(Wrap(a)), 0);

    game::HierarchyUtil::SetLayerRecursively(Wrap(root), 5, false, 3);
    for (GameObject* go : {root, a, b, c, grandchild})
        EXPECT_EQ(go->GetLayer(), 5u) << go->GetName();

    // Counted names: the second renaming replaces the counter.
    game::HierarchyUtil::SetNameCounter(0, 4);
    game::HierarchyUtil::SetNameCounter(-1, 4);
    game::HierarchyUtil::SetNameCounter(5, 0);
    EXPECT_EQ(game::HierarchyUtil::NameCounter(), 0);
    game::HierarchyUtil::RenameWithCounter(Wrap(a));
    EXPECT_STREQ(a->GetName(), "_0000_A");
    game::HierarchyUtil::RenameWithCounter(Wrap(a));
    EXPECT_STREQ(a->GetName(), "_0001_A");
    b->SetName("_ab_x");
    game::HierarchyUtil::RenameWithCounter(Wrap(b));
    EXPECT_STREQ(b->GetName(), "_0002__ab_x") << "a first segment that is not a number gets a new prefix";

    // Deferred destruction waits for the end of the frame; immediate does not.
    const int32_t idA = a->GetInstanceID(), idG = grandchild->GetInstanceID();
    game::HierarchyUtil::DestroyChildren(Wrap(a), false); // no children: nothing
    game::HierarchyUtil::DestroyChildren(Wrap(root), false);
    EXPECT_NE(Object::FindLoadedObject(idA), nullptr);
    Frame();
    EXPECT_EQ(Object::FindLoadedObject(idA), nullptr);
    EXPECT_EQ(Object::FindLoadedObject(idG), nullptr);

    GameObject* d = MakeGameObject("D", true, root);
    const int32_t idD = d->GetInstanceID();
    game::HierarchyUtil::DestroyChildren(Wrap(root), true);
    EXPECT_EQ(Object::FindLoadedObject(idD), nullptr);
}

TEST_F(Holders, ComponentGetOrAddKeepsOneAndAnswersNullForMissingObjects)
{
    GameObject* go = MakeGameObject("Holder");
    QueltEngine::GameObject* wrapper = Wrap(go);
    Cache* first = game::ComponentUtil::GetOrAddComponent<Cache>(wrapper);
    ASSERT_FALSE(so::IsMissing(first));
    EXPECT_EQ(game::ComponentUtil::GetOrAdd<Cache>(wrapper), first);
    EXPECT_EQ(so::FindAll(GameClass("Cache")).size(), 1u);
    EXPECT_EQ(game::ComponentUtil::GetRectTransform(wrapper), nullptr);

    // From a component: the T on its game object, or one added there.
    MonoBehaviour* other = AddScript(go, "Settings");
    auto* settings = reinterpret_cast<Settings*>(other->GetInstance());
    EXPECT_EQ(game::ComponentUtil::GetOrAdd<Cache>(settings), first);
    EXPECT_EQ(game::ComponentUtil::GetOrAddOnObject<Settings>(first), settings);

    DestroyAll();
    EXPECT_EQ(game::ComponentUtil::GetOrAddComponent<Cache>(wrapper), nullptr) << "a destroyed object gets nothing";
    EXPECT_EQ(game::ComponentUtil::GetRectTransform(wrapper), nullptr);
    EXPECT_EQ(game::ComponentUtil::GetOrAddComponent<Cache>(static_cast<QueltEngine::GameObject*>(nullptr)), nullptr);
    EXPECT_THROW(game::ComponentUtil::GetOrAdd<Cache>(wrapper), game::NullReferenceError);
    EXPECT_THROW(game::ComponentUtil::GetOrAdd<Cache>(static_cast<QueltEngine::Component*>(first)), game::NullReferenceError);
    EXPECT_THROW(game::ComponentUtil::GetOrAddOnObject<Cache>(nullptr), game::NullReferenceError);
}

TEST_F(Holders, CopyComponentCopiesPublicFieldsOnly)
{
    GameObject* from = MakeGameObject("From");
    GameObject* to = MakeGameObject("To");
    auto* source = reinterpret_cast<Settings*>(AddScript(from, "Settings")->GetInstance());
    source->speed = 7;
    source->title = QueltString("fast");
    source->hidden = 2.5f;
    Settings* copy = game::ComponentUtil::Copy(source, Wrap(to));
    ASSERT_FALSE(so::IsMissing(copy));
    EXPECT_NE(copy, source);
    EXPECT_EQ(so::GameObjectOf(copy), Wrap(to));
    EXPECT_EQ(copy->speed, 7);
    EXPECT_EQ(copy->title, source->title);
    EXPECT_EQ(copy->hidden, 0.0f) << "private fields keep the new component's defaults";
    EXPECT_THROW(game::ComponentUtil::CopyComponent(nullptr, Wrap(to)), game::NullReferenceError);
    EXPECT_THROW(game::ComponentUtil::CopyComponent(source, nullptr), game::NullReferenceError);
}

TEST_F(Holders, TheDispatchersComponentRunsQueuedActionsAndComesBackAfterDestruction)
{
    using game::MainThreadDispatcher;
    using game::MainThreadDispatcherComponent;
    std::vector<std::string> ran;
    auto record = [&](const char* what) { return [&ran, what](const std::shared_ptr<void>&) { ran.push_back(what); }; };

    ASSERT_EQ(MainThreadDispatcherComponent::Current(), nullptr);
    MainThreadDispatcher::RunOnMainThread(record("first"));
    MainThreadDispatcherComponent* component = MainThreadDispatcherComponent::Current();
    ASSERT_NE(component, nullptr) << "the first use on the main thread adds the component";
    EXPECT_EQ(so::NameOf(so::GameObjectOf(component)), "MainThreadDispatcher");
    EXPECT_EQ(Kept(), std::vector<int32_t>{GameObjectId(component)});
    EXPECT_TRUE(ran.empty());
    Frame();
    EXPECT_EQ(ran, std::vector<std::string>{"first"});

    // Delays count in the engine's game time.
    MainThreadDispatcher::RunOnMainThread(record("delayed"), nullptr, 0.25f);
    Frame(0.1);
    EXPECT_EQ(ran.size(), 1u);
    for (int i = 0; i < 5 && ran.size() == 1; ++i)
        Frame(0.1);
    EXPECT_EQ(ran.back(), "delayed");

    // Destroyed: a queue from another thread adds nothing; the next use on
    // the main thread adds a new component, which runs what waited.
    ::DestroyObjectChecked(static_cast<::Component*>(component->m_CachedPtr)->GetGameObjectPtr());
    EXPECT_EQ(MainThreadDispatcherComponent::Current(), nullptr);
    std::thread([&] { MainThreadDispatcher::RunOnMainThread(record("from a thread")); }).join();
    EXPECT_EQ(MainThreadDispatcherComponent::Current(), nullptr);
    MainThreadDispatcher::Instance();
    ASSERT_NE(MainThreadDispatcherComponent::Current(), nullptr);
    Frame();
    EXPECT_EQ(ran.back(), "from a thread");
}

} // namespace
