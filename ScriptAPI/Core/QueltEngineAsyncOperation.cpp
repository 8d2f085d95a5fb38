// Script side of async operations: the property wrappers, the completion
// event and the finaliser that gives up the script side's reference on the
// native operation (on the runtime's finaliser thread).
#include "ScriptAPI/Core/QueltEngineApplication.h"

namespace sr = scriptruntime;

namespace QueltEngine {

#define ASYNC_ICALL(Type, Name) QUELT_SCRIPT_ICALL(Type, "QueltEngine.AsyncOperation::" Name)

bool AsyncOperation::get_isDone() { return ASYNC_ICALL(bool (*)(AsyncOperation*), "get_isDone")(this); }
float AsyncOperation::get_progress() { return ASYNC_ICALL(float (*)(AsyncOperation*), "get_progress")(this); }
int32_t AsyncOperation::get_priority() { return ASYNC_ICALL(int32_t (*)(AsyncOperation*), "get_priority")(this); }
void AsyncOperation::set_priority(int32_t value) { ASYNC_ICALL(void (*)(AsyncOperation*, int32_t), "set_priority")(this, value); }
bool AsyncOperation::get_allowSceneActivation() { return ASYNC_ICALL(bool (*)(AsyncOperation*), "get_allowSceneActivation")(this); }
void AsyncOperation::set_allowSceneActivation(bool value)
{
    ASYNC_ICALL(void (*)(AsyncOperation*, bool), "set_allowSceneActivation")(this, value);
}

void AsyncOperation::InvokeCompletionEvent()
{
    if (m_completeCallback == nullptr)
        return;
    AsyncOperation* self = this;
    void* args[] = {self};
    // A callback that raises leaves the field as it was; the engine reports it.
    sr::DelegateInvoke(static_cast<sr::DelegateObject*>(m_completeCallback), args);
    sr::WriteBarrier(&m_completeCallback, nullptr);
}

void AsyncOperation::add_completed(sr::Object* value)
{
    if (get_isDone()) {
        // Done already: the callback runs now and is not kept.
        AsyncOperation* self = this;
        void* args[] = {self};
        sr::DelegateInvoke(static_cast<sr::DelegateObject*>(value), args);
        return;
    }
    sr::DelegateObject* callback = sr::DelegateCastTo(value, sr::ClassOf<System::Action1>::Get());
    sr::WriteBarrier(&m_completeCallback, sr::DelegateCombine(static_cast<sr::DelegateObject*>(m_completeCallback), callback));
}

void AsyncOperation::remove_completed(sr::Object* value)
{
    sr::DelegateObject* callback = sr::DelegateCastTo(value, sr::ClassOf<System::Action1>::Get());
    sr::WriteBarrier(&m_completeCallback, sr::DelegateRemove(static_cast<sr::DelegateObject*>(m_completeCallback), callback));
}

void AsyncOperation::Finalize(sr::Object* self)
{
    auto* operation = static_cast<AsyncOperation*>(self);
    void* native = __atomic_exchange_n(&operation->m_Ptr, nullptr, __ATOMIC_ACQ_REL);
    if (native != nullptr)
        ASYNC_ICALL(void (*)(void*), "InternalDestroy")(native);
}

} // namespace QueltEngine

QUELT_SCRIPT_CLASS(QueltEngine::AsyncOperation, "QueltEngine.CoreModule.dll", "QueltEngine", "AsyncOperation")
{
    using A = QueltEngine::AsyncOperation;
    decl.Parent<QueltEngine::YieldInstruction>()
        .Field<&A::m_Ptr>("m_Ptr", scriptruntime::kFieldAttrPrivate)
        .Field<&A::m_completeCallback>("m_completeCallback", scriptruntime::kFieldAttrPrivate)
        .ReadOnlyProperty<&A::get_isDone>("isDone")
        .ReadOnlyProperty<&A::get_progress>("progress")
        .Property<&A::get_priority, &A::set_priority>("priority")
        .Property<&A::get_allowSceneActivation, &A::set_allowSceneActivation>("allowSceneActivation")
        .Method<&A::InvokeCompletionEvent>("InvokeCompletionEvent")
        .Method<&A::add_completed>("add_completed", {"value"})
        .Method<&A::remove_completed>("remove_completed", {"value"})
        .Finalizer(&A::Finalize);
}
