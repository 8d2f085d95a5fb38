// Every light record becomes one LightDataGI: identity, shadow and mode and
// both colours as they are, the geometry the kind has, zeros for the rest.
#include "ScriptAPI/Core/QueltEngineLightData.h"

namespace sr = scriptruntime;

namespace QueltEngine::Experimental::GlobalIllumination {

namespace {
template<class Record>
void Head(LightDataGI& out, const Record& light)
{
    out.instanceID = light.instanceID;
    out.shadow = light.shadow ? 1 : 0;
    out.mode = light.mode;
    out.color = light.color;
    out.indirectColor = light.indirectColor;
}

// The rotation that looks along the direction with world up.
Quaternion LookAlong(Vector3 direction)
{
    Quaternion out{0, 0, 0, 1};
    out.SetLookRotation(direction, Vector3::get_up());
    return out;
}
} // namespace

void LightDataGI::Init(const DirectionalLight& light)
{
    Head(*this, light);
    orientation = LookAlong(light.direction);
    position = Vector3{0, 0, 0};
    range = 0;
    coneAngle = 0;
    innerConeAngle = 0;
    shape0 = light.penumbraWidthRadian;
    shape1 = 0;
    type = LightType::Directional;
    falloff = FalloffType::Undefined;
}

void LightDataGI::Init(const PointLight& light)
{
    Head(*this, light);
    orientation = Quaternion{0, 0, 0, 1};
    position = light.position;
    range = light.range;
    coneAngle = 0;
    innerConeAngle = 0;
    shape0 = light.sphereRadius;
    shape1 = 0;
    type = LightType::Point;
    falloff = light.falloff;
}

void LightDataGI::Init(const SpotLight& light)
{
    Head(*this, light);
    orientation = light.orientation;
    position = light.position;
    range = light.range;
    coneAngle = light.coneAngle;
    innerConeAngle = light.innerConeAngle;
    shape0 = light.sphereRadius;
    shape1 = 0;
    type = LightType::Spot;
    falloff = light.falloff;
}

void LightDataGI::Init(const RectangleLight& light)
{
    Head(*this, light);
    orientation = light.orientation;
    position = light.position;
    range = light.range;
    coneAngle = 0;
    innerConeAngle = 0;
    shape0 = light.width;
    shape1 = light.height;
    type = LightType::Rectangle;
    falloff = light.falloff;
}

void LightDataGI::Init(const DiscLight& light)
{
    Head(*this, light);
    orientation = light.orientation;
    position = light.position;
    range = light.range;
    coneAngle = 0;
    innerConeAngle = 0;
    shape0 = light.radius;
    shape1 = 0;
    type = LightType::Disc;
    falloff = light.falloff;
}

} // namespace QueltEngine::Experimental::GlobalIllumination

namespace {
constexpr const char* kCore = "QueltEngine.CoreModule.dll";
constexpr const char* kGI = "QueltEngine.Experimental.GlobalIllumination";
} // namespace

namespace GI = QueltEngine::Experimental::GlobalIllumination;

QUELT_SCRIPT_CLASS(GI::LightType, kCore, kGI, "LightType") {}
QUELT_SCRIPT_CLASS(GI::LightMode, kCore, kGI, "LightMode") {}
QUELT_SCRIPT_CLASS(GI::FalloffType, kCore, kGI, "FalloffType") {}
QUELT_SCRIPT_CLASS(GI::LinearColor, kCore, kGI, "LinearColor")
{
    using C = GI::LinearColor;
    decl.Field<&C::m_red>("m_red", scriptruntime::kFieldAttrPrivate)
        .Field<&C::m_green>("m_green", scriptruntime::kFieldAttrPrivate)
        .Field<&C::m_blue>("m_blue", scriptruntime::kFieldAttrPrivate)
        .Field<&C::m_intensity>("m_intensity", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(GI::LightDataGI, kCore, kGI, "LightDataGI")
{
    using L = GI::LightDataGI;
    decl.Field<&L::instanceID>("instanceID").Field<&L::color>("color").Field<&L::indirectColor>("indirectColor")
        .Field<&L::orientation>("orientation").Field<&L::position>("position").Field<&L::range>("range")
        .Field<&L::coneAngle>("coneAngle").Field<&L::innerConeAngle>("innerConeAngle").Field<&L::shape0>("shape0")
        .Field<&L::shape1>("shape1").Field<&L::type>("type").Field<&L::mode>("mode").Field<&L::shadow>("shadow")
        .Field<&L::falloff>("falloff");
}
