#include "tools/SampleData/SampleBundleWriter.h"

#include "Game/Sample/SampleComponent.h"
#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/QuaternionMath.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GraphicsQualitySettingsManagers.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptComponents.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Transform/Transform.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Stream names: the files reference each other by these, relative to the
// player's data folder.
const char* const kGlobalManagersFile = "globalgamemanagers";
const char* const kGlobalAssetsFile = "globalgamemanagers.assets";
const char* const kLevelFile = "level0";
const char* const kSharedAssetsFile = "sharedassets0.assets";

// The engine release this data is built for (the build settings' version).
const char* const kEngineVersion = "4027.1.16f2";

bool WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

bool WritePlist(const fs::path& path, plist_t root)
{
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    const bool ok = xml && WriteText(path, std::string(xml, length));
    plist_to_xml_free(xml);
    plist_free(root);
    return ok;
}

bool WriteInfoPlist(const fs::path& bundle)
{
    plist_t info = plist_new_dict();
    plist_dict_set_item(info, "CFBundleIdentifier", plist_new_string("com.quelt.sample"));
    plist_dict_set_item(info, "CFBundleExecutable", plist_new_string("QueltPlayer"));
    plist_dict_set_item(info, "CFBundleShortVersionString", plist_new_string("1.0.0"));
    plist_dict_set_item(info, "CFBundleVersion", plist_new_string("1"));
    plist_dict_set_item(info, "CFBundleDisplayName", plist_new_string("Quelt Sample"));
    plist_dict_set_item(info, "UIStatusBarHidden", plist_new_bool(1));
    return WritePlist(bundle / "Info.plist", info);
}

plist_t Specifier(const char* type, const char* title, const char* key, plist_t defaultValue)
{
    plist_t entry = plist_new_dict();
    plist_dict_set_item(entry, "Type", plist_new_string(type));
    plist_dict_set_item(entry, "Title", plist_new_string(title));
    if (key != nullptr)
        plist_dict_set_item(entry, "Key", plist_new_string(key));
    if (defaultValue != nullptr)
        plist_dict_set_item(entry, "DefaultValue", defaultValue);
    return entry;
}

// The application's page in the system settings: the player registers the
// declared defaults into the user defaults at start.
bool WriteSettingsBundle(const fs::path& bundle)
{
    plist_t specifiers = plist_new_array();
    plist_array_append_item(specifiers, Specifier("PSGroupSpecifier", "Sample", nullptr, nullptr));
    plist_array_append_item(specifiers, Specifier("PSToggleSwitchSpecifier", "Sound", "sample_sound_enabled", plist_new_bool(1)));
    plist_array_append_item(specifiers, Specifier("PSTextFieldSpecifier", "Player name", "sample_player_name", plist_new_string("Player")));
    plist_array_append_item(specifiers, Specifier("PSMultiValueSpecifier", "Quality", "sample_quality_level", plist_new_uint(1)));
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "StringsTable", plist_new_string("Root"));
    plist_dict_set_item(root, "PreferenceSpecifiers", specifiers);
    return WritePlist(bundle / "Settings.bundle" / "Root.plist", root);
}

// Produces the engine objects of the bundle with the instance ids that the
// persistent manager gives their place in the files, so that references
// between them are written as (file, path id).
class BundleBuilder
{
public:
    explicit BundleBuilder(PersistentManager& pm) : m_PM(pm) {}

