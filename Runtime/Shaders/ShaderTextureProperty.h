#pragma once

#include <cstdint>

// The first six words of a texture property's value.
struct ShaderTextureProperty
{
    int32_t textureID;
    int32_t dimension;
    int32_t declaredDimension;  // 1 accepts any dimension
    int32_t textureWord;
    int32_t bindMultisampled;
    int32_t defaultName;  // FastPropertyName id, -1 none

    // Stores the texture; a dimension that differs from the declared one is
    // reported (the values are stored anyway).
    void SetTexture(int32_t id, int32_t dim, int32_t word, int32_t bindMSRequest, int propertyNameID);
    // Record of a serialized default ("m_TexDim", "m_DefaultName").
    void InitFromDefault(int32_t texDim, const char* defaultNameText);
    struct Binding
    {
        int32_t unit, samplerIndex, multisampled, textureID;
    };
    // Binding for a sampler; a multisample mismatch binds the default
    // texture of the dimension instead (with an error).
    void MakeBinding(int32_t unit, int32_t samplerIndex, bool samplerMultisampled, Binding& out) const;
};
static_assert(sizeof(ShaderTextureProperty) == 24, "texture record layout");

// "any", "2D", "CUBE"... for messages.
const char* GetTextureDimensionName(int32_t dimension);

// Default texture ids by dimension, set by the texture system; 0 when none.
int32_t GetDefaultTextureForDimension(int32_t dimension);
void SetDefaultTextureForDimension(int32_t dimension, int32_t textureID);
