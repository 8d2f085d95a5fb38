#include "Runtime/Math/CurveUtility.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

template <class T>
using Traits = CurveElementTraits<T>;

template <class T>
void ResetWeights(KeyframeTpl<T>& key)
{
    key.weightedMode = kNotWeighted;
    key.inWeight = Traits<T>::Splat(kDefaultWeight);
    key.outWeight = Traits<T>::Splat(kDefaultWeight);
}

template <class T>
KeyframeTpl<T> FlatKey(float time, const T& value)
{
    return KeyframeTpl<T>(time, value);
}

// floor(x + 0.5) by truncation toward zero, stepping down for negative values.
float RoundToFrame(float x)
{
    float v = x + 0.5f;
    if (v < 0.0f)
        v -= 0.99999994f;
    return std::trunc(v);
}
}  // namespace

template <class T>
int FindNearestKey(const AnimationCurveTpl<T>& curve, float time)
{
    const auto& keys = curve.m_Curve;
    const int n = (int)keys.size();
    if (n == 0)
        return -1;
    auto it = std::lower_bound(keys.begin(), keys.end(), time,
                               [](const KeyframeTpl<T>& k, float t) { return k.time < t; });
    const int l = (int)(it - keys.begin());
    if (l >= n)
        return n - 1;
    if (l == 0)
        return 0;
    return std::fabs(keys[l].time - time) < std::fabs(keys[l - 1].time - time) ? l : l - 1;
}

template <class T>
KeyframeTpl<T> EvaluateSegmentKey(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time)
{
    bool flat = true;
    for (int i = 0; i < Traits<T>::kComponents && flat; ++i)
        flat = Traits<T>::At(left.value, i) == Traits<T>::At(right.value, i) &&
               Traits<T>::At(left.outSlope, i) == 0.0f && Traits<T>::At(right.inSlope, i) == 0.0f;
    if (flat)
        return FlatKey(time, left.value);

    const float delta = right.time - left.time;
    const float u = (time - left.time) / delta;
    // A zero-length segment has no inside: take its left key.
    if (u < -0.00001f || delta == 0.0f || std::isnan(u))
        return FlatKey(time, left.value);
    if (u > 1.00001f)
        return FlatKey(time, right.value);

    KeyframeTpl<T> key(time, left.value);
    const float u2 = u * u, u3 = u2 * u;
    bool anyStepped = false;
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        const float vl = Traits<T>::At(left.value, i), vr = Traits<T>::At(right.value, i);
        const float outSlope = Traits<T>::At(left.outSlope, i), inSlope = Traits<T>::At(right.inSlope, i);
        const float ml = delta * outSlope, mr = delta * inSlope;
        float value = (2 * u3 - 3 * u2 + 1) * vl + (u3 - 2 * u2 + u) * ml + (3 * u2 - 2 * u3) * vr + (u3 - u2) * mr;
        float slope = delta > 1.7453293e-7f
                          ? ((6 * u2 - 6 * u) * vl + (3 * u2 - 4 * u + 1) * ml + (6 * u - 6 * u2) * vr + (3 * u2 - 2 * u) * mr) / delta
                          : 5729578.0f;
        if (outSlope == kInfinity || inSlope == kInfinity)
        {
            anyStepped = true;
            value = vl;
            slope = kInfinity;
        }
        Traits<T>::At(key.value, i) = value;
        Traits<T>::At(key.inSlope, i) = slope;
        Traits<T>::At(key.outSlope, i) = slope;
    }
    // A quaternion segment steps as a whole.
    if constexpr (std::is_same_v<T, Quaternionf>)
        if (anyStepped)
            key.value = left.value;
    return key;
}