    ~BundleBuilder()
    {
        // Script components give their script instances back first; then
        // every object goes, the script manager last (scripts reach it).
        for (Object* o : m_Made)
            if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(o))
                behaviour->ReleaseManagedInstance();
        Object* mono = GetManagerPtrFromContext(kMonoManager);
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        {
            Object* o = *it;
            if (o == mono)
                continue;
            for (int slot = 0; slot < kManagerCount; ++slot)
                if (GetManagerPtrFromContext(slot) == o)
                    SetManagerInContext(slot, nullptr);
            Object::Delete(o);
        }
        if (mono != nullptr)
        {
            SetManagerInContext(kMonoManager, nullptr);
            Object::Delete(mono);
        }
    }

    template<class T>
    T* Make(const char* stream, int64_t pathID)
    {
        const int32_t id = m_PM.GetInstanceIDForFileAndLocalID(core::string(stream), pathID);
        Object* o = Object::Produce(T::GetTypeStatic(), T::GetTypeStatic(), id, kMemBaseObject, kCreateObjectDefault);
        T* typed = static_cast<T*>(o);
        if (typed != nullptr)
        {
            m_Made.push_back(typed);
            m_Files[stream].emplace_back(pathID, typed);
        }
        return typed;
    }

    // Writes every object made for the stream into `path`, in path-id order.
    bool WriteFile(const char* stream, const fs::path& path)
    {
        SerializedFileWriter writer;
        const int32_t index = m_PM.StreamIndexForPath(core::string(stream), 1);
        m_PM.SetActiveWritingStream(index, &writer.GetExternals());
        for (const auto& [pathID, object] : m_Files[stream])
        {
            // Script assets carry their assembly name in the stored form players read.
            if (MonoScript* script = dynamic_cast<MonoScript*>(object))
                AddMonoScriptToFile(writer, pathID, *script);
            else
                writer.AddObject(pathID, *object);
        }
        m_PM.SetActiveWritingStream(-1);
        return writer.WriteToFile(core::string(path.string().c_str()));
    }

private:
    PersistentManager& m_PM;
    std::vector<Object*> m_Made;
    std::map<std::string, std::vector<std::pair<int64_t, Object*>>> m_Files;
};

template<class T>
T* AddManager(BundleBuilder& builder, int slot)
{
    T* manager = builder.template Make<T>(kGlobalManagersFile, slot + 1);
    manager->Reset();
    return manager;
}

// The assemblies the script manager loads: the engine's two, then every
// assembly the scene's scripts name.
void ListAssemblies(const SampleSceneDescription& scene, std::vector<std::string>& names, std::vector<uint32_t>& kinds)
{
    names = {"QueltEngine.dll", "QueltEngine.CoreModule.dll"};
    kinds = {2, 2};
    for (const SampleScriptDescription& s : scene.scripts)
    {
        const std::string file = s.assembly + ".dll";
        if (std::find(names.begin(), names.end(), file) == names.end())
        {
            names.push_back(file);
            kinds.push_back(1);
        }
    }
}

bool SetScriptFields(MonoBehaviour& behaviour, const SampleScriptComponentDescription& description, std::string& error)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (instance == nullptr)
    {
        error = "script \"" + description.script + "\" has no script class in the linked game code";
        return false;
    }
    const std::vector<ScriptSerializedField>& fields = GetScriptSerializedFields(behaviour.GetClass());
    for (const auto& [name, value] : description.fields)
    {
        const ScriptSerializedField* field = nullptr;
        for (const ScriptSerializedField& f : fields)
            if (name == f.name)
                field = &f;
        const ScriptSerializedField::Kind kind = value.isBoolean ? ScriptSerializedField::kBool : ScriptSerializedField::kInt32;
        if (field == nullptr || field->kind != kind)
        {
            error = "script \"" + description.script + "\" has no serialized " + (value.isBoolean ? "boolean" : "integer") +
                    " field \"" + name + "\"";
            return false;
        }
        char* at = reinterpret_cast<char*>(instance) + field->offset;
        if (value.isBoolean)
            *reinterpret_cast<bool*>(at) = value.value != 0;
        else
            std::memcpy(at, &value.value, sizeof(value.value));
    }
    if (!description.valuesJson.empty())
    {
        core::string text(description.valuesJson.c_str());
        core::string jsonError;
        if (!JSONUtility::DeserializeIntoObject(text, instance, jsonError, 0))
        {
            error = "script \"" + description.script + "\": values: " + jsonError.c_str();
            return false;
        }
    }
    return true;
}

