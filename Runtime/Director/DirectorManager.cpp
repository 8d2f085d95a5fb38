#include "Runtime/Director/DirectorManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/Director/DirectorScriptingClasses.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/IAudio.h"
#include "Runtime/Misc/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Made on first use, destroyed at engine cleanup.
RuntimeStatic<DirectorManager, false> s_Manager(kMemDirector, "Director", "DirectorManager");

const char* const kBehaviourMethodNames[kBehaviourMethodCount] = {
    "PrepareData", "PrepareFrame", "ProcessFrame", "OnPlayableDestroy", "OnPlayableCreate",
    "OnBehaviourDelay", "OnBehaviourPlay", "OnBehaviourPause", "OnGraphStart", "OnGraphStop"};

void SystemSampleTime() { GetDirectorManager().SampleTime(); }
void SystemFixedSampleTime() { GetDirectorManager().FixedSampleTime(); }
void SystemFixedUpdate() { GetDirectorManager().RunPhase(0); }
void SystemFixedUpdatePostPhysics() { GetDirectorManager().RunPhase(1); }
void SystemUpdate() { GetDirectorManager().RunPhase(2); }
void SystemAnimationBegin() { GetDirectorManager().RunPhase(3); }
void SystemAnimationEnd() { GetDirectorManager().RunPhase(4); }
void SystemDeferredEvaluate() { GetDirectorManager().DeferredEvaluate(); }
void SystemLateUpdate()
{
    DirectorManager& manager = GetDirectorManager();
    manager.RunPhase(5);
    manager.ProcessCommands();
}
void SystemRenderImage()
{
    if (!GetFrameRenders() || !IsGfxDevice() || !GetGfxDevice().IsValidState())
        return;
    GetDirectorManager().RunPhase(6);
}

void OnCleanupOrScriptsUnload()
{
    if (DirectorManager* manager = GetDirectorManagerIfExists())
    {
        manager->ProcessCommands();
        manager->ClearMethodCache();
    }
}

void OnResetTime();

struct SystemSlot
{
    PlayerLoopSlot slot;
    PlayerLoopCallback callback;
};
const SystemSlot kSystems[] = {
    {kPlayerLoop_EarlyUpdate_DirectorSampleTime, &SystemSampleTime},
    {kPlayerLoop_FixedUpdate_DirectorFixedSampleTime, &SystemFixedSampleTime},
    {kPlayerLoop_FixedUpdate_DirectorFixedUpdate, &SystemFixedUpdate},
    {kPlayerLoop_FixedUpdate_DirectorFixedUpdatePostPhysics, &SystemFixedUpdatePostPhysics},
    {kPlayerLoop_Update_DirectorUpdate, &SystemUpdate},
    {kPlayerLoop_PreLateUpdate_DirectorUpdateAnimationBegin, &SystemAnimationBegin},
    {kPlayerLoop_PreLateUpdate_DirectorUpdateAnimationEnd, &SystemAnimationEnd},
    {kPlayerLoop_PreLateUpdate_DirectorDeferredEvaluate, &SystemDeferredEvaluate},
    {kPlayerLoop_PostLateUpdate_DirectorLateUpdate, &SystemLateUpdate},
    {kPlayerLoop_PostLateUpdate_DirectorRenderImage, &SystemRenderImage},
};
} // namespace

ScriptingClassPtr GetDirectorScriptingClass(DirectorScriptingClass which)
{
    const CoreScriptingClasses* core = GetCoreScriptingClasses();
    if (core == nullptr)
        return nullptr;
    switch (which)
    {
        case kDirectorClassPlayable: return core->playable;
        case kDirectorClassPlayableOutput: return core->playableOutput;
        case kDirectorClassPlayableBehaviour: return core->playableBehaviour;
        case kDirectorClassScriptableObject: return core->scriptableObject;
    }
    return nullptr;
}

void PlayableTimeRecord::ClearDSP()
{
    dspDelta = 0.0f;
    dspSamplePosition = 0;
    dspPositionFraction = 0.0;
    drift = 0.0;
    gameTimeSamplePosition = 0;
    gameTimePositionFraction = 0.0;
    sampleRate = 0;
    dspBufferLength = 0;
    lastDSPClock = 0;
}

