// Reading and writing transform placement. Every operation completes the
// block's fence, then works on the localTRS entries of the transform and its
// ancestors; world values are never cached.
#include <cmath>
#include <cstring>

#include "Runtime/Math/QuaternionMath.h"
#include "Runtime/Math/RotationConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace TransformMath
{
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return {(1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
            (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
            (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z};
}

Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float sq = Dot(q, q);
    if (sq > 1e-30f)
        return q / std::sqrt(sq);
    return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

static float Reciprocal(float s)
{
    if (std::fabs(s) < 1e-9f)
        return 0.0f;
    // Estimate refined by two Newton steps.
    float r = 1.0f / s;
    r = r * (2.0f - s * r);
    r = r * (2.0f - s * r);
    return r;
}

Vector3f ReciprocalScale(const Vector3f& s)
{
    return {Reciprocal(s.x), Reciprocal(s.y), Reciprocal(s.z)};
}

Vector3f SignOf(const Vector3f& s)
{
    return {std::signbit(s.x) ? -1.0f : 1.0f, std::signbit(s.y) ? -1.0f : 1.0f, std::signbit(s.z) ? -1.0f : 1.0f};
}

// sin(2*pi*u) for u in [-0.25, 0.25].
static float SinTurnsReduced(float u)
{
    const float u2 = u * u;
    return u * (6.283185f + u2 * (-41.34166f + u2 * (81.60182f + u2 * (-76.56862f + u2 * 39.657032f))));
}

static float CosTurns(float t)
{
    const float u = 0.25f - std::fabs(t - std::nearbyint(t));
    return SinTurnsReduced(u);
}

float FastCos(float radians)
{
    return CosTurns(radians * 0.15915494f);
}

float FastSin(float radians)
{
    return CosTurns(radians * 0.15915494f - 0.25f);
}

Quaternionf EulerToQuaternion(const Vector3f& degrees, int order)
{
    static const float kD[6][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, -1, 1, 1}, {1, 1, 1, 1}, {1, -1, 1, 1}, {1, -1, 1, 1}};
    static const float kE[6][4] = {{-1, 1, -1, 1}, {1, 1, -1, -1}, {-1, 1, 1, 1}, {-1, 1, 1, -1}, {1, 1, -1, 1}, {1, 1, 1, -1}};
    if (order < 0 || order > 5)
        order = 4;
    const float k = 0.017453292f * 0.5f;
    const float hx = degrees.x * k, hy = degrees.y * k, hz = degrees.z * k;
    const float cx = FastCos(hx), sx = FastSin(hx);
    const float cy = FastCos(hy), sy = FastSin(hy);
    const float cz = FastCos(hz), sz = FastSin(hz);
    const float A[4] = {cz * sx, sx * sz, cx * sz, cx * cz};
    const float B[4] = {cx * sz, cx * cz, cz * sx, sx * sz};
    float q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = A[i] * kD[order][i] * cy + B[i] * kE[order][i] * sy;
    return Quaternionf(q[0], q[1], q[2], q[3]);
}
} // namespace TransformMath

using namespace TransformMath;

namespace
{
inline Vector3f Mul(const Vector3f& a, const Vector3f& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

inline Quaternionf ApplySigns(const Quaternionf& q, const Vector3f& sigma)
{
    return Quaternionf(q.x * sigma.y * sigma.z, q.y * sigma.x * sigma.z, q.z * sigma.x * sigma.y, q.w);
}

// Ancestor slots of a transform, parent first up to the root.
class AncestorChain
{
public:
    AncestorChain(const TransformHierarchy& h, int32_t index, bool includeSelf) : m_Heap(kMemTempAlloc)
    {
        int32_t i = includeSelf ? index : h.parentIndex[index];
        for (; i != -1; i = h.parentIndex[i])
        {
            if (m_Count < kLocal)
                m_Local[m_Count] = i;
            else
            {
                if (m_Heap.empty())
                    m_Heap.assign(m_Local, m_Local + kLocal);
                m_Heap.push_back(i);
            }
            ++m_Count;
        }
    }
    size_t Size() const { return m_Count; }
    int32_t operator[](size_t k) const { return m_Count <= kLocal ? m_Local[k] : m_Heap[k]; }

private:
    enum { kLocal = 64 };
    int32_t m_Local[kLocal];
    dynamic_array<int32_t> m_Heap;
    size_t m_Count = 0;
};

Vector3f WorldPosition(const TransformHierarchy& h, int32_t index)
{
    Vector3f p = h.localTRS[index].GetPosition();
    for (int32_t a = h.parentIndex[index]; a != -1; a = h.parentIndex[a])
    {
        const TransformTRS& trs = h.localTRS[a];
        p = trs.GetPosition() + Rotate(trs.GetRotation(), Mul(trs.GetScale(), p));
    }
    return p;
}

Quaternionf WorldRotation(const TransformHierarchy& h, int32_t index)
{
    Quaternionf q = h.localTRS[index].GetRotation();
    for (int32_t a = h.parentIndex[index]; a != -1; a = h.parentIndex[a])
    {
        const TransformTRS& trs = h.localTRS[a];
        q = trs.GetRotation() * ApplySigns(q, SignOf(trs.GetScale()));
    }
    return q;
}

// Point in world space to the space of slot `index` (its own level applied).
Vector3f InversePoint(const TransformHierarchy& h, int32_t index, Vector3f p)
{
    AncestorChain chain(h, index, true);
    for (size_t k = chain.Size(); k-- > 0;)
    {
        const TransformTRS& trs = h.localTRS[chain[k]];
        p = Mul(ReciprocalScale(trs.GetScale()), Rotate(Conjugate(trs.GetRotation()), p - trs.GetPosition()));
    }
    return p;
}

// World rotation to the local rotation of a child of slot `parent`.
Quaternionf WorldToLocalRotation(const TransformHierarchy& h, int32_t parent, Quaternionf q)
{
    AncestorChain chain(h, parent, true);
    for (size_t k = chain.Size(); k-- > 0;)
    {
        const TransformTRS& trs = h.localTRS[chain[k]];
        q = Conjugate(trs.GetRotation()) * q;
        q = ApplySigns(q, SignOf(trs.GetScale()));
    }
    return q;
}

Matrix3x3f RotationScale(const TransformTRS& trs)
{
    Matrix3x3f r;
    Quaternion::ToMatrix(trs.GetRotation(), r);
    const Vector3f s = trs.GetScale();
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.Get(row, c) *= s[c];
    return r;
}

// Product over the chain (root first) of rotation * diag(scale).
Matrix3x3f WorldRotationScale(const TransformHierarchy& h, int32_t index)
{
    Matrix3x3f m = RotationScale(h.localTRS[index]);
    for (int32_t a = h.parentIndex[index]; a != -1; a = h.parentIndex[a])
        m = RotationScale(h.localTRS[a]) * m;
    return m;
}

// Inverse of WorldRotationScale with the reciprocal-scale rule.
Matrix3x3f InverseWorldRotationScale(const TransformHierarchy& h, int32_t index)
{
    Matrix3x3f m;
    for (int32_t a = index; a != -1; a = h.parentIndex[a])
    {
        const TransformTRS& trs = h.localTRS[a];
        Matrix3x3f r;
        Quaternion::ToMatrix(trs.GetRotation(), r);
        r.Transpose();
        const Vector3f inv = ReciprocalScale(trs.GetScale());
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row)
                r.Get(row, c) *= inv[row];
        m = m * r;
    }
    return m;
}

Matrix4x4f LevelMatrix(const TransformTRS& trs)
{
    Matrix4x4f m;
    m.SetTRS(trs.GetPosition(), trs.GetRotation(), trs.GetScale());
    return m;
}

Matrix4x4f LevelInverse(const TransformTRS& trs)
{
    Matrix3x3f r;
    Quaternion::ToMatrix(trs.GetRotation(), r);
    r.Transpose();
    const Vector3f inv = ReciprocalScale(trs.GetScale());
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.Get(row, c) *= inv[row];
    Matrix4x4f m;
    m.FromMatrix3x3(r);
    const Vector3f t = -r.MultiplyVector3(trs.GetPosition());
    m.Get(0, 3) = t.x;
    m.Get(1, 3) = t.y;
    m.Get(2, 3) = t.z;
    return m;
}

void ListBlock(TransformHierarchy& h)
{
    if (TransformChangeDispatch* d = GetTransformChangeDispatch())
        d->AddHierarchy(&h);
}

} // namespace

void Transform::MarkChanged(TransformHierarchy& h, int32_t index, uint64_t self, uint64_t descendants)
{
    uint64_t any = 0;
    const uint64_t s = self & h.interestMask[index];
    h.changedMask[index] |= s;
    any |= s;
    const int32_t n = h.subtreeSize[index];
    int32_t i = h.nextInOrder[index];
    for (int32_t k = 1; k < n && i != -1; ++k, i = h.nextInOrder[i])
    {
        const uint64_t d = descendants & h.interestMask[i];
        h.changedMask[i] |= d;
        any |= d;
    }
    h.anyChanged |= any;
}

// ---------------------------------------------------------------------------
// Reading.

Vector3f Transform::GetLocalPosition() const
{
    TransformAccess a = CompleteFence(*this);
    return a.hierarchy ? a.hierarchy->localTRS[a.index].GetPosition() : m_LocalPosition;
}

Quaternionf Transform::GetLocalRotation() const
{
    TransformAccess a = CompleteFence(*this);
    return a.hierarchy ? a.hierarchy->localTRS[a.index].GetRotation() : m_LocalRotation;
}

Vector3f Transform::GetLocalScale() const
{
    TransformAccess a = CompleteFence(*this);
    return a.hierarchy ? a.hierarchy->localTRS[a.index].GetScale() : m_LocalScale;
}

Vector3f Transform::GetPosition() const
{
    TransformAccess a = CompleteFence(*this);
    return a.hierarchy ? WorldPosition(*a.hierarchy, int32_t(a.index)) : m_LocalPosition;
}

Quaternionf Transform::GetRotation() const
{
    TransformAccess a = CompleteFence(*this);
    return a.hierarchy ? WorldRotation(*a.hierarchy, int32_t(a.index)) : m_LocalRotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
    {
        position = m_LocalPosition;
        rotation = m_LocalRotation;
        return;
    }
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f p = h.localTRS[a.index].GetPosition();
    Quaternionf q = h.localTRS[a.index].GetRotation();
    for (int32_t i = h.parentIndex[a.index]; i != -1; i = h.parentIndex[i])
    {
        const TransformTRS& trs = h.localTRS[i];
        p = trs.GetPosition() + Rotate(trs.GetRotation(), Mul(trs.GetScale(), p));
        q = trs.GetRotation() * ApplySigns(q, SignOf(trs.GetScale()));
    }
    position = p;
    rotation = q;
}

Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
        return Matrix3x3f();
    Matrix3x3f invRotation;
    Quaternion::ToMatrix(WorldRotation(*a.hierarchy, int32_t(a.index)), invRotation);
    invRotation.Transpose();
    return invRotation * WorldRotationScale(*a.hierarchy, int32_t(a.index));
}

