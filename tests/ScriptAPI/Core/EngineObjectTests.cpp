// Script-side QE::Object, QE::GameObject, QE::Component and Behaviour over the engine:
// equality and liveness, ids (also read off the main thread while the object
// goes), names, text form, construction, components by type, layer, tag and
// active state, destruction with delay 0, coroutines on inactive objects and
// list filling without copies.
#include "ScriptApiTestSupport.h"

#include <atomic>
#include <thread>

#include "Platform/ScriptRuntime/Corlib.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace sr = scriptruntime;
namespace QE = QueltEngine;
using namespace scriptapitest;

namespace ScriptApiTests
{
// A script component that records what reaches it.
struct Mover : QE::MonoBehaviour
{
    int32_t steps;
    sr::Object* Walk() { return nullptr; }
    void Step() { ++steps; }
};
} // namespace scriptapitests

QUELT_SCRIPT_CLASS(ScriptApiTests::Mover, "Assembly-CSharp.dll", "ScriptApiTests", "Mover")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Field<&ScriptApiTests::Mover::steps>("steps").Method<&ScriptApiTests::Mover::Walk>("Walk").Method<&ScriptApiTests::Mover::Step>("Step");
}

namespace
{
using ScriptApiTests::Mover;

Mover* AddMover(QE::GameObject* go)
{
    return static_cast<Mover*>(go->AddComponent(TypeOf<Mover>()));
}
} // namespace

