#pragma once
// Internal: how the memory and thread code reaches the engine log and the
// command-line switches. Kept behind these few functions so those services can
// change without touching the allocators.
#include <cstdarg>
#include <cstdint>

// Log modes used here (bits of the engine log's entry mode).
enum : uint32_t
{
    kCoreLogError = 0x1,
    kCoreLogFatal = 0x10,
    kCoreLogWarning = 0x200,
    kCoreLogNoStackTrace = 0x40000,
};

void CoreRuntimeLog(uint32_t mode, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Logs a finished text (no formatting).
void CoreRuntimeLogText(const char* text, uint32_t mode, const char* file, int line);

// Command-line switch lookup: true when present; *firstValue gets its first
// value or null.
bool CoreRuntimeHasSwitch(const char* name, const char** firstValue);

// Where switches come from (the boot configuration installs its lookup; tests
// may install their own). Null restores "no switches".
typedef bool (*CoreRuntimeSwitchLookup)(const char* name, const char** firstValue);
void SetCoreRuntimeSwitchLookup(CoreRuntimeSwitchLookup lookup);

// Observer of the texts logged here (tests).
typedef void (*CoreRuntimeLogObserver)(const char* text, uint32_t mode);
void SetCoreRuntimeLogObserver(CoreRuntimeLogObserver observer);
