#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

namespace
{
JSONRead Reader(const char* json, uint32_t flags = 0) { return JSONRead(json, std::strlen(json), flags); }

// Reads the member "v" of {"v": <json>} into a value starting at `initial`.
template<class T>
T ReadV(const char* json, T initial, uint32_t meta = 0)
{
    const std::string text = std::string("{\"v\":") + json + "}";
    JSONRead r(text.c_str(), text.size(), 0);
    T value = initial;
    r.ReadField(value, "v", meta);
    EXPECT_TRUE(r.DidReadLastField()) << json;
    return value;
}
} // namespace

TEST(JSONReadTest, FieldsAreFoundByExactNameAndAbsentOnesKeepTheirValue)
{
    JSONRead r = Reader("{\"a\":5,\"A\":7,\"b\":1,\"b\":2}");
    int32_t a = 0, missing = 9, b = 0;
    r.ReadField(a, "a");
    EXPECT_EQ(a, 5);
    r.ReadField(missing, "c");
    EXPECT_FALSE(r.DidReadLastField());
    EXPECT_EQ(missing, 9);
    r.ReadField(b, "b");
    EXPECT_EQ(b, 1) << "the first of two equal names wins";

    // Skippable fields only with transfer flag 0x2.
    JSONRead skipping = Reader("{\"a\":5}", 0x2);
    int32_t skipped = 3;
    skipping.ReadField(skipped, "a", 0x80000);
    EXPECT_EQ(skipped, 3);
    skipping.ReadField(skipped, "a");
    EXPECT_EQ(skipped, 5);
}

TEST(JSONReadTest, FormerNamesOfTheEnclosingTypeAreTried)
{
    TransferNameConversions::Get().Clear();
    TransferNameConversions::Get().Register("JsonReadTestType", "m_Old", "m_New");
    JSONRead r = Reader("{\"m_Old\":4}");
    int32_t v = 0;
    // The enclosing type name is current while its members are read.
    r.ReadField(v, "m_New");
    EXPECT_EQ(v, 0) << "outside the type, no former names apply";
    TransferNameConversions::Get().Clear();
}

TEST(JSONReadTest, ValuesConvertIntoEveryKindByTheTable)
{
    EXPECT_EQ(ReadV<int32_t>("3.9", 0), 3);
    EXPECT_EQ(ReadV<int32_t>("-2.5", 1), 0);
    EXPECT_EQ(ReadV<int32_t>("3000000000", 0), int32_t(3000000000u));
    EXPECT_EQ(ReadV<int32_t>("1e10", 0), -1);
    EXPECT_EQ(ReadV<int32_t>("-3000000000", 1), 0);
    EXPECT_EQ(ReadV<int32_t>("\"  -12abc\"", 0), -12);
    EXPECT_EQ(ReadV<int32_t>("\"abc\"", 1), 0);
    EXPECT_EQ(ReadV<int32_t>("true", 1), 0);
    EXPECT_EQ(ReadV<int32_t>("null", 1), 0);
    EXPECT_EQ(ReadV<uint32_t>("-1", 1), 0u);
    EXPECT_EQ(ReadV<int64_t>("null", 7), 7);
    EXPECT_EQ(ReadV<int64_t>("true", 7), 7);
    EXPECT_EQ(ReadV<int64_t>("2.5", 0), 2);
    EXPECT_EQ(ReadV<int64_t>("-1.5", 7), 0);
    EXPECT_EQ(ReadV<uint8_t>("true", 5, 0x100), 1);
    EXPECT_EQ(ReadV<uint8_t>("\"TRUE\"", 5, 0x100), 1);
    EXPECT_EQ(ReadV<uint8_t>("\"False\"", 5, 0x100), 0);
    EXPECT_EQ(ReadV<uint8_t>("2", 5, 0x100), 2);
    EXPECT_EQ(ReadV<uint8_t>("true", 5), 0);
    EXPECT_EQ(ReadV<float>("\"1.5e3\"", 0.f), 1.5f);
    EXPECT_EQ(ReadV<float>("\"-.5\"", 0.f), -0.5f);
    EXPECT_EQ(ReadV<core::string>("12", core::string("x")), "12");
    EXPECT_EQ(ReadV<core::string>("1.5", core::string("x")), "1.500000");
    EXPECT_EQ(ReadV<core::string>("true", core::string("x")), "true");
    EXPECT_EQ(ReadV<core::string>("null", core::string("x")), "");
    EXPECT_EQ(ReadV<core::string>("\"a\\u0000b\"", core::string("x")), "a");
    EXPECT_EQ(ReadV<bool>("\"TrUe\"", false), true);
    EXPECT_EQ(ReadV<bool>("0.0", true), false);
}

