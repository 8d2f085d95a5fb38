#pragma once
// Fills values in memory from a parsed JSON document, driven by declarations
// like every transfer: each declared field is looked up by name in the current
// JSON object (or under a former name registered for the enclosing type) and
// converted into the field's kind. Absent members leave their field as it was.
#include <cstdint>
#include <vector>

#include <rapidjson/document.h>

#include "Modules/JSONSerialize/Public/JSONAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

// The JSON form of a plain engine value type: its type name and its members
// in order, each a float, int, unsigned int or UInt8 at 4-byte (1-byte for
// UInt8) steps, or a nested form.
struct JSONCompositeShape
{
    const char* typeName;
    char kind; // 'f' float, 'i' int, 'u' unsigned int, 'b' UInt8, 'n' nested forms
    int count;
    const char* members[27];
    const JSONCompositeShape* nested; // the form of every member when kind is 'n'
    size_t Size() const;
};
// The form of "Vector2f", "Vector3f", "Vector4f", "Quaternionf", "int2_storage",
// "int3_storage", "ColorRGBA" (floats), "Color32" (bytes; stored as "ColorRGBA"),
// "Rectf", "RectInt", "AABB", "BoundsInt", "Matrix4x4f", "BitField",
// "PropertyName" (stored as "string"), "SphericalHarmonicsL2"; null for others.
const JSONCompositeShape* FindJSONCompositeShape(const char* name);

class JSONRead : public TransferBase
{
public:
    // The document lives in the engine's temporary memory ("TempAlloc"), in
    // chunks released together: a deeply nested document is freed without
    // walking its values.
    typedef rapidjson::MemoryPoolAllocator<JSONAllocator> ValueAllocator;
    typedef rapidjson::GenericValue<rapidjson::UTF8<>, ValueAllocator> Value;
    typedef rapidjson::GenericDocument<rapidjson::UTF8<>, ValueAllocator, JSONAllocator> Document;

    // Parses `text`; a text that does not parse leaves an empty document
    // (every field then reads as absent) and IsValid false.
    JSONRead(const char* text, size_t length, uint32_t transferFlags);
    // With `inPlace`, parses the zero-terminated `text` where it lies: string
    // values then point into it, so it must outlive the reader.
    JSONRead(char* text, size_t length, uint32_t transferFlags, bool inPlace);
    bool IsValid() const { return m_Valid; }
    rapidjson::ParseErrorCode GetParseError() const { return m_Document.GetParseError(); }
    bool IsReading() const { return true; }
    bool DidReadLastField() const { return m_DidRead; }
    void* GetManagedReferenceRegistry() const { return m_Registry; }
    void SetManagedReferenceRegistry(void* registry) { m_Registry = registry; }
    void SetVersion(int version) { m_DeclaredVersion = version; }

    // One named field of a primitive kind: bool, int8/16/32/64, their
    // unsigned forms, float, double, or text.
    template<class T>
    void ReadField(T& destination, const char* name, uint32_t metaFlags = 0);
    // One named field holding an array of a primitive kind or of text.
    template<class T>
    void ReadArray(dynamic_array<T>& destination, const char* name, uint32_t metaFlags = 0);
    void ReadArray(std::vector<core::string>& destination, const char* name, uint32_t metaFlags = 0);

    // One named field of any declared kind: primitives and text as ReadField;
    // arrays (dynamic_array, std::vector) resized to the JSON array's length,
    // new elements default-constructed and every element read in place (members
    // the text leaves out keep their values); structures through their own
    // Transfer. Keyframes and curves read their stored forms this way.
    template<class T>
    void Transfer(T& value, const char* name, uint32_t metaFlags = 0);

    // One named field of a plain engine value type into `value` (shape.Size() bytes).
    void ReadComposite(const JSONCompositeShape& shape, void* value, const char* name, uint32_t metaFlags = 0);
    // An array of them: `values` holds shape.Size() bytes per element.
    void ReadCompositeArray(const JSONCompositeShape& shape, dynamic_array<uint8_t>& values, const char* name,
                            uint32_t metaFlags = 0);

    // The version stored in the current value ("serializedVersion"), 1 when absent.
    int32_t GetSerializedVersion();

    const Value* LookupMember(const char* typeName, const Value* parent, const char* name);
    const Value* GetCurrentNode() const { return m_Current; }
    const char* GetCurrentTypeName() const { return m_TypeName; }
    // Makes `node` the node that following lookups search, keyed by `typeName`.
    void SetCurrentNode(const Value* node, const char* typeName)
    {
        m_Current = node;
        m_TypeName = typeName;
    }
    // One named member read by `read(node)` under the field protocol (skip
    // rule, lookup with former names, level pushed, did-read flag).
    template<class F>
    void ReadMember(const char* name, const char* typeName, uint32_t metaFlags, F read)
    {
        ReadNamed(name, typeName, metaFlags, read);
    }

