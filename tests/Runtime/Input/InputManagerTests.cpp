#include <gtest/gtest.h>

#include "InputTestSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeObject.h"

TEST(KeyNames, TableAndConversions)
{
    InitKeyNameMap();
    const struct { int code; const char* name; } cases[] = {
        {0, ""}, {8, "backspace"}, {13, "return"}, {27, "escape"}, {32, "space"}, {33, "!"}, {48, "0"},
        {97, "a"}, {126, "~"}, {127, "delete"}, {160, "world 0"}, {255, "world 95"}, {256, "[0]"},
        {265, "[9]"}, {266, "[.]"}, {271, "enter"}, {272, "equals"}, {273, "up"}, {281, "page down"},
        {282, "f1"}, {296, "f15"}, {300, "numlock"}, {306, "left ctrl"}, {322, "undo"}, {323, "mouse 0"},
        {329, "mouse 6"}, {330, "joystick button 0"}, {349, "joystick button 19"},
        {350, "joystick 1 button 0"}, {669, "joystick 16 button 19"}, {65, ""}, {128, ""}, {297, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(KeyNames[c.code], c.name);
        EXPECT_EQ(KeyToString(c.code), c.name);
        if (*c.name)
            EXPECT_EQ(StringToKey(c.name), c.code);
    }
    EXPECT_EQ(KeyToString(670), "");
    EXPECT_EQ(KeyToString(-1), "");
    EXPECT_EQ(StringToKey(""), 0);
    EXPECT_EQ(StringToKey("no such key"), 0);
    EXPECT_EQ(StringToKey("A"), 0); // names are case-sensitive; capitals have no key

    const struct { uint32_t joystick; int32_t button; int32_t key; } joy[] = {
        {0, 0, 330}, {1, 0, 350}, {16, 19, 669}, {17, 0, 0}, {0xFFFFFFFFu, 0, 0}, {0, -1, 0}, {0, 20, 0},
    };
    for (const auto& j : joy)
        EXPECT_EQ(JoystickButtonToKey(j.joystick, j.button), j.key) << j.joystick << " " << j.button;
    EXPECT_EQ(HashAxisName("", 0), 0x811c9dc5u);
    EXPECT_EQ(HashAxisName("a", 1), 0xe40c292cu);
}

TEST_F(InputTest, DefaultAxes)
{
    const auto& axes = input->GetAxes();
    ASSERT_EQ(axes.size(), 18u);
    const char* names[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y",
                           "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump",
                           "Submit", "Submit", "Cancel"};
    for (size_t i = 0; i < axes.size(); ++i)
    {
        EXPECT_EQ(axes[i].m_Name, names[i]);
        EXPECT_EQ(axes[i].nameHash, HashAxisName(names[i], strlen(names[i])));
    }
    EXPECT_EQ(axes[0].positiveKey, StringToKey("right"));
    EXPECT_EQ(axes[0].altNegativeKey, StringToKey("a"));
    EXPECT_TRUE(axes[0].snap);
    EXPECT_EQ(axes[2].altPositiveKey, kMouseButton0Key);
    EXPECT_TRUE(axes[10].invert);
    EXPECT_EQ(axes[10].type, 2);
    EXPECT_FLOAT_EQ(axes[10].dead, 0.19f);
    EXPECT_EQ(axes[16].altPositiveKey, 32);
    EXPECT_TRUE(input->simulateMouseWithTouches);
    EXPECT_TRUE(input->eatKeyPressOnTextFieldFocus);
    EXPECT_EQ(input->joystickAxes.size(), 17u);
    EXPECT_EQ(input->joystickAxes[16].size(), 28u);
}

TEST_F(InputTest, KeyAxisRisesFallsSnapsAndFreezes)
{
    const int right = StringToKey("right"), left = StringToKey("left");
    input->SetKeyState(right, true);
    for (int frame = 1; frame <= 20; ++frame)
    {
        Frame();
        EXPECT_NEAR(input->GetAxis("Horizontal"), 0.05f * frame, 1e-5f) << frame;
        EXPECT_EQ(input->GetAxisRaw("Horizontal"), 1.0f);
    }
    EXPECT_EQ(input->GetAxis("Horizontal"), 1.0f);
    input->SetKeyState(right, false);
    for (int frame = 1; frame <= 20; ++frame)
    {
        Frame();
        EXPECT_NEAR(input->GetAxis("Horizontal"), 1.0f - 0.05f * frame, 1e-5f) << frame;
        EXPECT_EQ(input->GetAxisRaw("Horizontal"), 0.0f);
    }
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);

    // Snap: from 0.5, the opposite key jumps to 0 first, then moves on.
    input->GetAxes()[0].value = 0.5f;
    input->SetKeyState(left, true);
    Frame();
    EXPECT_EQ(input->GetAxes()[0].value, 0.0f);
    Frame();
    EXPECT_NEAR(input->GetAxes()[0].value, -0.05f, 1e-5f);

    // Both keys: value freezes, raw is 0.
    input->SetKeyState(right, true);
    Frame();
    EXPECT_NEAR(input->GetAxes()[0].value, -0.05f, 1e-5f);
    EXPECT_EQ(input->GetAxes()[0].rawValue, 0.0f);
}

