// Scene objects and their scenes through the script side: the scene a game
// object is in, the scene questions by handle, and keeping objects across
// scene loads.
#include "ScriptApiTestSupport.h"

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneQueries.h"
#include "Runtime/Transform/Transform.h"

namespace sr = scriptruntime;
namespace QE = QueltEngine;
using namespace scriptapitest;

namespace
{
class SceneBindingTest : public ScriptApiTest
{
protected:
    void SetUp() override
    {
        ScriptApiTest::SetUp();
        m_Settings = Object::Produce<BuildSettings>();
        m_Settings->scenes = {core::string("Assets/Menu.quelt"), core::string("Assets/Forest.quelt")};
        m_Settings->levelNames = {core::string("level0"), core::string("level1")};
        SetManagerInContext(kBuildSettings, m_Settings);
        CreateSceneManager();
        m_Initial = GetSceneManager()->CreateInitialScene();
    }
    void TearDown() override
    {
        ScriptApiTest::TearDown();
        DestroySceneManager();
        SetManagerInContext(kBuildSettings, nullptr);
        Object::Delete(m_Settings);
    }
    // Run-time objects belong to the active scene.
    QE::GameObject* NewSceneObject(const char* name)
    {
        QE::GameObject* go = NewGameObject(name);
        ::Transform* t = static_cast<::Transform*>(go->get_transform()->m_CachedPtr);
        if (go->get_scene().m_Handle == 0)
            GetSceneManager()->AddRootToScene(*GetSceneManager()->GetActiveScene(), *t);
        return go;
    }
    BuildSettings* m_Settings = nullptr;
    QueltScene* m_Initial = nullptr;
};
} // namespace

TEST_F(SceneBindingTest, ObjectsKnowTheirSceneAndScenesAnswerByHandle)
{
    QE::GameObject* go = NewSceneObject("walker");
    const SceneHandle handle = go->get_scene().m_Handle;
    ASSERT_NE(handle, 0);
    EXPECT_EQ(handle, GetActiveSceneHandle());
    EXPECT_EQ(GetSceneBuildIndexByHandle(handle), m_Initial->GetBuildIndex());
    ASSERT_NE(GetSceneNameByHandle(handle), nullptr);
    EXPECT_EQ(std::string(GetSceneNameByHandle(handle)), std::string(m_Initial->GetName().c_str()));
    EXPECT_EQ(GetSceneNameByHandle(handle + 12345), nullptr);
    EXPECT_EQ(GetSceneBuildIndexByHandle(0), -1);
    EXPECT_EQ(GetSceneCountInBuildSettings(), 2);
}

TEST_F(SceneBindingTest, DontDestroyOnLoadMovesRootsAndWarnsForChildren)
{
    QE::GameObject* root = NewSceneObject("keeper");
    QE::GameObject* child = NewGameObject("inner", root->get_transform());
    const int32_t before = root->get_scene().m_Handle;
    QE::Object::DontDestroyOnLoad(child);
    EXPECT_EQ(CountLogged("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects."), 1);
    EXPECT_EQ(child->get_scene().m_Handle, before);
    QE::Object::DontDestroyOnLoad(root->get_transform()); // a component stands for its object
    const int32_t kept = root->get_scene().m_Handle;
    EXPECT_NE(kept, before);
    EXPECT_EQ(kept, GetSceneManager()->GetDontDestroyOnLoadScene().GetHandle());
    QE::Object::DontDestroyOnLoad(root);
    EXPECT_EQ(root->get_scene().m_Handle, kept);
    EXPECT_EQ(child->get_scene().m_Handle, kept);
}
