// The script API's AnimationCurve and Gradient internal calls. A script curve
// or gradient holds the only pointer to its native object in its one field;
// the script constructor creates it and the finaliser destroys it.
#include <cstddef>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Math/AnimationCurveBindings.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/Marshalling/ArrayMarshalling.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
// The script record and the native key have one layout, so key arrays are
// read in place and copied whole.
static_assert(sizeof(Keyframe) == sizeof(Marshalling::Keyframe) && sizeof(Keyframe) == 28);
static_assert(offsetof(Keyframe, weightedMode) == offsetof(Marshalling::Keyframe, weightedMode));
static_assert(offsetof(Keyframe, outWeight) == offsetof(Marshalling::Keyframe, outWeight));

// The script objects' layout: the object header, then the native pointer.
struct ScriptCurve : scriptruntime::Object
{
    AnimationCurve* m_Ptr;
};
struct ScriptGradient : scriptruntime::Object
{
    Gradient* m_Ptr;
};

// The record the script side receives for each colour key.
struct ScriptGradientColorKey
{
    ColorRGBAf color;
    float time;
};
} // namespace

namespace Marshalling
{
QUELT_MARSHAL_ELEMENT(ScriptGradientColorKey, kElementByName, "QueltEngine.CoreModule.dll", "QueltEngine", "GradientColorKey");
} // namespace Marshalling

namespace
{
// Instance calls name the receiver "_quelt_self" when it or its pointer is null.
AnimationCurve& Self(ScriptingObjectPtr self)
{
    AnimationCurve* curve = self ? static_cast<ScriptCurve*>(self)->m_Ptr : nullptr;
    if (curve == nullptr)
        Scripting::RaiseArgumentNullException("_quelt_self");
    return *curve;
}

Gradient& SelfGradient(ScriptingObjectPtr self)
{
    Gradient* gradient = self ? static_cast<ScriptGradient*>(self)->m_Ptr : nullptr;
    if (gradient == nullptr)
        Scripting::RaiseArgumentNullException("_quelt_self");
    return *gradient;
}

void RaiseIfSet(const CurveBindingException& exception)
{
    if (exception.IsSet())
        Scripting::RaiseIndexOutOfRangeException("%s", exception.message);
}

// The curve's keys become the given ones, sorted. An empty list is set
// directly: the engine's key clean-up would erase from an empty array.
void AssignKeys(::AnimationCurve& curve, const ::Keyframe* keys, size_t count)
{
    if (count == 0)
    {
        curve.m_Curve.clear();
        curve.InvalidateCache();
        return;
    }
    AnimationCurveBindings::SetKeys(curve, keys, count);
}

const ::Keyframe* Keys(ScriptingArrayPtr keys, size_t* count)
{
    *count = keys ? ScriptingArrayLengthU32(keys) : 0;
    if (*count == 0)
        return nullptr;
    return static_cast<const ::Keyframe*>(ScriptingArrayElementAddress(keys, 0, sizeof(::Keyframe)));
}

// Curves made for scripts carry rotation order 4 as their third setting.
constexpr int32_t kScriptCurveRotationOrder = 4;
} // namespace

