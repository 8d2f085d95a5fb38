// Touch slots, phases across frames, cancels, the slot limit, ignored views,
// the accelerometer buffer and key forwarding.
#include "HostTestFixture.h"

#include "Platform/CoreMotion/CMMotionManager.h"
#include "Platform/GameController/GCController.h"
#include "PlatformDependent/iPhonePlayer/Joysticks.h"
#include "Runtime/Input/InputEvent.h"
#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/QueltView.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInput.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputGameController.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputSensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"

#include "Runtime/Input/InputHost.h"
#include "Runtime/Input/NewInputBackend.h"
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
    void TearDown() override
    {
        HostInputStop();
        HostSetInputEngineView(nullptr);
        HostTest::TearDown();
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

namespace
{
// The events the main thread queued to the input module since the last call,
// one byte string each, in order.
std::vector<std::vector<uint8_t>> TakeNewInputEvents()
{
    int32_t used = 0, count = 0;
    const uint8_t* bytes = NewInputBackend::GetMainThreadEvents(used, count);
    std::vector<std::vector<uint8_t>> events;
    for (int32_t offset = 0; offset < used && int32_t(events.size()) < count;)
    {
        NewInputEventHeader h;
        std::memcpy(&h, bytes + offset, sizeof(h));
        events.emplace_back(bytes + offset, bytes + offset + h.sizeInBytes);
        offset = (offset + h.sizeInBytes + 3) & ~3;
    }
    NewInputBackend::ConsumeMainThreadEvents();
    return events;
}

template<class T>
T As(const std::vector<uint8_t>& bytes)
{
    T value{};
    std::memcpy(&value, bytes.data(), std::min(sizeof(T), bytes.size()));
    return value;
}

class NewInputTest : public InputTest
{
protected:
    void StartWithNewInput(bool legacy)
    {
        GetPlayerSettings().enableNativePlatformBackendsForNewInputSystem = true;
        GetPlayerSettings().disableOldInputManagerSupport = !legacy;
        HostInputStart();
        ASSERT_NE(HostNewInputBackend(), nullptr);
        TakeNewInputEvents();
    }
};
} // namespace

TEST_F(NewInputTest, TouchesReachTheNewBackendWithStableIdsBeforeTheLegacySlots)
{
    using namespace iphone::NewInput;
    StartWithNewInput(true);
    HostSetInputEngineView(m_View.get());
    UITouchObjectPtr f = Finger(25, 50, 0, 1.0);
    UITouchObjectPtr g = Finger(50, 100, 0, 1.0);
    g->type = 1; // indirect
    HostTouchesChanged({f, g}, {f, g});
    f->phase = 1;
    f->moveTo({50, 150}, 1.1);
    HostTouchesChanged({f}, {f, g});
    f->phase = 3;
    HostTouchesChanged({f}, {f, g});

    auto events = TakeNewInputEvents();
    ASSERT_EQ(events.size(), 4u);
    const TouchEvent began = As<TouchEvent>(events[0]);
    EXPECT_EQ(began.header.type, kFourCCState);
    EXPECT_EQ(began.header.stateFormat, kFourCCTouch);
    EXPECT_EQ(began.header.sizeInBytes, 60);
    EXPECT_EQ(began.header.deviceId, HostNewInputBackend()->TouchscreenId());
    EXPECT_EQ(began.state.touchId, 1);
    EXPECT_EQ(began.state.phase, 1);
    EXPECT_FLOAT_EQ(began.state.position[0], 50.0f);  // 25 of 100 points -> 50 of 200 pixels
    EXPECT_FLOAT_EQ(began.state.position[1], 300.0f); // (1 - 50/200) * 400
    EXPECT_FLOAT_EQ(began.state.pressure, 1.0f);
    const TouchEvent indirect = As<TouchEvent>(events[1]);
    EXPECT_EQ(indirect.state.touchId, 2);
    EXPECT_EQ(indirect.state.flags, 1);
    const TouchEvent moved = As<TouchEvent>(events[2]);
    EXPECT_EQ(moved.state.touchId, 1);
    EXPECT_EQ(moved.state.phase, 2);
    EXPECT_FLOAT_EQ(moved.state.position[1], 100.0f);
    EXPECT_GT(moved.header.time, began.header.time);
    EXPECT_NEAR(moved.header.time - began.header.time, 0.1, 1e-3);
    const TouchEvent ended = As<TouchEvent>(events[3]);
    EXPECT_EQ(ended.state.touchId, 1);
    EXPECT_EQ(ended.state.phase, 3);
    EXPECT_NE(events[0][16] | events[1][16], 0); // event ids stamped by the module

    // The legacy path still sees the same touches.
    HostInputFrame();
    EXPECT_EQ(HostGetTouchCount(), 2u);

    // A second began for a known touch and an end for an unknown one are
    // refused with errors; a moved touch never seen begins with a new id.
    static std::vector<std::string>* s_Errors = nullptr;
    std::vector<std::string> errors;
    s_Errors = &errors;
    auto callback = [](const LogEntry& e, LogType, bool) { s_Errors->push_back(e.message); };
    RegisterLogCallback(callback);
    g->phase = 0;
    HostTouchesChanged({g}, {g});
    f->phase = 4;
    HostTouchesChanged({f}, {g});
    UITouchObjectPtr h = Finger(10, 10, 1, 2.0);
    h->phase = 7;
    HostTouchesChanged({h}, {g, h});
    h->phase = 1;
    HostTouchesChanged({h}, {g, h});
    UnregisterLogCallback(callback);
    EXPECT_EQ(errors, (std::vector<std::string>{"Touch was already allocated", "Touch was already deallocated",
                                                "Unknown touch event: 7"}));
    events = TakeNewInputEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(As<TouchEvent>(events[0]).state.touchId, 3);
    EXPECT_EQ(As<TouchEvent>(events[0]).state.phase, 1);
}

TEST_F(NewInputTest, KeysAndKeyCommandsReachTheNewBackendAndTheLegacyPath)
{
    using namespace iphone::NewInput;
    StartWithNewInput(true);
    HostKeyEventAll(97, true); // "a" is key number 15
    HostKeyEventAll(273, true); // arrow up is 63
    HostKeyEventAll(97, false);
    HostKeyEventAll(46, true);  // no key number of its own
    HostKeyEventAll(311, true); // beyond the classic codes: nothing
    auto events = TakeNewInputEvents();
    ASSERT_EQ(events.size(), 4u);
    const KeyboardEvent first = As<KeyboardEvent>(events[0]);
    EXPECT_EQ(first.header.stateFormat, kFourCCKeys);
    EXPECT_EQ(first.header.sizeInBytes, 40);
    EXPECT_EQ(first.header.deviceId, HostNewInputBackend()->KeyboardId());
    EXPECT_EQ(first.keys[1], 0x80);
    const KeyboardEvent third = As<KeyboardEvent>(events[2]);
    EXPECT_EQ(third.keys[1], 0);
    EXPECT_EQ(third.keys[7], 0x80);
    const KeyboardEvent fourth = As<KeyboardEvent>(events[3]);
    EXPECT_EQ(fourth.keys[0], 1); // unmapped codes land on key number 0
    EXPECT_EQ(std::memcmp(fourth.keys + 1, third.keys + 1, 15), 0);
    EXPECT_TRUE(GetInputManager().GetKeyDown(97)); // the legacy path got the key too
    EXPECT_TRUE(GetInputManager().GetKeyUp(97));

    HostKeyCommand("h\xC3\xA9"); // "hé": one text event per UTF-16 unit
    events = TakeNewInputEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(As<NewInputEventHeader>(events[0]).type, kFourCCText);
    EXPECT_EQ(events[0].size(), 24u);
    uint32_t character = 0;
    std::memcpy(&character, events[1].data() + 20, 4);
    EXPECT_EQ(character, 0xE9u);

    // The on-screen keyboard's composition, then its text when it is done.
    HostNewInputBackend()->SetComposition(core::string("ok"));
    HostNewInputBackend()->OnKeyboardStatus(1);
    events = TakeNewInputEvents();
    ASSERT_EQ(events.size(), 3u);
    const CompositionEvent composition = As<CompositionEvent>(events[0]);
    EXPECT_EQ(composition.type, kFourCCComposition);
    EXPECT_EQ(composition.sizeInBytes, 152);
    EXPECT_EQ(composition.length, 2);
    EXPECT_EQ(composition.characters[1], 'k');
    EXPECT_EQ(As<NewInputEventHeader>(events[2]).deviceId, HostNewInputBackend()->OnScreenKeyboardId());

    HostInputStop();
    EXPECT_EQ(HostNewInputBackend(), nullptr);
    TakeNewInputEvents(); // the removals of its devices
    HostKeyEventAll(97, true);
    EXPECT_TRUE(TakeNewInputEvents().empty());
}

TEST_F(NewInputTest, WithoutLegacyInputTouchesStillReachTheNewBackend)
{
    StartWithNewInput(false);
    UITouchObjectPtr f = Finger(10, 10, 0);
    HostTouchesChanged({f}, {f});
    EXPECT_EQ(TakeNewInputEvents().size(), 1u);
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 1u); // and the pointer event
    HostKeyEventAll(97, true);
    EXPECT_EQ(TakeNewInputEvents().size(), 1u);
    EXPECT_FALSE(GetInputManager().GetKeyDown(97)); // no legacy key state
}

