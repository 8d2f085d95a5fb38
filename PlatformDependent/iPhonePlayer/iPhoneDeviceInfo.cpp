#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"

#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UIKit/UIScreenExtras.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
struct GenerationRow
{
    uint8_t family, major, minorLow, minorHigh;
    int32_t generation;
};
const GenerationRow kGenerations[] = {
    {1, 2, 1, 1, 3}, {1, 3, 1, 3, 8}, {1, 4, 1, 1, 11}, {1, 5, 3, 4, 17}, {1, 5, 1, 2, 13}, {1, 6, 1, 2, 18},
    {1, 7, 2, 2, 21}, {1, 7, 1, 1, 22}, {1, 8, 1, 1, 25}, {1, 8, 2, 2, 26}, {1, 8, 4, 4, 29}, {1, 9, 1, 1, 31},
    {1, 9, 3, 3, 31}, {1, 9, 2, 2, 32}, {1, 9, 4, 4, 32}, {1, 10, 1, 1, 37}, {1, 10, 4, 4, 37}, {1, 10, 2, 2, 38},
    {1, 10, 5, 5, 38}, {1, 10, 3, 3, 39}, {1, 10, 6, 6, 39}, {1, 11, 8, 8, 42}, {1, 11, 2, 2, 40}, {1, 11, 4, 4, 41},
    {1, 11, 6, 6, 41}, {1, 12, 1, 1, 48}, {1, 12, 3, 3, 49}, {1, 12, 5, 5, 50}, {3, 4, 1, 1, 9}, {3, 5, 1, 1, 14},
    {3, 7, 1, 1, 33}, {2, 2, 5, 7, 15}, {2, 4, 4, 6, 20}, {2, 4, 7, 9, 23}, {2, 5, 1, 2, 28}, {2, 2, 1, 4, 10},
    {2, 3, 1, 3, 12}, {2, 3, 4, 6, 16}, {2, 6, 11, 12, 34}, {2, 7, 5, 6, 45}, {2, 4, 1, 3, 19}, {2, 5, 3, 4, 24},
    {2, 6, 7, 8, 27}, {2, 7, 1, 2, 35}, {2, 6, 3, 4, 30}, {2, 7, 3, 4, 36}, {2, 8, 1, 4, 43}, {2, 8, 5, 8, 44},
    {4, 5, 3, 3, 1001}, {4, 6, 2, 2, 1002},
};

std::mutex g_CacheMutex;
std::string g_ModelOverride;
bool g_HasModelOverride = false;

// Cached C strings, created once and kept.
const char* Cache(const char*& slot, const std::string& value)
{
    if (!slot)
        slot = strdup(value.c_str());
    return slot;
}

const char* g_Bundle = nullptr;
const char* g_Documents = nullptr;
const char* g_Library = nullptr;
const char* g_Caches = nullptr;
const char* g_Model = nullptr;
const char* g_Language = nullptr;
bool g_LanguageKnown = false;
int g_Generation = 0;
bool g_GenerationKnown = false;
int g_Processors = 0;
int g_SystemLanguage = -1;
int g_InstallMode = 0;
int g_PhysicalMemory = 0;
int g_OSVersionNumber = 0;

std::string Home()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/tmp";
}
} // namespace

const char* HostBundlePath()
{
    std::lock_guard<std::mutex> lock(g_CacheMutex);
    return Cache(g_Bundle, platform::NSBundle::mainBundle().bundlePath());
}
const char* HostDocumentsPath()
{
    std::lock_guard<std::mutex> lock(g_CacheMutex);
    return Cache(g_Documents, Home() + "/Documents");
}
const char* HostLibraryPath()
{
    std::lock_guard<std::mutex> lock(g_CacheMutex);
    return Cache(g_Library, Home() + "/Library");
}
const char* HostCachesPath()
{
    std::lock_guard<std::mutex> lock(g_CacheMutex);
    return Cache(g_Caches, Home() + "/Library/Caches");
}

bool HostSetBackupExclusion(const char* path, bool exclude)
{
    // Extended attributes need the "user." prefix on this system.
    const char* name = "user.com.apple.MobileBackup";
    if (exclude)
    {
        const unsigned char one = 1;
        return setxattr(path, name, &one, 1, 0) == 0;
    }
    return removexattr(path, name) == 0;
}

bool HostSetFileFlags(const char* path, uint32_t mask, uint32_t flags)
{
    if ((mask & 9) && ((flags & 9) || (mask & 8)))
        return HostSetBackupExclusion(path, (flags & 9) != 0);
    return true;
}

int HostProcessorCount()
{
    if (g_Processors == 0)
    {
        const long n = sysconf(_SC_NPROCESSORS_ONLN);
        g_Processors = n > 0 ? static_cast<int>(n) : 1;
    }
    return g_Processors;
}

