// Plain-number transform operations through the script API's internal
// calls on real transforms and rectangle transforms.
#include <gtest/gtest.h>

#include <cstdarg>
#include <vector>

#include "Game/Core/Scene/TransformUtil.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Runtime/Scripting/ScriptingTestSupport.h"

namespace {

using game::TransformUtil;

class TransformUtilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetConsoleHook([](int, const char*, va_list) { return false; });
        InitializeObjectModel();
        scriptruntime::CreateRootDomain("transform-util-test");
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
    template <class T>
    T* Make(const char* name, Transform* parent = nullptr)
    {
        GameObject* go = Object::Produce<GameObject>();
        go->SetName(name);
        T* t = Object::Produce<T>();
        go->AddComponentInternal(t);
        if (parent != nullptr)
            t->SetParent(parent);
        else
            roots.push_back(go->GetInstanceID());
        return t;
    }
    static QueltEngine::Component* Wrap(::Object* o)
    {
        return reinterpret_cast<QueltEngine::Component*>(Scripting::GetOrCreateScriptingWrapper(o));
    }
    TestScriptingManager* scripts = nullptr;
    std::vector<int32_t> roots;
};

TEST_F(TransformUtilTest, PositionsScalesAndRotationFromPlainNumbers)
{
    Transform* parent = Make<Transform>("Parent");
    Transform* child = Make<Transform>("Child", parent);
    TransformUtil::SetPosition(Wrap(parent), 10, 0, 0);
    TransformUtil::SetLocalPosition(Wrap(child), 1, 2, 3);
    float x = 0, y = 0, z = 0;
    TransformUtil::GetPosition(Wrap(child), x, y, z);
    EXPECT_FLOAT_EQ(x, 11);
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_FLOAT_EQ(z, 3);

    TransformUtil::SetLocalScale(Wrap(child), 2, 3, 4);
    EXPECT_FLOAT_EQ(child->GetLocalScale().y, 3);

    // (0, 1, 0) is the quaternion (0, 1, 0, 0): half a turn about y.
    TransformUtil::SetRotation(Wrap(parent), 0, 1, 0);
    const Quaternionf q = parent->GetRotation();
    EXPECT_NEAR(q.y, 1.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
    TransformUtil::GetPosition(Wrap(child), x, y, z);
    EXPECT_NEAR(x, 9.0f, 1e-5f) << "the child turned with its parent";
    EXPECT_NEAR(z, -3.0f, 1e-5f);
}

TEST_F(TransformUtilTest, RectangleAnchorsSizesAndMissingTransforms)
{
    RectTransform* canvas = Make<RectTransform>("Canvas");
    RectTransform* panel = Make<RectTransform>("Panel", canvas);
    TransformUtil::SetAnchoredPosition(Wrap(panel), 5, 6);
    TransformUtil::SetAnchoredPosition3D(Wrap(panel), 7, 8, -2);
    EXPECT_FLOAT_EQ(panel->GetAnchoredPosition().x, 7);
    EXPECT_FLOAT_EQ(panel->GetAnchoredPosition().y, 8);
    EXPECT_FLOAT_EQ(panel->GetLocalPosition().z, -2) << "only the depth of the local position changes";
    TransformUtil::SetSizeDelta(Wrap(panel), 100, 40);
    EXPECT_FLOAT_EQ(panel->GetSizeDelta().x, 100);
    EXPECT_FLOAT_EQ(panel->GetSizeDelta().y, 40);

    EXPECT_THROW(TransformUtil::SetPosition(nullptr, 1, 2, 3), scriptruntime::ManagedException);
}

} // namespace
