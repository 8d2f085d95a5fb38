// The director manager: commands, phases on the player loop, job evaluation,
// time records and the DSP clock, the behaviour method cache and behaviours.
#include "DirectorTestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <cstring>

#include "Runtime/Director/PlayableHandleCheck.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Misc/IAudio.h"
#include "Runtime/Misc/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"

namespace
{
// A graph of `count` playables in a chain under one output, in update phase 2.
PlayableGraph* ChainGraph(DirectorManager& manager, int count, std::vector<TestPlayable*>* out = nullptr)
{
    PlayableGraph* graph = manager.CreateGraph("chain");
    TestOutput* output = new TestOutput(graph);
    graph->AddOutput(output);
    TestPlayable* previous = nullptr;
    for (int i = 0; i < count; ++i)
    {
        TestPlayable* p = new TestPlayable();
        p->SetSpeed(1.0 + i * 0.25);
        graph->AddPlayable(p);
        if (previous)
            graph->Connect(p, previous, 0, -1);
        else
            output->SetSourcePlayable(p);
        previous = p;
        if (out)
            out->push_back(p);
    }
    return graph;
}

void RunSlot(PlayerLoopSlot slot)
{
    PlayerLoopCallback callback = GetPlayerLoopSlotTable().callbacks[slot];
    ASSERT_NE(callback, nullptr);
    callback();
}

class ScriptedAudio : public IAudio
{
public:
    uint64_t GetDSPClock() override { return clock; }
    uint32_t GetOutputSampleRate() override { return 48000; }
    uint32_t GetDSPBufferLength() override { return 1024; }
    uint64_t clock = 0;
};
} // namespace

TEST_F(DirectorTest, CommandsApplyOldestFirstAndSkipDestroyedGraphs)
{
    PlayableGraph* graph = ChainGraph(manager(), 1);
    TestPlayable* p = static_cast<TestPlayable*>(graph->GetPlayables().front());
    p->SetBehaviour(NewBehaviour(CallbackBehaviourClass()));
    graph->SetTimeUpdateMode(kTimeUpdateGameTime);
    graph->Play();
    graph->Stop();
    manager().ProcessCommands();
    // Play then stop, in that order: started, then stopped and back in the stopped list.
    const std::vector<std::string> expected = {"OnGraphStart", "OnBehaviourPlay", "OnBehaviourPause", "OnGraphStop"};
    EXPECT_EQ(BehaviourCallNames(), expected);
    EXPECT_FALSE(graph->HasFlag(kGraphPlaying));
    manager().RunPhase(2);
    EXPECT_EQ(manager().GetMainListSize(2), 0u);

    // A play queued behind the destruction of its graph is skipped.
    BehaviourCalls().clear();
    const HPlayableGraph handle = graph->GetHandle();
    manager().DestroyGraph(handle);
    manager().QueueCommand(kGraphCommandPlay, handle);
    manager().ProcessCommands();
    EXPECT_EQ(TestPlayable::s_Destroyed, 1);
    EXPECT_FALSE(handle.IsValid());
    const std::vector<std::string> destroyed = {"OnPlayableDestroy"};
    EXPECT_EQ(BehaviourCallNames(), destroyed);
}

TEST_F(DirectorTest, PlayingGraphsRunInTheirPlayerLoopSlots)
{
    std::vector<TestPlayable*> playables;
    PlayableGraph* graph = ChainGraph(manager(), 2, &playables);
    graph->SetTimeUpdateMode(kTimeUpdateGameTime);
    ASSERT_TRUE(graph->SetUpdatePhase(3));
    graph->Play();
    EXPECT_FALSE(graph->SetUpdatePhase(4)); // not while playing
    EXPECT_FALSE(manager().CreateGraph("x")->SetUpdatePhase(7));

    RunSlot(kPlayerLoop_EarlyUpdate_DirectorSampleTime);
    RunSlot(kPlayerLoop_Update_DirectorUpdate); // applies the play command; phase 2 is not this graph's
    EXPECT_EQ(playables[0]->prepareCount, 0);
    EXPECT_EQ(manager().GetJobListSize(3), 1u);
    RunSlot(kPlayerLoop_PreLateUpdate_DirectorUpdateAnimationBegin);
    EXPECT_EQ(playables[0]->prepareCount, 1);
    EXPECT_EQ(playables[1]->prepareCount, 1);
    EXPECT_EQ(playables[0]->lastInfo.evaluationType, kEvaluatePlayback);
    for (PlayerLoopSlot slot : {kPlayerLoop_PreLateUpdate_DirectorUpdateAnimationEnd, kPlayerLoop_PreLateUpdate_DirectorDeferredEvaluate,
                                kPlayerLoop_PostLateUpdate_DirectorLateUpdate, kPlayerLoop_FixedUpdate_DirectorFixedSampleTime,
                                kPlayerLoop_FixedUpdate_DirectorFixedUpdate, kPlayerLoop_FixedUpdate_DirectorFixedUpdatePostPhysics})
        RunSlot(slot);
    EXPECT_EQ(playables[0]->prepareCount, 1);

    // Manual mode stops the graph.
    graph->SetTimeUpdateMode(kTimeUpdateManual);
    manager().RunPhase(3);
    EXPECT_EQ(manager().GetJobListSize(3), 0u);
    EXPECT_EQ(playables[0]->prepareCount, 1);
}

