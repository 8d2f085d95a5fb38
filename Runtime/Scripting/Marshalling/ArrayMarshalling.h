#pragma once
// Arrays across internal calls. Value arrays are handed to the engine as
// `dynamic_array` views that borrow the script array's storage (nothing is
// copied); results become new script arrays copied bit for bit; filled arrays
// are borrowed and copied back only when the engine moved them elsewhere.
// Strings and engine objects are converted element by element, and structures
// with engine-object fields passed by reference are copied and written back.
//
// A native element type has exactly the size and layout of its script value
// type; `Marshalling::ElementTraits<T>` names the script class of each.
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/dynamic_array.h"

// A new script array of an element class and length (elements null or zero).
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, uint32_t length);

namespace Scripting
{
// A new script string from UTF-8 bytes and their count.
ScriptingStringPtr NewStringFromUTF8(const char* bytes, size_t byteCount);
} // namespace Scripting

namespace Marshalling
{
// Script value types the engine's plain structures stand for.
struct Vector4
{
    float x, y, z, w;
};
struct Resolution
{
    int32_t width, height, refreshRate;
};
struct RenderBuffer
{
    int32_t renderTextureInstanceID;
    int32_t unused;
    void* bufferPtr;
};
struct Keyframe
{
    float time, value, inTangent, outTangent;
    int32_t weightedMode;
    float inWeight, outWeight;
};

// Where the script class of an element type comes from.
enum ElementSource
{
    kElementSingle,   // System.Single from the common classes
    kElementInt32,    // System.Int32 from the common classes
    kElementString,   // System.String from the common classes
    kElementByName,   // assembly, namespace, name
    kElementArgumentOnly,
};

template<class T>
struct ElementTraits; // specialised per element type

#define QUELT_MARSHAL_ELEMENT(TYPE, SOURCE, ASSEMBLY, NAMESPACE, NAME)                                \
    template<>                                                                                         \
    struct ElementTraits<TYPE>                                                                         \
    {                                                                                                  \
        static constexpr ElementSource kSource = SOURCE;                                               \
        static const char* Assembly() { return ASSEMBLY; }                                             \
        static const char* Namespace() { return NAMESPACE; }                                           \
        static const char* Name() { return NAME; }                                                     \
    }

QUELT_MARSHAL_ELEMENT(float, kElementSingle, "mscorlib.dll", "System", "Single");
QUELT_MARSHAL_ELEMENT(int32_t, kElementInt32, "mscorlib.dll", "System", "Int32");
QUELT_MARSHAL_ELEMENT(Vector2f, kElementArgumentOnly, "QueltEngine.CoreModule.dll", "QueltEngine", "Vector2");
QUELT_MARSHAL_ELEMENT(Vector3f, kElementByName, "QueltEngine.CoreModule.dll", "QueltEngine", "Vector3");
QUELT_MARSHAL_ELEMENT(Resolution, kElementByName, "QueltEngine.CoreModule.dll", "QueltEngine", "Resolution");
QUELT_MARSHAL_ELEMENT(Vector4, kElementByName, "QueltEngine.CoreModule.dll", "QueltEngine", "Vector4");
QUELT_MARSHAL_ELEMENT(ColorRGBAf, kElementByName, "QueltEngine.CoreModule.dll", "QueltEngine", "Color");
QUELT_MARSHAL_ELEMENT(Rectf, kElementByName, "QueltEngine.CoreModule.dll", "QueltEngine", "Rect");
QUELT_MARSHAL_ELEMENT(RenderBuffer, kElementArgumentOnly, "QueltEngine.CoreModule.dll", "QueltEngine", "RenderBuffer");
QUELT_MARSHAL_ELEMENT(Keyframe, kElementByName, "QueltEngine.CoreModule.dll", "QueltEngine", "Keyframe");
QUELT_MARSHAL_ELEMENT(Matrix4x4f, kElementByName, "QueltEngine.CoreModule.dll", "QueltEngine", "Matrix4x4");

static_assert(sizeof(Vector3f) == 12 && sizeof(Resolution) == 12 && sizeof(Vector4) == 16 && sizeof(ColorRGBAf) == 16 &&
                  sizeof(Rectf) == 16 && sizeof(RenderBuffer) == 16 && sizeof(Keyframe) == 28 && sizeof(Matrix4x4f) == 64,
              "native elements have their script types' sizes");

[[noreturn]] void RaiseNoElementClass();
ScriptingClassPtr LookupElementClass(ElementSource source, const char* assembly, const char* nameSpace, const char* name);

// The element class of T, or the script argument exception (does not return).
template<class T>
ScriptingClassPtr GetElementClass()
{
    using Traits = ElementTraits<T>;
    ScriptingClassPtr klass = LookupElementClass(Traits::kSource, Traits::Assembly(), Traits::Namespace(), Traits::Name());
    if (klass == nullptr)
        RaiseNoElementClass();
    return klass;
}

// An argument the engine reads (or writes in place): a view of the script storage.
template<class T>
class ArrayArgument
{
public:
    explicit ArrayArgument(ScriptingArrayPtr array) : m_Array(array) {}
    dynamic_array<T> ToNative() const
    {
        dynamic_array<T> view(kMemDynamicArray);
        const uint32_t length = ScriptingArrayLengthU32(m_Array);
        if (length != 0)
            view.assign_external(static_cast<T*>(ScriptingArrayElementAddress(m_Array, 0, sizeof(T))), length);
        return view;
    }

private:
    ScriptingArrayPtr m_Array;
};

// A native array returned to scripts: a new script array of the same length.
template<class T>
class ArrayResult
{
public:
    static ScriptingArrayPtr ToScript(const T* data, size_t count)
    {
        ScriptingClassPtr klass = GetElementClass<T>();
        if (data == nullptr)
            count = 0;
        ScriptingArrayPtr array = ScriptingArrayNew(klass, static_cast<uint32_t>(count));
        if (count != 0)
            std::memcpy(ScriptingArrayElementAddress(array, 0, sizeof(T)), data, count * sizeof(T));
        return array;
    }
    static ScriptingArrayPtr ToScript(const dynamic_array<T>& native) { return ToScript(native.data(), native.size()); }
    static ScriptingArrayPtr ToScript(const std::vector<T>& native) { return ToScript(native.data(), native.size()); }
};

// An argument the engine fills. Nothing is allocated before ToNative; at scope
// exit (also when an exception unwinds the call) storage the engine replaced
// is copied back, never more elements than the script array holds.
template<class T>
class ArrayOutArgument
{
public:
    explicit ArrayOutArgument(ScriptingArrayPtr array) : m_Array(array), m_ArrayKeptForCollector(array) {}
    ArrayOutArgument(const ArrayOutArgument&) = delete;
    ArrayOutArgument& operator=(const ArrayOutArgument&) = delete;
    ~ArrayOutArgument() noexcept(false)
    {
        if (m_Native == nullptr)
            return;
        struct Release
        {
            dynamic_array<T>*& native;
            ~Release()
            {
                native->~dynamic_array<T>();
                FreeWithLabel(native, kMemTempAlloc);
                native = nullptr;
            }
        } release{m_Native};
        WriteBack();
    }

