#pragma once
// The core class library ("mscorlib.dll") classes whose layout C++ code reads.
// The other core classes (primitives, ValueType, Enum, interfaces, collections)
// are declared as metadata only.
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace System {

using Object = scriptruntime::Object;
using String = scriptruntime::String;
using Array = scriptruntime::Array;

struct Exception : scriptruntime::Object {
    String* _message;
    String* _stackTraceString;
    Exception* _innerException;
};

struct ArgumentException : Exception {
    String* _paramName;
};

// System.Type (the runtime type object of a class).
struct Type : scriptruntime::Object {
    scriptruntime::Class* _impl;
};

struct Attribute : scriptruntime::Object {
};

struct AttributeUsageAttribute : Attribute {
    int32_t m_attributeTarget;
    bool m_allowMultiple;
    bool m_inherited;
};

// System.Collections.Generic.List`1: the item array right after the header.
struct List : scriptruntime::Object {
    Array* _items;
    int32_t _size;
    int32_t _version;
};

} // namespace System
