#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
CommonScriptingClasses s_EmptyCommonClasses = {};

ScriptingClassPtr LookupInSlotImage(ScriptingManager& manager, int slot, const char* nameSpace, const char* className)
{
    ScriptingImagePtr image = manager.GetAssemblyImage(slot);
    return image ? ScriptingClassFromName(image, nameSpace, className) : nullptr;
}

// One class (no nesting) by assembly name.
ScriptingClassPtr FindClassInAssembly(const char* assemblyName, const char* nameSpace, const char* className)
{
    if (std::strcmp(assemblyName, "mscorlib.dll") == 0)
        return ScriptingClassFromName(ScriptingGetCorlibImage(), nameSpace, className);

    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const int slot = manager->FindAssemblySlot(assemblyName);
    if (slot < 0)
        return nullptr;
    if (ScriptingClassPtr klass = LookupInSlotImage(*manager, slot, nameSpace, className))
        return klass;
    if (slot != 0)
        return nullptr;
    // The main assembly's classes may have moved into module assemblies.
    for (int i = 1; i < manager->GetAssemblyCount(); ++i)
    {
        if (manager->GetAssemblyImage(i) == nullptr || (manager->GetAssemblyKind(i) & (2 | 4)) == 0)
            continue;
        if (ScriptingClassPtr klass = LookupInSlotImage(*manager, i, nameSpace, className))
            return klass;
    }
    return nullptr;
}

CallbackArray<void*>& BuildList()
{
    static CallbackArray<void*> list;
    return list;
}

CallbackArray<>& CleanupList()
{
    static CallbackArray<> list;
    return list;
}
} // namespace

ScriptingClassPtr FindScriptingClass(const char* assemblyName, const char* nameSpace, const char* className)
{
    if (std::strchr(className, '/') == nullptr)
        return FindClassInAssembly(assemblyName, nameSpace, className);

    // A nested class as a path of outer and nested names.
    std::string path(className);
    ScriptingClassPtr current = nullptr;
    size_t start = 0;
    bool first = true;
    while (start < path.size())
    {
        size_t slash = path.find('/', start);
        std::string component = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (first)
        {
            current = FindClassInAssembly(assemblyName, nameSpace, component.c_str());
            first = false;
        }
        else
        {
            std::vector<ScriptingClassPtr> nested;
            ScriptingClassGetNestedClasses(current, nested);
            ScriptingClassPtr found = nullptr;
            for (ScriptingClassPtr candidate : nested)
            {
                if (component == ScriptingClassGetName(candidate))
                {
                    found = candidate;
                    break;
                }
            }
            current = found;
        }
        if (current == nullptr || slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return current;
}

ScriptingClassPtr GetCommonScriptingClass(const char* assemblyName, const char* nameSpace, const char* className)
{
    ScriptingClassPtr klass = FindScriptingClass(assemblyName, nameSpace, className);
    if (klass == nullptr)
        ErrorStringMsg("Unable to find type [%s]%s.%s", assemblyName, nameSpace, className);
    return klass;
}

ScriptingMethodPtr FindScriptingMethod(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = FindScriptingClass(assemblyName, nameSpace, className);
    if (klass == nullptr)
        return nullptr;
    return Scripting::GetMethodByName(klass, methodName, -1);
}

ScriptingMethodPtr GetCommonScriptingMethod(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingMethodPtr method = FindScriptingMethod(assemblyName, nameSpace, className, methodName);
    if (method == nullptr)
        ErrorStringMsg("Unable to find method %s in [%s]%s.%s", methodName, assemblyName, nameSpace, className);
    return method;
}

ScriptingClassPtr GetCorlibScriptingClass(const char* nameSpace, const char* className)
{
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingGetCorlibImage(), nameSpace, className);
    if (klass == nullptr)
        ErrorStringMsg("Unable to find corlib type %s.%s", nameSpace, className);
    return klass;
}

ScriptingMethodPtr GetCorlibScriptingMethod(const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingGetCorlibImage(), nameSpace, className);
    ScriptingMethodPtr method = klass ? Scripting::GetMethodByName(klass, methodName, -1) : nullptr;
    if (method == nullptr)
        ErrorStringMsg("Unable to find method %s in corlib %s.%s", methodName, nameSpace, className);
    return method;
}

