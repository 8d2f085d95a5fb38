#pragma once
// Finding script classes and methods by assembly, namespace and name, the
// reporting variants that log what the engine expects but cannot find, and the
// core class library's classes and methods that the engine uses.
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Scripting/ScriptingApi.h"

struct CommonScriptingClasses
{
    ScriptingImagePtr coreModuleImage;
    ScriptingClassPtr enumClass;
    ScriptingClassPtr iEnumerator;
    ScriptingClassPtr systemObject;
    ScriptingClassPtr systemType;
    ScriptingClassPtr valueType;
    ScriptingClassPtr attribute;
    ScriptingClassPtr fixedBufferAttribute;
    ScriptingClassPtr intptr;
    ScriptingClassPtr uInt16;
    ScriptingClassPtr uInt32;
    ScriptingClassPtr uInt64;
    ScriptingClassPtr int16;
    ScriptingClassPtr int32;
    ScriptingClassPtr int64;
    ScriptingClassPtr boolean;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr attributeUsage;
    ScriptingClassPtr hashtable;
    ScriptingClassPtr arrayList;
    ScriptingClassPtr dateTime;
    ScriptingClassPtr iDictionary;
    ScriptingClassPtr iList;
    ScriptingClassPtr sByte;
    ScriptingClassPtr byte;
    ScriptingClassPtr charClass;
    ScriptingClassPtr string;
    ScriptingClassPtr floatSingle;
    ScriptingClassPtr floatSingleArray;
    ScriptingClassPtr floatDouble;
    ScriptingMethodPtr iEnumeratorMoveNext;
    ScriptingMethodPtr iEnumeratorCurrent;
    ScriptingMethodPtr iDisposableDispose;
};
static_assert(sizeof(CommonScriptingClasses) == 33 * sizeof(void*), "33 pointers");

ScriptingClassPtr FindScriptingClass(const char* assemblyName, const char* nameSpace, const char* className);
ScriptingClassPtr GetCommonScriptingClass(const char* assemblyName, const char* nameSpace, const char* className);
ScriptingMethodPtr FindScriptingMethod(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);
ScriptingMethodPtr GetCommonScriptingMethod(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);
ScriptingClassPtr GetCorlibScriptingClass(const char* nameSpace, const char* className);
ScriptingMethodPtr GetCorlibScriptingMethod(const char* nameSpace, const char* className, const char* methodName);

const CommonScriptingClasses& GetScriptingCommonClasses();

// Build and clean-up lists of the scripting-class records of the engine modules.
typedef void (*ScriptingClassesBuildFunction)(void* argument);
typedef void (*ScriptingClassesCleanupFunction)();
void RegisterScriptingClassesCallbacks(ScriptingClassesBuildFunction build, ScriptingClassesCleanupFunction cleanup);
CallbackArray<void*>& GetScriptingClassesBuildCallbacks();
CallbackArray<>& GetScriptingClassesCleanupCallbacks();

void BuildCommonScriptingClasses(CommonScriptingClasses& record, void* buildArgument);
void ClearCommonScriptingClasses(CommonScriptingClasses& record);