bool BuildAndWrite(const fs::path& data, const SampleSceneDescription& scene, std::string& error)
{
    PersistentManager& pm = *GetPersistentManager();
    BundleBuilder builder(pm);

    // --- global managers (path id = slot + 1)
    PlayerSettings* player = AddManager<PlayerSettings>(builder, kPlayerSettings);
    player->companyName = core::string("Quelt");
    player->productName = core::string("Quelt Sample");
    // Without the splash screen the first scene loads at once; with it, in
    // the background while frames run.
    player->GetSplashScreen().m_ShowQueltSplashScreen = scene.splashScreen;
    AddManager<InputManager>(builder, kInputManager);
    TagManager* tags = AddManager<TagManager>(builder, kTagManager);
    AddManager<GraphicsSettings>(builder, kGraphicsSettings);
    AddManager<TimeManager>(builder, kTimeManager);
    BuildSettings* build = AddManager<BuildSettings>(builder, kBuildSettings);
    build->m_Version = core::string(kEngineVersion);
    build->scenes.push_back(core::string(scene.scenePath.c_str()));
    AddManager<QualitySettings>(builder, kQualitySettings);
    AddManager<RuntimeInitializeOnLoadManager>(builder, kRuntimeInitializeOnLoadManager);
    // Runs the script components' Start calls and coroutines.
    AddManager<DelayedCallManager>(builder, kDelayedCallManager);

    // The script manager names the assemblies; it is also the one the
    // script assets below resolve their classes through.
    MonoManager* mono = builder.Make<MonoManager>(kGlobalManagersFile, kMonoManager + 1);
    SetManagerInContext(kMonoManager, mono);
    std::vector<std::string> assemblies;
    std::vector<uint32_t> kinds;
    ListAssemblies(scene, assemblies, kinds);
    mono->SetAssemblies(assemblies, kinds);
    mono->AwakeFromLoad(kDefaultAwakeFromLoad);

    // --- script assets (globalgamemanagers.assets: preload data 1, scripts 2...)
    PreloadData* globalPreload = builder.Make<PreloadData>(kGlobalAssetsFile, 1);
    globalPreload->Reset();
    std::vector<MonoScript*> scripts;
    for (size_t i = 0; i < scene.scripts.size(); ++i)
    {
        const SampleScriptDescription& s = scene.scripts[i];
        MonoScript* script = builder.Make<MonoScript>(kGlobalAssetsFile, int64_t(i) + 2);
        script->Reset();
        script->SetName(s.name.c_str());
        script->Init(core::string(), core::string(s.name.c_str()), core::string(s.nameSpace.c_str()),
                     core::string(s.assembly.c_str()));
        script->RebuildCache();
        if (script->GetClass() == nullptr)
        {
            error = "script class " + (s.nameSpace.empty() ? s.name : s.nameSpace + "." + s.name) + " of " +
                    s.assembly + " is not declared by the linked game code";
            return false;
        }
        AddToRuntimeScriptList(script->GetInstanceID());    // the script manager's m_Scripts
        globalPreload->m_Assets.push_back(PPtr<Object>(script));
        scripts.push_back(script);
    }

    // --- the scene (level0), path ids in description order
    int64_t nextPathID = 1;
    std::vector<GameObject*> gameObjects;
    std::vector<Transform*> transforms;
    std::set<MonoScript*> sceneScripts;
    for (const SampleGameObjectDescription& g : scene.gameObjects)
    {
        GameObject* go = builder.Make<GameObject>(kLevelFile, nextPathID++);
        go->Reset();
        go->SetName(g.name.c_str());
        go->SetLayer(g.layer);
        const int tag = tags->StringToTag(core::string(g.tag.c_str()));
        if (tag < 0)
        {
            error = "game object \"" + g.name + "\": the tag \"" + g.tag + "\" is not defined";
            return false;
        }
        go->SetTag(uint16_t(tag));
        // Before it has components, activating only sets the stored flag.
        if (g.active)
            go->Activate();

        Transform* t = builder.Make<Transform>(kLevelFile, nextPathID++);
        const float toRadians = float(M_PI / 180.0);
        const Quaternionf rotation = EulerToQuaternion(
            Vector3f(g.rotation[0] * toRadians, g.rotation[1] * toRadians, g.rotation[2] * toRadians), kDefaultRotationOrder);
        t->SetSerializedPlacement(Vector3f(g.position[0], g.position[1], g.position[2]), rotation,
                                  Vector3f(g.scale[0], g.scale[1], g.scale[2]));
        if (g.parent >= 0)
        {
            Transform* parent = transforms[size_t(g.parent)];
            t->SetParentInternal(parent);
            parent->GetChildrenInternal().push_back(t);
        }
        go->AppendComponentNoHookup(t);

        for (const SampleComponentDescription& c : g.components)
        {
            if (c.kind == SampleComponentDescription::kCamera)
            {
                Camera* camera = builder.Make<Camera>(kLevelFile, nextPathID++);
                camera->Reset();
                const SampleCameraDescription& d = c.camera;
                camera->SetClearFlags(d.clearFlags);
                camera->SetBackgroundColor(d.backgroundColor[0], d.backgroundColor[1], d.backgroundColor[2],
                                           d.backgroundColor[3]);
                camera->SetNear(d.nearClip);
                camera->SetFar(d.farClip);
                camera->SetFov(d.fieldOfView);
                camera->SetOrthographic(d.orthographic);
                camera->SetOrthographicSize(d.orthographicSize);
                camera->SetDepth(d.depth);
                camera->SetEnabled(true);
                go->AppendComponentNoHookup(camera);
            }
            else
            {
                MonoScript* script = scripts[size_t(scene.FindScript(c.script.script))];
                MonoBehaviour* behaviour = builder.Make<MonoBehaviour>(kLevelFile, nextPathID++);
                behaviour->SetScript(script);
                if (!SetScriptFields(*behaviour, c.script, error))
                    return false;
                behaviour->SetEnabled(c.script.enabled);
                go->AppendComponentNoHookup(behaviour);
                sceneScripts.insert(script);
            }
        }
        gameObjects.push_back(go);
        transforms.push_back(t);
    }

    // --- the scene's shared assets: its preload data lists the assets the scene uses
    PreloadData* scenePreload = builder.Make<PreloadData>(kSharedAssetsFile, 1);
    scenePreload->Reset();
    for (MonoScript* script : scripts)
        if (sceneScripts.count(script))
            scenePreload->m_Assets.push_back(PPtr<Object>(script));
    for (int32_t i = 0; i < scene.sharedTextAssets; ++i)
    {
        TextAsset* text = builder.Make<TextAsset>(kSharedAssetsFile, int64_t(i) + 2);
        const std::string name = "Text" + std::to_string(i);
        text->SetName(name.c_str());
        text->SetScript(core::string(("text asset " + std::to_string(i)).c_str()));
        scenePreload->m_Assets.push_back(PPtr<Object>(text));
    }

    const std::pair<const char*, const char*> files[] = {{kGlobalManagersFile, kGlobalManagersFile},
                                                         {kGlobalAssetsFile, kGlobalAssetsFile},
                                                         {kLevelFile, kLevelFile},
                                                         {kSharedAssetsFile, kSharedAssetsFile}};
    for (const auto& [stream, name] : files)
        if (!builder.WriteFile(stream, data / name))
        {
            error = std::string("cannot write ") + (data / name).string();
            return false;
        }
    return true;
}
} // namespace

