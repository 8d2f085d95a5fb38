#include "Runtime/Director/PlayableGraph.h"

#include <utility>

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorScriptingClasses.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

// ---------------------------------------------------------------------------
// Outputs

PlayableOutput::PlayableOutput(int32_t kind, PlayableGraph* graph)
    : m_Kind(kind), m_Graph(graph), m_Notifications(kMemDirector), m_Receivers(kMemDirector), m_ReceiverMethods(kMemDirector)
{
}

PlayableOutput::~PlayableOutput()
{
    if (m_HandleNode != nullptr)
        GetDirectorManager().ReleaseOutputNode(m_HandleNode);
    m_HandleNode = nullptr;
    m_ReferenceObject.Release();
    for (PlayableNotification& n : m_Notifications)
    {
        n.notification.Release();
        n.context.Release();
    }
    m_Notifications.clear();
    for (ScriptingGCHandle& r : m_Receivers)
        r.Release();
    m_Receivers.clear();
    m_ReceiverMethods.clear();
    RemoveFromList();
}

ScriptingClassPtr PlayableOutput::GetScriptClass() { return GetDirectorScriptingClass(kDirectorClassPlayableOutput); }

HPlayableOutput PlayableOutput::GetHandle()
{
    if (m_HandleNode == nullptr)
    {
        m_HandleNode = GetDirectorManager().TakeOutputNode();
        m_HandleNode->target = this;
    }
    return HPlayableOutput{m_HandleNode, m_HandleNode->version};
}

Playable* PlayableOutput::GetSourcePlayable() const
{
    Playable* p = m_Source.Resolve();
    return (p != nullptr && !p->HasFlag(kPlayableDestroyed)) ? p : nullptr;
}

bool PlayableOutput::SetSourcePlayable(Playable* playable)
{
    if (playable != nullptr && playable->GetKind() != kPlayableAnyOutputKind && playable->GetKind() != m_Kind)
        return false;
    const HPlayable handle = playable ? playable->GetHandle() : HPlayable();
    if (handle != m_Source)
    {
        m_Source = handle;
        m_Changed = true;
        if (m_Graph)
            m_Graph->MarkTopologyChanged();
    }
    return true;
}

void PlayableOutput::DeliverNotifications()
{
    for (size_t i = 0; i < m_Receivers.size();)
    {
        ScriptingObjectPtr receiver = m_Receivers[i].Resolve();
        if (receiver == nullptr)
        {
            m_Receivers[i].Release();
            m_Receivers.erase(m_Receivers.begin() + i);
            m_ReceiverMethods.erase(m_ReceiverMethods.begin() + i);
            continue;
        }
        if (!m_Delivering && m_ReceiverMethods[i] != nullptr)
        {
            m_Delivering = true;
            for (PlayableNotification& n : m_Notifications)
            {
                HPlayable origin = n.origin;
                ScriptingInvocation invocation(receiver, m_ReceiverMethods[i], 0);
                invocation.arguments.AddIntPtr(&origin);
                invocation.arguments.AddObject(n.notification.Resolve());
                invocation.arguments.AddObject(n.context.Resolve());
                ScriptingExceptionPtr exception = nullptr;
                invocation.Invoke(&exception);
            }
            m_Delivering = false;
        }
        ++i;
    }
    for (PlayableNotification& n : m_Notifications)
    {
        n.notification.Release();
        n.context.Release();
    }
    m_Notifications.clear();
}

// ---------------------------------------------------------------------------
// Graph

PlayableGraph::PlayableGraph(const char* name) : m_PendingDestruction(kMemDirector), m_Name(name ? name : "", kMemDirector) {}

PlayableGraph::~PlayableGraph()
{
    DestroyAll();
    if (m_HandleNode != nullptr)
        GetDirectorManager().ReleaseGraphNode(m_HandleNode);
    m_HandleNode = nullptr;
    m_CompanionObject.Release();
    RemoveFromList();
}

HPlayableGraph PlayableGraph::GetHandle()
{
    if (m_HandleNode == nullptr)
    {
        m_HandleNode = GetDirectorManager().TakeGraphNode();
        m_HandleNode->target = this;
    }
    return HPlayableGraph{m_HandleNode, m_HandleNode->version};
}

void PlayableGraph::AddPlayable(Playable* playable)
{
    if (playable == nullptr || playable->GetGraph() == this)
        return;
    playable->SetGraph(this);
    m_Playables.push_back(*playable);
    ++m_PlayableCount;
    MarkTopologyChanged();
}

