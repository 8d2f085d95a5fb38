#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"

// Shared-exponent RGB9E5 (9-bit mantissas, 5-bit exponent, bias 15).
uint32_t PackRGB9E5(float r, float g, float b);
void UnpackRGB9E5(uint32_t value, float rgba[4]); // alpha is 1

// Triangle strips to lists: degenerate triangles are dropped and odd
// triangles swap their first two indices so every one keeps the winding.
uint32_t CountStripTriangles16(const uint16_t* strip, uint32_t count);
uint32_t CountStripTriangles32(const uint32_t* strip, uint32_t count);
void AppendStripAsTriangles16(const uint16_t* strip, uint32_t count, std::vector<uint32_t>& triangles);
void AppendStripAsTriangles32(const uint32_t* strip, uint32_t count, std::vector<uint32_t>& triangles);

// One square cubemap face: `size` x `size` texels, rows `rowBytes` apart, in
// texture format 5 (bytes A, R, G, B) or 6 (floats A, R, G, B).
struct CubemapFaceImage
{
    int32_t size = 0;
    int32_t rowBytes = 0;
    int32_t format = 0;
    const uint8_t* data = nullptr;
};

// Adds the face's projection onto second-order spherical harmonics, weighted
// so that six faces together cover the sphere.
void ProjectCubemapFaceToSH(SphericalHarmonicsL2& sh, const CubemapFaceImage& face, const Vector3f& forward,
                            const Vector3f& right, const Vector3f& up, bool convertToLinear);