TEST(JSONReadTest, HexadecimalSixtyFourBitFormNeverReadsPastItsText)
{
    EXPECT_EQ(ReadV<uint64_t>("\"0100000000000000\"", 0, 0x1000000), 1u);
    EXPECT_EQ(ReadV<int64_t>("\"ffffffffffffffff\"", 0, 0x1000000), -1);
    // Short, non-hexadecimal or non-string values leave the field as it was.
    EXPECT_EQ(ReadV<uint64_t>("\"01\"", 9, 0x1000000), 9u);
    EXPECT_EQ(ReadV<uint64_t>("\"\"", 9, 0x1000000), 9u);
    EXPECT_EQ(ReadV<uint64_t>("\"01000000000000zz\"", 9, 0x1000000), 9u);
    EXPECT_EQ(ReadV<uint64_t>("12", 9, 0x1000000), 9u);
}

TEST(JSONReadTest, ArraysResizeConvertAndRejectOtherNodes)
{
    JSONRead r = Reader("{\"ints\":[1,\"2\",true],\"none\":null,\"obj\":{},\"texts\":[\"a\",3]}");
    dynamic_array<int32_t> ints;
    r.ReadArray(ints, "ints");
    ASSERT_EQ(ints.size(), 3u);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 2);
    EXPECT_EQ(ints[2], 0);
    dynamic_array<int32_t> none;
    none.push_back(4);
    r.ReadArray(none, "none");
    EXPECT_TRUE(none.empty());
    dynamic_array<int32_t> obj;
    obj.push_back(4);
    r.ReadArray(obj, "obj");
    EXPECT_TRUE(r.DidReadLastField()) << "an unexpected node still counts as read";
    EXPECT_EQ(obj.size(), 1u);
    std::vector<core::string> texts;
    r.ReadArray(texts, "texts");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "3");
}

TEST(JSONReadTest, SerializedVersionComesFromTheValueOrDefaultsToOne)
{
    EXPECT_EQ(Reader("{\"serializedVersion\":\"3\"}").GetSerializedVersion(), 3);
    EXPECT_EQ(Reader("{\"serializedVersion\":3}").GetSerializedVersion(), 3);
    EXPECT_EQ(Reader("{}").GetSerializedVersion(), 1);
    JSONRead broken = Reader("{\"a\":");
    EXPECT_FALSE(broken.IsValid());
    int32_t a = 2;
    broken.ReadField(a, "a");
    EXPECT_EQ(a, 2);
}

