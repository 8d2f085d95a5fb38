#include <algorithm>
#include <cstring>
#include <thread>

#include "Platform/ScriptRuntime/Corlib.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptComponentsTestSupport.h"

namespace TestScripts
{
using QueltEngine::MonoBehaviour;
using scriptruntime::Object;

// "Game.IHittable"
struct Hittable : MonoBehaviour
{
    int32_t tag;
    void Hit(int32_t amount) { Log().push_back("Hit:" + std::to_string(tag) + ":" + std::to_string(amount)); }
    void Ping() { Log().push_back("Ping:" + std::to_string(tag)); }
};

// Destroys its own game object when hit.
struct Fragile : MonoBehaviour
{
    int32_t tag;
    void Hit(int32_t) { Log().push_back("Fragile:" + std::to_string(tag)); QueltEngine::Object::DestroyImmediate(gameObject()); }
    QueltEngine::Object* gameObject()
    {
        ::Component* c = static_cast<::Component*>(m_CachedPtr);
        return reinterpret_cast<QueltEngine::Object*>(Scripting::GetOrCreateScriptingWrapper(c->GetGameObjectPtr()));
    }
};

struct Deaf : MonoBehaviour
{
};

// A script class named like a native type.
struct Light : MonoBehaviour
{
};
} // namespace TestScripts

QUELT_SCRIPT_METADATA_CLASS("Assembly-CSharp.dll", "Game", "IHittable") { decl.Interface(); }
QUELT_SCRIPT_CLASS(TestScripts::Hittable, "Assembly-CSharp.dll", "Game", "Hittable")
{
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Implements("Game", "IHittable")
        .Field<&TestScripts::Hittable::tag>("tag")
        .Method<&TestScripts::Hittable::Hit>("Hit", {"amount"})
        .Method<&TestScripts::Hittable::Ping>("Ping");
}
QUELT_SCRIPT_CLASS(TestScripts::Fragile, "Assembly-CSharp.dll", "Game", "Fragile")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Field<&TestScripts::Fragile::tag>("tag").Method<&TestScripts::Fragile::Hit>("Hit", {"amount"});
}
QUELT_SCRIPT_CLASS(TestScripts::Deaf, "Assembly-CSharp.dll", "Game", "Deaf") { decl.Parent<QueltEngine::MonoBehaviour>(); }
QUELT_SCRIPT_CLASS(TestScripts::Light, "Assembly-CSharp.dll", "Game", "Light") { decl.Parent<QueltEngine::MonoBehaviour>(); }

namespace
{
using Strings = std::vector<std::string>;
constexpr const char* kCore = "QueltEngine.CoreModule.dll";

ScriptingClassPtr CoreClass(const char* name)
{
    return FindScriptingClass(kCore, "QueltEngine", name);
}

ScriptingObjectPtr Boxed(int32_t value)
{
    return scriptruntime::Box(scriptruntime::PrimitiveClass(scriptruntime::ElementType::I4), &value);
}

class ObjectOperationsTest : public ScriptComponentsTest
{
protected:
    ComponentQuery Query(GameObject* go, ScriptingClassPtr klass)
    {
        ComponentQuery q;
        q.gameObject = go;
        q.systemType = TypeOf(klass);
        q.elementClassFromType = true;
        return q;
    }
    ::Object* First(ComponentQuery q)
    {
        q.firstOnly = true;
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr found = GameObjectScripting::FindComponents(q, &exception);
        EXPECT_EQ(exception, nullptr);
        return found ? static_cast<::Object*>(ScriptingObjectGetCachedPtr(found)) : nullptr;
    }
};

TEST_F(ObjectOperationsTest, WrappersAreMadeOnDemandAndBoundOnce)
{
    GameObject* go = MakeGameObject("hero");
    ::Light* light = Object::Produce<::Light>();
    go->AddComponentInternal(light);

    ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(go);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(ScriptingObjectGetClassFast(wrapper), CoreClass("GameObject"));
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), go);
    EXPECT_EQ(Scripting::GetOrCreateScriptingWrapper(go), wrapper);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), go->GetInstanceID());

    // The transform's wrapper is of its own script class.
    ScriptingObjectPtr transform = Scripting::GetOrCreateScriptingWrapper(go->GetComponentAtIndex(0));
    EXPECT_EQ(ScriptingObjectGetClassFast(transform), CoreClass("Transform"));
    EXPECT_EQ(ScriptingObjectGetClassFast(Scripting::GetOrCreateScriptingWrapper(light)), CoreClass("Light"));

    // A second wrapper offered for a bound object stays unbound.
    ScriptingObjectPtr other = Scripting::NewObject(CoreClass("GameObject"));
    EXPECT_EQ(Scripting::BindScriptingWrapperImpl(other, go), wrapper);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(other), nullptr);

    // Script objects never get a made-up wrapper.
    MonoBehaviour* noScript = Object::Produce<MonoBehaviour>();
    EXPECT_EQ(Scripting::GetOrCreateScriptingWrapper(noScript), nullptr);
    Object::Delete(noScript);

    // The wrapper outlives a collection while its object lives and reads as null afterwards.
    ScriptingGCCollect();
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), go);
    Scripting::DestroyObjectChecked(go);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), 0);
    EXPECT_TRUE(QueltEngine::Object::IsNull(reinterpret_cast<QueltEngine::Object*>(wrapper)));
}

