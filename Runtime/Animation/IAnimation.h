#pragma once
// What the engine core uses of the animation module: custom property
// bindings for component types whose animated values are not plain
// serialized floats. The module registers itself through SetIAnimation
// (Runtime/Misc/ModuleInterfaces.h); without it GetIAnimation answers null
// and such properties are not animatable.
#include <cstdint>

struct Type;
class Object;
class IAnimationBinding;

// A curve's address in animation data: path hash, attribute (property) hash,
// the custom binding number and the curve-kind flag (object-reference curve).
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    const Type* typeID = nullptr;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    uint8_t flags = 0;
};

// A curve bound to its target: the target object, the binding that reads and
// writes it and the binding's own index for the property.
struct BoundCurve
{
    Object* targetObject = nullptr;
    IAnimationBinding* customBinding = nullptr;
    int32_t bindIndex = -1;
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve& bind) const = 0;
    virtual void SetFloatValue(const BoundCurve& bind, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bind) const = 0;
    virtual bool GenerateBinding(const char* attribute, bool pptrCurve, GenericBinding& outBinding) const = 0;
    virtual const Type* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
};

class IAnimation
{
public:
    virtual ~IAnimation() = default;
    virtual void RegisterCustomBinding(const Type* type, int bindingType, IAnimationBinding* binding) = 0;
    virtual void UnregisterCustomBinding(const Type* type, int bindingType) = 0;
};