template <class T>
bool CropCurve(const AnimationCurveTpl<T>& curve, AnimationCurveTpl<T>& out, float start, float end)
{
    if (!curve.IsValid() || std::isnan(start) || std::isnan(end))
        return false;
    const auto& keys = curve.m_Curve;
    const int last = (int)keys.size() - 1;
    const float requestedStart = start;
    start = std::clamp(start, keys.front().time, keys.back().time);
    end = std::clamp(end, keys.front().time, keys.back().time);
    if (std::fabs(start - end) <= 0.001f)
        return false;

    const int nearestStart = FindNearestKey(curve, start);
    const int nearestEnd = FindNearestKey(curve, end);
    int i = nearestStart, j = nearestEnd;
    if (end - keys[j].time > 0.001f && j != last)
        ++j;
    if (keys[i].time - start > 0.001f && i > 0)
        --i;

    auto& outKeys = out.m_Curve;
    outKeys.clear();
    if (j >= i)
    {
        outKeys.reserve(size_t(j - i + 3));
        outKeys.assign(keys.begin() + i, keys.begin() + j + 1);
    }
    out.InvalidateCache();

    if (outKeys.size() >= 2 && std::fabs(start - keys[nearestStart].time) > 0.001f)
    {
        KeyframeTpl<T>& k0 = outKeys[0];
        KeyframeTpl<T>& k1 = outKeys[1];
        if (IsWeightedSegment(k0, k1))
        {
            auto split = SplitWeightedSegment(k0, k1, start);
            k1.inWeight = split.rhsInWeight;
            k1.weightedMode |= kInWeighted;
            k0 = split.key;
        }
        else
        {
            k0 = EvaluateSegmentKey(k0, k1, start);
        }
    }
    if (outKeys.size() >= 2 && std::fabs(end - keys[nearestEnd].time) > 0.001f)
    {
        const size_t n = outKeys.size();
        KeyframeTpl<T>& a = outKeys[n - 2];
        KeyframeTpl<T>& b = outKeys[n - 1];
        if (IsWeightedSegment(a, b))
        {
            auto split = SplitWeightedSegment(a, b, end);
            a.outWeight = split.lhsOutWeight;
            a.weightedMode |= kOutWeighted;
            b = split.key;
        }
        else
        {
            b = EvaluateSegmentKey(a, b, end);
        }
    }
    for (auto& k : outKeys)
        k.time -= requestedStart;
    out.InvalidateCache();
    return out.IsValid();
}

template <class T>
int InsertKeyPreservingShape(AnimationCurveTpl<T>& curve, float time, KeyInsertHint* hint)
{
    KeyInsertHint localHint;
    if (!hint)
        hint = &localHint;
    auto& keys = curve.m_Curve;
    KeyframeTpl<T> key;
    if (keys.size() >= 2)
    {
        const int segment = curve.FindSegmentIndex(time, hint->index);
        if (segment < 0)
            return -1;
        KeyframeTpl<T>& lhs = keys[segment];
        KeyframeTpl<T>& rhs = keys[segment + 1];
        if (std::fabs(time - lhs.time) <= 0.000002f || std::fabs(time - rhs.time) <= 0.000002f)
            return -1;
        hint->index = segment;
        if (IsWeightedSegment(lhs, rhs))
        {
            auto split = SplitWeightedSegment(lhs, rhs, time);
            lhs.outWeight = split.lhsOutWeight;
            lhs.weightedMode |= kOutWeighted;
            rhs.inWeight = split.rhsInWeight;
            rhs.weightedMode |= kInWeighted;
            key = split.key;
        }
        else
        {
            key = EvaluateSegmentKey(lhs, rhs, time);
        }
    }
    else
    {
        key = FlatKey(time, keys.empty() ? CurveZero<T>() : keys[0].value);
    }
    const int index = curve.AddKey(key);
    hint->time = kInfinity;
    return index;
}

