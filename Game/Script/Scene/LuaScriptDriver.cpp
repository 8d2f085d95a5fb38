#include "Game/Script/Scene/LuaScriptDriver.h"

#include "Game/Core/GameLog.h"
#include "Game/Core/Scene/SceneObjects.h"
#include "Game/Script/LuaManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Threads/Thread.h"

namespace game {

namespace sr = scriptruntime;

namespace {

sceneobjects::ScriptSlot& Serving()
{
    static sceneobjects::ScriptSlot slot;
    return slot;
}

void Attach(LuaManager&)
{
    if (LuaScriptDriver::Current() != nullptr || !IsWorldPlaying() || !CurrentThreadIsMainThread())
        return;
    try
    {
        QueltEngine::Component* added =
            sceneobjects::CreateWith(sr::ClassOf<LuaScriptDriver>::Get(), LuaScriptDriver::ObjectName());
        Serving().Set(added);
        sceneobjects::KeepAcrossScenes(added);
    }
    catch (const std::exception& e)
    {
        GameLog::Error(std::string("the script host's component could not be added: ") + e.what());
    }
}

const bool s_Installed = [] {
    LuaManager::SetAttachHook(&Attach);
    return true;
}();

} // namespace

std::string LuaScriptDriver::ObjectName() { return std::string(sceneobjects::kHolderPrefix) + "Game.LuaManager"; }

LuaScriptDriver* LuaScriptDriver::Current()
{
    auto* current = static_cast<LuaScriptDriver*>(Serving().Get());
    return sceneobjects::IsMissing(current) ? nullptr : current;
}

void LuaScriptDriver::Update()
{
    if (LuaScriptComponent* component = LuaManager::Instance()->ScriptComponent())
        component->Update();
}

} // namespace game

QUELT_SCRIPT_CLASS(game::LuaScriptDriver, "Assembly-CSharp.dll", "Game", "LuaScriptComponent")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Method<&game::LuaScriptDriver::Update>("Update");
}
