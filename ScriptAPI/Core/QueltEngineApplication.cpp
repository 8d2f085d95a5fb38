#include "ScriptAPI/Core/QueltEngineApplication.h"

#include "ScriptAPI/Core/ScriptText.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace sr = scriptruntime;
using sr::DelegateObject;

namespace QueltEngine {

namespace {

struct ScriptScene {
    int32_t m_Handle;
};
struct LoadSceneParameters {
    int32_t loadSceneMode;
    int32_t localPhysicsMode;
};

sr::Class* ClassOfDelegate(const char* name)
{
    if (std::strcmp(name, "LowMemoryHandler") == 0)
        return sr::ClassOf<Application::LowMemoryHandler>::Get();
    if (std::strcmp(name, "LogMessageHandler") == 0)
        return sr::ClassOf<Application::LogMessageHandler>::Get();
    if (std::strcmp(name, "Action`1") == 0)
        return sr::ClassOf<System::Action1>::Get();
    if (std::strcmp(name, "Func`1") == 0)
        return sr::ClassOf<System::Func1>::Get();
    return sr::ClassOf<System::Action>::Get();
}

void SetLogCallbackDefined(bool defined)
{
    QUELT_SCRIPT_ICALL(void (*)(bool), "QueltEngine.Application::SetLogCallbackDefined")(defined);
}

void PlainAdd(DelegateObject** field, sr::Object* handler, sr::Class* klass)
{
    sr::WriteBarrier(field, sr::DelegateCombine(*field, sr::DelegateCastTo(handler, klass)));
}

void PlainRemove(DelegateObject** field, sr::Object* handler, sr::Class* klass)
{
    sr::WriteBarrier(field, sr::DelegateRemove(*field, sr::DelegateCastTo(handler, klass)));
}

ScriptScene ActiveScene()
{
    ScriptScene scene{0};
    QUELT_SCRIPT_ICALL(void (*)(ScriptScene*), "QueltEngine.SceneManagement.SceneManager::GetActiveScene_Injected")(&scene);
    return scene;
}

AsyncOperation* LoadScene(String* name, int32_t index, int32_t mode, bool mustCompleteNextFrame)
{
    LoadSceneParameters parameters{mode, 0};
    return static_cast<AsyncOperation*>(QUELT_SCRIPT_ICALL(sr::Object* (*)(String*, int32_t, LoadSceneParameters*, bool),
                                                           "QueltEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected")(
        name, index, &parameters, mustCompleteNextFrame));
}

bool UnloadScene(String* name, int32_t index)
{
    bool success = false;
    QUELT_SCRIPT_ICALL(sr::Object* (*)(String*, int32_t, bool, int32_t, bool*), "QueltEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal")(
        name, index, true, 0, &success);
    return success;
}

// Script-language text of one external-call argument.
std::string ExternalArgument(sr::Object* value)
{
    if (value == nullptr)
        return "null";
    sr::Class* k = value->klass;
    if (k == sr::FindClassAnywhere("System", "String")) {
        const std::string text = sr::StringToUtf8(static_cast<String*>(value));
        std::string out = "\"";
        for (char c : text) {
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\'': out += "\\'"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\0': out += ""; break;
            case '\f': out += "\\f"; break;
            default: out += c;
            }
        }
        return out + "\"";
    }
    if (k == sr::PrimitiveClass(sr::ElementType::Char)) {
        const char16_t unit = *static_cast<char16_t*>(sr::Unbox(value));
        return unit == u'"' ? "\"\\\"\"" : "\"" + ScriptText::ObjectToText(value) + "\"";
    }
    if (k == sr::PrimitiveClass(sr::ElementType::Boolean))
        return *static_cast<bool*>(sr::Unbox(value)) ? "true" : "false";
    if (k->valueType)
        return ScriptText::ObjectToText(value);
    if (k->rank == 1 && !k->elementClass->valueType) {
        auto* a = static_cast<sr::Array*>(value);
        std::string out = "[";
        for (uintptr_t i = 0; i < a->maxLength; ++i) {
            if (i)
                out += ",";
            out += ExternalArgument(static_cast<sr::Object**>(sr::ArrayElements(a))[i]);
        }
        return out + "]";
    }
    return ExternalArgument(ScriptText::NewString(ScriptText::ObjectToText(value)));
}

} // namespace

DelegateObject* Application::lowMemory = nullptr;
DelegateObject* Application::s_LogCallbackHandler = nullptr;
DelegateObject* Application::s_LogCallbackHandlerThreaded = nullptr;
DelegateObject* Application::s_AdvertisingIdentifierCallback = nullptr;
DelegateObject* Application::focusChanged = nullptr;
DelegateObject* Application::deepLinkActivated = nullptr;
DelegateObject* Application::wantsToQuit = nullptr;
DelegateObject* Application::quitting = nullptr;
DelegateObject* Application::s_RegisterLogCallbackDeprecated = nullptr;

#define APP_ICALL(Type, Name) QUELT_SCRIPT_ICALL(Type, "QueltEngine.Application::" Name)

