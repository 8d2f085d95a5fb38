// Graph evaluation: the prepare traversal, cycles, deferred destruction,
// outputs and process callbacks.
#include "DirectorTestSupport.h"

namespace
{
const char kNoOutputs[] = "PlayableGraph being evaluated with no outputs. Playables will not be updated";
const char kCycle[] = "A cycle has been detected in an unnamed PlayableGraph; cycles are not supported.";
} // namespace

TEST_F(DirectorTest, GraphWithoutOutputsWarnsAndVisitsNothing)
{
    PlayableGraph* graph = manager().CreateGraph(nullptr);
    TestPlayable* p = new TestPlayable();
    graph->AddPlayable(p);
    graph->Evaluate(0, 0, 0.5);
    graph->Evaluate(0, 0, 0.5);
    EXPECT_EQ(CountLogged(kNoOutputs), 2);
    EXPECT_EQ(p->prepareCount, 0);
    EXPECT_EQ(p->GetTime(), 0.0);
}

TEST_F(DirectorTest, TraversalPropagatesWeightsSpeedsAndVisitsEachNodeOncePerFrame)
{
    TestOutput* first = nullptr;
    PlayableGraph* graph = NewGraph(&first);
    TestOutput* second = new TestOutput(graph);
    graph->AddOutput(second);
    TestPlayable* root = new TestPlayable();
    TestPlayable* child = new TestPlayable();
    graph->AddPlayable(root);
    graph->AddPlayable(child);
    ASSERT_TRUE(graph->Connect(child, root, 0, -1));
    root->SetInputWeight(0, 0.5f);
    root->SetSpeed(2.0);
    child->SetSpeed(3.0);
    ASSERT_TRUE(first->SetSourcePlayable(root));
    ASSERT_TRUE(second->SetSourcePlayable(root));

    graph->Evaluate(0, 0, 0.25);
    // Both outputs reach root and child; each advances once.
    EXPECT_EQ(root->prepareCount, 1);
    EXPECT_EQ(child->prepareCount, 1);
    EXPECT_DOUBLE_EQ(root->GetTime(), 0.5);   // 0.25 x 2
    EXPECT_DOUBLE_EQ(child->GetTime(), 1.5);  // 0.25 x 2 x 3
    EXPECT_FLOAT_EQ(child->lastInfo.weight, 0.5f);
    EXPECT_FLOAT_EQ(child->lastInfo.effectiveWeight, 0.5f);
    EXPECT_FLOAT_EQ(child->lastInfo.effectiveParentSpeed, 2.0f);
    EXPECT_FLOAT_EQ(child->lastInfo.effectiveSpeed, 6.0f);
    EXPECT_EQ(child->lastInfo.evaluationType, kEvaluateExplicit);
    EXPECT_EQ(child->lastInfo.output, first);

    // A paused parent pauses the subtree; the time stays.
    root->Pause();
    graph->Evaluate(0, 0, 0.25);
    EXPECT_DOUBLE_EQ(child->GetTime(), 1.5);
    EXPECT_EQ(child->playStates.back(), kPlayStatePaused);
}

TEST_F(DirectorTest, StartDelayConsumesFramesThenPlaysTheRemainder)
{
    TestOutput* output = nullptr;
    PlayableGraph* graph = NewGraph(&output);
    TestPlayable* p = new TestPlayable();
    graph->AddPlayable(p);
    output->SetSourcePlayable(p);
    p->PlayDelayed(0.5);

    graph->Evaluate(0, 0, 0.3);
    EXPECT_NEAR(p->GetDelay(), 0.2, 1e-12);
    EXPECT_EQ(p->GetPlayState(), kPlayStateDelayed);
    EXPECT_EQ(p->GetTime(), 0.0);
    EXPECT_EQ(p->prepareCount, 0);

    graph->Evaluate(0, 0, 0.3);
    EXPECT_EQ(p->GetPlayState(), kPlayStatePlaying);
    EXPECT_NEAR(p->GetTime(), 0.1, 1e-12);
    EXPECT_NEAR(p->lastDelta, 0.1, 1e-12);
}

