#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

inline float M(const Matrix4x4f& m, int row, int col) { return m.m_Data[row + col * 4]; }

inline Vector3f Affine(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector3f(M(m, 0, 0) * p.x + M(m, 0, 1) * p.y + M(m, 0, 2) * p.z + M(m, 0, 3),
        M(m, 1, 0) * p.x + M(m, 1, 1) * p.y + M(m, 1, 2) * p.z + M(m, 1, 3),
        M(m, 2, 0) * p.x + M(m, 2, 1) * p.y + M(m, 2, 2) * p.z + M(m, 2, 3));
}

inline Vector3f AbsRotate(const Matrix4x4f& m, const Vector3f& e)
{
    return Vector3f(std::fabs(M(m, 0, 0)) * e.x + std::fabs(M(m, 0, 1)) * e.y + std::fabs(M(m, 0, 2)) * e.z,
        std::fabs(M(m, 1, 0)) * e.x + std::fabs(M(m, 1, 1)) * e.y + std::fabs(M(m, 1, 2)) * e.z,
        std::fabs(M(m, 2, 0)) * e.x + std::fabs(M(m, 2, 1)) * e.y + std::fabs(M(m, 2, 2)) * e.z);
}

inline Vector3f Rotate(const Matrix4x4f& m, const Vector3f& v)
{
    return Vector3f(M(m, 0, 0) * v.x + M(m, 0, 1) * v.y + M(m, 0, 2) * v.z,
        M(m, 1, 0) * v.x + M(m, 1, 1) * v.y + M(m, 1, 2) * v.z,
        M(m, 2, 0) * v.x + M(m, 2, 1) * v.y + M(m, 2, 2) * v.z);
}

inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
inline Vector3f Min(const Vector3f& a, const Vector3f& b) { return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)); }
inline Vector3f Max(const Vector3f& a, const Vector3f& b) { return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)); }

inline float PlaneAABBDistance(const Plane& p, const AABB& box)
{
    return Dot(p.normal, box.center) + p.distance + Dot(Abs(p.normal), box.extent);
}
} // namespace

// ---- Boxes and points ----

AABB TransformAABB(const AABB& box, const Matrix4x4f& m)
{
    return AABB(Affine(m, box.center), AbsRotate(m, box.extent));
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out) { out = TransformAABB(box, m); }

AABB TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix4x4f r = QuaternionToMatrix4x4(rotation);
    return AABB(Rotate(r, box.center) + position, AbsRotate(r, box.extent));
}

AABB InverseTransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix4x4f r = QuaternionToMatrix4x4(Conjugate(rotation));
    return AABB(Rotate(r, box.center - position), AbsRotate(r, box.extent));
}

AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& m)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB mm;
    for (const Vector3f& c : corners)
        mm.Encapsulate(Affine(m, c));
    return mm.ToAABB();
}

MinMaxAABB TransformAABBCorners(const MinMaxAABB& box, const Matrix4x4f& m)
{
    Vector3f corners[8];
    GetMinMaxAABBCorners(box, corners);
    MinMaxAABB mm;
    for (const Vector3f& c : corners)
        mm.Encapsulate(Affine(m, c));
    return mm;
}

void GetAABBCorners(const AABB& box, Vector3f out[8])
{
    for (int k = 0; k < 8; ++k)
        out[k] = Vector3f(box.center.x + ((k & 1) ? box.extent.x : -box.extent.x),
            box.center.y + ((k & 2) ? box.extent.y : -box.extent.y),
            box.center.z + ((k & 4) ? box.extent.z : -box.extent.z));
}

void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8])
{
    for (int k = 0; k < 8; ++k)
        out[k] = Vector3f((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y, (k & 4) ? box.max.z : box.min.z);
}

bool AABBContainsPoint(const AABB& box, const Vector3f& p)
{
    Vector3f mn = box.GetMin(), mx = box.GetMax();
    return mn.x <= p.x && p.x <= mx.x && mn.y <= p.y && p.y <= mx.y && mn.z <= p.z && p.z <= mx.z;
}

bool AABBContainsAABB(const AABB& a, const AABB& b)
{
    Vector3f amin = a.GetMin(), amax = a.GetMax(), bmin = b.GetMin(), bmax = b.GetMax();
    return amin.x >= bmin.x && amin.y >= bmin.y && amin.z >= bmin.z && amax.x <= bmax.x && amax.y <= bmax.y && amax.z <= bmax.z;
}

Vector3f ClosestPointOnAABB(const Vector3f& p, const AABB& box, float& sqrDistance)
{
    Vector3f d = p - box.center;
    Vector3f clamped;
    sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float v = d[i];
        if (v < -box.extent[i])
        {
            float e = v + box.extent[i];
            sqrDistance += e * e;
            v = -box.extent[i];
        }
        else if (v > box.extent[i])
        {
            float e = v - box.extent[i];
            sqrDistance += e * e;
            v = box.extent[i];
        }
        clamped[i] = v;
    }
    if (sqrDistance == 0.0f)
        return p;
    return box.center + clamped;
}

