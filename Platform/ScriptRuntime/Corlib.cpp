// The core class library: the classes every image builds on.
#include "Platform/ScriptRuntime/Corlib.h"

#include "Platform/ScriptRuntime/ClassDecl.h"


using scriptruntime::ClassDecl;
using scriptruntime::ElementType;
using scriptruntime::TypeRef;

QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "Object") {}
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "ValueType") { decl.Abstract(); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "Enum") { decl.Abstract().Parent("System", "ValueType"); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "Void") { decl.ValueType(1); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "Boolean") { decl.ValueType(1); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "Char") { decl.ValueType(2); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "SByte") { decl.ValueType(1); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "Byte") { decl.ValueType(1); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "Int16") { decl.ValueType(2); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "UInt16") { decl.ValueType(2); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "Int32") { decl.ValueType(4); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "UInt32") { decl.ValueType(4); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "Int64") { decl.ValueType(8); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "UInt64") { decl.ValueType(8); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "Single") { decl.ValueType(4); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "Double") { decl.ValueType(8); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "IntPtr") { decl.ValueType(8); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "UIntPtr") { decl.ValueType(8); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "DateTime") { decl.ValueType(8); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "String")
{
    decl.Sealed()
        .Field("m_stringLength", TypeRef::Primitive(ElementType::I4), scriptruntime::kFieldAttrPrivate, 16)
        .Field("m_firstChar", TypeRef::Primitive(ElementType::Char), scriptruntime::kFieldAttrPrivate, 20);
}
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "Array") { decl.Abstract(); }
QUELT_SCRIPT_CLASS(System::Type, "mscorlib.dll", "System", "Type")
{
    decl.Field<&System::Type::_impl>("_impl", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(System::Attribute, "mscorlib.dll", "System", "Attribute") { decl.Abstract(); }
QUELT_SCRIPT_CLASS(System::AttributeUsageAttribute, "mscorlib.dll", "System", "AttributeUsageAttribute")
{
    decl.Parent<System::Attribute>()
        .Field<&System::AttributeUsageAttribute::m_attributeTarget>("m_attributeTarget")
        .Field<&System::AttributeUsageAttribute::m_allowMultiple>("m_allowMultiple")
        .Field<&System::AttributeUsageAttribute::m_inherited>("m_inherited");
}
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System.Runtime.CompilerServices", "FixedBufferAttribute")
{
    decl.Parent("System", "Attribute");
}
// System.Delegate and System.MulticastDelegate are declared with their fields in Reflection.cpp.
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "IDisposable")
{
    decl.Interface().RawMethod("Dispose", {}, TypeRef::Primitive(ElementType::Void), nullptr,
                               scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrVirtual | scriptruntime::kMethodAttrAbstract);
}
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System.Collections", "IEnumerator")
{
    const uint16_t kAbstract = scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrVirtual | scriptruntime::kMethodAttrAbstract;
    decl.Interface()
        .RawMethod("MoveNext", {}, TypeRef::Primitive(ElementType::Boolean), nullptr, kAbstract)
        .RawMethod("get_Current", {}, TypeRef::Primitive(ElementType::Object), nullptr, kAbstract)
        .RawMethod("Reset", {}, TypeRef::Primitive(ElementType::Void), nullptr, kAbstract);
}
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System.Collections", "IEnumerable") { decl.Interface(); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System.Collections", "ICollection") { decl.Interface(); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System.Collections", "IList") { decl.Interface(); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System.Collections", "IDictionary") { decl.Interface(); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System.Collections", "Hashtable")
{
    decl.Implements("System.Collections", "IDictionary");
}
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System.Collections", "ArrayList")
{
    decl.Implements("System.Collections", "IList")
        .Field("_items", TypeRef::ArrayOf(TypeRef::Primitive(ElementType::Object)), scriptruntime::kFieldAttrPrivate)
        .Field("_size", TypeRef::Primitive(ElementType::I4), scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(System::List, "mscorlib.dll", "System.Collections.Generic", "List`1")
{
    decl.GenericDefinition()
        .Implements("System.Collections", "IList")
        .Field<&System::List::_items>("_items", scriptruntime::kFieldAttrPrivate)
        .Field<&System::List::_size>("_size", scriptruntime::kFieldAttrPrivate)
        .Field<&System::List::_version>("_version", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System.Collections.Generic", "Dictionary`2")
{
    decl.GenericDefinition().Implements("System.Collections", "IDictionary");
}

// Exceptions.
QUELT_SCRIPT_CLASS(System::Exception, "mscorlib.dll", "System", "Exception")
{
    decl.Field<&System::Exception::_message>("_message", scriptruntime::kFieldAttrPrivate)
        .Field<&System::Exception::_stackTraceString>("_stackTraceString", scriptruntime::kFieldAttrPrivate)
        .Field<&System::Exception::_innerException>("_innerException", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "SystemException") { decl.Parent<System::Exception>(); }
QUELT_SCRIPT_CLASS(System::ArgumentException, "mscorlib.dll", "System", "ArgumentException")
{
    decl.Parent("System", "SystemException")
        .Field<&System::ArgumentException::_paramName>("_paramName", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "ArgumentNullException") { decl.Parent("System", "ArgumentException"); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "ArgumentOutOfRangeException") { decl.Parent("System", "ArgumentException"); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "NullReferenceException") { decl.Parent("System", "SystemException"); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "InvalidOperationException") { decl.Parent("System", "SystemException"); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "IndexOutOfRangeException") { decl.Parent("System", "SystemException"); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "NotSupportedException") { decl.Parent("System", "SystemException"); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "OutOfMemoryException") { decl.Parent("System", "SystemException"); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "ArithmeticException") { decl.Parent("System", "SystemException"); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "OverflowException") { decl.Parent("System", "ArithmeticException"); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "MissingMemberException") { decl.Parent("System", "SystemException"); }
QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "MissingMethodException") { decl.Parent("System", "MissingMemberException"); }
