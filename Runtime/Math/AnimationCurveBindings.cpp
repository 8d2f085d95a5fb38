#include "Runtime/Math/AnimationCurveBindings.h"

#include <algorithm>

namespace
{
bool CheckIndex(const AnimationCurve& curve, int index, const char* operation, CurveBindingException* exception)
{
    if (index >= 0 && index < curve.GetKeyCount())
        return true;
    if (exception)
    {
        exception->type = "IndexOutOfRangeException";
        exception->message = operation;
    }
    return false;
}
}  // namespace

namespace AnimationCurveBindings
{
AnimationCurve* Internal_Create(const Keyframe* keys, size_t count)
{
    AnimationCurve* curve = new AnimationCurve();
    SetKeys(*curve, keys, count);
    return curve;
}

void Internal_Destroy(AnimationCurve* curve)
{
    delete curve;
}

bool Internal_Equals(const AnimationCurve* a, const AnimationCurve* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    if (a->m_Curve.size() != b->m_Curve.size())
        return false;
    for (size_t i = 0; i < a->m_Curve.size(); ++i)
        if (!(a->m_Curve[i] == b->m_Curve[i]))
            return false;
    return a->m_PreInfinity == b->m_PreInfinity &&
           a->m_PostInfinity == b->m_PostInfinity && a->m_RotationOrder == b->m_RotationOrder;
}

int AddKeySmoothTangents(AnimationCurve& curve, float time, float value)
{
    return curve.AddKeySmoothTangents(time, value);
}

int MoveKey(AnimationCurve& curve, int index, const Keyframe& key, CurveBindingException* exception)
{
    if (!CheckIndex(curve, index, "MoveKey", exception))
        return 0;
    return curve.MoveKey(index, key);
}

void RemoveKey(AnimationCurve& curve, int index, CurveBindingException* exception)
{
    if (!CheckIndex(curve, index, "RemoveKey", exception))
        return;
    curve.RemoveKeys(index, index + 1);
}

void SetKeys(AnimationCurve& curve, const Keyframe* keys, size_t count)
{
    if (count == 0 || keys == nullptr)
        curve.m_Curve.clear();
    else
        curve.m_Curve.assign(keys, keys + count);
    curve.RemoveInvalidKeys();
    std::sort(curve.m_Curve.begin(), curve.m_Curve.end(),
              [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    curve.InvalidateCache();
}

Keyframe GetKey(const AnimationCurve& curve, int index, CurveBindingException* exception)
{
    if (!CheckIndex(curve, index, "GetKey", exception))
        return Keyframe(0.0f, 0.0f);
    return curve.GetKey(index);
}

dynamic_array<Keyframe> GetKeys(AnimationCurve& curve)
{
    dynamic_array<Keyframe> keys;
    if (!curve.m_Curve.empty())
        keys.assign_external(curve.m_Curve.data(), curve.m_Curve.size());
    return keys;
}

void SmoothTangents(AnimationCurve& curve, int index, float weight, CurveBindingException* exception)
{
    if (!CheckIndex(curve, index, "SmoothTangents", exception))
        return;
    RecalculateSplineSlope(curve, index, weight);
}
}  // namespace AnimationCurveBindings
