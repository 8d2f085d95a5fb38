#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "Runtime/Logging/LogAssert.h"

namespace
{
const char kKeywordsFile[] = "Runtime/Shaders/ShaderKeywords";

struct BuiltinKeyword
{
    const char* name;
    int type;
};
const BuiltinKeyword kBuiltinKeywords[] = {
    {"SPOT", 2}, {"DIRECTIONAL", 2}, {"DIRECTIONAL_COOKIE", 2}, {"POINT", 2}, {"POINT_COOKIE", 2},
    {"SHADOWS_DEPTH", 2}, {"SHADOWS_SCREEN", 2}, {"SHADOWS_CUBE", 2}, {"SHADOWS_SOFT", 2},
    {"SHADOWS_SPLIT_SPHERES", 2}, {"SHADOWS_SINGLE_CASCADE", 2}, {"LIGHTMAP_ON", 10}, {"DIRLIGHTMAP_COMBINED", 10},
    {"DYNAMICLIGHTMAP_ON", 10}, {"LIGHTMAP_SHADOW_MIXING", 10}, {"SHADOWS_SHADOWMASK", 10}, {"LIGHTPROBE_SH", 2},
    {"FOG_LINEAR", 10}, {"FOG_EXP", 10}, {"FOG_EXP2", 10}, {"_EMISSION", 2}, {"VERTEXLIGHT_ON", 2},
    {"SOFTPARTICLES_ON", 2}, {"QUELT_HDR_ON", 2}, {"LOD_FADE_CROSSFADE", 2}, {"INSTANCING_ON", 10},
    {"PROCEDURAL_INSTANCING_ON", 10}, {"QUELT_SINGLE_PASS_STEREO", 10}, {"ETC1_EXTERNAL_ALPHA", 2},
    {"STEREO_INSTANCING_ON", 10}, {"STEREO_MULTIVIEW_ON", 10}, {"STEREO_CUBEMAP_RENDER_ON", 10},
    {"EDITOR_VISUALIZATION", 2},
};

std::atomic<ShaderGlobalKeywordMap*> s_GlobalMap{nullptr};
std::mutex s_GlobalMapMutex;

ShaderGlobalKeywordMap* CreateGlobalMapLocked()
{
    ShaderGlobalKeywordMap* map = new ShaderGlobalKeywordMap();
    for (const BuiltinKeyword& k : kBuiltinKeywords)
        map->Create(k.name, k.type);
    return map;
}

void LogKeywordError(const char* format, int index)
{
    char text[128];
    std::snprintf(text, sizeof(text), format, index);
    DebugStringToFile(text, kKeywordsFile, 0, kError);
}
}  // namespace

std::vector<int> ShaderKeywordSet::GetEnabledIndices() const
{
    std::vector<int> out;
    for (int w = 0; w < kWordCount; ++w)
    {
        uint64_t word = m_Bits[w];
        while (word != 0)
        {
            const int bit = __builtin_ctzll(word);
            word &= word - 1;
            out.push_back(w * 64 + bit);
        }
    }
    return out;
}

bool ShaderKeywordMap::NameLess::operator()(const char* a, const char* b) const
{
    return std::strcmp(a, b) < 0;  // strcmp compares as unsigned bytes
}

ShaderKeywordMap::ShaderKeywordMap(int first, int end) : m_First(first), m_End(end)
{
    for (int i = first; i < end; ++i)
        m_RangeMask.Enable(i);
}

ShaderKeywordMap::~ShaderKeywordMap()
{
    for (auto& entry : m_Entries)
        delete[] entry.first;
}

int ShaderKeywordMap::GetOrCreate(const char* name)
{
    return Create(name, kKeywordTypeRequestCreate);
}

int ShaderKeywordMap::CreateUnlocked(const char* name, int requestType)
{
    auto it = m_Entries.find(name);
    if (it != m_Entries.end())
    {
        if (requestType == kKeywordTypeBuiltinModule && it->second.type == kKeywordTypeCreated)
            it->second.type = kKeywordTypeBuiltinModule;
        return it->second.index;
    }
    const int index = m_First + int(m_Entries.size());
    if (index >= m_End)
        return -1;
    const size_t n = std::strlen(name) + 1;
    char* copy = new char[n];
    std::memcpy(copy, name, n);
    m_Entries.emplace(copy, Entry{index, requestType == kKeywordTypeRequestCreate ? int(kKeywordTypeCreated) : requestType});
    return index;
}

