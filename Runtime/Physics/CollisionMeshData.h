#pragma once

// A mesh's shared physics representations: one convex and one triangle
// mesh, each cooked at most once (on first request or when the mesh finishes
// loading) and handed to every collider that can use it unchanged, plus a
// stale flag telling colliders that the mesh changed after they were made.

#include <cstdint>

#include "Runtime/Physics/IPhysics.h"

class Mesh;

enum
{
    // Cooking options of shared meshes; a collider with exactly these
    // options may take them.
    kSharedMeshCookingOptions = 14,
    // Bits of the mesh's "m_MeshUsageFlags".
    kMeshUsageSharedConvexMesh = 1 << 3,
    kMeshUsageSharedTriangleMesh = 1 << 4,
};

class CollisionMeshData
{
public:
    CollisionMeshData() = default;
    ~CollisionMeshData() { Cleanup(); }
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // Releases the triangle mesh, then the convex mesh; keeps the stale flag.
    void Cleanup();
    // Sets the stale flag when a shared mesh exists.
    void MarkStale();
    bool IsStale() const { return m_Stale; }

    PhysicsMeshHandle GetSharedTriangleMesh(Mesh* mesh);
    PhysicsMeshHandle GetSharedConvexMesh(Mesh* mesh);
    // Cooks what the mesh's usage flags ask for and is not there yet:
    // the triangle mesh first, then the convex mesh.
    void PrepareSharedMeshes(Mesh* mesh, uint32_t meshUsageFlags);
    void AwakeFromLoad() {}

    // Mesh readers store meshes made from baked bytes here.
    void SetSharedConvexMesh(PhysicsMeshHandle handle) { m_SharedConvexMesh = handle; }
    void SetSharedTriangleMesh(PhysicsMeshHandle handle) { m_SharedTriangleMesh = handle; }
    PhysicsMeshHandle PeekSharedConvexMesh() const { return m_SharedConvexMesh; }
    PhysicsMeshHandle PeekSharedTriangleMesh() const { return m_SharedTriangleMesh; }

private:
    PhysicsMeshHandle m_SharedConvexMesh = nullptr;
    PhysicsMeshHandle m_SharedTriangleMesh = nullptr;
    bool m_Stale = false;
};

// Reads baked collision bytes ("m_BakedConvexCollisionMesh", then
// "m_BakedTriangleCollisionMesh") into the record; empty arrays are skipped.
void LoadBakedCollisionMeshes(CollisionMeshData& data, const void* convexBytes, size_t convexSize, const void* triangleBytes, size_t triangleSize);
