// Domain, threads, invocation, exceptions, stack traces, internal calls and custom attributes.
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Corlib.h"
#include "Platform/ScriptRuntime/Internal/State.h"

#include <algorithm>

namespace scriptruntime {
using namespace internal;

namespace internal {

ThreadState::ThreadState()
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.threads.push_back(this);
}

ThreadState::~ThreadState()
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.threads.erase(std::remove(s.threads.begin(), s.threads.end(), this), s.threads.end());
}

ThreadState& CurrentThread()
{
    thread_local ThreadState state;
    return state;
}

namespace {
// The thread's state without the guarded thread_local look-up: the runtime is
// linked into the process, so its thread-local block is reached directly.
__attribute__((tls_model("initial-exec"))) thread_local ThreadState* t_Thread = nullptr;

inline ThreadState& FastCurrentThread()
{
    ThreadState* t = t_Thread;
    if (__builtin_expect(t == nullptr, 0))
        t = t_Thread = &CurrentThread();
    return *t;
}
} // namespace

} // namespace internal

// ---------------------------------------------------------------------------
// Domain and threads.

Domain* CreateRootDomain(const char* friendlyName)
{
    Initialize();
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.domain) {
        s.domain = std::make_unique<Domain>();
        s.domain->name = friendlyName ? friendlyName : "";
    }
    CurrentThread().attached = true;
    return s.domain.get();
}

Domain* GetDomain()
{
    State& s = GetState();
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (s.domain)
            return s.domain.get();
    }
    return CreateRootDomain("QueltScriptRuntime");
}

void SetAssembliesPath(std::string assembliesDir, std::string configDir)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.assembliesPath = std::move(assembliesDir);
    s.configPath = std::move(configDir);
}

const std::string& GetAssembliesPath()
{
    return GetState().assembliesPath;
}

void SetConfigName(std::string name)
{
    GetState().configName = std::move(name);
}

const std::string& GetConfigName()
{
    return GetState().configName;
}

void Shutdown()
{
    // Finalisers already due may still use the runtime (handles, internal
    // calls): they finish before the runtime's lock is taken.
    GCWaitForPendingFinalizers();
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    ResetHeap();
    s.unhandledExceptionHandlers = 0;
    s.domain.reset();
    for (auto& image : s.images)
        image->loaded = image.get() == s.corlib;
    for (ThreadState* t : s.threads)
        t->attached = false;
}

void ThreadAttach(Domain*)
{
    CurrentThread().attached = true;
}

bool ThreadIsAttached()
{
    return CurrentThread().attached;
}

// ---------------------------------------------------------------------------
// Exceptions.

ManagedException::ManagedException(Object* exception)
    : m_Handle(GCHandleNew(exception, true))
{
    m_What = exception ? TypeGetName(&exception->klass->byvalType) : std::string("System.NullReferenceException");
    std::string message = ExceptionMessage(exception);
    if (!message.empty())
        m_What += ": " + message;
}

ManagedException::ManagedException(const ManagedException& other)
    : std::exception(other), m_Handle(GCHandleNew(other.Get(), true)), m_What(other.m_What)
{
}

ManagedException::~ManagedException()
{
    GCHandleFree(m_Handle);
}

Object* ManagedException::Get() const
{
    return GCHandleGetTarget(m_Handle);
}

Object* NewException(Image* image, const char* nameSpace, const char* name, const char* message)
{
    Class* k = ClassFromName(image ? image : GetCorlib(), nameSpace, name);
    if (!k || !ClassIsSubclassOf(k, Corlib().exception, false))
        k = Corlib().exception;
    auto* e = static_cast<System::Exception*>(NewObject(k));
    if (message)
        WriteBarrier(&e->_message, NewStringUtf8(message, std::char_traits<char>::length(message)));
    return e;
}

Object* NewArgumentNullException(const char* paramName)
{
    auto* e = static_cast<System::ArgumentException*>(
        NewException(GetCorlib(), "System", "ArgumentNullException", "Value cannot be null."));
    if (paramName)
        WriteBarrier(&e->_paramName, NewStringUtf8(paramName, std::char_traits<char>::length(paramName)));
    return e;
}

