#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/Geometry/Intersection.h"

namespace
{
AABB Box(float cx, float cy, float cz, float ex, float ey, float ez) { return AABB(Vector3f(cx, cy, cz), Vector3f(ex, ey, ez)); }

void ExpectVec(const Vector3f& a, const Vector3f& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(BoundsTest, BoxTransformsAgreeWithCornerTransforms)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.2f, 0.3f, 0.1f, 0.927f)), Vector3f(2, 1, 0.5f));
    AABB box = Box(0.5f, -1, 2, 1, 2, 3);
    AABB a = TransformAABB(box, m);
    AABB b = TransformAABBByCorners(box, m);
    ExpectVec(a.center, b.center, 1e-4f);
    ExpectVec(a.extent, b.extent, 1e-4f);

    MinMaxAABB mm = TransformAABBCorners(MinMaxAABB(box), m);
    ExpectVec(mm.min, b.GetMin(), 1e-4f);
    ExpectVec(mm.max, b.GetMax(), 1e-4f);

    // A pose and its inverse bring the centre back.
    Quaternionf q = Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f);
    AABB posed = TransformAABBByPose(Box(1, 0, 0, 1, 2, 3), Vector3f(10, 0, 0), q);
    ExpectVec(posed.center, Vector3f(10, 0, -1));
    ExpectVec(posed.extent, Vector3f(3, 2, 1));
    AABB back = InverseTransformAABBByPose(posed, Vector3f(10, 0, 0), q);
    ExpectVec(back.center, Vector3f(1, 0, 0));
    ExpectVec(back.extent, Vector3f(1, 2, 3));
}

TEST(BoundsTest, CornersFollowBitOrder)
{
    Vector3f c[8];
    GetAABBCorners(Box(0, 0, 0, 1, 2, 3), c);
    ExpectVec(c[0], Vector3f(-1, -2, -3));
    ExpectVec(c[1], Vector3f(1, -2, -3));
    ExpectVec(c[2], Vector3f(-1, 2, -3));
    ExpectVec(c[7], Vector3f(1, 2, 3));
}

TEST(BoundsTest, PointAndBoxTests)
{
    struct Case
    {
        AABB a, b;
        bool strict, inclusive, aInsideB;
    };
    const Case cases[] = {
        {Box(0, 0, 0, 1, 1, 1), Box(2, 0, 0, 1, 1, 1), false, true, false}, // touching faces
        {Box(0, 0, 0, 1, 1, 1), Box(1.5f, 0, 0, 1, 1, 1), true, true, false},
        {Box(0, 0, 0, 1, 1, 1), Box(3, 0, 0, 1, 1, 1), false, false, false},
        {Box(0, 0, 0, 1, 1, 1), Box(0, 0, 0, 2, 2, 2), true, true, true},
        {Box(0, 0, 0, 2, 2, 2), Box(0, 0, 0, 1, 1, 1), true, true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(c.a, c.b), c.strict);
        EXPECT_EQ(IntersectAABBAABBInclusive(c.a, c.b), c.inclusive);
        EXPECT_EQ(AABBContainsAABB(c.a, c.b), c.aInsideB);
        EXPECT_EQ(IntersectMinMaxAABB(MinMaxAABB(c.a), MinMaxAABB(c.b)), c.inclusive);
    }
    MinMaxAABB overlap;
    ASSERT_TRUE(IntersectionOfMinMaxAABB(MinMaxAABB(Box(0, 0, 0, 1, 1, 1)), MinMaxAABB(Box(1.5f, 0, 0, 1, 1, 1)), overlap));
    ExpectVec(overlap.min, Vector3f(0.5f, -1, -1));
    ExpectVec(overlap.max, Vector3f(1, 1, 1));

    AABB unit = Box(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(AABBContainsPoint(unit, Vector3f(1, -1, 0)));
    EXPECT_FALSE(AABBContainsPoint(unit, Vector3f(1.001f, 0, 0)));
    float d2 = -1;
    ExpectVec(ClosestPointOnAABB(Vector3f(3, 0, -4), unit, d2), Vector3f(1, 0, -1));
    EXPECT_FLOAT_EQ(d2, 4 + 9);
    EXPECT_FLOAT_EQ(SqrDistanceToAABB(Vector3f(3, 0, -4), unit), 13);
    ExpectVec(ClosestPointOnAABB(Vector3f(0.5f, 0.25f, 0), unit, d2), Vector3f(0.5f, 0.25f, 0));
    EXPECT_EQ(d2, 0.0f);
    EXPECT_TRUE(IntersectSphereAABB(unit, Sphere{Vector3f(2, 0, 0), 1.01f}));
    EXPECT_FALSE(IntersectSphereAABB(unit, Sphere{Vector3f(2, 0, 0), 1.0f})); // strict

    EXPECT_TRUE(CapsuleInsideSphere(Vector3f(0, -1, 0), Vector3f(0, 1, 0), 0.5f, Sphere{Vector3f(0, 0, 0), 1.2f}));
    EXPECT_FALSE(CapsuleInsideSphere(Vector3f(0, -1, 0), Vector3f(0, 1, 0), 0.5f, Sphere{Vector3f(0, 0, 0), 1.1f}));
    EXPECT_FLOAT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)), 3);

    Vector2f q = ClosestPointOnSegment2D(Vector2f(5, 5), Vector2f(0, 0), Vector2f(2, 0));
    EXPECT_FLOAT_EQ(q.x, 2);
    EXPECT_FLOAT_EQ(q.y, 0);
    q = ClosestPointOnSegment2D(Vector2f(5, 5), Vector2f(1, 1), Vector2f(1, 1)); // degenerate segment
    EXPECT_FLOAT_EQ(q.x, 1);
    EXPECT_FLOAT_EQ(q.y, 1);
}

