#include "tools/SampleData/SampleSceneDescription.h"

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace
{
using nlohmann::json;

// Thrown with the path of the faulty value ("gameObjects[1].position").
struct DescriptionError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    throw DescriptionError(where + ": " + what);
}

void CheckKeys(const json& object, const std::string& where, const std::set<std::string>& known)
{
    if (!object.is_object())
        Fail(where, "must be an object");
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.count(it.key()))
            Fail(where, "unknown key \"" + it.key() + "\"");
}

std::string String(const json& object, const char* key, const std::string& where, bool required,
                   const std::string& fallback = std::string())
{
    if (!object.contains(key))
    {
        if (required)
            Fail(where, std::string("\"") + key + "\" is missing");
        return fallback;
    }
    const json& v = object[key];
    if (!v.is_string() || v.get<std::string>().empty())
        Fail(where + "." + key, "must be a non-empty string");
    return v.get<std::string>();
}

float Float(const json& object, const char* key, const std::string& where, float fallback)
{
    if (!object.contains(key))
        return fallback;
    const json& v = object[key];
    if (!v.is_number())
        Fail(where + "." + key, "must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        Fail(where + "." + key, "is out of range");
    return float(d);
}

bool Bool(const json& object, const char* key, const std::string& where, bool fallback)
{
    if (!object.contains(key))
        return fallback;
    if (!object[key].is_boolean())
        Fail(where + "." + key, "must be true or false");
    return object[key].get<bool>();
}

int64_t Integer(const json& v, const std::string& where, int64_t low, int64_t high)
{
    if (!v.is_number_integer())
        Fail(where, "must be an integer");
    const int64_t i = v.get<int64_t>();
    if (i < low || i > high)
        Fail(where, "must lie in [" + std::to_string(low) + ", " + std::to_string(high) + "]");
    return i;
}

template<size_t N>
std::array<float, N> Vector(const json& object, const char* key, const std::string& where, std::array<float, N> fallback)
{
    if (!object.contains(key))
        return fallback;
    const json& v = object[key];
    const std::string at = where + "." + key;
    if (!v.is_array() || v.size() != N)
        Fail(at, "must be an array of " + std::to_string(N) + " numbers");
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i)
    {
        if (!v[i].is_number() || !std::isfinite(v[i].get<double>()) ||
            std::fabs(v[i].get<double>()) > double(std::numeric_limits<float>::max()))
            Fail(at + "[" + std::to_string(i) + "]", "must be a finite number");
        out[i] = float(v[i].get<double>());
    }
    return out;
}

SampleComponentDescription ParseComponent(const json& c, const std::string& where, const SampleSceneDescription& scene)
{
    SampleComponentDescription out;
    const std::string type = String(c, "type", where, true);
    if (type == "Camera")
    {
        CheckKeys(c, where,
                  {"type", "clearFlags", "backgroundColor", "nearClip", "farClip", "fieldOfView", "orthographic",
                   "orthographicSize", "depth"});
        out.kind = SampleComponentDescription::kCamera;
        SampleCameraDescription& cam = out.camera;
        if (c.contains("clearFlags"))
            cam.clearFlags = uint32_t(Integer(c["clearFlags"], where + ".clearFlags", 1, 4));
        cam.backgroundColor = Vector<4>(c, "backgroundColor", where, cam.backgroundColor);
        cam.nearClip = Float(c, "nearClip", where, cam.nearClip);
        cam.farClip = Float(c, "farClip", where, cam.farClip);
        cam.fieldOfView = Float(c, "fieldOfView", where, cam.fieldOfView);
        cam.orthographic = Bool(c, "orthographic", where, cam.orthographic);
        cam.orthographicSize = Float(c, "orthographicSize", where, cam.orthographicSize);
        cam.depth = Float(c, "depth", where, cam.depth);
        if (!(cam.farClip > cam.nearClip))
            Fail(where, "farClip must be greater than nearClip");
        if (!(cam.fieldOfView > 0.0f && cam.fieldOfView < 180.0f))
            Fail(where + ".fieldOfView", "must lie between 0 and 180 degrees");
    }
    else if (type == "MonoBehaviour")
    {
        CheckKeys(c, where, {"type", "script", "enabled", "fields", "values"});
        out.kind = SampleComponentDescription::kScript;
        out.script.script = String(c, "script", where, true);
        if (scene.FindScript(out.script.script) < 0)
            Fail(where + ".script", "\"" + out.script.script + "\" is not in the scripts list");
        out.script.enabled = Bool(c, "enabled", where, true);
        if (c.contains("fields"))
        {
            const json& fields = c["fields"];
            if (!fields.is_object())
                Fail(where + ".fields", "must be an object");
            for (auto it = fields.begin(); it != fields.end(); ++it)
            {
                SampleFieldValue& field = out.script.fields[it.key()];
                field.isBoolean = it.value().is_boolean();
                field.value = field.isBoolean ? int32_t(it.value().get<bool>())
                                              : int32_t(Integer(it.value(), where + ".fields." + it.key(),
                                                                std::numeric_limits<int32_t>::min(),
                                                                std::numeric_limits<int32_t>::max()));
            }
        }
        if (c.contains("values"))
        {
            if (!c["values"].is_object())
                Fail(where + ".values", "must be an object");
            out.script.valuesJson = c["values"].dump();
        }
    }
    else
        Fail(where + ".type", "\"" + type + "\" is not a component type of the sample scene (Camera, MonoBehaviour)");
    return out;
}
} // namespace

