// The script-side Mathf, Matrix4x4, Bounds, Color, Color32, Plane and the
// vector and quaternion natives: the cases game code depends on.
#include "NumericsFixture.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/QuaternionMath.h"
#include "ScriptAPI/Core/QueltEngineLightData.h"
#include "ScriptAPI/Core/QueltEngineMath.h"

namespace QE = QueltEngine;
namespace sr = scriptruntime;
using QE::Mathf;

namespace
{
template<class F>
F Call(const char* name)
{
    return reinterpret_cast<F>(const_cast<void*>(sr::ResolveInternalCall(name)));
}

sr::Array* Floats(std::initializer_list<float> values)
{
    sr::Array* a = sr::NewArray(sr::PrimitiveClass(sr::ElementType::R4), values.size());
    std::copy(values.begin(), values.end(), static_cast<float*>(sr::ArrayElements(a)));
    return a;
}

sr::Array* Ints(std::initializer_list<int32_t> values)
{
    sr::Array* a = sr::NewArray(sr::PrimitiveClass(sr::ElementType::I4), values.size());
    std::copy(values.begin(), values.end(), static_cast<int32_t*>(sr::ArrayElements(a)));
    return a;
}

bool Same(QE::Vector3 a, QE::Vector3 b, float eps = 1e-5f)
{
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}
} // namespace

TEST_F(NumericsTest, MathfFollowsTheScriptOrderOfOperations)
{
    EXPECT_EQ(Mathf::Epsilon, 1.17549435e-38f);
    const struct { float a, b; bool same; } approx[] = {
        {1e-39f, 0.0f, true}, {1000000.0f, 1000002.0f, false}, {1.0f, 1.0000001f, true}, {0.0f, 1e-36f, false}};
    for (const auto& c : approx)
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.same) << c.a << " " << c.b;

    const struct { float in, round; int32_t toInt; } rounding[] = {
        {2.5f, 2.0f, 2}, {3.5f, 4.0f, 4}, {-2.5f, -2.0f, -2}, {-3.5f, -4.0f, -4},
        {0.49999997f, 0.0f, 0}, {1.6f, 2.0f, 2}, {-1.4f, -1.0f, -1}};
    for (const auto& c : rounding)
    {
        EXPECT_EQ(Mathf::Round(c.in), c.round) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.toInt) << c.in;
    }

    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(std::nanf("")), -1.0f);
    EXPECT_EQ(Mathf::AbsInt(INT32_MIN), INT32_MIN);
    EXPECT_TRUE(std::isnan(Mathf::Min(1.0f, std::nanf(""))));   // the second argument wins
    EXPECT_EQ(Mathf::MaxFloat(std::nanf(""), 2.0f), 2.0f);

    const struct { float t, length, repeat, pingPong; } wrap[] = {
        {-1.0f, 3.0f, 2.0f, 1.0f}, {3.0f, 3.0f, 0.0f, 3.0f}, {5.0f, 3.0f, 2.0f, 1.0f}, {7.5f, 3.0f, 1.5f, 1.5f}};
    for (const auto& c : wrap)
    {
        EXPECT_EQ(Mathf::Repeat(c.t, c.length), c.repeat) << c.t;
        EXPECT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong) << c.t;
    }

    EXPECT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
    EXPECT_EQ(Mathf::MoveTowardsAngle(0.0f, 350.0f, 30.0f), 350.0f);
    EXPECT_EQ(Mathf::MoveTowardsAngle(0.0f, 90.0f, 30.0f), 30.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 4.0f), 4.0f);
    EXPECT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 100.0f), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(0.0f, 10.0f, 20.0f), 1.0f);
    EXPECT_EQ(Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(0.0f, 10.0f, 2.0f), 20.0f);
    EXPECT_EQ(Mathf::Gamma(-0.25f, 1.0f, 2.0f), -0.0625f);
    EXPECT_EQ(Mathf::Gamma(5.0f, 1.0f, 2.0f), 5.0f);
    EXPECT_EQ(Mathf::Clamp(std::nanf("") , 0.0f, 1.0f) != Mathf::Clamp(std::nanf(""), 0.0f, 1.0f), true);

    EXPECT_EQ(Mathf::MinOfArray(Floats({3, -1, 2, -1})), -1.0f);
    EXPECT_EQ(Mathf::MaxIntOfArray(Ints({3, 9, 2})), 9);
    EXPECT_EQ(Mathf::MinIntOfArray(Ints({})), 0);
    EXPECT_EQ(Raised([] { Mathf::MaxOfArray(nullptr); }).type, "System.NullReferenceException");
}

