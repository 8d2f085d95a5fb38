#pragma once
// The light records global-illumination code hands over, and the one record
// (LightDataGI) the engine's lighting takes for every kind of light.
#include "ScriptAPI/Core/QueltEngineMath.h"

namespace QueltEngine::Experimental::GlobalIllumination {

enum class LightType : uint8_t { Directional = 0, Point = 1, Spot = 2, Rectangle = 3, Disc = 4 };
enum class LightMode : uint8_t { Realtime = 0, Mixed = 1, Baked = 2, Unknown = 3 };
enum class FalloffType : uint8_t { InverseSquared = 0, InverseSquaredNoRangeAttenuation = 1, Linear = 2, Legacy = 3, Undefined = 4 };

struct LinearColor {
    float m_red, m_green, m_blue, m_intensity;
};

struct DirectionalLight {
    int32_t instanceID;
    bool shadow;
    LightMode mode;
    Vector3 direction;
    LinearColor color;
    LinearColor indirectColor;
    float penumbraWidthRadian;
};

struct PointLight {
    int32_t instanceID;
    bool shadow;
    LightMode mode;
    Vector3 position;
    LinearColor color;
    LinearColor indirectColor;
    float range;
    float sphereRadius;
    FalloffType falloff;
};

struct SpotLight {
    int32_t instanceID;
    bool shadow;
    LightMode mode;
    Vector3 position;
    Quaternion orientation;
    LinearColor color;
    LinearColor indirectColor;
    float range;
    float sphereRadius;
    float coneAngle;
    float innerConeAngle;
    FalloffType falloff;
};

struct RectangleLight {
    int32_t instanceID;
    bool shadow;
    LightMode mode;
    Vector3 position;
    Quaternion orientation;
    LinearColor color;
    LinearColor indirectColor;
    float range;
    float width;
    float height;
    FalloffType falloff;
};

struct DiscLight {
    int32_t instanceID;
    bool shadow;
    LightMode mode;
    Vector3 position;
    Quaternion orientation;
    LinearColor color;
    LinearColor indirectColor;
    float range;
    float radius;
    FalloffType falloff;
};

struct LightDataGI {
    int32_t instanceID;
    LinearColor color;
    LinearColor indirectColor;
    Quaternion orientation;
    Vector3 position;
    float range;
    float coneAngle;
    float innerConeAngle;
    float shape0;
    float shape1;
    LightType type;
    LightMode mode;
    uint8_t shadow;
    FalloffType falloff;

    void Init(const DirectionalLight& light);
    void Init(const PointLight& light);
    void Init(const SpotLight& light);
    void Init(const RectangleLight& light);
    void Init(const DiscLight& light);
};

} // namespace QueltEngine::Experimental::GlobalIllumination
