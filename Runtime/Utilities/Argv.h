#pragma once
// The process's command line as given (program path included), queried by
// switch name. A switch is written with a leading "-" on the command line
// ("-batchmode"); names are compared case-insensitively.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

// Stores the arguments (not copied: they must outlive the process's use of
// them, as argv does) and sets the flags and stack-trace policies that the
// switches ask for.
void SetupArgv(int argc, const char* const* argv);
int GetArgc();
const char* const* GetArgv();

bool HasArgument(const char* name);
// The arguments after the first "-name", up to the next switch ("-5" is a
// value, "-x" is not) or an empty argument.
dynamic_array<core::string> GetValuesForArgument(const char* name);
// The first of those values, or the empty text.
core::string GetFirstValueForArgument(const char* name);

bool IsBatchmode();
bool IsHeadless();
bool IsTestRun();
bool IsAutomated();
bool IsNoGraphics();
bool IsHumanControllingUs();

// True when the argument names a switch: "-" followed by a character that is
// not an ASCII digit.
inline bool IsSwitchArgument(const char* arg)
{
    return arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}
