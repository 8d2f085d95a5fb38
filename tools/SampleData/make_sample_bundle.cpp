// Writes the sample application bundle the player runs on: a directory with
// Info.plist and a "Data" folder holding the boot configuration and the global
// managers file, written with the engine's own serialized-file writer.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GraphicsQualitySettingsManagers.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

#include <plist/plist.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static bool WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

static bool WriteInfoPlist(const fs::path& bundle)
{
    plist_t info = plist_new_dict();
    plist_dict_set_item(info, "CFBundleIdentifier", plist_new_string("com.quelt.sample"));
    plist_dict_set_item(info, "CFBundleExecutable", plist_new_string("QueltPlayer"));
    plist_dict_set_item(info, "CFBundleShortVersionString", plist_new_string("1.0.0"));
    plist_dict_set_item(info, "CFBundleVersion", plist_new_string("1"));
    plist_dict_set_item(info, "CFBundleDisplayName", plist_new_string("Quelt Sample"));
    plist_dict_set_item(info, "UIStatusBarHidden", plist_new_bool(1));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(info, &xml, &length);
    const bool ok = xml && WriteText(bundle / "Info.plist", std::string(xml, length));
    plist_to_xml_free(xml);
    plist_free(info);
    return ok;
}

// One object per manager slot, at path id slot + 1, as engine start reads them.
template<class T>
static T* AddManager(SerializedFileWriter& writer, std::vector<Object*>& made, int slot)
{
    T* manager = Object::Produce<T>();
    manager->Reset();
    made.push_back(manager);
    return manager;
}

static bool WriteGlobalManagers(const fs::path& data)
{
    InitializeObjectModel();
    SerializedFileWriter writer;
    std::vector<Object*> made;
    const int slots[] = {kPlayerSettings, kInputManager, kTagManager, kGraphicsSettings, kTimeManager,
                         kBuildSettings, kQualitySettings, kRuntimeInitializeOnLoadManager};
    AddManager<PlayerSettings>(writer, made, kPlayerSettings);
    AddManager<InputManager>(writer, made, kInputManager);
    AddManager<TagManager>(writer, made, kTagManager);
    AddManager<GraphicsSettings>(writer, made, kGraphicsSettings);
    AddManager<TimeManager>(writer, made, kTimeManager);
    BuildSettings* build = AddManager<BuildSettings>(writer, made, kBuildSettings);
    build->m_Version = core::string("4027.1.16f2"); // the engine release this data is built for
    AddManager<QualitySettings>(writer, made, kQualitySettings);
    AddManager<RuntimeInitializeOnLoadManager>(writer, made, kRuntimeInitializeOnLoadManager);
    for (size_t i = 0; i < made.size(); ++i)
        writer.AddObject(slots[i] + 1, *made[i]);
    bool ok = writer.WriteToFile(core::string((data / "globalgamemanagers").string().c_str()));

    // The preload data the graphics start looks for, with nothing to preload.
    SerializedFileWriter assets;
    PreloadData* preload = Object::Produce<PreloadData>();
    preload->Reset();
    made.push_back(preload);
    assets.AddObject(1, *preload);
    ok = ok && assets.WriteToFile(core::string((data / "globalgamemanagers.assets").string().c_str()));
    for (Object* o : made)
        Object::Delete(o);
    CleanupObjectModel();
    return ok;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <bundle-dir>\n", argv[0]);
        return 2;
    }
    const fs::path bundle = argv[1];
    std::error_code ec;
    fs::create_directories(bundle / "Data", ec);
    if (ec)
    {
        std::fprintf(stderr, "cannot create %s: %s\n", (bundle / "Data").c_str(), ec.message().c_str());
        return 1;
    }
    if (!WriteInfoPlist(bundle) || !WriteText(bundle / "Data" / "boot.config", "gfx-enable-gfx-jobs=0\nheadless=1\n"))
    {
        std::fprintf(stderr, "cannot write the sample bundle under %s\n", bundle.c_str());
        return 1;
    }
    if (!WriteGlobalManagers(bundle / "Data"))
    {
        std::fprintf(stderr, "cannot write %s\n", (bundle / "Data" / "globalgamemanagers").c_str());
        return 1;
    }
    return 0;
}
