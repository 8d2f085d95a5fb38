#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

template <class T>
using Traits = CurveElementTraits<T>;

// A quaternion segment steps as a whole when any component steps; the other
// element types step per component.
template <class T>
constexpr bool kStepsWhole = std::is_same_v<T, Quaternionf>;

template <class T>
bool AnyComponentStepped(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    for (int i = 0; i < Traits<T>::kComponents; ++i)
        if (Traits<T>::At(lhs.outSlope, i) == kInfinity || Traits<T>::At(rhs.inSlope, i) == kInfinity)
            return true;
    return false;
}

template <class T>
void ApplySteppedRule(T& result, const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    if constexpr (kStepsWhole<T>)
    {
        if (AnyComponentStepped(lhs, rhs))
            result = lhs.value;
    }
    else
    {
        for (int i = 0; i < Traits<T>::kComponents; ++i)
            if (Traits<T>::At(lhs.outSlope, i) == kInfinity || Traits<T>::At(rhs.inSlope, i) == kInfinity)
                Traits<T>::At(result, i) = Traits<T>::At(lhs.value, i);
    }
}

double SignedCubeRoot(double v)
{
    double r = std::exp(std::log(std::fabs(v)) / 3.0);
    return v < 0.0 ? -r : r;
}

inline bool InUnitRange(float u)
{
    return u >= 0.0f && u <= 1.0f;
}
}  // namespace

// ---------------------------------------------------------------------------
// Segment interpolation

float SolveBezierParameter(float s, float w1, float x2)
{
    const float a1 = 3.0f * w1;
    const float a2 = 3.0f * x2 - 6.0f * w1;
    const float a3 = 3.0f * w1 - 3.0f * x2 + 1.0f;
    if (std::fabs(a3) > 0.001f)
    {
        const float e = -a2 / (3.0f * a3);
        const float q = e * e * e + (a1 * a2 + 3.0f * a3 * s) / (6.0f * a3 * a3);
        const float p = a1 / (3.0f * a3) - e * e;
        const float d = q * q + p * p * p;
        if (d >= 0.0f)
        {
            const float r = std::sqrt(d);
            const float u = e + (float)SignedCubeRoot(q + r) + (float)SignedCubeRoot(q - r);
            if (InUnitRange(u))
                return u;
        }
        else
        {
            const float theta = std::atan2(std::sqrt(-d), q);
            const float rho = (float)SignedCubeRoot(std::sqrt(q * q - d));
            const float candidates[3] = {e + 2.0f * rho * std::cos(theta / 3.0f),
                                         e + 2.0f * rho * std::cos(theta / 3.0f + 2.0943952f),
                                         e + 2.0f * rho * std::cos(theta / 3.0f - 2.0943952f)};
            for (float u : candidates)
                if (InUnitRange(u))
                    return u;
        }
    }
    else if (std::fabs(a2) > 0.001f)
    {
        const float r = std::sqrt(a1 * a1 + 4.0f * a2 * s);
        const float first = (-a1 - r) / (2.0f * a2);
        if (InUnitRange(first))
            return first;
        const float second = (r - a1) / (2.0f * a2);
        if (InUnitRange(second))
            return second;
    }
    else if (std::fabs(a1) > 0.001f)
    {
        return s / a1;
    }
    else
    {
        return 0.0f;
    }
    return s < 0.5f ? 0.0f : 1.0f;
}

template <class T>
T HermiteInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time)
{
    const float dx = rhs.time - lhs.time;
    if (dx == 0.0f)
        return lhs.value;
    const float s = (time - lhs.time) / dx;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = s3 - s2;
    const float h11 = 3.0f * s2 - 2.0f * s3;
    T result = lhs.value;
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        const float m0 = Traits<T>::At(lhs.outSlope, i) * dx;
        const float m1 = Traits<T>::At(rhs.inSlope, i) * dx;
        Traits<T>::At(result, i) =
            h00 * Traits<T>::At(lhs.value, i) + h10 * m0 + h01 * m1 + h11 * Traits<T>::At(rhs.value, i);
    }
    return result;
}

