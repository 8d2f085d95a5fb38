#include "Runtime/Geometry/WeldVertices.h"

#include <cmath>
#include <cstring>

namespace
{
uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

bool SameAttributes(const WeldVertexAttributes& a, const WeldVertexAttributes& b)
{
    for (int i = 0; i < 4; ++i)
        if (std::fabs(a.weights[i] - b.weights[i]) > 1e-6f || a.indices[i] != b.indices[i])
            return false;
    return true;
}
} // namespace

bool WeldVertices(dynamic_array<float>& positions, dynamic_array<WeldVertexAttributes>* attributes,
                  dynamic_array<uint32_t>& indices, dynamic_array<uint32_t>& remap)
{
    const size_t count = positions.size() / 3;
    if (attributes && attributes->size() < count)
        attributes = nullptr; // attribute list that does not cover every vertex: weld by position only
    size_t tableSize = 1;
    while (tableSize < count)
        tableSize <<= 1;
    dynamic_array<int32_t> heads(tableSize, -1, kMemTempAlloc);
    dynamic_array<int32_t> chain(count, -1, kMemTempAlloc);
    remap.resize_uninitialized(count);
    size_t out = 0;
    for (size_t v = 0; v < count; ++v)
    {
        const float x = positions[v * 3], y = positions[v * 3 + 1], z = positions[v * 3 + 2];
        const uint32_t h = (FloatBits(x) + FloatBits(y) * 11u - FloatBits(z) * 17u) & 0x7fffffffu;
        const size_t bucket = (h ^ (h >> 12) ^ (h >> 22)) & (tableSize - 1);
        int32_t match = -1;
        for (int32_t c = heads[bucket]; c != -1; c = chain[size_t(c)])
        {
            const size_t o = size_t(c);
            if (positions[o * 3] == x && positions[o * 3 + 1] == y && positions[o * 3 + 2] == z &&
                (attributes == nullptr || SameAttributes((*attributes)[o], (*attributes)[v])))
            {
                match = c;
                break;
            }
        }
        if (match != -1)
        {
            remap[v] = uint32_t(match);
            continue;
        }
        positions[out * 3] = x;
        positions[out * 3 + 1] = y;
        positions[out * 3 + 2] = z;
        if (attributes)
            (*attributes)[out] = (*attributes)[v];
        remap[v] = uint32_t(out);
        chain[out] = heads[bucket];
        heads[bucket] = int32_t(out);
        ++out;
    }
    if (out == count)
        return false;
    positions.resize_uninitialized(out * 3);
    if (attributes)
        attributes->resize_uninitialized(out);
    for (uint32_t& i : indices)
        if (i < count)
            i = remap[i];
    return true;
}

bool WeldVertices(dynamic_array<float>& positions, dynamic_array<uint32_t>& indices, dynamic_array<uint32_t>& remap)
{
    return WeldVertices(positions, nullptr, indices, remap);
}
