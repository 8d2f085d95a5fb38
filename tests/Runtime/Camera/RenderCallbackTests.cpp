// Script image effects on a camera and the render manager's "OnRenderObject"
// list, as the script runtime reaches them through the hooks this library
// installs.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Player/PlayerState.h"

#include <memory>
#include <vector>

namespace
{
class RenderCallbackTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModel(); }
    void TearDown() override { CleanupObjectModel(); }
};

void EffectA(Object*, Object*, Object*) {}
void EffectB(Object*, Object*, Object*) {}

std::vector<int32_t>& Called()
{
    static std::vector<int32_t> called;
    return called;
}
} // namespace

TEST_F(RenderCallbackTest, ScriptImageEffectsReachTheGameObjectsCamera)
{
    const ScriptRenderHooks& hooks = GetScriptRenderHooks();
    ASSERT_NE(hooks.addImageFilter, nullptr);
    ASSERT_NE(hooks.removeImageFilter, nullptr);

    GameObject* go = Object::Produce<GameObject>();
    Object* component = Object::Produce<GameObject>(); // stands for the script component
    ImageFilter filter;
    filter.component = component;
    filter.callback = &EffectA;
    EXPECT_FALSE(hooks.addImageFilter(*go, filter)) << "no camera on the game object";

    Camera* camera = Object::Produce<Camera>();
    camera->Reset();
    go->AddComponentInternal(camera);
    ASSERT_TRUE(hooks.addImageFilter(*go, filter));
    ImageFilter opaque = filter;
    opaque.callback = &EffectB;
    opaque.stage = ImageFilter::kAfterOpaque;
    ASSERT_TRUE(hooks.addImageFilter(*go, opaque));
    EXPECT_TRUE(camera->HasOpaqueImageFilters());
    // Adding the same effect again replaces it in place.
    filter.transformsToLDR = true;
    hooks.addImageFilter(*go, filter);
    ASSERT_EQ(camera->GetImageFilters().size(), 2u);
    EXPECT_TRUE(camera->GetImageFilters()[0].transformsToLDR);
    EXPECT_EQ(camera->GetImageFilters()[1].callback, &EffectB);

    hooks.removeImageFilter(*go, component, &EffectB);
    EXPECT_FALSE(camera->HasOpaqueImageFilters());
    hooks.removeImageFilter(*go, component, &EffectB); // gone already: nothing
    hooks.removeImageFilter(*go, component, &EffectA);
    EXPECT_FALSE(camera->HasImageFilters());
    hooks.addImageFilter(*go, filter); // destroyed with its camera
    go->WillDestroyGameObject();
    go->RemoveComponentAtIndex(0);
    Object::Delete(camera);
    Object::Delete(go);
    Object::Delete(component);
}

TEST_F(RenderCallbackTest, RenderObjectListCallsTheNewestFirstAndSkipsUnlinkedOrDestroyed)
{
    ASSERT_NE(GetScriptRenderHooks().addOnRenderObject, nullptr);
    std::vector<Camera*> owners;
    std::vector<std::unique_ptr<RenderObjectNode>> nodes;
    for (int i = 0; i < 3; ++i)
    {
        owners.push_back(Object::Produce<Camera>());
        nodes.push_back(std::make_unique<RenderObjectNode>(owners.back()));
    }
    auto record = [](Behaviour& owner) { Called().push_back(owner.GetInstanceID()); };
    const int before = GetRenderManager().GetOnRenderObjectCount();
    for (auto& n : nodes)
        GetScriptRenderHooks().addOnRenderObject(*n, record);
    EXPECT_EQ(GetRenderManager().GetOnRenderObjectCount(), before + 3);
    // Linking again moves a node to the front without duplicating it.
    GetScriptRenderHooks().addOnRenderObject(*nodes[0], record);
    EXPECT_EQ(GetRenderManager().GetOnRenderObjectCount(), before + 3);

    Called().clear();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(Called(), (std::vector<int32_t>{owners[0]->GetInstanceID(), owners[2]->GetInstanceID(),
                                              owners[1]->GetInstanceID()}));

    // A component that the first call unlinks is not called in that pass; a
    // destroyed one never again.
    static RenderObjectNode* s_Unlinked = nullptr;
    s_Unlinked = nodes[2].get();
    auto unlinking = [](Behaviour& owner) {
        Called().push_back(owner.GetInstanceID());
        s_Unlinked->RemoveFromList();
    };
    GetScriptRenderHooks().addOnRenderObject(*nodes[0], unlinking);
    Called().clear();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(Called(), (std::vector<int32_t>{owners[0]->GetInstanceID(), owners[1]->GetInstanceID()}));

    nodes[1].reset(); // the component's node goes with it
    Object::Delete(owners[1]);
    Called().clear();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(Called(), (std::vector<int32_t>{owners[0]->GetInstanceID()}));
    nodes.clear();
    EXPECT_EQ(GetRenderManager().GetOnRenderObjectCount(), before);
    Object::Delete(owners[0]);
    Object::Delete(owners[2]);
}

TEST_F(RenderCallbackTest, TheFrameRendersEnabledCamerasInDepthOrderEachFollowedByTheRenderObjectPass)
{
    ASSERT_NE(GetPlayerFrameHooks().renderDisplay, nullptr) << "the frame render reaches the cameras";
    auto cameraOn = [](float depth, bool enabled, bool active) {
        GameObject* go = Object::Produce<GameObject>();
        Camera* c = Object::Produce<Camera>();
        c->Reset();
        c->SetDepth(depth);
        c->SetEnabled(enabled);
        go->AddComponentInternal(c);
        if (active)
            go->Activate();
        return c;
    };
    Camera* front = cameraOn(1.0f, true, true);
    Camera* back = cameraOn(-1.0f, true, true);
    Camera* disabled = cameraOn(0.0f, false, true);
    Camera* inactive = cameraOn(0.0f, true, false);
    EXPECT_EQ(RenderManager::ScreenCameras(), (std::vector<Camera*>{back, front}));

    Camera* owner = Object::Produce<Camera>(); // stands for a script component
    RenderObjectNode node(owner);
    GetScriptRenderHooks().addOnRenderObject(node, [](Behaviour& b) { Called().push_back(b.GetInstanceID()); });
    Called().clear();
    GetPlayerFrameHooks().renderDisplay(1); // only the main display has cameras
    EXPECT_TRUE(Called().empty());
    GetPlayerFrameHooks().renderDisplay(0);
    EXPECT_EQ(Called().size(), 2u); // once after each camera
    node.RemoveFromList();
    for (Camera* c : {front, back, disabled, inactive})
    {
        GameObject* go = c->GetGameObjectPtr();
        go->WillDestroyGameObject();
        go->RemoveComponentAtIndex(0);
        Object::Delete(c);
        Object::Delete(go);
    }
    Object::Delete(owner);
}
