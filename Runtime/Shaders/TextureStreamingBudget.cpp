#include "Runtime/Shaders/TextureStreamingBudget.h"

#include <algorithm>

namespace
{
bool ValidTexture(const TextureStreamingCalculation& calc, int texture)
{
    return calc.records != nullptr && texture >= 0 && size_t(texture) < calc.records->size() && size_t(texture) < calc.work.size();
}
}  // namespace

uint64_t SumLoadedTextureMemory(size_t count, const TextureStreamingData* records)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        if (records[i].priority >= 0.0f)
            sum += records[i].MemoryAt(records[i].LoadedLevel());
    return sum;
}

void InitWorkEntries(TextureStreamingCalculation& calc)
{
    const std::vector<TextureStreamingData>& records = *calc.records;
    calc.work.assign(records.size(), TextureStreamingWorkEntry());
    for (size_t i = 0; i < records.size(); ++i)
    {
        const TextureStreamingData& r = records[i];
        int level = (r.priority >= 0.0f && r.calculatedMip >= 0) ? r.calculatedMip : 127;
        if (level == 127 && (r.loadedMip & 0x80) == 0)
            level = calc.minMip;
        level = std::min(level, calc.maxMip);
        level = std::max(level, calc.minMip);
        calc.work[i].workingMip = calc.work[i].assignedMip = uint8_t(level);
        calc.work[i].distance = 3.4028235e38f;
    }
    for (const TextureStreamingView& view : calc.views)
    {
        const size_t n = std::min(view.entries.size(), calc.work.size());
        for (size_t i = 0; i < n; ++i)
        {
            TextureStreamingWorkEntry& w = calc.work[i];
            w.distance = std::min(w.distance, view.entries[i].distance);
            const uint8_t mip = std::min(view.entries[i].workingMip, w.workingMip);
            w.workingMip = w.assignedMip = mip;
        }
    }
}

void ReduceToBudget(TextureStreamingCalculation& calc, uint64_t total)
{
    const std::vector<TextureStreamingData>& records = *calc.records;
    int tier = 256;
    for (const TextureStreamingData& r : records)
        tier = std::min<int>(tier, r.reductionTier);
    while (total > calc.budget)
    {
        bool laterPass = false;
        const uint64_t before = total;
        for (size_t p = calc.order.size(); p-- > 0 && total > calc.budget;)
        {
            const int t = calc.order[p];
            if (!ValidTexture(calc, t))
                continue;
            TextureStreamingWorkEntry& w = calc.work[size_t(t)];
            const TextureStreamingData& r = records[size_t(t)];
            if (w.assignedMip > 7 || r.priority < 0.0f)
                continue;
            if (r.reductionTier > tier)
            {
                laterPass = true;
                continue;
            }
            if (w.assignedMip < calc.maxMip)
            {
                total = total - r.MemoryAt(w.assignedMip) + r.MemoryAt(w.assignedMip + 1);
                ++w.assignedMip;
            }
        }
        if (!laterPass && total == before)
            break;
        ++tier;
    }
    calc.total = total;
}

void RaiseToRequests(TextureStreamingCalculation& calc, uint64_t total)
{
    const std::vector<TextureStreamingData>& records = *calc.records;
    for (int t : calc.order)
    {
        if (!ValidTexture(calc, t))
            continue;
        const TextureStreamingData& r = records[size_t(t)];
        TextureStreamingWorkEntry& w = calc.work[size_t(t)];
        if (r.priority < 0.0f || (r.requestedMip & 0x7F) == 0x7F)
            continue;
        const int requested = r.RequestedLevel();
        if (requested >= w.assignedMip)
            continue;
        const uint64_t next = total + r.MemoryAt(requested) - r.MemoryAt(w.assignedMip);
        if (next > calc.budget)
            break;
        w.assignedMip = uint8_t(requested);
        total = next;
    }
    calc.total = total;
}

namespace
{
bool Settled(const TextureStreamingCalculation& calc, int position, int& texture)
{
    texture = calc.order[size_t(position)];
    if (!ValidTexture(calc, texture) || size_t(texture) >= calc.flags.size() || calc.flags[size_t(texture)] == 0)
        return false;
    const TextureStreamingData& r = (*calc.records)[size_t(texture)];
    return (r.requestedMip & 0x7F) == (r.loadedMip & 0x7F);
}
}  // namespace

int FindLastTextureToDrop(const TextureStreamingCalculation& calc, int start)
{
    if (start < 0)
        return -1;
    for (int p = std::min(start, int(calc.order.size()) - 1); p >= 0; --p)
    {
        int t;
        if (Settled(calc, p, t) && (*calc.records)[size_t(t)].LoadedLevel() < calc.work[size_t(t)].assignedMip)
            return p;
    }
    return -1;
}

int FindNextTextureToLoad(const TextureStreamingCalculation& calc, int start)
{
    for (int p = std::max(start, 0); p < int(calc.order.size()); ++p)
    {
        int t;
        if (Settled(calc, p, t) && calc.work[size_t(t)].assignedMip < (*calc.records)[size_t(t)].LoadedLevel())
            return p;
    }
    return -1;
}
