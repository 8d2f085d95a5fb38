#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Math/Vector3.h"

// Weight of a tangent handle that is not in force (float bits 0x3EAAAAAB).
constexpr float kDefaultWeight = 1.0f / 3.0f;

enum WeightedMode
{
    kNotWeighted = 0,
    kInWeighted = 1,
    kOutWeighted = 2,
    kBothWeighted = 3
};

// Wrap codes stored in m_PreInfinity / m_PostInfinity.
enum WrapCode
{
    kWrapPingPong = 0,
    kWrapRepeat = 1,
    kWrapClamp = 2,
    kWrapDefault = 3  // repeats, but never served from the cache
};

// Per-component access for the three curve element types.
template <class T>
struct CurveElementTraits;

template <>
struct CurveElementTraits<float>
{
    static constexpr int kComponents = 1;
    static float& At(float& v, int) { return v; }
    static float At(const float& v, int) { return v; }
    static float Splat(float f) { return f; }
};

template <>
struct CurveElementTraits<Vector3f>
{
    static constexpr int kComponents = 3;
    static float& At(Vector3f& v, int i) { return v[i]; }
    static float At(const Vector3f& v, int i) { return v[i]; }
    static Vector3f Splat(float f) { return {f, f, f}; }
};

template <>
struct CurveElementTraits<Quaternionf>
{
    static constexpr int kComponents = 4;
    static float& At(Quaternionf& v, int i) { return v[i]; }
    static float At(const Quaternionf& v, int i) { return v[i]; }
    static Quaternionf Splat(float f) { return {f, f, f, f}; }
};

template <class T>
inline T CurveZero()
{
    return CurveElementTraits<T>::Splat(0.0f);
}

// One key of a curve. Fields in stored order.
template <class T>
struct KeyframeTpl
{
    float time = 0.0f;
    T value = CurveZero<T>();
    T inSlope = CurveZero<T>();
    T outSlope = CurveZero<T>();
    int32_t weightedMode = kNotWeighted;
    T inWeight = CurveElementTraits<T>::Splat(kDefaultWeight);
    T outWeight = CurveElementTraits<T>::Splat(kDefaultWeight);

    KeyframeTpl() = default;
    KeyframeTpl(float t, const T& v) : time(t), value(v) {}

    // Stored form: "serializedVersion" 3 and the seven fields in order.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
        transfer.Transfer(weightedMode, "weightedMode");
        transfer.Transfer(inWeight, "inWeight");
        transfer.Transfer(outWeight, "outWeight");
    }

    bool operator==(const KeyframeTpl& o) const
    {
        return time == o.time && value == o.value && inSlope == o.inSlope && outSlope == o.outSlope &&
               weightedMode == o.weightedMode && inWeight == o.inWeight && outWeight == o.outWeight;
    }
};

using Keyframe = KeyframeTpl<float>;
using Vector3Keyframe = KeyframeTpl<Vector3f>;
using QuaternionKeyframe = KeyframeTpl<Quaternionf>;

// The cubic of one segment: value(t) = ((c0 d + c1) d + c2) d + c3, d = t - time,
// answering times in [time, timeEnd).
template <class T>
struct CurveCacheTpl
{
    int32_t index = 0;
    float time = std::numeric_limits<float>::infinity();
    float timeEnd = 0.0f;
    T coeff[4] = {CurveZero<T>(), CurveZero<T>(), CurveZero<T>(), CurveZero<T>()};

    void Invalidate()
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
    }
    T Evaluate(float t) const
    {
        float d = t - time;
        return ((coeff[0] * d + coeff[1]) * d + coeff[2]) * d + coeff[3];
    }
};

using CurveCache = CurveCacheTpl<float>;

// A keyframed function of time: cubic Hermite segments, or cubic Bezier
// segments where a key's weight is in force; outside the key range the wrap
// codes decide. Each curve caches the cubic of the last segment it evaluated.
//
// Evaluate writes the cache it uses without a lock: evaluate one curve from one
// thread at a time, or pass a cache of your own per thread.
template <class T>
class AnimationCurveTpl
{
public:
    using Keyframe = KeyframeTpl<T>;
    using Cache = CurveCacheTpl<T>;
    using KeyframeArray = dynamic_array<Keyframe>;  // label "DynamicArray"

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyframeArray m_Curve;
    int32_t m_PreInfinity = kWrapClamp;
    int32_t m_PostInfinity = kWrapClamp;
    int32_t m_RotationOrder = kDefaultRotationOrder;

