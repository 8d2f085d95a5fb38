#pragma once
// One node of a playable graph: numbered input ports (each fed by an output
// port of another playable, with a blend weight), numbered output ports, a
// local clock with a wrap mode, a play state with an optional start delay, and
// an optional script-side behaviour whose callbacks the node invokes while the
// graph is evaluated. Owners (the animation module, tests) derive from it.
#include <cfloat>
#include <cstdint>

#include "Runtime/Director/HandleNode.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;

enum PlayableWrapMode : int32_t
{
    kPlayableWrapHold = 0,
    kPlayableWrapLoop = 1,
    kPlayableWrapNone = 2,
};

enum PlayState : int32_t
{
    kPlayStatePaused = 0,
    kPlayStatePlaying = 1,
    kPlayStateDelayed = 2,
};

enum PlayableFlags : uint32_t
{
    kPlayableJobSafe = 0x1,
    kPlayableDestroyed = 0x2,
    kPlayableTimeSet = 0x4,
    kPlayablePropagateSetTime = 0x8,
    kPlayableGraphStartSent = 0x10,
    kPlayableGraphStopSent = 0x20,
    kPlayableDone = 0x40,
    kPlayableTimeAdvanced = 0x80,
    kPlayableTopologyChanged = 0x100,
    kPlayableLooped = 0x200,
    kPlayableHeld = 0x400,
    kPlayablePassThrough = 0x800,
};

// Output kind that fits every output.
const int32_t kPlayableAnyOutputKind = 3;

enum PlayableEvaluationType : int32_t
{
    kEvaluatePlayback = 0,
    kEvaluateStart = 1,
    kEvaluateStop = 2,
    kEvaluateExplicit = 3,
    kEvaluateDestroy = 4,
};

struct PlayableInput
{
    Playable* source = nullptr;
    float weight = 0.0f;
    int32_t sourceOutputPort = -1;
};

// Inputs and outputs of one playable, taken from the manager's size-classed
// pools: capacity 4 << sizeClass for both arrays while the class is below 4.
struct PlayablePorts
{
    AtomicNode link; // free-list link while pooled
    dynamic_array<PlayableInput> inputs;
    dynamic_array<Playable*> outputs;
    int32_t sizeClass = 0;
    PlayablePorts();
};

// Handed down a prepare traversal, one per output.
struct FrameInfo
{
    uint64_t frameId = 0;
    double deltaTime = 0.0;
    uint64_t timeSourcePosition = 0;
    int32_t timeSourceRate = 0;
    ScriptingObjectPtr playerData = nullptr;
    float effectiveWeight = 1.0f;
    float weight = 1.0f;
    double effectiveParentDelay = 0.0;
    float effectiveParentSpeed = 1.0f;
    int32_t parentPlayState = kPlayStatePlaying;
    float effectiveSpeed = 1.0f;
    int32_t effectivePlayState = kPlayStatePlaying;
    int32_t evaluationType = kEvaluatePlayback;
    int32_t jobPass = 0;
    PlayableOutput* output = nullptr;
};

// What a traversal hands a node: the frame info as seen at that node and the
// delta still to apply (0 while a delay swallows the frame).
struct PlayableTraversalContext
{
    FrameInfo* info;
    double currentDelta;
};

// The script-side frame record passed to behaviour callbacks.
struct FrameData
{
    enum Flags : int32_t
    {
        kEvaluate = 0x1,
        kTimeSetExplicitly = 0x2,
        kLooped = 0x4,
        kHeld = 0x8,
        kEffectiveDelayed = 0x10,
        kEffectivePlaying = 0x20,
    };
    uint64_t frameId;
    double deltaTime;
    float weight;
    float effectiveWeight;
    double effectiveParentDelay;
    float effectiveParentSpeed;
    float effectiveSpeed;
    int32_t flags;
    HPlayableOutput output;
};

// The animation module's writer of animated behaviour fields.
class AnimatedPropertyEvaluator
{
public:
    virtual ~AnimatedPropertyEvaluator() {}
    virtual void Evaluate(ScriptingObjectPtr behaviour, float time) = 0;
    // Gives the evaluator back to the module that made it.
    virtual void Release() = 0;
};

// Indices of the behaviour methods in a method table.
enum BehaviourMethod
{
    kBehaviourPrepareData,
    kBehaviourPrepareFrame,
    kBehaviourProcessFrame,
    kBehaviourOnPlayableDestroy,
    kBehaviourOnPlayableCreate,
    kBehaviourOnBehaviourDelay,
    kBehaviourOnBehaviourPlay,
    kBehaviourOnBehaviourPause,
    kBehaviourOnGraphStart,
    kBehaviourOnGraphStop,
    kBehaviourMethodCount
};

class Playable : public ListElement
{
public:
    explicit Playable(int32_t kind);
    virtual ~Playable();