TEST_F(NewInputTest, StylusTouchesUsePreciseLocationsAndGoToThePen)
{
    using namespace iphone::NewInput;
    HostSetDeviceModelForTesting("iPad7,4"); // stylus-capable
    g_HostPreciseStylusLocations = true;
    StartWithNewInput(true);
    ASSERT_NE(HostNewInputBackend()->PenId(), 0);
    UITouchObjectPtr pen = Finger(10, 20, 0);
    pen->type = 2;
    pen->hasPreciseLocation = true;
    pen->preciseLocation = pen->precisePreviousLocation = {10.5, 20.25};
    pen->altitudeAngle = 0.0;
    pen->azimuthAngle = 0.0;
    pen->force = 1.0;
    pen->maximumPossibleForce = 4.0;
    HostTouchesChanged({pen}, {pen});
    HostInputFrame();
    Touch t = Published(0);
    EXPECT_FLOAT_EQ(t.rawPosition[0], 10.5f);
    EXPECT_FLOAT_EQ(t.rawPosition[1], 20.25f);
    EXPECT_FLOAT_EQ(t.position[0], 21.0f);

    auto events = TakeNewInputEvents();
    ASSERT_EQ(events.size(), 1u);
    const PenEvent e = As<PenEvent>(events[0]);
    EXPECT_EQ(e.header.stateFormat, kFourCCPen);
    EXPECT_EQ(e.header.deviceId, HostNewInputBackend()->PenId());
    EXPECT_EQ(e.state.buttons, 1);
    EXPECT_FLOAT_EQ(e.state.position[0], 20.0f); // the pen reports the location, as touches do
    EXPECT_FLOAT_EQ(e.state.tilt[0], 1.0f);
    EXPECT_FLOAT_EQ(e.state.pressure, 0.25f);
    pen->phase = 3;
    HostTouchesChanged({pen}, {pen});
    events = TakeNewInputEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(As<PenEvent>(events[0]).state.buttons, 0);
    g_HostPreciseStylusLocations = false;
    HostSetDeviceModelForTesting(nullptr);
}

