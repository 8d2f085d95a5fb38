#pragma once
// The channel layer's string table: a JSON object kept AES-256-CBC
// enciphered in the bundle file "KivuSDKAesString.txt". Every user text,
// wire field name and request path of the channel layer is looked up here by
// key at the moment of use. The key and vector of the file are settings of
// the deployment (set by the host, or read from the "KivuSDKSettings"
// dictionary of Info.plist: "StringTableKey", "StringTableIV"); nothing
// holds a built-in value and no log line shows them.
#include "Platform/Foundation/Value.h"

#include <mutex>
#include <optional>
#include <string>

struct KivuSDKTableSettings {
    std::string key; // 32 ASCII characters
    std::string iv;  // 16 ASCII characters

    // The settings set by the host, else those of Info.plist.
    static KivuSDKTableSettings current();
    static void set(const KivuSDKTableSettings& settings);
    static void reset();
};

class KivuSDKStringUtil {
public:
    static constexpr const char* kFileName = "KivuSDKAesString.txt";
    // Entries whose values are secrets: looked up like any other, never logged.
    static bool IsSecretKey(const std::string& key);

    static KivuSDKStringUtil& instance();

    // The entry under the key (any JSON value), null when the table has none.
    std::optional<platform::Value> StrKivuSDK(const std::string& key);
    // The whole table, null on failure (missing, undecryptable, not a JSON object).
    std::optional<platform::Value> readKivuSDKTxt();
    std::optional<std::string> aesKivuSDKDecrypt(const std::string& cipher);
    // op 1 decrypts, 0 encrypts; the key is taken as its first 32 bytes
    // (zero-filled when shorter), the vector as its first 16.
    static std::optional<std::string> AES128operation(int op, const std::string& data, const std::string& key,
                                                      const std::string& iv);

    platform::Value stringDicKivuSDK() const;
    void setStringDicKivuSDK(const platform::Value& table);

    // Reads the file again at the next lookup.
    void ClearCache();

private:
    KivuSDKStringUtil() = default;
    std::optional<platform::Value> ReadUncached(const std::string& path);
    // The current table (read again when the file changed); m_Mutex held.
    const platform::Value* CurrentTableLocked();

    mutable std::mutex m_Mutex;
    platform::Value m_Dic;
    // The parsed table and the file state it was read from.
    std::optional<platform::Value> m_Cached;
    std::string m_CachedPath;
    long long m_CachedSize = -1;
    long long m_CachedMTime = -1;
    std::string m_CachedKey, m_CachedIV;
};

// The entry under `key` as text: a text entry itself, another value in its
// JSON form, the empty text when absent.
std::string KivuStr(const std::string& key);
// Null when the table has no entry (or an empty one) under the key.
std::optional<std::string> KivuStrOpt(const std::string& key);
