#include "Runtime/PlayerFrame/PlayerFrameState.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
PlayerFrameState s_PlayerFrameState;

const char* const kLanguageCodes[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
    "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
    "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh-hans", "zh-hant",
};
constexpr int kLanguageCount = int(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]));
static_assert(kLanguageCount == 42, "one code per system language 0..41");
}  // namespace

PlayerFrameState& GetPlayerFrameState()
{
    return s_PlayerFrameState;
}

int32_t GetRuntimePlatform()
{
    return 8;
}

const char* GetPlatformName()
{
    return "iPhonePlayer";
}

int32_t GetOperatingSystemFamily()
{
    return 0;
}

bool SupportsAccelerometer()
{
    return true;
}

bool SupportsLocationService()
{
    return true;
}

core::string GetLanguageCode(int32_t systemLanguage)
{
    if (systemLanguage < 0 || systemLanguage >= kLanguageCount)
        return core::string();
    return core::string(kLanguageCodes[systemLanguage]);
}

int32_t ScriptStringToPropertyId(const scriptruntime::String* name)
{
    if (name == nullptr)
        return -1;
    const core::string text(scriptruntime::StringToUtf8(name));
    return FastPropertyName(text.c_str()).index;
}
