// Script components hand their image effect to the game object's camera when
// they are enabled and take it back when disabled, with the stage and flags
// their "OnRenderImage" attributes ask for; components with "OnRenderObject"
// join the render manager's list while enabled. The camera module's hooks are
// recorded here (the camera library's own tests cover its side).
#include "ScriptComponentsTestSupport.h"

#include <string>
#include <vector>

namespace TestScripts
{
using QueltEngine::MonoBehaviour;

struct ImageEffectOpaque : System::Attribute
{
};
struct ImageEffectTransformsToLDR : System::Attribute
{
};
struct PlainEffect : MonoBehaviour
{
};
struct OpaqueEffect : MonoBehaviour
{
};
struct RenderObjectScript : MonoBehaviour
{
    int32_t tag;
    void Start() { Log().push_back("Start"); }
    void OnRenderObject() { Log().push_back("OnRenderObject:" + std::to_string(tag)); }
};
} // namespace TestScripts

namespace
{
scriptruntime::TypeRef Named(const char* ns, const char* name) { return scriptruntime::TypeRef::Named(ns, name); }

void DeclareOnRenderImage(scriptruntime::ClassDecl& decl)
{
    decl.RawMethod("OnRenderImage", {Named("QueltEngine", "Texture"), Named("QueltEngine", "RenderTexture")},
                   scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::Void), nullptr);
}
} // namespace

QUELT_SCRIPT_CLASS(TestScripts::ImageEffectOpaque, "QueltEngine.CoreModule.dll", "QueltEngine", "ImageEffectOpaque")
{
    decl.Parent<System::Attribute>();
}
QUELT_SCRIPT_CLASS(TestScripts::ImageEffectTransformsToLDR, "QueltEngine.CoreModule.dll", "QueltEngine",
                   "ImageEffectTransformsToLDR")
{
    decl.Parent<System::Attribute>();
}
QUELT_SCRIPT_CLASS(TestScripts::PlainEffect, "Assembly-CSharp.dll", "Game", "PlainEffect")
{
    decl.Parent<QueltEngine::MonoBehaviour>();
    DeclareOnRenderImage(decl);
}
QUELT_SCRIPT_CLASS(TestScripts::OpaqueEffect, "Assembly-CSharp.dll", "Game", "OpaqueEffect")
{
    decl.Parent<QueltEngine::MonoBehaviour>();
    DeclareOnRenderImage(decl);
    decl.MethodAttribute(Named("QueltEngine", "ImageEffectOpaque"))
        .MethodAttribute(Named("QueltEngine", "ImageEffectTransformsToLDR"));
}
QUELT_SCRIPT_CLASS(TestScripts::RenderObjectScript, "Assembly-CSharp.dll", "Game", "RenderObjectScript")
{
    using T = TestScripts::RenderObjectScript;
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Field<&T::tag>("tag")
        .Method<&T::Start>("Start")
        .Method<&T::OnRenderObject>("OnRenderObject");
}

namespace
{
using TestScripts::Log;

struct Recorded
{
    std::vector<ImageFilter> added;
    std::vector<Object*> removed;
    std::vector<RenderObjectNode*> renderObjects;
    void (*call)(Behaviour&) = nullptr;
};
Recorded* s_Recorded = nullptr;

class RenderCallbackTest : public ScriptComponentsTest
{
protected:
    void SetUp() override
    {
        ScriptComponentsTest::SetUp();
        m_Saved = GetScriptRenderHooks();
        s_Recorded = &m_Recorded;
        ScriptRenderHooks hooks;
        hooks.addImageFilter = [](GameObject&, const ImageFilter& f) {
            s_Recorded->added.push_back(f);
            return true;
        };
        hooks.removeImageFilter = [](GameObject&, Object* component, ImageFilterCallback) {
            s_Recorded->removed.push_back(component);
        };
        hooks.addOnRenderObject = [](RenderObjectNode& node, void (*call)(Behaviour&)) {
            s_Recorded->renderObjects.push_back(&node);
            s_Recorded->call = call;
        };
        SetScriptRenderHooks(hooks);
    }
    void TearDown() override
    {
        SetScriptRenderHooks(m_Saved);
        s_Recorded = nullptr;
        ScriptComponentsTest::TearDown();
    }
    ScriptRenderHooks m_Saved;
    Recorded m_Recorded;
};

TEST_F(RenderCallbackTest, ImageEffectsRegisterWithTheirStageWhileEnabled)
{
    GameObject* go = MakeGameObject("camera");
    MonoBehaviour* plain = AddScript(go, "PlainEffect");
    MonoBehaviour* opaque = AddScript(go, "OpaqueEffect");
    ASSERT_EQ(m_Recorded.added.size(), 2u);
    EXPECT_EQ(m_Recorded.added[0].component, plain);
    EXPECT_EQ(m_Recorded.added[0].stage, ImageFilter::kDefault);
    EXPECT_FALSE(m_Recorded.added[0].transformsToLDR);
    EXPECT_EQ(m_Recorded.added[0].callback, &MonoBehaviour::RenderImageFilter);
    EXPECT_EQ(m_Recorded.added[1].component, opaque);
    EXPECT_EQ(m_Recorded.added[1].stage, ImageFilter::kAfterOpaque);
    EXPECT_TRUE(m_Recorded.added[1].transformsToLDR);
    EXPECT_FALSE(m_Recorded.added[1].usesCommandBuffer); // no such attribute class: absent

    opaque->SetEnabled(false);
    EXPECT_EQ(m_Recorded.removed, (std::vector<Object*>{opaque}));
    EXPECT_TRUE(m_Recorded.renderObjects.empty());
}

TEST_F(RenderCallbackTest, OnRenderObjectComponentsJoinTheListWhileEnabled)
{
    GameObject* go = MakeGameObject("drawn");
    MonoBehaviour* b = AddScript(go, "RenderObjectScript", 7);
    ASSERT_EQ(m_Recorded.renderObjects.size(), 1u);
    RenderObjectNode* node = m_Recorded.renderObjects[0];
    EXPECT_EQ(node->owner, b);
    ASSERT_NE(m_Recorded.call, nullptr);
    // Linked into a list (a one-node ring here), the pass's call runs Start first.
    node->prev = node->next = node;
    Log().clear();
    m_Recorded.call(*b);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Start", "OnRenderObject:7"}));
    b->SetEnabled(false);
    EXPECT_FALSE(node->IsInList());
    EXPECT_TRUE(m_Recorded.added.empty());
}
} // namespace
