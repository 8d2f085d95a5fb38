#pragma once
// Stand-in component and asset classes for the game-object utility, batch
// delete and asset collection tests (the real classes live in areas this
// library does not link), and a fixture that brings the object model up and
// captures the engine log.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace lifecycle_test
{
struct LoggedEntry
{
    std::string message;
    int32_t instanceID;
};
std::vector<LoggedEntry>& Log();
bool Logged(const std::string& message);

// Fake script classes: the utility reaches them only through the hooks.
struct FakeScriptClass
{
    const char* name;
    const char* nameSpace;
    FakeScriptClass* parent;
    int check;                 // the script manager's class check
    bool hasScript;
    FakeScriptClass* disallowMultiple;
    std::vector<FakeScriptClass*> required;
};
inline ScriptingClassPtr AsClass(FakeScriptClass* k)
{
    return reinterpret_cast<ScriptingClassPtr>(k);
}
void InstallFakeScriptHooks(std::vector<FakeScriptClass*> known);

class ObjectLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    GameObject* MakeGO(const char* name, std::initializer_list<const char*> components = {});
    // Parent `child`'s transform under `parent`'s.
    static void Parent(GameObject* child, GameObject* parent);
};
} // namespace lifecycle_test

class Transform : public Component
{
    REGISTER_CLASS(Transform);

public:
    Transform(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    Transform* m_Father = nullptr;
    std::vector<Transform*> m_Children;
};

#define LIFECYCLE_TEST_COMPONENT(NAME, BASE)                                         \
    class NAME : public BASE                                                         \
    {                                                                                \
        REGISTER_CLASS(NAME);                                                        \
                                                                                     \
    public:                                                                          \
        NAME(MemLabelIdentifier label, ObjectCreationMode mode) : BASE(label, mode) {} \
    };

LIFECYCLE_TEST_COMPONENT(Renderer, Component)
LIFECYCLE_TEST_COMPONENT(MeshRenderer, Renderer)
LIFECYCLE_TEST_COMPONENT(SpriteRenderer, Renderer)
LIFECYCLE_TEST_COMPONENT(MeshFilter, Component)
LIFECYCLE_TEST_COMPONENT(TextMesh, Component)
LIFECYCLE_TEST_COMPONENT(AudioSource, Component)
LIFECYCLE_TEST_COMPONENT(AudioReverbFilter, Component)
LIFECYCLE_TEST_COMPONENT(FlareLayer, Component)
LIFECYCLE_TEST_COMPONENT(Collider, Component)
LIFECYCLE_TEST_COMPONENT(BoxCollider, Collider)
LIFECYCLE_TEST_COMPONENT(SphereCollider, Collider)
LIFECYCLE_TEST_COMPONENT(CapsuleCollider, Collider)
LIFECYCLE_TEST_COMPONENT(MeshCollider, Collider)
LIFECYCLE_TEST_COMPONENT(HingeJoint, Component)

class Camera : public Component
{
    REGISTER_CLASS(Camera);

public:
    Camera(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    bool GetEnabled() const override { return enabled; }
    bool enabled = true;
};

// Destroys its game object while the object is being deactivated.
class DestroyWhileDeactivating : public Component
{
    REGISTER_CLASS(DestroyWhileDeactivating);

public:
    DestroyWhileDeactivating(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    void Deactivate(DeactivateOperation operation) override;
    static bool armed;
    static bool result;
};

class MonoBehaviour : public Component
{
    REGISTER_CLASS(MonoBehaviour);

public:
    MonoBehaviour(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    bool IsScriptComponent() const override { return true; }
    bool IsScriptedObject() const override { return true; }
    lifecycle_test::FakeScriptClass* klass = nullptr;
    bool destroying = false;
};

// An asset that references another asset.
class TestAsset : public NamedObject
{
    REGISTER_CLASS(TestAsset);

public:
    TestAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~TestAsset() override;
    void VirtualRedirectTransfer(PPtrRemapTransfer& transfer) override;
    PPtr<Object> reference;
    static std::atomic<int> destroyed;
};
