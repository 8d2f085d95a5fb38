// Native side of the script class Application: what the player, its settings,
// the command line and the host report, the external-call log entry, outside
// URLs, capture permissions and the bridge that forwards engine log entries to
// the script side's log handlers. The quit, focus, path, version, loading and
// frame-rate calls are bound beside the managers they read.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>

#include "Platform/UIKit/UIWindow.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/ExportBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Profiler/TimeSinceStartup.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GUID.h"

extern char** environ;

namespace
{
constexpr const char* kCoreModule = "QueltEngine.CoreModule.dll";
constexpr const char* kEngineVersion = "4027.1.16e2";
constexpr int32_t kRuntimePlatform = 8;

ScriptingStringPtr NewCoreString(const core::string& text)
{
    return Scripting::NewStringWithLength(text.c_str(), text.size());
}

std::mutex& OpenURLMutex()
{
    static std::mutex m;
    return m;
}
std::vector<std::string>& AllowedSchemes()
{
    static std::vector<std::string> schemes{ "http", "https" };
    return schemes;
}
std::atomic<bool> g_LaunchSystemOpener{ false };

// The capture permission of one medium as the host reports it: every medium
// is refused on this platform.
int32_t HostCaptureStatus(int32_t) { return 2; }

int32_t CombinedCaptureStatus(int32_t mode)
{
    int32_t status = 1;
    if (mode & 1)
    {
        const int32_t first = HostCaptureStatus(1);
        status = first == 2 ? 2 : first == 0 ? 0 : 1;
    }
    if (mode & 2)
    {
        const int32_t second = HostCaptureStatus(2);
        if (status == 2 || second == 2)
            status = 2;
        else
            status = (status != 0 && second != 0) ? 1 : 0;
    }
    return status;
}

// An operation that is finished when it is made: the answer to a permission
// request the host has already decided.
class CaptureAuthorizationDoneOperation : public AsyncOperation
{
public:
    explicit CaptureAuthorizationDoneOperation(MemLabelIdentifier label) : AsyncOperation(label) {}
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
};

// The script object of an operation that is already done: it keeps the
// operation's reference and gives it up from its finaliser. The operation does
// not hold the script object (nothing is left to complete), so the two never
// keep each other alive.
ScriptingObjectPtr WrapFinishedOperation(AsyncOperation* operation)
{
    ScriptingClassPtr klass = FindScriptingClass(kCoreModule, "QueltEngine", "AsyncOperation");
    ScriptingFieldPtr pointerField = klass ? ScriptingClassGetField(klass, "m_Ptr") : nullptr;
    if (pointerField == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    ScriptingObjectPtr wrapper = Scripting::NewObject(klass);
    *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + ScriptingFieldGetOffset(pointerField)) = operation;
    return wrapper;
}
} // namespace

// ---------------------------------------------------------------------------
// The advertising identifier: requests wait in a list (each delegate held by
// a strong handle) and are all answered at once with the identifier, fetched
// again from the host when it is older than two minutes.

namespace
{
struct AdsIdHandler
{
    std::mutex mutex;
    std::vector<uint32_t> pending;
    bool fetched = false;
    double fetchedAt = 0.0;
    std::string identifier;
    bool trackingEnabled = false;
    int32_t state = 0; // 1: the host has no identifier service

    bool RequestAdsIdAsync(ScriptingObjectPtr callback)
    {
        std::vector<uint32_t> callbacks;
        std::string id;
        bool tracking = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (callback != nullptr)
                pending.push_back(scriptruntime::GCHandleNew(callback, false));
            const double now = GetTimeSinceStartup();
            if (!fetched || now - fetchedAt > 120.0)
            {
                AdvertisingIdentifierRecord record;
                GetAdvertisingIdentifier(record);
                identifier = record.identifier;
                trackingEnabled = record.trackingEnabled;
                fetched = true;
                fetchedAt = now;
            }
            callbacks.swap(pending);
            id = identifier;
            tracking = trackingEnabled;
        }
        for (uint32_t handle : callbacks)
        {
            auto* d = static_cast<scriptruntime::DelegateObject*>(scriptruntime::GCHandleGetTarget(handle));
            ScriptingStringPtr idText = Scripting::NewStringWithLength(id.data(), id.size());
            ScriptingStringPtr errorText = Scripting::NewStringUTF8("");
            void* args[] = { idText, &tracking, errorText };
            try
            {
                scriptruntime::DelegateInvoke(d, args);
            }
            catch (const scriptruntime::ManagedException& e)
            {
                Scripting::LogException(e.Get(), 0, nullptr, true);
            }
            scriptruntime::GCHandleFree(handle);
        }
        return state != 1;
    }
};