Vector3f Transform::GetLossyScale() const
{
    Matrix3x3f m = GetWorldScaleMatrix();
    return {m.Get(0, 0), m.Get(1, 1), m.Get(2, 2)};
}

TransformAccess Transform::GetLocalToWorldMatrix(Matrix4x4f& out) const
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
    {
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
        return a;
    }
    const TransformHierarchy& h = *a.hierarchy;
    out = LevelMatrix(h.localTRS[a.index]);
    for (int32_t i = h.parentIndex[a.index]; i != -1; i = h.parentIndex[i])
        out = LevelMatrix(h.localTRS[i]) * out;
    return a;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    GetLocalToWorldMatrix(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    TransformAccess a = CompleteFence(*this);
    Matrix4x4f m;
    if (a.hierarchy == nullptr)
        return m;
    const TransformHierarchy& h = *a.hierarchy;
    for (int32_t i = int32_t(a.index); i != -1; i = h.parentIndex[i])
        m = m * LevelInverse(h.localTRS[i]);
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    m.SetTR(p, q);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    m.SetTRInverse(p, q);
    return m;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
        return m_LocalPosition + Rotate(m_LocalRotation, Mul(m_LocalScale, point));
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f p = point;
    for (int32_t i = int32_t(a.index); i != -1; i = h.parentIndex[i])
    {
        const TransformTRS& trs = h.localTRS[i];
        p = trs.GetPosition() + Rotate(trs.GetRotation(), Mul(trs.GetScale(), p));
    }
    return p;
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
        return Rotate(m_LocalRotation, Mul(m_LocalScale, vector));
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f v = vector;
    for (int32_t i = int32_t(a.index); i != -1; i = h.parentIndex[i])
    {
        const TransformTRS& trs = h.localTRS[i];
        v = Rotate(trs.GetRotation(), Mul(trs.GetScale(), v));
    }
    return v;
}

