#include "Runtime/Scripting/BindingConversions.h"

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace Scripting
{
ScriptingArrayPtr NewWrapperArray(const dynamic_array<::Object*>& objects, const ::Type* nativeType)
{
    ScriptingClassPtr klass = GetScriptingClassForNativeType(nativeType);
    if (klass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = NewArray(klass, sizeof(void*), objects.size());
    if (array == nullptr)
        return nullptr;
    // Making a wrapper allocates; the array is held so that a collection on the
    // way cannot take it.
    ScriptingGCHandle hold;
    hold.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(array));
    for (size_t i = 0; i < objects.size(); ++i)
        ScriptingArraySetObject(array, static_cast<int32_t>(i), GetOrCreateScriptingWrapper(objects[i]));
    hold.Release();
    return array;
}
} // namespace Scripting

ScriptingByteArrayView::ScriptingByteArrayView(ScriptingArrayPtr array) : m_Bytes(kMemDynamicArray)
{
    if (array == nullptr)
        return;
    const uint32_t length = ScriptingArrayLengthU32(array);
    if (length == 0)
        return;
    m_Pin.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(array));
    m_Bytes.assign_external(static_cast<uint8_t*>(ScriptingArrayElementAddress(array, 0, 1)), length);
}

ScriptingByteArrayView::~ScriptingByteArrayView()
{
    m_Bytes.clear();
    m_Pin.Release();
}
