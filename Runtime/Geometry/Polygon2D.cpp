#include "Runtime/Geometry/Polygon2D.h"

#include "Runtime/Logging/LogAssert.h"

size_t Polygon2D::GetTotalPointCount() const
{
    size_t n = 0;
    for (const TPath& p : m_Paths)
        n += p.size();
    return n;
}

void Polygon2D::SetPathCount(size_t count)
{
    if (count == 0)
    {
        m_Paths.clear_and_free();
        return;
    }
    size_t old = m_Paths.size();
    if (count < old)
    {
        m_Paths.resize_initialized(count);
        return;
    }
    m_Paths.reserve(count, true);
    for (size_t i = old; i < count; ++i)
        m_Paths.push_back(TPath(m_Label));
}

void Polygon2D::SetPath(int index, const Vector2f* points, size_t count)
{
    if (index == 0 && m_Paths.empty())
        SetPathCount(1);
    if (index < 0 || static_cast<size_t>(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    // The source may alias the path being replaced; copy it first.
    TPath copy(m_Label);
    copy.assign(points, points + count);
    TPath& path = m_Paths[index];
    path.clear_and_free();
    path.set_memory_label(m_Label);
    path.swap(copy);
}

void Polygon2D::SetPath(int index, const TPath& points)
{
    SetPath(index, points.data(), points.size());
}

void Polygon2D::GenerateDefault()
{
    TPath path(m_Label);
    path.reserve(4, true);
    path.push_back(Vector2f(-1.0f, -1.0f));
    path.push_back(Vector2f(1.0f, -1.0f));
    path.push_back(Vector2f(1.0f, 1.0f));
    path.push_back(Vector2f(-1.0f, 1.0f));
    SetPathCount(1);
    m_Paths[0].swap(path);
}