TEST_F(NewInputTest, ABackendThatCannotStartPrintsItsLineAndLegacyInputCarriesOn)
{
    // Use up the module's device registrations: the touchscreen cannot register.
    while (NewInputBackend::RegisterDevice(core::string("{}"), nullptr) != 0)
    {
    }
    GetPlayerSettings().enableNativePlatformBackendsForNewInputSystem = true;
    testing::internal::CaptureStdout();
    HostInputStart();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Could not initialize new input system\n"), std::string::npos) << out;
    EXPECT_EQ(HostNewInputBackend(), nullptr);
    UITouchObjectPtr f = Finger(10, 10, 0);
    HostTouchesChanged({f}, {f});
    HostInputFrame();
    EXPECT_EQ(HostGetTouchCount(), 1u);
}

TEST_F(InputTest, NoNewBackendUnlessThePlayerSettingAsksForIt)
{
    EXPECT_EQ(HostNewInputBackend(), nullptr);
    UITouchObjectPtr f = Finger(10, 10, 0);
    HostTouchesChanged({f}, {f});
    HostKeyEventAll(97, true);
    int32_t used = 0, count = 0;
    NewInputBackend::GetMainThreadEvents(used, count);
    EXPECT_EQ(count, 0);
}

TEST(NewInputKeyMap, ClassicKeyCodesMapToKeyNumbers)
{
    const int cases[][2] = {{8, 65},   {13, 2},    {48, 50},   {49, 41},  {57, 49},  {97, 15}, {122, 40},
                            {256, 84}, {265, 93},  {272, 83},  {276, 61}, {310, 57}, {46, 0},  {311, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(iphone::NewInput::KeyNumberForKeyCode(c[0]), c[1]) << c[0];
}

namespace
{
class MotionTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        platform::MotionSensorsStandIn::SetAvailable(true, true, true);
        g_HostGyroscopeEnabled = true;
        SetHostCompensateSensors(true);
        HostMotion() = HostMotionState();
    }
    void TearDown() override
    {
        StopMotionSensors();
        g_HostGyroscopeEnabled = false;
        HostSetInputEngineView(nullptr);
        m_EngineView.reset();
        InputTest::TearDown();
    }
    // The engine view showing its content in landscape left.
    void LandscapeLeft()
    {
        SetSystemSizeAndOrientation(400, 200, 3);
        m_EngineView = QueltView::initFromMainScreen();
        m_EngineView->onUpdateSurfaceSize({200, 100});
        ASSERT_EQ(m_EngineView->contentOrientation(), 4);
    }
    std::shared_ptr<QueltView> m_EngineView;
};
} // namespace

