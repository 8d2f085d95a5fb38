#include "Platform/Foundation/NSUserDefaults.h"

#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/PropertyList.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace platform {

namespace {
std::mutex g_StandardMutex;
std::unique_ptr<NSUserDefaults> g_Standard;
std::string g_StandardPath;

std::string DefaultStandardPath() { return NSHomeDirectory() + "/Library/Preferences/standard.plist"; }

std::int64_t ToInteger(const Value& v)
{
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer() || v.is_number_unsigned())
        return v.get<std::int64_t>();
    if (v.is_number_float())
        return static_cast<std::int64_t>(v.get<double>());
    if (v.is_string())
        return std::strtoll(v.get_ref<const std::string&>().c_str(), nullptr, 10);
    return 0;
}

bool StorableEntry(const std::string& key, const Value& value, std::string* why)
{
    Value entry = Value::object();
    entry[key] = value;
    return PropertyListCanStore(entry, why);
}
} // namespace

NSUserDefaults::NSUserDefaults(std::string path) : m_Path(std::move(path)) { reload(); }

NSUserDefaults& NSUserDefaults::standardUserDefaults()
{
    std::lock_guard<std::mutex> lock(g_StandardMutex);
    if (!g_Standard)
        g_Standard = std::make_unique<NSUserDefaults>(g_StandardPath.empty() ? DefaultStandardPath() : g_StandardPath);
    return *g_Standard;
}

void NSUserDefaults::SetStandardPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_StandardMutex);
    g_StandardPath = path;
    if (g_Standard) {
        std::lock_guard<std::mutex> inner(g_Standard->m_Mutex);
        g_Standard->m_Path = path.empty() ? DefaultStandardPath() : path;
    }
    if (g_Standard)
        g_Standard->reload();
}

void NSUserDefaults::ResetStandardUserDefaults()
{
    std::lock_guard<std::mutex> lock(g_StandardMutex);
    if (!g_Standard)
        return;
    {
        std::lock_guard<std::mutex> inner(g_Standard->m_Mutex);
        g_Standard->m_Registered = Value::object();
    }
    g_Standard->reload();
}

Value NSUserDefaults::LookupLocked(const std::string& key) const
{
    auto it = m_Values.find(key);
    if (it != m_Values.end())
        return *it;
    auto rt = m_Registered.find(key);
    if (rt != m_Registered.end())
        return *rt;
    return Value();
}

Value NSUserDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return LookupLocked(key);
}

bool NSUserDefaults::setObject(const Value& value, const std::string& key)
{
    if (!StorableEntry(key, value.is_null() ? Value(0) : value, nullptr))
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (value.is_null())
        m_Values.erase(key);
    else
        m_Values[key] = value;
    return true;
}

void NSUserDefaults::removeObjectForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Values.erase(key);
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer() || v.is_number_unsigned() || v.is_number_float())
        return v.dump();
    return std::nullopt;
}

std::int64_t NSUserDefaults::integerForKey(const std::string& key) const { return ToInteger(objectForKey(key)); }

double NSUserDefaults::doubleForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (v.is_number())
        return v.get<double>();
    if (v.is_boolean())
        return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_string())
        return std::strtod(v.get_ref<const std::string&>().c_str(), nullptr);
    return 0.0;
}

bool NSUserDefaults::boolForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        return s == "YES" || s == "yes" || s == "true" || std::strtoll(s.c_str(), nullptr, 10) != 0;
    }
    if (v.is_number_float())
        return v.get<double>() != 0.0;
    return ToInteger(v) != 0;
}

void NSUserDefaults::setInteger(std::int64_t value, const std::string& key) { setObject(Value(value), key); }
void NSUserDefaults::setDouble(double value, const std::string& key) { setObject(Value(value), key); }
void NSUserDefaults::setBool(bool value, const std::string& key) { setObject(Value(value), key); }

void NSUserDefaults::registerDefaults(const Value& dictionary)
{
    if (!dictionary.is_object())
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
        m_Registered[it.key()] = it.value();
}

Value NSUserDefaults::dictionaryRepresentation() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Value all = m_Registered;
    for (auto it = m_Values.begin(); it != m_Values.end(); ++it)
        all[it.key()] = it.value();
    return all;
}

bool NSUserDefaults::synchronize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return PropertyListWriteFile(m_Path, m_Values, PropertyListFormat::Binary);
}

void NSUserDefaults::reload()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A missing or unreadable file starts empty; the bad file stays on disk
    // untouched until the next successful synchronize replaces it.
    std::string error, leftOut;
    auto v = PropertyListFromFile(m_Path, &error, &leftOut);
    if (!leftOut.empty())
        std::fprintf(stderr, "NSUserDefaults: %s: an entry is left out: %s\n", m_Path.c_str(), leftOut.c_str());
    m_Values = Value::object();
    if (!v) {
        std::error_code ec;
        if (std::filesystem::exists(m_Path, ec))
            std::fprintf(stderr, "NSUserDefaults: %s is unreadable (%s); starting without its values\n",
                         m_Path.c_str(), error.c_str());
        return;
    }
    if (!v->is_object()) {
        std::fprintf(stderr, "NSUserDefaults: %s holds no dictionary; starting without its values\n", m_Path.c_str());
        return;
    }
    // An entry the file could not keep (a key or text that is not UTF-8, ...)
    // is left out, so that the next synchronize writes a file that reads back.
    for (auto it = v->begin(); it != v->end(); ++it) {
        std::string why;
        if (StorableEntry(it.key(), it.value(), &why))
            m_Values[it.key()] = std::move(it.value());
        else
            std::fprintf(stderr, "NSUserDefaults: %s: an entry is left out: %s\n", m_Path.c_str(), why.c_str());
    }
}

} // namespace platform
