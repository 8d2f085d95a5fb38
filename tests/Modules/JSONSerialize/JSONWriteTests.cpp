// Declared fields rendered as JSON text: member order, groups, versions,
// escapes, the shortest float forms with NaN and the infinities, compact and
// indented output, option 2's skipped fields and the bad-parent error.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
std::vector<std::string> g_Errors;
void CaptureErrors(const LogEntry& entry, LogType, bool)
{
    if (entry.mode & kError)
        g_Errors.push_back(std::string(entry.message) + " @" + entry.file);
}

std::string Render(JSONWrite& writer, bool pretty = false)
{
    core::string out;
    writer.OutputToString(out, pretty);
    return std::string(out.c_str(), out.size());
}

TEST(JSONWrite, FieldsGroupsAndVersionsRenderInDeclarationOrder)
{
    JSONWrite empty(0);
    EXPECT_EQ(Render(empty), "{}");

    JSONWrite writer(0);
    writer.Transfer(int32_t(-3), "count");
    writer.Transfer(true, "enabled");
    writer.BeginGroup("position");
    writer.SetVersion(2);
    writer.Transfer(1.0f, "x");
    writer.Transfer(0.5, "y");
    writer.EndGroup();
    writer.Transfer(uint64_t(18446744073709551615ull), "big");
    writer.Transfer(int32_t(1), "count"); // duplicates are kept, not merged
    EXPECT_EQ(Render(writer), R"({"count":-3,"enabled":true,"position":{"serializedVersion":"2","x":1.0,"y":0.5},)"
                              R"("big":18446744073709551615,"count":1})");
}

TEST(JSONWrite, ValueTextsFollowTheWritersForms)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {{1.0, "1.0"}, {0.5, "0.5"}, {1e30, "1e30"}, {1.234e-7, "1.234e-7"}, {0.0, "0.0"}, {-0.0, "0.0"},
                 {double(nan), "NaN"}, {inf, "Infinity"}, {-inf, "-Infinity"}};
    for (const Case& c : cases)
    {
        JSONWrite writer(0);
        writer.Transfer(c.value, "v");
        EXPECT_EQ(Render(writer), std::string(R"({"v":)") + c.text + "}") << c.text;
    }
    JSONWrite floats(0);
    floats.Transfer(nan, "f");
    EXPECT_EQ(Render(floats), R"({"f":NaN})");

    JSONWrite text(0);
    text.Transfer(core::string("line\n\"quoted\" back\\slash \x01 caf\xc3\xa9"), "s");
    EXPECT_EQ(Render(text), "{\"s\":\"line\\n\\\"quoted\\\" back\\\\slash \\u0001 caf\xc3\xa9\"}");
}

TEST(JSONWrite, PrettyOutputIndentsFourSpaces)
{
    JSONWrite writer(0);
    writer.Transfer(int32_t(1), "a");
    EXPECT_EQ(Render(writer, true), "{\n    \"a\": 1\n}");

    JSONWrite nested(0);
    nested.BeginGroup("g");
    nested.EndGroup();
    nested.BeginGroup("h");
    nested.Transfer(false, "b");
    nested.EndGroup();
    EXPECT_EQ(Render(nested, true), "{\n    \"g\": {},\n    \"h\": {\n        \"b\": false\n    }\n}");
}

TEST(JSONWrite, OptionTwoSkipsFlaggedFieldsAndFlagsStack)
{
    JSONWrite plain(0);
    plain.Transfer(int32_t(1), "kept", JSONWrite::kSkippableFieldFlag);
    EXPECT_EQ(Render(plain), R"({"kept":1})");

    JSONWrite skipping(JSONWrite::kSkipFlaggedFields);
    skipping.Transfer(int32_t(1), "skipped", JSONWrite::kSkippableFieldFlag);
    skipping.Transfer(int32_t(2), "kept", 0x4);
    EXPECT_EQ(Render(skipping), R"({"kept":2})");
    EXPECT_EQ(skipping.GetMetaFlags(), 0u);
}

TEST(JSONWrite, AddingToANodeThatHoldsNoMembersLogsAndDrops)
{
    JSONWrite writer(0);
    JSONWrite::Value number(5);
    JSONWrite::Value value(true);
    g_Errors.clear();
    RegisterLogCallback(&CaptureErrors);
    writer.AddValue(number, "x", value);
    UnregisterLogCallback(&CaptureErrors);
    EXPECT_EQ(g_Errors, std::vector<std::string>{"Unexpected node type. @Modules/JSONSerialize/Public/JSONWrite"});
    EXPECT_EQ(number.GetInt(), 5);

    JSONWrite::Value array(rapidjson::kArrayType);
    JSONWrite::Value element(7);
    writer.AddValue(array, "data", element); // arrays take the value, not the name
    writer.AddValue(*writer.GetCurrentNode(), "list", array);
    EXPECT_EQ(Render(writer), R"({"list":[7]})");
}
} // namespace
