#pragma once
// The script runtime interface: the one layer through which engine code reaches
// the script runtime (Platform/ScriptRuntime). Almost every function forwards to
// one runtime operation; a few add engine logic (string conversion, method
// search, GC handles, exception creation, incremental collection, thread scope).
#include <cstdarg>
#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/Containers/String.h"

typedef scriptruntime::Object* ScriptingObjectPtr;
typedef scriptruntime::String* ScriptingStringPtr;
typedef scriptruntime::Array* ScriptingArrayPtr;
typedef scriptruntime::Object* ScriptingExceptionPtr;
typedef scriptruntime::Class* ScriptingClassPtr;
typedef scriptruntime::Method* ScriptingMethodPtr;
typedef scriptruntime::Field* ScriptingFieldPtr;
typedef const scriptruntime::Type* ScriptingTypePtr;
typedef scriptruntime::Image* ScriptingImagePtr;
typedef scriptruntime::Domain* ScriptingDomainPtr;
typedef scriptruntime::AttributeInfo ScriptingAttributeInfo;

class Object;
struct ScriptingArguments;

// Method search flags of Scripting::GetMethodByName.
enum ScriptingMethodSearchFlags
{
    kScriptingMethodAny = 0,
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodNoParameters = 4,
    kScriptingMethodThisClassOnly = 8,
};

// The link from a native object to its managed object.
struct ScriptingGCHandle
{
    enum Kind : int32_t { kNone = 0, kWeak = 1, kStrong = 2 };

    int64_t m_Handle = -1;
    int32_t m_Kind = kNone;
    ScriptingObjectPtr m_Object; // meaningful only while the kind is strong

    ScriptingGCHandle() {}
    void Acquire(ScriptingObjectPtr object, int32_t kind);
    void AcquireStrong(ScriptingObjectPtr object) { Acquire(object, kStrong); }
    void AcquireWeak(ScriptingObjectPtr object) { Acquire(object, kWeak); }
    // Frees the runtime handle; the record becomes empty (kind 0, number -1).
    void Release();
    // Frees the runtime handle and leaves the record as it is (records being destroyed).
    void ReleaseAndKeepRecord();
    ScriptingObjectPtr Resolve() const;
    bool HasTarget() const { return m_Handle != -1; }
    int32_t GetKind() const { return m_Kind; }
    static ScriptingObjectPtr ResolveTarget(int64_t handle);
};

class StackAllocator;
struct ManagedTempMemBlock;

// The per-thread scratch frame of one engine step around script work. Opening
// takes a 16,384-byte "ManagedTempMem" stack allocator from a process-wide
// lock-free pool (a new block only when the pool is empty); closing gives back
// everything allocated through the scope, empties the allocator, returns the
// block to the pool and makes the enclosing scope current again. Scopes nest
// per thread; each thread has its own current scope.
class ManagedTempMemScope
{
public:
    enum { kBlockSize = 16384 };

    ManagedTempMemScope();
    ~ManagedTempMemScope();
    ManagedTempMemScope(const ManagedTempMemScope&) = delete;
    ManagedTempMemScope& operator=(const ManagedTempMemScope&) = delete;

    // Scratch memory that lives until the scope closes (larger requests go to
    // the allocator's fallback label and are freed at close as well).
    void* Allocate(size_t size, size_t align = 16);
    StackAllocator& GetAllocator() const;

    // Depth of open scopes on the calling thread.
    static int Depth();
    // The innermost open scope of the calling thread, or null.
    static ManagedTempMemScope* Current();
    // Blocks made and not yet freed by ReleasePool (tests, statistics).
    static size_t CreatedBlockCount();
    // Frees every pooled block (the runtime clean-up step).
    static void ReleasePool();

private:
    void** m_Allocations = nullptr; // "DynamicArray" memory, grown by doubling
    uint32_t m_AllocationCount = 0;
    uint32_t m_AllocationCapacity = 0;
    ManagedTempMemBlock* m_Block;
    ManagedTempMemScope* m_Previous;
};

// Attaches a foreign thread to the script runtime around native code that calls
// managed code; the thread stays attached afterwards.
class ScriptingExecutionScope
{
public:
    explicit ScriptingExecutionScope(ScriptingDomainPtr domain);
    ~ScriptingExecutionScope();
    ScriptingExecutionScope(const ScriptingExecutionScope&) = delete;
    ScriptingExecutionScope& operator=(const ScriptingExecutionScope&) = delete;

private:
    ManagedTempMemScope m_TempMemScope;
};

