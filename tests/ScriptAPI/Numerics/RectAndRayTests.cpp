// Rect, Ray, Ray2D and RangeInt: inclusive low and exclusive high edges,
// mirrored rectangles only with allow-inverse, edge setters that keep the
// opposite edge, strict overlap, normalised-point clamping, NaN equality and
// the hash; rays keep a normalised direction.
#include "NumericsFixture.h"

#include <cmath>
#include <limits>

#include "ScriptAPI/Core/QueltEngineCore.h"
#include "ScriptAPI/Core/QueltEngineMath.h"

namespace sr = scriptruntime;
namespace QE = QueltEngine;

namespace
{
bool Same(QE::Rect a, QE::Rect b) { return QE::Rect::op_Equality(a, b); }
} // namespace

TEST_F(NumericsTest, RectContainmentAndOverlapFollowTheirEdgeRules)
{
    struct Case { QE::Rect rect; QE::Vector3 p; bool plain, inverse; };
    const QE::Rect square{0, 0, 10, 10}, mirrored{10, 0, -10, 10};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {square, {0, 0, 0}, true, true},
        {square, {9.99f, 5, 0}, true, true},
        {square, {10, 5, 0}, false, false},
        {square, {5, 10, 0}, false, false},
        {mirrored, {5, 5, 0}, false, true},
        {mirrored, {10, 5, 0}, false, true},
        {mirrored, {0, 5, 0}, false, false},
        {{0, 0, nan, 10}, {0, 5, 0}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rect.Contains(c.p), c.plain) << c.rect.m_XMin << "," << c.rect.m_Width << " @" << c.p.x << "," << c.p.y;
        EXPECT_EQ(c.rect.Contains(QE::Vector2{c.p.x, c.p.y}), c.plain);
        EXPECT_EQ(c.rect.Contains(c.p, true), c.inverse) << c.rect.m_XMin << "," << c.rect.m_Width << " @" << c.p.x << "," << c.p.y;
    }
    EXPECT_FALSE(square.Overlaps({10, 0, 5, 5})) << "touching along an edge";
    EXPECT_TRUE(square.Overlaps({9.5f, 0, 5, 5}));
    EXPECT_FALSE(square.Overlaps({5, 5, -10, -10})) << "a mirrored rect overlaps only with allow-inverse";
    EXPECT_TRUE(square.Overlaps({5, 5, -10, -10}, true));
    EXPECT_TRUE(Same(QE::Rect::OrderMinMax({10, 0, -4, 2}), {6, 0, 4, 2}));
    EXPECT_TRUE(Same(QE::Rect::OrderMinMax({1, 2, 3, 4}), {1, 2, 3, 4}));
}

TEST_F(NumericsTest, RectEdgesNormalisedPointsEqualityHashAndText)
{
    QE::Rect r{0, 0, 10, 10};
    r.set_xMin(4);
    EXPECT_TRUE(Same(r, {4, 0, 6, 10}));
    r = {0, 0, 10, 10};
    r.set_xMax(4);
    EXPECT_TRUE(Same(r, {0, 0, 4, 10}));
    r = {0, 0, 10, 10};
    r.set_min({2, 3});
    EXPECT_TRUE(Same(r, {2, 3, 8, 7}));
    r.set_center({0, 0});
    EXPECT_TRUE(Same(r, {-4, -3.5f, 8, 7}));
    EXPECT_TRUE(Same(QE::Rect::MinMaxRect(1, 2, 4, 8), {1, 2, 3, 6}));
    EXPECT_EQ(QE::Rect({1, 2, 3, 4}).get_bottom(), 6.0f);

    const QE::Vector2 n = QE::Rect::PointToNormalized({5, 0, 0, 10}, {7, 5});
    EXPECT_EQ(n.x, 0.0f) << "a zero-width rect";
    EXPECT_EQ(n.y, 0.5f);
    const QE::Vector2 clamped = QE::Rect::NormalizedToPoint({1, 2, 10, 20}, {2, -1});
    EXPECT_EQ(clamped.x, 11.0f);
    EXPECT_EQ(clamped.y, 2.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const QE::Rect withNan{nan, 0, 1, 1};
    EXPECT_FALSE(QE::Rect::op_Equality(withNan, withNan)) << "the operator is float ==";
    EXPECT_TRUE(withNan.Equals(withNan)) << "Equals counts two NaNs as equal";
    QE::Rect boxed{1, 2, 3, 4};
    EXPECT_TRUE(boxed.EqualsObject(sr::Box(sr::ClassOf<QE::Rect>::Get(), &boxed)));
    EXPECT_FALSE(boxed.EqualsObject(S("(1, 2, 3, 4)")));
    EXPECT_EQ(QE::Rect({-0.0f, 0, 0, -0.0f}).GetHashCode(), 0);
    EXPECT_EQ(QE::Rect({1, 2, 3, 4}).GetHashCode(),
              QE::FloatHash(1) ^ (QE::FloatHash(3) << 2) ^ (QE::FloatHash(2) >> 2) ^ (QE::FloatHash(4) >> 1));
    EXPECT_EQ(sr::StringToUtf8(QE::Rect({1, 2, 3, 4.5f}).ToString()), "(x:1.00, y:2.00, width:3.00, height:4.50)");
}

TEST_F(NumericsTest, RaysKeepANormalisedDirectionAndRangeIntEndsWrap)
{
    QE::Ray ray = QE::Ray::New({1, 1, 1}, {0, 0, 5});
    EXPECT_EQ(ray.get_direction().z, 1.0f);
    const QE::Vector3 p = ray.GetPoint(2);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.z, 3.0f);
    ray.set_direction({1e-6f, 0, 0});
    EXPECT_EQ(ray.get_direction().x, 0.0f) << "a tiny direction becomes zero";
    QE::Ray2D ray2 = QE::Ray2D::New({0, 0}, {3, 4});
    EXPECT_FLOAT_EQ(ray2.get_direction().x, 0.6f);
    EXPECT_FLOAT_EQ(ray2.GetPoint(5).y, 4.0f);
    EXPECT_EQ(sr::StringToUtf8(ray2.ToString()), "Origin: (0.00, 0.00), Dir: (0.60, 0.80)");

    EXPECT_EQ(QE::RangeInt::New(5, 3).get_end(), 8);
    EXPECT_EQ(QE::RangeInt::New(INT32_MAX, 1).get_end(), INT32_MIN);
}
