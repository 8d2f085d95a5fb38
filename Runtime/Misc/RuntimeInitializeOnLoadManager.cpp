#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/SerializeObject.h"

namespace
{
bool InvokeThroughScriptRuntime(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = FindScriptingClass(assembly, nameSpace, className);
    if (klass == nullptr)
        return false;
    ScriptingMethodPtr method = Scripting::GetMethodByName(klass, methodName, -1, kScriptingMethodStaticOnly);
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return true;
}

RuntimeInitializeMethodInvoker s_Invoker = &InvokeThroughScriptRuntime;
void (*s_HierarchyBuilder)() = nullptr;

void RunList(const RuntimeInitializeOnLoadManager& m, const std::vector<int32_t>& list)
{
    for (int32_t index : list)
    {
        if (index < 0 || size_t(index) >= m.m_ClassMethodInfos.size())
            continue;
        const ClassMethodInfo& method = m.m_ClassMethodInfos[size_t(index)];
        if (method.m_ClassIndex < 0 || size_t(method.m_ClassIndex) >= m.m_ClassInfos.size())
            continue;
        const ClassInfo& klass = m.m_ClassInfos[size_t(method.m_ClassIndex)];
        const char* assembly = klass.m_AssemblyNameIndex >= 0 && size_t(klass.m_AssemblyNameIndex) < m.m_AssemblyNames.size()
                                   ? m.m_AssemblyNames[size_t(klass.m_AssemblyNameIndex)].c_str() : "";
        const char* nameSpace = klass.m_NamespaceIndex >= 0 && size_t(klass.m_NamespaceIndex) < m.m_NamespaceNames.size()
                                    ? m.m_NamespaceNames[size_t(klass.m_NamespaceIndex)].c_str() : "";
        if (s_Invoker)
            s_Invoker(assembly, nameSpace, klass.m_ClassName.c_str(), method.m_MethodName.c_str());
    }
}

void OnGraphicsInitialized()
{
    RunInitializeOnLoadMethods(GetRuntimeInitializeOnLoadManager(), kSubsystemRegistration);
    RunInitializeOnLoadMethods(GetRuntimeInitializeOnLoadManager(), kAfterAssembliesLoaded);
}

void OnFirstSceneLoad()
{
    RunInitializeOnLoadMethods(GetRuntimeInitializeOnLoadManager(), kBeforeSplashScreen);
}

void OnSceneIntegration(int loadKind)
{
    if (loadKind != 2 && loadKind != 4)
        return;
    RuntimeInitializeOnLoadManager* m = GetRuntimeInitializeOnLoadManager();
    if (m != nullptr && !m->m_BeforeMethodExecutionOrders.empty() && s_HierarchyBuilder)
        s_HierarchyBuilder();
    if (loadKind == 4)
    {
        RunInitializeOnLoadMethods(m, kSubsystemRegistration);
        RunInitializeOnLoadMethods(m, kAfterAssembliesLoaded);
        RunInitializeOnLoadMethods(m, kBeforeSplashScreen);
    }
    RunInitializeOnLoadMethods(m, kBeforeSceneLoad);
}

void ClassInitialize()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.initializedGraphics.Register(&OnGraphicsInitialized);
    callbacks.initialSceneLoaded.Register(&OnFirstSceneLoad);
    callbacks.sceneIntegration.Register(&OnSceneIntegration);
}

void ClassCleanup()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.initializedGraphics.Unregister(&OnGraphicsInitialized);
    callbacks.initialSceneLoaded.Unregister(&OnFirstSceneLoad);
    callbacks.sceneIntegration.Unregister(&OnSceneIntegration);
}
} // namespace

IMPLEMENT_REGISTER_CLASS(RuntimeInitializeOnLoadManager, 300, GlobalGameManager,
    ClassRegistrationOptions().Callbacks(&ClassInitialize, nullptr, &ClassCleanup));

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

void RunInitializeOnLoadMethods(RuntimeInitializeOnLoadManager* manager, int kind)
{
    if (manager == nullptr)
        return;
    const RuntimeInitializeOnLoadManager& m = *manager;
    switch (kind)
    {
        case kAfterSceneLoad:
            RunList(m, m.m_AfterQueltMethodExecutionOrders);
            RunList(m, m.m_AfterMethodExecutionOrders);
            break;
        case kBeforeSceneLoad:
            RunList(m, m.m_BeforeQueltMethodExecutionOrders);
            RunList(m, m.m_BeforeMethodExecutionOrders);
            break;
        case kAfterAssembliesLoaded:
            RunList(m, m.m_AfterAssembliesLoadedQueltMethodExecutionOrders);
            RunList(m, m.m_AfterAssembliesLoadedMethodExecutionOrders);
            break;
        case kBeforeSplashScreen:
            RunList(m, m.m_BeforeSplashScreenQueltMethodExecutionOrders);
            RunList(m, m.m_BeforeSplashScreenMethodExecutionOrders);
            break;
        case kSubsystemRegistration:
            RunList(m, m.m_SubsystemRegistrationQueltMethodExecutionOrders);
            RunList(m, m.m_SubsystemRegistrationMethodExecutionOrders);
            break;
        default:
            break;
    }
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    return static_cast<RuntimeInitializeOnLoadManager*>(GetManagerPtrFromContext(kRuntimeInitializeOnLoadManager));
}

void SetRuntimeInitializeMethodInvoker(RuntimeInitializeMethodInvoker invoker)
{
    s_Invoker = invoker ? invoker : &InvokeThroughScriptRuntime;
}

void SetRuntimeInitializeHierarchyBuilder(void (*builder)())
{
    s_HierarchyBuilder = builder;
}

void RuntimeInitializeOnLoadManager::VirtualRedirectTransfer(BinaryWriteTransfer& t) { TransferObjectRoot(*this, t); }
void RuntimeInitializeOnLoadManager::VirtualRedirectTransfer(BinaryReadTransfer& t) { TransferObjectRoot(*this, t); }
void RuntimeInitializeOnLoadManager::VirtualRedirectTransfer(PPtrRemapTransfer&) {}
void RuntimeInitializeOnLoadManager::VirtualRedirectTransfer(TypeTreeTransfer& t) { TransferObjectRoot(*this, t); }
void RuntimeInitializeOnLoadManager::VirtualRedirectTransfer(SafeBinaryRead& t) { TransferObjectRoot(*this, t); }
