// Images, classes, fields and methods: building declarations and finding them by name.
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Corlib.h"
#include "Platform/ScriptRuntime/Internal/State.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace scriptruntime {
namespace internal {

State& GetState()
{
    // Never destroyed: threads and static destructors may still reach it at exit.
    static State* state = new State;
    return *state;
}

CorlibClasses& Corlib()
{
    static CorlibClasses classes;
    return classes;
}

namespace {
struct PendingDecl {
    ClassDecl decl;
    void (*declare)(ClassDecl&);
};
std::vector<PendingDecl>& Pending()
{
    static std::vector<PendingDecl>* pending = new std::vector<PendingDecl>;
    return *pending;
}
} // namespace

} // namespace internal

using namespace internal;

ClassRegistrar::ClassRegistrar(ClassDecl decl, void (*declare)(ClassDecl&))
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    Pending().push_back({std::move(decl), declare});
    if (s.initialized && !s.initializing) {
        // A library loaded after the runtime started: build its classes now.
        std::vector<PendingDecl> batch;
        batch.swap(Pending());
        std::vector<ClassDecl> decls;
        for (auto& p : batch) {
            if (p.declare)
                p.declare(p.decl);
            decls.push_back(std::move(p.decl));
        }
        DeclareClasses(std::move(decls));
    }
}

TypeRef TypeRef::Named(std::string nameSpace, std::string name, bool valueType)
{
    return TypeRef{valueType ? ElementType::ValueType : ElementType::Class,
                   [ns = std::move(nameSpace), n = std::move(name)] { return FindClassAnywhere(ns, n); }};
}

TypeRef TypeRef::ArrayOf(TypeRef element)
{
    return TypeRef{ElementType::SzArray, [element] {
                       return element.resolve ? element.resolve() : PrimitiveClass(element.kind);
                   }};
}

bool TypeIsReference(const Type& type)
{
    switch (type.kind) {
    case ElementType::String:
    case ElementType::Class:
    case ElementType::Object:
    case ElementType::SzArray:
    case ElementType::Array:
        return true;
    case ElementType::GenericInst:
        return type.klass == nullptr || !type.klass->valueType;
    default:
        return false;
    }
}

Class* TypeGetClass(const Type* type)
{
    return type ? type->klass : nullptr;
}

namespace {

std::string ClassFullName(const Class* k, char nestedSeparator)
{
    if (!k)
        return "<unknown>";
    std::string name;
    if (k->declaringClass)
        name = ClassFullName(k->declaringClass, nestedSeparator) + nestedSeparator + k->name;
    else
        name = k->nameSpace.empty() ? k->name : k->nameSpace + "." + k->name;
    return name;
}

size_t ValueDataSize(const Class* k)
{
    return static_cast<size_t>(k->instanceSize) - kObjectHeaderSize;
}

int32_t PrimitiveSize(ElementType kind)
{
    switch (kind) {
    case ElementType::Boolean:
    case ElementType::I1:
    case ElementType::U1:
        return 1;
    case ElementType::Char:
    case ElementType::I2:
    case ElementType::U2:
        return 2;
    case ElementType::I4:
    case ElementType::U4:
    case ElementType::R4:
        return 4;
    default:
        return 8;
    }
}

} // namespace

std::string TypeGetName(const Type* type)
{
    if (!type)
        return std::string();
    std::string name;
    if (type->kind == ElementType::SzArray)
        name = ClassFullName(type->klass, '+') + "[]";
    else if (type->kind == ElementType::Ptr)
        name = ClassFullName(type->klass, '+') + "*";
    else
        name = ClassFullName(type->klass, '+');
    if (type->byRef)
        name += "&";
    return name;
}

std::string TypeGetAssemblyQualifiedName(const Type* type)
{
    std::string name = TypeGetName(type);
    if (type && type->klass && type->klass->image)
        name += ", " + type->klass->image->assemblyName + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    return name;
}

Class* PrimitiveClass(ElementType kind)
{
    Initialize();
    size_t index = static_cast<size_t>(kind);
    return index < 0x20 ? GetState().primitives[index] : nullptr;
}

