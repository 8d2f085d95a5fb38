#include "Runtime/Scripting/ScriptingApi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Threads/Thread.h"

namespace sr = scriptruntime;

// ---------------------------------------------------------------------------
// UTF-16 to UTF-8.

bool ConvertUTF16toUTF8(const char16_t* units, size_t count, char* destination, size_t& outByteCount)
{
    unsigned char* out = reinterpret_cast<unsigned char*>(destination);
    size_t n = 0;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF)
        {
            // Only a following low surrogate completes the pair; anything else
            // leaves the high surrogate unpaired.
            if (i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            {
                cp = (cp - 0xD800) * 1024 + (units[i + 1] - 0xDC00) + 0x10000;
                ++i;
            }
            else
                cp = 0xFFFD;
        }
        else if (cp >= 0xDC00 && cp <= 0xDFFF)
            cp = 0xFFFD;

        if (cp < 0x80)
            out[n++] = static_cast<unsigned char>(cp);
        else if (cp < 0x800)
        {
            out[n++] = static_cast<unsigned char>(0xC0 | (cp >> 6));
            out[n++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out[n++] = static_cast<unsigned char>(0xE0 | (cp >> 12));
            out[n++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            out[n++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out[n++] = static_cast<unsigned char>(0xF0 | (cp >> 18));
            out[n++] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            out[n++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            out[n++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
    }
    outByteCount = n;
    return true;
}

namespace
{
// A conversion buffer on the stack for short texts, from "TempAlloc" beyond;
// freed on scope exit, also while an exception unwinds.
class ConversionBuffer
{
public:
    explicit ConversionBuffer(size_t bytes)
    {
        if (bytes > kStackBytes)
        {
            m_Heap = static_cast<char*>(MallocWithLabel(bytes, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
            m_Data = m_Heap;
        }
    }
    ~ConversionBuffer()
    {
        if (m_Heap)
            FreeWithLabel(m_Heap, kMemTempAlloc);
    }
    char* Get() { return m_Data; }
    bool OnHeap() const { return m_Heap != nullptr; }
    static constexpr size_t kStackBytes = 1999;

private:
    char m_Stack[kStackBytes];
    char* m_Data = m_Stack;
    char* m_Heap = nullptr;
};

Scripting::BindScriptingWrapperFunction s_BindWrapper = nullptr;

core::string FormatMessage(const char* format, va_list args)
{
    char buffer[Scripting::kExceptionMessageBufferSize];
    int written = vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        buffer[0] = 0;
    return core::string(buffer);
}

ScriptingExceptionPtr CreateCorlibException(const char* nameSpace, const char* className, const char* message)
{
    return sr::NewException(sr::GetCorlib(), nameSpace, className, message);
}
} // namespace

// ---------------------------------------------------------------------------
// Strings.

namespace Scripting
{
core::string StringToCore(ScriptingStringPtr str)
{
    if (str == nullptr)
        return core::string(kMemString);
    const size_t n = static_cast<size_t>(str->length);
    if (n == 0)
        return core::string(kMemString);
    ConversionBuffer buffer(4 * n);
    size_t bytes = 0;
    ConvertUTF16toUTF8(str->chars, n, buffer.Get(), bytes);
    return core::string(buffer.Get(), bytes, kMemString);
}

core::string StringFieldToCore(const void* slot)
{
    return StringToCore(*static_cast<ScriptingStringPtr const*>(slot));
}

ScriptingStringPtr NewStringUTF8(const char* text)
{
    return sr::NewStringUtf8(text ? text : "", text ? std::strlen(text) : 0);
}

ScriptingStringPtr NewStringWithLength(const char* bytes, size_t byteCount)
{
    return sr::NewStringUtf8(bytes, byteCount);
}

// ---------------------------------------------------------------------------
// Arrays and objects.

ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, int, size_t length)
{
    return sr::NewArray(elementClass, length);
}

ScriptingObjectPtr NewObject(ScriptingClassPtr klass)
{
    return sr::NewObject(klass);
}

void SetBindScriptingWrapperFunction(BindScriptingWrapperFunction function)
{
    s_BindWrapper = function;
}

void BindScriptingWrapper(ScriptingObjectPtr wrapper, ::Object* nativeObject)
{
    if (s_BindWrapper)
        s_BindWrapper(wrapper, nativeObject);
    else
        ScriptingObjectSetCachedPtr(wrapper, nativeObject);
}

ScriptingObjectPtr NewObjectBound(ScriptingClassPtr klass, ::Object* nativeObject)
{
    ScriptingObjectPtr instance = sr::NewObject(klass);
    if (instance == nullptr)
        return nullptr;
    BindScriptingWrapper(instance, nativeObject);
    return instance;
}

namespace
{
void RunParameterlessConstructor(ScriptingObjectPtr instance, ScriptingExceptionPtr* exception)
{
    ScriptingMethodPtr ctor = GetMethodByName(instance->klass, ".ctor", 0, kScriptingMethodInstanceOnly);
    if (ctor == nullptr)
        return;
    void* target = instance->klass->valueType ? sr::Unbox(instance) : static_cast<void*>(instance);
    sr::Invoke(ctor, target, nullptr, exception);
}
} // namespace

ScriptingObjectPtr NewObjectAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = sr::NewObject(klass);
    if (instance)
        RunParameterlessConstructor(instance, exception);
    return instance;
}

ScriptingObjectPtr NewObjectBoundAndConstruct(ScriptingClassPtr klass, ::Object* nativeObject, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = NewObjectBound(klass, nativeObject);
    if (instance)
        RunParameterlessConstructor(instance, exception);
    return instance;
}

// ---------------------------------------------------------------------------
// Methods.

ScriptingMethodPtr GetMethodByName(ScriptingClassPtr klass, const char* name, int parameterCount, int searchFlags)
{
    for (ScriptingClassPtr k = klass; k != nullptr; k = k->parent)
    {
        for (ScriptingMethodPtr m : k->methods)
        {
            if (m->name != name)
                continue;
            if (parameterCount != -1 && static_cast<int>(m->params.size()) != parameterCount)
                continue;
            if (m->genericDefinition && !m->inflated)
                continue;
            const bool isStatic = (m->flags & sr::kMethodAttrStatic) != 0;
            if ((searchFlags & kScriptingMethodInstanceOnly) && isStatic)
                continue;
            if ((searchFlags & kScriptingMethodStaticOnly) && !isStatic)
                continue;
            if ((searchFlags & kScriptingMethodNoParameters) && !m->params.empty())
                continue;
            return m;
        }
        if (searchFlags & kScriptingMethodThisClassOnly)
            return nullptr;
    }
    return nullptr;
}

ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, void* target, ScriptingArguments& arguments,
    ScriptingExceptionPtr* exception, bool)
{
    // Arguments arrive already in the parameter types, so the converting and the
    // plain invoke are the same here.
    return sr::Invoke(method, target, arguments.ForCall(method ? method->params.size() : 0), exception);
}

ScriptingDomainPtr GetCurrentDomain()
{
    return sr::GetDomain();
}

// ---------------------------------------------------------------------------
// Exceptions.

ScriptingExceptionPtr CreateSystemException(const char* nameSpace, const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string message = FormatMessage(format, args);
    va_end(args);
    return CreateCorlibException(nameSpace, className, message.c_str());
}

#define QUELT_DEFINE_CREATE_EXCEPTION(Function, ClassName)                    \
    ScriptingExceptionPtr Function(const char* format, ...)                    \
    {                                                                          \
        va_list args;                                                          \
        va_start(args, format);                                                \
        core::string message = FormatMessage(format, args);                    \
        va_end(args);                                                          \
        return CreateCorlibException("System", ClassName, message.c_str());   \
    }

QUELT_DEFINE_CREATE_EXCEPTION(CreateArgumentException, "ArgumentException")
QUELT_DEFINE_CREATE_EXCEPTION(CreateNullException, "NullReferenceException")
QUELT_DEFINE_CREATE_EXCEPTION(CreateInvalidOperationException, "InvalidOperationException")
QUELT_DEFINE_CREATE_EXCEPTION(CreateIndexOutOfRangeException, "IndexOutOfRangeException")
#undef QUELT_DEFINE_CREATE_EXCEPTION

ScriptingExceptionPtr CreateNullReferenceException()
{
    return CreateCorlibException("System", "NullReferenceException", "");
}

ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName)
{
    return sr::NewArgumentNullException(parameterName);
}

ScriptingExceptionPtr CreateQueltException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string message = FormatMessage(format, args);
    va_end(args);

    ScriptingImagePtr image = nullptr;
    if (ScriptingManager* manager = GetScriptingManagerPtr())
    {
        for (int slot = 0; slot < manager->GetAssemblyCount(); ++slot)
        {
            if (manager->GetAssemblyName(slot) == "QueltEngine.CoreModule.dll")
            {
                image = manager->GetAssemblyImage(slot);
                break;
            }
        }
    }
    // Without the core module loaded the exception is still raised, as the core
    // library's base exception, so the message is never lost.
    if (image == nullptr || sr::ClassFromName(image, "QueltEngine", "QueltException") == nullptr)
        return CreateCorlibException("System", "Exception", message.c_str());
    return sr::NewException(image, "QueltEngine", "QueltException", message.c_str());
}

void RaiseManagedException(ScriptingExceptionPtr exception)
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingWriteBarrier(&local, exception);
    sr::Raise(local);
}

void RaiseSystemException(const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string message = FormatMessage(format, args);
    va_end(args);
    RaiseManagedException(CreateCorlibException("System", className, message.c_str()));
}

#define QUELT_DEFINE_RAISE_EXCEPTION(Function, ClassName)                                  \
    void Function(const char* format, ...)                                                  \
    {                                                                                       \
        va_list args;                                                                       \
        va_start(args, format);                                                             \
        core::string message = FormatMessage(format, args);                                 \
        va_end(args);                                                                       \
        RaiseManagedException(CreateCorlibException("System", ClassName, message.c_str())); \
    }

QUELT_DEFINE_RAISE_EXCEPTION(RaiseArgumentException, "ArgumentException")
QUELT_DEFINE_RAISE_EXCEPTION(RaiseNullException, "NullReferenceException")
QUELT_DEFINE_RAISE_EXCEPTION(RaiseInvalidOperationException, "InvalidOperationException")
QUELT_DEFINE_RAISE_EXCEPTION(RaiseIndexOutOfRangeException, "IndexOutOfRangeException")
#undef QUELT_DEFINE_RAISE_EXCEPTION

void RaiseNullReferenceException()
{
    RaiseManagedException(CreateNullReferenceException());
}

void RaiseArgumentNullException(const char* parameterName)
{
    RaiseManagedException(CreateArgumentNullException(parameterName));
}

void RaiseQueltException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string message = FormatMessage(format, args);
    va_end(args);
    RaiseManagedException(CreateQueltException("%s", message.c_str()));
}
} // namespace Scripting