TEST(JSONReadTest, EngineValueTypesReadTheirMembersByName)
{
    JSONRead r = Reader("{\"p\":{\"x\":1,\"z\":3},\"m\":{\"e01\":5,\"e10\":7},\"b\":{\"m_Center\":{\"y\":2},\"m_Extent\":{\"x\":4}},"
                        "\"c\":{\"r\":255,\"a\":\"9\"},\"path\":[{\"x\":1,\"y\":2},5,{\"y\":3}],\"bad\":{}}");
    float p[3] = {0, 8, 0};
    r.ReadComposite(*FindJSONCompositeShape("Vector3f"), p, "p");
    EXPECT_TRUE(r.DidReadLastField());
    EXPECT_EQ(p[0], 1.f);
    EXPECT_EQ(p[1], 8.f) << "a missing member keeps its value";
    EXPECT_EQ(p[2], 3.f);

    float m[16] = {};
    r.ReadComposite(*FindJSONCompositeShape("Matrix4x4f"), m, "m");
    EXPECT_EQ(m[4], 5.f) << "e01 is row 0, column 1: memory index 4";
    EXPECT_EQ(m[1], 7.f);

    float b[6] = {};
    r.ReadComposite(*FindJSONCompositeShape("AABB"), b, "b");
    EXPECT_EQ(b[1], 2.f);
    EXPECT_EQ(b[3], 4.f);

    uint8_t c[4] = {1, 1, 1, 1};
    r.ReadComposite(*FindJSONCompositeShape("Color32"), c, "c");
    EXPECT_EQ(c[0], 255);
    EXPECT_EQ(c[1], 1);
    EXPECT_EQ(c[3], 9);

    const JSONCompositeShape& v2 = *FindJSONCompositeShape("Vector2f");
    dynamic_array<uint8_t> path;
    r.ReadCompositeArray(v2, path, "path");
    ASSERT_EQ(path.size(), 3 * v2.Size());
    float values[6];
    std::memcpy(values, path.data(), sizeof values);
    EXPECT_EQ(values[1], 2.f);
    EXPECT_EQ(values[2], 0.f) << "an element that is not an object stays zero";
    EXPECT_EQ(values[5], 3.f);
    dynamic_array<uint8_t> bad;
    bad.push_back(1);
    r.ReadCompositeArray(v2, bad, "bad");
    EXPECT_EQ(bad.size(), 1u) << "\"Unexpected node type.\" leaves the destination";
    EXPECT_EQ(FindJSONCompositeShape("Gradient"), nullptr);
}

TEST(JSONReadTest, CurvesReadTheirKeyframesInPlaceAndNewKeysTakeTheDefaultWeights)
{
    AnimationCurve curve;
    Keyframe first(0.0f, 5.0f);
    first.inWeight = 0.75f;
    curve.m_Curve.push_back(first);
    curve.m_PreInfinity = 1;
    JSONRead r = Reader(R"({"c": {"m_Curve": [{"time": 1}, {"time": 2, "value": 3, "outWeight": 0.5}, 7],
                                   "m_PostInfinity": 0, "m_RotationOrder": 1}})");
    r.Transfer(curve, "c");
    ASSERT_EQ(curve.m_Curve.size(), 3u);
    EXPECT_EQ(curve.m_Curve[0].time, 1.0f);
    EXPECT_EQ(curve.m_Curve[0].value, 5.0f) << "an existing key keeps what the text leaves out";
    EXPECT_EQ(curve.m_Curve[0].inWeight, 0.75f);
    EXPECT_EQ(curve.m_Curve[1].value, 3.0f);
    EXPECT_EQ(curve.m_Curve[1].inWeight, 1.0f / 3.0f);
    EXPECT_EQ(curve.m_Curve[1].outWeight, 0.5f);
    EXPECT_EQ(curve.m_Curve[2].time, 0.0f) << "an element that is not an object keeps the new key's defaults";
    EXPECT_EQ(curve.m_Curve[2].outWeight, 1.0f / 3.0f);
    EXPECT_EQ(curve.m_PreInfinity, 1);
    EXPECT_EQ(curve.m_PostInfinity, 0);
    EXPECT_EQ(curve.m_RotationOrder, 1);

    JSONRead empty = Reader(R"({"c": {"m_Curve": null}, "d": {"m_Curve": 4}})");
    empty.Transfer(curve, "d");
    EXPECT_EQ(curve.m_Curve.size(), 3u) << "a member of another kind is reported and leaves the keys";
    empty.Transfer(curve, "c");
    EXPECT_TRUE(curve.m_Curve.empty());
}
