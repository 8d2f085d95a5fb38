#include "Modules/JSONSerialize/Public/JSONRead.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/Word.h"

template<> const char* JSONKindTypeName<int32_t>() { return "int"; }
template<> const char* JSONKindTypeName<uint32_t>() { return "unsigned int"; }
template<> const char* JSONKindTypeName<uint16_t>() { return "UInt16"; }
template<> const char* JSONKindTypeName<uint8_t>() { return "UInt8"; }
template<> const char* JSONKindTypeName<int8_t>() { return "SInt8"; }
template<> const char* JSONKindTypeName<int16_t>() { return "SInt16"; }
template<> const char* JSONKindTypeName<int64_t>() { return "SInt64"; }
template<> const char* JSONKindTypeName<uint64_t>() { return "UInt64"; }
template<> const char* JSONKindTypeName<float>() { return "float"; }
template<> const char* JSONKindTypeName<double>() { return "double"; }
template<> const char* JSONKindTypeName<bool>() { return "bool"; }
template<> const char* JSONKindTypeName<core::string>() { return "string"; }

namespace
{
// Truncation toward zero into 0 ... 4294967295 (NaN and values below 1 give 0).
uint32_t U32(double d)
{
    if (!(d >= 1.0))
        return 0;
    if (d >= 4294967296.0)
        return 4294967295u;
    return uint32_t(d);
}

// The 8 bytes of a 64-bit value written as 16 hexadecimal digits, first pair
// first. Shorter text, or any character that is not a hexadecimal digit,
// leaves the value as it was: nothing beyond the text is read.
template<class T>
void ReadHex64(const JSONRead::Value& value, T& destination)
{
    if (!value.IsString() || value.GetStringLength() < 16)
        return;
    const char* text = value.GetString();
    for (int i = 0; i < 16; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return;
    HexStringToBytes(text, 8, &destination);
}

core::string TextOf(const JSONRead::Value& value)
{
    return core::string(value.GetString(), std::strlen(value.GetString()));
}
} // namespace

namespace
{
// NaN and infinities are numbers; the iterative parser keeps deeply nested
// text from exhausting the stack.
constexpr unsigned kParseFlags = rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag;
} // namespace

JSONRead::JSONRead(const char* text, size_t length, uint32_t transferFlags)
    : TransferBase(transferFlags), m_Document(nullptr, 1024, &m_StackAllocator)
{
    m_Levels.reserve(64);
    m_Levels.push_back(Level{-1, 0});
    m_Document.Parse<kParseFlags>(text, length);
    FinishParse();
}

JSONRead::JSONRead(char* text, size_t length, uint32_t transferFlags, bool inPlace)
    : TransferBase(transferFlags), m_Document(nullptr, 1024, &m_StackAllocator)
{
    m_Levels.reserve(64);
    m_Levels.push_back(Level{-1, 0});
    // Either way the parser takes a zero byte for the end of the text.
    if (inPlace && text[length] == 0)
        m_Document.ParseInsitu<kParseFlags>(text);
    else
        m_Document.Parse<kParseFlags>(text, length);
    FinishParse();
}

void JSONRead::FinishParse()
{
    m_Valid = !m_Document.HasParseError();
    if (!m_Valid)
        m_Document.SetObject();
    m_Current = &m_Document;
}

const JSONRead::Value* JSONRead::FindDirect(const Value* parent, const char* name)
{
    if (parent == nullptr)
        return nullptr;
    if (parent->IsObject())
    {
        if (name == nullptr)
            return nullptr;
        const size_t length = std::strlen(name);
        for (auto it = parent->MemberBegin(); it != parent->MemberEnd(); ++it)
            if (it->name.GetStringLength() == length && std::memcmp(it->name.GetString(), name, length) == 0)
                return &it->value;
        return nullptr;
    }
    if (parent->IsArray())
    {
        if (m_ArrayCursor >= parent->Size())
            return nullptr;
        return &(*parent)[m_ArrayCursor++];
    }
    return nullptr;
}

const JSONRead::Value* JSONRead::LookupMember(const char* typeName, const Value* parent, const char* name)
{
    if (const Value* found = FindDirect(parent, name))
        return found;
    if (typeName == nullptr || name == nullptr)
        return nullptr;
    if (const TransferNameConversions::OldNames* former = TransferNameConversions::Get().Find(typeName, name))
        for (const char* old : *former)
            if (const Value* found = FindDirect(parent, old))
                return found;
    return nullptr;
}

int32_t JSONRead::GetSerializedVersion()
{
    Level& top = m_Levels.back();
    if (top.version != -1)
        return top.version;
    int32_t version = 0;
    if (const Value* v = FindDirect(m_Current, "serializedVersion"))
    {
        if (v->IsInt())
            version = v->GetInt();
        else if (v->IsNumber())
            version = int32_t(U32(v->GetDouble()));
        else if (v->IsString())
            version = StringToInt(TextOf(*v));
        if (version == -1)
            version = 1;
    }
    else
        version = 1;
    top.version = version;
    return version;
}

template<class T>
void JSONRead::Convert(const Value& value, T& destination) const
{
    const uint32_t flags = LevelFlags();
    if constexpr (std::is_same_v<T, core::string>)
    {
        if (value.IsInt())
            destination = IntToString(value.GetInt());
        else if (value.IsUint())
            destination = UnsignedIntToString(value.GetUint());
        else if (value.IsInt64())
            destination = Int64ToString(value.GetInt64());
        else if (value.IsUint64())
            destination = UnsignedInt64ToString(value.GetUint64());
        else if (value.IsNumber())
            destination = Format("%f", value.GetDouble());
        else if (value.IsString())
            destination = TextOf(value);
        else if (value.IsBool())
            destination = value.GetBool() ? "true" : "false";
        else
            destination.clear();
    }
    else if constexpr (std::is_same_v<T, bool>)
    {
        if (value.IsNumber())
            destination = value.IsDouble() ? value.GetDouble() != 0.0 || std::isnan(value.GetDouble()) : value.GetDouble() != 0.0;
        else if (value.IsString())
            destination = StrICmp(value.GetString(), "true") == 0;
        else if (value.IsBool())
            destination = value.GetBool();
        else
            destination = false;
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        if (value.IsNumber())
            destination = T(value.GetDouble());
        else if (value.IsString())
            destination = T(StringToFloat(value.GetString()));
        else
            destination = 0;
    }
    else if constexpr (sizeof(T) == 8)
    {
        if (flags & 0x1000000)
        {
            ReadHex64(value, destination);
            return;
        }
        if (std::is_signed_v<T> ? value.IsInt64() : value.IsUint64())
            destination = std::is_signed_v<T> ? T(value.GetInt64()) : T(value.GetUint64());
        else if (value.IsNumber())
            destination = T(U32(value.GetDouble()));
        else if (value.IsString())
            destination = T(StringToInt64(TextOf(value)));
        // Booleans, null, objects and arrays leave the value as it was.
    }
    else if constexpr (std::is_signed_v<T>)
    {
        if (value.IsInt())
            destination = T(value.GetInt());
        else if (value.IsNumber())
            destination = T(int32_t(U32(value.GetDouble())));
        else if (value.IsString())
            destination = T(StringToInt(TextOf(value)));
        else
            destination = 0;
    }
    else
    {
        if (value.IsUint())
            destination = T(value.GetUint());
        else if (value.IsNumber())
            destination = T(U32(value.GetDouble()));
        else if (value.IsString())
        {
            if ((flags & 0x100) && StrICmp(value.GetString(), "true") == 0)
                destination = 1;
            else if ((flags & 0x100) && StrICmp(value.GetString(), "false") == 0)
                destination = 0;
            else
                destination = T(uint32_t(StringToInt(TextOf(value))));
        }
        else if (value.IsBool() && std::is_same_v<T, uint8_t> && (flags & 0x100))
            destination = value.GetBool() ? 1 : 0;
        else
            destination = 0;
    }
}

namespace
{
const JSONCompositeShape kVector3{"Vector3f", 'f', 3, {"x", "y", "z"}, nullptr};
const JSONCompositeShape kInt3{"int3_storage", 'i', 3, {"x", "y", "z"}, nullptr};
#define SH(i) "sh[" #i "]"
const JSONCompositeShape kShapes[] = {
    {"Vector2f", 'f', 2, {"x", "y"}, nullptr},
    kVector3,
    {"Vector4f", 'f', 4, {"x", "y", "z", "w"}, nullptr},
    {"Quaternionf", 'f', 4, {"x", "y", "z", "w"}, nullptr},
    {"int2_storage", 'i', 2, {"x", "y"}, nullptr},
    kInt3,
    {"ColorRGBA", 'f', 4, {"r", "g", "b", "a"}, nullptr},
    {"Color32", 'b', 4, {"r", "g", "b", "a"}, nullptr},
    {"Rectf", 'f', 4, {"x", "y", "width", "height"}, nullptr},
    {"RectInt", 'i', 4, {"x", "y", "width", "height"}, nullptr},
    {"AABB", 'n', 2, {"m_Center", "m_Extent"}, &kVector3},
    {"BoundsInt", 'n', 2, {"m_Position", "m_Size"}, &kInt3},
    {"Matrix4x4f", 'f', 16,
     {"e00", "e10", "e20", "e30", "e01", "e11", "e21", "e31", "e02", "e12", "e22", "e32", "e03", "e13", "e23", "e33"}, nullptr},
    {"BitField", 'u', 1, {"m_Bits"}, nullptr},
    {"PropertyName", 'i', 1, {"id"}, nullptr},
    {"SphericalHarmonicsL2", 'f', 27,
     {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]", "sh[ 9]", SH(10), SH(11), SH(12), SH(13),
      SH(14), SH(15), SH(16), SH(17), SH(18), SH(19), SH(20), SH(21), SH(22), SH(23), SH(24), SH(25), SH(26)},
     nullptr},
};
#undef SH

// The name the form is stored under ("Color32" is a "ColorRGBA", a property name a "string").
const char* StoredTypeName(const JSONCompositeShape& shape)
{
    if (std::strcmp(shape.typeName, "Color32") == 0)
        return "ColorRGBA";
    if (std::strcmp(shape.typeName, "PropertyName") == 0)
        return "string";
    return shape.typeName;
}
} // namespace

