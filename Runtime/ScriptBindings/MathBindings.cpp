// The script API's numeric internal calls: the shared random draws, HTML
// colour parsing, the Mathf helpers computed natively, and the Bounds,
// Matrix4x4, Vector3 and Quaternion operations ("_Injected": records by
// address, the result through the last address). All arithmetic is single
// precision in the order the script contract fixes.
#include "Runtime/ScriptBindings/MathBindings.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/QuaternionMath.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/RotationConversions.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
// Script draws share one generator. Each advance of its four words happens
// under this flag, so draws from several threads each take one whole step of
// the sequence and none is torn or repeated; one thread alone sees exactly the
// generator's sequence.
std::atomic_flag s_RandomBusy = ATOMIC_FLAG_INIT;

// Rotation order of the script API's Euler angles: z first, then x, then y.
constexpr int kScriptRotationOrder = 4;

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < 1e-5f)
        return Quaternionf::identity();
    return q / length;
}

Quaternionf LerpQuaternion(const Quaternionf& a, Quaternionf b, float t)
{
    if (Dot(a, b) < 0.0f)
        b = -b;
    const Quaternionf r = a + (b - a) * t;
    return r / Magnitude(r);
}
} // namespace

namespace ScriptBindingsMath
{
uint32_t DrawSharedRandom()
{
    while (s_RandomBusy.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    const uint32_t draw = GetGlobalRandom().Get();
    s_RandomBusy.clear(std::memory_order_release);
    return draw;
}

float RandomRange(float min, float max)
{
    const float t = Rand::GetFloatFromInt(DrawSharedRandom());
    return t * min + (1.0f - t) * max;
}

int32_t RandomRangeInt(int32_t min, int32_t max)
{
    if (min < max)
        return int32_t(uint32_t(min) + DrawSharedRandom() % (uint32_t(max) - uint32_t(min)));
    if (min > max)
        return int32_t(uint32_t(min) - DrawSharedRandom() % (uint32_t(min) - uint32_t(max)));
    return min; // an empty range leaves the generator where it was
}

int32_t NextPowerOfTwo(int32_t value)
{
    uint32_t v = uint32_t(value) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return int32_t(v + 1u);
}

int32_t ClosestPowerOfTwo(int32_t value)
{
    const uint32_t n = uint32_t(NextPowerOfTwo(value));
    const uint32_t half = n >> 1;
    if (uint32_t(value) - half < n - uint32_t(value))
        return int32_t(half);
    return int32_t(n);
}

bool IsPowerOfTwo(int32_t value)
{
    const uint32_t v = uint32_t(value);
    return (v & (v - 1u)) == 0;
}

float GammaToLinearSpace(float v) { return ::GammaToLinearSpace(v); }
float LinearToGammaSpace(float v) { return ::LinearToGammaSpace(v); }

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0)
    {
        if (mantissa == 0)
            bits = sign;
        else
        {
            // A subnormal half is a normal float: shift the mantissa up to its
            // leading one and lower the exponent to match.
            exponent = 127 - 15 + 1;
            while ((mantissa & 0x400u) == 0)
            {
                mantissa <<= 1;
                --exponent;
            }
            mantissa &= 0x3FFu;
            bits = sign | (exponent << 23) | (mantissa << 13);
        }
    }
    else if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    float out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

} // namespace ScriptBindingsMath

namespace BoundsScripting
{
bool Contains(const ScriptBindingsMath::Bounds& b, const Vector3f& p)
{
    for (int i = 0; i < 3; ++i)
        if (!(b.center[i] - b.extents[i] <= p[i] && p[i] <= b.center[i] + b.extents[i]))
            return false;
    return true;
}

float SqrDistance(const ScriptBindingsMath::Bounds& b, const Vector3f& p)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float d = std::fabs(p[i] - b.center[i]) - b.extents[i];
        if (d < 0.0f)
            d = 0.0f;
        sum += d * d;
    }
    return sum;
}