TEST_F(DirectorTest, RenderImagePhaseRunsOnlyWhenTheFrameRendersOnAReadyDevice)
{
    PlayableGraph* graph = ChainGraph(manager(), 1);
    TestPlayable* p = static_cast<TestPlayable*>(graph->GetPlayables().front());
    graph->SetUpdatePhase(6);
    graph->Play();
    manager().ProcessCommands();
    SetFrameRenders(false);
    RunSlot(kPlayerLoop_PostLateUpdate_DirectorRenderImage);
    EXPECT_EQ(p->prepareCount, 0);
    SetFrameRenders(true);
    ASSERT_FALSE(IsGfxDevice());
    RunSlot(kPlayerLoop_PostLateUpdate_DirectorRenderImage); // no device: not ready
    EXPECT_EQ(p->prepareCount, 0);
    manager().RunPhase(6);
    EXPECT_EQ(p->prepareCount, 1);
    SetFrameRenders(false);
}

TEST_F(DirectorTest, JobSafeGraphsOnWorkersMatchSerialEvaluation)
{
    CreateJobQueue("Director", "Worker", 3);
    const int kGraphs = 24, kNodes = 8;
    std::vector<std::vector<TestPlayable*>> parallel(kGraphs), serial(kGraphs);
    std::vector<PlayableGraph*> serialGraphs;
    for (int i = 0; i < kGraphs; ++i)
    {
        PlayableGraph* g = ChainGraph(manager(), kNodes, &parallel[i]);
        g->SetTimeUpdateMode(kTimeUpdateGameTime);
        parallel[i][3]->PlayDelayed(0.05 * i);
        parallel[i][5]->SetWrapMode(kPlayableWrapLoop);
        parallel[i][5]->SetDuration(0.3);
        g->Play();
        PlayableGraph* s = ChainGraph(manager(), kNodes, &serial[i]);
        serial[i][3]->PlayDelayed(0.05 * i);
        serial[i][5]->SetWrapMode(kPlayableWrapLoop);
        serial[i][5]->SetDuration(0.3);
        serialGraphs.push_back(s);
    }
    TestTimeManager().SetCaptureDeltaTime(0.1f);
    for (int frame = 0; frame < 6; ++frame)
    {
        TestTimeManager().Update();
        manager().SampleTime();
        manager().RunPhase(2);
        ASSERT_GT(manager().GetTimeRecord().scaledDelta, 0.0f);
        for (PlayableGraph* s : serialGraphs)
            s->Evaluate(0, 0, manager().GetTimeRecord().scaledDelta);
    }
    EXPECT_EQ(manager().GetJobListSize(2), static_cast<size_t>(kGraphs));
    EXPECT_EQ(manager().GetMainListSize(2), 0u);
    for (int i = 0; i < kGraphs; ++i)
        for (int j = 0; j < kNodes; ++j)
        {
            EXPECT_DOUBLE_EQ(parallel[i][j]->GetTime(), serial[i][j]->GetTime());
            EXPECT_EQ(parallel[i][j]->GetPlayState(), serial[i][j]->GetPlayState());
            EXPECT_EQ(parallel[i][j]->prepareCount, serial[i][j]->prepareCount);
        }
    EXPECT_GT(parallel[0][7]->GetTime(), 0.0);
    TestTimeManager().SetCaptureDeltaTime(0.0f);
    DestroyDirectorManager();
    DestroyJobQueue();
}