static Vector3f FlipByScale(Vector3f d, const Vector3f& s)
{
    if (s.x < 0.0f)
        d.x = -d.x;
    if (s.y < 0.0f)
        d.y = -d.y;
    if (s.z < 0.0f)
        d.z = -d.z;
    return d;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
        return Rotate(m_LocalRotation, direction);
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f d = Rotate(h.localTRS[a.index].GetRotation(), direction);
    for (int32_t i = h.parentIndex[a.index]; i != -1; i = h.parentIndex[i])
    {
        const TransformTRS& trs = h.localTRS[i];
        d = Rotate(trs.GetRotation(), FlipByScale(d, trs.GetScale()));
    }
    return d;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
        return Mul(ReciprocalScale(m_LocalScale), Rotate(Conjugate(m_LocalRotation), point - m_LocalPosition));
    return InversePoint(*a.hierarchy, int32_t(a.index), point);
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
        return Mul(ReciprocalScale(m_LocalScale), Rotate(Conjugate(m_LocalRotation), vector));
    const TransformHierarchy& h = *a.hierarchy;
    AncestorChain chain(h, int32_t(a.index), true);
    Vector3f v = vector;
    for (size_t k = chain.Size(); k-- > 0;)
    {
        const TransformTRS& trs = h.localTRS[chain[k]];
        v = Mul(ReciprocalScale(trs.GetScale()), Rotate(Conjugate(trs.GetRotation()), v));
    }
    return v;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
        return Rotate(Conjugate(m_LocalRotation), direction);
    const TransformHierarchy& h = *a.hierarchy;
    AncestorChain chain(h, int32_t(a.index), true);
    Vector3f d = direction;
    for (size_t k = chain.Size(); k-- > 0;)
    {
        const TransformTRS& trs = h.localTRS[chain[k]];
        d = Rotate(Conjugate(trs.GetRotation()), d);
        if (k != 0)
            d = FlipByScale(d, trs.GetScale());
    }
    return d;
}