void PlayableGraph::AddOutput(PlayableOutput* output)
{
    if (output == nullptr)
        return;
    output->m_Graph = this;
    m_Outputs.push_back(*output);
    MarkTopologyChanged();
}

bool PlayableGraph::Connect(Playable* source, Playable* destination, int sourceOutputPort, int destinationInputPort)
{
    if (destination == nullptr)
        return true;
    if (source != nullptr)
    {
        if (!source->SetOutput(destination, sourceOutputPort))
            return false;
        // Record the port that was actually taken (-1 writes port 0).
        if (sourceOutputPort == -1)
            sourceOutputPort = 0;
    }
    if (destination->ConnectInput(source, destinationInputPort, sourceOutputPort))
        return true;
    if (source != nullptr)
        source->DisconnectOutput(sourceOutputPort);
    return false;
}

// ----- prepare pass

struct PlayableGraph::Visitor
{
    bool jobSafe = true;
    bool metNonJobSafe = false;
    // Pass-through nodes re-entered on the current path (a cycle of them must end).
    dynamic_array<std::pair<Playable*, int>> passThroughPath{kMemTempAlloc};
};

namespace
{
int EffectiveState(int inputState, const Playable& playable)
{
    if (inputState == kPlayStatePaused)
        return playable.GetDelay() > 0.0 ? kPlayStateDelayed : kPlayStatePaused;
    if (inputState == kPlayStatePlaying)
        return playable.GetPlayState();
    return inputState;
}

// The prepare visitor; returns whether to descend.
bool VisitPrepare(PlayableTraversalContext& context, Playable& p, bool& changed)
{
    FrameInfo& info = *context.info;
    if (p.GetLastVisitedFrame() == info.frameId)
        return false;
    p.SetLastVisitedFrame(info.frameId);
    if (info.evaluationType == kEvaluateStart || info.evaluationType == kEvaluateStop || info.evaluationType == kEvaluateDestroy)
    {
        p.NotifyPlayState(context);
        return true;
    }
    if (info.parentPlayState == kPlayStatePlaying && p.GetDelay() > 0.0)
    {
        const double remaining = p.GetDelay() - context.currentDelta * info.effectiveParentSpeed;
        if (remaining > 0.0)
        {
            p.SetDelay(remaining);
            context.currentDelta = 0.0;
        }
        else
        {
            p.SetStoredPlayState(kPlayStatePlaying);
            p.SetDelay(0.0);
            context.currentDelta = -remaining / info.effectiveParentSpeed;
            info.effectivePlayState = info.parentPlayState;
        }
    }
    if (info.parentPlayState == kPlayStateDelayed || p.GetDelay() > 0.0)
    {
        p.NotifyPlayState(context);
        if (p.GetDelay() <= p.GetLeadTime())
            p.SendPrepareData(context);
    }
    else if (info.effectivePlayState == kPlayStatePlaying)
    {
        p.UpdateTime(context.currentDelta * info.effectiveSpeed);
        p.NotifyPlayState(context);
        p.PrepareFrame(context);
    }
    else
        p.NotifyPlayState(context);
    if (p.HasFlag(kPlayableTopologyChanged))
    {
        changed = true;
        p.SetFlag(kPlayableTopologyChanged, false);
    }
    return true;
}
} // namespace