void Raise(Object* exception)
{
    if (!exception)
        exception = NewException(GetCorlib(), "System", "NullReferenceException", nullptr);
    if (ClassIsSubclassOf(exception->klass, Corlib().exception, false)) {
        auto* e = static_cast<System::Exception*>(exception);
        if (!e->_stackTraceString) {
            std::string trace = CurrentStackTrace();
            WriteBarrier(&e->_stackTraceString, NewStringUtf8(trace.data(), trace.size()));
        }
    }
    throw ManagedException(exception);
}

void Throw(const char* nameSpace, const char* name, const char* message)
{
    Raise(NewException(GetCorlib(), nameSpace, name, message));
}

std::string ExceptionMessage(Object* exception)
{
    if (!exception || !ClassIsSubclassOf(exception->klass, Corlib().exception, false))
        return std::string();
    return StringToUtf8(static_cast<System::Exception*>(exception)->_message);
}

std::string ExceptionStackTrace(Object* exception)
{
    if (!exception || !ClassIsSubclassOf(exception->klass, Corlib().exception, false))
        return std::string();
    return StringToUtf8(static_cast<System::Exception*>(exception)->_stackTraceString);
}

std::string CurrentStackTrace()
{
    std::string out;
    for (const Frame* frame = CurrentThread().top; frame != nullptr; frame = frame->caller) {
        const Method* m = frame->method;
        out += "  at ";
        out += m->klass ? TypeGetName(&m->klass->byvalType) : std::string("<unknown>");
        out += ".";
        out += m->name;
        out += " (";
        for (size_t i = 0; i < m->params.size(); ++i) {
            if (i)
                out += ", ";
            out += TypeGetName(&m->params[i]);
            out += " ";
            out += m->paramNames[i];
        }
        out += ") [0x00000] in <filename unknown>:0\n";
    }
    return out;
}

// ---------------------------------------------------------------------------
// Invocation.

namespace {
struct FramePush {
    FramePush(ThreadState& t, const Method* method, void* self, void** args)
        : thread(t), frame{method, self, args, t.top}
    {
        thread.top = &frame;
    }
    ~FramePush() { thread.top = frame.caller; }
    FramePush(const FramePush&) = delete;
    FramePush& operator=(const FramePush&) = delete;
    ThreadState& thread;
    Frame frame;
};

[[gnu::noinline, gnu::cold]] Object* RaiseMissingMethod(const Method* method, Object** exc)
{
    std::string message = method ? "Method has no implementation: " + TypeGetName(&method->klass->byvalType) + "::" + method->name
                                 : std::string("Method not found");
    Object* e = NewException(GetCorlib(), "System", "MissingMethodException", message.c_str());
    if (exc) {
        *exc = e;
        return nullptr;
    }
    Raise(e);
}

// A C++ failure inside script code surfaces as a managed exception carrying
// the stack trace at the failure.
[[gnu::noinline, gnu::cold]] Object* ConvertFailure(const char* name, const char* message, Object** exc)
{
    std::string traceAtFailure = CurrentStackTrace();
    auto* e = static_cast<System::Exception*>(NewException(GetCorlib(), "System", name, message));
    WriteBarrier(&e->_stackTraceString, NewStringUtf8(traceAtFailure.data(), traceAtFailure.size()));
    if (!exc)
        throw ManagedException(e);
    WriteBarrier(exc, e);
    return nullptr;
}
} // namespace

