#include "Runtime/Physics/PhysicsStandIn.h"

PhysicsMeshHandle PhysicsStandIn::NewHandle()
{
    m_Next += 0x10;
    ++m_Live;
    return reinterpret_cast<PhysicsMeshHandle>(m_Next);
}

PhysicsMeshHandle PhysicsStandIn::CookMesh(Mesh* mesh, bool convex, int32_t cookingOptions, const Matrix4x4f&, int32_t transformMode)
{
    Call call;
    call.operation = "CookMesh";
    call.mesh = mesh;
    call.convex = convex;
    call.cookingOptions = cookingOptions;
    call.transformMode = transformMode;
    call.handle = failCooking ? nullptr : NewHandle();
    m_Calls.push_back(call);
    return call.handle;
}

void PhysicsStandIn::ReleaseTriangleMesh(PhysicsMeshHandle handle)
{
    Call call;
    call.operation = "ReleaseTriangleMesh";
    call.handle = handle;
    m_Calls.push_back(call);
    if (handle != nullptr && m_Live > 0)
        --m_Live;
}

void PhysicsStandIn::ReleaseConvexMesh(PhysicsMeshHandle handle)
{
    Call call;
    call.operation = "ReleaseConvexMesh";
    call.handle = handle;
    call.convex = true;
    m_Calls.push_back(call);
    if (handle != nullptr && m_Live > 0)
        --m_Live;
}

PhysicsMeshHandle PhysicsStandIn::CreateMeshFromCookedData(bool convex, const void* bytes, size_t byteCount)
{
    Call call;
    call.operation = "CreateMeshFromCookedData";
    call.convex = convex;
    call.handle = (bytes != nullptr && byteCount != 0) ? NewHandle() : nullptr;
    m_Calls.push_back(call);
    return call.handle;
}
