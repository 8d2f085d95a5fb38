#pragma once
// Script-side AnimationCurve, Keyframe and Gradient. A curve or gradient owns
// one native object from its constructor to its finaliser; evaluation, key
// editing and sorting happen natively.
#include "ScriptAPI/Core/QueltEngineMath.h"

namespace QueltEngine {

enum class WrapMode : int32_t { Once = 1, Loop = 2, PingPong = 4, Default = 0, ClampForever = 8, Clamp = 1 };

struct Keyframe {
    float m_Time, m_Value, m_InTangent, m_OutTangent;
    int32_t m_WeightedMode;
    float m_InWeight, m_OutWeight;

    static Keyframe New(float time, float value) { return Keyframe{time, value, 0, 0, 0, 0, 0}; }
    static Keyframe New(float time, float value, float inTangent, float outTangent)
    {
        return Keyframe{time, value, inTangent, outTangent, 0, 0, 0};
    }
    static Keyframe New(float time, float value, float inTangent, float outTangent, float inWeight, float outWeight)
    {
        return Keyframe{time, value, inTangent, outTangent, 3, inWeight, outWeight};
    }
    float get_time() const { return m_Time; }
    void set_time(float v) { m_Time = v; }
    float get_value() const { return m_Value; }
    void set_value(float v) { m_Value = v; }
    float get_inTangent() const { return m_InTangent; }
    void set_inTangent(float v) { m_InTangent = v; }
    float get_outTangent() const { return m_OutTangent; }
    void set_outTangent(float v) { m_OutTangent = v; }
    int32_t get_weightedMode() const { return m_WeightedMode; }
    void set_weightedMode(int32_t v) { m_WeightedMode = v; }
    float get_inWeight() const { return m_InWeight; }
    void set_inWeight(float v) { m_InWeight = v; }
    float get_outWeight() const { return m_OutWeight; }
    void set_outWeight(float v) { m_OutWeight = v; }
};

struct GradientColorKey {
    Color color;
    float time;
};

struct AnimationCurve : scriptruntime::Object {
    void* m_Ptr;

    // new AnimationCurve(keys) / new AnimationCurve(): null keys give an empty curve.
    static AnimationCurve* New(scriptruntime::Array* keys = nullptr);
    static void Finalize(scriptruntime::Object* self);
    float Evaluate(float time);
    scriptruntime::Array* get_keys();
    void set_keys(scriptruntime::Array* keys);
    int32_t AddKey(float time, float value);
    int32_t AddKey(Keyframe key);
    int32_t MoveKey(int32_t index, Keyframe key);
    void RemoveKey(int32_t index);
    Keyframe get_Item(int32_t index);
    int32_t get_length();
    void SmoothTangents(int32_t index, float weight);
    WrapMode get_preWrapMode();
    void set_preWrapMode(WrapMode value);
    WrapMode get_postWrapMode();
    void set_postWrapMode(WrapMode value);
    static AnimationCurve* Constant(float timeStart, float timeEnd, float value);
    static AnimationCurve* Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve* EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    bool Equals(scriptruntime::Object* other);
    bool Equals(AnimationCurve* other);
    int32_t GetHashCode();
};

struct Gradient : scriptruntime::Object {
    void* m_Ptr;

    static Gradient* New();
    static void Finalize(scriptruntime::Object* self);
    scriptruntime::Array* get_colorKeys();
    bool Equals(scriptruntime::Object* other);
    bool Equals(Gradient* other);
    int32_t GetHashCode();
};

} // namespace QueltEngine
