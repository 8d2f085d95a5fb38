#pragma once

// Bounds of a game object's renderer, in the space of the object's transform
// or in world space.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class Component;
class GameObject;
class Type;

// What a renderer keeps about its placement.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB = AABB::invalidAABB;
    AABB localAABB = AABB::invalidAABB;
};

// The renderer side the queries need; renderer components implement it.
class BaseRenderer
{
public:
    virtual ~BaseRenderer() = default;
    // The placement, brought up to date.
    virtual const TransformInfo& GetTransformInfo() = 0;
    // Bounds in the renderer's own space; the invalid value when it has none.
    virtual AABB GetLocalAABB() const = 0;
    AABB GetWorldAABB() { return GetTransformInfo().worldAABB; }
};

// The renderer component class and how to reach its BaseRenderer, installed
// by the code that defines renderers. Until then no game object has one.
void SetRendererComponentClass(const Type* rendererType, BaseRenderer* (*asBaseRenderer)(Component*));

// False (bounds invalid) without a renderer or when its local bounds are
// invalid; otherwise the renderer's local bounds in the space of the game
// object's transform.
bool GetRendererLocalSpaceBounds(const GameObject& gameObject, AABB& outBounds);
// World bounds of the renderer, or the invalid value without one.
AABB GetRendererWorldBounds(BaseRenderer* renderer);