namespace
{
void OnResetTime()
{
    if (DirectorManager* manager = GetDirectorManagerIfExists())
        manager->ResetTimeRecords();
}
} // namespace

DirectorManager& GetDirectorManager() { return *s_Manager.EnsureInitialized(); }

DirectorManager* GetDirectorManagerIfExists() { return s_Manager.GetPointer(); }

void DestroyDirectorManager() { s_Manager.Destroy(); }

DirectorManager::DirectorManager()
    : m_MethodCache(), m_MethodTables(kMemDirector), m_DeferredNotificationRequests(kMemDirector), m_DeferredEvaluationRequests(kMemDirector)
{
    for (int i = 0; i < kDirectorPhaseCount; ++i)
    {
        m_JobLists[i] = dynamic_array<PhaseEntry>(kMemDirector);
        m_MainLists[i] = dynamic_array<PhaseEntry>(kMemDirector);
        m_ProcessCallbacks[i] = dynamic_array<CallbackEntry>(kMemDirector);
    }
    for (int i = 0; i < 128; ++i)
    {
        HandleNode* node = QUELT_NEW(HandleNode, kMemDirector)();
        node->version = 2;
        m_FreePlayableNodes.Push(&node->link);
    }
    m_DeferredNotificationRequests.reserve(10);
    m_DeferredEvaluationRequests.reserve(10);
    RegisterCallbacks();
}

namespace
{
void FreeNodes(AtomicStack& stack)
{
    while (AtomicNode* n = stack.Pop())
    {
        HandleNode* node = reinterpret_cast<HandleNode*>(n);
        QUELT_DELETE(node, kMemDirector);
    }
}
} // namespace

DirectorManager::~DirectorManager()
{
    UnregisterCallbacks();
    // Pending commands are dropped; graphs are destroyed with their playables,
    // which hands their nodes and ports back before the pools are freed.
    while (AtomicNode* n = m_Commands.Pop())
    {
        GraphCommand* command = reinterpret_cast<GraphCommand*>(n);
        QUELT_DELETE(command, kMemTempJobAlloc);
    }
    while (PlayableGraph* g = m_PlayingGraphs.front())
        QUELT_DELETE(g, kMemDirector);
    while (PlayableGraph* g = m_StoppedGraphs.front())
        QUELT_DELETE(g, kMemDirector);
    FreeNodes(m_FreePlayableNodes);
    FreeNodes(m_FreeGraphNodes);
    FreeNodes(m_FreeOutputNodes);
    for (PortPool& pool : m_PortPools)
    {
        while (AtomicNode* n = pool.free.Pop())
        {
            PlayablePorts* ports = reinterpret_cast<PlayablePorts*>(n);
            QUELT_DELETE(ports, kMemDirector);
        }
    }
}

void DirectorManager::RegisterCallbacks()
{
    PlayerLoopSlotTable& table = GetPlayerLoopSlotTable();
    for (const SystemSlot& s : kSystems)
        table.callbacks[s.slot] = s.callback;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    CallbackArray<>* lists[] = {&callbacks.beforeCleanup, &callbacks.afterObjectsCleanup, &callbacks.beforeScriptDomainTeardown};
    for (CallbackArray<>* list : lists)
        if (!list->IsRegistered(&OnCleanupOrScriptsUnload))
            list->Register(&OnCleanupOrScriptsUnload);
    if (!callbacks.resetTime.IsRegistered(&OnResetTime))
        callbacks.resetTime.Register(&OnResetTime);
}

void DirectorManager::UnregisterCallbacks()
{
    PlayerLoopSlotTable& table = GetPlayerLoopSlotTable();
    for (const SystemSlot& s : kSystems)
        if (table.callbacks[s.slot] == s.callback)
            table.callbacks[s.slot] = nullptr;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeCleanup.Unregister(&OnCleanupOrScriptsUnload);
    callbacks.afterObjectsCleanup.Unregister(&OnCleanupOrScriptsUnload);
    callbacks.beforeScriptDomainTeardown.Unregister(&OnCleanupOrScriptsUnload);
    callbacks.resetTime.Unregister(&OnResetTime);
}