Vector3f Transform::GetLocalEulerAngles(int order) const
{
    return QuaternionToEuler(GetLocalRotation(), order) * 57.29578f;
}

// ---------------------------------------------------------------------------
// Writing.

namespace
{
enum SetterKind
{
    kSetPosition,
    kSetRotation,
    kSetScale,
};

void MarkForKind(TransformHierarchy& h, int32_t index, SetterKind kind, uint64_t exclude, uint64_t add)
{
    uint64_t self = 0, desc = 0;
    switch (kind)
    {
        case kSetPosition:
            self = h.selfChangeSystems | h.positionSystems;
            desc = h.positionSystems;
            break;
        case kSetRotation:
            self = h.selfChangeSystems | h.rotationSystems;
            desc = h.positionSystems | h.rotationSystems;
            break;
        case kSetScale:
            self = h.selfChangeSystems | h.scaleSystems;
            desc = h.positionSystems | h.rotationSystems | h.scaleSystems;
            break;
    }
    self = (self & ~exclude) | add;
    desc = (desc & ~exclude) | add;
    uint64_t any = 0;
    const uint64_t s = self & h.interestMask[index];
    h.changedMask[index] |= s;
    any |= s;
    const int32_t n = h.subtreeSize[index];
    int32_t i = h.nextInOrder[index];
    for (int32_t k = 1; k < n && i != -1; ++k, i = h.nextInOrder[i])
    {
        const uint64_t d = desc & h.interestMask[i];
        h.changedMask[i] |= d;
        any |= d;
    }
    h.anyChanged |= any;
}

bool StorePosition(TransformHierarchy& h, int32_t index, const Vector3f& p)
{
    TransformTRS& trs = h.localTRS[index];
    if (trs.t[0] == p.x && trs.t[1] == p.y && trs.t[2] == p.z)
        return false;
    trs.SetPosition(p);
    return true;
}

bool StoreRotation(TransformHierarchy& h, int32_t index, const Quaternionf& q)
{
    TransformTRS& trs = h.localTRS[index];
    if (trs.q[0] == q.x && trs.q[1] == q.y && trs.q[2] == q.z && trs.q[3] == q.w)
        return false;
    trs.SetRotation(q);
    return true;
}

bool StoreScale(TransformHierarchy& h, int32_t index, const Vector3f& s)
{
    TransformTRS& trs = h.localTRS[index];
    if (trs.s[0] == s.x && trs.s[1] == s.y && trs.s[2] == s.z)
        return false;
    trs.SetScale(s);
    h.scaleClass[index] = ComputeScaleClass(s);
    return true;
}

Vector3f WorldToLocalPosition(const TransformHierarchy& h, int32_t index, const Vector3f& world)
{
    const int32_t parent = h.parentIndex[index];
    return parent == -1 ? world : InversePoint(h, parent, world);
}

Quaternionf WorldToLocal(const TransformHierarchy& h, int32_t index, const Quaternionf& world)
{
    const int32_t parent = h.parentIndex[index];
    return parent == -1 ? world : WorldToLocalRotation(h, parent, world);
}
} // namespace

