#include "Runtime/Serialize/TypeTree.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

#include "Runtime/BaseClasses/CommonString.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Text -> offset in the common blob; built once from the blob itself.
const std::unordered_map<std::string_view, uint32_t>& CommonOffsets()
{
    static const std::unordered_map<std::string_view, uint32_t> s_Map = [] {
        std::unordered_map<std::string_view, uint32_t> m;
        size_t i = 0;
        while (i + 1 < kCommonStringBlobSize)
        {
            const char* s = kCommonStringBlob + i;
            const size_t n = std::strlen(s);
            if (n == 0)
                break;
            m.emplace(std::string_view(s, n), uint32_t(i));
            i += n + 1;
        }
        return m;
    }();
    return s_Map;
}

uint32_t Swap32(uint32_t v)
{
    return __builtin_bswap32(v);
}
uint16_t Swap16(uint16_t v)
{
    return __builtin_bswap16(v);
}

bool ReadU32(const uint8_t*& cursor, const uint8_t* end, bool swap, uint32_t& out)
{
    if (end - cursor < 4)
        return false;
    std::memcpy(&out, cursor, 4);
    cursor += 4;
    if (swap)
        out = Swap32(out);
    return true;
}
} // namespace

uint32_t FindCommonStringReference(const char* text)
{
    if (text == nullptr)
        return 0;
    if (IsCommonString(text) && text != GetEmptyCommonString())
        return kCommonStringBit | uint32_t(text - kCommonStringBlob);
    const auto& m = CommonOffsets();
    auto it = m.find(std::string_view(text));
    return it == m.end() ? 0 : (kCommonStringBit | it->second);
}

const char* FindCommonString(const char* text)
{
    const uint32_t ref = FindCommonStringReference(text);
    return ref ? kCommonStringBlob + (ref & ~kCommonStringBit) : nullptr;
}

bool TypeTreeNamesEqual(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    // Two common-table pointers name the same text only when they are the same entry.
    if (IsCommonString(a) && IsCommonString(b))
        return a == b;
    return std::strcmp(a, b) == 0;
}

namespace CommonString
{
const char* Get(uint32_t offset)
{
    return kCommonStringBlob + offset;
}
const char* const AABB = kCommonStringBlob + 0;
const char* const Array = kCommonStringBlob + 49;
const char* const Base = kCommonStringBlob + 55;
const char* const bool_ = kCommonStringBlob + 76;
const char* const char_ = kCommonStringBlob + 81;
const char* const ColorRGBA = kCommonStringBlob + 86;
const char* const data = kCommonStringBlob + 106;
const char* const double_ = kCommonStringBlob + 117;
const char* const first = kCommonStringBlob + 155;
const char* const float_ = kCommonStringBlob + 161;
const char* const int_ = kCommonStringBlob + 222;
const char* const map = kCommonStringBlob + 241;
const char* const pair = kCommonStringBlob + 543;
const char* const PPtr_Material = kCommonStringBlob + 581;
const char* const PPtr_Object = kCommonStringBlob + 633;
const char* const PPtr_Sprite = kCommonStringBlob + 659;
const char* const Quaternionf = kCommonStringBlob + 741;
const char* const Rectf = kCommonStringBlob + 753;
const char* const RectInt = kCommonStringBlob + 759;
const char* const second = kCommonStringBlob + 778;
const char* const set = kCommonStringBlob + 785;
const char* const size = kCommonStringBlob + 795;
const char* const SInt16 = kCommonStringBlob + 800;
const char* const SInt32 = kCommonStringBlob + 807;
const char* const SInt64 = kCommonStringBlob + 814;
const char* const SInt8 = kCommonStringBlob + 821;
const char* const staticvector = kCommonStringBlob + 827;
const char* const string = kCommonStringBlob + 840;
const char* const TypelessData = kCommonStringBlob + 894;
const char* const UInt16 = kCommonStringBlob + 907;
const char* const UInt32 = kCommonStringBlob + 914;
const char* const UInt64 = kCommonStringBlob + 921;
const char* const UInt8 = kCommonStringBlob + 928;
const char* const unsigned_int = kCommonStringBlob + 934;
const char* const vector = kCommonStringBlob + 981;
const char* const Vector2f = kCommonStringBlob + 988;
const char* const Vector3f = kCommonStringBlob + 997;
const char* const Vector4f = kCommonStringBlob + 1006;
} // namespace CommonString

// ---------------------------------------------------------------------------

