#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTextureProperty.h"

enum ShaderPropertyKind
{
    kShaderPropFloat = 0,
    kShaderPropVector,
    kShaderPropMatrix,
    kShaderPropTexture,
    kShaderPropConstantBuffer,
    kShaderPropBuffer,
    kShaderPropKindCount
};

// A texture property name and the names of its "_ST", "_TexelSize" and
// "_HDR" vectors (-1: built from the name when first needed).
struct FastTexturePropertyName
{
    FastPropertyName name, scaleOffsetName, texelSizeName, hdrName;
    FastTexturePropertyName() = default;
    explicit FastTexturePropertyName(FastPropertyName n) : name(n) {}
    explicit FastTexturePropertyName(const char* n) : name(n) {}
};

// The 36-byte value of a texture property.
struct ShaderTextureValue
{
    ShaderTextureProperty texture;
    int32_t scaleOffsetIndex;  // relative to the first vector; -1 none
    int32_t texelSizeIndex;
    int32_t hdrIndex;
};
static_assert(sizeof(ShaderTextureValue) == 36, "texture value layout");

// What a texture object answers about itself when a sheet stores it.
class ShaderTextureSource
{
public:
    virtual ~ShaderTextureSource() = default;
    virtual int32_t GetTextureID() const = 0;
    virtual int32_t GetUnscaledTextureID() const { return GetTextureID(); }
    virtual int32_t GetDimension() const = 0;
    virtual int32_t GetShaderTextureWord() const { return 0; }
    virtual bool GetBindMultisampled() const { return false; }
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetDataWidth() const { return GetWidth(); }
    virtual int32_t GetDataHeight() const { return GetHeight(); }
    virtual float GetTexelSizeX() const { return GetWidth() > 0 ? 1.0f / float(GetWidth()) : 1.0f; }
    virtual float GetTexelSizeY() const { return GetHeight() > 0 ? 1.0f / float(GetHeight()) : 1.0f; }
    // Render textures that may not be sampled right now answer true.
    virtual bool MustNotBeSampled() const { return false; }
    virtual void GetHDRDecodeFields(int32_t& mode, int32_t& colorSpace) const { mode = 0, colorSpace = 0; }
};

// Input of SetTextureFromValues.
struct TexturePropertyValues
{
    int32_t textureID = 0, dimension = 0, textureWord = 0;
    uint8_t bindMultisampled = 0;
    float texelSize[4] = {1, 1, 1, 1};
    float decode[4] = {1, 1, 0, 0};
};

// Serialized default texture of a shader property.
struct ShaderDefaultTexture
{
    int32_t declaredDimension = 2;  // "m_TexDim"
    const char* defaultName = "";   // "m_DefaultName"
};

// HDR decode values of a texture's decode mode for shaders.
void GetTextureDecodeValues(int32_t mode, int32_t colorSpace, float out[4]);
// 1 when the project renders in linear colour space.
bool IsActiveColorSpaceLinear();

// Constant-buffer support of the current device, filled by the device.
struct ShaderConstantBufferCaps
{
    bool supported = false;
    int32_t minOffsetAlignment = 0;
};
ShaderConstantBufferCaps& GetShaderConstantBufferCaps();

// A flat array that either owns its storage or views someone else's block.
template<class T>
class SheetArray
{
public:
    SheetArray() = default;
    ~SheetArray() { Free(); }
    SheetArray(const SheetArray&) = delete;
    SheetArray& operator=(const SheetArray&) = delete;
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity; }
    bool owns_data() const { return m_Owns; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    void reserve(size_t n)
    {
        if (n <= m_Capacity && m_Owns)
            return;
        n = n < m_Size ? m_Size : n;
        T* data = static_cast<T*>(::operator new(n * sizeof(T) + 1, std::align_val_t(16)));
        if (m_Size)
            std::memcpy(data, m_Data, m_Size * sizeof(T));
        Free();
        m_Data = data, m_Capacity = n, m_Owns = true;
    }
    void resize_uninitialized(size_t n)
    {
        if (n > m_Capacity || !m_Owns)
            reserve(n > m_Capacity * 2 ? n : m_Capacity * 2 + 4);
        m_Size = n;
    }
    void insert(size_t at, const T& v)
    {
        resize_uninitialized(m_Size + 1);
        std::memmove(m_Data + at + 1, m_Data + at, (m_Size - 1 - at) * sizeof(T));
        m_Data[at] = v;
    }
    void clear(bool keepMemory)
    {
        if (keepMemory && m_Owns)
            m_Size = 0;
        else
            Free();
    }
    void assign(const T* src, size_t n)
    {
        m_Size = 0;
        resize_uninitialized(n);
        if (n)
            std::memcpy(m_Data, src, n * sizeof(T));
    }
    void view(T* data, size_t n)
    {
        Free();
        m_Data = data, m_Size = m_Capacity = n, m_Owns = false;
    }

private:
    void Free()
    {
        if (m_Owns && m_Data)
            ::operator delete(m_Data, std::align_val_t(16));
        m_Data = nullptr, m_Size = m_Capacity = 0, m_Owns = true;
    }
    T* m_Data = nullptr;
    size_t m_Size = 0, m_Capacity = 0;
    bool m_Owns = true;
};