TEST_F(ObjectOperationsTest, ConcurrentBindsLeaveExactlyOneWrapper)
{
    for (int i = 0; i < 100; ++i)
    {
        GameObject* go = Object::Produce<GameObject>();
        ScriptingObjectPtr a = Scripting::NewObject(CoreClass("GameObject"));
        ScriptingObjectPtr b = Scripting::NewObject(CoreClass("GameObject"));
        ScriptingObjectPtr boundA = nullptr, boundB = nullptr;
        std::thread first([&] { boundA = Scripting::BindScriptingWrapperImpl(a, go); });
        std::thread second([&] { boundB = Scripting::BindScriptingWrapperImpl(b, go); });
        first.join();
        second.join();
        ScriptingObjectPtr winner = static_cast<ScriptingObjectPtr>(go->GetCachedScriptingObject());
        ASSERT_TRUE(winner == a || winner == b);
        EXPECT_EQ(boundA, winner);
        EXPECT_EQ(boundB, winner);
        EXPECT_EQ(ScriptingObjectGetCachedPtr(winner == a ? b : a), nullptr) << "the loser stays unbound";
        Object::Delete(go);
        EXPECT_EQ(ScriptingObjectGetCachedPtr(winner), nullptr);
    }
}

TEST_F(ObjectOperationsTest, NativeTypeOfAScriptClass)
{
    EXPECT_EQ(Scripting::GetNativeTypeFromScriptingClass(CoreClass("Light")), ::Light::GetTypeStatic());
    EXPECT_EQ(Scripting::GetNativeTypeFromScriptingClass(CoreClass("ScriptableObject")), MonoBehaviour::GetTypeStatic());
    // Named like the native "Light" but a script component: the native type is MonoBehaviour.
    EXPECT_EQ(Scripting::GetNativeTypeFromScriptingClass(GameClass("Light")), MonoBehaviour::GetTypeStatic());
    EXPECT_EQ(Scripting::GetNativeTypeFromScriptingClass(GetCorlibScriptingClass("System", "String")), nullptr);
}

