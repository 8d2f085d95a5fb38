#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/BaseObjectLog.h"

IMPLEMENT_REGISTER_CLASS(TagManager, kClassID_TagManager, GlobalGameManager, ClassRegistrationOptions().Sealed());

TagManager& GetTagManager()
{
    return static_cast<TagManager&>(GetManagerFromContext(kTagManager));
}

TagManager* GetTagManagerPtr()
{
    return static_cast<TagManager*>(GetManagerPtrFromContext(kTagManager));
}

TagManager::TagManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_SortingLayers(kMemDynamicArray), m_DefaultLayerIndex(0)
{
    Reset();
}

TagManager::~TagManager() = default;

void TagManager::Reset()
{
    GlobalGameManager::Reset();
    m_StringToTag.clear();
    m_TagToString.clear();
    m_LayerToIndex.clear();
    for (core::string& n : m_LayerNames)
        n.clear();

    m_SortingLayers.clear();
    SortingLayerEntry def;
    def.name = "Default";
    def.uniqueID = 0;
    m_SortingLayers.push_back(def);
    m_DefaultLayerIndex = 0;

    static const struct { int id; const char* name; } kTags[] = {
        {0, "Untagged"}, {1, "Respawn"}, {2, "Finish"}, {3, "EditorOnly"}, {5, "MainCamera"}, {7, "GameController"}, {6, "Player"},
    };
    for (const auto& t : kTags)
        RegisterTag(t.id, t.name);
    static const struct { int index; const char* name; } kLayers[] = {
        {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"},
    };
    for (const auto& l : kLayers)
        RegisterLayer(l.index, l.name);
}

void TagManager::RegisterTag(int tag, const core::string& name)
{
    if (!m_StringToTag.emplace(name, tag).second && !name.empty())
        LogStringObjectID(std::string("Default GameObject Tag: ") + name.c_str() + " already registered", GetInstanceID());
    if (!m_TagToString.emplace(tag, name).second)
        LogStringObjectID(std::string("Default GameObject Tag for name: ") + name.c_str() + " already registered", GetInstanceID());
}

void TagManager::RegisterLayer(int index, const core::string& name)
{
    if (index < 0 || index >= kLayerCount)
        return;
    if (!m_LayerToIndex.emplace(name, index).second && !name.empty())
        LogStringObjectID(std::string("Default GameObject BitMask: ") + name.c_str() + " already registered", GetInstanceID());
    if (!m_LayerNames[index].empty())
        LogStringObjectID(std::string("Default GameObject BitMask for name: ") + name.c_str() + " already registered", GetInstanceID());
    else
        m_LayerNames[index] = name;
}

int TagManager::StringToTag(const core::string& name) const
{
    auto it = m_StringToTag.find(name);
    return it == m_StringToTag.end() ? -1 : it->second;
}

core::string TagManager::TagToString(int tag) const
{
    auto it = m_TagToString.find(tag);
    return it == m_TagToString.end() ? core::string() : it->second;
}

int TagManager::NameToLayer(const core::string& name) const
{
    auto it = m_LayerToIndex.find(name);
    return it == m_LayerToIndex.end() ? -1 : it->second;
}

core::string TagManager::LayerToName(int index) const
{
    if (index < 0 || index >= kLayerCount)
    {
        ErrorStringObjectID("Layer index out of bounds", GetInstanceID());
        return core::string();
    }
    return m_LayerNames[index];
}

core::string TagManager::GetSortingLayerName(int value) const
{
    const int index = value + m_DefaultLayerIndex;
    if (index < 0 || index >= static_cast<int>(m_SortingLayers.size()))
        return core::string("<unknown layer>");
    return m_SortingLayers[index].name;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromValue(int value) const
{
    const int index = value + m_DefaultLayerIndex;
    if (index < 0 || index >= static_cast<int>(m_SortingLayers.size()))
        return 0;
    return m_SortingLayers[index].uniqueID;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromName(const core::string& name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& e : m_SortingLayers)
        if (e.name == name)
            return e.uniqueID;
    return 0;
}

int TagManager::GetSortingLayerValueFromUniqueID(uint32_t id) const
{
    if (id == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == id)
            return static_cast<int>(i) - m_DefaultLayerIndex;
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t id) const
{
    if (id == 0)
        return true;
    for (const SortingLayerEntry& e : m_SortingLayers)
        if (e.uniqueID == id)
            return true;
    return false;
}

void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& e : m_SortingLayers)
        if (e.uniqueID == 0)
            return;
    SortingLayerEntry def;
    def.name = "Default";
    def.uniqueID = 0;
    m_SortingLayers.insert(m_SortingLayers.begin(), def);
}

void TagManager::UpdateDefaultSortingLayerIndex()
{
    m_DefaultLayerIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultLayerIndex = static_cast<int>(i);
            return;
        }
}