// Typed shader property values keyed by property name: floats, vectors,
// matrices, textures, constant buffers and buffers, each kind in one index
// range, values packed in one block that never moves a value.
class ShaderPropertySheet
{
public:
    enum : uint32_t
    {
        kOffsetMask = 0xFFFFFu,
        kArraySizeShift = 20,
        kArraySizeMask = 0x3FFu,
        kGammaBit = 1u << 30,
        kDerivedBit = 1u << 31,
        kMaxValueBytes = 1u << 20,
        kMaxArraySize = 1023,
    };
    enum SetFlags { kFlagGamma = 1, kFlagAppendOnly = 2 };

    ShaderPropertySheet() = default;
    ShaderPropertySheet(const ShaderPropertySheet& other) { CopyFrom(other); }
    ShaderPropertySheet& operator=(const ShaderPropertySheet& other) { CopyFrom(other); return *this; }
    virtual ~ShaderPropertySheet() = default;

    // Reference count (1 after construction); the last Release deletes.
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() { if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this; }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // --- lookup and building
    int GetPropertyCount() const { return m_KindStarts[kShaderPropKindCount]; }
    int GetKindStart(int kind) const { return m_KindStarts[kind]; }
    int GetKindEnd(int kind) const { return m_KindStarts[kind + 1]; }
    int GetNameAt(int index) const { return m_Names[size_t(index)]; }
    uint32_t GetDescAt(int index) const { return m_Descs[size_t(index)]; }
    static uint32_t GetOffset(uint32_t desc) { return desc & kOffsetMask; }
    static int GetArraySize(uint32_t desc) { return int((desc >> kArraySizeShift) & kArraySizeMask); }
    const uint8_t* GetValueBlock() const { return m_Values.data(); }
    size_t GetValueBlockSize() const { return m_Values.size(); }

    // Index of the property of that kind, -1 when absent.
    int FindIndex(int nameID, int kind) const;
    // Byte offset of the property's value, -1 when absent.
    int FindPropertyIndex(int nameID, int kind) const;
    bool HasProperty(int nameID) const;
    // Index, or -1 when the value block would pass the descriptor's 1 MiB
    // offset range (an error is logged).
    int FindOrAddProperty(int nameID, int kind, int count, uint32_t flags);
    int AddProperty(int nameID, int kind, int count);
    int FindOrAddTextureProperty(const FastTexturePropertyName& name);
    int AddTextureProperty(const FastTexturePropertyName& name, const ShaderDefaultTexture* def = nullptr);
    void ReserveProperties(size_t count);
    void ReserveValueBytes(size_t bytes);

