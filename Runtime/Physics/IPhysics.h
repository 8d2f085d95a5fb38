#pragma once

// The 3D physics module's interface, reached through GetIPhysics()
// (Runtime/Misc/ModuleInterfaces.h); null while no physics module is
// registered.

#include <cstddef>
#include <cstdint>

class Mesh;
class Matrix4x4f;

// Opaque physics-mesh handle made by the module.
typedef void* PhysicsMeshHandle;

class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // Cooks a convex (convex = true; a hull of at most 255 vertices) or a
    // triangle mesh from the mesh's vertices and triangles; transformMode
    // non-zero bakes the matrix into the vertices. Null when a step fails.
    virtual PhysicsMeshHandle CookMesh(Mesh* mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& transform, int32_t transformMode) = 0;
    virtual void ReleaseTriangleMesh(PhysicsMeshHandle handle) = 0;
    virtual void ReleaseConvexMesh(PhysicsMeshHandle handle) = 0;
    // Reads a pre-cooked mesh; null on failure.
    virtual PhysicsMeshHandle CreateMeshFromCookedData(bool convex, const void* bytes, size_t byteCount) = 0;
};
