// Script-side rotations: the members computed here and the ones that go to
// the engine through the `_Injected` calls. Every constant and order of
// operations is what game code's results depend on, so they stay as written.
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "ScriptAPI/Core/QueltEngineMath.h"

#include <algorithm>
#include <cmath>

namespace sr = scriptruntime;

namespace QueltEngine {

namespace {
bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The slots are shared by the public members and their `_Injected` twins
// because both name the same text.
#define QUATERNION_ICALL(Type, Name) QUELT_SCRIPT_ICALL(Type, "QueltEngine.Quaternion::" Name)
using QQ = void (*)(Quaternion*, Quaternion*);
using VQ = void (*)(Vector3*, Quaternion*);
using QV = void (*)(Quaternion*, Vector3*);
using VVQ = void (*)(Vector3*, Vector3*, Quaternion*);
using QQFQ = void (*)(Quaternion*, Quaternion*, float, Quaternion*);
using QVF = void (*)(Quaternion*, Vector3*, float*);
using FVQ = void (*)(float, Vector3*, Quaternion*);
} // namespace

float Quaternion::get_Item(int32_t index) const
{
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: sr::Throw("System", "IndexOutOfRangeException", "Invalid Quaternion index!");
    }
}

void Quaternion::set_Item(int32_t index, float value)
{
    switch (index) {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    case 3: w = value; break;
    default: sr::Throw("System", "IndexOutOfRangeException", "Invalid Quaternion index!");
    }
}

float Quaternion::Angle(Quaternion a, Quaternion b)
{
    const float dot = Dot(a, b);
    if (IsDotEqual(dot))
        return 0.0f;
    // A NaN dot takes the 1 and so yields 0.
    const float clamped = std::fabs(dot) < 1.0f ? std::fabs(dot) : 1.0f;
    return std::acos(clamped) * 2.0f * kRad2Deg;
}

Quaternion Quaternion::Euler(float ex, float ey, float ez)
{
    return Internal_FromEulerRad({ex * kDeg2Rad, ey * kDeg2Rad, ez * kDeg2Rad});
}
Quaternion Quaternion::Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }

Vector3 Quaternion::get_eulerAngles() const
{
    const Vector3 r = Internal_ToEulerRad(*this);
    return WrapEulerDegrees({r.x * kRad2Deg, r.y * kRad2Deg, r.z * kRad2Deg});
}
void Quaternion::set_eulerAngles(Vector3 value)
{
    *this = Internal_FromEulerRad({value.x * kDeg2Rad, value.y * kDeg2Rad, value.z * kDeg2Rad});
}

Vector3 Quaternion::WrapEulerDegrees(Vector3 euler)
{
    auto wrap = [](float c) {
        if (c < kWrapLow)
            return c + 360.0f;
        if (c > kWrapHigh)
            return c - 360.0f;
        return c;
    };
    return {wrap(euler.x), wrap(euler.y), wrap(euler.z)};
}

void Quaternion::ToAngleAxis(float* angle, Vector3* axis) const
{
    Internal_ToAxisAngleRad(*this, axis, angle);
    *angle *= kRad2Deg;
}

void Quaternion::SetFromToRotation(Vector3 fromDirection, Vector3 toDirection)
{
    *this = FromToRotation(fromDirection, toDirection);
}
Quaternion Quaternion::LookRotation(Vector3 forward) { return LookRotation(forward, Vector3::get_up()); }
void Quaternion::SetLookRotation(Vector3 view) { *this = LookRotation(view, Vector3::get_up()); }
void Quaternion::SetLookRotation(Vector3 view, Vector3 up) { *this = LookRotation(view, up); }

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta)
{
    const float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    // No lower clamp: a negative delta turns away from `to`.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

int32_t Quaternion::GetHashCode() const
{
    return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
}
bool Quaternion::Equals(const Quaternion& other) const
{
    return SameFloat(x, other.x) && SameFloat(y, other.y) && SameFloat(z, other.z) && SameFloat(w, other.w);
}
bool Quaternion::EqualsObject(sr::Object* other) const
{
    if (other == nullptr || other->klass != sr::ClassOf<Quaternion>::Get())
        return false;
    return Equals(*static_cast<const Quaternion*>(sr::Unbox(other)));
}

// ---- over the engine's calls ----

Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection)
{
    Quaternion ret{};
    FromToRotation_Injected(&fromDirection, &toDirection, &ret);
    return ret;
}
Quaternion Quaternion::Inverse(Quaternion rotation)
{
    Quaternion ret{};
    Inverse_Injected(&rotation, &ret);
    return ret;
}
Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    Quaternion ret{};
    Slerp_Injected(&a, &b, t, &ret);
    return ret;
}
Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t)
{
    Quaternion ret{};
    SlerpUnclamped_Injected(&a, &b, t, &ret);
    return ret;
}
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t)
{
    Quaternion ret{};
    Lerp_Injected(&a, &b, t, &ret);
    return ret;
}
Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t)
{
    Quaternion ret{};
    LerpUnclamped_Injected(&a, &b, t, &ret);
    return ret;
}
Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion ret{};
    Internal_FromEulerRad_Injected(&euler, &ret);
    return ret;
}
Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 ret{};
    Internal_ToEulerRad_Injected(&rotation, &ret);
    return ret;
}
void Quaternion::Internal_ToAxisAngleRad(Quaternion q, Vector3* axis, float* angle)
{
    // The outputs are the caller's own variables; only the value is copied.
    Internal_ToAxisAngleRad_Injected(&q, axis, angle);
}
Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
{
    Quaternion ret{};
    AngleAxis_Injected(angle, &axis, &ret);
    return ret;
}
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    Quaternion ret{};
    LookRotation_Injected(&forward, &upwards, &ret);
    return ret;
}

