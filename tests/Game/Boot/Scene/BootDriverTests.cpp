// The boot scene in the running game: the "Game.BootComponent" script
// component starts the game's own four steps (registry, message texts, the
// script host, configuration tables), announces LoadingFinished, and its
// frames run start-up's routines; the script host's loop runs from then on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "../../Core/Scene/SceneTestSupport.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/UpdateManager.h"
#include "Game/Boot/BootComponent.h"
#include "Game/Boot/Scene/BootDriver.h"
#include "Game/Core/EventCenter.h"
#include "Game/Core/EventKeys.h"
#include "Game/Core/Scene/SceneObjects.h"
#include "Game/Script/GameAssets.h"
#include "Game/Script/LuaManager.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace {

bool KeepAcrossScenes(scriptruntime::Object*) { return true; }

} // namespace

QUELT_INTERNAL_CALL("QueltEngine.Object::DontDestroyOnLoad", &KeepAcrossScenes);

namespace {

using namespace game;
namespace so = game::sceneobjects;

class BootDriverTest : public ScriptComponentsTest {
protected:
    void SetUp() override
    {
        ScriptComponentsTest::SetUp();
        root = std::filesystem::temp_directory_path() / ("boot_driver_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Lua");
        std::ofstream(root / "Lua" / "main.lua") << "frames = 0\n"
                                                    "GameLoop = { Update = function(self) frames = frames + 1 end }\n";
        GameAssets::Set(std::make_shared<FolderGameAssets>((root / "none").string(), root.string()));
        BootComponent::startupDone = false;
    }
    void TearDown() override
    {
        LuaManager::Instance()->Dispose();
        for (const char* name : {"BootComponent", "LuaScriptComponent"})
            for (QueltEngine::Component* c : so::FindAll(GameClass(name)))
                Scripting::DestroyObjectChecked(static_cast<::Component*>(c->m_CachedPtr)->GetGameObjectPtr());
        GameAssets::Set(nullptr);
        CoroutineHost::Instance().Clear();
        EventCenter::Instance()->Clear();
        std::filesystem::remove_all(root);
        ScriptComponentsTest::TearDown();
    }
    std::filesystem::path root;
};

TEST_F(BootDriverTest, TheBootSceneRunsTheFourStepsAndTheScriptLoop)
{
    int finished = 0;
    EventCenter::Instance()->AddListener(EventKeys::LoadingFinished,
                                         EventCallback<>(this, &finished, [&] { ++finished; }));
    QueltEngine::Component* added = so::CreateWith(scriptruntime::ClassOf<BootDriver>::Get(), "Boot");
    ASSERT_NE(added, nullptr);
    Frame();
    auto* driver = static_cast<BootDriver*>(added);
    ASSERT_NE(driver->Boot(), nullptr) << "the engine started the component";
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(BootComponent::startupDone);
    ASSERT_NE(LuaManager::Instance()->Env(), nullptr) << "the script host was started by the boot";
    EXPECT_TRUE(static_cast<bool>(game::UpdateManager::loadLoginScene)) << "start-up joined the update flow";

    bool ran = false;
    CoroutineHost::Instance().Start([&] {
        static int steps = 0;
        ran = ++steps > 1;
        return !ran;
    });
    Frame();
    Frame();
    EXPECT_TRUE(ran) << "the boot's frames run start-up routines";
    EXPECT_GE(LuaManager::Instance()->Env()->Global().Get<int64_t>("frames"), 2);
}

} // namespace
