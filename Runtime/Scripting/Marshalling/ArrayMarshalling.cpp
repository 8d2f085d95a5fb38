#include "Runtime/Scripting/Marshalling/ArrayMarshalling.h"

#include "Runtime/Scripting/ScriptingObjectWrapper.h"

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, uint32_t length)
{
    return scriptruntime::NewArray(elementClass, length);
}

namespace Scripting
{
ScriptingStringPtr NewStringFromUTF8(const char* bytes, size_t byteCount)
{
    return scriptruntime::NewStringUtf8(byteCount != 0 ? bytes : "", byteCount);
}
} // namespace Scripting

namespace Marshalling
{
void RaiseNoElementClass()
{
    Scripting::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
}

ScriptingClassPtr LookupElementClass(ElementSource source, const char* assembly, const char* nameSpace, const char* name)
{
    switch (source)
    {
    case kElementSingle:
        return GetScriptingCommonClasses().floatSingle;
    case kElementInt32:
        return GetScriptingCommonClasses().int32;
    case kElementString:
        return GetScriptingCommonClasses().string;
    case kElementByName:
        return GetCommonScriptingClass(assembly, nameSpace, name);
    case kElementArgumentOnly:
        break;
    }
    return nullptr;
}

std::vector<core::string> StringArrayArgument::ToNative() const
{
    std::vector<core::string> strings;
    const uint32_t length = ScriptingArrayLengthU32(m_Array);
    strings.reserve(length);
    for (uint32_t i = 0; i < length; ++i)
        strings.push_back(Scripting::StringToCore(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObject(m_Array, static_cast<int32_t>(i)))));
    return strings;
}

ScriptingArrayPtr StringArrayResult::ToScript(const std::vector<core::string>& strings)
{
    ScriptingClassPtr klass = GetScriptingCommonClasses().string;
    if (klass == nullptr)
        RaiseNoElementClass();
    ScriptingArrayPtr array = ScriptingArrayNew(klass, static_cast<uint32_t>(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i)
        ScriptingArraySetObject(array, static_cast<int32_t>(i),
                                Scripting::NewStringFromUTF8(strings[i].c_str(), strings[i].size()));
    return array;
}

ScriptingClassPtr ScriptClassOfNativeType(const ::Type* type)
{
    return Scripting::GetScriptingClassForNativeType(type);
}

ScriptingArrayPtr ObjectArrayResult::ToScript(::Object* const* objects, size_t count, ScriptingClassPtr elementClass)
{
    if (elementClass == nullptr)
        RaiseNoElementClass();
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i)
        if (objects[i] != nullptr)
            ScriptingArraySetObject(array, static_cast<int32_t>(i), Scripting::GetOrCreateScriptingWrapper(objects[i]));
    return array;
}
} // namespace Marshalling
