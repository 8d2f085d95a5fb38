#include "Runtime/Mono/TextAsset.h"

#include <cstring>

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

IMPLEMENT_REGISTER_CLASS(TextAsset, 49, NamedObject, ClassRegistrationOptions().Module("Core"));
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

TextAsset::TextAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), m_Script(kMemString)
{
}

void TextAsset::CreateFromScript(ScriptingObjectPtr managed, const core::string& text)
{
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(TextAsset::GetTypeStatic(), TextAsset::GetTypeStatic(), 0, kMemBaseObject,
                                                               kCreateObjectDefault));
    asset->Reset();
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    Scripting::BindScriptingWrapper(managed, asset);
    asset->SetScript(text);
}

ScriptingArrayPtr TextAsset::GetBytesAsArray() const
{
    ScriptingClassPtr byteClass = GetScriptingCommonClasses().byte;
    if (byteClass == nullptr)
        byteClass = scriptruntime::PrimitiveClass(scriptruntime::ElementType::U1);
    ScriptingArrayPtr array = Scripting::NewArray(byteClass, 1, m_Script.size());
    if (!m_Script.empty())
        std::memcpy(ScriptingArrayElementAddress(array, 0, 1), m_Script.c_str(), m_Script.size());
    return array;
}

namespace
{
TextAsset* ToTextAsset(ScriptingObjectPtr self)
{
    return &Scripting::GetNativeOrRaise<TextAsset>(self);
}

void TextAsset_CUSTOM_Internal_CreateInstance(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    if (self == nullptr)
        Scripting::RaiseNullReferenceException();
    TextAsset::CreateFromScript(self, Scripting::StringToCore(text));
}

ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingObjectPtr self)
{
    TextAsset* asset = ToTextAsset(self);
    return Scripting::NewStringWithLength(asset->GetScript().c_str(), asset->GetScript().size());
}

ScriptingArrayPtr TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    return ToTextAsset(self)->GetBytesAsArray();
}
} // namespace

QUELT_INTERNAL_CALL("QueltEngine.TextAsset::Internal_CreateInstance", &TextAsset_CUSTOM_Internal_CreateInstance);
QUELT_INTERNAL_CALL("QueltEngine.TextAsset::get_text", &TextAsset_Get_Custom_PropText);
QUELT_INTERNAL_CALL("QueltEngine.TextAsset::get_bytes", &TextAsset_Get_Custom_PropBytes);
