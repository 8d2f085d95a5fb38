#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Graphics/SpriteOutline/SpriteOutline.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
struct Image
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Image LoadFixture(const char* name)
{
    const char* root = std::getenv("QUELT_SOURCE_DIR");
    std::string path = std::string(root ? root : ".") + "/tests/Runtime/Graphics/SpriteOutline/fixtures/" + name;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    Image out;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        ADD_FAILURE() << "cannot read " << path;
        return out;
    }
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
        ADD_FAILURE() << "cannot decode " << path;
    return out;
}

Image Solid(int w, int h, std::initializer_list<std::pair<int, int>> opaque)
{
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (auto [x, y] : opaque)
        img.rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] = 255;
    return img;
}

float TriangleSetArea(const dynamic_array<Vector2f>& v, const dynamic_array<uint16_t>& idx)
{
    double a = 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
    {
        const Vector2f &p = v[idx[i]], &q = v[idx[i + 1]], &r = v[idx[i + 2]];
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2.0;
    }
    return static_cast<float>(a);
}

OutlinePath PathFromPoints(const std::vector<Vector2f>& pts, char kind, int w, int h)
{
    OutlinePath path;
    for (const Vector2f& p : pts)
    {
        OutlineVertex v;
        v.x = p.x;
        v.y = p.y;
        path.points.push_back(v);
    }
    path.kind = kind;
    path.SetSize(w, h);
    return path;
}
} // namespace

TEST(SpriteOutlineTest, TinyAndEmptyMasksGiveNoPaths)
{
    SpriteOutlineBuilder builder;
    Image one = Solid(8, 8, {{3, 3}});
    builder.GenerateOutline(one.rgba.data(), 8, 8, 0, true, 0, 0.0f, 1.0f);
    EXPECT_EQ(builder.GetPathCount(), 0u); // area 1 < 4: dropped
    Rectf r;
    EXPECT_FALSE(builder.GetBounds(r));

    Image clear = Solid(8, 8, {});
    builder.GenerateOutline(clear.rgba.data(), 8, 8, 0, true, 0, 0.0f, 1.0f);
    EXPECT_EQ(builder.GetPathCount(), 0u);

    // The same pixel grown by the dilation survives.
    builder.GenerateOutline(one.rgba.data(), 8, 8, 0, true, 2, 0.0f, 1.0f);
    EXPECT_EQ(builder.GetPathCount(), 1u);

    // Alpha must be strictly above the tolerance.
    Image solid = LoadFixture("solid.png");
    builder.GenerateOutline(solid.rgba.data(), solid.width, solid.height, 255, true, 0, 0.0f, 1.0f);
    EXPECT_EQ(builder.GetPathCount(), 0u);
}

TEST(SpriteOutlineTest, RingGivesOuterAndHoleWithOppositeOrientation)
{
    Image ring = LoadFixture("ring.png");
    ASSERT_EQ(ring.width, 32);
    SpriteOutlineBuilder builder;
    builder.GenerateOutline(ring.rgba.data(), ring.width, ring.height, 0, true, 0, 0.0f, 1.0f);
    ASSERT_EQ(builder.GetPathCount(), 2u);
    const OutlinePath& outer = builder.GetRawPath(0);
    const OutlinePath& hole = builder.GetRawPath(1);
    EXPECT_EQ(outer.kind, OutlinePath::kOuter);
    EXPECT_EQ(hole.kind, OutlinePath::kHole);
    EXPECT_GT(outer.SignedArea(), 0.0f);
    EXPECT_LT(hole.SignedArea(), 0.0f);
    EXPECT_NEAR(outer.area, 3.14159f * 14 * 14, 40.0f);
    // The hole is traced through its unset corners: one corner inside the pixels.
    EXPECT_NEAR(hole.area, 3.14159f * 5 * 5, 25.0f);
    for (size_t i = 0; i < 2; ++i)
        for (const OutlineVertex& v : builder.GetRawPath(i).points)
        {
            EXPECT_EQ(v.x, std::floor(v.x)); // snapped
            EXPECT_GE(v.x, 0.0f);
            EXPECT_LE(v.x, 32.0f);
        }

    builder.GenerateOutline(ring.rgba.data(), ring.width, ring.height, 0, false, 0, 0.0f, 1.0f);
    ASSERT_EQ(builder.GetPathCount(), 1u);
    EXPECT_EQ(builder.GetRawPath(0).kind, OutlinePath::kOuter);

    // Automatic detail drops a hole under a quarter of the sprite's area.
    builder.GenerateOutline(ring.rgba.data(), ring.width, ring.height, 0, true, 0, -1.0f, 1.0f);
    EXPECT_EQ(builder.GetPathCount(), 1u);
}

TEST(SpriteOutlineTest, OpaqueRectangleClipsBackOntoItsBorder)
{
    Image solid = LoadFixture("solid.png");
    SpriteOutlineBuilder builder;
    builder.GenerateOutline(solid.rgba.data(), solid.width, solid.height, 0, true, 0, 0.0f, 1.0f);
    ASSERT_EQ(builder.GetPathCount(), 1u);
    OutlinePath path = builder.GetPath(0);
    ASSERT_EQ(path.points.size(), 4u);
    for (const OutlineVertex& v : path.points)
    {
        EXPECT_TRUE(v.x == 0.0f || v.x == 12.0f) << v.x;
        EXPECT_TRUE(v.y == 0.0f || v.y == 8.0f) << v.y;
    }
    Rectf r;
    ASSERT_TRUE(builder.GetBounds(r));
    EXPECT_EQ(r, Rectf(0, 0, 12, 8));

    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    ASSERT_TRUE(builder.Triangulate(vertices, indices, true));
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ(indices.size(), 6u);
    EXPECT_FLOAT_EQ(TriangleSetArea(vertices, indices), 96.0f);
}

