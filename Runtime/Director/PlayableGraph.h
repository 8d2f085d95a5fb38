#pragma once
// A set of playables and the outputs they feed. Evaluating the graph walks,
// for each output, the tree of playables feeding it (input ports downwards),
// advancing time, counting down delays, propagating weights, speeds and play
// states and calling the behaviours; the outputs' owners then process the
// result through callbacks grouped by director phase.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Director/Playable.h"

class PlayableOutput;

// Processes a set of outputs in one director phase.
typedef void (*PlayableOutputProcessCallback)(PlayableOutput* const* outputs, size_t count);

struct PlayableProcessCallbackEntry
{
    PlayableOutputProcessCallback callback;
    int32_t phase;
};

struct PlayableNotification
{
    HPlayable origin;
    ScriptingGCHandle notification;
    ScriptingGCHandle context;
};

class PlayableOutput : public ListElement
{
public:
    PlayableOutput(int32_t kind, PlayableGraph* graph);
    virtual ~PlayableOutput();

    virtual ScriptingClassPtr GetScriptClass();
    virtual bool HasScriptClass(ScriptingClassPtr klass) { return klass == GetScriptClass(); }
    virtual void GetProcessCallbacks(dynamic_array<PlayableProcessCallbackEntry>& out) = 0;
    virtual bool SetSourcePlayable(Playable* playable);
    virtual void TargetDestroyed(Object*) {}
    virtual void SetSourceOutputPort(int port) { m_SourceOutputPort = port; }
    virtual void OnSourcePlayableChanged() = 0;
    virtual void Detach() {}
    virtual void PrepareFrame(const FrameInfo&) {}

    HPlayableOutput GetHandle();
    // The source, null when its handle is stale or it is queued for destruction.
    Playable* GetSourcePlayable() const;
    // The source even when it is queued for destruction.
    Playable* GetSourcePlayableIncludingDestroyed() const { return m_Source.Resolve(); }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    int GetSourceOutputPort() const { return m_SourceOutputPort; }
    int32_t GetKind() const { return m_Kind; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    bool IsChanged() const { return m_Changed; }
    void SetChanged(bool changed) { m_Changed = changed; }
    HandleNode* GetHandleNode() const { return m_HandleNode; }

    // Notification storage and delivery (filled by their owners).
    void DeliverNotifications();
    dynamic_array<PlayableNotification>& GetNotifications() { return m_Notifications; }

private:
    friend class PlayableGraph;
    int32_t m_Kind;
    HandleNode* m_HandleNode = nullptr;
    PlayableGraph* m_Graph;
    HPlayable m_Source;
    float m_Weight = 1.0f;
    int32_t m_SourceOutputPort = 0;
    ScriptingGCHandle m_ReferenceObject;
    bool m_Changed = false;
    bool m_Delivering = false;
    dynamic_array<PlayableNotification> m_Notifications;
    dynamic_array<ScriptingGCHandle> m_Receivers;
    dynamic_array<ScriptingMethodPtr> m_ReceiverMethods;
};

enum PlayableTimeUpdateMode : int32_t
{
    kTimeUpdateDSPClock = 0,
    kTimeUpdateGameTime = 1,
    kTimeUpdateUnscaledGameTime = 2,
    kTimeUpdateManual = 3,
};

enum PlayableGraphFlags : uint8_t
{
    kGraphPlaying = 0x1,
    kGraphDeferredEvaluation = 0x2,
    kGraphJobSafe = 0x4,
    kGraphOutputsChanged = 0x8,
    kGraphTopologyChanged = 0x10,
    kGraphCycleCheckNeeded = 0x20,
    kGraphHasCycle = 0x40,
    kGraphNotificationsPending = 0x80,
};

class PlayableGraph : public ListElement
{
public:
    explicit PlayableGraph(const char* name);
    ~PlayableGraph();

    void PrepareFrame(int evaluationType, uint64_t timeSourcePosition, int32_t timeSourceRate, int jobPass, double delta);
    void Evaluate(uint64_t timeSourcePosition, int32_t timeSourceRate, double delta);
    void AddPlayable(Playable* playable);
    bool Connect(Playable* source, Playable* destination, int sourceOutputPort, int destinationInputPort);
    void DestroyPlayable(HPlayable handle);
    void DestroySubgraph(HPlayable handle);
    void Play();
    void Stop();
    void SetTimeUpdateMode(int mode);
    // False when refused (playing, or a phase outside 0-6).
    bool SetUpdatePhase(int phase);
    bool HasCycle();
    HPlayableGraph GetHandle();

    // Adds an output (the graph owns it from now on).
    void AddOutput(PlayableOutput* output);
    // Destroys every playable and output; used when the graph is destroyed.
    void DestroyAll();
    void DestroyPendingPlayables();
    void SendOutputChangeNotifications();
    void DeliverNotifications();
    // Recomputes the job-safe flag from the playables; true when it changed.
    bool RecomputeJobSafety();
    void MarkTopologyChanged() { m_Flags |= kGraphOutputsChanged | kGraphTopologyChanged | kGraphCycleCheckNeeded; }
    // A playable's job safety may have changed.
    void OnJobSafetyChanged();

    int GetTimeUpdateMode() const { return m_TimeUpdateMode; }
    int GetUpdatePhase() const { return m_UpdatePhase; }
    uint64_t GetFrameCounter() const { return m_FrameCounter; }
    void IncrementFrameCounter() { ++m_FrameCounter; }
    int GetPlayableCount() const { return m_PlayableCount; }
    double GetLastDelta() const { return m_LastDelta; }
    uint8_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint8_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint8_t flag, bool on) { m_Flags = on ? uint8_t(m_Flags | flag) : uint8_t(m_Flags & ~flag); }
    const core::string& GetName() const { return m_Name; }
    IntrusiveList<Playable>& GetPlayables() { return m_Playables; }
    IntrusiveList<PlayableOutput>& GetOutputs() { return m_Outputs; }
    HandleNode* GetHandleNode() const { return m_HandleNode; }
    ScriptingGCHandle& GetCompanionObject() { return m_CompanionObject; }
    size_t GetPendingDestructionCount() const { return m_PendingDestruction.size(); }

private:
    struct Visitor;
    void PrepareOutput(FrameInfo& info, PlayableOutput& output, int index);
    bool Traverse(Visitor& visitor, FrameInfo& info, Playable& playable, Playable* parent, int port, double delta, float weight);
    void QueueDestroy(Playable& playable);
    void ProcessOutputs();

    HandleNode* m_HandleNode = nullptr;
    int32_t m_TimeUpdateMode = kTimeUpdateDSPClock;
    uint64_t m_FrameCounter = 0xdeadbeef;
    int32_t m_UpdatePhase = 2;
    int32_t m_PlayableCount = 0;
    double m_LastDelta = 0.0;
    IntrusiveList<Playable> m_Playables;
    dynamic_array<HPlayable> m_PendingDestruction;
    IntrusiveList<PlayableOutput> m_Outputs;
    uint8_t m_Flags = 0x14;
    ScriptingGCHandle m_CompanionObject;
    bool m_Evaluating = false;
    core::string m_Name;
};
