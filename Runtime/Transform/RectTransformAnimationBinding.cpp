#include "Runtime/Transform/RectTransformAnimationBinding.h"

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/ModuleInterfaces.h"
#include "Runtime/Transform/RectTransform.h"

namespace
{
RectTransformPropertyBinding* s_Binding = nullptr;

RectTransform& Rect(Object& o)
{
    return static_cast<RectTransform&>(o);
}

// Each setter changes one component and keeps the other.
float GetLocalPositionZ(Object& o)
{
    return Rect(o).GetLocalPosition().z;
}
void SetLocalPositionZ(Object& o, float v)
{
    RectTransform& r = Rect(o);
    Vector3f p = r.GetLocalPosition();
    if (p.z == v)
        return;
    p.z = v;
    r.SetLocalPositionAdding(p, 0);
    r.AwakeFromLoad(static_cast<AwakeFromLoadMode>(16));
}

template<int Component>
float GetAnchored(Object& o)
{
    return Rect(o).GetAnchoredPosition()[Component];
}
template<int Component>
void SetAnchored(Object& o, float v)
{
    Vector2f value = Rect(o).GetAnchoredPosition();
    value[Component] = v;
    if (Rect(o).SetAnchoredPosition(value))
        Rect(o).SendReapplyDrivenProperties();
}

#define QUELT_RECT_ACCESSORS(NAME, GETTER, SETTER)                   \
    template<int Component>                                          \
    float Get##NAME(Object& o)                                       \
    {                                                                \
        return Rect(o).GETTER()[Component];                          \
    }                                                                \
    template<int Component>                                          \
    void Set##NAME(Object& o, float v)                               \
    {                                                                \
        Vector2f value = Rect(o).GETTER();                           \
        value[Component] = v;                                        \
        if (Rect(o).SETTER(value))                                   \
            Rect(o).SendReapplyDrivenProperties();                   \
    }
QUELT_RECT_ACCESSORS(AnchorMin, GetAnchorMin, SetAnchorMin)
QUELT_RECT_ACCESSORS(AnchorMax, GetAnchorMax, SetAnchorMax)
QUELT_RECT_ACCESSORS(SizeDelta, GetSizeDelta, SetSizeDelta)
QUELT_RECT_ACCESSORS(Pivot, GetPivot, SetPivot)
#undef QUELT_RECT_ACCESSORS
} // namespace

RectTransformPropertyBinding::RectTransformPropertyBinding()
    : m_Table(QUELT_NEW(GenericPropertyBindingT<16>, kMemAnimation)())
{
}

RectTransformPropertyBinding::~RectTransformPropertyBinding()
{
    m_Table->~GenericPropertyBindingT<16>();
    FreeWithLabel(m_Table, kMemAnimation);
}

float RectTransformPropertyBinding::GetFloatValue(const BoundCurve& bind) const
{
    return m_Table->GetValue(bind);
}

void RectTransformPropertyBinding::SetFloatValue(const BoundCurve& bind, float value) const
{
    m_Table->SetValue(bind, value);
}

bool RectTransformPropertyBinding::GenerateBinding(const char* attribute, bool pptrCurve, GenericBinding& out) const
{
    return m_Table->BindByName(attribute, pptrCurve, out);
}

const Type* RectTransformPropertyBinding::BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const
{
    const Type* t = m_Table->GetBoundValue(target, binding, bound);
    if (t != nullptr)
        bound.customBinding = const_cast<RectTransformPropertyBinding*>(this);
    return t;
}

void InitializeRectTransformAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = QUELT_NEW(RectTransformPropertyBinding, kMemAnimation)();
    GenericPropertyBindingT<16>& t = s_Binding->GetTable();
    t.Register("m_LocalPosition.z", &g_TypeFloat, &GetLocalPositionZ, &SetLocalPositionZ, 0);
    t.Register("m_AnchoredPosition.x", &g_TypeFloat, &GetAnchored<0>, &SetAnchored<0>, 0);
    t.Register("m_AnchoredPosition.y", &g_TypeFloat, &GetAnchored<1>, &SetAnchored<1>, 0);
    t.Register("m_AnchorMin.x", &g_TypeFloat, &GetAnchorMin<0>, &SetAnchorMin<0>, 0);
    t.Register("m_AnchorMin.y", &g_TypeFloat, &GetAnchorMin<1>, &SetAnchorMin<1>, 0);
    t.Register("m_AnchorMax.x", &g_TypeFloat, &GetAnchorMax<0>, &SetAnchorMax<0>, 0);
    t.Register("m_AnchorMax.y", &g_TypeFloat, &GetAnchorMax<1>, &SetAnchorMax<1>, 0);
    t.Register("m_SizeDelta.x", &g_TypeFloat, &GetSizeDelta<0>, &SetSizeDelta<0>, 0);
    t.Register("m_SizeDelta.y", &g_TypeFloat, &GetSizeDelta<1>, &SetSizeDelta<1>, 0);
    t.Register("m_Pivot.x", &g_TypeFloat, &GetPivot<0>, &SetPivot<0>, 0);
    t.Register("m_Pivot.y", &g_TypeFloat, &GetPivot<1>, &SetPivot<1>, 0);
    animation->RegisterCustomBinding(RectTransform::GetTypeStatic(), kRectTransformBindingType, s_Binding);
}

void CleanupRectTransformAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    if (IAnimation* animation = GetIAnimation())
        animation->UnregisterCustomBinding(RectTransform::GetTypeStatic(), kRectTransformBindingType);
    s_Binding->~RectTransformPropertyBinding();
    FreeWithLabel(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}

RectTransformPropertyBinding* GetRectTransformAnimationBinding()
{
    return s_Binding;
}