    dynamic_array<T>* ToNative()
    {
        if (m_Native != nullptr)
            return m_Native;
        void* memory = MallocWithLabel(sizeof(dynamic_array<T>), alignof(dynamic_array<T>) > 16 ? alignof(dynamic_array<T>) : 16,
                                       kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        m_Native = new (memory) dynamic_array<T>(ArrayArgument<T>(m_Array).ToNative());
        return m_Native;
    }

private:
    void WriteBack()
    {
        using Traits = ElementTraits<T>;
        if (LookupElementClass(Traits::kSource, Traits::Assembly(), Traits::Namespace(), Traits::Name()) == nullptr)
        {
            // Never a second exception while one already unwinds the call.
            if (std::uncaught_exceptions() == 0)
                RaiseNoElementClass();
            return;
        }
        const size_t count = m_Native->size();
        if (count == 0 || m_Native->data() == nullptr)
            return;
        const uint32_t length = ScriptingArrayLengthU32(m_Array);
        if (length == 0)
            return;
        T* first = static_cast<T*>(ScriptingArrayElementAddress(m_Array, 0, sizeof(T)));
        if (m_Native->data() == first)
            return;
        const size_t copied = count < length ? count : length;
        std::memcpy(static_cast<void*>(first), m_Native->data(), copied * sizeof(T));
    }

    dynamic_array<T>* m_Native = nullptr;
    ScriptingArrayPtr m_Array;
    volatile ScriptingArrayPtr m_ArrayKeptForCollector;
};

// A string array argument: one engine string per element, null as "".
class StringArrayArgument
{
public:
    explicit StringArrayArgument(ScriptingArrayPtr array) : m_Array(array) {}
    std::vector<core::string> ToNative() const;

private:
    ScriptingArrayPtr m_Array;
};

// Engine strings to a new script string array.
class StringArrayResult
{
public:
    static ScriptingArrayPtr ToScript(const std::vector<core::string>& strings);
};

// Engine objects to a new array of the script class registered for their
// native type; element i is the wrapper of object i (null stays null).
class ObjectArrayResult
{
public:
    static ScriptingArrayPtr ToScript(::Object* const* objects, size_t count, ScriptingClassPtr elementClass);
    template<class T>
    static ScriptingArrayPtr ToScript(T* const* objects, size_t count);
};

ScriptingClassPtr ScriptClassOfNativeType(const ::Type* type);

template<class T>
ScriptingArrayPtr ObjectArrayResult::ToScript(T* const* objects, size_t count)
{
    std::vector<::Object*> plain(objects, objects + count);
    return ToScript(plain.data(), count, ScriptClassOfNativeType(T::GetTypeStatic()));
}

// A structure passed by reference whose object fields hold wrappers: the
// script side's `ScriptT` has each object field as a wrapper reference, the
// native `NativeT` the same field as an object pointer. `Fields` lists the
// offsets of the object fields in both (they line up, as references and
// pointers have one size); everything else is copied as bytes.
template<class ScriptT, class NativeT>
class ByRefStructArgument
{
    static_assert(sizeof(ScriptT) == sizeof(NativeT), "script and native structures line up");

public:
    ByRefStructArgument(ScriptT* script, std::initializer_list<size_t> objectFieldOffsets)
        : m_Script(script), m_Offsets(objectFieldOffsets)
    {
        if (m_Script == nullptr)
            return;
        std::memcpy(static_cast<void*>(&m_Native), m_Script, sizeof(NativeT));
        for (size_t offset : m_Offsets)
        {
            ScriptingObjectPtr wrapper = *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(m_Script) + offset);
            *reinterpret_cast<void**>(reinterpret_cast<char*>(&m_Native) + offset) = ScriptingObjectGetCachedPtr(wrapper);
        }
        m_Filled = true;
    }
    ~ByRefStructArgument()
    {
        if (!m_Filled)
            return;
        std::memcpy(static_cast<void*>(m_Script), &m_Native, sizeof(NativeT));
        for (size_t offset : m_Offsets)
        {
            ::Object* native = *reinterpret_cast<::Object**>(reinterpret_cast<char*>(&m_Native) + offset);
            ScriptingWriteBarrier(reinterpret_cast<char*>(m_Script) + offset, Scripting::GetOrCreateScriptingWrapper(native));
        }
    }
    NativeT* ToNative() { return m_Filled ? &m_Native : nullptr; }

private:
    ScriptT* m_Script;
    std::vector<size_t> m_Offsets;
    NativeT m_Native{};
    bool m_Filled = false;
};
} // namespace Marshalling