TEST_F(InputTest, JoystickAxisDeadZoneInvertAndMerge)
{
    const struct { float stick; float expected; } cases[] = {
        {0.5f, -(0.5f - 0.19f) / 0.81f}, {0.1f, 0.0f}, {-0.1f, 0.0f}, {1.0f, -1.0f}, {-2.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        input->SetJoystickAxis(3, 1, c.stick);
        Frame();
        EXPECT_NEAR(input->GetAxes()[10].value, c.expected, 1e-5f) << c.stick;
        EXPECT_NEAR(input->GetAxes()[10].rawValue, -c.stick, 1e-6f);
        EXPECT_EQ(input->GetJoystickAxis(0, 1), c.stick);
    }
    // Row 0 takes the value of largest magnitude over all joysticks.
    input->SetJoystickAxis(3, 1, 0.2f);
    input->SetJoystickAxis(5, 1, -0.7f);
    input->ProcessInput();
    EXPECT_EQ(input->GetJoystickAxis(0, 1), -0.7f);
    // Out-of-range rows and axes are ignored and read as 0.
    input->SetJoystickAxis(17, 0, 1.0f);
    input->SetJoystickAxis(0, 28, 1.0f);
    EXPECT_EQ(input->GetJoystickAxis(17, 0), 0.0f);
}

TEST_F(InputTest, MouseAxesAndLargestMagnitudeWins)
{
    input->mouseDelta = {10.0f, -4.0f};
    input->mouseScrollDelta = {2.0f, 3.0f};
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse Y"), -0.4f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse ScrollWheel"), 0.3f);
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse X"), 1.0f); // raw of a mouse axis is its value
    EXPECT_EQ(input->GetAxis("Unknown"), 0.0f);

    // Two "Horizontal" axes: the larger magnitude; on a tie the first found.
    input->GetAxes()[0].value = 0.3f;
    input->GetAxes()[9].value = -0.6f;
    EXPECT_EQ(input->GetAxis("Horizontal"), -0.6f);
    input->GetAxes()[9].value = -0.3f;
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.3f);
}

TEST_F(InputTest, ButtonEdgesWithinOneFrame)
{
    const int space = StringToKey("space");
    input->SetKeyState(space, true);
    input->SetKeyState(space, false);
    EXPECT_TRUE(input->GetButton("Jump"));
    EXPECT_TRUE(input->GetButtonDown("Jump"));
    EXPECT_TRUE(input->GetButtonUp("Jump"));
    EXPECT_TRUE(input->GetAnyKey());
    EXPECT_TRUE(input->GetAnyKeyDown());
    input->EndFrame();
    EXPECT_FALSE(input->GetButton("Jump"));
    EXPECT_FALSE(input->GetButtonDown("Jump"));
    EXPECT_FALSE(input->GetButtonUp("Jump"));
    EXPECT_FALSE(input->GetAnyKey());

    // Held keys persist; a second down does not set the edge again.
    input->SetKeyState(space, true);
    input->EndFrame();
    input->SetKeyState(space, true);
    EXPECT_TRUE(input->GetButton("Submit"));
    EXPECT_FALSE(input->GetButtonDown("Submit"));
    input->inputString = "abc";
    input->mouseDelta = {1, 1};
    input->EndFrame();
    EXPECT_TRUE(input->inputString.empty());
    EXPECT_EQ(input->mouseDelta.x, 0.0f);

    input->GetAxes()[0].value = 0.7f;
    input->ResetInputAxes();
    EXPECT_FALSE(input->GetAnyKey());
    EXPECT_EQ(input->GetAxes()[0].value, 0.0f);
}