float SqrDistanceToAABB(const Vector3f& p, const AABB& box)
{
    Vector3f d = Abs(p - box.center) - box.extent;
    float s = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float v = std::max(d[i], 0.0f);
        s += v * v;
    }
    return s;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    Vector3f d = Abs(a.center - b.center), e = a.extent + b.extent;
    return d.x < e.x && d.y < e.y && d.z < e.z;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    Vector3f d = Abs(a.center - b.center), e = a.extent + b.extent;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.min[i] > b.max[i] || a.max[i] < b.min[i])
            return false;
    return true;
}

bool IntersectionOfMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    out = MinMaxAABB(Max(a.min, b.min), Min(a.max, b.max));
    return true;
}

bool IntersectSphereAABB(const AABB& box, const Sphere& sphere)
{
    return SqrDistanceToAABB(sphere.center, box) < sphere.radius * sphere.radius;
}

bool CapsuleInsideSphere(const Vector3f& p0, const Vector3f& p1, float capsuleRadius, const Sphere& sphere)
{
    float r2 = sphere.radius * sphere.radius, a2 = capsuleRadius * capsuleRadius;
    return r2 > a2 + SqrMagnitude(sphere.center - p0) && r2 > a2 + SqrMagnitude(sphere.center - p1);
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Magnitude(Cross(b - a, c - a)) * 0.5f;
}

Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    Vector2f d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len > 1e-5f)
        d = Vector2f(d.x / len, d.y / len);
    float t = (p.x - a.x) * d.x + (p.y - a.y) * d.y;
    t = std::clamp(t, 0.0f, len);
    return Vector2f(a.x + t * d.x, a.y + t * d.y);
}

// ---- Plane sets ----

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (PlaneAABBDistance(planes[i], box) < 0.0f)
            return false;
    return true;
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    for (int i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1u) && PlaneAABBDistance(planes[i], box) < 0.0f)
            return false;
    return true;
}

int PlanesToSoA(const Plane* planes, int count, PlaneGroup* out)
{
    if (count <= 0)
        return 0;
    int rounded = (count + 3) & ~3;
    for (int i = 0; i < rounded; ++i)
    {
        const Plane& p = planes[std::min(i, count - 1)];
        PlaneGroup& g = out[i / 4];
        g.x[i & 3] = p.normal.x;
        g.y[i & 3] = p.normal.y;
        g.z[i & 3] = p.normal.z;
        g.d[i & 3] = p.distance;
    }
    return rounded;
}

bool IntersectAABBPlanesSoA(const AABB& box, const PlaneGroup* groups, int groupCount)
{
#if defined(__SSE2__)
    const __m128 cx = _mm_set1_ps(box.center.x), cy = _mm_set1_ps(box.center.y), cz = _mm_set1_ps(box.center.z);
    const __m128 ex = _mm_set1_ps(box.extent.x), ey = _mm_set1_ps(box.extent.y), ez = _mm_set1_ps(box.extent.z);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    for (int g = 0; g < groupCount; ++g)
    {
        const PlaneGroup& p = groups[g];
        const __m128 x = _mm_load_ps(p.x), y = _mm_load_ps(p.y), z = _mm_load_ps(p.z), d = _mm_load_ps(p.d);
        // Same operation order as the scalar form, so both give the same answers.
        __m128 dist = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, cx), _mm_mul_ps(y, cy)), _mm_mul_ps(z, cz)), d);
        __m128 rad = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_and_ps(x, absMask), ex), _mm_mul_ps(_mm_and_ps(y, absMask), ey)),
            _mm_mul_ps(_mm_and_ps(z, absMask), ez));
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(dist, rad), _mm_setzero_ps())) != 0)
            return false;
    }
    return true;
