#pragma once
// The readable description of the sample scene (sample_scene.json): the
// scene's path in the build settings, the script classes it uses, and its game
// objects with their placement, parent and components. Parsing checks every
// value, so a mistake in the file is reported by name instead of producing a
// bundle the player cannot use.
//
// {
//   "scene": "Assets/Scenes/Sample.quelt",
//   "splashScreen": false (the first scene loads behind the splash screen when true),
//   "sharedTextAssets": 0 (text assets the scene's shared-assets file holds and
//                          its preload data lists: a scene with that much to load),
//   "scripts": [ { "name": "SampleComponent", "namespace": "QueltSample", "assembly": "Assembly-CSharp" } ],
//   "gameObjects": [
//     { "name": "Main Camera", "tag": "MainCamera", "layer": 0, "active": true,
//       "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//       "parent": "<name of an earlier game object>",
//       "components": [
//         { "type": "Camera", "clearFlags": 1-4, "backgroundColor": [r, g, b, a], "nearClip": n,
//           "farClip": f, "fieldOfView": degrees, "orthographic": false, "orthographicSize": s, "depth": d },
//         { "type": "MonoBehaviour", "script": "<script name>", "enabled": true,
//           "fields": { "<field>": <integer>, "<field>": true or false },
//           "values": { <any serialized fields in the engine's JSON form of script objects> } } ] } ]
// }
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SampleScriptDescription
{
    std::string name;
    std::string nameSpace;
    std::string assembly;
};

struct SampleCameraDescription
{
    uint32_t clearFlags = 1;
    std::array<float, 4> backgroundColor = {0.19215687f, 0.30196080f, 0.47450981f, 0.0f};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float fieldOfView = 60.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float depth = 0.0f;
};

// A serialized field's value: an integer for an int field, true or false for a bool one.
struct SampleFieldValue
{
    bool isBoolean = false;
    int32_t value = 0;    // 0 or 1 for a boolean
};

struct SampleScriptComponentDescription
{
    std::string script;    // a name from the scripts list
    bool enabled = true;
    std::map<std::string, SampleFieldValue> fields;
    // Set after `fields` through the engine's JSON reader of script objects:
    // every field kind in its JSON form (empty: nothing).
    std::string valuesJson;
};

struct SampleComponentDescription
{
    enum Kind
    {
        kCamera,
        kScript
    };
    Kind kind = kCamera;
    SampleCameraDescription camera;
    SampleScriptComponentDescription script;
};

struct SampleGameObjectDescription
{
    std::string name;
    std::string tag = "Untagged";
    uint32_t layer = 0;
    bool active = true;
    std::array<float, 3> position = {0, 0, 0};
    std::array<float, 3> rotation = {0, 0, 0};    // Euler angles in degrees
    std::array<float, 3> scale = {1, 1, 1};
    int parent = -1;    // index of an earlier game object, -1 for a root
    std::vector<SampleComponentDescription> components;
};

struct SampleSceneDescription
{
    std::string scenePath;
    bool splashScreen = false;
    int32_t sharedTextAssets = 0;
    std::vector<SampleScriptDescription> scripts;
    std::vector<SampleGameObjectDescription> gameObjects;

    int FindScript(const std::string& name) const;
};

// False with a message naming the faulty entry when the text is not a valid description.
bool ParseSampleSceneDescription(const std::string& text, SampleSceneDescription& out, std::string& error);
