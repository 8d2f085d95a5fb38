#pragma once
// What a scene load needs of subsystems that are not part of this program yet:
// the least forms of the classes it tests for or calls (the audio clip, the
// physics manager) and the module steps it takes when a module
// is present (global illumination, audio, physics scenes, asset bundles, the
// platform layer). The real classes and modules replace these; until then an
// absent module step is skipped.
#include <cstdint>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;
class PreloadData;

class AudioClip : public NamedObject
{
    REGISTER_CLASS(AudioClip);
    DECLARE_OBJECT_SERIALIZE();

public:
    AudioClip(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { NamedObject::Transfer(transfer); }
};

// Manager-table slot 9. Its awake re-applies the physics settings to the
// physics scenes; without a physics module there is nothing to apply.
class PhysicsManager : public GlobalGameManager
{
    REGISTER_CLASS(PhysicsManager);
    DECLARE_OBJECT_SERIALIZE();

public:
    PhysicsManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    int GetAwakeCount() const { return m_AwakeCount; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { GlobalGameManager::Transfer(transfer); }

private:
    int m_AwakeCount = 0;
};

PhysicsManager* GetPhysicsManagerPtr();

// Objects of these class families (material, sprite, animation clip, texture,
// audio clip, mesh, and classes derived from them) are awakened in time slices
// while a scene loads, not with the scene's other objects at its activation.
bool IsAwakenedInTimeSlices(const Type* type);

// The module steps of scene loads. A null entry means the module is absent.
struct SceneModuleHooks
{
    // Global illumination: a scene load starts (loading thread); the lighting
    // data of a loaded scene (its LightmapSettings' lighting data id); the
    // real-time systems are prepared and updated.
    void (*giSceneLoadStarted)() = nullptr;
    void (*giSetSceneLightingData)(int32_t sceneHandle, int32_t lightingDataID) = nullptr;
    void (*giUpdateRealtimeSystems)() = nullptr;

    // Asset bundles: a loaded bundle's scene of this name (path, level file,
    // shared-assets file); the assets a PreloadData's dependencies bring.
    bool (*findBundleScene)(const core::string& name, core::string& path, core::string& levelFile,
                            core::string& sharedAssetsFile) = nullptr;
    void (*addPreloadDependencies)(PreloadData& preloadData, dynamic_array<int32_t>& preloadList) = nullptr;

    // Audio: a single-mode level change starts.
    void (*audioLevelChangeStarted)() = nullptr;

    // Physics scenes: created for a scene (answers the handle), destroyed,
    // whether a handle is the module's default scene (never destroyed here),
    // and moving a hierarchy's physics objects to other physics scenes.
    int32_t (*createPhysicsScene)() = nullptr;
    void (*destroyPhysicsScene)(int32_t handle) = nullptr;
    bool (*isDefaultPhysicsScene)(int32_t handle) = nullptr;
    int32_t (*createPhysicsScene2D)() = nullptr;
    void (*destroyPhysicsScene2D)(int32_t handle) = nullptr;
    bool (*isDefaultPhysicsScene2D)(int32_t handle) = nullptr;
    void (*movePhysicsObjects)(GameObject& root, int32_t physicsScene, int32_t physicsScene2D) = nullptr;

    // The platform layer around a single-mode scene change.
    void (*prepareLevelChange)() = nullptr;
    void (*finishLevelChange)() = nullptr;
};
void SetSceneModuleHooks(const SceneModuleHooks& hooks);
const SceneModuleHooks& GetSceneModuleHooks();
