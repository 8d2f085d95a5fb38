#include "Runtime/Mono/MonoManager.h"

#include <cstring>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_REGISTER_CLASS(MonoManager, 116, GlobalGameManager, ClassRegistrationOptions().Module("Core").Sealed());
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

namespace
{
bool s_RuntimeStarted = false;
size_t s_UserDataOffset = 0;

std::string LastPathComponentWithoutExtension(const std::string& path)
{
    core::string last = DeletePathNameExtension(GetLastPathNameComponent(core::string_ref(path.data(), path.size())));
    return std::string(last.c_str(), last.size());
}

} // namespace

MonoManager::MonoManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : ScriptingManager(label, mode)
{
}

MonoManager::~MonoManager()
{
    m_BeingDestroyed = true;
    SetStackTraceProvider(nullptr);
    ClearCommonScriptingClasses(m_CommonClasses);
    m_AssemblyNameMap.clear();
}

bool MonoManager::IsSafeAssemblyName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t slash = name.find('/', start);
        std::string component = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (component == ".." || (component.empty() && slash != std::string::npos))
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

void MonoManager::SetAssemblies(const std::vector<std::string>& names, const std::vector<uint32_t>& kinds)
{
    m_AssemblyNames.clear();
    for (const std::string& n : names)
        m_AssemblyNames.emplace_back(n.c_str(), n.size(), kMemString);
    m_AssemblyKinds = kinds;
    m_AssemblyKinds.resize(names.size(), 0);
}

void MonoManager::AwakeFromLoad(AwakeFromLoadMode)
{
    LoadAssemblies();
    AfterAssembliesLoaded();
}

void MonoManager::LoadAssemblies()
{
    // Records built before this load (a getter used early) would keep the
    // previous load's nulls through the start-up calls below: drop them first.
    ClearCommonScriptingClasses(m_CommonClasses);
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    m_AssemblyNameMap.clear();
    const std::string folder = scriptruntime::GetAssembliesPath();
    for (size_t slot = 0; slot < m_AssemblyNames.size(); ++slot)
    {
        const std::string name(m_AssemblyNames[slot].c_str(), m_AssemblyNames[slot].size());
        if (name.empty())
            continue;
        if (!IsSafeAssemblyName(name))
        {
            ErrorStringMsg("The assembly name '%s' does not lie inside the Managed folder; it is not loaded.", name.c_str());
            continue;
        }
        ScriptingImagePtr image = scriptruntime::LoadAssembly(folder.empty() ? name : folder + "/" + name);
        m_AssemblyImages[slot] = image;
        if (image == nullptr)
            continue;
        m_AssemblyNameMap.emplace(name, static_cast<int>(slot));
        m_AssemblyNameMap.emplace(LastPathComponentWithoutExtension(name), static_cast<int>(slot));
    }

    Scripting::QueltEngine::QueltSynchronizationContextProxy::InitializeSynchronizationContext(nullptr);

    ScriptingInvocation catcher;
    catcher.InitWithAssemblyClassMethodName("QueltEngine.dll", "QueltEngine", "UnhandledExceptionHandler", "RegisterUECatcher");
    ScriptingExceptionPtr exception = nullptr;
    catcher.Invoke(&exception);
}

void MonoManager::AfterAssembliesLoaded()
{
    ClearCommonScriptingClasses(m_CommonClasses);
    BuildCommonScriptingClasses(m_CommonClasses, nullptr);

    if (ScriptingMethodPtr setProjectFolder = GetCoreScriptingClasses()->stackTraceUtilitySetProjectFolder)
    {
        core::string folder = GetScriptingCurrentDirectory();
        if (!folder.empty())
            folder.append("/", 1);
        ScriptingInvocation invocation(setProjectFolder);
        invocation.arguments.AddString(folder.c_str());
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }

    if (TypeManager::GetPtr() != nullptr && TypeManager::GetPtr()->AreTypesInitialized())
        BuildNativeClassMap();
    SetStackTraceProvider(&ScriptingStackTraceForLogEntry);
    // The script serialization caches: field lists are rebuilt on first use
    // from the classes now loaded; the rest by the loaded-scripts callbacks of
    // the serialization code.
    ClearScriptSerializedFieldCache();
    GetGlobalCallbacks().afterScriptsReloaded.Invoke();
}

int MonoManager::FindAssemblySlot(const char* name) const
{
    auto it = m_AssemblyNameMap.find(name);
    return it == m_AssemblyNameMap.end() ? -1 : it->second;
}

int MonoManager::GetAssemblySlotOfImage(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (m_AssemblyImages[i] == image)
            return static_cast<int>(i);
    return -1;
}

MonoManager& GetMonoManager()
{
    return static_cast<MonoManager&>(GetManagerFromContext(kMonoManager));
}

MonoManager* GetMonoManagerPtr()
{
    return dynamic_cast<MonoManager*>(GetManagerPtrFromContext(kMonoManager));
}

// ---------------------------------------------------------------------------

bool StartScriptRuntime(const char* assembliesFolder, const char* configFolder, int, const char**)
{
    RegisterInternalCalls();
    scriptruntime::SetAssembliesPath(assembliesFolder ? assembliesFolder : "", configFolder ? configFolder : "");
    ScriptingDomainPtr domain = scriptruntime::CreateRootDomain("Quelt Script Runtime");
    if (domain == nullptr)
        return false;
    scriptruntime::SetConfigName("unused_application_configuration");
    s_UserDataOffset = scriptruntime::ClassUserDataOffset();
    s_RuntimeStarted = true;
    return true;
}

void StopScriptRuntime()
{
    SetStackTraceProvider(nullptr);
    if (!s_RuntimeStarted)
        return;
    scriptruntime::Shutdown();
    s_RuntimeStarted = false;
}

bool IsScriptRuntimeStarted()
{
    return s_RuntimeStarted;
}

size_t GetScriptingClassUserDataOffset()
{
    return s_UserDataOffset;
}

bool IsGenericListClass(ScriptingClassPtr klass)
{
    return klass && std::strcmp(ScriptingClassGetName(klass), "List`1") == 0 && ScriptingClassGetImage(klass) == ScriptingGetCorlibImage();
}

bool IsGenericDictionaryClass(ScriptingClassPtr klass)
{
    return klass && std::strcmp(ScriptingClassGetName(klass), "Dictionary`2") == 0 &&
           ScriptingClassGetImage(klass) == ScriptingGetCorlibImage();
}

ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass)
{
    if (!IsGenericListClass(klass))
        return nullptr;
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(klass, fields);
    for (ScriptingFieldPtr f : fields)
        if (ScriptingFieldGetOffset(f) == 16)
            return f;
    return nullptr;
}

core::string FormatUnsupportedEnumMessage(ScriptingFieldPtr field)
{
    ScriptingClassPtr enumClass = ScriptingTypeGetClassOrElementClass(ScriptingFieldGetType(field));
    char* typeName = ScriptingTypeGetName(ScriptingClassGetType(enumClass));
    core::string message = Format("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName,
        ScriptingFieldGetName(field), ScriptingClassGetName(ScriptingFieldGetClass(field)));
    ScriptingFree(typeName);
    return message;
}