int ShaderKeywordMap::Create(const char* name, int requestType)
{
    return CreateUnlocked(name ? name : "", requestType);
}

int ShaderKeywordMap::Find(const char* name) const
{
    auto it = m_Entries.find(name ? name : "");
    return it == m_Entries.end() ? -1 : it->second.index;
}

const char* ShaderKeywordMap::GetName(int index) const
{
    if (index < m_First || index > m_End)
        return nullptr;
    for (const auto& entry : m_Entries)
        if (entry.second.index == index)
            return entry.first;
    return nullptr;
}

int ShaderKeywordMap::GetType(int index) const
{
    if (index < m_First || index > m_End)
        return 0;
    for (const auto& entry : m_Entries)
        if (entry.second.index == index)
            return entry.second.type;
    return 0;
}

void ShaderKeywordMap::SetCount(int count)
{
    m_End = m_First + count;
    m_RangeMask.Reset();
    for (int i = m_First; i < m_End && i < ShaderKeywordSet::kBitCount; ++i)
        m_RangeMask.Enable(i);
}

core::string ShaderKeywordMap::OverflowText(const char* format, const char* name) const
{
    char head[512];
    std::snprintf(head, sizeof(head), format, m_End - m_First, name);
    std::string text(head);
    for (const auto& entry : m_Entries)
    {
        text += ' ';
        text += entry.first;
    }
    return core::string(text.c_str());
}

int ShaderGlobalKeywordMap::GetOrCreate(const char* name)
{
    return Create(name, kKeywordTypeRequestCreate);
}

int ShaderGlobalKeywordMap::Create(const char* name, int requestType)
{
    if (name == nullptr)
        name = "";
    core::string overflow;
    int index;
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_Lock);
        index = CreateUnlocked(name, requestType);
        if (index < 0)
            overflow = OverflowText("Maximum number (%i) of shader global keywords exceeded, keyword %s will be ignored.\n"
                                    "You will have to delete some shaders or make them use less keywords.\nKeywords used in project now:",
                                    name);
    }
    if (index < 0)
    {
        // The request lands on the last bit of the range instead of nowhere.
        LogOnce(overflow.c_str(), kError, 0);
        index = m_End - 1;
    }
    return index;
}

int ShaderGlobalKeywordMap::Find(const char* name) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_Lock);
    return ShaderKeywordMap::Find(name);
}

const char* ShaderGlobalKeywordMap::GetName(int index) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_Lock);
    return ShaderKeywordMap::GetName(index);
}

int ShaderGlobalKeywordMap::GetType(int index) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_Lock);
    return ShaderKeywordMap::GetType(index);
}

void ShaderGlobalKeywordMap::SetCount(int count)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_Lock);
    ShaderKeywordMap::SetCount(count);
}

int ShaderLocalKeywordMap::GetOrCreate(const char* name)
{
    return Create(name, kKeywordTypeRequestCreate);
}

int ShaderLocalKeywordMap::Create(const char* name, int requestType)
{
    if (name == nullptr)
        name = "";
    int index = CreateUnlocked(name, requestType);
    if (index < 0)
    {
        const core::string overflow = OverflowText("Maximum number (%i) of shader local keywords exceeded, keyword %s will be ignored.\n"
                                                   "You will have to delete some shaders or make them use less keywords.\nKeywords used in project now:",
                                                   name);
        LogOnce(overflow.c_str(), kError, 0);
        index = m_End - 1;
    }
    return index;
}

ShaderLocalKeywordSpace::ShaderLocalKeywordSpace(ShaderKeywordMap* globalMap)
    : m_GlobalMap(globalMap != nullptr ? globalMap : &GetShaderGlobalKeywordMap())
{
}

int ShaderLocalKeywordSpace::Resolve(const char* name) const
{
    const int local = m_LocalMap.Find(name);
    if (local >= 0)
        return local;
    return m_GlobalMap->Create(name, kKeywordTypeRequestCreate);
}