void DirectorManager::ResetTimeRecords()
{
    m_TimeRecord.ClearDSP();
    m_FixedTimeRecord.ClearDSP();
    m_ResetTimeRecords = true;
}

// ---------------------------------------------------------------------------
// Graphs and commands

PlayableGraph* DirectorManager::CreateGraph(const char* name)
{
    PlayableGraph* graph = QUELT_NEW(PlayableGraph, kMemDirector)(name);
    m_StoppedGraphs.push_back(*graph);
    return graph;
}

void DirectorManager::DestroyGraph(HPlayableGraph handle)
{
    PlayableGraph* graph = handle.Resolve();
    if (graph == nullptr)
        return;
    graph->GetCompanionObject().Release();
    HandleNode* node = handle.node;
    node->version += 2;
    node->target = graph;
    QueueCommand(kGraphCommandDestroy, HPlayableGraph{node, node->version});
}

void DirectorManager::QueueCommand(int kind, HPlayableGraph handle)
{
    GraphCommand* command = QUELT_NEW(GraphCommand, kMemTempJobAlloc)();
    command->graph = handle;
    command->kind = kind;
    m_Commands.Push(&command->link);
}

void DirectorManager::ApplyCommand(GraphCommand& command, bool& rebuild)
{
    PlayableGraph* graph = command.graph.Resolve();
    if (graph == nullptr)
        return;
    graph->IncrementFrameCounter();
    double delta = 0.0;
    uint64_t position = 0;
    GetGraphTime(m_TimeRecord, graph->GetTimeUpdateMode(), delta, position);
    const int32_t rate = static_cast<int32_t>(m_TimeRecord.sampleRate);
    switch (command.kind)
    {
        case kGraphCommandPlay:
            graph->RemoveFromList();
            graph->PrepareFrame(kEvaluateStart, position, rate, 0, 0.0);
            graph->IncrementFrameCounter();
            // A manual graph never enters the playing list.
            if (graph->GetTimeUpdateMode() == kTimeUpdateManual)
                m_StoppedGraphs.push_back(*graph);
            else
                m_PlayingGraphs.push_back(*graph);
            rebuild = true;
            break;
        case kGraphCommandStop:
            graph->RemoveFromList();
            graph->PrepareFrame(kEvaluateStop, position, rate, 0, 0.0);
            graph->DeliverNotifications();
            m_StoppedGraphs.push_back(*graph);
            rebuild = true;
            break;
        case kGraphCommandDestroy:
        {
            graph->RemoveFromList();
            graph->PrepareFrame(kEvaluateDestroy, position, rate, 0, 0.0);
            graph->DeliverNotifications();
            HandleNode* node = graph->GetHandleNode();
            QUELT_DELETE(graph, kMemDirector);
            (void)node;
            rebuild = true;
            break;
        }
        case kGraphCommandRecomputeJobSafety:
            if (graph->RecomputeJobSafety())
                rebuild = true;
            break;
        case kGraphCommandLeaveJobList:
            graph->SetFlag(kGraphJobSafe, false);
            rebuild = true;
            break;
        case kGraphCommandDestroyPending:
            graph->DestroyPendingPlayables();
            break;
        default:
            break;
    }
}

void DirectorManager::ProcessCommands()
{
    if (m_ProcessingCommands)
        return;
    m_ProcessingCommands = true;
    bool rebuild = false;
    dynamic_array<GraphCommand*> batch(kMemTempAlloc);
    for (int pass = 0; pass < 10; ++pass)
    {
        AtomicNode* chain = m_Commands.PopAll();
        if (chain == nullptr)
            break;
        batch.clear();
        for (AtomicNode* n = chain; n != nullptr; n = n->Next())
            batch.push_back(reinterpret_cast<GraphCommand*>(n));
        // The stack gives the newest first; apply the oldest first.
        for (size_t i = batch.size(); i-- > 0;)
        {
            ApplyCommand(*batch[i], rebuild);
            QUELT_DELETE(batch[i], kMemTempJobAlloc);
        }
    }
    if (rebuild)
        RequestPhaseListRebuild();
    m_ProcessingCommands = false;
}

