#include "Runtime/Scripting/EngineRegistration.h"

#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/TypeManager.h"

namespace
{
InternalCallRegistration*& RegistrationHead()
{
    static InternalCallRegistration* head = nullptr;
    return head;
}

InternalCallRegistration*& RegistrationTail()
{
    static InternalCallRegistration* tail = nullptr;
    return tail;
}

std::vector<InternalCallHook>& Hooks()
{
    static std::vector<InternalCallHook>* hooks = new std::vector<InternalCallHook>();
    return *hooks;
}

bool s_InternalCallsRegistered = false;
} // namespace

InternalCallRegistration::InternalCallRegistration(const char* n, const void* impl)
    : name(n), implementation(impl), next(nullptr)
{
    // Appended, so the registrations run in link order.
    if (RegistrationTail())
        RegistrationTail()->next = this;
    else
        RegistrationHead() = this;
    RegistrationTail() = this;
}

void RegisterInternalCallHook(InternalCallHook hook)
{
    if (hook)
        Hooks().push_back(hook);
}

void RegisterInternalCall(const char* name, const void* implementation)
{
    for (InternalCallHook hook : Hooks())
        hook(name, implementation);
    scriptruntime::AddInternalCall(name, implementation);
}

void RegisterInternalCalls()
{
    if (s_InternalCallsRegistered)
        return;
    s_InternalCallsRegistered = true;
    for (InternalCallRegistration* r = RegistrationHead(); r; r = r->next)
        RegisterInternalCall(r->name, r->implementation);
}

int GetInternalCallRegistrationCount()
{
    int count = 0;
    for (InternalCallRegistration* r = RegistrationHead(); r; r = r->next)
        ++count;
    return count;
}

void RegisterEngineClasses()
{
    TypeManager::Get().RegisterPendingClasses();
}