const char* ShaderLocalKeywordSpace::GetKeywordName(int index) const
{
    const char* name = m_LocalMap.GetName(index);
    if (name == nullptr)
        name = m_GlobalMap->GetName(index);
    if (name == nullptr)
        LogKeywordError("Requesting non existent keyword at index %d.", index);
    return name;
}

int ShaderKeywordSet::EnableByName(const ShaderLocalKeywordSpace& space, ShaderKeywordSet& set, const char* name)
{
    const int index = space.Resolve(name);
    if (set.IsEnabled(index))
        return 0;
    set.Enable(index);
    return 1;
}

int ShaderKeywordSet::DisableByName(const ShaderLocalKeywordSpace& space, ShaderKeywordSet& set, const char* name)
{
    const int index = space.Resolve(name);
    if (!set.IsEnabled(index))
        return 0;
    set.Disable(index);
    return 1;
}

bool ShaderKeywordSet::IsEnabledByName(const ShaderLocalKeywordSpace& space, const ShaderKeywordSet& set, const char* name)
{
    return set.IsEnabled(space.Resolve(name));
}

void ShaderKeywordSet::FromString(const ShaderLocalKeywordSpace& space, const char* text, ShaderKeywordSet& set)
{
    set.Reset();
    if (text == nullptr)
        return;
    const size_t length = std::strlen(text);
    char stackBuffer[2000];
    std::unique_ptr<char[]> heapBuffer;
    char* buffer = stackBuffer;
    if (length + 1 >= sizeof(stackBuffer))
    {
        heapBuffer.reset(new char[length + 1]);
        buffer = heapBuffer.get();
    }
    std::memcpy(buffer, text, length + 1);
    char* word = buffer;
    for (size_t i = 0; i <= length; ++i)
    {
        if (buffer[i] != ' ' && buffer[i] != '\0')
            continue;
        buffer[i] = '\0';
        if (*word != '\0')
            set.Enable(space.Resolve(word));
        word = buffer + i + 1;
    }
}

namespace
{
void SortNames(std::vector<core::string>& names)
{
    std::sort(names.begin(), names.end(), [](const core::string& a, const core::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
}
}  // namespace

void ShaderKeywordSet::GetNames(const ShaderLocalKeywordSpace& space, const ShaderKeywordSet& set, std::vector<core::string>& names)
{
    names.clear();
    for (int index : set.GetEnabledIndices())
        if (const char* name = space.GetKeywordName(index))
            names.push_back(core::string(name));
    SortNames(names);
}

void ShaderKeywordSet::GetGlobalAndLocalNames(const ShaderKeywordMap& globalMap, const ShaderKeywordMap& localMap, const ShaderKeywordSet& set,
                                              std::vector<core::string>& globalNames, std::vector<core::string>& localNames)
{
    globalNames.clear();
    localNames.clear();
    for (int index : set.GetEnabledIndices())
    {
        if (const char* local = localMap.GetName(index))
            localNames.push_back(core::string(local));
        else if (const char* global = globalMap.GetName(index))
            globalNames.push_back(core::string(global));
        else
            LogKeywordError("Requesting non existant keyword at index %d.", index);
    }
    SortNames(globalNames);
    SortNames(localNames);
}

ShaderKeywordMap& GetShaderGlobalKeywordMap()
{
    ShaderGlobalKeywordMap* map = s_GlobalMap.load(std::memory_order_acquire);
    if (map != nullptr)
        return *map;
    std::lock_guard<std::mutex> lock(s_GlobalMapMutex);
    map = s_GlobalMap.load(std::memory_order_relaxed);
    if (map == nullptr)
    {
        map = CreateGlobalMapLocked();
        s_GlobalMap.store(map, std::memory_order_release);
    }
    return *map;
}

void InitializeShaderKeywords()
{
    GetShaderGlobalKeywordMap();
}

void CleanupShaderKeywords()
{
    std::lock_guard<std::mutex> lock(s_GlobalMapMutex);
    delete s_GlobalMap.exchange(nullptr, std::memory_order_acq_rel);
}
