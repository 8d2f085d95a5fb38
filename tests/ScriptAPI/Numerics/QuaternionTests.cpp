// Script-side rotations over the real engine calls: the script-computed
// members bit for bit (product, rotated point, dot threshold, angle,
// normalisation, Euler wrap, hash, NaN equality) and the members that go to
// the engine.
#include "NumericsFixture.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "ScriptAPI/Core/QueltEngineCore.h"
#include "ScriptAPI/Core/QueltEngineMath.h"

namespace sr = scriptruntime;
namespace QE = QueltEngine;

namespace
{
using Q = QE::Quaternion;
bool Bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Bits(Q a, Q b) { return Bits(a.x, b.x) && Bits(a.y, b.y) && Bits(a.z, b.z) && Bits(a.w, b.w); }
bool Bits(QE::Vector3 a, QE::Vector3 b) { return Bits(a.x, b.x) && Bits(a.y, b.y) && Bits(a.z, b.z); }
} // namespace

TEST_F(NumericsTest, QuaternionArithmeticFollowsTheWrittenOrderOfOperations)
{
    const Q a{0.1f, -0.7f, 0.3f, 0.9f}, b{-0.4f, 0.2f, 0.8f, 0.35f};
    const Q p = Q::op_Multiply(a, b);
    EXPECT_TRUE(Bits(p, Q{((a.w * b.x + a.x * b.w) + a.y * b.z) - a.z * b.y, ((a.w * b.y + a.y * b.w) + a.z * b.x) - a.x * b.z,
                          ((a.w * b.z + a.z * b.w) + a.x * b.y) - a.y * b.x, ((a.w * b.w - a.x * b.x) - a.y * b.y) - a.z * b.z}));
    // 90 degrees about y takes +x to -z; an unnormalised rotation is used as it is.
    const Q turn = Q::AngleAxis(90.0f, {0, 1, 0});
    const QE::Vector3 r = Q::op_Multiply_Vector3(turn, {1, 0, 0});
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.z, -1.0f, 1e-6f);
    const QE::Vector3 doubled = Q::op_Multiply_Vector3({0, 0, 0, 2}, {1, 2, 3});
    EXPECT_TRUE(Bits(doubled, QE::Vector3{1, 2, 3})) << "w alone leaves the point";
    EXPECT_TRUE(Bits(Q::op_Multiply_Vector3({0, 0, 1, 0}, {1, 2, 3}), QE::Vector3{-1, -2, 3}));
}

TEST_F(NumericsTest, QuaternionEqualityAngleAndRotateTowardsFollowTheDotThreshold)
{
    const Q id = Q::get_identity();
    const Q neg{-0.0f, -0.0f, -0.0f, -1.0f};
    EXPECT_FALSE(Q::op_Equality(id, neg)) << "q and -q compare unequal";
    EXPECT_TRUE(Q::op_Inequality(id, neg));
    EXPECT_EQ(Q::Angle(id, neg), 0.0f) << "yet they are the same rotation";

    struct Case { float dot; bool equal; float angleLow, angleHigh; };
    const float at = 0.999999f;
    const Case cases[] = {
        {at, false, 0.15f, 0.17f},            // exactly the threshold: not equal, about 0.16 degrees
        {std::nextafter(at, 2.0f), true, 0, 0}, // above it: equal and exactly 0
        {0.0f, false, 180.0f - 1e-3f, 180.0f + 1e-3f},
        {std::numeric_limits<float>::quiet_NaN(), false, 0, 0}, // NaN takes the 1: angle 0
    };
    for (const Case& c : cases) {
        const Q b{0, 0, std::isnan(c.dot) ? c.dot : std::sqrt(std::max(0.0f, 1.0f - c.dot * c.dot)), c.dot};
        const float dot = Q::Dot(id, b);
        ASSERT_TRUE(Bits(dot, c.dot)) << c.dot;
        EXPECT_EQ(Q::op_Equality(id, b), c.equal) << c.dot;
        const float angle = Q::Angle(id, b);
        EXPECT_GE(angle, c.angleLow) << c.dot;
        EXPECT_LE(angle, c.angleHigh) << c.dot;
    }

    const Q q = Q::Euler(10, 20, 30);
    const Q same{q.x, q.y, q.z, q.w};
    EXPECT_TRUE(Bits(Q::RotateTowards(q, same, 5.0f), same));
    const Q target = Q::Euler(10, 80, 30);
    EXPECT_TRUE(Bits(Q::RotateTowards(q, target, 1000.0f), Q::SlerpUnclamped(q, target, 1.0f)));
    const float angle = Q::Angle(q, target);
    EXPECT_TRUE(Bits(Q::RotateTowards(q, target, -5.0f), Q::SlerpUnclamped(q, target, -5.0f / angle))) << "no lower clamp";
}

