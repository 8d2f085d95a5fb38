#pragma once
// The names of tags, of the 32 layers and of the sorting layers, translated
// to and from the numbers that game objects and renderers store.
#include <cstdint>
#include <cstdio>
#include <map>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

struct SortingLayerEntry
{
    core::string name;
    uint32_t uniqueID = 0;
    uint8_t locked = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }
};

enum
{
    kFirstUserTag = 20000,
    kLastUserTag = 30000,
    kFirstUserLayer = 8,
    kLayerCount = 32,
};

class TagManager : public GlobalGameManager
{
    REGISTER_CLASS(TagManager);

public:
    TagManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TagManager() override;

    void Reset() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void RegisterTag(int tag, const core::string& name);
    void RegisterLayer(int index, const core::string& name);
    int StringToTag(const core::string& name) const;
    core::string TagToString(int tag) const;
    int NameToLayer(const core::string& name) const;
    core::string LayerToName(int index) const;

    core::string GetSortingLayerName(int value) const;
    uint32_t GetSortingLayerUniqueIDFromValue(int value) const;
    uint32_t GetSortingLayerUniqueIDFromName(const core::string& name) const;
    int GetSortingLayerValueFromUniqueID(uint32_t id) const;
    bool IsSortingLayerUniqueIDValid(uint32_t id) const;
    void EnsureDefaultSortingLayer();
    int GetDefaultSortingLayerIndex() const { return m_DefaultLayerIndex; }
    dynamic_array<SortingLayerEntry>& GetSortingLayers() { return m_SortingLayers; }
    // Sets the default index to the position of the first entry with id 0.
    void UpdateDefaultSortingLayerIndex();

private:
    std::map<core::string, int> m_StringToTag;
    std::map<int, core::string> m_TagToString;
    std::map<core::string, int> m_LayerToIndex;
    core::string m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int m_DefaultLayerIndex;
};

TagManager& GetTagManager();
TagManager* GetTagManagerPtr();

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsReading())
    {
        Reset();
        dynamic_array<core::string> tags;
        transfer.Transfer(tags, "tags");
        if (transfer.DidReadLastField())
            for (size_t i = 0; i < tags.size(); ++i)
                RegisterTag(kFirstUserTag + static_cast<int>(i), tags[i]);

        if (transfer.IsOldVersion(1))
        {
            char name[64];
            for (int i = 0; i < kLayerCount; ++i)
            {
                core::string layer;
                std::snprintf(name, sizeof name, i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
                transfer.Transfer(layer, name);
                if (i >= kFirstUserLayer && transfer.DidReadLastField())
                    RegisterLayer(i, layer);
            }
        }
        else
        {
            dynamic_array<core::string> layers;
            transfer.Transfer(layers, "layers");
            const size_t count = layers.size() < kLayerCount ? layers.size() : size_t(kLayerCount);
            for (size_t i = kFirstUserLayer; i < count; ++i)
                RegisterLayer(static_cast<int>(i), layers[i]);
        }

        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        EnsureDefaultSortingLayer();
        UpdateDefaultSortingLayerIndex();
        return;
    }

    dynamic_array<core::string> tags;
    for (auto it = m_TagToString.lower_bound(kFirstUserTag); it != m_TagToString.end() && it->first <= kLastUserTag; ++it)
        if (!(transfer.GetFlags() & 1) || !it->second.empty())
            tags.push_back(it->second);
    transfer.Transfer(tags, "tags");
    dynamic_array<core::string> layers;
    for (int i = 0; i < kLayerCount; ++i)
        layers.push_back(m_LayerNames[i]);
    transfer.Transfer(layers, "layers");
    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
}
