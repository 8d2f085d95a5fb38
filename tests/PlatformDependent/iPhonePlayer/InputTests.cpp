// Touch slots, phases across frames, cancels, the slot limit, ignored views,
// the accelerometer buffer and key forwarding.
#include "HostTestFixture.h"

#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include "Runtime/Input/InputHost.h"
#include "Runtime/Logging/LogAssert.h"

using platform::UITouchObject;
using platform::UITouchObjectPtr;
using platform::UITouchSet;

namespace
{
class InputTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_View = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {100, 200}});
        SetSystemSizeAndOrientation(200, 400, 1);
        HostInputStart();
        GetHostStartupState().inputResetDone = true;
    }
    UITouchObjectPtr Finger(double x, double y, int phase, double t = 0.0)
    {
        auto touch = std::make_shared<UITouchObject>();
        touch->view = m_View.get();
        touch->location = touch->previousLocation = {x, y};
        touch->phase = phase;
        touch->timestamp = t;
        return touch;
    }
    Touch Published(unsigned i)
    {
        Touch t{};
        EXPECT_TRUE(HostGetTouch(i, &t));
        return t;
    }
    std::shared_ptr<platform::UIView> m_View;
};
} // namespace

TEST_F(InputTest, TouchBeganAndEndedBetweenFramesIsPublishedTwiceThenFreed)
{
    UITouchObjectPtr f = Finger(50, 50, 0, 1.0);
    HostTouchesChanged({f}, {f});
    f->phase = 3;
    f->timestamp = 1.01;
    HostTouchesChanged({f}, {f});
    HostInputFrame();
    ASSERT_EQ(HostGetTouchCount(), 1u);
    Touch t = Published(0);
    EXPECT_EQ(t.phase, 0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_FLOAT_EQ(t.position[0], 100.0f); // 50 of 100 points -> 100 of 200 pixels
    EXPECT_FLOAT_EQ(t.position[1], 300.0f); // y flipped: (1 - 50/200) * 400
    HostInputFrame();
    ASSERT_EQ(HostGetTouchCount(), 1u);
    EXPECT_EQ(Published(0).phase, 3);
    HostInputFrame();
    EXPECT_EQ(HostGetTouchCount(), 0u);
    Touch none{};
    EXPECT_FALSE(HostGetTouch(0, &none));
}

TEST_F(InputTest, PhasesMovedStationaryAndCancelledByDisappearance)
{
    UITouchObjectPtr a = Finger(10, 10, 0), b = Finger(20, 20, 0);
    HostTouchesChanged({a, b}, {a, b});
    HostInputFrame();
    a->phase = 1;
    a->moveTo({30, 10}, 0.1);
    a->phase = 2; // stops, then moves again within the frame
    HostTouchesChanged({a}, {a, b});
    a->phase = 1;
    a->moveTo({40, 10}, 0.11);
    HostTouchesChanged({a}, {a, b});
    HostInputFrame();
    ASSERT_EQ(HostGetTouchCount(), 2u);
    EXPECT_EQ(Published(0).phase, 1);
    EXPECT_EQ(Published(1).phase, 2);
    EXPECT_FLOAT_EQ(Published(0).positionDelta[0], 60.0f); // both moves of the frame: 30 points = 60 pixels
    EXPECT_EQ(HostActiveTouchCount(), 2);
    // b vanishes from the event's touches without an end: cancelled.
    a->phase = 1;
    HostTouchesChanged({a}, {a});
    HostInputFrame();
    EXPECT_EQ(Published(1).phase, 4);
    EXPECT_EQ(HostActiveTouchCount(), 1);
}

TEST_F(InputTest, The129thFingerIsDroppedWithAnError)
{
    UITouchSet fingers;
    for (int i = 0; i < 129; ++i)
        fingers.push_back(Finger(i % 100, 10, 0));
    int errors = 0;
    static int* s_Errors = nullptr;
    s_Errors = &errors;
    auto callback = [](const LogEntry& e, LogType, bool) {
        if (std::string(e.message) == "Out of free touches!")
            ++*s_Errors;
    };
    RegisterLogCallback(callback);
    HostTouchesChanged(fingers, fingers);
    UnregisterLogCallback(callback);
    HostInputFrame();
    EXPECT_EQ(HostGetTouchCount(), 128u);
    EXPECT_EQ(errors, 1);
}

TEST_F(InputTest, IgnoredViewsAndPointerEventsWithoutLegacyInput)
{
    HostSetTouchViewMode(m_View.get(), 0);
    UITouchObjectPtr f = Finger(10, 10, 0);
    HostTouchesChanged({f}, {f});
    HostInputFrame();
    EXPECT_EQ(HostGetTouchCount(), 0u);
    HostSetTouchViewMode(m_View.get(), 7);

    GetPlayerSettings().disableOldInputManagerSupport = true;
    HostInputStart();
    HostTouchesChanged({f}, {f});
    f->phase = 2;
    HostTouchesChanged({f}, {f});
    f->phase = 3;
    HostTouchesChanged({f}, {f});
    GUIEventManager& events = GetGUIEventManager();
    ASSERT_EQ(events.GetEventCount(), 2u);
    EXPECT_EQ(events.GetEvent(0).type, InputEvent::kMouseDown);
    EXPECT_EQ(events.GetEvent(1).type, InputEvent::kMouseUp);
    EXPECT_EQ(events.GetEvent(1).clickCount, 1);
}

TEST_F(InputTest, AccelerationIsBoundedPerFrameAndKeysReachTheInputManager)
{
    for (int i = 0; i < 125; ++i)
        HostAddAcceleration(0.1f * i, 0, -1, 10.0 + i * 0.01);
    EXPECT_EQ(HostAccelerationEventCount(), 120u);
    AccelerationEvent e{};
    HostGetAccelerationEvent(1, &e);
    EXPECT_NEAR(e.deltaTime, 0.01f, 1e-5);
    float x, y, z;
    HostLastAcceleration(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, 12.4f);
    HostInputFrame();
    HostAddAcceleration(1, 2, 3, 20.0);
    EXPECT_EQ(HostAccelerationEventCount(), 1u);

    HostKeyEvent(HostKeyCodeForName("a"), true);
    HostKeyEvent(97, false);
    EXPECT_TRUE(GetInputManager().GetKeyDown(97));
    EXPECT_TRUE(GetInputManager().GetKeyUp(97));
    EXPECT_STREQ(GetInputManager().inputString.c_str(), "a");
    EXPECT_EQ(HostKeyCodeForName("no such key"), 0);
    HostJoystickAxis(99, 0, 1.0f); // out of range: ignored
    HostJoystickAxis(1, 2, 0.5f);
    EXPECT_FLOAT_EQ(GetInputManager().GetJoystickAxis(1, 2), 0.5f);
}

TEST_F(InputTest, TouchesReachTheTouchToMouseSimulationThroughTheHostFunctions)
{
    UITouchObjectPtr f = Finger(50, 50, 0);
    HostTouchesChanged({f}, {f});
    HostInputFrame(); // publishes the touch, then simulates the mouse from it
    EXPECT_EQ(GetTouchCount(), 1);
    HostTouch t{};
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_FLOAT_EQ(t.position[0], 100.0f);
    EXPECT_TRUE(GetInputManager().GetKeyDown(kMouseButton0Key));
    EXPECT_FLOAT_EQ(GetInputManager().mousePosition.x, 100.0f);
    EXPECT_FLOAT_EQ(GetInputManager().mousePosition.y, 300.0f);
}