// ---------------------------------------------------------------------------
// GC handles.

void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, int32_t kind)
{
    m_Kind = kind;
    if (object == nullptr)
    {
        m_Handle = -1;
        return;
    }
    uint32_t handle = kind == kWeak ? sr::GCHandleNewWeak(object, false) : sr::GCHandleNew(object, true);
    m_Handle = static_cast<int64_t>(handle);
    ScriptingWriteBarrier(&m_Object, kind == kWeak ? nullptr : object);
}

void ScriptingGCHandle::Release()
{
    if (m_Handle != -1)
        sr::GCHandleFree(static_cast<uint32_t>(m_Handle));
    m_Kind = kNone;
    m_Handle = -1;
}

void ScriptingGCHandle::ReleaseAndKeepRecord()
{
    if (m_Handle != -1)
        sr::GCHandleFree(static_cast<uint32_t>(m_Handle));
}

ScriptingObjectPtr ScriptingGCHandle::Resolve() const
{
    if (m_Kind == kStrong)
        return m_Object;
    if (m_Handle == -1)
        return nullptr;
    return ResolveTarget(m_Handle);
}

ScriptingObjectPtr ScriptingGCHandle::ResolveTarget(int64_t handle)
{
    return sr::GCHandleGetTarget(static_cast<uint32_t>(handle));
}

