#pragma once
// Script-side numerics of the core module: Mathf, the Matrix4x4 and Bounds
// members, Color and Color32 arithmetic, the shared random draws, HTML colour
// parsing, layer masks, planes, playable handles and the job and native-memory
// entry points. Everything is single-precision script arithmetic in a fixed
// order; the few native operations are internal calls resolved on first use.
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "ScriptAPI/Core/QueltEngineDebug.h"

#include <cmath>

namespace QueltEngine {

struct Vector4 {
    float x, y, z, w;
    int32_t GetHashCode() const;
    bool Equals(const Vector4& other) const;
};

// A point and a unit direction; the direction is stored normalised.
struct Ray {
    Vector3 m_Origin;
    Vector3 m_Direction;
    static Ray New(Vector3 origin, Vector3 direction);
    Vector3 get_origin() const { return m_Origin; }
    void set_origin(Vector3 v) { m_Origin = v; }
    Vector3 get_direction() const { return m_Direction; }
    void set_direction(Vector3 v);
    Vector3 GetPoint(float distance) const;
    String* ToString() const;
    String* ToString(String* format) const;
};
struct Ray2D {
    Vector2 m_Origin;
    Vector2 m_Direction;
    static Ray2D New(Vector2 origin, Vector2 direction);
    Vector2 get_origin() const { return m_Origin; }
    void set_origin(Vector2 v) { m_Origin = v; }
    Vector2 get_direction() const { return m_Direction; }
    void set_direction(Vector2 v);
    Vector2 GetPoint(float distance) const;
    String* ToString() const;
    String* ToString(String* format) const;
};
struct RangeInt {
    int32_t start;
    int32_t length;
    static RangeInt New(int32_t start, int32_t length) { return {start, length}; }
    // Wraps around like the script side's 32-bit sum.
    int32_t get_end() const { return int32_t(uint32_t(start) + uint32_t(length)); }
};

struct Color32 {
    uint8_t r, g, b, a;
    // Each channel clamped to 0..1, times 255, truncated.
    static Color32 op_Implicit_FromColor(Color c);
    static Color op_Implicit_ToColor(Color32 c);
    // "RGBA(r, g, b, a)" of the four bytes.
    String* ToString() const;
};

// The float hash of the class library (the bits; both zeros hash alike).
int32_t FloatHash(float value);

struct Mathf : scriptruntime::Object {
    static float Epsilon;
    static constexpr float PI = 3.14159274f;
    static constexpr float Deg2Rad = 0.0174532924f;
    static constexpr float Rad2Deg = 57.29578f;

    // Natively computed.
    static int32_t ClosestPowerOfTwo(int32_t value);
    static bool IsPowerOfTwo(int32_t value);
    static int32_t NextPowerOfTwo(int32_t value);
    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);
    static Color CorrelatedColorTemperatureToRGB(float kelvin);
    static uint16_t FloatToHalf(float value);
    static float HalfToFloat(uint16_t value);
    static float PerlinNoise(float x, float y);

