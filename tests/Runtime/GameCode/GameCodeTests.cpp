#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/BaseClasses/RecordingTransfer.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"

namespace
{
std::vector<std::string> g_Calls;

// A behaviour that registers with the update managers under an order key.
class TestBehaviour : public Behaviour
{
    REGISTER_CLASS(TestBehaviour);

public:
    TestBehaviour(MemLabelIdentifier label, ObjectCreationMode mode)
        : Behaviour(label, mode), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this)
    {
    }
    std::string tag;
    int order = 0;
    bool disableSelfOnUpdate = false;
    TestBehaviour* enableOnUpdate = nullptr;
    TestBehaviour* disableOnUpdate = nullptr;

    void Update() override
    {
        g_Calls.push_back("U:" + tag);
        if (disableSelfOnUpdate)
            SetEnabled(false);
        if (enableOnUpdate)
            enableOnUpdate->SetEnabled(true);
        if (disableOnUpdate)
            disableOnUpdate->SetEnabled(false);
    }
    void FixedUpdate() override { g_Calls.push_back("F:" + tag); }
    void LateUpdate() override { g_Calls.push_back("L:" + tag); }
    void AddToManager() override
    {
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
        GetFixedBehaviourManager().AddBehaviour(m_FixedNode, order);
        GetLateBehaviourManager().AddBehaviour(m_LateNode, order);
    }
    void RemoveFromManager() override
    {
        m_UpdateNode.RemoveFromList();
        m_FixedNode.RemoveFromList();
        m_LateNode.RemoveFromList();
    }

private:
    BehaviourListNode m_UpdateNode, m_FixedNode, m_LateNode;
};
IMPLEMENT_REGISTER_CLASS(TestBehaviour, 6000, Behaviour, ClassRegistrationOptions().Module("Test"));

class GameCodeEnvironment : public ObjectModelEnvironment
{
public:
    void SetUp() override
    {
        ObjectModelEnvironment::SetUp();
        CreateBehaviourManagers();
    }
    void TearDown() override
    {
        DestroyBehaviourManagers();
        ObjectModelEnvironment::TearDown();
    }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new GameCodeEnvironment());

class BehaviourTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        g_Calls.clear();
        go = Object::Produce<GameObject>();
    }
    void TearDown() override
    {
        while (go->GetComponentCount() > 0)
        {
            Component* c = go->GetComponentAtIndex(0);
            go->GetComponentContainerInternal().erase(go->GetComponentContainerInternal().begin());
            Object::Delete(c);
        }
        Object::Delete(go);
    }
    TestBehaviour* Add(const char* tag, int order)
    {
        TestBehaviour* b = Object::Produce<TestBehaviour>();
        b->tag = tag;
        b->order = order;
        go->AddComponentInternal(b);
        return b;
    }
    GameObject* go = nullptr;
};

TEST_F(BehaviourTest, RegistersOnlyWhileEnabledOnAnActiveGameObject)
{
    TestBehaviour* b = Add("a", 0);
    EXPECT_FALSE(b->IsAddedToManager()) << "inactive game object";
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_FALSE(b->IsAddedToManager());
    go->Activate();
    EXPECT_TRUE(b->IsAddedToManager());
    GetBehaviourManager().Update();
    EXPECT_EQ(g_Calls, std::vector<std::string>{"U:a"});
    go->Deactivate();
    EXPECT_FALSE(b->IsAddedToManager());
    GetBehaviourManager().Update();
    EXPECT_EQ(g_Calls.size(), 1u);
}

TEST_F(BehaviourTest, OrderByKeyThenByAddition)
{
    go->Activate();
    Add("late", 10);
    Add("first", -5);
    Add("second", -5);
    Add("mid", 0);
    GetBehaviourManager().Update();
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"U:first", "U:second", "U:mid", "U:late", "F:first", "F:second", "F:mid", "F:late",
                                                 "L:first", "L:second", "L:mid", "L:late"}));
}

TEST_F(BehaviourTest, ChangesDuringAPassWaitOrSkip)
{
    go->Activate();
    TestBehaviour* low = Add("low", 0);
    TestBehaviour* self = Add("self", 5);
    TestBehaviour* after = Add("after", 5);
    low->SetEnabled(false);
    self->disableSelfOnUpdate = true;
    self->enableOnUpdate = low; // added during the pass with a lower key
    GetBehaviourManager().Update();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"U:self", "U:after"}));
    g_Calls.clear();
    self->enableOnUpdate = nullptr;
    GetBehaviourManager().Update();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"U:low", "U:after"}));
}

