// The script host in the running game: LuaManager.Init on the main thread
// while the application plays puts one "Game.LuaScriptComponent" on the
// host's game object, and the engine's frames run the scripts' loop update.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "../../Core/Scene/SceneTestSupport.h"
#include "Game/Core/Scene/SceneObjects.h"
#include "Game/Script/GameAssets.h"
#include "Game/Script/LuaManager.h"
#include "Game/Script/Scene/LuaScriptDriver.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace {

int g_Kept = 0;
bool KeepAcrossScenes(scriptruntime::Object*)
{
    ++g_Kept;
    return true;
}

} // namespace

QUELT_INTERNAL_CALL("QueltEngine.Object::DontDestroyOnLoad", &KeepAcrossScenes);

namespace {

using namespace game;
namespace so = game::sceneobjects;

class LuaScriptDriverTest : public ScriptComponentsTest {
protected:
    void SetUp() override
    {
        ScriptComponentsTest::SetUp();
        root = std::filesystem::temp_directory_path() / ("lua_driver_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Lua");
        std::ofstream(root / "Lua" / "main.lua") << "frames = 0\n"
                                                    "GameLoop = { Update = function(self) frames = frames + 1 end }\n";
        GameAssets::Set(std::make_shared<FolderGameAssets>((root / "none").string(), root.string()));
    }
    void TearDown() override
    {
        LuaManager::Instance()->Dispose();
        for (QueltEngine::Component* c : so::FindAll(GameClass("LuaScriptComponent")))
            Scripting::DestroyObjectChecked(static_cast<::Component*>(c->m_CachedPtr)->GetGameObjectPtr());
        GameAssets::Set(nullptr);
        std::filesystem::remove_all(root);
        ScriptComponentsTest::TearDown();
    }
    std::filesystem::path root;
};

TEST_F(LuaScriptDriverTest, InitPutsOneComponentOnTheHostsObjectAndFramesRunTheLoop)
{
    LuaManager& lua = *LuaManager::Instance();
    bool ready = false;
    lua.Init([&] { ready = true; });
    ASSERT_TRUE(ready);
    LuaScriptDriver* driver = LuaScriptDriver::Current();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(so::NameOf(so::GameObjectOf(driver)), LuaScriptDriver::ObjectName());
    EXPECT_EQ(g_Kept, 1);

    Frame();
    Frame();
    EXPECT_EQ(lua.Env()->Global().Get<int64_t>("frames"), 2);

    // A second Init keeps the one component.
    lua.Init(nullptr);
    EXPECT_EQ(so::FindAll(GameClass("LuaScriptComponent")).size(), 1u);
    Frame();
    EXPECT_EQ(lua.Env()->Global().Get<int64_t>("frames"), 3) << "the loaded entry module is kept; the loop goes on";
}

} // namespace