TEST_F(DirectorTest, GraphMeetingANonJobSafePlayableMovesToTheMainThread)
{
    CreateJobQueue("Director", "Worker", 2);
    std::vector<TestPlayable*> chain;
    PlayableGraph* graph = ChainGraph(manager(), 2, &chain);
    graph->SetTimeUpdateMode(kTimeUpdateGameTime);
    graph->Play();
    manager().RunPhase(2);
    ASSERT_EQ(manager().GetJobListSize(2), 1u);

    // A playable that needs the main thread joins the running graph.
    TestPlayable* late = new TestPlayable();
    late->SetJobSafe(false);
    graph->AddPlayable(late);
    ASSERT_TRUE(graph->Connect(late, chain[1], 0, -1));
    manager().SampleTime();
    manager().RunPhase(2); // the worker stops at it and asks to leave the job list
    EXPECT_EQ(late->prepareCount, 0);
    manager().SampleTime();
    manager().RunPhase(2);
    EXPECT_EQ(manager().GetJobListSize(2), 0u);
    EXPECT_EQ(manager().GetMainListSize(2), 1u);
    EXPECT_EQ(late->prepareCount, 1);

    // Attaching a behaviour takes the playable off the workers at once.
    PlayableGraph* other = ChainGraph(manager(), 1);
    Playable* p = other->GetPlayables().front();
    p->SetBehaviour(NewBehaviour(CallbackBehaviourClass()));
    EXPECT_FALSE(p->IsJobSafe());
    other->Play();
    manager().SampleTime();
    manager().RunPhase(2);
    EXPECT_EQ(manager().GetMainListSize(2), 2u);
    DestroyDirectorManager();
    DestroyJobQueue();
}

TEST_F(DirectorTest, DSPClockFollowsTheAudioClock)
{
    ScriptedAudio audio;
    PlayableTimeRecord r;
    r.unscaledDelta = 0.015625f; // 750 samples at 48 kHz
    audio.clock = 10000;
    StepDirectorDSPClock(r, &audio);
    EXPECT_EQ(r.dspDelta, 0.0f); // first step
    EXPECT_EQ(r.dspSamplePosition, 10000u);
    EXPECT_EQ(r.gameTimeSamplePosition, 10000u); // re-anchored: far from the clock

    // In step with the clock: drift stays under half a buffer, no correction.
    audio.clock = 10750;
    StepDirectorDSPClock(r, &audio);
    EXPECT_DOUBLE_EQ(r.drift, 375.0);
    EXPECT_EQ(r.dspSamplePosition, 10750u);
    EXPECT_FLOAT_EQ(r.dspDelta, 0.015625f);

    // A clock that jumps ahead: the drift passes half a buffer and speeds the
    // DSP position up; the game-time position, now more than two buffers
    // away, jumps to the clock.
    audio.clock = 10750 + 750 + 3000;
    StepDirectorDSPClock(r, &audio);
    const double drift = 375.0 * 0.5 + 3750.0 * 0.5;
    EXPECT_DOUBLE_EQ(r.drift, drift);
    const double advance = 750.0 + drift * 0.015625 * 0.5;
    EXPECT_EQ(r.dspSamplePosition, 10750u + 766u);
    EXPECT_DOUBLE_EQ(r.dspPositionFraction, advance - 766.0);
    EXPECT_FLOAT_EQ(r.dspDelta, static_cast<float>(advance / 48000.0));
    EXPECT_EQ(r.gameTimeSamplePosition, audio.clock);

    // The fraction carries at a whole sample, 1.0 included.
    PlayableTimeRecord f;
    f.sampleRate = 4;
    f.dspBufferLength = 1000000;
    f.unscaledDelta = 0.125f; // half a sample per step
    audio.clock = 0;
    StepDirectorDSPClock(f, &audio);
    StepDirectorDSPClock(f, &audio);
    EXPECT_EQ(f.gameTimeSamplePosition, 1u);
    EXPECT_EQ(f.gameTimePositionFraction, 0.0);

    // Without an audio module the DSP part is cleared.
    StepDirectorDSPClock(r, nullptr);
    EXPECT_EQ(r.dspDelta, 0.0f);
    EXPECT_EQ(r.dspSamplePosition, 0u);
    EXPECT_EQ(r.sampleRate, 0u);
}

TEST_F(DirectorTest, SampleTimeUsesTheAudioModuleAndResumeStartsAfresh)
{
    ScriptedAudio audio;
    audio.clock = 5000;
    SetIAudio(&audio);
    manager().SampleTime();
    EXPECT_EQ(manager().GetTimeRecord().dspSamplePosition, 5000u);
    EXPECT_EQ(manager().GetTimeRecord().dspDelta, 0.0f);
    EXPECT_EQ(manager().GetTimeRecord().sampleRate, 48000u);
    manager().SetPaused(true);
    EXPECT_EQ(manager().GetTimeRecord().dspSamplePosition, 5000u);
    manager().SetPaused(false);
    EXPECT_EQ(manager().GetTimeRecord().dspSamplePosition, 0u);
    EXPECT_EQ(manager().GetTimeRecord().sampleRate, 0u);
    SetIAudio(nullptr);
    manager().SampleTime();
    EXPECT_EQ(manager().GetTimeRecord().dspDelta, 0.0f);
    EXPECT_EQ(manager().GetFixedTimeRecord().dspDelta, 0.0f);
}