    static float Sin(float f);
    static float Cos(float f);
    static float Tan(float f);
    static float Asin(float f);
    static float Acos(float f);
    static float Atan(float f);
    static float Atan2(float y, float x);
    static float Sqrt(float f);
    static float Abs(float f) { return std::fabs(f); }
    static int32_t AbsInt(int32_t value);
    static float Min(float a, float b) { return a < b ? a : b; }
    static float MaxFloat(float a, float b) { return a > b ? a : b; }
    static int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    static float MinOfArray(scriptruntime::Array* values);
    static float MaxOfArray(scriptruntime::Array* values);
    static int32_t MinIntOfArray(scriptruntime::Array* values);
    static int32_t MaxIntOfArray(scriptruntime::Array* values);
    static float Pow(float f, float p);
    static float Exp(float power);
    static float Log(float f);
    static float LogBase(float f, float p);
    static float Log10(float f);
    static float Ceil(float f) { return std::ceil(f); }
    static float Floor(float f) { return std::floor(f); }
    static int32_t CeilToInt(float f);
    static int32_t FloorToInt(float f);
    static float Round(float f);
    static int32_t RoundToInt(float f);
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static float Clamp(float value, float min, float max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static int32_t ClampInt(int32_t value, int32_t min, int32_t max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float LerpAngle(float a, float b, float t)
    {
        float d = Repeat(b - a, 360.0f);
        if (d > 180.0f)
            d -= 360.0f;
        return a + d * Clamp01(t);
    }
    static float MoveTowards(float current, float target, float maxDelta)
    {
        if (std::fabs(target - current) <= maxDelta)
            return target;
        return current + Sign(target - current) * maxDelta;
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta)
    {
        const float d = DeltaAngle(current, target);
        if (-maxDelta < d && d < maxDelta)
            return target;
        return MoveTowards(current, current + d, maxDelta);
    }
    static float SmoothStep(float from, float to, float t);
    static float Gamma(float value, float absmax, float gamma);
    static bool Approximately(float a, float b);
    static float SmoothDamp(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
    {
        smoothTime = MaxFloat(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        const float e = 1.0f / (1.0f + x + x * (x * 0.48f) + x * (x * (x * 0.235f)));
        const float maxChange = maxSpeed * smoothTime;
        const float change = Clamp(current - target, -maxChange, maxChange);
        const float temp = (*currentVelocity + omega * change) * deltaTime;
        float newVelocity = (*currentVelocity - omega * temp) * e;
        float output = (current - change) + (change + temp) * e;
        if ((target - current > 0.0f) == (output > target)) {
            output = target;
            newVelocity = (target - target) / deltaTime;
        }
        *currentVelocity = newVelocity;
        return output;
    }
    static float SmoothDamp(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed);
    static float SmoothDamp(float current, float target, float* currentVelocity, float smoothTime);
    static float SmoothDampAngle(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
    {
        return SmoothDamp(current, current + DeltaAngle(current, target), currentVelocity, smoothTime, maxSpeed, deltaTime);
    }
    static float SmoothDampAngle(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed);
    static float SmoothDampAngle(float current, float target, float* currentVelocity, float smoothTime);
    static float Repeat(float t, float length)
    {
        return Clamp(t - Floor(t / length) * length, 0.0f, length);
    }
    static float PingPong(float t, float length);
    static float InverseLerp(float a, float b, float value);
    static float DeltaAngle(float current, float target)
    {
        float d = Repeat(target - current, 360.0f);
        if (d > 180.0f)
            d -= 360.0f;
        return d;
    }
    static bool LineIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2* result);
    static bool LineSegmentIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2* result);
};

struct Random : scriptruntime::Object {
    // t * min + (1 - t) * max, both ends reachable.
    static float Range(float min, float max);
    // min inclusive, max exclusive (either order); an empty range draws nothing.
    static int32_t RandomRangeInt(int32_t min, int32_t max);
    // The integer forms share RandomRangeInt's call and its slot.
    static int32_t Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
    static int32_t IntegerRange(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
};

// The base of attributes that tell the inspector how to show a serialised field.
struct PropertyAttribute : System::Attribute {};
// Marks a serialised number field with its minimum and maximum.
struct RangeAttribute : PropertyAttribute {
    float min;
    float max;
    void Ctor(float minValue, float maxValue) { min = minValue, max = maxValue; }
    static RangeAttribute* New(float min, float max);
};

struct ColorUtility : scriptruntime::Object {
    // "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name; false leaves white opaque.
    static bool TryParseHtmlString(String* htmlString, Color* color);
};

struct LayerMask {
    int32_t m_Mask;
    static int32_t op_Implicit(LayerMask mask) { return mask.m_Mask; }
    static LayerMask op_Implicit_FromInt(int32_t value) { return LayerMask{value}; }
    static int32_t NameToLayer(String* layerName);
    // The bits of every named layer that exists; a null list raises.
    static int32_t GetMask(scriptruntime::Array* layerNames);
};

// A plane through the points p with dot(normal, p) + distance == 0.
struct Plane {
    Vector3 m_Normal;
    float m_Distance;
    // normal normalised; the plane through point, or at distance.
    static Plane New(Vector3 inNormal, Vector3 inPoint);
    static Plane New(Vector3 inNormal, float d);
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    // The distance along the ray to the plane; false (with 0) when parallel,
    // false (with the negative distance) when the plane is behind the ray.
    bool Raycast(Ray ray, float* enter) const;
};

// The engine's boot configuration as scripts hold it.
struct BootConfigData : scriptruntime::Object {
    void* m_Ptr;
    // A zero address raises ArgumentException.
    static BootConfigData* New(void* nativePtr);
    // The engine calls this by name to hand its configuration to scripts.
    static BootConfigData* WrapBootConfigData(void* nativePtr) { return New(nativePtr); }
};

} // namespace QueltEngine

namespace QueltEngine::Playables {
struct PlayableHandle {
    void* m_Handle;
    uint32_t m_Version;
    static PlayableHandle get_Null() { return PlayableHandle{nullptr, 0}; }
    static bool op_Equality(PlayableHandle x, PlayableHandle y) { return CompareVersion(x, y); }
    static bool CompareVersion(PlayableHandle lhs, PlayableHandle rhs)
    {
        return lhs.m_Handle == rhs.m_Handle && lhs.m_Version == rhs.m_Version;
    }
    bool Equals(PlayableHandle other) const { return CompareVersion(*this, other); }
    bool EqualsObject(scriptruntime::Object* other) const;
    bool IsValid() const;
    // The script type of the playable; raises for the null or a stale handle.
    scriptruntime::Object* GetPlayableType() const;
};

struct Playable {
    PlayableHandle m_Handle;
    static Playable get_Null() { return Playable{PlayableHandle::get_Null()}; }
    bool Equals(Playable other) const { return PlayableHandle::op_Equality(m_Handle, other.m_Handle); }
};

struct PlayableOutputHandle {
    void* m_Handle;
    uint32_t m_Version;
    static PlayableOutputHandle get_Null() { return PlayableOutputHandle{nullptr, 0}; }
    static bool SameHandle(PlayableOutputHandle lhs, PlayableOutputHandle rhs)
    {
        return lhs.m_Handle == rhs.m_Handle && lhs.m_Version == rhs.m_Version;
    }
    static bool op_Equality(PlayableOutputHandle lhs, PlayableOutputHandle rhs) { return SameHandle(lhs, rhs); }
    bool Equals(PlayableOutputHandle other) const { return SameHandle(*this, other); }
    bool EqualsObject(scriptruntime::Object* other) const;
};

struct PlayableOutput {
    PlayableOutputHandle m_Handle;
    static PlayableOutput get_Null() { return PlayableOutput{PlayableOutputHandle::get_Null()}; }
    bool Equals(PlayableOutput other) const { return PlayableOutputHandle::op_Equality(m_Handle, other.m_Handle); }
};
} // namespace QueltEngine::Playables

namespace Quelt::Jobs {
struct JobHandle {
    void* jobGroup;
    int32_t version;
    // Hands the jobs collected on the main thread to the workers.
    static void ScheduleBatchedJobs();
};
} // namespace Quelt::Jobs

namespace Quelt::Jobs::LowLevel::Unsafe {
// The reflection data that schedules jobs of a script job type: the wrapper
// type the scheduler runs, the user's job type, the job kind and the three
// managed entry points. The one-type form uses the type as both.
struct JobsUtility : scriptruntime::Object {
    static void* CreateJobReflectionData(scriptruntime::Object* wrapperJobType, scriptruntime::Object* userJobType,
                                         int32_t jobType, scriptruntime::Object* managedJobFunction0,
                                         scriptruntime::Object* managedJobFunction1 = nullptr,
                                         scriptruntime::Object* managedJobFunction2 = nullptr);
    static void* CreateJobReflectionData(scriptruntime::Object* type, int32_t jobType,
                                         scriptruntime::Object* managedJobFunction0,
                                         scriptruntime::Object* managedJobFunction1 = nullptr,
                                         scriptruntime::Object* managedJobFunction2 = nullptr);
};
} // namespace Quelt::Jobs::LowLevel::Unsafe

namespace Quelt::Collections {
enum class Allocator : int32_t { Invalid = 0, None = 1, Temp = 2, TempJob = 3, Persistent = 4, AudioKernel = 5 };
} // namespace Quelt::Collections

namespace Quelt::Collections::LowLevel::Unsafe {
// Native memory for script containers. Script-runtime code only: no Lua
// binding exposes it.
struct UnsafeUtility : scriptruntime::Object {
    static void Free(void* memory, Allocator allocator);
};
} // namespace Quelt::Collections::LowLevel::Unsafe
