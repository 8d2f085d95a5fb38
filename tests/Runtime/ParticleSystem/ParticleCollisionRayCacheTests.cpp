#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/ParticleCollisionRayCache.h"

TEST(RayCacheTest, CellsAndFaces)
{
    struct CellCase
    {
        Vector3f origin;
        int32_t x, y, z;
    };
    const CellCase cells[] = {
        {Vector3f(0.2f, 3.9f, 0.5f), 0, 0, 0}, // y cells are four times taller
        {Vector3f(0.9f, 0.1f, 0.1f), 0, 0, 0},
        {Vector3f(-0.1f, 0, 0), -1, 0, 0},    // floor, not truncation
        {Vector3f(2.5f, -4.0f, 7.0f), 2, -1, 7},
        {Vector3f(1e30f, 0, 0), INT32_MAX, 0, 0}, // clamped, no overflow
    };
    for (const CellCase& c : cells)
    {
        int32_t cell[3];
        GetRayCacheCell(c.origin, 1.0f, cell);
        EXPECT_EQ(cell[0], c.x);
        EXPECT_EQ(cell[1], c.y);
        EXPECT_EQ(cell[2], c.z);
    }
    struct FaceCase
    {
        Vector3f dir;
        int face;
    };
    const FaceCase faces[] = {{Vector3f(1, 1, 0), 0}, {Vector3f(1, 0, 0), 0}, {Vector3f(0, 0, 0), 1}, {Vector3f(-1, 0.5f, 0), 1},
        {Vector3f(0, 2, 1), 2}, {Vector3f(0, -2, 1), 3}, {Vector3f(0, 1, 1), 2}, {Vector3f(0, 0, 3), 4}, {Vector3f(0.1f, 0, -3), 5}};
    for (const FaceCase& c : faces)
        EXPECT_EQ(GetRayCacheFace(c.dir), c.face) << c.dir.x << " " << c.dir.y << " " << c.dir.z;
}

TEST(RayCacheTest, StoreFindAndOverwrite)
{
    RayHitCache cache;
    Vector3f p, n;
    int32_t a = -7, b = -7;
    EXPECT_FALSE(FindRayHit(cache, Vector3f(0.2f, 3.9f, 0.5f), Vector3f(1, 0, 0), p, n, a, b, 1.0f));
    EXPECT_EQ(a, -7); // untouched on a miss

    EXPECT_TRUE(StoreRayHit(cache, Vector3f(0.2f, 3.9f, 0.5f), Vector3f(1, 0, 0), Vector3f(5, 0, 0), Vector3f(-1, 0, 0), 11, 12, 1.0f));
    // Same voxel, same dominant direction: the stored hit.
    ASSERT_TRUE(FindRayHit(cache, Vector3f(0.9f, 0.1f, 0.1f), Vector3f(1, 1, 0), p, n, a, b, 1.0f));
    EXPECT_EQ(p, Vector3f(5, 0, 0));
    EXPECT_EQ(n, Vector3f(-1, 0, 0));
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 12);
    // Another face or voxel misses.
    EXPECT_FALSE(FindRayHit(cache, Vector3f(0.9f, 0.1f, 0.1f), Vector3f(-1, 0, 0), p, n, a, b, 1.0f));
    EXPECT_FALSE(FindRayHit(cache, Vector3f(-0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), p, n, a, b, 1.0f));

    StoreRayHit(cache, Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1, 0, 0), Vector3f(9, 9, 9), Vector3f(0, 1, 0), 21, 22, 1.0f);
    ASSERT_TRUE(FindRayHit(cache, Vector3f(0.2f, 3.9f, 0.5f), Vector3f(1, 0, 0), p, n, a, b, 1.0f));
    EXPECT_EQ(p, Vector3f(9, 9, 9)); // the second store wins
    EXPECT_EQ(a, 21);
    EXPECT_EQ(cache.size(), 1u);
}
