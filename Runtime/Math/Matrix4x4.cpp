#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/QuaternionMath.h"

const Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
const Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
const Vector3f Vector3f::infinityVec(INFINITY, INFINITY, INFINITY);
const Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
const Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
const Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);
const Matrix4x4f Matrix4x4f::identity;

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    for (int i = 0; i < 16; ++i)
        m_Data[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& f : m_Data)
        f = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndAxes(Vector3f::zero, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetAxesTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    SetIdentity();
    for (int col = 0; col < 3; ++col)
    {
        Get(0, col) = a[col];
        Get(1, col) = b[col];
        Get(2, col) = c[col];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndAxes(const Vector3f& p, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f* cols[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c)
    {
        m_Data[c * 4 + 0] = cols[c]->x;
        m_Data[c * 4 + 1] = cols[c]->y;
        m_Data[c * 4 + 2] = cols[c]->z;
        m_Data[c * 4 + 3] = 0.0f;
    }
    m_Data[12] = p.x;
    m_Data[13] = p.y;
    m_Data[14] = p.z;
    m_Data[15] = 1.0f;
    return *this;
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& m)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float x2 = x * 2.0f, y2 = y * 2.0f, z2 = z * 2.0f;
    m.m_Data[0] = 1.0f - (y * y2 + z * z2);
    m.m_Data[1] = x * y2 + w * z2;
    m.m_Data[2] = x * z2 - w * y2;
    m.m_Data[3] = 0.0f;
    m.m_Data[4] = x * y2 - w * z2;
    m.m_Data[5] = 1.0f - (x * x2 + z * z2);
    m.m_Data[6] = y * z2 + w * x2;
    m.m_Data[7] = 0.0f;
    m.m_Data[8] = x * z2 + w * y2;
    m.m_Data[9] = y * z2 - w * x2;
    m.m_Data[10] = 1.0f - (x * x2 + y * y2);
    m.m_Data[11] = 0.0f;
    m.m_Data[12] = 0.0f;
    m.m_Data[13] = 0.0f;
    m.m_Data[14] = 0.0f;
    m.m_Data[15] = 1.0f;
}

Matrix4x4f QuaternionToMatrix4x4(const Quaternionf& q)
{
    Matrix4x4f m;
    QuaternionToMatrix4x4(q, m);
    return m;
}

Quaternionf Matrix4x4ToQuaternion(const Matrix4x4f& m)
{
    return MatrixToQuaternion(Matrix3x3f(m));
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& t, const Quaternionf& q)
{
    QuaternionToMatrix4x4(q, *this);
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix4x4(q, *this);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= s[c];
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& t, const Quaternionf& q)
{
    QuaternionToMatrix4x4(Conjugate(q), *this);
    Translate(-t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    float half = fovYDegrees * 0.5f / 360.0f * 2.0f * 3.1415927f;
    float cotan = std::cos(half) / std::sin(half);
    SetPerspectiveCotan(cotan, zNear, zFar);
    Get(0, 0) = cotan / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotan, float zNear, float zFar)
{
    SetZero();
    float deltaZ = zNear - zFar;
    Get(0, 0) = cotan;
    Get(1, 1) = cotan;
    Get(2, 2) = (zNear + zFar) / deltaZ;
    Get(2, 3) = (zNear + zNear) * zFar / deltaZ;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    float dx = right - left, dy = top - bottom, dz = zFar - zNear;
    Get(0, 0) = 2.0f / dx;
    Get(1, 1) = 2.0f / dy;
    Get(2, 2) = -2.0f / dz;
    Get(3, 3) = 1.0f;
    Get(0, 3) = -(left + right) / dx;
    Get(1, 3) = -(top + bottom) / dy;
    Get(2, 3) = -(zFar + zNear) / dz;
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const float m[9])
{
    SetIdentity();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m[c * 3 + r];
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    return FromMatrix3x3(m.m_Data);
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            Get(r, c) *= s[c];
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v)
{
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += Get(r, 0) * v.x + Get(r, 1) * v.y + Get(r, 2) * v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

Matrix4x4f& Matrix4x4f::AdjustDepthRange(float zNear, float zFar)
{
    bool perspective = Get(3, 0) != 0.0f || Get(3, 1) != 0.0f || Get(3, 2) != 0.0f || Get(3, 3) != 1.0f;
    float range = zFar - zNear;
    if (perspective)
    {
        Get(2, 2) = -(zNear + zFar) / range;
        Get(2, 3) = -2.0f * zFar * zNear / range;
    }
    else
    {
        Get(2, 2) = -2.0f / range;
        Get(2, 3) = -(zNear + zFar) / range;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    MultiplyMatrices4x4(*this, b);
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    // Leibniz expansion over all 24 permutations, each product in double precision.
    static const int kPerms[24][4] = {
        {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {0, 3, 2, 1},
        {1, 0, 2, 3}, {1, 0, 3, 2}, {1, 2, 0, 3}, {1, 2, 3, 0}, {1, 3, 0, 2}, {1, 3, 2, 0},
        {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 1, 0, 3}, {2, 1, 3, 0}, {2, 3, 0, 1}, {2, 3, 1, 0},
        {3, 0, 1, 2}, {3, 0, 2, 1}, {3, 1, 0, 2}, {3, 1, 2, 0}, {3, 2, 0, 1}, {3, 2, 1, 0}};
    double det = 0.0;
    for (const auto& p : kPerms)
    {
        int inversions = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (p[i] > p[j])
                    ++inversions;
        double term = (double)Get(0, p[0]) * (double)Get(1, p[1]) * (double)Get(2, p[2]) * (double)Get(3, p[3]);
        det += (inversions & 1) ? -term : term;
    }
    return (float)det;
}

int Matrix4x4f::GetAxisScaleKind(float epsilon) const
{
    float a = SqrMagnitude(GetAxisX());
    float b = SqrMagnitude(GetAxisY());
    float c = SqrMagnitude(GetAxisZ());
    float lo = std::min(a, std::min(b, c));
    float hi = std::max(a, std::max(b, c));
    if (lo >= 1.0f - epsilon && hi <= 1.0f + epsilon)
        return kUnitScale;
    if (lo != 0.0f && std::sqrt(hi) / std::sqrt(lo) < 1.0f + epsilon)
        return kUniformScale;
    return kNonUniformScale;
}

Vector3f Matrix4x4f::GetLossyScale() const
{
    Vector3f s(Magnitude(GetAxisX()), Magnitude(GetAxisY()), Magnitude(GetAxisZ()));
    if (Matrix3x3f(*this).GetDeterminant() < 0.0f)
        s.x = -s.x;
    return s;
}

Vector3f Matrix4x4f::MultiplyPoint3(const Vector3f& p) const
{
    return {Get(0, 0) * p.x + Get(0, 1) * p.y + Get(0, 2) * p.z + Get(0, 3),
            Get(1, 0) * p.x + Get(1, 1) * p.y + Get(1, 2) * p.z + Get(1, 3),
            Get(2, 0) * p.x + Get(2, 1) * p.y + Get(2, 2) * p.z + Get(2, 3)};
}

Vector3f Matrix4x4f::MultiplyVector3(const Vector3f& v) const
{
    return {Get(0, 0) * v.x + Get(0, 1) * v.y + Get(0, 2) * v.z,
            Get(1, 0) * v.x + Get(1, 1) * v.y + Get(1, 2) * v.z,
            Get(2, 0) * v.x + Get(2, 1) * v.y + Get(2, 2) * v.z};
}

bool Matrix4x4f::InvertFull(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Augmented [M | I], row by row.
    float wtmp[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            wtmp[r][c] = in.Get(r, c);
            wtmp[r][c + 4] = (r == c) ? 1.0f : 0.0f;
        }
    float* rows[4] = {wtmp[0], wtmp[1], wtmp[2], wtmp[3]};

    for (int col = 0; col < 4; ++col)
    {
        // Partial pivot among the rows not yet used.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(rows[r][col]) > std::fabs(rows[pivot][col]))
                pivot = r;
        std::swap(rows[col], rows[pivot]);
        float p = rows[col][col];
        if (p == 0.0f)
        {
            out.SetZero();
            return false;
        }
        float inv = 1.0f / p;
        for (int c = 0; c < 8; ++c)
            rows[col][c] *= inv;
        for (int r = 0; r < 4; ++r)
        {
            if (r == col)
                continue;
            float f = rows[r][col];
            if (f == 0.0f)
                continue;
            for (int c = 0; c < 8; ++c)
                rows[r][c] -= f * rows[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.Get(r, c) = rows[r][c + 4];
    return true;
}

bool Matrix4x4f::Invert3DAffine(const Matrix4x4f& in, Matrix4x4f& out)
{
    Vector3f c0 = in.GetAxisX(), c1 = in.GetAxisY(), c2 = in.GetAxisZ();
    Vector3f r0 = Cross(c1, c2), r1 = Cross(c2, c0), r2 = Cross(c0, c1);
    float det = Dot(c0, r0);
    if ((double)(det * det) < 1e-25)
    {
        out.SetZero();
        return false;
    }
    float invDet = 1.0f / det;
    r0 *= invDet;
    r1 *= invDet;
    r2 *= invDet;
    out.SetAxesTransposed(r0, r1, r2);
    Vector3f t = in.GetPosition();
    out.Get(0, 3) = -Dot(r0, t);
    out.Get(1, 3) = -Dot(r1, t);
    out.Get(2, 3) = -Dot(r2, t);
    return true;
}

void CopyMatrix16(float out[16], const float in[16])
{
    std::memmove(out, in, 16 * sizeof(float));
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    float tmp[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            tmp[c * 4 + r] = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c) +
                             a.Get(r, 3) * b.Get(3, c);
    CopyMatrix16(out.m_Data, tmp);
}

void MultiplyMatrices4x4(Matrix4x4f& self, const Matrix4x4f& b)
{
    MultiplyMatrices4x4(self, b, self);
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    float tmp[16];
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            float v = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
            if (c == 3)
                v += a.Get(r, 3);
            tmp[c * 4 + r] = v;
        }
        tmp[c * 4 + 3] = (c == 3) ? 1.0f : 0.0f;
    }
    CopyMatrix16(out.m_Data, tmp);
}

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= epsilon))
            return false;
    return true;
}

void TransformVectors3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count)
{
    const unsigned char* src = static_cast<const unsigned char*>(in);
    unsigned char* dst = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        Vector3f r = m.MultiplyVector3(v);
        std::memcpy(dst, &r, sizeof(r));
    }
}

bool AnyBoxOverlap4(const float centres[3][4], const float extents[3][4], const float* boxes, size_t count)
{
    for (size_t b = 0; b < count; ++b)
    {
        const float* box = boxes + b * 6;
        for (int lane = 0; lane < 4; ++lane)
        {
            bool overlap = true;
            for (int axis = 0; axis < 3 && overlap; ++axis)
                overlap = std::fabs(centres[axis][lane] - box[axis]) <= extents[axis][lane] + box[3 + axis];
            if (overlap)
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Matrix3x3f

const Matrix3x3f Matrix3x3f::identity;

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    for (int i = 0; i < 9; ++i)
        m_Data[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& f : m_Data)
        f = 0.0f;
    return *this;
}

float Matrix3x3f::GetDeterminant() const
{
    return Get(0, 0) * (Get(1, 1) * Get(2, 2) - Get(1, 2) * Get(2, 1)) -
           Get(0, 1) * (Get(1, 0) * Get(2, 2) - Get(1, 2) * Get(2, 0)) +
           Get(0, 2) * (Get(1, 0) * Get(2, 1) - Get(1, 1) * Get(2, 0));
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m, inv;
    m.FromMatrix3x3(*this);
    bool ok = Matrix4x4f::InvertFull(m, inv);
    *this = Matrix3x3f(inv);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    bool ok = Invert();
    Transpose();
    return ok;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

Matrix3x3f& Matrix3x3f::MultiplyRight(const Matrix3x3f& b)
{
    *this = *this * b;
    return *this;
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
    return out;
}

bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float eps)
{
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= eps))
            return false;
    return true;
}
