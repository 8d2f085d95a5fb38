// The sample bundle's global managers file, written by the data builder with
// the engine's own writer, loads back into the manager slots engine start reads.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include <gtest/gtest.h>

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "tests/Runtime/Mono/ScriptedObjectModel.h"
#include "tools/SampleData/FieldKindsScript.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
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

namespace
{
std::string RunBuilder(const std::filesystem::path& bundle, const std::filesystem::path& description, int& status)
{
    const std::filesystem::path log = bundle.string() + ".log";
    const std::string command = std::string(QUELT_SAMPLE_BUNDLE_TOOL) + " '" + bundle.string() + "' '" +
                                description.string() + "' 2>'" + log.string() + "'";
    const int raw = std::system(command.c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(log);
    return text.str();
}
} // namespace

// A mistake in the scene description stops the builder with a message that
// names the entry, before anything half-made is used.
TEST(SampleBundle, FaultyDescriptionsAreRefusedByName)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quelt_sample_descriptions_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string script =
        R"("scripts": [ { "name": "SampleComponent", "namespace": "QueltSample", "assembly": "Assembly-CSharp" } ],)";
    struct Case
    {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"{ \"scene\": ", "not valid JSON"},
        {R"({ "gameObjects": [ { "name": "A" } ] })", "\"scene\" is missing"},
        {R"({ "scene": "S", "gameObjects": [] })", "gameObjects: must be a non-empty array"},
        {R"({ "scene": "S", "gameObjects": [ { "name": "A", "parent": "B" }, { "name": "B" } ] })",
         "gameObjects[0].parent: \"B\" is not an earlier game object"},
        {R"({ "scene": "S", "gameObjects": [ { "name": "A", "position": [1, 2] } ] })",
         "gameObjects[0].position: must be an array of 3 numbers"},
        {R"({ "scene": "S", "gameObjects": [ { "name": "A", "components": [ { "type": "Light" } ] } ] })",
         "gameObjects[0].components[0].type: \"Light\" is not a component type"},
        {R"({ "scene": "S", "gameObjects": [ { "name": "A", "components": [ { "type": "MonoBehaviour", "script": "X" } ] } ] })",
         "gameObjects[0].components[0].script: \"X\" is not in the scripts list"},
        {std::string("{ \"scene\": \"S\", ") + script +
             R"( "gameObjects": [ { "name": "A", "components": [ { "type": "MonoBehaviour", "script": "SampleComponent", "fields": { "speed": 1 } } ] } ] })",
         "has no serialized integer field \"speed\""},
        {std::string("{ \"scene\": \"S\", ") + script +
             R"( "gameObjects": [ { "name": "A", "components": [ { "type": "MonoBehaviour", "script": "SampleComponent", "fields": { "quitAfterFrames": true } } ] } ] })",
         "has no serialized boolean field \"quitAfterFrames\""},
        {R"({ "scene": "S", "gameObjects": [ { "name": "A", "tag": "NoSuchTag" } ] })", "the tag \"NoSuchTag\" is not defined"},
        {R"({ "scene": "S", "sharedTextAssets": -1, "gameObjects": [ { "name": "A" } ] })",
         "sharedTextAssets: must lie in [0, 1000000]"},
        {R"({ "scene": "S", "gameObjects": [ { "name": "A", "components": [ { "type": "Camera", "nearClip": 5, "farClip": 1 } ] } ] })",
         "farClip must be greater than nearClip"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::filesystem::path description = dir / ("case" + std::to_string(index) + ".json");
        std::ofstream(description) << c.text;
        int status = 0;
        const std::string message = RunBuilder(dir / ("bundle" + std::to_string(index++)), description, status);
        EXPECT_EQ(status, 1);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    std::filesystem::remove_all(dir);
}

// The first scene's file holds the described game objects with their
// transforms and components, and references its script asset in the global
// assets file; the build settings name the scene; the Settings bundle and the
// Managed folder exist.
TEST(SampleBundle, SceneFilesHoldTheDescribedObjects)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("quelt_sample_scene_" + std::to_string(getpid()));
    std::filesystem::remove_all(bundle);
    const std::string command = std::string(QUELT_SAMPLE_BUNDLE_TOOL) + " " + bundle.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(bundle / "Settings.bundle" / "Root.plist"));
    EXPECT_TRUE(std::filesystem::is_directory(bundle / "Data" / "Managed"));

    InitializeObjectModel();
    PersistentManager* pm = CreatePathNamePersistentManager();
    const core::string level((bundle / "Data" / "level0").string().c_str());
    SerializedFile* file = pm->GetFileForPath(level);
    ASSERT_NE(file, nullptr);
    dynamic_array<int64_t> ids(kMemTempAlloc);
    dynamic_array<const Type*> types(kMemTempAlloc);
    pm->GetLoadableObjects(level, ids, types);
    std::map<std::string, int> counts;
    for (const Type* t : types)
        ++counts[t ? t->className : "?"];
    EXPECT_EQ(counts["GameObject"], 3);
    EXPECT_EQ(counts["Transform"], 3);
    EXPECT_EQ(counts["Camera"], 1);
    EXPECT_EQ(counts["MonoBehaviour"], 2);
    ASSERT_EQ(file->GetExternalCount(), 1u);
    EXPECT_EQ(std::string(file->GetExternal(0).pathName.c_str()), "globalgamemanagers.assets");

    const std::string managers = (bundle / "Data" / "globalgamemanagers").string();
    EXPECT_EQ(LoadGlobalManagersNoGraphics(managers), "");
    ASSERT_NE(GetBuildSettingsPtr(), nullptr);
    ASSERT_EQ(GetBuildSettingsPtr()->scenes.size(), 1u);
    EXPECT_EQ(std::string(GetBuildSettingsPtr()->scenes[0].c_str()), "Assets/Scenes/Sample.quelt");
    for (int slot = 0; slot < kManagerCount; ++slot)
        if (Object* manager = GetManagerPtrFromContext(slot))
        {
            SetManagerInContext(slot, nullptr);
            Object::Delete(manager);
        }
    DestroyPersistentManager();
    CleanupObjectModel();
    std::filesystem::remove_all(bundle);
}