TEST_F(DirectorTest, MethodCacheIdsCarryTheGenerationAndAClearInvalidatesThem)
{
    const int16_t silent = manager().GetMethodTableId(SilentBehaviourClass());
    EXPECT_EQ(silent, -1); // only the base class has the callbacks
    const int16_t id = manager().GetMethodTableId(CallbackBehaviourClass());
    EXPECT_GE(id, 1);
    EXPECT_EQ(id & 3, manager().GetMethodCacheGeneration());
    EXPECT_EQ(manager().GetMethodTableId(CallbackBehaviourClass()), id);
    EXPECT_NE(manager().GetMethodTable(id).methods[kBehaviourPrepareFrame], nullptr);
    EXPECT_EQ(manager().GetMethodTable(id).methods[kBehaviourOnPlayableCreate], nullptr);

    // A playable that cached the id before a clear gets no callbacks after it.
    TestOutput* output = nullptr;
    PlayableGraph* graph = NewGraph(&output);
    TestPlayable* p = new TestPlayable();
    graph->AddPlayable(p);
    output->SetSourcePlayable(p);
    p->SetBehaviour(NewBehaviour(CallbackBehaviourClass()));
    graph->Evaluate(0, 0, 0.1);
    EXPECT_GT(BehaviourCalls().size(), 0u);
    GetGlobalCallbacks().beforeScriptDomainTeardown.Invoke();
    EXPECT_EQ(manager().GetMethodTable(id).methods[kBehaviourPrepareFrame], nullptr);
    BehaviourCalls().clear();
    graph->Evaluate(0, 0, 0.1);
    EXPECT_TRUE(BehaviourCalls().empty());
}

TEST_F(DirectorTest, BehaviourReceivesCallbacksWithFrameData)
{
    TestOutput* output = nullptr;
    PlayableGraph* graph = NewGraph(&output);
    TestPlayable* p = new TestPlayable();
    graph->AddPlayable(p);
    output->SetSourcePlayable(p);
    p->SetBehaviour(NewBehaviour(CallbackBehaviourClass()));
    p->SetWrapMode(kPlayableWrapLoop);
    p->SetDuration(1.0);
    p->SetTime(0.9);
    p->UpdateTime(0.0);
    graph->Evaluate(0, 0, 0.25);
    const std::vector<std::string> expected = {"OnGraphStart", "OnBehaviourPlay", "PrepareFrame"};
    ASSERT_EQ(BehaviourCallNames(), expected);
    const BehaviourCall& prepare = BehaviourCalls()[2];
    EXPECT_EQ(prepare.handle, p->GetHandle());
    EXPECT_DOUBLE_EQ(prepare.data.deltaTime, 0.25);
    EXPECT_EQ(prepare.data.flags, FrameData::kEvaluate | FrameData::kLooped | FrameData::kEffectivePlaying);
    EXPECT_EQ(prepare.data.output, output->GetHandle());

    // Destruction sends stop and destroy; the script class is the behaviour's.
    EXPECT_EQ(p->GetScriptClass(), CallbackBehaviourClass());
    BehaviourCalls().clear();
    graph->DestroyPlayable(p->GetHandle());
    manager().ProcessCommands();
    const std::vector<std::string> destroyed = {"OnGraphStop", "OnPlayableDestroy"};
    EXPECT_EQ(BehaviourCallNames(), destroyed);
}