template <class T>
void MergeComponentCurve(const AnimationCurve& source, int k, AnimationCurveTpl<T>& target, const T& defaultValue)
{
    if (k < 0 || k >= Traits<T>::kComponents)
        return;
    if (k == 0)
    {
        target.m_PreInfinity = source.m_PreInfinity;
        target.m_PostInfinity = source.m_PostInfinity;
    }
    auto& tkeys = target.m_Curve;
    const auto& skeys = source.m_Curve;
    if (!tkeys.empty())
    {
        if (!skeys.empty())
        {
            if (skeys.front().time < tkeys.front().time)
                tkeys.front().inSlope = CurveZero<T>();
            if (skeys.back().time > tkeys.back().time)
                tkeys.back().outSlope = CurveZero<T>();
        }
        KeyInsertHint hint;
        for (const Keyframe& sk : skeys)
        {
            if (!target.IsValid() || target.GetKeyCount() < 2)
            {
                KeyframeTpl<T> copy = tkeys.front();
                copy.time = sk.time;
                target.AddKey(copy);
            }
            else
            {
                InsertKeyPreservingShape(target, sk.time, &hint);
            }
        }

        if (source.IsValid() && source.GetKeyCount() >= 2)
        {
            AnimationCurve copy = source;
            if (tkeys.front().time < copy.m_Curve.front().time)
                copy.m_Curve.front().inSlope = 0.0f;
            if (tkeys.back().time > copy.m_Curve.back().time)
                copy.m_Curve.back().outSlope = 0.0f;
            KeyInsertHint copyHint;
            for (const auto& tk : tkeys)
                InsertKeyPreservingShape(copy, tk.time, &copyHint);
            for (auto& tk : tkeys)
            {
                const Keyframe& ck = copy.m_Curve[FindNearestKey(copy, tk.time)];
                const int newBits = ck.weightedMode & ~tk.weightedMode;
                if (newBits & kInWeighted)
                    tk.inWeight = Traits<T>::Splat(kDefaultWeight);
                if (newBits & kOutWeighted)
                    tk.outWeight = Traits<T>::Splat(kDefaultWeight);
                tk.weightedMode |= ck.weightedMode;
                Traits<T>::At(tk.value, k) = ck.value;
                Traits<T>::At(tk.inSlope, k) = ck.inSlope;
                Traits<T>::At(tk.outSlope, k) = ck.outSlope;
                Traits<T>::At(tk.inWeight, k) = ck.inWeight;
                Traits<T>::At(tk.outWeight, k) = ck.outWeight;
            }
        }
        else
        {
            const float value = skeys.empty() ? 0.0f : skeys.front().value;
            for (auto& tk : tkeys)
            {
                Traits<T>::At(tk.value, k) = value;
                Traits<T>::At(tk.inSlope, k) = 0.0f;
                Traits<T>::At(tk.outSlope, k) = 0.0f;
            }
        }
        target.InvalidateCache();
        return;
    }

    tkeys.reserve(skeys.size());
    for (const Keyframe& sk : skeys)
    {
        KeyframeTpl<T> tk(sk.time, defaultValue);
        Traits<T>::At(tk.value, k) = sk.value;
        Traits<T>::At(tk.inSlope, k) = sk.inSlope;
        Traits<T>::At(tk.outSlope, k) = sk.outSlope;
        Traits<T>::At(tk.inWeight, k) = sk.inWeight;
        Traits<T>::At(tk.outWeight, k) = sk.outWeight;
        tk.weightedMode = sk.weightedMode;
        tkeys.push_back(tk);
    }
    target.InvalidateCache();
    target.m_RotationOrder = source.m_RotationOrder;
}