// ---------------------------------------------------------------------------
// Phases

void DirectorManager::GetGraphTime(const PlayableTimeRecord& record, int mode, double& delta, uint64_t& position)
{
    switch (mode)
    {
        case kTimeUpdateDSPClock: delta = record.dspDelta; position = record.dspSamplePosition; break;
        case kTimeUpdateGameTime: delta = record.scaledDelta; position = record.gameTimeSamplePosition; break;
        case kTimeUpdateUnscaledGameTime: delta = record.unscaledDelta; position = record.gameTimeSamplePosition; break;
        default: delta = 0.0; position = record.gameTimeSamplePosition; break;
    }
}

void DirectorManager::RebuildPhaseLists()
{
    for (int i = 0; i < kDirectorPhaseCount; ++i)
    {
        m_JobLists[i].clear();
        m_MainLists[i].clear();
    }
    for (PlayableGraph& graph : m_PlayingGraphs)
    {
        const int phase = graph.GetUpdatePhase();
        if (phase < 0 || phase >= kDirectorPhaseCount)
            continue;
        PhaseEntry entry{PlayableTimeRecord(), &graph};
        (graph.HasFlag(kGraphJobSafe) ? m_JobLists[phase] : m_MainLists[phase]).push_back(entry);
    }
    m_RebuildPhaseLists = false;
}

void DirectorManager::RebuildProcessCallbacks()
{
    for (int i = 0; i < kDirectorPhaseCount; ++i)
        m_ProcessCallbacks[i].clear();
    dynamic_array<PlayableProcessCallbackEntry> pairs(kMemTempAlloc);
    for (PlayableGraph& graph : m_PlayingGraphs)
    {
        if (graph.HasCycle())
            continue;
        for (PlayableOutput& output : graph.GetOutputs())
        {
            pairs.clear();
            output.GetProcessCallbacks(pairs);
            for (const PlayableProcessCallbackEntry& pair : pairs)
            {
                if (pair.phase < 0 || pair.phase >= kDirectorPhaseCount)
                    continue;
                dynamic_array<CallbackEntry>& list = m_ProcessCallbacks[pair.phase];
                CallbackEntry* entry = nullptr;
                for (CallbackEntry& e : list)
                    if (e.callback == pair.callback)
                        entry = &e;
                if (entry == nullptr)
                {
                    entry = &list.emplace_back();
                    entry->callback = pair.callback;
                    entry->outputs = dynamic_array<PlayableOutput*>(kMemDirector);
                }
                entry->outputs.push_back(&output);
            }
        }
    }
    m_RebuildProcessCallbacks = false;
}

void DirectorManager::RunJob(void* userData, uint32_t index)
{
    PhaseEntry& entry = static_cast<PhaseEntry*>(userData)[index];
    double delta = 0.0;
    uint64_t position = 0;
    GetGraphTime(entry.time, entry.graph->GetTimeUpdateMode(), delta, position);
    entry.graph->PrepareFrame(kEvaluatePlayback, position, static_cast<int32_t>(entry.time.sampleRate), 1, delta);
}

void DirectorManager::RunPhase(int phase)
{
    if (phase < 0 || phase >= kDirectorPhaseCount)
        return;
    ProcessCommands();
    if (m_RebuildPhaseLists)
        RebuildPhaseLists();
    const PlayableTimeRecord& record = phase <= 1 ? m_FixedTimeRecord : m_TimeRecord;

    dynamic_array<PhaseEntry>& jobs = m_JobLists[phase];
    if (!jobs.empty())
    {
        for (PhaseEntry& entry : jobs)
            entry.time = record;
        if (JobQueueExists())
        {
            JobFence fence;
            ScheduleJobForEach(fence, &RunJob, jobs.data(), static_cast<uint32_t>(jobs.size()), nullptr);
            fence.Complete();
        }
        else
        {
            for (uint32_t i = 0; i < jobs.size(); ++i)
                RunJob(jobs.data(), i);
        }
    }
    for (PhaseEntry& entry : m_MainLists[phase])
    {
        double delta = 0.0;
        uint64_t position = 0;
        GetGraphTime(record, entry.graph->GetTimeUpdateMode(), delta, position);
        entry.graph->PrepareFrame(kEvaluatePlayback, position, static_cast<int32_t>(record.sampleRate), 0, delta);
    }
    dynamic_array<PhaseEntry>* lists[] = {&jobs, &m_MainLists[phase]};
    for (dynamic_array<PhaseEntry>* list : lists)
    {
        for (PhaseEntry& entry : *list)
        {
            PlayableGraph& graph = *entry.graph;
            if (graph.HasFlag(kGraphOutputsChanged))
                m_RebuildProcessCallbacks = true;
            if (!graph.HasCycle())
                graph.SendOutputChangeNotifications();
        }
    }
    if (m_RebuildProcessCallbacks)
        RebuildProcessCallbacks();
    for (CallbackEntry& entry : m_ProcessCallbacks[phase])
        if (entry.callback != nullptr)
            entry.callback(entry.outputs.data(), entry.outputs.size());
}

