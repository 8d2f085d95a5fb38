#pragma once
// The engine-wide owner of playable graphs. It creates and destroys graphs,
// drives the playing ones from ten player-loop systems, keeps the time records
// graphs take their delta from (game time, unscaled time, or a DSP clock
// smoothed against the audio output), evaluates whole graphs on job workers
// when none of their playables needs the main thread, applies graph commands
// queued from any thread at fixed points of the frame, groups the outputs'
// process callbacks by phase, caches behaviour method tables and pools ports
// and handle nodes through lock-free stacks.
#include <atomic>
#include <cstdint>
#include <map>

#include "Runtime/Director/PlayableGraph.h"
#include "Runtime/Jobs/AtomicStack.h"

const int kDirectorPhaseCount = 7;
const int kPlayablePortSizeClasses = 5;

struct PlayableTimeRecord
{
    float scaledDelta = 0.0f;
    float unscaledDelta = 0.0f;
    float dspDelta = 0.0f;
    uint64_t dspSamplePosition = 0;
    double dspPositionFraction = 0.0;
    double drift = 0.0;
    uint64_t gameTimeSamplePosition = 0;
    double gameTimePositionFraction = 0.0;
    uint32_t sampleRate = 0;
    uint32_t dspBufferLength = 0;
    uint64_t lastDSPClock = 0;

    // Clears everything from the DSP delta on, so DSP sampling starts afresh.
    void ClearDSP();
};

enum GraphCommandKind : int32_t
{
    kGraphCommandPlay = 0,
    kGraphCommandStop = 1,
    kGraphCommandDestroy = 2,
    kGraphCommandRecomputeJobSafety = 3,
    kGraphCommandLeaveJobList = 4,
    kGraphCommandDestroyPending = 5,
};

struct GraphCommand
{
    AtomicNode link;
    HPlayableGraph graph;
    int32_t kind;
};

struct BehaviourMethodTable
{
    ScriptingMethodPtr methods[kBehaviourMethodCount] = {};
};

class DirectorManager
{
public:
    DirectorManager();
    ~DirectorManager();

    PlayableGraph* CreateGraph(const char* name);
    void DestroyGraph(HPlayableGraph handle);
    void QueueCommand(int kind, HPlayableGraph handle);
    void ProcessCommands();
    void RunPhase(int phase);
    void SampleTime();
    void FixedSampleTime();
    void DeferredEvaluate();
    void SetPaused(bool paused);
    // Clears the DSP part of both time records; the next SampleTime also zeroes the deltas.
    void ResetTimeRecords();
    bool IsPaused() const { return m_Paused != 0; }

    int16_t GetMethodTableId(ScriptingClassPtr klass);
    const BehaviourMethodTable& GetMethodTable(int16_t id) const;
    void ClearMethodCache();
    uint8_t GetMethodCacheGeneration() const { return m_MethodCacheGeneration; }

    PlayablePorts* TakePorts(int sizeClass);
    PlayablePorts* GrowPorts(PlayablePorts* ports);
    void ReleasePorts(PlayablePorts* ports);
    void RefillPortPools();
    HandleNode* TakePlayableNode() { return TakeNode(m_FreePlayableNodes); }
    HandleNode* TakeGraphNode() { return TakeNode(m_FreeGraphNodes); }
    HandleNode* TakeOutputNode() { return TakeNode(m_FreeOutputNodes); }
    void ReleasePlayableNode(HandleNode* node) { ReleaseNode(m_FreePlayableNodes, node); }
    void ReleaseGraphNode(HandleNode* node) { ReleaseNode(m_FreeGraphNodes, node); }
    void ReleaseOutputNode(HandleNode* node) { ReleaseNode(m_FreeOutputNodes, node); }

    // A playing graph left (or may have left) the job list.
    void RequestPhaseListRebuild() { m_RebuildPhaseLists = true; m_RebuildProcessCallbacks = true; }
    // Graph state changes that move it between the manager's lists.
    void LinkPlaying(PlayableGraph& graph) { m_PlayingGraphs.push_back(graph); }
    void LinkStopped(PlayableGraph& graph) { m_StoppedGraphs.push_back(graph); }

