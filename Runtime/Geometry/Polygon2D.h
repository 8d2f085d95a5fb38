#pragma once

#include <cstddef>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

// One or more closed paths of 2D points: the outlines of sprite physics shapes
// and 2D polygon colliders. Every path uses the polygon's memory label.
class Polygon2D
{
public:
    typedef dynamic_array<Vector2f> TPath;

    explicit Polygon2D(MemLabelIdentifier label = kMemDefault) : m_Label(label), m_Paths(label) {}

    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    size_t GetPathCount() const { return m_Paths.size(); }
    const TPath& GetPath(size_t index) const { return m_Paths[index]; }
    size_t GetTotalPointCount() const;

    // Resizes the path list; new paths start empty, removed ones are freed.
    void SetPathCount(size_t count);
    // Replaces path index by a copy of points. Index 0 on a polygon without
    // paths creates the first path; any other index outside the path list
    // logs "Failed setting path. Index is out of bounds." and changes nothing.
    void SetPath(int index, const TPath& points);
    void SetPath(int index, const Vector2f* points, size_t count);
    // One path: (-1, -1), (1, -1), (1, 1), (-1, 1).
    void GenerateDefault();
    void Clear() { SetPathCount(0); }

private:
    MemLabelIdentifier m_Label;
    dynamic_array<TPath> m_Paths;
};