Vector3f ClosestPoint(const ScriptBindingsMath::Bounds& b, const Vector3f& p)
{
    Vector3f out = p;
    for (int i = 0; i < 3; ++i)
    {
        const float lo = b.center[i] - b.extents[i];
        const float hi = b.center[i] + b.extents[i];
        if (out[i] < lo)
            out[i] = lo;
        else if (out[i] > hi)
            out[i] = hi;
    }
    return out;
}
} // namespace BoundsScripting

namespace MatrixScripting
{
Matrix4x4f TRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix4x4f m;
    m.SetTRS(position, rotation, scale);
    return m;
}
} // namespace MatrixScripting

namespace QuaternionScripting
{
namespace
{
float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
} // namespace

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t) { return QuaternionSlerp(a, b, Clamp01(t)); }
Quaternionf SlerpUnclamped(const Quaternionf& a, const Quaternionf& b, float t) { return QuaternionSlerp(a, b, t); }
Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t) { return LerpQuaternion(a, b, Clamp01(t)); }
Quaternionf LerpUnclamped(const Quaternionf& a, const Quaternionf& b, float t) { return LerpQuaternion(a, b, t); }

Vector3f ToEuler(const Quaternionf& q)
{
    return QuaternionToEuler(NormalizedOrIdentity(q), kScriptRotationOrder);
}

void ToAxisAngle(const Quaternionf& q, Vector3f* axis, float* angle)
{
    const Quaternionf n = NormalizedOrIdentity(q);
    *angle = 2.0f * std::acos(n.w);
    if (std::fabs(*angle) <= 1e-6f)
        *axis = Vector3f(1.0f, 0.0f, 0.0f);
    else
        *axis = Vector3f(n.x, n.y, n.z) / std::sqrt(1.0f - n.w * n.w);
}

Quaternionf AngleAxis(float angleDegrees, const Vector3f& axis)
{
    const float length = Magnitude(axis);
    if (length > 1e-6f)
    {
        const float h = angleDegrees / 360.0f * 2.0f * 3.1415927f * 0.5f;
        const float s = std::sin(h) / length;
        return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(h));
    }
    return Quaternionf::identity();
}

Quaternionf LookRotation(const Vector3f& forward, const Vector3f& upwards)
{
    Quaternionf q = Quaternionf::identity();
    if (LookRotationToQuaternion(forward, upwards, &q))
        return q;
    const float length = Magnitude(forward);
    if (length > 1e-5f)
        return MatrixToQuaternion(FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), forward / length));
    LogString("Look rotation viewing vector is zero");
    return Quaternionf::identity();
}
} // namespace QuaternionScripting