bool PlayableGraph::Traverse(Visitor& visitor, FrameInfo& info, Playable& p, Playable* parent, int port, double delta, float weight)
{
    bool changed = false;
    if (parent == nullptr)
    {
        visitor.jobSafe = true;
        info.effectiveWeight = info.weight = weight;
        info.effectiveParentDelay = 0.0;
        info.effectiveParentSpeed = 1.0f;
        info.effectivePlayState = EffectiveState(info.effectivePlayState, p);
        info.effectiveSpeed = static_cast<float>(p.GetSpeed());
    }
    visitor.jobSafe = visitor.jobSafe && p.IsJobSafe();
    if (!visitor.jobSafe && info.jobPass != 0)
    {
        visitor.metNonJobSafe = true;
        return false;
    }
    PlayableTraversalContext context{&info, delta};
    bool pushed = false;
    if (!VisitPrepare(context, p, changed))
    {
        if (!p.HasFlag(kPlayablePassThrough))
            return changed;
        for (const std::pair<Playable*, int>& entry : visitor.passThroughPath)
            if (entry.first == &p && entry.second == port)
                return changed;
        visitor.passThroughPath.push_back(std::make_pair(&p, port));
        pushed = true;
    }

    const int state = info.effectivePlayState;
    const float speed = info.effectiveSpeed;
    const float w = info.effectiveWeight;
    const double delay = info.effectiveParentDelay + p.GetDelay() * speed;
    const int count = p.GetInputCount();
    int first = 0, last = count;
    if (p.HasFlag(kPlayablePassThrough))
    {
        first = (port >= 0 && port < count) ? port : 0;
        last = first < count ? first + 1 : first;
    }
    for (int i = first; i < last; ++i)
    {
        const PlayableInput input = p.GetInput(i);
        if (input.source == nullptr)
            continue;
        Playable& s = *input.source;
        info.weight = input.weight;
        info.effectiveWeight = input.weight * w;
        info.effectiveParentDelay = delay;
        info.parentPlayState = state;
        info.effectiveParentSpeed = speed;
        info.effectivePlayState = EffectiveState(state, s);
        info.effectiveSpeed = static_cast<float>(s.GetSpeed()) * speed;
        changed |= Traverse(visitor, info, s, &p, input.sourceOutputPort, context.currentDelta, input.weight);
        if (visitor.metNonJobSafe && info.jobPass != 0)
            break;
    }
    if (pushed)
        visitor.passThroughPath.pop_back();
    return changed;
}

void PlayableGraph::PrepareOutput(FrameInfo& info, PlayableOutput& output, int index)
{
    output.PrepareFrame(info);
    Playable* source = output.GetSourcePlayable();
    if (source == nullptr)
        return;
    Visitor visitor;
    FrameInfo copy = info;
    const bool changed = Traverse(visitor, copy, *source, nullptr, index, info.deltaTime, 1.0f);
    if (visitor.metNonJobSafe && info.jobPass != 0)
    {
        // Leave the job list: from the next frame on the graph runs on the main thread.
        if (HasFlag(kGraphPlaying) && HasFlag(kGraphJobSafe))
            GetDirectorManager().QueueCommand(kGraphCommandLeaveJobList, GetHandle());
        SetFlag(kGraphJobSafe, false);
    }
    if (changed)
    {
        output.SetChanged(true);
        MarkTopologyChanged();
    }
}

void PlayableGraph::PrepareFrame(int evaluationType, uint64_t timeSourcePosition, int32_t timeSourceRate, int jobPass, double delta)
{
    if (m_Evaluating)
    {
        ErrorString("A PlayableGraph is being directly or indirectly evaluated recursively.");
        return;
    }
    m_Evaluating = true;
    FrameInfo info;
    info.frameId = m_FrameCounter;
    info.deltaTime = delta;
    info.timeSourcePosition = timeSourcePosition;
    info.timeSourceRate = timeSourceRate;
    info.evaluationType = evaluationType;
    info.jobPass = jobPass;
    m_LastDelta = delta;
    if (m_Outputs.empty())
        WarningString("PlayableGraph being evaluated with no outputs. Playables will not be updated");
    int index = 0;
    for (PlayableOutput& output : m_Outputs)
    {
        info.output = &output;
        PrepareOutput(info, output, index++);
    }
    m_Evaluating = false;
}

void PlayableGraph::ProcessOutputs()
{
    dynamic_array<std::pair<PlayableOutputProcessCallback, PlayableOutput*>> byPhase[7] = {
        dynamic_array<std::pair<PlayableOutputProcessCallback, PlayableOutput*>>(kMemTempAlloc),
        dynamic_array<std::pair<PlayableOutputProcessCallback, PlayableOutput*>>(kMemTempAlloc),
        dynamic_array<std::pair<PlayableOutputProcessCallback, PlayableOutput*>>(kMemTempAlloc),
        dynamic_array<std::pair<PlayableOutputProcessCallback, PlayableOutput*>>(kMemTempAlloc),
        dynamic_array<std::pair<PlayableOutputProcessCallback, PlayableOutput*>>(kMemTempAlloc),
        dynamic_array<std::pair<PlayableOutputProcessCallback, PlayableOutput*>>(kMemTempAlloc),
        dynamic_array<std::pair<PlayableOutputProcessCallback, PlayableOutput*>>(kMemTempAlloc)};
    dynamic_array<PlayableProcessCallbackEntry> callbacks(kMemTempAlloc);
    for (PlayableOutput& output : m_Outputs)
    {
        callbacks.clear();
        output.GetProcessCallbacks(callbacks);
        for (const PlayableProcessCallbackEntry& e : callbacks)
            if (e.phase >= 0 && e.phase < 7)
                byPhase[e.phase].push_back(std::make_pair(e.callback, &output));
    }
    dynamic_array<PlayableOutput*> group(kMemTempAlloc);
    for (int phase = 0; phase < 7; ++phase)
    {
        auto& list = byPhase[phase];
        for (size_t i = 0; i < list.size(); ++i)
        {
            PlayableOutputProcessCallback callback = list[i].first;
            if (callback == nullptr)
                continue;
            group.clear();
            group.push_back(list[i].second);
            for (size_t j = i + 1; j < list.size(); ++j)
            {
                if (list[j].first == callback)
                {
                    group.push_back(list[j].second);
                    list[j].first = nullptr;
                }
            }
            callback(group.data(), group.size());
        }
    }
}

