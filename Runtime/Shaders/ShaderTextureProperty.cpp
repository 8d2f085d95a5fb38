#include "Runtime/Shaders/ShaderTextureProperty.h"

#include <atomic>
#include <cstdio>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
std::atomic<int32_t> s_DefaultTextures[7];
}

const char* GetTextureDimensionName(int32_t dimension)
{
    static const char* const kNames[] = {"any", "any", "2D", "3D", "CUBE", "2DArray", "CubeArray"};
    return dimension >= 0 && dimension < 7 ? kNames[dimension] : "unknown";
}

int32_t GetDefaultTextureForDimension(int32_t dimension)
{
    return dimension >= 0 && dimension < 7 ? s_DefaultTextures[dimension].load(std::memory_order_relaxed) : 0;
}

void SetDefaultTextureForDimension(int32_t dimension, int32_t textureID)
{
    if (dimension >= 0 && dimension < 7)
        s_DefaultTextures[dimension].store(textureID, std::memory_order_relaxed);
}

void ShaderTextureProperty::SetTexture(int32_t id, int32_t dim, int32_t word, int32_t bindMSRequest, int propertyNameID)
{
    textureID = id;
    dimension = dim;
    if ((id != 0 || dim != 0) && declaredDimension != 1 && dim != declaredDimension)
    {
        char text[512];
        std::snprintf(text, sizeof(text), "Error assigning %s texture to %s texture property '%s': Dimensions must match", GetTextureDimensionName(dim),
                      GetTextureDimensionName(declaredDimension), FastPropertyName::GetName(propertyNameID));
        ErrorString(text);
    }
    textureWord = word;
    bindMultisampled = bindMSRequest == 1 ? 1 : 0;
}

void ShaderTextureProperty::InitFromDefault(int32_t texDim, const char* defaultNameText)
{
    textureID = 0;
    declaredDimension = texDim;
    bindMultisampled = 0;
    FastPropertyName name;
    name.Init(defaultNameText);
    defaultName = name.index;
}

void ShaderTextureProperty::MakeBinding(int32_t unit, int32_t samplerIndex, bool samplerMultisampled, Binding& out) const
{
    out.unit = unit;
    out.samplerIndex = samplerIndex;
    const bool recordMS = bindMultisampled != 0;
    if (recordMS != samplerMultisampled)
    {
        if (recordMS)
            ErrorString("A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid undefined behavior. Please use "
                        "Texture2DMS in the shader.");
        else
            ErrorString("A non-multisampled texture being bound to a multisampled sampler. Disabling in order to avoid undefined behavior. Please "
                        "enable the bindMS flag on the texture.");
        out.multisampled = bindMultisampled;
        out.textureID = GetDefaultTextureForDimension(dimension);
        return;
    }
    out.multisampled = samplerMultisampled ? 1 : 0;
    out.textureID = textureID != 0 ? textureID : GetDefaultTextureForDimension(dimension);
}