template <class T>
T BezierInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time)
{
    const float dx = rhs.time - lhs.time;
    if (dx == 0.0f)
        return lhs.value;
    const float s = (time - lhs.time) / dx;
    T result = lhs.value;
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        const float w1 = (lhs.weightedMode & kOutWeighted) ? Traits<T>::At(lhs.outWeight, i) : kDefaultWeight;
        const float w2 = (rhs.weightedMode & kInWeighted) ? Traits<T>::At(rhs.inWeight, i) : kDefaultWeight;
        const float m1 = Traits<T>::At(lhs.outSlope, i) * dx;
        const float m2 = Traits<T>::At(rhs.inSlope, i) * dx;
        const float p0 = Traits<T>::At(lhs.value, i);
        const float p3 = Traits<T>::At(rhs.value, i);
        const float p1 = p0 + w1 * m1;
        const float p2 = p3 - w2 * m2;
        const float u = SolveBezierParameter(s, w1, 1.0f - w2);
        const float iu = 1.0f - u;
        Traits<T>::At(result, i) =
            iu * iu * iu * p0 + 3.0f * u * iu * iu * p1 + 3.0f * u * u * iu * p2 + u * u * u * p3;
    }
    return result;
}

template <class T>
T InterpolateKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time)
{
    T result = IsWeightedSegment(lhs, rhs) ? BezierInterpolate(lhs, rhs, time) : HermiteInterpolate(lhs, rhs, time);
    ApplySteppedRule(result, lhs, rhs);
    return result;
}

// ---------------------------------------------------------------------------
// Evaluation

template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve.front().time, m_Curve.back().time};
}

template <class T>
bool AnimationCurveTpl<T>::IsValid() const
{
    return !m_Curve.empty() && std::isfinite(m_Curve.front().time) && std::isfinite(m_Curve.back().time);
}

template <class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    if (m_Curve.empty())
        return t;
    const float first = m_Curve.front().time, last = m_Curve.back().time;
    const float length = last - first;
    int code;
    if (t < first)
    {
        if (m_PreInfinity == kWrapClamp)
            return first;
        code = m_PreInfinity;
    }
    else if (t <= last)
    {
        return t;
    }
    else
    {
        if (m_PostInfinity == kWrapClamp)
            return last;
        code = m_PostInfinity;
    }
    // A zero-length key range has nothing to repeat over.
    if (!(length > 0.0f))
        return first;
    const float b = t - first;
    if (code == kWrapPingPong)
    {
        const float c = b - 2.0f * length * std::floor(b / (2.0f * length)) - length;
        return first + (length - std::fabs(c));
    }
    return first + b - length * std::floor(b / length);
}

template <class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int n = (int)m_Curve.size();
    const int h = cache.index;
    if (h >= 0 && h < n)
    {
        if (m_Curve[h].time < t)
        {
            for (int i = 0; i < 3; ++i)
                if (h + 1 + i < n && m_Curve[h + 1 + i].time > t)
                {
                    lhs = h + i;
                    rhs = std::min(lhs + 1, n - 1);
                    return;
                }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
                if (h - i >= 0 && m_Curve[h - i].time <= t)
                {
                    lhs = h - i;
                    rhs = std::min(lhs + 1, n - 1);
                    return;
                }
        }
    }
    // k = number of keys at or before t.
    int lo = 0, count = n;
    while (count > 0)
    {
        int step = count / 2;
        if (m_Curve[lo + step].time <= t)
        {
            lo += step + 1;
            count -= step + 1;
        }
        else
        {
            count = step;
        }
    }
    // A time before the first key (rounding of a wrapped time, or NaN) uses
    // the first segment instead of reading before the keys.
    lhs = std::max(lo - 1, 0);
    rhs = std::min(lo, n - 1);
    if (rhs < lhs)
        rhs = lhs;
}

template <class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];
    cache.index = lhs;
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;
    const float dx = std::max(r.time - l.time, 0.0001f);
    const float k = 1.0f / (dx * dx);
    const bool wholeStepped = kStepsWhole<T> && AnyComponentStepped(l, r);
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        const float lv = Traits<T>::At(l.value, i);
        const float m1 = Traits<T>::At(l.outSlope, i);
        const float m2 = Traits<T>::At(r.inSlope, i);
        if (wholeStepped || m1 == kInfinity || m2 == kInfinity)
        {
            Traits<T>::At(cache.coeff[0], i) = 0.0f;
            Traits<T>::At(cache.coeff[1], i) = 0.0f;
            Traits<T>::At(cache.coeff[2], i) = 0.0f;
            Traits<T>::At(cache.coeff[3], i) = lv;
            continue;
        }
        const float dy = Traits<T>::At(r.value, i) - lv;
        const float d1 = m1 * dx;
        const float d2 = m2 * dx;
        Traits<T>::At(cache.coeff[0], i) = k * (d1 + d2 - 2.0f * dy) / dx;
        Traits<T>::At(cache.coeff[1], i) = k * (3.0f * dy - 2.0f * d1 - d2);
        Traits<T>::At(cache.coeff[2], i) = m1;
        Traits<T>::At(cache.coeff[3], i) = lv;
    }
}