TEST(PlaneSetTest, FourWideFormsAgreeWithScalarOnes)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-5, 5);
    for (int planeCount = 1; planeCount <= 9; ++planeCount)
    {
        Plane planes[9];
        for (int i = 0; i < planeCount; ++i)
            planes[i] = Plane(NormalizeSafe(Vector3f(u(rng), u(rng), u(rng))), u(rng));
        PlaneGroup groups[3];
        int rounded = PlanesToSoA(planes, planeCount, groups);
        ASSERT_EQ(rounded, (planeCount + 3) / 4 * 4);
        // Short groups repeat the last plane.
        EXPECT_EQ(groups[(rounded - 1) / 4].d[3], planes[planeCount - 1].distance);
        for (int k = 0; k < 500; ++k)
        {
            AABB box = Box(u(rng), u(rng), u(rng), std::fabs(u(rng)) * 0.3f, std::fabs(u(rng)) * 0.3f, std::fabs(u(rng)) * 0.3f);
            bool scalar = IntersectAABBPlanes(box, planes, planeCount);
            EXPECT_EQ(IntersectAABBPlanesSoA(box, groups, rounded / 4), scalar);
            EXPECT_EQ(IntersectAABBPlanesMasked(box, planes, (1u << planeCount) - 1), scalar);
            Sphere s{box.center, box.extent.x};
            bool sphereScalar = true;
            for (int i = 0; i < planeCount; ++i)
                sphereScalar &= planes[i].GetDistanceToPoint(s.center) >= -s.radius;
            EXPECT_EQ(IntersectSpherePlanesSoA(s, groups, rounded / 4), sphereScalar);
        }
    }
}

