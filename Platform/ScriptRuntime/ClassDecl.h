#pragma once
// Declaring script classes. Each class is declared once, with the class's
// assembly, namespace and name, its base, its fields, methods and custom
// attributes. A C++ class that stands for a script class derives from
// scriptruntime::Object (reference types) or is a plain struct (value types),
// has no virtual functions (the object header must come first) and is trivially
// destructible (the collector frees objects without running C++ destructors):
//
//   namespace Game {
//   struct Player : scriptruntime::Object {
//       int32_t health;
//       QueltEngine::Transform* target;
//       void Hit(int32_t amount) { health -= amount; }
//       static Player* Spawn(scriptruntime::String* name);
//   };
//   }
//   QUELT_SCRIPT_CLASS(Game::Player, "Assembly-CSharp.dll", "Game", "Player")
//   {
//       decl.Parent<QueltEngine::MonoBehaviour>()
//           .Field<&Game::Player::health>("health")
//           .Field<&Game::Player::target>("target")
//           .Method<&Game::Player::Hit>("Hit", {"amount"})
//           .Method<&Game::Player::Spawn>("Spawn");
//   }
//
// Declarations are collected at static initialisation and built when the
// runtime initialises, so classes may refer to each other in any order. Tests
// and tools may also declare classes at run time with DeclareClass.
#include "Platform/ScriptRuntime/ScriptRuntime.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

namespace scriptruntime {

// The class slot of a C++ type, set when its declaration is built.
template <class T>
struct ClassOf {
    static Class*& Slot()
    {
        static Class* klass = nullptr;
        return klass;
    }
    static Class* Get() { return Slot(); }
};

// A type as a declaration names it, resolved when the declaration is built.
struct TypeRef {
    ElementType kind = ElementType::Void;
    std::function<Class*()> resolve; // class, or element class for arrays
    bool byRef = false;
    uint16_t attrs = 0;

    static TypeRef Primitive(ElementType kind) { return TypeRef{kind, nullptr}; }
    // A class or value type by namespace and name (searched in every image).
    static TypeRef Named(std::string nameSpace, std::string name, bool valueType = false);
    // A one-dimensional array of the element type.
    static TypeRef ArrayOf(TypeRef element);
    TypeRef Ref() const { TypeRef t = *this; t.byRef = true; return t; }
    TypeRef Out() const { TypeRef t = *this; t.byRef = true; t.attrs |= kParamAttrOut; return t; }
};

namespace detail {
template <class T>
inline constexpr bool kIsObjectPointer =
    std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>;
template <class T> struct AlwaysFalse : std::false_type {};
} // namespace detail

template <class T>
TypeRef TypeOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_reference_v<U>) {
        TypeRef t = TypeOf<std::remove_cv_t<std::remove_reference_t<U>>>();
        t.byRef = true;
        return t;
    } else if constexpr (std::is_void_v<U>) {
        return TypeRef::Primitive(ElementType::Void);
    } else if constexpr (std::is_same_v<U, bool>) {
        return TypeRef::Primitive(ElementType::Boolean);
    } else if constexpr (std::is_same_v<U, char16_t>) {
        return TypeRef::Primitive(ElementType::Char);
    } else if constexpr (std::is_same_v<U, int8_t>) {
        return TypeRef::Primitive(ElementType::I1);
    } else if constexpr (std::is_same_v<U, uint8_t>) {
        return TypeRef::Primitive(ElementType::U1);
    } else if constexpr (std::is_same_v<U, int16_t>) {
        return TypeRef::Primitive(ElementType::I2);
    } else if constexpr (std::is_same_v<U, uint16_t>) {
        return TypeRef::Primitive(ElementType::U2);
    } else if constexpr (std::is_same_v<U, int32_t>) {
        return TypeRef::Primitive(ElementType::I4);
    } else if constexpr (std::is_same_v<U, uint32_t>) {
        return TypeRef::Primitive(ElementType::U4);
    } else if constexpr (std::is_same_v<U, int64_t> || std::is_same_v<U, long long>) {
        return TypeRef::Primitive(ElementType::I8);
    } else if constexpr (std::is_same_v<U, uint64_t> || std::is_same_v<U, unsigned long long>) {
        return TypeRef::Primitive(ElementType::U8);
    } else if constexpr (std::is_same_v<U, float>) {
        return TypeRef::Primitive(ElementType::R4);
    } else if constexpr (std::is_same_v<U, double>) {
        return TypeRef::Primitive(ElementType::R8);
    } else if constexpr (std::is_same_v<U, String*>) {
        return TypeRef::Primitive(ElementType::String);
    } else if constexpr (std::is_same_v<U, Array*>) {
        return TypeRef::ArrayOf(TypeRef::Primitive(ElementType::Object));
    } else if constexpr (std::is_same_v<U, Object*>) {
        return TypeRef::Primitive(ElementType::Object);
    } else if constexpr (detail::kIsObjectPointer<U>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<U>>;
        return TypeRef{ElementType::Class, [] { return ClassOf<Pointee>::Get(); }};
    } else if constexpr (std::is_pointer_v<U>) {
        return TypeRef::Primitive(ElementType::I);
    } else if constexpr (std::is_enum_v<U>) {
        return TypeRef{ElementType::ValueType, [] {
                           Class* k = ClassOf<U>::Get();
                           return k ? k : PrimitiveClass(TypeOf<std::underlying_type_t<U>>().kind);
                       }};
    } else {
        // A declared value type (struct).
        return TypeRef{ElementType::ValueType, [] { return ClassOf<U>::Get(); }};
    }
}