void Application::QuitWithExitCode(int32_t exitCode) { APP_ICALL(void (*)(int32_t), "Quit")(exitCode); }
void Application::Quit() { QuitWithExitCode(0); }
void Application::CancelQuit() { APP_ICALL(void (*)(), "CancelQuit")(); }
void Application::Unload() { APP_ICALL(void (*)(), "Unload")(); }
bool Application::get_isLoadingLevel() { return APP_ICALL(bool (*)(), "get_isLoadingLevel")(); }
bool Application::CanStreamedLevelBeLoadedByName(String* levelName) { return APP_ICALL(bool (*)(String*), "CanStreamedLevelBeLoaded")(levelName); }
bool Application::CanStreamedLevelBeLoaded(int32_t levelIndex) { return levelIndex >= 0 && levelIndex < get_buildSceneCount(); }
bool Application::get_isPlaying() { return APP_ICALL(bool (*)(), "get_isPlaying")(); }
bool Application::IsPlaying(QueltEngine::Object* obj) { return APP_ICALL(bool (*)(QueltEngine::Object*), "IsPlaying")(obj); }
bool Application::get_isFocused() { return APP_ICALL(bool (*)(), "get_isFocused")(); }
int32_t Application::get_platform() { return APP_ICALL(int32_t (*)(), "get_platform")(); }
sr::Array* Application::get_buildTags() { return APP_ICALL(sr::Array* (*)(), "GetBuildTags")(); }
void Application::set_buildTags(sr::Array* tags) { APP_ICALL(void (*)(sr::Array*), "SetBuildTags")(tags); }
String* Application::get_buildGUID() { return APP_ICALL(String* (*)(), "get_buildGUID")(); }
bool Application::get_runInBackground() { return APP_ICALL(bool (*)(), "get_runInBackground")(); }
void Application::set_runInBackground(bool value) { APP_ICALL(void (*)(bool), "set_runInBackground")(value); }
bool Application::get_isBatchMode() { return APP_ICALL(bool (*)(), "get_isBatchMode")(); }
bool Application::get_isTestRun() { return APP_ICALL(bool (*)(), "get_isTestRun")(); }
bool Application::get_isHumanControllingUs() { return APP_ICALL(bool (*)(), "get_isHumanControllingUs")(); }
bool Application::HasARGV(String* name) { return APP_ICALL(bool (*)(String*), "HasARGV")(name); }
String* Application::GetValueForARGV(String* name) { return APP_ICALL(String* (*)(String*), "GetValueForARGV")(name); }
String* Application::get_dataPath() { return APP_ICALL(String* (*)(), "get_dataPath")(); }
String* Application::get_streamingAssetsPath() { return APP_ICALL(String* (*)(), "get_streamingAssetsPath")(); }
String* Application::get_persistentDataPath() { return APP_ICALL(String* (*)(), "get_persistentDataPath")(); }
String* Application::get_temporaryCachePath() { return APP_ICALL(String* (*)(), "get_temporaryCachePath")(); }
String* Application::get_absoluteURL() { return APP_ICALL(String* (*)(), "get_absoluteURL")(); }
String* Application::get_queltVersion() { return APP_ICALL(String* (*)(), "get_queltVersion")(); }
String* Application::get_version() { return APP_ICALL(String* (*)(), "get_version")(); }
String* Application::get_installerName() { return APP_ICALL(String* (*)(), "get_installerName")(); }
String* Application::get_identifier() { return APP_ICALL(String* (*)(), "get_identifier")(); }
int32_t Application::get_installMode() { return APP_ICALL(int32_t (*)(), "get_installMode")(); }
String* Application::get_productName() { return APP_ICALL(String* (*)(), "get_productName")(); }
String* Application::get_companyName() { return APP_ICALL(String* (*)(), "get_companyName")(); }
String* Application::get_cloudProjectId() { return APP_ICALL(String* (*)(), "get_cloudProjectId")(); }
bool Application::RequestAdvertisingIdentifierAsync(sr::Object* callback)
{
    return APP_ICALL(bool (*)(sr::Object*), "RequestAdvertisingIdentifierAsync")(callback);
}
void Application::OpenURL(String* url) { APP_ICALL(void (*)(String*), "OpenURL")(url); }
int32_t Application::get_targetFrameRate() { return APP_ICALL(int32_t (*)(), "get_targetFrameRate")(); }
void Application::set_targetFrameRate(int32_t value) { APP_ICALL(void (*)(int32_t), "set_targetFrameRate")(value); }
int32_t Application::get_systemLanguage() { return APP_ICALL(int32_t (*)(), "get_systemLanguage")(); }
int32_t Application::get_stackTraceLogType() { return APP_ICALL(int32_t (*)(), "get_stackTraceLogType")(); }
void Application::set_stackTraceLogType(int32_t value) { APP_ICALL(void (*)(int32_t), "set_stackTraceLogType")(value); }
int32_t Application::GetStackTraceLogType(LogType logType) { return APP_ICALL(int32_t (*)(LogType), "GetStackTraceLogType")(logType); }
void Application::SetStackTraceLogType(LogType logType, int32_t stackTraceType)
{
    APP_ICALL(void (*)(LogType, int32_t), "SetStackTraceLogType")(logType, stackTraceType);
}
String* Application::get_consoleLogPath() { return APP_ICALL(String* (*)(), "get_consoleLogPath")(); }
ThreadPriority Application::get_backgroundLoadingPriority() { return APP_ICALL(ThreadPriority (*)(), "get_backgroundLoadingPriority")(); }
void Application::set_backgroundLoadingPriority(ThreadPriority value) { APP_ICALL(void (*)(ThreadPriority), "set_backgroundLoadingPriority")(value); }
int32_t Application::get_internetReachability() { return APP_ICALL(int32_t (*)(), "get_internetReachability")(); }
AsyncOperation* Application::RequestUserAuthorization(UserAuthorization mode)
{
    return static_cast<AsyncOperation*>(APP_ICALL(sr::Object* (*)(UserAuthorization), "RequestUserAuthorization")(mode));
}
bool Application::HasUserAuthorization(UserAuthorization mode) { return APP_ICALL(bool (*)(UserAuthorization), "HasUserAuthorization")(mode); }
bool Application::get_submitAnalytics() { return APP_ICALL(bool (*)(), "get_submitAnalytics")(); }

