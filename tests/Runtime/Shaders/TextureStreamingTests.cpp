#include <gtest/gtest.h>

#include "Runtime/Shaders/TextureStreamingBudget.h"

namespace
{
// A texture whose mip N costs base >> (2N) bytes (each level a quarter).
TextureStreamingData Texture(float priority, int tier, uint32_t base, int loaded, int requested = 127)
{
    TextureStreamingData d;
    d.priority = priority;
    d.reductionTier = int8_t(tier);
    d.loadedMip = uint8_t(loaded & 0x7F);
    d.requestedMip = uint8_t(requested & 0x7F);
    for (int i = 0; i < 9; ++i)
        d.memoryPerMip[i] = base >> (2 * i);
    return d;
}

struct Fixture
{
    std::vector<TextureStreamingData> records;
    TextureStreamingCalculation calc;
    void Start(uint64_t budget, int maxMip = 8, int minMip = 0)
    {
        calc.records = &records;
        calc.budget = budget;
        calc.maxMip = maxMip;
        calc.minMip = minMip;
        calc.order.clear();
        for (size_t i = 0; i < records.size(); ++i)
            calc.order.push_back(int(i));
        calc.flags.assign(records.size(), 1);
        InitWorkEntries(calc);
    }
    std::vector<int> Assigned() const
    {
        std::vector<int> out;
        for (const TextureStreamingWorkEntry& w : calc.work)
            out.push_back(w.assignedMip);
        return out;
    }
};
}  // namespace

TEST(TextureStreamingBudget, SumSkipsUnusedRecordsAndCountsNegativeLoadedAsLevelZero)
{
    std::vector<TextureStreamingData> r = {Texture(1, 0, 1024, 1), Texture(-1, 0, 1024, 0), Texture(0, 0, 4096, -1)};
    EXPECT_EQ(SumLoadedTextureMemory(r.size(), r.data()), 256u + 4096u);
    for (TextureStreamingData& d : r)
        d.priority = -1;
    EXPECT_EQ(SumLoadedTextureMemory(r.size(), r.data()), 0u);
}

TEST(TextureStreamingBudget, WorkEntriesStartFromLastLevelAndViews)
{
    Fixture f;
    f.records = {Texture(1, 0, 1024, 0), Texture(1, 0, 1024, 0), Texture(-1, 0, 1024, 0)};
    f.records[0].calculatedMip = 5;
    f.records[1].calculatedMip = -1;
    f.records[1].loadedMip = 0x80 | 2;  // flag set: keeps 127, limited to the maximum
    f.records[2].calculatedMip = 3;     // unused: starts like "none", flag clear -> minimum
    f.calc.views.push_back({{{10.0f, 2, 2}, {20.0f, 9, 9}}});
    f.Start(1 << 20, 6, 1);
    EXPECT_EQ(f.Assigned(), (std::vector<int>{2, 6, 1}));
    EXPECT_EQ(f.calc.work[0].distance, 10.0f);
    EXPECT_EQ(f.calc.work[2].distance, 3.4028235e38f);
}

TEST(TextureStreamingBudget, ReductionWorksThroughTiersFromTheLeastImportant)
{
    Fixture f;
    f.records = {Texture(1, 0, 4096, 0), Texture(1, 1, 4096, 0), Texture(1, 0, 4096, 0)};
    f.Start(3 * 4096);
    uint64_t total = 3 * 4096;
    f.calc.budget = 6200;
    ReduceToBudget(f.calc, total);
    // Tier 0 first, walking from the end: texture 2 then texture 0 lose a level.
    EXPECT_EQ(f.Assigned(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(f.calc.total, 4096u + 2 * 1024u);

    // A budget below everything at the coarsest level: stops once nothing can move.
    f.Start(0, 2);
    ReduceToBudget(f.calc, 3 * 4096);
    EXPECT_EQ(f.Assigned(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(f.calc.total, 3 * 256u);

    // Unused records never change.
    for (TextureStreamingData& d : f.records)
        d.priority = -1;
    f.Start(0);
    ReduceToBudget(f.calc, 100);
    EXPECT_EQ(f.Assigned(), (std::vector<int>{0, 0, 0}));
}

TEST(TextureStreamingBudget, RaisingStopsAtTheFirstRequestThatDoesNotFit)
{
    Fixture f;
    f.records = {Texture(1, 0, 4096, 2, 1), Texture(1, 0, 4096, 2, 0), Texture(1, 0, 4096, 2, 1)};
    for (TextureStreamingData& d : f.records)
        d.calculatedMip = 2;
    f.Start(256 * 3 + 768 + 100);
    RaiseToRequests(f.calc, 3 * 256);
    // Texture 0 fits (+768); texture 1 would need +3840 and stops the walk.
    EXPECT_EQ(f.Assigned(), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(f.calc.total, 3 * 256u + 768u);
}

TEST(TextureStreamingBudget, FindsTexturesToDropAndToLoad)
{
    Fixture f;
    f.records = {Texture(1, 0, 4096, 1, 1), Texture(1, 0, 4096, 3, 3), Texture(1, 0, 4096, 1, 2)};
    f.Start(1 << 20);
    f.calc.work[0].assignedMip = 2;  // coarser than loaded: drop
    f.calc.work[1].assignedMip = 1;  // finer than loaded: load
    f.calc.work[2].assignedMip = 3;  // request differs from loaded: neither
    EXPECT_EQ(FindLastTextureToDrop(f.calc, 2), 0);
    EXPECT_EQ(FindLastTextureToDrop(f.calc, -1), -1);
    EXPECT_EQ(FindNextTextureToLoad(f.calc, 0), 1);
    EXPECT_EQ(FindNextTextureToLoad(f.calc, 2), -1);
    f.calc.flags[1] = 0;
    EXPECT_EQ(FindNextTextureToLoad(f.calc, 0), -1);
}