#else
    const float cx = box.center.x, cy = box.center.y, cz = box.center.z;
    const float ex = box.extent.x, ey = box.extent.y, ez = box.extent.z;
    for (int g = 0; g < groupCount; ++g)
    {
        const PlaneGroup& p = groups[g];
        bool outside = false;
        for (int l = 0; l < 4; ++l)
        {
            float dist = p.x[l] * cx + p.y[l] * cy + p.z[l] * cz + p.d[l];
            float rad = std::fabs(p.x[l]) * ex + std::fabs(p.y[l]) * ey + std::fabs(p.z[l]) * ez;
            outside |= dist + rad < 0.0f;
        }
        if (outside)
            return false;
    }
    return true;
#endif
}

bool IntersectSpherePlanesSoA(const Sphere& sphere, const PlaneGroup* groups, int groupCount)
{
    for (int g = 0; g < groupCount; ++g)
    {
        const PlaneGroup& p = groups[g];
        bool outside = false;
        for (int l = 0; l < 4; ++l)
            outside |= p.x[l] * sphere.center.x + p.y[l] * sphere.center.y + p.z[l] * sphere.center.z + p.d[l] < -sphere.radius;
        if (outside)
            return false;
    }
    return true;
}

float SmallestPenetrationBehindPlanes(const Vector3f& p, const Plane* planes, int count)
{
    float best = -kInf;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        float d = planes[i].GetDistanceToPoint(p);
        if (d < 0.0f && d > best)
        {
            best = d;
            any = true;
        }
    }
    return any ? -best : 0.0f;
}

// ---- Rays and segments ----

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    float den = Dot(plane.normal, ray.direction);
    if (std::fabs(den) <= 1e-6f)
        return false;
    t = -(Dot(plane.normal, ray.origin) + plane.distance) / den;
    return t > 0.0f;
}

int RayFirstPlaneHit(const Ray& ray, const Plane* planes, int count, float& outT)
{
    int best = -1;
    float bestT = kInf;
    for (int i = 0; i < count; ++i)
    {
        float den = Dot(planes[i].normal, ray.direction);
        if (den > 0.0f || std::fabs(den) <= 1e-6f)
            continue;
        float t = -(Dot(planes[i].normal, ray.origin) + planes[i].distance) / den;
        if (t > 0.0f && t < bestT)
        {
            bestT = t;
            best = i;
        }
    }
    outT = best < 0 ? -1.0f : bestT;
    return best;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float& t)
{
    Vector3f e1 = v1 - v0, e2 = v2 - v0;
    Vector3f p = Cross(ray.direction, e2);
    float det = Dot(e1, p);
    if (std::fabs(det) < 1e-6f)
        return false;
    float inv = 1.0f / det;
    Vector3f s = ray.origin - v0;
    float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    Vector3f q = Cross(s, e1);
    float v = Dot(ray.direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    float tt = Dot(e2, q) * inv;
    if (tt < 0.0f)
        return false;
    t = tt;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear, float& tFar)
{
    float nearT = -kInf, farT = kInf;
    for (int i = 0; i < 3; ++i)
    {
        float t1 = (box.center[i] - ray.origin[i] - box.extent[i]) / ray.direction[i];
        float t2 = (box.center[i] - ray.origin[i] + box.extent[i]) / ray.direction[i];
        if (t1 > t2)
            std::swap(t1, t2);
        // A zero direction component with the origin on a slab face gives NaN;
        // the comparisons below then leave the running interval unchanged.
        if (t1 > nearT)
            nearT = t1;
        if (t2 < farT)
            farT = t2;
        if (farT < nearT || farT < 0.0f)
            return false;
    }
    tNear = nearT;
    tFar = farT;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear)
{
    float tFar;
    return IntersectRayAABB(ray, box, tNear, tFar);
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& out)
{
    Vector3f d = b - a;
    float den = Dot(plane.normal, d);
    if (std::fabs(den) <= 1e-6f)
        return false;
    float t = -(Dot(plane.normal, a) + plane.distance) / den;
    if (t < 0.0f || t > 1.0f)
        return false;
    out = a + d * t;
    return true;
}

bool IntersectSegmentLine2D(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0, const Vector2f& q1, Vector2f& out)
{
    float den = (q1.y - q0.y) * (p1.x - p0.x) - (q1.x - q0.x) * (p1.y - p0.y);
    if (std::fabs(den) <= 1e-6f)
        return false;
    float t = ((q0.x - p0.x) * (q1.y - q0.y) - (q1.x - q0.x) * (q0.y - p0.y)) / den;
    if (t < -1e-5f || t > 1.00001f)
        return false;
    out = Vector2f(p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y));
    return true;
}

