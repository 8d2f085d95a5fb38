#pragma once
// Shared by the director tests: the script runtime with the core playable
// classes and two test behaviours, log capture, and the test playables and
// outputs that stand in for the animation module's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/PlayableGraph.h"

// Every behaviour callback seen: method name, frame data (when passed) and playable handle.
struct BehaviourCall
{
    std::string method;
    FrameData data;
    bool hasData;
    HPlayable handle;
};
std::vector<BehaviourCall>& BehaviourCalls();
std::vector<std::string> BehaviourCallNames();

// Test behaviour classes: one with all ten callbacks and animated fields, one with none.
ScriptingClassPtr CallbackBehaviourClass();
ScriptingClassPtr SilentBehaviourClass();
ScriptingObjectPtr NewBehaviour(ScriptingClassPtr klass);

struct CallbackBehaviourFields
{
    float speed;
    double amount;
    bool active;
};

class TimeManager;
// The time manager of the test program (object model and manager context set up once).
TimeManager& TestTimeManager();

int CountLogged(const std::string& message);
void ClearLogged();

class TestPlayable : public Playable
{
public:
    explicit TestPlayable(int32_t kind = kPlayableAnyOutputKind) : Playable(kind) {}
    ~TestPlayable() override { ++s_Destroyed; }
    void PrepareFrame(const PlayableTraversalContext& context) override
    {
        ++prepareCount;
        lastDelta = context.currentDelta;
        lastInfo = *context.info;
        Playable::PrepareFrame(context);
    }
    void OnPlayStateChanged(int state) override { playStates.push_back(state); }
    int prepareCount = 0;
    double lastDelta = 0.0;
    FrameInfo lastInfo;
    std::vector<int> playStates;
    static int s_Destroyed;
};

class TestOutput : public PlayableOutput
{
public:
    explicit TestOutput(PlayableGraph* graph, int32_t kind = 0) : PlayableOutput(kind, graph) {}
    void GetProcessCallbacks(dynamic_array<PlayableProcessCallbackEntry>& out) override
    {
        for (const PlayableProcessCallbackEntry& e : callbacks)
            out.push_back(e);
    }
    void OnSourcePlayableChanged() override { ++sourceChanges; }
    std::vector<PlayableProcessCallbackEntry> callbacks;
    int sourceChanges = 0;
};

// Records every process-callback call: (callback id, number of outputs).
struct ProcessCall
{
    int callback;
    size_t outputs;
};
std::vector<ProcessCall>& ProcessCalls();
void ProcessCallbackA(PlayableOutput* const* outputs, size_t count);
void ProcessCallbackB(PlayableOutput* const* outputs, size_t count);

class DirectorTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A graph with one output fed by `root`.
    PlayableGraph* NewGraph(TestOutput** output = nullptr);
    DirectorManager& manager() { return GetDirectorManager(); }
};
