#include "Runtime/Director/Playable.h"

#include <cmath>

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorScriptingClasses.h"
#include "Runtime/Director/PlayableGraph.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

PlayablePorts::PlayablePorts() : inputs(kMemDirector), outputs(kMemDirector) {}

Playable::Playable(int32_t kind) : m_Kind(kind)
{
    m_Ports = GetDirectorManager().TakePorts(0);
    m_Ports->outputs.push_back(nullptr);
}

Playable::~Playable()
{
    RemoveFromList();
    DirectorManager& manager = GetDirectorManager();
    if (m_Ports)
        manager.ReleasePorts(m_Ports);
    m_Ports = nullptr;
    if (m_HandleNode)
        manager.ReleasePlayableNode(m_HandleNode);
    m_HandleNode = nullptr;
    if (m_Evaluator)
        m_Evaluator->Release();
    m_Evaluator = nullptr;
    m_Behaviour.Release();
}

void Playable::MarkTopologyChanged()
{
    m_Flags |= kPlayableTopologyChanged;
    if (m_Graph)
        m_Graph->MarkTopologyChanged();
}

void Playable::SetInputCount(int count)
{
    if (count < 0)
        return;
    dynamic_array<PlayableInput>& inputs = m_Ports->inputs;
    // Keep the record's size class in step with what it holds.
    while (static_cast<size_t>(count) >= inputs.capacity() && m_Ports->sizeClass < kPlayablePortSizeClasses - 1)
        m_Ports = GetDirectorManager().GrowPorts(m_Ports);
    m_Ports->inputs.resize_initialized(static_cast<size_t>(count), PlayableInput{nullptr, 0.0f, 0});
}

void Playable::SetInputWeight(int port, float weight)
{
    if (weight < 0.0f || port < 0 || port >= GetInputCount())
        return;
    m_Ports->inputs[port].weight = weight;
}

float Playable::GetInputWeight(int port) const
{
    if (port < 0 || port >= GetInputCount())
        return -1.0f;
    return m_Ports->inputs[port].weight;
}

void Playable::AddOutputPort()
{
    if (m_Ports->outputs.size() + 1 >= m_Ports->outputs.capacity() && m_Ports->sizeClass < kPlayablePortSizeClasses - 1)
        m_Ports = GetDirectorManager().GrowPorts(m_Ports);
    m_Ports->outputs.push_back(nullptr);
}

bool Playable::ConnectInput(Playable* source, int inputPort, int sourceOutputPort)
{
    if (sourceOutputPort == -1)
        sourceOutputPort = 0;
    if (inputPort >= 0)
    {
        if (inputPort >= GetInputCount())
            return false;
        PlayableInput& input = m_Ports->inputs[inputPort];
        input.source = source;
        input.sourceOutputPort = sourceOutputPort;
    }
    else if (inputPort == -1)
    {
        if (m_Ports->inputs.size() + 1 >= m_Ports->inputs.capacity())
            m_Ports = GetDirectorManager().GrowPorts(m_Ports);
        m_Ports->inputs.push_back(PlayableInput{source, 1.0f, sourceOutputPort});
    }
    else
        return false;
    MarkTopologyChanged();
    return true;
}

bool Playable::SetOutput(Playable* destination, int port)
{
    const int index = port == -1 ? 0 : port;
    if (index < 0 || index >= GetOutputCount())
    {
        ErrorString("attempting to explicitly set an output connection to a non-existing port");
        return false;
    }
    if (m_Ports->outputs[index] != nullptr)
    {
        ErrorStringMsg("Cannot connect output %d, it is already connected, the tree topology will be invalid. Disconnect it first", index);
        return false;
    }
    m_Ports->outputs[index] = destination;
    MarkTopologyChanged();
    return true;
}

void Playable::ClearInput(int port)
{
    if (port < 0 || port >= GetInputCount())
    {
        ErrorStringMsg("Attempt to disconnect invalid input (%d)", port);
        return;
    }
    m_Ports->inputs[port] = PlayableInput{nullptr, 1.0f, -1};
    MarkTopologyChanged();
}