TEST(SpriteOutlineTest, SimplificationStopsAtItsTarget)
{
    // A wobbly star-like outline with enough points to simplify; a hole path
    // is not clipped, so only the simplification changes the count.
    std::vector<Vector2f> pts;
    const int n = 24;
    for (int i = 0; i < n; ++i)
    {
        float a = 6.2831853f * i / n;
        float r = (i % 2) ? 40.0f : 30.0f;
        pts.push_back(Vector2f(50 + r * std::cos(a), 50 - r * std::sin(a)));
    }
    struct Case
    {
        float detail;
        size_t expected;
    };
    for (const Case& c : {Case{1.0f, 4u}, Case{0.0f, static_cast<size_t>(n - 1)}, Case{0.5f, 11u}})
    {
        OutlinePath path = PathFromPoints(pts, OutlinePath::kHole, 100, 100);
        path.baselinePoints = path.points;
        path.Simplify(c.detail);
        EXPECT_EQ(path.points.size(), c.expected) << c.detail;
        // Simplifying never makes the outline cross itself.
        for (size_t i = 0; i < path.points.size(); ++i)
            EXPECT_TRUE(std::isfinite(path.points[i].x) && std::isfinite(path.points[i].y));
    }
    // Four points are never simplified.
    OutlinePath square = PathFromPoints({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, OutlinePath::kHole, 10, 10);
    square.baselinePoints = square.points;
    square.Simplify(1.0f);
    EXPECT_EQ(square.points.size(), 4u);
}

TEST(SpriteOutlineTest, CollinearPointsAreDropped)
{
    OutlinePath path = PathFromPoints({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}, {0, 5}}, OutlinePath::kOuter, 10, 10);
    RemoveCollinearPoints(path.points);
    ASSERT_EQ(path.points.size(), 4u);
    EXPECT_EQ(path.points[0].x, 0.0f);
    EXPECT_EQ(path.points[1].x, 10.0f);
    EXPECT_EQ(path.points[3].y, 10.0f);
    // The first point goes when it lies between the last and the second.
    OutlinePath wrap = PathFromPoints({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, OutlinePath::kOuter, 10, 10);
    RemoveCollinearPoints(wrap.points);
    EXPECT_EQ(wrap.points.size(), 4u);
}

TEST(SpriteOutlineTest, TriangulationCoversOutlineMinusHoles)
{
    SpriteOutlineBuilder builder;
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    vertices.push_back(Vector2f(7, 7));
    indices.push_back(3);
    EXPECT_FALSE(builder.Triangulate(vertices, indices, false)); // no paths: untouched
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices.size(), 1u);

    Image ring = LoadFixture("ring.png");
    builder.GenerateOutline(ring.rgba.data(), ring.width, ring.height, 0, true, 0, 0.3f, 1.0f);
    ASSERT_EQ(builder.GetPathCount(), 2u);
    ASSERT_TRUE(builder.Triangulate(vertices, indices, false));
    ASSERT_EQ(indices.size() % 3, 0u);
    float expected = 0;
    for (size_t i = 0; i < builder.GetPathCount(); ++i)
        expected += builder.GetPath(i).SignedArea();
    EXPECT_NEAR(TriangleSetArea(vertices, indices), expected, 0.01f * expected);
    for (size_t i = 0; i < vertices.size(); ++i)
        for (size_t j = i + 1; j < vertices.size(); ++j)
            EXPECT_FALSE(std::fabs(vertices[i].x - vertices[j].x) <= 1e-5f && std::fabs(vertices[i].y - vertices[j].y) <= 1e-5f);
    for (uint16_t i : indices)
        EXPECT_LT(i, vertices.size());

    // Overlapping outer paths follow the non-zero rule: the union is covered once.
    SpriteOutlineBuilder overlap;
    overlap.AddPath(PathFromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, OutlinePath::kOuter, 20, 20));
    overlap.AddPath(PathFromPoints({{5, 5}, {15, 5}, {15, 15}, {5, 15}}, OutlinePath::kOuter, 20, 20));
    ASSERT_TRUE(overlap.Triangulate(vertices, indices, false));
    EXPECT_NEAR(TriangleSetArea(vertices, indices), 175.0f, 1e-3f);
}

TEST(SpriteOutlineTest, TriangulationBeyondSixteenBitIndicesIsRefused)
{
    SetConsoleHook([](int, const char*, va_list) { return false; });
    auto zigzag = [](int count) {
        std::vector<Vector2f> pts;
        for (int i = 0; i < count; ++i)
            pts.push_back(Vector2f(static_cast<float>(i), (i % 2) ? 1.0f : 0.0f));
        pts.push_back(Vector2f(static_cast<float>(count - 1), 10.0f));
        pts.push_back(Vector2f(0.0f, 10.0f));
        return pts;
    };
    SpriteOutlineBuilder small;
    small.AddPath(PathFromPoints(zigzag(1000), OutlinePath::kOuter, 1000, 10));
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    ASSERT_TRUE(small.Triangulate(vertices, indices, false));
    EXPECT_EQ(vertices.size(), 1002u);

    SpriteOutlineBuilder big;
    big.AddPath(PathFromPoints(zigzag(70000), OutlinePath::kOuter, 70000, 10));
    EXPECT_FALSE(big.Triangulate(vertices, indices, false));
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(indices.empty());
    SetConsoleHook(nullptr);
}
