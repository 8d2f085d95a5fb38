// The native bridge's receiver in the running game: the first SDK call on
// the main thread while the application plays adds "ZTNativeBridgeManager"
// with the bridge component (a scene-placed one is used as it is), and an
// answer the engine delivers to that object by message reaches the caller.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../../Core/Scene/SceneTestSupport.h"
#include "Game/Bridge/SdkApi.h"
#include "Game/Bridge/ZTNativeBridgeComponent.h"
#include "Game/Bridge/ZTNativeBridgeManager.h"
#include "Game/Core/Scene/SceneObjects.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace {

int g_Kept = 0;
bool KeepAcrossScenes(scriptruntime::Object*)
{
    ++g_Kept;
    return true;
}

std::vector<std::string> g_Calls;
void NativeEntry(const char* name, const char*) { g_Calls.push_back(name); }

} // namespace

QUELT_INTERNAL_CALL("QueltEngine.Object::DontDestroyOnLoad", &KeepAcrossScenes);

namespace {

using namespace game;
namespace so = game::sceneobjects;

class BridgeReceiverTest : public ScriptComponentsTest {
protected:
    void SetUp() override
    {
        ScriptComponentsTest::SetUp();
        ZTNativeBridgeManager::SetNativeEntry(&NativeEntry);
        g_Calls.clear();
        g_Kept = 0;
    }
    void TearDown() override
    {
        ZTNativeBridgeManager::SetNativeEntry(nullptr);
        SdkApi::Instance()->Login(nullptr);
        for (QueltEngine::Component* c : so::FindAll(GameClass("ZTNativeBridgeComponent")))
            Scripting::DestroyObjectChecked(static_cast<::Component*>(c->m_CachedPtr)->GetGameObjectPtr());
        ScriptComponentsTest::TearDown();
    }
    // What the engine's native message queue does with an answer.
    static bool Deliver(GameObject& go, const std::string& json)
    {
        return GameObjectScripting::SendMessage(go, "OnNativeCall", QueltString(json.c_str()));
    }
};

TEST_F(BridgeReceiverTest, TheFirstCallAddsTheReceiverAndAnswersReachTheCaller)
{
    std::vector<std::string> uids;
    SdkApi::Instance()->Login([&](std::optional<LoginResult> r) { uids.push_back(r ? r->Uid : "none"); });
    ASSERT_EQ(g_Calls, std::vector<std::string>{"Login"});
    ZTNativeBridgeComponent* receiver = ZTNativeBridgeComponent::Current();
    ASSERT_NE(receiver, nullptr);
    auto* go = static_cast<::Component*>(receiver->m_CachedPtr)->GetGameObjectPtr();
    EXPECT_STREQ(go->GetName(), "ZTNativeBridgeManager");
    EXPECT_EQ(g_Kept, 1);

    SdkApi::Instance()->Logout(nullptr);
    EXPECT_EQ(so::FindAll(GameClass("ZTNativeBridgeComponent")).size(), 1u) << "one receiver";

    ASSERT_TRUE(Deliver(*go, R"({"funcName":"Login","strData":"{\"IsSuccess\":true,\"Uid\":\"u7\"}"})"));
    EXPECT_EQ(uids, std::vector<std::string>{"u7"});
}

TEST_F(BridgeReceiverTest, AReceiverPlacedInTheSceneIsUsed)
{
    GameObject* placed = MakeGameObject("ZTNativeBridgeManager");
    AddScript(placed, "ZTNativeBridgeComponent");
    SdkApi::Instance()->ShowFloat();
    EXPECT_EQ(so::FindAll(GameClass("ZTNativeBridgeComponent")).size(), 1u);
    ASSERT_NE(ZTNativeBridgeComponent::Current(), nullptr);
    EXPECT_EQ(static_cast<::Component*>(ZTNativeBridgeComponent::Current()->m_CachedPtr)->GetGameObjectPtr(), placed);
    EXPECT_EQ(g_Kept, 0);
}

} // namespace