TEST_F(ObjectOperationsTest, ComponentQueriesFollowTheActiveRules)
{
    GameObject* root = MakeGameObject("root");
    GameObject* parent = MakeGameObject("parent", false, root);
    GameObject* self = MakeGameObject("self", true, parent);
    GameObject* child = MakeGameObject("child", false, self);
    GameObject* grandchild = MakeGameObject("grandchild", true, child);
    MonoBehaviour* onRoot = AddScript(root, "Hittable", 1);
    MonoBehaviour* onParent = AddScript(parent, "Hittable", 2);
    MonoBehaviour* onSelf = AddScript(self, "Hittable", 3);
    MonoBehaviour* onGrandchild = AddScript(grandchild, "Hittable", 5);
    ScriptingClassPtr hittable = GameClass("Hittable");

    EXPECT_EQ(First(Query(self, hittable)), onSelf) << "the object itself, inactive in hierarchy (its parent is inactive)";
    ComponentQuery children = Query(child, hittable);
    children.recursive = true;
    EXPECT_EQ(First(children), onGrandchild) << "the start object is searched even when inactive";
    children = Query(self, GameClass("Deaf"));
    children.recursive = true;
    EXPECT_EQ(First(children), nullptr);

    // Parents: the inactive parent is skipped, the active root is found.
    ComponentQuery parents = Query(self, hittable);
    parents.recursive = true;
    parents.direction = 1;
    EXPECT_EQ(First(parents), onRoot) << "self is not active in hierarchy either";
    parents.includeInactive = true;
    EXPECT_EQ(First(parents), onSelf);
    parents.gameObject = parent;
    EXPECT_EQ(First(parents), onParent);

    // Interface and native searches.
    EXPECT_EQ(First(Query(self, FindScriptingClass("Assembly-CSharp.dll", "Game", "IHittable"))), onSelf);
    EXPECT_EQ(First(Query(self, CoreClass("MonoBehaviour"))), onSelf);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(GameObjectScripting::GetComponentFast(*self, TypeOf(CoreClass("Component")))),
              self->GetComponentAtIndex(0));

    // All matches of the subtree, including inactive ones, into an array.
    ComponentQuery all = Query(root, hittable);
    all.recursive = true;
    all.includeInactive = true;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(GameObjectScripting::FindComponents(all, &exception));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(ScriptingArrayLength(array), 4);
    EXPECT_EQ(ScriptingArrayGetObject(array, 3), onGrandchild->GetInstance());
    all.includeInactive = false;
    array = reinterpret_cast<ScriptingArrayPtr>(GameObjectScripting::FindComponents(all, &exception));
    EXPECT_EQ(ScriptingArrayLength(array), 1) << "the inactive parent's subtree is left out";

    // Into a list whose item array has room for 5.
    auto* list = static_cast<System::List*>(scriptruntime::NewObject(scriptruntime::ClassOf<System::List>::Get()));
    ScriptingArrayPtr items = Scripting::NewArray(CoreClass("Component"), sizeof(void*), 5);
    list->_items = items;
    list->_version = 7;
    ComponentQuery intoList = Query(self, hittable);
    intoList.recursive = true;
    intoList.direction = 1;
    intoList.includeInactive = true;
    intoList.resultList = list;
    intoList.gameObject = parent;
    EXPECT_EQ(GameObjectScripting::FindComponents(intoList, &exception), nullptr);
    EXPECT_EQ(list->_items, items);
    EXPECT_EQ(list->_size, 2);
    EXPECT_EQ(list->_version, 8);
    EXPECT_EQ(ScriptingArrayGetObject(items, 0), onParent->GetInstance());

    // No type: an argument exception.
    ComponentQuery untyped;
    untyped.gameObject = self;
    EXPECT_EQ(GameObjectScripting::FindComponents(untyped, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(scriptruntime::ExceptionMessage(exception), "Type cannot be null.");
    EXPECT_THROW(GameObjectScripting::FindComponentsOrRaise(untyped), scriptruntime::ManagedException);
}

TEST_F(ObjectOperationsTest, GetComponentByNameFindsNativeAndScriptTypes)
{
    GameObject* go = MakeGameObject("hero");
    ::Light* light = Object::Produce<::Light>();
    go->AddComponentInternal(light);
    MonoBehaviour* hit = AddScript(go, "Hittable", 1);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(GameObjectScripting::GetComponentByName(*go, "Light")), light);
    EXPECT_EQ(GameObjectScripting::GetComponentByName(*go, "Hittable"), hit->GetInstance());
    EXPECT_EQ(GameObjectScripting::GetComponentByName(*go, "Game.Hittable"), hit->GetInstance());
    EXPECT_EQ(GameObjectScripting::GetComponentByName(*go, "Nothing"), nullptr);
}

