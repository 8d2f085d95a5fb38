// The script API's object copies ("QueltEngine.Object::Internal_CloneSingle"
// and its parent and placement forms): the engine's object cloning, handed
// back as the copy's wrapper. A null or destroyed source or parent raises the
// script null-reference error; a parent that is persistent or being destroyed
// is refused by the cloning itself, which then copies without a parent.
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Transform/Transform.h"

namespace
{
ScriptingObjectPtr WrapperOf(::Object* copy)
{
    return copy != nullptr ? Scripting::GetOrCreateScriptingWrapper(copy) : nullptr;
}
} // namespace

namespace ScriptBindings::QueltEngine::Object
{
ScriptingObjectPtr Internal_CloneSingle(ScriptingObjectPtr data)
{
    return WrapperOf(CloneObject(Scripting::GetNativeOrRaise<::Object>(data)));
}

ScriptingObjectPtr Internal_CloneSingleWithParent(ScriptingObjectPtr data, ScriptingObjectPtr parent, bool worldPositionStays)
{
    ::Object& source = Scripting::GetNativeOrRaise<::Object>(data);
    return WrapperOf(CloneObject(source, &Scripting::GetNativeOrRaise<Transform>(parent), worldPositionStays));
}

ScriptingObjectPtr Internal_InstantiateSingle_Injected(ScriptingObjectPtr data, const Vector3f* position, const Quaternionf* rotation)
{
    ::Object& source = Scripting::GetNativeOrRaise<::Object>(data);
    return WrapperOf(CloneObject(source, *position, *rotation));
}

ScriptingObjectPtr Internal_InstantiateSingleWithParent_Injected(ScriptingObjectPtr data, ScriptingObjectPtr parent,
                                                                 const Vector3f* position, const Quaternionf* rotation)
{
    ::Object& source = Scripting::GetNativeOrRaise<::Object>(data);
    return WrapperOf(CloneObject(source, &Scripting::GetNativeOrRaise<Transform>(parent), *position, *rotation));
}
} // namespace ScriptBindings::QueltEngine::Object

QUELT_INTERNAL_CALL("QueltEngine.Object::Internal_CloneSingle", &ScriptBindings::QueltEngine::Object::Internal_CloneSingle);
QUELT_INTERNAL_CALL("QueltEngine.Object::Internal_CloneSingleWithParent",
                    &ScriptBindings::QueltEngine::Object::Internal_CloneSingleWithParent);
QUELT_INTERNAL_CALL("QueltEngine.Object::Internal_InstantiateSingle_Injected",
                    &ScriptBindings::QueltEngine::Object::Internal_InstantiateSingle_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Object::Internal_InstantiateSingleWithParent_Injected",
                    &ScriptBindings::QueltEngine::Object::Internal_InstantiateSingleWithParent_Injected);