namespace ScriptBindings::QueltEngine
{
namespace SM = ScriptBindingsMath;

namespace Random
{
float Range(float min, float max) { return SM::RandomRange(min, max); }
int32_t RandomRangeInt(int32_t min, int32_t max) { return SM::RandomRangeInt(min, max); }
} // namespace Random

namespace ColorUtility
{
bool DoTryParseHtmlColor(ScriptingStringPtr text, ColorRGBA32* color)
{
    const core::string utf8 = text ? Scripting::StringToCore(text) : core::string();
    ColorRGBA32 parsed;
    const bool ok = TryParseHtmlColor(std::string_view(utf8.c_str(), utf8.size()), &parsed);
    *color = parsed;
    return ok;
}
} // namespace ColorUtility

namespace Mathf
{
int32_t ClosestPowerOfTwo(int32_t v) { return SM::ClosestPowerOfTwo(v); }
int32_t NextPowerOfTwo(int32_t v) { return SM::NextPowerOfTwo(v); }
bool IsPowerOfTwo(int32_t v) { return SM::IsPowerOfTwo(v); }
float GammaToLinearSpace(float v) { return SM::GammaToLinearSpace(v); }
float LinearToGammaSpace(float v) { return SM::LinearToGammaSpace(v); }
void CorrelatedColorTemperatureToRGB_Injected(float kelvin, ColorRGBAf* out) { *out = ::CorrelatedColorTemperatureToRGB(kelvin); }
uint16_t FloatToHalf(float v) { return ::FloatToHalf(v); }
float HalfToFloat(uint16_t v) { return SM::HalfToFloat(v); }
float PerlinNoise(float x, float y) { return (PerlinNoise2D(x, y) + 0.69f) / 1.483f; }
} // namespace Mathf

namespace Bounds
{
bool Contains_Injected(const SM::Bounds* b, const Vector3f* p) { return BoundsScripting::Contains(*b, *p); }
float SqrDistance_Injected(const SM::Bounds* b, const Vector3f* p) { return BoundsScripting::SqrDistance(*b, *p); }
bool IntersectRayAABB_Injected(const ::Ray* ray, const SM::Bounds* b, float* distance)
{
    float tNear = 0.0f;
    const bool hit = ::IntersectRayAABB(*ray, AABB(b->center, b->extents), tNear);
    *distance = tNear;
    return hit;
}
void ClosestPoint_Injected(const SM::Bounds* b, const Vector3f* p, Vector3f* out) { *out = BoundsScripting::ClosestPoint(*b, *p); }
} // namespace Bounds

namespace Matrix4x4
{
void GetLossyScale_Injected(const Matrix4x4f* m, Vector3f* out) { *out = m->GetLossyScale(); }
void TRS_Injected(const Vector3f* t, const Quaternionf* q, const Vector3f* s, Matrix4x4f* out)
{
    *out = MatrixScripting::TRS(*t, *q, *s);
}
} // namespace Matrix4x4

namespace Vector3
{
void Slerp_Injected(const Vector3f* a, const Vector3f* b, float t, Vector3f* out)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    *out = SlerpVector(*a, *b, t);
}
void SlerpUnclamped_Injected(const Vector3f* a, const Vector3f* b, float t, Vector3f* out) { *out = SlerpVector(*a, *b, t); }
void OrthoNormalize2(Vector3f* normal, Vector3f* tangent) { OrthoNormalize(normal, tangent); }
void OrthoNormalize3(Vector3f* normal, Vector3f* tangent, Vector3f* binormal) { OrthoNormalize(normal, tangent, binormal); }
void RotateTowards_Injected(const Vector3f* current, const Vector3f* target, float maxRadiansDelta, float maxMagnitudeDelta, Vector3f* out)
{
    *out = ::RotateTowards(*current, *target, maxRadiansDelta, maxMagnitudeDelta);
}
} // namespace Vector3

namespace Quaternion
{
void FromToRotation_Injected(const Vector3f* from, const Vector3f* to, Quaternionf* out) { *out = FromToQuaternion(*from, *to); }
void Inverse_Injected(const Quaternionf* q, Quaternionf* out) { *out = Conjugate(*q); }
void Slerp_Injected(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* out) { *out = QuaternionScripting::Slerp(*a, *b, t); }
void SlerpUnclamped_Injected(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* out)
{
    *out = QuaternionScripting::SlerpUnclamped(*a, *b, t);
}
void Lerp_Injected(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* out) { *out = QuaternionScripting::Lerp(*a, *b, t); }
void LerpUnclamped_Injected(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* out)
{
    *out = QuaternionScripting::LerpUnclamped(*a, *b, t);
}
void Internal_FromEulerRad_Injected(const Vector3f* euler, Quaternionf* out) { *out = EulerToQuaternion(*euler, kScriptRotationOrder); }
void Internal_ToEulerRad_Injected(const Quaternionf* q, Vector3f* out)
{
    *out = QuaternionScripting::ToEuler(*q);
}
void Internal_ToAxisAngleRad_Injected(const Quaternionf* q, Vector3f* axis, float* angle) { QuaternionScripting::ToAxisAngle(*q, axis, angle); }
void AngleAxis_Injected(float angle, const Vector3f* axis, Quaternionf* out) { *out = QuaternionScripting::AngleAxis(angle, *axis); }
void LookRotation_Injected(const Vector3f* forward, const Vector3f* upwards, Quaternionf* out) { *out = QuaternionScripting::LookRotation(*forward, *upwards); }
} // namespace Quaternion
} // namespace ScriptBindings::QueltEngine

