#include "Runtime/Misc/GraphicsQualitySettingsManagers.h"

IMPLEMENT_REGISTER_CLASS(GraphicsSettings, 30, GlobalGameManager, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)
IMPLEMENT_REGISTER_CLASS(QualitySettings, 47, GlobalGameManager, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)
