#include "Runtime/Math/RotationConversions.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/QuaternionMath.h"

Vector3f QuaternionToEuler(const Quaternionf& q, int order)
{
    return QuaternionToEulerScalar(q, order);
}

float Atan2Angle(float y, float x)
{
    return std::atan2(y, x);
}

float SignedAsinAngle(float sign, float s)
{
    return sign * std::asin(std::clamp(s, -1.0f, 1.0f));
}

Matrix3x3f FromToRotationMatrix(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    const float e = Dot(from, to);
    if ((double)e > 0.999999)
        return m;  // identity
    if ((double)e < -0.999999)
    {
        // Half turn about an axis perpendicular to from.
        Vector3f u = (from.y * from.y + from.z * from.z < 0.000001f) ? Cross(from, Vector3f(0.0f, 1.0f, 0.0f))
                                                                    : Cross(from, Vector3f(1.0f, 0.0f, 0.0f));
        u = Normalize(u);
        const Vector3f w = Cross(u, from);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.Get(r, c) = w[r] * w[c] - from[r] * from[c] - u[r] * u[c];
        return m;
    }
    const Vector3f v = Cross(from, to);
    const float h = (1.0f - e) / Dot(v, v);
    const float hvx = h * v.x, hvz = h * v.z, hvxy = hvx * v.y, hvxz = hvx * v.z, hvyz = hvz * v.y;
    m.Get(0, 0) = e + hvx * v.x;
    m.Get(0, 1) = hvxy - v.z;
    m.Get(0, 2) = hvxz + v.y;
    m.Get(1, 0) = hvxy + v.z;
    m.Get(1, 1) = e + h * v.y * v.y;
    m.Get(1, 2) = hvyz - v.x;
    m.Get(2, 0) = hvxz - v.y;
    m.Get(2, 1) = hvyz + v.x;
    m.Get(2, 2) = e + hvz * v.z;
    return m;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    const float lf = Magnitude(from), lt = Magnitude(to);
    if (lf < 0.00001f || lt < 0.00001f)
        return Quaternionf::identity();
    return MatrixToQuaternion(FromToRotationMatrix(from / lf, to / lt));
}