TEST_F(DirectorTest, PassThroughNodeTraversesOnlyTheInputOfItsPort)
{
    TestOutput* output = nullptr;
    PlayableGraph* graph = NewGraph(&output);
    TestPlayable* root = new TestPlayable();
    TestPlayable* pass = new TestPlayable();
    TestPlayable* in0 = new TestPlayable();
    TestPlayable* in1 = new TestPlayable();
    for (TestPlayable* p : {root, pass, in0, in1})
        graph->AddPlayable(p);
    for (int i = 0; i < 5; ++i)
        pass->AddOutputPort();
    // root reads pass through pass's output port 5.
    ASSERT_TRUE(graph->Connect(pass, root, 5, -1));
    ASSERT_TRUE(graph->Connect(in0, pass, 0, -1));
    ASSERT_TRUE(graph->Connect(in1, pass, 0, -1));
    pass->SetFlag(kPlayablePassThrough, true);
    output->SetSourcePlayable(root);

    graph->Evaluate(0, 0, 0.1);
    EXPECT_EQ(pass->prepareCount, 1);
    EXPECT_EQ(in0->prepareCount, 1); // port 5 is out of range: input 0
    EXPECT_EQ(in1->prepareCount, 0);
}

TEST_F(DirectorTest, CycleWarnsSkipsProcessingAndDestroyingItEnds)
{
    TestOutput* output = nullptr;
    PlayableGraph* graph = NewGraph(&output);
    output->callbacks.push_back({&ProcessCallbackA, 2});
    TestPlayable* a = new TestPlayable();
    TestPlayable* b = new TestPlayable();
    graph->AddPlayable(a);
    graph->AddPlayable(b);
    ASSERT_TRUE(graph->Connect(b, a, 0, -1));
    output->SetSourcePlayable(a);
    graph->Evaluate(0, 0, 0.1);
    EXPECT_EQ(ProcessCalls().size(), 1u);
    EXPECT_EQ(output->sourceChanges, 1);

    b->AddOutputPort();
    ASSERT_TRUE(graph->Connect(a, b, 0, -1));
    graph->Evaluate(0, 0, 0.1);
    EXPECT_TRUE(graph->HasCycle());
    EXPECT_EQ(CountLogged(kCycle), 1);
    EXPECT_EQ(ProcessCalls().size(), 1u); // not processed this time
    // The traversal itself ended: each node was visited once.
    EXPECT_EQ(a->prepareCount, 2);

    graph->DestroySubgraph(a->GetHandle());
    EXPECT_EQ(graph->GetPendingDestructionCount(), 2u);
    manager().ProcessCommands();
    EXPECT_EQ(TestPlayable::s_Destroyed, 2);
    EXPECT_EQ(graph->GetPlayableCount(), 0);
    EXPECT_EQ(output->GetSourcePlayable(), nullptr);
    EXPECT_FALSE(graph->HasCycle());
}

TEST_F(DirectorTest, CycleOfPassThroughNodesEndsTheTraversal)
{
    TestOutput* output = nullptr;
    PlayableGraph* graph = NewGraph(&output);
    TestPlayable* a = new TestPlayable();
    TestPlayable* b = new TestPlayable();
    graph->AddPlayable(a);
    graph->AddPlayable(b);
    ASSERT_TRUE(graph->Connect(b, a, 0, -1));
    ASSERT_TRUE(graph->Connect(a, b, 0, -1));
    a->SetFlag(kPlayablePassThrough, true);
    b->SetFlag(kPlayablePassThrough, true);
    output->SetSourcePlayable(a);
    graph->Evaluate(0, 0, 0.1);
    EXPECT_EQ(a->prepareCount, 1);
    EXPECT_EQ(b->prepareCount, 1);
    EXPECT_TRUE(graph->HasCycle());
}

