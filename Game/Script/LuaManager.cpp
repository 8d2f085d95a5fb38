#include "Game/Script/LuaManager.h"

#include "Game/Core/GameLog.h"
#include "Game/Script/LuaCalls.h"
#include "Game/Script/GameAssets.h"
#include "Platform/LuaBinding/LuaRapidJson.h"

namespace game {
namespace {

std::string LastPart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StripBom(std::string data)
{
    if (data.size() >= 3 && uint8_t(data[0]) == 0xEF && uint8_t(data[1]) == 0xBB && uint8_t(data[2]) == 0xBF)
        data.erase(0, 3);
    return data;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The chunk RequireScript runs: it takes the module name as its argument
// (the name is never written into the chunk text).
constexpr const char* kRequireChunk = "return function(name) return require(name) end";

float g_LastTick = 0.0f;

} // namespace

// ---- LuaScriptBundle ----

void LuaScriptBundle::Preload(const std::function<void()>& onReady)
{
    onReady_ = onReady;
    if (onReady_)
        onReady_();
}

std::shared_ptr<AssetBundleHandle> LuaScriptBundle::Bundle()
{
    // A kept bundle that was unloaded since is asked for again.
    if (bundle_ && bundle_->Alive())
        return bundle_;
    bundle_ = nullptr;
    if (std::shared_ptr<GameAssets> assets = GameAssets::Get())
        assets->LoadBundle(kBundleName, kBundleFlags, [this](std::shared_ptr<AssetBundleHandle> entry) {
            if (entry)
                bundle_ = std::move(entry);
        });
    return bundle_;
}

bool LuaScriptBundle::Contains(const std::string& moduleName)
{
    std::shared_ptr<AssetBundleHandle> bundle = Bundle();
    return bundle && bundle->Alive() && bundle->Contains(LastPart(moduleName));
}

std::optional<std::string> LuaScriptBundle::LoadBytes(const std::string& assetPath)
{
    std::optional<std::string> result;
    std::shared_ptr<GameAssets> assets = GameAssets::Get();
    if (!assets)
        return result;
    assets->LoadAsset(kBundleName, LastPart(assetPath), GameAssets::kFlagSynchronous, [&](const LoadedAsset* asset) {
        if (asset != nullptr && asset->isTextAsset)
            result = Unmask(asset->bytes);
    });
    return result;
}

uint8_t LuaScriptBundle::UnmaskByte(size_t position, uint8_t value) const
{
    return uint8_t(value ^ uint8_t(maskKey[position % maskKey.size()]));
}

std::string LuaScriptBundle::Unmask(const std::string& data) const
{
    const size_t m = marker_.size();
    bool masked = data.size() > m;
    for (size_t i = 0; masked && i < m; ++i)
        masked = char(UnmaskByte(i, uint8_t(data[i]))) == marker_[i];
    if (!masked)
        return StripBom(data);
    std::string out(data.size() - m, '\0');
    for (size_t i = m; i < data.size(); ++i)
        out[i - m] = char(UnmaskByte(i, uint8_t(data[i])));
    return StripBom(std::move(out));
}

std::string LuaScriptBundle::Mask(const std::string& text) const
{
    std::string data = marker_ + text;
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(UnmaskByte(i, uint8_t(data[i])));
    return data;
}

void LuaScriptBundle::SetMask(std::string key, std::string marker)
{
    // The key is never empty; the marker is ASCII.
    if (key.empty())
        key = kDefaultMaskKey;
    for (char c : marker)
        if (uint8_t(c) >= 0x80)
        {
            marker = kDefaultMarker;
            break;
        }
    maskKey = std::move(key);
    marker_ = std::move(marker);
}

// ---- LuaLoader ----

const platform::LuaCustomLoader& LuaLoader::Loader()
{
    static const platform::LuaCustomLoader loader = [](std::string& name) { return Load(name); };
    return loader;
}

std::optional<std::string> LuaLoader::Load(std::string& moduleName)
{
    LuaScriptBundle& bundle = *LuaScriptBundle::Instance();
    if (bundle.Contains(moduleName))
    {
        std::string assetPath = moduleName;
        for (char& c : assetPath)
            if (c == '\\')
                c = '/';
        return bundle.LoadBytes(assetPath);
    }
    std::shared_ptr<GameAssets> assets = GameAssets::Get();
    if (!assets)
        return std::nullopt;
    if (!EndsWith(moduleName, kResourceSuffix))
        moduleName += kResourceSuffix;
    return assets->LoadResourceText(std::string(kResourceFolder) + moduleName);
}

// ---- LuaBuiltins ----

void LuaBuiltins::Register(platform::LuaEnvironment& env) { env.AddBuildin("rapidjson", &LuaBuiltins::OpenRapidJson); }

int LuaBuiltins::OpenRapidJson(lua_State* L) { return platform::LuaOpenRapidJson(L); }

// ---- LuaScriptComponent ----

void LuaScriptComponent::Bind(std::shared_ptr<platform::LuaEnvironment> env)
{
    if (!env)
        return;
    env_ = std::move(env);
    table_ = env_->Global().Get<platform::LuaTable>(kTableName);
    update_ = table_ ? table_.Get<platform::LuaFunction>(kUpdateName) : platform::LuaFunction();
}

void LuaScriptComponent::Update()
{
    if (!env_ || env_->IsDisposed())
        return;
    if (update_)
        update_.Call({platform::LuaValue(table_)});
    const float now = GameTime::Now();
    if (now - g_LastTick > 1.0f)
    {
        g_LastTick = now;
        env_->Tick();
    }
}

// ---- LuaManager ----

void LuaManager::Init(std::function<void()> onReady)
{
    QUELT_HOTFIX(hotfix_Init, void, this, onReady);
    onReady_ = std::move(onReady);
    if (!env_)
    {
        env_ = std::make_shared<platform::LuaEnvironment>();
        LuaBuiltins::Register(*env_);
        env_->AddLoader(LuaLoader::Loader());
    }
    LuaScriptBundle::Instance()->Preload([this] { OnScriptsLoaded(); });
}

void LuaManager::OnScriptsLoaded()
{
    RequireScript(kEntryModule);
    AttachScriptComponent();
    if (onReady_)
    {
        std::function<void()> ready = std::move(onReady_);
        onReady_ = nullptr;
        ready();
    }
}

void LuaManager::AttachScriptComponent()
{
    if (scriptComponent)
        return;
    scriptComponent = std::make_unique<LuaScriptComponent>();
    scriptComponent->Bind(env_);
    if (attachHook != nullptr)
        attachHook(*this);
}

std::optional<LuaManager::Values> LuaManager::RequireScript(const std::string& moduleName)
{
    QUELT_HOTFIX(hotfix_RequireScript, std::optional<LuaManager::Values>, this, moduleName);
    if (!env_)
        return std::nullopt;
    if (!requireChunk_)
    {
        Values made = env_->DoString(kRequireChunk, kChunkName);
        requireChunk_ = made.empty() ? platform::LuaFunction() : made.front().AsFunction();
    }
    return requireChunk_.Call({platform::LuaValue(moduleName)});
}

platform::LuaTable LuaManager::RequireTable(const std::string& moduleName, const std::string& globalName)
{
    QUELT_HOTFIX(hotfix_RequireTable, platform::LuaTable, this, moduleName, globalName);
    if (!env_)
        return {};
    RequireScript(moduleName);
    return env_->Global().Get<platform::LuaTable>(globalName);
}

bool LuaManager::CallGlobal(const std::string& functionName, const Values& args)
{
    QUELT_HOTFIX(hotfix_CallGlobal, bool, this, functionName, args);
    if (!env_)
        return false;
    platform::LuaFunction fn = env_->Global().Get<platform::LuaFunction>(functionName);
    if (!fn)
        return false;
    fn.Call(args);
    return true;
}

void LuaManager::CallByPath(const std::string& path, const Values& args)
{
    QUELT_HOTFIX(hotfix_CallByPath, void, this, path, args);
    if (path.empty() || !env_)
        return;
    const size_t dot = path.find('.');
    if (dot == std::string::npos)
    {
        CallGlobal(path, args);
        return;
    }
    if (path.find('.', dot + 1) != std::string::npos)
        return;
    platform::LuaTable table = env_->Global().Get<platform::LuaTable>(path.substr(0, dot));
    if (!table)
        return;
    if (platform::LuaFunction fn = table.Get<platform::LuaFunction>(path.substr(dot + 1)))
        fn.Call(args);
}

bool LuaManager::CallGlobalOrRun(const std::string& functionName, const std::string& chunk, const Values& args)
{
    QUELT_HOTFIX(hotfix_CallGlobalOrRun, bool, this, functionName, chunk, args);
    if (CallGlobal(functionName, args))
        return true;
    if (!env_)
        return false;
    env_->DoString(chunk, kChunkName);
    return CallGlobal(functionName, args);
}

std::optional<LuaManager::Values> LuaManager::CallFunction(const std::string& name, const platform::LuaValue& a,
                                                           const platform::LuaValue& b, const platform::LuaValue& c,
                                                           const platform::LuaValue& d)
{
    if (!env_)
        throw std::logic_error("LuaManager.CallFunction needs the Lua environment (call Init first)");
    auto cached = functionCache.find(name);
    if (cached == functionCache.end())
    {
        if (!functionTable)
            functionTable = env_->Global().Get<platform::LuaTable>(kFunctionTable);
        if (!functionTable)
            return std::nullopt;
        platform::LuaFunction fn = functionTable.Get<platform::LuaFunction>(name);
        if (!fn)
            return std::nullopt;
        cached = functionCache.emplace(name, std::move(fn)).first;
    }
    return cached->second.Call({a, b, c, d});
}

std::optional<LuaManager::Values> LuaManager::SafeCallFunction(const std::string& name, const platform::LuaValue& a,
                                                               const platform::LuaValue& b,
                                                               const platform::LuaValue& c,
                                                               const platform::LuaValue& d)
{
    if (!env_)
        return std::nullopt;
    return CallFunction(name, a, b, c, d);
}

void LuaManager::Dispose()
{
    QUELT_HOTFIX(hotfix_Dispose, void, this);
    LuaFunctionCache::Clear();
    functionCache.clear();
    requireChunk_ = platform::LuaFunction();
    functionTable = platform::LuaTable();
    if (env_)
    {
        env_->Dispose();
        env_.reset();
    }
}

} // namespace game