float Application::GetLevelStreamProgress(int32_t levelIndex)
{
    return levelIndex >= 0 && levelIndex < get_buildSceneCount() ? 1.0f : 0.0f;
}
float Application::GetLevelStreamProgressByName(String*) { return 1.0f; }

bool Application::get_isHandheldPlatform()
{
    const int32_t platform = get_platform();
    if (platform == 8 || platform == 11)
        return true;
    if (platform == 18 || platform == 19 || platform == 20)
        return QUELT_SCRIPT_ICALL(int32_t (*)(), "QueltEngine.SystemInfo::GetDeviceType")() == 1;
    return false;
}

bool Application::get_isGameConsolePlatform()
{
    const int32_t platform = get_platform();
    return platform == 25 || platform == 27;
}

bool Application::get_isSplashScreenShowing()
{
    return !QUELT_SCRIPT_ICALL(bool (*)(), "QueltEngine.Rendering.SplashScreen::get_isFinished")();
}

void Application::ExternalEval(String* script)
{
    if (script == nullptr)
        sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    std::string text = sr::StringToUtf8(script);
    if (text.empty() || text.back() != ';')
        text += ';';
    APP_ICALL(void (*)(String*), "Internal_ExternalCall")(ScriptText::NewString(text));
}

String* Application::BuildExternalCallText(String* functionName, sr::Array* args)
{
    if (args == nullptr)
        sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    std::string text = sr::StringToUtf8(functionName) + "(";
    for (uintptr_t i = 0; i < args->maxLength; ++i) {
        if (i)
            text += ",";
        text += ExternalArgument(static_cast<sr::Object**>(sr::ArrayElements(args))[i]);
    }
    text += ");";
    return ScriptText::NewString(text);
}

void Application::ExternalCall(String* functionName, sr::Array* args)
{
    APP_ICALL(void (*)(String*), "Internal_ExternalCall")(BuildExternalCallText(functionName, args));
}

void Application::DontDestroyOnLoad(QueltEngine::Object* target)
{
    if (!QueltEngine::Object::IsNull(target))
        QUELT_SCRIPT_ICALL(bool (*)(QueltEngine::Object*), "QueltEngine.Object::DontDestroyOnLoad")(target);
}

void Application::CaptureScreenshot(String*)
{
    sr::Throw("System", "NotSupportedException", "Application.CaptureScreenshot is not supported; use ScreenCapture.CaptureScreenshot.");
}
void Application::CaptureScreenshotWithScale(String* filename, int32_t) { CaptureScreenshot(filename); }

int32_t Application::get_buildSceneCount()
{
    return QUELT_SCRIPT_ICALL(int32_t (*)(), "QueltEngine.SceneManagement.SceneManager::get_sceneCountInBuildSettings")();
}

int32_t Application::get_activeSceneBuildIndex()
{
    return QUELT_SCRIPT_ICALL(int32_t (*)(int32_t), "QueltEngine.SceneManagement.Scene::GetBuildIndexInternal")(ActiveScene().m_Handle);
}

String* Application::get_activeSceneName()
{
    return QUELT_SCRIPT_ICALL(String* (*)(int32_t), "QueltEngine.SceneManagement.Scene::GetNameInternal")(ActiveScene().m_Handle);
}

void Application::LoadSceneLegacy(int32_t index) { LoadScene(nullptr, index, 0, true); }
void Application::LoadSceneLegacyByName(String* name) { LoadScene(name, -1, 0, true); }
void Application::LoadSceneAdditiveLegacy(int32_t index) { LoadScene(nullptr, index, 1, true); }
void Application::LoadSceneAdditiveLegacyByName(String* name) { LoadScene(name, -1, 1, true); }
AsyncOperation* Application::LoadLevelAsync(int32_t index) { return LoadScene(nullptr, index, 0, false); }
AsyncOperation* Application::LoadLevelAsyncByName(String* name) { return LoadScene(name, -1, 0, false); }
AsyncOperation* Application::LoadSceneAdditiveAsyncLegacy(int32_t index) { return LoadScene(nullptr, index, 1, false); }
AsyncOperation* Application::LoadSceneAdditiveAsyncLegacyByName(String* name) { return LoadScene(name, -1, 1, false); }
bool Application::UnloadSceneLegacy(int32_t index) { return UnloadScene(nullptr, index); }
bool Application::UnloadSceneLegacyByName(String* name) { return UnloadScene(name, -1); }
void Application::ForceCrash(int32_t mode) { Diagnostics::Utils::ForceCrash(mode); }

