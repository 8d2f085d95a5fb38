#pragma once

// Approximate answers for particle collision rays: hits are stored per voxel
// of the ray's origin (cells four times taller in y) and per dominant ray
// direction, and reused by later rays from the same voxel pointing the same way.

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Math/Vector3.h"

struct RayHitCacheEntry
{
    Vector3f point;
    Vector3f normal;
    int32_t valueA = 0; // what was hit, stored and returned unchanged
    int32_t valueB = 0;
};

typedef std::unordered_map<uint64_t, RayHitCacheEntry, std::hash<uint64_t>, std::equal_to<uint64_t>,
    core::StlAllocator<std::pair<const uint64_t, RayHitCacheEntry>, kMemHashMap>>
    RayHitCache;

// The key's parts, exposed for callers that group rays.
void GetRayCacheCell(const Vector3f& origin, float voxelSize, int32_t cell[3]);
int GetRayCacheFace(const Vector3f& direction);
uint64_t GetRayCacheKey(const Vector3f& origin, const Vector3f& direction, float voxelSize);

bool StoreRayHit(RayHitCache& cache, const Vector3f& origin, const Vector3f& direction, const Vector3f& hitPoint, const Vector3f& hitNormal,
    int32_t valueA, int32_t valueB, float voxelSize);
bool FindRayHit(const RayHitCache& cache, const Vector3f& origin, const Vector3f& direction, Vector3f& hitPoint, Vector3f& hitNormal,
    int32_t& valueA, int32_t& valueB, float voxelSize);
