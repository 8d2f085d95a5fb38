// QueltEngine.NoAllocHelpers: engine calls reach into a script list's own
// storage (its backing array, then its element count) instead of making a
// new array per call.
#include "Platform/ScriptRuntime/Corlib.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace NoAllocHelpers_Bindings
{
// The script side has made the capacity large enough; only the count changes.
void Internal_ResizeList(ScriptingObjectPtr list, int32_t size)
{
    if (list == nullptr)
        Scripting::RaiseNullReferenceException();
    System::List* l = static_cast<System::List*>(list);
    const int64_t capacity = l->_items ? ScriptingArrayLength(l->_items) : 0;
    if (size < 0 || size > capacity)
        Scripting::RaiseArgumentException("The list's capacity (%lld) does not hold %d elements.", static_cast<long long>(capacity), size);
    l->_size = size;
}

ScriptingArrayPtr ExtractArrayFromList(ScriptingObjectPtr list)
{
    return list != nullptr ? static_cast<System::List*>(list)->_items : nullptr;
}
} // namespace NoAllocHelpers_Bindings

QUELT_INTERNAL_CALL("QueltEngine.NoAllocHelpers::Internal_ResizeList", &NoAllocHelpers_Bindings::Internal_ResizeList);
QUELT_INTERNAL_CALL("QueltEngine.NoAllocHelpers::ExtractArrayFromList", &NoAllocHelpers_Bindings::ExtractArrayFromList);
