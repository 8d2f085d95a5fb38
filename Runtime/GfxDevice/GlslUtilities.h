#pragma once
// Text utilities of the OpenGL ES backend: cutting one stage's blocks out of
// a combined GLSL source, and reading the uniform names the driver reports
// (arrays, members of instancing structure arrays). Stateless.

#include <cstddef>

#include "Runtime/Core/Containers/String.h"

// The bodies of every "#ifdef <symbol>" ... matching "#endif" block, in
// order; remainder (when given) receives the source without those blocks.
core::string ExtractIfdefBlocks(const char* symbol, const core::string& source, core::string* remainder = nullptr);

// Whether a uniform is an array: its name ends in "[0]" (stored in
// endsWithZeroIndex when given) or the driver reports more than one element.
bool IsArrayUniformName(const char* name, size_t length, int reportedSize, bool* endsWithZeroIndex = nullptr);

// "S[3].member" and "SArray.member" name members of structure arrays: false
// for any other name. Problems are returned in error (the caller logs them).
bool ParseStructArrayMemberName(const char* name, core::string& structName, core::string& memberName, int& elementIndex, core::string& error);
