// QueltEngine.Resources::UnloadUnusedAssets: a queued unload of unused assets
// handed to scripts as a QueltEngine.AsyncOperation.
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/SceneManager/SceneOperations.h"

namespace ScriptBindings::QueltEngine::Resources
{
// The script object holds the creator's reference and drops it when it goes away.
ScriptingObjectPtr UnloadUnusedAssets()
{
    UnloadUnusedAssetsOperation* operation = CreateUnloadUnusedAssetsOperation(true, false);
    ScriptingClassPtr klass = FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine", "AsyncOperation");
    ScriptingFieldPtr pointerField = klass ? ScriptingClassGetField(klass, "m_Ptr") : nullptr;
    if (pointerField == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    ScriptingObjectPtr wrapper = Scripting::NewObject(klass);
    *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + ScriptingFieldGetOffset(pointerField)) = operation;
    operation->SetCachedScriptingObject(wrapper);
    return wrapper;
}
} // namespace ScriptBindings::QueltEngine::Resources

QUELT_INTERNAL_CALL("QueltEngine.Resources::UnloadUnusedAssets", &ScriptBindings::QueltEngine::Resources::UnloadUnusedAssets);
