#pragma once
// The script runtime: the managed world that the game code and the script side
// of the engine API run on. Script-side code is written in C++ (classes of the
// same names in namespaces mirroring the script namespaces); this runtime gives
// it what a managed runtime gives compiled scripts and what native code reaches
// by name:
//   - objects with a 16-byte header (class pointer, lock word), strings with a
//     32-bit length at offset 16 and UTF-16 units at 20, arrays with a 32-byte
//     header (class, lock word, bounds, length) and packed elements;
//   - images (assemblies) of classes with fields, methods and custom attributes,
//     declared once per class (ClassDecl.h) and found by name;
//   - invocation through an argument-pointer array with an exception out-slot;
//     managed exceptions travel through native frames as the C++ exception
//     ManagedException and are converted back at the invocation boundary;
//   - a mark-and-sweep collector that runs only when asked (GCCollect), marking
//     from GC handles, class statics, the frames of running invocations and
//     objects in flight as exceptions, through declared reference fields;
//   - weak (no resurrection) and strong/pinned GC handles;
//   - internal calls bound by "Namespace.Class::Method".
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace scriptruntime {

struct Class;
struct Method;
struct Field;
struct Image;
struct Domain;

// ---------------------------------------------------------------------------
// Object layouts that native code reads directly.

struct Object {
    Class* klass;
    uintptr_t lockWord; // bit 0: mark bit of the collector
};
static_assert(sizeof(Object) == 16, "object header is 16 bytes");

struct String : Object {
    int32_t length;     // UTF-16 code units
    char16_t chars[1];  // `length` units followed by a NUL unit
};

struct Array : Object {
    void* bounds;        // null for one-dimensional arrays
    uintptr_t maxLength; // element count (the low 32 bits are read as the length)
    // elements follow at offset 32
};
static_assert(sizeof(Array) == 32, "array header is 32 bytes");

constexpr size_t kObjectHeaderSize = 16;
constexpr size_t kStringLengthOffset = 16;
constexpr size_t kStringCharsOffset = 20;
constexpr size_t kArrayHeaderSize = 32;

inline char16_t* StringChars(String* s) { return s->chars; }
inline void* ArrayElements(Array* a) { return reinterpret_cast<char*>(a) + kArrayHeaderSize; }

// ---------------------------------------------------------------------------
// Type records (element-type codes of ECMA-335).

enum class ElementType : uint8_t {
    End = 0x00,
    Void = 0x01,
    Boolean = 0x02,
    Char = 0x03,
    I1 = 0x04,
    U1 = 0x05,
    I2 = 0x06,
    U2 = 0x07,
    I4 = 0x08,
    U4 = 0x09,
    I8 = 0x0a,
    U8 = 0x0b,
    R4 = 0x0c,
    R8 = 0x0d,
    String = 0x0e,
    Ptr = 0x0f,
    ByRef = 0x10,
    ValueType = 0x11,
    Class = 0x12,
    Var = 0x13,
    Array = 0x14,
    GenericInst = 0x15,
    I = 0x18,
    U = 0x19,
    Object = 0x1c,
    SzArray = 0x1d,
};

// Parameter attribute flags.
constexpr uint16_t kParamAttrIn = 0x1;
constexpr uint16_t kParamAttrOut = 0x2;

struct Type {
    ElementType kind = ElementType::Void;
    bool byRef = false;
    uint16_t attrs = 0;      // parameter attributes (kParamAttrOut)
    Class* klass = nullptr;  // class of the type; the element class for arrays and pointers
};

// True when a value of this type is a managed reference (held in a slot).
bool TypeIsReference(const Type& type);
// The class of a type record, or for arrays and pointers the element class.
Class* TypeGetClass(const Type* type);
// The type's name in the plain format ("System.Int32", "Game.Player", "System.Int32[]",
// "System.Int32&"); nested classes as "Outer+Inner".
std::string TypeGetName(const Type* type);
// "Game.Player, Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null".
std::string TypeGetAssemblyQualifiedName(const Type* type);

// ---------------------------------------------------------------------------
// Metadata.

// Type-attribute flags (ECMA-335 TypeAttributes).
constexpr uint32_t kTypeAttrPublic = 0x1;
constexpr uint32_t kTypeAttrNestedPublic = 0x2;
constexpr uint32_t kTypeAttrInterface = 0x20;
constexpr uint32_t kTypeAttrAbstract = 0x80;
constexpr uint32_t kTypeAttrSealed = 0x100;
constexpr uint32_t kTypeAttrSerializable = 0x2000;

// Field-attribute flags.
constexpr uint16_t kFieldAttrPrivate = 0x1;
constexpr uint16_t kFieldAttrPublic = 0x6;
constexpr uint16_t kFieldAttrStatic = 0x10;
constexpr uint16_t kFieldAttrInitOnly = 0x20;
constexpr uint16_t kFieldAttrNotSerialized = 0x80;

// Method-attribute flags.
constexpr uint16_t kMethodAttrPublic = 0x6;
constexpr uint16_t kMethodAttrStatic = 0x10;
constexpr uint16_t kMethodAttrVirtual = 0x40;
constexpr uint16_t kMethodAttrAbstract = 0x400;

// A custom-attribute list index; -1 when the entity carries none.
using AttributeInfo = int32_t;

// The body of a method: `self` is the target object (for a method of a value
// type the address of the value's data; null for a static method); `args[i]`
// is the address of argument i's value, the reference itself for a reference
// argument, or the address of the caller's variable for a by-reference one.
// The result is the boxed value, the reference, or null for void.
using MethodBody = Object* (*)(const Method* method, void* self, void** args);

struct Field {
    std::string name;
    Type type;
    int32_t offset = -1;          // from the start of the object, header included
    uint16_t flags = kFieldAttrPublic;
    Class* parent = nullptr;
    AttributeInfo attributes = -1;
    void* staticAddress = nullptr; // static fields: where the value lives
};

struct Method {
    std::string name;
    Class* klass = nullptr;
    std::vector<Type> params;
    std::vector<std::string> paramNames;
    Type returnType;
    uint16_t flags = kMethodAttrPublic;
    bool genericDefinition = false;
    bool inflated = false;
    MethodBody body = nullptr;
    void* userData = nullptr;     // free for the body's use (bound callables)
    AttributeInfo attributes = -1;
};

struct Class {
    std::string name;
    std::string nameSpace;
    Image* image = nullptr;
    Class* parent = nullptr;
    Class* declaringClass = nullptr;
    std::vector<Class*> nestedClasses;
    std::vector<Class*> interfaces;
    uint32_t flags = kTypeAttrPublic;
    int32_t instanceSize = kObjectHeaderSize; // header included
    bool valueType = false;
    bool isEnum = false;
    bool isInterface = false;
    bool genericDefinition = false;
    bool inflated = false;
    bool initialized = false;
    Type byvalType;
    Type thisType;
    Class* enumBaseClass = nullptr;  // underlying class of an enum
    std::vector<Field*> fields;
    std::vector<Method*> methods;
    Class* elementClass = nullptr;   // array classes
    int32_t rank = 0;
    int32_t elementSize = 0;         // array classes: bytes per element
    void* userData = nullptr;        // the engine keeps its native type record here
    Object* typeObject = nullptr;    // the System.Type object, made once
    AttributeInfo attributes = -1;
    std::vector<int32_t> referenceOffsets;       // reference slots of an instance
    std::vector<void*> staticReferenceSlots;     // reference slots among the statics
    std::vector<Class*> arrayClasses;            // by rank - 1
    // Runs on the finaliser thread once an instance is found unreachable; the
    // class's own or its nearest base's. The object is freed by a later collection.
    void (*finalizer)(Object*) = nullptr;
};

struct Image {
    std::string name;          // file name, "QueltEngine.CoreModule.dll"
    std::string assemblyName;  // "QueltEngine.CoreModule"
    std::vector<Class*> classes;
    bool loaded = false;
};

// ---------------------------------------------------------------------------
// Runtime start and stop.

// Builds every declared class (ClassDecl.h) on first use; safe to call more than once.
void Initialize();
// Creates the one domain and attaches the calling thread; the second call returns the same domain.
Domain* CreateRootDomain(const char* friendlyName);
// The domain; made on first request.
Domain* GetDomain();
void SetAssembliesPath(std::string assembliesDir, std::string configDir);
const std::string& GetAssembliesPath();
void SetConfigName(std::string name);
const std::string& GetConfigName();
// Frees every object and handle and drops the domain; declared classes stay.
void Shutdown();

// ---------------------------------------------------------------------------
// Images and classes.

Image* GetCorlib();
// Loads the assembly named by the path's last component ("Managed/QueltEngine.CoreModule.dll");
// null when no such assembly was declared.
Image* LoadAssembly(std::string_view path);
// A declared image by file name, loaded or not; null when none.
Image* FindImage(std::string_view fileName);
std::vector<Image*> LoadedImages();
Class* ClassFromName(Image* image, std::string_view nameSpace, std::string_view name);
// Searches every image, loaded or not (metadata resolution at declaration time).
Class* FindClassAnywhere(std::string_view nameSpace, std::string_view name);
// The array class of an element class and rank (rank 1: one-dimensional, "T[]").
Class* ArrayClassOf(Class* elementClass, int32_t rank = 1);
// Bytes one element of the class takes in an array.
int32_t ClassArrayElementSize(Class* klass);
// Class equals or derives from other; with interfaces, also implements it.
bool ClassIsSubclassOf(const Class* klass, const Class* other, bool checkInterfaces);
Field* ClassGetFieldFromName(Class* klass, std::string_view name);
// The System.Type object of a class, made once and kept.
Object* ClassGetTypeObject(Class* klass);
// The class a System.Type object describes.
Class* ClassFromTypeObject(Object* typeObject);
Class* PrimitiveClass(ElementType kind);
// The implementation a class uses for a method (override or interface implementation).
Method* ClassGetVirtualMethod(Class* klass, Method* method);
// The user-data slot's offset inside a class record.
size_t ClassUserDataOffset();

// ---------------------------------------------------------------------------
// Objects, strings, arrays.

Object* NewObject(Class* klass);
String* NewStringUtf8(const char* text, size_t byteCount);
String* NewStringUtf16(const char16_t* units, size_t count);
Array* NewArray(Class* elementClass, uintptr_t length);
Object* Box(Class* klass, const void* data);
inline void* Unbox(Object* boxed) { return reinterpret_cast<char*>(boxed) + kObjectHeaderSize; }
// Managed string to UTF-8; unpaired surrogates become U+FFFD.
std::string StringToUtf8(const String* s);
inline std::u16string_view StringView(const String* s)
{
    return s ? std::u16string_view(s->chars, static_cast<size_t>(s->length)) : std::u16string_view();
}
// Stores a reference into a slot that the collector may scan.
inline void WriteBarrier(void* slot, Object* value) { *static_cast<Object**>(slot) = value; }

// Field access by name (tests, attribute initialisers); the field must exist.
void SetFieldValue(Object* obj, Field* field, const void* value);
void GetFieldValue(Object* obj, Field* field, void* out);

// ---------------------------------------------------------------------------
// Invocation and exceptions.

// Runs the method. An exception thrown by it lands in *exc (cleared first) and
// the call returns null; without an out-slot the exception propagates to the
// caller as ManagedException. A method without a body raises MissingMethodException.
// Called through the GOT directly: it is the one entry of every script call.
__attribute__((noplt)) Object* Invoke(Method* method, void* self, void** args, Object** exc);

// A managed exception in flight through native frames. Holds a strong handle
// on the exception object while it travels.
class ManagedException : public std::exception {
public:
    explicit ManagedException(Object* exception);
    ManagedException(const ManagedException& other);
    ManagedException& operator=(const ManagedException&) = delete;
    ~ManagedException() override;
    Object* Get() const;
    const char* what() const noexcept override { return m_What.c_str(); }

private:
    uint32_t m_Handle;
    std::string m_What;
};

// A new exception of a class of the image (corlib when null) with a UTF-8 message.
Object* NewException(Image* image, const char* nameSpace, const char* name, const char* message);
Object* NewArgumentNullException(const char* paramName);
// Throws the exception object; never returns. Records the managed stack trace first.
[[noreturn]] void Raise(Object* exception);
[[noreturn]] void Throw(const char* nameSpace, const char* name, const char* message);
// Message and stack trace of an exception object (empty for null fields).
std::string ExceptionMessage(Object* exception);
std::string ExceptionStackTrace(Object* exception);
// The managed frames of the calling thread, innermost first, one line each:
// "  at Ns.Class.Method (System.Int32 amount) [0x00000] in <filename unknown>:0".
std::string CurrentStackTrace();

// ---------------------------------------------------------------------------
// Garbage collector.

uint32_t GCHandleNew(Object* obj, bool pinned);
uint32_t GCHandleNewWeak(Object* obj, bool trackResurrection);
Object* GCHandleGetTarget(uint32_t handle);
void GCHandleFree(uint32_t handle);
// A full collection: marks from handles, statics, running invocations and
// exceptions in flight; frees the rest; weak handles lose collected targets.
void GCCollect();
bool GCIsIncremental();
void GCSetIncremental(bool incremental);
int64_t GCGetTimeSlice();
void GCSetTimeSlice(int64_t nanoseconds);
// One incremental step; true while more work remains.
bool GCCollectALittle();
size_t GCLiveObjectCount();
size_t GCCollectionCount();
// Finalisers: a collection hands unreachable objects of a class with a
// finaliser to the runtime's finaliser thread (they and what they reference
// stay alive until it has run), and frees them in a later collection.
// Waits until the finaliser thread has run every finaliser queued so far
// (never call it while holding the runtime's lock, e.g. inside a liveness pass).
void GCWaitForPendingFinalizers();
// A collection, then every finaliser it queued, then a collection that frees
// the finalised objects (tests and shutdown paths).
void GCCollectAndFinalize();
size_t GCFinalizedCount();

// Liveness: reports the reachable objects of a class (and its subclasses) in
// batches of at most `maxCount` to the report callback.
struct LivenessState;
using LivenessReportFunction = void (*)(Object** objects, int count, void* userData);
using LivenessWorldFunction = void (*)();
LivenessState* LivenessBegin(Class* filter, int maxCount, LivenessReportFunction report, void* userData,
                             LivenessWorldFunction onWorldStop, LivenessWorldFunction onWorldStart);
void LivenessFromRoot(Object* root, LivenessState* state);
void LivenessFromStatics(LivenessState* state);
// Flushes the last batch and frees the state.
void LivenessEnd(LivenessState* state);

// ---------------------------------------------------------------------------
// Threads.

void ThreadAttach(Domain* domain);
bool ThreadIsAttached();

// ---------------------------------------------------------------------------
// Internal calls.

// Binds a name "Namespace.Class::Method" (a nested class as "Outer/Inner") to a native function.
void AddInternalCall(const char* name, const void* function);
// Finds the function for a name, with or without a parameter list ("(System.Int32)").
const void* LookupInternalCall(std::string_view name);
// As Lookup, but raises MissingMethodException naming the call when nothing is bound.
const void* ResolveInternalCall(std::string_view name);
size_t InternalCallCount();

// ---------------------------------------------------------------------------
// Custom attributes.

AttributeInfo AttributesFromClass(Class* klass);
AttributeInfo AttributesFromMethod(Method* method);
AttributeInfo AttributesFromField(Field* field);
bool AttributesHas(AttributeInfo info, Class* attributeClass);
Object* AttributesGet(AttributeInfo info, Class* attributeClass);
Array* AttributesConstruct(AttributeInfo info);
inline void AttributesFree(AttributeInfo) {}

} // namespace scriptruntime
