#pragma once
// The boot parameters this program declares; their readers are the graphics
// threading choice, the job workers, the preload thread and the engine start.
#include "Runtime/Bootstrap/BootConfig.h"

namespace BootConfig
{
extern const Parameter<bool> kGfxEnableGfxJobs;            // "gfx-enable-gfx-jobs"
extern const Parameter<bool> kGfxEnableNativeGfxJobs;      // "gfx-enable-native-gfx-jobs"
extern const Parameter<bool> kGfxDisableMTRendering;       // "gfx-disable-mt-rendering"
extern const Parameter<uint64_t> kForceGfxJobs;            // "force-gfx-jobs"
extern const Parameter<bool> kForceGfxDirect;              // "force-gfx-direct"
extern const Parameter<bool> kForceGfxST;                  // "force-gfx-st"
extern const Parameter<bool> kForceGfxMT;                  // "force-gfx-mt"
extern const Parameter<const char*> kGfxJobsSync;          // "gfx-jobs-sync"
extern const Parameter<int32_t> kMaxNumLoopsNoJobBeforeGoingIdle; // "max-num-loops-no-job-before-going-idle"
extern const Parameter<uint32_t> kPreloadManagerThreadStackSize;  // "preload-manager-thread-stack-size"
extern const Parameter<bool> kWaitForNativeDebugger;       // "wait-for-native-debugger"
extern const Parameter<bool> kWaitForManagedDebugger;      // "wait-for-managed-debugger"
extern const Parameter<bool> kHttpFileSystemEnable;        // "http-filesystem-enable"
extern const Parameter<const char*> kHttpFileSystemPrefix; // "http-filesystem-prefix"
extern const Parameter<const char*> kHttpFileSystemApiKey; // "http-filesystem-apikey"
extern const Parameter<const char*> kHttpFileSystemPubKey; // "http-filesystem-pubkey"
}
