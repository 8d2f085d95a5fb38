#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cstring>

Material* Material::CreateMaterial(Shader* shader, int32_t hideFlags)
{
    return new Material(shader, hideFlags);
}

Shader* ScriptMapper::FindShader(core::string_ref name) const
{
    for (Shader* shader : m_Shaders)
    {
        const core::string& n = shader->GetName();
        if (n.size() == name.size() && std::memcmp(n.c_str(), name.data(), name.size()) == 0)
            return shader;
    }
    return nullptr;
}

void ScriptMapper::AddShader(Shader* shader)
{
    if (shader != nullptr)
        m_Shaders.push_back(shader);
}

void ScriptMapper::RemoveShader(Shader* shader)
{
    m_Shaders.erase(std::remove(m_Shaders.begin(), m_Shaders.end(), shader), m_Shaders.end());
}

ScriptMapper& GetScriptMapper()
{
    static ScriptMapper mapper;
    return mapper;
}