Vector3f OrthoNormalVector(const Vector3f& n)
{
    if (std::fabs(n.z) > 0.70710677f)
    {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return {0.0f, -n.z * k, n.y * k};
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return {-n.y * k, n.x * k, 0.0f};
}

void OrthoNormalize(Vector3f* normal, Vector3f* tangent)
{
    float ln = Magnitude(*normal);
    *normal = ln > 0.00001f ? *normal / ln : Vector3f(1.0f, 0.0f, 0.0f);
    *tangent -= *normal * Dot(*normal, *tangent);
    float lt = Magnitude(*tangent);
    *tangent = lt < 0.00001f ? OrthoNormalVector(*normal) : *tangent / lt;
}

void OrthoNormalize(Vector3f* normal, Vector3f* tangent, Vector3f* binormal)
{
    float ln = Magnitude(*normal);
    *normal = ln > 0.00001f ? *normal / ln : Vector3f(1.0f, 0.0f, 0.0f);
    *tangent -= *normal * Dot(*normal, *tangent);
    float lt = Magnitude(*tangent);
    *tangent = lt > 0.00001f ? *tangent / lt : OrthoNormalVector(*normal);
    *binormal -= *tangent * Dot(*tangent, *binormal) + *normal * Dot(*normal, *binormal);
    float lb = Magnitude(*binormal);
    *binormal = lb > 0.00001f ? *binormal / lb : Cross(*normal, *tangent);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance)
{
    const Vector3f delta = target - current;
    const float sq = SqrMagnitude(delta);
    if (sq <= maxDistance * maxDistance)
        return target;
    const float d = std::sqrt(sq);
    if (d <= 0.00001f)
        return current;
    return current + delta / d * maxDistance;
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitude)
{
    const float lc = Magnitude(current), lt = Magnitude(target);
    if (lc <= 0.00001f || lt <= 0.00001f)
        return MoveTowards(current, target, maxMagnitude);
    const Vector3f c = current / lc;
    const Vector3f tn = target / lt;
    const float d = Dot(c, tn);
    if (d > 0.99999f)
        return MoveTowards(current, target, maxMagnitude);
    Vector3f axis;
    float angle;
    if (d < -0.99999f)
    {
        axis = OrthoNormalVector(c);
        angle = maxRadians;
    }
    else
    {
        axis = Normalize(Cross(c, tn));
        angle = std::min(maxRadians, std::acos(d));
    }
    const Vector3f direction = AxisAngleToMatrix(axis, angle).MultiplyVector3(c);
    const float length = lt > lc ? lc + std::min(maxMagnitude, lt - lc) : lc - std::min(maxMagnitude, lc - lt);
    return direction * length;
}

Vector3f SlerpVector(const Vector3f& a, const Vector3f& b, float t)
{
    const float la = Magnitude(a), lb = Magnitude(b);
    if (la < 0.00001f || lb < 0.00001f)
        return a * (1.0f - t) + b * t;
    const float x = Dot(a, b) / (la * lb);
    if (x > 0.99999f)
        return a * (1.0f - t) + b * t;
    Vector3f axis;
    float angle;
    if (x < -0.99999f)
    {
        axis = OrthoNormalVector(a / la);
        angle = t * 3.1415927f;
    }
    else
    {
        axis = Normalize(Cross(a, b));
        angle = t * std::acos(x);
    }
    return AxisAngleToMatrix(axis, angle).MultiplyVector3(a / la) * ((1.0f - t) * la + t * lb);
}

Vector3f NormalizeRobust(const Vector3f& v, float& invOriginalLength, float eps)
{
    float comp[3];
    for (int i = 0; i < 3; ++i)
        comp[i] = std::fabs(v[i]) > eps ? v[i] : 0.0f;
    int largest = 0;
    if (std::fabs(comp[1]) > std::fabs(comp[0]))
        largest = 1;
    if (std::fabs(comp[2]) > std::fabs(comp[largest]))
        largest = 2;
    const float m = std::fabs(comp[largest]);
    if (m == 0.0f)
    {
        invOriginalLength = 0.0f;
        return {0.0f, 1.0f, 0.0f};
    }
    const int ia = (largest + 1) % 3, ib = (largest + 2) % 3;
    const float a = comp[ia] / m, b = comp[ib] / m;
    const float k = 1.0f / std::sqrt(1.0f + a * a + b * b);
    Vector3f result;
    result[ia] = a * k;
    result[ib] = b * k;
    result[largest] = (comp[largest] < 0.0f ? -1.0f : 1.0f) * k;
    invOriginalLength = k / m;
    return result;
}

Matrix3x3f AxisAngleToMatrix(const Vector3f& axis, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Matrix3x3f m;
    m.SetColumn(0, {c + t * x * x, t * x * y + s * z, t * x * z - s * y});
    m.SetColumn(1, {t * x * y - s * z, c + t * y * y, t * y * z + s * x});
    m.SetColumn(2, {t * x * z + s * y, t * y * z - s * x, c + t * z * z});
    return m;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m)
{
    const float lv = Magnitude(view);
    if (lv < 0.00001f)
    {
        m->SetIdentity();
        return false;
    }
    const Vector3f z = view / lv;
    Vector3f x = Cross(up, z);
    const float lx = Magnitude(x);
    if (lx < 0.00001f)
    {
        m->SetIdentity();
        return false;
    }
    x = x / lx;
    const Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 0.000001f)
        return false;
    m->SetColumn(0, x);
    m->SetColumn(1, y);
    m->SetColumn(2, z);
    return true;
}

// ---------------------------------------------------------------------------
// Pseudo-inverse through the 3x3 SVD of McAdams et al. (2011): Jacobi
// eigenanalysis of A^T A with approximate Givens rotations kept as a
// quaternion, column sorting, and a Givens QR of A V.

