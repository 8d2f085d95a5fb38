// Script-side Object.Instantiate over the engine's cloning: the copy comes
// back as its wrapper, under a parent or at a pose when asked; a null source
// is refused on the script side, a destroyed one natively.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "tests/Runtime/Scripting/ScriptingTestSupport.h"

namespace
{
std::string ExceptionClass(const scriptruntime::ManagedException& e)
{
    return ScriptingClassGetName(ScriptingObjectGetClassFast(e.Get()));
}

class InstantiateBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetConsoleHook([](int, const char*, va_list) { return false; });
        InitializeObjectModel();
        scriptruntime::CreateRootDomain("instantiate-test");
        scripts = new TestScriptingManager();
        scripts->AddSlot("QueltEngine.dll", scriptruntime::LoadAssembly("QueltEngine.dll"), 2);
        scripts->AddSlot("QueltEngine.CoreModule.dll", scriptruntime::LoadAssembly("QueltEngine.CoreModule.dll"), 2);
        scripts->BuildNativeClassMap();
        RegisterInternalCalls();
    }
    void TearDown() override
    {
        for (int32_t id : roots)
            if (Object* root = Object::IDToPointer(id))
                DestroyObjectChecked(root);
        SetManagerInContext(kMonoManager, nullptr);
        delete scripts;
        scriptruntime::Shutdown();
        CleanupObjectModel();
        SetConsoleHook(nullptr);
    }
    GameObject* Make(const char* name, Transform* parent = nullptr)
    {
        GameObject* go = Object::Produce<GameObject>();
        go->SetName(name);
        Transform* t = Object::Produce<Transform>();
        go->AddComponentInternal(t);
        if (parent != nullptr)
            t->SetParent(parent);
        else
            roots.push_back(go->GetInstanceID());
        return go;
    }
    static QueltEngine::Object* Wrap(::Object* o)
    {
        return reinterpret_cast<QueltEngine::Object*>(Scripting::GetOrCreateScriptingWrapper(o));
    }
    static ::Object* Native(QueltEngine::Object* wrapper) { return static_cast<::Object*>(wrapper->m_CachedPtr); }
    // Copies without a parent are roots too; the test destroys every root it made.
    GameObject* Root(GameObject* go)
    {
        roots.push_back(go->GetInstanceID());
        return go;
    }
    TestScriptingManager* scripts = nullptr;
    std::vector<int32_t> roots;
};
} // namespace

TEST_F(InstantiateBindingsTest, CopiesComeBackAsWrappersUnderParentsAndAtPoses)
{
    GameObject* hero = Make("Hero");
    Make("Sword", hero->QueryComponent<Transform>());
    GameObject* camp = Make("Camp");

    // A game object copies with its hierarchy.
    auto* copy = static_cast<GameObject*>(Native(QueltEngine::Object::Instantiate(Wrap(hero))));
    ASSERT_NE(copy, nullptr);
    Root(copy);
    EXPECT_NE(copy, hero);
    EXPECT_STREQ(copy->GetName(), "Hero(Clone)");
    EXPECT_EQ(copy->QueryComponent<Transform>()->GetChildrenCount(), 1u);

    // A component copies its game object and answers the copy's component.
    Transform& heroTransform = *hero->QueryComponent<Transform>();
    auto* copiedTransform = static_cast<Transform*>(Native(QueltEngine::Object::Instantiate(Wrap(&heroTransform))));
    ASSERT_NE(copiedTransform, nullptr);
    Root(copiedTransform->GetGameObjectPtr());
    EXPECT_NE(copiedTransform->GetGameObjectPtr(), hero);

    // Under a parent; a null parent is the plain copy.
    auto* parent = reinterpret_cast<QueltEngine::Component*>(Wrap(camp->QueryComponent<Transform>()));
    auto* child = static_cast<GameObject*>(Native(QueltEngine::Object::Instantiate(Wrap(hero), parent, false)));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->QueryComponent<Transform>()->GetParent(), camp->QueryComponent<Transform>());
    auto* loose = static_cast<GameObject*>(Native(QueltEngine::Object::Instantiate(Wrap(hero), nullptr, false)));
    ASSERT_NE(loose, nullptr);
    Root(loose);
    EXPECT_EQ(loose->QueryComponent<Transform>()->GetParent(), nullptr);

    // At a world pose, with and without a parent.
    const QueltEngine::Vector3 at{ 1.0f, 2.0f, 3.0f };
    const QueltEngine::Quaternion identity{ 0.0f, 0.0f, 0.0f, 1.0f };
    for (QueltEngine::Component* p : { static_cast<QueltEngine::Component*>(nullptr), parent })
    {
        auto* placed = static_cast<GameObject*>(Native(QueltEngine::Object::Instantiate(Wrap(hero), at, identity, p)));
        ASSERT_NE(placed, nullptr);
        if (p == nullptr)
            Root(placed);
        const Vector3f position = placed->QueryComponent<Transform>()->GetPosition();
        EXPECT_FLOAT_EQ(position.x, 1.0f);
        EXPECT_FLOAT_EQ(position.y, 2.0f);
        EXPECT_FLOAT_EQ(position.z, 3.0f);
    }
}

TEST_F(InstantiateBindingsTest, NullAndDestroyedSourcesRaise)
{
    GameObject* gone = Make("Gone");
    QueltEngine::Object* wrapper = Wrap(gone);
    DestroyObjectChecked(gone);

    const struct { QueltEngine::Object* source; const char* exception; } cases[] = {
        { nullptr, "ArgumentException" },           // checked on the script side
        { wrapper, "NullReferenceException" },      // a destroyed source fails natively
    };
    for (const auto& c : cases)
    {
        std::string raised;
        try
        {
            QueltEngine::Object::Instantiate(c.source);
        }
        catch (const scriptruntime::ManagedException& e)
        {
            raised = ExceptionClass(e);
        }
        EXPECT_EQ(raised, c.exception);
    }
}
