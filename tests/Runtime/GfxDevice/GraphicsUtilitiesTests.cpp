#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GraphicsUtilities.h"
#include "tests/Runtime/GfxDevice/GfxDeviceTestSupport.h"

using gfxtest::DeviceTest;

TEST(GraphicsUtilities, ShaderLevelsFromCapabilityFlags)
{
    const std::pair<uint32_t, int32_t> cases[] = {
        {0x0, 30}, {0x1, 20}, {0x21, 25}, {0x21 | 0x8, 30}, {0xE3 | 0x400, 35}, {0x1EEB, 40},
        {0x10CEEB, 45}, {0x131EEB, 46}, {0x13DEEB, 50}, {0x24000 | 0x1, 50}, {0x1 | 0x40000, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShaderLevelFromCapabilityFlags(c.first), c.second) << std::hex << c.first;
}

TEST(GraphicsUtilities, FitKeepsTheAspectCentred)
{
    EXPECT_EQ(FitRectPreservingAspect(1920, 1080, 1000, 1000), (RectInt{0, 219, 1000, 562}));
    EXPECT_EQ(FitRectPreservingAspect(1080, 1920, 1000, 1000), (RectInt{219, 0, 562, 1000}));
    EXPECT_EQ(FitRectPreservingAspect(0, 1080, 1000, 1000), (RectInt{0, 0, 0, 0}));
    EXPECT_EQ(FitRectPreservingAspect(60000, 40000, 60000, 60000), (RectInt{0, 10000, 60000, 40000})) << "no overflow";
}

TEST(GraphicsUtilities, ReleaseListReleasesWhatIsBehindTheFence)
{
    static std::vector<uint64_t> released;
    released.clear();
    struct Node : FenceOrderedReleaseList::Node
    {
        explicit Node(uint64_t f) { fence = f; }
        void Release() override
        {
            released.push_back(fence);
            delete this;
        }
    };
    {
        FenceOrderedReleaseList list;
        EXPECT_TRUE(list.ReleaseUpTo(100)) << "empty";
        for (uint64_t f : {3, 5, 7, 9})
            list.Push(new Node(f));
        EXPECT_FALSE(list.ReleaseUpTo(6));
        EXPECT_EQ(released, std::vector<uint64_t>{3});
        EXPECT_FALSE(list.ReleaseUpTo(8));
        EXPECT_EQ(released, (std::vector<uint64_t>{3, 5}));
    }
    EXPECT_EQ(released, (std::vector<uint64_t>{3, 5, 7})) << "the head itself is destroyed, not released";
}

TEST_F(DeviceTest, FormatChoices)
{
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormat(0, true), 4);
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormat(0, false), 8);
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormat(2, true), 48);
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormat(7, false), 8);
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormat(29, false), 0);
    SetActiveColorSpaceQuery([] { return int32_t(1); });
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormatAndMode(20, 0), 57);
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormatAndMode(20, 1), 59);
    SetActiveColorSpaceQuery(nullptr);
    EXPECT_EQ(GetGraphicsFormatForRenderTextureFormatAndMode(20, 0), 59);

    EXPECT_EQ(GetDepthStencilFormat(0), 0);
    EXPECT_EQ(GetDepthStencilFormat(1), 90);
    GetGraphicsCaps().supportedGraphicsFormats[1] &= ~((1ull << (92 - 64)) | (1ull << (94 - 64)));
    EXPECT_EQ(GetDepthStencilFormat(2), 0);

    ShaderPassContext context;
    context.stateWord = 0xFF;
    context.SetDepthTextureMode(2);
    EXPECT_EQ(context.stateWord, 0xFFu | (1u << 26));
    context.SetDepthTextureMode(0);
    EXPECT_EQ(context.stateWord, 0xFFu);
}