bool WriteSampleBundle(const std::string& bundleFolder, const SampleSceneDescription& scene, std::string& error)
{
    const fs::path bundle = fs::absolute(bundleFolder);
    const fs::path data = bundle / "Data";
    std::error_code ec;
    for (const fs::path& folder : {data, data / "Managed", bundle / "Settings.bundle"})
    {
        fs::create_directories(folder, ec);
        if (ec)
        {
            error = "cannot create " + folder.string() + ": " + ec.message();
            return false;
        }
    }
    if (!WriteInfoPlist(bundle) || !WriteSettingsBundle(bundle) ||
        !WriteText(data / "boot.config", "gfx-enable-gfx-jobs=0\n"))
    {
        error = "cannot write the bundle's property lists or boot configuration";
        return false;
    }

    RegisterSampleGameCode();    // the game code's script classes are linked in
    // The engine's own messages (script classes this builder does not use)
    // are not the builder's output; its errors come back in `error`.
    SetConsoleHook([](int, const char*, va_list) { return false; });
    InitializeObjectModel();
    RegisterInternalCalls();
    if (!StartScriptRuntime("", "", 0, nullptr))
    {
        CleanupObjectModel();
        error = "the script runtime did not start";
        return false;
    }
    InitializeScriptComponents();
    CreatePathNamePersistentManager();
    bool ok = BuildAndWrite(data, scene, error);
    GetRuntimeScriptList().clear();
    DestroyPersistentManager();
    CleanupScriptComponents();
    StopScriptRuntime();
    CleanupObjectModel();
    return ok;
}