TEST_F(DirectorTest, DestroyingPlayablesIsDeferredAndBatched)
{
    TestOutput* output = nullptr;
    PlayableGraph* graph = NewGraph(&output);
    TestPlayable* root = new TestPlayable();
    TestPlayable* a = new TestPlayable();
    TestPlayable* b = new TestPlayable();
    for (TestPlayable* p : {root, a, b})
        graph->AddPlayable(p);
    ASSERT_TRUE(graph->Connect(a, root, 0, -1));
    ASSERT_TRUE(graph->Connect(b, root, 0, -1));
    output->SetSourcePlayable(root);

    graph->DestroyPlayable(a->GetHandle());
    graph->DestroyPlayable(b->GetHandle());
    graph->DestroyPlayable(b->GetHandle()); // already queued: ignored
    graph->DestroyPlayable(HPlayable());    // invalid: ignored
    EXPECT_EQ(graph->GetPendingDestructionCount(), 2u);
    EXPECT_EQ(root->GetInput(0).source, nullptr);
    EXPECT_EQ(root->GetInput(1).source, nullptr);
    EXPECT_EQ(TestPlayable::s_Destroyed, 0);
    manager().ProcessCommands();
    EXPECT_EQ(TestPlayable::s_Destroyed, 2);
    EXPECT_EQ(graph->GetPendingDestructionCount(), 0u);
    EXPECT_EQ(graph->GetPlayableCount(), 1);
    // A handle of another graph's playable is not this graph's to destroy.
    PlayableGraph* other = manager().CreateGraph("other");
    graph->DestroyPlayable(HPlayable());
    other->DestroyPlayable(root->GetHandle());
    EXPECT_EQ(other->GetPendingDestructionCount(), 0u);
    EXPECT_FALSE(root->HasFlag(kPlayableDestroyed));
}

TEST_F(DirectorTest, OutputRefusesASourceOfAnotherKind)
{
    TestOutput* output = nullptr;
    PlayableGraph* graph = NewGraph(&output);
    TestPlayable* any = new TestPlayable(kPlayableAnyOutputKind);
    TestPlayable* audio = new TestPlayable(1);
    TestPlayable* same = new TestPlayable(0);
    for (TestPlayable* p : {any, audio, same})
        graph->AddPlayable(p);
    ASSERT_TRUE(output->SetSourcePlayable(any));
    EXPECT_FALSE(output->SetSourcePlayable(audio));
    EXPECT_EQ(output->GetSourcePlayable(), any);
    EXPECT_TRUE(output->SetSourcePlayable(same));
    EXPECT_EQ(output->GetSourcePlayable(), same);
}

TEST_F(DirectorTest, EvaluateGroupsProcessCallbacksByPhaseAndCallback)
{
    TestOutput* o1 = nullptr;
    PlayableGraph* graph = NewGraph(&o1);
    TestOutput* o2 = new TestOutput(graph);
    TestOutput* o3 = new TestOutput(graph);
    graph->AddOutput(o2);
    graph->AddOutput(o3);
    o1->callbacks = {{&ProcessCallbackB, 4}, {&ProcessCallbackA, 3}};
    o2->callbacks = {{&ProcessCallbackA, 3}};
    o3->callbacks = {{&ProcessCallbackB, 3}, {&ProcessCallbackA, 3}};
    graph->Evaluate(0, 0, 0.0);
    ASSERT_EQ(ProcessCalls().size(), 3u);
    // Phase 3: A with o1, o2, o3 in one call, then B with o3; phase 4: B with o1.
    EXPECT_EQ(ProcessCalls()[0].callback, 1);
    EXPECT_EQ(ProcessCalls()[0].outputs, 3u);
    EXPECT_EQ(ProcessCalls()[1].callback, 2);
    EXPECT_EQ(ProcessCalls()[1].outputs, 1u);
    EXPECT_EQ(ProcessCalls()[2].callback, 2);
    EXPECT_EQ(ProcessCalls()[2].outputs, 1u);
}

TEST_F(DirectorTest, RecursiveEvaluationIsRefused)
{
    struct Reentrant : TestPlayable
    {
        void PrepareFrame(const PlayableTraversalContext& context) override
        {
            TestPlayable::PrepareFrame(context);
            GetGraph()->Evaluate(0, 0, 1.0);
        }
    };
    TestOutput* output = nullptr;
    PlayableGraph* graph = NewGraph(&output);
    Reentrant* p = new Reentrant();
    graph->AddPlayable(p);
    output->SetSourcePlayable(p);
    graph->Evaluate(0, 0, 0.5);
    EXPECT_EQ(CountLogged("A PlayableGraph is being directly or indirectly evaluated recursively."), 1);
    EXPECT_DOUBLE_EQ(p->GetTime(), 0.5);
}
