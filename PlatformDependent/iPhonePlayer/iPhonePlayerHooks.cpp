#include "PlatformDependent/iPhonePlayer/iPhonePlayerHooks.h"

#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct ByteOverride
{
    uint8_t set = 0;
    uint8_t value = 0;
} g_ByteOverride;

struct MaskOverride
{
    uint8_t set = 0;
    uint32_t value = 0;
} g_MaskOverride;

NativeCrashReport g_CrashReport;

std::string Text(ScriptingStringPtr text)
{
    if (text == nullptr)
        return std::string();
    const core::string s = Scripting::StringToCore(text);
    return std::string(s.c_str(), s.size());
}

// The native side of the script exception handler: on the main thread the
// report is marked pending with copies of its texts and the process stops; elsewhere nothing.
int UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler(ScriptingStringPtr managedExceptionType,
                                                                 ScriptingStringPtr managedExceptionMessage,
                                                                 ScriptingStringPtr managedExceptionStack)
{
    if (!Thread::CurrentThreadIsMainThread())
        return 0;
    SetNativeCrashReportTexts(Text(managedExceptionType).c_str(), Text(managedExceptionMessage).c_str(),
                              Text(managedExceptionStack).c_str());
    TrapProcess();
}
} // namespace

// The script-side class whose native method this is.
namespace ScriptBindings::QueltEngine
{
struct UnhandledExceptionHandler
{
    static constexpr auto iOSNativeUnhandledExceptionHandler = &UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler;
};
} // namespace ScriptBindings::QueltEngine

QUELT_INTERNAL_CALL("QueltEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler",
                    ScriptBindings::QueltEngine::UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler);

BlitCopyProgramGLES* GetBlitCopyProgram(int index)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool linear = settings != nullptr && settings->GetActiveColorSpace() == 1;
    return PrepareBlitCopyProgram(index, linear ? GetGraphicsCaps().blitNeedsLinearToSRGB : false);
}

uint8_t GetPlayerByteSettingWithOverride()
{
    if (g_ByteOverride.set)
        return g_ByteOverride.value;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->hideHomeButton ? 1 : 0;
}

void SetPlayerByteSettingOverride(uint8_t value)
{
    g_ByteOverride.set = 1;
    g_ByteOverride.value = value;
}

uint32_t GetPlayerMaskSettingWithOverride()
{
    if (g_MaskOverride.set)
        return g_MaskOverride.value;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? static_cast<uint32_t>(settings->deferSystemGesturesMode) : 0;
}

void SetPlayerMaskSettingOverride(uint32_t value)
{
    g_MaskOverride.set = 1;
    g_MaskOverride.value = value;
}

bool GetDeferSystemGesturesEdge(int bit)
{
    return bit >= 0 && bit < 4 && (GetPlayerMaskSettingWithOverride() & (1u << bit)) != 0;
}

void ClearPlayerSettingOverrides()
{
    g_ByteOverride = ByteOverride();
    g_MaskOverride = MaskOverride();
}

void SetNativeCrashReportTexts(const char* name, const char* reason, const char* stackTrace)
{
    g_CrashReport.pending = true;
    g_CrashReport.name = name ? name : "";
    g_CrashReport.reason = reason ? reason : "";
    g_CrashReport.stackTrace = stackTrace ? stackTrace : "";
}

const NativeCrashReport& GetNativeCrashReport()
{
    return g_CrashReport;
}

void ClearNativeCrashReportForTests()
{
    g_CrashReport = NativeCrashReport();
}

void TrapProcess()
{
    __builtin_trap();
}
