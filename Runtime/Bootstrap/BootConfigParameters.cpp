#include "Runtime/Bootstrap/BootConfigParameters.h"

namespace BootConfig
{
constinit const Parameter<bool> kGfxEnableGfxJobs("gfx-enable-gfx-jobs", false);
constinit const Parameter<bool> kGfxEnableNativeGfxJobs("gfx-enable-native-gfx-jobs", false);
constinit const Parameter<bool> kGfxDisableMTRendering("gfx-disable-mt-rendering", false);
constinit const Parameter<uint64_t> kForceGfxJobs("force-gfx-jobs", 0);
constinit const Parameter<bool> kForceGfxDirect("force-gfx-direct", false);
constinit const Parameter<bool> kForceGfxST("force-gfx-st", false);
constinit const Parameter<bool> kForceGfxMT("force-gfx-mt", false);
constinit const Parameter<const char*> kGfxJobsSync("gfx-jobs-sync", nullptr);
constinit const Parameter<int32_t> kMaxNumLoopsNoJobBeforeGoingIdle("max-num-loops-no-job-before-going-idle", 10);
constinit const Parameter<uint32_t> kPreloadManagerThreadStackSize("preload-manager-thread-stack-size", 0);
constinit const Parameter<bool> kWaitForNativeDebugger("wait-for-native-debugger", false);
constinit const Parameter<bool> kWaitForManagedDebugger("wait-for-managed-debugger", false);
constinit const Parameter<bool> kHttpFileSystemEnable("http-filesystem-enable", false);
constinit const Parameter<const char*> kHttpFileSystemPrefix("http-filesystem-prefix", "");
constinit const Parameter<const char*> kHttpFileSystemApiKey("http-filesystem-apikey", "");
constinit const Parameter<const char*> kHttpFileSystemPubKey("http-filesystem-pubkey", "");
}