const char* HostDeviceModel()
{
    std::lock_guard<std::mutex> lock(g_CacheMutex);
    if (g_HasModelOverride)
        return Cache(g_Model, g_ModelOverride);
    struct utsname u;
    return Cache(g_Model, uname(&u) == 0 ? u.machine : "");
}

const char* HostDeviceName() { static std::string s; s = platform::DeviceExtras().name; return s.c_str(); }
const char* HostSystemName() { static std::string s; s = platform::UIDevice::currentDevice().systemName; return s.c_str(); }
const char* HostSystemVersion() { static std::string s; s = platform::UIDevice::currentDevice().systemVersion; return s.c_str(); }
const char* HostVendorIdentifier() { static std::string s; s = platform::DeviceExtras().identifierForVendor; return s.c_str(); }
// The advertising framework is not present on this machine.
const char* HostAdvertisingIdentifier() { return nullptr; }
bool HostAdvertisingTrackingEnabled() { return false; }

const char* HostPreferredLanguage()
{
    std::lock_guard<std::mutex> lock(g_CacheMutex);
    if (!g_LanguageKnown)
    {
        g_LanguageKnown = true;
        platform::Value langs = platform::NSUserDefaults::standardUserDefaults().objectForKey("AppleLanguages");
        if (langs.is_array() && !langs.empty() && langs[0].is_string())
            Cache(g_Language, langs[0].get<std::string>());
        else if (const char* env = std::getenv("LANG"); env && *env && std::strcmp(env, "C") != 0 && std::strcmp(env, "POSIX") != 0)
        {
            std::string l(env);
            l = l.substr(0, l.find('.'));
            for (char& c : l)
                if (c == '_')
                    c = '-';
            Cache(g_Language, l);
        }
    }
    return g_Language;
}

int SystemLanguageFromPreferred(const char* language)
{
    if (!language)
        return 42;
    struct Prefix { const char* text; int value; };
    static const Prefix kPrefixes[] = {{"zh-Hans", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"zh-TW", 41}};
    for (const Prefix& p : kPrefixes)
        if (std::strncmp(language, p.text, std::strlen(p.text)) == 0)
            return p.value;
    static const Prefix kCodes[] = {
        {"af", 0}, {"ar", 1}, {"eu", 2}, {"be", 3}, {"bg", 4}, {"ca", 5}, {"zh", 6}, {"hr", 31}, {"cs", 7}, {"da", 8},
        {"nl", 9}, {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17},
        {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24},
        {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32},
        {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39}};
    if (std::strlen(language) < 2)
        return 42;
    for (const Prefix& p : kCodes)
        if (std::strncmp(language, p.text, 2) == 0)
            return p.value;
    return 42;
}

int HostSystemLanguage()
{
    if (g_SystemLanguage < 0)
        g_SystemLanguage = SystemLanguageFromPreferred(HostPreferredLanguage());
    return g_SystemLanguage;
}

int DeviceGenerationFromModel(const char* model)
{
    if (!model)
        return 0;
    struct Family { const char* prefix; int code; int fallback; };
    static const Family kFamilies[] = {{"iPhone", 1, 10001}, {"iPad", 2, 10002}, {"iPod", 3, 10003}, {"AppleTV", 4, 0}};
    int code = 0, fallback = 0;
    const char* p = model;
    for (const Family& f : kFamilies)
        if (std::strncmp(model, f.prefix, std::strlen(f.prefix)) == 0)
        {
            code = f.code;
            fallback = f.fallback;
            p = model + std::strlen(f.prefix);
            break;
        }
    if (code == 0)
        return fallback;
    char* end = nullptr;
    const long major = std::strtol(p, &end, 10);
    if (end == p || *end == '\0')
        return fallback;
    const char* minorText = end + 1;
    const long minor = std::strtol(minorText, &end, 10);
    if (end == minorText || *end != '\0')
        return fallback;
    for (const GenerationRow& row : kGenerations)
        if (row.family == code && row.major == major && row.minorLow <= minor && minor <= row.minorHigh)
            return row.generation;
    return fallback;
}

int HostDeviceGeneration()
{
    if (!g_GenerationKnown)
    {
        g_Generation = DeviceGenerationFromModel(HostDeviceModel());
        g_GenerationKnown = true;
    }
    return g_Generation;
}

float ScreenDPIForGeneration(int g)
{
    switch (g)
    {
    case 3: case 15: return 163;
    case 10: return 132;
    case 12: case 16: case 19: case 24: case 27: case 30: case 34: case 35: case 36: case 43: case 44: case 45: return 264;
    case 22: case 26: case 32: case 38: return 401;
    case 39: case 40: case 41: case 49: case 50: return 458;
    case 4: case 5: case 6: case 7: case 46: case 47: return 0;
    case 10001: case 10003: return 326;
    case 10002: return 264;
    default: return g >= 3 && g <= 50 ? 326 : 0;
    }
}

