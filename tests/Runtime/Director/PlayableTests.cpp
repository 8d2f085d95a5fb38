// Playable nodes: ports, weights, the local clock, play states and handles.
#include "DirectorTestSupport.h"

#include "Runtime/Director/PlayableHandleCheck.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

TEST_F(DirectorTest, PortsConnectWeightAndCountWithTheirErrors)
{
    PlayableGraph* graph = NewGraph();
    TestPlayable* mixer = new TestPlayable();
    TestPlayable* a = new TestPlayable();
    TestPlayable* b = new TestPlayable();
    graph->AddPlayable(mixer);
    graph->AddPlayable(a);
    graph->AddPlayable(b);

    // Appending through port -1 takes weight 1; extra ports from a count start at 0.
    ASSERT_TRUE(graph->Connect(a, mixer, 0, -1));
    EXPECT_EQ(mixer->GetInputCount(), 1);
    EXPECT_FLOAT_EQ(mixer->GetInputWeight(0), 1.0f);
    EXPECT_EQ(a->GetOutput(0), mixer);
    mixer->SetInputCount(2);
    EXPECT_FLOAT_EQ(mixer->GetInputWeight(1), 0.0f);
    ASSERT_TRUE(graph->Connect(b, mixer, -1, 1));
    EXPECT_EQ(mixer->GetInput(1).source, b);
    EXPECT_EQ(mixer->GetInput(1).sourceOutputPort, 0);

    mixer->SetInputWeight(1, -0.5f);
    EXPECT_FLOAT_EQ(mixer->GetInputWeight(1), 0.0f);
    mixer->SetInputWeight(1, 0.25f);
    EXPECT_FLOAT_EQ(mixer->GetInputWeight(1), 0.25f);
    EXPECT_FLOAT_EQ(mixer->GetInputWeight(7), -1.0f);
    mixer->SetInputCount(-3);
    EXPECT_EQ(mixer->GetInputCount(), 2);

    // An occupied output refuses and the failed connection leaves nothing behind.
    TestPlayable* c = new TestPlayable();
    graph->AddPlayable(c);
    EXPECT_FALSE(graph->Connect(a, c, 0, -1));
    EXPECT_EQ(CountLogged("Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first"), 1);
    EXPECT_EQ(c->GetInputCount(), 0);
    EXPECT_FALSE(graph->Connect(c, mixer, 3, -1));
    EXPECT_EQ(CountLogged("attempting to explicitly set an output connection to a non-existing port"), 1);
    // A bad input port undoes the output side.
    EXPECT_FALSE(graph->Connect(c, mixer, 0, 9));
    EXPECT_EQ(c->GetOutput(0), nullptr);
    EXPECT_FALSE(mixer->ConnectInput(c, -2, 0));

    mixer->ClearInput(5);
    EXPECT_EQ(CountLogged("Attempt to disconnect invalid input (5)"), 1);
    mixer->DisconnectOutput(-1);
    EXPECT_EQ(CountLogged("Attempt to disconnect invalid output (-1)"), 1);

    // Disconnecting an input frees the source's output port as well.
    mixer->DisconnectInput(0);
    EXPECT_EQ(mixer->GetInput(0).source, nullptr);
    EXPECT_FLOAT_EQ(mixer->GetInputWeight(0), 1.0f);
    EXPECT_EQ(a->GetOutput(0), nullptr);
    b->DisconnectFromOutputs();
    EXPECT_EQ(mixer->GetInput(1).source, nullptr);
    EXPECT_EQ(b->GetOutput(0), nullptr);
}