// ---------------------------------------------------------------------------
// Time

void StepDirectorDSPClock(PlayableTimeRecord& r, IAudio* audio)
{
    if (audio == nullptr)
    {
        r.ClearDSP();
        return;
    }
    const double u = r.unscaledDelta;
    if (r.sampleRate == 0)
        r.sampleRate = audio->GetOutputSampleRate();
    if (r.dspBufferLength == 0)
        r.dspBufferLength = audio->GetDSPBufferLength();
    const uint64_t clock = audio->GetDSPClock();
    if (r.lastDSPClock == 0)
        r.lastDSPClock = clock;

    double samples = static_cast<double>(r.sampleRate) * u;
    // Integer and fractional parts; the fraction carries once it reaches a whole sample.
    auto advance = [](uint64_t& position, double& fraction, double amount) {
        double whole = 0.0;
        const double part = std::modf(amount, &whole);
        position += static_cast<uint64_t>(whole);
        fraction += part;
        if (fraction >= 1.0)
        {
            position += 1;
            fraction -= std::floor(fraction);
        }
    };
    if (samples > 0.0)
        advance(r.gameTimeSamplePosition, r.gameTimePositionFraction, samples);

    const double gap = std::fabs(static_cast<double>(r.gameTimeSamplePosition) - static_cast<double>(clock));
    if (gap > 2.0 * r.dspBufferLength)
    {
        r.gameTimeSamplePosition = clock;
        r.gameTimePositionFraction = 0.0;
    }
    if (r.dspSamplePosition == 0)
    {
        r.dspPositionFraction = 0.0;
        r.drift = 0.0;
        r.dspSamplePosition = clock;
        samples = 0.0;
    }
    if (clock != r.lastDSPClock)
        r.drift = r.drift * 0.5 + static_cast<double>(static_cast<int32_t>(clock - r.dspSamplePosition)) * 0.5;
    const double correction = std::fabs(r.drift) > static_cast<double>(r.dspBufferLength / 2) ? r.drift * u * 0.5 : 0.0;
    const double step = std::max(samples + correction, 0.0);
    advance(r.dspSamplePosition, r.dspPositionFraction, step);
    r.dspDelta = r.sampleRate != 0 ? static_cast<float>(step / r.sampleRate) : 0.0f;
    r.lastDSPClock = clock;
}

void DirectorManager::SampleTime()
{
    RefillPortPools();
    TimeManager* time = GetTimeManagerIfExists();
    m_TimeRecord.scaledDelta = time ? time->GetDeltaTime() : 0.0f;
    m_TimeRecord.unscaledDelta = time ? time->GetActiveTime().unscaledDeltaTime : 0.0f;
    StepDirectorDSPClock(m_TimeRecord, GetIAudio());
    if (m_ResetTimeRecords)
    {
        m_TimeRecord.scaledDelta = 0.0f;
        m_TimeRecord.unscaledDelta = 0.0f;
        m_ResetTimeRecords = false;
    }
    if (m_RebuildPhaseLists)
        RebuildPhaseLists();
    for (int phase = 2; phase < kDirectorPhaseCount; ++phase)
    {
        for (PhaseEntry& e : m_JobLists[phase])
            e.graph->IncrementFrameCounter();
        for (PhaseEntry& e : m_MainLists[phase])
            e.graph->IncrementFrameCounter();
    }
}