// ---- Frusta ----

void ExtractFrustumCorners(const Matrix4x4f& m, Vector3f out[8])
{
    static const float kCube[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
    {
        float v[4];
        for (int r = 0; r < 4; ++r)
            v[r] = M(m, r, 0) * kCube[i][0] + M(m, r, 1) * kCube[i][1] + M(m, r, 2) * kCube[i][2] + M(m, r, 3);
        out[i] = std::fabs(v[3]) > 1e-7f ? Vector3f(v[0] / v[3], v[1] / v[3], v[2] / v[3]) : Vector3f(0, 0, 0);
    }
}

void SliceFrustumCorners(const Vector3f corners[8], float a, float b, Vector3f out[8])
{
    for (int i = 0; i < 4; ++i)
    {
        Vector3f n = corners[i], f = corners[i + 4];
        out[i] = n * (1.0f - a) + f * a;
        out[i + 4] = n * (1.0f - b) + f * b;
    }
}

void PyramidFarCorners(const Matrix4x4f& m, float d, float k, Vector3f out[4])
{
    float s = d / k;
    out[0] = Affine(m, Vector3f(-s, -s, d));
    out[1] = Affine(m, Vector3f(s, -s, d));
    out[2] = Affine(m, Vector3f(s, s, d));
    out[3] = Affine(m, Vector3f(-s, s, d));
}

namespace
{
struct Clip4
{
    float x, y, z, w;
};

// One clip pass against value(v) >= 0; every edge emits at most two vertices,
// so out must hold 2 * count entries.
template <typename Value>
int ClipPolygon(const Clip4* in, int count, Clip4* out, Value value)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        const Clip4& a = in[i];
        const Clip4& b = in[(i + 1) % count];
        float va = value(a), vb = value(b);
        if (va >= 0.0f)
            out[n++] = a;
        if ((va > 0.0f && vb < 0.0f) || (va < 0.0f && vb > 0.0f))
        {
            float t = va / (va - vb);
            out[n++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        }
    }
    return n;
}
} // namespace

void CalculateProjectedBounds(const Vector3f* points, const uint8_t* vertexCounts, int polygonCount, const Matrix4x4f& m,
    Vector3f& outMin, Vector3f& outMax)
{
    // Polygons are clipped one at a time in buffers sized from the polygon, so
    // no count of polygons or vertices can overrun them.
    const int kStack = 64;
    Clip4 stackA[kStack], stackB[kStack * 2], stackC[kStack * 4];
    std::vector<Clip4> heapA, heapB, heapC;
    MinMaxAABB bounds;
    const Vector3f* p = points;
    for (int poly = 0; poly < polygonCount; ++poly)
    {
        int n = vertexCounts[poly];
        Clip4 *a = stackA, *b = stackB, *c = stackC;
        if (n > kStack)
        {
            heapA.resize(n);
            heapB.resize(2 * n);
            heapC.resize(4 * n);
            a = heapA.data();
            b = heapB.data();
            c = heapC.data();
        }
        for (int i = 0; i < n; ++i)
        {
            const Vector3f& v = p[i];
            a[i] = {M(m, 0, 0) * v.x + M(m, 0, 1) * v.y + M(m, 0, 2) * v.z + M(m, 0, 3),
                M(m, 1, 0) * v.x + M(m, 1, 1) * v.y + M(m, 1, 2) * v.z + M(m, 1, 3),
                M(m, 2, 0) * v.x + M(m, 2, 1) * v.y + M(m, 2, 2) * v.z + M(m, 2, 3),
                M(m, 3, 0) * v.x + M(m, 3, 1) * v.y + M(m, 3, 2) * v.z + M(m, 3, 3)};
        }
        p += n;
        if (n == 0)
            continue;
        int nb = ClipPolygon(a, n, b, [](const Clip4& v) { return v.w; });
        int nc = nb ? ClipPolygon(b, nb, c, [](const Clip4& v) { return v.z + v.w; }) : 0;
        for (int i = 0; i < nc; ++i)
            bounds.Encapsulate(Vector3f(c[i].x / c[i].w, c[i].y / c[i].w, c[i].z / c[i].w));
    }
    if (bounds.min.x > 1.0f || bounds.min.y > 1.0f || bounds.min.z > 1.0f || bounds.max.x < -1.0f || bounds.max.y < -1.0f || bounds.max.z < -1.0f)
        bounds = MinMaxAABB();
    outMin = Vector3f(std::max(bounds.min.x, -1.0f), std::max(bounds.min.y, -1.0f), std::max(bounds.min.z, -1.0f));
    outMax = Vector3f(std::min(bounds.max.x, 1.0f), std::min(bounds.max.y, 1.0f), std::min(bounds.max.z, 1.0f));
}

