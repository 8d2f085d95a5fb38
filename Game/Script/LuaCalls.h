#pragma once
// Small calls between game code and the scripts: fixed-name Lua questions with
// one value (cached per function), a byte-list builder, guarded callbacks and
// a one-value event broadcast. Main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Core/EventKeys.h"
#include "Platform/LuaBinding/LuaRef.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace game {

// Functions of two fixed global tables of the scripts, fetched once from the
// script host's environment and cached; a missing table or function answers
// a default and caches nothing.
class LuaFunctionCache {
public:
    static constexpr const char* kIntTable = "LuaQueries";
    static constexpr const char* kObjectTable = "LuaChecks";
    static constexpr const char* kObjectCheck = "Check";
    static constexpr const char* kObjectCheckOrTrue = "CheckOrTrue";
    static constexpr const char* kDefaultText = "";

    static int32_t CallIntToInt(const std::string& name, int32_t value);
    static std::string CallIntToText(const std::string& name, int32_t value);
    static bool CallObjectToFlag(const platform::LuaValue& object);
    static bool CallObjectToFlagOrTrue(const platform::LuaValue& object);
    static void Clear();

    // The text functions' table: a function name and a number give a text
    // ("" when the table or the function is missing).
    static constexpr const char* kTextTable = "LuaTexts";
    static std::string CallTextFunction(const std::string& name, int32_t value);
    // The value table's number and flags functions and the two checks.
    static int32_t CallNumberFunction(const std::string& name, int32_t value) { return CallIntToInt(name, value); }
    static std::string CallFlagsFunction(const std::string& name, int32_t value) { return CallIntToText(name, value); }
    static bool CallFirstCheck(const platform::LuaValue& value) { return CallObjectToFlag(value); }
    static bool CallSecondCheck(const platform::LuaValue& value) { return CallObjectToFlagOrTrue(value); }
};

class LuaCalls {
public:
    using ByteList = std::vector<uint8_t>;
    static constexpr const char* kIntQuestion = "AskInt";
    static constexpr const char* kTextQuestion = "AskText";
    static constexpr const char* kValueEvent = EventKeys::LuaValueEvent;

    // The game's code module, whose types GetGameType finds.
    static constexpr const char* kGameAssembly = "Assembly-CSharp.dll";

    // The class of a full type name ("Namespace.Name", or "Name" without a
    // namespace) among the game's own types; null for any other name.
    static scriptruntime::Class* GetGameType(const std::string& fullName);

    static ByteList NewByteList() { return {}; }
    // The integer's four bytes, least significant first.
    static ByteList& AppendInt(ByteList& list, int32_t value);
    static ByteList ToArray(const ByteList& list) { return list; }
    template <class List>
    static int32_t Count(const List& list)
    {
        return int32_t(list.size());
    }
    template <class List>
    static int32_t CountDiv(const List& list, int32_t n)
    {
        return n == 0 ? 0 : int32_t(int64_t(list.size()) / n);
    }

    static int32_t CallWithInt(int32_t value) { return LuaFunctionCache::CallIntToInt(kIntQuestion, value); }
    static std::string CallWithIntForText(int32_t value) { return LuaFunctionCache::CallIntToText(kTextQuestion, value); }
    static bool CallWithObject(const platform::LuaValue& o) { return LuaFunctionCache::CallObjectToFlag(o); }
    static bool CallWithObjectOrTrue(const platform::LuaValue& o) { return LuaFunctionCache::CallObjectToFlagOrTrue(o); }

    // body; on any exception of body, onError; onFinally always, last (an
    // exception of onError continues after onFinally). Null callbacks are skipped.
    static void TryInvoke(const std::function<void()>& body, const std::function<void()>& onError,
                          const std::function<void()>& onFinally);

    // The one-value broadcast of kValueEvent through the event center.
    static void BroadcastValue(const platform::LuaValue& value);
};

} // namespace game
