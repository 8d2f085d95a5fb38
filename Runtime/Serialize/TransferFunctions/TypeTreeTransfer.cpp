#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, uint32_t transferFlags, void* object, size_t objectSize)
    : TransferBase(transferFlags), m_Tree(tree), m_ObjectBase(static_cast<uint8_t*>(object)), m_ObjectSize(objectSize)
{
    m_Tree.GetDataMutable()->m_FlagsAtGeneration = transferFlags;
}

void TypeTreeTransfer::BeginNode(const char* name, const char* typeName, const void* address, uint32_t metaFlags)
{
    TypeTreeShareableData* data = m_Tree.GetDataMutable();
    size_t position;
    if (m_Current.IsNull())
    {
        if (data->m_Nodes.size() == 0)
            data->AddRootNode();
        position = 0;
        data->m_Nodes[0].m_MetaFlag = metaFlags;
    }
    else
    {
        const uint32_t parentFlags = m_Current.GetNode()->m_MetaFlag;
        position = m_Tree.AddChildNode(m_Current.GetIndex());
        data->m_Nodes[position].m_MetaFlag = (parentFlags | metaFlags) & ~uint32_t(kAnyChildUsesAlignBytesFlag);
    }
    TypeTreeIterator node(&m_Tree, data, position);
    node.SetType(typeName);
    node.SetName(name);
    TypeTreeNode* n = node.GetNodeMutable();
    n->m_ByteSize = 0;
    if ((n->m_MetaFlag & kDebugPropertyMask) && (m_Flags & kIgnoreDebugPropertiesForIndex))
        n->m_Index = -1;
    else
        n->m_Index = m_NextIndex++;

    if (address != nullptr)
    {
        const uint8_t* a = static_cast<const uint8_t*>(address);
        bool written = false;
        if (m_ObjectBase != nullptr && a >= m_ObjectBase && size_t(a - m_ObjectBase) < m_ObjectSize)
        {
            node.SetByteOffset(uint32_t(a - m_ObjectBase));
            written = true;
        }
        if (!written && m_ScriptBase != nullptr && a >= m_ScriptBase && size_t(a - m_ScriptBase) < m_ScriptSize)
            node.SetByteOffset(uint32_t(a - m_ScriptBase) | 0x80000000u);
    }
    m_Current = node;
}

void TypeTreeTransfer::EndNode()
{
    const TypeTreeNode closed = *m_Current.GetNode();
    TypeTreeIterator parent = m_Current.Parent();
    if (!parent.IsNull())
    {
        TypeTreeNode* p = parent.GetNodeMutable();
        if (closed.m_ByteSize == -1 || p->m_ByteSize == -1)
            p->m_ByteSize = -1;
        else
            p->m_ByteSize += closed.m_ByteSize;
        if (closed.m_MetaFlag & kAnyChildUsesAlignBytesFlag)
            p->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
    }
    m_Current = parent;
}

void TypeTreeTransfer::SetVersion(int version)
{
    if (!m_Current.IsNull())
        m_Current.GetNodeMutable()->m_Version = int16_t(version);
}

void TypeTreeTransfer::Align()
{
    if (m_Current.IsNull())
        return;
    TypeTreeIterator child = m_Current.FirstChild();
    if (child.IsNull())
        return;
    child.Last().GetNodeMutable()->m_MetaFlag |= kAlignBytesFlag;
    m_Current.GetNodeMutable()->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::BeginArrayNode(const char* name, const char* typeName, const void* sizeAddress, uint32_t metaFlags)
{
    BeginNode(name, typeName, nullptr, metaFlags);
    m_Current.GetNodeMutable()->m_TypeFlags |= kTypeFlagIsArray;
    BeginNode(CommonString::size, CommonString::int_, sizeAddress, 0);
    m_Current.GetNodeMutable()->m_ByteSize = 4;
    EndNode();
}

void TypeTreeTransfer::EndArrayNode()
{
    m_Current.GetNodeMutable()->m_ByteSize = -1;
    EndNode();
}

void TypeTreeTransfer::TransferStringData(core::string&)
{
    BeginArrayNode(CommonString::Array, CommonString::Array, nullptr, kHideInEditorMask);
    BeginNode(CommonString::data, CommonString::char_, nullptr, 0);
    m_Current.GetNodeMutable()->m_ByteSize = 1;
    EndNode();
    EndArrayNode();
    Align();
}

void TypeTreeTransfer::TransferString(core::string& data, const char* name, uint32_t metaFlags)
{
    BeginNode(name, CommonString::string, &data, metaFlags);
    TransferStringData(data);
    EndNode();
}

void TypeTreeTransfer::TransferPPtr(int32_t&, const Type*)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID");
    Transfer(pathID, "m_PathID");
}

void TypeTreeTransfer::TransferTypelessData(const char* name, uint32_t metaFlags)
{
    BeginArrayNode(name, CommonString::TypelessData, nullptr, metaFlags);
    BeginNode(CommonString::data, CommonString::UInt8, nullptr, metaFlags);
    m_Current.GetNodeMutable()->m_ByteSize = 1;
    EndNode();
    EndArrayNode();
    Align();
}

void TypeTreeTransfer::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    BeginNode(name, "StreamingInfo", &info, 0);
    Transfer(info.offset, "offset");
    Transfer(info.size, "size");
    TransferString(info.path, "path", 0);
    EndNode();
}
