// Script-side AnimationCurve, Keyframe and Gradient: thin owners of one native
// object each, created by the constructor and freed by the finaliser on the
// runtime's finaliser thread. Copying a reference shares the native object.
#include "ScriptAPI/Core/QueltEngineCurves.h"

namespace sr = scriptruntime;

namespace QueltEngine {

namespace {
#define CURVE_ICALL(Type, Name) QUELT_SCRIPT_ICALL(Type, "QueltEngine.AnimationCurve::" Name)
#define GRADIENT_ICALL(Type, Name) QUELT_SCRIPT_ICALL(Type, "QueltEngine.Gradient::" Name)

int32_t PointerHash(const void* p)
{
    const uint64_t v = reinterpret_cast<uintptr_t>(p);
    return int32_t(uint32_t(v) ^ uint32_t(v >> 32));
}

sr::Array* KeyArray(std::initializer_list<Keyframe> keys)
{
    sr::Array* array = sr::NewArray(sr::ClassOf<Keyframe>::Get(), keys.size());
    Keyframe* out = static_cast<Keyframe*>(sr::ArrayElements(array));
    for (const Keyframe& key : keys)
        *out++ = key;
    return array;
}

// One key when both times are equal, else two keys with tangent s between them.
AnimationCurve* TwoKeyShape(float timeStart, float valueStart, float timeEnd, float valueEnd, float s)
{
    if (timeStart == timeEnd)
        return AnimationCurve::New(KeyArray({Keyframe::New(timeStart, valueStart)}));
    return AnimationCurve::New(
        KeyArray({Keyframe::New(timeStart, valueStart, 0.0f, s), Keyframe::New(timeEnd, valueEnd, s, 0.0f)}));
}
} // namespace

AnimationCurve* AnimationCurve::New(sr::Array* keys)
{
    auto* curve = static_cast<AnimationCurve*>(sr::NewObject(sr::ClassOf<AnimationCurve>::Get()));
    curve->m_Ptr = CURVE_ICALL(void* (*)(sr::Array*), "Internal_Create")(keys);
    return curve;
}

void AnimationCurve::Finalize(sr::Object* self)
{
    auto* curve = static_cast<AnimationCurve*>(self);
    void* native = __atomic_exchange_n(&curve->m_Ptr, nullptr, __ATOMIC_ACQ_REL);
    CURVE_ICALL(void (*)(void*), "Internal_Destroy")(native);
}

float AnimationCurve::Evaluate(float time) { return CURVE_ICALL(float (*)(AnimationCurve*, float), "Evaluate")(this, time); }
sr::Array* AnimationCurve::get_keys() { return CURVE_ICALL(sr::Array* (*)(AnimationCurve*), "GetKeys")(this); }
void AnimationCurve::set_keys(sr::Array* keys) { CURVE_ICALL(void (*)(AnimationCurve*, sr::Array*), "SetKeys")(this, keys); }
int32_t AnimationCurve::AddKey(float time, float value)
{
    return CURVE_ICALL(int32_t (*)(AnimationCurve*, float, float), "AddKey")(this, time, value);
}
int32_t AnimationCurve::AddKey(Keyframe key)
{
    return CURVE_ICALL(int32_t (*)(AnimationCurve*, const Keyframe*), "AddKey_Internal_Injected")(this, &key);
}
int32_t AnimationCurve::MoveKey(int32_t index, Keyframe key)
{
    return CURVE_ICALL(int32_t (*)(AnimationCurve*, int32_t, const Keyframe*), "MoveKey_Injected")(this, index, &key);
}
void AnimationCurve::RemoveKey(int32_t index) { CURVE_ICALL(void (*)(AnimationCurve*, int32_t), "RemoveKey")(this, index); }
Keyframe AnimationCurve::get_Item(int32_t index)
{
    Keyframe key{};
    CURVE_ICALL(void (*)(AnimationCurve*, int32_t, Keyframe*), "GetKey_Injected")(this, index, &key);
    return key;
}
int32_t AnimationCurve::get_length() { return CURVE_ICALL(int32_t (*)(AnimationCurve*), "get_length")(this); }
void AnimationCurve::SmoothTangents(int32_t index, float weight)
{
    CURVE_ICALL(void (*)(AnimationCurve*, int32_t, float), "SmoothTangents")(this, index, weight);
}
WrapMode AnimationCurve::get_preWrapMode() { return CURVE_ICALL(WrapMode (*)(AnimationCurve*), "get_preWrapMode")(this); }
void AnimationCurve::set_preWrapMode(WrapMode value) { CURVE_ICALL(void (*)(AnimationCurve*, WrapMode), "set_preWrapMode")(this, value); }
WrapMode AnimationCurve::get_postWrapMode() { return CURVE_ICALL(WrapMode (*)(AnimationCurve*), "get_postWrapMode")(this); }
void AnimationCurve::set_postWrapMode(WrapMode value) { CURVE_ICALL(void (*)(AnimationCurve*, WrapMode), "set_postWrapMode")(this, value); }

AnimationCurve* AnimationCurve::Constant(float timeStart, float timeEnd, float value)
{
    return Linear(timeStart, value, timeEnd, value);
}
AnimationCurve* AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    return TwoKeyShape(timeStart, valueStart, timeEnd, valueEnd, (valueEnd - valueStart) / (timeEnd - timeStart));
}
AnimationCurve* AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    return TwoKeyShape(timeStart, valueStart, timeEnd, valueEnd, 0.0f);
}