TEST_F(BehaviourTest, OneLeavingLaterInThePassIsSkippedAndRejoinsAtTheEnd)
{
    go->Activate();
    TestBehaviour* a = Add("a", 0);
    TestBehaviour* b = Add("b", 0);
    Add("c", 0);
    a->disableOnUpdate = b;
    GetBehaviourManager().Update();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"U:a", "U:c"}));
    a->disableOnUpdate = nullptr;
    b->SetEnabled(true);
    g_Calls.clear();
    GetBehaviourManager().Update();
    GetBehaviourManager().Update();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"U:a", "U:c", "U:b", "U:a", "U:c", "U:b"}));
}

TEST_F(BehaviourTest, EnabledFlagIsSerializedAsOneAlignedByte)
{
    TestBehaviour* b = Add("s", 0);
    b->SetEnabled(false);
    TestStreamWriter w(kIgnoreGameObjectComponentLinks);
    b->Transfer(w);
    ASSERT_EQ(w.fields.size(), 1u);
    EXPECT_EQ(w.fields[0].name, "m_Enabled");
    EXPECT_EQ(w.fields[0].type, "UInt8");
    EXPECT_EQ(w.bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
    TestStreamWriter linked;
    b->Transfer(linked);
    EXPECT_EQ(linked.bytes.size(), 16u);
}

// --------------------------------------------------------------- delayed calls

class ManualClock : public IDelayedCallTimeSource
{
public:
    double time = 0.0;
    int frame = 0;
    double GetFixedTime() const override { return time - 0.25; }
    double GetDynamicTime() const override { return time; }
    double GetCurTime() const override { return time; }
    int GetFrameCount() const override { return frame; }
};

struct CallLog
{
    std::vector<std::string> calls;
    std::vector<std::string> cleanups;
};
CallLog g_Log;

struct CallData
{
    std::string name;
    int result = 1;
};

int Record(Object*, void* userData)
{
    auto* d = static_cast<CallData*>(userData);
    g_Log.calls.push_back(d->name);
    return d->result;
}

void Cleanup(void* userData)
{
    g_Log.cleanups.push_back(static_cast<CallData*>(userData)->name);
}

class DelayedCallTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        g_Log = CallLog();
        SetDelayedCallTimeSource(&clock);
        manager = Object::Produce<DelayedCallManager>();
        SetManagerInContext(kDelayedCallManager, manager);
        owner = Object::Produce<GameObject>();
    }
    void TearDown() override
    {
        Object::Delete(owner);
        Object::Delete(manager);
        SetDelayedCallTimeSource(nullptr);
    }
    void Pass(double time, int mask = 4, int frame = -1)
    {
        clock.time = time;
        if (frame >= 0)
            clock.frame = frame;
        manager->Update(mask);
    }
    ManualClock clock;
    DelayedCallManager* manager = nullptr;
    GameObject* owner = nullptr;
};

