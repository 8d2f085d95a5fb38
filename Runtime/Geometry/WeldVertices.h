#pragma once
// Merges duplicate vertices (equal positions and, when given, equal skin
// attributes) and rewrites the index list to the merged vertices.
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

struct WeldVertexAttributes
{
    float weights[4];
    int32_t indices[4];
};
static_assert(sizeof(WeldVertexAttributes) == 32, "32-byte attribute records");

// positions: 3 floats per vertex; attributes: none or one record per vertex.
// True when any vertex was merged.
bool WeldVertices(dynamic_array<float>& positions, dynamic_array<WeldVertexAttributes>* attributes,
                  dynamic_array<uint32_t>& indices, dynamic_array<uint32_t>& remap);
bool WeldVertices(dynamic_array<float>& positions, dynamic_array<uint32_t>& indices, dynamic_array<uint32_t>& remap);
