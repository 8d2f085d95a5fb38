#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

namespace
{
// Plain static storage: the lists are zero-initialised before any static
// constructor runs, so registrations from other units' static initialisation
// are safe.
constinit GlobalCallbacks g_GlobalCallbacks;
}

GlobalCallbacks& GetGlobalCallbacks()
{
    return g_GlobalCallbacks;
}

namespace callback_array_detail
{
void ReportRegistrationFailed()
{
    DebugStringToFile("Callback registration failed. Increase kMaxCallback.",
        "./Runtime/Core/Callbacks/CallbackArray.h", __LINE__, kError | kFatal);
}
}
