#pragma once
// Script-side Application: wrappers of the application internal calls, the
// application events with their handler fields, the log-message dispatch the
// engine's log bridge calls, the quit vote, the ordered before-render
// callbacks, and the delegate classes these use. Also the script side of
// async operations (completion event) that the scene calls hand out.
#include "Platform/ScriptRuntime/Reflection.h"
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "ScriptAPI/Core/QueltEngineDebug.h"

namespace System {
// Delegate classes of the class library the engine's events use.
struct Action : MulticastDelegate {};      // ()
struct Action1 : MulticastDelegate {};     // (T): one argument of any reference or value type
struct Func1 : MulticastDelegate {};       // () -> T
} // namespace System

namespace QueltEngine {

namespace Events {
struct QueltAction : System::MulticastDelegate {};
} // namespace Events

enum class UserAuthorization : int32_t { WebCam = 1, Microphone = 2 };
enum class ThreadPriority : int32_t { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };

struct Application : scriptruntime::Object {
    struct LowMemoryHandler : System::MulticastDelegate {};
    struct LogMessageHandler : System::MulticastDelegate {};
    struct AdvertisingIdentifierCallback : System::MulticastDelegate {};

    // The handler fields, in their fixed order.
    static scriptruntime::DelegateObject* lowMemory;
    static scriptruntime::DelegateObject* s_LogCallbackHandler;
    static scriptruntime::DelegateObject* s_LogCallbackHandlerThreaded;
    static scriptruntime::DelegateObject* s_AdvertisingIdentifierCallback;
    static scriptruntime::DelegateObject* focusChanged;
    static scriptruntime::DelegateObject* deepLinkActivated;
    static scriptruntime::DelegateObject* wantsToQuit;
    static scriptruntime::DelegateObject* quitting;
    static scriptruntime::DelegateObject* s_RegisterLogCallbackDeprecated;

    // Wrappers.
    static void QuitWithExitCode(int32_t exitCode);
    static void Quit();
    static void CancelQuit();
    static void Unload();
    static bool get_isLoadingLevel();
    static bool CanStreamedLevelBeLoadedByName(String* levelName);
    static bool CanStreamedLevelBeLoaded(int32_t levelIndex);
    static bool get_isPlaying();
    static bool IsPlaying(QueltEngine::Object* obj);
    static bool get_isFocused();
    static int32_t get_platform();
    static scriptruntime::Array* get_buildTags();
    static void set_buildTags(scriptruntime::Array* tags);
    static String* get_buildGUID();
    static bool get_runInBackground();
    static void set_runInBackground(bool value);
    static bool get_isBatchMode();
    static bool get_isTestRun();
    static bool get_isHumanControllingUs();
    static bool HasARGV(String* name);
    static String* GetValueForARGV(String* name);
    static String* get_dataPath();
    static String* get_streamingAssetsPath();
    static String* get_persistentDataPath();
    static String* get_temporaryCachePath();
    static String* get_absoluteURL();
    static String* get_queltVersion();
    static String* get_version();
    static String* get_installerName();
    static String* get_identifier();
    static int32_t get_installMode();
    static String* get_productName();
    static String* get_companyName();
    static String* get_cloudProjectId();
    static bool RequestAdvertisingIdentifierAsync(scriptruntime::Object* callback);
    static void OpenURL(String* url);
    static int32_t get_targetFrameRate();
    static void set_targetFrameRate(int32_t value);
    static int32_t get_systemLanguage();
    static int32_t get_stackTraceLogType();
    static void set_stackTraceLogType(int32_t value);
    static int32_t GetStackTraceLogType(LogType logType);
    static void SetStackTraceLogType(LogType logType, int32_t stackTraceType);
    static String* get_consoleLogPath();
    static ThreadPriority get_backgroundLoadingPriority();
    static void set_backgroundLoadingPriority(ThreadPriority value);
    static int32_t get_internetReachability();
    static AsyncOperation* RequestUserAuthorization(UserAuthorization mode);
    static bool HasUserAuthorization(UserAuthorization mode);
    static bool get_submitAnalytics();

