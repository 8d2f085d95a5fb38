#include "Runtime/Physics/CollisionMeshData.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/ModuleInterfaces.h"

namespace
{
// Without a registered physics module nothing is cooked: the handle stays
// null and the next request tries again.
PhysicsMeshHandle CookShared(Mesh* mesh, bool convex)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return nullptr;
    return physics->CookMesh(mesh, convex, kSharedMeshCookingOptions, Matrix4x4f::identity, 0);
}
} // namespace

void CollisionMeshData::Cleanup()
{
    if (m_SharedTriangleMesh != nullptr)
    {
        if (IPhysics* physics = GetIPhysics())
            physics->ReleaseTriangleMesh(m_SharedTriangleMesh);
        m_SharedTriangleMesh = nullptr;
    }
    if (m_SharedConvexMesh != nullptr)
    {
        if (IPhysics* physics = GetIPhysics())
            physics->ReleaseConvexMesh(m_SharedConvexMesh);
        m_SharedConvexMesh = nullptr;
    }
}

void CollisionMeshData::MarkStale()
{
    if (m_SharedConvexMesh != nullptr || m_SharedTriangleMesh != nullptr)
        m_Stale = true;
}

PhysicsMeshHandle CollisionMeshData::GetSharedTriangleMesh(Mesh* mesh)
{
    if (m_SharedTriangleMesh == nullptr)
        m_SharedTriangleMesh = CookShared(mesh, false);
    return m_SharedTriangleMesh;
}

PhysicsMeshHandle CollisionMeshData::GetSharedConvexMesh(Mesh* mesh)
{
    if (m_SharedConvexMesh == nullptr)
        m_SharedConvexMesh = CookShared(mesh, true);
    return m_SharedConvexMesh;
}

void CollisionMeshData::PrepareSharedMeshes(Mesh* mesh, uint32_t meshUsageFlags)
{
    if ((meshUsageFlags & kMeshUsageSharedTriangleMesh) && m_SharedTriangleMesh == nullptr)
        m_SharedTriangleMesh = CookShared(mesh, false);
    if ((meshUsageFlags & kMeshUsageSharedConvexMesh) && m_SharedConvexMesh == nullptr)
        m_SharedConvexMesh = CookShared(mesh, true);
}

void LoadBakedCollisionMeshes(CollisionMeshData& data, const void* convexBytes, size_t convexSize, const void* triangleBytes, size_t triangleSize)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if (convexSize != 0)
        data.SetSharedConvexMesh(physics->CreateMeshFromCookedData(true, convexBytes, convexSize));
    if (triangleSize != 0)
        data.SetSharedTriangleMesh(physics->CreateMeshFromCookedData(false, triangleBytes, triangleSize));
}