TEST_F(ScriptApiTest, EngineObjectsCompareEqualToNullOnceDestroyed)
{
    QE::GameObject* a = NewGameObject("a");
    QE::GameObject* b = NewGameObject("b");
    QE::GameObject* gone = NewGameObject("gone");
    QE::Object::DestroyImmediate(gone);
    struct Case
    {
        QE::Object* lhs;
        QE::Object* rhs;
        bool equal;
    } cases[] = {{nullptr, nullptr, true}, {gone, nullptr, true}, {nullptr, gone, true}, {a, nullptr, false},
                 {nullptr, a, false},      {gone, a, false},       {a, a, true},           {a, b, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(QE::Object::op_Equality(c.lhs, c.rhs), c.equal);
        EXPECT_EQ(QE::Object::op_Inequality(c.lhs, c.rhs), !c.equal);
    }
    EXPECT_FALSE(QE::Object::op_Implicit(gone));
    EXPECT_TRUE(QE::Object::op_Implicit(a));
    EXPECT_FALSE(a->Equals(Text("a"))) << "not an engine object";
    EXPECT_TRUE(gone->Equals(nullptr));
    EXPECT_EQ(a->GetHashCode(), a->GetHashCode());
}

TEST_F(ScriptApiTest, InstanceIdsComeFromTheNativeObjectAndFindItBack)
{
    QE::GameObject* go = NewGameObject("identified");
    const int32_t id = static_cast<::Object*>(go->m_CachedPtr)->GetInstanceID();
    EXPECT_LT(id, 0) << "made at run time";
    EXPECT_EQ(go->GetInstanceID(), id);
    EXPECT_EQ(QE::Object::FindObjectFromInstanceID(id), go);
    EXPECT_TRUE(QE::Object::DoesObjectWithInstanceIDExist(id));
    EXPECT_FALSE(QE::Object::DoesObjectWithInstanceIDExist(0));
    EXPECT_EQ(QE::Object::FindObjectFromInstanceID(0), nullptr);
    QE::Object::DestroyImmediate(go);
    EXPECT_EQ(go->GetInstanceID(), 0);
    EXPECT_FALSE(QE::Object::DoesObjectWithInstanceIDExist(id));
    EXPECT_EQ(QE::Object::FindObjectFromInstanceID(id), nullptr);
}

TEST_F(ScriptApiTest, AnIdReadOffTheMainThreadIsTheIdOrZeroWhileTheObjectGoes)
{
    for (int round = 0; round < 20; ++round)
    {
        QE::GameObject* go = NewGameObject("raced");
        const int32_t id = go->GetInstanceID();
        std::atomic<bool> stop{false};
        std::atomic<int> odd{0};
        std::thread reader([&] {
            while (!stop.load())
            {
                const int32_t seen = go->GetInstanceID();
                if (seen != id && seen != 0)
                    ++odd;
            }
        });
        QE::Object::DestroyImmediate(go);
        Frame(); // the batch delete frees the memory meanwhile
        stop = true;
        reader.join();
        EXPECT_EQ(odd.load(), 0);
        EXPECT_EQ(go->GetInstanceID(), 0);
    }
}

TEST_F(ScriptApiTest, NamesTextFormAndHideFlagsGoThroughTheEngine)
{
    QE::GameObject* go = NewGameObject("Lamp");
    EXPECT_EQ(Utf8(go->ToString()), "Lamp (QueltEngine.GameObject)");
    EXPECT_EQ(Utf8(go->get_transform()->ToString()), "Lamp (QueltEngine.Transform)");
    Mover* mover = AddMover(go);
    EXPECT_EQ(Utf8(mover->ToString()), "Lamp (ScriptApiTests.Mover)");
    EXPECT_EQ(Utf8(QUELT_SCRIPT_ICALL(sr::String* (*)(QE::Object*), "QueltEngine.Object::ToString(QueltEngine.Object)")(nullptr)), "null");
    go->set_name(Text("Lantern"));
    EXPECT_EQ(Utf8(go->get_name()), "Lantern");
    go->set_hideFlags(4);
    EXPECT_EQ(go->get_hideFlags(), 4);
    EXPECT_EQ(Raised([] { QE::Object::RequireMainThread(); }), std::make_pair(std::string(), std::string()));
    std::pair<std::string, std::string> offMain;
    std::thread([&] {
        sr::ThreadAttach(sr::GetDomain());
        offMain = Raised([] { QE::Object::RequireMainThread(); });
    }).join();
    EXPECT_EQ(offMain.first, "System.InvalidOperationException");
}

TEST_F(ScriptApiTest, ConstructorsCreateBoundObjectsWithTheirComponents)
{
    QE::GameObject* plain = QE::GameObject::New();
    m_Made.push_back(plain->GetInstanceID());
    EXPECT_EQ(Utf8(plain->get_name()), "New Game Object");
    ASSERT_NE(plain->get_transform(), nullptr);
    QE::GameObject* empty = NewGameObject("");
    EXPECT_EQ(Utf8(empty->get_name()), "");

    sr::Array* types = sr::NewArray(sr::FindClassAnywhere("System", "Type"), 2);
    ScriptingArraySetObject(types, 0, TypeOf<Mover>());
    ScriptingArraySetObject(types, 1, TypeOf<Mover>());
    QE::GameObject* built = QE::GameObject::New(Text("built"), types);
    m_Made.push_back(built->GetInstanceID());
    sr::Array* components = built->GetComponents(TypeOf<QE::Component>());
    ASSERT_EQ(static_cast<uint32_t>(components->maxLength), 3u);
    auto at = [&](uint32_t i) { return static_cast<QE::Object*>(ScriptingArrayGetObject(components, static_cast<int32_t>(i))); };
    EXPECT_EQ(at(0), built->get_transform());
    EXPECT_EQ(at(1)->klass, sr::ClassOf<Mover>::Get());
    EXPECT_EQ(built->GetComponent<QE::Transform>(), built->get_transform()) << "fast path";
    EXPECT_EQ(static_cast<QE::Object*>(built->GetComponent(TypeOf<Mover>())), at(1));

    EXPECT_EQ(Raised([] { QE::GameObject::New(Text("no types"), nullptr); }).first, "System.NullReferenceException");
    EXPECT_NE(QE::GameObject::Find(Text("no types")), nullptr) << "the object exists before the raise";
    QE::Object::DestroyImmediate(QE::GameObject::Find(Text("no types")));
    EXPECT_EQ(QE::GameObject::CreatePrimitive(6), nullptr);
}

TEST_F(ScriptApiTest, AddingAndQueryingComponentsReportsTheErrorsOfTheirKind)
{
    QE::GameObject* go = NewGameObject("host");
    EXPECT_EQ(go->AddComponent(TypeOf("QueltEngine", "MonoBehaviour")), nullptr);
    EXPECT_EQ(CountLogged("AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it "
                          "instead."),
              1);
    EXPECT_EQ(go->AddComponent(nullptr), nullptr);
    EXPECT_EQ(CountLogged("AddComponent asking for invalid type"), 1);
    EXPECT_EQ(go->AddComponentByName(Text("NoSuchComponent")), nullptr);
    EXPECT_EQ(CountLogged("Can't add component because class 'NoSuchComponent' doesn't exist!"), 1);

    sr::Object* found = Text("stale");
    EXPECT_FALSE(go->TryGetComponent(TypeOf<Mover>(), &found));
    EXPECT_EQ(found, nullptr);
    Mover* mover = AddMover(go);
    EXPECT_TRUE(go->TryGetComponent(TypeOf<Mover>(), &found));
    EXPECT_EQ(found, mover);
    EXPECT_EQ(mover->get_gameObject(), go);
    EXPECT_EQ(mover->get_transform(), go->get_transform());
    EXPECT_EQ(static_cast<QE::Object*>(mover->GetComponentByName(Text("Mover"))), mover);

    // A list filled by the engine in component order.
    AddMover(go);
    auto* list = static_cast<System::List*>(sr::NewObject(sr::ClassOf<System::List>::Get()));
    mover->GetComponentsList(TypeOf<Mover>(), list);
    EXPECT_EQ(list->_size, 2);
}

TEST_F(ScriptApiTest, LayerTagAndStaticFollowTheEngineRules)
{
    QE::GameObject* go = NewGameObject("layered");
    go->set_layer(31);
    EXPECT_EQ(go->get_layer(), 31);
    for (int32_t bad : {32, -1})
        go->set_layer(bad);
    EXPECT_EQ(go->get_layer(), 31);
    EXPECT_EQ(CountLogged("A game object can only be in one layer. The layer needs to be in the range [0...31]"), 2);

    go->set_isStatic(true);
    EXPECT_FALSE(go->get_isStatic());
    EXPECT_FALSE(go->get_isStaticBatchable());

    EXPECT_FALSE(go->CompareTag(Text("Undefined")));
    EXPECT_EQ(CountLogged("Tag: Undefined is not defined."), 1);
    go->set_tag(Text(""));
    EXPECT_EQ(CountLogged("Tag: tag name is null or empty."), 1);
    EXPECT_EQ(Raised([] { QE::GameObject::FindGameObjectWithTag(Text("")); }),
              std::make_pair(std::string("System.ArgumentException"), std::string("Tag: tag name is null or empty.")));
    EXPECT_EQ(Raised([] { QE::GameObject::FindGameObjectsWithTag(Text("Undefined")); }),
              std::make_pair(std::string("QueltEngine.QueltException"), std::string("Tag: Undefined is not defined.")));
}

TEST_F(ScriptApiTest, ActiveStateAndFindByPath)
{
    QE::GameObject* root = NewGameObject("world");
    QE::GameObject* child = NewGameObject("hero", root->get_transform());
    EXPECT_EQ(QE::GameObject::Find(Text("world/hero")), child);
    EXPECT_EQ(QE::GameObject::Find(Text("hero")), child);
    EXPECT_EQ(QE::GameObject::Find(Text("/hero")), nullptr) << "a leading / asks for a root";
    EXPECT_EQ(QE::GameObject::Find(Text("")), nullptr);
    Mover* mover = AddMover(child);
    EXPECT_TRUE(mover->get_isActiveAndEnabled());
    root->SetActive(false);
    EXPECT_FALSE(root->get_activeSelf());
    EXPECT_TRUE(child->get_activeSelf());
    EXPECT_FALSE(child->get_activeInHierarchy());
    EXPECT_TRUE(mover->get_enabled());
    EXPECT_FALSE(mover->get_isActiveAndEnabled());
    EXPECT_EQ(QE::GameObject::Find(Text("hero")), nullptr) << "inactive objects are not found";

    // A coroutine on an inactive object is refused with the logged text.
    EXPECT_EQ(mover->StartCoroutine(Text("Walk")), nullptr);
    EXPECT_EQ(CountLogged("Coroutine 'Walk' couldn't be started because the the game object 'hero' is inactive!"), 1);

    root->SetActiveRecursively(true);
    EXPECT_TRUE(child->get_activeInHierarchy());
    EXPECT_TRUE(mover->get_isActiveAndEnabled());
    mover->set_enabled(false);
    EXPECT_FALSE(mover->get_isActiveAndEnabled());
}

TEST_F(ScriptApiTest, DestroyWithoutDelayDisablesTheBehavioursOfTheObjectAndItsDirectChildren)
{
    QE::GameObject* root = NewGameObject("root");
    QE::GameObject* child = NewGameObject("child", root->get_transform());
    QE::GameObject* grandchild = NewGameObject("grandchild", child->get_transform());
    Mover* movers[3] = {AddMover(root), AddMover(child), AddMover(grandchild)};

    QE::Object::Destroy(root, 1.0f);
    for (Mover* m : movers)
        EXPECT_TRUE(m->get_enabled()) << "a delay disables nothing before it passes";
    QE::Object::Destroy(root);
    EXPECT_FALSE(movers[0]->get_enabled());
    EXPECT_FALSE(movers[1]->get_enabled());
    EXPECT_TRUE(movers[2]->get_enabled());
    EXPECT_FALSE(QE::Object::IsNull(root)) << "destruction is queued";
    Frame();
    EXPECT_TRUE(QE::Object::IsNull(root));
    EXPECT_TRUE(QE::Object::IsNull(movers[2]));
    QE::Object::Destroy(nullptr);
    QE::Object::DestroyImmediate(root);
}

TEST_F(ScriptApiTest, ListsAreResizedAndFilledWithoutNewArrays)
{
    auto* list = static_cast<System::List*>(sr::NewObject(sr::ClassOf<System::List>::Get()));
    sr::Class* intClass = sr::FindClassAnywhere("System", "Int32");
    QueltEngine::NoAllocHelpers::ResizeList(list, 5, intClass);
    EXPECT_EQ(list->_size, 5);
    sr::Array* items = QueltEngine::NoAllocHelpers::ExtractArrayFromList(list);
    ASSERT_EQ(QueltEngine::NoAllocHelpers::SafeLength(items), 5) << "grown to exactly the size";
    static_cast<int32_t*>(sr::ArrayElements(items))[4] = 9;
    QueltEngine::NoAllocHelpers::ResizeList(list, 3, intClass);
    EXPECT_EQ(QueltEngine::NoAllocHelpers::ExtractArrayFromList(list), items) << "the same storage";
    EXPECT_EQ(static_cast<int32_t*>(sr::ArrayElements(items))[4], 0) << "cleared";
    QueltEngine::NoAllocHelpers::ResizeList(list, 0, intClass);
    EXPECT_EQ(list->_size, 0);
    EXPECT_EQ(QueltEngine::NoAllocHelpers::SafeLength(nullptr), 0);
    EXPECT_EQ(QueltEngine::NoAllocHelpers::ExtractArrayFromList(nullptr), nullptr);
    EXPECT_EQ(Raised([&] { QueltEngine::NoAllocHelpers::ResizeList(nullptr, 1, intClass); }).first, "System.NullReferenceException");
    // The count never goes past the storage the list has.
    auto resize = QUELT_SCRIPT_ICALL(void (*)(sr::Object*, int32_t), "QueltEngine.NoAllocHelpers::Internal_ResizeList");
    EXPECT_EQ(Raised([&] { resize(list, 6); }).first, "System.ArgumentException");
    EXPECT_EQ(list->_size, 0);
}

TEST_F(ScriptApiTest, MessagesReachTheObjectItsParentsOrItsDescendants)
{
    QE::GameObject* root = NewGameObject("root");
    QE::GameObject* child = NewGameObject("child", root->get_transform());
    Mover* top = AddMover(root);
    Mover* below = AddMover(child);
    top->steps = below->steps = 0;
    root->SendMessage(Text("Step"));
    EXPECT_EQ(top->steps, 1);
    EXPECT_EQ(below->steps, 0);
    below->SendMessageUpwards(Text("Step"), nullptr, QE::SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(top->steps, 2);
    EXPECT_EQ(below->steps, 1);
    root->BroadcastMessage(Text("Step"));
    EXPECT_EQ(top->steps, 3);
    EXPECT_EQ(below->steps, 2);
    root->SendMessage(Text("NobodyHasThis"));
    EXPECT_TRUE(Logged().empty()) << "no receiver is no error";
}

TEST_F(ScriptApiTest, InvokesRunOnceOrRepeatUntilCancelled)
{
    QE::GameObject* go = NewGameObject("invoker");
    Mover* mover = AddMover(go);
    mover->steps = 0;
    mover->Invoke(Text("Step"), 0.0f);
    EXPECT_TRUE(mover->IsInvoking(Text("Step")));
    Frame();
    Frame();
    EXPECT_EQ(mover->steps, 1);
    EXPECT_FALSE(mover->IsInvoking(Text("Step"))) << "a one-shot invoke that ran is no longer pending";

    mover->InvokeRepeating(Text("Step"), 0.0f, 0.5f);
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_GE(mover->steps, 3);
    mover->CancelInvoke(Text("NotPending"));
    EXPECT_TRUE(mover->IsInvoking(nullptr));
    mover->CancelInvoke(Text("Step"));
    const int32_t after = mover->steps;
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_EQ(mover->steps, after);
    EXPECT_FALSE(mover->IsInvoking(nullptr));
}

TEST_F(ScriptApiTest, TextAssetsAndTheSplashScreenState)
{
    QE::TextAsset* empty = QE::TextAsset::New(Text(""));
    sr::Array* bytes = empty->get_bytes();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(bytes->maxLength), 0u);
    QE::TextAsset* text = QE::TextAsset::New(Text("h\xc3\xa9"));
    EXPECT_EQ(static_cast<uint32_t>(text->get_bytes()->maxLength), 3u);
    EXPECT_EQ(Utf8(text->get_text()), "h\xc3\xa9");
    QE::Object::DestroyImmediate(empty);
    QE::Object::DestroyImmediate(text);
    EXPECT_EQ(Raised([&] { text->get_text(); }).first, "System.NullReferenceException");
    // Without player settings that ask for a splash screen it counts as finished.
    EXPECT_TRUE(QUELT_SCRIPT_ICALL(bool (*)(), "QueltEngine.Rendering.SplashScreen::get_isFinished()")());
}