void PlayableGraph::Evaluate(uint64_t timeSourcePosition, int32_t timeSourceRate, double delta)
{
    if (m_Evaluating)
    {
        ErrorString("A PlayableGraph is being directly or indirectly evaluated recursively.");
        return;
    }
    ++m_FrameCounter;
    PrepareFrame(kEvaluateExplicit, timeSourcePosition, timeSourceRate, 0, delta);
    if (!HasCycle())
    {
        SendOutputChangeNotifications();
        ProcessOutputs();
    }
    DeliverNotifications();
    SetFlag(kGraphDeferredEvaluation, false);
    DestroyPendingPlayables();
    ++m_FrameCounter;
}

void PlayableGraph::SendOutputChangeNotifications()
{
    for (PlayableOutput& output : m_Outputs)
    {
        if (output.IsChanged())
        {
            output.OnSourcePlayableChanged();
            output.SetChanged(false);
        }
    }
    SetFlag(kGraphOutputsChanged, false);
}

void PlayableGraph::DeliverNotifications()
{
    if (!HasFlag(kGraphNotificationsPending))
        return;
    SetFlag(kGraphNotificationsPending, false);
    for (PlayableOutput& output : m_Outputs)
        output.DeliverNotifications();
}

// ----- cycles

namespace
{
typedef dynamic_array<std::pair<const Playable*, int>> CyclePath;

bool WalkForCycle(const Playable& p, int port, CyclePath& path)
{
    for (const auto& entry : path)
        if (entry.first == &p && entry.second == port)
            return true;
    path.push_back(std::make_pair(&p, port));
    const int count = p.GetInputCount();
    int first = 0, last = count;
    if (p.HasFlag(kPlayablePassThrough))
    {
        first = (port >= 0 && port < count) ? port : 0;
        last = first < count ? first + 1 : first;
    }
    bool cycle = false;
    for (int i = first; i < last && !cycle; ++i)
    {
        const PlayableInput& input = p.GetInput(i);
        if (input.source != nullptr)
            cycle = WalkForCycle(*input.source, input.sourceOutputPort, path);
    }
    path.pop_back();
    return cycle;
}
} // namespace

bool PlayableGraph::HasCycle()
{
    if (HasFlag(kGraphCycleCheckNeeded))
    {
        CyclePath path(kMemTempAlloc);
        path.reserve(static_cast<size_t>(m_PlayableCount) + 1);
        bool cycle = false;
        for (PlayableOutput& output : m_Outputs)
        {
            Playable* source = output.GetSourcePlayable();
            if (source != nullptr && WalkForCycle(*source, output.GetSourceOutputPort(), path))
            {
                cycle = true;
                break;
            }
        }
        SetFlag(kGraphHasCycle, cycle);
        SetFlag(kGraphCycleCheckNeeded, false);
        if (cycle)
            WarningString("A cycle has been detected in an unnamed PlayableGraph; cycles are not supported.");
    }
    return HasFlag(kGraphHasCycle);
}

// ----- state

bool PlayableGraph::RecomputeJobSafety()
{
    bool safe = true;
    for (Playable& p : m_Playables)
        safe = safe && p.IsJobSafe();
    const bool changed = safe != HasFlag(kGraphJobSafe);
    SetFlag(kGraphJobSafe, safe);
    return changed;
}

void PlayableGraph::OnJobSafetyChanged()
{
    if (HasFlag(kGraphPlaying))
        GetDirectorManager().QueueCommand(kGraphCommandRecomputeJobSafety, GetHandle());
    else
        RecomputeJobSafety();
}