    // Converts one JSON value into a primitive kind under the level's flags.
    template<class T>
    void Convert(const Value& value, T& destination) const;

private:
    struct Level
    {
        int32_t version;
        uint32_t metaFlags;
    };
    // Runs the field protocol: skip, lookup, level push, `read(node)`, restore.
    template<class F>
    void ReadNamed(const char* name, const char* typeName, uint32_t metaFlags, F read);
    // An array field: null empties the destination (`clear`), an array goes to
    // `body`, anything else is reported and leaves the destination.
    template<class Clear, class Body>
    void ReadArrayField(const char* name, uint32_t metaFlags, Clear clear, Body body)
    {
        ReadNamed(name, "vector", metaFlags, [&](const Value& node) {
            if (node.IsNull())
                clear();
            else if (!node.IsArray())
                ErrorString("Unexpected node type.");
            else
                body(node);
        });
    }
    void FinishParse();
    const Value* FindDirect(const Value* parent, const char* name);
    void ReadMembers(const JSONCompositeShape& shape, uint8_t* value);
    uint32_t LevelFlags() const { return m_Levels.back().metaFlags; }

    JSONAllocator m_StackAllocator;
    Document m_Document;
    bool m_Valid = false;
    void* m_Registry = nullptr;
    int32_t m_DeclaredVersion = 1;
    const char* m_TypeName = nullptr;
    bool m_DidRead = false;
    const Value* m_Current = nullptr;
    std::vector<Level> m_Levels;
    uint32_t m_ArrayCursor = 0;
};

// The type name of each primitive kind, as the reader keys former names by it.
template<class T>
const char* JSONKindTypeName();

template<class T>
struct JSONReadIsSequence : std::false_type
{
};
template<class T, size_t A>
struct JSONReadIsSequence<dynamic_array<T, A>> : std::true_type
{
};
template<class T, class A>
struct JSONReadIsSequence<std::vector<T, A>> : std::true_type
{
};

// A structure's type name when it declares one (former names are keyed by it).
template<class T>
const char* JSONStructureTypeName()
{
    if constexpr (requires { T::GetTypeString(); })
        return T::GetTypeString();
    else
        return nullptr;
}

template<class T>
void JSONRead::Transfer(T& value, const char* name, uint32_t metaFlags)
{
    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, core::string>)
        ReadField(value, name, metaFlags);
    else if constexpr (JSONReadIsSequence<T>::value)
    {
        typedef typename T::value_type Element;
        ReadArrayField(name, metaFlags, [&] { value.clear(); }, [&](const Value& node) {
            value.resize(node.Size());
            const Value* saved = m_Current;
            const char* savedType = m_TypeName;
            for (rapidjson::SizeType i = 0; i < node.Size(); ++i)
            {
                m_Current = &node[i];
                if constexpr (std::is_arithmetic_v<Element> || std::is_same_v<Element, core::string>)
                    Convert(node[i], value[i]);
                else
                {
                    m_TypeName = JSONStructureTypeName<Element>();
                    m_Levels.push_back(Level{-1, LevelFlags()});
                    SerializeTraits<Element>::Transfer(value[i], *this);
                    m_Levels.pop_back();
                }
            }
            m_Current = saved;
            m_TypeName = savedType;
        });
    }
    else
        ReadNamed(name, JSONStructureTypeName<T>(), metaFlags, [&](const Value&) { SerializeTraits<T>::Transfer(value, *this); });
}

template<class F>
void JSONRead::ReadNamed(const char* name, const char* typeName, uint32_t metaFlags, F read)
{
    m_DidRead = false;
    if ((metaFlags & 0x80000) && (m_Flags & 0x2))
        return;
    if (name != nullptr && (m_Current == nullptr || !m_Current->IsObject()))
        return;
    const Value* node = LookupMember(m_TypeName, m_Current, name);
    const Value* savedNode = m_Current;
    const char* savedType = m_TypeName;
    m_Current = node;
    m_TypeName = typeName;
    if (node != nullptr)
    {
        m_Levels.push_back(Level{-1, metaFlags | LevelFlags()});
        read(*node);
        m_DidRead = true;
        m_Levels.pop_back();
    }
    m_Current = savedNode;
    m_TypeName = savedType;
}

template<class T>
void JSONRead::ReadField(T& destination, const char* name, uint32_t metaFlags)
{
    ReadNamed(name, JSONKindTypeName<T>(), metaFlags, [&](const Value& node) { Convert(node, destination); });
}

template<class T>
void JSONRead::ReadArray(dynamic_array<T>& destination, const char* name, uint32_t metaFlags)
{
    ReadArrayField(name, metaFlags, [&] { destination.clear(); }, [&](const Value& node) {
        destination.resize_initialized(node.Size(), T());
        const Value* saved = m_Current;
        for (rapidjson::SizeType i = 0; i < node.Size(); ++i)
        {
            m_Current = &node[i];
            Convert(node[i], destination[i]);
        }
        m_Current = saved;
    });
}
