#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

// A shader as the rest of the engine looks it up by name.
class Shader
{
public:
    explicit Shader(core::string_ref name) : m_Name(name, kMemShader) {}
    const core::string& GetName() const { return m_Name; }

private:
    core::string m_Name;
};

// A material: a shader and the object's hide flags.
class Material
{
public:
    // A new material for the shader, owned by the caller.
    static Material* CreateMaterial(Shader* shader, int32_t hideFlags);

    Shader* GetShader() const { return m_Shader; }
    int32_t GetHideFlags() const { return m_HideFlags; }

private:
    Material(Shader* shader, int32_t hideFlags) : m_Shader(shader), m_HideFlags(hideFlags) {}
    Shader* m_Shader;
    int32_t m_HideFlags;
};

// Shaders by name, as registered when they load.
class ScriptMapper
{
public:
    // The shader of that name, or null.
    Shader* FindShader(core::string_ref name) const;
    void AddShader(Shader* shader);
    void RemoveShader(Shader* shader);

private:
    std::vector<Shader*> m_Shaders;
};

ScriptMapper& GetScriptMapper();