namespace
{
typedef std::vector<Vector3f> Polygon3;

void ClipPolygonsByPlane(std::vector<Polygon3>& polygons, const Plane& plane, bool addCap)
{
    Polygon3 cap;
    std::vector<Polygon3> result;
    for (const Polygon3& poly : polygons)
    {
        if (poly.size() < 3)
            continue;
        Polygon3 out;
        size_t n = poly.size();
        for (size_t j = 0; j < n; ++j)
        {
            const Vector3f& a = poly[j];
            const Vector3f& b = poly[(j + 1) % n];
            bool aIn = plane.GetDistanceToPoint(a) >= 0.0f;
            bool bIn = plane.GetDistanceToPoint(b) >= 0.0f;
            Vector3f hit;
            if (aIn)
            {
                if (bIn)
                    out.push_back(b);
                else if (IntersectSegmentPlane(a, b, plane, hit))
                {
                    out.push_back(hit);
                    cap.push_back(hit);
                }
            }
            else if (bIn)
            {
                if (IntersectSegmentPlane(a, b, plane, hit))
                {
                    out.push_back(hit);
                    cap.push_back(hit);
                }
                out.push_back(b);
            }
        }
        if (!out.empty())
            result.push_back(std::move(out));
    }
    if (addCap && !cap.empty())
        result.push_back(std::move(cap));
    polygons.swap(result);
}
} // namespace

void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
    dynamic_array<Vector3f>& outPoints)
{
    static const int kQuads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    std::vector<Polygon3> polygons;
    for (const auto& q : kQuads)
        polygons.push_back({corners[q[0]], corners[q[1]], corners[q[2]], corners[q[3]]});
    const Plane planes[6] = {Plane(Vector3f(0, 1, 0), -box.min.y), Plane(Vector3f(0, -1, 0), box.max.y),
        Plane(Vector3f(1, 0, 0), -box.min.x), Plane(Vector3f(-1, 0, 0), box.max.x),
        Plane(Vector3f(0, 0, 1), -box.min.z), Plane(Vector3f(0, 0, -1), box.max.z)};
    for (int i = 0; i < 6; ++i)
        ClipPolygonsByPlane(polygons, planes[i], i < 5);
    if (polygons.empty())
        return;
    size_t vertexCount = 0;
    for (const Polygon3& poly : polygons)
        vertexCount += poly.size();
    outPoints.reserve(outPoints.size() + vertexCount * 2);
    for (const Polygon3& poly : polygons)
    {
        for (const Vector3f& v : poly)
        {
            outPoints.push_back(v);
            float tNear = 0.0f, tFar = 1e30f;
            bool empty = false;
            for (int axis = 2; axis >= 0 && !empty; --axis)
            {
                float d = -direction[axis];
                if (std::fabs(d) <= 1e-10f)
                {
                    if (v[axis] < box.min[axis] || v[axis] > box.max[axis])
                        empty = true;
                    continue;
                }
                float t1 = (box.min[axis] - v[axis]) / d, t2 = (box.max[axis] - v[axis]) / d;
                if (t1 > t2)
                    std::swap(t1, t2);
                tNear = std::max(tNear, t1);
                tFar = std::min(tFar, t2);
                if (tNear > tFar)
                    empty = true;
            }
            if (!empty)
                outPoints.push_back(v - direction * tFar);
        }
    }
}

float Determinant4x4(const float rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m_Data[r + c * 4] = rows[r][c];
    return m.GetDeterminant();
}