bool AnimationCurve::Equals(sr::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    if (other->klass != klass)
        return false;
    return Equals(static_cast<AnimationCurve*>(other));
}
bool AnimationCurve::Equals(AnimationCurve* other)
{
    if (other == nullptr)
        return false;
    if (other == this || other->m_Ptr == m_Ptr)
        return true;
    return CURVE_ICALL(bool (*)(AnimationCurve*, void*), "Internal_Equals")(this, other->m_Ptr);
}
int32_t AnimationCurve::GetHashCode() { return PointerHash(m_Ptr); }

Gradient* Gradient::New()
{
    auto* gradient = static_cast<Gradient*>(sr::NewObject(sr::ClassOf<Gradient>::Get()));
    gradient->m_Ptr = GRADIENT_ICALL(void* (*)(), "Init")();
    return gradient;
}
void Gradient::Finalize(sr::Object* self)
{
    GRADIENT_ICALL(void (*)(sr::Object*), "Cleanup")(self);
}
sr::Array* Gradient::get_colorKeys() { return GRADIENT_ICALL(sr::Array* (*)(Gradient*), "get_colorKeys")(this); }
bool Gradient::Equals(sr::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    if (other->klass != klass)
        return false;
    return Equals(static_cast<Gradient*>(other));
}
bool Gradient::Equals(Gradient* other)
{
    if (other == nullptr)
        return false;
    if (other == this || other->m_Ptr == m_Ptr)
        return true;
    return GRADIENT_ICALL(bool (*)(Gradient*, void*), "Internal_Equals")(this, other->m_Ptr);
}
int32_t Gradient::GetHashCode() { return PointerHash(m_Ptr); }

} // namespace QueltEngine

namespace {
constexpr const char* kCore = "QueltEngine.CoreModule.dll";
} // namespace

QUELT_SCRIPT_CLASS(QueltEngine::WrapMode, kCore, "QueltEngine", "WrapMode") {}
QUELT_SCRIPT_CLASS(QueltEngine::Keyframe, kCore, "QueltEngine", "Keyframe")
{
    using K = QueltEngine::Keyframe;
    decl.Field<&K::m_Time>("m_Time", scriptruntime::kFieldAttrPrivate)
        .Field<&K::m_Value>("m_Value", scriptruntime::kFieldAttrPrivate)
        .Field<&K::m_InTangent>("m_InTangent", scriptruntime::kFieldAttrPrivate)
        .Field<&K::m_OutTangent>("m_OutTangent", scriptruntime::kFieldAttrPrivate)
        .Field<&K::m_WeightedMode>("m_WeightedMode", scriptruntime::kFieldAttrPrivate)
        .Field<&K::m_InWeight>("m_InWeight", scriptruntime::kFieldAttrPrivate)
        .Field<&K::m_OutWeight>("m_OutWeight", scriptruntime::kFieldAttrPrivate)
        .Property<&K::get_time, &K::set_time>("time")
        .Property<&K::get_value, &K::set_value>("value")
        .Property<&K::get_inTangent, &K::set_inTangent>("inTangent")
        .Property<&K::get_outTangent, &K::set_outTangent>("outTangent")
        .Property<&K::get_weightedMode, &K::set_weightedMode>("weightedMode")
        .Property<&K::get_inWeight, &K::set_inWeight>("inWeight")
        .Property<&K::get_outWeight, &K::set_outWeight>("outWeight");
}
QUELT_SCRIPT_CLASS(QueltEngine::GradientColorKey, kCore, "QueltEngine", "GradientColorKey")
{
    using G = QueltEngine::GradientColorKey;
    decl.Field<&G::color>("color").Field<&G::time>("time");
}
QUELT_SCRIPT_CLASS(QueltEngine::AnimationCurve, kCore, "QueltEngine", "AnimationCurve")
{
    using A = QueltEngine::AnimationCurve;
    decl.Sealed()
        .Field<&A::m_Ptr>("m_Ptr", scriptruntime::kFieldAttrPrivate)
        .Method<&A::Evaluate>("Evaluate", {"time"})
        .Property<&A::get_keys, &A::set_keys>("keys")
        .Method<static_cast<int32_t (A::*)(float, float)>(&A::AddKey)>("AddKey", {"time", "value"})
        .Method<&A::MoveKey>("MoveKey", {"index", "key"})
        .Method<&A::RemoveKey>("RemoveKey", {"index"})
        .Method<&A::get_Item>("get_Item", {"index"})
        .ReadOnlyProperty<&A::get_length>("length")
        .Method<&A::SmoothTangents>("SmoothTangents", {"index", "weight"})
        .Property<&A::get_preWrapMode, &A::set_preWrapMode>("preWrapMode")
        .Property<&A::get_postWrapMode, &A::set_postWrapMode>("postWrapMode")
        .Method<&A::Constant>("Constant", {"timeStart", "timeEnd", "value"})
        .Method<&A::Linear>("Linear", {"timeStart", "valueStart", "timeEnd", "valueEnd"})
        .Method<&A::EaseInOut>("EaseInOut", {"timeStart", "valueStart", "timeEnd", "valueEnd"})
        .Method<&A::GetHashCode>("GetHashCode")
        .Finalizer(&A::Finalize);
}
QUELT_SCRIPT_CLASS(QueltEngine::Gradient, kCore, "QueltEngine", "Gradient")
{
    using G = QueltEngine::Gradient;
    decl.Field<&G::m_Ptr>("m_Ptr", scriptruntime::kFieldAttrPrivate)
        .ReadOnlyProperty<&G::get_colorKeys>("colorKeys")
        .Method<&G::GetHashCode>("GetHashCode")
        .Finalizer(&G::Finalize);
}
