#pragma once
// Type trees: a flat, depth-annotated pre-order list of nodes, one per
// declared field, with names kept in the common string table or in the tree's
// own string buffer. Tree data can be shared (reference counted) between trees.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

// One field. The same 32-byte record is the node of stored type trees.
struct TypeTreeNode
{
    int16_t m_Version;
    uint8_t m_Level;
    uint8_t m_TypeFlags;
    uint32_t m_TypeStrOffset;
    uint32_t m_NameStrOffset;
    int32_t m_ByteSize;
    int32_t m_Index;
    uint32_t m_MetaFlag;
    uint64_t m_RefTypeHash;

    bool IsArray() const { return (m_TypeFlags & kTypeFlagIsArray) != 0; }
};
static_assert(sizeof(TypeTreeNode) == 32, "type-tree nodes are 32 bytes");

enum : uint32_t
{
    kCommonStringBit = 0x80000000u,
};

// Common string table helpers.
// The reference of a text in the common table, or 0 when it is not one of its names.
uint32_t FindCommonStringReference(const char* text);
// A pointer to the common table's copy of a text, or null.
const char* FindCommonString(const char* text);
// Size in bytes of the common table (offsets below it name its strings).
size_t GetCommonStringBufferSize();
// Name equality with the pointer shortcut for common-table names.
bool TypeTreeNamesEqual(const char* a, const char* b);

// The fixed common-table entries that declarations pass as type names.
namespace CommonString
{
const char* Get(uint32_t offset);
extern const char* const AABB;
extern const char* const Array;
extern const char* const Base;
extern const char* const bool_;
extern const char* const char_;
extern const char* const ColorRGBA;
extern const char* const data;
extern const char* const double_;
extern const char* const first;
extern const char* const float_;
extern const char* const int_;
extern const char* const map;
extern const char* const pair;
extern const char* const PPtr_Material;
extern const char* const PPtr_Object;
extern const char* const PPtr_Sprite;
extern const char* const Quaternionf;
extern const char* const Rectf;
extern const char* const RectInt;
extern const char* const second;
extern const char* const set;
extern const char* const size;
extern const char* const SInt16;
extern const char* const SInt32;
extern const char* const SInt64;
extern const char* const SInt8;
extern const char* const staticvector;
extern const char* const string;
extern const char* const TypelessData;
extern const char* const UInt16;
extern const char* const UInt32;
extern const char* const UInt64;
extern const char* const UInt8;
extern const char* const unsigned_int;
extern const char* const vector;
extern const char* const Vector2f;
extern const char* const Vector3f;
extern const char* const Vector4f;
} // namespace CommonString

struct TypeTreeShareableData
{
    explicit TypeTreeShareableData(MemLabelIdentifier label);

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    // One entry per node position: bit 31 set = inside the script instance.
    dynamic_array<uint32_t> m_ByteOffsets;
    uint32_t m_FlagsAtGeneration;
    std::atomic<int32_t> m_RefCount;
    MemLabelIdentifier m_Label;

    void AddRootNode();
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record with its own label when the last reference goes.
    void Release();
    static TypeTreeShareableData* Create(MemLabelIdentifier label, bool withRoot);
};

// The data of one tree (nodes, string buffer, byte offsets), shareable between trees.
typedef TypeTreeShareableData TypeTreeStorage;

class TypeTree;

class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_Tree(nullptr), m_Data(nullptr), m_Index(0) {}
    TypeTreeIterator(const TypeTree* tree, const TypeTreeShareableData* data, size_t index)
        : m_Tree(tree), m_Data(data), m_Index(index)
    {
    }

    bool IsNull() const { return m_Data == nullptr; }
    explicit operator bool() const { return m_Data != nullptr; }
    bool operator==(const TypeTreeIterator& o) const { return m_Data == o.m_Data && m_Index == o.m_Index; }
    bool operator!=(const TypeTreeIterator& o) const { return !(*this == o); }

    const TypeTreeNode* GetNode() const { return &m_Data->m_Nodes[m_Index]; }
    TypeTreeNode* GetNodeMutable() const { return const_cast<TypeTreeNode*>(&m_Data->m_Nodes[m_Index]); }
    size_t GetIndex() const { return m_Index; }
    const TypeTree* GetTree() const { return m_Tree; }
    const TypeTreeShareableData* GetData() const { return m_Data; }

    const char* Name() const;
    const char* Type() const;
    int32_t ByteOffset() const;

    TypeTreeIterator FirstChild() const;
    TypeTreeIterator Next() const;
    TypeTreeIterator Parent() const;
    TypeTreeIterator Last() const;
    TypeTreeIterator Children(size_t i) const;
    size_t ChildCount() const;

    // Pool the text (common table, else the tree's own buffer) and store it.
    void SetType(const char* text) const;
    void SetName(const char* text) const;
    void SetByteOffset(uint32_t value) const;

private:
    const TypeTree* m_Tree;
    const TypeTreeShareableData* m_Data;
    size_t m_Index;
};

class TypeTree
{
public:
    explicit TypeTree(MemLabelIdentifier label = kMemTypeTree, bool shared = false);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);
    ~TypeTree();

    TypeTreeIterator Root() const;
    bool IsEmpty() const { return m_Data->m_Nodes.size() == 0; }
    size_t NodeCount() const { return m_Data->m_Nodes.size(); }
    const TypeTreeShareableData* GetData() const { return m_Data; }
    TypeTreeShareableData* GetDataMutable() { return m_Data; }
    bool IsShared() const { return m_Data != &m_PrivateData; }
    MemLabelIdentifier GetLabel() const { return m_Label; }

    // Points the tree at shared data (its reference count + 1).
    void SetShared(TypeTreeShareableData* data);
    // Replaces the data with fresh shared data (with or without a root node).
    void CreateSharedData(bool withRoot);
    // Drops everything, back to one private root node (or none).
    void Clear(bool withRoot = true);

    // Appends a child of the node at `parent`; returns its position.
    size_t AddChildNode(size_t parent);

    // Pools a text; returns its reference.
    uint32_t PoolString(const char* text);
    const char* GetString(uint32_t reference) const;

    // Stored form: the blob (format 10 and above 11) or the legacy recursive
    // form (below 10, and 11), in either byte order.
    bool ReadFromFile(const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swap);
    // Writes the blob form (32-byte nodes), little-endian.
    void WriteBlob(dynamic_array<uint8_t>& out) const;

    // Debug text of the tree, one line per node.
    core::string DebugString() const;

private:
    friend class TypeTreeIterator;
    void ReleaseData();
    bool ReadBlob(const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swap);
    bool ReadLegacy(size_t node, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swap, int depth);

    MemLabelIdentifier m_Label;
    TypeTreeShareableData* m_Data;
    TypeTreeShareableData m_PrivateData;
};

// The stored-tree reader named by the serialized-file code.
inline bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swap)
{
    return tree.ReadFromFile(cursor, end, formatVersion, swap);
}
