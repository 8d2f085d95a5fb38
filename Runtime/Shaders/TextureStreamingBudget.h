#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Per-texture streaming record of the texture streaming system.
struct TextureStreamingData
{
    float priority = 0.0f;       // negative: unused record
    int8_t reductionTier = 0;    // lower tiers are reduced first
    int8_t calculatedMip = -1;   // level of the last calculation, negative none
    uint8_t requestedMip = 127;  // bits 0-6 (127 none); bit 7 unused here
    uint8_t loadedMip = 0x7F;    // bits 0-6 signed (negative none); bit 7 a flag
    uint32_t memoryPerMip[9] = {};  // bytes with mips from level N loaded

    int RequestedLevel() const { return SignExtend7(requestedMip); }
    int LoadedLevel() const { return SignExtend7(loadedMip); }
    static int SignExtend7(uint8_t b) { return int(int8_t(uint8_t(b << 1))) >> 1; }
    uint32_t MemoryAt(int level) const { return level < 0 ? memoryPerMip[0] : level > 8 ? 0 : memoryPerMip[level]; }
};

struct TextureStreamingWorkEntry
{
    float distance = 0.0f;
    uint8_t workingMip = 0;
    uint8_t assignedMip = 0;
};

// One view's per-texture (distance, mip) entries.
struct TextureStreamingView
{
    std::vector<TextureStreamingWorkEntry> entries;
};

// The inputs and results of one budget calculation.
struct TextureStreamingCalculation
{
    std::vector<TextureStreamingData>* records = nullptr;
    std::vector<TextureStreamingWorkEntry> work;
    std::vector<int> order;  // texture indices, most important first
    std::vector<TextureStreamingView> views;
    std::vector<uint8_t> flags;  // per texture
    uint64_t budget = 0;
    int maxMip = 8;  // coarsest level reduction may reach
    int minMip = 0;  // finest level a texture may be given
    uint64_t total = 0;
};

// The budget steps of the texture streaming manager.
uint64_t SumLoadedTextureMemory(size_t count, const TextureStreamingData* records);
void InitWorkEntries(TextureStreamingCalculation& calc);
void ReduceToBudget(TextureStreamingCalculation& calc, uint64_t total);
void RaiseToRequests(TextureStreamingCalculation& calc, uint64_t total);
int FindLastTextureToDrop(const TextureStreamingCalculation& calc, int start);
int FindNextTextureToLoad(const TextureStreamingCalculation& calc, int start);
