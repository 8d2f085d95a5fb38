#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "ScriptingTestSupport.h"

namespace
{
class EngineObjectWrapperTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        static bool objectModel = (InitializeObjectModel(), true);
        (void)objectModel;
        ScriptingTest::SetUp();
    }
};

TEST_F(EngineObjectWrapperTest, DestroyedEngineObjectReadsAsNull)
{
    ScriptingClassPtr objectClass = FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine", "Object");
    GameObject* go = Object::Produce<GameObject>();
    ScriptingObjectPtr wrapper = Scripting::NewObjectBound(objectClass, go);
    go->SetCachedScriptingObject(wrapper);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), go);
    EXPECT_EQ(go->GetCachedScriptingObject(), wrapper);

    // The native object's strong handle keeps its wrapper through a collection.
    ScriptingGCHandle watch;
    watch.AcquireWeak(wrapper);
    ScriptingGCCollect();
    EXPECT_EQ(watch.Resolve(), wrapper);

    Object::Delete(go);
    // Script code holding the wrapper now sees a destroyed object (null native pointer).
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), nullptr);
    // Nothing holds the wrapper any more.
    ScriptingGCCollect();
    EXPECT_EQ(watch.Resolve(), nullptr);
    watch.Release();
}
} // namespace

#include "Runtime/BaseClasses/TypeManager.h"

// A native component without a script class of its own.
class ScriptlessWidget : public Component
{
    REGISTER_CLASS(ScriptlessWidget);

public:
    ScriptlessWidget(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
};
IMPLEMENT_REGISTER_CLASS(ScriptlessWidget, 990001, Component, ClassRegistrationOptions().Module("Core"));

namespace
{
TEST_F(EngineObjectWrapperTest, NativeClassMapFollowsTheScriptClasses)
{
    static std::vector<ScriptingClassPtr> declared;
    if (declared.empty())
    {
        std::vector<scriptruntime::ClassDecl> d;
        d.emplace_back("QueltEngine.CoreModule.dll", "QueltEngine", "Component");
        d.back().Parent("QueltEngine", "Object");
        d.emplace_back("QueltEngine.CoreModule.dll", "QueltEngine", "GameObject");
        d.back().Parent("QueltEngine", "Object");
        d.emplace_back("Game.dll", "Game", "MyGameObject");
        d.back().Parent("QueltEngine", "GameObject");
        // Same name as a native class, but not an engine object: not taken.
        d.emplace_back("QueltEngine.CoreModule.dll", "QueltEngine", "ScriptlessWidget");
        declared = scriptruntime::DeclareClasses(std::move(d));
    }
    ClearCommonScriptingClasses(manager->GetCommonClasses());
    BuildCommonScriptingClasses(manager->GetCommonClasses(), nullptr);
    manager->BuildNativeClassMap();

    ScriptingClassPtr component = declared[0], gameObject = declared[1];
    const Type* goType = GameObject::GetTypeStatic();
    const Type* widgetType = ScriptlessWidget::GetTypeStatic();
    EXPECT_EQ(manager->GetScriptClassForNativeType(goType->runtimeTypeIndex), gameObject);
    // Without a script class of its own a native class maps to its base's.
    EXPECT_EQ(manager->GetScriptClassForNativeType(widgetType->runtimeTypeIndex), component);
    EXPECT_EQ(manager->GetNativeTypeForScriptClass(component), Component::GetTypeStatic());
    EXPECT_EQ(manager->GetNativeTypeForScriptClass(gameObject), goType);
    EXPECT_EQ(manager->GetNativeTypeForScriptClass(declared[2]), nullptr);
    EXPECT_EQ(ScriptingClassGetNativeType(gameObject), goType);
    // The value types that messages carry.
    EXPECT_EQ(manager->GetNativeTypeForScriptClass(manager->GetCommonClasses().int32), TypeManager::Get().FindTypeByName("int"));
    EXPECT_EQ(manager->GetNativeTypeForScriptClass(manager->GetCommonClasses().boolean), TypeManager::Get().FindTypeByName("bool"));
}
} // namespace