template <class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int index, float bias)
{
    auto& keys = curve.m_Curve;
    const int n = (int)keys.size();
    if (n < 2 || index < 0 || index >= n)
        return;
    // The last key closes the loop onto the first: the neighbour across the
    // seam is shifted by one period.
    const float period = keys[n - 1].time - keys[0].time;
    const int prev = index == 0 ? n - 2 : index - 1;
    const int next = index == n - 1 ? 1 : index + 1;
    const float prevTime = index == 0 ? keys[prev].time - period : keys[prev].time;
    const float nextTime = index == n - 1 ? keys[next].time + period : keys[next].time;
    const float dtLeft = keys[index].time - prevTime;
    const float dtRight = nextTime - keys[index].time;
    KeyframeTpl<T>& key = keys[index];
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        const float v = Traits<T>::At(key.value, i);
        const float left = std::fabs(dtLeft) > 0.00001f ? (v - Traits<T>::At(keys[prev].value, i)) / dtLeft : 0.0f;
        const float right = std::fabs(dtRight) > 0.00001f ? (Traits<T>::At(keys[next].value, i) - v) / dtRight : 0.0f;
        const float slope = (1.0f + bias) * 0.5f * left + (1.0f - bias) * 0.5f * right;
        Traits<T>::At(key.inSlope, i) = slope;
        Traits<T>::At(key.outSlope, i) = slope;
    }
    curve.InvalidateCache();
}

template <class T>
void CloseCurveLoop(AnimationCurveTpl<T>& curve, float endTime)
{
    if (!curve.IsValid())
        return;
    const KeyframeTpl<T>& first = curve.m_Curve.front();
    KeyframeTpl<T> key(endTime, first.value);
    key.inSlope = first.outSlope;
    key.outSlope = first.outSlope;
    curve.AddKey(key);
    RecalculateSplineSlopeLoop(curve, 0, 0.0f);
    RecalculateSplineSlopeLoop(curve, curve.GetKeyCount() - 1, 0.0f);
}

template <class T>
void SetSegmentLinearTangent(AnimationCurveTpl<T>& curve, int segment)
{
    auto& keys = curve.m_Curve;
    if (segment < 0 || segment + 1 >= (int)keys.size())
        return;
    KeyframeTpl<T>& a = keys[segment];
    KeyframeTpl<T>& b = keys[segment + 1];
    const float dt = a.time - b.time;
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        // Keys sharing a time have no segment between them to slope.
        const float slope = dt != 0.0f ? (Traits<T>::At(a.value, i) - Traits<T>::At(b.value, i)) / dt : 0.0f;
        Traits<T>::At(a.outSlope, i) = slope;
        Traits<T>::At(b.inSlope, i) = slope;
    }
    curve.InvalidateCache();
}

void SetLinearTangents(AnimationCurve& curve)
{
    for (int i = 0; i + 1 < curve.GetKeyCount(); ++i)
        SetSegmentLinearTangent(curve, i);
}

void EnsureQuaternionContinuity(QuaternionCurve& curve)
{
    if (!curve.IsValid())
        return;
    auto& keys = curve.m_Curve;
    Quaternionf reference = keys.back().value;
    for (auto& key : keys)
    {
        if (Dot(key.value, reference) < 0.0f)
            key.value = -key.value;
        reference = key.value;
    }
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        RecalculateSplineSlope(curve, i, 0.0f);
}

void FixLastQuaternionKey(QuaternionCurve& curve)
{
    auto& keys = curve.m_Curve;
    const int n = (int)keys.size();
    if (n < 2)
        return;
    if (Dot(keys[n - 1].value, keys[n - 2].value) < 0.0f)
        keys[n - 1].value = -keys[n - 1].value;
    RecalculateSplineSlopeLoop(curve, n - 1, 0.0f);
}