#define SB ScriptBindings::QueltEngine
QUELT_INTERNAL_CALL("QueltEngine.Random::Range", &SB::Random::Range);
QUELT_INTERNAL_CALL("QueltEngine.Random::RandomRangeInt", &SB::Random::RandomRangeInt);
QUELT_INTERNAL_CALL("QueltEngine.ColorUtility::DoTryParseHtmlColor", &SB::ColorUtility::DoTryParseHtmlColor);
QUELT_INTERNAL_CALL("QueltEngine.Mathf::ClosestPowerOfTwo", &SB::Mathf::ClosestPowerOfTwo);
QUELT_INTERNAL_CALL("QueltEngine.Mathf::NextPowerOfTwo", &SB::Mathf::NextPowerOfTwo);
QUELT_INTERNAL_CALL("QueltEngine.Mathf::IsPowerOfTwo", &SB::Mathf::IsPowerOfTwo);
QUELT_INTERNAL_CALL("QueltEngine.Mathf::GammaToLinearSpace", &SB::Mathf::GammaToLinearSpace);
QUELT_INTERNAL_CALL("QueltEngine.Mathf::LinearToGammaSpace", &SB::Mathf::LinearToGammaSpace);
QUELT_INTERNAL_CALL("QueltEngine.Mathf::CorrelatedColorTemperatureToRGB_Injected", &SB::Mathf::CorrelatedColorTemperatureToRGB_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Mathf::FloatToHalf", &SB::Mathf::FloatToHalf);
QUELT_INTERNAL_CALL("QueltEngine.Mathf::HalfToFloat", &SB::Mathf::HalfToFloat);
QUELT_INTERNAL_CALL("QueltEngine.Mathf::PerlinNoise", &SB::Mathf::PerlinNoise);
QUELT_INTERNAL_CALL("QueltEngine.Bounds::Contains_Injected", &SB::Bounds::Contains_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Bounds::SqrDistance_Injected", &SB::Bounds::SqrDistance_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Bounds::IntersectRayAABB_Injected", &SB::Bounds::IntersectRayAABB_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Bounds::ClosestPoint_Injected", &SB::Bounds::ClosestPoint_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Matrix4x4::GetLossyScale_Injected", &SB::Matrix4x4::GetLossyScale_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Matrix4x4::TRS_Injected", &SB::Matrix4x4::TRS_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Vector3::Slerp_Injected", &SB::Vector3::Slerp_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Vector3::SlerpUnclamped_Injected", &SB::Vector3::SlerpUnclamped_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Vector3::OrthoNormalize2", &SB::Vector3::OrthoNormalize2);
QUELT_INTERNAL_CALL("QueltEngine.Vector3::OrthoNormalize3", &SB::Vector3::OrthoNormalize3);
QUELT_INTERNAL_CALL("QueltEngine.Vector3::RotateTowards_Injected", &SB::Vector3::RotateTowards_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Quaternion::FromToRotation_Injected", &SB::Quaternion::FromToRotation_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Quaternion::Inverse_Injected", &SB::Quaternion::Inverse_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Quaternion::Slerp_Injected", &SB::Quaternion::Slerp_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Quaternion::SlerpUnclamped_Injected", &SB::Quaternion::SlerpUnclamped_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Quaternion::Lerp_Injected", &SB::Quaternion::Lerp_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Quaternion::LerpUnclamped_Injected", &SB::Quaternion::LerpUnclamped_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Quaternion::Internal_FromEulerRad_Injected", &SB::Quaternion::Internal_FromEulerRad_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Quaternion::Internal_ToEulerRad_Injected", &SB::Quaternion::Internal_ToEulerRad_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Quaternion::Internal_ToAxisAngleRad_Injected", &SB::Quaternion::Internal_ToAxisAngleRad_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Quaternion::AngleAxis_Injected", &SB::Quaternion::AngleAxis_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Quaternion::LookRotation_Injected", &SB::Quaternion::LookRotation_Injected);
#undef SB
