// RapidJSON's PrettyWriter passes only the default write flags on to its base
// writer, so NaN and the infinities are allowed through the default here (this
// file's writers are the only ones over JSONAllocator).
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#include "Modules/JSONSerialize/Public/JSONWrite.h"

#include <cstdio>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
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
    : TransferBase(uint32_t(options)), m_Document(&m_Allocator, 1024, &m_Allocator), m_Current(nullptr)
{
    m_Document.SetObject();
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

void JSONWrite::SetHexadecimal(Value& node, const void* bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    char text[17];
    for (int i = 0; i < 8; ++i)
    {
        text[2 * i] = kDigits[b[i] >> 4];
        text[2 * i + 1] = kDigits[b[i] & 0xF];
    }
    text[16] = 0;
    node.SetString(text, 16, m_Allocator);
}

namespace
{
// The forms that declare a version: rectangles and bit fields are at 2.
int DeclaredVersion(const JSONCompositeShape& shape)
{
    return std::strcmp(shape.typeName, "Rectf") == 0 || std::strcmp(shape.typeName, "BitField") == 0 ? 2 : 0;
}
} // namespace

void JSONWrite::WriteCompositeMembers(const JSONCompositeShape& shape, const uint8_t* value)
{
    m_Current->SetObject();
    if (const int version = DeclaredVersion(shape))
        WriteSerializedVersion(version);
    // A matrix is stored column by column but written row by row.
    const bool matrix = std::strcmp(shape.typeName, "Matrix4x4f") == 0;
    for (int j = 0; j < shape.count; ++j)
    {
        const int i = matrix ? (j % 4) * 4 + j / 4 : j;
        const char* member = shape.members[i];
        switch (shape.kind)
        {
        case 'f': Transfer(*reinterpret_cast<const float*>(value + 4 * i), member); break;
        case 'i': Transfer(*reinterpret_cast<const int32_t*>(value + 4 * i), member); break;
        case 'u': Transfer(*reinterpret_cast<const uint32_t*>(value + 4 * i), member); break;
        case 'b': Transfer(value[i], member); break;
        default: WriteComposite(*shape.nested, value + size_t(i) * shape.nested->Size(), member); break;
        }
    }
}

void JSONWrite::WriteComposite(const JSONCompositeShape& shape, const void* value, const char* name, uint32_t metaFlags)
{
    WriteValue(name, metaFlags, [&] { WriteCompositeMembers(shape, static_cast<const uint8_t*>(value)); });
}

void JSONWrite::WriteCompositeArray(const JSONCompositeShape& shape, const void* values, size_t count, const char* name,
                                    uint32_t metaFlags)
{
    const size_t size = shape.Size();
    WriteValue(name, metaFlags, [&] {
        m_Current->SetArray();
        if (count != 0)
            m_Current->Reserve(rapidjson::SizeType(count), m_Allocator);
        for (size_t i = 0; i < count; ++i)
            WriteComposite(shape, static_cast<const uint8_t*>(values) + i * size, "data");
    });
}

void JSONWrite::WritePPtr(int32_t instanceID, const char* name, uint32_t metaFlags)
{
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    if ((m_Flags & kWriteFileReferences) != 0)
    {
        fileID = 0;
        IPersistentManager* manager = GetPersistentManagerPtr();
        if (instanceID != 0 && manager != nullptr)
        {
            const LocalIdentifier id = manager->InstanceIDToLocalIdentifier(instanceID);
            fileID = id.fileID;
            pathID = id.pathID;
        }
    }
    WriteValue(name, metaFlags, [&] {
        Transfer(fileID, "m_FileID");
        Transfer(pathID, "m_PathID");
    });
}

void JSONWrite::WriteSerializedVersion(int version)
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
