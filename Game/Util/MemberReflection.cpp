// GameUtil's member reflection: the fields and properties of script classes in
// the order the message codec and the configuration tables rely on, reading
// and writing them, and a member of a singleton reached by names. Type
// information is read afresh on every call.
#include <cstring>
#include <string>

#include "Game/Util/GameUtil.h"

namespace game {

namespace sr = scriptruntime;

namespace {

constexpr uint16_t kAccessMask = 0x7;

[[noreturn]] void RaiseScript(const char* name, const std::string& message)
{
    sr::Raise(sr::NewException(sr::GetCorlib(), "System", name, message.c_str()));
}

// Classes whose members (and their bases') the base-class walk never adds.
bool IsStopClass(const sr::Class* k)
{
    if (k == nullptr || k->parent == nullptr)
        return true; // the root object class
    return k->nameSpace == "QueltEngine" && (k->name == "MonoBehaviour" || k->name == "Object");
}

bool FieldIsStatic(const sr::Field* f) { return (f->flags & sr::kFieldAttrStatic) != 0 || f->staticAddress != nullptr; }

GameUtil::Member FieldMember(sr::Field* f)
{
    GameUtil::Member m;
    m.kind = GameUtil::Member::Kind::Field;
    m.name = f->name;
    m.declaringClass = f->parent;
    m.field = f;
    return m;
}

// The properties a class declares, in the order of their first accessor.
std::vector<GameUtil::Member> DeclaredProperties(sr::Class* k)
{
    std::vector<GameUtil::Member> props;
    for (sr::Method* method : k->methods) {
        if (method->genericDefinition || method->name.size() <= 4)
            continue;
        bool get = method->name.compare(0, 4, "get_") == 0 && method->params.empty();
        bool set = method->name.compare(0, 4, "set_") == 0 && method->params.size() == 1;
        if (!get && !set)
            continue;
        std::string name = method->name.substr(4);
        GameUtil::Member* prop = nullptr;
        for (GameUtil::Member& p : props)
            if (p.name == name)
                prop = &p;
        if (prop == nullptr) {
            props.emplace_back();
            prop = &props.back();
            prop->kind = GameUtil::Member::Kind::Property;
            prop->name = name;
            prop->declaringClass = k;
        }
        (get ? prop->getter : prop->setter) = method;
    }
    return props;
}

// What a type lists with every binding (public and not, static and
// instance, the hierarchy flattened): its own members, then the non-private
// members each base class up to the stop classes adds.
template <class Declared>
std::vector<GameUtil::Member> Flattened(sr::Class* type, Declared declared)
{
    std::vector<GameUtil::Member> out = declared(type);
    for (sr::Class* base = type->parent; !IsStopClass(base); base = base->parent)
        for (GameUtil::Member& m : declared(base))
            if (!m.IsPrivate())
                out.push_back(std::move(m));
    return out;
}

std::vector<GameUtil::Member> DeclaredFields(sr::Class* k)
{
    std::vector<GameUtil::Member> fields;
    for (sr::Field* f : k->fields)
        fields.push_back(FieldMember(f));
    return fields;
}

sr::Class* ClassOfType(const sr::Type& t)
{
    if (t.kind == sr::ElementType::SzArray || t.kind == sr::ElementType::Array)
        return t.klass ? sr::ArrayClassOf(t.klass) : nullptr;
    if (t.klass != nullptr)
        return t.klass;
    return sr::TypeGetClass(&t);
}

void* FieldSlot(const sr::Field* f, sr::Object* target)
{
    if (f->staticAddress != nullptr)
        return f->staticAddress;
    if (target == nullptr)
        RaiseScript("NullReferenceException", "no target object for the instance member " + f->name);
    return reinterpret_cast<char*>(target) + f->offset;
}

// The method of that name on the class or, failing that, on its base class.
sr::Method* FindPublicMethod(sr::Class* k, std::string_view name)
{
    for (sr::Class* c : {k, k->parent}) {
        if (c == nullptr)
            continue;
        for (sr::Method* m : c->methods)
            if (m->name == name && (m->flags & kAccessMask) == sr::kMethodAttrPublic)
                return m;
    }
    return nullptr;
}

sr::Class* FindTypeByFullName(std::string_view fullName)
{
    size_t dot = fullName.rfind('.');
    std::string_view ns = dot == std::string_view::npos ? std::string_view() : fullName.substr(0, dot);
    std::string_view name = dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
    if (sr::Image* game = sr::FindImage("Assembly-CSharp.dll"))
        if (sr::Class* k = sr::ClassFromName(game, ns, name))
            return k;
    if (sr::Class* k = sr::ClassFromName(sr::GetCorlib(), ns, name))
        return k;
    return nullptr;
}

} // namespace

bool GameUtil::Member::IsStatic() const
{
    if (kind == Kind::Field)
        return FieldIsStatic(field);
    const sr::Method* m = getter ? getter : setter;
    return m != nullptr && (m->flags & sr::kMethodAttrStatic) != 0;
}

bool GameUtil::Member::IsPublic() const
{
    if (kind == Kind::Field)
        return (field->flags & kAccessMask) == sr::kFieldAttrPublic;
    // A property is public when either accessor is.
    return (getter && (getter->flags & kAccessMask) == sr::kMethodAttrPublic) ||
           (setter && (setter->flags & kAccessMask) == sr::kMethodAttrPublic);
}

bool GameUtil::Member::IsPrivate() const
{
    if (kind == Kind::Field)
        return (field->flags & kAccessMask) == sr::kFieldAttrPrivate;
    return (!getter || (getter->flags & kAccessMask) == sr::kFieldAttrPrivate) &&
           (!setter || (setter->flags & kAccessMask) == sr::kFieldAttrPrivate);
}

std::vector<GameUtil::Member> GameUtil::GetMembers(sr::Class* type)
{
    if (type == nullptr)
        RaiseScript("NullReferenceException", "GetMembers of no type");
    std::vector<Member> fields = Flattened(type, DeclaredFields);
    std::vector<Member> props = Flattened(type, DeclaredProperties);
    std::vector<Member> list = ConcatArrays<Member>({&fields, &props});
    return GetBaseMembers(type, &list);
}

std::vector<GameUtil::Member> GameUtil::GetBaseMembers(sr::Class* type, const std::vector<Member>* list)
{
    std::vector<Member> out = list ? *list : std::vector<Member>();
    if (type == nullptr)
        return out;
    for (sr::Class* base = type->parent; !IsStopClass(base); base = base->parent) {
        std::vector<Member> fields, props;
        for (Member& m : DeclaredFields(base))
            if (!m.IsStatic() && !m.IsPublic())
                fields.push_back(std::move(m));
        for (Member& m : DeclaredProperties(base))
            if (!m.IsStatic() && !m.IsPublic())
                props.push_back(std::move(m));
        out = ConcatArrays<Member>({&out, &fields, &props});
    }
    return out;
}

sr::Object* GameUtil::GetMemberValue(const Member* member, sr::Object* target)
{
    if (member == nullptr)
        RaiseScript("NullReferenceException", "GetMemberValue of no member");
    if (member->kind == Member::Kind::Field) {
        const sr::Field* f = member->field;
        void* slot = FieldSlot(f, target);
        if (sr::TypeIsReference(f->type))
            return *static_cast<sr::Object**>(slot);
        sr::Class* k = ClassOfType(f->type);
        return k ? sr::Box(k, slot) : nullptr;
    }
    if (member->getter == nullptr)
        return nullptr;
    if (target == nullptr && !member->IsStatic())
        RaiseScript("NullReferenceException", "no target object for the property " + member->name);
    return sr::Invoke(member->getter, member->IsStatic() ? nullptr : target, nullptr, nullptr);
}

sr::Class* GameUtil::GetMemberType(const Member* member)
{
    if (member == nullptr)
        RaiseScript("NullReferenceException", "GetMemberType of no member");
    if (member->kind == Member::Kind::Field)
        return ClassOfType(member->field->type);
    if (member->getter != nullptr)
        return ClassOfType(member->getter->returnType);
    if (member->setter != nullptr)
        return ClassOfType(member->setter->params[0]);
    return nullptr;
}

void GameUtil::SetMemberValue(const Member* member, sr::Object* target, sr::Object* value)
{
    if (member == nullptr)
        RaiseScript("NullReferenceException", "SetMemberValue of no member");
    sr::Class* type = GetMemberType(member);
    const sr::Type& declared = member->kind == Member::Kind::Field ? member->field->type
                               : member->setter ? member->setter->params[0] : member->getter->returnType;
    const bool reference = sr::TypeIsReference(declared);
    // The value must be of the member's type: a reference of that class (or
    // null), or a boxed value of exactly that value type.
    if (reference ? (value != nullptr && type != nullptr && !sr::ClassIsSubclassOf(value->klass, type, true))
                  : (value == nullptr || value->klass != type))
        RaiseScript("ArgumentException", "a value of another type cannot be stored in " + member->name);
    if (member->kind == Member::Kind::Property) {
        if (member->setter == nullptr)
            RaiseScript("ArgumentException", "the property " + member->name + " has no set accessor");
        if (target == nullptr && !member->IsStatic())
            RaiseScript("NullReferenceException", "no target object for the property " + member->name);
        void* arg = reference ? static_cast<void*>(value) : sr::Unbox(value);
        sr::Invoke(member->setter, member->IsStatic() ? nullptr : target, &arg, nullptr);
        return;
    }
    const sr::Field* f = member->field;
    if (FieldIsStatic(f))
        return; // static fields are left as they are
    void* slot = FieldSlot(f, target);
    if (reference)
        sr::WriteBarrier(slot, value);
    else
        std::memcpy(slot, sr::Unbox(value), size_t(sr::ClassArrayElementSize(type)));
}

sr::Object* GameUtil::GetSingletonMember(std::string_view typeName, std::string_view methodName,
                                         std::string_view memberName)
{
    sr::Class* type = FindTypeByFullName(typeName);
    if (type == nullptr)
        return nullptr;
    sr::Method* accessor = FindPublicMethod(type, methodName);
    if (accessor == nullptr)
        return nullptr;
    sr::Object* instance = sr::Invoke(accessor, nullptr, nullptr, nullptr);
    if (instance == nullptr)
        return nullptr;
    // The instance property before the instance field, public or not,
    // inherited ones included.
    const Member* field = nullptr;
    const Member* property = nullptr;
    std::vector<Member> members;
    for (sr::Class* k = instance->klass; k != nullptr; k = k->parent) {
        for (Member& m : DeclaredProperties(k))
            if (m.name == memberName && !m.IsStatic() && m.getter)
                members.push_back(std::move(m));
        for (Member& m : DeclaredFields(k))
            if (m.name == memberName && !m.IsStatic())
                members.push_back(std::move(m));
    }
    for (const Member& m : members) {
        if (m.kind == Member::Kind::Property && property == nullptr)
            property = &m;
        if (m.kind == Member::Kind::Field && field == nullptr)
            field = &m;
    }
    if (property != nullptr)
        return GetMemberValue(property, instance);
    if (field != nullptr)
        return GetMemberValue(field, instance);
    return nullptr;
}

} // namespace game