int SampleSceneDescription::FindScript(const std::string& name) const
{
    for (size_t i = 0; i < scripts.size(); ++i)
        if (scripts[i].name == name)
            return int(i);
    return -1;
}

bool ParseSampleSceneDescription(const std::string& text, SampleSceneDescription& out, std::string& error)
{
    out = SampleSceneDescription();
    try
    {
        const json root = json::parse(text);
        CheckKeys(root, "description", {"scene", "splashScreen", "sharedTextAssets", "scripts", "gameObjects"});
        out.scenePath = String(root, "scene", "description", true);
        out.splashScreen = Bool(root, "splashScreen", "description", false);
        if (root.contains("sharedTextAssets"))
            out.sharedTextAssets = int32_t(Integer(root["sharedTextAssets"], "sharedTextAssets", 0, 1000000));

        if (root.contains("scripts"))
        {
            if (!root["scripts"].is_array())
                Fail("scripts", "must be an array");
            for (size_t i = 0; i < root["scripts"].size(); ++i)
            {
                const std::string where = "scripts[" + std::to_string(i) + "]";
                const json& s = root["scripts"][i];
                CheckKeys(s, where, {"name", "namespace", "assembly"});
                SampleScriptDescription script;
                script.name = String(s, "name", where, true);
                script.nameSpace = s.contains("namespace") ? String(s, "namespace", where, false) : std::string();
                script.assembly = String(s, "assembly", where, true);
                if (out.FindScript(script.name) >= 0)
                    Fail(where + ".name", "\"" + script.name + "\" is listed twice");
                out.scripts.push_back(script);
            }
        }

        if (!root.contains("gameObjects") || !root["gameObjects"].is_array() || root["gameObjects"].empty())
            Fail("gameObjects", "must be a non-empty array");
        const json& objects = root["gameObjects"];
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const std::string where = "gameObjects[" + std::to_string(i) + "]";
            const json& g = objects[i];
            CheckKeys(g, where,
                      {"name", "tag", "layer", "active", "position", "rotation", "scale", "parent", "components"});
            SampleGameObjectDescription go;
            go.name = String(g, "name", where, true);
            go.tag = String(g, "tag", where, false, go.tag);
            if (g.contains("layer"))
                go.layer = uint32_t(Integer(g["layer"], where + ".layer", 0, 31));
            go.active = Bool(g, "active", where, true);
            go.position = Vector<3>(g, "position", where, go.position);
            go.rotation = Vector<3>(g, "rotation", where, go.rotation);
            go.scale = Vector<3>(g, "scale", where, go.scale);
            if (g.contains("parent"))
            {
                // Parents come first, so the hierarchy cannot loop.
                const std::string parent = String(g, "parent", where, false);
                for (size_t p = 0; p < out.gameObjects.size(); ++p)
                    if (out.gameObjects[p].name == parent)
                        go.parent = int(p);
                if (go.parent < 0)
                    Fail(where + ".parent", "\"" + parent + "\" is not an earlier game object");
            }
            if (g.contains("components"))
            {
                if (!g["components"].is_array())
                    Fail(where + ".components", "must be an array");
                bool hasCamera = false;
                for (size_t c = 0; c < g["components"].size(); ++c)
                {
                    const std::string at = where + ".components[" + std::to_string(c) + "]";
                    go.components.push_back(ParseComponent(g["components"][c], at, out));
                    if (go.components.back().kind == SampleComponentDescription::kCamera)
                    {
                        if (hasCamera)
                            Fail(at, "a game object holds one Camera at most");
                        hasCamera = true;
                    }
                }
            }
            out.gameObjects.push_back(go);
        }
    }
    catch (const json::exception& e)
    {
        error = std::string("not valid JSON: ") + e.what();
        return false;
    }
    catch (const DescriptionError& e)
    {
        error = e.what();
        return false;
    }
    return true;
}
