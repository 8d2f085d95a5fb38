#pragma once
// What a GPU program reads (value parameters, constant buffers, textures,
// buffers, samplers) and the prepared-value stream written from the current
// property sheets before a draw. The threaded client prepares the stream on
// the main thread; the render thread only walks it.

#include <cstdint>
#include <set>
#include <vector>

class GfxDevice;
class ShaderPropertySheet;

struct GpuValueParameter
{
    int32_t nameID = -1;
    int32_t index = 0;
    int32_t arraySize = 0; // 0: a single value
    int32_t type = 0;
    uint8_t rowCount = 1;
    uint8_t columnCount = 1;
    uint8_t isMatrix = 0;
};

struct GpuTextureParameter
{
    int32_t nameID = -1;
    int32_t index = 0;
    int32_t samplerIndex = -1;
    uint8_t multisampled = 0;
    int32_t dimension = 2;
};

struct GpuUAVParameter
{
    int32_t nameID = -1;
    int32_t index = 0;
    int32_t value = 0;
};

struct GpuBufferParameter
{
    int32_t nameID = -1;
    int32_t index = 0;
    int32_t a = 0, b = 0;
};

struct GpuMemberParameter
{
    int32_t nameID = -1;
    int32_t index = 0;
    int32_t type = 0;
    uint8_t rowCount = 1;
    uint8_t columnCount = 1;
};

struct GpuValueList
{
    std::vector<GpuValueParameter> values;
    int32_t scalarCount = 0, vectorCount = 0, matrixCount = 0;
};

struct GpuConstantBuffer
{
    int32_t nameID = -1;
    int32_t size = 0;
    GpuValueList values;
    std::vector<std::vector<GpuMemberParameter>> memberBlocks;
    int32_t binding = 0;
    int32_t wholeKind = 0; // 0 values; 2 the buffer comes only from a property
};

struct GpuBuiltinSlot
{
    int32_t index = -1;
    int16_t rowCount = 0;
    int16_t columnCount = 0;
    int32_t constantBufferBinding = 0;
    int32_t constantBufferSize = 0;
    int32_t constantBuffer = -1;
    uint8_t isMatrix = 0;
};

struct GpuProgramParameters
{
    GpuValueList globals;
    uint32_t preparedSize = 0;
    std::vector<GpuTextureParameter> textures;
    std::vector<GpuUAVParameter> uavs;
    std::vector<GpuBufferParameter> buffers;
    std::vector<void*> samplers;
    std::vector<GpuConstantBuffer> constantBuffers;
    GpuBuiltinSlot builtins[6];
};

// Names below the built-in range (2^30) that a program uses.
typedef std::set<int32_t> GpuProgramNameSet;

void AddVectorParameter(GpuProgramParameters& p, const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t columnCount, int32_t constantBuffer, int32_t memberBlock, GpuProgramNameSet* names);
void AddValueParameter(GpuProgramParameters& p, const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount, int32_t columnCount, int32_t constantBuffer, int32_t memberBlock, GpuProgramNameSet* names);
void AddMatrixParameter(GpuProgramParameters& p, const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount, int32_t columnCount, int32_t constantBuffer, int32_t memberBlock, GpuProgramNameSet* names);
void AddTextureParameter(GpuProgramParameters& p, const char* name, int32_t index, int32_t samplerIndex, bool multisampled, int32_t dimension, GpuProgramNameSet* names);
void AddBufferParameter(GpuProgramParameters& p, const char* name, int32_t index, GpuProgramNameSet* names, int32_t a, int32_t b);
void AddUAVParameter(GpuProgramParameters& p, const char* name, int32_t index, int32_t value, GpuProgramNameSet* names);
// Adds an (empty) constant buffer and answers its index.
int32_t AddConstantBuffer(GpuProgramParameters& p, const char* name, int32_t size, int32_t binding);
void FinishParameters(GpuProgramParameters& p);

// Where a prepared value came from.
enum GpuValueSourceKind
{
    kGpuValueFromFirstSheet = 0,
    kGpuValueFromSecondSheet = 1,
    kGpuValueBuiltin = 2,
    kGpuValueDefault = 4
};

// Records of the lookups that did not come from the first sheet.
struct GpuResourceUseCollector
{
    struct Value
    {
        uint64_t position;
        int32_t nameID;
        uint32_t dataWord;
        uint32_t zero;
        uint16_t elementCount;
        uint16_t headerCount;
    };
    std::vector<Value> groups[3]; // scalars, vectors, matrices
    uint32_t totals[3] = {};
};

// Appends the stream to out (reserving preparedSize bytes first). usesFlag
// is set when a texture parameter found no texture.
void PrepareValues(const GpuProgramParameters& p, const GfxDevice* device, const ShaderPropertySheet* first, const ShaderPropertySheet* second, std::vector<uint8_t>& out, uint64_t positionBase, GpuResourceUseCollector* collector, char* usesFlag);
void PrepareValuesFromSheet(const GpuProgramParameters& p, const GfxDevice* device, const ShaderPropertySheet& sheet, std::vector<uint8_t>& out);
