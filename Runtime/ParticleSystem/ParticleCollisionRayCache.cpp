#include "Runtime/ParticleSystem/ParticleCollisionRayCache.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Hash/CityHash.h"

namespace
{
int32_t FloorToCell(float v)
{
    // Coordinates beyond the 32-bit cell range (or not numbers) share the
    // outermost cells instead of overflowing the conversion.
    double f = std::floor(static_cast<double>(v));
    if (!(f >= static_cast<double>(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (f > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}
} // namespace

void GetRayCacheCell(const Vector3f& origin, float voxelSize, int32_t cell[3])
{
    cell[0] = FloorToCell(origin.x / voxelSize);
    cell[1] = FloorToCell(origin.y / (4.0f * voxelSize));
    cell[2] = FloorToCell(origin.z / voxelSize);
}

int GetRayCacheFace(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

uint64_t GetRayCacheKey(const Vector3f& origin, const Vector3f& direction, float voxelSize)
{
    int32_t cell[3];
    GetRayCacheCell(origin, voxelSize, cell);
    uint8_t bytes[12];
    std::memcpy(bytes, cell, sizeof(bytes));
    return CityHash64(bytes, sizeof(bytes)) ^ static_cast<uint64_t>(GetRayCacheFace(direction));
}

bool StoreRayHit(RayHitCache& cache, const Vector3f& origin, const Vector3f& direction, const Vector3f& hitPoint, const Vector3f& hitNormal,
    int32_t valueA, int32_t valueB, float voxelSize)
{
    RayHitCacheEntry& e = cache[GetRayCacheKey(origin, direction, voxelSize)];
    e.point = hitPoint;
    e.normal = hitNormal;
    e.valueA = valueA;
    e.valueB = valueB;
    return true;
}

bool FindRayHit(const RayHitCache& cache, const Vector3f& origin, const Vector3f& direction, Vector3f& hitPoint, Vector3f& hitNormal,
    int32_t& valueA, int32_t& valueB, float voxelSize)
{
    auto it = cache.find(GetRayCacheKey(origin, direction, voxelSize));
    if (it == cache.end())
        return false;
    hitPoint = it->second.point;
    hitNormal = it->second.normal;
    valueA = it->second.valueA;
    valueB = it->second.valueB;
    return true;
}
