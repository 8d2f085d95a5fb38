#include "Runtime/Misc/BuildSettings.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Utilities/QueltVersion.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_REGISTER_CLASS(BuildSettings, 141, GlobalGameManager, ClassRegistrationOptions());

namespace
{
IncompatibleBuildDataHandler s_IncompatibleHandler = nullptr;
const Hash128 kZeroHash;

bool EqualsIgnoringCase(const char* a, size_t aLength, const char* b, size_t bLength)
{
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i)
        if (ToLowerASCII(a[i]) != ToLowerASCII(b[i]))
            return false;
    return true;
}

// The path without the extension of its last component.
core::string WithoutExtension(const core::string& path)
{
    const char* s = path.c_str();
    const char* slash = std::strrchr(s, '/');
    const char* dot = std::strrchr(slash ? slash : s, '.');
    return dot ? core::string(s, size_t(dot - s)) : path;
}
} // namespace

BuildSettings::BuildSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Version("1.6.0", kMemString), m_GraphicsAPIs(kMemDynamicArray)
{
}

bool BuildSettings::CheckVersion()
{
    QueltVersion stored, oldest;
    stored.Parse(m_Version.c_str());
    oldest.Parse("5.0.0a1");
    if (!(stored < oldest))
        return true;
    DebugStringToFile("Incompatible build settings.", "Runtime/Misc/BuildSettings", 211, kError);
    // The process is not ended here: the handler shuts the engine down in
    // order and exits with status 1.
    if (s_IncompatibleHandler)
        s_IncompatibleHandler();
    return false;
}

void BuildSettings::SortScriptHashes()
{
    // Lookups search by binary search; stored data need not be in order.
    std::stable_sort(scriptHashes.begin(), scriptHashes.end(),
                     [](const ScriptHashEntry& a, const ScriptHashEntry& b) { return a.key < b.key; });
}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    levelNames.resize(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i)
        levelNames[i] = Format("level%d", int(i));
}

core::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || size_t(index) >= scenes.size() || size_t(index) >= levelNames.size())
        return core::string();
    return levelNames[size_t(index)];
}

int BuildSettings::GetSceneIndex(const core::string& name) const
{
    if (std::strchr(name.c_str(), '/') == nullptr)
    {
        for (size_t i = 0; i < scenes.size(); ++i)
        {
            const char* s = scenes[i].c_str();
            const char* slash = std::strrchr(s, '/');
            const char* last = slash ? slash + 1 : s;
            const char* dot = std::strrchr(last, '.');
            const size_t length = dot ? size_t(dot - last) : std::strlen(last);
            if (EqualsIgnoringCase(last, length, name.c_str(), name.size()))
                return int(i);
        }
        return -1;
    }
    for (size_t i = 0; i < scenes.size(); ++i)
        if (EqualsIgnoringCase(scenes[i].c_str(), scenes[i].size(), name.c_str(), name.size()))
            return int(i);
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        const core::string shortPath = GetShortScenePath(scenes[i]);
        if (EqualsIgnoringCase(shortPath.c_str(), shortPath.size(), name.c_str(), name.size()))
            return int(i);
    }
    return -1;
}

const Hash128& BuildSettings::GetRuntimeClassHash(const Type* type) const
{
    auto it = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), type,
                               [](const std::pair<const Type*, Hash128>& e, const Type* t) { return e.first < t; });
    return it != runtimeClassHashes.end() && it->first == type ? it->second : kZeroHash;
}

const Hash128& BuildSettings::GetScriptHash(const Hash128& key) const
{
    auto it = std::lower_bound(scriptHashes.begin(), scriptHashes.end(), key,
                               [](const ScriptHashEntry& e, const Hash128& k) { return e.key < k; });
    return it != scriptHashes.end() && it->key == key ? it->value : kZeroHash;
}

void BuildSettings::VirtualRedirectTransfer(BinaryWriteTransfer& t) { TransferObjectRoot(*this, t); }
void BuildSettings::VirtualRedirectTransfer(BinaryReadTransfer& t) { TransferObjectRoot(*this, t); }
void BuildSettings::VirtualRedirectTransfer(PPtrRemapTransfer&) {}
void BuildSettings::VirtualRedirectTransfer(TypeTreeTransfer& t) { TransferObjectRoot(*this, t); }
void BuildSettings::VirtualRedirectTransfer(SafeBinaryRead& t) { TransferObjectRoot(*this, t); }

BuildSettings& GetBuildSettings()
{
    return static_cast<BuildSettings&>(GetManagerFromContext(kBuildSettings));
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(kBuildSettings));
}

void SetIncompatibleBuildDataHandler(IncompatibleBuildDataHandler handler)
{
    s_IncompatibleHandler = handler;
}

bool StartsWithPath(const core::string& path, const core::string& prefix)
{
    size_t prefixLength = prefix.size();
    if (prefixLength > 0 && prefix[prefixLength - 1] == '/')
        --prefixLength;
    size_t pathLength = path.size();
    if (pathLength > 0 && path[pathLength - 1] == '/')
        --pathLength;
    if (pathLength < prefixLength)
        return false;
    if (prefixLength == 0)
        return true;
    for (size_t i = 0; i < prefixLength; ++i)
        if (ToLowerASCII(prefix[i]) != ToLowerASCII(path[i]) && path[i] != '/')
            return false;
    if (pathLength > prefixLength)
        return path[prefixLength] == '/' || prefix[prefixLength - 1] == '/';
    return true;
}

core::string GetShortScenePath(const core::string& path)
{
    core::string result = WithoutExtension(path);
    if (StartsWithPath(result, core::string("Assets/", kMemString)) && result.size() >= 7)
        result = core::string(result.c_str() + 7, result.size() - 7);
    return result;
}

core::string GetFullScenePath(const core::string& name)
{
    core::string result = name;
    if (!StartsWithPath(name, core::string("Assets/", kMemString)))
        result = core::string("Assets/", kMemString) + name;
    const size_t n = result.size();
    if (!(n >= 6 && std::strcmp(result.c_str() + n - 6, ".quelt") == 0))
        result += ".quelt";
    return result;
}
