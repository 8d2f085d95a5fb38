#include "Runtime/Math/QuaternionMath.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/RotationConversions.h"

namespace Quaternion
{
void ToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float x2 = x * 2.0f, y2 = y * 2.0f, z2 = z * 2.0f;
    m.m_Data[0] = 1.0f - (y * y2 + z * z2);
    m.m_Data[1] = x * y2 + w * z2;
    m.m_Data[2] = x * z2 - w * y2;
    m.m_Data[3] = x * y2 - w * z2;
    m.m_Data[4] = 1.0f - (x * x2 + z * z2);
    m.m_Data[5] = y * z2 + w * x2;
    m.m_Data[6] = x * z2 + w * y2;
    m.m_Data[7] = y * z2 - w * x2;
    m.m_Data[8] = 1.0f - (x * x2 + y * y2);
}
}  // namespace Quaternion

Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        float r = 0.5f / s;
        q.x = r * (m.Get(2, 1) - m.Get(1, 2));
        q.y = r * (m.Get(0, 2) - m.Get(2, 0));
        q.z = r * (m.Get(1, 0) - m.Get(0, 1));
    }
    else
    {
        int i = 0;
        if (m.Get(0, 0) < m.Get(1, 1))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = (i + 1) % 3;
        int k = (j + 1) % 3;
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = s * 0.5f;
        float r = 0.5f / s;
        q.w = r * (m.Get(k, j) - m.Get(j, k));
        q[j] = r * (m.Get(j, i) + m.Get(i, j));
        q[k] = r * (m.Get(k, i) + m.Get(i, k));
    }
    return Normalize(q);
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, &m))
        return false;
    *q = MatrixToQuaternion(m);
    return true;
}

Quaternionf EulerToQuaternion(const Vector3f& angles, int order)
{
    const float hx = angles.x * 0.5f, hy = angles.y * 0.5f, hz = angles.z * 0.5f;
    const Quaternionf qx(std::sin(hx), 0.0f, 0.0f, std::cos(hx));
    const Quaternionf qy(0.0f, std::sin(hy), 0.0f, std::cos(hy));
    const Quaternionf qz(0.0f, 0.0f, std::sin(hz), std::cos(hz));
    switch (order)
    {
        case XYZ: return QuaternionMultiply3(qz, qy, qx);
        case XZY: return QuaternionMultiply3(qy, qz, qx);
        case YZX: return QuaternionMultiply3(qx, qz, qy);
        case YXZ: return QuaternionMultiply3(qz, qx, qy);
        case ZXY: return QuaternionMultiply3(qy, qx, qz);
        case ZYX: return QuaternionMultiply3(qx, qy, qz);
        default: return Quaternionf::identity();
    }
}