template <class T>
static void FillConstantCache(CurveCacheTpl<T>& cache, float time, float timeEnd, const T& value)
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = CurveZero<T>();
    cache.coeff[3] = value;
}

template <class T>
T AnimationCurveTpl<T>::EvaluateCached(float t, Cache& c) const
{
    const int n = (int)m_Curve.size();
    if (n == 1)
        return m_Curve[0].value;
    if (c.time <= t && t < c.timeEnd)
        return c.Evaluate(t);
    if (n == 0)
        return CurveZero<T>();
    const float first = m_Curve.front().time, last = m_Curve.back().time;
    if (!std::isfinite(first) || !std::isfinite(last))
        return CurveZero<T>();

    float w = t, offset = 0.0f;
    const float length = last - first;
    if (t >= last)
    {
        if (m_PostInfinity == kWrapClamp)
        {
            FillConstantCache(c, last, kInfinity, m_Curve.back().value);
            return c.Evaluate(t);
        }
        if (m_PostInfinity != kWrapRepeat || !(length > 0.0f))
            return EvaluateWithoutCache(t);
        w = t - length * std::floor((t - first) / length);
        w = std::clamp(w, first, last);
        offset = t - w;
    }
    else if (t < first)
    {
        if (m_PreInfinity == kWrapClamp)
        {
            FillConstantCache(c, t - 1000.0f, first, m_Curve.front().value);
            return c.Evaluate(t);
        }
        if (m_PreInfinity != kWrapRepeat || !(length > 0.0f))
            return EvaluateWithoutCache(t);
        w = t - length * std::floor((t - first) / length);
        offset = t - w;
    }

    int lhs, rhs;
    FindIndexForSampling(c, w, lhs, rhs);
    if (IsWeightedSegment(m_Curve[lhs], m_Curve[rhs]))
        return InterpolateKeyframe(m_Curve[lhs], m_Curve[rhs], w);
    CalculateCacheData(c, lhs, rhs, offset);
    return c.Evaluate(t);
}

template <class T>
T AnimationCurveTpl<T>::Evaluate(float t, Cache* cache) const
{
    return EvaluateCached(t, cache ? *cache : m_Cache);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t, Cache* cache) const
{
    const int n = (int)m_Curve.size();
    if (n == 1)
        return m_Curve[0].value;
    Cache& c = cache ? *cache : m_ClampCache;
    if (c.time <= t && t < c.timeEnd)
        return c.Evaluate(t);
    if (n == 0)
        return CurveZero<T>();
    const float first = m_Curve.front().time, last = m_Curve.back().time;
    if (t > last)
    {
        FillConstantCache(c, last, kInfinity, m_Curve.back().value);
        return c.Evaluate(t);
    }
    if (t < first)
    {
        FillConstantCache(c, t - 1000.0f, first, m_Curve.front().value);
        return c.Evaluate(t);
    }
    int lhs, rhs;
    FindIndexForSampling(c, t, lhs, rhs);
    if (IsWeightedSegment(m_Curve[lhs], m_Curve[rhs]))
        return InterpolateKeyframe(m_Curve[lhs], m_Curve[rhs], t);
    CalculateCacheData(c, lhs, rhs, 0.0f);
    return c.Evaluate(t);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    const int n = (int)m_Curve.size();
    if (n == 0)
        return CurveZero<T>();
    if (n == 1)
        return m_Curve[0].value;
    const float w = WrapTime(t);
    int lhs, rhs;
    FindIndexForSampling(m_Cache, w, lhs, rhs);
    return InterpolateKeyframe(m_Curve[lhs], m_Curve[rhs], w);
}

// ---------------------------------------------------------------------------
// Editing

int WrapModeToInternal(int wrapMode)
{
    switch (wrapMode)
    {
        case kWrapModeDefault: return kWrapDefault;
        case kWrapModeLoop: return kWrapRepeat;
        case kWrapModePingPong: return kWrapPingPong;
        default: return kWrapClamp;  // once, 3, clamp forever and anything else
    }
}

int InternalToWrapMode(int code)
{
    switch (code)
    {
        case kWrapDefault: return kWrapModeDefault;
        case kWrapRepeat: return kWrapModeLoop;
        case kWrapPingPong: return kWrapModePingPong;
        default: return kWrapModeClampForever;
    }
}

template <class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode)
{
    m_PreInfinity = WrapModeToInternal(wrapMode);
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode)
{
    m_PostInfinity = WrapModeToInternal(wrapMode);
    InvalidateCache();
}