// ---------------------------------------------------------------------------
// Execution scope.

ScriptingExecutionScope::ScriptingExecutionScope(ScriptingDomainPtr domain)
{
    // The temporary-memory scope (a member) opens first.
    if (!CurrentThreadIsMainThread() && !sr::ThreadIsAttached())
        sr::ThreadAttach(domain);
}

ScriptingExecutionScope::~ScriptingExecutionScope()
{
}

// ---------------------------------------------------------------------------
// Forwarding operations.

int64_t ScriptingStringGetLength(ScriptingStringPtr str) { return static_cast<int64_t>(str->length); }
const char16_t* ScriptingStringGetChars(ScriptingStringPtr str) { return str->chars; }

int64_t ScriptingArrayLength(ScriptingArrayPtr array)
{
    return array ? static_cast<int64_t>(static_cast<uint32_t>(array->maxLength)) : 0;
}

uint32_t ScriptingArrayLengthU32(ScriptingArrayPtr array)
{
    return array ? static_cast<uint32_t>(array->maxLength) : 0;
}

void ScriptingArraySetObject(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr value)
{
    ScriptingWriteBarrier(ScriptingArrayElementAddress(array, index, sizeof(ScriptingObjectPtr)), value);
}

ScriptingObjectPtr ScriptingArrayGetObject(ScriptingArrayPtr array, int32_t index)
{
    return *static_cast<ScriptingObjectPtr*>(ScriptingArrayElementAddress(array, index, sizeof(ScriptingObjectPtr)));
}

ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, int rank) { return sr::ArrayClassOf(elementClass, rank); }
int32_t ScriptingClassArrayElementSize(ScriptingClassPtr klass) { return sr::ClassArrayElementSize(klass); }
int32_t ScriptingArrayClassElementSize(ScriptingClassPtr arrayClass) { return arrayClass->elementSize; }

ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return sr::ClassGetVirtualMethod(object->klass, method);
}

