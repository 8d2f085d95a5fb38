#include "Game/Script/LuaExportConfig.h"

#include "Platform/LuaBinding/LuaClass.h"

namespace game {

const std::vector<std::string> LuaExportConfig::LuaCallTypes = {
    "Game.LuaManager", "Game.EventCenter", "Game.EventKeys", "Game.SdkApi", "Game.ZTNativeBridgeManager",
};

const std::vector<std::string> LuaExportConfig::CallLuaTypes = {
    "void()",                          // EventCenter callbacks, LuaScriptBundle.Preload, LuaCalls.TryInvoke
    "void(LuaValue,LuaValue,LuaValue)", // EventCenter three-value callbacks
    "void(string)",                    // native bridge answers
};

// The host's private start-up steps and the raw environment stay out of the
// scripts' reach.
const std::vector<std::vector<std::string>> LuaExportConfig::ExcludedMembers = {
    {"Game.LuaManager", "OnScriptsLoaded"},
    {"Game.LuaManager", "AttachScriptComponent"},
    {"Game.ZTNativeBridgeManager", "SetNativeEntry"},
};

const std::vector<std::string> LuaExportConfigExtra::LuaCallTypes = {
    "Game.LoginResult", "Game.DeviceInfo", "Game.DeviceStatus", "Game.PayOrder", "Game.ServerInfo", "Game.RoleInfo",
};
const std::vector<std::string> LuaExportConfigExtra::CallLuaTypes = {"void(bool)", "void(int)"};
const std::vector<std::vector<std::string>> LuaExportConfigExtra::ExcludedMembers = {};

std::vector<std::string> HotfixConfig::HotfixTypes()
{
    return {"Game.LuaManager", "Game.SdkApi", "Game.ZTNativeBridgeManager"};
}

std::vector<std::string> CheckLuaExports()
{
    std::vector<std::string> problems;
    const auto& registry = platform::LuaTypeRegistry::Instance();
    auto checkTypes = [&](const std::vector<std::string>& names) {
        for (const std::string& name : names)
            if (registry.Find(name) == nullptr)
                problems.push_back("no Lua binding for " + name);
    };
    auto checkExcluded = [&](const std::vector<std::vector<std::string>>& entries) {
        for (const auto& entry : entries)
        {
            if (entry.size() < 2)
                continue;
            const platform::LuaTypeInfo* info = registry.Find(entry[0]);
            if (info == nullptr)
                continue;
            const std::string& member = entry[1];
            if (info->methods.count(member) || info->staticMethods.count(member) || info->properties.count(member) ||
                info->staticProperties.count(member))
                problems.push_back(entry[0] + "." + member + " is excluded but bound");
        }
    };
    checkTypes(LuaExportConfig::LuaCallTypes);
    checkTypes(LuaExportConfigExtra::LuaCallTypes);
    checkExcluded(LuaExportConfig::ExcludedMembers);
    checkExcluded(LuaExportConfigExtra::ExcludedMembers);
    return problems;
}

} // namespace game
