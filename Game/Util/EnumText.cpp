#include "Game/Util/EnumText.h"

#include <cstring>

#include "Game/Util/GameUtil.h"

namespace game {

namespace sr = scriptruntime;

namespace {

template <class T>
sr::TypeRef RefOf()
{
    return sr::TypeRef{sr::ElementType::Class, [] { return sr::ClassOf<T>::Get(); }};
}

sr::String* NewText(const std::string& s) { return sr::NewStringUtf8(s.data(), s.size()); }

int Width(sr::ElementType k)
{
    switch (k) {
    case sr::ElementType::I1: case sr::ElementType::U1: case sr::ElementType::Boolean: return 1;
    case sr::ElementType::I2: case sr::ElementType::U2: case sr::ElementType::Char: return 2;
    case sr::ElementType::I8: case sr::ElementType::U8: return 8;
    default: return 4;
    }
}

int64_t ReadInteger(const void* p, sr::ElementType k)
{
    switch (k) {
    case sr::ElementType::I1: return *static_cast<const int8_t*>(p);
    case sr::ElementType::U1: return *static_cast<const uint8_t*>(p);
    case sr::ElementType::I2: return *static_cast<const int16_t*>(p);
    case sr::ElementType::U2: return *static_cast<const uint16_t*>(p);
    case sr::ElementType::U4: return *static_cast<const uint32_t*>(p);
    case sr::ElementType::I8: case sr::ElementType::U8: { int64_t v; std::memcpy(&v, p, 8); return v; }
    default: return *static_cast<const int32_t*>(p);
    }
}

// The static member of the enumeration that holds `value` (the first one), or null.
const sr::Field* MemberOf(sr::Class* enumClass, int64_t value)
{
    if (enumClass == nullptr)
        return nullptr;
    sr::ElementType base = enumClass->enumBaseClass ? enumClass->enumBaseClass->byvalType.kind : sr::ElementType::I4;
    for (const sr::Field* f : enumClass->fields)
        if (f->staticAddress != nullptr && ReadInteger(f->staticAddress, base) == value)
            return f;
    return nullptr;
}

std::optional<std::string> TagText(const sr::Field* f)
{
    sr::Object* tag = sr::AttributesGet(f->attributes, sr::ClassOf<EnumText>::Get());
    if (tag == nullptr)
        return std::nullopt;
    sr::String* text = static_cast<EnumText*>(tag)->text;
    return text ? sr::StringToUtf8(text) : std::string();
}

// A field value in its own text form: decimal numbers, True/False, the text itself.
std::string ValueText(sr::Object* target, const sr::Field* f)
{
    const void* p = f->staticAddress ? f->staticAddress : reinterpret_cast<const char*>(target) + f->offset;
    switch (f->type.kind) {
    case sr::ElementType::String: {
        auto* s = *static_cast<sr::String* const*>(p);
        return s ? sr::StringToUtf8(s) : std::string();
    }
    case sr::ElementType::Boolean: return *static_cast<const bool*>(p) ? "True" : "False";
    case sr::ElementType::U8: { uint64_t v; std::memcpy(&v, p, 8); return std::to_string(v); }
    case sr::ElementType::R4: { char b[32]; std::snprintf(b, sizeof(b), "%g", double(*static_cast<const float*>(p))); return b; }
    case sr::ElementType::R8: { char b[32]; std::snprintf(b, sizeof(b), "%.17g", *static_cast<const double*>(p)); return b; }
    case sr::ElementType::I1: case sr::ElementType::U1: case sr::ElementType::I2: case sr::ElementType::U2:
    case sr::ElementType::I4: case sr::ElementType::U4: case sr::ElementType::I8:
        return std::to_string(ReadInteger(p, f->type.kind));
    default: return std::string(); // a value without a text form adds nothing
    }
}

} // namespace

void TagEnumText(sr::ClassDecl& decl, const char* text)
{
    std::string t = text;
    decl.FieldAttribute(RefOf<EnumText>(), [t](sr::Object* tag) {
        auto* e = static_cast<EnumText*>(tag);
        sr::WriteBarrier(&e->text, NewText(t));
        e->number = 0;
    });
}

void TagColumnNames(sr::ClassDecl& decl, std::vector<std::string> names)
{
    decl.FieldAttribute(RefOf<ColumnNames>(), [names](sr::Object* tag) {
        sr::Array* a = sr::NewArray(sr::PrimitiveClass(sr::ElementType::String), names.size());
        for (size_t i = 0; i < names.size(); ++i)
            sr::WriteBarrier(&static_cast<sr::String**>(sr::ArrayElements(a))[i], NewText(names[i]));
        sr::WriteBarrier(&static_cast<ColumnNames*>(tag)->names, a);
    });
}

void TagSignedField(sr::ClassDecl& decl)
{
    decl.FieldAttribute(RefOf<SignedField>());
}

std::string EnumTexts::GetEnumText(sr::Class* enumClass, int64_t value)
{
    const sr::Field* f = MemberOf(enumClass, value);
    return f ? TagText(f).value_or(std::string()) : std::string();
}

std::optional<std::string> EnumTexts::FindEnumText(sr::Class* enumClass, int64_t value)
{
    const sr::Field* f = MemberOf(enumClass, value);
    if (f == nullptr)
        sr::Raise(sr::NewException(sr::GetCorlib(), "System", "NullReferenceException",
                                   ("no member of the enumeration holds " + std::to_string(value)).c_str()));
    return TagText(f);
}

std::vector<std::string> EnumTexts::GetColumnNames(const sr::Field* field)
{
    std::vector<std::string> out;
    sr::Object* tag = sr::AttributesGet(field->attributes, sr::ClassOf<ColumnNames>::Get());
    sr::Array* names = tag ? static_cast<ColumnNames*>(tag)->names : nullptr;
    for (uintptr_t i = 0; names && i < names->maxLength; ++i)
        if (auto* s = static_cast<sr::String**>(sr::ArrayElements(names))[i])
            out.push_back(sr::StringToUtf8(s));
    return out;
}

std::string EnumTexts::SignFields(sr::Object* target, const std::string& key)
{
    if (target == nullptr)
        sr::Raise(sr::NewException(sr::GetCorlib(), "System", "NullReferenceException", "no object to sign"));
    std::vector<std::pair<std::string, std::string>> fields;
    for (const sr::Field* f : target->klass->fields)
        if (sr::AttributesHas(f->attributes, sr::ClassOf<SignedField>::Get()))
            fields.emplace_back(f->name, ValueText(target, f));
    return GameUtil::SignFields(std::move(fields), key);
}

} // namespace game

QUELT_SCRIPT_CLASS(game::EnumText, "Assembly-CSharp.dll", "", "EnumText")
{
    decl.Parent("System", "Attribute").Field<&game::EnumText::text>("text").Field<&game::EnumText::number>("number");
}
QUELT_SCRIPT_CLASS(game::ColumnNames, "Assembly-CSharp.dll", "", "ColumnNames")
{
    decl.Parent("System", "Attribute")
        .Field("names", scriptruntime::TypeRef::ArrayOf(scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::String)),
               scriptruntime::kFieldAttrPublic, scriptruntime::detail::MemberOffset(&game::ColumnNames::names));
}
QUELT_SCRIPT_CLASS(game::SignedField, "Assembly-CSharp.dll", "", "SignedField")
{
    decl.Parent("System", "Attribute");
}