TEST_F(MotionTest, SensorsStartWithTheGraphicsAndAreSampledEveryFrameInTheContentOrientation)
{
    GetPlayerSettings().accelerometerFrequency = 60;
    HostStartGraphics();
    platform::CMMotionManager* motion = HostMotionManager();
    ASSERT_NE(motion, nullptr);
    EXPECT_TRUE(motion->accelerometerActive());
    EXPECT_DOUBLE_EQ(motion->accelerometerUpdateInterval, 1.0 / 60);
    EXPECT_TRUE(motion->gyroActive());
    EXPECT_TRUE(motion->deviceMotionActive());
    EXPECT_TRUE(IsGyroAvailable()); // the input code's question reaches the motion manager
    LandscapeLeft();

    platform::MotionSensorsStandIn::DeliverAccelerometer({{1, 2, 3}, 5.0});
    platform::CMDeviceMotion sample;
    sample.gravity = {0, -1, 0};
    sample.attitude = {0, 0, 0, 1};
    platform::MotionSensorsStandIn::DeliverDeviceMotion(sample);
    platform::MotionSensorsStandIn::DeliverGyro({{0.5, 0.25, 1}, 5.0});
    HostInputFrame();
    ASSERT_EQ(HostAccelerationEventCount(), 1u);
    AccelerationEvent e{};
    HostGetAccelerationEvent(0, &e);
    EXPECT_FLOAT_EQ(e.x, 2.0f);
    EXPECT_FLOAT_EQ(e.y, -1.0f);
    EXPECT_FLOAT_EQ(e.z, 3.0f);
    const HostMotionState& s = HostMotion();
    EXPECT_FLOAT_EQ(s.gravity[0], -1.0f);
    EXPECT_FLOAT_EQ(s.gravity[1], 0.0f);
    EXPECT_FLOAT_EQ(s.rotationRate[0], 0.25f);
    EXPECT_FLOAT_EQ(s.attitude[2], -0.70710677f);
    EXPECT_FLOAT_EQ(s.attitude[3], -0.70710677f);

    SetCompensateSensors(false); // as the script property does
    HostInputFrame();
    HostGetAccelerationEvent(0, &e);
    EXPECT_FLOAT_EQ(e.x, 1.0f);

    // A second start leaves the accelerometer alone; stopping releases the manager.
    motion->stopAccelerometerUpdates();
    StartMotionSensors();
    EXPECT_FALSE(HostMotionManager()->accelerometerActive());
    StopMotionSensors();
    EXPECT_EQ(HostMotionManager(), nullptr);
    EXPECT_EQ(platform::MotionSensorsStandIn::LiveManagers(), 0);
    EXPECT_FALSE(IsGyroAvailable());
}