    // --- setters
    int SetFloat(int nameID, float value, uint32_t flags = 0);
    int SetVector(int nameID, const float value[4], uint32_t flags = 0);
    int SetVector(FastPropertyName name, const float value[4], uint32_t flags = 0) { return SetVector(name.index, value, flags); }
    int SetVectorComponent(int nameID, int component, const float start[4], uint32_t flags, float value);
    int SetMatrix(int nameID, const float value[16], uint32_t flags = 0);
    int SetBuffer(int nameID, int32_t handle, uint32_t flags = 0);
    // Returns -1 and leaves the sheet unchanged when the device refuses.
    int SetConstantBuffer(int nameID, int32_t handle, int32_t offset, int32_t size, uint32_t flags = 0);
    int SetArrayProperty(int nameID, int kind, const void* source, int count);
    int SetTexture(const FastTexturePropertyName& name, const ShaderTextureSource* texture);
    int SetTextureUnscaled(const FastTexturePropertyName& name, const ShaderTextureSource* texture);
    int SetTextureAndScaleOffset(const FastTexturePropertyName& name, const ShaderTextureSource* texture, const float scale[2], const float offset[2]);
    int SetTextureUnscaledAndScaleOffset(const FastTexturePropertyName& name, const ShaderTextureSource* texture, const float scale[2], const float offset[2]);
    int SetTextureScaleOffset(const FastTexturePropertyName& name, const float scale[2], const float offset[2]);
    int SetTextureScaleOffsetComponent(const FastTexturePropertyName& name, int component, float value);
    int SetTextureWithID(int nameID, int32_t textureID, int32_t dimension, int32_t textureWord);
    int SetTextureByName(int nameID, const ShaderTextureSource* texture);
    int SetTextureWithSize(const FastTexturePropertyName& name, int32_t textureID, int width, int height, float texelWidth, float texelHeight);
    int SetTextureFromValues(const FastTexturePropertyName& name, const TexturePropertyValues* values);
    int SetTextureRecord(int nameID, const ShaderTextureValue& record);
    void CopyTexturePropertyFrom(const ShaderPropertySheet& other, const FastTexturePropertyName& name);

    // --- getters (index from FindIndex)
    float GetFloat(int index) const;
    void GetVector(int index, float out[4]) const;
    void GetTextureScaleOffset(int companionIndex, float out[4]) const;
    std::vector<float> GetMatrixArray(int nameID) const;
    const ShaderTextureValue* GetTextureValue(int index) const;
    ShaderTextureValue* GetTextureValue(int index);
    const float* GetRawFloats(int index) const;
    // Older forms used by device code: index of a vector, its raw value.
    int FindVector(FastPropertyName name) const { return FindIndex(name.index, kShaderPropVector); }
    const float* GetVectorValue(int index) const { return GetRawFloats(index); }

    // --- whole sheet
    void CopyFrom(const ShaderPropertySheet& other);
    void Clear(bool keepMemory);
    int32_t ComputeHash();
    int32_t GetHash() const { return m_ValueHash; }
    int32_t GetLayoutHash() const { return m_LayoutHash; }
    void ClearTextureReferences(int32_t textureID);
    static void Lerp(ShaderPropertySheet& dest, const ShaderPropertySheet& start, const ShaderPropertySheet& end, float t);

    size_t GetFlattenedSize() const;
    void FlattenTo(uint8_t* out) const;
    // Turns this sheet into a read-only view of a flattened block; false
    // (the sheet left empty) when the block is not a well-formed sheet.
    bool ViewFlattened(const uint8_t* block, size_t size);

    // --- deferred additions: the value is appended now, names later
    int AddPendingProperty(int nameID, int kind, int count);
    int FindPendingProperty(int nameID, int kind) const;
    void CommitPendingProperties();
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    struct PendingEntry
    {
        int32_t kind, nameID;
        uint32_t desc;
    };
    int AddTextureCompanion(int textureIndex, const FastTexturePropertyName& name, int which);
    void SetCompanion(int textureIndex, const FastTexturePropertyName& name, int which, const float v[4]);
    void StoreTexture(int index, const FastTexturePropertyName& name, const ShaderTextureSource* texture, bool unscaled);
    void WriteScaleOffset(int index, const FastTexturePropertyName& name, float v[4]);
    int FindOrAddTextureIndex(const FastTexturePropertyName& name);
    int FindOrAddTextureIndexNoCompanions(int nameID);
    uint8_t* ValueAt(int index) { return m_Values.data() + GetOffset(m_Descs[size_t(index)]); }
    const uint8_t* ValueAt(int index) const { return m_Values.data() + GetOffset(m_Descs[size_t(index)]); }
    bool ReserveValueSpace(int nameID, size_t bytes);

    int32_t m_KindStarts[kShaderPropKindCount + 1] = {};
    SheetArray<int32_t> m_Names;
    SheetArray<uint32_t> m_Descs;
    SheetArray<uint8_t> m_Values;
    int32_t m_ValueHash = 0;
    int32_t m_LayoutHash = 0;
    std::vector<PendingEntry> m_Pending;
    std::atomic<int> m_RefCount{1};
};

// The seven ambient spherical-harmonics shader vectors of a sheet: the
// defaults (zero, with quelt_SHC.w = 1) overwritten by the sheet's own
// built-in SH vectors. A null sheet gives the defaults.
void GetShaderSHConstantsFromSheet(const ShaderPropertySheet* sheet, float out[7][4]);
