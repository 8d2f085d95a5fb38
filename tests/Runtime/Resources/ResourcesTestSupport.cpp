#include "ResourcesTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "tests/Runtime/Mono/ScriptedObjectModel.h"

// Script classes of the texture assets (the script API's graphics module
// declares its own once it exists).
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "Texture2D") { decl.Parent("QueltEngine", "Texture"); }
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "Sprite") { decl.Parent<QueltEngine::Object>(); }

std::vector<CapturedLog>& CapturedLogs()
{
    static std::vector<CapturedLog> logs;
    return logs;
}

namespace
{
void Capture(const LogEntry& entry, LogType, bool)
{
    CapturedLogs().push_back({entry.message ? entry.message : "", entry.file ? entry.file : "", entry.mode});
}

class ResourcesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_Model.Start(&Capture, {"QueltEngine.dll", "QueltEngine.CoreModule.dll"}, {0, 2}); }
    void TearDown() override { m_Model.Stop(); }

private:
    ScriptedObjectModel m_Model;
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ResourcesEnvironment());
} // namespace

void ResourcesTest::SetUp()
{
    m_PM = CreatePathNamePersistentManager();
    std::string pattern = (std::filesystem::temp_directory_path() / "resourcesXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_Dir = pattern;
    CapturedLogs().clear();
}

void ResourcesTest::TearDown()
{
    DestroyPersistentManager();
    std::filesystem::remove_all(m_Dir);
}

std::string ResourcesTest::WriteFile(const char* name, const std::vector<std::pair<int64_t, Object*>>& objects)
{
    const std::string path = m_Dir + "/" + name;
    const core::string p(path.c_str());
    SerializedFileWriter writer;
    m_PM->SetActiveWritingStream(m_PM->StreamIndexForPath(p, 1), &writer.GetExternals());
    for (const auto& entry : objects)
        writer.AddObject(entry.first, *entry.second);
    m_PM->SetActiveWritingStream(-1);
    for (const auto& entry : objects)
        Object::Delete(entry.second);
    EXPECT_TRUE(writer.WriteToFile(p));
    return path;
}

int32_t ResourcesTest::IdOf(const std::string& path, int64_t localID)
{
    return m_PM->GetInstanceIDForFileAndLocalID(core::string(path.c_str()), localID);
}

void ResourcesTest::Unload(const std::vector<int32_t>& ids)
{
    for (int32_t id : ids)
        if (Object::FindLoadedObject(id) != nullptr)
            Object::DestroyByInstanceID(id, false);
}

ScriptingObjectPtr ResourcesTest::TypeObject(const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = std::string(nameSpace) == "System" ? GetCorlibScriptingClass(nameSpace, name)
                                                                   : FindScriptingClass("QueltEngine.CoreModule.dll", nameSpace, name);
    EXPECT_NE(klass, nullptr) << nameSpace << "." << name;
    return klass ? ScriptingClassGetSystemTypeObject(klass) : nullptr;
}

ScriptingStringPtr ResourcesTest::Str(const char* text)
{
    return Scripting::NewStringUTF8(text);
}

int32_t ResourcesTest::InstanceIDOf(ScriptingObjectPtr wrapper)
{
    Object* o = static_cast<Object*>(ScriptingObjectGetCachedPtr(wrapper));
    return o ? o->GetInstanceID() : 0;
}
