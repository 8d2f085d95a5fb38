#include "Runtime/Mono/MonoScript.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

IMPLEMENT_REGISTER_CLASS(MonoScript, 115, TextAsset, ClassRegistrationOptions().Module("Core"));
IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

std::vector<int32_t>& GetRuntimeScriptList()
{
    static std::vector<int32_t> scripts;
    return scripts;
}

void AddToRuntimeScriptList(int32_t instanceID)
{
    std::vector<int32_t>& scripts = GetRuntimeScriptList();
    auto it = std::lower_bound(scripts.begin(), scripts.end(), instanceID);
    if (it == scripts.end() || *it != instanceID)
        scripts.insert(it, instanceID);
}

MonoScript::MonoScript(MemLabelIdentifier label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_ClassName(kMemString), m_Namespace(kMemString), m_AssemblyName(kMemString)
{
}

MonoScript::~MonoScript()
{
    ReleaseCache();
}

void MonoScript::ReleaseCache()
{
    MonoScriptCache* cache = m_ScriptCache;
    m_ScriptCache = nullptr;
    MonoScriptCache::Release(cache);
}

void MonoScript::MainThreadCleanup()
{
    ReleaseCache();
    TextAsset::MainThreadCleanup();
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    TextAsset::AwakeFromLoad(mode);
    // A copy made by code keeps the cache it was given; a script asset read
    // from a file (also by the loading thread) resolves its class now, so the
    // script lookups by class find it.
    if (!(mode & kInstantiateOrCreateFromCodeAwakeFromLoad) || (mode & kDidLoadFromDisk))
        RebuildCache();
}

void MonoScript::RebuildCache()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || manager->GetAssemblyCount() == 0)
        return;
    ScriptingClassPtr klass = FindScriptingClass((std::string(m_AssemblyName.c_str()) + ".dll").c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    if (klass == nullptr)
        klass = FindScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    // The stored form of a script asset may carry no assembly name (its type
    // tree stops after the namespace): the class is then looked up by
    // namespace and name in the loaded assemblies, in slot order.
    for (int slot = 0; klass == nullptr && m_AssemblyName.empty() && slot < manager->GetAssemblyCount(); ++slot)
        if (manager->GetAssemblyImage(slot) != nullptr)
            klass = FindScriptingClass(manager->GetAssemblyName(slot).c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    ReleaseCache();
    m_ScriptCache = MonoScriptCache::GetOrCreate(klass, this, m_ExecutionOrder);
    MonoScriptCache::Retain(m_ScriptCache);
}

core::string MonoScript::GetScriptFullName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    core::string full(m_Namespace);
    full.append(".", 1);
    full.append(m_ClassName.c_str(), m_ClassName.size());
    return full;
}

void MonoScript::Init(const core::string& text, const core::string& className, const core::string& nameSpace, const core::string& assemblyName)
{
    SetScript(text);
    m_ClassName.assign(className.c_str(), className.size());
    m_Namespace.assign(nameSpace.c_str(), nameSpace.size());
    m_AssemblyName.assign(assemblyName.c_str(), assemblyName.size());
    m_PropertiesHash.hash.Reset();
}

MonoScript* MonoScript::CreateForClass(ScriptingClassPtr klass)
{
    MonoScript* script = Object::Produce<MonoScript>();
    script->Reset();
    std::string className = ScriptingClassGetName(klass);
    ScriptingClassPtr outer = klass;
    for (ScriptingClassPtr d = ScriptingClassGetDeclaringClass(klass); d != nullptr; d = ScriptingClassGetDeclaringClass(d))
    {
        className = std::string(ScriptingClassGetName(d)) + "/" + className;
        outer = d;
    }
    std::string assembly = ScriptingClassGetAssemblyName(klass) ? ScriptingClassGetAssemblyName(klass) : "";
    if (assembly.size() > 4 && assembly.compare(assembly.size() - 4, 4, ".dll") == 0)
        assembly.resize(assembly.size() - 4);
    script->Init(core::string(), core::string(className.c_str()), core::string(ScriptingClassGetNamespace(outer)), core::string(assembly.c_str()));
    AddToRuntimeScriptList(script->GetInstanceID());
    script->AwakeFromLoad(kActivateAwakeFromLoad);
    return script;
}

MonoScript* MonoScript::FindByName(const std::vector<int32_t>& scripts, const char* name)
{
    const char* dot = std::strrchr(name, '.');
    for (int32_t id : scripts)
    {
        MonoScript* script = PPtr<MonoScript>::FromInstanceID(id);
        if (script == nullptr)
            continue;
        if (dot == nullptr)
        {
            if (std::strcmp(script->m_ClassName.c_str(), name) == 0)
                return script;
        }
        else if (std::strcmp(script->m_ClassName.c_str(), dot + 1) == 0 &&
                 script->m_Namespace.size() == static_cast<size_t>(dot - name) &&
                 std::memcmp(script->m_Namespace.c_str(), name, static_cast<size_t>(dot - name)) == 0)
            return script;
    }
    return nullptr;
}

MonoScript* MonoScript::FindByClass(const std::vector<int32_t>& scripts, ScriptingClassPtr klass)
{
    for (int32_t id : scripts)
        if (MonoScript* script = PPtr<MonoScript>::FromInstanceID(id))
            if (script->GetClass() == klass)
                return script;
    return nullptr;
}

void AddMonoScriptToFile(SerializedFileWriter& writer, int64_t pathID, MonoScript& script)
{
    writer.AddObject(pathID, script);
}