TEST(PlaneSetTest, DegenerateCountsAndMasks)
{
    Plane behind(Vector3f(1, 0, 0), -10); // every box near the origin is behind it
    AABB box = Box(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(IntersectAABBPlanes(box, &behind, 0));
    EXPECT_TRUE(IntersectAABBPlanes(box, &behind, -3));
    EXPECT_FALSE(IntersectAABBPlanes(box, &behind, 1));
    EXPECT_TRUE(IntersectAABBPlanesMasked(box, &behind, 0));
    Plane planes[2] = {Plane(Vector3f(1, 0, 0), 0), behind};
    EXPECT_TRUE(IntersectAABBPlanesMasked(box, planes, 1u));
    EXPECT_FALSE(IntersectAABBPlanesMasked(box, planes, 2u));
    // Touching the plane from behind (distance + radius == 0) is not outside.
    Plane touching(Vector3f(1, 0, 0), -1);
    EXPECT_TRUE(IntersectAABBPlanes(box, &touching, 1));
    EXPECT_EQ(PlanesToSoA(planes, 0, nullptr), 0);

    Plane pen[3] = {Plane(Vector3f(1, 0, 0), -3), Plane(Vector3f(0, 1, 0), -0.5f), Plane(Vector3f(0, 0, 1), 2)};
    EXPECT_FLOAT_EQ(SmallestPenetrationBehindPlanes(Vector3f(0, 0, 0), pen, 3), 0.5f);
    EXPECT_EQ(SmallestPenetrationBehindPlanes(Vector3f(5, 5, 5), pen, 3), 0.0f);
}

TEST(RayTest, RayAndSegmentCases)
{
    float t = 0;
    Plane floor(Vector3f(0, 1, 0), 0);
    EXPECT_TRUE(IntersectRayPlane(Ray{Vector3f(0, 5, 0), Vector3f(0, -1, 0)}, floor, t));
    EXPECT_FLOAT_EQ(t, 5);
    EXPECT_FALSE(IntersectRayPlane(Ray{Vector3f(0, 5, 0), Vector3f(0, 1, 0)}, floor, t)); // behind
    EXPECT_FALSE(IntersectRayPlane(Ray{Vector3f(0, 5, 0), Vector3f(1, 0, 0)}, floor, t)); // parallel

    Plane planes[4] = {Plane(Vector3f(0, 1, 0), 0), Plane(Vector3f(0, -1, 0), 10), Plane(Vector3f(0, 1, 0), -2), Plane(Vector3f(0, 1, 0), -2)};
    EXPECT_EQ(RayFirstPlaneHit(Ray{Vector3f(0, 5, 0), Vector3f(0, -1, 0)}, planes, 4, t), 2); // first on ties, facing planes only
    EXPECT_FLOAT_EQ(t, 3);
    EXPECT_EQ(RayFirstPlaneHit(Ray{Vector3f(0, 5, 0), Vector3f(1, 0, 0)}, planes, 4, t), -1);
    EXPECT_EQ(t, -1.0f);

    const Vector3f v0(0, 0, 0), v1(1, 0, 0), v2(0, 1, 0);
    struct TriCase
    {
        Vector3f origin, dir;
        bool hit;
        float t;
    };
    const TriCase tris[] = {
        {Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, -1), true, 1},
        {Vector3f(0.25f, 0.25f, -1), Vector3f(0, 0, -1), false, 0}, // behind the origin
        {Vector3f(0.75f, 0.75f, 1), Vector3f(0, 0, -1), false, 0},  // u + v > 1
        {Vector3f(0.25f, 0.25f, 1), Vector3f(1, 0, 0), false, 0},   // parallel
        {Vector3f(0, 0, 2), Vector3f(0, 0, -1), true, 2},           // on a vertex
    };
    for (const TriCase& c : tris)
    {
        float tt = -1;
        EXPECT_EQ(IntersectRayTriangle(Ray{c.origin, c.dir}, v0, v1, v2, tt), c.hit);
        if (c.hit)
            EXPECT_FLOAT_EQ(tt, c.t);
    }

    AABB unit = Box(0, 0, 0, 1, 1, 1);
    float tn = 0, tf = 0;
    EXPECT_TRUE(IntersectRayAABB(Ray{Vector3f(-5, 0, 0), Vector3f(1, 0, 0)}, unit, tn, tf));
    EXPECT_FLOAT_EQ(tn, 4);
    EXPECT_FLOAT_EQ(tf, 6);
    EXPECT_TRUE(IntersectRayAABB(Ray{Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, unit, tn, tf)); // from inside
    EXPECT_FLOAT_EQ(tn, -1);
    EXPECT_FLOAT_EQ(tf, 1);
    EXPECT_FALSE(IntersectRayAABB(Ray{Vector3f(5, 0, 0), Vector3f(1, 0, 0)}, unit, tn)); // box behind
    EXPECT_FALSE(IntersectRayAABB(Ray{Vector3f(-5, 3, 0), Vector3f(1, 0, 0)}, unit, tn)); // parallel, outside slab

    Vector3f hit;
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, -1, 0), Vector3f(0, 3, 0), floor, hit));
    ExpectVec(hit, Vector3f(0, 0, 0));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(0, 3, 0), floor, hit));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(1, 0, 0), floor, hit));

    Vector2f h2;
    EXPECT_TRUE(IntersectSegmentLine2D(Vector2f(0, -1), Vector2f(0, 1), Vector2f(-5, 0), Vector2f(5, 0), h2));
    EXPECT_FLOAT_EQ(h2.y, 0);
    EXPECT_TRUE(IntersectSegmentLine2D(Vector2f(0, 0), Vector2f(0, 1), Vector2f(-5, 1.000005f), Vector2f(5, 1.000005f), h2)); // tolerance past the end
    EXPECT_FALSE(IntersectSegmentLine2D(Vector2f(0, 0), Vector2f(0, 1), Vector2f(-5, 1.1f), Vector2f(5, 1.1f), h2));
    EXPECT_FALSE(IntersectSegmentLine2D(Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 0), Vector2f(1, 1), h2)); // parallel
}

