#pragma once
// MonoScript: the script asset. It names one managed class by assembly,
// namespace and class name, carries its execution order, and holds one
// reference to the class's shared script cache.
#include <vector>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Utilities/GUID.h"

// The serialized properties hash: sixteen "UInt8" children "bytes[0]".."bytes[15]".
struct ScriptPropertiesHash
{
    Hash128 hash;
    static const char* GetTypeString() { return "Hash128"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]", "bytes[5]",
                                               "bytes[6]", "bytes[7]", "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(hash.hashData.bytes[i], kNames[i]);
    }
};

class MonoScript : public TextAsset
{
    REGISTER_CLASS(MonoScript);
    DECLARE_OBJECT_SERIALIZE();

public:
    MonoScript(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MonoScript() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.SetVersion(5);
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 0x10);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 0x10);
        transfer.Transfer(m_ClassName, "m_ClassName", 0x10);
        transfer.Transfer(m_Namespace, "m_Namespace", 0x10);
        // The assembly name is declared and written too: the stream reader
        // always reads it, so a script asset stored without it could not be
        // read back. A converting read of data without it keeps it empty.
        transfer.Transfer(m_AssemblyName, "m_AssemblyName");
    }

    void RebuildCache();
    ScriptingClassPtr GetClass() const { return m_ScriptCache ? m_ScriptCache->klass : nullptr; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    core::string GetScriptFullName() const;
    const core::string& GetScriptClassName() const { return m_ClassName; }
    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash.hash; }

    void Init(const core::string& text, const core::string& className, const core::string& nameSpace, const core::string& assemblyName);

    // A script for a class that has none (components added by class).
    static MonoScript* CreateForClass(ScriptingClassPtr klass);
    static MonoScript* FindByName(const std::vector<int32_t>& scripts, const char* name);
    static MonoScript* FindByClass(const std::vector<int32_t>& scripts, ScriptingClassPtr klass);

private:
    void ReleaseCache();

    int32_t m_ExecutionOrder = 0;
    ScriptPropertiesHash m_PropertiesHash;
    MonoScriptCache* m_ScriptCache = nullptr;
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
};

class SerializedFileWriter;
// Adds a script asset to a file being written (data builders), in the stored
// form players read: the declared fields including "m_AssemblyName".
void AddMonoScriptToFile(SerializedFileWriter& writer, int64_t pathID, MonoScript& script);

// The script manager's list of script assets by instance id ("m_Scripts"),
// kept sorted without duplicates.
std::vector<int32_t>& GetRuntimeScriptList();
void AddToRuntimeScriptList(int32_t instanceID);