TEST_F(MotionTest, NoAccelerometerAtFrequencyZeroAndNoSensorsWithoutLegacyInput)
{
    GetPlayerSettings().accelerometerFrequency = 0;
    HostStartGraphics();
    ASSERT_NE(HostMotionManager(), nullptr);
    EXPECT_FALSE(HostMotionManager()->accelerometerActive());
    platform::MotionSensorsStandIn::DeliverAccelerometer({{1, 2, 3}, 5.0});
    HostInputFrame();
    EXPECT_EQ(HostAccelerationEventCount(), 0u);
    StopMotionSensors();

    GetPlayerSettings().disableOldInputManagerSupport = true;
    HostStartGraphics();
    EXPECT_EQ(HostMotionManager(), nullptr);
}

TEST(MotionCompensation, VectorsQuaternionsAndHeadingsFollowTheContentOrientation)
{
    struct Case
    {
        int orientation;
        float x, y;
        float heading;
    };
    for (Case c : {Case{1, 1, 2, 10}, Case{2, -1, -2, 190}, Case{3, -2, 1, 100}, Case{4, 2, -1, 280}, Case{0, 1, 2, 10}})
    {
        float x = 1, y = 2;
        CompensateVector(c.orientation, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.orientation;
        EXPECT_FLOAT_EQ(y, c.y) << c.orientation;
        EXPECT_FLOAT_EQ(CompensateHeading(c.orientation, 10.0f), c.heading) << c.orientation;
    }
    float q[4] = {0, 0, 0, 1};
    CompensateQuaternion(2, q);
    EXPECT_EQ(std::vector<float>(q, q + 4), (std::vector<float>{0, 0, 1, 0}));
    float r[4] = {0, 0, 0, 1};
    CompensateQuaternion(4, r);
    EXPECT_FLOAT_EQ(r[2], -0.70710677f);
    EXPECT_FLOAT_EQ(r[3], -0.70710677f);
}

TEST_F(NewInputTest, SensorDevicesAnswerCommandsAndSendSamplesOnlyWhileEnabled)
{
    using namespace iphone::NewInput;
    platform::MotionSensorsStandIn::SetAvailable(true, false, true); // no gyroscope
    StartWithNewInput(true);
    iphone::NewInput::NewInputBackend* backend = HostNewInputBackend();
    ASSERT_NE(backend->Accelerometer(), nullptr);
    EXPECT_EQ(backend->Gyroscope(), nullptr);
    ASSERT_NE(backend->Motion(), nullptr);
    const int32_t accel = backend->Accelerometer()->DeviceId();

    uint8_t enabled = 7;
    EXPECT_EQ(::NewInputBackend::SendDeviceCommand(accel, kFourCCQueryEnabled, &enabled, 1), 1);
    EXPECT_EQ(enabled, 0);
    float frequency = 60.0f;
    EXPECT_EQ(::NewInputBackend::SendDeviceCommand(accel, kFourCCSetSampleFrequency, &frequency, 4), 1);
    frequency = 0.0f;
    EXPECT_EQ(::NewInputBackend::SendDeviceCommand(accel, kFourCCSampleFrequency, &frequency, 2), -1);
    EXPECT_EQ(::NewInputBackend::SendDeviceCommand(accel, kFourCCSampleFrequency, &frequency, 4), 1);
    EXPECT_FLOAT_EQ(frequency, 60.0f);
    EXPECT_EQ(::NewInputBackend::SendDeviceCommand(accel, 0x58585858, nullptr, 0), -1);

    platform::MotionSensorsStandIn::DeliverAccelerometer({{1, 2, 3}, 1.0});
    m_Loop->RunUntilIdle();
    EXPECT_TRUE(TakeNewInputEvents().empty()) << "disabled devices send nothing";

    EXPECT_EQ(::NewInputBackend::SendDeviceCommand(accel, kFourCCEnable, nullptr, 0), 1);
    // Commands naming any of the three motion devices act on device motion.
    EXPECT_EQ(::NewInputBackend::SendDeviceCommand(backend->Motion()->AttitudeId(), kFourCCEnable, nullptr, 0), 1);
    platform::MotionSensorsStandIn::DeliverAccelerometer({{1, 2, 3}, 1.0});
    platform::CMDeviceMotion motion;
    motion.gravity = {0, 0, -1};
    motion.userAcceleration = {0.5, 0, 0};
    motion.attitude = {0, 0, 1, 0};
    platform::MotionSensorsStandIn::DeliverDeviceMotion(motion);
    EXPECT_TRUE(TakeNewInputEvents().empty()) << "samples arrive on the main queue";
    m_Loop->RunUntilIdle();
    auto events = TakeNewInputEvents();
    ASSERT_EQ(events.size(), 4u);
    const VectorSensorEvent a = As<VectorSensorEvent>(events[0]);
    EXPECT_EQ(a.header.stateFormat, kFourCCAccelerometer);
    EXPECT_EQ(a.header.deviceId, accel);
    EXPECT_FLOAT_EQ(a.value[1], 2.0f);
    const VectorSensorEvent user = As<VectorSensorEvent>(events[1]);
    const AttitudeEvent attitude = As<AttitudeEvent>(events[2]);
    const VectorSensorEvent gravity = As<VectorSensorEvent>(events[3]);
    EXPECT_EQ(user.header.stateFormat, kFourCCLinearAcceleration);
    EXPECT_EQ(attitude.header.stateFormat, kFourCCAttitude);
    EXPECT_EQ(attitude.header.sizeInBytes, 40);
    EXPECT_FLOAT_EQ(attitude.value[2], 1.0f);
    EXPECT_EQ(gravity.header.stateFormat, kFourCCGravity);
    EXPECT_FLOAT_EQ(gravity.value[2], -1.0f);
    EXPECT_EQ(user.header.time, gravity.header.time);

    EXPECT_EQ(::NewInputBackend::SendDeviceCommand(accel, kFourCCQueryEnabled, &enabled, 1), 1);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(::NewInputBackend::SendDeviceCommand(accel, kFourCCDisable, nullptr, 0), 1);
    platform::MotionSensorsStandIn::DeliverAccelerometer({{1, 2, 3}, 1.0});
    m_Loop->RunUntilIdle();
    EXPECT_TRUE(TakeNewInputEvents().empty());

    // Stopping the backend removes its sensor devices.
    HostInputStop();
    events = TakeNewInputEvents();
    int removed = 0;
    for (const auto& e : events)
        removed += As<NewInputEventHeader>(e).type == kInputEventDeviceRemoved;
    EXPECT_EQ(removed, 4);
    EXPECT_EQ(::NewInputBackend::SendDeviceCommand(accel, kFourCCEnable, nullptr, 0), -1);
    platform::MotionSensorsStandIn::SetAvailable(true, true, true);
}

namespace
{
class JoystickTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        ResetJoysticksForTesting();
        platform::GameControllerStandIn::SetFrameworkAvailable(true);
    }
    void TearDown() override
    {
        platform::GameControllerStandIn::DisconnectAll();
        platform::GameControllerStandIn::SetFrameworkAvailable(true);
        ResetJoysticksForTesting();
        InputTest::TearDown();
    }
    static bool Held(const char* key) { return GetInputManager().GetKey(HostKeyCodeForName(key)); }
    // One frame as the player loop runs it: the input step, then the end of the frame.
    static void Frame()
    {
        HostInputFrame();
        GetInputManager().EndFrame();
    }
    static float Axis(int joystick, int axis) { return GetInputManager().GetJoystickAxis(joystick, axis); }
};
} // namespace