namespace
{
template<class T>
const T& Element(scriptruntime::Array* array, int i)
{
    return *static_cast<const T*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(array), i, sizeof(T)));
}
std::string Text(scriptruntime::String* s)
{
    return s ? Scripting::StringToCore(reinterpret_cast<ScriptingStringPtr>(s)).c_str() : "<null>";
}
int Length(scriptruntime::Array* array)
{
    return array ? int(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(array))) : -1;
}
} // namespace

// A scene the data builder writes with a script component holding every field
// kind loads back, through the persistent manager, with the values its
// description gave.
TEST(SampleBundle, ScriptFieldsOfEveryKindLoadBackFromTheScene)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("quelt_field_kinds_" + std::to_string(getpid()));
    std::filesystem::remove_all(bundle);
    int status = 0;
    const std::string log = RunBuilder(bundle, QUELT_FIELD_KINDS_SCENE_DESCRIPTION, status);
    ASSERT_EQ(status, 0) << log;

    ScriptedObjectModel model;
    model.Start([](const LogEntry&, LogType, bool) {}, {"QueltEngine.dll", "QueltEngine.CoreModule.dll", "Assembly-CSharp.dll"}, {2, 2, 1});
    PersistentManager* pm = CreatePathNamePersistentManager();
    const std::filesystem::path data = bundle / "Data";
    pm->SetStreamPathRemap(core::string("globalgamemanagers.assets"), core::string((data / "globalgamemanagers.assets").string().c_str()));
    // As the player does: the script assets (preloaded with the global
    // managers) are in memory before the scene's objects read their "m_Script".
    const core::string assets("globalgamemanagers.assets");
    const core::string level((data / "level0").string().c_str());
    dynamic_array<int64_t> ids(kMemTempAlloc);
    dynamic_array<const Type*> types(kMemTempAlloc);
    std::vector<Object*> loaded;
    auto load = [&](const core::string& path) {
        ASSERT_NE(pm->GetFileForPath(path), nullptr) << path.c_str();
        ids.clear();
        types.clear();
        pm->GetLoadableObjects(path, ids, types);
        for (size_t i = 0; i < ids.size(); ++i)
            loaded.push_back(PPtr<Object>::FromInstanceID(pm->GetInstanceIDForFileAndLocalID(path, ids[i])));
    };
    load(assets);
    load(level);
    MonoBehaviour* behaviour = nullptr;
    for (Object* o : loaded)
        if (MonoBehaviour* b = dynamic_cast<MonoBehaviour*>(o))
            behaviour = b;
    ASSERT_NE(behaviour, nullptr);
    auto* f = reinterpret_cast<QueltSample::FieldKinds*>(behaviour->GetInstance());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->flag);
    EXPECT_EQ(f->s8, -7);
    EXPECT_EQ(f->u8, 200);
    EXPECT_EQ(f->s16, -30000);
    EXPECT_EQ(f->u16, 60000);
    EXPECT_EQ(f->ch, u'A');
    EXPECT_EQ(f->i32, -123456);
    EXPECT_EQ(f->u32, 4000000000u);
    EXPECT_EQ(f->i64, -9000000000000);
    EXPECT_EQ(f->u64, 18000000000000000000ull);
    EXPECT_EQ(f->f, 1.5f);
    EXPECT_EQ(f->d, 0.1);
    EXPECT_EQ(Text(f->text), "h\xc3\xa9llo");
    ASSERT_EQ(Length(f->ints), 5);
    const int32_t ints[] = {3, 1, 4, 1, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Element<int32_t>(f->ints, i), ints[i]) << i;
    ASSERT_EQ(Length(f->strings), 3);
    EXPECT_EQ(Text(Element<scriptruntime::String*>(f->strings, 0)), "one");
    EXPECT_EQ(Text(Element<scriptruntime::String*>(f->strings, 1)), "");
    EXPECT_EQ(Text(Element<scriptruntime::String*>(f->strings, 2)), "three");
    EXPECT_EQ(f->pair.count, 9);
    EXPECT_EQ(f->pair.weight, -0.25f);
    ASSERT_NE(f->item, nullptr);
    EXPECT_EQ(f->item->id, 42);
    EXPECT_EQ(Text(f->item->label), "first");
    ASSERT_EQ(Length(f->items), 2);
    EXPECT_EQ(Element<QueltSample::FieldKindsItem*>(f->items, 0)->id, 1);
    EXPECT_EQ(Text(Element<QueltSample::FieldKindsItem*>(f->items, 0)->label), "a");
    EXPECT_EQ(Element<QueltSample::FieldKindsItem*>(f->items, 1)->id, 2);
    EXPECT_EQ(Text(Element<QueltSample::FieldKindsItem*>(f->items, 1)->label), "b");
    const float placement[] = {f->position.x, f->position.y, f->position.z, f->rotation.x, f->rotation.y, f->rotation.z,
                               f->rotation.w, f->bounds.m_Center.x, f->bounds.m_Center.y, f->bounds.m_Center.z,
                               f->bounds.m_Extents.x, f->bounds.m_Extents.y, f->bounds.m_Extents.z};
    const float expected[] = {1, 2, 3, 0, 0.5f, 0, 0.75f, 4, 5, 6, 0.5f, 1, 2};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(placement[i], expected[i]) << i;
    EXPECT_EQ(f->color.r, 0.25f);
    EXPECT_EQ(f->color.g, 0.5f);
    EXPECT_EQ(f->color.b, 0.75f);
    EXPECT_EQ(f->color.a, 1.0f);
    EXPECT_EQ(f->rect.m_XMin, -1.0f);
    EXPECT_EQ(f->rect.m_YMin, -2.0f);
    EXPECT_EQ(f->rect.m_Width, 30.0f);
    EXPECT_EQ(f->rect.m_Height, 40.0f);
    EXPECT_EQ(f->mode, QueltSample::FieldKindsMode::Fast);
    ASSERT_NE(f->sharedA, nullptr);
    EXPECT_EQ(f->sharedA, f->sharedB) << "two reference fields keep sharing one object";
    EXPECT_EQ(f->sharedA->id, 7);
    EXPECT_EQ(Text(f->sharedA->label), "shared");

    for (Object* o : loaded)
        if (MonoBehaviour* b = dynamic_cast<MonoBehaviour*>(o))
            b->ReleaseManagedInstance();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        Object::Delete(*it);
    GetRuntimeScriptList().clear();
    DestroyPersistentManager();
    model.Stop();
    std::filesystem::remove_all(bundle);
}