namespace
{
const float kGamma = 5.8284273f;  // 3 + 2 * sqrt(2)
const float kCosPi8 = 0.9238795f;
const float kSinPi8 = 0.38268343f;

// One conjugation of the symmetric S in the (p, q) plane; k is the third axis,
// (p, q, k) cyclic, so the rotation is about axis k.
void JacobiConjugation(int p, int q, int k, float s[3][3], Quaternionf& v)
{
    float ch = 2.0f * (s[p][p] - s[q][q]);
    float sh = s[p][q];
    if (kGamma * sh * sh < ch * ch)
    {
        float w = 1.0f / std::sqrt(ch * ch + sh * sh);
        ch *= w;
        sh *= w;
    }
    else
    {
        ch = kCosPi8;
        sh = kSinPi8;
    }
    const float c = ch * ch - sh * sh;
    const float sn = 2.0f * sh * ch;
    // Q is the identity except the (p, q) block [[c, -sn], [sn, c]]; S = Q^T S Q.
    float qm[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    qm[p][p] = c;
    qm[p][q] = -sn;
    qm[q][p] = sn;
    qm[q][q] = c;
    float tmp[3][3];
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            tmp[r][col] = s[r][0] * qm[0][col] + s[r][1] * qm[1][col] + s[r][2] * qm[2][col];
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            s[r][col] = qm[0][r] * tmp[0][col] + qm[1][r] * tmp[1][col] + qm[2][r] * tmp[2][col];
    Quaternionf g(0.0f, 0.0f, 0.0f, ch);
    g[k] = sh;
    v = v * g;
}
}  // namespace

Matrix3x3f PseudoInverse3x3(const Matrix3x3f& a)
{
    // S = A^T A, indexed [row][column].
    float s[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s[r][c] = a.Get(0, r) * a.Get(0, c) + a.Get(1, r) * a.Get(1, c) + a.Get(2, r) * a.Get(2, c);

    Quaternionf vq(0.0f, 0.0f, 0.0f, 1.0f);
    for (int sweep = 0; sweep < 5; ++sweep)
    {
        JacobiConjugation(0, 1, 2, s, vq);
        JacobiConjugation(1, 2, 0, s, vq);
        JacobiConjugation(2, 0, 1, s, vq);
    }
    vq = Normalize(vq);
    Matrix3x3f v;
    Quaternion::ToMatrix(vq, v);

    Matrix3x3f b = a * v;

    // Sort the columns by decreasing squared length; a swap negates one column
    // so that V stays a rotation.
    float rho[3] = {SqrMagnitude(b.GetColumn(0)), SqrMagnitude(b.GetColumn(1)), SqrMagnitude(b.GetColumn(2))};
    auto condNegSwap = [&](int i, int j) {
        if (rho[i] < rho[j])
        {
            Vector3f bi = b.GetColumn(i), vi = v.GetColumn(i);
            b.SetColumn(i, b.GetColumn(j));
            v.SetColumn(i, v.GetColumn(j));
            b.SetColumn(j, -bi);
            v.SetColumn(j, -vi);
            std::swap(rho[i], rho[j]);
        }
    };
    condNegSwap(0, 1);
    condNegSwap(0, 2);
    condNegSwap(1, 2);

    // QR of B by three Givens rotations: B = U R.
    Matrix3x3f u;  // identity
    const float kEps = 1e-15f;
    auto givens = [&](int i, int j, int col) {
        float a1 = b.Get(i, col), a2 = b.Get(j, col);
        float rhoLen = std::sqrt(a1 * a1 + a2 * a2);
        if (rhoLen <= kEps)
            return;
        float c = a1 / rhoLen, sn = a2 / rhoLen;
        for (int k = 0; k < 3; ++k)
        {
            float bi = b.Get(i, k), bj = b.Get(j, k);
            b.Get(i, k) = c * bi + sn * bj;
            b.Get(j, k) = -sn * bi + c * bj;
            float ui = u.Get(k, i), uj = u.Get(k, j);
            u.Get(k, i) = c * ui + sn * uj;
            u.Get(k, j) = -sn * ui + c * uj;
        }
    };
    givens(0, 1, 0);
    givens(0, 2, 0);
    givens(1, 2, 1);

    float sigmaInv[3];
    for (int i = 0; i < 3; ++i)
    {
        float sigma = b.Get(i, i);
        sigmaInv[i] = std::fabs(sigma) >= 0.000001f ? 1.0f / sigma : 0.0f;
    }
    // A+ = V diag(sigma+) U^T
    Matrix3x3f result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += v.Get(r, k) * sigmaInv[k] * u.Get(c, k);
            result.Get(r, c) = sum;
        }
    return result;
}