namespace detail {

template <class T>
T UnpackArg(void* p)
{
    if constexpr (std::is_reference_v<T>) {
        return *static_cast<std::remove_reference_t<T>*>(p);
    } else if constexpr (kIsObjectPointer<T> || std::is_same_v<T, Object*>) {
        return static_cast<T>(static_cast<Object*>(p));
    } else {
        return *static_cast<T*>(p);
    }
}

template <class R>
Object* PackResult(R&& result)
{
    using U = std::remove_cv_t<std::remove_reference_t<R>>;
    if constexpr (kIsObjectPointer<U> || std::is_same_v<U, Object*>) {
        return static_cast<Object*>(result);
    } else {
        U value = result;
        TypeRef ref = TypeOf<U>();
        Class* klass = ref.resolve ? ref.resolve() : PrimitiveClass(ref.kind);
        return Box(klass, &value);
    }
}

template <class F> struct FunctionTraits;
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
    using Result = R;
    using Self = void;
    static constexpr bool kStatic = true;
    static std::vector<TypeRef> Params() { return {TypeOf<A>()...}; }
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...)> {
    using Result = R;
    using Self = C;
    static constexpr bool kStatic = false;
    static std::vector<TypeRef> Params() { return {TypeOf<A>()...}; }
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)> {};

template <auto F>
struct Thunk;

template <class R, class... A, R (*F)(A...)>
struct Thunk<F> {
    static Object* Call(const Method*, void*, void** args) { return Invoke(args, std::index_sequence_for<A...>()); }
    template <size_t... I>
    static Object* Invoke([[maybe_unused]] void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>) {
            F(UnpackArg<A>(args[I])...);
            return nullptr;
        } else {
            return PackResult(F(UnpackArg<A>(args[I])...));
        }
    }
};

template <class MF, MF F, class R, class C, class... A>
struct MemberThunk {
    static Object* Call(const Method*, void* self, void** args) { return Invoke(self, args, std::index_sequence_for<A...>()); }
    template <size_t... I>
    static Object* Invoke(void* self, [[maybe_unused]] void** args, std::index_sequence<I...>)
    {
        C* obj = static_cast<C*>(self);
        if (obj == nullptr)
            Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
        if constexpr (std::is_void_v<R>) {
            (obj->*F)(UnpackArg<A>(args[I])...);
            return nullptr;
        } else {
            return PackResult((obj->*F)(UnpackArg<A>(args[I])...));
        }
    }
};

template <class R, class C, class... A, R (C::*F)(A...)>
struct Thunk<F> : MemberThunk<R (C::*)(A...), F, R, C, A...> {};
template <class R, class C, class... A, R (C::*F)(A...) const>
struct Thunk<F> : MemberThunk<R (C::*)(A...) const, F, R, C, A...> {};

template <class C, class M>
int32_t MemberOffset(M C::*member)
{
    // Offsets of members of a class without virtual functions, measured on
    // storage that is never constructed.
    alignas(C) static unsigned char storage[sizeof(C)];
    C* p = reinterpret_cast<C*>(storage);
    return static_cast<int32_t>(reinterpret_cast<unsigned char*>(&(p->*member)) - storage);
}

template <class T> struct MemberPointerTraits;
template <class C, class M>
struct MemberPointerTraits<M C::*> {
    using Owner = C;
    using Member = M;
};

} // namespace detail