namespace
{
// Writes the axes as an older layout would: version `version`, `count` axes.
struct StoredAxes
{
    int version;
    dynamic_array<InputAxis> axes;
    static const char* GetTypeString() { return "InputManager"; }
    template<class T>
    void Transfer(T& t)
    {
        t.SetVersion(version);
        t.Transfer(axes, "m_Axes");
    }
};
} // namespace

TEST_F(InputTest, StoredAxesRoundTripAndUpgrade)
{
    for (int version : {1, 2})
    {
        SCOPED_TRACE(version);
        StoredAxes stored{version, {}};
        InputAxis a("Throttle");
        a.positiveKey = StringToKey("joystick 2 button 3");
        a.negativeKey = StringToKey("page up");
        a.gravity = 2.5f;
        a.invert = true;
        a.type = 2;
        a.axis = 7;
        a.joyNum = 4;
        stored.axes.push_back(a);
        InputAxis unknown("Odd");
        stored.axes.push_back(unknown);

        TypeTree tree;
        {
            TypeTreeTransfer t(tree, 0, &stored, sizeof(stored));
            t.Transfer(stored, "Base");
        }
        dynamic_array<uint8_t> bytes;
        {
            MemoryCacheWriter cache(bytes);
            BinaryWriteTransfer w;
            w.GetCachedWriter().InitWrite(cache);
            w.Transfer(stored, "Base");
            w.GetCachedWriter().CompleteWriting();
        }
        InputManager* loaded = Object::Produce<InputManager>();
        {
            MemoryCacheReader cache(bytes);
            SafeBinaryRead reader;
            reader.InitRead(tree.Root(), 0, bytes.size(), 0).InitRead(cache, 0, bytes.size());
            loaded->VirtualRedirectTransfer(reader);
            reader.GetCachedReader().End();
        }
        const auto& axes = loaded->GetAxes();
        ASSERT_EQ(axes.size(), version == 1 ? 5u : 2u);
        EXPECT_EQ(axes[0].m_Name, "Throttle");
        EXPECT_EQ(axes[0].nameHash, HashAxisName("Throttle", 8));
        EXPECT_EQ(axes[0].positiveKey, 373);
        EXPECT_EQ(axes[0].negativeKey, 280);
        EXPECT_EQ(axes[0].gravity, 2.5f);
        EXPECT_TRUE(axes[0].invert);
        EXPECT_EQ(axes[0].axis, 7);
        EXPECT_EQ(axes[0].joyNum, 4);
        EXPECT_EQ(axes[1].positiveKey, 0);
        if (version == 1)
        {
            EXPECT_EQ(axes[2].m_Name, "Submit");
            EXPECT_EQ(axes[3].m_Name, "Submit");
            EXPECT_EQ(axes[4].m_Name, "Cancel");
        }

        // The plain stream reader reads what the writer wrote, without upgrades.
        dynamic_array<uint8_t> again;
        {
            MemoryCacheWriter cache(again);
            BinaryWriteTransfer w;
            w.GetCachedWriter().InitWrite(cache);
            loaded->VirtualRedirectTransfer(w);
            w.GetCachedWriter().CompleteWriting();
        }
        InputManager* copy = Object::Produce<InputManager>();
        {
            MemoryCacheReader cache(again);
            BinaryReadTransfer r;
            r.GetCachedReader().InitRead(cache, 0, again.size());
            copy->VirtualRedirectTransfer(r);
            r.GetCachedReader().End();
        }
        ASSERT_EQ(copy->GetAxes().size(), axes.size());
        EXPECT_EQ(copy->GetAxes()[0].positiveKey, 373);
        Object::Delete(loaded);
        Object::Delete(copy);
    }
}