TransformAccess Transform::SetLocalPosition(const Vector3f& p)
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
    {
        m_LocalPosition = p;
        return a;
    }
    if (StorePosition(*a.hierarchy, int32_t(a.index), p))
    {
        MarkForKind(*a.hierarchy, int32_t(a.index), kSetPosition, 0, 0);
        ListBlock(*a.hierarchy);
    }
    return a;
}

TransformAccess Transform::SetPositionUnlisted(const Vector3f& p)
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
    {
        m_LocalPosition = p;
        return a;
    }
    if (StorePosition(*a.hierarchy, int32_t(a.index), WorldToLocalPosition(*a.hierarchy, int32_t(a.index), p)))
        MarkForKind(*a.hierarchy, int32_t(a.index), kSetPosition, 0, 0);
    return a;
}

TransformAccess Transform::SetPosition(const Vector3f& p)
{
    TransformAccess a = SetPositionUnlisted(p);
    if (a.hierarchy)
        ListBlock(*a.hierarchy);
    return a;
}

TransformAccess Transform::SetLocalRotation(const Quaternionf& q)
{
    TransformAccess a = CompleteFence(*this);
    const Quaternionf n = NormalizeSafe(q);
    if (a.hierarchy == nullptr)
    {
        m_LocalRotation = n;
        return a;
    }
    if (StoreRotation(*a.hierarchy, int32_t(a.index), n))
    {
        MarkForKind(*a.hierarchy, int32_t(a.index), kSetRotation, 0, 0);
        ListBlock(*a.hierarchy);
    }
    return a;
}

