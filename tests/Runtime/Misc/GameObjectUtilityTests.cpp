#include <cstring>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Core/Modules/ModuleManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/ObjectLifecycleTestSupport.h"
#include "Runtime/Scripting/EngineRegistration.h"

using namespace lifecycle_test;

namespace
{
// A module's own requirement pairs, beside the core ones.
const ComponentRequirementPair kModulePairs[] = {
    {"HingeJoint", "Collider"}, {"TextMesh", "MeshFilter"}, {"AudioReverbFilter", "AudioSource"}};

class GameObjectUtilityTest : public ObjectLifecycleTest
{
protected:
    void SetUp() override
    {
        bool listed = false;
        for (const ModuleDescriptor& m : GetModuleManager().GetModules())
            listed = listed || (m.name != nullptr && std::strcmp(m.name, "Physics") == 0);
        if (!listed)
            GetModuleManager().AddModule(ModuleDescriptor{"Physics", nullptr});
        SetEngineModuleRequirements("Physics", kModulePairs, 3);
        ObjectLifecycleTest::SetUp();
    }

    std::vector<std::string> ComponentNames(GameObject* go)
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < go->GetComponentCount(); ++i)
            out.push_back(go->GetComponentAtIndex(i)->GetType()->className);
        return out;
    }
};
} // namespace

TEST_F(GameObjectUtilityTest, RequiredComponentsComeFirstAndTheRequestedOneIsReturned)
{
    GameObject* go = MakeGO("Lens");
    core::string error;
    Component* flare = AddComponent(*go, FlareLayer::GetTypeStatic(), nullptr, &error);
    ASSERT_NE(flare, nullptr) << error.c_str();
    EXPECT_TRUE(flare->Is<FlareLayer>());
    EXPECT_EQ(ComponentNames(go), (std::vector<std::string>{"Transform", "Camera", "FlareLayer"}));
    EXPECT_EQ(flare->GetGameObjectPtr(), go);

    // Derived types inherit the requirement of their base; the tables skip
    // names without a registered class.
    EXPECT_EQ(GetRequiredComponents(MeshRenderer::GetTypeStatic()).size(), 2u); // Renderer's and its own pair
    EXPECT_TRUE(IsMultipleAllowed(AudioSource::GetTypeStatic()));
    EXPECT_FALSE(IsMultipleAllowed(MeshFilter::GetTypeStatic()));
}

