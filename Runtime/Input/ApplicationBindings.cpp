// The script API's application quit requests. They only record the request in
// the input manager; the host reads it at the end of the frame: the second
// byte (quit the process, with the exit code) or the first alone (unload the
// engine and stop the frames).
#include <cstdint>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace
{
void Application_Quit(int32_t exitCode)
{
    InputManager* input = GetInputManagerIfExists();
    if (input == nullptr)
        return;
    input->m_QuitRequested = true;
    input->m_ShouldQuit = true;
    input->m_ExitCode = exitCode;
}

} // namespace

namespace Application_Bindings
{
// Only the quit-requested byte: the frame end unloads the engine and keeps
// the process.
void Unload()
{
    if (InputManager* input = GetInputManagerIfExists())
        input->m_QuitRequested = true;
}
} // namespace Application_Bindings

namespace
{

void Application_CancelQuit()
{
    InputManager* input = GetInputManagerIfExists();
    if (input == nullptr)
        return;
    input->m_QuitRequested = false;
    input->m_ShouldQuit = false;
    input->m_ExitCode = 0;
}
} // namespace

QUELT_INTERNAL_CALL("QueltEngine.Application::Quit", &Application_Quit);
QUELT_INTERNAL_CALL("QueltEngine.Application::Unload", &Application_Bindings::Unload);
QUELT_INTERNAL_CALL("QueltEngine.Application::CancelQuit", &Application_CancelQuit);