TEST_F(JoystickTest, ControllersBecomeJoysticksWithAxesButtonsAndPause)
{
    platform::GCController& pad = platform::GameControllerStandIn::Connect(true, "Acme");
    platform::GCController& basic = platform::GameControllerStandIn::Connect(false, "Basic Co", true);
    pad.extendedGamepad->leftThumbstick.xAxis.value = 0.5f;
    pad.extendedGamepad->leftThumbstick.yAxis.value = 0.25f;
    pad.extendedGamepad->rightThumbstick.yAxis.value = 1.0f;
    pad.extendedGamepad->buttonA.pressed = true;
    pad.extendedGamepad->buttonA.value = 1.0f;
    pad.extendedGamepad->leftTrigger.value = 0.5f;
    basic.gamepad->dpad.yAxis.value = 1.0f;
    basic.gamepad->dpad.up.pressed = true;
    basic.gamepad->dpad.up.value = 1.0f;
    Frame();
    EXPECT_FLOAT_EQ(Axis(1, 0), 0.5f);
    EXPECT_FLOAT_EQ(Axis(1, 1), -0.25f); // y is negated
    EXPECT_FLOAT_EQ(Axis(1, 3), -1.0f);
    EXPECT_FLOAT_EQ(Axis(1, 10), 0.5f); // the trigger's analog value
    EXPECT_FLOAT_EQ(Axis(1, 14), 1.0f);
    EXPECT_TRUE(Held("joystick 1 button 14"));
    EXPECT_TRUE(Held("joystick button 14"));
    EXPECT_FLOAT_EQ(Axis(2, 1), -1.0f);
    EXPECT_TRUE(Held("joystick 2 button 4"));
    EXPECT_TRUE(Held("joystick button 4"));
    EXPECT_FALSE(Held("joystick 2 button 14"));

    // One pause press shows as button 0 for exactly one poll; two cancel out.
    platform::GameControllerStandIn::PressPause(basic);
    pad.extendedGamepad->buttonA.pressed = false;
    Frame();
    EXPECT_TRUE(Held("joystick 2 button 0"));
    EXPECT_TRUE(Held("joystick button 0"));
    EXPECT_FALSE(Held("joystick 1 button 14"));
    EXPECT_FALSE(Held("joystick button 14"));
    Frame();
    EXPECT_FALSE(Held("joystick 2 button 0"));
    platform::GameControllerStandIn::PressPause(pad);
    platform::GameControllerStandIn::PressPause(pad);
    Frame();
    EXPECT_FALSE(Held("joystick 1 button 0"));

    // Unchanged buttons send no key events to the immediate-mode GUI.
    GetGUIEventManager().Clear();
    Frame();
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0u);
}

