// The bundle fuzz entry over damaged bundles: flipped bytes and cut-off
// tails in every layout end with a result code or a bundle, never a crash.
#include <random>

#include "BundleTestSupport.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"

int AssetBundleFromMemoryFuzzOneInput(const uint8_t* data, size_t size);

TEST_F(BundleTest, DamagedBundlesFromMemoryFailCleanly)
{
    std::mt19937 random(25);
    for (BundleLayout layout : {BundleLayout::kStored, BundleLayout::kLz4Chunked, BundleLayout::kLzmaStreamed})
    {
        BundleDesc d;
        d.cab = "CAB-fuzz";
        d.layout = layout;
        d.dependencies = {"other"};
        d.assets = {{"assets/a.txt", "alpha", {1}}, {"assets/b.txt", "beta", {}}};
        const std::vector<uint8_t> bundle = BuildBundle(d);
        EXPECT_EQ(AssetBundleFromMemoryFuzzOneInput(bundle.data(), bundle.size()), 0);
        for (int round = 0; round < 120; ++round)
        {
            std::vector<uint8_t> damaged = bundle;
            const int flips = 1 + int(random() % 4);
            for (int f = 0; f < flips; ++f)
                damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
            if (round % 5 == 0)
                damaged.resize(random() % damaged.size());
            AssetBundleFromMemoryFuzzOneInput(damaged.data(), damaged.size());
        }
    }
    EXPECT_EQ(GetAssetBundleManager().GetNameRegistrySize(), 0u);
}
