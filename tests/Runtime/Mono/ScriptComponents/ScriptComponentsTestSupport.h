#pragma once
// Shared by the script component tests: an engine with the object model, the
// behaviour managers, a delayed-call manager, a time manager on a manual
// clock, the script runtime with the core module and a game assembly, and the
// player-loop slots of the script components. Test scripts log what runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "ScriptAPI/Core/QueltEngineCore.h"

// A transform with parent and children, enough for the hierarchy walks.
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
};

// A native behaviour with a script class of its own ("QueltEngine.Light").
class Light : public Behaviour
{
    REGISTER_CLASS(Light);

public:
    Light(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
};

namespace TestScripts
{
std::vector<std::string>& Log();
}

struct LogEntryCopy
{
    std::string message;
    uint32_t mode;
    int32_t instanceID;
};
std::vector<LogEntryCopy>& EngineLog();
int CountEngineLog(const std::string& message);
bool EngineLogContains(const std::string& part);

class ScriptComponentsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject* MakeGameObject(const char* name, bool active = true, GameObject* parent = nullptr);
    // Adds a script component of the game assembly's class "Game.<className>".
    MonoBehaviour* AddScript(GameObject* go, const char* className, int tag = 0);
    static ScriptingClassPtr GameClass(const char* className);
    static ScriptingObjectPtr TypeOf(ScriptingClassPtr klass) { return ScriptingClassGetSystemTypeObject(klass); }
    // Steps the manual clock and runs one player-loop frame.
    void Frame(double seconds = 0.1);
    void DestroyAll();

    std::vector<int32_t> m_Created;
};