TEST_F(NumericsTest, QuaternionNormaliseEulerWrapHashAndEquals)
{
    struct NormCase { Q in, out; };
    const NormCase norms[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{5e-39f, 0, 0, 0}, {0, 0, 0, 1}}, // a length below the smallest normal float
        {{3, 0, 4, 0}, {0.6f, 0, 0.8f, 0}},
    };
    for (const NormCase& c : norms) {
        EXPECT_TRUE(Bits(Q::Normalize(c.in), c.out)) << c.in.x << "," << c.in.w;
        Q v = c.in;
        EXPECT_TRUE(Bits(v.get_normalized(), c.out));
        EXPECT_TRUE(Bits(v, c.in)) << "normalized leaves the value";
        v.Normalize();
        EXPECT_TRUE(Bits(v, c.out));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(Q::Normalize({nan, 0, 0, 1}).w));

    struct WrapCase { float in, out; };
    const WrapCase wraps[] = {{-0.005f, -0.005f}, {-0.006f, -0.006f + 360.0f}, {359.99f, 359.99f},
                              {359.995f, 359.995f - 360.0f}, {-0.005729578f, -0.005729578f}, {359.99426f, 359.99426f}};
    for (const WrapCase& c : wraps) {
        const QE::Vector3 w = Q::WrapEulerDegrees({c.in, c.in, c.in});
        EXPECT_TRUE(Bits(w, QE::Vector3{c.out, c.out, c.out})) << c.in;
    }
    EXPECT_TRUE(Bits(Q::Euler(0, 0, 0), Q::get_identity()));
    const QE::Vector3 e = Q::Euler(30, 200, 10).get_eulerAngles();
    EXPECT_NEAR(e.x, 30.0f, 1e-3f);
    EXPECT_NEAR(e.y, 200.0f, 1e-3f);
    EXPECT_NEAR(e.z, 10.0f, 1e-3f);
    Q set{};
    set.set_eulerAngles({0, 90, 0});
    EXPECT_TRUE(Bits(set, Q::Euler(0, 90, 0)));
    float degrees = 0;
    QE::Vector3 axis{};
    Q::AngleAxis(40.0f, {0, 0, 1}).ToAngleAxis(&degrees, &axis);
    EXPECT_NEAR(degrees, 40.0f, 1e-3f);
    EXPECT_NEAR(axis.z, 1.0f, 1e-6f);
    EXPECT_TRUE(Bits(Q::FromAxisAngleRadians({0, 0, 1}, 1.0f), Q::AngleAxis(57.29578f, {0, 0, 1})));

    EXPECT_EQ(Q({0, 0, 0, 0}).GetHashCode(), 0);
    EXPECT_EQ(Q({-0.0f, 0, 0, -0.0f}).GetHashCode(), 0);
    const Q h{1.5f, -2.0f, 3.0f, -1.0f};
    EXPECT_EQ(h.GetHashCode(), QE::FloatHash(1.5f) ^ (QE::FloatHash(-2.0f) << 2) ^ (QE::FloatHash(3.0f) >> 2) ^
                                   (QE::FloatHash(-1.0f) >> 1));
    EXPECT_TRUE(Q({nan, 0, 0, 1}).Equals(Q{nan, 0, 0, 1}));
    EXPECT_FALSE(Q({0, 0, 0, 1}).Equals(Q{0, 0, 0, 2}));
    Q boxed{1, 2, 3, 4};
    EXPECT_TRUE(Q({1, 2, 3, 4}).EqualsObject(sr::Box(sr::ClassOf<Q>::Get(), &boxed)));
    EXPECT_FALSE(Q({1, 2, 3, 4}).EqualsObject(nullptr));
    EXPECT_FALSE(Q({1, 2, 3, 4}).EqualsObject(S("text")));

    Q idx{1, 2, 3, 4};
    idx.set_Item(3, 9);
    EXPECT_EQ(idx.get_Item(3), 9.0f);
    EXPECT_EQ(Raised([&] { idx.get_Item(4); }).type, "System.IndexOutOfRangeException");
    EXPECT_EQ(Raised([&] { idx.set_Item(-1, 0); }).type, "System.IndexOutOfRangeException");
    EXPECT_TRUE(Bits(idx, Q{1, 2, 3, 9})) << "a bad index changes nothing";
    EXPECT_EQ(sr::StringToUtf8(Q({1, -0.5f, 0, 1}).ToString(S("F1"))), "(1.0, -0.5, 0.0, 1.0)");
}

TEST_F(NumericsTest, QuaternionEngineMembersShareTheirSlotWithTheInjectedTwin)
{
    // The public member and the _Injected member reach the same engine call.
    const Q a = Q::Euler(0, 30, 0), b = Q::Euler(0, 90, 0);
    Q viaTwin{7, 7, 7, 7};
    Q ca = a, cb = b;
    Q::Slerp_Injected(&ca, &cb, 0.5f, &viaTwin);
    EXPECT_TRUE(Bits(Q::Slerp(a, b, 0.5f), viaTwin));
    const Q inv = Q::Inverse(Q::Euler(0, 30, 0));
    EXPECT_NEAR(Q::Angle(Q::op_Multiply(inv, a), Q::get_identity()), 0.0f, 0.05f);
    Q look{};
    look.SetLookRotation({1, 0, 0});
    EXPECT_TRUE(Bits(look, Q::LookRotation({1, 0, 0}, {0, 1, 0})));
    Q from{};
    from.SetFromToRotation({1, 0, 0}, {0, 0, 1});
    const QE::Vector3 moved = Q::op_Multiply_Vector3(from, {1, 0, 0});
    EXPECT_NEAR(moved.z, 1.0f, 1e-5f);
}