void CircumscribedSphere(const Vector3f p[4], Vector3f& center, float& radius)
{
    float s[4], a[4][4], dx[4][4], dy[4][4], dz[4][4], c[4][4];
    for (int i = 0; i < 4; ++i)
    {
        s[i] = SqrMagnitude(p[i]);
        float x = p[i].x, y = p[i].y, z = p[i].z;
        float ra[4] = {x, y, z, 1}, rx[4] = {s[i], y, z, 1}, ry[4] = {x, s[i], z, 1}, rz[4] = {x, y, s[i], 1}, rc[4] = {s[i], x, y, z};
        for (int k = 0; k < 4; ++k)
        {
            a[i][k] = ra[k];
            dx[i][k] = rx[k];
            dy[i][k] = ry[k];
            dz[i][k] = rz[k];
            c[i][k] = rc[k];
        }
    }
    float detA = Determinant4x4(a);
    if (!(std::fabs(detA) > 1e-12f) || !std::isfinite(detA))
    {
        // Coplanar (or coincident) points have no circumscribed sphere; fall
        // back to a sphere around their centroid that still holds all four.
        center = (p[0] + p[1] + p[2] + p[3]) * 0.25f;
        float r2 = 0.0f;
        for (int i = 0; i < 4; ++i)
            r2 = std::max(r2, SqrMagnitude(p[i] - center));
        radius = std::sqrt(r2);
        return;
    }
    center = Vector3f(Determinant4x4(dx), Determinant4x4(dy), Determinant4x4(dz)) / (2.0f * detA);
    float r2 = SqrMagnitude(center) - Determinant4x4(c) / detA;
    radius = std::sqrt(std::max(r2, 0.0f));
}

void CalculateSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    const Vector3f p[4] = {corners[0], corners[3], corners[5], corners[7]};
    {
        Vector3f c = (p[2] + p[3]) * 0.5f;
        float r2 = SqrMagnitude(p[2] - c);
        if (SqrMagnitude(p[0] - c) <= r2 && SqrMagnitude(p[1] - c) <= r2)
        {
            center = c;
            radius = std::sqrt(r2);
            return;
        }
    }
    {
        Vector3f c = (p[0] + p[1]) * 0.5f;
        float r2 = SqrMagnitude(p[0] - c);
        if (SqrMagnitude(p[2] - c) <= r2 && SqrMagnitude(p[3] - c) <= r2)
        {
            center = c;
            radius = std::sqrt(r2);
            return;
        }
    }
    CircumscribedSphere(p, center, radius);
}

bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& m, uint32_t flags, const Sphere& sphere)
{
    Vector3f axes[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    if (flags & 2u)
    {
        Vector3f d = sphere.center - Affine(m, localBox.center);
        float r = sphere.radius;
        if (SqrMagnitude(d) < r * r)
            return true;
        float len[3];
        Vector3f n[3];
        for (int i = 0; i < 3; ++i)
        {
            len[i] = Magnitude(axes[i]);
            n[i] = len[i] != 0.0f ? axes[i] / len[i] : axes[i];
        }
        float skew = std::max(std::fabs(Dot(n[0], n[1])), std::max(std::fabs(Dot(n[1], n[2])), std::fabs(Dot(n[2], n[0]))));
        if (skew <= 1e-4f)
        {
            float sum = 0.0f;
            for (int i = 0; i < 3; ++i)
            {
                float gap = std::max(std::fabs(Dot(d, n[i])) - std::fabs(localBox.extent[i] * len[i]), 0.0f);
                sum += gap * gap;
            }
            return sum < r * r;
        }
        Matrix4x4f basis;
        basis.SetAxes(n[0], n[1], n[2]);
        Matrix4x4f inv;
        Matrix4x4f::Invert3DAffine(basis, inv);
        float maxGap = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            Vector3f row(M(inv, i, 0), M(inv, i, 1), M(inv, i, 2));
            float rl = Magnitude(row);
            // Rows of a collapsed basis fall back to the forward axis.
            Vector3f u = rl < 1e-5f ? Vector3f(0.0f, 0.0f, 1.0f) : row / rl;
            float half = localBox.extent[i] * Dot(axes[i], u);
            float gap = std::max(std::fabs(Dot(d, u)) - std::fabs(half), 0.0f);
            maxGap = std::max(maxGap, gap);
        }
        return maxGap < r;
    }
    float k = (flags & 1u) ? 1.0f / Magnitude(axes[0]) : 1.0f;
    Vector3f rel = sphere.center - m.GetPosition();
    Vector3f local = Vector3f(Dot(axes[0], rel), Dot(axes[1], rel), Dot(axes[2], rel)) * (k * k);
    float kr = k * sphere.radius;
    return SqrDistanceToAABB(local, localBox) < kr * kr;
}
