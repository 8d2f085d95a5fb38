#include "Runtime/Misc/PlayerLoop.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstring>

namespace
{
const char* const kPhaseNames[kPlayerLoopPhaseCount] = {
#define QUELT_PLAYER_LOOP_PHASE_NAME(phase, count) #phase,
    QUELT_PLAYER_LOOP_PHASES(QUELT_PLAYER_LOOP_PHASE_NAME)
#undef QUELT_PLAYER_LOOP_PHASE_NAME
};
const int kPhaseSystemCounts[kPlayerLoopPhaseCount] = {
#define QUELT_PLAYER_LOOP_PHASE_COUNT(phase, count) count,
    QUELT_PLAYER_LOOP_PHASES(QUELT_PLAYER_LOOP_PHASE_COUNT)
#undef QUELT_PLAYER_LOOP_PHASE_COUNT
};
const char* const kSystemNames[kPlayerLoopSystemCount] = {
#define QUELT_PLAYER_LOOP_SYSTEM_NAME(phase, system) #phase "/" #system,
    QUELT_PLAYER_LOOP_SYSTEMS(QUELT_PLAYER_LOOP_SYSTEM_NAME)
#undef QUELT_PLAYER_LOOP_SYSTEM_NAME
};

const char* const kRecursionMessage =
    "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please "
    "contact Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.";

PlayerLoopSlotTable g_SlotTable; // zero-filled at static initialisation
const PlayerLoopScriptingHooks* g_ScriptingHooks = nullptr;

// Process-wide state of the loop; main thread only.
struct LoopState
{
    PlayerLoopDescription defaultDescription{kMemDynamicArray};
    PlayerLoopDescription scriptBuffers[2] = {PlayerLoopDescription(kMemDynamicArray), PlayerLoopDescription(kMemDynamicArray)};
    uint32_t bufferIndex = 0;
    PlayerLoopEntry* current = nullptr;
    PlayerLoopEntry* pending = nullptr;
    bool reentryGuard = false;
    bool worldPlayingThisFrame = false;
};

LoopState& State()
{
    static LoopState state;
    return state;
}

void FreeDescription(PlayerLoopDescription& description)
{
    description.clear_and_free();
}

void InitDefaultLoopDescription()
{
    LoopState& s = State();
    PlayerLoopSlotTable& table = g_SlotTable;
    s.defaultDescription.resize(1 + kPlayerLoopPhaseCount + kPlayerLoopSystemCount);

    // Slot types come from the script side's phase and system classes.
    char phase[64];
    for (int slot = 0; slot < kPlayerLoopSystemCount; ++slot)
    {
        const char* full = kSystemNames[slot];
        const char* slash = full;
        while (*slash != '/')
            ++slash;
        const size_t n = size_t(slash - full) < sizeof(phase) - 1 ? size_t(slash - full) : sizeof(phase) - 1;
        memcpy(phase, full, n);
        phase[n] = 0;
        table.types[slot] = g_ScriptingHooks && g_ScriptingHooks->findType ? g_ScriptingHooks->findType(phase, full) : nullptr;
    }

    PlayerLoopEntry* entries = s.defaultDescription.data();
    PlayerLoopEntry& root = entries[0];
    root.subtreeCount = 1;
    size_t cursor = 1;
    int slot = 0;
    for (int p = 0; p < kPlayerLoopPhaseCount; ++p)
    {
        PlayerLoopEntry& phaseEntry = entries[cursor++];
        phaseEntry.type = g_ScriptingHooks && g_ScriptingHooks->findType ? g_ScriptingHooks->findType(kPhaseNames[p], nullptr) : nullptr;
        phaseEntry.subtreeCount = 0;
        if (p == kPlayerLoopPhase_FixedUpdate)
            phaseEntry.loopCondition = FixedUpdateLoopCondition;
        for (int i = 0; i < kPhaseSystemCounts[p]; ++i, ++slot)
        {
            PlayerLoopEntry& system = entries[cursor++];
            system.type = table.types[slot];
            system.updateSlot = &table.callbacks[slot];
            ++phaseEntry.subtreeCount;
            ++root.subtreeCount;
        }
        if (p + 1 < kPlayerLoopPhaseCount)
            ++root.subtreeCount;
    }
    s.current = &root;

    GetGlobalCallbacks().playerQuit.Register(RevertToDefaultLoop);
}

void RunLoopEntry(const PlayerLoopEntry& node)
{
    for (;;)
    {
        if (node.loopCondition && !node.loopCondition())
            return;
        const PlayerLoopEntry* cursor = &node + 1;
        for (uint64_t i = 0; i < node.subtreeCount; ++i)
        {
            if (cursor->updateSlot)
            {
                if (PlayerLoopCallback callback = *cursor->updateSlot)
                    callback();
                ++cursor;
            }
            else if (cursor->updateMethod)
            {
                if (g_ScriptingHooks && g_ScriptingHooks->invokeUpdateMethod)
                    g_ScriptingHooks->invokeUpdateMethod(*cursor);
                ++cursor;
            }
            else
            {
                RunLoopEntry(*cursor);
                i += cursor->subtreeCount;
                cursor += 1 + cursor->subtreeCount;
            }
        }
        if (!node.loopCondition)
            return;
    }
}

struct ReentryGuardScope
{
    ReentryGuardScope() { State().reentryGuard = true; }
    ~ReentryGuardScope() { State().reentryGuard = false; }
};
} // namespace