TEST(FrustumTest, CornersSlicesAndPyramids)
{
    Vector3f c[8];
    ExtractFrustumCorners(Matrix4x4f::identity, c);
    ExpectVec(c[0], Vector3f(-1, -1, -1));
    ExpectVec(c[2], Vector3f(1, 1, -1));
    ExpectVec(c[4], Vector3f(-1, -1, 1));
    ExpectVec(c[6], Vector3f(1, 1, 1));
    Matrix4x4f noW = Matrix4x4f::identity;
    noW.m_Data[15] = 0; // W row all zero
    ExtractFrustumCorners(noW, c);
    for (const Vector3f& v : c)
        ExpectVec(v, Vector3f(0, 0, 0));

    ExtractFrustumCorners(Matrix4x4f::identity, c);
    Vector3f s[8];
    SliceFrustumCorners(c, 0.25f, 0.5f, s);
    ExpectVec(s[0], Vector3f(-1, -1, -0.5f));
    ExpectVec(s[4], Vector3f(-1, -1, 0));

    Vector3f far[4];
    PyramidFarCorners(Matrix4x4f::identity, 4, 2, far);
    ExpectVec(far[0], Vector3f(-2, -2, 4));
    ExpectVec(far[2], Vector3f(2, 2, 4));
}

TEST(FrustumTest, ProjectedBoundsClipAndClamp)
{
    Matrix4x4f proj;
    proj.SetPerspective(90, 1, 1, 100);
    // A quad in front of a camera looking down -z.
    const Vector3f quad[4] = {Vector3f(-1, -1, -2), Vector3f(1, -1, -2), Vector3f(1, 1, -2), Vector3f(-1, 1, -2)};
    uint8_t counts[1] = {4};
    Vector3f mn, mx;
    CalculateProjectedBounds(quad, counts, 1, proj, mn, mx);
    EXPECT_NEAR(mn.x, -0.5f, 1e-5f);
    EXPECT_NEAR(mx.y, 0.5f, 1e-5f);

    // Entirely behind the viewer: the empty box.
    const Vector3f behind[4] = {Vector3f(-1, -1, 2), Vector3f(1, -1, 2), Vector3f(1, 1, 2), Vector3f(-1, 1, 2)};
    CalculateProjectedBounds(behind, counts, 1, proj, mn, mx);
    EXPECT_GT(mn.x, mx.x);

    // Crossing the viewer's plane: clipped, clamped to the clip cube.
    const Vector3f crossing[4] = {Vector3f(-1, 0, 2), Vector3f(1, 0, 2), Vector3f(1, 0, -5), Vector3f(-1, 0, -5)};
    CalculateProjectedBounds(crossing, counts, 1, proj, mn, mx);
    EXPECT_NEAR(mn.x, -1.0f, 1e-5f);
    EXPECT_NEAR(mx.x, 1.0f, 1e-5f);
    EXPECT_LE(mx.z, 1.0f);

    // More than 8 polygons and more than 64 vertices never overrun anything.
    std::vector<Vector3f> many;
    std::vector<uint8_t> manyCounts;
    for (int p = 0; p < 20; ++p)
    {
        manyCounts.push_back(200);
        for (int i = 0; i < 200; ++i)
        {
            float a = 6.2831853f * i / 200;
            many.push_back(Vector3f(std::cos(a) * (p + 1), std::sin(a) * 3, -3 + std::cos(a) * 6));
        }
    }
    CalculateProjectedBounds(many.data(), manyCounts.data(), 20, proj, mn, mx);
    EXPECT_EQ(mn.x, -1.0f);
    EXPECT_EQ(mx.x, 1.0f);
}