void Application::RaiseAdvertisingIdentifierCallback(String* advertisingId, bool trackingEnabled)
{
    if (DelegateObject* callback = s_AdvertisingIdentifierCallback) {
        void* args[] = {advertisingId, &trackingEnabled, ScriptText::NewString("")};
        sr::DelegateInvoke(callback, args);
    }
}

// ---------------------------------------------------------------------------
// Events.

void Application::add_LowMemoryWarning(sr::Object* h) { sr::DelegateAtomicAdd(&lowMemory, h, ClassOfDelegate("LowMemoryHandler")); }
void Application::remove_LowMemoryWarning(sr::Object* h) { sr::DelegateAtomicRemove(&lowMemory, h, ClassOfDelegate("LowMemoryHandler")); }
void Application::add_logMessageReceived(sr::Object* h)
{
    PlainAdd(&s_LogCallbackHandler, h, ClassOfDelegate("LogMessageHandler"));
    SetLogCallbackDefined(true);
}
void Application::remove_logMessageReceived(sr::Object* h) { PlainRemove(&s_LogCallbackHandler, h, ClassOfDelegate("LogMessageHandler")); }
void Application::add_logMessageReceivedThreaded(sr::Object* h)
{
    PlainAdd(&s_LogCallbackHandlerThreaded, h, ClassOfDelegate("LogMessageHandler"));
    SetLogCallbackDefined(true);
}
void Application::remove_logMessageReceivedThreaded(sr::Object* h)
{
    PlainRemove(&s_LogCallbackHandlerThreaded, h, ClassOfDelegate("LogMessageHandler"));
}
void Application::add_FocusChangeEvent(sr::Object* h) { sr::DelegateAtomicAdd(&focusChanged, h, ClassOfDelegate("Action`1")); }
void Application::remove_FocusChangeEvent(sr::Object* h) { sr::DelegateAtomicRemove(&focusChanged, h, ClassOfDelegate("Action`1")); }
void Application::add_DeepLinkOpened(sr::Object* h) { sr::DelegateAtomicAdd(&deepLinkActivated, h, ClassOfDelegate("Action`1")); }
void Application::remove_DeepLinkOpened(sr::Object* h) { sr::DelegateAtomicRemove(&deepLinkActivated, h, ClassOfDelegate("Action`1")); }
void Application::add_wantsToQuit(sr::Object* h) { sr::DelegateAtomicAdd(&wantsToQuit, h, ClassOfDelegate("Func`1")); }
void Application::remove_wantsToQuit(sr::Object* h) { sr::DelegateAtomicRemove(&wantsToQuit, h, ClassOfDelegate("Func`1")); }
void Application::add_QuitStarting(sr::Object* h) { sr::DelegateAtomicAdd(&quitting, h, ClassOfDelegate("Action")); }
void Application::remove_QuitStarting(sr::Object* h) { sr::DelegateAtomicRemove(&quitting, h, ClassOfDelegate("Action")); }
void Application::add_PreRender(sr::Object* h) { PreRenderCallbackRegistry::Register(h); }
void Application::remove_PreRender(sr::Object* h) { PreRenderCallbackRegistry::Unregister(h); }

namespace {
void RegisterLogCallbackImpl(sr::Object* handler, bool threaded)
{
    if (DelegateObject* previous = Application::s_RegisterLogCallbackDeprecated) {
        Application::remove_logMessageReceived(previous);
        Application::remove_logMessageReceivedThreaded(previous);
    }
    sr::WriteBarrier(&Application::s_RegisterLogCallbackDeprecated, sr::DelegateCastTo(handler, ClassOfDelegate("LogMessageHandler")));
    if (handler == nullptr)
        return;
    if (threaded)
        Application::add_logMessageReceivedThreaded(handler);
    else
        Application::add_logMessageReceived(handler);
}
} // namespace

void Application::RegisterLogCallback(sr::Object* handler) { RegisterLogCallbackImpl(handler, false); }
void Application::RegisterLogCallbackThreaded(sr::Object* handler) { RegisterLogCallbackImpl(handler, true); }

// ---------------------------------------------------------------------------
// Called by the engine.

void Application::CallLowMemory()
{
    if (DelegateObject* handler = lowMemory)
        sr::DelegateInvoke(handler, nullptr);
}

void Application::CallLogCallback(String* logString, String* stackTrace, LogType type, bool invokedOnMainThread)
{
    int32_t typeValue = static_cast<int32_t>(type);
    void* args[] = {logString, stackTrace, &typeValue};
    if (invokedOnMainThread)
        if (DelegateObject* handler = s_LogCallbackHandler)
            sr::DelegateInvoke(handler, args);
    if (DelegateObject* handler = s_LogCallbackHandlerThreaded)
        sr::DelegateInvoke(handler, args);
}