TEST_F(NumericsTest, SmoothDampReachesItsTargetWithoutOvershoot)
{
    // smoothTime 0 behaves as 0.0001.
    float v1 = 0.0f, v2 = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, 10.0f, &v1, 0.0f, INFINITY, 0.1f), Mathf::SmoothDamp(0.0f, 10.0f, &v2, 0.0001f, INFINITY, 0.1f));
    // Reached in one step: the output is the target and the velocity 0.
    float velocity = 1000.0f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, 1.0f, &velocity, 1.0f, INFINITY, 1.0f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);
    // An ordinary step, computed in the contract's order.
    velocity = 0.0f;
    const float omega = 2.0f / 0.3f, x = omega * 0.02f;
    const float e = 1.0f / (1.0f + x + x * (x * 0.48f) + x * (x * (x * 0.235f)));
    const float change = 0.0f - 10.0f, temp = (0.0f + omega * change) * 0.02f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, 10.0f, &velocity, 0.3f, INFINITY, 0.02f), (0.0f - change) + (change + temp) * e);
    EXPECT_EQ(velocity, (0.0f - omega * temp) * e);
    // The speed limit bounds the change.
    velocity = 0.0f;
    EXPECT_LT(Mathf::SmoothDamp(0.0f, 100.0f, &velocity, 1.0f, 1.0f, 0.1f), 1.0f);
    // The angle form goes the short way round.
    velocity = 0.0f;
    EXPECT_GT(Mathf::SmoothDampAngle(350.0f, 10.0f, &velocity, 0.1f, INFINITY, 0.05f), 350.0f);

    QE::Vector2 hit{-1, -1};
    EXPECT_TRUE(Mathf::LineIntersection({0, 0}, {1, 1}, {0, 1}, {1, 0}, &hit));
    EXPECT_EQ(hit.x, 0.5f);
    EXPECT_FALSE(Mathf::LineSegmentIntersection({0, 0}, {1, 1}, {3, 0}, {3, 1}, &hit));
    EXPECT_EQ(hit.x, 0.5f); // a miss leaves the result alone
    EXPECT_FALSE(Mathf::LineIntersection({0, 0}, {1, 0}, {0, 1}, {1, 1}, &hit)); // parallel
}

TEST_F(NumericsTest, MatricesMultiplyAndCompareColumnByColumn)
{
    const QE::Matrix4x4 trs = QE::Matrix4x4::TRS({1, 2, 3}, {0, 0.70710677f, 0, 0.70710677f}, {2, 2, 2});
    Matrix4x4f engine;
    engine.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.70710677f, 0, 0.70710677f), Vector3f(2, 2, 2));
    EXPECT_EQ(std::memcmp(&trs, engine.m_Data, sizeof trs), 0);
    EXPECT_TRUE(Same(trs.get_lossyScale(), {2, 2, 2}));
    EXPECT_TRUE(Same(trs.MultiplyPoint({1, 0, 0}), {1, 2, 1}));
    EXPECT_TRUE(Same(trs.MultiplyPoint3x4({0, 0, 1}), {3, 2, 3}));

    const QE::Matrix4x4 product = QE::Matrix4x4::op_Multiply(trs, QE::Matrix4x4::get_identity());
    EXPECT_TRUE(product.Equals(trs));
    EXPECT_EQ(product.GetHashCode(), trs.GetHashCode());
    Matrix4x4f twice;
    MultiplyMatrices4x4(engine, engine, twice);
    const QE::Matrix4x4 scriptTwice = QE::Matrix4x4::op_Multiply(trs, trs);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR((&scriptTwice.m00)[i], twice.m_Data[i], 1e-5f) << i;

    // A projective matrix whose w comes out 0 gives infinities, not an exception.
    QE::Matrix4x4 projective = QE::Matrix4x4::get_identity();
    projective.m33 = 0.0f;
    const QE::Vector3 p = projective.MultiplyPoint({1, 0, 0});
    EXPECT_TRUE(std::isinf(p.x));
    EXPECT_TRUE(std::isnan(p.y));

    EXPECT_EQ(trs.GetColumn(3).x, 1.0f);
    EXPECT_EQ(Raised([&] { trs.GetColumn(4); }).type, "System.IndexOutOfRangeException");
    EXPECT_EQ(Raised([&] { trs.GetColumn(-1); }).type, "System.IndexOutOfRangeException");
    EXPECT_TRUE(QE::Matrix4x4::get_zero().Equals(QE::Matrix4x4{}));

    sr::Object* boxed = sr::Box(sr::ClassOf<QE::Matrix4x4>::Get(), &trs);
    int32_t seven = 7;
    EXPECT_TRUE(trs.EqualsObject(boxed));
    EXPECT_FALSE(trs.EqualsObject(sr::Box(sr::PrimitiveClass(sr::ElementType::I4), &seven)));
    EXPECT_FALSE(trs.EqualsObject(nullptr));
}

