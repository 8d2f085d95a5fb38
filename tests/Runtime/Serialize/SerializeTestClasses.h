#pragma once
// Classes whose single field declaration the transfer tests run.
#include <cstdint>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializeObject.h"

struct SerializeTestItem
{
    int32_t id = 0;
    core::string label;

    static const char* GetTypeString() { return "SerializeTestItem"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(label, "label");
    }
};

struct SerializeTestPoint
{
    float x = 0, y = 0;
    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// Current layout: a versioned class with every kind of field.
class SerializeTestObject : public NamedObject
{
    REGISTER_CLASS(SerializeTestObject);
    DECLARE_OBJECT_SERIALIZE();

public:
    SerializeTestObject(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    bool m_Enabled = false;
    int32_t m_Count = 0;
    float m_Speed = 0;
    int64_t m_Big = 0;
    core::string m_Text;
    dynamic_array<SerializeTestItem> m_Items;
    dynamic_array<uint8_t> m_Bytes;
    dynamic_array<SerializeTestPoint> m_Points;
    PPtr<Object> m_Target;
    PPtr<Object> m_Weak;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.SetVersion(3);
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Big, "m_Big");
        transfer.Transfer(m_Text, "m_Text");
        transfer.Transfer(m_Items, "m_Items");
        transfer.Transfer(m_Bytes, "m_Bytes");
        transfer.Align();
        transfer.Transfer(m_Points, "m_Points");
        transfer.Transfer(m_Target, "m_Target", kStrongPPtrMask);
        transfer.Transfer(m_Weak, "m_Weak");
    }
};

// An older layout of the same data: other order, an old field name, other
// primitive types, no m_Points, a field the current class no longer has.
class SerializeTestOldObject : public NamedObject
{
    REGISTER_CLASS(SerializeTestOldObject);
    DECLARE_OBJECT_SERIALIZE();

public:
    SerializeTestOldObject(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    int16_t m_Count = 0;       // stored as "SInt16", read into "int"
    int32_t m_Velocity = 0;    // old name of m_Speed, "int" -> "float"
    core::string m_Text;
    int32_t m_Removed = 0;     // nobody asks for it
    uint8_t m_Enabled = 0;     // "UInt8" -> "bool"
    int8_t m_Big = 0;          // "SInt8" -> "SInt64"
    dynamic_array<SerializeTestItem> m_Items;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_Count, "m_Count");
        transfer.Align();
        transfer.Transfer(m_Velocity, "m_Velocity");
        transfer.Transfer(m_Text, "m_Text");
        transfer.Transfer(m_Removed, "m_Removed");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_Big, "m_Big");
        transfer.Align();
        transfer.Transfer(m_Items, "m_Items");
    }
};

// A component with a strong reference, for the reference collector.
class SerializeTestLink : public Component
{
    REGISTER_CLASS(SerializeTestLink);
    DECLARE_OBJECT_SERIALIZE();

public:
    SerializeTestLink(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    PPtr<Object> m_Next;
    PPtr<Object> m_WeakNext;
    int awakeCalls = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Next, "m_Next", kStrongPPtrMask);
        transfer.Transfer(m_WeakNext, "m_WeakNext");
    }
};