// One custom attribute on a class, method or field: its class and an
// initialiser that fills the constructed attribute object.
struct AttributeDecl {
    TypeRef attributeClass;
    std::function<void(Object*)> init;
};

class ClassDecl {
public:
    struct FieldDecl {
        std::string name;
        TypeRef type;
        int32_t offset = -1; // -1: laid out after the previous field
        uint16_t flags = kFieldAttrPublic;
        void* staticAddress = nullptr;
        std::vector<AttributeDecl> attributes;
    };
    struct MethodDecl {
        std::string name;
        std::vector<TypeRef> params;
        std::vector<std::string> paramNames;
        TypeRef returnType;
        uint16_t flags = kMethodAttrPublic;
        MethodBody body = nullptr;
        void* userData = nullptr;
        bool genericDefinition = false;
        std::vector<AttributeDecl> attributes;
    };

    ClassDecl() = default;
    ClassDecl(std::string assembly, std::string nameSpace, std::string name)
        : m_Assembly(std::move(assembly)), m_Namespace(std::move(nameSpace)), m_Name(std::move(name)) {}

    // A declaration bound to a C++ type: the instance size comes from the C++
    // type and ClassOf<T> is set when the class is built.
    template <class T>
    static ClassDecl For(std::string assembly, std::string nameSpace, std::string name)
    {
        ClassDecl d(std::move(assembly), std::move(nameSpace), std::move(name));
        d.m_BindSlot = [](Class* k) { ClassOf<T>::Slot() = k; };
        if constexpr (std::is_enum_v<T>) {
            d.m_ValueType = true;
            d.m_IsEnum = true;
            d.m_EnumBase = TypeOf<std::underlying_type_t<T>>();
            d.m_CppSize = sizeof(T);
        } else if constexpr (std::is_base_of_v<Object, T>) {
            static_assert(!std::is_polymorphic_v<T>, "script classes keep the object header first: no virtual functions");
            static_assert(std::is_trivially_destructible_v<T>, "the collector frees objects without running destructors");
            d.m_CppSize = sizeof(T);
        } else {
            static_assert(std::is_trivially_copyable_v<T>, "value types are copied as bytes");
            d.m_ValueType = true;
            d.m_CppSize = sizeof(T);
        }
        return d;
    }

    // Nested class: `outer` is the path of enclosing classes ("Outer" or "Outer/Middle").
    ClassDecl& NestedIn(std::string outerPath) { m_Outer = std::move(outerPath); return *this; }
    ClassDecl& Parent(TypeRef parent) { m_Parent = std::move(parent); m_HasParent = true; return *this; }
    ClassDecl& Parent(std::string nameSpace, std::string name) { return Parent(TypeRef::Named(std::move(nameSpace), std::move(name))); }
    template <class P>
    ClassDecl& Parent() { return Parent(TypeRef{ElementType::Class, [] { return ClassOf<P>::Get(); }}); }
    ClassDecl& Implements(TypeRef iface) { m_Interfaces.push_back(std::move(iface)); return *this; }
    ClassDecl& Implements(std::string nameSpace, std::string name) { return Implements(TypeRef::Named(std::move(nameSpace), std::move(name))); }
    ClassDecl& Interface() { m_IsInterface = true; m_Flags |= kTypeAttrInterface | kTypeAttrAbstract; return *this; }
    ClassDecl& Abstract() { m_Flags |= kTypeAttrAbstract; return *this; }
    ClassDecl& Sealed() { m_Flags |= kTypeAttrSealed; return *this; }
    ClassDecl& Flags(uint32_t flags) { m_Flags |= flags; return *this; }
    ClassDecl& ValueType(int32_t dataSize = 0) { m_ValueType = true; if (dataSize) m_CppSize = dataSize; return *this; }
    ClassDecl& Enum(TypeRef underlying = TypeRef::Primitive(ElementType::I4))
    {
        m_ValueType = true;
        m_IsEnum = true;
        m_EnumBase = std::move(underlying);
        return *this;
    }
    ClassDecl& GenericDefinition() { m_Generic = true; return *this; }
    // The finaliser of instances (run on the finaliser thread; derived classes
    // without their own inherit it).
    ClassDecl& Finalizer(void (*finalizer)(Object*)) { m_Finalizer = finalizer; return *this; }
    ClassDecl& Inflated() { m_Inflated = true; return *this; }
    ClassDecl& Attribute(TypeRef attributeClass, std::function<void(Object*)> init = nullptr)
    {
        m_Attributes.push_back({std::move(attributeClass), std::move(init)});
        return *this;
    }
    template <class A>
    ClassDecl& Attribute(std::function<void(A*)> init = nullptr)
    {
        return Attribute(TypeRef{ElementType::Class, [] { return ClassOf<A>::Get(); }},
                         init ? std::function<void(Object*)>([init](Object* o) { init(static_cast<A*>(o)); }) : nullptr);
    }