TransformAccess Transform::SetRotationUnlisted(const Quaternionf& q)
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
    {
        m_LocalRotation = NormalizeSafe(q);
        return a;
    }
    const Quaternionf local = NormalizeSafe(WorldToLocal(*a.hierarchy, int32_t(a.index), q));
    if (StoreRotation(*a.hierarchy, int32_t(a.index), local))
        MarkForKind(*a.hierarchy, int32_t(a.index), kSetRotation, 0, 0);
    return a;
}

TransformAccess Transform::SetRotation(const Quaternionf& q)
{
    TransformAccess a = SetRotationUnlisted(q);
    if (a.hierarchy)
        ListBlock(*a.hierarchy);
    return a;
}

TransformAccess Transform::SetLocalScale(const Vector3f& s)
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
    {
        m_LocalScale = s;
        return a;
    }
    if (StoreScale(*a.hierarchy, int32_t(a.index), s))
    {
        MarkForKind(*a.hierarchy, int32_t(a.index), kSetScale, 0, 0);
        ListBlock(*a.hierarchy);
    }
    return a;
}

TransformAccess Transform::SetLocalEulerAngles(const Vector3f& degrees, int order)
{
    return SetLocalRotation(TransformMath::EulerToQuaternion(degrees, order));
}

TransformAccess Transform::SetPositionAndRotation(const Vector3f& p, const Quaternionf& q)
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
    {
        m_LocalPosition = p;
        m_LocalRotation = NormalizeSafe(q);
        return a;
    }
    TransformHierarchy& h = *a.hierarchy;
    const int32_t i = int32_t(a.index);
    const Vector3f localP = WorldToLocalPosition(h, i, p);
    const Quaternionf localQ = NormalizeSafe(WorldToLocal(h, i, q));
    const bool posChanged = StorePosition(h, i, localP);
    const bool rotChanged = StoreRotation(h, i, localQ);
    if (!posChanged && !rotChanged)
        return a;
    uint64_t self = h.selfChangeSystems, desc = 0;
    if (posChanged)
    {
        self |= h.positionSystems;
        desc |= h.positionSystems;
    }
    if (rotChanged)
    {
        self |= h.rotationSystems;
        desc |= h.positionSystems | h.rotationSystems;
    }
    MarkChanged(h, i, self, desc);
    ListBlock(h);
    return a;
}

TransformAccess Transform::SetPositionForLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    const Vector3f world = GetPosition();
    return SetPosition(worldTarget - (TransformPoint(localPoint) - world));
}

TransformAccess Transform::SetLocalPositionExcluding(const Vector3f& p, uint64_t excluded)
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
    {
        m_LocalPosition = p;
        return a;
    }
    if (StorePosition(*a.hierarchy, int32_t(a.index), p))
        MarkForKind(*a.hierarchy, int32_t(a.index), kSetPosition, excluded, 0);
    return a;
}

TransformAccess Transform::SetLocalPositionAdding(const Vector3f& p, uint64_t added)
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
    {
        m_LocalPosition = p;
        return a;
    }
    if (StorePosition(*a.hierarchy, int32_t(a.index), p))
        MarkForKind(*a.hierarchy, int32_t(a.index), kSetPosition, 0, added);
    return a;
}

TransformAccess Transform::SetLocalRotationAdding(const Quaternionf& q, uint64_t added)
{
    TransformAccess a = CompleteFence(*this);
    const Quaternionf n = NormalizeSafe(q);
    if (a.hierarchy == nullptr)
    {
        m_LocalRotation = n;
        return a;
    }
    if (StoreRotation(*a.hierarchy, int32_t(a.index), n))
        MarkForKind(*a.hierarchy, int32_t(a.index), kSetRotation, 0, added);
    return a;
}

TransformAccess Transform::SetLocalScaleAdding(const Vector3f& s, uint64_t added)
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
    {
        m_LocalScale = s;
        return a;
    }
    if (StoreScale(*a.hierarchy, int32_t(a.index), s))
        MarkForKind(*a.hierarchy, int32_t(a.index), kSetScale, 0, added);
    return a;
}