const char* ScriptingClassGetName(ScriptingClassPtr klass) { return klass->name.c_str(); }
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass) { return klass->nameSpace.c_str(); }
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass) { return klass->parent; }
ScriptingClassPtr ScriptingClassGetDeclaringClass(ScriptingClassPtr klass) { return klass->declaringClass; }
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other) { return sr::ClassIsSubclassOf(klass, other, true); }

bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    for (ScriptingClassPtr k = klass; k != nullptr; k = k->parent)
        if (k == parent)
            return true;
    return false;
}

bool ScriptingClassIsValueType(ScriptingClassPtr klass) { return klass->valueType; }
bool ScriptingClassIsEnum(ScriptingClassPtr klass) { return klass->isEnum; }
bool ScriptingClassIsGeneric(ScriptingClassPtr klass) { return klass->genericDefinition; }
bool ScriptingClassIsInflated(ScriptingClassPtr klass) { return klass->inflated; }
bool ScriptingClassIsAbstract(ScriptingClassPtr klass) { return (klass->flags & sr::kTypeAttrAbstract) != 0; }
bool ScriptingClassIsInterface(ScriptingClassPtr klass) { return klass->isInterface; }
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass) { return klass->flags; }
int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass) { return klass->instanceSize; }
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass) { return &klass->byvalType; }
ScriptingObjectPtr ScriptingClassGetSystemTypeObject(ScriptingClassPtr klass) { return klass ? sr::ClassGetTypeObject(klass) : nullptr; }
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type) { return sr::TypeGetClass(type); }
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType) { return systemType ? sr::ClassFromTypeObject(systemType) : nullptr; }

ScriptingTypePtr ScriptingClassGetEnumBaseType(ScriptingClassPtr klass)
{
    return klass->isEnum && klass->enumBaseClass ? &klass->enumBaseClass->byvalType : nullptr;
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return sr::AttributesHas(sr::AttributesFromClass(klass), attributeClass);
}

ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass) { return klass->image; }
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass) { return klass->image ? klass->image->assemblyName.c_str() : ""; }

ScriptingMethodPtr ScriptingClassGetMethodsIterator(ScriptingClassPtr klass, void** iterator)
{
    uintptr_t index = reinterpret_cast<uintptr_t>(*iterator);
    if (index >= klass->methods.size())
        return nullptr;
    *iterator = reinterpret_cast<void*>(index + 1);
    return klass->methods[index];
}

void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& out)
{
    out.insert(out.end(), klass->methods.begin(), klass->methods.end());
}

void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out)
{
    out.insert(out.end(), klass->fields.begin(), klass->fields.end());
}

void ScriptingClassGetNestedClasses(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out)
{
    out.insert(out.end(), klass->nestedClasses.begin(), klass->nestedClasses.end());
}

ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name) { return sr::ClassGetFieldFromName(klass, name); }
void ScriptingClassSetNativeType(ScriptingClassPtr klass, const void* nativeType) { klass->userData = const_cast<void*>(nativeType); }
const void* ScriptingClassGetNativeType(ScriptingClassPtr klass) { return klass ? klass->userData : nullptr; }

const char* ScriptingMethodGetName(ScriptingMethodPtr method) { return method->name.c_str(); }
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method) { return method->klass; }
int ScriptingMethodGetParameterCount(ScriptingMethodPtr method) { return static_cast<int>(method->params.size()); }

ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethodPtr method, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= method->params.size())
        return nullptr;
    return &method->params[static_cast<size_t>(index)];
}

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method) { return &method->returnType; }
bool ScriptingMethodIsInstance(ScriptingMethodPtr method) { return (method->flags & sr::kMethodAttrStatic) == 0; }

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return sr::AttributesHas(sr::AttributesFromMethod(method), attributeClass);
}

const char* ScriptingFieldGetName(ScriptingFieldPtr field) { return field->name.c_str(); }
uint16_t ScriptingFieldGetFlags(ScriptingFieldPtr field) { return field->flags; }
ScriptingClassPtr ScriptingFieldGetClass(ScriptingFieldPtr field) { return field->parent; }
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field) { return &field->type; }
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field) { return field->offset; }

bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return sr::AttributesHas(sr::AttributesFromField(field), attributeClass);
}

int ScriptingTypeGetKind(ScriptingTypePtr type) { return static_cast<int>(type->kind); }
bool ScriptingTypeIsByRef(ScriptingTypePtr type) { return type->byRef; }
bool ScriptingTypeIsOutParameter(ScriptingTypePtr type) { return type->byRef && (type->attrs & sr::kParamAttrOut) != 0; }
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type) { return sr::TypeGetClass(type); }

char* ScriptingTypeGetName(ScriptingTypePtr type)
{
    std::string name = sr::TypeGetName(type);
    char* text = static_cast<char*>(std::malloc(name.size() + 1));
    std::memcpy(text, name.c_str(), name.size() + 1);
    return text;
}

core::string ScriptingTypeGetAssemblyQualifiedName(ScriptingTypePtr type)
{
    char* text = nullptr;
    {
        std::string name = sr::TypeGetAssemblyQualifiedName(type);
        text = static_cast<char*>(std::malloc(name.size() + 1));
        std::memcpy(text, name.c_str(), name.size() + 1);
    }
    core::string result(text, kMemString);
    ScriptingFree(text);
    return result;
}

void ScriptingFree(void* runtimeMemory) { std::free(runtimeMemory); }

ScriptingImagePtr ScriptingGetCorlibImage() { return sr::GetCorlib(); }
int ScriptingImageGetClassCount(ScriptingImagePtr image) { return static_cast<int>(image->classes.size()); }
ScriptingClassPtr ScriptingImageGetClass(ScriptingImagePtr image, int index) { return image->classes[static_cast<size_t>(index)]; }
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name) { return sr::ClassFromName(image, nameSpace, name); }
ScriptingAttributeInfo ScriptingAttributesFromClass(ScriptingClassPtr klass) { return sr::AttributesFromClass(klass); }
ScriptingAttributeInfo ScriptingAttributesFromMethod(ScriptingMethodPtr method) { return sr::AttributesFromMethod(method); }
bool ScriptingAttributesHas(ScriptingAttributeInfo info, ScriptingClassPtr attributeClass) { return sr::AttributesHas(info, attributeClass); }
ScriptingObjectPtr ScriptingAttributesGet(ScriptingAttributeInfo info, ScriptingClassPtr attributeClass) { return sr::AttributesGet(info, attributeClass); }
ScriptingArrayPtr ScriptingAttributesConstruct(ScriptingAttributeInfo info) { return sr::AttributesConstruct(info); }
void ScriptingAttributesFree(ScriptingAttributeInfo info) { sr::AttributesFree(info); }

void ScriptingGCCollect() { sr::GCCollect(); }
bool ScriptingGCIsIncremental() { return sr::GCIsIncremental(); }
int64_t ScriptingGCGetTimeSlice() { return sr::GCGetTimeSlice(); }
void ScriptingGCSetTimeSlice(int64_t nanoseconds) { sr::GCSetTimeSlice(nanoseconds); }
bool ScriptingGCCollectALittle() { return sr::GCCollectALittle(); }

namespace
{
double SecondsNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

bool ScriptingGCCollectIncremental(int64_t nanoseconds)
{
    if (!ScriptingGCIsIncremental())
        return false;
    const int64_t remembered = ScriptingGCGetTimeSlice();
    while (nanoseconds > 0)
    {
        const double first = SecondsNow();
        ScriptingGCSetTimeSlice(nanoseconds);
        if (!ScriptingGCCollectALittle())
        {
            ScriptingGCSetTimeSlice(remembered);
            return false;
        }
        const double second = SecondsNow();
        nanoseconds += static_cast<int64_t>((second - first) * -1000000000.0);
    }
    ScriptingGCSetTimeSlice(remembered);
    return true;
}

ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int maxCount, scriptruntime::LivenessReportFunction report,
    void* userData, scriptruntime::LivenessWorldFunction onWorldStop, scriptruntime::LivenessWorldFunction onWorldStart)
{
    return sr::LivenessBegin(filter, maxCount, report, userData, onWorldStop, onWorldStart);
}
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state) { sr::LivenessFromRoot(root, state); }
void ScriptingLivenessFromStatics(ScriptingLivenessState* state) { sr::LivenessFromStatics(state); }
void ScriptingLivenessEnd(ScriptingLivenessState* state) { sr::LivenessEnd(state); }

void ScriptingThreadAttach(ScriptingDomainPtr domain) { sr::ThreadAttach(domain); }
bool ScriptingThreadIsAttached() { return sr::ThreadIsAttached(); }
