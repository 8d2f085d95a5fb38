#pragma once
// Reading the aggregation server's answers: entries by string-table key and
// the loose number and truth readings the server's mixed types need (a
// success flag may come as 1 or as "1").
#include "Platform/Foundation/Value.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServerKeys.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"

#include <optional>
#include <string>

namespace kivuanswer {

using platform::Value;

// The entry under the table value of `key`, null when `v` is no object or lacks it.
const Value* Entry(const Value* v, const char* key);
inline const Value* Entry(const std::optional<Value>& v, const char* key) { return v ? Entry(&*v, key) : nullptr; }
inline const Value* Entry(const Value& v, const char* key) { return Entry(&v, key); }
// A number's integer part, a text's leading integer (0 when it has none), a
// truth as 0/1; null for anything else or nothing.
std::optional<long long> IntValue(const Value* v);
inline bool IsOne(const Value* v) { return IntValue(v) == 1; }
// Truth as the platform reads it: non-zero numbers, texts starting Y/y/T/t or a non-zero digit.
bool BoolValue(const Value* v);
// The text form of an entry; the empty text for nothing or null.
std::string Text(const Value* v);
// A two-entry result under table keys.
Value Result(const char* codeKey, const std::string& code, const char* msgKey, const std::string& msg);
// Percent-escapes "%", "&" and "=" (and nothing else): a value that holds
// them cannot split or re-key a hand-built form or query.
std::string EscapeFormValue(const std::string& text);

// On the main queue: the play-time notice (a system alert on the branch's
// current view controller) whose button stops the heartbeat and posts
// "KivuSDK_FCM_LOGOUT".
void ShowPlayTimeNotice(const Value& data);
// Whether a play-time answer's data lets the player go on.
bool CanPlay(const Value& data);

} // namespace kivuanswer
