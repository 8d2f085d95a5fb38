#pragma once

// Job code may come with native versions of its entry functions, compiled
// ahead of time into "lib_vanta_generated". The service finds the native
// function of a script method by the hash of its signature and hands it to
// the job system; the library obtains engine functions through a resolver.
// Without the library the service disables itself and jobs run their script
// versions.

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Containers/StlAllocator.h"

// The method a job entry delegate targets.
struct VantaMethodInfo
{
    std::string declaringTypeFullName;
    std::string methodName;
    std::vector<std::string> parameterTypeFullNames;
};

// What the job system's reflection data passes: a delegate object, which may
// not be a delegate, or whose target method may be unreadable (null).
struct VantaDelegate
{
    bool isDelegate = true;
    const VantaMethodInfo* method = nullptr;
};

typedef void (*VantaResultCallback)(void* context, int32_t kind, void* function);
typedef void (*VantaLogCallback)(int32_t kind, const char* message, const char* file, int32_t line);
typedef void* (*VantaResolver)(const char* name);

class VantaCompilerService
{
public:
    // applicationFolder holds "Frameworks"; the generated library is loaded
    // from "Frameworks/lib_vanta_generated.bundle" only.
    explicit VantaCompilerService(std::string applicationFolder);
    ~VantaCompilerService();
    VantaCompilerService(const VantaCompilerService&) = delete;
    VantaCompilerService& operator=(const VantaCompilerService&) = delete;

    void CompileAsync(const VantaDelegate* delegate, void* context, int32_t index, VantaResultCallback result, VantaLogCallback log);
    void AddInternalFunction(const char* name, const void* function);
    void* ResolveFunction(const char* name) const;

    bool IsDisabled() const { return m_Disabled; }
    bool IsLoaded() const { return m_Library != nullptr; }

private:
    bool LoadLibraryOnce();

    typedef std::unordered_map<std::string, const void*, std::hash<std::string>, std::equal_to<std::string>,
        core::StlAllocator<std::pair<const std::string, const void*>, kMemHashMap>>
        FunctionMap;
    FunctionMap m_InternalFunctions;
    std::string m_ApplicationFolder;
    void* m_Library = nullptr;
    bool m_Disabled = false;
};

// "Type::Method(Param1|Param2)".
std::string VantaMethodSignature(const VantaMethodInfo& method);
// The symbol of a method's compiled entry: 32 lowercase hex digits of the
// 128-bit SpookyHash (seeds 0, 0) of its signature.
std::string VantaSymbolName(const VantaMethodInfo& method);

// The engine-wide service, created at engine start.
void CreateVantaCompilerService(const std::string& applicationFolder);
void DestroyVantaCompilerService();
VantaCompilerService* GetVantaCompilerService();
// The resolver handed to the generated library.
void* VantaResolveFunction(const char* name);
// The log callback used with CompileAsync.
void VantaCompileLog(int32_t kind, const char* message, const char* file, int32_t line);
uint32_t VantaLogMode(int32_t kind, bool hasFile);