size_t JSONCompositeShape::Size() const
{
    if (kind == 'n')
        return size_t(count) * nested->Size();
    return size_t(count) * (kind == 'b' ? 1 : 4);
}

const JSONCompositeShape* FindJSONCompositeShape(const char* name)
{
    for (const JSONCompositeShape& s : kShapes)
        if (std::strcmp(s.typeName, name) == 0)
            return &s;
    return nullptr;
}

void JSONRead::ReadMembers(const JSONCompositeShape& shape, uint8_t* value)
{
    // Members are stored in memory order; a matrix's names run column by column.
    for (int i = 0; i < shape.count; ++i)
    {
        const char* member = shape.members[i];
        switch (shape.kind)
        {
        case 'f': ReadField(*reinterpret_cast<float*>(value + 4 * i), member); break;
        case 'i': ReadField(*reinterpret_cast<int32_t*>(value + 4 * i), member); break;
        case 'u': ReadField(*reinterpret_cast<uint32_t*>(value + 4 * i), member); break;
        case 'b': ReadField(value[i], member); break;
        default: ReadComposite(*shape.nested, value + size_t(i) * shape.nested->Size(), member); break;
        }
    }
}

void JSONRead::ReadComposite(const JSONCompositeShape& shape, void* value, const char* name, uint32_t metaFlags)
{
    ReadNamed(name, StoredTypeName(shape), metaFlags, [&](const Value& node) {
        const Value* saved = m_Current;
        m_Current = &node;
        ReadMembers(shape, static_cast<uint8_t*>(value));
        m_Current = saved;
    });
}