int32_t ClassArrayElementSize(Class* k)
{
    if (!k->valueType)
        return 8;
    if (k->isEnum && k->enumBaseClass)
        return ClassArrayElementSize(k->enumBaseClass);
    if (k->byvalType.kind != ElementType::ValueType && k->byvalType.kind != ElementType::Class)
        return PrimitiveSize(k->byvalType.kind);
    return static_cast<int32_t>(ValueDataSize(k));
}

namespace {

Class* ResolveClass(const TypeRef& ref)
{
    if (ref.resolve)
        return ref.resolve();
    switch (ref.kind) {
    case ElementType::Void:
    case ElementType::End:
        return GetState().primitives[static_cast<size_t>(ElementType::Void)];
    default:
        return PrimitiveClass(ref.kind);
    }
}

Type ResolveType(const TypeRef& ref, const char* what, const std::string& owner)
{
    Type t;
    t.kind = ref.kind;
    t.byRef = ref.byRef;
    t.attrs = ref.attrs;
    t.klass = ResolveClass(ref);
    if (!t.klass && ref.kind != ElementType::Void)
        throw std::logic_error("script class " + owner + ": unresolved " + what);
    // A class reference to a primitive (System.Int32 by name) takes the primitive's code.
    if (t.klass && (ref.kind == ElementType::Class || ref.kind == ElementType::ValueType)) {
        ElementType k = t.klass->byvalType.kind;
        if (k != ElementType::Class && k != ElementType::ValueType && k != ElementType::End)
            t.kind = k;
        else
            t.kind = t.klass->valueType ? ElementType::ValueType : ElementType::Class;
    }
    return t;
}

Image* ImageForAssembly(State& s, const std::string& name)
{
    for (auto& image : s.images)
        if (image->name == name)
            return image.get();
    auto image = std::make_unique<Image>();
    image->name = name;
    std::string assembly = name;
    if (assembly.size() > 4 && assembly.compare(assembly.size() - 4, 4, ".dll") == 0)
        assembly.resize(assembly.size() - 4);
    image->assemblyName = assembly;
    image->loaded = name == "mscorlib.dll";
    s.images.push_back(std::move(image));
    return s.images.back().get();
}

Class* FindNestedPath(Image* image, const std::string& nameSpace, const std::string& path)
{
    size_t start = 0;
    Class* current = nullptr;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!current) {
            current = ClassFromName(image, nameSpace, part);
        } else {
            Class* next = nullptr;
            for (Class* n : current->nestedClasses)
                if (n->name == part)
                    next = n;
            current = next;
        }
        if (!current || slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return current;
}

int32_t AlignUp(int32_t value, int32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

AttributeInfo MakeAttributeList(State& s, const std::vector<AttributeDecl>& decls, const std::string& owner)
{
    if (decls.empty())
        return -1;
    std::vector<ResolvedAttribute> list;
    for (const AttributeDecl& a : decls) {
        Class* k = ResolveClass(a.attributeClass);
        if (!k)
            throw std::logic_error("script class " + owner + ": unresolved attribute class");
        list.push_back({k, a.init});
    }
    s.attributeLists.push_back(std::move(list));
    return static_cast<AttributeInfo>(s.attributeLists.size() - 1);
}

void AppendValueReferenceOffsets(std::vector<int32_t>& out, const Class* valueClass, int32_t fieldOffset)
{
    // A value-type field embeds the value's data: its reference slots move with it.
    for (int32_t inner : valueClass->referenceOffsets)
        out.push_back(fieldOffset + inner - static_cast<int32_t>(kObjectHeaderSize));
}

} // namespace

class DeclBuilder {
public:
    static std::vector<Class*> Build(std::vector<ClassDecl>& decls);
    static void Layout(Class* k, ClassDecl& d, std::map<Class*, ClassDecl*>& pending);
};

void DeclBuilder::Layout(Class* k, ClassDecl& d, std::map<Class*, ClassDecl*>& pending)
{
    if (k->initialized)
        return;
    State& s = GetState();
    const std::string owner = k->nameSpace + "." + k->name;
    // Parent first.
    if (k->parent) {
        auto it = pending.find(k->parent);
        if (it != pending.end())
            Layout(k->parent, *it->second, pending);
    }
    // Value-type fields need their class laid out first.
    for (auto& f : d.m_Fields) {
        if (f.type.kind == ElementType::ValueType && !f.type.byRef) {
            Class* fk = ResolveClass(f.type);
            auto it = fk ? pending.find(fk) : pending.end();
            if (it != pending.end() && fk != k)
                Layout(fk, *it->second, pending);
        }
    }
    k->initialized = true;

    int32_t size = k->parent && !k->valueType ? k->parent->instanceSize : static_cast<int32_t>(kObjectHeaderSize);
    if (k->valueType && d.m_CppSize >= 0)
        size = static_cast<int32_t>(kObjectHeaderSize) + d.m_CppSize;
    else if (!k->valueType && d.m_CppSize >= 0)
        size = std::max(size, d.m_CppSize);
    if (k->parent && !k->valueType)
        k->referenceOffsets = k->parent->referenceOffsets;
    k->finalizer = d.m_Finalizer ? d.m_Finalizer : (k->parent ? k->parent->finalizer : nullptr);

    if (k->isEnum) {
        Class* base = ResolveClass(d.m_EnumBase);
        k->enumBaseClass = base;
        auto field = std::make_unique<Field>();
        field->name = "value__";
        field->type = base->byvalType;
        field->offset = kObjectHeaderSize;
        field->flags = kFieldAttrPublic;
        field->parent = k;
        k->fields.push_back(field.get());
        s.fields.push_back(std::move(field));
        size = static_cast<int32_t>(kObjectHeaderSize) + ClassArrayElementSize(base);
    }

    int32_t cursor = size;
    for (auto& fd : d.m_Fields) {
        auto field = std::make_unique<Field>();
        field->name = fd.name;
        field->type = ResolveType(fd.type, ("field " + fd.name).c_str(), owner);
        field->flags = fd.flags;
        field->parent = k;
        field->attributes = MakeAttributeList(s, fd.attributes, owner);
        const bool isRef = TypeIsReference(field->type);
        Class* fieldClass = field->type.klass;
        if (fd.flags & kFieldAttrStatic) {
            field->offset = 0;
            if (fd.staticAddress) {
                field->staticAddress = fd.staticAddress;
            } else {
                s.staticStorage.push_back(std::make_unique<uint64_t[]>(
                    (isRef || !fieldClass ? 8 : ClassArrayElementSize(fieldClass) + 7) / 8 + 1));
                field->staticAddress = s.staticStorage.back().get();
            }
            if (isRef)
                k->staticReferenceSlots.push_back(field->staticAddress);
        } else {
            int32_t fieldSize = isRef ? 8 : (fieldClass ? ClassArrayElementSize(fieldClass) : 8);
            if (fd.offset >= 0) {
                field->offset = k->valueType && d.m_CppSize >= 0 && d.m_BindSlot
                                    ? fd.offset + static_cast<int32_t>(kObjectHeaderSize)
                                    : fd.offset;
            } else {
                field->offset = AlignUp(cursor, std::min<int32_t>(std::max<int32_t>(fieldSize, 1), 8));
            }
            cursor = std::max(cursor, field->offset + fieldSize);
            if (isRef)
                k->referenceOffsets.push_back(field->offset);
            else if (fieldClass && fieldClass->valueType && !fieldClass->referenceOffsets.empty())
                AppendValueReferenceOffsets(k->referenceOffsets, fieldClass, field->offset);
        }
        k->fields.push_back(field.get());
        s.fields.push_back(std::move(field));
    }
    if (d.m_CppSize < 0 && !k->isEnum)
        size = std::max(size, AlignUp(cursor, k->valueType ? 1 : 8));
    k->instanceSize = size;

    for (auto& md : d.m_Methods) {
        auto method = std::make_unique<Method>();
        method->name = md.name;
        method->klass = k;
        for (size_t i = 0; i < md.params.size(); ++i) {
            method->params.push_back(ResolveType(md.params[i], ("parameter of " + md.name).c_str(), owner));
            method->paramNames.push_back(i < md.paramNames.size() ? md.paramNames[i] : "arg" + std::to_string(i));
        }
        method->returnType = ResolveType(md.returnType, ("result of " + md.name).c_str(), owner);
        method->flags = md.flags;
        method->genericDefinition = md.genericDefinition;
        method->body = md.body;
        method->userData = md.userData;
        method->attributes = MakeAttributeList(s, md.attributes, owner);
        k->methods.push_back(method.get());
        s.methods.push_back(std::move(method));
    }
    k->attributes = MakeAttributeList(s, d.m_Attributes, owner);
}

std::vector<Class*> DeclBuilder::Build(std::vector<ClassDecl>& decls)
{
    State& s = GetState();
    std::vector<Class*> created;
    // Pass 1: class shells, so declarations may name each other.
    for (ClassDecl& d : decls) {
        auto k = std::make_unique<Class>();
        k->name = d.m_Name;
        k->nameSpace = d.m_Namespace;
        k->image = ImageForAssembly(s, d.m_Assembly);
        k->flags = d.m_Flags;
        k->valueType = d.m_ValueType;
        k->isEnum = d.m_IsEnum;
        k->isInterface = d.m_IsInterface;
        k->genericDefinition = d.m_Generic;
        k->inflated = d.m_Inflated;
        k->byvalType.kind = d.m_ValueType ? ElementType::ValueType : ElementType::Class;
        k->byvalType.klass = k.get();
        k->thisType = k->byvalType;
        k->image->classes.push_back(k.get());
        created.push_back(k.get());
        if (d.m_BindSlot)
            d.m_BindSlot(k.get());
        s.classes.push_back(std::move(k));
    }
    // Nesting.
    for (size_t i = 0; i < decls.size(); ++i) {
        if (decls[i].m_Outer.empty())
            continue;
        Class* outer = FindNestedPath(created[i]->image, decls[i].m_Namespace, decls[i].m_Outer);
        if (!outer)
            throw std::logic_error("script class " + decls[i].m_Name + ": unknown enclosing class " + decls[i].m_Outer);
        created[i]->declaringClass = outer;
        created[i]->nameSpace.clear();
        created[i]->flags = (created[i]->flags & ~kTypeAttrPublic) | kTypeAttrNestedPublic;
        outer->nestedClasses.push_back(created[i]);
    }
    // Primitive codes of the core library's classes.
    if (!s.corlib) {
        for (Class* k : created) {
            if (k->image->name != "mscorlib.dll" || k->nameSpace != "System")
                continue;
            static const std::pair<const char*, ElementType> kPrimitives[] = {
                {"Void", ElementType::Void},     {"Boolean", ElementType::Boolean}, {"Char", ElementType::Char},
                {"SByte", ElementType::I1},      {"Byte", ElementType::U1},         {"Int16", ElementType::I2},
                {"UInt16", ElementType::U2},     {"Int32", ElementType::I4},        {"UInt32", ElementType::U4},
                {"Int64", ElementType::I8},      {"UInt64", ElementType::U8},       {"Single", ElementType::R4},
                {"Double", ElementType::R8},     {"String", ElementType::String},   {"IntPtr", ElementType::I},
                {"UIntPtr", ElementType::U},     {"Object", ElementType::Object},
            };
            for (auto& [name, kind] : kPrimitives) {
                if (k->name == name) {
                    k->byvalType.kind = kind;
                    k->thisType.kind = kind;
                    s.primitives[static_cast<size_t>(kind)] = k;
                }
            }
            if (k->name == "Object") Corlib().object = k;
            if (k->name == "ValueType") Corlib().valueType = k;
            if (k->name == "Enum") Corlib().enumClass = k;
            if (k->name == "String") Corlib().string = k;
            if (k->name == "Array") Corlib().array = k;
            if (k->name == "Type") Corlib().type = k;
            if (k->name == "Exception") Corlib().exception = k;
        }
        if (Corlib().object)
            s.corlib = Corlib().object->image;
    }
    // Pass 2: parents and interfaces.
    for (size_t i = 0; i < decls.size(); ++i) {
        Class* k = created[i];
        ClassDecl& d = decls[i];
        if (d.m_HasParent) {
            k->parent = ResolveClass(d.m_Parent);
            if (!k->parent)
                throw std::logic_error("script class " + d.m_Name + ": unresolved parent");
        } else if (!k->isInterface && k != Corlib().object) {
            k->parent = k->isEnum ? Corlib().enumClass : (k->valueType ? Corlib().valueType : Corlib().object);
            if (k == Corlib().valueType || k == Corlib().enumClass)
                k->parent = k == Corlib().enumClass ? Corlib().valueType : Corlib().object;
        }
        for (auto& iface : d.m_Interfaces) {
            Class* ik = ResolveClass(iface);
            if (!ik)
                throw std::logic_error("script class " + d.m_Name + ": unresolved interface");
            k->interfaces.push_back(ik);
        }
    }
    // Pass 3: layout, fields, methods, attributes.
    std::map<Class*, ClassDecl*> pending;
    for (size_t i = 0; i < decls.size(); ++i)
        pending[created[i]] = &decls[i];
    for (size_t i = 0; i < decls.size(); ++i)
        Layout(created[i], decls[i], pending);
    return created;
}

std::vector<Class*> DeclareClasses(std::vector<ClassDecl> decls)
{
    Initialize();
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return DeclBuilder::Build(decls);
}

Class* DeclareClass(ClassDecl decl)
{
    std::vector<ClassDecl> decls;
    decls.push_back(std::move(decl));
    return DeclareClasses(std::move(decls)).front();
}

void Initialize()
{
    State& s = GetState();
    if (s.built.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.initialized)
        return;
    s.initialized = true;
    s.initializing = true;
    std::vector<ClassDecl> decls;
    while (!Pending().empty()) {
        std::vector<PendingDecl> batch;
        batch.swap(Pending());
        for (auto& p : batch) {
            if (p.declare)
                p.declare(p.decl);
            decls.push_back(std::move(p.decl));
        }
    }
    // The core library first, so that every other class finds its bases.
    std::stable_partition(decls.begin(), decls.end(),
                          [](const ClassDecl& d) { return d.AssemblyName() == "mscorlib.dll"; });
    DeclBuilder::Build(decls);
    s.initializing = false;
    s.built.store(true, std::memory_order_release);
}

Image* GetCorlib()
{
    Initialize();
    return GetState().corlib;
}

Image* FindImage(std::string_view fileName)
{
    Initialize();
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (auto& image : s.images)
        if (image->name == fileName)
            return image.get();
    return nullptr;
}

Image* LoadAssembly(std::string_view path)
{
    size_t slash = path.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (name.empty())
        return nullptr;
    Image* image = FindImage(name);
    if (!image && name.find('.') == std::string::npos)
        image = FindImage(name + ".dll");
    if (image)
        image->loaded = true;
    return image;
}

std::vector<Image*> LoadedImages()
{
    Initialize();
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::vector<Image*> out;
    for (auto& image : s.images)
        if (image->loaded)
            out.push_back(image.get());
    return out;
}

Class* ClassFromName(Image* image, std::string_view nameSpace, std::string_view name)
{
    if (!image)
        return nullptr;
    for (Class* k : image->classes)
        if (!k->declaringClass && k->name == name && k->nameSpace == nameSpace)
            return k;
    return nullptr;
}

Class* FindClassAnywhere(std::string_view nameSpace, std::string_view name)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (auto& image : s.images)
        if (Class* k = ClassFromName(image.get(), nameSpace, name))
            return k;
    return nullptr;
}