TEST_F(NumericsTest, BoundsGrowTestAndCompareAsBoxes)
{
    QE::Bounds box = QE::Bounds::New({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(Same(box.get_min(), {-1, -1, -1}));
    const QE::Bounds touching = QE::Bounds::New({2, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(box.Intersects(touching));
    EXPECT_FALSE(box.Intersects(QE::Bounds::New({2.5f, 0, 0}, {2, 2, 2})));

    const QE::Bounds before = box;
    box.Encapsulate(QE::Vector3{0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(box.Equals(before));
    box.Encapsulate(QE::Vector3{3, 0, 0});
    EXPECT_TRUE(Same(box.get_max(), {3, 1, 1}));
    box.Encapsulate(QE::Bounds::New({0, -5, 0}, {1, 1, 1}));
    EXPECT_TRUE(Same(box.get_min(), {-1, -5.5f, -1}));
    box.Expand(2.0f);
    EXPECT_TRUE(Same(box.get_min(), {-2, -6.5f, -2}));
    box.set_max({0, 0, 0});
    EXPECT_TRUE(Same(box.get_size(), {2, 6.5f, 2}));

    // Borders are inside; distance and closest point clamp per axis.
    const QE::Bounds unit = QE::Bounds::New({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(unit.Contains({1, 1, 1}));
    EXPECT_FALSE(unit.Contains({1.0001f, 0, 0}));
    EXPECT_EQ(unit.SqrDistance({3, 0, 0}), 4.0f);
    EXPECT_EQ(unit.SqrDistance({0.5f, 0, 0}), 0.0f);
    EXPECT_TRUE(Same(unit.ClosestPoint({5, 0.5f, -3}), {1, 0.5f, -1}));
    EXPECT_TRUE(Same(unit.ClosestPoint({0.2f, 0.3f, 0.4f}), {0.2f, 0.3f, 0.4f}));
    float distance = -1.0f;
    EXPECT_TRUE(unit.IntersectRay(QE::Ray{{-5, 0, 0}, {1, 0, 0}}, &distance));
    EXPECT_NEAR(distance, 4.0f, 1e-5f);
    EXPECT_FALSE(unit.IntersectRay(QE::Ray{{-5, 3, 0}, {1, 0, 0}}));

    // Centres 1e-6 apart: equal under the operator, not under Equals.
    const QE::Bounds a = QE::Bounds::New({1, 1, 1}, {1, 1, 1});
    const QE::Bounds b = QE::Bounds::New({1.000001f, 1, 1}, {1, 1, 1});
    EXPECT_TRUE(QE::Bounds::op_Equality(a, b));
    EXPECT_FALSE(a.Equals(b));
    EXPECT_NE(a.GetHashCode(), b.GetHashCode());
}

TEST_F(NumericsTest, ColoursConvertMixAndCompare)
{
    const QE::Color32 bytes = QE::Color32::op_Implicit_FromColor({1.5f, -0.2f, 0.5f, 1.0f});
    EXPECT_EQ((std::array<int, 4>{bytes.r, bytes.g, bytes.b, bytes.a}), (std::array<int, 4>{255, 0, 127, 255}));
    const QE::Color back = QE::Color32::op_Implicit_ToColor(QE::Color32{255, 0, 127, 255});
    EXPECT_EQ(back.b, 0.49803922f);
    EXPECT_EQ(back.r, 1.0f);

    const struct { QE::Color in; float h, s, v; } toHsv[] = {
        {{1, 1, 0, 1}, 1.0f / 6.0f, 1, 1}, {{0, 0, 0, 1}, 0, 0, 0}, {{0.5f, 0.5f, 0.5f, 1}, 0, 0, 0.5f},
        {{0, 0, 1, 1}, 4.0f / 6.0f, 1, 1}, {{1, 0, 0.5f, 1}, 1.0f - 0.5f / 6.0f, 1, 1}};
    for (const auto& c : toHsv)
    {
        float h = -1, s = -1, v = -1;
        QE::Color::ToHueSaturationValue(c.in, &h, &s, &v);
        EXPECT_FLOAT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(v, c.v);
    }
    const struct { float h, s, v; bool hdr; QE::Color out; } fromHsv[] = {
        {0.5f, 0, 2, false, {2, 2, 2, 1}}, {0, 1, 2, false, {1, 0, 0, 1}}, {0, 1, 2, true, {2, 0, 0, 1}},
        {1, 1, 1, true, {1, 0, 0, 1}},     {0.5f, 1, 0, true, {0, 0, 0, 1}}};
    for (const auto& c : fromHsv)
    {
        const QE::Color out = QE::Color::FromHueSaturationValue(c.h, c.s, c.v, c.hdr);
        EXPECT_TRUE(out.Equals(c.out)) << c.h << " " << c.s << " " << c.v;
    }
    // Sector -1 is treated as sector 5.
    const QE::Color wrapped = QE::Color::FromHueSaturationValue(-0.1f, 1, 1);
    EXPECT_EQ(wrapped.r, 1.0f);
    EXPECT_EQ(wrapped.g, 0.0f);

    const QE::Color x{0.5f, 0.5f, 0.5f, 1}, y{0.500001f, 0.5f, 0.5f, 1};
    EXPECT_TRUE(QE::Color::op_Equality(x, y));
    EXPECT_FALSE(x.Equals(y));
    const QE::Color a{0, 0, 0, 0}, b{1, 2, 3, 4};
    EXPECT_TRUE(QE::Color::Interpolate(a, b, 2.0f).Equals(b));
    EXPECT_TRUE(QE::Color::InterpolateUnclamped({1, 1, 1, 1}, b, 2.0f).Equals({1, 3, 5, 7}));
    EXPECT_EQ(QE::Color::get_yellow().g, 0.921568632f);
    EXPECT_EQ((QE::Color{0.1f, 0.9f, 0.3f, 5}.get_largestChannel()), 0.9f);
    EXPECT_EQ((QE::Color{1, 1, 1, 1}.get_grayLevel()), 0.299f + 0.587f + 0.114f);
    EXPECT_EQ(sr::StringToUtf8(QE::Color{1, 0.5f, 0.25f, 1}.ToString()), "RGBA(1.000, 0.500, 0.250, 1.000)");
    EXPECT_EQ(sr::StringToUtf8(QE::Color{1, 0.5f, 0.26f, 1}.ToString(S("F1"))), "RGBA(1.0, 0.5, 0.3, 1.0)");
    EXPECT_EQ(sr::StringToUtf8(QE::Color32{255, 0, 127, 9}.ToString()), "RGBA(255, 0, 127, 9)");
    EXPECT_EQ(sr::StringToUtf8(QE::Bounds::New({1, 2, 3}, {2, 2, 2}).ToString()), "Center: (1.00, 2.00, 3.00), Extents: (1.00, 1.00, 1.00)");
    EXPECT_EQ(sr::StringToUtf8(QE::Matrix4x4::get_identity().ToString()).substr(0, 34), "1.00000\t0.00000\t0.00000\t0.00000\n0.");
    QE::Color c = QE::Color::get_black();
    c.set_Item(2, 0.25f);
    EXPECT_EQ(c.get_Item(2), 0.25f);
    EXPECT_EQ(Raised([&] { c.get_Item(4); }).type, "System.IndexOutOfRangeException");
    EXPECT_EQ(Raised([&] { c.set_Item(-1, 0); }).type, "System.IndexOutOfRangeException");
}

TEST_F(NumericsTest, VectorAndQuaternionNativesMatchTheEngine)
{
    QE::Quaternion out{};
    const QE::Quaternion q2{0, 0, 0, 2};
    Call<void (*)(const QE::Quaternion*, QE::Quaternion*)>("QueltEngine.Quaternion::Inverse_Injected")(&q2, &out);
    EXPECT_EQ((std::array<float, 4>{{out.x, out.y, out.z, out.w}}), (std::array<float, 4>{{0, 0, 0, 2}}));

    const QE::Vector3 up{0, 1, 0};
    Call<void (*)(float, const QE::Vector3*, QE::Quaternion*)>("QueltEngine.Quaternion::AngleAxis_Injected")(90.0f, &up, &out);
    EXPECT_NEAR(out.y, 0.70710677f, 1e-6f);
    EXPECT_NEAR(out.w, 0.70710677f, 1e-6f);
    const QE::Vector3 zero{0, 0, 0};
    Call<void (*)(float, const QE::Vector3*, QE::Quaternion*)>("QueltEngine.Quaternion::AngleAxis_Injected")(90.0f, &zero, &out);
    EXPECT_EQ(out.w, 1.0f);

    // Euler angles turn z first, then x, then y.
    const QE::Vector3 euler{0.3f, 1.1f, -0.4f};
    Call<void (*)(const QE::Vector3*, QE::Quaternion*)>("QueltEngine.Quaternion::Internal_FromEulerRad_Injected")(&euler, &out);
    const Quaternionf expected = EulerToQuaternion(Vector3f(0.3f, 1.1f, -0.4f), 4);
    EXPECT_EQ((std::array<float, 4>{{out.x, out.y, out.z, out.w}}), (std::array<float, 4>{{expected.x, expected.y, expected.z, expected.w}}));
    QE::Vector3 backEuler{};
    const QE::Quaternion scaled{out.x * 3, out.y * 3, out.z * 3, out.w * 3};
    Call<void (*)(const QE::Quaternion*, QE::Vector3*)>("QueltEngine.Quaternion::Internal_ToEulerRad_Injected")(&scaled, &backEuler);
    EXPECT_TRUE(Same(backEuler, euler, 1e-4f));

    QE::Vector3 axis{};
    float angle = -1;
    const QE::Quaternion identity{0, 0, 0, 1};
    Call<void (*)(const QE::Quaternion*, QE::Vector3*, float*)>("QueltEngine.Quaternion::Internal_ToAxisAngleRad_Injected")(&identity, &axis, &angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(Same(axis, {1, 0, 0}, 0));

    // Lerp flips b to a's hemisphere and normalises.
    const QE::Quaternion a{0, 0, 0, 1}, b{0, 0, 0, -1};
    Call<void (*)(const QE::Quaternion*, const QE::Quaternion*, float, QE::Quaternion*)>("QueltEngine.Quaternion::Lerp_Injected")(&a, &b, 5.0f, &out);
    EXPECT_EQ(out.w, 1.0f);

    // A zero forward logs and gives the identity.
    Call<void (*)(const QE::Vector3*, const QE::Vector3*, QE::Quaternion*)>("QueltEngine.Quaternion::LookRotation_Injected")(&zero, &up, &out);
    EXPECT_EQ(out.w, 1.0f);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "Look rotation viewing vector is zero");
    // Forward along up: the up vector cannot serve, the fallback turns +z onto it.
    Call<void (*)(const QE::Vector3*, const QE::Vector3*, QE::Quaternion*)>("QueltEngine.Quaternion::LookRotation_Injected")(&up, &up, &out);
    const QE::Vector3 forward = QE::Vector3{2 * (out.x * out.z + out.w * out.y), 2 * (out.y * out.z - out.w * out.x),
                                            1 - 2 * (out.x * out.x + out.y * out.y)};
    EXPECT_TRUE(Same(forward, up, 1e-5f));

    // The script members over the same call: world up, and a rotation that
    // turns +z onto the view direction.
    EXPECT_TRUE(Same(QE::Vector3::get_up(), up, 0));
    const struct
    {
        QE::Vector3 view, up;
    } kLooks[] = {{{1, 0, 0}, QE::Vector3::get_up()}, {{0, 0, -3}, QE::Vector3::get_up()}, {{0, 1, 0}, QE::Vector3::get_up()},
                  {{0.3f, -0.5f, 0.8f}, {1, 0, 0}}};
    for (const auto& c : kLooks)
    {
        QE::Quaternion q{0.5f, 0.5f, 0.5f, 0.5f};
        q.SetLookRotation(c.view, c.up);
        const float len = std::sqrt(c.view.x * c.view.x + c.view.y * c.view.y + c.view.z * c.view.z);
        const QE::Vector3 looked{2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)};
        EXPECT_TRUE(Same(looked, {c.view.x / len, c.view.y / len, c.view.z / len}, 1e-5f)) << c.view.x << " " << c.view.y << " " << c.view.z;
    }
    QE::Quaternion fromZero{0, 0.6f, 0, 0.8f};
    fromZero.SetLookRotation(zero, up); // logs, and answers the identity
    EXPECT_EQ(fromZero.w, 1.0f);

    QE::Vector3 v{};
    const QE::Vector3 x1{1, 0, 0}, y1{0, 1, 0};
    Call<void (*)(const QE::Vector3*, const QE::Vector3*, float, QE::Vector3*)>("QueltEngine.Vector3::Slerp_Injected")(&x1, &y1, 3.0f, &v);
    EXPECT_TRUE(Same(v, y1));
    QE::Vector3 n{0, 2, 0}, t{1, 1, 0};
    Call<void (*)(QE::Vector3*, QE::Vector3*)>("QueltEngine.Vector3::OrthoNormalize2")(&n, &t);
    EXPECT_TRUE(Same(n, {0, 1, 0}));
    EXPECT_TRUE(Same(t, {1, 0, 0}));
}

TEST_F(NumericsTest, PlanesTestRaysFromTheirSide)
{
    // The plane through (0, 3, 0) with normal (0, 2, 0) normalised: distance -3.
    const QE::Plane plane = QE::Plane::New(QE::Vector3{0, 2, 0}, QE::Vector3{0, 3, 0});
    EXPECT_TRUE(Same(plane.get_normal(), {0, 1, 0}, 0));
    EXPECT_EQ(plane.get_distance(), -3.0f);
    EXPECT_EQ(QE::Plane::New(QE::Vector3{3, 0, 0}, 2.0f).get_normal().x, 1.0f);
    float enter = -1;
    EXPECT_TRUE(plane.Raycast(QE::Ray{{0, 0, 0}, {0, 1, 0}}, &enter));
    EXPECT_EQ(enter, 3.0f);
    EXPECT_FALSE(plane.Raycast(QE::Ray{{0, 0, 0}, {0, -1, 0}}, &enter));
    EXPECT_EQ(enter, -3.0f);
    EXPECT_FALSE(plane.Raycast(QE::Ray{{0, 0, 0}, {1, 0, 0}}, &enter));
    EXPECT_EQ(enter, 0.0f);
}

TEST_F(NumericsTest, BootConfigurationAndOutputHandlesWrapTheirNativeParts)
{
    EXPECT_EQ(Raised([] { QE::BootConfigData::WrapBootConfigData(nullptr); }).type, "System.ArgumentException");
    int native = 0;
    EXPECT_EQ(QE::BootConfigData::WrapBootConfigData(&native)->m_Ptr, &native);

    using QE::Playables::PlayableOutputHandle;
    const PlayableOutputHandle a{&native, 2}, b{&native, 3};
    EXPECT_TRUE(PlayableOutputHandle::op_Equality(a, PlayableOutputHandle{&native, 2}));
    EXPECT_FALSE(a.Equals(b));
    int32_t seven = 7;
    EXPECT_FALSE(a.EqualsObject(sr::Box(sr::PrimitiveClass(sr::ElementType::I4), &seven)));
    EXPECT_TRUE(a.EqualsObject(sr::Box(sr::ClassOf<PlayableOutputHandle>::Get(), &a)));
    EXPECT_TRUE(QE::Playables::PlayableOutput::get_Null().Equals(QE::Playables::PlayableOutput{PlayableOutputHandle::get_Null()}));
    EXPECT_TRUE(QE::Playables::Playable::get_Null().Equals(QE::Playables::Playable{}));
}

TEST_F(NumericsTest, EveryLightRecordBecomesOneLightDataRecord)
{
    namespace GI = QE::Experimental::GlobalIllumination;
    const GI::LinearColor red{1, 0, 0, 2}, dim{0.1f, 0.1f, 0.1f, 1};
    const QE::Quaternion turned{0, 0.70710677f, 0, 0.70710677f};
    GI::LightDataGI out{};

    out.Init(GI::DirectionalLight{7, true, GI::LightMode::Mixed, {0, 0, 1}, red, dim, 0.05f});
    EXPECT_EQ(out.instanceID, 7);
    EXPECT_EQ(out.shadow, 1);
    EXPECT_EQ(out.mode, GI::LightMode::Mixed);
    EXPECT_EQ(out.type, GI::LightType::Directional);
    EXPECT_EQ(out.falloff, GI::FalloffType::Undefined);
    EXPECT_EQ(out.shape0, 0.05f);
    EXPECT_NEAR(out.orientation.w, 1.0f, 1e-6f); // looking along +z with world up
    EXPECT_EQ(out.color.m_intensity, 2.0f);
    EXPECT_EQ(out.indirectColor.m_red, 0.1f);

    out.Init(GI::PointLight{8, false, GI::LightMode::Baked, {1, 2, 3}, red, dim, 10, 0.5f, GI::FalloffType::Linear});
    EXPECT_EQ((std::array<float, 4>{{out.orientation.x, out.orientation.y, out.orientation.z, out.orientation.w}}),
              (std::array<float, 4>{{0, 0, 0, 1}}));
    EXPECT_EQ(out.position.y, 2.0f);
    EXPECT_EQ(out.range, 10.0f);
    EXPECT_EQ(out.shape0, 0.5f);
    EXPECT_EQ(out.type, GI::LightType::Point);
    EXPECT_EQ(out.falloff, GI::FalloffType::Linear);

    out.Init(GI::SpotLight{9, true, GI::LightMode::Realtime, {0, 0, 0}, turned, red, dim, 5, 0.25f, 1.0f, 0.5f, GI::FalloffType::InverseSquared});
    EXPECT_EQ((std::array<float, 3>{{out.coneAngle, out.innerConeAngle, out.shape0}}), (std::array<float, 3>{{1.0f, 0.5f, 0.25f}}));
    EXPECT_EQ(out.orientation.y, turned.y);
    EXPECT_EQ(out.type, GI::LightType::Spot);

    out.Init(GI::RectangleLight{10, false, GI::LightMode::Baked, {0, 1, 0}, turned, red, dim, 4, 2, 3, GI::FalloffType::Legacy});
    EXPECT_EQ((std::array<float, 4>{{out.coneAngle, out.innerConeAngle, out.shape0, out.shape1}}), (std::array<float, 4>{{0, 0, 2, 3}}));
    EXPECT_EQ(out.type, GI::LightType::Rectangle);

    out.Init(GI::DiscLight{11, false, GI::LightMode::Baked, {0, 1, 0}, turned, red, dim, 4, 1.5f, GI::FalloffType::Legacy});
    EXPECT_EQ((std::array<float, 2>{{out.shape0, out.shape1}}), (std::array<float, 2>{{1.5f, 0}}));
    EXPECT_EQ(out.type, GI::LightType::Disc);
}
