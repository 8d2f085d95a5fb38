#pragma once
// Builds a JSON document from declared fields, driven like every transfer:
// each field becomes a member of the current object in declaration order,
// groups and structures become nested objects, arrays JSON arrays, and the
// document is rendered compact or indented (four spaces) by RapidJSON's
// writers. Floating values are written in their shortest round-trip form, NaN
// and the infinities unquoted. The same writers serve engine code that writes
// its own reports and the JSON write kind of script fields, so a value has one
// JSON form wherever it is written.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include <rapidjson/document.h>

#include "Modules/JSONSerialize/Public/JSONAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

struct JSONCompositeShape;

class JSONWrite : public TransferBase
{
public:
    typedef rapidjson::GenericValue<rapidjson::UTF8<>, JSONAllocator> Value;
    typedef rapidjson::GenericDocument<rapidjson::UTF8<>, JSONAllocator, JSONAllocator> Document;

    // Option 2: fields whose meta flags include 0x80000 are left out.
    static constexpr int kSkipFlaggedFields = 2;
    static constexpr uint32_t kSkippableFieldFlag = 0x80000;
    // Option 1: engine-object references are written as (file id, path id).
    static constexpr uint32_t kWriteFileReferences = 0x1;
    // Meta flags: an unsigned byte is a truth value; a 64-bit integer is
    // written as 16 hexadecimal digits, its bytes in memory order.
    static constexpr uint32_t kTruthValueFlag = 0x100;
    static constexpr uint32_t kHexadecimal64Flag = 0x1000000;

    explicit JSONWrite(int options);
    JSONWrite(const JSONWrite&) = delete;
    JSONWrite& operator=(const JSONWrite&) = delete;

    bool IsWriting() const { return true; }
    int GetOptions() const { return int(m_Flags); }

    void BeginGroup(const char* name);
    void EndGroup();
    // Appends to an array (the name is ignored) or adds a member to an object
    // (duplicates are kept); any other parent logs "Unexpected node type." and
    // drops the value.
    void AddValue(Value& parent, const char* name, Value& value);
    void AppendValue(Value& parent, const char* name, Value& value) { AddValue(parent, name, value); }
    // The current node becomes a copy of the text up to its first zero byte.
    void SetString(const char* text);
    void SetCurrentString(const char* text) { SetString(text); }
    // The member "serializedVersion" with the version as a JSON string.
    void WriteSerializedVersion(int version);
    void SetVersion(int version) { WriteSerializedVersion(version); }
    void OutputToString(core::string& out, bool pretty = false);

    // The field protocol every writer follows: skipped when flagged and option
    // 2 is set; the meta flags pushed (ORed with the level below); `fill`
    // builds the value in a fresh current node (an empty object to start
    // with); the value is added to the parent under `name`; flags popped and
    // the parent made current again.
    template<class F>
    void WriteValue(const char* name, uint32_t metaFlags, F fill);

    // One named field: a primitive kind (bool, integers, float, double), text,
    // an array (dynamic_array, std::vector) of any of these, or a structure
    // that declares its fields (written as an object).
    template<class T>
    void Transfer(const T& value, const char* name, uint32_t metaFlags = 0);
    // An array of `count` values of a primitive kind or text, in index order.
    template<class T>
    void WriteArray(const T* values, size_t count, const char* name, uint32_t metaFlags = 0);

    // An engine value type in its stored form (the shapes the reader knows):
    // members in their stored order, "serializedVersion" first where the form
    // declares one, a matrix's "eRC" from memory index C * 4 + R.
    void WriteComposite(const JSONCompositeShape& shape, const void* value, const char* name, uint32_t metaFlags = 0);
    void WriteCompositeArray(const JSONCompositeShape& shape, const void* values, size_t count, const char* name,
                             uint32_t metaFlags = 0);
    // An engine-object reference: {"m_FileID", "m_PathID"}; with option 1 the
    // persistent manager's (file id, path id) of the object, else the
    // instance id and path id 0.
    void WritePPtr(int32_t instanceID, const char* name, uint32_t metaFlags = 0);

