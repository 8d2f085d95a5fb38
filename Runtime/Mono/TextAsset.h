#pragma once
// TextAsset: one text or byte blob read from the data files (configuration
// tables, scripts). The text may hold any bytes, NUL included.
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Serialize/SerializeObject.h"

class TextAsset : public NamedObject
{
    REGISTER_CLASS(TextAsset);
    DECLARE_OBJECT_SERIALIZE();

public:
    TextAsset(MemLabelIdentifier label, ObjectCreationMode mode);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Script, "m_Script", 0x4000001);
    }

    const core::string& GetScript() const { return m_Script; }
    void SetScript(const core::string& text) { m_Script.assign(text.c_str(), text.size()); }
    void SetScript(const char* bytes, size_t size) { m_Script.assign(bytes, size); }

    // "QueltEngine.TextAsset::Internal_CreateInstance": a new asset bound to the managed object.
    static void CreateFromScript(ScriptingObjectPtr managed, const core::string& text);
    // "QueltEngine.TextAsset::get_bytes": a new System.Byte array of the text's bytes.
    ScriptingArrayPtr GetBytesAsArray() const;

protected:
    core::string m_Script;
};