void PlayableGraph::Play()
{
    if (HasFlag(kGraphPlaying))
        return;
    RecomputeJobSafety();
    if (m_TimeUpdateMode != kTimeUpdateManual)
        GetDirectorManager().QueueCommand(kGraphCommandPlay, GetHandle());
    SetFlag(kGraphPlaying, true);
}

void PlayableGraph::Stop()
{
    if (!HasFlag(kGraphPlaying))
        return;
    GetDirectorManager().QueueCommand(kGraphCommandStop, GetHandle());
    SetFlag(kGraphPlaying, false);
}

void PlayableGraph::SetTimeUpdateMode(int mode)
{
    if (mode < kTimeUpdateDSPClock || mode > kTimeUpdateManual)
        return;
    if (mode == kTimeUpdateManual)
        Stop();
    m_TimeUpdateMode = mode;
}

bool PlayableGraph::SetUpdatePhase(int phase)
{
    if (HasFlag(kGraphPlaying) || phase < 0 || phase > 6)
        return false;
    m_UpdatePhase = phase;
    return true;
}

// ----- destruction

void PlayableGraph::QueueDestroy(Playable& p)
{
    p.DisconnectAllInputs();
    p.DisconnectFromOutputs();
    p.SetFlag(kPlayableDestroyed, true);
    m_PendingDestruction.push_back(p.GetHandle());
    MarkTopologyChanged();
}

void PlayableGraph::DestroyPlayable(HPlayable handle)
{
    Playable* p = handle.Resolve();
    if (p == nullptr || p->GetGraph() != this || p->HasFlag(kPlayableDestroyed))
        return;
    const bool wasEmpty = m_PendingDestruction.empty();
    QueueDestroy(*p);
    if (wasEmpty)
        GetDirectorManager().QueueCommand(kGraphCommandDestroyPending, GetHandle());
}

void PlayableGraph::DestroySubgraph(HPlayable handle)
{
    Playable* root = handle.Resolve();
    if (root == nullptr || root->GetGraph() != this || root->HasFlag(kPlayableDestroyed))
        return;
    // Depth first, inputs before the node; each playable once, so a cycle ends.
    dynamic_array<Playable*> order(kMemTempAlloc);
    dynamic_array<Playable*> seen(kMemTempAlloc);
    dynamic_array<std::pair<Playable*, int>> stack(kMemTempAlloc);
    stack.push_back(std::make_pair(root, 0));
    seen.push_back(root);
    while (!stack.empty())
    {
        Playable* p = stack.back().first;
        int& next = stack.back().second;
        if (next < p->GetInputCount())
        {
            Playable* s = p->GetInput(next++).source;
            if (s == nullptr || s->HasFlag(kPlayableDestroyed) || s->GetGraph() != this)
                continue;
            bool known = false;
            for (Playable* q : seen)
                known = known || q == s;
            if (known)
                continue;
            seen.push_back(s);
            stack.push_back(std::make_pair(s, 0));
            continue;
        }
        order.push_back(p);
        stack.pop_back();
    }
    const bool wasEmpty = m_PendingDestruction.empty();
    for (Playable* p : order)
        QueueDestroy(*p);
    if (wasEmpty && !order.empty())
        GetDirectorManager().QueueCommand(kGraphCommandDestroyPending, GetHandle());
}

void PlayableGraph::DestroyPendingPlayables()
{
    for (PlayableOutput& output : m_Outputs)
    {
        Playable* source = output.GetSourcePlayableIncludingDestroyed();
        if (!output.m_Source.IsNull() && (source == nullptr || source->HasFlag(kPlayableDestroyed)))
            output.SetSourcePlayable(nullptr);
    }
    dynamic_array<HPlayable> pending(std::move(m_PendingDestruction));
    m_PendingDestruction = dynamic_array<HPlayable>(kMemDirector);
    for (const HPlayable& handle : pending)
    {
        Playable* p = handle.Resolve();
        if (p == nullptr)
            continue;
        p->Cleanup();
        p->RemoveFromList();
        --m_PlayableCount;
        delete p;
    }
}

void PlayableGraph::DestroyAll()
{
    for (Playable& p : m_Playables)
        if (!p.HasFlag(kPlayableDestroyed))
            QueueDestroy(p);
    DestroyPendingPlayables();
    while (PlayableOutput* output = m_Outputs.front())
    {
        output->Detach();
        output->RemoveFromList();
        delete output;
    }
}
