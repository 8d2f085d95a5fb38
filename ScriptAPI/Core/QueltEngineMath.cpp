// Script-side numerics: Mathf, Matrix4x4, Bounds, Color, Color32, Random,
// ColorUtility, LayerMask, Plane, PlayableHandle and the job and
// native-memory entry points. Every constant, comparison and order of
// operations here is what game code relies on frame after frame.
#include "ScriptAPI/Core/QueltEngineMath.h"

#include "ScriptAPI/Core/ScriptText.h"

#include <cmath>
#include <cstring>

namespace sr = scriptruntime;

namespace QueltEngine {

namespace {
[[noreturn]] void ThrowNullReference()
{
    sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
}

[[noreturn]] void ThrowIndex(const char* message)
{
    sr::Throw("System", "IndexOutOfRangeException", message);
}

Vector3 Add(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Sub(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Mul(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot3(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector's approximate equality: squared distance below 9.9999994e-11.
bool ApproxEqual3(Vector3 a, Vector3 b)
{
    const Vector3 d = Sub(a, b);
    return Dot3(d, d) < 9.99999944e-11f;
}
bool ExactEqual3(Vector3 a, Vector3 b)
{
    // The class library's float equality: exact, except NaN equals NaN.
    auto eq = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return eq(a.x, b.x) && eq(a.y, b.y) && eq(a.z, b.z);
}
bool FloatEquals(float x, float y)
{
    return x == y || (std::isnan(x) && std::isnan(y));
}
int32_t Hash3(Vector3 v)
{
    return FloatHash(v.x) ^ (FloatHash(v.y) << 2) ^ (FloatHash(v.z) >> 2);
}
float Clamp01f(float v)
{
    if (v < 0.0f)
        return 0.0f;
    if (v > 1.0f)
        return 1.0f;
    return v;
}

template<class T>
bool UnboxAs(sr::Object* other, T* out)
{
    if (other == nullptr || other->klass != sr::ClassOf<T>::Get())
        return false;
    std::memcpy(out, sr::Unbox(other), sizeof(T));
    return true;
}

#define MATHF_ICALL(Type, Name) QUELT_SCRIPT_ICALL(Type, "QueltEngine.Mathf::" Name)
#define BOUNDS_ICALL(Type, Name) QUELT_SCRIPT_ICALL(Type, "QueltEngine.Bounds::" Name)
} // namespace

int32_t FloatHash(float value)
{
    if (value == 0.0f)
        return 0;
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// ---- Vector4 ----

int32_t Vector4::GetHashCode() const
{
    return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
}

bool Vector4::Equals(const Vector4& o) const
{
    return FloatEquals(x, o.x) && FloatEquals(y, o.y) && FloatEquals(z, o.z) && FloatEquals(w, o.w);
}

// ---- Mathf ----

// The smallest normal float: the internal float constants' first value, taken
// because their flag says denormals are flushed.
float Mathf::Epsilon = 1.17549435e-38f;

int32_t Mathf::ClosestPowerOfTwo(int32_t value) { return MATHF_ICALL(int32_t (*)(int32_t), "ClosestPowerOfTwo")(value); }
bool Mathf::IsPowerOfTwo(int32_t value) { return MATHF_ICALL(bool (*)(int32_t), "IsPowerOfTwo")(value); }
int32_t Mathf::NextPowerOfTwo(int32_t value) { return MATHF_ICALL(int32_t (*)(int32_t), "NextPowerOfTwo")(value); }
float Mathf::GammaToLinearSpace(float value) { return MATHF_ICALL(float (*)(float), "GammaToLinearSpace")(value); }
float Mathf::LinearToGammaSpace(float value) { return MATHF_ICALL(float (*)(float), "LinearToGammaSpace")(value); }
Color Mathf::CorrelatedColorTemperatureToRGB(float kelvin)
{
    Color out{};
    MATHF_ICALL(void (*)(float, Color*), "CorrelatedColorTemperatureToRGB_Injected")(kelvin, &out);
    return out;
}
uint16_t Mathf::FloatToHalf(float value) { return MATHF_ICALL(uint16_t (*)(float), "FloatToHalf")(value); }
float Mathf::HalfToFloat(uint16_t value) { return MATHF_ICALL(float (*)(uint16_t), "HalfToFloat")(value); }
float Mathf::PerlinNoise(float x, float y) { return MATHF_ICALL(float (*)(float, float), "PerlinNoise")(x, y); }

float Mathf::Sin(float f) { return float(std::sin(double(f))); }
float Mathf::Cos(float f) { return float(std::cos(double(f))); }
float Mathf::Tan(float f) { return float(std::tan(double(f))); }
float Mathf::Asin(float f) { return float(std::asin(double(f))); }
float Mathf::Acos(float f) { return float(std::acos(double(f))); }
float Mathf::Atan(float f) { return float(std::atan(double(f))); }
float Mathf::Atan2(float y, float x) { return float(std::atan2(double(y), double(x))); }
float Mathf::Sqrt(float f) { return std::sqrt(f); }
int32_t Mathf::AbsInt(int32_t value) { return value < 0 ? int32_t(0u - uint32_t(value)) : value; }

namespace {
template<class T, bool Smaller>
T Extreme(sr::Array* values)
{
    if (values == nullptr)
        ThrowNullReference();
    const uintptr_t count = values->maxLength;
    if (count == 0)
        return T(0);
    const T* items = static_cast<const T*>(sr::ArrayElements(values));
    T best = items[0];
    for (uintptr_t i = 1; i < count; ++i)
        if (Smaller ? items[i] < best : items[i] > best)
            best = items[i];
    return best;
}
} // namespace

float Mathf::MinOfArray(sr::Array* values) { return Extreme<float, true>(values); }
float Mathf::MaxOfArray(sr::Array* values) { return Extreme<float, false>(values); }
int32_t Mathf::MinIntOfArray(sr::Array* values) { return Extreme<int32_t, true>(values); }
int32_t Mathf::MaxIntOfArray(sr::Array* values) { return Extreme<int32_t, false>(values); }
float Mathf::Pow(float f, float p) { return float(std::pow(double(f), double(p))); }
float Mathf::Exp(float power) { return float(std::exp(double(power))); }
float Mathf::Log(float f) { return float(std::log(double(f))); }
float Mathf::LogBase(float f, float p) { return float(std::log(double(f)) / std::log(double(p))); }
float Mathf::Log10(float f) { return float(std::log10(double(f))); }
int32_t Mathf::CeilToInt(float f) { return int32_t(std::ceil(f)); }
int32_t Mathf::FloorToInt(float f) { return int32_t(std::floor(f)); }

namespace {
// To nearest, ties to even, in double precision.
double RoundHalfEven(float f)
{
    const double d = f;
    const double i = std::trunc(d);
    const double r = d - i;
    if (d >= 0.0) {
        if (r != 0.5)
            return std::floor(d + 0.5);
        return std::fmod(i, 2.0) != 0.0 ? i + 1.0 : i;
    }
    if (r != -0.5)
        return std::ceil(d - 0.5);
    return std::fmod(i, 2.0) != 0.0 ? i - 1.0 : i;
}
} // namespace

float Mathf::Round(float f) { return float(RoundHalfEven(f)); }
int32_t Mathf::RoundToInt(float f) { return int32_t(RoundHalfEven(f)); }
float Mathf::SmoothStep(float from, float to, float t)
{
    t = Clamp01(t);
    t = t * (t * 3.0f) - t * (t * (t * 2.0f));
    return to * t + from * (1.0f - t);
}
float Mathf::Gamma(float value, float absmax, float gamma)
{
    const bool negative = value < 0.0f;
    const float v = std::fabs(value);
    if (v > absmax)
        return value;
    const float r = absmax * std::pow(v / absmax, gamma);
    return negative ? -r : r;
}
bool Mathf::Approximately(float a, float b)
{
    return std::fabs(b - a) < MaxFloat(1e-6f * MaxFloat(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
float Mathf::SmoothDamp(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed)
{
    const float deltaTime = QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_deltaTime")();
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}
float Mathf::SmoothDamp(float current, float target, float* currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, INFINITY);
}
float Mathf::SmoothDampAngle(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed)
{
    const float deltaTime = QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_deltaTime")();
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}
float Mathf::SmoothDampAngle(float current, float target, float* currentVelocity, float smoothTime)
{
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, INFINITY);
}
float Mathf::PingPong(float t, float length)
{
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
float Mathf::InverseLerp(float a, float b, float value)
{
    if (a != b)
        return Clamp01((value - a) / (b - a));
    return 0.0f;
}
bool Mathf::LineIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2* result)
{
    const float bx = p2.x - p1.x, by = p2.y - p1.y;
    const float dx = p4.x - p3.x, dy = p4.y - p3.y;
    const float den = bx * dy - by * dx;
    if (den == 0.0f)
        return false;
    const float cx = p3.x - p1.x, cy = p3.y - p1.y;
    const float t = (cx * dy - cy * dx) / den;
    *result = Vector2{p1.x + t * bx, p1.y + t * by};
    return true;
}
bool Mathf::LineSegmentIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2* result)
{
    const float bx = p2.x - p1.x, by = p2.y - p1.y;
    const float dx = p4.x - p3.x, dy = p4.y - p3.y;
    const float den = bx * dy - by * dx;
    if (den == 0.0f)
        return false;
    const float cx = p3.x - p1.x, cy = p3.y - p1.y;
    const float t = (cx * dy - cy * dx) / den;
    if (t < 0.0f || t > 1.0f)
        return false;
    const float u = (cx * by - cy * bx) / den;
    if (u < 0.0f || u > 1.0f)
        return false;
    *result = Vector2{p1.x + t * bx, p1.y + t * by};
    return true;
}

// ---- Matrix4x4 ----

Matrix4x4 Matrix4x4::zeroMatrix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
Matrix4x4 Matrix4x4::identityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Vector4 Matrix4x4::GetColumn(int32_t index) const
{
    if (index < 0 || index > 3)
        ThrowIndex("Invalid column index!");
    const float* m = &m00 + index * 4;
    return Vector4{m[0], m[1], m[2], m[3]};
}
int32_t Matrix4x4::GetHashCode() const
{
    return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
           (GetColumn(3).GetHashCode() >> 1);
}
bool Matrix4x4::Equals(const Matrix4x4& other) const
{
    for (int c = 0; c < 4; ++c)
        if (!GetColumn(c).Equals(other.GetColumn(c)))
            return false;
    return true;
}
bool Matrix4x4::EqualsObject(sr::Object* other) const
{
    Matrix4x4 m;
    return UnboxAs(other, &m) && Equals(m);
}
Matrix4x4 Matrix4x4::op_Multiply(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    const float* a = &lhs.m00;
    const float* b = &rhs.m00;
    Matrix4x4 out;
    float* o = &out.m00;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            o[col * 4 + row] = a[row] * b[col * 4] + a[4 + row] * b[col * 4 + 1] + a[8 + row] * b[col * 4 + 2] +
                               a[12 + row] * b[col * 4 + 3];
    return out;
}
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const
{
    Vector3 v;
    v.x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
    v.y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
    v.z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
    float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
    w = 1.0f / w;
    return Vector3{v.x * w, v.y * w, v.z * w};
}
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const
{
    return Vector3{m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
                   m20 * p.x + m21 * p.y + m22 * p.z + m23};
}
Vector3 Matrix4x4::get_lossyScale() const
{
    Vector3 out{};
    QUELT_SCRIPT_ICALL(void (*)(const Matrix4x4*, Vector3*), "QueltEngine.Matrix4x4::GetLossyScale_Injected")(this, &out);
    return out;
}
Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s)
{
    Matrix4x4 out = zeroMatrix;
    QUELT_SCRIPT_ICALL(void (*)(const Vector3*, const Quaternion*, const Vector3*, Matrix4x4*), "QueltEngine.Matrix4x4::TRS_Injected")(
        &pos, &q, &s, &out);
    return out;
}

// ---- Bounds ----

Bounds Bounds::New(Vector3 center, Vector3 size) { return Bounds{center, Mul(size, 0.5f)}; }
Vector3 Bounds::get_size() const { return Mul(m_Extents, 2.0f); }
void Bounds::set_size(Vector3 value) { m_Extents = Mul(value, 0.5f); }
int32_t Bounds::GetHashCode() const { return Hash3(m_Center) ^ (Hash3(m_Extents) << 2); }
bool Bounds::Equals(const Bounds& other) const
{
    return ExactEqual3(m_Center, other.m_Center) && ExactEqual3(m_Extents, other.m_Extents);
}
bool Bounds::EqualsObject(sr::Object* other) const
{
    Bounds b;
    return UnboxAs(other, &b) && Equals(b);
}
bool Bounds::op_Equality(const Bounds& lhs, const Bounds& rhs)
{
    return ApproxEqual3(lhs.m_Center, rhs.m_Center) && ApproxEqual3(lhs.m_Extents, rhs.m_Extents);
}
void Bounds::Expand(float amount)
{
    amount *= 0.5f;
    m_Extents = Add(m_Extents, Vector3{amount, amount, amount});
}
void Bounds::Expand(Vector3 amount) { m_Extents = Add(m_Extents, Mul(amount, 0.5f)); }
bool Bounds::IntersectRay(const Ray& ray) const
{
    float distance;
    return IntersectRay(ray, &distance);
}
bool Bounds::IntersectRay(const Ray& ray, float* distance) const
{
    return BOUNDS_ICALL(bool (*)(const Ray*, const Bounds*, float*), "IntersectRayAABB_Injected")(&ray, this, distance);
}
bool Bounds::Contains(Vector3 point) const
{
    return BOUNDS_ICALL(bool (*)(const Bounds*, const Vector3*), "Contains_Injected")(this, &point);
}
float Bounds::SqrDistance(Vector3 point) const
{
    return BOUNDS_ICALL(float (*)(const Bounds*, const Vector3*), "SqrDistance_Injected")(this, &point);
}
Vector3 Bounds::ClosestPoint(Vector3 point) const
{
    Vector3 out{};
    BOUNDS_ICALL(void (*)(const Bounds*, const Vector3*, Vector3*), "ClosestPoint_Injected")(this, &point, &out);
    return out;
}

// ---- Color ----

Color Color::get_red() { return {1, 0, 0, 1}; }
Color Color::get_green() { return {0, 1, 0, 1}; }
Color Color::get_blue() { return {0, 0, 1, 1}; }
Color Color::get_white() { return {1, 1, 1, 1}; }
Color Color::get_black() { return {0, 0, 0, 1}; }
Color Color::get_yellow() { return {1, 0.921568632f, 0.0156862754f, 1}; }
Color Color::get_cyan() { return {0, 1, 1, 1}; }
Color Color::get_magenta() { return {1, 0, 1, 1}; }
Color Color::get_gray() { return {0.5f, 0.5f, 0.5f, 1}; }
Color Color::get_grey() { return {0.5f, 0.5f, 0.5f, 1}; }
Color Color::get_clear() { return {0, 0, 0, 0}; }
Color Color::get_transparentBlack() { return {0, 0, 0, 0}; }
Color Color::op_Addition(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Color Color::op_Subtraction(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
Color Color::op_Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color Color::op_Multiply(Color a, float b) { return {a.r * b, a.g * b, a.b * b, a.a * b}; }
Color Color::op_Multiply(float b, Color a) { return {a.r * b, a.g * b, a.b * b, a.a * b}; }
Color Color::op_Division(Color a, float b) { return {a.r / b, a.g / b, a.b / b, a.a / b}; }
bool Color::op_Equality(Color lhs, Color rhs)
{
    const float dr = lhs.r - rhs.r, dg = lhs.g - rhs.g, db = lhs.b - rhs.b, da = lhs.a - rhs.a;
    return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
}
bool Color::Equals(Color o) const
{
    return FloatEquals(r, o.r) && FloatEquals(g, o.g) && FloatEquals(b, o.b) && FloatEquals(a, o.a);
}
bool Color::EqualsObject(sr::Object* other) const
{
    Color c;
    return UnboxAs(other, &c) && Equals(c);
}
int32_t Color::GetHashCode() const { return Vector4{r, g, b, a}.GetHashCode(); }
Color Color::Interpolate(Color a, Color b, float t) { return InterpolateUnclamped(a, b, Clamp01f(t)); }
Color Color::InterpolateUnclamped(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
float Color::get_grayLevel() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
Color Color::get_linearSpace() const
{
    return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
}
Color Color::get_gammaSpace() const
{
    return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a};
}
float Color::get_largestChannel() const { return Mathf::MaxFloat(Mathf::MaxFloat(r, g), b); }
Color Color::op_Implicit_FromVector4(Vector4 v) { return {v.x, v.y, v.z, v.w}; }
float Color::get_Item(int32_t index) const
{
    switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    default: ThrowIndex("Invalid Color index(" /* index follows */ ")");
    }
}
void Color::set_Item(int32_t index, float value)
{
    switch (index) {
    case 0: r = value; return;
    case 1: g = value; return;
    case 2: b = value; return;
    case 3: a = value; return;
    default: ThrowIndex("Invalid Color index()");
    }
}
void Color::ToHueSaturationValue(Color rgb, float* h, float* s, float* v)
{
    float c1, c2, offset, dominant;
    if (rgb.b > rgb.g && rgb.b > rgb.r) {
        dominant = rgb.b; c1 = rgb.r; c2 = rgb.g; offset = 4.0f;
    } else if (rgb.g > rgb.r) {
        dominant = rgb.g; c1 = rgb.b; c2 = rgb.r; offset = 2.0f;
    } else {
        dominant = rgb.r; c1 = rgb.g; c2 = rgb.b; offset = 0.0f;
    }
    *v = dominant;
    if (dominant == 0.0f) {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    const float d = dominant - (c1 < c2 ? c1 : c2);
    float x;
    if (d != 0.0f) {
        *s = d / dominant;
        x = (c1 - c2) / d;
    } else {
        *s = 0.0f;
        x = c1 - c2;
    }
    *h = (x + offset) / 6.0f;
    if (*h < 0.0f)
        *h += 1.0f;
}
Color Color::FromHueSaturationValue(float h, float s, float v, bool hdr)
{
    if (s == 0.0f)
        return {v, v, v, 1.0f};
    if (v == 0.0f)
        return {0.0f, 0.0f, 0.0f, 1.0f};
    const float h6 = h * 6.0f;
    const int i = int(std::floor(h6));
    const float f = h6 - float(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);
    Color out{0.0f, 0.0f, 0.0f, 1.0f};
    switch (i) {
    case 0: case 6: out = {v, t, p, 1.0f}; break;
    case 1: out = {q, v, p, 1.0f}; break;
    case 2: out = {p, v, t, 1.0f}; break;
    case 3: out = {p, q, v, 1.0f}; break;
    case 4: out = {t, p, v, 1.0f}; break;
    case 5: case -1: out = {v, p, q, 1.0f}; break;
    default: break;
    }
    if (!hdr) {
        out.r = Clamp01f(out.r);
        out.g = Clamp01f(out.g);
        out.b = Clamp01f(out.b);
    }
    return out;
}

// ---- Color32 ----

Color32 Color32::op_Implicit_FromColor(Color c)
{
    return Color32{uint8_t(Clamp01f(c.r) * 255.0f), uint8_t(Clamp01f(c.g) * 255.0f), uint8_t(Clamp01f(c.b) * 255.0f),
                   uint8_t(Clamp01f(c.a) * 255.0f)};
}
Color Color32::op_Implicit_ToColor(Color32 c)
{
    return Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// ---- text forms ----

namespace {
sr::Object* BoxFloat(float value) { return sr::Box(sr::PrimitiveClass(sr::ElementType::R4), &value); }

sr::Array* Boxed(std::initializer_list<sr::Object*> items)
{
    sr::Array* array = sr::NewArray(sr::PrimitiveClass(sr::ElementType::Object), items.size());
    size_t i = 0;
    for (sr::Object* item : items)
        sr::WriteBarrier(static_cast<sr::Object**>(sr::ArrayElements(array)) + i++, item);
    return array;
}

// One number in a numeric format ("F2", "0.0", ...), invariant culture.
std::string Number(float value, sr::String* format)
{
    const std::string pattern = format ? "{0:" + sr::StringToUtf8(format) + "}" : "{0}";
    return ScriptText::Format(pattern, Boxed({BoxFloat(value)}));
}

String* Text(const std::string& text) { return ScriptText::NewString(text); }

std::string Triple(Vector3 v, sr::String* format)
{
    return "(" + Number(v.x, format) + ", " + Number(v.y, format) + ", " + Number(v.z, format) + ")";
}
} // namespace

String* Color::ToString() const
{
    return Text(ScriptText::Format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", Boxed({BoxFloat(r), BoxFloat(g), BoxFloat(b), BoxFloat(a)})));
}
String* Color::ToString(String* format) const
{
    return Text("RGBA(" + Number(r, format) + ", " + Number(g, format) + ", " + Number(b, format) + ", " + Number(a, format) + ")");
}
String* Color32::ToString() const
{
    return Text("RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " + std::to_string(a) + ")");
}
String* Matrix4x4::ToString() const
{
    const float* m = &m00;
    sr::Array* args = sr::NewArray(sr::PrimitiveClass(sr::ElementType::Object), 16);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            sr::WriteBarrier(static_cast<sr::Object**>(sr::ArrayElements(args)) + row * 4 + col, BoxFloat(m[col * 4 + row]));
    return Text(ScriptText::Format("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                                   "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                                   args));
}
String* Bounds::ToString() const
{
    sr::String* f2 = Text("F2");
    return Text("Center: " + Triple(m_Center, f2) + ", Extents: " + Triple(m_Extents, f2));
}
String* Bounds::ToString(String* format) const
{
    return Text("Center: " + Triple(m_Center, format) + ", Extents: " + Triple(m_Extents, format));
}

String* Quaternion::ToString() const
{
    return ToString(Text("F5"));
}
String* Quaternion::ToString(String* format) const
{
    return Text("(" + Number(x, format) + ", " + Number(y, format) + ", " + Number(z, format) + ", " + Number(w, format) + ")");
}

// ---- Random, ColorUtility ----

float Random::Range(float min, float max)
{
    return QUELT_SCRIPT_ICALL(float (*)(float, float), "QueltEngine.Random::Range(System.Single,System.Single)")(min, max);
}
int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    return QUELT_SCRIPT_ICALL(int32_t (*)(int32_t, int32_t), "QueltEngine.Random::RandomRangeInt(System.Int32,System.Int32)")(min, max);
}
RangeAttribute* RangeAttribute::New(float min, float max)
{
    auto* attribute = static_cast<RangeAttribute*>(sr::NewObject(sr::ClassOf<RangeAttribute>::Get()));
    attribute->Ctor(min, max);
    return attribute;
}

bool ColorUtility::TryParseHtmlString(String* htmlString, Color* color)
{
    Color32 parsed{};
    const bool ok = QUELT_SCRIPT_ICALL(bool (*)(String*, Color32*), "QueltEngine.ColorUtility::DoTryParseHtmlColor")(htmlString, &parsed);
    *color = Color32::op_Implicit_ToColor(parsed);
    return ok;
}

// ---- LayerMask ----

int32_t LayerMask::NameToLayer(String* layerName)
{
    return QUELT_SCRIPT_ICALL(int32_t (*)(String*), "QueltEngine.LayerMask::NameToLayer")(layerName);
}
int32_t LayerMask::GetMask(sr::Array* layerNames)
{
    if (layerNames == nullptr)
        sr::Raise(sr::NewArgumentNullException("layerNames"));
    int32_t mask = 0;
    String** names = static_cast<String**>(sr::ArrayElements(layerNames));
    for (uintptr_t i = 0; i < layerNames->maxLength; ++i) {
        const int32_t layer = NameToLayer(names[i]);
        if (layer != -1)
            mask |= int32_t(1u << uint32_t(layer));
    }
    return mask;
}

// ---- Plane, BootConfigData ----

namespace {
Vector3 Normalized(Vector3 v)
{
    const float length = std::sqrt(Dot3(v, v));
    return length > 1e-5f ? Mul(v, 1.0f / length) : Vector3{0, 0, 0};
}
} // namespace

Plane Plane::New(Vector3 inNormal, Vector3 inPoint)
{
    const Vector3 n = Normalized(inNormal);
    return Plane{n, -Dot3(n, inPoint)};
}
Plane Plane::New(Vector3 inNormal, float d) { return Plane{Normalized(inNormal), d}; }

BootConfigData* BootConfigData::New(void* nativePtr)
{
    if (nativePtr == nullptr)
        sr::Throw("System", "ArgumentException", "A boot configuration needs its native data.");
    auto* data = static_cast<BootConfigData*>(sr::NewObject(sr::ClassOf<BootConfigData>::Get()));
    data->m_Ptr = nativePtr;
    return data;
}

bool Plane::Raycast(Ray ray, float* enter) const
{
    const float a = Dot3(ray.m_Direction, m_Normal);
    const float b = -Dot3(ray.m_Origin, m_Normal) - m_Distance;
    if (Mathf::Approximately(a, 0.0f)) {
        *enter = 0.0f;
        return false;
    }
    *enter = b / a;
    return *enter > 0.0f;
}

} // namespace QueltEngine

// ---- PlayableHandle, jobs, native memory ----

namespace QueltEngine::Playables {
bool PlayableHandle::EqualsObject(sr::Object* other) const
{
    PlayableHandle h;
    return UnboxAs(other, &h) && Equals(h);
}
bool PlayableOutputHandle::EqualsObject(sr::Object* other) const
{
    PlayableOutputHandle h;
    return UnboxAs(other, &h) && Equals(h);
}
bool PlayableHandle::IsValid() const
{
    return QUELT_SCRIPT_ICALL(bool (*)(const PlayableHandle*), "QueltEngine.Playables.PlayableHandle::IsValid_Injected")(this);
}
sr::Object* PlayableHandle::GetPlayableType() const
{
    return QUELT_SCRIPT_ICALL(sr::Object* (*)(const PlayableHandle*), "QueltEngine.Playables.PlayableHandle::GetPlayableType_Injected")(this);
}
} // namespace QueltEngine::Playables

void Quelt::Jobs::JobHandle::ScheduleBatchedJobs()
{
    QUELT_SCRIPT_ICALL(void (*)(), "Quelt.Jobs.JobHandle::ScheduleBatchedJobs")();
}

void* Quelt::Jobs::LowLevel::Unsafe::JobsUtility::CreateJobReflectionData(sr::Object* wrapperJobType, sr::Object* userJobType,
                                                                        int32_t jobType, sr::Object* managedJobFunction0,
                                                                        sr::Object* managedJobFunction1,
                                                                        sr::Object* managedJobFunction2)
{
    return QUELT_SCRIPT_ICALL(void* (*)(sr::Object*, sr::Object*, int32_t, sr::Object*, sr::Object*, sr::Object*),
                              "Quelt.Jobs.LowLevel.Unsafe.JobsUtility::CreateJobReflectionData")(
        wrapperJobType, userJobType, jobType, managedJobFunction0, managedJobFunction1, managedJobFunction2);
}
void* Quelt::Jobs::LowLevel::Unsafe::JobsUtility::CreateJobReflectionData(sr::Object* type, int32_t jobType,
                                                                        sr::Object* managedJobFunction0,
                                                                        sr::Object* managedJobFunction1,
                                                                        sr::Object* managedJobFunction2)
{
    return CreateJobReflectionData(type, type, jobType, managedJobFunction0, managedJobFunction1, managedJobFunction2);
}
void Quelt::Collections::LowLevel::Unsafe::UnsafeUtility::Free(void* memory, Allocator allocator)
{
    QUELT_SCRIPT_ICALL(void (*)(void*, int32_t), "Quelt.Collections.LowLevel.Unsafe.UnsafeUtility::Free")(memory, int32_t(allocator));
}

// ---- declarations ----

namespace {
constexpr const char* kCore = "QueltEngine.CoreModule.dll";
} // namespace

QUELT_SCRIPT_CLASS(QueltEngine::Vector4, kCore, "QueltEngine", "Vector4")
{
    using V = QueltEngine::Vector4;
    decl.Field<&V::x>("x").Field<&V::y>("y").Field<&V::z>("z").Field<&V::w>("w");
}
QUELT_SCRIPT_CLASS(QueltEngine::Ray, kCore, "QueltEngine", "Ray")
{
    using R = QueltEngine::Ray;
    decl.Field<&R::m_Origin>("m_Origin", scriptruntime::kFieldAttrPrivate).Field<&R::m_Direction>("m_Direction", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::Color32, kCore, "QueltEngine", "Color32")
{
    using C = QueltEngine::Color32;
    decl.Field<&C::r>("r").Field<&C::g>("g").Field<&C::b>("b").Field<&C::a>("a")
        .Method<&C::op_Implicit_FromColor>("op_Implicit_FromColor", {"c"})
        .Method<&C::op_Implicit_ToColor>("op_Implicit_ToColor", {"c"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Mathf, kCore, "QueltEngine", "Mathf")
{
    using M = QueltEngine::Mathf;
    decl.Sealed()
        .StaticField("Epsilon", &M::Epsilon)
        .Method<&M::ClosestPowerOfTwo>("ClosestPowerOfTwo", {"value"})
        .Method<&M::IsPowerOfTwo>("IsPowerOfTwo", {"value"})
        .Method<&M::NextPowerOfTwo>("NextPowerOfTwo", {"value"})
        .Method<&M::GammaToLinearSpace>("GammaToLinearSpace", {"value"})
        .Method<&M::LinearToGammaSpace>("LinearToGammaSpace", {"value"})
        .Method<&M::CorrelatedColorTemperatureToRGB>("CorrelatedColorTemperatureToRGB", {"kelvin"})
        .Method<&M::FloatToHalf>("FloatToHalf", {"val"})
        .Method<&M::HalfToFloat>("HalfToFloat", {"val"})
        .Method<&M::PerlinNoise>("PerlinNoise", {"x", "y"})
        .Method<&M::Sin>("Sin", {"f"})
        .Method<&M::Cos>("Cos", {"f"})
        .Method<&M::Tan>("Tan", {"f"})
        .Method<&M::Asin>("Asin", {"f"})
        .Method<&M::Acos>("Acos", {"f"})
        .Method<&M::Atan>("Atan", {"f"})
        .Method<&M::Atan2>("Atan2", {"y", "x"})
        .Method<&M::Sqrt>("Sqrt", {"f"})
        .Method<&M::Abs>("Abs", {"f"})
        .Method<&M::AbsInt>("AbsInt", {"value"})
        .Method<&M::Min>("Min", {"a", "b"})
        .Method<&M::MaxFloat>("MaxFloat", {"a", "b"})
        .Method<&M::MinInt>("MinInt", {"a", "b"})
        .Method<&M::Max>("Max", {"a", "b"})
        .Method<&M::MinOfArray>("MinOfArray", {"values"})
        .Method<&M::MaxOfArray>("MaxOfArray", {"values"})
        .Method<&M::MinIntOfArray>("MinIntOfArray", {"values"})
        .Method<&M::MaxIntOfArray>("MaxIntOfArray", {"values"})
        .Method<&M::Pow>("Pow", {"f", "p"})
        .Method<&M::Exp>("Exp", {"power"})
        .Method<&M::Log>("Log", {"f"})
        .Method<&M::LogBase>("LogBase", {"f", "p"})
        .Method<&M::Log10>("Log10", {"f"})
        .Method<&M::Ceil>("Ceil", {"f"})
        .Method<&M::Floor>("Floor", {"f"})
        .Method<&M::CeilToInt>("CeilToInt", {"f"})
        .Method<&M::FloorToInt>("FloorToInt", {"f"})
        .Method<&M::Round>("Round", {"f"})
        .Method<&M::RoundToInt>("RoundToInt", {"f"})
        .Method<&M::Sign>("Sign", {"f"})
        .Method<&M::Clamp>("Clamp", {"value", "min", "max"})
        .Method<&M::ClampInt>("ClampInt", {"value", "min", "max"})
        .Method<&M::Clamp01>("Clamp01", {"value"})
        .Method<&M::Lerp>("Lerp", {"a", "b", "t"})
        .Method<&M::LerpUnclamped>("LerpUnclamped", {"a", "b", "t"})
        .Method<&M::LerpAngle>("LerpAngle", {"a", "b", "t"})
        .Method<&M::MoveTowards>("MoveTowards", {"current", "target", "maxDelta"})
        .Method<&M::MoveTowardsAngle>("MoveTowardsAngle", {"current", "target", "maxDelta"})
        .Method<&M::SmoothStep>("SmoothStep", {"from", "to", "t"})
        .Method<&M::Gamma>("Gamma", {"value", "absmax", "gamma"})
        .Method<&M::Approximately>("Approximately", {"a", "b"})
        .Method<&M::Repeat>("Repeat", {"t", "length"})
        .Method<&M::PingPong>("PingPong", {"t", "length"})
        .Method<&M::InverseLerp>("InverseLerp", {"a", "b", "value"})
        .Method<&M::DeltaAngle>("DeltaAngle", {"current", "target"})
        .Method<&M::LineIntersection>("LineIntersection", {"p1", "p2", "p3", "p4", "result"})
        .Method<&M::LineSegmentIntersection>("LineSegmentIntersection", {"p1", "p2", "p3", "p4", "result"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Random, kCore, "QueltEngine", "Random")
{
    using R = QueltEngine::Random;
    decl.Sealed()
        .Method<static_cast<float (*)(float, float)>(&R::Range)>("Range", {"min", "max"})
        .Method<static_cast<int32_t (*)(int32_t, int32_t)>(&R::Range)>("Range", {"min", "max"})
        .Method<&R::IntegerRange>("IntegerRange", {"min", "max"})
        .Method<&R::RandomRangeInt>("RandomRangeInt", {"min", "max"});
}
QUELT_SCRIPT_CLASS(QueltEngine::PropertyAttribute, kCore, "QueltEngine", "PropertyAttribute")
{
    decl.Parent<System::Attribute>().Abstract();
}
QUELT_SCRIPT_CLASS(QueltEngine::RangeAttribute, kCore, "QueltEngine", "RangeAttribute")
{
    using R = QueltEngine::RangeAttribute;
    decl.Parent<QueltEngine::PropertyAttribute>()
        .Sealed()
        .Field<&R::min>("min")
        .Field<&R::max>("max")
        .Method<&R::Ctor>(".ctor", {"min", "max"});
}
QUELT_SCRIPT_CLASS(QueltEngine::ColorUtility, kCore, "QueltEngine", "ColorUtility")
{
    using C = QueltEngine::ColorUtility;
    decl.Sealed().Method<&C::TryParseHtmlString>("TryParseHtmlString", {"htmlString", "color"});
}
QUELT_SCRIPT_CLASS(QueltEngine::LayerMask, kCore, "QueltEngine", "LayerMask")
{
    using L = QueltEngine::LayerMask;
    decl.Field<&L::m_Mask>("m_Mask", scriptruntime::kFieldAttrPrivate)
        .Method<&L::NameToLayer>("NameToLayer", {"layerName"})
        .Method<&L::GetMask>("GetMask", {"layerNames"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Plane, kCore, "QueltEngine", "Plane")
{
    using P = QueltEngine::Plane;
    decl.Field<&P::m_Normal>("m_Normal", scriptruntime::kFieldAttrPrivate)
        .Field<&P::m_Distance>("m_Distance", scriptruntime::kFieldAttrPrivate)
        .ReadOnlyProperty<&P::get_normal>("normal")
        .ReadOnlyProperty<&P::get_distance>("distance")
        .Method<&P::Raycast>("Raycast", {"ray", "enter"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Playables::PlayableHandle, kCore, "QueltEngine.Playables", "PlayableHandle")
{
    using H = QueltEngine::Playables::PlayableHandle;
    decl.Field<&H::m_Handle>("m_Handle", scriptruntime::kFieldAttrPrivate)
        .Field<&H::m_Version>("m_Version", scriptruntime::kFieldAttrPrivate)
        .Method<&H::IsValid>("IsValid")
        .Method<&H::GetPlayableType>("GetPlayableType")
        .Method<&H::CompareVersion>("CompareVersion", {"lhs", "rhs"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Playables::Playable, kCore, "QueltEngine.Playables", "Playable")
{
    using P = QueltEngine::Playables::Playable;
    decl.Field<&P::m_Handle>("m_Handle", scriptruntime::kFieldAttrPrivate).Method<&P::get_Null>("get_Null");
}
QUELT_SCRIPT_CLASS(QueltEngine::Playables::PlayableOutputHandle, kCore, "QueltEngine.Playables", "PlayableOutputHandle")
{
    using H = QueltEngine::Playables::PlayableOutputHandle;
    decl.Field<&H::m_Handle>("m_Handle", scriptruntime::kFieldAttrPrivate)
        .Field<&H::m_Version>("m_Version", scriptruntime::kFieldAttrPrivate)
        .Method<&H::get_Null>("get_Null")
        .Method<&H::SameHandle>("SameHandle", {"lhs", "rhs"})
        .Method<&H::op_Equality>("op_Equality", {"lhs", "rhs"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Playables::PlayableOutput, kCore, "QueltEngine.Playables", "PlayableOutput")
{
    using O = QueltEngine::Playables::PlayableOutput;
    decl.Field<&O::m_Handle>("m_Handle", scriptruntime::kFieldAttrPrivate).Method<&O::get_Null>("get_Null");
}
QUELT_SCRIPT_CLASS(QueltEngine::BootConfigData, kCore, "QueltEngine", "BootConfigData")
{
    using B = QueltEngine::BootConfigData;
    decl.Sealed()
        .Field<&B::m_Ptr>("m_Ptr", scriptruntime::kFieldAttrPrivate)
        .Method<&B::WrapBootConfigData>("WrapBootConfigData", {"nativePtr"});
}
QUELT_SCRIPT_CLASS(Quelt::Jobs::JobHandle, kCore, "Quelt.Jobs", "JobHandle")
{
    using J = Quelt::Jobs::JobHandle;
    decl.Field<&J::jobGroup>("jobGroup", scriptruntime::kFieldAttrPrivate)
        .Field<&J::version>("version", scriptruntime::kFieldAttrPrivate)
        .Method<&J::ScheduleBatchedJobs>("ScheduleBatchedJobs");
}
QUELT_SCRIPT_CLASS(Quelt::Jobs::LowLevel::Unsafe::JobsUtility, kCore, "Quelt.Jobs.LowLevel.Unsafe", "JobsUtility")
{
    using U = Quelt::Jobs::LowLevel::Unsafe::JobsUtility;
    decl.Sealed()
        .Method<static_cast<void* (*)(sr::Object*, sr::Object*, int32_t, sr::Object*, sr::Object*, sr::Object*)>(
            &U::CreateJobReflectionData)>("CreateJobReflectionData", {"wrapperJobType", "userJobType", "jobType",
                                                                      "managedJobFunction0", "managedJobFunction1",
                                                                      "managedJobFunction2"})
        .Method<static_cast<void* (*)(sr::Object*, int32_t, sr::Object*, sr::Object*, sr::Object*)>(&U::CreateJobReflectionData)>(
            "CreateJobReflectionData", {"type", "jobType", "managedJobFunction0", "managedJobFunction1", "managedJobFunction2"});
}
QUELT_SCRIPT_CLASS(Quelt::Collections::Allocator, kCore, "Quelt.Collections", "Allocator") {}
QUELT_SCRIPT_CLASS(Quelt::Collections::LowLevel::Unsafe::UnsafeUtility, kCore, "Quelt.Collections.LowLevel.Unsafe", "UnsafeUtility")
{
    using U = Quelt::Collections::LowLevel::Unsafe::UnsafeUtility;
    decl.Sealed().Method<&U::Free>("Free", {"memory", "allocator"});
}