void Playable::DisconnectOutput(int port)
{
    if (port < 0 || port >= GetOutputCount())
    {
        ErrorStringMsg("Attempt to disconnect invalid output (%d)", port);
        return;
    }
    m_Ports->outputs[port] = nullptr;
    MarkTopologyChanged();
}

void Playable::DisconnectInput(int port)
{
    if (port < 0 || port >= GetInputCount())
    {
        ErrorStringMsg("Attempt to disconnect invalid input (%d)", port);
        return;
    }
    const PlayableInput input = m_Ports->inputs[port];
    ClearInput(port);
    if (input.source != nullptr && input.sourceOutputPort >= 0)
        input.source->DisconnectOutput(input.sourceOutputPort);
}

void Playable::DisconnectFromOutputs()
{
    for (int i = 0; i < GetOutputCount(); ++i)
    {
        Playable* destination = m_Ports->outputs[i];
        if (destination == nullptr)
            continue;
        bool found = false;
        for (int j = 0; j < destination->GetInputCount(); ++j)
        {
            if (destination->GetInput(j).source == this)
            {
                destination->DisconnectInput(j);
                found = true;
                break;
            }
        }
        // A destination that does not list us as a source still must not keep the port busy.
        if (!found)
            DisconnectOutput(i);
    }
}

void Playable::DisconnectAllInputs()
{
    for (int i = 0; i < GetInputCount(); ++i)
        if (m_Ports->inputs[i].source != nullptr)
            DisconnectInput(i);
}

void Playable::Play()
{
    m_PlayState = kPlayStatePlaying;
    m_Delay = 0.0;
}

void Playable::Pause()
{
    m_PlayState = kPlayStatePaused;
    m_Delay = 0.0;
}

namespace
{
// Playables already given the time by the SetTime call running on this
// thread: a cycle in the inputs must not recurse forever.
thread_local dynamic_array<Playable*>* t_SetTimeVisited = nullptr;
}

void Playable::SetTime(double time)
{
    if ((m_Flags & kPlayableTimeSet) == 0)
        m_PreviousTime = m_Time;
    m_Time = time;
    m_Flags |= kPlayableTimeSet;
    if ((m_Flags & kPlayablePropagateSetTime) == 0)
        return;

    dynamic_array<Playable*> visited(kMemTempAlloc);
    const bool outermost = t_SetTimeVisited == nullptr;
    if (outermost)
    {
        t_SetTimeVisited = &visited;
        visited.push_back(this);
    }
    for (int i = 0; i < GetInputCount(); ++i)
    {
        Playable* source = m_Ports->inputs[i].source;
        if (source == nullptr)
            continue;
        bool seen = false;
        for (Playable* p : *t_SetTimeVisited)
            seen = seen || p == source;
        if (seen)
            continue;
        t_SetTimeVisited->push_back(source);
        source->SetTime(time);
    }
    if (outermost)
        t_SetTimeVisited = nullptr;
}

void Playable::UpdateTime(double delta)
{
    m_Flags &= ~(kPlayableLooped | kPlayableHeld);
    if ((m_Flags & kPlayableTimeSet) == 0)
    {
        m_PreviousTime = m_Time;
        if (m_WrapMode == kPlayableWrapNone)
        {
            m_Time = std::min(m_Time + delta, m_Duration);
            if (std::fabs(m_Time - m_Duration) <= 1e-30)
                m_Flags |= kPlayableDone;
        }
        else
        {
            const double t = m_Time + delta;
            if (m_WrapMode == kPlayableWrapLoop)
            {
                if (t >= m_Duration)
                {
                    m_Flags |= kPlayableLooped;
                    m_Time = std::fabs(m_Duration) <= 1e-6 ? 0.0 : std::fmod(t, m_Duration);
                }
                else
                    m_Time = t;
            }
            else if (m_WrapMode == kPlayableWrapHold)
            {
                m_Time = std::min(t, m_Duration);
                if (m_Time == m_Duration)
                    m_Flags |= kPlayableHeld;
            }
            else
                m_Time = t;
        }
    }
    if (m_Flags & kPlayableTimeSet)
        m_Flags &= ~kPlayableTimeAdvanced;
    else
        m_Flags |= kPlayableTimeAdvanced;
    m_Flags &= ~kPlayableTimeSet;
}

