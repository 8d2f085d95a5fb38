#include "SDK/Bridge/KivuSDK/KivuSDKStringKeys.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Security/AESCrypt.h"
#include "SDK/Bridge/BridgeConsole.h"

#include <sys/stat.h>

using platform::Value;

namespace {
std::mutex g_SettingsMutex;
std::optional<KivuSDKTableSettings> g_Settings;

std::string Describe(const Value& v)
{
    return v.is_string() ? v.get<std::string>() : v.dump(-1, ' ', false, Value::error_handler_t::replace);
}
} // namespace

KivuSDKTableSettings KivuSDKTableSettings::current()
{
    {
        std::lock_guard<std::mutex> lock(g_SettingsMutex);
        if (g_Settings)
            return *g_Settings;
    }
    KivuSDKTableSettings s;
    Value dict = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("KivuSDKSettings");
    if (dict.is_object()) {
        if (auto it = dict.find("StringTableKey"); it != dict.end() && it->is_string())
            s.key = it->get<std::string>();
        if (auto it = dict.find("StringTableIV"); it != dict.end() && it->is_string())
            s.iv = it->get<std::string>();
    }
    return s;
}

void KivuSDKTableSettings::set(const KivuSDKTableSettings& settings)
{
    std::lock_guard<std::mutex> lock(g_SettingsMutex);
    g_Settings = settings;
}

void KivuSDKTableSettings::reset()
{
    std::lock_guard<std::mutex> lock(g_SettingsMutex);
    g_Settings.reset();
}

bool KivuSDKStringUtil::IsSecretKey(const std::string& key) { return key == KivuSDKKey::KivuSDKAdSecret; }

KivuSDKStringUtil& KivuSDKStringUtil::instance()
{
    static KivuSDKStringUtil* util = new KivuSDKStringUtil();
    return *util;
}

std::optional<std::string> KivuSDKStringUtil::AES128operation(int op, const std::string& data, const std::string& key,
                                                             const std::string& iv)
{
    std::string k(32, '\0'), v(16, '\0');
    k.replace(0, std::min<std::size_t>(key.size(), 32), key.substr(0, 32));
    v.replace(0, std::min<std::size_t>(iv.size(), 16), iv.substr(0, 16));
    return op == 1 ? platform::AESCrypt::DecryptCBC(data, k, v) : platform::AESCrypt::EncryptCBC(data, k, v);
}

std::optional<std::string> KivuSDKStringUtil::aesKivuSDKDecrypt(const std::string& cipher)
{
    KivuSDKTableSettings s = KivuSDKTableSettings::current();
    return AES128operation(1, cipher, s.key, s.iv);
}

std::optional<Value> KivuSDKStringUtil::ReadUncached(const std::string& path)
{
    auto bytes = platform::ReadWholeFile(path);
    if (!bytes) {
        ztbridge::ConsoleLog("文件不存在！！！！！!");
        return std::nullopt;
    }
    auto plain = aesKivuSDKDecrypt(*bytes);
    if (!plain) {
        ztbridge::ConsoleLog("读取内容失败 the file cannot be deciphered with the configured key and vector");
        return std::nullopt;
    }
    if (!ztbridge::IsValidUTF8(*plain)) {
        ztbridge::ConsoleLog("读取内容失败 the deciphered table is not UTF-8 text");
        return std::nullopt;
    }
    Value table = Value::parse(*plain, nullptr, false);
    if (table.is_discarded()) {
        ztbridge::ConsoleLog("读取内容失败 the deciphered table is not JSON");
        return std::nullopt;
    }
    if (!table.is_object()) {
        ztbridge::ConsoleLog("读取内容失败 the deciphered table is not a JSON object");
        return std::nullopt;
    }
    return table;
}

const Value* KivuSDKStringUtil::CurrentTableLocked()
{
    std::string path = platform::NSBundle::mainBundle().bundlePath() + "/" + kFileName;
    KivuSDKTableSettings s = KivuSDKTableSettings::current();
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    long long size = exists ? static_cast<long long>(st.st_size) : -1;
    long long mtime = exists ? static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec : -1;
    // The bundle file does not change while the program runs; the table is
    // read again only when the file (or the cipher settings) did change.
    if (exists && m_Cached && m_CachedPath == path && m_CachedSize == size && m_CachedMTime == mtime &&
        m_CachedKey == s.key && m_CachedIV == s.iv)
        return &*m_Cached;
    m_Cached.reset();
    if (!exists) {
        ztbridge::ConsoleLog("文件不存在！！！！！!");
        return nullptr;
    }
    m_Cached = ReadUncached(path);
    if (!m_Cached)
        return nullptr;
    m_CachedPath = path;
    m_CachedSize = size;
    m_CachedMTime = mtime;
    m_CachedKey = s.key;
    m_CachedIV = s.iv;
    return &*m_Cached;
}

std::optional<Value> KivuSDKStringUtil::readKivuSDKTxt()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Value* table = CurrentTableLocked();
    return table ? std::optional<Value>(*table) : std::nullopt;
}

std::optional<Value> KivuSDKStringUtil::StrKivuSDK(const std::string& key)
{
    std::optional<Value> value;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (const Value* table = CurrentTableLocked())
            if (auto it = table->find(key); it != table->end())
                value = *it;
    }
    if (IsSecretKey(key))
        ztbridge::ConsoleLog("KivuSDK res[" + key + "]");
    else
        ztbridge::ConsoleLog("KivuSDK res[" + key + "] = " + (value ? Describe(*value) : std::string("(null)")));
    return value;
}

Value KivuSDKStringUtil::stringDicKivuSDK() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Dic;
}

void KivuSDKStringUtil::setStringDicKivuSDK(const Value& table)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Dic = table;
}

void KivuSDKStringUtil::ClearCache()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Cached.reset();
}

std::string KivuStr(const std::string& key)
{
    auto v = KivuSDKStringUtil::instance().StrKivuSDK(key);
    if (!v || v->is_null())
        return {};
    return Describe(*v);
}

std::optional<std::string> KivuStrOpt(const std::string& key)
{
    std::string s = KivuStr(key);
    if (s.empty())
        return std::nullopt;
    return s;
}
