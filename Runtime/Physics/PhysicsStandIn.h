#pragma once

// Stand-in for the 3D physics module until it lands: it keeps a log of every
// call made through IPhysics and hands out distinct handles, so mesh and
// collider code runs and can be checked without a physics engine.

#include <string>
#include <vector>

#include "Runtime/Physics/IPhysics.h"

class PhysicsStandIn : public IPhysics
{
public:
    struct Call
    {
        std::string operation; // "CookMesh", "ReleaseTriangleMesh", ...
        Mesh* mesh = nullptr;
        bool convex = false;
        int32_t cookingOptions = 0;
        int32_t transformMode = 0;
        PhysicsMeshHandle handle = nullptr;
    };

    PhysicsMeshHandle CookMesh(Mesh* mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& transform, int32_t transformMode) override;
    void ReleaseTriangleMesh(PhysicsMeshHandle handle) override;
    void ReleaseConvexMesh(PhysicsMeshHandle handle) override;
    PhysicsMeshHandle CreateMeshFromCookedData(bool convex, const void* bytes, size_t byteCount) override;

    // Cooking fails (null) while set.
    bool failCooking = false;
    const std::vector<Call>& GetCalls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }
    size_t GetLiveMeshCount() const { return m_Live; }

private:
    PhysicsMeshHandle NewHandle();
    std::vector<Call> m_Calls;
    uintptr_t m_Next = 0x1000;
    size_t m_Live = 0;
};