AdsIdHandler& GetAdsIdHandler()
{
    static AdsIdHandler* handler = new AdsIdHandler();
    return *handler;
}
} // namespace

std::string BuildGUIDText(const GUID& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (uint32_t word : guid.data)
        for (int digit = 0; digit < 8; ++digit)
            text.push_back(kDigits[(word >> (4 * digit)) & 0xF]);
    return text;
}

// ---------------------------------------------------------------------------
// The log bridge.

void ScriptLogCallbackBridge(const LogEntry& entry, LogType type, bool isMainThread)
{
    if (GetScriptingManagerPtr() == nullptr || !scriptruntime::ThreadIsAttached())
        return;
    CoreScriptingClasses* classes = GetCoreScriptingClasses();
    ScriptingMethodPtr method = classes ? classes->applicationCallLogCallback : nullptr;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddString(entry.message ? entry.message : "");
    invocation.arguments.AddString(entry.stacktrace ? entry.stacktrace : "");
    invocation.arguments.AddInt(static_cast<int32_t>(type));
    invocation.arguments.AddBoolean(isMainThread);
    // A handler's exception goes to the script-side debug handler first, else
    // it becomes one Exception entry (not forwarded again: the log is inside
    // its listeners).
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void SetLogCallbackDefined(bool defined)
{
    if (defined)
        RegisterLogCallback(&ScriptLogCallbackBridge);
    else
        UnregisterLogCallback(&ScriptLogCallbackBridge);
}

bool IsLogCallbackDefined()
{
    return GetGlobalCallbacks().logMessage.IsRegistered(&ScriptLogCallbackBridge);
}

// ---------------------------------------------------------------------------
// Outside URLs.

void SetOpenURLAllowedSchemes(std::vector<std::string> schemes)
{
    std::lock_guard<std::mutex> lock(OpenURLMutex());
    for (std::string& scheme : schemes)
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    AllowedSchemes() = std::move(schemes);
}

const std::vector<std::string>& GetOpenURLAllowedSchemes()
{
    return AllowedSchemes();
}

bool IsOpenURLAllowed(const std::string& url)
{
    // A scheme is a letter followed by letters, digits, "+", "-" or ".", up to ":".
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
        scheme.push_back(char(std::tolower(c)));
    }
    // Control characters never reach the host.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f)
            return false;
    std::lock_guard<std::mutex> lock(OpenURLMutex());
    const std::vector<std::string>& allowed = AllowedSchemes();
    return std::find(allowed.begin(), allowed.end(), scheme) != allowed.end();
}

void SetOpenURLLaunchesSystemOpener(bool launch)
{
    g_LaunchSystemOpener = launch;
}

bool LaunchWithSystemOpener(const std::string& url, const char* program)
{
    char* const argv[] = { const_cast<char*>(program), const_cast<char*>(url.c_str()), nullptr };
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
}

namespace systeminfo
{
int32_t GetRuntimePlatform() { return kRuntimePlatform; }
} // namespace systeminfo

// Console output goes to the standard output, not to a log file.
const char* GetConsoleLogPath() { return ""; }
int32_t GetInternetReachability() { return HostInternetReachability(); }
core::string GetFirstValueForARGV(const core::string& name) { return GetFirstValueForArgument(name.c_str()); }

namespace Application_Bindings
{
std::string GetBuildGUID()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return BuildGUIDText(settings ? settings->buildGUID : GUID());
}
// Nothing runs a web page's script here: the call is only logged.
void ExternalCall(const core::string& script)
{
    DebugStringToFileFormat("Runtime/Export/Application/Application.bindings", 53, kLog, 0, "External Call: %s", script.c_str());
}
const char* GetQueltVersion() { return kEngineVersion; }
int32_t GetStackTraceLogType() { return ::GetStackTraceLogType(LogType_Log); }
void SetStackTraceLogType(int32_t kind) { ::SetStackTraceLogType(LogType_Log, kind); }
// The host decides every medium at once (refused), so a request is never
// pending: the answer is an operation that is already done.
ScriptingObjectPtr RequestUserAuthorization(int32_t mode)
{
    (void)CombinedCaptureStatus(mode);
    return WrapFinishedOperation(AsyncOperation::Create<CaptureAuthorizationDoneOperation>(kMemDefault));
}
bool HasUserAuthorization(int32_t mode) { return CombinedCaptureStatus(mode) == 1; }
void SetLogCallbackDefined(bool defined) { ::SetLogCallbackDefined(defined); }
} // namespace Application_Bindings