PlayerLoopEntry::~PlayerLoopEntry()
{
    if (updateTarget.handle != -1 && g_ScriptingHooks && g_ScriptingHooks->releaseTarget)
        g_ScriptingHooks->releaseTarget(updateTarget);
}

PlayerLoopSlotTable& GetPlayerLoopSlotTable()
{
    return g_SlotTable;
}

void SetPlayerLoopScriptingHooks(const PlayerLoopScriptingHooks* hooks)
{
    g_ScriptingHooks = hooks;
}

bool FixedUpdateLoopCondition()
{
    TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr && time->StepFixedTime();
}

void PlayerLoop()
{
    LoopState& s = State();
    if (s.reentryGuard)
    {
        DebugStringToFile(kRecursionMessage, "Runtime/Misc/PlayerLoop", __LINE__, kError);
        return;
    }
    ReentryGuardScope guard; // cleared on every way out, exceptions included

    TimeManager* time = GetTimeManagerIfExists();
    if (time)
        time->FrameTimingHook(kFrameTimingFrameStart);
    s.worldPlayingThisFrame = IsWorldPlaying();

    if (s.pending)
    {
        s.bufferIndex = (~s.bufferIndex) & 1;
        FreeDescription(s.scriptBuffers[s.bufferIndex]);
        s.current = s.pending;
        s.pending = nullptr;
    }
    if (s.defaultDescription.empty())
        InitDefaultLoopDescription();

    RunLoopEntry(*s.current);

    if ((time = GetTimeManagerIfExists()) != nullptr)
        time->FrameTimingHook(kFrameTimingFrameEnd);
}

bool IsWorldPlayingThisFrame()
{
    return State().worldPlayingThisFrame;
}

void ReleaseLoopDescriptions()
{
    LoopState& s = State();
    FreeDescription(s.defaultDescription);
    s.current = nullptr;
    s.pending = nullptr;
    FreeDescription(s.scriptBuffers[0]);
    FreeDescription(s.scriptBuffers[1]);
    s.bufferIndex = 0;
    GetGlobalCallbacks().playerQuit.Unregister(RevertToDefaultLoop);
}

void RevertToDefaultLoop()
{
    LoopState& s = State();
    FreeDescription(s.scriptBuffers[0]);
    FreeDescription(s.scriptBuffers[1]);
    s.pending = s.defaultDescription.empty() ? nullptr : s.defaultDescription.data();
}

PlayerLoopDescription& GetPlayerLoopScriptBufferForPublishing()
{
    return State().scriptBuffers[State().bufferIndex];
}

void SetPendingPlayerLoopDescription(PlayerLoopEntry* root)
{
    State().pending = root;
}

const PlayerLoopDescription& GetDefaultPlayerLoopDescription()
{
    return State().defaultDescription;
}

const PlayerLoopEntry* GetCurrentPlayerLoopRoot()
{
    return State().current;
}