    virtual void SetInputCount(int count);
    virtual void SetInputWeight(int port, float weight);
    virtual void PrepareFrame(const PlayableTraversalContext& context);
    virtual void SetTime(double time);
    virtual Object* GetPlayedObject() { return nullptr; }
    virtual void ProcessFrame(const FrameInfo& info);
    virtual ScriptingClassPtr GetScriptClass();
    virtual bool HasScriptClass(ScriptingClassPtr klass) { return klass == GetScriptClass(); }
    virtual void OnPauseChanged(bool) {}
    virtual void OnPlayStateChanged(int) {}
    virtual void Cleanup();
    virtual void UpdateTime(double delta);
    virtual bool ConnectInput(Playable* source, int inputPort, int sourceOutputPort);
    virtual void DisconnectOutput(int port);

    bool SetOutput(Playable* destination, int port);
    void ClearInput(int port);
    void DisconnectInput(int port);
    void DisconnectAllInputs();
    void DisconnectFromOutputs();
    float GetInputWeight(int port) const;
    void Play();
    void Pause();
    int GetPlayState() const { return m_Delay > 0.0 ? kPlayStateDelayed : m_PlayState; }
    void SetJobSafe(bool jobSafe);
    // Job-safe: the owner says so and no behaviour needs the main thread.
    bool IsJobSafe() const { return (m_Flags & kPlayableJobSafe) != 0 && m_MethodTableId == 0 && !m_Behaviour.HasTarget(); }
    HPlayable GetHandle();
    int16_t GetMethodTableId();

    // Attaches the script-side behaviour (a strong handle) and looks its method
    // table up at once, so the playable is never taken for job-safe before its
    // first callback. Null detaches.
    void SetBehaviour(ScriptingObjectPtr behaviour);
    ScriptingObjectPtr GetBehaviour() const { return m_Behaviour.Resolve(); }
    // Takes the evaluator; it is released on clean-up or when replaced.
    void SetAnimatedPropertyEvaluator(AnimatedPropertyEvaluator* evaluator);

    // Callbacks of the traversal.
    void SendPrepareData(const PlayableTraversalContext& context);
    void NotifyPlayState(const PlayableTraversalContext& context);
    void SendGraphStart();
    void SendGraphStop();
    void SendDestroy();
    FrameData MakeFrameData(const FrameInfo& info, double delta) const;

    // Plain state.
    int32_t GetKind() const { return m_Kind; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    void SetGraph(PlayableGraph* graph) { m_Graph = graph; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    int GetInputCount() const { return static_cast<int>(m_Ports->inputs.size()); }
    int GetOutputCount() const { return static_cast<int>(m_Ports->outputs.size()); }
    const PlayableInput& GetInput(int port) const { return m_Ports->inputs[port]; }
    Playable* GetOutput(int port) const { return m_Ports->outputs[port]; }
    // Appends an empty output port.
    void AddOutputPort();
    const PlayablePorts& GetPorts() const { return *m_Ports; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    uint64_t GetLastVisitedFrame() const { return m_LastVisitedFrame; }
    void SetLastVisitedFrame(uint64_t frame) { m_LastVisitedFrame = frame; }
    double GetDelay() const { return m_Delay; }
    void SetDelay(double delay) { m_Delay = delay; }
    // Delays the start: play state playing with a delay.
    void PlayDelayed(double delay) { m_PlayState = kPlayStatePlaying; m_Delay = delay; }
    double GetTime() const { return m_Time; }
    double GetPreviousTime() const { return m_PreviousTime; }
    double GetDuration() const { return m_Duration; }
    void SetDuration(double duration) { m_Duration = duration; }
    double GetSpeed() const { return m_Speed; }
    void SetSpeed(double speed) { m_Speed = speed; }
    float GetLeadTime() const { return m_LeadTime; }
    void SetLeadTime(float leadTime) { m_LeadTime = leadTime; }
    int32_t GetStoredPlayState() const { return m_PlayState; }
    void SetStoredPlayState(int32_t state) { m_PlayState = state; }
    HandleNode* GetHandleNode() const { return m_HandleNode; }

private:
    void MarkTopologyChanged();
    void Invoke(BehaviourMethod method, const FrameData* data, ScriptingObjectPtr playerData, bool withData);
    void SetTimeRecursive(double time, int depth);

    int32_t m_Kind;
    PlayableGraph* m_Graph = nullptr;
    HandleNode* m_HandleNode = nullptr;
    PlayablePorts* m_Ports = nullptr;
    uint32_t m_Flags = 0x101;
    int32_t m_WrapMode = kPlayableWrapNone;
    AnimatedPropertyEvaluator* m_Evaluator = nullptr;
    uint64_t m_LastVisitedFrame = ~uint64_t(0);
    double m_Delay = 0.0;
    double m_Time = 0.0;
    double m_PreviousTime = 0.0;
    double m_Duration = DBL_MAX;
    double m_Speed = 1.0;
    float m_LeadTime = 0.0f;
    int32_t m_PlayState = kPlayStatePlaying;
    int8_t m_LastPlayState = -1;
    int8_t m_LastEffectivePlayState = -1;
    ScriptingGCHandle m_Behaviour;
    int16_t m_MethodTableId = 0;
};
