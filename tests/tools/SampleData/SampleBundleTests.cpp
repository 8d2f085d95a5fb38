// The sample bundle's global managers file, written by the data builder with
// the engine's own writer, loads back into the manager slots engine start reads.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef QUELT_SAMPLE_BUNDLE_TOOL
#error "QUELT_SAMPLE_BUNDLE_TOOL must name the data builder"
#endif

TEST(SampleBundle, GlobalManagersLoadIntoTheirSlots)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("quelt_sample_bundle_" + std::to_string(getpid()));
    std::filesystem::remove_all(bundle);
    const std::string command = std::string(QUELT_SAMPLE_BUNDLE_TOOL) + " " + bundle.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(bundle / "Info.plist"));
    ASSERT_TRUE(std::filesystem::exists(bundle / "Data" / "boot.config"));

    InitializeObjectModel();
    CreatePathNamePersistentManager();
    const std::string managers = (bundle / "Data" / "globalgamemanagers").string();
    EXPECT_EQ(LoadGlobalManagersNoGraphics(managers), "");
    EXPECT_NE(GetPlayerSettingsPtr(), nullptr);
    EXPECT_NE(GetBuildSettingsPtr(), nullptr);
    EXPECT_EQ(LoadGlobalManagersAndPreloadData(managers, (bundle / "Data" / "globalgamemanagers.assets").string(),
                                               0x000FFFFEu),
              "");
    TimeManager* time = GetTimeManagerIfExists();
    ASSERT_NE(time, nullptr);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(time->GetTimeScale(), 1.0f);
    for (int slot = 0; slot < kManagerCount; ++slot)
        if (Object* manager = GetManagerPtrFromContext(slot))
        {
            SetManagerInContext(slot, nullptr);
            Object::Delete(manager);
        }
    // The preload data loaded from the assets file.
    std::vector<Object*> loaded;
    Object::FindObjectsOfType(Object::GetTypeStatic(), loaded);
    for (Object* o : loaded)
        Object::Delete(o);
    DestroyPersistentManager();
    CleanupObjectModel();
    std::filesystem::remove_all(bundle);
}
