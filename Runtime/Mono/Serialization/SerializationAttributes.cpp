// The script-side attributes and interface that steer which fields of a script
// class are serialized and which methods run around a transfer.
#include "Platform/ScriptRuntime/ClassDecl.h"

using scriptruntime::ElementType;
using scriptruntime::TypeRef;

QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "SerializeField") { decl.Parent("System", "Attribute"); }
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "SerializeReference") { decl.Parent("System", "Attribute"); }
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "SerializePrivateVariables")
{
    decl.Parent("System", "Attribute");
}
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "ISerializationCallbackReceiver")
{
    const uint16_t flags = scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrVirtual | scriptruntime::kMethodAttrAbstract;
    decl.Interface()
        .RawMethod("OnBeforeSerialize", {}, TypeRef::Primitive(ElementType::Void), nullptr, flags)
        .RawMethod("OnAfterDeserialize", {}, TypeRef::Primitive(ElementType::Void), nullptr, flags);
}