void Playable::SetJobSafe(bool jobSafe)
{
    const bool before = IsJobSafe();
    SetFlag(kPlayableJobSafe, jobSafe);
    if (jobSafe != before && m_Graph != nullptr)
        m_Graph->OnJobSafetyChanged();
}

HPlayable Playable::GetHandle()
{
    if (m_HandleNode == nullptr)
    {
        m_HandleNode = GetDirectorManager().TakePlayableNode();
        m_HandleNode->target = this;
    }
    return HPlayable{m_HandleNode, m_HandleNode->version};
}

int16_t Playable::GetMethodTableId()
{
    if (m_MethodTableId != 0)
        return m_MethodTableId;
    ScriptingObjectPtr behaviour = m_Behaviour.Resolve();
    if (behaviour == nullptr)
        return 0;
    m_MethodTableId = GetDirectorManager().GetMethodTableId(ScriptingObjectGetClassFast(behaviour));
    return m_MethodTableId;
}

void Playable::SetBehaviour(ScriptingObjectPtr behaviour)
{
    const bool before = IsJobSafe();
    m_Behaviour.Release();
    m_MethodTableId = 0;
    if (behaviour != nullptr)
    {
        m_Behaviour.AcquireStrong(behaviour);
        GetMethodTableId();
    }
    if (IsJobSafe() != before && m_Graph != nullptr)
        m_Graph->OnJobSafetyChanged();
}

void Playable::SetAnimatedPropertyEvaluator(AnimatedPropertyEvaluator* evaluator)
{
    if (m_Evaluator != nullptr && m_Evaluator != evaluator)
        m_Evaluator->Release();
    m_Evaluator = evaluator;
}

ScriptingClassPtr Playable::GetScriptClass()
{
    if (ScriptingObjectPtr behaviour = m_Behaviour.Resolve())
        return ScriptingObjectGetClassFast(behaviour);
    return GetDirectorScriptingClass(kDirectorClassPlayable);
}

FrameData Playable::MakeFrameData(const FrameInfo& info, double delta) const
{
    FrameData data;
    data.frameId = info.frameId;
    data.deltaTime = delta;
    data.weight = info.weight;
    data.effectiveWeight = info.effectiveWeight;
    data.effectiveParentDelay = info.effectiveParentDelay;
    data.effectiveParentSpeed = info.effectiveParentSpeed;
    data.effectiveSpeed = info.effectiveSpeed;
    int32_t flags = 0;
    if (info.evaluationType == kEvaluateExplicit)
        flags |= FrameData::kEvaluate;
    if ((m_Flags & kPlayableTimeAdvanced) == 0)
        flags |= FrameData::kTimeSetExplicitly;
    if (m_Flags & kPlayableLooped)
        flags |= FrameData::kLooped;
    if (m_Flags & kPlayableHeld)
        flags |= FrameData::kHeld;
    if (info.effectivePlayState == kPlayStateDelayed)
        flags |= FrameData::kEffectiveDelayed;
    if (info.effectivePlayState == kPlayStatePlaying)
        flags |= FrameData::kEffectivePlaying;
    data.flags = flags;
    data.output = info.output ? info.output->GetHandle() : HPlayableOutput();
    return data;
}