namespace
{
// How one Euler angle is formed from the homogeneous matrix entries of q.
enum AngleOp
{
    kOpAtan2,
    kOpAsin
};

struct EulerTableRow
{
    // Indices into the 3x3 entries (row * 3 + column) and signs.
    int middleAxis, firstAxis, lastAxis;
    float middleSign;  // middle = middleSign * asin(s), s = entry[testEntry]
    int testEntry;
    // first = atan2(firstSignY * entry[firstY], entry[firstX])
    float firstSignY; int firstY; float firstSignX; int firstX;
    // last = atan2(lastSignY * entry[lastY], entry[lastX])
    float lastSignY; int lastY; float lastSignX; int lastX;
};

enum { M00 = 0, M01 = 1, M02 = 2, M10 = 3, M11 = 4, M12 = 5, M20 = 6, M21 = 7, M22 = 8 };

// Axes: 0 x, 1 y, 2 z. "first" is the axis applied first, "last" the one applied last.
const EulerTableRow kEulerTable[6] = {
    // XYZ: x = atan2(m21, m22), y = -asin(m20), z = atan2(m10, m00)
    {1, 0, 2, -1.0f, M20, 1.0f, M21, 1.0f, M22, 1.0f, M10, 1.0f, M00},
    // XZY: x = atan2(-m12, m11), z = asin(m10), y = atan2(-m20, m00)
    {2, 0, 1, 1.0f, M10, -1.0f, M12, 1.0f, M11, -1.0f, M20, 1.0f, M00},
    // YZX: y = atan2(m02, m00), z = -asin(m01), x = atan2(m21, m11)
    {2, 1, 0, -1.0f, M01, 1.0f, M02, 1.0f, M00, 1.0f, M21, 1.0f, M11},
    // YXZ: y = atan2(-m20, m22), x = asin(m21), z = atan2(-m01, m11)
    {0, 1, 2, 1.0f, M21, -1.0f, M20, 1.0f, M22, -1.0f, M01, 1.0f, M11},
    // ZXY: z = atan2(m10, m11), x = -asin(m12), y = atan2(m02, m22)
    {0, 2, 1, -1.0f, M12, 1.0f, M10, 1.0f, M11, 1.0f, M02, 1.0f, M22},
    // ZYX: z = atan2(-m01, m00), y = asin(m02), x = atan2(-m12, m22)
    {1, 2, 0, 1.0f, M02, -1.0f, M01, 1.0f, M00, -1.0f, M12, 1.0f, M22},
};
}  // namespace

Vector3f QuaternionToEulerScalar(const Quaternionf& q, int order)
{
    if (order < 0 || order > 5)
        return Vector3f(0.0f, 0.0f, 0.0f);

    const float x = q.x, y = q.y, z = q.z, w = q.w;
    float m[9];
    m[M00] = w * w + x * x - y * y - z * z;
    m[M11] = w * w - x * x + y * y - z * z;
    m[M22] = w * w - x * x - y * y + z * z;
    m[M01] = 2.0f * (x * y - z * w);
    m[M10] = 2.0f * (x * y + z * w);
    m[M02] = 2.0f * (x * z + y * w);
    m[M20] = 2.0f * (x * z - y * w);
    m[M12] = 2.0f * (y * z - x * w);
    m[M21] = 2.0f * (y * z + x * w);

    const EulerTableRow& row = kEulerTable[order];
    const float s = m[row.testEntry];
    Vector3f result;
    result[row.middleAxis] = SignedAsinAngle(row.middleSign, s);
    if (s * s < 0.99999595f)
    {
        result[row.firstAxis] = Atan2Angle(row.firstSignY * m[row.firstY], row.firstSignX * m[row.firstX]);
        result[row.lastAxis] = Atan2Angle(row.lastSignY * m[row.lastY], row.lastSignX * m[row.lastX]);
    }
    else
    {
        // The middle rotation is (nearly) a quarter turn: the first and last
        // axes coincide, so the first-applied angle takes the whole rotation.
        const float a = q[row.firstAxis];
        const float b = q[(row.firstAxis + 1) % 3];
        const float c = q[(row.firstAxis + 2) % 3];
        const float bc = b * b + c * c;
        result[row.firstAxis] = Atan2Angle(8.0f * a * w * bc, 4.0f * bc * (w * w - a * a));
        result[row.lastAxis] = 0.0f;
    }
    return result;
}

Quaternionf QuaternionMultiply3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c)
{
    return (a * b) * c;
}

Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& bIn, float t)
{
    Quaternionf b = bIn;
    float d = Dot(a, b);
    if (d < 0.0f)
    {
        b = -b;
        d = -d;
    }
    if (d < 0.95f)
    {
        float theta = std::acos(d);
        float sinTheta = std::sin(theta);
        return (a * std::sin((1.0f - t) * theta) + b * std::sin(t * theta)) / sinTheta;
    }
    return Normalize(a + (b - a) * t);
}

float QuaternionAngle(const Quaternionf& a, const Quaternionf& b)
{
    return 2.0f * std::acos(std::min(std::fabs(Dot(a, b)), 1.0f));
}