namespace ScriptBindings::QueltEngine
{
struct Application
{
    static bool get_isPlaying() { return IsWorldPlaying(); }
    static bool IsPlaying(ScriptingObjectPtr obj)
    {
        ScriptingObjectGetCachedPtrOrThrow(&obj);
        return IsWorldPlaying();
    }
    static int32_t get_platform() { return systeminfo::GetRuntimePlatform(); }
    static ScriptingArrayPtr GetBuildTags()
    {
        static const std::vector<core::string> kNone;
        BuildSettings* settings = GetBuildSettingsPtr();
        const std::vector<core::string>& tags = settings ? settings->GetBuildTags() : kNone;
        ScriptingClassPtr stringClass = GetCorlibScriptingClass("System", "String");
        ScriptingArrayPtr array = Scripting::NewArray(stringClass, sizeof(void*), tags.size());
        for (size_t i = 0; i < tags.size(); ++i)
            ScriptingArraySetObject(array, static_cast<int32_t>(i), NewCoreString(tags[i]));
        return array;
    }
    static void SetBuildTags(ScriptingArrayPtr buildTags)
    {
        BuildSettings* settings = GetBuildSettingsPtr();
        if (settings == nullptr)
            return;
        std::vector<core::string> tags;
        const uint32_t count = buildTags ? ScriptingArrayLengthU32(buildTags) : 0;
        for (uint32_t i = 0; i < count; ++i)
            tags.push_back(Scripting::StringToCore(static_cast<ScriptingStringPtr>(ScriptingArrayGetObject(buildTags, int32_t(i)))));
        settings->buildTags = std::move(tags);
    }
    static ScriptingStringPtr get_buildGUID()
    {
        const std::string text = Application_Bindings::GetBuildGUID();
        return Scripting::NewStringWithLength(text.data(), text.size());
    }
    static bool get_isBatchMode() { return IsBatchmode(); }
    static bool get_isTestRun() { return IsTestRun(); }
    static bool get_isHumanControllingUs() { return IsHumanControllingUs(); }
    static bool HasARGV(ScriptingStringPtr name) { return HasArgument(Scripting::StringToCore(name).c_str()); }
    static ScriptingStringPtr GetValueForARGV(ScriptingStringPtr name)
    {
        return NewCoreString(GetFirstValueForARGV(Scripting::StringToCore(name)));
    }
    static ScriptingStringPtr get_absoluteURL()
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        return NewCoreString(settings ? settings->GetAbsoluteURL() : core::string());
    }
    static void Internal_ExternalCall(ScriptingStringPtr script) { Application_Bindings::ExternalCall(Scripting::StringToCore(script)); }
    static ScriptingStringPtr get_queltVersion() { return Scripting::NewStringUTF8(Application_Bindings::GetQueltVersion()); }
    static ScriptingStringPtr get_productName()
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        return NewCoreString(settings ? settings->GetProductName() : core::string());
    }
    static ScriptingStringPtr get_companyName()
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        return NewCoreString(settings ? settings->GetCompanyName() : core::string());
    }
    static ScriptingStringPtr get_cloudProjectId()
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        return NewCoreString(settings ? settings->GetCloudProjectId() : core::string());
    }
    static bool get_submitAnalytics()
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        return settings != nullptr && settings->GetSubmitAnalytics();
    }
    static void OpenURL(ScriptingStringPtr url)
    {
        const core::string text = Scripting::StringToCore(url);
        const std::string target(text.c_str(), text.size());
        if (!IsOpenURLAllowed(target))
        {
            WarningStringMsg("OpenURL refused a URL whose scheme is not allowed: %s", target.c_str());
            return;
        }
        if (platform::UIApplication::sharedApplication().openURL(target) && g_LaunchSystemOpener)
            LaunchWithSystemOpener(target);
    }
    static bool RequestAdvertisingIdentifierAsync(ScriptingObjectPtr delegateMethod)
    {
        return GetAdsIdHandler().RequestAdsIdAsync(delegateMethod);
    }
    static void SetLogCallbackDefined(bool defined) { Application_Bindings::SetLogCallbackDefined(defined); }
    static int32_t get_stackTraceLogType() { return Application_Bindings::GetStackTraceLogType(); }
    static void set_stackTraceLogType(int32_t kind) { Application_Bindings::SetStackTraceLogType(kind); }
    static int32_t GetStackTraceLogType(int32_t logType) { return ::GetStackTraceLogType(logType); }
    static void SetStackTraceLogType(int32_t logType, int32_t kind) { ::SetStackTraceLogType(logType, kind); }
    static ScriptingStringPtr get_consoleLogPath() { return Scripting::NewStringUTF8(GetConsoleLogPath()); }
    static int32_t get_internetReachability() { return GetInternetReachability(); }
    static ScriptingObjectPtr RequestUserAuthorization(int32_t mode) { return Application_Bindings::RequestUserAuthorization(mode); }
    static bool HasUserAuthorization(int32_t mode) { return Application_Bindings::HasUserAuthorization(mode); }
    // Licence, genuineness and sandbox queries: fixed neutral answers.
    static bool HasProLicense() { return false; }
    static bool get_genuine() { return true; }
    static bool get_genuineCheckAvailable() { return false; }
    static int32_t get_sandboxType() { return 0; }
};
} // namespace ScriptBindings::QueltEngine

