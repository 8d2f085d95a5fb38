#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "tests/Runtime/GfxDevice/GfxDeviceTestSupport.h"

using gfxtest::DeviceTest;

TEST_F(DeviceTest, ResourceIdMapCreatesPagesOnWriteOnly)
{
    GfxResourceIDMap map;
    int a = 0;
    EXPECT_EQ(map.GetResource(5), nullptr);
    EXPECT_EQ(map.GetPageCount(), 0u) << "a read creates no page";
    map.SetResource(1025, &a);
    EXPECT_EQ(map.GetPageCount(), 1u);
    EXPECT_EQ(map.GetResource(1025), &a);
    EXPECT_EQ(map.GetResource(1024), nullptr);
    map.SetResource(1025, nullptr);
    EXPECT_EQ(map.GetResource(1025), nullptr);
}

TEST_F(DeviceTest, ResourceIdMapRefusesIdsOutOfRange)
{
    GfxResourceIDMap map;
    int a = 0;
    map.SetResource(1048576, &a);
    EXPECT_EQ(map.GetResource(1048576), nullptr);
    EXPECT_EQ(map.GetPageCount(), 0u);
    map.SetResource(1048575, &a);
    EXPECT_EQ(map.GetResource(1048575), &a);
    EXPECT_EQ(errors(), (std::vector<std::string>{"Resource ID out of range in SetResource: 1048576 (max is 1048575)",
                                                  "Resource ID out of range in GetResource: 1048576 (max is 1048575)"}));
}

TEST_F(DeviceTest, SwappingResourceIdsMovesBothEntries)
{
    int a = 0;
    GetTextureIDMap().SetResource(70000, &a);
    SwapResourceIDs(70000, 70001);
    EXPECT_EQ(GetTextureIDMap().GetResource(70000), nullptr);
    EXPECT_EQ(GetTextureIDMap().GetResource(70001), &a);
    ReleaseResourceIDMapPages();
    EXPECT_EQ(GetTextureIDMap().GetPageCount(), 0u);
    EXPECT_EQ(GetTextureIDMap().GetResource(70001), nullptr);
}

TEST_F(DeviceTest, ConcurrentWritersShareOnePageAndReadersSeeTheirEntries)
{
    GfxResourceIDMap map;
    static int values[8][256];
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&map, t] {
            // All threads write into the same pages at once.
            for (int i = 0; i < 256; ++i)
                map.SetResource(uint32_t(i * 8 + t), &values[t][i]);
            for (int i = 0; i < 256; ++i)
                EXPECT_EQ(map.GetResource(uint32_t(i * 8 + t)), &values[t][i]);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(map.GetPageCount(), 2u);
}
