// Declared fields rendered as JSON text: member order, groups, versions,
// escapes, the shortest float forms with NaN and the infinities, compact and
// indented output, option 2's skipped fields and the bad-parent error.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AnimationCurve.h"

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
TEST(JSONWrite, ValueWritersGiveEachKindItsJSONForm)
{
    JSONWrite writer(0);
    writer.Transfer(uint8_t(1), "truth", JSONWrite::kTruthValueFlag);
    writer.Transfer(uint8_t(1), "byte");
    writer.Transfer(uint16_t('A'), "letter");
    writer.Transfer(int64_t(1), "hex", JSONWrite::kHexadecimal64Flag);
    writer.Transfer(0.1f, "f");
    writer.Transfer(core::string("cut\0off", 7), "s");
    const float floats[] = {1.5f, -2.0f};
    writer.WriteArray(floats, 2, "floats");
    writer.WriteArray(floats, 0, "none");
    writer.WritePPtr(42, "ref");
    EXPECT_EQ(Render(writer), R"({"truth":true,"byte":1,"letter":65,"hex":"0100000000000000","f":0.10000000149011612,)"
                              R"("s":"cut","floats":[1.5,-2.0],"none":[],"ref":{"m_FileID":42,"m_PathID":0}})");

    // Option 1 asks the persistent manager for (file id, path id); without one the reference is empty.
    JSONWrite files(JSONWrite::kWriteFileReferences);
    files.WritePPtr(42, "ref");
    EXPECT_EQ(Render(files), R"({"ref":{"m_FileID":0,"m_PathID":0}})");

    // A 64-bit value in hexadecimal reads back through the same flag.
    JSONWrite big(0);
    big.Transfer(uint64_t(0x0123456789abcdefull), "v", JSONWrite::kHexadecimal64Flag);
    const std::string text = Render(big);
    JSONRead reader(text.c_str(), text.size(), 0);
    uint64_t back = 0;
    reader.ReadField(back, "v", JSONWrite::kHexadecimal64Flag);
    EXPECT_EQ(back, 0x0123456789abcdefull);
}

TEST(JSONWrite, CompositesWriteTheirStoredFormsAndReadBackBitForBit)
{
    JSONWrite writer(0);
    const float rect[] = {1, 2, 3, 4};
    writer.WriteComposite(*FindJSONCompositeShape("Rectf"), rect, "rect");
    const uint32_t mask = 32;
    writer.WriteComposite(*FindJSONCompositeShape("BitField"), &mask, "mask");
    const uint8_t color[] = {255, 0, 128, 1};
    writer.WriteComposite(*FindJSONCompositeShape("Color32"), color, "c");
    EXPECT_EQ(Render(writer), R"({"rect":{"serializedVersion":"2","x":1.0,"y":2.0,"width":3.0,"height":4.0},)"
                              R"("mask":{"serializedVersion":"2","m_Bits":32},"c":{"r":255,"g":0,"b":128,"a":1}})");

    float matrix[16] = {};
    matrix[4] = 7; // row 0, column 1
    JSONWrite m(0);
    m.WriteComposite(*FindJSONCompositeShape("Matrix4x4f"), matrix, "m");
    EXPECT_EQ(Render(m).substr(0, 40), R"({"m":{"e00":0.0,"e01":7.0,"e02":0.0,"e03)");

    // Every form: distinct values written, then read back by the reader.
    for (const char* name : {"Vector2f", "Vector3f", "Vector4f", "Quaternionf", "int2_storage", "int3_storage", "ColorRGBA", "Color32",
                             "Rectf", "RectInt", "AABB", "BoundsInt", "Matrix4x4f", "BitField", "PropertyName", "SphericalHarmonicsL2"})
    {
        SCOPED_TRACE(name);
        const JSONCompositeShape& shape = *FindJSONCompositeShape(name);
        std::vector<uint8_t> values(shape.Size() * 2);
        const bool floats = shape.kind == 'f' || (shape.kind == 'n' && shape.nested->kind == 'f');
        for (size_t i = 0; i < values.size() / 4; ++i)
        {
            if (shape.kind == 'b')
                break;
            if (floats)
            {
                const float f = 0.1f * float(i + 1) - 1.0f;
                std::memcpy(&values[i * 4], &f, 4);
            }
            else
            {
                const int32_t v = int32_t(i * 3 + 1);
                std::memcpy(&values[i * 4], &v, 4);
            }
        }
        if (shape.kind == 'b')
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = uint8_t(i * 37);
        JSONWrite w(0);
        w.WriteComposite(shape, values.data(), "one");
        w.WriteCompositeArray(shape, values.data(), 2, "two");
        const std::string text = Render(w);
        JSONRead reader(text.c_str(), text.size(), 0);
        std::vector<uint8_t> one(shape.Size(), 0);
        reader.ReadComposite(shape, one.data(), "one");
        EXPECT_EQ(std::memcmp(one.data(), values.data(), one.size()), 0) << text;
        dynamic_array<uint8_t> two;
        reader.ReadCompositeArray(shape, two, "two");
        ASSERT_EQ(two.size(), values.size());
        EXPECT_EQ(std::memcmp(two.data(), values.data(), values.size()), 0);
    }
}

TEST(JSONWrite, StructuresAndArraysWriteThroughTheirOwnDeclarations)
{
    AnimationCurve curve;
    curve.m_Curve.push_back(Keyframe(0.5f, 2.0f));
    JSONWrite writer(0);
    writer.Transfer(curve, "curve");
    EXPECT_EQ(Render(writer), R"({"curve":{"serializedVersion":"2","m_Curve":[{"serializedVersion":"3","time":0.5,"value":2.0,)"
                              R"("inSlope":0.0,"outSlope":0.0,"weightedMode":0,"inWeight":0.3333333432674408,)"
                              R"("outWeight":0.3333333432674408}],"m_PreInfinity":2,"m_PostInfinity":2,"m_RotationOrder":4}})");

    // Deep nesting of groups keeps every open group in place.
    JSONWrite deep(0);
    for (int i = 0; i < 100; ++i)
        deep.BeginGroup("g");
    deep.Transfer(int32_t(1), "v");
    for (int i = 0; i < 100; ++i)
        deep.EndGroup();
    const std::string text = Render(deep);
    EXPECT_EQ(text.size(), 607u);
    EXPECT_NE(text.find(R"({"g":{"g":{"v":1}}})"), std::string::npos);
}
} // namespace