namespace App = ScriptBindings::QueltEngine;
QUELT_INTERNAL_CALL("QueltEngine.Application::get_isPlaying", &App::Application::get_isPlaying);
QUELT_INTERNAL_CALL("QueltEngine.Application::IsPlaying", &App::Application::IsPlaying);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_platform", &App::Application::get_platform);
QUELT_INTERNAL_CALL("QueltEngine.Application::GetBuildTags", &App::Application::GetBuildTags);
QUELT_INTERNAL_CALL("QueltEngine.Application::SetBuildTags", &App::Application::SetBuildTags);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_buildGUID", &App::Application::get_buildGUID);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_isBatchMode", &App::Application::get_isBatchMode);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_isTestRun", &App::Application::get_isTestRun);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_isHumanControllingUs", &App::Application::get_isHumanControllingUs);
QUELT_INTERNAL_CALL("QueltEngine.Application::HasARGV", &App::Application::HasARGV);
QUELT_INTERNAL_CALL("QueltEngine.Application::GetValueForARGV", &App::Application::GetValueForARGV);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_absoluteURL", &App::Application::get_absoluteURL);
QUELT_INTERNAL_CALL("QueltEngine.Application::Internal_ExternalCall", &App::Application::Internal_ExternalCall);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_queltVersion", &App::Application::get_queltVersion);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_productName", &App::Application::get_productName);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_companyName", &App::Application::get_companyName);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_cloudProjectId", &App::Application::get_cloudProjectId);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_submitAnalytics", &App::Application::get_submitAnalytics);
QUELT_INTERNAL_CALL("QueltEngine.Application::OpenURL", &App::Application::OpenURL);
QUELT_INTERNAL_CALL("QueltEngine.Application::SetLogCallbackDefined", &App::Application::SetLogCallbackDefined);
QUELT_INTERNAL_CALL("QueltEngine.Application::RequestAdvertisingIdentifierAsync", &App::Application::RequestAdvertisingIdentifierAsync);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_stackTraceLogType", &App::Application::get_stackTraceLogType);
QUELT_INTERNAL_CALL("QueltEngine.Application::set_stackTraceLogType", &App::Application::set_stackTraceLogType);
QUELT_INTERNAL_CALL("QueltEngine.Application::GetStackTraceLogType", &App::Application::GetStackTraceLogType);
QUELT_INTERNAL_CALL("QueltEngine.Application::SetStackTraceLogType", &App::Application::SetStackTraceLogType);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_consoleLogPath", &App::Application::get_consoleLogPath);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_internetReachability", &App::Application::get_internetReachability);
QUELT_INTERNAL_CALL("QueltEngine.Application::RequestUserAuthorization", &App::Application::RequestUserAuthorization);
QUELT_INTERNAL_CALL("QueltEngine.Application::HasUserAuthorization", &App::Application::HasUserAuthorization);
QUELT_INTERNAL_CALL("QueltEngine.Application::HasProLicense", &App::Application::HasProLicense);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_genuine", &App::Application::get_genuine);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_genuineCheckAvailable", &App::Application::get_genuineCheckAvailable);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_sandboxType", &App::Application::get_sandboxType);
