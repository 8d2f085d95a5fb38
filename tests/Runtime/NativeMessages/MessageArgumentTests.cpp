// A queued message's argument becomes the script value SendMessage passes on:
// boxed System.Int32 and System.Single, a string from the text's bytes, an
// object array of converted elements, null for no value and below ten levels
// of nesting.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/NativeMessages/SendMessageQueue.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
class MessageArgumentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitializeObjectModel();
        ASSERT_TRUE(StartScriptRuntime("", "", 0, nullptr));
        s_Mono = new MonoManager(kMemDefault, kCreateObjectDefault);
        s_Mono->SetAssemblies({"QueltEngine.dll", "QueltEngine.CoreModule.dll"}, {0, 2});
        s_Mono->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    static void TearDownTestSuite()
    {
        delete s_Mono;
        StopScriptRuntime();
        CleanupObjectModel();
    }
    static MonoManager* s_Mono;
};
MonoManager* MessageArgumentTest::s_Mono = nullptr;

MessageArgument Integer(int32_t value)
{
    MessageArgument a;
    a.kind = MessageArgument::kInteger;
    a.integer = value;
    return a;
}

MessageArgument Nested(int levels)
{
    MessageArgument a = Integer(7);
    for (int i = 1; i < levels; ++i)
    {
        MessageArgument outer;
        outer.kind = MessageArgument::kArray;
        outer.array.push_back(a);
        a = outer;
    }
    return a;
}

// The value at the bottom of a chain of one-element arrays, and its depth.
ScriptingObjectPtr Bottom(ScriptingObjectPtr value, int& depth)
{
    depth = 1;
    const CommonScriptingClasses& classes = GetScriptingCommonClasses();
    while (value != nullptr && ScriptingObjectGetClassFast(value) != classes.int32)
    {
        ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(value);
        if (ScriptingArrayLength(array) != 1)
            return nullptr;
        value = ScriptingArrayGetObject(array, 0);
        ++depth;
    }
    return value;
}

TEST_F(MessageArgumentTest, EachKindConvertsToItsScriptValue)
{
    const CommonScriptingClasses& classes = GetScriptingCommonClasses();
    ScriptingObjectPtr integer = ConvertMessageArgument(Integer(-42));
    ASSERT_NE(integer, nullptr);
    EXPECT_EQ(ScriptingObjectGetClassFast(integer), classes.int32);
    EXPECT_EQ(*static_cast<int32_t*>(scriptruntime::Unbox(integer)), -42);

    MessageArgument single;
    single.kind = MessageArgument::kFloat;
    single.floatValue = 2.5f;
    ScriptingObjectPtr boxed = ConvertMessageArgument(single);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(ScriptingObjectGetClassFast(boxed), classes.floatSingle);
    EXPECT_EQ(*static_cast<float*>(scriptruntime::Unbox(boxed)), 2.5f);

    const std::string bytes = "{\"a\":\"caf\xc3\xa9\\n\"}";
    ScriptingObjectPtr text = ConvertMessageArgument(MessageArgument::Text(bytes));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(scriptruntime::StringToUtf8(reinterpret_cast<scriptruntime::String*>(text)), bytes);

    for (int32_t kind : {0, 1, 6, -1})
    {
        MessageArgument none;
        none.kind = kind;
        EXPECT_EQ(ConvertMessageArgument(none), nullptr) << kind;
    }

    MessageArgument array;
    array.kind = MessageArgument::kArray;
    array.array = {Integer(1), MessageArgument::Text("two"), MessageArgument()};
    ScriptingArrayPtr converted = reinterpret_cast<ScriptingArrayPtr>(ConvertMessageArgument(array));
    ASSERT_NE(converted, nullptr);
    ASSERT_EQ(ScriptingArrayLength(converted), 3);
    EXPECT_EQ(*static_cast<int32_t*>(scriptruntime::Unbox(ScriptingArrayGetObject(converted, 0))), 1);
    EXPECT_EQ(scriptruntime::StringToUtf8(reinterpret_cast<scriptruntime::String*>(ScriptingArrayGetObject(converted, 1))),
              "two");
    EXPECT_EQ(ScriptingArrayGetObject(converted, 2), nullptr);
}

TEST_F(MessageArgumentTest, NestingBeyondTenLevelsBecomesNull)
{
    int depth = 0;
    ScriptingObjectPtr ten = Bottom(ConvertMessageArgument(Nested(10)), depth);
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(depth, 10);
    EXPECT_EQ(*static_cast<int32_t*>(scriptruntime::Unbox(ten)), 7);
    EXPECT_EQ(Bottom(ConvertMessageArgument(Nested(11)), depth), nullptr);
    EXPECT_EQ(depth, 11);
    // The depth counter is back at zero: a flat value converts again.
    EXPECT_NE(ConvertMessageArgument(Integer(3)), nullptr);
}
} // namespace