TEST_F(DelayedCallTest, EqualDueTimesRunInRegistrationOrder)
{
    CallData a{"a"}, b{"b"}, c{"c"};
    manager->CallDelayed(&Record, owner->GetInstanceID(), &b, &Cleanup, 4, 1.0f, 0.0f);
    manager->CallDelayed(&Record, owner->GetInstanceID(), &c, &Cleanup, 4, 1.0f, 0.0f);
    manager->CallDelayed(&Record, owner->GetInstanceID(), &a, &Cleanup, 4, 0.5f, 0.0f);
    Pass(0.9);
    EXPECT_EQ(g_Log.calls, std::vector<std::string>{"a"});
    Pass(1.0);
    EXPECT_EQ(g_Log.calls, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(g_Log.cleanups, (std::vector<std::string>{"a", "b", "c"})) << "callbacks returned 1";
    EXPECT_EQ(manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, RepeatingCallRunsOncePerPassUntilCancelled)
{
    CallData r{"r"};
    clock.time = 10.0;
    manager->CallDelayed(&Record, owner->GetInstanceID(), &r, &Cleanup, 4, 1.0f, 0.5f);
    struct Step
    {
        double time;
        size_t calls;
    } steps[] = {{10.9, 0}, {11.0, 1}, {11.2, 1}, {11.5, 2}, {13.0, 3}, {13.0, 4}};
    for (const Step& s : steps)
    {
        Pass(s.time);
        EXPECT_EQ(g_Log.calls.size(), s.calls) << "at " << s.time;
    }
    EXPECT_TRUE(g_Log.cleanups.empty());
    EXPECT_TRUE(manager->HasDelayedCall(owner->GetInstanceID(), &Record, nullptr, nullptr));
    manager->CancelCallDelayed(owner->GetInstanceID(), &Record, nullptr, nullptr);
    EXPECT_EQ(g_Log.cleanups, std::vector<std::string>{"r"});
    EXPECT_FALSE(manager->HasDelayedCall(owner->GetInstanceID(), &Record, nullptr, nullptr));
}

TEST_F(DelayedCallTest, ModesFramesAndDestroyedObjects)
{
    CallData clockOnly{"clock"}, nextFrame{"frame"}, gone{"gone"};
    GameObject* doomed = Object::Produce<GameObject>();
    clock.frame = 7;
    manager->CallDelayed(&Record, owner->GetInstanceID(), &clockOnly, &Cleanup, 1 | 2, 0.0f, 0.0f);
    manager->CallDelayed(&Record, owner->GetInstanceID(), &nextFrame, &Cleanup, 4 | 8, 0.0f, 0.0f);
    manager->CallDelayed(&Record, doomed->GetInstanceID(), &gone, &Cleanup, 4, 0.0f, 0.0f);
    Object::Delete(doomed);
    Pass(1.0, 4, 7);
    EXPECT_TRUE(g_Log.calls.empty()) << "mask 4 leaves clock-only calls; frame 7 is too early";
    EXPECT_EQ(g_Log.cleanups, std::vector<std::string>{"gone"}) << "a destroyed object's call only cleans up";
    Pass(1.0, 4, 8);
    EXPECT_EQ(g_Log.calls, std::vector<std::string>{"frame"});
    Pass(1.0, 1, 8);
    EXPECT_EQ(g_Log.calls, (std::vector<std::string>{"frame", "clock"}));
}

int RegisterFromInside(Object* o, void* userData)
{
    g_Log.calls.push_back("outer");
    static CallData inner{"inner"};
    GetDelayedCallManager().CallDelayed(&Record, o->GetInstanceID(), &inner, nullptr, 4, 0.0f, 0.0f);
    (void)userData;
    return 0;
}

TEST_F(DelayedCallTest, CallRegisteredInsideACallbackWaitsForTheNextPass)
{
    manager->CallDelayed(&RegisterFromInside, owner->GetInstanceID(), nullptr, nullptr, 4, 0.0f, 0.0f);
    Pass(0.0);
    EXPECT_EQ(g_Log.calls, std::vector<std::string>{"outer"});
    Pass(0.0);
    EXPECT_EQ(g_Log.calls, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(DelayedCallTest, ClearRunsOnlyCallsMarkedForIt)
{
    CallData keep{"keep"}, run{"run"};
    manager->CallDelayed(&Record, owner->GetInstanceID(), &keep, &Cleanup, 4, 5.0f, 0.0f);
    manager->CallDelayed(&Record, owner->GetInstanceID(), &run, &Cleanup, 4 | 0x40, 5.0f, 0.0f);
    manager->ClearAll();
    EXPECT_EQ(g_Log.calls, std::vector<std::string>{"run"});
    EXPECT_EQ(g_Log.cleanups, (std::vector<std::string>{"keep", "run"}));
}

TEST_F(DelayedCallTest, DestroyObjectDelayedDestroysAtItsTime)
{
    GameObject* doomed = Object::Produce<GameObject>();
    const int32_t id = doomed->GetInstanceID();
    DestroyObjectDelayed(doomed, 2.0f);
    Pass(1.0, 1);
    EXPECT_NE(Object::FindLoadedObject(id), nullptr);
    Pass(2.5, 1);
    EXPECT_EQ(Object::FindLoadedObject(id), nullptr);
}
} // namespace

#include "Runtime/Input/TimeManager.h"

namespace
{
TEST_F(DelayedCallTest, WithoutASourceTheTimeManagerClockIsRead)
{
    SetDelayedCallTimeSource(nullptr);
    TimeManager* time = Object::Produce<TimeManager>();
    SetManagerInContext(kTimeManager, time);
    CallData now{"now"}, later{"later"};
    manager->CallDelayed(&Record, owner->GetInstanceID(), &now, nullptr, 4, 0.0f, 0.0f);
    manager->CallDelayed(&Record, owner->GetInstanceID(), &later, nullptr, 4, 1000.0f, 0.0f);
    manager->Update(4);
    EXPECT_EQ(g_Log.calls, std::vector<std::string>{"now"});
    Object::Delete(time);
    EXPECT_FALSE(IsManagerInContext(kTimeManager));
}
} // namespace