template <class T>
int AnimationCurveTpl<T>::GetPreInfinity() const
{
    return InternalToWrapMode(m_PreInfinity);
}

template <class T>
int AnimationCurveTpl<T>::GetPostInfinity() const
{
    return InternalToWrapMode(m_PostInfinity);
}

template <class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end)
{
    m_Curve.assign(begin, end);
    RemoveInvalidKeys();
}

template <class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    auto it = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != m_Curve.end() && it->time == key.time)
        return -1;
    const int index = (int)(it - m_Curve.begin());
    m_Curve.insert(it, key);
    return index;
}

template <class T>
int AnimationCurveTpl<T>::AddKeySmoothTangents(float time, const T& value)
{
    const int index = AddKey(Keyframe(time, value));
    if (index < 0)
        return index;
    if (index > 0)
        RecalculateSplineSlope(*this, index - 1, 0.0f);
    RecalculateSplineSlope(*this, index, 0.0f);
    if (index + 1 < GetKeyCount())
        RecalculateSplineSlope(*this, index + 1, 0.0f);
    return index;
}

template <class T>
int AnimationCurveTpl<T>::MoveKey(int index, const Keyframe& key)
{
    if (index < 0 || index >= GetKeyCount())
        return -1;
    const Keyframe original = m_Curve[index];
    m_Curve.erase(m_Curve.begin() + index);

    Keyframe moved = key;
    const int c = FindSegmentIndex(moved.time);
    if (c >= 0)
    {
        const int n = GetKeyCount();
        auto near = [&](int i) { return std::fabs(m_Curve[std::min(i, n - 1)].time - moved.time) < 0.00001f; };
        if ((c > 0 && near(c - 1)) || near(c) || (c + 1 < n && near(c + 1)) || near(n - 1))
            moved.time = original.time;
    }
    int result = AddKey(moved);
    if (result < 0)
    {
        // The new time equals the first or last remaining key exactly: rather
        // than lose the key, it keeps its old time, as on any other collision.
        moved.time = original.time;
        result = AddKey(moved);
        if (result < 0)
        {
            // Its old time is taken too (keys assigned with equal times): put
            // the original key back where it was.
            m_Curve.insert(m_Curve.begin() + index, original);
            InvalidateCache();
            result = index;
        }
    }
    return result;
}

template <class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    const int n = GetKeyCount();
    first = std::clamp(first, 0, n);
    last = std::clamp(last, first, n);
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::RemoveInvalidKeys()
{
    m_Curve.erase(std::remove_if(m_Curve.begin(), m_Curve.end(),
                                 [](const Keyframe& k) { return !std::isfinite(k.time) || !IsFiniteValue(k.value); }),
                  m_Curve.end());
    InvalidateCache();
}

template <class T>
int AnimationCurveTpl<T>::FindSegmentIndex(float time) const
{
    const int n = GetKeyCount();
    if (n < 2 || !(time > m_Curve.front().time) || !(time < m_Curve.back().time))
        return -1;
    auto it = std::lower_bound(m_Curve.begin(), m_Curve.end(), time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    return std::clamp((int)(it - m_Curve.begin()) - 1, 0, n - 2);
}

template <class T>
int AnimationCurveTpl<T>::FindSegmentIndex(float time, int h) const
{
    const int n = GetKeyCount();
    if (h >= 0 && h < n)
    {
        if (time > m_Curve[h].time)
        {
            if (h + 3 < n)
                for (int i = 0; i < 3; ++i)
                    if (m_Curve[h + 1 + i].time > time)
                        return h + i;
        }
        else if (h > 2)
        {
            for (int i = 1; i <= 3; ++i)
                if (m_Curve[h - i].time < time)
                    return h - i;
        }
    }
    return FindSegmentIndex(time);
}

template <class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    for (Keyframe& k : m_Curve)
    {
        k.time *= factor;
        k.inSlope = k.inSlope / factor;
        k.outSlope = k.outSlope / factor;
    }
    InvalidateCache();
}