    const PlayableTimeRecord& GetTimeRecord() const { return m_TimeRecord; }
    const PlayableTimeRecord& GetFixedTimeRecord() const { return m_FixedTimeRecord; }
    // Delta and time source of a graph in a record by its time update mode.
    static void GetGraphTime(const PlayableTimeRecord& record, int mode, double& delta, uint64_t& position);

    // Counters of the port pools (records created and in use per size class).
    int32_t GetPortsCreated(int sizeClass) const { return m_PortPools[sizeClass].created.load(); }
    int32_t GetPortsInUse(int sizeClass) const { return m_PortPools[sizeClass].inUse.load(); }
    size_t GetJobListSize(int phase) const { return m_JobLists[phase].size(); }
    size_t GetMainListSize(int phase) const { return m_MainLists[phase].size(); }

private:
    // The ten player-loop systems and the engine callbacks, for the manager's lifetime.
    void RegisterCallbacks();
    void UnregisterCallbacks();

    struct PhaseEntry
    {
        PlayableTimeRecord time;
        PlayableGraph* graph;
    };
    struct CallbackEntry
    {
        PlayableOutputProcessCallback callback;
        dynamic_array<PlayableOutput*> outputs;
    };
    struct PortPool
    {
        std::atomic<int32_t> created{0};
        std::atomic<int32_t> inUse{0};
        AtomicStack free;
    };

    HandleNode* TakeNode(AtomicStack& stack);
    void ReleaseNode(AtomicStack& stack, HandleNode* node);
    void ApplyCommand(GraphCommand& command, bool& rebuild);
    void RebuildPhaseLists();
    void RebuildProcessCallbacks();
    static void RunJob(void* userData, uint32_t index);

    PlayableTimeRecord m_TimeRecord;
    PlayableTimeRecord m_FixedTimeRecord;
    dynamic_array<PhaseEntry> m_JobLists[kDirectorPhaseCount];
    dynamic_array<PhaseEntry> m_MainLists[kDirectorPhaseCount];
    dynamic_array<CallbackEntry> m_ProcessCallbacks[kDirectorPhaseCount];
    std::map<ScriptingClassPtr, int16_t> m_MethodCache;
    dynamic_array<BehaviourMethodTable> m_MethodTables;
    IntrusiveList<PlayableGraph> m_PlayingGraphs;
    IntrusiveList<PlayableGraph> m_StoppedGraphs;
    dynamic_array<HPlayableGraph> m_DeferredNotificationRequests;
    dynamic_array<HPlayableGraph> m_DeferredEvaluationRequests;
    BehaviourMethodTable m_EmptyMethodTable;
    uint8_t m_MethodCacheGeneration = 0;
    uint8_t m_Paused = 0;
    bool m_ProcessingCommands = false;
    bool m_ResetTimeRecords = false;
    bool m_RebuildPhaseLists = false;
    bool m_RebuildProcessCallbacks = false;
    float m_PortGrowthFactor = 1.0f;
    std::atomic<int32_t> m_PortRefillNeeded{0};
    PortPool m_PortPools[kPlayablePortSizeClasses];
    AtomicStack m_Commands;
    AtomicStack m_FreePlayableNodes;
    AtomicStack m_FreeGraphNodes;
    AtomicStack m_FreeOutputNodes;
};

class IAudio;
// One step of the regular record's DSP clock, smoothed against the audio
// module's clock, for the record's unscaled delta. Without an audio module the
// DSP part is cleared and DSP-clock graphs get a delta of 0.
void StepDirectorDSPClock(PlayableTimeRecord& record, IAudio* audio);

// The single manager, created on first use and destroyed at engine cleanup.
DirectorManager& GetDirectorManager();
DirectorManager* GetDirectorManagerIfExists();
// Destroys the manager and everything it pooled now (engine cleanup does it too).
void DestroyDirectorManager();
