#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "InputTestSupport.h"
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Input/InputBindings.h"
#include "Runtime/Input/InputEvent.h"

using namespace InputBindings;

namespace InputTestScripts
{
struct Camera : scriptruntime::Object
{
    void* m_CachedPtr;
};
} // namespace InputTestScripts
QUELT_SCRIPT_CLASS(InputTestScripts::Camera, "QueltEngine.CoreModule.dll", "QueltEngine", "Camera")
{
    decl.Field<&InputTestScripts::Camera::m_CachedPtr>("m_CachedPtr");
}

namespace
{
class InputBindingsTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        scriptruntime::CreateRootDomain("input-test");
        InputHostFunctions host;
        host.getTouchCount = [] { return int32_t(2); };
        host.getTouch = [](int32_t i, HostTouch& out) {
            if (i != 0)
                return false; // the host lost the second touch
            out = HostTouch{};
            out.tapCount = 3;
            return true;
        };
        host.getAccelerationEventCount = [] { return int32_t(1); };
        host.getAccelerationEvent = [](int32_t, HostAccelerationEvent& out) {
            out = {1, 2, 3, 0.5f};
            return true;
        };
        SetInputHostFunctions(&host);
    }
    void TearDown() override
    {
        SetInputHostFunctions(nullptr);
        scriptruntime::Shutdown();
        InputTest::TearDown();
    }
    ScriptingStringPtr Str(const char* text) { return Scripting::NewStringUTF8(text); }

    // The message of the ArgumentException the call raises, or "<none>".
    std::string Raised(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const scriptruntime::ManagedException& e)
        {
            EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClassFast(e.Get())), "ArgumentException");
            return scriptruntime::ExceptionMessage(e.Get());
        }
        return "<none>";
    }
};
} // namespace

TEST_F(InputBindingsTest, KeyAndMouseButtonArgumentChecks)
{
    const struct { std::function<void()> call; const char* message; } cases[] = {
        {[] { GetKeyInt(670); }, "Invalid KeyCode enum."},
        {[] { GetKeyInt(-1); }, "Invalid KeyCode enum."},
        {[] { GetKeyDownInt(1000); }, "Invalid KeyCode enum."},
        {[] { GetKeyUpInt(-5); }, "Invalid KeyCode enum."},
        {[] { GetKeyInt(0); }, "<none>"},
        {[] { GetKeyInt(669); }, "<none>"},
        {[this] { GetKeyString(Str("")); }, "Input Key named:  is unknown"},
        {[this] { GetKeyDownString(Str("spacebar")); }, "Input Key named: spacebar is unknown"},
        {[this] { GetKeyUpString(Str("space")); }, "<none>"},
        {[] { GetMouseButton(7); }, "Invalid mouse button index."},
        {[] { GetMouseButtonDown(-1); }, "Invalid mouse button index."},
        {[] { GetMouseButtonUp(6); }, "<none>"},
        {[] { HostTouch t; GetTouch_Injected(2, &t); }, "Index out of bounds."},
        {[] { HostTouch t; GetTouch_Injected(-1, &t); }, "Index out of bounds."},
        {[] { HostTouch t; GetTouch_Injected(1, &t); }, "Internal error."},
        {[] { HostAccelerationEvent e; GetAccelerationEvent_Injected(1, &e); }, "Index out of bounds."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Raised(c.call), c.message);
}

TEST_F(InputBindingsTest, QueriesReadTheInputState)
{
    input->SetKeyState(669, true);
    input->SetKeyState(32, true);
    input->SetKeyState(kMouseButton0Key + 6, true);
    EXPECT_TRUE(GetKeyInt(669));
    EXPECT_TRUE(GetKeyString(Str("space")));
    EXPECT_TRUE(GetKeyDownString(Str("space")));
    EXPECT_FALSE(GetKeyUpString(Str("space")));
    EXPECT_TRUE(GetMouseButton(6));
    EXPECT_FALSE(GetMouseButton(0));
    EXPECT_TRUE(GetButton(Str("Jump")));
    EXPECT_TRUE(get_anyKeyDown());

    HostTouch t;
    t.tapCount = 99;
    GetTouch_Injected(0, &t);
    EXPECT_EQ(t.tapCount, 3);
    // A failing call zeroes its out-value before raising.
    t.tapCount = 99;
    Raised([&] { GetTouch_Injected(5, &t); });
    EXPECT_EQ(t.tapCount, 0);
    HostAccelerationEvent e{};
    GetAccelerationEvent_Injected(0, &e);
    EXPECT_EQ(e.timeStep, 0.5f);

    input->mousePosition = {3, 4};
    float p[3] = {9, 9, 9};
    get_mousePosition_Injected(p);
    EXPECT_EQ(p[0], 3.0f);
    EXPECT_EQ(p[1], 4.0f);
    EXPECT_EQ(p[2], 0.0f);
    input->inputString = "hé";
    EXPECT_EQ(Scripting::StringToCore(get_inputString()), "hé");
    set_simulateMouseWithTouches(false);
    EXPECT_FALSE(input->simulateMouseWithTouches);
    EXPECT_FALSE(get_mousePresent());
    EXPECT_TRUE(get_touchSupported());
    EXPECT_EQ(get_touchCount(), 2);

    ClearJoystickNamesForTests();
    GetOrAddJoystickIndex("Pad");
    ScriptingArrayPtr names = GetJoystickNames();
    ASSERT_EQ(ScriptingArrayLength(names), 1);
    EXPECT_EQ(Scripting::StringToCore(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObject(names, 0))), "Pad");
    ClearJoystickNamesForTests();
}

TEST_F(InputBindingsTest, CameraRaycastWithoutCameraHitsNothing)
{
    static bool called = false;
    SetCameraRaycastFunctions([](Object&, const ScriptRay&, float) -> Object* { called = true; return nullptr; }, nullptr);
    ScriptRay ray{{0, 0, 0}, {0, 0, 1}};
    EXPECT_EQ(CameraRaycastHelper::RaycastTry_Injected(nullptr, &ray, 10.0f, -1), nullptr);
    EXPECT_EQ(CameraRaycastHelper::RaycastTry2D_Injected(nullptr, &ray, 10.0f, -1), nullptr);
    EXPECT_FALSE(called);

    // A wrapper whose native camera was destroyed no longer holds a native pointer.
    ScriptingImagePtr core = scriptruntime::LoadAssembly("QueltEngine.CoreModule.dll");
    ASSERT_NE(core, nullptr);
    ScriptingObjectPtr wrapper = Scripting::NewObject(ScriptingClassFromName(core, "QueltEngine", "Camera"));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(CameraRaycastHelper::RaycastTry_Injected(wrapper, &ray, 10.0f, -1), nullptr);
    EXPECT_FALSE(called);
    // A live camera reaches the camera's ray test.
    ScriptingObjectSetCachedPtr(wrapper, input);
    EXPECT_EQ(CameraRaycastHelper::RaycastTry_Injected(wrapper, &ray, 10.0f, -1), nullptr);
    EXPECT_TRUE(called);
    ScriptingObjectSetCachedPtr(wrapper, nullptr);
    SetCameraRaycastFunctions(nullptr, nullptr);
}
