#pragma once
// Small platform hooks other engine parts reach through fixed entry points:
// the blit-copy program of the OpenGL ES device, two player settings that
// script code may override at run time, and the native crash report kept
// when script code reports an unhandled exception.
#include "Runtime/GfxDevice/opengles/BlitCopyProgramGLES.h"

#include <cstdint>
#include <string>

// Builds (once) and returns the blit-copy program of `index`; the sRGB variant
// when the project renders in linear colour space and the back buffer needs
// the conversion. Needs a current GL context; null for a bad index.
BlitCopyProgramGLES* GetBlitCopyProgram(int index);

// "Hide home button": the override when one was set, else the player setting.
uint8_t GetPlayerByteSettingWithOverride();
void SetPlayerByteSettingOverride(uint8_t value);
// "Defer system gestures" edges (bit 0 top, 1 left, 2 bottom, 3 right): the
// override when one was set, else the player setting.
uint32_t GetPlayerMaskSettingWithOverride();
void SetPlayerMaskSettingOverride(uint32_t value);
// Whether the system gestures of one edge (bit 0 to 3) are deferred.
bool GetDeferSystemGesturesEdge(int bit);
void ClearPlayerSettingOverrides();

// The native crash report: pending flag and private copies of its texts.
struct NativeCrashReport
{
    bool pending = false;
    std::string name, reason, stackTrace;
};
void SetNativeCrashReportTexts(const char* name, const char* reason, const char* stackTrace);
const NativeCrashReport& GetNativeCrashReport();
void ClearNativeCrashReportForTests();
// Stops the process with a trap instruction.
[[noreturn]] void TrapProcess();