void JSONRead::ReadCompositeArray(const JSONCompositeShape& shape, dynamic_array<uint8_t>& values, const char* name, uint32_t metaFlags)
{
    ReadArrayField(name, metaFlags, [&] { values.clear(); }, [&](const Value& node) {
        const size_t size = shape.Size();
        values.clear();
        values.resize_initialized(size_t(node.Size()) * size, 0);
        const Value* saved = m_Current;
        const char* savedType = m_TypeName;
        m_TypeName = StoredTypeName(shape);
        for (rapidjson::SizeType i = 0; i < node.Size(); ++i)
        {
            if (!node[i].IsObject())
                continue;
            m_Current = &node[i];
            ReadMembers(shape, values.data() + size_t(i) * size);
        }
        m_Current = saved;
        m_TypeName = savedType;
    });
}

void JSONRead::ReadArray(std::vector<core::string>& destination, const char* name, uint32_t metaFlags)
{
    ReadArrayField(name, metaFlags, [&] { destination.clear(); }, [&](const Value& node) {
        destination.assign(node.Size(), core::string());
        for (rapidjson::SizeType i = 0; i < node.Size(); ++i)
            Convert(node[i], destination[i]);
    });
}

template void JSONRead::Convert<int8_t>(const Value&, int8_t&) const;
template void JSONRead::Convert<uint8_t>(const Value&, uint8_t&) const;
template void JSONRead::Convert<int16_t>(const Value&, int16_t&) const;
template void JSONRead::Convert<uint16_t>(const Value&, uint16_t&) const;
template void JSONRead::Convert<int32_t>(const Value&, int32_t&) const;
template void JSONRead::Convert<uint32_t>(const Value&, uint32_t&) const;
template void JSONRead::Convert<int64_t>(const Value&, int64_t&) const;
template void JSONRead::Convert<uint64_t>(const Value&, uint64_t&) const;
template void JSONRead::Convert<float>(const Value&, float&) const;
template void JSONRead::Convert<double>(const Value&, double&) const;
template void JSONRead::Convert<bool>(const Value&, bool&) const;
template void JSONRead::Convert<core::string>(const Value&, core::string&) const;
