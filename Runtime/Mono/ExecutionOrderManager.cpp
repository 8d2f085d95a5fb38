#include "Runtime/Mono/ExecutionOrderManager.h"

#include <cstring>

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Misc/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
ExecutionOrderManager* s_Manager = nullptr;
}

ExecutionOrderManager::ExecutionOrderManager()
{
    m_Entries.resize_initialized(GetRuntimeTypes().count, std::make_pair(21, 0));
}

void ExecutionOrderManager::Create()
{
    if (s_Manager == nullptr)
        s_Manager = new ExecutionOrderManager();
}

void ExecutionOrderManager::Destroy()
{
    delete s_Manager;
    s_Manager = nullptr;
}

ExecutionOrderManager* GetExecutionOrderManager()
{
    return s_Manager;
}

void ExecutionOrderManager::SetClassEntry(const Type* type, int32_t loadingOrder, int32_t executionOrder)
{
    if (type == nullptr || type->runtimeTypeIndex == kUndefinedRuntimeTypeIndex)
        return;
    const size_t index = type->runtimeTypeIndex;
    if (index >= m_Entries.size())
        m_Entries.resize_initialized(index + 1, std::make_pair(0, 0));
    m_Entries[index] = std::make_pair(loadingOrder, executionOrder);
}

int32_t ExecutionOrderManager::GetLoadingOrder(const Type* type) const
{
    return type && type->runtimeTypeIndex < m_Entries.size() ? m_Entries[type->runtimeTypeIndex].first : 0;
}

int32_t ExecutionOrderManager::ClassOrder(uint32_t typeIndex) const
{
    return typeIndex < m_Entries.size() ? m_Entries[typeIndex].second : 0;
}

int32_t ExecutionOrderManager::GetExecutionOrder(int32_t instanceID) const
{
    Object* object = PPtr<Object>::FromInstanceID(instanceID);
    if (object == nullptr)
        return 0;
    if (object->Is<MonoBehaviour>())
    {
        MonoScriptCache* cache = static_cast<MonoBehaviour*>(object)->GetManagedReference().GetScriptCache();
        return cache ? cache->executionOrder : 0;
    }
    return ClassOrder(object->GetRuntimeTypeIndex());
}

int32_t ExecutionOrderManager::GetExecutionOrderForType(int32_t instanceID, const Type* type) const
{
    Object* object = PPtr<Object>::FromInstanceID(instanceID);
    if (object != nullptr && object->Is<MonoBehaviour>())
        return GetExecutionOrder(instanceID);
    return type ? ClassOrder(type->runtimeTypeIndex) : 0;
}

namespace
{
MonoBehaviourPropertyBinding* s_Binding = nullptr;
}

void MonoBehaviourPropertyBinding::Register()
{
    if (GetIAnimation() == nullptr || s_Binding != nullptr)
        return;
    s_Binding = new MonoBehaviourPropertyBinding();
}

void MonoBehaviourPropertyBinding::Unregister()
{
    delete s_Binding;
    s_Binding = nullptr;
}

MonoBehaviourPropertyBinding* MonoBehaviourPropertyBinding::Get()
{
    return s_Binding;
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const char* attributeName, bool isReferenceCurve)
{
    return !isReferenceCurve && attributeName != nullptr && std::strcmp(attributeName, "m_Enabled") == 0;
}

float MonoBehaviourPropertyBinding::GetFloatValue(Behaviour& bound)
{
    return bound.GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(Behaviour& bound, float value)
{
    bound.SetEnabled(value > 0.001f || value < -0.001f);
}
