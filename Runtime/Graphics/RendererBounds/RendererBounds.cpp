#include "Runtime/Graphics/RendererBounds/RendererBounds.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const Type* s_RendererType = nullptr;
BaseRenderer* (*s_AsBaseRenderer)(Component*) = nullptr;

BaseRenderer* FindRenderer(const GameObject& go)
{
    if (s_RendererType == nullptr || s_AsBaseRenderer == nullptr)
        return nullptr;
    Component* c = go.QueryComponentByType(s_RendererType);
    return c != nullptr ? s_AsBaseRenderer(c) : nullptr;
}
} // namespace

void SetRendererComponentClass(const Type* rendererType, BaseRenderer* (*asBaseRenderer)(Component*))
{
    s_RendererType = rendererType;
    s_AsBaseRenderer = asBaseRenderer;
}

bool GetRendererLocalSpaceBounds(const GameObject& gameObject, AABB& outBounds)
{
    BaseRenderer* renderer = FindRenderer(gameObject);
    const Transform* transform = gameObject.QueryComponent<Transform>();
    if (renderer == nullptr || transform == nullptr)
    {
        outBounds = AABB::invalidAABB;
        return false;
    }
    const AABB local = renderer->GetLocalAABB();
    if (local == AABB::invalidAABB)
    {
        outBounds = AABB::invalidAABB;
        return false;
    }
    Matrix4x4f toObject;
    MultiplyMatrices4x4(transform->GetWorldToLocalMatrix(), renderer->GetTransformInfo().worldMatrix, toObject);
    outBounds = TransformAABB(local, toObject);
    return true;
}

AABB GetRendererWorldBounds(BaseRenderer* renderer)
{
    return renderer != nullptr ? renderer->GetWorldAABB() : AABB::invalidAABB;
}
