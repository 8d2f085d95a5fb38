#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "InputTestSupport.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputHost.h"

namespace
{
std::vector<HostTouch> g_Touches;

HostTouch Touch(float x, float y, int32_t phase = 1, int32_t type = 0, int32_t taps = 1)
{
    HostTouch t{};
    t.position[0] = x;
    t.position[1] = y;
    t.phase = phase;
    t.type = type;
    t.tapCount = taps;
    return t;
}

int32_t ActiveTouches()
{
    int32_t n = 0;
    for (const HostTouch& t : g_Touches)
        if (t.phase != 3 && t.phase != 4 && t.type != 1)
            ++n;
    return n;
}

class TouchMouseTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        InputHostFunctions host;
        host.getTouchCount = [] { return int32_t(g_Touches.size()); };
        host.getActiveTouchCount = &ActiveTouches;
        host.getTouch = [](int32_t i, HostTouch& out) {
            if (i < 0 || size_t(i) >= g_Touches.size())
                return false;
            out = g_Touches[size_t(i)];
            return true;
        };
        host.getScreenHeight = [] { return 480.0f; };
        SetInputHostFunctions(&host);
        g_Touches.clear();
        ResetTouchMouseSimulationState();
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        SetInputHostFunctions(nullptr);
        GetGUIEventManager().Clear();
        InputTest::TearDown();
    }
    std::vector<InputEvent> Drain()
    {
        std::vector<InputEvent> out;
        InputEvent e;
        while (GetGUIEventManager().PopEvent(e))
            out.push_back(e);
        return out;
    }
};
} // namespace

TEST(GUIEventQueue, FiltersTypesAndCopiesCommandNames)
{
    GUIEventManager& q = GetGUIEventManager();
    q.Clear();
    for (uint64_t type : {9, 10, 11, 15, 16, 20, 21})
    {
        InputEvent e;
        e.type = type;
        q.QueueEvent(e);
    }
    EXPECT_EQ(q.GetEventCount(), 0u);
    InputEvent out;
    EXPECT_FALSE(q.PopEvent(out));

    InputEvent a(1);
    a.type = 22;
    a.SetCommandName("Copy");
    q.QueueEvent(a);
    a.SetCommandName("Paste"); // the queued copy owns its own name
    InputEvent b(2);
    b.type = InputEvent::kKeyDown;
    q.QueueEvent(b);
    InputEvent c(1);
    c.type = InputEvent::kKeyUp;
    q.QueueEvent(c);
    EXPECT_EQ(q.FindLastEventForDisplay(1)->type, uint64_t(InputEvent::kKeyUp));
    EXPECT_EQ(q.FindLastEventForDisplay(3), nullptr);
    q.RemoveEvent(1);
    ASSERT_TRUE(q.PopEvent(out));
    EXPECT_EQ(out.type, 22u);
    EXPECT_STREQ(out.commandName, "Copy");
    InputEvent assigned;
    assigned = out;
    EXPECT_NE(assigned.commandName, out.commandName);
    ASSERT_TRUE(q.PopEvent(out));
    EXPECT_EQ(out.commandName, nullptr);
    EXPECT_EQ(out.type, uint64_t(InputEvent::kKeyUp));
    EXPECT_EQ(InputEvent().type, 11u);
}

TEST_F(TouchMouseTest, OneFingerDownDragUp)
{
    g_Touches = {Touch(100, 50, 0, 0, 2)};
    UpdateMouseFromTouches(0);
    auto events = Drain();
    // The first frame moves the pointer from (0, 0) and presses button 0.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, uint64_t(InputEvent::kMouseMove));
    EXPECT_EQ(events[1].type, uint64_t(InputEvent::kMouseDown));
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].clickCount, 2);
    EXPECT_EQ(events[1].pressure, 1.0f);
    EXPECT_EQ(events[1].mousePosition[1], 480.0f - 50.0f);
    EXPECT_TRUE(input->GetKeyDown(kMouseButton0Key));
    EXPECT_TRUE(InputManager::TestBit(input->keysHeld, kMouseButton0Key));
    input->EndFrame();

    g_Touches = {Touch(110, 50)};
    UpdateMouseFromTouches(0);
    events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, uint64_t(InputEvent::kMouseDrag));
    EXPECT_EQ(events[0].delta[0], 10.0f);
    EXPECT_FALSE(input->GetKeyDown(kMouseButton0Key));
    input->EndFrame();

    g_Touches = {Touch(110, 50, 3)};
    UpdateMouseFromTouches(0);
    events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, uint64_t(InputEvent::kMouseUp));
    EXPECT_EQ(events[1].type, uint64_t(InputEvent::kMouseUp));
    EXPECT_EQ(events[1].mousePosition[0], std::numeric_limits<float>::max());
    EXPECT_TRUE(input->GetKeyUp(kMouseButton0Key));
    EXPECT_FALSE(input->GetKey(kMouseButton0Key) && !input->GetKeyDown(kMouseButton0Key));
}

TEST_F(TouchMouseTest, TwoFingersAverageAndSimulationSwitch)
{
    g_Touches = {Touch(100, 100), Touch(200, 300)};
    UpdateMouseFromTouches(0);
    EXPECT_EQ(input->mousePosition.x, 150.0f);
    EXPECT_EQ(input->mousePosition.y, 200.0f);
    EXPECT_TRUE(input->GetKey(kMouseButton0Key));
    EXPECT_TRUE(input->GetKey(kMouseButton0Key + 1));
    auto events = Drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].button, 1);

    input->ResetInputAxes();
    ResetTouchMouseSimulationState();
    input->simulateMouseWithTouches = false;
    g_Touches = {Touch(10, 10)};
    UpdateMouseFromTouches(0);
    EXPECT_FALSE(input->GetAnyKey());
    EXPECT_EQ(input->mousePosition.x, 10.0f);
    EXPECT_EQ(Drain().size(), 2u);

    // A cancelled touch sends the pointer to the largest float, divided by the count.
    g_Touches = {Touch(10, 10, 4), Touch(5, 5)};
    UpdateMouseFromTouches(0);
    EXPECT_EQ(input->mousePosition.x, std::numeric_limits<float>::max() / 2.0f);
}

TEST(JoystickNames, RegistryKeepsIndexesAndDisconnectedBlanks)
{
    ClearJoystickNamesForTests();
    EXPECT_EQ(GetOrAddJoystickIndex(nullptr), -1);
    EXPECT_EQ(GetOrAddJoystickIndex("Pad A"), 0);
    EXPECT_EQ(GetOrAddJoystickIndex("Pad B"), 1);
    EXPECT_EQ(GetOrAddJoystickIndex("Pad A"), 0);
    SetJoystickConnected("Pad A", false);
    SetJoystickConnected("never registered", false);
    std::vector<core::string> names{core::string("stale")};
    GetJoystickNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "");
    EXPECT_EQ(names[1], "Pad B");
    ClearJoystickNamesForTests();
}