void Playable::Invoke(BehaviourMethod method, const FrameData* data, ScriptingObjectPtr playerData, bool withPlayerData)
{
    const int16_t id = GetMethodTableId();
    if (id < 1)
        return;
    ScriptingMethodPtr target = GetDirectorManager().GetMethodTable(id).methods[method];
    ScriptingObjectPtr behaviour = m_Behaviour.Resolve();
    if (target == nullptr || behaviour == nullptr)
        return;
    HPlayable handle = GetHandle();
    FrameData copy;
    ScriptingInvocation invocation(behaviour, target, 0);
    invocation.arguments.AddIntPtr(&handle);
    if (data != nullptr)
    {
        copy = *data;
        invocation.arguments.AddIntPtr(&copy);
    }
    if (withPlayerData)
        invocation.arguments.AddObject(playerData);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void Playable::PrepareFrame(const PlayableTraversalContext& context)
{
    const int16_t id = GetMethodTableId();
    if (id != 0 && m_Evaluator != nullptr)
        m_Evaluator->Evaluate(m_Behaviour.Resolve(), static_cast<float>(m_Time));
    if (id >= 1 && GetDirectorManager().GetMethodTable(id).methods[kBehaviourPrepareFrame] != nullptr)
    {
        FrameData data = MakeFrameData(*context.info, context.currentDelta);
        Invoke(kBehaviourPrepareFrame, &data, nullptr, false);
    }
}

void Playable::SendPrepareData(const PlayableTraversalContext& context)
{
    if (GetMethodTableId() < 1)
        return;
    FrameData data = MakeFrameData(*context.info, context.currentDelta);
    Invoke(kBehaviourPrepareData, &data, nullptr, false);
}

void Playable::ProcessFrame(const FrameInfo& info)
{
    if (GetMethodTableId() < 1)
        return;
    FrameData data = MakeFrameData(info, info.deltaTime);
    Invoke(kBehaviourProcessFrame, &data, info.playerData, true);
}

void Playable::NotifyPlayState(const PlayableTraversalContext& context)
{
    const FrameInfo& info = *context.info;
    if (info.evaluationType == kEvaluateStart || info.evaluationType == kEvaluateExplicit)
        SendGraphStart();
    const int inputState = info.effectivePlayState;
    const int effective = (info.evaluationType == kEvaluateStop || info.evaluationType == kEvaluateDestroy) ? kPlayStatePaused : inputState;
    if (inputState != m_LastPlayState || effective != m_LastEffectivePlayState)
    {
        m_LastPlayState = static_cast<int8_t>(inputState);
        m_LastEffectivePlayState = static_cast<int8_t>(effective);
        OnPlayStateChanged(effective);
        FrameData data{};
        if (GetMethodTableId() >= 1)
            data = MakeFrameData(info, context.currentDelta);
        if (effective == kPlayStatePaused)
            Invoke(kBehaviourOnBehaviourPause, &data, nullptr, false);
        else if (effective == kPlayStatePlaying)
            Invoke(kBehaviourOnBehaviourPlay, &data, nullptr, false);
        else if (effective == kPlayStateDelayed)
            Invoke(kBehaviourOnBehaviourDelay, &data, nullptr, false);
    }
    if (info.evaluationType == kEvaluateStop)
        SendGraphStop();
}

void Playable::SendGraphStart()
{
    if (m_Flags & kPlayableGraphStartSent)
        return;
    Invoke(kBehaviourOnGraphStart, nullptr, nullptr, false);
    m_Flags = (m_Flags | kPlayableGraphStartSent) & ~(kPlayableGraphStopSent | kPlayableDone);
}

void Playable::SendGraphStop()
{
    if ((m_Flags & kPlayableGraphStartSent) == 0 || (m_Flags & kPlayableGraphStopSent) != 0)
        return;
    Invoke(kBehaviourOnGraphStop, nullptr, nullptr, false);
    m_Flags = (m_Flags & ~kPlayableGraphStartSent) | kPlayableGraphStopSent;
}

void Playable::SendDestroy()
{
    SendGraphStop();
    Invoke(kBehaviourOnPlayableDestroy, nullptr, nullptr, false);
}

void Playable::Cleanup()
{
    SendDestroy();
    if (m_Evaluator != nullptr)
        m_Evaluator->Release();
    m_Evaluator = nullptr;
    m_Behaviour.Release();
    m_MethodTableId = 0;
    if (m_HandleNode != nullptr)
    {
        m_HandleNode->version += 2;
        m_HandleNode->target = nullptr;
    }
}
