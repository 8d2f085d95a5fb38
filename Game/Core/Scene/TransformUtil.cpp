#include "Game/Core/Scene/TransformUtil.h"

namespace game {

namespace sr = scriptruntime;

namespace {
struct V2 {
    float x, y;
};
struct V3 {
    float x, y, z;
};
struct Q4 {
    float x, y, z, w;
};

using Set3 = void (*)(sr::Object*, const V3*);
using Get3 = void (*)(sr::Object*, V3*);
using Set2 = void (*)(sr::Object*, const V2*);
using SetQ = void (*)(sr::Object*, const Q4*);
} // namespace

void TransformUtil::SetPosition(QueltEngine::Component* transform, float x, float y, float z)
{
    const V3 v{x, y, z};
    QUELT_SCRIPT_ICALL(Set3, "QueltEngine.Transform::set_position_Injected")(transform, &v);
}

void TransformUtil::SetLocalPosition(QueltEngine::Component* transform, float x, float y, float z)
{
    const V3 v{x, y, z};
    QUELT_SCRIPT_ICALL(Set3, "QueltEngine.Transform::set_localPosition_Injected")(transform, &v);
}

void TransformUtil::GetPosition(QueltEngine::Component* transform, float& x, float& y, float& z)
{
    V3 v{};
    QUELT_SCRIPT_ICALL(Get3, "QueltEngine.Transform::get_position_Injected")(transform, &v);
    x = v.x;
    y = v.y;
    z = v.z;
}

void TransformUtil::SetAnchoredPosition(QueltEngine::Component* rectTransform, float x, float y)
{
    const V2 v{x, y};
    QUELT_SCRIPT_ICALL(Set2, "QueltEngine.RectTransform::set_anchoredPosition_Injected")(rectTransform, &v);
}

void TransformUtil::SetAnchoredPosition3D(QueltEngine::Component* rectTransform, float x, float y, float z)
{
    SetAnchoredPosition(rectTransform, x, y);
    V3 local{};
    QUELT_SCRIPT_ICALL(Get3, "QueltEngine.Transform::get_localPosition_Injected")(rectTransform, &local);
    local.z = z;
    QUELT_SCRIPT_ICALL(Set3, "QueltEngine.Transform::set_localPosition_Injected")(rectTransform, &local);
}

void TransformUtil::SetLocalScale(QueltEngine::Component* transform, float x, float y, float z)
{
    const V3 v{x, y, z};
    QUELT_SCRIPT_ICALL(Set3, "QueltEngine.Transform::set_localScale_Injected")(transform, &v);
}

void TransformUtil::SetSizeDelta(QueltEngine::Component* rectTransform, float x, float y)
{
    const V2 v{x, y};
    QUELT_SCRIPT_ICALL(Set2, "QueltEngine.RectTransform::set_sizeDelta_Injected")(rectTransform, &v);
}

void TransformUtil::SetRotation(QueltEngine::Component* transform, float x, float y, float z)
{
    const Q4 q{x, y, z, 0.0f};
    QUELT_SCRIPT_ICALL(SetQ, "QueltEngine.Transform::set_rotation_Injected")(transform, &q);
}

} // namespace game
