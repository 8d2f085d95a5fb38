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

namespace
{
bool s_RuntimeStarted = false;
size_t s_UserDataOffset = 0;

std::string LastPathComponentWithoutExtension(const std::string& path)
{
    core::string last = DeletePathNameExtension(GetLastPathNameComponent(core::string_ref(path.data(), path.size())));
    return std::string(last.c_str(), last.size());
}

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    template<class T>
    bool Read(T& value)
    {
        if (m_Size - m_Pos < sizeof(T))
            return false;
        std::memcpy(&value, m_Data + m_Pos, sizeof(T));
        m_Pos += sizeof(T);
        return true;
    }
    bool ReadBytes(std::string& out, size_t n)
    {
        if (m_Size - m_Pos < n)
            return false;
        out.assign(reinterpret_cast<const char*>(m_Data + m_Pos), n);
        m_Pos += n;
        return true;
    }
    bool Align()
    {
        size_t aligned = (m_Pos + 3) & ~size_t(3);
        if (aligned > m_Size)
            return false;
        m_Pos = aligned;
        return true;
    }
    size_t Remaining() const { return m_Size - m_Pos; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
};

template<class T>
void Write(std::vector<uint8_t>& out, const T& value)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

void Align(std::vector<uint8_t>& out)
{
    while (out.size() % 4)
        out.push_back(0);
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

bool MonoManager::ReadBinary(const uint8_t* data, size_t size, std::string* error)
{
    Reader r(data, size);
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string("MonoManager data is damaged: ") + what;
        return false;
    };
    int32_t count = 0;
    if (!r.Read(count) || count < 0 || static_cast<size_t>(count) > r.Remaining() / 12)
        return fail("script list");
    std::vector<ScriptReference> scripts(static_cast<size_t>(count));
    for (ScriptReference& s : scripts)
        if (!r.Read(s.fileID) || !r.Read(s.pathID))
            return fail("script reference");

    if (!r.Read(count) || count < 0 || static_cast<size_t>(count) > r.Remaining() / 4)
        return fail("assembly names");
    std::vector<std::string> names(static_cast<size_t>(count));
    for (std::string& n : names)
    {
        int32_t length = 0;
        if (!r.Read(length) || length < 0 || !r.ReadBytes(n, static_cast<size_t>(length)) || !r.Align())
            return fail("assembly name");
    }
    if (!r.Align() || !r.Read(count) || count < 0 || static_cast<size_t>(count) > r.Remaining() / 4)
        return fail("assembly kinds");
    std::vector<uint32_t> kinds(static_cast<size_t>(count));
    for (uint32_t& k : kinds)
        if (!r.Read(k))
            return fail("assembly kind");
    r.Align();

    m_Scripts = std::move(scripts);
    m_AssemblyNames.clear();
    for (const std::string& n : names)
        m_AssemblyNames.emplace_back(n.c_str(), n.size(), kMemString);
    m_AssemblyKinds = std::move(kinds);
    return true;
}

void MonoManager::WriteBinary(std::vector<uint8_t>& out) const
{
    Write(out, static_cast<int32_t>(m_Scripts.size()));
    for (const ScriptReference& s : m_Scripts)
    {
        Write(out, s.fileID);
        Write(out, s.pathID);
    }
    Write(out, static_cast<int32_t>(m_AssemblyNames.size()));
    for (const core::string& n : m_AssemblyNames)
    {
        Write(out, static_cast<int32_t>(n.size()));
        out.insert(out.end(), n.c_str(), n.c_str() + n.size());
        Align(out);
    }
    Align(out);
    Write(out, static_cast<int32_t>(m_AssemblyKinds.size()));
    for (uint32_t k : m_AssemblyKinds)
        Write(out, k);
    Align(out);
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