TEST(FrustumTest, ClipToBoxAndExtrude)
{
    Vector3f c[8];
    ExtractFrustumCorners(Matrix4x4f::identity, c); // the cube [-1, 1]^3
    dynamic_array<Vector3f> out;
    // A box far away from the frustum leaves nothing.
    ClipFrustumToBoxAndExtrude(c, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(10, 10, 10), Vector3f(11, 11, 11)), out);
    EXPECT_TRUE(out.empty());
    // A box that holds the whole cube and reaches y = -5 below it: every kept
    // vertex is followed by its extrusion, opposite the direction, onto y = 5.
    ClipFrustumToBoxAndExtrude(c, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(-2, -5, -2), Vector3f(2, 5, 2)), out);
    ASSERT_EQ(out.size(), 6u * 4u * 2u);
    for (size_t i = 0; i < out.size(); i += 2)
    {
        EXPECT_EQ(out[i + 1].x, out[i].x);
        EXPECT_FLOAT_EQ(out[i + 1].y, 5.0f);
    }
    // Clipping by a box cutting the cube in half keeps points inside the box.
    out.clear();
    ClipFrustumToBoxAndExtrude(c, Vector3f(0, 0, 1), MinMaxAABB(Vector3f(-2, -2, -2), Vector3f(0, 2, 2)), out);
    ASSERT_FALSE(out.empty());
    for (const Vector3f& v : out)
        EXPECT_LE(v.x, 1e-5f);
}

TEST(FrustumTest, SliceBoundingSphere)
{
    Vector3f c[8];
    ExtractFrustumCorners(Matrix4x4f::identity, c);
    Vector3f centre;
    float r = 0;
    CalculateSliceBoundingSphere(c, centre, r);
    for (const Vector3f& v : c)
        EXPECT_LE(Magnitude(v - centre), r + 1e-4f);

    // Four points on a sphere: the circumscribed sphere.
    const Vector3f p[4] = {Vector3f(3, 0, 0), Vector3f(-1, 2, 0), Vector3f(-1, -2, 0), Vector3f(1, 0, 2)};
    CircumscribedSphere(p, centre, r);
    for (const Vector3f& v : p)
        EXPECT_NEAR(Magnitude(v - centre), r, 1e-3f);
    // Coplanar points never divide by zero.
    const Vector3f flat[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    CircumscribedSphere(flat, centre, r);
    ASSERT_TRUE(std::isfinite(r));
    for (const Vector3f& v : flat)
        EXPECT_LE(Magnitude(v - centre), r + 1e-5f);
    const float rows[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}};
    EXPECT_FLOAT_EQ(Determinant4x4(rows), 24);
}

TEST(FrustumTest, SphereAgainstTransformedBox)
{
    AABB box = Box(0, 0, 0, 1, 1, 1);
    Matrix4x4f m;
    m.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0.3826834f, 0.9238795f), Vector3f(2, 2, 2));
    // Same answers in the uniform and the general form.
    struct Case
    {
        Vector3f centre;
        float radius;
        bool hit;
    };
    const Case cases[] = {{Vector3f(10, 0, 0), 0.1f, true}, {Vector3f(13, 0, 0), 0.2f, true}, {Vector3f(14, 0, 0), 0.5f, false}, {Vector3f(10, 0, 2.5f), 0.6f, true}, {Vector3f(10, 0, 2.5f), 0.4f, false}};
    for (const Case& c : cases)
    {
        Sphere s{c.centre, c.radius};
        EXPECT_EQ(IntersectSphereTransformedAABB(box, m, 1u, s), c.hit) << c.centre.x << " " << c.centre.z;
        EXPECT_EQ(IntersectSphereTransformedAABB(box, m, 2u, s), c.hit) << c.centre.x << " " << c.centre.z;
    }
    // Skewed axes take the general path.
    Matrix4x4f skew = Matrix4x4f::identity;
    skew.m_Data[4] = 1; // y axis = (1, 1, 0)
    EXPECT_TRUE(IntersectSphereTransformedAABB(box, skew, 2u, Sphere{Vector3f(0, 0, 0), 0.1f}));
    EXPECT_FALSE(IntersectSphereTransformedAABB(box, skew, 2u, Sphere{Vector3f(0, 0, 5), 0.5f}));
}
