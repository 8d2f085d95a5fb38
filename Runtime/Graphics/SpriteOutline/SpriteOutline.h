#pragma once

// Turns the alpha of a sprite's pixel rectangle into closed outline paths,
// simplifies them to a vertex budget and triangulates them. Coordinates are
// pixel corners: a width x height rectangle has (width + 1) x (height + 1)
// corners and y grows with the row index.

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

struct OutlineVertex
{
    float x = 0.0f, y = 0.0f;
    float nx = 0.0f, ny = 0.0f;
    int32_t turnSign = 1;
    float accumulatedCost = 0.0f;
    float removalCost = -1.0f;
    float pushDistance = 0.0f;
};

class OutlinePath
{
public:
    enum Kind : char
    {
        kOuter = '+',
        kHole = '-'
    };

    dynamic_array<OutlineVertex> points;
    int32_t width = 0, height = 0;
    char kind = kOuter;
    float area = 0.0f;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    dynamic_array<OutlineVertex> baselinePoints;
    dynamic_array<int32_t> workList;

    // For caller-supplied paths: stores the size and recomputes the bounds.
    void SetSize(int32_t w, int32_t h);
    void Init(int32_t w, int32_t h, char pathKind, float pathArea, const dynamic_array<OutlineVertex>& traced, float offset);
    void ComputeBounds();
    void Simplify(float detail);
    // Signed area of the current points (shoelace, pixel units).
    float SignedArea() const;

private:
    void ReduceStraightRuns(float offset);
    void UpdateNormalAndTurnSign(int index);
    void UpdateRemovalCost(int index);
    bool RemoveCheapestVertex();
    bool SegmentCrossesPath(float px, float py, float qx, float qy) const;
    void ClipToBounds();
    const OutlineVertex& At(int index) const;
    OutlineVertex& At(int index);
};

// Removes points within 0.0001 of the segment joining their neighbours.
void RemoveCollinearPoints(dynamic_array<OutlineVertex>& points);

class SpriteOutlineBuilder
{
public:
    // Traces and simplifies all outlines. alphaTolerance 0..255; extrude is a
    // pixel count; detail is the fraction of vertices to remove, or negative
    // for automatic detail; offset is how far points move along their normals.
    void GenerateOutline(const uint8_t* rgbaPixels, int32_t width, int32_t height, uint32_t alphaTolerance,
        bool detectHoles, uint32_t extrude, float detail, float offset);

    size_t GetPathCount() const { return m_Paths.size(); }
    // A copy of path i without its near-collinear points.
    OutlinePath GetPath(size_t i) const;
    const OutlinePath& GetRawPath(size_t i) const { return m_Paths[i]; }
    // Appends a caller-supplied path (call SetSize on it first).
    void AddPath(const OutlinePath& path) { m_Paths.push_back(path); }
    bool GetBounds(Rectf& out) const;
    // 2D vertices and 16-bit triangle indices for all paths. Returns false when
    // the tessellation failed or needs more distinct vertices than 16-bit
    // indices can address (outputs then empty); without paths it returns false
    // and leaves the outputs as they are.
    bool Triangulate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices, bool snapToPixels) const;

private:
    dynamic_array<OutlinePath> m_Paths;
};
