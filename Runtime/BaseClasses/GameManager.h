#pragma once
// Game managers (engine-wide settings and services that live as objects) and
// the manager context: the fixed table of 24 slots through which every
// subsystem reaches its manager.
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"

class GameManager : public Object
{
    REGISTER_CLASS(GameManager);

public:
    GameManager(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}
    // Clears every context slot that holds this manager.
    void MainThreadCleanup() override;
    virtual bool ShouldIgnoreInGarbageDependencyTrackingManager() { return true; }
    virtual void InitializeManager() {}
    virtual void CleanupManager() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Object::Transfer(transfer); }
};

class LevelGameManager : public GameManager
{
    REGISTER_CLASS(LevelGameManager);

public:
    LevelGameManager(MemLabelIdentifier label, ObjectCreationMode mode) : GameManager(label, mode) {}
    const char* GetName() const override { return GetType()->className; }
};

class GlobalGameManager : public GameManager
{
    REGISTER_CLASS(GlobalGameManager);

public:
    GlobalGameManager(MemLabelIdentifier label, ObjectCreationMode mode) : GameManager(label, mode) {}
    const char* GetName() const override { return GetType()->className; }
};

enum ManagerContextSlot
{
    kPlayerSettings = 0,
    kInputManager = 1,
    kTagManager = 2,
    kAudioManager = 3,
    kScriptMapper = 4,
    kMonoManager = 5,
    kGraphicsSettings = 6,
    kTimeManager = 7,
    kDelayedCallManager = 8,
    kPhysicsManager = 9,
    kBuildSettings = 10,
    kQualitySettings = 11,
    kResourceManager = 12,
    kNavMeshProjectSettings = 13,
    kPhysics2DSettings = 14,
    kClusterInputManager = 15,
    kRuntimeInitializeOnLoadManager = 16,
    kQueltConnectSettings = 17,
    kStreamingManager = 18,
    kVFXManager = 19,
    kGlobalManagerCount = 20,
    kOcclusionCullingSettings = 20,
    kRenderSettings = 21,
    kLightmapSettings = 22,
    kNavMeshSettings = 23,
    kManagerCount = 24,
};

struct ManagerContext
{
    Object* m_Managers[kManagerCount];
    const Type* m_ManagerTypes[kManagerCount];

    // Fills the class records by exact class name (after the types are numbered).
    static void InitializeClasses();
    static const char* GetSlotClassName(int slot);
};

ManagerContext& GetManagerContext();
Object& GetManagerFromContext(int slot);
Object* GetManagerPtrFromContext(int slot);
bool IsManagerInContext(int slot);
void SetManagerInContext(int slot, Object* manager);

// Start-up loaders. Both return an empty string or an error text.
std::string LoadGlobalManagersNoGraphics(const std::string& path);
std::string LoadGlobalManagersAndPreloadData(const std::string& managersPath, const std::string& assetsPath, uint32_t slotMask);

// The preload data object's asset list, read by LoadGlobalManagersAndPreloadData.
// The loading code registers the class ("PreloadData") and the accessor.
void SetPreloadDataAssetsAccessor(const std::vector<int32_t>* (*accessor)(Object& preloadData));
