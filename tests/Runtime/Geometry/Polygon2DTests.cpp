#include <gtest/gtest.h>

#include "GeometryLogCapture.h"
#include "Runtime/Geometry/Polygon2D.h"

namespace
{
Polygon2D::TPath Path(std::initializer_list<Vector2f> pts)
{
    Polygon2D::TPath p;
    for (const Vector2f& v : pts)
        p.push_back(v);
    return p;
}
} // namespace

TEST(Polygon2DTest, SetPathCreatesFirstPathAndRefusesOutOfRange)
{
    GeometryLogCapture log;
    Polygon2D poly(kMemPhysics2D);
    poly.SetPath(0, Path({{0, 0}, {1, 0}, {1, 1}}));
    ASSERT_EQ(poly.GetPathCount(), 1u);
    EXPECT_EQ(poly.GetPath(0).size(), 3u);
    EXPECT_EQ(poly.GetPath(0).get_memory_label(), kMemPhysics2D);

    poly.SetPathCount(2);
    poly.SetPath(1, Path({{5, 5}}));
    for (int bad : {2, -1, 100})
        poly.SetPath(bad, Path({{9, 9}, {8, 8}}));
    ASSERT_EQ(log.Messages().size(), 3u);
    EXPECT_EQ(log.Messages()[0], "Failed setting path. Index is out of bounds.");
    ASSERT_EQ(poly.GetPathCount(), 2u);
    EXPECT_EQ(poly.GetPath(0).size(), 3u);
    EXPECT_EQ(poly.GetPath(1).size(), 1u);
    EXPECT_EQ(poly.GetPath(1)[0].x, 5.0f);

    // Setting a path from itself keeps its points.
    poly.SetPath(0, poly.GetPath(0));
    EXPECT_EQ(poly.GetPath(0).size(), 3u);
    EXPECT_EQ(poly.GetPath(0)[2].y, 1.0f);

    poly.SetPathCount(0);
    EXPECT_EQ(poly.GetPathCount(), 0u);
    EXPECT_EQ(poly.GetTotalPointCount(), 0u);
}

TEST(Polygon2DTest, GenerateDefaultIsTheUnitSquare)
{
    Polygon2D poly;
    poly.SetPathCount(3);
    poly.GenerateDefault();
    ASSERT_EQ(poly.GetPathCount(), 1u);
    const Vector2f expected[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    ASSERT_EQ(poly.GetPath(0).size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(poly.GetPath(0)[i], expected[i]);
}