bool Application::Internal_ApplicationWantsToQuit()
{
    DelegateObject* handler = wantsToQuit;
    if (handler == nullptr)
        return true;
    for (DelegateObject* vote : sr::DelegateInvocationList(handler)) {
        try {
            sr::Object* result = sr::DelegateInvoke(vote, nullptr);
            if (result != nullptr && !*static_cast<bool*>(sr::Unbox(result)))
                return false;
        } catch (const sr::ManagedException& e) {
            // A failing handler is reported and counts as a vote to quit.
            Debug::LogException(e.Get());
        }
    }
    return true;
}

void Application::Internal_ApplicationQuit()
{
    if (DelegateObject* handler = quitting)
        sr::DelegateInvoke(handler, nullptr);
}

void Application::InvokeOnBeforeRender() { PreRenderCallbackRegistry::Invoke(); }

void Application::InvokeFocusChanged(bool focus)
{
    if (DelegateObject* handler = focusChanged) {
        void* args[] = {&focus};
        sr::DelegateInvoke(handler, args);
    }
}

void Application::InvokeDeepLinkActivated(String* url)
{
    if (DelegateObject* handler = deepLinkActivated) {
        void* args[] = {url};
        sr::DelegateInvoke(handler, args);
    }
}

void Application::ResetForTesting()
{
    for (DelegateObject** field : {&lowMemory, &s_LogCallbackHandler, &s_LogCallbackHandlerThreaded, &s_AdvertisingIdentifierCallback,
                                   &focusChanged, &deepLinkActivated, &wantsToQuit, &quitting, &s_RegisterLogCallbackDeprecated})
        *field = nullptr;
    PreRenderCallbackRegistry::Clear();
}

// ---------------------------------------------------------------------------
// Before-render callbacks.

namespace {
struct OrderBlock {
    int32_t order;
    uint32_t handle; // strong handle on the block's (combined) callback
};

std::recursive_mutex& RegistryLock()
{
    static std::recursive_mutex* m = new std::recursive_mutex();
    return *m;
}

std::vector<OrderBlock>& Blocks()
{
    static std::vector<OrderBlock>* blocks = new std::vector<OrderBlock>();
    return *blocks;
}

DelegateObject* BlockCallback(const OrderBlock& block)
{
    return static_cast<DelegateObject*>(sr::GCHandleGetTarget(block.handle));
}

void SetBlockCallback(OrderBlock& block, DelegateObject* callback)
{
    const uint32_t previous = block.handle;
    block.handle = callback ? sr::GCHandleNew(callback, false) : 0;
    if (previous)
        sr::GCHandleFree(previous);
}
} // namespace

int32_t PreRenderCallbackRegistry::GetOrder(sr::Object* callback)
{
    if (callback == nullptr)
        sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    auto* d = static_cast<DelegateObject*>(callback);
    const std::vector<sr::Object*> attributes =
        sr::MethodGetCustomAttributes(d->method_ptr, sr::ClassOf<PreRenderOrderAttribute>::Get(), true);
    if (!attributes.empty() && attributes[0]->klass == sr::ClassOf<PreRenderOrderAttribute>::Get())
        return static_cast<PreRenderOrderAttribute*>(attributes[0])->m_Order;
    return 0;
}

void PreRenderCallbackRegistry::Register(sr::Object* callback)
{
    const int32_t order = GetOrder(callback);
    auto* d = static_cast<DelegateObject*>(callback);
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    std::vector<OrderBlock>& blocks = Blocks();
    size_t at = 0;
    for (; at < blocks.size() && blocks[at].order <= order; ++at) {
        if (blocks[at].order == order) {
            SetBlockCallback(blocks[at], sr::DelegateCombine(BlockCallback(blocks[at]), d));
            return;
        }
    }
    OrderBlock block{order, 0};
    SetBlockCallback(block, d);
    blocks.insert(blocks.begin() + static_cast<ptrdiff_t>(at), block);
}

void PreRenderCallbackRegistry::Unregister(sr::Object* callback)
{
    const int32_t order = GetOrder(callback);
    auto* d = static_cast<DelegateObject*>(callback);
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    std::vector<OrderBlock>& blocks = Blocks();
    for (size_t i = 0; i < blocks.size() && blocks[i].order <= order; ++i) {
        if (blocks[i].order != order)
            continue;
        DelegateObject* remaining = sr::DelegateRemove(BlockCallback(blocks[i]), d);
        if (remaining == nullptr) {
            SetBlockCallback(blocks[i], nullptr);
            blocks.erase(blocks.begin() + static_cast<ptrdiff_t>(i));
        } else {
            SetBlockCallback(blocks[i], remaining);
        }
        return;
    }
}