namespace Scripting
{
// Strings.
core::string StringToCore(ScriptingStringPtr str);
core::string StringFieldToCore(const void* slot);
ScriptingStringPtr NewStringUTF8(const char* text);
ScriptingStringPtr NewStringWithLength(const char* bytes, size_t byteCount);

// Arrays and objects.
ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, int elementSize, size_t length);
ScriptingObjectPtr NewObject(ScriptingClassPtr klass);
ScriptingObjectPtr NewObjectBound(ScriptingClassPtr klass, ::Object* nativeObject);
ScriptingObjectPtr NewObjectAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception);
ScriptingObjectPtr NewObjectBoundAndConstruct(ScriptingClassPtr klass, ::Object* nativeObject, ScriptingExceptionPtr* exception);
// Binds a managed wrapper and its native object (the object keeps a strong
// handle, the wrapper the native pointer). Installed by the object-wrapper code;
// until then only the wrapper's pointer is set.
void BindScriptingWrapper(ScriptingObjectPtr wrapper, ::Object* nativeObject);
typedef void (*BindScriptingWrapperFunction)(ScriptingObjectPtr wrapper, ::Object* nativeObject);
void SetBindScriptingWrapperFunction(BindScriptingWrapperFunction function);

// Methods.
ScriptingMethodPtr GetMethodByName(ScriptingClassPtr klass, const char* name, int parameterCount = -1, int searchFlags = 0);
ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, void* target, ScriptingArguments& arguments,
    ScriptingExceptionPtr* exception, bool convertArguments);

ScriptingDomainPtr GetCurrentDomain();

// Exceptions: messages are formatted into a 5,120-byte buffer (longer output is cut).
ScriptingExceptionPtr CreateSystemException(const char* nameSpace, const char* className, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
ScriptingExceptionPtr CreateArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateNullReferenceException();
ScriptingExceptionPtr CreateInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName);
ScriptingExceptionPtr CreateQueltException(const char* format, ...) __attribute__((format(printf, 1, 2)));

[[noreturn]] void RaiseManagedException(ScriptingExceptionPtr exception);
[[noreturn]] void RaiseSystemException(const char* className, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceException();
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
[[noreturn]] void RaiseQueltException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The message buffer's size: a longer message keeps its first 5,119 bytes.
enum { kExceptionMessageBufferSize = 5120 };
} // namespace Scripting

// UTF-16 to UTF-8. A high surrogate followed by a low surrogate becomes one code
// point; an unpaired surrogate becomes U+FFFD. Never reads past `count` units.
// The destination holds at least 4 bytes per unit.
bool ConvertUTF16toUTF8(const char16_t* units, size_t count, char* destination, size_t& outByteCount);

// Strings.
int64_t ScriptingStringGetLength(ScriptingStringPtr str);
const char16_t* ScriptingStringGetChars(ScriptingStringPtr str);

// Arrays.
int64_t ScriptingArrayLength(ScriptingArrayPtr array);
uint32_t ScriptingArrayLengthU32(ScriptingArrayPtr array);
inline void* ScriptingArrayElementAddress(ScriptingArrayPtr array, int32_t index, size_t elementSize)
{
    return reinterpret_cast<char*>(array) + scriptruntime::kArrayHeaderSize + static_cast<ptrdiff_t>(index) * static_cast<ptrdiff_t>(elementSize);
}
void ScriptingArraySetObject(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr value);
ScriptingObjectPtr ScriptingArrayGetObject(ScriptingArrayPtr array, int32_t index);
ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, int rank);
int32_t ScriptingClassArrayElementSize(ScriptingClassPtr klass);
int32_t ScriptingArrayClassElementSize(ScriptingClassPtr arrayClass);

