#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Geometry/WeldVertices.h"

namespace
{
dynamic_array<float> Positions(std::initializer_list<float> v)
{
    dynamic_array<float> out;
    for (float f : v)
        out.push_back(f);
    return out;
}
} // namespace

TEST(WeldVerticesTest, MergesEqualPositionsAndRewritesIndices)
{
    dynamic_array<float> positions = Positions({0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 2, 2});
    dynamic_array<uint32_t> indices;
    for (uint32_t i : {0u, 1u, 2u, 3u, 4u, 2u})
        indices.push_back(i);
    dynamic_array<uint32_t> remap;
    EXPECT_TRUE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 9u);
    EXPECT_EQ(std::vector<uint32_t>(remap.begin(), remap.end()), (std::vector<uint32_t>{0, 1, 0, 1, 2}));
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), (std::vector<uint32_t>{0, 1, 0, 1, 2, 0}));
    EXPECT_EQ(positions[6], 2.0f);
}

TEST(WeldVerticesTest, AttributesMustMatchWithinTolerance)
{
    struct Case
    {
        float weightDelta;
        int32_t otherBone;
        bool merged;
    };
    const Case cases[] = {{0.0f, 0, true}, {5e-7f, 0, true}, {2e-6f, 0, false}, {0.0f, 3, false}};
    for (const Case& c : cases)
    {
        dynamic_array<float> positions = Positions({1, 2, 3, 1, 2, 3});
        dynamic_array<WeldVertexAttributes> attributes;
        attributes.push_back({{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}});
        attributes.push_back({{0.5f + c.weightDelta, 0.5f, 0, 0}, {0, 1, c.otherBone, 0}});
        dynamic_array<uint32_t> indices;
        dynamic_array<uint32_t> remap;
        EXPECT_EQ(WeldVertices(positions, &attributes, indices, remap), c.merged);
        EXPECT_EQ(attributes.size(), c.merged ? 1u : 2u);
    }
}

TEST(WeldVerticesTest, NothingToMergeLeavesEverything)
{
    dynamic_array<float> positions = Positions({0, 0, 0, 0, 0, 1});
    dynamic_array<uint32_t> indices;
    indices.push_back(1);
    dynamic_array<uint32_t> remap;
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 6u);
    EXPECT_EQ(indices[0], 1u);
}