void PreRenderCallbackRegistry::Invoke()
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    // A callback may change the list; the change shows in later passes, so
    // this pass walks what the list held when it began.
    std::vector<DelegateObject*> callbacks;
    std::vector<uint32_t> keep;
    for (const OrderBlock& block : Blocks())
        if (DelegateObject* callback = BlockCallback(block)) {
            callbacks.push_back(callback);
            keep.push_back(sr::GCHandleNew(callback, false));
        }
    struct Release {
        std::vector<uint32_t>& handles;
        ~Release()
        {
            for (uint32_t h : handles)
                sr::GCHandleFree(h);
        }
    } release{keep};
    for (DelegateObject* callback : callbacks)
        sr::DelegateInvoke(callback, nullptr);
}

size_t PreRenderCallbackRegistry::BlockCount()
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    return Blocks().size();
}

void PreRenderCallbackRegistry::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    for (OrderBlock& block : Blocks())
        if (block.handle)
            sr::GCHandleFree(block.handle);
    Blocks().clear();
}

} // namespace QueltEngine

using scriptruntime::TypeRef;
namespace {
constexpr const char* kCore = "QueltEngine.CoreModule.dll";
constexpr uint16_t kDelegateInvoke = scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrVirtual;
TypeRef Prim(scriptruntime::ElementType kind) { return TypeRef::Primitive(kind); }
} // namespace