void DirectorManager::FixedSampleTime()
{
    TimeManager* time = GetTimeManagerIfExists();
    m_FixedTimeRecord.scaledDelta = time ? time->GetFixedDeltaTime() : 0.0f;
    m_FixedTimeRecord.unscaledDelta = time ? time->GetActiveTime().unscaledDeltaTime : 0.0f;
    // A graph destroyed since the last rebuild must not be touched through the lists.
    if (m_RebuildPhaseLists)
        RebuildPhaseLists();
    for (int phase = 0; phase < 2; ++phase)
    {
        for (PhaseEntry& e : m_JobLists[phase])
            e.graph->IncrementFrameCounter();
        for (PhaseEntry& e : m_MainLists[phase])
            e.graph->IncrementFrameCounter();
    }
}

void DirectorManager::DeferredEvaluate()
{
    for (const HPlayableGraph& handle : m_DeferredEvaluationRequests)
    {
        PlayableGraph* graph = handle.Resolve();
        if (graph == nullptr || !graph->HasFlag(kGraphDeferredEvaluation))
            continue;
        double delta = 0.0;
        uint64_t position = 0;
        GetGraphTime(m_TimeRecord, graph->GetTimeUpdateMode(), delta, position);
        graph->Evaluate(position, static_cast<int32_t>(m_TimeRecord.sampleRate), 0.0);
    }
    m_DeferredEvaluationRequests.clear();
    ProcessCommands();
    for (const HPlayableGraph& handle : m_DeferredNotificationRequests)
        if (PlayableGraph* graph = handle.Resolve())
            graph->DeliverNotifications();
    m_DeferredNotificationRequests.clear();
    ProcessCommands();
}

void DirectorManager::SetPaused(bool paused)
{
    m_Paused = paused ? 1 : 0;
    for (PlayableGraph& graph : m_PlayingGraphs)
        for (Playable& p : graph.GetPlayables())
            p.OnPauseChanged(paused);
    if (!paused)
    {
        m_TimeRecord.ClearDSP();
        m_FixedTimeRecord.ClearDSP();
    }
}

// ---------------------------------------------------------------------------
// Behaviour method cache

int16_t DirectorManager::GetMethodTableId(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return -1;
    auto found = m_MethodCache.find(klass);
    if (found != m_MethodCache.end())
        return found->second;

    ScriptingClassPtr behaviourClass = GetDirectorScriptingClass(kDirectorClassPlayableBehaviour);
    ScriptingClassPtr stop = nullptr;
    if (behaviourClass != nullptr && klass != behaviourClass && ScriptingClassHasParent(klass, behaviourClass))
        stop = behaviourClass;
    else
    {
        stop = klass;
        while (ScriptingClassGetParent(stop) != nullptr)
            stop = ScriptingClassGetParent(stop);
    }
    ScriptingClassPtr key = klass;
    while (key != stop && (ScriptingClassIsGeneric(key) || ScriptingClassIsInflated(key)) && ScriptingClassGetParent(key) != nullptr)
        key = ScriptingClassGetParent(key);
    found = m_MethodCache.find(key);
    if (found != m_MethodCache.end())
    {
        m_MethodCache[klass] = found->second;
        return found->second;
    }

    BehaviourMethodTable table;
    bool any = false;
    for (int i = 0; i < kBehaviourMethodCount; ++i)
    {
        for (ScriptingClassPtr k = key; k != nullptr && k != stop; k = ScriptingClassGetParent(k))
        {
            table.methods[i] = Scripting::GetMethodByName(k, kBehaviourMethodNames[i], -1, kScriptingMethodThisClassOnly);
            if (table.methods[i] != nullptr)
                break;
        }
        any = any || table.methods[i] != nullptr;
    }
    int16_t id = -1;
    // Ids keep the index in 14 bits; a full table leaves further classes without callbacks.
    if (any && m_MethodTables.size() + 1 < (1u << 13))
    {
        m_MethodTables.push_back(table);
        id = static_cast<int16_t>(m_MethodCacheGeneration | (m_MethodTables.size() << 2));
    }
    m_MethodCache[key] = id;
    m_MethodCache[klass] = id;
    return id;
}