    // A field of the C++ type, at its C++ offset.
    template <auto M>
    ClassDecl& Field(std::string name, uint16_t flags = kFieldAttrPublic)
    {
        using Traits = detail::MemberPointerTraits<decltype(M)>;
        FieldDecl f{std::move(name), TypeOf<typename Traits::Member>(), detail::MemberOffset(M), flags};
        m_Fields.push_back(std::move(f));
        return *this;
    }
    // A field laid out by the runtime (after the previous one) or at a given offset.
    ClassDecl& Field(std::string name, TypeRef type, uint16_t flags = kFieldAttrPublic, int32_t offset = -1)
    {
        m_Fields.push_back(FieldDecl{std::move(name), std::move(type), offset, flags});
        return *this;
    }
    // A static field kept in a C++ variable.
    template <class T>
    ClassDecl& StaticField(std::string name, T* address, uint16_t flags = kFieldAttrPublic)
    {
        FieldDecl f{std::move(name), TypeOf<T>(), 0, static_cast<uint16_t>(flags | kFieldAttrStatic)};
        f.staticAddress = address;
        m_Fields.push_back(std::move(f));
        return *this;
    }
    ClassDecl& FieldAttribute(TypeRef attributeClass, std::function<void(Object*)> init = nullptr)
    {
        m_Fields.back().attributes.push_back({std::move(attributeClass), std::move(init)});
        return *this;
    }

    // A method whose body is a C++ function or member function.
    template <auto F>
    ClassDecl& Method(std::string name, std::initializer_list<const char*> paramNames = {}, uint16_t flags = kMethodAttrPublic)
    {
        using Traits = detail::FunctionTraits<decltype(F)>;
        MethodDecl m;
        m.name = std::move(name);
        m.params = Traits::Params();
        for (const char* p : paramNames)
            m.paramNames.emplace_back(p);
        m.returnType = TypeOf<typename Traits::Result>();
        m.flags = flags | (Traits::kStatic ? kMethodAttrStatic : 0);
        m.body = &detail::Thunk<F>::Call;
        m_Methods.push_back(std::move(m));
        return *this;
    }
    // A method with an explicit signature and a raw body.
    ClassDecl& RawMethod(std::string name, std::vector<TypeRef> params, TypeRef returnType, MethodBody body,
                         uint16_t flags = kMethodAttrPublic, void* userData = nullptr)
    {
        MethodDecl m;
        m.name = std::move(name);
        m.params = std::move(params);
        m.returnType = std::move(returnType);
        m.flags = flags;
        m.body = body;
        m.userData = userData;
        m_Methods.push_back(std::move(m));
        return *this;
    }
    // A property: its accessors become the methods "get_<name>" and "set_<name>".
    template <auto Getter, auto Setter>
    ClassDecl& Property(const std::string& name)
    {
        Method<Getter>("get_" + name);
        return Method<Setter>("set_" + name, {"value"});
    }
    template <auto Getter>
    ClassDecl& ReadOnlyProperty(const std::string& name) { return Method<Getter>("get_" + name); }
    ClassDecl& GenericMethod() { m_Methods.back().genericDefinition = true; return *this; }
    ClassDecl& MethodAttribute(TypeRef attributeClass, std::function<void(Object*)> init = nullptr)
    {
        m_Methods.back().attributes.push_back({std::move(attributeClass), std::move(init)});
        return *this;
    }

    const std::string& AssemblyName() const { return m_Assembly; }
    const std::string& Namespace() const { return m_Namespace; }
    const std::string& Name() const { return m_Name; }

private:
    friend class DeclBuilder;
    std::string m_Assembly, m_Namespace, m_Name, m_Outer;
    TypeRef m_Parent;
    bool m_HasParent = false;
    std::vector<TypeRef> m_Interfaces;
    uint32_t m_Flags = kTypeAttrPublic;
    bool m_ValueType = false, m_IsEnum = false, m_IsInterface = false, m_Generic = false, m_Inflated = false;
    TypeRef m_EnumBase;
    int32_t m_CppSize = -1; // size of the C++ type's data (header included for objects)
    std::function<void(Class*)> m_BindSlot;
    std::vector<FieldDecl> m_Fields;
    std::vector<MethodDecl> m_Methods;
    std::vector<AttributeDecl> m_Attributes;
    void (*m_Finalizer)(Object*) = nullptr;
};

