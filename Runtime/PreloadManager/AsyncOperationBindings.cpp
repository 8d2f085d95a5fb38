#include "Runtime/PreloadManager/AsyncOperationBindings.h"

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace
{
::AsyncOperation& NativeOrRaise(ScriptingObjectPtr self)
{
    ::AsyncOperation* operation = static_cast<::AsyncOperation*>(ScriptingObjectGetCachedPtr(self));
    if (operation == nullptr)
        Scripting::RaiseArgumentNullException("_quelt_self");
    return *operation;
}
} // namespace

namespace AsyncOperationBindings
{
namespace QueltEngine
{
bool AsyncOperation::get_isDone(ScriptingObjectPtr self)
{
    return NativeOrRaise(self).IsDone();
}

float AsyncOperation::get_progress(ScriptingObjectPtr self)
{
    return NativeOrRaise(self).GetProgress();
}

int32_t AsyncOperation::get_priority(ScriptingObjectPtr self)
{
    return NativeOrRaise(self).GetPriority();
}

void AsyncOperation::set_priority(ScriptingObjectPtr self, int32_t value)
{
    NativeOrRaise(self).SetPriority(value);
}

bool AsyncOperation::get_allowSceneActivation(ScriptingObjectPtr self)
{
    return NativeOrRaise(self).GetAllowSceneActivation();
}

void AsyncOperation::set_allowSceneActivation(ScriptingObjectPtr self, bool value)
{
    NativeOrRaise(self).SetAllowSceneActivation(value);
}

void AsyncOperation::InternalDestroy(void* ptr)
{
    if (ptr != nullptr)
        static_cast<::AsyncOperation*>(ptr)->InternalDestroy();
}

int32_t Application::get_backgroundLoadingPriority()
{
    return GetPreloadManager().GetThreadPriority();
}

void Application::set_backgroundLoadingPriority(int32_t value)
{
    GetPreloadManager().SetThreadPriority(value);
}

bool Application::get_isLoadingLevel()
{
    PreloadManager* manager = GetPreloadManagerPtr();
    return manager != nullptr && manager->IsLoadingOrQueued();
}
} // namespace QueltEngine
} // namespace AsyncOperationBindings

namespace Bound = AsyncOperationBindings::QueltEngine;
QUELT_INTERNAL_CALL("QueltEngine.AsyncOperation::get_isDone", &Bound::AsyncOperation::get_isDone);
QUELT_INTERNAL_CALL("QueltEngine.AsyncOperation::get_progress", &Bound::AsyncOperation::get_progress);
QUELT_INTERNAL_CALL("QueltEngine.AsyncOperation::get_priority", &Bound::AsyncOperation::get_priority);
QUELT_INTERNAL_CALL("QueltEngine.AsyncOperation::set_priority", &Bound::AsyncOperation::set_priority);
QUELT_INTERNAL_CALL("QueltEngine.AsyncOperation::get_allowSceneActivation", &Bound::AsyncOperation::get_allowSceneActivation);
QUELT_INTERNAL_CALL("QueltEngine.AsyncOperation::set_allowSceneActivation", &Bound::AsyncOperation::set_allowSceneActivation);
QUELT_INTERNAL_CALL("QueltEngine.AsyncOperation::InternalDestroy", &Bound::AsyncOperation::InternalDestroy);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_backgroundLoadingPriority", &Bound::Application::get_backgroundLoadingPriority);
QUELT_INTERNAL_CALL("QueltEngine.Application::set_backgroundLoadingPriority", &Bound::Application::set_backgroundLoadingPriority);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_isLoadingLevel", &Bound::Application::get_isLoadingLevel);
