#pragma once
// Shared by the resource tests: the object model, the script runtime with the
// core module, a path-name persistent manager, and a bundle folder where each
// test writes its asset files with the engine's writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Serialize/PersistentManager.h"

struct CapturedLog
{
    std::string message;
    std::string file;
    uint32_t mode;
};
std::vector<CapturedLog>& CapturedLogs();

class ResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An asset file in the test folder: objects (local id -> object) written
    // with references resolved against `name`'s stream; the objects are deleted.
    std::string WriteFile(const char* name, const std::vector<std::pair<int64_t, Object*>>& objects);
    // The instance id the persistent manager gives (file, local id).
    int32_t IdOf(const std::string& path, int64_t localID);
    // Deletes the loaded objects of the listed ids.
    void Unload(const std::vector<int32_t>& ids);

    static ScriptingObjectPtr TypeObject(const char* nameSpace, const char* name);
    static ScriptingStringPtr Str(const char* text);
    static int32_t InstanceIDOf(ScriptingObjectPtr wrapper);

    PersistentManager* m_PM = nullptr;
    std::string m_Dir;
};
