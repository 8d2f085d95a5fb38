#include "Runtime/Vanta/Vanta.h"

#include <dlfcn.h>
#include <cstring>
#include <sys/stat.h>

#include "Runtime/Hash/SpookyHashV2.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/GUID.h"

namespace
{
VantaCompilerService* s_Service = nullptr;

const char kLibraryName[] = "lib_vanta_generated";
const char kInitializeSymbol[] = "vanta.initialize";

void VantaAbort()
{
    Scripting::RaiseInvalidOperationException("A compiled job aborted.");
}

void AddInternalFunctionHook(const char* name, const void* implementation)
{
    if (s_Service != nullptr)
        s_Service->AddInternalFunction(name, implementation);
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

std::string VantaMethodSignature(const VantaMethodInfo& method)
{
    std::string s = method.declaringTypeFullName + "::" + method.methodName + "(";
    for (size_t i = 0; i < method.parameterTypeFullNames.size(); ++i)
    {
        if (i != 0)
            s += "|";
        s += method.parameterTypeFullNames[i];
    }
    return s + ")";
}

std::string VantaSymbolName(const VantaMethodInfo& method)
{
    const std::string signature = VantaMethodSignature(method);
    uint64_t hash[2] = {0, 0};
    SpookyHash128(signature.data(), signature.size(), &hash[0], &hash[1]);
    const core::string hex = HashToHexString(hash);
    return std::string(hex.c_str());
}

VantaCompilerService::VantaCompilerService(std::string applicationFolder) : m_ApplicationFolder(std::move(applicationFolder))
{
    AddInternalFunction("vanta_abort", reinterpret_cast<const void*>(&VantaAbort));
}

VantaCompilerService::~VantaCompilerService()
{
    // The library stays mapped for the process's life: code it handed to the
    // job system may still be referenced.
}

void VantaCompilerService::AddInternalFunction(const char* name, const void* function)
{
    if (name != nullptr)
        m_InternalFunctions[name] = function;
}

void* VantaCompilerService::ResolveFunction(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    static const char kImportPrefix[] = "#dllimport:";
    if (std::strncmp(name, kImportPrefix, sizeof(kImportPrefix) - 1) == 0)
    {
        ErrorStringMsg("Unable to load plugin function `%s`. Plugins are not supported by this platform", name);
        return nullptr;
    }
    auto it = m_InternalFunctions.find(name);
    if (it == m_InternalFunctions.end())
    {
        ErrorStringMsg("Unable to find internal function `%s`", name);
        return nullptr;
    }
    return const_cast<void*>(it->second);
}

bool VantaCompilerService::LoadLibraryOnce()
{
    if (m_Library != nullptr)
        return true;
    // Only the application's own Frameworks folder is searched: a bare name
    // would let the library search path pick any library of that name.
    const std::string bundle = m_ApplicationFolder + "/Frameworks/" + kLibraryName + ".bundle";
    std::string binary;
    if (IsDirectory(bundle))
        binary = bundle + "/" + kLibraryName;
    else if (IsFile(bundle))
        binary = bundle;
    if (binary.empty() || !IsFile(binary))
    {
        m_Disabled = true; // no compiled job code shipped: script versions run
        return false;
    }
    void* library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* error = dlerror();
        WarningStringMsg("Compiled job code could not be loaded from '%s': %s", binary.c_str(), error ? error : "unknown error");
        m_Disabled = true;
        return false;
    }
    typedef void (*InitializeFunc)(VantaResolver resolver);
    InitializeFunc initialize = reinterpret_cast<InitializeFunc>(dlsym(library, kInitializeSymbol));
    if (initialize == nullptr)
    {
        WarningStringMsg("Compiled job code in '%s' has no '%s' entry; it is not used", binary.c_str(), kInitializeSymbol);
        dlclose(library);
        m_Disabled = true;
        return false;
    }
    m_Library = library;
    initialize(&VantaResolveFunction);
    return true;
}

void VantaCompilerService::CompileAsync(const VantaDelegate* delegate, void* context, int32_t, VantaResultCallback result, VantaLogCallback log)
{
    if (m_Disabled)
        return;
    if (delegate == nullptr || !delegate->isDelegate)
    {
        if (log)
            log(2, "The passed object to VantaCompilerService::CompileAsync is not a delegate", nullptr, 0);
        return;
    }
    if (delegate->method == nullptr)
    {
        if (log)
            log(2, "Unable to get the target Method from the delegate Object in VantaCompilerService::CompileAsync", nullptr, 0);
        return;
    }
    if (!LoadLibraryOnce())
        return;
    const std::string symbol = VantaSymbolName(*delegate->method);
    void* function = dlsym(m_Library, symbol.c_str());
    if (function != nullptr && result != nullptr)
        result(context, 32, function);
}

void CreateVantaCompilerService(const std::string& applicationFolder)
{
    static bool s_HookRegistered = false;
    delete s_Service;
    s_Service = new VantaCompilerService(applicationFolder);
    if (!s_HookRegistered)
    {
        RegisterInternalCallHook(&AddInternalFunctionHook);
        s_HookRegistered = true;
    }
}

void DestroyVantaCompilerService()
{
    delete s_Service;
    s_Service = nullptr;
}

VantaCompilerService* GetVantaCompilerService() { return s_Service; }

void* VantaResolveFunction(const char* name)
{
    return s_Service != nullptr ? s_Service->ResolveFunction(name) : nullptr;
}

uint32_t VantaLogMode(int32_t kind, bool hasFile)
{
    switch (kind)
    {
    case 2: return hasFile ? 0x40800u : 0x40100u;
    case 1: return hasFile ? 0x41000u : 0x40200u;
    case 0: return 0x40400u;
    default: return 0x40000u;
    }
}

void VantaCompileLog(int32_t kind, const char* message, const char* file, int32_t line)
{
    const bool hasFile = file != nullptr && file[0] != '\0';
    DebugStringToFile(message ? message : "", hasFile ? file : "", line, VantaLogMode(kind, hasFile));
}