void Quaternion::FromToRotation_Injected(Vector3* f, Vector3* t, Quaternion* ret)
{
    QUATERNION_ICALL(VVQ, "FromToRotation_Injected(QueltEngine.Vector3&,QueltEngine.Vector3&,QueltEngine.Quaternion&)")(f, t, ret);
}
void Quaternion::Inverse_Injected(Quaternion* rotation, Quaternion* ret)
{
    QUATERNION_ICALL(QQ, "Inverse_Injected(QueltEngine.Quaternion&,QueltEngine.Quaternion&)")(rotation, ret);
}
void Quaternion::Slerp_Injected(Quaternion* a, Quaternion* b, float t, Quaternion* ret)
{
    QUATERNION_ICALL(QQFQ, "Slerp_Injected(QueltEngine.Quaternion&,QueltEngine.Quaternion&,System.Single,QueltEngine.Quaternion&)")(a, b, t, ret);
}
void Quaternion::SlerpUnclamped_Injected(Quaternion* a, Quaternion* b, float t, Quaternion* ret)
{
    QUATERNION_ICALL(QQFQ, "SlerpUnclamped_Injected(QueltEngine.Quaternion&,QueltEngine.Quaternion&,System.Single,QueltEngine.Quaternion&)")(
        a, b, t, ret);
}
void Quaternion::Lerp_Injected(Quaternion* a, Quaternion* b, float t, Quaternion* ret)
{
    QUATERNION_ICALL(QQFQ, "Lerp_Injected(QueltEngine.Quaternion&,QueltEngine.Quaternion&,System.Single,QueltEngine.Quaternion&)")(a, b, t, ret);
}
void Quaternion::LerpUnclamped_Injected(Quaternion* a, Quaternion* b, float t, Quaternion* ret)
{
    QUATERNION_ICALL(QQFQ, "LerpUnclamped_Injected(QueltEngine.Quaternion&,QueltEngine.Quaternion&,System.Single,QueltEngine.Quaternion&)")(
        a, b, t, ret);
}
void Quaternion::Internal_FromEulerRad_Injected(Vector3* euler, Quaternion* ret)
{
    QUATERNION_ICALL(VQ, "Internal_FromEulerRad_Injected(QueltEngine.Vector3&,QueltEngine.Quaternion&)")(euler, ret);
}
void Quaternion::Internal_ToEulerRad_Injected(Quaternion* rotation, Vector3* ret)
{
    QUATERNION_ICALL(QV, "Internal_ToEulerRad_Injected(QueltEngine.Quaternion&,QueltEngine.Vector3&)")(rotation, ret);
}
void Quaternion::Internal_ToAxisAngleRad_Injected(Quaternion* q, Vector3* axis, float* angle)
{
    QUATERNION_ICALL(QVF, "Internal_ToAxisAngleRad_Injected(QueltEngine.Quaternion&,QueltEngine.Vector3&,System.Single&)")(q, axis, angle);
}
void Quaternion::AngleAxis_Injected(float angle, Vector3* axis, Quaternion* ret)
{
    QUATERNION_ICALL(FVQ, "AngleAxis_Injected(System.Single,QueltEngine.Vector3&,QueltEngine.Quaternion&)")(angle, axis, ret);
}
void Quaternion::LookRotation_Injected(Vector3* forward, Vector3* upwards, Quaternion* ret)
{
    QUATERNION_ICALL(VVQ, "LookRotation_Injected(QueltEngine.Vector3&,QueltEngine.Vector3&,QueltEngine.Quaternion&)")(forward, upwards, ret);
}

} // namespace QueltEngine