template <class T>
bool ConvertWeightedToSampled(const AnimationCurveTpl<T>& curve, AnimationCurveTpl<T>& out, float sampleRate)
{
    const auto& keys = curve.m_Curve;
    const int n = (int)keys.size();
    if (n < 2)
        return false;
    bool seenWeighted = false;
    typename AnimationCurveTpl<T>::KeyframeArray result;
    auto appendAndLinearise = [&](const KeyframeTpl<T>& key) {
        result.push_back(key);
        const size_t m = result.size();
        if (m >= 2)
        {
            KeyframeTpl<T>& a = result[m - 2];
            KeyframeTpl<T>& b = result[m - 1];
            const float dt = a.time - b.time;
            for (int i = 0; i < Traits<T>::kComponents; ++i)
            {
                const float slope = dt != 0.0f ? (Traits<T>::At(a.value, i) - Traits<T>::At(b.value, i)) / dt : 0.0f;
                Traits<T>::At(a.outSlope, i) = slope;
                Traits<T>::At(b.inSlope, i) = slope;
            }
        }
    };
    for (int s = 0; s + 1 < n; ++s)
    {
        const KeyframeTpl<T>& p = keys[s];
        const KeyframeTpl<T>& q = keys[s + 1];
        if (!IsWeightedSegment(p, q))
        {
            if (seenWeighted)
                result.push_back(q);
            continue;
        }
        bool pAppendedHere = false;
        if (!seenWeighted)
        {
            seenWeighted = true;
            result.assign(keys.begin(), keys.begin() + s);
            KeyframeTpl<T> start = p;
            start.outSlope = CurveZero<T>();
            ResetWeights(start);
            result.push_back(start);
            pAppendedHere = true;
        }
        const T inSlope = pAppendedHere ? p.inSlope : CurveZero<T>();
        const float f = RoundToFrame(p.time * sampleRate);
        const float e = RoundToFrame(q.time * sampleRate);
        // Bad times or rates (non-finite, or more frames than a float counts
        // exactly) get no samples rather than an endless loop.
        const bool sampleable = std::isfinite(f) && std::isfinite(e) && e - f < 16777216.0f;
        for (float frame = f + 1.0f; sampleable && frame < e; frame += 1.0f)
        {
            const float t = frame / sampleRate;
            KeyframeTpl<T> sample(t, curve.Evaluate(t));
            sample.inSlope = inSlope;
            appendAndLinearise(sample);
        }
        KeyframeTpl<T> end = q;
        end.inSlope = inSlope;
        ResetWeights(end);
        appendAndLinearise(end);
    }
    if (!seenWeighted)
        return false;
    out.m_Curve = std::move(result);
    out.InvalidateCache();
    return true;
}

template <class T>
bool IsWeightedCurve(const AnimationCurveTpl<T>& curve)
{
    if (curve.GetKeyCount() < 2)
        return false;
    for (const auto& k : curve.m_Curve)
        if (k.weightedMode != kNotWeighted)
            return true;
    return false;
}

#define INSTANTIATE_CURVE_UTILITY(T)                                                                             \
    template int FindNearestKey<T>(const AnimationCurveTpl<T>&, float);                                          \
    template bool CropCurve<T>(const AnimationCurveTpl<T>&, AnimationCurveTpl<T>&, float, float);                \
    template int InsertKeyPreservingShape<T>(AnimationCurveTpl<T>&, float, KeyInsertHint*);                      \
    template KeyframeTpl<T> EvaluateSegmentKey<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);          \
    template void RecalculateSplineSlopeLoop<T>(AnimationCurveTpl<T>&, int, float);                              \
    template void CloseCurveLoop<T>(AnimationCurveTpl<T>&, float);                                               \
    template void SetSegmentLinearTangent<T>(AnimationCurveTpl<T>&, int);                                        \
    template bool ConvertWeightedToSampled<T>(const AnimationCurveTpl<T>&, AnimationCurveTpl<T>&, float);        \
    template bool IsWeightedCurve<T>(const AnimationCurveTpl<T>&);

INSTANTIATE_CURVE_UTILITY(float)
INSTANTIATE_CURVE_UTILITY(Vector3f)
INSTANTIATE_CURVE_UTILITY(Quaternionf)

template void MergeComponentCurve<Vector3f>(const AnimationCurve&, int, Vector3Curve&, const Vector3f&);
template void MergeComponentCurve<Quaternionf>(const AnimationCurve&, int, QuaternionCurve&, const Quaternionf&);
