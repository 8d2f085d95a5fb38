#pragma once
// Native classes of the object-model tests.
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameManager.h"

// A transform with parent and children, enough for activation walks and the
// consistency repair; installs the transform hooks in its class initialize.
class Transform : public Component
{
    REGISTER_CLASS(Transform);

public:
    Transform(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    ~Transform() override;
    static void InitializeClass();

    void SetParent(Transform* parent);
    Transform* m_Father = nullptr;
    std::vector<Transform*> m_Children;
    int mergedFrom = 0;
    bool copiedPlacement = false;
};

class RectTransform : public Transform
{
    REGISTER_CLASS(RectTransform);

public:
    RectTransform(MemLabelIdentifier label, ObjectCreationMode mode) : Transform(label, mode) {}
};

class Animator : public Component
{
    REGISTER_CLASS(Animator);

public:
    Animator(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
};

class Animation : public Component
{
    REGISTER_CLASS(Animation);

public:
    Animation(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
};

class Collider : public Component
{
    REGISTER_CLASS(Collider);

public:
    Collider(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
};

class Collider2D : public Component
{
    REGISTER_CLASS(Collider2D);

public:
    Collider2D(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
};

class Mesh : public NamedObject
{
    REGISTER_CLASS(Mesh);

public:
    Mesh(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

class AnimationClip : public NamedObject
{
    REGISTER_CLASS(AnimationClip);

public:
    AnimationClip(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

// Records the messages it receives.
class Receiver : public Component
{
    REGISTER_CLASS(Receiver);

public:
    Receiver(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    std::vector<std::string> received;
    Object* lastArgument = nullptr;
    bool destroyGameObjectOnTest = false;
    GameObject* destroyOtherOnTest = nullptr;
    int awakeActivations = 0;
    int deactivations = 0;
    bool reactivateOnDeactivate = false;
    uint32_t supportedMask = 0;
    uint32_t lastMaskChange = 0;

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        if (mode == kActivateAwakeFromLoad)
            ++awakeActivations;
    }
    void Deactivate(DeactivateOperation) override;
    uint32_t GetSupportedMessages() override { return supportedMask; }
    void SupportedMessagesDidChange(uint32_t mask) override { lastMaskChange = mask; }
};

class DerivedReceiver : public Receiver
{
    REGISTER_CLASS(DerivedReceiver);

public:
    DerivedReceiver(MemLabelIdentifier label, ObjectCreationMode mode) : Receiver(label, mode) {}
};

// Replaces the inherited "OnDidRemoveComponent" handler with its own.
class OverridingReceiver : public Receiver
{
    REGISTER_CLASS(OverridingReceiver);

public:
    OverridingReceiver(MemLabelIdentifier label, ObjectCreationMode mode) : Receiver(label, mode) {}
    static void InitializeClass();
};

// Only a script handler.
class ScriptReceiver : public Component
{
    REGISTER_CLASS(ScriptReceiver);

public:
    ScriptReceiver(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    std::vector<std::string> received;
};

// Declares a wrong parameter type for "OnDidAddComponent".
class BadParameterReceiver : public Component
{
    REGISTER_CLASS(BadParameterReceiver);

public:
    BadParameterReceiver(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    int calls = 0;
};

// Declares no parameter type for "OnDidAddComponent".
class UntypedReceiver : public Component
{
    REGISTER_CLASS(UntypedReceiver);

public:
    UntypedReceiver(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    int calls = 0;
};

class StrippedThing : public Component
{
    REGISTER_CLASS(StrippedThing);

public:
    StrippedThing(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
};

// A global manager registered in a manager slot by name.
class InputManager : public GlobalGameManager
{
    REGISTER_CLASS(InputManager);

public:
    InputManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
};

class PlayerSettings : public GlobalGameManager
{
    REGISTER_CLASS(PlayerSettings);

public:
    PlayerSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
};

extern MessageIdentifier kTestMessage;      // "OnTestMessage", int argument
extern MessageIdentifier kTestScriptMessage; // "OnTestScriptMessage", option 1

// Creates a game object with a transform and the given components, active.
GameObject* MakeGameObject(const char* name, std::initializer_list<const Type*> components = {}, bool active = true);
// Deletes a game object, its components and (recursively) its children's game objects.
void DestroyGameObjectTree(GameObject* go);