    // Members with logic of their own.
    static float GetLevelStreamProgress(int32_t levelIndex);
    static float GetLevelStreamProgressByName(String* levelName);
    static int32_t get_streamedByteCount() { return 0; }
    static bool get_webSecurityEnabled() { return false; }
    static bool get_isHandheldPlatform();
    static bool get_isGameConsolePlatform();
    static bool get_isEditor() { return false; }
    static bool get_isRunningAsPlayer() { return true; }
    static bool get_isSplashScreenShowing();
    static void ExternalEval(String* script);
    static void ExternalCall(String* functionName, scriptruntime::Array* args);
    static String* BuildExternalCallText(String* functionName, scriptruntime::Array* args);
    static void DontDestroyOnLoad(QueltEngine::Object* target);
    static void CaptureScreenshot(String* filename);
    static void CaptureScreenshotWithScale(String* filename, int32_t superSize);
    static int32_t get_buildSceneCount();
    static int32_t get_activeSceneBuildIndex();
    static String* get_activeSceneName();
    static void LoadSceneLegacy(int32_t index);
    static void LoadSceneLegacyByName(String* name);
    static void LoadSceneAdditiveLegacy(int32_t index);
    static void LoadSceneAdditiveLegacyByName(String* name);
    static AsyncOperation* LoadLevelAsync(int32_t index);
    static AsyncOperation* LoadLevelAsyncByName(String* name);
    static AsyncOperation* LoadSceneAdditiveAsyncLegacy(int32_t index);
    static AsyncOperation* LoadSceneAdditiveAsyncLegacyByName(String* name);
    static bool UnloadSceneLegacy(int32_t index);
    static bool UnloadSceneLegacyByName(String* name);
    static void ForceCrash(int32_t mode);
    static void RaiseAdvertisingIdentifierCallback(String* advertisingId, bool trackingEnabled);

    // Events (add and remove).
    static void add_LowMemoryWarning(scriptruntime::Object* handler);
    static void remove_LowMemoryWarning(scriptruntime::Object* handler);
    static void add_logMessageReceived(scriptruntime::Object* handler);
    static void remove_logMessageReceived(scriptruntime::Object* handler);
    static void add_logMessageReceivedThreaded(scriptruntime::Object* handler);
    static void remove_logMessageReceivedThreaded(scriptruntime::Object* handler);
    static void add_FocusChangeEvent(scriptruntime::Object* handler);
    static void remove_FocusChangeEvent(scriptruntime::Object* handler);
    static void add_DeepLinkOpened(scriptruntime::Object* handler);
    static void remove_DeepLinkOpened(scriptruntime::Object* handler);
    static void add_wantsToQuit(scriptruntime::Object* handler);
    static void remove_wantsToQuit(scriptruntime::Object* handler);
    static void add_QuitStarting(scriptruntime::Object* handler);
    static void remove_QuitStarting(scriptruntime::Object* handler);
    static void add_PreRender(scriptruntime::Object* handler);
    static void remove_PreRender(scriptruntime::Object* handler);
    static void RegisterLogCallback(scriptruntime::Object* handler);
    static void RegisterLogCallbackThreaded(scriptruntime::Object* handler);

    // Called by the engine by name.
    static void CallLowMemory();
    static void CallLogCallback(String* logString, String* stackTrace, LogType type, bool invokedOnMainThread);
    static bool Internal_ApplicationWantsToQuit();
    static void Internal_ApplicationQuit();
    static void InvokeOnBeforeRender();
    static void InvokeFocusChanged(bool focus);
    static void InvokeDeepLinkActivated(String* url);

    // Forgets every handler (tests).
    static void ResetForTesting();
};

struct PreRenderOrderAttribute : System::Attribute {
    int32_t m_Order;
};

// Before-render callbacks in blocks of one order each, ascending.
struct PreRenderCallbackRegistry : scriptruntime::Object {
    static void Register(scriptruntime::Object* callback);
    static void Unregister(scriptruntime::Object* callback);
    static void Invoke();
    static int32_t GetOrder(scriptruntime::Object* callback);
    static size_t BlockCount();
    static void Clear();
};

} // namespace QueltEngine