TEST_F(DirectorTest, FieldBindingResolvesPathsAndWritesThreeKinds)
{
    ScriptingObjectPtr behaviour = NewBehaviour(CallbackBehaviourClass());
    ScriptingClassPtr klass = CallbackBehaviourClass();
    BehaviourFieldBinding binding;
    ASSERT_TRUE(BehaviourFieldBinding::Resolve("speed", behaviour, binding));
    EXPECT_EQ(binding.kind, 12);
    EXPECT_EQ(binding.offset, ScriptingFieldGetOffset(ScriptingClassGetField(klass, "speed")));
    BehaviourFieldBinding::Write(binding, behaviour, 2.5f);
    float speed = 0;
    std::memcpy(&speed, reinterpret_cast<char*>(behaviour) + binding.offset, sizeof speed);
    EXPECT_FLOAT_EQ(speed, 2.5f);

    ASSERT_TRUE(BehaviourFieldBinding::Resolve("amount", behaviour, binding));
    EXPECT_EQ(binding.kind, 13);
    BehaviourFieldBinding::Write(binding, behaviour, 0.5f);
    double amount = 0;
    std::memcpy(&amount, reinterpret_cast<char*>(behaviour) + binding.offset, sizeof amount);
    EXPECT_DOUBLE_EQ(amount, 0.5);

    ASSERT_TRUE(BehaviourFieldBinding::Resolve("active", behaviour, binding));
    uint8_t* active = reinterpret_cast<uint8_t*>(behaviour) + binding.offset;
    BehaviourFieldBinding::Write(binding, behaviour, -0.002f);
    EXPECT_EQ(*active, 1);
    BehaviourFieldBinding::Write(binding, behaviour, 0.0005f);
    EXPECT_EQ(*active, 0);

    // Through an embedded value: its header is not in the object.
    ASSERT_TRUE(BehaviourFieldBinding::Resolve("offset.y", behaviour, binding));
    EXPECT_EQ(binding.offset, ScriptingFieldGetOffset(ScriptingClassGetField(klass, "offset")) + 20 - 16);

    // Refused: an int, a missing name, a base-class field, and a path through a reference.
    EXPECT_FALSE(BehaviourFieldBinding::Resolve("count", behaviour, binding));
    EXPECT_FALSE(BehaviourFieldBinding::Resolve("Speed", behaviour, binding));
    EXPECT_FALSE(BehaviourFieldBinding::Resolve("baseWeight", behaviour, binding));
    EXPECT_FALSE(BehaviourFieldBinding::Resolve("target.x", behaviour, binding));
    EXPECT_FALSE(BehaviourFieldBinding::Resolve("offset.", behaviour, binding));
    EXPECT_FALSE(BehaviourFieldBinding::Resolve("", behaviour, binding));
}

TEST_F(DirectorTest, CommandsAndPoolsFromManyThreads)
{
    // Graphs are made on the main thread; other threads queue their commands
    // and take and give back pooled records while the main thread applies
    // commands between frames.
    const int kThreads = 8, kRounds = 200;
    std::vector<PlayableGraph*> graphs;
    for (int i = 0; i < kThreads; ++i)
    {
        graphs.push_back(ChainGraph(manager(), 2));
        graphs.back()->SetTimeUpdateMode(kTimeUpdateGameTime);
    }
    DirectorManager& director = manager();
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        const HPlayableGraph handle = graphs[t]->GetHandle();
        threads.emplace_back([&director, &finished, handle] {
            for (int r = 0; r < kRounds; ++r)
            {
                director.QueueCommand(r % 2 == 0 ? kGraphCommandPlay : kGraphCommandStop, handle);
                HandleNode* node = director.TakePlayableNode();
                PlayablePorts* ports = director.TakePorts(r % kPlayablePortSizeClasses);
                ports->inputs.push_back(PlayableInput{});
                director.ReleasePorts(ports);
                director.ReleasePlayableNode(node);
            }
            ++finished;
        });
    }
    while (finished.load() < kThreads)
        director.ProcessCommands();
    for (std::thread& t : threads)
        t.join();
    director.ProcessCommands();
    // Every thread's last command was a stop: all graphs end stopped.
    director.RunPhase(2);
    EXPECT_EQ(director.GetMainListSize(2) + director.GetJobListSize(2), 0u);
    for (int c = 0; c < kPlayablePortSizeClasses; ++c)
        EXPECT_EQ(director.GetPortsInUse(c), c == 0 ? 2 * kThreads : 0);
}

TEST_F(DirectorTest, CommandProcessingStopsAfterTenPasses)
{
    // An owner that answers every start with a stop and every stop with a
    // start keeps queueing commands while they are applied.
    struct PingPong : TestPlayable
    {
        void OnPlayStateChanged(int state) override
        {
            TestPlayable::OnPlayStateChanged(state);
            if (state == kPlayStatePlaying)
                GetGraph()->Stop();
            else
                GetGraph()->Play();
        }
    };
    PlayableGraph* graph = manager().CreateGraph("pingpong");
    TestOutput* output = new TestOutput(graph);
    graph->AddOutput(output);
    PingPong* p = new PingPong();
    graph->AddPlayable(p);
    output->SetSourcePlayable(p);
    graph->SetTimeUpdateMode(kTimeUpdateGameTime);
    graph->Play();
    manager().ProcessCommands();
    EXPECT_EQ(p->playStates.size(), 10u);
    manager().ProcessCommands();
    EXPECT_EQ(p->playStates.size(), 20u);
}