namespace ScriptBindings::QueltEngine
{
namespace AnimationCurve
{
::AnimationCurve* Internal_Create(ScriptingArrayPtr keys)
{
    size_t count = 0;
    const ::Keyframe* first = Keys(keys, &count);
    auto* curve = new ::AnimationCurve(); // freed by Internal_Destroy
    AssignKeys(*curve, first, count);
    curve->SetPreInfinityInternal(kWrapClamp);
    curve->SetPostInfinityInternal(kWrapClamp);
    curve->SetRotationOrder(kScriptCurveRotationOrder);
    return curve;
}
void Internal_Destroy(::AnimationCurve* curve)
{
    if (curve != nullptr)
        AnimationCurveBindings::Internal_Destroy(curve);
}
bool Internal_Equals(ScriptingObjectPtr self, ::AnimationCurve* other)
{
    ::AnimationCurve* mine = &Self(self);
    if (mine == other)
        return true;
    if (other == nullptr)
        return false;
    return AnimationCurveBindings::Internal_Equals(mine, other);
}
float Evaluate(ScriptingObjectPtr self, float time) { return Self(self).Evaluate(time); }
int32_t AddKey(ScriptingObjectPtr self, float time, float value) { return AnimationCurveBindings::AddKeySmoothTangents(Self(self), time, value); }
int32_t AddKey_Internal_Injected(ScriptingObjectPtr self, const ::Keyframe* key) { return Self(self).AddKey(*key); }
int32_t MoveKey_Injected(ScriptingObjectPtr self, int32_t index, const ::Keyframe* key)
{
    CurveBindingException exception;
    const int32_t result = AnimationCurveBindings::MoveKey(Self(self), index, *key, &exception);
    RaiseIfSet(exception);
    return result;
}
void RemoveKey(ScriptingObjectPtr self, int32_t index)
{
    CurveBindingException exception;
    AnimationCurveBindings::RemoveKey(Self(self), index, &exception);
    RaiseIfSet(exception);
}
int32_t get_length(ScriptingObjectPtr self) { return Self(self).GetKeyCount(); }
void SetKeys(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    ::AnimationCurve& curve = Self(self);
    size_t count = 0;
    const ::Keyframe* first = Keys(keys, &count);
    AssignKeys(curve, first, count);
}
void GetKey_Injected(ScriptingObjectPtr self, int32_t index, ::Keyframe* out)
{
    CurveBindingException exception;
    *out = AnimationCurveBindings::GetKey(Self(self), index, &exception);
    RaiseIfSet(exception);
}
ScriptingArrayPtr GetKeys(ScriptingObjectPtr self)
{
    const auto& keys = Self(self).GetKeys();
    return Marshalling::ArrayResult<Marshalling::Keyframe>::ToScript(
        reinterpret_cast<const Marshalling::Keyframe*>(keys.data()), keys.size());
}
void SmoothTangents(ScriptingObjectPtr self, int32_t index, float weight)
{
    CurveBindingException exception;
    AnimationCurveBindings::SmoothTangents(Self(self), index, weight, &exception);
    RaiseIfSet(exception);
}
// Script WrapMode values map to the curve's own codes and back through the
// curve's tables (the setters reset the evaluation cache).
int32_t get_preWrapMode(ScriptingObjectPtr self) { return Self(self).GetPreInfinity(); }
int32_t get_postWrapMode(ScriptingObjectPtr self) { return Self(self).GetPostInfinity(); }
void set_preWrapMode(ScriptingObjectPtr self, int32_t mode) { Self(self).SetPreInfinity(mode); }
void set_postWrapMode(ScriptingObjectPtr self, int32_t mode) { Self(self).SetPostInfinity(mode); }
} // namespace AnimationCurve

namespace Gradient
{
::Gradient* Init() { return new ::Gradient(); }
void Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        Scripting::RaiseArgumentNullException("_quelt_self");
    ScriptGradient* gradient = static_cast<ScriptGradient*>(self);
    delete gradient->m_Ptr;
    gradient->m_Ptr = nullptr;
}
bool Internal_Equals(ScriptingObjectPtr self, ::Gradient* other)
{
    ::Gradient* mine = &SelfGradient(self);
    if (mine == other)
        return true;
    if (other == nullptr)
        return false;
    return *mine == *other;
}
ScriptingArrayPtr get_colorKeys(ScriptingObjectPtr self)
{
    const ::Gradient& gradient = SelfGradient(self);
    ScriptGradientColorKey keys[::Gradient::kMaxNumKeys];
    const int count = gradient.m_NumColorKeys;
    for (int i = 0; i < count; ++i)
    {
        const ColorRGBAf& slot = gradient.m_Keys[i];
        keys[i].color = ColorRGBAf(slot.r, slot.g, slot.b, 1.0f);
        keys[i].time = float(gradient.m_ColorTimes[i]) / 65535.0f;
    }
    return Marshalling::ArrayResult<ScriptGradientColorKey>::ToScript(keys, size_t(count));
}
} // namespace Gradient
} // namespace ScriptBindings::QueltEngine

#define SB ScriptBindings::QueltEngine
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::Internal_Create", &SB::AnimationCurve::Internal_Create);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::Internal_Destroy", &SB::AnimationCurve::Internal_Destroy);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::Internal_Equals", &SB::AnimationCurve::Internal_Equals);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::Evaluate", &SB::AnimationCurve::Evaluate);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::AddKey", &SB::AnimationCurve::AddKey);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::AddKey_Internal_Injected", &SB::AnimationCurve::AddKey_Internal_Injected);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::MoveKey_Injected", &SB::AnimationCurve::MoveKey_Injected);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::RemoveKey", &SB::AnimationCurve::RemoveKey);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::get_length", &SB::AnimationCurve::get_length);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::SetKeys", &SB::AnimationCurve::SetKeys);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::GetKey_Injected", &SB::AnimationCurve::GetKey_Injected);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::GetKeys", &SB::AnimationCurve::GetKeys);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::SmoothTangents", &SB::AnimationCurve::SmoothTangents);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::get_preWrapMode", &SB::AnimationCurve::get_preWrapMode);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::get_postWrapMode", &SB::AnimationCurve::get_postWrapMode);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::set_preWrapMode", &SB::AnimationCurve::set_preWrapMode);
QUELT_INTERNAL_CALL("QueltEngine.AnimationCurve::set_postWrapMode", &SB::AnimationCurve::set_postWrapMode);
QUELT_INTERNAL_CALL("QueltEngine.Gradient::Init", &SB::Gradient::Init);
QUELT_INTERNAL_CALL("QueltEngine.Gradient::Cleanup", &SB::Gradient::Cleanup);
QUELT_INTERNAL_CALL("QueltEngine.Gradient::Internal_Equals", &SB::Gradient::Internal_Equals);
QUELT_INTERNAL_CALL("QueltEngine.Gradient::get_colorKeys", &SB::Gradient::get_colorKeys);
#undef SB