TEST_F(GameObjectUtilityTest, RefusalsCarryTheExactMessages)
{
    struct Case
    {
        std::vector<const char*> existing;
        const Type* add;
        const char* message; // null: accepted
    };
    const Case cases[] = {
        {{"MeshFilter"}, MeshFilter::GetTypeStatic(),
         "Can't add component 'MeshFilter' to X because such a component is already added to the game object!"},
        {{"AudioSource"}, AudioSource::GetTypeStatic(), nullptr},
        {{"MeshRenderer"}, SpriteRenderer::GetTypeStatic(),
         "Can't add component 'SpriteRenderer' to X because it conflicts with the existing 'MeshRenderer' derived component!"},
        {{}, TextMesh::GetTypeStatic(),
         "Can't add component 'MeshFilter' to X because it conflicts with the 'TextMesh' derived component!"},
        {{}, Renderer::GetTypeStatic(),
         "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from "
         "'Renderer' instead."},
        {{}, HingeJoint::GetTypeStatic(),
         "Adding component failed. Add required component of type 'BoxCollider' or 'CapsuleCollider' or 'MeshCollider' "
         "or 'SphereCollider' to the game object 'X' first."},
        {{}, TestAsset::GetTypeStatic(), "Can't add component because 'TestAsset' is not derived from Component."},
    };
    for (const Case& c : cases)
    {
        GameObject* go = MakeGO("X", {});
        for (const char* name : c.existing)
            ASSERT_NE(AddComponentByName(*go, name), nullptr) << name;
        const size_t before = go->GetComponentCount();
        core::string error;
        Component* added = AddComponent(*go, c.add, nullptr, &error);
        if (c.message == nullptr)
            EXPECT_NE(added, nullptr) << error.c_str();
        else
        {
            EXPECT_EQ(added, nullptr);
            EXPECT_STREQ(error.c_str(), c.message);
            EXPECT_EQ(go->GetComponentCount(), before) << "a refused plan creates nothing";
        }
        DestroyObject(go);
    }

    GameObject* go = MakeGO("Y");
    core::string error;
    EXPECT_EQ(AddComponentByName(*go, "NoSuchThing", &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component because class 'NoSuchThing' doesn't exist!");
    error.clear();
    EXPECT_NE(AddComponentByName(*go, "QueltEngine.AudioSource", &error), nullptr);

    // A failing name in the creation list is logged and the next one tried.
    GameObject* made = MakeGO("Z", {"Bogus", "MeshFilter"});
    EXPECT_TRUE(Logged("Can't add component because class 'Bogus' doesn't exist!"));
    EXPECT_NE(made->QueryComponent<MeshFilter>(), nullptr);
}

TEST_F(GameObjectUtilityTest, ScriptComponentsAreValidatedAndBringTheirRequirements)
{
    FakeScriptClass base{"BaseBehaviour", "Game", nullptr, 0, true, nullptr, {}};
    FakeScriptClass helper{"Helper", "Game", nullptr, 0, true, nullptr, {}};
    FakeScriptClass noScript{"Ghost", "Game", nullptr, 0, false, nullptr, {}};
    FakeScriptClass audio{"AudioSource", "QueltEngine", nullptr, 0, true, nullptr, {}};
    FakeScriptClass player{"Player", "Game", &base, 0, true, &base, {&audio, &helper, &noScript}};
    FakeScriptClass enemy{"Enemy", "Game", &base, 0, true, &base, {}};
    InstallFakeScriptHooks({&player, &enemy, &helper});

    GameObject* go = MakeGO("Hero", {"Transform"});
    core::string error;
    Component* c = AddComponentByName(*go, "Player", &error);
    ASSERT_NE(c, nullptr) << error.c_str();
    EXPECT_EQ(static_cast<MonoBehaviour*>(c)->klass, &player);
    EXPECT_EQ(ComponentNames(go), (std::vector<std::string>{"Transform", "AudioSource", "MonoBehaviour", "MonoBehaviour"}));
    EXPECT_EQ(static_cast<MonoBehaviour*>(go->GetComponentAtIndex(2))->klass, &helper);

    EXPECT_EQ(AddComponent(*go, MonoBehaviour::GetTypeStatic(), AsClass(&player), &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add 'Player' to Hero because a 'Player' is already added to the game object!\nA "
                                "GameObject can only contain one 'BaseBehaviour' component.");
    FakeScriptClass solo{"Solo", "Game", nullptr, 0, true, nullptr, {}};
    solo.disallowMultiple = &solo;
    ASSERT_NE(AddComponent(*go, MonoBehaviour::GetTypeStatic(), AsClass(&solo)), nullptr);
    error.clear();
    EXPECT_EQ(AddComponent(*go, MonoBehaviour::GetTypeStatic(), AsClass(&solo), &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add 'Solo' to Hero because a 'Solo' is already added to the game object!");

    struct Case
    {
        int check;
        bool hasScript;
        const char* message;
    };
    const Case cases[] = {
        {0, false, "Can't add script behaviour because the script couldn't be found."},
        {-1, true, "Script S has not finished compilation yet. Please wait until compilation of the script has finished "
                   "and try again."},
        {-3, true, "Can't add script behaviour S. The scripts file name does not match the name of the class defined in "
                   "the script!"},
        {-4, true, "Can't add script behaviour S. The script class can't be abstract!"},
        {-5, true, "Can't add script behaviour S. The script can't be an interface!"},
        {-6, true, "Can't add script behaviour S. Generic MonoBehaviours are not supported!"},
        {-2, true, "Can't add script behaviour S. The script needs to derive from MonoBehaviour!"},
    };
    for (const Case& k : cases)
    {
        FakeScriptClass s{"S", "Game", nullptr, k.check, k.hasScript, nullptr, {}};
        error.clear();
        EXPECT_EQ(AddComponent(*go, MonoBehaviour::GetTypeStatic(), AsClass(&s), &error), nullptr);
        EXPECT_STREQ(error.c_str(), k.message);
    }

    MonoBehaviour* enemyComponent = static_cast<MonoBehaviour*>(
        AddComponent(*MakeGO("Foe"), MonoBehaviour::GetTypeStatic(), AsClass(&enemy)));
    ASSERT_NE(enemyComponent, nullptr);
    EXPECT_STREQ(GetObjectDescription(enemyComponent).c_str(), "Foe (Enemy)");
    EXPECT_STREQ(GetObjectDescription(go).c_str(), "Hero (QueltEngine.GameObject)");
    EXPECT_STREQ(GetObjectDescription(nullptr).c_str(), "null");
}

TEST_F(GameObjectUtilityTest, CanRemoveComponentNamesTheDependents)
{
    GameObject* go = MakeGO("Rig", {"FlareLayer", "AudioSource", "AudioReverbFilter"});
    Camera* camera = go->QueryComponent<Camera>();
    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*camera, nullptr, &error));
    EXPECT_STREQ(error.c_str(), "Can't remove Camera because FlareLayer depends on it");
    EXPECT_TRUE(CanRemoveComponent(*camera, Camera::GetTypeStatic())) << "the type to ignore satisfies it";

    error.clear();
    EXPECT_FALSE(CanRemoveComponent(*go->QueryComponent<Transform>(), nullptr, &error));
    EXPECT_STREQ(error.c_str(), "Can't destroy Transform component of 'Rig'. If you want to destroy the game object, "
                                "please call 'Destroy' on the game object instead. Destroying the transform component is "
                                "not allowed.");

    AudioSource* first = go->QueryComponent<AudioSource>();
    EXPECT_FALSE(CanRemoveComponent(*first));
    ASSERT_NE(AddComponent(*go, AudioSource::GetTypeStatic()), nullptr);
    EXPECT_TRUE(CanRemoveComponent(*first)) << "a second provider remains";

    FakeScriptClass script{"Mover", "Game", nullptr, 0, true, nullptr, {}};
    InstallFakeScriptHooks({&script});
    GameObject* scripted = MakeGO("S", {"Transform"});
    MonoBehaviour* mover = static_cast<MonoBehaviour*>(AddComponentByName(*scripted, "Mover"));
    ASSERT_NE(mover, nullptr);
    ClearComponentRequirementTables();
    static const ComponentRequirementPair kNeedsScript[] = {{"HingeJoint", "MonoBehaviour"}};
    SetEngineModuleRequirements("Physics", kNeedsScript, 1);
    ASSERT_NE(AddComponent(*scripted, HingeJoint::GetTypeStatic()), nullptr);
    error.clear();
    EXPECT_FALSE(CanRemoveComponent(*mover, nullptr, &error));
    EXPECT_STREQ(error.c_str(), "Can't remove Mover (Script) because HingeJoint depends on it");
}

TEST_F(GameObjectUtilityTest, DestroyChecksRefuseAndLeaveObjectsIntact)
{
    GameObject* go = MakeGO("Victim", {"Transform", "AudioSource"});
    const int32_t id = go->GetInstanceID();

    // A destroy from inside deactivation.
    GameObject* activating = MakeGO("Busy", {"DestroyWhileDeactivating"});
    DestroyWhileDeactivating::armed = true;
    activating->Deactivate();
    EXPECT_FALSE(DestroyWhileDeactivating::result);
    EXPECT_TRUE(Logged("Cannot destroy GameObject while it is being activated or deactivated."));
    EXPECT_EQ(Object::FindLoadedObject(activating->GetInstanceID()), activating);

    {
        ExecutionRestrictionScope scope(kDisallowImmediateDestruction);
        EXPECT_FALSE(DestroyObjectChecked(go));
        EXPECT_FALSE(DestroyObjectChecked(go->QueryComponent<AudioSource>()));
    }
    EXPECT_TRUE(Logged("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                       "event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_TRUE(Logged("Destroying components immediately is not permitted during physics trigger/contact, animation "
                       "event callbacks or OnValidate. You must use Destroy instead."));

    // Unforced, the removal check refuses first; forced, the transform rule still holds.
    Log().clear();
    EXPECT_FALSE(DestroyObjectChecked(go->QueryComponent<Transform>()));
    EXPECT_FALSE(DestroyObjectChecked(go->QueryComponent<Transform>(), true));
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].message, "Can't destroy Transform component of 'Victim'. If you want to destroy the game object, "
                                "please call 'Destroy' on the game object instead. Destroying the transform component is "
                                "not allowed.");
    EXPECT_EQ(Log()[1].message, "Can't destroy Transform component of 'Victim'. If you want to destroy the game object, "
                                "please call 'Destroy' on the game object instead. Destroying the Transform component is "
                                "not allowed.");
    EXPECT_EQ(Log()[1].instanceID, go->QueryComponent<Transform>()->GetInstanceID());

    FakeScriptClass k{"Twice", "Game", nullptr, 0, true, nullptr, {}};
    InstallFakeScriptHooks({&k});
    MonoBehaviour* mb = static_cast<MonoBehaviour*>(AddComponentByName(*go, "Twice"));
    ASSERT_NE(mb, nullptr);
    mb->destroying = true;
    EXPECT_FALSE(DestroyObjectChecked(mb));
    EXPECT_TRUE(Logged("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or "
                       "OnDestroy."));
    mb->destroying = false;
    EXPECT_TRUE(DestroyObjectChecked(mb));
    EXPECT_EQ(go->GetComponentCount(), 2u);

    TestAsset* asset = Object::Produce<TestAsset>();
    asset->SetName("Locked");
    asset->SetHideFlags(64);
    EXPECT_FALSE(CheckDestroyAllowedNow(asset));
    EXPECT_TRUE(Logged("Destroying object \"Locked\" is not allowed at this time."));
    asset->SetHideFlags(0);
    EXPECT_TRUE(CheckDestroyAllowedNow(asset));
    EXPECT_TRUE(DestroyObjectChecked(asset));

    EXPECT_TRUE(DestroyObjectChecked(go));
    EXPECT_EQ(Object::FindLoadedObject(id), nullptr);
}

TEST_F(GameObjectUtilityTest, DestroyingATreeRemovesEveryObjectAndDetachesTheRoot)
{
    GameObject* a = MakeGO("A", {"Transform"});
    GameObject* b = MakeGO("B", {"Transform", "AudioSource"});
    GameObject* c = MakeGO("C", {"MeshFilter"});
    Parent(b, a);
    Parent(c, b);
    EXPECT_STREQ(GetHierarchyPath(c).c_str(), "A/B/C");
    EXPECT_STREQ(GetHierarchyPath(c->QueryComponent<MeshFilter>()).c_str(), "A/B/C");
    EXPECT_STREQ(GetHierarchyPathMessage(c).c_str(), "Scene hierarchy path \"A/B/C\"");
    TestAsset* asset = Object::Produce<TestAsset>();
    EXPECT_STREQ(GetHierarchyPath(asset).c_str(), "");
    EXPECT_STREQ(GetHierarchyPathMessage(asset).c_str(), "");
    Object::Delete(asset);

    EXPECT_EQ(GetComponentInParent(c, AudioSource::GetTypeStatic()), b->QueryComponent<AudioSource>());
    std::vector<Component*> found;
    GetComponentsInChildren(*a, false, Transform::GetTypeStatic(), found);
    EXPECT_EQ(found.size(), 3u);

    std::vector<int32_t> ids = {b->GetInstanceID(), c->GetInstanceID(), b->QueryComponent<AudioSource>()->GetInstanceID(),
                                c->QueryComponent<MeshFilter>()->GetInstanceID()};
    Transform* root = a->QueryComponent<Transform>();
    EXPECT_TRUE(DestroyObjectChecked(b));
    for (int32_t id : ids)
        EXPECT_EQ(Object::FindLoadedObject(id), nullptr);
    EXPECT_TRUE(root->m_Children.empty());
    EXPECT_EQ(Object::FindLoadedObject(a->GetInstanceID()), a);
}

TEST_F(GameObjectUtilityTest, TagsAndMainCamera)
{
    core::string error;
    EXPECT_EQ(TagToIndex("", &error), -1);
    EXPECT_STREQ(error.c_str(), "Tag: tag name is null or empty.");
    error.clear();
    EXPECT_EQ(TagToIndex("Nope", &error), -1);
    EXPECT_STREQ(error.c_str(), "Tag: Nope is not defined.");
    const int mainCameraTag = TagToIndex("MainCamera", nullptr);
    EXPECT_EQ(mainCameraTag, 5);

    GameObject* context = MakeGO("Ctx");
    EXPECT_EQ(TagToIndexLogged("Nope", context), -1);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().back().message, "Tag: Nope is not defined.");
    EXPECT_EQ(Log().back().instanceID, context->GetInstanceID());

    EXPECT_EQ(FindMainCamera(), nullptr);
    GameObject* off = MakeGO("Off", {"Camera"});
    GameObject* on = MakeGO("On", {"Camera"});
    off->SetTag(5);
    on->SetTag(5);
    off->QueryComponent<Camera>()->enabled = false;
    EXPECT_EQ(FindMainCamera(), on->QueryComponent<Camera>());
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(5, tagged);
    EXPECT_EQ(tagged.size(), 2u);
    EXPECT_NE(FindGameObjectWithTag(5), nullptr);
}

TEST_F(GameObjectUtilityTest, Primitives)
{
    EXPECT_EQ(CreatePrimitive(6), nullptr);
    EXPECT_EQ(CreatePrimitive(-1), nullptr);
    GameObject* cube = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Cube");
    EXPECT_EQ(ComponentNames(cube), (std::vector<std::string>{"Transform", "MeshFilter", "BoxCollider", "MeshRenderer"}));
    GameObject* capsule = CreatePrimitive(kPrimitiveCapsule);
    EXPECT_NE(capsule->QueryComponent<CapsuleCollider>(), nullptr);
}