TEST_F(JoystickTest, TheFifthControllerNeverPausesAndNamesTellProfileAndConnection)
{
    std::vector<platform::GCController*> pads;
    for (const char* vendor : {"Acme", "Wired Inc", "Forwarded Pad", "Four", "Five"})
        pads.push_back(&platform::GameControllerStandIn::Connect(std::string(vendor) != "Four", vendor,
                                                                 std::string(vendor) == "Wired Inc"));
    Frame(); // installs the pause handlers
    platform::GameControllerStandIn::PressPause(*pads[4]);
    Frame();
    EXPECT_FALSE(Held("joystick 5 button 0"));
    EXPECT_FALSE(Held("joystick button 0"));

    std::vector<core::string> names;
    GetJoystickNames(names); // what the script call reads
    ASSERT_EQ(names.size(), 5u);
    EXPECT_STREQ(names[0].c_str(), "[extended,wireless] joystick 1 by Acme");
    EXPECT_STREQ(names[1].c_str(), "[extended,wired] joystick 2 by Wired Inc");
    EXPECT_STREQ(names[2].c_str(), "[extended,unknown] joystick 3 by Forwarded Pad");
    EXPECT_STREQ(names[3].c_str(), "[basic,wireless] joystick 4 by Four");

    platform::GameControllerStandIn::SetFrameworkAvailable(false);
    GetJoystickNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(JoystickTest, WithoutAttitudeSensorsTheAttitudeComesFromGravity)
{
    platform::GCController& pad = platform::GameControllerStandIn::Connect(true, "Motion", false, true);
    pad.motion->hasAttitudeAndRotationRate = false;
    pad.motion->gravity = {0, 0, -1};
    pad.motion->userAcceleration = {0.25, 0, 0};
    Frame();
    EXPECT_FLOAT_EQ(Axis(1, 17), -1.0f);
    EXPECT_FLOAT_EQ(Axis(1, 18), 0.25f);
    EXPECT_FLOAT_EQ(Axis(1, 27), 1.0f); // identity attitude
    pad.motion->gravity = {0, 0, 1};
    Frame();
    EXPECT_FLOAT_EQ(Axis(1, 26), 1.0f); // upside down: (0, 0, 1, 0)
    EXPECT_FLOAT_EQ(Axis(1, 27), 0.0f);

    struct Case
    {
        float a[3], b[3], q[4];
    };
    const float h = 0.70710677f;
    for (const Case& c : {Case{{0, 0, -1}, {0, 0, -1}, {0, 0, 0, 1}}, Case{{0, 0, 1}, {0, 0, -1}, {0, 0, 1, 0}},
                          Case{{1, 0, 0}, {0, 1, 0}, {0, 0, h, h}}, Case{{0, 0, 0}, {0, 0, -1}, {0, 0, 0, 1}}})
    {
        float q[4];
        ShortestArcRotation(c.a, c.b, q);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(q[i], c.q[i], 1e-6) << i;
    }
}

TEST_F(NewInputTest, GameControllersAreDevicesThatQueueTheirWholeStateOnEveryChange)
{
    using namespace iphone::NewInput;
    platform::GCController& first = platform::GameControllerStandIn::Connect(true, "Acme");
    StartWithNewInput(true);
    GameControllers& controllers = *HostNewInputBackend()->Controllers();
    const int32_t firstId = controllers.DeviceIdOf(&first);
    ASSERT_NE(firstId, 0);

    platform::GCExtendedGamepad& g = *first.extendedGamepad;
    g.buttonA.pressed = true;
    g.buttonA.value = 1.0f;
    platform::GameControllerStandIn::ValueChanged(first, g.buttonA);
    g.rightThumbstick.xAxis.value = 0.5f;
    g.rightThumbstick.yAxis.value = 0.25f;
    platform::GameControllerStandIn::ValueChanged(first, g.rightThumbstick);
    platform::GameControllerStandIn::ValueChanged(first, g.dpad.xAxis); // not a mapped element
    auto events = TakeNewInputEvents();
    ASSERT_EQ(events.size(), 2u);
    const ControllerEvent a = As<ControllerEvent>(events[0]);
    EXPECT_EQ(a.header.stateFormat, kFourCCGameController);
    EXPECT_EQ(a.header.sizeInBytes, 108);
    EXPECT_EQ(a.header.deviceId, firstId);
    EXPECT_EQ(a.buttons, 1u << kButtonA);
    EXPECT_FLOAT_EQ(a.buttonValues[kButtonA], 1.0f);
    const ControllerEvent stick = As<ControllerEvent>(events[1]);
    EXPECT_EQ(stick.buttons, 1u << kButtonA); // the whole state each time
    EXPECT_FLOAT_EQ(stick.axes[2], 0.5f);
    EXPECT_FLOAT_EQ(stick.axes[3], 0.25f); // y as the platform gives it

    // Pause: set, then cleared, two events.
    platform::GameControllerStandIn::PressPause(first);
    events = TakeNewInputEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(As<ControllerEvent>(events[0]).buttons & (1u << kButtonPause));
    EXPECT_FALSE(As<ControllerEvent>(events[1]).buttons & (1u << kButtonPause));

    // Connecting adds a device; disconnecting removes exactly that one.
    platform::GCController& second = platform::GameControllerStandIn::Connect(false, "");
    const int32_t secondId = controllers.DeviceIdOf(&second);
    EXPECT_NE(secondId, 0);
    EXPECT_NE(secondId, firstId);
    TakeNewInputEvents();
    platform::GameControllerStandIn::Disconnect(first);
    events = TakeNewInputEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(As<NewInputEventHeader>(events[0]).type, kInputEventDeviceRemoved);
    EXPECT_EQ(As<NewInputEventHeader>(events[0]).deviceId, firstId);
    EXPECT_EQ(controllers.DeviceIdOf(&second), secondId);

    // After the backend stops, the controller's handlers reach nothing.
    HostInputStop();
    TakeNewInputEvents();
    platform::GameControllerStandIn::PressPause(second);
    EXPECT_TRUE(TakeNewInputEvents().empty());
    platform::GameControllerStandIn::DisconnectAll();
}

TEST_F(NewInputTest, TheGraphicsStartCreatesTheBackendAndTheEngineViewsTouchesReachIt)
{
    GetPlayerSettings().enableNativePlatformBackendsForNewInputSystem = true;
    HostStartGraphics(); // as the player's start does
    ASSERT_NE(HostNewInputBackend(), nullptr);
    TakeNewInputEvents();
    std::shared_ptr<QueltView> view = QueltView::initFromMainScreen();
    UITouchObjectPtr f = Finger(10, 10, 0);
    f->view = view.get();
    view->touchesBegan({f}, {f});
    auto events = TakeNewInputEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(As<iphone::NewInput::TouchEvent>(events[0]).header.deviceId, HostNewInputBackend()->TouchscreenId());
    StopMotionSensors();
    HostSetInputEngineView(nullptr);
}