// Registers a declaration at static initialisation; `declare` fills it when the runtime initialises.
class ClassRegistrar {
public:
    ClassRegistrar(ClassDecl decl, void (*declare)(ClassDecl&));
};

// Declares classes at run time (after Initialize): every declaration of the
// batch is created first, so they may refer to each other, then built. Returns
// the classes in order.
std::vector<Class*> DeclareClasses(std::vector<ClassDecl> decls);
Class* DeclareClass(ClassDecl decl);

} // namespace scriptruntime

namespace scriptruntime
{
// The text of an internal call as a compile-time value, so that every call
// site naming the same text shares one cache slot.
template<size_t N>
struct InternalCallText {
    char text[N];
    consteval InternalCallText(const char (&s)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
};

// One slot per internal-call text for the whole program: a public member and
// its `_Injected` twin that name the same call fill it once for both. Threads
// may resolve at once; they store the same function, so a plain atomic store
// suffices, and a thread that still sees null only resolves again. A miss
// raises and stores nothing.
template<InternalCallText Text>
inline std::atomic<const void*> g_InternalCallSlot{nullptr};

template<class Function, InternalCallText Text>
inline Function CachedInternalCall()
{
    const void* fn = g_InternalCallSlot<Text>.load(std::memory_order_acquire);
    if (fn == nullptr) {
        fn = ResolveInternalCall(std::string_view(Text.text, sizeof(Text.text) - 1));
        g_InternalCallSlot<Text>.store(fn, std::memory_order_release);
    }
    return reinterpret_cast<Function>(const_cast<void*>(fn));
}
} // namespace scriptruntime

// Script-side code calls into the engine through internal calls bound by name;
// the function is resolved on first use and kept in the slot of its text:
//   auto getChild = QUELT_SCRIPT_ICALL(Transform* (*)(Transform*, int32_t), "QueltEngine.Transform::GetChild");
#define QUELT_SCRIPT_ICALL(FunctionType, Name) \
    (::scriptruntime::CachedInternalCall<FunctionType, ::scriptruntime::InternalCallText{Name}>())

#define QUELT_SCRIPT_CONCAT_(a, b) a##b
#define QUELT_SCRIPT_CONCAT(a, b) QUELT_SCRIPT_CONCAT_(a, b)

// Declares the script class that the C++ type stands for; the block that
// follows fills `decl` (parent, fields, methods, attributes).
#define QUELT_SCRIPT_CLASS(CppType, Assembly, Namespace, Name)                                              \
    static void QUELT_SCRIPT_CONCAT(QueltDeclareScriptClass_, __LINE__)(::scriptruntime::ClassDecl & decl); \
    static const ::scriptruntime::ClassRegistrar QUELT_SCRIPT_CONCAT(s_QueltScriptClass_, __LINE__)(         \
        ::scriptruntime::ClassDecl::For<CppType>(Assembly, Namespace, Name),                                 \
        &QUELT_SCRIPT_CONCAT(QueltDeclareScriptClass_, __LINE__));                                           \
    static void QUELT_SCRIPT_CONCAT(QueltDeclareScriptClass_, __LINE__)([[maybe_unused]] ::scriptruntime::ClassDecl & decl)

// Declares a script class that has no C++ type of its own (metadata only;
// instances laid out from the declared fields).
#define QUELT_SCRIPT_METADATA_CLASS(Assembly, Namespace, Name)                                              \
    static void QUELT_SCRIPT_CONCAT(QueltDeclareScriptClass_, __LINE__)(::scriptruntime::ClassDecl & decl); \
    static const ::scriptruntime::ClassRegistrar QUELT_SCRIPT_CONCAT(s_QueltScriptClass_, __LINE__)(         \
        ::scriptruntime::ClassDecl(Assembly, Namespace, Name),                                               \
        &QUELT_SCRIPT_CONCAT(QueltDeclareScriptClass_, __LINE__));                                           \
    static void QUELT_SCRIPT_CONCAT(QueltDeclareScriptClass_, __LINE__)([[maybe_unused]] ::scriptruntime::ClassDecl & decl)
