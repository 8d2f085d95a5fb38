#pragma once
// The order in which objects run: for a script component the order of its
// script, for any other engine object a per-class value; beside it a
// per-class loading-order number that the loading of serialized objects uses.
#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Utilities/dynamic_array.h"

class ExecutionOrderManager
{
public:
    static void Create();
    static void Destroy();

    void SetClassEntry(const Type* type, int32_t loadingOrder, int32_t executionOrder);
    int32_t GetLoadingOrder(const Type* type) const;
    int32_t GetExecutionOrder(int32_t instanceID) const;
    int32_t GetExecutionOrderForType(int32_t instanceID, const Type* type) const;
    bool CompareExecutionOrder(int32_t a, int32_t b) const { return GetExecutionOrder(a) < GetExecutionOrder(b); }
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    ExecutionOrderManager();
    int32_t ClassOrder(uint32_t typeIndex) const;
    dynamic_array<std::pair<int32_t, int32_t>> m_Entries{kMemBaseObject};
};

ExecutionOrderManager* GetExecutionOrderManager();

// Lets animation clips drive the enabled state of script components: a float
// curve bound to "m_Enabled" switches the component on outside ±0.001.
class MonoBehaviourPropertyBinding
{
public:
    // Made when the animation module is present (it then binds "MonoBehaviour"
    // under binding kind 24); without it there is nothing to animate.
    static void Register();
    static void Unregister();
    static MonoBehaviourPropertyBinding* Get();

    static bool GenerateBinding(const char* attributeName, bool isReferenceCurve);
    static float GetFloatValue(class Behaviour& bound);
    static void SetFloatValue(class Behaviour& bound, float value);
};