Object* Invoke(Method* method, void* self, void** args, Object** exc)
{
    if (exc)
        *exc = nullptr;
    if (__builtin_expect(!method || !method->body, 0)) {
        if (method && self && !(method->flags & kMethodAttrStatic) && !method->klass->valueType)
            method = ClassGetVirtualMethod(static_cast<Object*>(self)->klass, method);
        if (!method || !method->body)
            return RaiseMissingMethod(method, exc);
    }
    FramePush frame(FastCurrentThread(), method, self, args);
    try {
        return method->body(method, self, args);
    } catch (const ManagedException& e) {
        if (!exc)
            throw;
        WriteBarrier(exc, e.Get());
        return nullptr;
    } catch (const std::bad_alloc&) {
        return ConvertFailure("OutOfMemoryException", "Out of memory.", exc);
    } catch (const std::exception& e) {
        return ConvertFailure("Exception", e.what(), exc);
    }
}

// ---------------------------------------------------------------------------
// Internal calls.

namespace {
// The registered name of a signature text: everything before the first "(".
std::string_view BareCallName(std::string_view name)
{
    size_t paren = name.find('(');
    if (paren == std::string_view::npos)
        return name;
    std::string_view bare = name.substr(0, paren);
    while (!bare.empty() && bare.back() == ' ')
        bare.remove_suffix(1);
    return bare;
}
} // namespace

void AddInternalCall(const char* name, const void* function)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.internalCalls[std::string(name)] = function;
}

// The whole signature text first (a registration may name one overload), then
// the bare name that registrations normally use.
const void* LookupInternalCall(std::string_view name)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.internalCalls.find(std::string(name));
    if (it != s.internalCalls.end())
        return it->second;
    const std::string_view bare = BareCallName(name);
    if (bare.size() == name.size())
        return nullptr;
    it = s.internalCalls.find(std::string(bare));
    return it == s.internalCalls.end() ? nullptr : it->second;
}

// A miss raises with the whole text and leaves nothing behind, so the caller's
// slot stays empty and the next call resolves again.
const void* ResolveInternalCall(std::string_view name)
{
    const void* fn = LookupInternalCall(name);
    if (!fn) {
        const std::string message(name);
        Throw("System", "MissingMethodException", message.c_str());
    }
    return fn;
}

size_t InternalCallCount()
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.internalCalls.size();
}

// ---------------------------------------------------------------------------
// Custom attributes.

AttributeInfo AttributesFromClass(Class* klass)
{
    return klass ? klass->attributes : -1;
}

AttributeInfo AttributesFromMethod(Method* method)
{
    return method ? method->attributes : -1;
}

AttributeInfo AttributesFromField(Field* field)
{
    return field ? field->attributes : -1;
}

namespace {
const std::vector<ResolvedAttribute>* AttributeList(AttributeInfo info)
{
    State& s = GetState();
    if (info < 0 || static_cast<size_t>(info) >= s.attributeLists.size())
        return nullptr;
    return &s.attributeLists[static_cast<size_t>(info)];
}

Object* ConstructAttribute(const ResolvedAttribute& a)
{
    Object* obj = NewObject(a.klass);
    if (a.init)
        a.init(obj);
    return obj;
}
} // namespace

bool AttributesHas(AttributeInfo info, Class* attributeClass)
{
    const auto* list = AttributeList(info);
    if (!list || !attributeClass)
        return false;
    for (const ResolvedAttribute& a : *list)
        if (ClassIsSubclassOf(a.klass, attributeClass, true))
            return true;
    return false;
}

Object* AttributesGet(AttributeInfo info, Class* attributeClass)
{
    const auto* list = AttributeList(info);
    if (!list || !attributeClass)
        return nullptr;
    for (const ResolvedAttribute& a : *list)
        if (ClassIsSubclassOf(a.klass, attributeClass, true))
            return ConstructAttribute(a);
    return nullptr;
}

Array* AttributesConstruct(AttributeInfo info)
{
    const auto* list = AttributeList(info);
    Array* array = NewArray(Corlib().object, list ? list->size() : 0);
    if (!list)
        return array;
    // Allocation never collects, so the array and its elements stay alive until the caller holds them.
    for (size_t i = 0; i < list->size(); ++i)
        WriteBarrier(static_cast<Object**>(ArrayElements(array)) + i, ConstructAttribute((*list)[i]));
    return array;
}

} // namespace scriptruntime
