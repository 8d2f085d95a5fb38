#pragma once
// Device, application and system facts (model and generation, DPI,
// identifiers, language, folders, install mode, reachability) and the system
// queries of the script side built on them. Answers are computed once and
// kept for the process's life.
#include <cstdint>
#include <string>

const char* HostBundlePath();
const char* HostDocumentsPath();
const char* HostLibraryPath();
const char* HostCachesPath();
bool HostSetBackupExclusion(const char* path, bool exclude);
bool HostSetFileFlags(const char* path, uint32_t mask, uint32_t flags);
int HostProcessorCount();
const char* HostDeviceModel();
const char* HostDeviceName();
const char* HostSystemName();
const char* HostSystemVersion();
const char* HostVendorIdentifier();
const char* HostAdvertisingIdentifier();
bool HostAdvertisingTrackingEnabled();
const char* HostPreferredLanguage();
int HostSystemLanguage();
int HostDeviceGeneration();
float HostScreenDPI();
int HostAllowedOrientationMask();
bool HostStylusCapable();
bool HostWideColorDisplay();
bool HostIsIPhone();
const char* const* HostFallbackFontNames();
const char* HostLaunchStoryboardName();
int HostInstallMode();
int HostInternetReachability();
float HostBatteryLevel();
int HostBatteryStatus();
bool HostScreenCanSleep();
void HostSetScreenCanSleep(bool canSleep);

// Pure forms of the lookups (tests and the cached functions).
int DeviceGenerationFromModel(const char* model);
float ScreenDPIForGeneration(int generation);
int SystemLanguageFromPreferred(const char* language);
// Install mode of a provisioning profile's text (1 store when null or unreadable).
int InstallModeFromProvisioningProfile(const std::string* profileText);

// Overrides the hardware model text and forgets every cached answer (tests).
void HostSetDeviceModelForTesting(const char* model);
void HostResetDeviceInfoCachesForTesting();

// System information queries.
float GetBatteryLevel();
int GetBatteryStatus();
std::string GetOperatingSystem();
std::string GetProcessorType();
int GetProcessorFrequencyMHz();
int GetPhysicalMemoryMB();
// Byte count to megabytes; the fallback form of page counts times page size
// is computed in 64 bits, so devices with 4 GB and more are not truncated.
int PhysicalMemoryMBFromBytes(uint64_t bytes);
int PhysicalMemoryMBFromPages(uint64_t freePages, uint64_t activePages, uint64_t inactivePages, uint64_t wiredPages,
                              uint64_t pageSize);
int GetGraphicsMemoryMB();
int GraphicsMemoryMBFromPhysical(int physicalMB);
int GetOSVersionNumber();
int OSVersionNumberFromText(const char* version);
bool IsARKitLoaded();
int GetSystemLanguage();
bool SupportsVibration();
bool SupportsAudio();
std::string GetApplicationIdentifier();
std::string GetApplicationVersion();
std::string GetInstallerName();
int GetInstallMode();
struct AdvertisingIdentifierRecord
{
    std::string identifier;
    bool trackingEnabled = false;
};
bool GetAdvertisingIdentifier(AdvertisingIdentifierRecord& record);
