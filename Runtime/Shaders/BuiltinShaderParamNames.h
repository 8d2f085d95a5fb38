#pragma once
// Names of the shader parameters the engine sets itself, in four ordered
// tables (instance matrices, vectors, matrices, textures) so that a parameter
// is identified by (table, index). Lookups take the name or one of its
// aliases; vector and matrix entries carry an array size (1 unless an array
// alias names them).

#include <cstdint>

enum
{
    kBuiltinInstanceMatrixParamCount = 6,
    kBuiltinVectorParamCount = 121,
    kBuiltinMatrixParamCount = 21,
    kBuiltinTexParamCount = 26
};

namespace BuiltinShaderParamNames
{
// Builds the lookup tables once; later calls return at once.
void Initialize();
void Cleanup();
}

// "<noninit>" for an index outside the table.
const char* GetBuiltinInstanceMatrixParamName(int index);
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexParamName(int index);

// True (and the index) when the name or an alias is in the table.
bool IsBuiltinInstanceMatrixParam(const char* name, int* index = nullptr);
bool IsBuiltinVectorParam(const char* name, int* index = nullptr);
bool IsBuiltinMatrixParam(const char* name, int* index = nullptr);
bool IsBuiltinTexParam(const char* name, int* index = nullptr);

// Array size of a valid index.
uint16_t GetBuiltinVectorParamArraySize(int index);
uint16_t GetBuiltinMatrixParamArraySize(int index);