Class* ArrayClassOf(Class* element, int32_t rank)
{
    if (!element || rank < 1)
        return nullptr;
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (element->arrayClasses.size() < static_cast<size_t>(rank))
        element->arrayClasses.resize(rank, nullptr);
    Class*& slot = element->arrayClasses[rank - 1];
    if (slot)
        return slot;
    auto k = std::make_unique<Class>();
    k->name = element->name + (rank == 1 ? "[]" : "[" + std::string(rank - 1, ',') + "]");
    k->nameSpace = element->nameSpace;
    k->image = element->image;
    k->parent = Corlib().array;
    k->flags = kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable;
    k->instanceSize = kArrayHeaderSize;
    k->elementClass = element;
    k->rank = rank;
    k->elementSize = ClassArrayElementSize(element);
    k->byvalType.kind = rank == 1 ? ElementType::SzArray : ElementType::Array;
    k->byvalType.klass = element;
    k->thisType = k->byvalType;
    k->initialized = true;
    slot = k.get();
    s.classes.push_back(std::move(k));
    return slot;
}

bool ClassIsSubclassOf(const Class* k, const Class* other, bool checkInterfaces)
{
    if (!k || !other)
        return false;
    if (other == Corlib().object && !k->isInterface)
        return true;
    for (const Class* c = k; c; c = c->parent) {
        if (c == other)
            return true;
        if (checkInterfaces && other->isInterface) {
            for (const Class* i : c->interfaces)
                if (ClassIsSubclassOf(i, other, true))
                    return true;
        }
    }
    return false;
}

