#pragma once
// Builds a JSON document from declared fields, driven like every transfer:
// each field becomes a member of the current object in declaration order,
// groups become nested objects, and the document is rendered compact or
// indented (four spaces) by RapidJSON's writers. Floating values are written
// in their shortest round-trip form, NaN and the infinities unquoted.
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

#include <rapidjson/document.h>

#include "Modules/JSONSerialize/Public/JSONAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

class JSONWrite
{
public:
    typedef rapidjson::GenericValue<rapidjson::UTF8<>, JSONAllocator> Value;
    typedef rapidjson::GenericDocument<rapidjson::UTF8<>, JSONAllocator, JSONAllocator> Document;

    // Option 2: fields whose meta flags include 0x80000 are left out.
    static constexpr int kSkipFlaggedFields = 2;
    static constexpr uint32_t kSkippableFieldFlag = 0x80000;

    explicit JSONWrite(int options);
    JSONWrite(const JSONWrite&) = delete;
    JSONWrite& operator=(const JSONWrite&) = delete;

    bool IsWriting() const { return true; }
    int GetOptions() const { return m_Options; }

    void BeginGroup(const char* name);
    void EndGroup();
    // Appends to an array (the name is ignored) or adds a member to an object;
    // any other parent logs "Unexpected node type." and drops the value.
    void AddValue(Value& parent, const char* name, Value& value);
    void SetString(const char* text);
    // The member "serializedVersion" with the version as a JSON string.
    void SetVersion(int version);
    void OutputToString(core::string& out, bool pretty = false);

    // One named field of a primitive kind (bool, integers, float, double) or
    // text, written by the field protocol: skipped when flagged and option 2
    // is set; meta flags pushed; the value built in a fresh node and added to
    // the parent; flags popped and the current node restored.
    template<class T>
    void Transfer(const T& value, const char* name, uint32_t metaFlags = 0);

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
    static void Assign(Value& node, const T& value, JSONAllocator& allocator);

    int m_Options;
    JSONAllocator m_Allocator;
    Document m_Document;
    std::vector<Group> m_Groups;
    std::vector<uint32_t> m_MetaFlags;
    Value* m_Current;
};

template<class T>
void JSONWrite::Assign(Value& node, const T& value, JSONAllocator& allocator)
{
    if constexpr (std::is_same_v<T, bool>)
        node.SetBool(value);
    else if constexpr (std::is_floating_point_v<T>)
        node.SetDouble(value == 0 ? 0.0 : double(value)); // negative zero is written as 0.0 too
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        node.SetInt64(int64_t(value));
    else if constexpr (std::is_integral_v<T>)
        node.SetUint64(uint64_t(value));
    else if constexpr (std::is_same_v<T, core::string> || std::is_same_v<T, std::string>)
        node.SetString(value.c_str(), rapidjson::SizeType(value.size()), allocator);
    else
        static_assert(sizeof(T) == 0, "JSONWrite writes primitive kinds and text");
}

template<class T>
void JSONWrite::Transfer(const T& value, const char* name, uint32_t metaFlags)
{
    if ((metaFlags & kSkippableFieldFlag) != 0 && (m_Options & kSkipFlaggedFields) != 0)
        return;
    m_MetaFlags.push_back(metaFlags | m_MetaFlags.back());
    Value* parent = m_Current;
    Value local;
    m_Current = &local;
    Assign(local, value, m_Allocator);
    if (m_Current != nullptr)
        AddValue(*parent, name, local);
    m_MetaFlags.pop_back();
    m_Current = parent;
}