// Objects.
inline ScriptingClassPtr ScriptingObjectGetClassFast(ScriptingObjectPtr object) { return object->klass; }
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);
inline void* ScriptingObjectUnbox(ScriptingObjectPtr boxed) { return scriptruntime::Unbox(boxed); }
// "m_CachedPtr", the first field of a managed engine object, right after the header.
inline void* ScriptingObjectGetCachedPtr(ScriptingObjectPtr object)
{
    return object ? *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + scriptruntime::kObjectHeaderSize) : nullptr;
}
// The native object bound to the script object held in `slot`, for internal
// calls that require one: a null slot, a null object or one whose native
// object is gone (destroyed or never bound) raises the script
// null-reference error instead of returning.
inline void* ScriptingObjectGetCachedPtrOrThrow(const ScriptingObjectPtr* slot)
{
    ScriptingObjectPtr object = slot != nullptr ? *slot : nullptr;
    void* native = ScriptingObjectGetCachedPtr(object);
    if (native == nullptr)
        Scripting::RaiseNullReferenceException();
    return native;
}
inline void ScriptingObjectSetCachedPtr(ScriptingObjectPtr object, void* nativePointer)
{
    *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + scriptruntime::kObjectHeaderSize) = nativePointer;
}
inline void ScriptingWriteBarrier(void* slot, ScriptingObjectPtr value) { scriptruntime::WriteBarrier(slot, value); }

// Classes.
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetDeclaringClass(ScriptingClassPtr klass);
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other);
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr parent);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
bool ScriptingClassIsGeneric(ScriptingClassPtr klass);
bool ScriptingClassIsInflated(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
ScriptingObjectPtr ScriptingClassGetSystemTypeObject(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type);
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType);
ScriptingTypePtr ScriptingClassGetEnumBaseType(ScriptingClassPtr klass);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass);
// Next method for an iterator word that starts as null; null at the end.
ScriptingMethodPtr ScriptingClassGetMethodsIterator(ScriptingClassPtr klass, void** iterator);
void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& out);
void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out);
void ScriptingClassGetNestedClasses(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out);
ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name);
void ScriptingClassSetNativeType(ScriptingClassPtr klass, const void* nativeType);
const void* ScriptingClassGetNativeType(ScriptingClassPtr klass);

// Methods.
const char* ScriptingMethodGetName(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method);
int ScriptingMethodGetParameterCount(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethodPtr method, int index);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
bool ScriptingMethodIsInstance(ScriptingMethodPtr method);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);

// Fields and types.
const char* ScriptingFieldGetName(ScriptingFieldPtr field);
uint16_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetClass(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
int ScriptingTypeGetKind(ScriptingTypePtr type);
bool ScriptingTypeIsByRef(ScriptingTypePtr type);
bool ScriptingTypeIsOutParameter(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type);
// Caller frees the text with ScriptingFree.
char* ScriptingTypeGetName(ScriptingTypePtr type);
core::string ScriptingTypeGetAssemblyQualifiedName(ScriptingTypePtr type);
void ScriptingFree(void* runtimeMemory);

// Images, domain, custom attributes.
ScriptingImagePtr ScriptingGetCorlibImage();
int ScriptingImageGetClassCount(ScriptingImagePtr image);
ScriptingClassPtr ScriptingImageGetClass(ScriptingImagePtr image, int index);
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
ScriptingAttributeInfo ScriptingAttributesFromClass(ScriptingClassPtr klass);
ScriptingAttributeInfo ScriptingAttributesFromMethod(ScriptingMethodPtr method);
bool ScriptingAttributesHas(ScriptingAttributeInfo info, ScriptingClassPtr attributeClass);
ScriptingObjectPtr ScriptingAttributesGet(ScriptingAttributeInfo info, ScriptingClassPtr attributeClass);
ScriptingArrayPtr ScriptingAttributesConstruct(ScriptingAttributeInfo info);
void ScriptingAttributesFree(ScriptingAttributeInfo info);

// Garbage collector and threads.
void ScriptingGCCollect();
bool ScriptingGCIsIncremental();
int64_t ScriptingGCGetTimeSlice();
void ScriptingGCSetTimeSlice(int64_t nanoseconds);
bool ScriptingGCCollectALittle();
bool ScriptingGCCollectIncremental(int64_t nanoseconds);
typedef scriptruntime::LivenessState ScriptingLivenessState;
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int maxCount, scriptruntime::LivenessReportFunction report,
    void* userData, scriptruntime::LivenessWorldFunction onWorldStop, scriptruntime::LivenessWorldFunction onWorldStart);
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
void ScriptingLivenessEnd(ScriptingLivenessState* state);
void ScriptingThreadAttach(ScriptingDomainPtr domain);
bool ScriptingThreadIsAttached();