Field* ClassGetFieldFromName(Class* k, std::string_view name)
{
    for (Class* c = k; c; c = c->parent)
        for (Field* f : c->fields)
            if (f->name == name)
                return f;
    return nullptr;
}

Object* ClassGetTypeObject(Class* k)
{
    if (!k)
        return nullptr;
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!k->typeObject) {
        auto* t = static_cast<System::Type*>(NewObject(Corlib().type));
        t->_impl = k;
        k->typeObject = t;
    }
    return k->typeObject;
}

Class* ClassFromTypeObject(Object* typeObject)
{
    if (!typeObject || !ClassIsSubclassOf(typeObject->klass, Corlib().type, false))
        return nullptr;
    return static_cast<System::Type*>(typeObject)->_impl;
}

namespace {
bool SameSignature(const Method* a, const Method* b)
{
    if (a->name != b->name || a->params.size() != b->params.size())
        return false;
    for (size_t i = 0; i < a->params.size(); ++i)
        if (a->params[i].klass != b->params[i].klass || a->params[i].byRef != b->params[i].byRef)
            return false;
    return true;
}
} // namespace

Method* ClassGetVirtualMethod(Class* k, Method* method)
{
    if (!k || !method || (method->flags & kMethodAttrStatic))
        return method;
    for (Class* c = k; c; c = c->parent) {
        if (c == method->klass)
            return method;
        for (Method* m : c->methods)
            if (m->body && !(m->flags & kMethodAttrStatic) && SameSignature(m, method))
                return m;
    }
    return method;
}

size_t ClassUserDataOffset()
{
    static Class probe;
    return static_cast<size_t>(reinterpret_cast<const char*>(&probe.userData) - reinterpret_cast<const char*>(&probe));
}

void SetFieldValue(Object* obj, Field* field, const void* value)
{
    void* slot = field->staticAddress ? field->staticAddress : reinterpret_cast<char*>(obj) + field->offset;
    if (TypeIsReference(field->type))
        WriteBarrier(slot, *static_cast<Object* const*>(value));
    else
        std::memcpy(slot, value, field->type.klass ? ClassArrayElementSize(field->type.klass) : 8);
}

void GetFieldValue(Object* obj, Field* field, void* out)
{
    const void* slot = field->staticAddress ? field->staticAddress : reinterpret_cast<char*>(obj) + field->offset;
    size_t size = TypeIsReference(field->type) ? sizeof(Object*) : (field->type.klass ? ClassArrayElementSize(field->type.klass) : 8);
    std::memcpy(out, slot, size);
}

} // namespace scriptruntime