template <class T>
void RecalculateSplineSlope(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int n = curve.GetKeyCount();
    if (n < 2 || index < 0 || index >= n)
        return;
    auto& keys = curve.m_Curve;
    // A difference quotient over keys closer than 0.00001 in time counts as 0,
    // at the end keys as in the middle (an end key sharing its neighbour's time
    // would otherwise get an infinite or NaN slope).
    auto quotient = [&](int a, int b, int comp) {
        const float dt = keys[b].time - keys[a].time;
        if (!(std::fabs(dt) > 0.00001f))
            return 0.0f;
        return (Traits<T>::At(keys[b].value, comp) - Traits<T>::At(keys[a].value, comp)) / dt;
    };
    KeyframeTpl<T>& key = keys[index];
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        float slope;
        if (index == 0)
            slope = quotient(0, 1, i);
        else if (index == n - 1)
            slope = quotient(index - 1, index, i);
        else
            slope = (1.0f + bias) * 0.5f * quotient(index - 1, index, i) +
                    (1.0f - bias) * 0.5f * quotient(index, index + 1, i);
        Traits<T>::At(key.inSlope, i) = slope;
        Traits<T>::At(key.outSlope, i) = slope;
    }
    if (index != n - 1)
        key.outWeight = Traits<T>::Splat(kDefaultWeight);
    if (index != 0)
        key.inWeight = Traits<T>::Splat(kDefaultWeight);
    curve.InvalidateCache();
}

template <class T>
SplitWeightedSegmentResult<T> SplitWeightedSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    SplitWeightedSegmentResult<T> result;
    result.key.time = t;
    result.key.weightedMode = kBothWeighted;
    result.lhsOutWeight = lhs.outWeight;
    result.rhsInWeight = rhs.inWeight;
    const float dx = rhs.time - lhs.time;
    const float s = (t - lhs.time) / dx;
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        const float w1 = (lhs.weightedMode & kOutWeighted) ? Traits<T>::At(lhs.outWeight, i) : kDefaultWeight;
        const float w2 = (rhs.weightedMode & kInWeighted) ? Traits<T>::At(rhs.inWeight, i) : kDefaultWeight;
        const float outSlope = Traits<T>::At(lhs.outSlope, i);
        const float inSlope = Traits<T>::At(rhs.inSlope, i);
        auto& key = result.key;
        if (dx * outSlope == kInfinity || dx * inSlope == kInfinity)
        {
            Traits<T>::At(key.value, i) = Traits<T>::At(lhs.value, i);
            Traits<T>::At(key.inSlope, i) = kInfinity;
            Traits<T>::At(key.outSlope, i) = kInfinity;
            Traits<T>::At(key.inWeight, i) = 0.0f;
            Traits<T>::At(key.outWeight, i) = 0.0f;
            Traits<T>::At(result.lhsOutWeight, i) = 0.0f;
            Traits<T>::At(result.rhsInWeight, i) = 0.0f;
            continue;
        }
        const float u = SolveBezierParameter(s, w1, 1.0f - w2);
        auto lerp = [u](float a, float b) { return a + (b - a) * u; };
        const float p0 = Traits<T>::At(lhs.value, i);
        const float p3 = Traits<T>::At(rhs.value, i);
        const float p1 = p0 + w1 * dx * outSlope;
        const float p2 = p3 - w2 * dx * inSlope;
        const float x0 = 0.0f, x1 = w1, x2 = 1.0f - w2, x3 = 1.0f;
        const float a = lerp(p0, p1), b = lerp(p1, p2), c = lerp(p2, p3);
        const float ax = lerp(x0, x1), bx = lerp(x1, x2), cx = lerp(x2, x3);
        const float d = lerp(a, b), e = lerp(b, c);
        const float dxp = lerp(ax, bx), ex = lerp(bx, cx);
        const float f = lerp(d, e);
        const float g = (e - d) / (ex - dxp);
        Traits<T>::At(key.value, i) = f;
        Traits<T>::At(key.inSlope, i) = g / dx;
        Traits<T>::At(key.outSlope, i) = g / dx;
        Traits<T>::At(key.inWeight, i) = (s - dxp) / s;
        Traits<T>::At(key.outWeight, i) = (ex - s) / (1.0f - s);
        Traits<T>::At(result.lhsOutWeight, i) = ax / s;
        Traits<T>::At(result.rhsInWeight, i) = (1.0f - cx) / (1.0f - s);
    }
    return result;
}

#define INSTANTIATE_CURVE_FUNCTIONS(T)                                                                          \
    template T InterpolateKeyframe<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                     \
    template T HermiteInterpolate<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                      \
    template T BezierInterpolate<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                      \
    template void RecalculateSplineSlope<T>(AnimationCurveTpl<T>&, int, float);                                 \
    template SplitWeightedSegmentResult<T> SplitWeightedSegment<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);

INSTANTIATE_CURVE_FUNCTIONS(float)
INSTANTIATE_CURVE_FUNCTIONS(Vector3f)
INSTANTIATE_CURVE_FUNCTIONS(Quaternionf)

template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
