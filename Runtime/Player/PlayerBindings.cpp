// The script API's application focus and run-in-background values.
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Scripting/EngineRegistration.h"

// The script-side class whose native methods these are.
namespace ScriptBindings::QueltEngine
{
struct Application
{
    static bool get_isFocused() { return GetPlayerFocus(); }
    static bool get_runInBackground() { return GetRunInBackground(); }
    // The platform suspends the application in the background whatever the
    // script asks: no effect.
    static void set_runInBackground(bool) {}
};
} // namespace ScriptBindings::QueltEngine

QUELT_INTERNAL_CALL("QueltEngine.Application::get_isFocused", &ScriptBindings::QueltEngine::Application::get_isFocused);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_runInBackground",
                    &ScriptBindings::QueltEngine::Application::get_runInBackground);
QUELT_INTERNAL_CALL("QueltEngine.Application::set_runInBackground",
                    &ScriptBindings::QueltEngine::Application::set_runInBackground);
