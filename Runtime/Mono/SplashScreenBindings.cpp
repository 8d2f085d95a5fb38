// QueltEngine.Rendering.SplashScreen::get_isFinished. The splash screen's
// drawing belongs to the host; it reports its state (0 not started, 1 and 2
// running, 3 finished) through the advance function it installs, which also
// brings the screen up to the time elapsed since it started.
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/EngineRegistration.h"

typedef int (*SplashScreenAdvanceFunction)();

namespace
{
int s_SplashScreenState = 0;
SplashScreenAdvanceFunction s_Advance = nullptr;
} // namespace

void SetSplashScreenAdvanceFunction(SplashScreenAdvanceFunction advance)
{
    s_Advance = advance;
    s_SplashScreenState = 0;
}

namespace ScriptBindings::QueltEngine::Rendering::SplashScreen
{
bool IsSplashScreenFinished()
{
    if (s_Advance != nullptr && s_SplashScreenState != 3)
        s_SplashScreenState = s_Advance();
    if (s_SplashScreenState == 0)
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        if (settings == nullptr || !settings->GetSplashScreen().GetShowSplashScreen())
            s_SplashScreenState = 3;
    }
    return s_SplashScreenState == 3;
}
} // namespace ScriptBindings::QueltEngine::Rendering::SplashScreen

QUELT_INTERNAL_CALL("QueltEngine.Rendering.SplashScreen::get_isFinished",
                    &ScriptBindings::QueltEngine::Rendering::SplashScreen::IsSplashScreenFinished);