TEST_F(DirectorTest, PortsMoveToLargerPooledRecordsAsInputsGrow)
{
    PlayableGraph* graph = NewGraph();
    TestPlayable* mixer = new TestPlayable();
    graph->AddPlayable(mixer);
    std::vector<TestPlayable*> sources;
    for (int i = 0; i < 40; ++i)
    {
        sources.push_back(new TestPlayable());
        graph->AddPlayable(sources.back());
        ASSERT_TRUE(graph->Connect(sources.back(), mixer, 0, -1));
    }
    ASSERT_EQ(mixer->GetInputCount(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(mixer->GetInput(i).source, sources[i]);
    EXPECT_EQ(mixer->GetPorts().sizeClass, 4);
    EXPECT_EQ(manager().GetPortsInUse(4), 1);
    // Outgrown records went back to their pools.
    EXPECT_EQ(manager().GetPortsInUse(1), 0);
    const int32_t created = manager().GetPortsCreated(0);
    manager().SampleTime(); // refills (doubles) the classes that ran dry
    EXPECT_EQ(manager().GetPortsCreated(0), 2 * created);
}

TEST_F(DirectorTest, LocalClockAdvancesByWrapMode)
{
    struct Case
    {
        int wrap;
        double duration, start, delta, time;
        uint32_t flag;
    };
    const Case cases[] = {
        {kPlayableWrapLoop, 2.0, 1.5, 1.0, 0.5, kPlayableLooped},
        {kPlayableWrapLoop, 0.0, 0.0, 1.0, 0.0, kPlayableLooped},
        {kPlayableWrapLoop, 2.0, 0.5, 1.0, 1.5, 0},
        {kPlayableWrapHold, 2.0, 1.5, 1.0, 2.0, kPlayableHeld},
        {kPlayableWrapNone, 2.0, 1.5, 1.0, 2.0, kPlayableDone},
        {kPlayableWrapNone, 2.0, 0.5, 1.0, 1.5, 0},
    };
    for (const Case& c : cases)
    {
        TestPlayable p;
        p.SetWrapMode(c.wrap);
        p.SetDuration(c.duration);
        p.SetTime(c.start);
        p.UpdateTime(0.0); // consumes the explicit set
        p.UpdateTime(c.delta);
        EXPECT_DOUBLE_EQ(p.GetTime(), c.time) << c.wrap << " " << c.start;
        EXPECT_EQ(p.GetFlags() & (kPlayableLooped | kPlayableHeld | kPlayableDone), c.flag) << c.wrap << " " << c.start;
        EXPECT_TRUE(p.HasFlag(kPlayableTimeAdvanced));
    }

    // Two explicit sets in one frame keep the time from before the first.
    TestPlayable p;
    p.UpdateTime(0.75);
    p.SetTime(3.0);
    p.SetTime(4.0);
    EXPECT_DOUBLE_EQ(p.GetPreviousTime(), 0.75);
    p.UpdateTime(1.0); // an explicit set wins over the frame's advance
    EXPECT_DOUBLE_EQ(p.GetTime(), 4.0);
    EXPECT_FALSE(p.HasFlag(kPlayableTimeAdvanced));
}

TEST_F(DirectorTest, SetTimePropagatesThroughInputsAndEndsOnACycle)
{
    PlayableGraph* graph = NewGraph();
    TestPlayable* a = new TestPlayable();
    TestPlayable* b = new TestPlayable();
    graph->AddPlayable(a);
    graph->AddPlayable(b);
    ASSERT_TRUE(graph->Connect(b, a, 0, -1));
    ASSERT_TRUE(graph->Connect(a, b, 0, -1));
    a->SetFlag(kPlayablePropagateSetTime, true);
    b->SetFlag(kPlayablePropagateSetTime, true);
    a->SetTime(2.5);
    EXPECT_DOUBLE_EQ(a->GetTime(), 2.5);
    EXPECT_DOUBLE_EQ(b->GetTime(), 2.5);
}

TEST_F(DirectorTest, PlayStatesAndDelays)
{
    TestPlayable p;
    EXPECT_EQ(p.GetPlayState(), kPlayStatePlaying);
    p.PlayDelayed(0.5);
    EXPECT_EQ(p.GetPlayState(), kPlayStateDelayed);
    p.Pause();
    EXPECT_EQ(p.GetPlayState(), kPlayStatePaused);
    EXPECT_EQ(p.GetDelay(), 0.0);
    p.Play();
    EXPECT_EQ(p.GetPlayState(), kPlayStatePlaying);
}

TEST_F(DirectorTest, HandleChecksAnswerWithTheirMessages)
{
    PlayableGraph* graph = NewGraph();
    TestPlayable* p = new TestPlayable();
    graph->AddPlayable(p);
    const HPlayable handle = p->GetHandle();

    ScriptingExceptionPtr exception = nullptr;
    EXPECT_TRUE(PlayableHandleCheck::IsValidOrNull(HPlayable(), &exception));
    EXPECT_EQ(exception, nullptr);
    EXPECT_FALSE(PlayableHandleCheck::IsValidNotNull(HPlayable(), &exception));
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(scriptruntime::ExceptionMessage(exception), "The Playable is null.");

    // The type of a playable without behaviour is the core Playable class.
    exception = nullptr;
    ScriptingObjectPtr type = PlayableHandleBindings::GetPlayableType(handle, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ScriptingClassFromSystemType(type), FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine.Playables", "Playable"));
    ASSERT_NE(type, nullptr);

    graph->DestroyPlayable(handle);
    EXPECT_TRUE(handle.IsValid()); // destruction is deferred to the next command pass
    manager().ProcessCommands();
    EXPECT_EQ(TestPlayable::s_Destroyed, 1);
    EXPECT_FALSE(handle.IsValid());
    for (bool notNull : {false, true})
    {
        exception = nullptr;
        const bool ok = notNull ? PlayableHandleCheck::IsValidNotNull(handle, &exception)
                                : PlayableHandleCheck::IsValidOrNull(handle, &exception);
        EXPECT_FALSE(ok);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(scriptruntime::ExceptionMessage(exception), "The Playable is invalid. It has either been Disposed or was never created.");
    }
    EXPECT_EQ(PlayableHandleBindings::GetPlayableType(handle, nullptr), nullptr);
}