QUELT_SCRIPT_CLASS(System::Action, "mscorlib.dll", "System", "Action")
{
    decl.Parent<System::MulticastDelegate>().Sealed().RawMethod("Invoke", {}, Prim(scriptruntime::ElementType::Void), nullptr, kDelegateInvoke);
}
QUELT_SCRIPT_CLASS(System::Action1, "mscorlib.dll", "System", "Action`1")
{
    decl.Parent<System::MulticastDelegate>().Sealed().RawMethod("Invoke", {Prim(scriptruntime::ElementType::Object)},
                                                                  Prim(scriptruntime::ElementType::Void), nullptr, kDelegateInvoke);
}
QUELT_SCRIPT_CLASS(System::Func1, "mscorlib.dll", "System", "Func`1")
{
    decl.Parent<System::MulticastDelegate>().Sealed().RawMethod("Invoke", {}, Prim(scriptruntime::ElementType::Object), nullptr, kDelegateInvoke);
}
QUELT_SCRIPT_CLASS(QueltEngine::Events::QueltAction, kCore, "QueltEngine.Events", "QueltAction")
{
    decl.Parent<System::MulticastDelegate>().Sealed().RawMethod("Invoke", {}, Prim(scriptruntime::ElementType::Void), nullptr, kDelegateInvoke);
}
QUELT_SCRIPT_CLASS(QueltEngine::UserAuthorization, kCore, "QueltEngine", "UserAuthorization") {}
QUELT_SCRIPT_CLASS(QueltEngine::ThreadPriority, kCore, "QueltEngine", "ThreadPriority") {}
QUELT_SCRIPT_CLASS(QueltEngine::Application, kCore, "QueltEngine", "Application")
{
    using A = QueltEngine::Application;
    decl.Sealed()
        .StaticField("lowMemory", &A::lowMemory, scriptruntime::kFieldAttrPrivate)
        .StaticField("s_LogCallbackHandler", &A::s_LogCallbackHandler, scriptruntime::kFieldAttrPrivate)
        .StaticField("s_LogCallbackHandlerThreaded", &A::s_LogCallbackHandlerThreaded, scriptruntime::kFieldAttrPrivate)
        .StaticField("s_AdvertisingIdentifierCallback", &A::s_AdvertisingIdentifierCallback, scriptruntime::kFieldAttrPrivate)
        .StaticField("focusChanged", &A::focusChanged, scriptruntime::kFieldAttrPrivate)
        .StaticField("deepLinkActivated", &A::deepLinkActivated, scriptruntime::kFieldAttrPrivate)
        .StaticField("wantsToQuit", &A::wantsToQuit, scriptruntime::kFieldAttrPrivate)
        .StaticField("quitting", &A::quitting, scriptruntime::kFieldAttrPrivate)
        .StaticField("s_RegisterLogCallbackDeprecated", &A::s_RegisterLogCallbackDeprecated, scriptruntime::kFieldAttrPrivate)
        .Method<&A::QuitWithExitCode>("Quit", {"exitCode"})
        .Method<&A::Quit>("Quit")
        .Method<&A::CancelQuit>("CancelQuit")
        .Method<&A::Unload>("Unload")
        .ReadOnlyProperty<&A::get_isLoadingLevel>("isLoadingLevel")
        .Method<&A::CanStreamedLevelBeLoadedByName>("CanStreamedLevelBeLoaded", {"levelName"})
        .Method<&A::CanStreamedLevelBeLoaded>("CanStreamedLevelBeLoaded", {"levelIndex"})
        .ReadOnlyProperty<&A::get_isPlaying>("isPlaying")
        .Method<&A::IsPlaying>("IsPlaying", {"obj"})
        .ReadOnlyProperty<&A::get_isFocused>("isFocused")
        .ReadOnlyProperty<&A::get_platform>("platform")
        .Property<&A::get_buildTags, &A::set_buildTags>("buildTags")
        .ReadOnlyProperty<&A::get_buildGUID>("buildGUID")
        .Property<&A::get_runInBackground, &A::set_runInBackground>("runInBackground")
        .ReadOnlyProperty<&A::get_isBatchMode>("isBatchMode")
        .ReadOnlyProperty<&A::get_isTestRun>("isTestRun")
        .ReadOnlyProperty<&A::get_isHumanControllingUs>("isHumanControllingUs")
        .Method<&A::HasARGV>("HasARGV", {"name"})
        .Method<&A::GetValueForARGV>("GetValueForARGV", {"name"})
        .ReadOnlyProperty<&A::get_dataPath>("dataPath")
        .ReadOnlyProperty<&A::get_streamingAssetsPath>("streamingAssetsPath")
        .ReadOnlyProperty<&A::get_persistentDataPath>("persistentDataPath")
        .ReadOnlyProperty<&A::get_temporaryCachePath>("temporaryCachePath")
        .ReadOnlyProperty<&A::get_absoluteURL>("absoluteURL")
        .ReadOnlyProperty<&A::get_queltVersion>("queltVersion")
        .ReadOnlyProperty<&A::get_version>("version")
        .ReadOnlyProperty<&A::get_installerName>("installerName")
        .ReadOnlyProperty<&A::get_identifier>("identifier")
        .ReadOnlyProperty<&A::get_installMode>("installMode")
        .ReadOnlyProperty<&A::get_productName>("productName")
        .ReadOnlyProperty<&A::get_companyName>("companyName")
        .ReadOnlyProperty<&A::get_cloudProjectId>("cloudProjectId")
        .Method<&A::RequestAdvertisingIdentifierAsync>("RequestAdvertisingIdentifierAsync", {"delegateMethod"})
        .Method<&A::OpenURL>("OpenURL", {"url"})
        .Property<&A::get_targetFrameRate, &A::set_targetFrameRate>("targetFrameRate")
        .ReadOnlyProperty<&A::get_systemLanguage>("systemLanguage")
        .Property<&A::get_stackTraceLogType, &A::set_stackTraceLogType>("stackTraceLogType")
        .Method<&A::GetStackTraceLogType>("GetStackTraceLogType", {"logType"})
        .Method<&A::SetStackTraceLogType>("SetStackTraceLogType", {"logType", "stackTraceType"})
        .ReadOnlyProperty<&A::get_consoleLogPath>("consoleLogPath")
        .Property<&A::get_backgroundLoadingPriority, &A::set_backgroundLoadingPriority>("backgroundLoadingPriority")
        .ReadOnlyProperty<&A::get_internetReachability>("internetReachability")
        .Method<&A::RequestUserAuthorization>("RequestUserAuthorization", {"mode"})
        .Method<&A::HasUserAuthorization>("HasUserAuthorization", {"mode"})
        .ReadOnlyProperty<&A::get_submitAnalytics>("submitAnalytics")
        .Method<&A::GetLevelStreamProgress>("GetLevelStreamProgress", {"levelIndex"})
        .Method<&A::GetLevelStreamProgressByName>("GetLevelStreamProgress", {"levelName"})
        .ReadOnlyProperty<&A::get_streamedByteCount>("streamedByteCount")
        .ReadOnlyProperty<&A::get_webSecurityEnabled>("webSecurityEnabled")
        .ReadOnlyProperty<&A::get_isHandheldPlatform>("isHandheldPlatform")
        .ReadOnlyProperty<&A::get_isGameConsolePlatform>("isGameConsolePlatform")
        .ReadOnlyProperty<&A::get_isEditor>("isEditor")
        .ReadOnlyProperty<&A::get_isRunningAsPlayer>("isRunningAsPlayer")
        .ReadOnlyProperty<&A::get_isSplashScreenShowing>("isSplashScreenShowing")
        .Method<&A::ExternalEval>("ExternalEval", {"script"})
        .Method<&A::ExternalCall>("ExternalCall", {"functionName", "args"})
        .Method<&A::DontDestroyOnLoad>("DontDestroyOnLoad", {"o"})
        .Method<&A::CaptureScreenshot>("CaptureScreenshot", {"filename"})
        .Method<&A::CaptureScreenshotWithScale>("CaptureScreenshot", {"filename", "superSize"})
        .ReadOnlyProperty<&A::get_buildSceneCount>("buildSceneCount")
        .ReadOnlyProperty<&A::get_activeSceneBuildIndex>("activeSceneBuildIndex")
        .ReadOnlyProperty<&A::get_activeSceneName>("activeSceneName")
        .Method<&A::LoadSceneLegacy>("LoadSceneLegacy", {"index"})
        .Method<&A::LoadSceneLegacyByName>("LoadSceneLegacy", {"name"})
        .Method<&A::LoadSceneAdditiveLegacy>("LoadSceneAdditiveLegacy", {"index"})
        .Method<&A::LoadSceneAdditiveLegacyByName>("LoadSceneAdditiveLegacy", {"name"})
        .Method<&A::LoadLevelAsync>("LoadLevelAsync", {"index"})
        .Method<&A::LoadLevelAsyncByName>("LoadLevelAsync", {"levelName"})
        .Method<&A::LoadSceneAdditiveAsyncLegacy>("LoadSceneAdditiveAsyncLegacy", {"index"})
        .Method<&A::LoadSceneAdditiveAsyncLegacyByName>("LoadSceneAdditiveAsyncLegacy", {"levelName"})
        .Method<&A::UnloadSceneLegacy>("UnloadSceneLegacy", {"index"})
        .Method<&A::UnloadSceneLegacyByName>("UnloadSceneLegacy", {"scenePath"})
        .Method<&A::ForceCrash>("ForceCrash", {"mode"})
        .Method<&A::RaiseAdvertisingIdentifierCallback>("RaiseAdvertisingIdentifierCallback", {"advertisingId", "trackingEnabled"})
        .Method<&A::add_LowMemoryWarning>("add_LowMemoryWarning", {"value"})
        .Method<&A::remove_LowMemoryWarning>("remove_LowMemoryWarning", {"value"})
        .Method<&A::add_logMessageReceived>("add_logMessageReceived", {"value"})
        .Method<&A::remove_logMessageReceived>("remove_logMessageReceived", {"value"})
        .Method<&A::add_logMessageReceivedThreaded>("add_logMessageReceivedThreaded", {"value"})
        .Method<&A::remove_logMessageReceivedThreaded>("remove_logMessageReceivedThreaded", {"value"})
        .Method<&A::add_FocusChangeEvent>("add_FocusChangeEvent", {"value"})
        .Method<&A::remove_FocusChangeEvent>("remove_FocusChangeEvent", {"value"})
        .Method<&A::add_DeepLinkOpened>("add_DeepLinkOpened", {"value"})
        .Method<&A::remove_DeepLinkOpened>("remove_DeepLinkOpened", {"value"})
        .Method<&A::add_wantsToQuit>("add_wantsToQuit", {"value"})
        .Method<&A::remove_wantsToQuit>("remove_wantsToQuit", {"value"})
        .Method<&A::add_QuitStarting>("add_QuitStarting", {"value"})
        .Method<&A::remove_QuitStarting>("remove_QuitStarting", {"value"})
        .Method<&A::add_PreRender>("add_PreRender", {"value"})
        .Method<&A::remove_PreRender>("remove_PreRender", {"value"})
        .Method<&A::RegisterLogCallback>("RegisterLogCallback", {"handler"})
        .Method<&A::RegisterLogCallbackThreaded>("RegisterLogCallbackThreaded", {"handler"})
        .Method<&A::CallLowMemory>("CallLowMemory")
        .Method<&A::CallLogCallback>("CallLogCallback", {"logString", "stackTrace", "type", "invokedOnMainThread"})
        .Method<&A::Internal_ApplicationWantsToQuit>("Internal_ApplicationWantsToQuit")
        .Method<&A::Internal_ApplicationQuit>("Internal_ApplicationQuit")
        .Method<&A::InvokeOnBeforeRender>("InvokeOnBeforeRender")
        .Method<&A::InvokeFocusChanged>("InvokeFocusChanged", {"focus"})
        .Method<&A::InvokeDeepLinkActivated>("InvokeDeepLinkActivated", {"url"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Application::LowMemoryHandler, kCore, "QueltEngine", "LowMemoryHandler")
{
    decl.NestedIn("Application").Parent<System::MulticastDelegate>().Sealed().RawMethod("Invoke", {}, Prim(scriptruntime::ElementType::Void),
                                                                                           nullptr, kDelegateInvoke);
}
QUELT_SCRIPT_CLASS(QueltEngine::Application::LogMessageHandler, kCore, "QueltEngine", "LogMessageHandler")
{
    decl.NestedIn("Application")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .RawMethod("Invoke", {Prim(scriptruntime::ElementType::String), Prim(scriptruntime::ElementType::String), scriptruntime::TypeOf<QueltEngine::LogType>()},
                   Prim(scriptruntime::ElementType::Void), nullptr, kDelegateInvoke);
}
QUELT_SCRIPT_CLASS(QueltEngine::Application::AdvertisingIdentifierCallback, kCore, "QueltEngine", "AdvertisingIdentifierCallback")
{
    decl.NestedIn("Application")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .RawMethod("Invoke", {Prim(scriptruntime::ElementType::String), Prim(scriptruntime::ElementType::Boolean), Prim(scriptruntime::ElementType::String)},
                   Prim(scriptruntime::ElementType::Void), nullptr, kDelegateInvoke);
}
QUELT_SCRIPT_CLASS(QueltEngine::PreRenderOrderAttribute, kCore, "QueltEngine", "PreRenderOrderAttribute")
{
    decl.Parent<System::Attribute>().Field<&QueltEngine::PreRenderOrderAttribute::m_Order>("order");
}
QUELT_SCRIPT_CLASS(QueltEngine::PreRenderCallbackRegistry, kCore, "QueltEngine", "PreRenderCallbackRegistry")
{
    using R = QueltEngine::PreRenderCallbackRegistry;
    decl.Method<&R::Register>("Register", {"callback"})
        .Method<&R::Unregister>("Unregister", {"callback"})
        .Method<&R::Invoke>("Invoke")
        .Method<&R::GetOrder>("GetOrder", {"callback"});
}