TEST_F(ObjectOperationsTest, SendMessageReachesEveryReceiver)
{
    GameObject* go = MakeGameObject("hero");
    AddScript(go, "Hittable", 1);
    AddScript(go, "Deaf");
    AddScript(go, "Hittable", 2);
    EXPECT_TRUE(GameObjectScripting::SendMessage(*go, "Hit", Boxed(5)));
    EXPECT_EQ(TestScripts::Log(), (Strings{"Hit:1:5", "Hit:2:5"}));
    EXPECT_FALSE(GameObjectScripting::SendMessage(*go, "Unknown", nullptr));

    TestScripts::Log().clear();
    go->Deactivate();
    EXPECT_FALSE(GameObjectScripting::SendMessage(*go, "Hit", Boxed(1)));
    EXPECT_TRUE(TestScripts::Log().empty());

    // A receiver that destroys its own game object ends the send.
    GameObject* fragile = MakeGameObject("fragile");
    AddScript(fragile, "Fragile", 1);
    AddScript(fragile, "Hittable", 9);
    const int32_t id = fragile->GetInstanceID();
    EXPECT_TRUE(GameObjectScripting::SendMessage(*fragile, "Hit", Boxed(1)));
    EXPECT_EQ(TestScripts::Log(), (Strings{"Fragile:1"}));
    EXPECT_EQ(Object::FindLoadedObject(id), nullptr);

    // During Awake and the like a warning, and the call still goes out.
    TestScripts::Log().clear();
    GameObject* other = MakeGameObject("other");
    AddScript(other, "Hittable", 3);
    {
        ExecutionRestrictionScope restrict(kDisallowSendMessage);
        EXPECT_TRUE(GameObjectScripting::SendMessage(*other, "Ping", nullptr));
    }
    EXPECT_EQ(CountEngineLog("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate."), 1);
    EXPECT_EQ(TestScripts::Log(), (Strings{"Ping:3"}));
}

TEST_F(ObjectOperationsTest, UpwardsAndBroadcast)
{
    GameObject* root = MakeGameObject("root");
    GameObject* mid = MakeGameObject("mid", true, root);
    GameObject* leaf = MakeGameObject("leaf", true, mid);
    GameObject* doomed = MakeGameObject("doomed", true, root);
    AddScript(root, "Fragile", 0);
    AddScript(mid, "Hittable", 1);
    AddScript(leaf, "Hittable", 2);
    AddScript(doomed, "Hittable", 3);
    AddScript(doomed, "Deaf");

    EXPECT_TRUE(GameObjectScripting::SendMessageUpwards(*leaf, "Ping", nullptr));
    EXPECT_EQ(TestScripts::Log(), (Strings{"Ping:2", "Ping:1"}));

    TestScripts::Log().clear();
    EXPECT_TRUE(GameObjectScripting::BroadcastMessage(*mid, "Ping", nullptr));
    EXPECT_EQ(TestScripts::Log(), (Strings{"Ping:1", "Ping:2"}));

    // The child destroyed by an earlier receiver is skipped.
    TestScripts::Log().clear();
    GameObject* holder = MakeGameObject("holder");
    GameObject* first = MakeGameObject("first", true, holder);
    GameObject* second = MakeGameObject("second", true, holder);
    AddScript(first, "Fragile", 7);
    AddScript(second, "Hittable", 8);
    const int32_t secondID = second->GetInstanceID();
    // "first" destroys only itself; "second" is still reached.
    EXPECT_TRUE(GameObjectScripting::BroadcastMessage(*holder, "Hit", Boxed(2)));
    EXPECT_EQ(TestScripts::Log(), (Strings{"Fragile:7", "Hit:8:2"}));
    EXPECT_NE(Object::FindLoadedObject(secondID), nullptr);
}