    Value* GetCurrentNode() const { return m_Current; }
    JSONAllocator& GetAllocator() { return m_Allocator; }
    uint32_t GetMetaFlags() const { return m_MetaFlags.back(); }

private:
    struct Group
    {
        Value value;
        core::string name;
        bool hasName;
    };
    template<class T>
    void SetScalar(Value& node, const T& value);
    void SetHexadecimal(Value& node, const void* bytes);
    void WriteCompositeMembers(const JSONCompositeShape& shape, const uint8_t* value);

    template<class T>
    static constexpr bool kIsScalar = std::is_arithmetic_v<T> || std::is_same_v<T, core::string> || std::is_same_v<T, std::string>;

    JSONAllocator m_Allocator;
    Document m_Document;
    // Groups keep their place while others open inside them.
    std::deque<Group> m_Groups;
    std::vector<uint32_t> m_MetaFlags;
    Value* m_Current;
};

template<class T>
struct JSONWriteIsSequence : std::false_type
{
};
template<class T, size_t A>
struct JSONWriteIsSequence<dynamic_array<T, A>> : std::true_type
{
};
template<class T, class A>
struct JSONWriteIsSequence<std::vector<T, A>> : std::true_type
{
};

template<class T>
void JSONWrite::SetScalar(Value& node, const T& value)
{
    const uint32_t flags = m_MetaFlags.back();
    if constexpr (std::is_same_v<T, bool>)
        node.SetBool(value);
    else if constexpr (std::is_floating_point_v<T>)
        node.SetDouble(value == 0 ? 0.0 : double(value)); // negative zero is written as 0.0 too
    else if constexpr (std::is_same_v<T, uint8_t>)
    {
        if (flags & kTruthValueFlag)
            node.SetBool(value != 0);
        else
            node.SetUint(value);
    }
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
    {
        if (flags & kHexadecimal64Flag)
            SetHexadecimal(node, &value);
        else if constexpr (std::is_signed_v<T>)
            node.SetInt64(int64_t(value));
        else
            node.SetUint64(uint64_t(value));
    }
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        node.SetInt(int32_t(value));
    else if constexpr (std::is_integral_v<T>)
        node.SetUint(uint32_t(value));
    else if constexpr (std::is_same_v<T, core::string> || std::is_same_v<T, std::string>)
        node.SetString(value.c_str(), rapidjson::SizeType(std::strlen(value.c_str())), m_Allocator);
    else
        static_assert(sizeof(T) == 0, "not a primitive kind");
}

template<class F>
void JSONWrite::WriteValue(const char* name, uint32_t metaFlags, F fill)
{
    if ((metaFlags & kSkippableFieldFlag) != 0 && (m_Flags & kSkipFlaggedFields) != 0)
        return;
    m_MetaFlags.push_back(metaFlags | m_MetaFlags.back());
    Value* parent = m_Current;
    Value local(rapidjson::kObjectType);
    m_Current = &local;
    fill();
    if (m_Current != nullptr && parent != nullptr)
        AddValue(*parent, name, local);
    m_MetaFlags.pop_back();
    m_Current = parent;
}

template<class T>
void JSONWrite::Transfer(const T& value, const char* name, uint32_t metaFlags)
{
    if constexpr (kIsScalar<T>)
        WriteValue(name, metaFlags, [&] { SetScalar(*m_Current, value); });
    else if constexpr (JSONWriteIsSequence<T>::value)
        WriteArray(value.data(), value.size(), name, metaFlags);
    else
        WriteValue(name, metaFlags, [&] { SerializeTraits<T>::Transfer(const_cast<T&>(value), *this); });
}

template<class T>
void JSONWrite::WriteArray(const T* values, size_t count, const char* name, uint32_t metaFlags)
{
    WriteValue(name, metaFlags, [&] {
        m_Current->SetArray();
        if (count != 0)
            m_Current->Reserve(rapidjson::SizeType(count), m_Allocator);
        for (size_t i = 0; i < count; ++i)
            Transfer(values[i], "data");
    });
}
