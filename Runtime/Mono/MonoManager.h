#pragma once
// The script manager: loads the script assemblies named in its serialized data
// (only from the "Managed" folder), keeps the list of script assets, and
// rebuilds everything that depends on the loaded script classes.
//
// What a player's data must hold for the assemblies to load: the script
// manager's "m_AssemblyNames" list the assembly file names relative to the
// "Managed" folder ("QueltEngine.dll", "QueltEngine.CoreModule.dll",
// "Assembly-CSharp.dll"), with "m_AssemblyTypes" one kind per name (2 for the
// engine's assemblies, 1 for the game's). The script runtime here reads no
// assembly file: an assembly is the set of script classes that the linked
// libraries declared under that file name, found by the name's last path
// component, so nothing in "Data/Managed" is opened (the folder is still the
// one the runtime is started with). A name that no linked library declares
// leaves its slot without an image. Names that leave the folder ("/" first,
// "..", "\" or ":") are refused with an error.
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"

class MonoManager : public ScriptingManager
{
    REGISTER_CLASS(MonoManager);
    DECLARE_OBJECT_SERIALIZE();

public:
    MonoManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MonoManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void LoadAssemblies();
    void AfterAssembliesLoaded();

    int FindAssemblySlot(const char* name) const override;
    int GetAssemblySlotOfImage(ScriptingImagePtr image) const;
    bool IsBeingDestroyed() const override { return m_BeingDestroyed; }

    // The serialized form (version 3, after the global manager's fields):
    // "m_Scripts" (a "set" of PPtr<MonoScript>), "m_AssemblyNames" (a vector
    // of strings) and "m_AssemblyTypes" (a vector of int, one kind per name).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static constexpr int kSerializedVersion = 3;

    void SetAssemblies(const std::vector<std::string>& names, const std::vector<uint32_t>& kinds);
    // "m_Scripts": every script asset of the build by instance id, sorted
    // without duplicates (the runtime script list the script lookups read).
    std::vector<int32_t>& GetScripts() { return GetRuntimeScriptList(); }

    // True when a serialized assembly name stays inside the assemblies folder.
    static bool IsSafeAssemblyName(const std::string& name);

private:
    std::unordered_map<std::string, int> m_AssemblyNameMap;
    bool m_BeingDestroyed = false;
};

namespace MonoManagerDetail
{
// The reference remapper hands remapped references back only when it writes.
template<class TransferFunction>
bool WritesBackReferences(TransferFunction& transfer)
{
    if constexpr (requires { transfer.IsReadingPPtr(); })
        return transfer.IsReadingPPtr();
    else
        return false;
}
} // namespace MonoManagerDetail

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    ScriptingManager::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);

    std::vector<PPtr<MonoScript>> scripts;
    if (!transfer.IsReading())
        for (int32_t id : GetScripts())
            scripts.push_back(PPtr<MonoScript>::FromInstanceID(id));
    transfer.TransferWithTypeString(scripts, "m_Scripts", "set");
    if ((transfer.IsReading() && transfer.DidReadLastField()) || MonoManagerDetail::WritesBackReferences(transfer))
    {
        std::vector<int32_t>& list = GetScripts();
        list.clear();
        for (const PPtr<MonoScript>& script : scripts)
            if (script.GetInstanceID() != 0)
                AddToRuntimeScriptList(script.GetInstanceID());
    }

    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    std::vector<int32_t> kinds(m_AssemblyKinds.begin(), m_AssemblyKinds.end());
    transfer.Transfer(kinds, "m_AssemblyTypes");
    if (transfer.IsReading())
    {
        // Every name keeps a kind slot: missing kinds read as 0, extra ones are dropped.
        m_AssemblyKinds.assign(kinds.begin(), kinds.end());
        m_AssemblyKinds.resize(m_AssemblyNames.size(), 0);
    }
}

MonoManager& GetMonoManager();
MonoManager* GetMonoManagerPtr();

// Runtime start and stop (engine start and shutdown).
bool StartScriptRuntime(const char* assembliesFolder, const char* configFolder, int argc, const char** argv);
void StopScriptRuntime();
bool IsScriptRuntimeStarted();
// The offset of the class record's user-data slot, stored at start.
size_t GetScriptingClassUserDataOffset();

// Class tests for script-object serialization.
bool IsGenericListClass(ScriptingClassPtr klass);
bool IsGenericDictionaryClass(ScriptingClassPtr klass);
ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass);
core::string FormatUnsupportedEnumMessage(ScriptingFieldPtr field);
