#pragma once
// The animation binding of RectTransform: eleven float properties
// ("m_LocalPosition.z", "m_AnchoredPosition.x", ...) registered with the
// animation system under custom binding number 28 and routed through the
// RectTransform accessors.
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/Animation/IAnimation.h"

enum
{
    kRectTransformBindingType = 28
};

class RectTransformPropertyBinding : public IAnimationBinding
{
public:
    RectTransformPropertyBinding();
    ~RectTransformPropertyBinding() override;

    float GetFloatValue(const BoundCurve& bind) const override;
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool pptrCurve, GenericBinding& outBinding) const override;
    const Type* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;

    GenericPropertyBindingT<16>& GetTable() { return *m_Table; }

private:
    GenericPropertyBindingT<16>* m_Table;
};

void InitializeRectTransformAnimationBinding();
void CleanupRectTransformAnimationBinding();
// The registered binding, or null (no animation module).
RectTransformPropertyBinding* GetRectTransformAnimationBinding();
