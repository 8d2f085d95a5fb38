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
