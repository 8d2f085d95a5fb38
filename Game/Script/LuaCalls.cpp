#include "Game/Script/LuaCalls.h"

#include "Game/Core/EventCenter.h"
#include "Game/Script/LuaManager.h"

namespace game {
namespace {

struct CacheState {
    platform::LuaTable intTable;
    platform::LuaTable objectTable;
    platform::LuaTable textTable;
    std::unordered_map<std::string, platform::LuaFunction> functions;
};

CacheState& State()
{
    static CacheState state;
    return state;
}

platform::LuaTable TableOf(platform::LuaTable& slot, const char* name)
{
    if (!slot)
        if (platform::LuaEnvironment* env = LuaManager::Instance()->Env())
            slot = env->Global().Get<platform::LuaTable>(name);
    return slot;
}

// The cached function of a table under "<table>.<name>", or nothing.
platform::LuaFunction Lookup(platform::LuaTable& slot, const char* table, const std::string& name)
{
    CacheState& s = State();
    const std::string key = std::string(table) + "." + name;
    if (auto found = s.functions.find(key); found != s.functions.end())
        return found->second;
    platform::LuaTable t = TableOf(slot, table);
    if (!t)
        return {};
    platform::LuaFunction fn = t.Get<platform::LuaFunction>(name);
    if (fn)
        s.functions.emplace(key, fn);
    return fn;
}

platform::LuaValue First(const std::vector<platform::LuaValue>& results)
{
    return results.empty() ? platform::LuaValue() : results.front();
}

} // namespace

int32_t LuaFunctionCache::CallIntToInt(const std::string& name, int32_t value)
{
    platform::LuaFunction fn = Lookup(State().intTable, kIntTable, name);
    if (!fn)
        return 0;
    return int32_t(First(fn.Call({platform::LuaValue(State().intTable), platform::LuaValue(value)})).AsInteger());
}

std::string LuaFunctionCache::CallIntToText(const std::string& name, int32_t value)
{
    platform::LuaFunction fn = Lookup(State().intTable, kIntTable, name);
    if (!fn)
        return kDefaultText;
    return First(fn.Call({platform::LuaValue(State().intTable), platform::LuaValue(value)})).AsString();
}

bool LuaFunctionCache::CallObjectToFlag(const platform::LuaValue& object)
{
    platform::LuaFunction fn = Lookup(State().objectTable, kObjectTable, kObjectCheck);
    if (!fn)
        return false;
    return First(fn.Call({platform::LuaValue(State().objectTable), object})).AsBoolean();
}

bool LuaFunctionCache::CallObjectToFlagOrTrue(const platform::LuaValue& object)
{
    platform::LuaFunction fn = Lookup(State().objectTable, kObjectTable, kObjectCheckOrTrue);
    if (!fn)
        return true;
    return First(fn.Call({platform::LuaValue(State().objectTable), object})).AsBoolean();
}

std::string LuaFunctionCache::CallTextFunction(const std::string& name, int32_t value)
{
    platform::LuaFunction fn = Lookup(State().textTable, kTextTable, name);
    if (!fn)
        return "";
    return First(fn.Call({platform::LuaValue(State().textTable), platform::LuaValue(value)})).AsString();
}

void LuaFunctionCache::Clear()
{
    CacheState& s = State();
    s.functions.clear();
    s.textTable = platform::LuaTable();
    s.intTable = platform::LuaTable();
    s.objectTable = platform::LuaTable();
}

scriptruntime::Class* LuaCalls::GetGameType(const std::string& fullName)
{
    scriptruntime::Image* game = scriptruntime::FindImage(kGameAssembly);
    if (game == nullptr || fullName.empty())
        return nullptr;
    const size_t dot = fullName.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    const std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    return scriptruntime::ClassFromName(game, nameSpace, name);
}

LuaCalls::ByteList& LuaCalls::AppendInt(ByteList& list, int32_t value)
{
    const uint32_t bits = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        list.push_back(uint8_t(bits >> shift));
    return list;
}

void LuaCalls::TryInvoke(const std::function<void()>& body, const std::function<void()>& onError,
                         const std::function<void()>& onFinally)
{
    bool failed = false;
    try
    {
        if (body)
            body();
    }
    catch (...)
    {
        failed = true;
    }
    if (failed && onError)
    {
        try
        {
            onError();
        }
        catch (...)
        {
            if (onFinally)
                onFinally();
            throw;
        }
    }
    if (onFinally)
        onFinally();
}

void LuaCalls::BroadcastValue(const platform::LuaValue& value) { EventCenter::Instance()->Broadcast(kValueEvent, value); }

} // namespace game
