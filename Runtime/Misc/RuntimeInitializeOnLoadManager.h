#pragma once
// The script methods that must run at fixed points of engine start-up and
// scene loading, read from the player's global data (manager slot 16), and the
// lists that call them there.
#include <cstdint>
#include "Runtime/Serialize/SerializeObjectDeclare.h"
#include "Runtime/Core/Containers/String.h"
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

struct ClassInfo
{
    int32_t m_AssemblyNameIndex = 0;
    int32_t m_NamespaceIndex = 0;
    core::string m_ClassName;
    int32_t m_NumOfMethods = 0;
    int32_t m_MethodIndex = 0;
    bool m_IsQueltClass = false;

    static const char* GetTypeString() { return "ClassInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ClassMethodInfo
{
    int32_t m_ClassIndex = 0;
    core::string m_MethodName;
    int32_t m_OrderNumber = 0;

    static const char* GetTypeString() { return "ClassMethodInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum RuntimeInitializeLoadKind
{
    kAfterSceneLoad = 0,
    kBeforeSceneLoad = 1,
    kAfterAssembliesLoaded = 2,
    kBeforeSplashScreen = 3,
    kSubsystemRegistration = 4,
};

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    REGISTER_CLASS(RuntimeInitializeOnLoadManager);

public:
    RuntimeInitializeOnLoadManager(MemLabelIdentifier label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
public:

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<core::string> m_AssemblyNames;
    std::vector<core::string> m_NamespaceNames;
    std::vector<ClassInfo> m_ClassInfos;
    std::vector<ClassMethodInfo> m_ClassMethodInfos;
    std::vector<int32_t> m_BeforeQueltMethodExecutionOrders;
    std::vector<int32_t> m_AfterQueltMethodExecutionOrders;
    std::vector<int32_t> m_BeforeMethodExecutionOrders;
    std::vector<int32_t> m_AfterMethodExecutionOrders;
    std::vector<int32_t> m_AfterAssembliesLoadedQueltMethodExecutionOrders;
    std::vector<int32_t> m_AfterAssembliesLoadedMethodExecutionOrders;
    std::vector<int32_t> m_BeforeSplashScreenQueltMethodExecutionOrders;
    std::vector<int32_t> m_BeforeSplashScreenMethodExecutionOrders;
    std::vector<int32_t> m_SubsystemRegistrationQueltMethodExecutionOrders;
    std::vector<int32_t> m_SubsystemRegistrationMethodExecutionOrders;
};

// Runs the engine list, then the game list, of a kind 0-4; other kinds do nothing.
void RunInitializeOnLoadMethods(RuntimeInitializeOnLoadManager* manager, int kind);
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();

// Invokes one static method with no arguments; false when the class or method
// is missing (skipped silently). The default looks the class up in the script
// runtime by assembly, namespace and name.
typedef bool (*RuntimeInitializeMethodInvoker)(const char* assembly, const char* nameSpace, const char* className,
                                               const char* methodName);
void SetRuntimeInitializeMethodInvoker(RuntimeInitializeMethodInvoker invoker);

// Builds the transform hierarchies of the loaded scene's roots (the scene code installs it).
void SetRuntimeInitializeHierarchyBuilder(void (*builder)());

template<class TransferFunction>
void ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Transfer(m_IsQueltClass, "m_IsQueltClass");
    transfer.Align();
}

template<class TransferFunction>
void ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
}

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Align();
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeQueltMethodExecutionOrders, "m_BeforeQueltMethodExecutionOrders");
    transfer.Transfer(m_AfterQueltMethodExecutionOrders, "m_AfterQueltMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Transfer(m_AfterAssembliesLoadedQueltMethodExecutionOrders, "m_AfterAssembliesLoadedQueltMethodExecutionOrders");
    transfer.Transfer(m_AfterAssembliesLoadedMethodExecutionOrders, "m_AfterAssembliesLoadedMethodExecutionOrders");
    transfer.Transfer(m_BeforeSplashScreenQueltMethodExecutionOrders, "m_BeforeSplashScreenQueltMethodExecutionOrders");
    transfer.Transfer(m_BeforeSplashScreenMethodExecutionOrders, "m_BeforeSplashScreenMethodExecutionOrders");
    transfer.Transfer(m_SubsystemRegistrationQueltMethodExecutionOrders, "m_SubsystemRegistrationQueltMethodExecutionOrders");
    transfer.Transfer(m_SubsystemRegistrationMethodExecutionOrders, "m_SubsystemRegistrationMethodExecutionOrders");
}