float HostScreenDPI() { return ScreenDPIForGeneration(HostDeviceGeneration()); }
int HostAllowedOrientationMask() { const int g = HostDeviceGeneration(); return g >= 39 && g <= 42 ? 26 : 30; }
bool HostStylusCapable() { const int g = HostDeviceGeneration(); return g == 27 || g == 30 || g == 35 || g == 36; }
bool HostWideColorDisplay()
{
    return HostOSVersionAtLeast(kHostOS_10_0) && platform::ScreenProperties(platform::UIScreen::mainScreen()).displayGamut == 1;
}
bool HostIsIPhone() { return std::strncmp(HostDeviceModel(), "iPhone", 6) == 0; }

const char* const* HostFallbackFontNames()
{
    static const char* names[] = {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo",
                                  ".Sukhumvit Set UI", "AppleGothic", "Noto Sans Yi", "Helvetica", "Helvetica Neue",
                                  "Arial Hebrew", "Kohinoor Devanagari", "Kohinoor Bangla", "Kohinoor Telugu",
                                  "Lao Sangam MN", "Geeza Pro", "Kailasa", ".PhoneFallback", ".LastResort", nullptr};
    static std::once_flag once;
    std::call_once(once, [] {
        const char* lang = HostPreferredLanguage();
        if (lang && std::strncmp(lang, "zh", 2) == 0)
        {
            names[0] = "Heiti TC"; names[1] = "Heiti SC"; names[2] = "Hiragino Kaku Gothic ProN"; names[3] = "Apple SD Gothic Neo";
        }
        else if (lang && std::strncmp(lang, "ko", 2) == 0)
        {
            names[0] = "Apple SD Gothic Neo"; names[1] = "Hiragino Kaku Gothic ProN"; names[2] = "Heiti TC"; names[3] = "Heiti SC";
        }
    });
    return names;
}

const char* HostLaunchStoryboardName()
{
    static std::string name;
    platform::Value v = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("UILaunchStoryboardName");
    if (!v.is_string())
        return nullptr;
    name = v.get<std::string>();
    return name.c_str();
}

int InstallModeFromProvisioningProfile(const std::string* text)
{
    if (!text)
        return 1;
    const std::size_t start = text->find("<plist");
    if (start == std::string::npos)
        return 1;
    const std::size_t end = text->find("</plist>", start);
    if (end == std::string::npos)
        return 1;
    const std::string plist = text->substr(start, end - start) + "</plist>";
    auto value = platform::PropertyListFromData("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + plist);
    if (!value || !value->is_object())
        return 1;
    if (value->contains("ProvisionsAllDevices") && (*value)["ProvisionsAllDevices"].is_boolean() &&
        (*value)["ProvisionsAllDevices"].get<bool>())
        return 4;
    if (value->contains("ProvisionedDevices") && (*value)["ProvisionedDevices"].is_array() &&
        !(*value)["ProvisionedDevices"].empty())
    {
        const platform::Value& ent = value->value("Entitlements", platform::Value::object());
        const bool debuggable = ent.is_object() && ent.contains("get-task-allow") && ent["get-task-allow"].is_boolean() &&
                                ent["get-task-allow"].get<bool>();
        return debuggable ? 2 : 3;
    }
    return 1;
}

int HostInstallMode()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto path = platform::NSBundle::mainBundle().pathForResource("embedded", "mobileprovision");
        std::optional<std::string> text;
        if (path)
            text = platform::ReadWholeFile(*path);
        g_InstallMode = InstallModeFromProvisioningProfile(text ? &*text : nullptr);
    });
    return g_InstallMode;
}

// No reachability service on this machine: a local network is assumed.
int HostInternetReachability() { return 2; }

float HostBatteryLevel()
{
    platform::DeviceExtras().batteryMonitoringEnabled = true;
    return platform::DeviceExtras().batteryLevel;
}

int HostBatteryStatus()
{
    platform::DeviceExtras().batteryMonitoringEnabled = true;
    switch (platform::DeviceExtras().batteryState)
    {
    case 1: return 2;
    case 2: return 1;
    case 3: return 4;
    default: return 0;
    }
}

bool HostScreenCanSleep() { return !platform::ApplicationExtras().idleTimerDisabled; }
void HostSetScreenCanSleep(bool canSleep) { platform::ApplicationExtras().idleTimerDisabled = !canSleep; }

