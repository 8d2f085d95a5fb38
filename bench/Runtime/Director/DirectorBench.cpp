// The director's parallel phase against serial evaluation, and its lock-free
// command stack and pools from 16 threads against a mutex and a vector.
#include <benchmark/benchmark.h>

#include <mutex>
#include <thread>
#include <vector>

#include "bench/BenchRatio.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Jobs/JobQueue.h"

namespace
{
const int kGraphs = 1000;
const int kPlayables = 16;

class BenchPlayable : public Playable
{
public:
    BenchPlayable() : Playable(kPlayableAnyOutputKind) {}
};

class BenchOutput : public PlayableOutput
{
public:
    explicit BenchOutput(PlayableGraph* graph) : PlayableOutput(0, graph) {}
    void GetProcessCallbacks(dynamic_array<PlayableProcessCallbackEntry>&) override {}
    void OnSourcePlayableChanged() override {}
};

// A mixer tree: a root with three layers under it, each with four leaves.
PlayableGraph* MakeGraph(DirectorManager& director)
{
    PlayableGraph* graph = director.CreateGraph("bench");
    BenchOutput* output = new BenchOutput(graph);
    graph->AddOutput(output);
    std::vector<BenchPlayable*> nodes;
    for (int i = 0; i < kPlayables; ++i)
    {
        nodes.push_back(new BenchPlayable());
        nodes.back()->SetWrapMode(i % 2 ? kPlayableWrapLoop : kPlayableWrapHold);
        nodes.back()->SetDuration(1.0 + i);
        nodes.back()->SetSpeed(1.0 + 0.1 * i);
        graph->AddPlayable(nodes.back());
    }
    output->SetSourcePlayable(nodes[0]);
    for (int layer = 0; layer < 3; ++layer)
    {
        BenchPlayable* mixer = nodes[1 + layer * 5];
        graph->Connect(mixer, nodes[0], 0, -1);
        for (int leaf = 0; leaf < 4; ++leaf)
            graph->Connect(nodes[2 + layer * 5 + leaf], mixer, 0, -1);
    }
    graph->SetTimeUpdateMode(kTimeUpdateGameTime);
    return graph;
}

void EnsureJobQueue()
{
    if (!JobQueueExists())
        CreateJobQueue("Director", "Worker", -1);
}

void BM_DirectorPhaseOnJobWorkers(benchmark::State& state)
{
    EnsureJobQueue();
    DirectorManager& director = GetDirectorManager();
    for (int i = 0; i < kGraphs; ++i)
        MakeGraph(director)->Play();
    director.ProcessCommands();
    director.RunPhase(2);
    if (director.GetJobListSize(2) != static_cast<size_t>(kGraphs))
        state.SkipWithError("graphs did not enter the job list");
    for (auto _ : state)
    {
        director.SampleTime();
        director.RunPhase(2);
    }
    state.SetItemsProcessed(state.iterations() * kGraphs);
    DestroyDirectorManager();
}
BENCHMARK(BM_DirectorPhaseOnJobWorkers)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_DirectorPhaseSerial(benchmark::State& state)
{
    DirectorManager& director = GetDirectorManager();
    std::vector<PlayableGraph*> graphs;
    for (int i = 0; i < kGraphs; ++i)
        graphs.push_back(MakeGraph(director));
    for (auto _ : state)
    {
        for (PlayableGraph* graph : graphs)
        {
            graph->IncrementFrameCounter();
            graph->PrepareFrame(kEvaluatePlayback, 0, 0, 0, 0.0);
        }
    }
    state.SetItemsProcessed(state.iterations() * kGraphs);
    DestroyDirectorManager();
}
BENCHMARK(BM_DirectorPhaseSerial)->UseRealTime()->Unit(benchmark::kMicrosecond);

// ----- commands and pools from 16 threads

DirectorManager* g_Director = nullptr;

void BM_DirectorCommandsAndPools(benchmark::State& state)
{
    if (state.thread_index() == 0)
        g_Director = &GetDirectorManager();
    // Thread 0 also applies the commands, as the main thread does between phases.
    int n = 0;
    for (auto _ : state)
    {
        g_Director->QueueCommand(kGraphCommandRecomputeJobSafety, HPlayableGraph());
        HandleNode* node = g_Director->TakePlayableNode();
        PlayablePorts* ports = g_Director->TakePorts(0);
        g_Director->ReleasePorts(ports);
        g_Director->ReleasePlayableNode(node);
        if (state.thread_index() == 0 && (++n & 63) == 0)
            g_Director->ProcessCommands();
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
    {
        // Drain what the other threads left (they have finished their loops).
        g_Director->ProcessCommands();
    }
}
BENCHMARK(BM_DirectorCommandsAndPools)->Threads(16)->UseRealTime();

struct LockedPools
{
    struct Command
    {
        HPlayableGraph graph;
        int kind;
    };
    std::mutex mutex;
    std::vector<Command> commands;
    std::vector<HandleNode*> nodes;
    std::vector<PlayablePorts*> ports;
};
LockedPools* g_Locked = nullptr;

void BM_MutexVectorCommandsAndPools(benchmark::State& state)
{
    if (state.thread_index() == 0)
        g_Locked = new LockedPools();
    std::vector<LockedPools::Command> drained;
    int n = 0;
    for (auto _ : state)
    {
        HandleNode* node = nullptr;
        PlayablePorts* ports = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_Locked->mutex);
            g_Locked->commands.push_back({HPlayableGraph(), kGraphCommandRecomputeJobSafety});
        }
        {
            std::lock_guard<std::mutex> lock(g_Locked->mutex);
            if (!g_Locked->nodes.empty())
            {
                node = g_Locked->nodes.back();
                g_Locked->nodes.pop_back();
            }
        }
        if (node == nullptr)
            node = new HandleNode();
        {
            std::lock_guard<std::mutex> lock(g_Locked->mutex);
            if (!g_Locked->ports.empty())
            {
                ports = g_Locked->ports.back();
                g_Locked->ports.pop_back();
            }
        }
        if (ports == nullptr)
            ports = new PlayablePorts();
        {
            std::lock_guard<std::mutex> lock(g_Locked->mutex);
            g_Locked->ports.push_back(ports);
        }
        {
            std::lock_guard<std::mutex> lock(g_Locked->mutex);
            node->version += 2;
            g_Locked->nodes.push_back(node);
        }
        if (state.thread_index() == 0 && (++n & 63) == 0)
        {
            std::lock_guard<std::mutex> lock(g_Locked->mutex);
            drained.swap(g_Locked->commands);
            drained.clear();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutexVectorCommandsAndPools)->Threads(16)->UseRealTime();
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_DirectorPhaseOnJobWorkers/real_time", "BM_DirectorPhaseSerial/real_time", 0, true},
                             {"BM_DirectorCommandsAndPools/real_time/threads:16", "BM_MutexVectorCommandsAndPools/real_time/threads:16", 0, true})