    AnimationCurveTpl() = default;

    // Stored form: "serializedVersion" 2, the keys and the three codes; the
    // caches are emptied after a read.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
        transfer.Transfer(m_RotationOrder, "m_RotationOrder");
        if (transfer.IsReading())
            InvalidateCache();
    }

    // Evaluation (const in effect on the keys; the cache used is updated).
    T Evaluate(float time, Cache* cache = nullptr) const;
    T EvaluateClamp(float time, Cache* cache = nullptr) const;
    T EvaluateWithoutCache(float time) const;
    std::pair<float, float> GetRange() const;
    float WrapTime(float time) const;
    void FindIndexForSampling(const Cache& cache, float time, int& lhs, int& rhs) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    void InvalidateCache()
    {
        m_Cache.Invalidate();
        m_ClampCache.Invalidate();
    }

    // Keys.
    int GetKeyCount() const { return (int)m_Curve.size(); }
    bool IsValid() const;
    Keyframe& GetKey(int index) { return m_Curve[index]; }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    const KeyframeArray& GetKeys() const { return m_Curve; }
    // Copies the keys as given, drops invalid keys, does not sort.
    void Assign(const Keyframe* begin, const Keyframe* end);

    // Editing.
    int AddKey(const Keyframe& key);
    int AddKeySmoothTangents(float time, const T& value);
    int MoveKey(int index, const Keyframe& key);
    void RemoveKeys(int first, int last);
    void RemoveInvalidKeys();
    int FindSegmentIndex(float time) const;
    int FindSegmentIndex(float time, int hint) const;
    void ScaleTime(float factor);

    // Public wrap modes (script values) in and out.
    void SetPreInfinity(int wrapMode);
    void SetPostInfinity(int wrapMode);
    int GetPreInfinity() const;
    int GetPostInfinity() const;
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }
    void SetPreInfinityInternal(int code) { m_PreInfinity = code; InvalidateCache(); }
    void SetPostInfinityInternal(int code) { m_PostInfinity = code; InvalidateCache(); }
    int GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int order) { m_RotationOrder = order; }

private:
    T EvaluateCached(float time, Cache& cache) const;
};

using AnimationCurve = AnimationCurveTpl<float>;
using Vector3Curve = AnimationCurveTpl<Vector3f>;
using QuaternionCurve = AnimationCurveTpl<Quaternionf>;

// Script-facing wrap modes. Stored as codes: Default -> 3, Loop -> 1,
// PingPong -> 0, everything else (Once, 3, ClampForever, any other value) ->
// clamp, which reads back as ClampForever.
enum WrapMode
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8
};

// Public wrap mode (script WrapMode) to stored code, and back.
int WrapModeToInternal(int wrapMode);
int InternalToWrapMode(int code);

// Direct interpolation of one segment.
template <class T>
T InterpolateKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time);
template <class T>
T HermiteInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time);
template <class T>
T BezierInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time);
// Solves a3 u^3 + a2 u^2 + a1 u = s for the Bezier parameter u in [0, 1].
float SolveBezierParameter(float s, float w1, float x2);

// Smooths the tangents of one key; bias 1 uses only the left difference
// quotient, -1 only the right one.
template <class T>
void RecalculateSplineSlope(AnimationCurveTpl<T>& curve, int index, float bias);

template <class T>
struct SplitWeightedSegmentResult
{
    KeyframeTpl<T> key;
    T lhsOutWeight;
    T rhsInWeight;
};

// Splits a weighted segment at time without changing its shape.
template <class T>
SplitWeightedSegmentResult<T> SplitWeightedSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time);

// Whether a segment is a Bezier segment (the left key's out weight or the
// right key's in weight in force).
template <class T>
inline bool IsWeightedSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    return (lhs.weightedMode & kOutWeighted) != 0 || (rhs.weightedMode & kInWeighted) != 0;
}

template <class T>
bool IsFiniteValue(const T& v)
{
    for (int i = 0; i < CurveElementTraits<T>::kComponents; ++i)
        if (!std::isfinite(CurveElementTraits<T>::At(v, i)))
            return false;
    return true;
}

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