TransformAccess Transform::RotateAroundLocal(const Vector3f& axis, float radians)
{
    TransformAccess a = CompleteFence(*this);
    if (SqrMagnitude(axis) <= 1e-5f)
        return a;
    const Vector3f n = Normalize(axis);
    const float half = radians * 0.5f;
    const float s = FastSin(half);
    const Quaternionf q(n.x * s, n.y * s, n.z * s, FastCos(half));
    return SetLocalRotation(q * GetLocalRotation());
}

bool Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
    TransformAccess a = CompleteFence(*this);
    const float sq = SqrMagnitude(worldAxis);
    const Vector3f r = sq <= 1e-30f ? Vector3f() : worldAxis * (radians / std::sqrt(sq));
    const float theta = Magnitude(r);
    Quaternionf q(0.0f, 0.0f, 0.0f, 1.0f);
    if (theta != 0.0f)
    {
        const float s = FastSin(theta * 0.5f) / theta;
        q = Quaternionf(r.x * s, r.y * s, r.z * s, FastCos(theta * 0.5f));
    }
    if (a.hierarchy == nullptr)
    {
        const Quaternionf n = NormalizeSafe(q * m_LocalRotation);
        const bool changed = n != m_LocalRotation;
        m_LocalRotation = n;
        return changed;
    }
    TransformHierarchy& h = *a.hierarchy;
    const int32_t i = int32_t(a.index);
    const Quaternionf world = q * WorldRotation(h, i);
    const Quaternionf local = NormalizeSafe(WorldToLocal(h, i, world));
    if (!StoreRotation(h, i, local))
        return false;
    MarkForKind(h, i, kSetRotation, 0, 0);
    ListBlock(h);
    return true;
}

TransformAccess Transform::LookAt(const Vector3f& target, const Vector3f& up)
{
    const Vector3f forward = target - GetPosition();
    Quaternionf q;
    if (!LookRotationToQuaternion(forward, up, &q))
    {
        const float length = Magnitude(forward);
        if (length <= 1e-5f)
            return CompleteFence(*this);
        q = FromToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
    }
    return SetRotation(q);
}

// ---------------------------------------------------------------------------

uint32_t SetWorldPose(TransformHierarchy& h, int32_t index, const Vector3f& worldPosition, const Quaternionf& worldRotation,
                      const Matrix3x3f& worldRotationScale)
{
    const int32_t parent = h.parentIndex[index];
    Vector3f localP = worldPosition;
    Quaternionf localQ = worldRotation;
    Matrix3x3f localRS = worldRotationScale;
    if (parent != -1)
    {
        localP = InversePoint(h, parent, worldPosition);
        localQ = WorldToLocalRotation(h, parent, worldRotation);
        localRS = InverseWorldRotationScale(h, parent) * worldRotationScale;
    }
    localQ = NormalizeSafe(localQ);
    Matrix3x3f invR;
    Quaternion::ToMatrix(localQ, invR);
    invR.Transpose();
    const Matrix3x3f scaleMatrix = invR * localRS;
    Vector3f s(scaleMatrix.Get(0, 0), scaleMatrix.Get(1, 1), scaleMatrix.Get(2, 2));
    for (int c = 0; c < 3; ++c)
        if (std::fabs(s[c]) < 1e-9f)
            s[c] = 0.0f;

    uint32_t changed = 0;
    if (StorePosition(h, index, localP))
        changed |= 1;
    if (StoreRotation(h, index, localQ))
        changed |= 2;
    if (StoreScale(h, index, s))
        changed |= 4;
    if (changed == 0)
        return 0;
    uint64_t self = h.selfChangeSystems, desc = 0;
    if (changed & 1)
    {
        self |= h.positionSystems;
        desc |= h.positionSystems;
    }
    if (changed & 2)
    {
        self |= h.rotationSystems;
        desc |= h.positionSystems | h.rotationSystems;
    }
    if (changed & 4)
    {
        self |= h.scaleSystems;
        desc |= h.positionSystems | h.rotationSystems | h.scaleSystems;
    }
    Transform::MarkChanged(h, index, self, desc);
    return changed;
}
