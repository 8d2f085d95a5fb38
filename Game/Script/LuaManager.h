#pragma once
// The Lua script host: one Lua environment per process with the built-in
// "rapidjson" module and the game's module loader, the script bundle it
// reads modules from, the per-frame script component and the calls by which
// game code invokes Lua functions by name. Main thread only.
//
// Scripts and hot-fix hooks come only from the game's own script bundle
// (through the bundle manager) or its built-in text resources.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Core/Singleton.h"
#include "Game/Script/LuaOptional.h"
#include "Platform/LuaBinding/Hotfix.h"
#include "Platform/LuaBinding/LuaEnvironment.h"
#include "Platform/LuaBinding/LuaDelegate.h"
#include "Platform/LuaBinding/LuaStack.h"

namespace game {

class AssetBundleHandle;

// Access to the script asset bundle: presence test, byte loading, unmasking.
//
// Masked script data is the marker followed by the script text, every byte
// (marker included) XOR-ed with the low 8 bits of the mask key's character at
// its position modulo the key length. The mask is obfuscation only: it keeps
// script text from being read at a glance and protects nothing; the key is a
// setting (SetMask) with a built-in default.
class LuaScriptBundle : public Singleton<LuaScriptBundle> {
public:
    static constexpr const char* kBundleName = "luascripts";
    static constexpr const char* kDefaultMaskKey = "QueltScriptMask";
    static constexpr const char* kDefaultMarker = "QLUA";
    static constexpr int kBundleFlags = 0x108;

    void Preload(const std::function<void()>& onReady);
    // The loaded script bundle, loading it synchronously on first need; null
    // when the bundle manager does not have it (a later call tries again).
    std::shared_ptr<AssetBundleHandle> Bundle();
    bool Contains(const std::string& moduleName);
    std::optional<std::string> LoadBytes(const std::string& assetPath);

    uint8_t UnmaskByte(size_t position, uint8_t value) const;
    // Unmasks masked data, keeps plain data, and drops a leading UTF-8 BOM.
    std::string Unmask(const std::string& data) const;
    // Masks script text (the data builder's side of Unmask).
    std::string Mask(const std::string& text) const;

    void SetMask(std::string key, std::string marker);
    const std::string& MaskKey() const { return maskKey; }
    const std::string& Marker() const { return marker_; }
    std::vector<std::string> preloadList;

private:
    std::function<void()> onReady_;
    std::string maskKey = kDefaultMaskKey;
    std::string marker_ = kDefaultMarker;
    std::shared_ptr<AssetBundleHandle> bundle_;
};

// The custom module loader: bundle first, else the text resources.
class LuaLoader {
public:
    static constexpr const char* kResourceSuffix = ".lua";
    static constexpr const char* kResourceFolder = "Lua/";
    static const platform::LuaCustomLoader& Loader();
    static std::optional<std::string> Load(std::string& moduleName);
};

class LuaBuiltins {
public:
    static void Register(platform::LuaEnvironment& env);
    static int OpenRapidJson(lua_State* L);
};

// The Lua-driven per-frame component: calls the update function of the
// scripts' loop table every frame, and ticks the environment once more than a
// second of game time has passed since the last tick.
class LuaScriptComponent {
public:
    static constexpr const char* kTableName = "GameLoop";
    static constexpr const char* kUpdateName = "Update";

    // Keeps the environment it was bound to; after that environment is
    // disposed the component does nothing (a new one is not bound again).
    void Bind(std::shared_ptr<platform::LuaEnvironment> env);
    void Update();

private:
    std::shared_ptr<platform::LuaEnvironment> env_;
    platform::LuaTable table_;
    platform::LuaFunction update_;
};

class LuaManager : public Singleton<LuaManager> {
    QUELT_HOTFIX_SLOT(hotfix_Init, "Game.LuaManager", "Init");
    QUELT_HOTFIX_SLOT(hotfix_RequireScript, "Game.LuaManager", "RequireScript");
    QUELT_HOTFIX_SLOT(hotfix_RequireTable, "Game.LuaManager", "RequireTable");
    QUELT_HOTFIX_SLOT(hotfix_CallGlobal, "Game.LuaManager", "CallGlobal");
    QUELT_HOTFIX_SLOT(hotfix_CallByPath, "Game.LuaManager", "CallByPath");
    QUELT_HOTFIX_SLOT(hotfix_CallGlobalOrRun, "Game.LuaManager", "CallGlobalOrRun");
    QUELT_HOTFIX_SLOT(hotfix_Dispose, "Game.LuaManager", "Dispose");

public:
    using Values = std::vector<platform::LuaValue>;
    static constexpr const char* kEntryModule = "main";
    static constexpr const char* kFunctionTable = "GameFunctions";
    static constexpr const char* kChunkName = "LuaManager";

    platform::LuaEnvironment* Env() const { return env_.get(); }
    void Init(std::function<void()> onReady);

    std::optional<Values> RequireScript(const std::string& moduleName);
    platform::LuaTable RequireTable(const std::string& moduleName, const std::string& globalName);
    bool CallGlobal(const std::string& functionName, const Values& args);
    void CallByPath(const std::string& path, const Values& args);
    bool CallGlobalOrRun(const std::string& functionName, const std::string& chunk, const Values& args);

    // Looks the name up once in the scripts' function table, then calls the
    // cached function with exactly four values. Nothing (and no caching) for
    // a name the table lacks. Throws without an environment.
    std::optional<Values> CallFunction(const std::string& name, const platform::LuaValue& a = {},
                                       const platform::LuaValue& b = {}, const platform::LuaValue& c = {},
                                       const platform::LuaValue& d = {});
    std::optional<Values> SafeCallFunction(const std::string& name, const platform::LuaValue& a = {},
                                           const platform::LuaValue& b = {}, const platform::LuaValue& c = {},
                                           const platform::LuaValue& d = {});
    void Dispose();

    LuaScriptComponent* ScriptComponent() const { return scriptComponent.get(); }
    // What puts the script component on the running game (the scene side
    // installs it): called once, when the component is attached.
    using AttachHook = void (*)(LuaManager& manager);
    static void SetAttachHook(AttachHook hook) { attachHook = hook; }
    size_t ScriptComponentCount() const { return scriptComponent ? 1 : 0; }

private:
    void OnScriptsLoaded();
    void AttachScriptComponent();

    std::shared_ptr<platform::LuaEnvironment> env_;
    std::unique_ptr<LuaScriptComponent> scriptComponent;
    static inline AttachHook attachHook = nullptr;
    std::function<void()> onReady_;
    platform::LuaTable functionTable;
    std::unordered_map<std::string, platform::LuaFunction> functionCache;
    platform::LuaFunction requireChunk_;
};

} // namespace game