TypeTreeShareableData::TypeTreeShareableData(MemLabelIdentifier label)
    : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label), m_FlagsAtGeneration(0), m_RefCount(1), m_Label(label)
{
}

void TypeTreeShareableData::AddRootNode()
{
    TypeTreeNode root{};
    root.m_Version = 1;
    root.m_ByteSize = -1;
    root.m_Index = -1;
    m_Nodes.push_back(root);
}

TypeTreeShareableData* TypeTreeShareableData::Create(MemLabelIdentifier label, bool withRoot)
{
    TypeTreeShareableData* d = QUELT_NEW(TypeTreeShareableData, label)(label);
    if (withRoot)
        d->AddRootNode();
    return d;
}

void TypeTreeShareableData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelIdentifier label = m_Label;
        this->~TypeTreeShareableData();
        FreeWithLabel(this, label);
    }
}

// ---------------------------------------------------------------------------

TypeTree::TypeTree(MemLabelIdentifier label, bool shared) : m_Label(label), m_Data(&m_PrivateData), m_PrivateData(label)
{
    m_PrivateData.AddRootNode();
    if (shared)
        m_Data = TypeTreeShareableData::Create(label, true);
}

TypeTree::TypeTree(const TypeTree& other) : m_Label(other.m_Label), m_Data(&m_PrivateData), m_PrivateData(other.m_Label)
{
    *this = other;
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    if (!other.IsShared())
    {
        ReleaseData();
        m_PrivateData.m_Nodes = other.m_PrivateData.m_Nodes;
        m_PrivateData.m_StringBuffer = other.m_PrivateData.m_StringBuffer;
        m_PrivateData.m_ByteOffsets = other.m_PrivateData.m_ByteOffsets;
        m_PrivateData.m_FlagsAtGeneration = other.m_PrivateData.m_FlagsAtGeneration;
        m_Data = &m_PrivateData;
    }
    else
        SetShared(other.m_Data);
    return *this;
}

TypeTree::~TypeTree()
{
    ReleaseData();
}

void TypeTree::ReleaseData()
{
    if (m_Data != &m_PrivateData)
        m_Data->Release();
    m_Data = &m_PrivateData;
}

void TypeTree::SetShared(TypeTreeShareableData* data)
{
    data->Retain();
    ReleaseData();
    m_Data = data;
}

void TypeTree::CreateSharedData(bool withRoot)
{
    ReleaseData();
    m_Data = TypeTreeShareableData::Create(m_Label, withRoot);
}

void TypeTree::Clear(bool withRoot)
{
    ReleaseData();
    m_PrivateData.m_Nodes.clear();
    m_PrivateData.m_StringBuffer.clear();
    m_PrivateData.m_ByteOffsets.clear();
    if (withRoot)
        m_PrivateData.AddRootNode();
}

TypeTreeIterator TypeTree::Root() const
{
    if (m_Data->m_Nodes.size() == 0)
        return TypeTreeIterator();
    return TypeTreeIterator(this, m_Data, 0);
}

size_t TypeTree::AddChildNode(size_t parent)
{
    TypeTreeNode n{};
    n.m_Version = 1;
    n.m_Level = uint8_t(m_Data->m_Nodes[parent].m_Level + 1);
    n.m_ByteSize = -1;
    n.m_Index = -1;
    m_Data->m_Nodes.push_back(n);
    return m_Data->m_Nodes.size() - 1;
}

uint32_t TypeTree::PoolString(const char* text)
{
    if (text == nullptr)
        text = "";
    if (const uint32_t ref = FindCommonStringReference(text))
        return ref;
    const size_t len = std::strlen(text);
    dynamic_array<char>& buf = m_Data->m_StringBuffer;
    size_t i = 0;
    while (i < buf.size())
    {
        const char* s = buf.data() + i;
        const size_t n = strnlen(s, buf.size() - i);
        if (n == len && std::memcmp(s, text, len) == 0)
            return uint32_t(i);
        i += n + 1;
    }
    const size_t offset = buf.size();
    for (size_t k = 0; k <= len; ++k)
        buf.push_back(text[k]);
    return uint32_t(offset);
}

size_t GetCommonStringBufferSize()
{
    return kCommonStringBlobSize;
}

const char* TypeTree::GetString(uint32_t reference) const
{
    if (reference & kCommonStringBit)
    {
        const uint32_t off = reference & ~kCommonStringBit;
        return off < kCommonStringBlobSize ? kCommonStringBlob + off : "";
    }
    if (reference < m_Data->m_StringBuffer.size())
        return m_Data->m_StringBuffer.data() + reference;
    return "";
}

