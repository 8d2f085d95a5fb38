#pragma once
// The four per-scene managers (manager-table slots 20 to 23). Every scene
// file carries one of each; a scene created empty gets defaults. They hold
// only what loading a scene reads of them: the rendering, lighting, occlusion
// and navigation code that reads the rest of their settings is not part of
// this program yet and adds its fields here.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeObject.h"

class OcclusionCullingSettings : public LevelGameManager
{
    REGISTER_CLASS(OcclusionCullingSettings);
    DECLARE_OBJECT_SERIALIZE();

public:
    OcclusionCullingSettings(MemLabelIdentifier label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { LevelGameManager::Transfer(transfer); }
};

class RenderSettings : public LevelGameManager
{
    REGISTER_CLASS(RenderSettings);
    DECLARE_OBJECT_SERIALIZE();

public:
    RenderSettings(MemLabelIdentifier label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { LevelGameManager::Transfer(transfer); }
};

// Global-illumination settings of a scene and its baked lighting data.
class LightmapSettings : public LevelGameManager
{
    REGISTER_CLASS(LightmapSettings);
    DECLARE_OBJECT_SERIALIZE();

public:
    LightmapSettings(MemLabelIdentifier label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    void Reset() override
    {
        m_EnableRealtimeLightmaps = false;
        m_LightingDataAsset = PPtr<Object>();
    }
    bool GetEnableRealtimeLightmaps() const { return m_EnableRealtimeLightmaps; }
    int32_t GetLightingDataAssetID() const { return m_LightingDataAsset.GetInstanceID(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        LevelGameManager::Transfer(transfer);
        transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
        transfer.Align();
        transfer.Transfer(m_LightingDataAsset, "m_LightingDataAsset");
    }

    bool m_EnableRealtimeLightmaps = false;
    PPtr<Object> m_LightingDataAsset;
};

class NavMeshSettings : public LevelGameManager
{
    REGISTER_CLASS(NavMeshSettings);
    DECLARE_OBJECT_SERIALIZE();

public:
    NavMeshSettings(MemLabelIdentifier label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { LevelGameManager::Transfer(transfer); }
};

enum
{
    kPerSceneManagerCount = 4,
    kFirstPerSceneManagerSlot = kOcclusionCullingSettings,
};

// The class of per-scene manager i (0 to 3), in manager-table slot order.
const Type* GetPerSceneManagerType(int index);

// The lightmap settings of the active scene (manager-table slot 22), or null.
LightmapSettings* GetLightmapSettingsPtr();
