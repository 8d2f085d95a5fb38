#pragma once
// The player loop: one call advances the engine by one frame, running a loop
// description, a tree of seven phases and 110 system slots stored flattened in
// pre-order. Subsystems fill the slots of PlayerLoopSlotTable with their native
// callbacks at start-up; an empty slot is skipped.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

typedef void (*PlayerLoopCallback)();
typedef bool (*PlayerLoopCondition)();

enum PlayerLoopSlot
{
#define QUELT_PLAYER_LOOP_SLOT_ENUM(phase, system) kPlayerLoop_##phase##_##system,
    QUELT_PLAYER_LOOP_SYSTEMS(QUELT_PLAYER_LOOP_SLOT_ENUM)
#undef QUELT_PLAYER_LOOP_SLOT_ENUM
    kPlayerLoopSystemCount
};
static_assert(kPlayerLoopSystemCount == 110, "the default loop has 110 systems");

enum PlayerLoopPhase
{
#define QUELT_PLAYER_LOOP_PHASE_ENUM(phase, count) kPlayerLoopPhase_##phase,
    QUELT_PLAYER_LOOP_PHASES(QUELT_PLAYER_LOOP_PHASE_ENUM)
#undef QUELT_PLAYER_LOOP_PHASE_ENUM
    kPlayerLoopPhaseCount
};

// Script-side GC handle of an entry's update target: handle number (-1 for
// none), kind (2 = strong, whose cached object is used directly) and the
// cached object.
struct PlayerLoopGCHandle
{
    int32_t handle = -1;
    int32_t kind = 0;
    void* cachedObject = nullptr;
};

struct PlayerLoopEntry
{
    core::string name;
    uint64_t subtreeCount = 0;
    const void* type = nullptr;          // script class of the phase or system, may be null
    PlayerLoopGCHandle updateTarget;     // released when the entry is destroyed
    const void* updateMethod = nullptr;  // script method invoked on updateTarget
    PlayerLoopCallback* updateSlot = nullptr;
    PlayerLoopCondition loopCondition = nullptr;

    PlayerLoopEntry() : name(kMemString) {}
    ~PlayerLoopEntry();
    PlayerLoopEntry(const PlayerLoopEntry&) = default;
    PlayerLoopEntry& operator=(const PlayerLoopEntry&) = default;
};

typedef dynamic_array<PlayerLoopEntry> PlayerLoopDescription;

struct PlayerLoopSlotTable
{
    const void* types[kPlayerLoopSystemCount];
    PlayerLoopCallback callbacks[kPlayerLoopSystemCount];
};

// Zero-filled at static initialisation; owners write their callback into
// GetPlayerLoopSlotTable().callbacks[slot] and null to withdraw it.
PlayerLoopSlotTable& GetPlayerLoopSlotTable();

// What the script runtime contributes to the loop: the script classes of
// phases and systems, invoking a script delegate, and releasing its target.
// Until the script runtime installs them, types stay null and script entries
// are skipped.
struct PlayerLoopScriptingHooks
{
    // phase class when `system` is null, else the nested system class; null when missing.
    const void* (*findType)(const char* phase, const char* system);
    // Resolves the entry's target and invokes its method with no arguments,
    // inside a managed temporary-memory scope; reports script exceptions itself.
    void (*invokeUpdateMethod)(const PlayerLoopEntry& entry);
    void (*releaseTarget)(PlayerLoopGCHandle& handle);
};
void SetPlayerLoopScriptingHooks(const PlayerLoopScriptingHooks* hooks);

// Runs one frame.
void PlayerLoop();
// The value IsWorldPlaying had when the current frame began.
bool IsWorldPlayingThisFrame();
// Engine shutdown: frees every description and returns to the initial state.
void ReleaseLoopDescriptions();
// Player quitting: frees the script buffers and makes the default pending.
void RevertToDefaultLoop();

// Publishing a script description (between frames, on the main thread): the
// buffer selected by the current buffer index receives the description, then
// its root becomes pending.
PlayerLoopDescription& GetPlayerLoopScriptBufferForPublishing();
void SetPendingPlayerLoopDescription(PlayerLoopEntry* root);

// The default description (built on the first frame); empty before that.
const PlayerLoopDescription& GetDefaultPlayerLoopDescription();
const PlayerLoopEntry* GetCurrentPlayerLoopRoot();

// The FixedUpdate phase's loop condition: one pass per due fixed step.
bool FixedUpdateLoopCondition();
