// RapidJSON's PrettyWriter passes only the default write flags on to its base
// writer, so NaN and the infinities are allowed through the default here (this
// file's writers are the only ones over JSONAllocator).
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#include "Modules/JSONSerialize/Public/JSONWrite.h"

#include <cstdio>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/Logging/LogAssert.h"

namespace
{
typedef rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JSONAllocator> Buffer;
constexpr size_t kWriterStackBytes = 512;

typedef rapidjson::Writer<Buffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator> CompactWriter;
typedef rapidjson::PrettyWriter<Buffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator> IndentingWriter;
static_assert(rapidjson::kWriteDefaultFlags == rapidjson::kWriteNanAndInfFlag);

template<class Writer>
void Render(const JSONWrite::Document& document, Buffer& buffer, JSONAllocator& allocator)
{
    // The writer's nesting stack starts at 512 bytes, whatever the level size.
    Writer writer(buffer, &allocator, kWriterStackBytes / (sizeof(size_t) * 2));
    if constexpr (std::is_same_v<Writer, IndentingWriter>)
        writer.SetIndent(' ', 4);
    document.Accept(writer);
}
} // namespace

JSONWrite::JSONWrite(int options)
    : m_Options(options), m_Document(&m_Allocator, 1024, &m_Allocator), m_Current(nullptr)
{
    m_Document.SetObject();
    m_Groups.reserve(64);
    m_MetaFlags.reserve(64);
    m_MetaFlags.push_back(0);
    m_Current = &m_Document;
}

void JSONWrite::BeginGroup(const char* name)
{
    Group group;
    group.value.SetObject();
    group.hasName = name != nullptr;
    if (name != nullptr)
        group.name = name;
    m_Groups.push_back(std::move(group));
    m_Current = &m_Groups.back().value;
}

void JSONWrite::EndGroup()
{
    if (m_Groups.empty())
        return;
    Group group = std::move(m_Groups.back());
    m_Groups.pop_back();
    Value& parent = m_Groups.empty() ? static_cast<Value&>(m_Document) : m_Groups.back().value;
    AddValue(parent, group.hasName ? group.name.c_str() : "", group.value);
    m_Current = &parent;
}

void JSONWrite::AddValue(Value& parent, const char* name, Value& value)
{
    if (parent.IsArray())
        parent.PushBack(value, m_Allocator);
    else if (parent.IsObject())
    {
        Value key(name != nullptr ? name : "", m_Allocator);
        parent.AddMember(key, value, m_Allocator);
    }
    else
        DebugStringToFile("Unexpected node type.", "Modules/JSONSerialize/Public/JSONWrite", __LINE__, kError);
}

void JSONWrite::SetString(const char* text)
{
    if (m_Current != nullptr)
        m_Current->SetString(text != nullptr ? text : "", m_Allocator);
}

void JSONWrite::SetVersion(int version)
{
    if (m_Current == nullptr || !m_Current->IsObject())
        return;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", version);
    Value key("serializedVersion", m_Allocator);
    Value value(text, m_Allocator);
    m_Current->AddMember(key, value, m_Allocator);
}

void JSONWrite::OutputToString(core::string& out, bool pretty)
{
    Buffer buffer(&m_Allocator);
    if (pretty)
        Render<IndentingWriter>(m_Document, buffer, m_Allocator);
    else
        Render<CompactWriter>(m_Document, buffer, m_Allocator);
    out.assign(buffer.GetString(), buffer.GetSize());
}