const CommonScriptingClasses& GetScriptingCommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager ? manager->GetCommonClasses() : s_EmptyCommonClasses;
}

void RegisterScriptingClassesCallbacks(ScriptingClassesBuildFunction build, ScriptingClassesCleanupFunction cleanup)
{
    if (build && !BuildList().IsRegistered(build))
        BuildList().Register(build);
    if (cleanup && !CleanupList().IsRegistered(cleanup))
        CleanupList().Register(cleanup);
}

CallbackArray<void*>& GetScriptingClassesBuildCallbacks() { return BuildList(); }
CallbackArray<>& GetScriptingClassesCleanupCallbacks() { return CleanupList(); }

void BuildCommonScriptingClasses(CommonScriptingClasses& r, void* buildArgument)
{
    BuildList().Invoke(buildArgument);

    ScriptingClassPtr coreObject = GetCoreScriptingClasses()->object;
    r.coreModuleImage = coreObject ? ScriptingClassGetImage(coreObject) : nullptr;
    r.enumClass = GetCorlibScriptingClass("System", "Enum");
    r.iEnumerator = GetCorlibScriptingClass("System.Collections", "IEnumerator");
    r.systemObject = GetCorlibScriptingClass("System", "Object");
    r.systemType = GetCorlibScriptingClass("System", "Type");
    r.valueType = GetCorlibScriptingClass("System", "ValueType");
    r.attribute = GetCorlibScriptingClass("System", "Attribute");
    r.fixedBufferAttribute = GetCorlibScriptingClass("System.Runtime.CompilerServices", "FixedBufferAttribute");
    r.intptr = GetCorlibScriptingClass("System", "IntPtr");
    r.uInt16 = GetCorlibScriptingClass("System", "UInt16");
    r.uInt32 = GetCorlibScriptingClass("System", "UInt32");
    r.uInt64 = GetCorlibScriptingClass("System", "UInt64");
    r.int16 = GetCorlibScriptingClass("System", "Int16");
    r.int32 = GetCorlibScriptingClass("System", "Int32");
    r.int64 = GetCorlibScriptingClass("System", "Int64");
    r.boolean = GetCorlibScriptingClass("System", "Boolean");
    r.multicastDelegate = GetCorlibScriptingClass("System", "MulticastDelegate");
    r.attributeUsage = GetCorlibScriptingClass("System", "AttributeUsageAttribute");
    r.hashtable = GetCorlibScriptingClass("System.Collections", "Hashtable");
    r.arrayList = GetCorlibScriptingClass("System.Collections", "ArrayList");
    r.dateTime = GetCorlibScriptingClass("System", "DateTime");
    r.iDictionary = GetCorlibScriptingClass("System.Collections", "IDictionary");
    r.iList = GetCorlibScriptingClass("System.Collections", "IList");
    r.sByte = GetCorlibScriptingClass("System", "SByte");
    r.byte = GetCorlibScriptingClass("System", "Byte");
    r.charClass = GetCorlibScriptingClass("System", "Char");
    r.string = GetCorlibScriptingClass("System", "String");
    r.floatSingle = GetCorlibScriptingClass("System", "Single");
    r.floatSingleArray = r.floatSingle ? ScriptingArrayClassOf(r.floatSingle, 1) : nullptr;
    r.floatDouble = GetCorlibScriptingClass("System", "Double");
    r.iEnumeratorMoveNext = GetCorlibScriptingMethod("System.Collections", "IEnumerator", "MoveNext");
    r.iEnumeratorCurrent = GetCorlibScriptingMethod("System.Collections", "IEnumerator", "get_Current");
    r.iDisposableDispose = GetCorlibScriptingMethod("System", "IDisposable", "Dispose");

    GetScriptingManagedProxySupport().LookupAll();
}

void ClearCommonScriptingClasses(CommonScriptingClasses& record)
{
    GetScriptingManagedProxySupport().CleanupAll();
    CleanupList().Invoke();
    record = CommonScriptingClasses{};
}
