// Script-side Rect, Ray and Ray2D: plain arithmetic whose strict and
// inclusive comparisons, negative-size handling, hash and text forms game
// code relies on.
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "ScriptAPI/Core/QueltEngineMath.h"
#include "ScriptAPI/Core/ScriptText.h"

#include <cmath>

namespace sr = scriptruntime;

namespace QueltEngine {

namespace {
bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

sr::Object* BoxFloat(float value) { return sr::Box(sr::PrimitiveClass(sr::ElementType::R4), &value); }

std::string Number(float value, sr::String* format)
{
    const std::string pattern = format ? "{0:" + sr::StringToUtf8(format) + "}" : "{0}";
    sr::Array* args = sr::NewArray(sr::PrimitiveClass(sr::ElementType::Object), 1);
    sr::WriteBarrier(static_cast<sr::Object**>(sr::ArrayElements(args)), BoxFloat(value));
    return ScriptText::Format(pattern, args);
}

std::string Join(std::initializer_list<float> values, sr::String* format)
{
    std::string out = "(";
    bool first = true;
    for (float v : values) {
        out += first ? "" : ", ";
        out += Number(v, format);
        first = false;
    }
    return out + ")";
}

// The length test of the vector types: anything at or below 1e-5 becomes zero.
Vector3 Normalized(Vector3 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-5f ? Vector3{v.x / length, v.y / length, v.z / length} : Vector3{0, 0, 0};
}
Vector2 Normalized(Vector2 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1e-5f ? Vector2{v.x / length, v.y / length} : Vector2{0, 0};
}

bool InsideAllowingInverse(float p, float low, float size)
{
    if (size < 0.0f)
        return p <= low && p > low + size;
    if (size >= 0.0f)
        return p >= low && p < low + size;
    return false; // NaN size
}
} // namespace

// ---- Rect ----

bool Rect::Contains(Vector3 p, bool allowInverse) const
{
    if (!allowInverse)
        return Contains(p);
    return InsideAllowingInverse(p.x, m_XMin, m_Width) && InsideAllowingInverse(p.y, m_YMin, m_Height);
}

Rect Rect::OrderMinMax(Rect r)
{
    if (r.m_XMin > r.get_xMax()) {
        const float max = r.get_xMax();
        r.m_Width = r.m_XMin - max;
        r.m_XMin = max;
    }
    if (r.m_YMin > r.get_yMax()) {
        const float max = r.get_yMax();
        r.m_Height = r.m_YMin - max;
        r.m_YMin = max;
    }
    return r;
}

Vector2 Rect::NormalizedToPoint(Rect rect, Vector2 n)
{
    return {Mathf::Lerp(rect.m_XMin, rect.get_xMax(), n.x), Mathf::Lerp(rect.m_YMin, rect.get_yMax(), n.y)};
}

Vector2 Rect::PointToNormalized(Rect rect, Vector2 p)
{
    return {Mathf::InverseLerp(rect.m_XMin, rect.get_xMax(), p.x), Mathf::InverseLerp(rect.m_YMin, rect.get_yMax(), p.y)};
}

bool Rect::Equals(const Rect& o) const
{
    return SameFloat(m_XMin, o.m_XMin) && SameFloat(m_YMin, o.m_YMin) && SameFloat(m_Width, o.m_Width) && SameFloat(m_Height, o.m_Height);
}

bool Rect::EqualsObject(sr::Object* other) const
{
    if (other == nullptr || other->klass != sr::ClassOf<Rect>::Get())
        return false;
    return Equals(*static_cast<const Rect*>(sr::Unbox(other)));
}

int32_t Rect::GetHashCode() const
{
    return FloatHash(m_XMin) ^ (FloatHash(m_Width) << 2) ^ (FloatHash(m_YMin) >> 2) ^ (FloatHash(m_Height) >> 1);
}

String* Rect::ToString() const { return ToString(ScriptText::NewString("F2")); }

String* Rect::ToString(String* format) const
{
    return ScriptText::NewString("(x:" + Number(m_XMin, format) + ", y:" + Number(m_YMin, format) + ", width:" + Number(m_Width, format) +
                                 ", height:" + Number(m_Height, format) + ")");
}

// ---- rays ----

Ray Ray::New(Vector3 origin, Vector3 direction) { return {origin, Normalized(direction)}; }
void Ray::set_direction(Vector3 v) { m_Direction = Normalized(v); }
Vector3 Ray::GetPoint(float distance) const
{
    const Vector3 step{m_Direction.x * distance, m_Direction.y * distance, m_Direction.z * distance};
    return {m_Origin.x + step.x, m_Origin.y + step.y, m_Origin.z + step.z};
}
String* Ray::ToString() const { return ToString(ScriptText::NewString("F2")); }
String* Ray::ToString(String* format) const
{
    return ScriptText::NewString("Origin: " + Join({m_Origin.x, m_Origin.y, m_Origin.z}, format) +
                                 ", Dir: " + Join({m_Direction.x, m_Direction.y, m_Direction.z}, format));
}

Ray2D Ray2D::New(Vector2 origin, Vector2 direction) { return {origin, Normalized(direction)}; }
void Ray2D::set_direction(Vector2 v) { m_Direction = Normalized(v); }
Vector2 Ray2D::GetPoint(float distance) const
{
    const Vector2 step{m_Direction.x * distance, m_Direction.y * distance};
    return {m_Origin.x + step.x, m_Origin.y + step.y};
}
String* Ray2D::ToString() const { return ToString(ScriptText::NewString("F2")); }
String* Ray2D::ToString(String* format) const
{
    return ScriptText::NewString("Origin: " + Join({m_Origin.x, m_Origin.y}, format) + ", Dir: " + Join({m_Direction.x, m_Direction.y}, format));
}

} // namespace QueltEngine

QUELT_SCRIPT_CLASS(QueltEngine::Ray2D, "QueltEngine.CoreModule.dll", "QueltEngine", "Ray2D")
{
    using R = QueltEngine::Ray2D;
    decl.Field<&R::m_Origin>("m_Origin", scriptruntime::kFieldAttrPrivate).Field<&R::m_Direction>("m_Direction", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::RangeInt, "QueltEngine.CoreModule.dll", "QueltEngine", "RangeInt")
{
    using R = QueltEngine::RangeInt;
    decl.Field<&R::start>("start").Field<&R::length>("length");
}