const BehaviourMethodTable& DirectorManager::GetMethodTable(int16_t id) const
{
    if (id < 1 || (id & 3) != m_MethodCacheGeneration)
        return m_EmptyMethodTable;
    const size_t index = static_cast<size_t>(id >> 2);
    if (index == 0 || index > m_MethodTables.size())
        return m_EmptyMethodTable;
    return m_MethodTables[index - 1];
}

void DirectorManager::ClearMethodCache()
{
    m_MethodCache.clear();
    m_MethodTables.clear();
    m_MethodCacheGeneration = static_cast<uint8_t>((m_MethodCacheGeneration + 1) & 3);
}

// ---------------------------------------------------------------------------
// Pools

PlayablePorts* DirectorManager::TakePorts(int sizeClass)
{
    if (sizeClass < 0)
        sizeClass = 0;
    if (sizeClass >= kPlayablePortSizeClasses)
        sizeClass = kPlayablePortSizeClasses - 1;
    PortPool& pool = m_PortPools[sizeClass];
    PlayablePorts* ports = reinterpret_cast<PlayablePorts*>(pool.free.Pop());
    if (ports == nullptr)
    {
        ports = QUELT_NEW(PlayablePorts, kMemDirector)();
        ports->sizeClass = sizeClass;
        const size_t capacity = size_t(4) << sizeClass;
        ports->inputs.reserve(capacity, true);
        ports->outputs.reserve(capacity, true);
        pool.created.fetch_add(1);
        m_PortRefillNeeded.store(1);
    }
    pool.inUse.fetch_add(1);
    ports->inputs.clear();
    ports->outputs.clear();
    return ports;
}

PlayablePorts* DirectorManager::GrowPorts(PlayablePorts* ports)
{
    if (ports->sizeClass < kPlayablePortSizeClasses - 1)
    {
        PlayablePorts* bigger = TakePorts(ports->sizeClass + 1);
        bigger->inputs.assign(ports->inputs.begin(), ports->inputs.end());
        bigger->outputs.assign(ports->outputs.begin(), ports->outputs.end());
        ReleasePorts(ports);
        return bigger;
    }
    ports->inputs.reserve(ports->inputs.capacity() * 2, true);
    ports->outputs.reserve(ports->outputs.capacity() * 2, true);
    return ports;
}

void DirectorManager::ReleasePorts(PlayablePorts* ports)
{
    if (ports == nullptr)
        return;
    m_PortPools[ports->sizeClass].inUse.fetch_sub(1);
    m_PortPools[ports->sizeClass].free.Push(&ports->link);
}

void DirectorManager::RefillPortPools()
{
    if (m_PortRefillNeeded.load() == 0)
        return;
    for (int c = 0; c < kPlayablePortSizeClasses; ++c)
    {
        PortPool& pool = m_PortPools[c];
        const int32_t created = pool.created.load();
        if (!pool.free.IsEmpty() || created == 0)
            continue;
        const int32_t count = static_cast<int32_t>(m_PortGrowthFactor * static_cast<float>(created));
        for (int32_t i = 0; i < count; ++i)
        {
            PlayablePorts* ports = QUELT_NEW(PlayablePorts, kMemDirector)();
            ports->sizeClass = c;
            ports->inputs.reserve(size_t(4) << c, true);
            ports->outputs.reserve(size_t(4) << c, true);
            pool.free.Push(&ports->link);
        }
        pool.created.fetch_add(count);
    }
    m_PortRefillNeeded.store(0);
}

HandleNode* DirectorManager::TakeNode(AtomicStack& stack)
{
    if (AtomicNode* n = stack.Pop())
        return reinterpret_cast<HandleNode*>(n);
    return QUELT_NEW(HandleNode, kMemDirector)();
}

void DirectorManager::ReleaseNode(AtomicStack& stack, HandleNode* node)
{
    node->version += 2;
    node->target = nullptr;
    stack.Push(&node->link);
}
