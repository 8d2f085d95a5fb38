#pragma once
// EditorExtension (between Object and the named objects, game objects and
// components; no fields) and NamedObject (an object with a name).
#include "Runtime/BaseClasses/ConstantString.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"

class EditorExtension : public Object
{
    REGISTER_CLASS(EditorExtension);

public:
    EditorExtension(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Object::Transfer(transfer); }
};

class NamedObject : public EditorExtension
{
    REGISTER_CLASS(NamedObject);

public:
    NamedObject(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    const char* GetName() const override { return m_Name.c_str(); }
    // Stores a new name only when it differs from the current one.
    void SetName(const char* name) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        EditorExtension::Transfer(transfer);
        core::string name(m_Name.c_str(), kMemString);
        transfer.Transfer(name, "m_Name", 0x80001);
        if (transfer.IsReading())
            m_Name.assign(name.c_str(), kMemString);
    }

private:
    ConstantString m_Name;
};