TEST_F(ObjectOperationsTest, FindObjectsOfTypeInItsThreeModes)
{
    GameObject* active = MakeGameObject("active");
    GameObject* inactive = MakeGameObject("inactive", false);
    ::Light* onActive = Object::Produce<::Light>();
    active->AddComponentInternal(onActive);
    ::Light* onInactive = Object::Produce<::Light>();
    inactive->AddComponentInternal(onInactive);
    ::Light* asset = Object::Produce<::Light>();
    Object::SetIsPersistent(asset, true);
    ::Light* hidden = Object::Produce<::Light>();
    active->AddComponentInternal(hidden);
    hidden->SetHideFlags(kDontUnloadUnusedAsset);

    auto find = [&](int mode) {
        std::vector<::Object*> found;
        ScriptingArrayPtr array = Scripting::FindAllObjectsOfType(TypeOf(CoreClass("Light")), mode);
        for (int64_t i = 0; array && i < ScriptingArrayLength(array); ++i)
            found.push_back(static_cast<::Object*>(ScriptingObjectGetCachedPtr(ScriptingArrayGetObject(array, static_cast<int32_t>(i)))));
        return found;
    };
    // Results come sorted by instance id.
    auto byID = [](std::vector<::Object*> v) {
        std::sort(v.begin(), v.end(), [](::Object* a, ::Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        return v;
    };
    EXPECT_EQ(find(Scripting::kFindSceneObjects), (std::vector<::Object*>{onActive}));
    EXPECT_EQ(find(Scripting::kFindIncludingAssets), byID({onActive, onInactive, asset}));
    EXPECT_EQ(find(Scripting::kFindAll), byID({onActive, onInactive, asset, hidden}));

    EXPECT_EQ(Scripting::FindAllObjectsOfType(nullptr, 1), nullptr);
    EXPECT_EQ(CountEngineLog("FindAllObjectsOfType: Invalid Type"), 1);
    EXPECT_EQ(Scripting::FindAllObjectsOfType(TypeOf(GetCorlibScriptingClass("System", "String")), 1), nullptr);
    EXPECT_EQ(CountEngineLog("FindAllObjectsOfType: The type has to be derived from QueltEngine.Object. Type is String."), 1);

    // Scriptable objects pass the scene test without a game object.
    ScriptingObjectPtr loose = Scripting::CreateScriptableObjectInstanceFromType(TypeOf(GameClass("Deaf")), false);
    EXPECT_EQ(find(Scripting::kFindSceneObjects).size(), 1u);
    ScriptingArrayPtr scripts = Scripting::FindAllObjectsOfType(TypeOf(GameClass("Deaf")), Scripting::kFindSceneObjects);
    EXPECT_EQ(ScriptingArrayLength(scripts), 0) << "a script component without a game object is not in the scene";
    Scripting::DestroyObjectChecked(static_cast<::Object*>(ScriptingObjectGetCachedPtr(loose)));
    Object::SetIsPersistent(asset, false);
    Object::Delete(asset);
}

TEST_F(ObjectOperationsTest, DestroyWithDelayZeroDisablesAtOnce)
{
    GameObject* go = MakeGameObject("hero");
    GameObject* child = MakeGameObject("child", true, go);
    MonoBehaviour* b = AddScript(go, "Hittable", 1);
    MonoBehaviour* c = AddScript(child, "Hittable", 2);
    const int32_t id = b->GetInstanceID();
    Scripting::DestroyObjectFromScript(id, 0.0f);
    EXPECT_FALSE(b->GetEnabled());
    EXPECT_NE(Object::FindLoadedObject(id), nullptr);
    Frame();
    EXPECT_EQ(Object::FindLoadedObject(id), nullptr);
    EXPECT_EQ(go->GetComponentCount(), 1u);

    // A game object: its behaviours and its children's are disabled at once.
    const int32_t goID = go->GetInstanceID();
    AddScript(go, "Hittable", 3);
    Scripting::DestroyObjectFromScript(goID, 0.0f);
    EXPECT_FALSE(c->GetEnabled());
    Frame();
    EXPECT_EQ(Object::FindLoadedObject(goID), nullptr);

    // A delay keeps the object until due.
    GameObject* later = MakeGameObject("later");
    const int32_t laterID = later->GetInstanceID();
    Scripting::DestroyObjectFromScript(laterID, 0.25f);
    Frame();
    EXPECT_NE(Object::FindLoadedObject(laterID), nullptr);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(Object::FindLoadedObject(laterID), nullptr);

    LeavePlayingWorld();
    Scripting::DestroyObjectFromScript(laterID, 0.0f);
    EnterPlayingWorld();
    EXPECT_EQ(CountEngineLog("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nDestroying an object in edit mode "
                             "destroys it permanently."),
              1);
}

TEST_F(ObjectOperationsTest, UnloadAssetOnlyTakesIndividualAssets)
{
    GameObject* go = MakeGameObject("hero");
    Scripting::UnloadAssetFromScript(go);
    EXPECT_EQ(CountEngineLog("UnloadAsset can only be used on assets;"), 1);
    EXPECT_EQ(EngineLog().back().instanceID, go->GetInstanceID());
    ::Light* light = Object::Produce<::Light>();
    Object::SetIsPersistent(light, true);
    Scripting::UnloadAssetFromScript(light);
    EXPECT_EQ(CountEngineLog("UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components / "
                             "AssetBundles or GameManagers"),
              1);
    Object::SetIsPersistent(light, false);
    Object::Delete(light);
    TextAsset* text = Object::Produce<TextAsset>();
    Object::SetIsPersistent(text, true);
    const int32_t id = text->GetInstanceID();
    Scripting::UnloadAssetFromScript(text);
    EXPECT_EQ(Object::FindLoadedObject(id), nullptr);
}

TEST_F(ObjectOperationsTest, InvokeCallsByNameAfterTheDelay)
{
    GameObject* go = MakeGameObject("hero");
    MonoBehaviour* b = AddScript(go, "Hittable", 1);
    auto* script = reinterpret_cast<QueltEngine::MonoBehaviour*>(b->GetInstance());
    script->Invoke(QueltString("Ping"), 0.15f);
    script->InvokeRepeating(QueltString("Ping"), 0.35f, 0.1f);
    EXPECT_TRUE(script->IsInvoking(QueltString("Ping")));
    EXPECT_FALSE(script->IsInvoking(QueltString("Pong")));
    Frame();
    EXPECT_TRUE(TestScripts::Log().empty());
    Frame();
    Frame();
    EXPECT_EQ(TestScripts::Log(), (Strings{"Ping:1"}));
    script->CancelInvoke(QueltString("Ping"));
    EXPECT_FALSE(script->IsInvoking(nullptr));
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(TestScripts::Log(), (Strings{"Ping:1"}));
}

// The script side of the engine API reaches every internal call it names.
TEST_F(ObjectOperationsTest, ScriptApiCallsReachTheEngine)
{
    GameObject* go = MakeGameObject("hero");
    ::Light* light = Object::Produce<::Light>();
    go->AddComponentInternal(light);
    MonoBehaviour* b = AddScript(go, "Hittable", 1);
    auto* self = reinterpret_cast<QueltEngine::MonoBehaviour*>(b->GetInstance());
    auto* goWrapper = reinterpret_cast<QueltEngine::GameObject*>(Scripting::GetOrCreateScriptingWrapper(go));

    EXPECT_EQ(self->GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(ScriptingObjectGetCachedPtr(self->GetComponent(TypeOf(CoreClass("Light")))), light);
    EXPECT_EQ(goWrapper->GetComponent(TypeOf(GameClass("Hittable"))), b->GetInstance());
    self->SendMessage(QueltString("Ping"), nullptr);
    self->SendMessageUpwards(QueltString("Ping"), nullptr);
    self->BroadcastMessage(QueltString("Ping"), nullptr);
    goWrapper->SendMessage(QueltString("Ping"), nullptr);
    EXPECT_EQ(TestScripts::Log(), (Strings{"Ping:1", "Ping:1", "Ping:1", "Ping:1"}));

    EXPECT_TRUE(self->get_useGUILayout());
    self->set_useGUILayout(false);
    EXPECT_FALSE(b->GetUseGUILayout());

    scriptruntime::Array* lights = QueltEngine::Object::FindObjectsOfType(TypeOf(CoreClass("Light")));
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(ScriptingArrayLength(lights), 1);

    QueltEngine::Object::Destroy(reinterpret_cast<QueltEngine::Object*>(Scripting::GetOrCreateScriptingWrapper(light)), 0.0f);
    EXPECT_FALSE(light->GetEnabled());
    QueltEngine::Object::DestroyImmediate(self);
    EXPECT_TRUE(QueltEngine::Object::IsNull(self));

    // A destroyed object raises the script-side null reference error.
    EXPECT_THROW(self->StopAllCoroutines(), scriptruntime::ManagedException);
}

TEST_F(ObjectOperationsTest, ChildTransformWithoutGameObjectStopsAChildrenQuery)
{
    GameObject* go = MakeGameObject("hero");
    Transform* orphan = Object::Produce<Transform>();
    orphan->SetParent(go->QueryComponent<Transform>());
    ComponentQuery q = Query(go, GameClass("Hittable"));
    q.recursive = true;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(GameObjectScripting::FindComponents(q, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(scriptruntime::ExceptionMessage(exception),
              "Accessing game object transform hiearchy before loading of scene has completed. This is not allowed.");
    EXPECT_EQ(ScriptingClassGetName(ScriptingObjectGetClassFast(exception)), std::string("InvalidOperationException"));
    orphan->SetParent(nullptr);
    Object::Delete(orphan);
}
} // namespace

