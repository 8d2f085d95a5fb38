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

#include "Runtime/Scripting/ScriptingManager.h"

class MonoManager : public ScriptingManager
{
    REGISTER_CLASS(MonoManager);

public:
    // A serialized reference to a script asset.
    struct ScriptReference
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        bool operator==(const ScriptReference& o) const { return fileID == o.fileID && pathID == o.pathID; }
    };

    MonoManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MonoManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void LoadAssemblies();
    void AfterAssembliesLoaded();

    int FindAssemblySlot(const char* name) const override;
    int GetAssemblySlotOfImage(ScriptingImagePtr image) const;
    bool IsBeingDestroyed() const override { return m_BeingDestroyed; }

    // The serialized form (version 3): m_Scripts, m_AssemblyNames, m_AssemblyTypes.
    bool ReadBinary(const uint8_t* data, size_t size, std::string* error);
    void WriteBinary(std::vector<uint8_t>& out) const;
    static constexpr int kSerializedVersion = 3;

    void SetAssemblies(const std::vector<std::string>& names, const std::vector<uint32_t>& kinds);
    const std::vector<ScriptReference>& GetScripts() const { return m_Scripts; }
    std::vector<ScriptReference>& GetScripts() { return m_Scripts; }

    // True when a serialized assembly name stays inside the assemblies folder.
    static bool IsSafeAssemblyName(const std::string& name);

private:
    std::vector<ScriptReference> m_Scripts;
    std::unordered_map<std::string, int> m_AssemblyNameMap;
    bool m_BeingDestroyed = false;
};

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
