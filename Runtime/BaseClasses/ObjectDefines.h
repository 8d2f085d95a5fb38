#pragma once
// Declaring and registering native classes.
//
//   class Foo : public Component {
//       REGISTER_CLASS(Foo);
//   public:
//       Foo(MemLabelIdentifier label, ObjectCreationMode mode);
//   };
//   IMPLEMENT_REGISTER_CLASS(Foo, 1234, Component, ClassRegistrationOptions().Module("Core"));
#include <new>
#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeManager.h"

#define REGISTER_CLASS(TYPE)                                                                       \
public:                                                                                            \
    static Type s_TypeRecord;                                                                      \
    static const Type* GetTypeStatic() { return &s_TypeRecord; }                                   \
    const Type* GetType() const override { return &s_TypeRecord; }                                 \
    static Object* ProduceHelper(MemLabelIdentifier label, ObjectCreationMode mode);              \
                                                                                                   \
private:

struct ClassRegistrationOptions
{
    const char* module = "Core";
    const char* classNamespace = "";
    bool isAbstract = false;
    bool hasFactory = true;
    bool isSealed = false;
    bool isStripped = false;
    const TypeAttribute* attributes = nullptr;
    uint64_t attributeCount = 0;
    ClassCallback initCallback = nullptr;
    ClassCallback postInitCallback = nullptr;
    ClassCallback cleanupCallback = nullptr;

    ClassRegistrationOptions& Module(const char* m) { module = m; return *this; }
    ClassRegistrationOptions& Namespace(const char* n) { classNamespace = n; return *this; }
    ClassRegistrationOptions& Abstract(bool factory = false) { isAbstract = true; hasFactory = factory; return *this; }
    ClassRegistrationOptions& Sealed() { isSealed = true; return *this; }
    ClassRegistrationOptions& Stripped() { isStripped = true; return *this; }
    ClassRegistrationOptions& Attributes(const TypeAttribute* a, uint64_t n) { attributes = a; attributeCount = n; return *this; }
    ClassRegistrationOptions& Callbacks(ClassCallback i, ClassCallback p, ClassCallback c)
    {
        initCallback = i;
        postInitCallback = p;
        cleanupCallback = c;
        return *this;
    }
};

template<class T>
Object* ProduceObjectOfClass(MemLabelIdentifier label, ObjectCreationMode mode)
{
    void* mem = MallocWithLabel(sizeof(T), alignof(T) < 16 ? 16 : alignof(T), label, 0, __FILE__, __LINE__);
    return new (mem) T(label, mode);
}

inline TypeRegistrationDesc MakeTypeRegistration(Type* record, const char* name, int32_t id, const Type* base, int32_t size,
                                                 ObjectFactoryFunction factory, const ClassRegistrationOptions& o)
{
    TypeRegistrationDesc d{};
    d.init.base = base;
    d.init.factory = o.hasFactory ? factory : nullptr;
    d.init.className = name;
    d.init.classNamespace = o.classNamespace;
    d.init.module = o.module;
    d.init.persistentTypeID = id;
    d.init.size = size;
    d.init.runtimeTypeIndex = kUndefinedRuntimeTypeIndex;
    d.init.isAbstract = o.isAbstract;
    d.init.isSealed = o.isSealed;
    d.init.isStripped = o.isStripped;
    d.init.attributes = o.attributes;
    d.init.attributeCount = o.attributeCount;
    d.type = record;
    d.initCallback = o.initCallback;
    d.postInitCallback = o.postInitCallback;
    d.cleanupCallback = o.cleanupCallback;
    return d;
}

#define QUELT_CLASS_CONCAT2(a, b) a##b
#define QUELT_CLASS_CONCAT(a, b) QUELT_CLASS_CONCAT2(a, b)

#define IMPLEMENT_REGISTER_CLASS(TYPE, ID, BASE, OPTIONS)                                                              \
    Type TYPE::s_TypeRecord;                                                                                           \
    Object* TYPE::ProduceHelper(MemLabelIdentifier label, ObjectCreationMode mode)                                    \
    {                                                                                                                  \
        if constexpr (std::is_abstract_v<TYPE>)                                                                        \
            return nullptr;                                                                                            \
        else if (TYPE::s_TypeRecord.isAbstract)                                                                        \
            return nullptr;                                                                                            \
        else                                                                                                           \
            return ProduceObjectOfClass<TYPE>(label, mode);                                                            \
    }                                                                                                                  \
    static PendingTypeRegistration QUELT_CLASS_CONCAT(s_Registration_, TYPE)(                                          \
        MakeTypeRegistration(&TYPE::s_TypeRecord, #TYPE, ID, BASE::GetTypeStatic(), sizeof(TYPE), &TYPE::ProduceHelper, \
                             OPTIONS));