// ---------------------------------------------------------------------------

const char* TypeTreeIterator::Name() const
{
    return m_Tree->GetString(GetNode()->m_NameStrOffset);
}

const char* TypeTreeIterator::Type() const
{
    return m_Tree->GetString(GetNode()->m_TypeStrOffset);
}

int32_t TypeTreeIterator::ByteOffset() const
{
    return m_Index < m_Data->m_ByteOffsets.size() ? int32_t(m_Data->m_ByteOffsets[m_Index]) : -1;
}

TypeTreeIterator TypeTreeIterator::FirstChild() const
{
    const size_t next = m_Index + 1;
    if (next < m_Data->m_Nodes.size() && m_Data->m_Nodes[next].m_Level == GetNode()->m_Level + 1)
        return TypeTreeIterator(m_Tree, m_Data, next);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    const uint8_t level = GetNode()->m_Level;
    for (size_t i = m_Index + 1; i < m_Data->m_Nodes.size(); ++i)
    {
        const uint8_t l = m_Data->m_Nodes[i].m_Level;
        if (l == level)
            return TypeTreeIterator(m_Tree, m_Data, i);
        if (l < level)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Parent() const
{
    const uint8_t level = GetNode()->m_Level;
    if (level == 0)
        return TypeTreeIterator();
    for (size_t i = m_Index; i-- > 0;)
        if (m_Data->m_Nodes[i].m_Level == level - 1)
            return TypeTreeIterator(m_Tree, m_Data, i);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator it = *this;
    for (TypeTreeIterator n = it.Next(); !n.IsNull(); n = n.Next())
        it = n;
    return it;
}

TypeTreeIterator TypeTreeIterator::Children(size_t i) const
{
    TypeTreeIterator c = FirstChild();
    while (i-- > 0 && !c.IsNull())
        c = c.Next();
    return c;
}

size_t TypeTreeIterator::ChildCount() const
{
    size_t n = 0;
    for (TypeTreeIterator c = FirstChild(); !c.IsNull(); c = c.Next())
        ++n;
    return n;
}

void TypeTreeIterator::SetType(const char* text) const
{
    GetNodeMutable()->m_TypeStrOffset = const_cast<TypeTree*>(m_Tree)->PoolString(text);
}

void TypeTreeIterator::SetName(const char* text) const
{
    GetNodeMutable()->m_NameStrOffset = const_cast<TypeTree*>(m_Tree)->PoolString(text);
}

void TypeTreeIterator::SetByteOffset(uint32_t value) const
{
    auto& offsets = const_cast<TypeTreeShareableData*>(m_Data)->m_ByteOffsets;
    while (offsets.size() <= m_Index)
        offsets.push_back(0xFFFFFFFFu);
    offsets[m_Index] = value;
}

// ---------------------------------------------------------------------------

bool TypeTree::ReadFromFile(const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swap)
{
    if (formatVersion == 10 || formatVersion > 11)
        return ReadBlob(cursor, end, formatVersion, swap);
    if (m_Data->m_Nodes.size() == 0)
        m_Data->AddRootNode();
    return ReadLegacy(0, cursor, end, formatVersion, swap, 0);
}

bool TypeTree::ReadBlob(const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swap)
{
    uint32_t nodeCount = 0, stringSize = 0;
    if (!ReadU32(cursor, end, swap, nodeCount))
        return false;
    if (nodeCount == 0)
        return true;
    if (!ReadU32(cursor, end, swap, stringSize))
        return false;
    const size_t nodeSize = formatVersion > 17 ? 32 : 24;
    // Sizes come from the file: check them against the bytes left before allocating.
    const size_t left = size_t(end - cursor);
    if (uint64_t(nodeCount) * nodeSize > left || uint64_t(nodeCount) * nodeSize + stringSize > left)
        return false;
    m_Data->m_Nodes.resize_uninitialized(nodeCount);
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        TypeTreeNode n{};
        std::memcpy(&n, cursor, nodeSize);
        cursor += nodeSize;
        if (nodeSize == 24)
        {
            n.m_RefTypeHash = 0;
            if (n.m_TypeFlags)
                n.m_TypeFlags = 1;
        }
        if (swap)
        {
            n.m_Version = int16_t(Swap16(uint16_t(n.m_Version)));
            n.m_TypeStrOffset = Swap32(n.m_TypeStrOffset);
            n.m_NameStrOffset = Swap32(n.m_NameStrOffset);
            n.m_ByteSize = int32_t(Swap32(uint32_t(n.m_ByteSize)));
            n.m_Index = int32_t(Swap32(uint32_t(n.m_Index)));
            n.m_MetaFlag = Swap32(n.m_MetaFlag);
        }
        m_Data->m_Nodes[i] = n;
    }
    // Names are read as C strings: a buffer whose last string runs to its end
    // without a NUL would let every name lookup read past it.
    if (stringSize != 0 && cursor[stringSize - 1] != 0)
        return false;
    m_Data->m_StringBuffer.resize_uninitialized(stringSize);
    if (stringSize)
        std::memcpy(m_Data->m_StringBuffer.data(), cursor, stringSize);
    cursor += stringSize;
    return true;
}

bool TypeTree::ReadLegacy(size_t node, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swap, int depth)
{
    auto readText = [&](uint32_t& ref) {
        const uint8_t* s = cursor;
        while (cursor < end && *cursor)
            ++cursor;
        core::string text(reinterpret_cast<const char*>(s), size_t(cursor - s));
        if (cursor < end)
            ++cursor;
        ref = PoolString(text.c_str());
    };
    uint32_t typeRef = 0, nameRef = 0;
    readText(typeRef);
    if (typeRef == FindCommonStringReference("SInt32"))
        typeRef = FindCommonStringReference("int");
    else if (typeRef == FindCommonStringReference("UInt32"))
        typeRef = FindCommonStringReference("unsigned int");
    readText(nameRef);
    uint32_t byteSize = 0, index = 0xFFFFFFFFu, isArray = 0, version = 0, meta = 0, childCount = 0, skip = 0;
    bool ok = ReadU32(cursor, end, swap, byteSize);
    if (ok && formatVersion == 2)
        ok = ReadU32(cursor, end, swap, skip);
    if (ok && formatVersion != 3)
        ok = ReadU32(cursor, end, swap, index);
    ok = ok && ReadU32(cursor, end, swap, isArray) && ReadU32(cursor, end, swap, version);
    if (ok && formatVersion != 3)
        ok = ReadU32(cursor, end, swap, meta);
    ok = ok && ReadU32(cursor, end, swap, childCount);
    if (!ok)
        return false;
    {
        TypeTreeNode& n = m_Data->m_Nodes[node];
        n.m_TypeStrOffset = typeRef;
        n.m_NameStrOffset = nameRef;
        n.m_ByteSize = int32_t(byteSize);
        n.m_Index = int32_t(index);
        n.m_TypeFlags = isArray ? 1 : 0;
        n.m_Version = int16_t(version);
        n.m_MetaFlag = meta;
    }
    if (childCount > 5000 || depth >= 50)
    {
        ErrorString("Fatal error while reading file. Header is invalid!");
        return false;
    }
    for (uint32_t i = 0; i < childCount; ++i)
    {
        const size_t child = AddChildNode(node);
        if (!ReadLegacy(child, cursor, end, formatVersion, swap, depth + 1))
            return false;
    }
    return true;
}

void TypeTree::WriteBlob(dynamic_array<uint8_t>& out) const
{
    auto put32 = [&](uint32_t v) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        for (int i = 0; i < 4; ++i)
            out.push_back(p[i]);
    };
    put32(uint32_t(m_Data->m_Nodes.size()));
    put32(uint32_t(m_Data->m_StringBuffer.size()));
    for (size_t i = 0; i < m_Data->m_Nodes.size(); ++i)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&m_Data->m_Nodes[i]);
        for (size_t k = 0; k < sizeof(TypeTreeNode); ++k)
            out.push_back(p[k]);
    }
    for (size_t i = 0; i < m_Data->m_StringBuffer.size(); ++i)
        out.push_back(uint8_t(m_Data->m_StringBuffer[i]));
}

core::string TypeTree::DebugString() const
{
    core::string s;
    char line[512];
    for (size_t i = 0; i < m_Data->m_Nodes.size(); ++i)
    {
        TypeTreeIterator it(this, m_Data, i);
        const TypeTreeNode* n = it.GetNode();
        std::snprintf(line, sizeof line, "%*s%s %s // ByteSize{%x}, Index{%d}, Version{%d}, IsArray{%d}, MetaFlag{%x}\n",
                      int(n->m_Level) * 2, "", it.Type(), it.Name(), unsigned(n->m_ByteSize), n->m_Index, n->m_Version,
                      int(n->m_TypeFlags & 1), n->m_MetaFlag);
        s += line;
    }
    return s;
}