void HostSetDeviceModelForTesting(const char* model)
{
    {
        std::lock_guard<std::mutex> lock(g_CacheMutex);
        g_HasModelOverride = model != nullptr;
        g_ModelOverride = model ? model : "";
        std::free(const_cast<char*>(g_Model));
        g_Model = nullptr;
    }
    HostResetDeviceInfoCachesForTesting();
}

void HostResetDeviceInfoCachesForTesting()
{
    std::lock_guard<std::mutex> lock(g_CacheMutex);
    g_GenerationKnown = false;
    g_LanguageKnown = false;
    std::free(const_cast<char*>(g_Language));
    g_Language = nullptr;
    g_SystemLanguage = -1;
    std::free(const_cast<char*>(g_Bundle));
    g_Bundle = nullptr;
}

// System information queries.

float GetBatteryLevel() { return HostBatteryLevel(); }
int GetBatteryStatus() { return HostBatteryStatus(); }

std::string GetOperatingSystem()
{
    char text[256];
    std::snprintf(text, sizeof(text), "%s %s", HostSystemName(), HostSystemVersion());
    return text;
}

std::string GetProcessorType()
{
    struct utsname u;
    return uname(&u) == 0 && u.machine[0] ? std::string(u.machine) : std::string("UNKNOWN");
}

int GetProcessorFrequencyMHz() { return 0; }

int PhysicalMemoryMBFromBytes(uint64_t bytes) { return static_cast<int>(bytes / 1048576ull); }

int PhysicalMemoryMBFromPages(uint64_t freePages, uint64_t activePages, uint64_t inactivePages, uint64_t wiredPages,
                              uint64_t pageSize)
{
    return static_cast<int>(((freePages + activePages + inactivePages + wiredPages) * pageSize) >> 20);
}

int GetPhysicalMemoryMB()
{
    if (g_PhysicalMemory == 0)
    {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long size = sysconf(_SC_PAGESIZE);
        if (pages > 0 && size > 0)
            g_PhysicalMemory = PhysicalMemoryMBFromBytes(static_cast<uint64_t>(pages) * static_cast<uint64_t>(size));
        else
        {
            const long avail = sysconf(_SC_AVPHYS_PAGES);
            g_PhysicalMemory = PhysicalMemoryMBFromPages(avail > 0 ? static_cast<uint64_t>(avail) : 0, 0, 0, 0,
                                                         size > 0 ? static_cast<uint64_t>(size) : 4096);
        }
    }
    return g_PhysicalMemory;
}

int GraphicsMemoryMBFromPhysical(int m)
{
    if (m <= 0)
        return 0;
    uint64_t p = 1;
    while (p < static_cast<uint64_t>(m))
        p <<= 1;
    return static_cast<int>(p / 4);
}

int GetGraphicsMemoryMB() { return GraphicsMemoryMBFromPhysical(GetPhysicalMemoryMB()); }

int OSVersionNumberFromText(const char* version)
{
    int major = 0, minor = 0, patch = 0;
    if (version)
        std::sscanf(version, "%d.%d.%d\n", &major, &minor, &patch);
    return major * 10000 + minor * 100 + patch;
}

int GetOSVersionNumber()
{
    if (g_OSVersionNumber == 0)
        g_OSVersionNumber = OSVersionNumberFromText(HostSystemVersion());
    return g_OSVersionNumber;
}

bool IsARKitLoaded()
{
    bool found = false;
    dl_iterate_phdr([](struct dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name && info->dlpi_name[0] && std::strstr(info->dlpi_name, "ARKit"))
            *static_cast<bool*>(data) = true;
        return 0;
    }, &found);
    return found;
}

int GetSystemLanguage() { return HostSystemLanguage(); }
bool SupportsVibration() { static const bool v = HostIsIPhone(); return v; }
bool SupportsAudio() { return true; }

std::string GetApplicationIdentifier()
{
    auto id = platform::NSBundle::mainBundle().bundleIdentifier();
    return id ? *id : std::string();
}

std::string GetApplicationVersion()
{
    const platform::NSBundle& bundle = platform::NSBundle::mainBundle();
    platform::Value v = bundle.objectForInfoDictionaryKey("CFBundleShortVersionString");
    if (!v.is_string())
        v = bundle.objectForInfoDictionaryKey("CFBundleVersion");
    if (v.is_string())
        return v.get<std::string>();
    // Without player settings there is no version to report.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings ? std::string(settings->bundleVersion.c_str(), settings->bundleVersion.size()) : std::string();
}

std::string GetInstallerName() { return HostInstallMode() == 1 ? "Apple Store" : ""; }
int GetInstallMode() { return HostInstallMode(); }

bool GetAdvertisingIdentifier(AdvertisingIdentifierRecord& record)
{
    const char* id = HostAdvertisingIdentifier();
    record.identifier = id ? id : "";
    record.trackingEnabled = HostAdvertisingTrackingEnabled();
    return true;
}
