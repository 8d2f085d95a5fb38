#include "Runtime/Graphics/SpriteOutline/SpriteOutline.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

#include "Runtime/Logging/LogAssert.h"

namespace
{
// Bit set over the (width + 1) x (height + 1) pixel corners; access outside
// the grid is ignored and reads as clear.
class CornerGrid
{
public:
    CornerGrid(int w, int h) : m_W(w), m_H(h), m_Words((static_cast<size_t>(w) * h + 31) / 32, 0u) {}

    int Width() const { return m_W; }
    int Height() const { return m_H; }
    bool Get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_W || y >= m_H)
            return false;
        size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * m_W;
        return (m_Words[i >> 5] >> (i & 31)) & 1u;
    }
    void Set(int x, int y, bool v)
    {
        if (x < 0 || y < 0 || x >= m_W || y >= m_H)
            return;
        size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * m_W;
        if (v)
            m_Words[i >> 5] |= 1u << (i & 31);
        else
            m_Words[i >> 5] &= ~(1u << (i & 31));
    }
    void Toggle(int x, int y)
    {
        if (x < 0 || y < 0 || x >= m_W || y >= m_H)
            return;
        size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * m_W;
        m_Words[i >> 5] ^= 1u << (i & 31);
    }
    // First set bit at or after bit index from, or -1.
    long FindFirst(size_t from) const
    {
        size_t total = static_cast<size_t>(m_W) * m_H;
        for (size_t w = from >> 5; w < m_Words.size(); ++w)
        {
            uint32_t word = m_Words[w];
            if (w == (from >> 5))
                word &= ~0u << (from & 31);
            if (word)
            {
                size_t i = (w << 5) + __builtin_ctz(word);
                return i < total ? static_cast<long>(i) : -1;
            }
        }
        return -1;
    }

private:
    int m_W, m_H;
    std::vector<uint32_t> m_Words;
};

struct Point
{
    int x, y;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

void BuildCornerGrid(const uint8_t* pixels, int width, int height, uint32_t alphaTolerance, uint32_t extrude, CornerGrid& grid)
{
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<uint8_t> mask(count, 0);
    for (size_t i = 0; i < count; ++i)
        mask[i] = pixels[i * 4 + 3] > alphaTolerance;
    if (extrude != 0 && width > 0 && height > 0)
    {
        // Manhattan distance to the nearest set pixel, two passes.
        std::vector<uint32_t> dist(count);
        const uint32_t far = static_cast<uint32_t>(width) + static_cast<uint32_t>(height);
        for (size_t i = 0; i < count; ++i)
            dist[i] = mask[i] ? 0u : far;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint32_t& d = dist[static_cast<size_t>(y) * width + x];
                if (x > 0)
                    d = std::min(d, dist[static_cast<size_t>(y) * width + x - 1] + 1);
                if (y > 0)
                    d = std::min(d, dist[static_cast<size_t>(y - 1) * width + x] + 1);
            }
        for (int y = height - 1; y >= 0; --y)
            for (int x = width - 1; x >= 0; --x)
            {
                uint32_t& d = dist[static_cast<size_t>(y) * width + x];
                if (y < height - 1)
                    d = std::min(d, dist[static_cast<size_t>(y + 1) * width + x] + 1);
                if (x < width - 1)
                    d = std::min(d, dist[static_cast<size_t>(y) * width + x + 1] + 1);
            }
        for (size_t i = 0; i < count; ++i)
            mask[i] = dist[i] <= extrude;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask[static_cast<size_t>(y) * width + x])
            {
                grid.Set(x, y, true);
                grid.Set(x + 1, y, true);
                grid.Set(x, y + 1, true);
                grid.Set(x + 1, y + 1, true);
            }
}

// West, north-west, north, north-east, east, south-east, south, south-west.
const int kNeighbourDX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
const int kNeighbourDY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

int NeighbourIndex(int dx, int dy)
{
    for (int i = 0; i < 8; ++i)
        if (kNeighbourDX[i] == dx && kNeighbourDY[i] == dy)
            return i;
    return 0;
}

void ClearTracedRegion(const std::vector<Point>& pts, CornerGrid& grid)
{
    const size_t n = pts.size();
    if (n == 0)
        return;
    const int x0 = pts[0].x;
    int prevRow = pts[n - 1].y;
    size_t i = 0;
    while (i < n)
    {
        const int row = pts[i].y;
        int rep = pts[i].x;
        size_t j = i + 1;
        for (; j < n && pts[j].y == row; ++j)
        {
            int px = pts[j].x;
            if ((px < rep && row < prevRow) || (px > rep && row > prevRow))
                rep = px;
        }
        const int lo = std::min(x0, rep), hi = std::max(x0, rep);
        for (int x = lo; x < hi; ++x)
            grid.Toggle(x, row);
        if (j < n && row != prevRow && pts[j].y == prevRow)
            for (int x = lo; x < hi; ++x)
                grid.Toggle(x, row);
        prevRow = row;
        i = j;
    }
    for (const Point& p : pts)
        grid.Set(p.x, p.y, false);
}

// Traces the next contour that survives; false when the grid holds none.
bool TraceNextContour(CornerGrid& work, const CornerGrid& original, size_t& scanFrom, std::vector<Point>& contour, char& kind,
    float& area, size_t& budget)
{
    const int W = work.Width();
    // Every pass clears at least its contour's points; the budget bounds the
    // total work on hostile masks whose toggles keep re-filling the grid.
    while (budget > 0)
    {
        --budget;
        long first = work.FindFirst(scanFrom);
        if (first < 0)
            return false;
        const Point start = {static_cast<int>(first % W), static_cast<int>(first / W)};
        // Nothing above the start row is set; toggles only touch rows of the contour.
        scanFrom = static_cast<size_t>(start.y) * W;
        kind = original.Get(start.x, start.y) ? OutlinePath::kOuter : OutlinePath::kHole;
        contour.clear();
        double signedArea = 0.0;
        Point prev = {start.x - 1, start.y};
        Point cur = start;
        const size_t maxSteps = static_cast<size_t>(W) * work.Height() * 8 + 8;
        for (size_t step = 0; step < maxSteps; ++step)
        {
            contour.push_back(cur);
            int back = NeighbourIndex(prev.x - cur.x, prev.y - cur.y);
            bool found = false;
            Point next = cur;
            for (int k = 1; k <= 8; ++k)
            {
                int d = (back + k) & 7;
                Point cand = {cur.x + kNeighbourDX[d], cur.y + kNeighbourDY[d]};
                if (work.Get(cand.x, cand.y))
                {
                    next = cand;
                    found = true;
                    break;
                }
            }
            if (!found)
                break;
            signedArea += (static_cast<double>(next.y) * cur.x - static_cast<double>(next.x) * cur.y) / 2.0;
            prev = cur;
            cur = next;
            if (cur == start)
                break;
        }
        ClearTracedRegion(contour, work);
        if (std::fabs(signedArea) < 4.0)
            continue;
        if ((signedArea < 0.0 && kind == OutlinePath::kOuter) || (signedArea > 0.0 && kind == OutlinePath::kHole))
            std::reverse(contour.begin(), contour.end());
        area = static_cast<float>(std::fabs(signedArea));
        return true;
    }
    return false;
}

inline float Cross2(float ux, float uy, float vx, float vy) { return ux * vy - uy * vx; }

void ComputeVertexNormal(const OutlineVertex& a, const OutlineVertex& p, const OutlineVertex& b, float& nx, float& ny)
{
    float e1x = p.y - a.y, e1y = a.x - p.x;
    float l1 = std::sqrt(e1x * e1x + e1y * e1y);
    if (l1 <= 1e-5f)
        e1x = e1y = 0.0f;
    else
        e1x /= l1, e1y /= l1;
    float e2x = b.y - p.y, e2y = p.x - b.x;
    float l2 = std::sqrt(e2x * e2x + e2y * e2y);
    if (l2 <= 1e-5f)
        e2x = e2y = 0.0f;
    else
        e2x /= l2, e2y /= l2;
    float sx = e1x + e2x, sy = e1y + e2y;
    float l = std::sqrt(sx * sx + sy * sy);
    if (l <= 1e-5f)
        nx = ny = 0.0f;
    else
        nx = sx / l, ny = sy / l;
}

float TurnValue(const OutlineVertex& a, const OutlineVertex& p, const OutlineVertex& b)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

int ComputeTurnSign(const OutlineVertex& a, const OutlineVertex& p, const OutlineVertex& b)
{
    float c = TurnValue(a, p, b);
    if (c > 0.0f || (c == 0.0f && (a.y < b.y || (a.y == b.y && b.x < a.x))))
        return 1;
    return -1;
}

bool WithinUlps(float a, float b, int32_t ulps)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    if (ia < 0)
        ia = static_cast<int32_t>(0x80000000u - static_cast<uint32_t>(ia));
    if (ib < 0)
        ib = static_cast<int32_t>(0x80000000u - static_cast<uint32_t>(ib));
    int64_t d = static_cast<int64_t>(ia) - ib;
    return (d < 0 ? -d : d) <= ulps;
}

float DistanceToSegment(const OutlineVertex& p, const OutlineVertex& a, const OutlineVertex& b)
{
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

inline int Wrap(int i, int n) { return ((i % n) + n) % n; }
} // namespace

// ---- OutlinePath ----

const OutlineVertex& OutlinePath::At(int index) const { return points[Wrap(index, static_cast<int>(points.size()))]; }
OutlineVertex& OutlinePath::At(int index) { return points[Wrap(index, static_cast<int>(points.size()))]; }

void OutlinePath::SetSize(int32_t w, int32_t h)
{
    width = w;
    height = h;
    ComputeBounds();
}

float OutlinePath::SignedArea() const
{
    double a = 0.0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
    {
        const OutlineVertex& p = points[i];
        const OutlineVertex& q = points[(i + 1) % n];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return static_cast<float>(a / 2.0);
}

void OutlinePath::ComputeBounds()
{
    minX = minY = FLT_MAX;
    maxX = maxY = FLT_MIN;
    for (const OutlineVertex& v : points)
    {
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    auto clampX = [this](float v) { return v < 0.0f ? 0.0f : (v > static_cast<float>(width) ? static_cast<float>(width) : v); };
    auto clampY = [this](float v) { return v < 0.0f ? 0.0f : (v > static_cast<float>(height) ? static_cast<float>(height) : v); };
    minX = clampX(minX);
    maxX = clampX(maxX);
    minY = clampY(minY);
    maxY = clampY(maxY);
}

void OutlinePath::Init(int32_t w, int32_t h, char pathKind, float pathArea, const dynamic_array<OutlineVertex>& traced, float offset)
{
    width = w;
    height = h;
    kind = pathKind;
    area = pathArea;
    points = traced;
    ReduceStraightRuns(offset);
    ComputeBounds();
    baselinePoints = points;
}

void OutlinePath::ReduceStraightRuns(float offset)
{
    const int n = static_cast<int>(points.size());
    if (n < 3)
        return;
    // North-east 0, east 1, south-east 2, south 3, south-west 4, west 5,
    // north-west 6, north 7 (north is y - 1).
    auto direction = [](float dx, float dy) {
        int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
        int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
        static const int table[3][3] = {// [sy + 1][sx + 1]
            {6, 7, 0},
            {5, -1, 1},
            {4, 3, 2}};
        return table[sy + 1][sx + 1];
    };
    std::vector<int> corners = {0};
    int runDir = -1;
    uint32_t seen = 0;
    for (int i = 0; i < n; ++i)
    {
        const OutlineVertex& a = points[i];
        const OutlineVertex& b = points[(i + 1) % n];
        int d = direction(b.x - a.x, b.y - a.y);
        if (d < 0)
            continue;
        seen |= 1u << d;
        if (runDir < 0)
        {
            runDir = d;
            continue;
        }
        bool adjacent = d == runDir || ((d + 1) & 7) == runDir || ((runDir + 1) & 7) == d;
        if (adjacent && __builtin_popcount(seen) < 3)
            continue;
        corners.push_back(i);
        seen = 0;
        runDir = -1;
    }

    std::vector<int> kept;
    std::vector<std::pair<int, int>> stack;
    for (size_t c = 0; c < corners.size(); ++c)
    {
        stack.push_back({corners[c], corners[(c + 1) % corners.size()]});
        while (!stack.empty())
        {
            auto [from, to] = stack.back();
            stack.pop_back();
            if (to == from || to == (from + 1) % n)
            {
                kept.push_back(to);
                continue;
            }
            const OutlineVertex& f = points[from];
            const OutlineVertex& t = points[to];
            float dx = t.x - f.x, dy = f.y - t.y;
            float best = -1.0f;
            int bestK = to;
            for (int k = (from + 1) % n;; k = (k + 1) % n)
            {
                float dist = std::fabs(dy * (points[k].x - f.x) + dx * (points[k].y - f.y));
                if (dist > best)
                {
                    best = dist;
                    bestK = k;
                }
                if (k == to)
                    break;
            }
            if (best <= 0.5f * std::max(std::fabs(dx), std::fabs(dy)) || bestK == to)
            {
                kept.push_back(to);
                continue;
            }
            // (from, k) first, then (k, to).
            stack.push_back({bestK, to});
            stack.push_back({from, bestK});
        }
    }
    dynamic_array<OutlineVertex> reduced(points.get_memory_label());
    reduced.reserve(kept.size());
    for (int k : kept)
        reduced.push_back(points[k]);
    points.swap(reduced);

    const int m = static_cast<int>(points.size());
    std::vector<Vector2f> normals(m);
    for (int i = 0; i < m; ++i)
        ComputeVertexNormal(At(i - 1), points[i], At(i + 1), normals[i].x, normals[i].y);
    for (int i = 0; i < m; ++i)
    {
        points[i].nx = normals[i].x;
        points[i].ny = normals[i].y;
        points[i].x += offset * normals[i].x;
        points[i].y += offset * normals[i].y;
    }
}

void OutlinePath::UpdateNormalAndTurnSign(int index)
{
    OutlineVertex& p = At(index);
    const OutlineVertex& a = At(index - 1);
    const OutlineVertex& b = At(index + 1);
    ComputeVertexNormal(a, p, b, p.nx, p.ny);
    p.turnSign = ComputeTurnSign(a, p, b);
}

void OutlinePath::UpdateRemovalCost(int index)
{
    OutlineVertex& p = At(index);
    const OutlineVertex& a = At(index - 1);
    const OutlineVertex& b = At(index + 1);
    p.pushDistance = 0.0f;
    if (p.turnSign > 0)
    {
        float c = TurnValue(a, p, b);
        p.removalCost = c >= 0.0f ? c : -1.0f;
        return;
    }
    p.removalCost = -1.0f;
    const float d = a.nx * b.nx + a.ny * b.ny;
    if (d < 0.0f || WithinUlps(d, 0.0f, 10) || WithinUlps(d, 1.0f, 10))
        return;
    const float q = a.ny * b.nx - b.ny * a.nx;
    const float l = (a.ny * (a.x - b.x) - (a.y - b.y) * a.nx) + ((b.nx - a.nx) * (p.y - a.y) - (b.ny - a.ny) * (p.x - a.x));
    const float c0 = (a.x - b.x) * (p.y - a.y) - (a.y - b.y) * (p.x - a.x);
    float s;
    if (std::fabs(q) < 1e-5f)
    {
        if (!(std::fabs(l) > 1e-5f))
            return;
        s = c0 / l;
    }
    else
    {
        float disc = l * l - 4.0f * q * c0;
        if (!(disc >= 0.0f))
            return;
        float root = std::sqrt(disc);
        float r1 = (0.5f / q) * (l + root), r2 = (0.5f / q) * (l - root);
        s = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (!(s >= 0.0f))
        return;
    const OutlineVertex& a2 = At(index - 2);
    const OutlineVertex& b2 = At(index + 2);
    const float apx = a.x + s * a.nx, apy = a.y + s * a.ny;
    const float bpx = b.x + s * b.nx, bpy = b.y + s * b.ny;
    float cost = Cross2(bpx - p.x, bpy - p.y, b.x - p.x, b.y - p.y) + Cross2(p.x - apx, p.y - apy, a.x - apx, a.y - apy) +
                 Cross2(apx - a2.x, apy - a2.y, a.x - a2.x, a.y - a2.y) + Cross2(b2.x - bpx, b2.y - bpy, b.x - bpx, b.y - bpy);
    if (!std::isfinite(cost))
        return;
    p.removalCost = cost;
    p.pushDistance = s;
}

bool OutlinePath::SegmentCrossesPath(float px, float py, float qx, float qy) const
{
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
    {
        const OutlineVertex& e0 = points[i];
        const OutlineVertex& e1 = points[(i + 1) % n];
        auto same = [](float ax, float ay, const OutlineVertex& v) { return ax == v.x && ay == v.y; };
        if (same(px, py, e0) || same(px, py, e1) || same(qx, qy, e0) || same(qx, qy, e1))
            continue;
        float den = (e1.y - e0.y) * (qx - px) - (e1.x - e0.x) * (qy - py);
        float nu = (e1.x - e0.x) * (py - e0.y) - (e1.y - e0.y) * (px - e0.x);
        float nv = (qx - px) * (py - e0.y) - (qy - py) * (px - e0.x);
        double dden = den;
        if (std::fabs(dden) < 1e-5)
            continue;
        double ua = nu / dden, ub = nv / dden;
        if (ua >= 0.0 && ua <= 1.0 && ub >= 0.0 && ub <= 1.0)
            return true;
    }
    return false;
}

bool OutlinePath::RemoveCheapestVertex()
{
    const int m = static_cast<int>(points.size());
    if (m < 5)
        return false;
    for (int attempt = 0; attempt <= m; ++attempt)
    {
        int cand = -1;
        float best = 0.0f;
        for (int i = 0; i < m; ++i)
        {
            const OutlineVertex& v = points[i];
            if (!(v.removalCost >= 0.0f))
                continue;
            float total = v.removalCost + v.accumulatedCost;
            if (cand < 0 || total < best)
            {
                cand = i;
                best = total;
            }
        }
        if (cand < 0)
            return false;
        OutlineVertex& p = points[cand];
        OutlineVertex& a = At(cand - 1);
        OutlineVertex& b = At(cand + 1);
        int queued[4];
        int queuedCount = 0;
        if (p.turnSign < 0)
        {
            const OutlineVertex& a2 = At(cand - 2);
            const OutlineVertex& b2 = At(cand + 2);
            const float s = p.pushDistance;
            const float apx = a.x + s * a.nx, apy = a.y + s * a.ny;
            const float bpx = b.x + s * b.nx, bpy = b.y + s * b.ny;
            if (SegmentCrossesPath(a2.x, a2.y, apx, apy) || SegmentCrossesPath(apx, apy, bpx, bpy) ||
                SegmentCrossesPath(bpx, bpy, b2.x, b2.y))
            {
                p.removalCost = -1.0f;
                continue;
            }
            a.x = apx;
            a.y = apy;
            b.x = bpx;
            b.y = bpy;
            a.accumulatedCost += p.removalCost;
            b.accumulatedCost += p.removalCost;
            for (int k : {cand - 2, cand - 1, cand + 1, cand + 2})
                queued[queuedCount++] = Wrap(k, m);
        }
        else
        {
            if (SegmentCrossesPath(a.x, a.y, b.x, b.y))
            {
                p.removalCost = -1.0f;
                continue;
            }
            a.accumulatedCost += p.removalCost;
            b.accumulatedCost += p.removalCost;
            for (int k : {cand, cand + 1})
                queued[queuedCount++] = Wrap(k, m);
        }
        points.erase(points.begin() + cand);
        for (int i = 0; i < queuedCount; ++i)
            workList.push_back(queued[i] > cand ? queued[i] - 1 : queued[i]);
        return true;
    }
    return false;
}

void OutlinePath::ClipToBounds()
{
    // Sides: x >= minX, x <= maxX, y >= minY, y <= maxY.
    for (int side = 0; side < 4; ++side)
    {
        const bool vertical = side < 2;
        const float limit = side == 0 ? minX : side == 1 ? maxX : side == 2 ? minY : maxY;
        auto inside = [&](const OutlineVertex& v) {
            float c = vertical ? v.x : v.y;
            return (side & 1) ? c <= limit : c >= limit;
        };
        auto crossing = [&](const OutlineVertex& f, const OutlineVertex& g) {
            OutlineVertex out;
            float k = (g.y - f.y) / (g.x - f.x);
            double b = static_cast<double>(f.y) - static_cast<double>(f.x) * k;
            if (vertical)
            {
                out.x = limit;
                out.y = static_cast<float>(b + static_cast<double>(k) * limit);
            }
            else if (std::isinf(k) || std::isnan(k))
            {
                out.x = f.x;
                out.y = limit;
            }
            else
            {
                out.x = static_cast<float>((limit - b) / k);
                out.y = limit;
            }
            out.removalCost = 0.0f;
            return out;
        };
        const size_t n = points.size();
        if (n == 0)
            return;
        dynamic_array<OutlineVertex> out(points.get_memory_label());
        for (size_t i = 0; i < n; ++i)
        {
            const OutlineVertex& c = points[i];
            const OutlineVertex& nx = points[(i + 1) % n];
            const bool cIn = inside(c), nIn = inside(nx);
            if (nIn)
            {
                if (!cIn)
                    out.push_back(crossing(nx, c));
                OutlineVertex kept = nx;
                out.push_back(kept);
            }
            else if (cIn)
                out.push_back(crossing(c, nx));
        }
        points.swap(out);
    }
}

void OutlinePath::Simplify(float detail)
{
    points = baselinePoints;
    workList.clear();
    const int n = static_cast<int>(points.size());
    if (n >= 5)
    {
        const float k = detail >= 0.0f ? 1.0f - std::min(detail, 1.0f) : 1.0f;
        int target = static_cast<int>(k * static_cast<float>(n));
        if (target < 6)
            target = 5;
        for (int i = 0; i < n; ++i)
            workList.push_back(i);
        for (;;)
        {
            const int m = static_cast<int>(points.size());
            for (int idx : workList)
                UpdateNormalAndTurnSign(idx);
            for (int idx : workList)
                UpdateRemovalCost(idx);
            workList.clear();
            bool removed = RemoveCheapestVertex();
            if (!(target < m && removed))
                break;
        }
        workList.clear();
    }
    if (kind == kOuter)
        ClipToBounds();
}

// ---- Collinear points ----

void RemoveCollinearPoints(dynamic_array<OutlineVertex>& points)
{
    const float kEpsilon = 0.0001f;
    size_t i = 0;
    while (i + 4 <= points.size())
    {
        if (DistanceToSegment(points[i + 1], points[i], points[i + 2]) <= kEpsilon)
            points.erase(points.begin() + i + 1);
        else
            ++i;
    }
    if (points.size() >= 3 && DistanceToSegment(points[0], points[points.size() - 1], points[1]) <= kEpsilon)
        points.erase(points.begin());
    if (points.size() >= 3 && DistanceToSegment(points[points.size() - 1], points[points.size() - 2], points[0]) <= kEpsilon)
        points.erase(points.begin() + (points.size() - 1));
}

// ---- Builder ----

void SpriteOutlineBuilder::GenerateOutline(const uint8_t* rgbaPixels, int32_t width, int32_t height, uint32_t alphaTolerance,
    bool detectHoles, uint32_t extrude, float detail, float offset)
{
    m_Paths.clear();
    if (rgbaPixels == nullptr || width <= 0 || height <= 0)
        return;
    CornerGrid original(width + 1, height + 1);
    BuildCornerGrid(rgbaPixels, width, height, alphaTolerance, extrude, original);
    CornerGrid work = original;

    std::vector<Point> contour;
    size_t scanFrom = 0;
    size_t budget = static_cast<size_t>(width + 1) * (height + 1) + 1;
    char kind;
    float area;
    double total = 0.0;
    while (TraceNextContour(work, original, scanFrom, contour, kind, area, budget))
    {
        if (kind == OutlinePath::kHole)
        {
            if (!detectHoles)
                continue;
            if (detail < 0.0f && area < static_cast<float>(width) * static_cast<float>(height) * 0.25f)
                continue;
        }
        dynamic_array<OutlineVertex> traced;
        traced.reserve(contour.size());
        for (const Point& p : contour)
        {
            OutlineVertex v;
            v.x = static_cast<float>(p.x);
            v.y = static_cast<float>(p.y);
            traced.push_back(v);
        }
        OutlinePath path;
        path.Init(width, height, kind, area, traced, offset);
        m_Paths.push_back(path);
        total += kind == OutlinePath::kHole ? -area : area;
    }

    if (detail < 0.0f)
    {
        double s = 0.0;
        for (const OutlinePath& p : m_Paths)
            s += p.kind == OutlinePath::kHole ? 2.0 : static_cast<double>(p.points.size()) - 2.0;
        detail = s > 0.0 ? static_cast<float>(std::clamp(1.0 - 0.00040690103 * total / s, 0.0, 1.0)) : 0.0f;
    }
    for (OutlinePath& p : m_Paths)
    {
        p.Simplify(detail);
        for (OutlineVertex& v : p.points)
        {
            v.x = std::floor(v.x + 0.5f);
            v.y = std::floor(v.y + 0.5f);
        }
    }
}

OutlinePath SpriteOutlineBuilder::GetPath(size_t i) const
{
    OutlinePath copy = m_Paths[i];
    RemoveCollinearPoints(copy.points);
    return copy;
}

bool SpriteOutlineBuilder::GetBounds(Rectf& out) const
{
    if (m_Paths.empty())
        return false;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const OutlinePath& p : m_Paths)
    {
        minX = std::min(minX, p.minX);
        minY = std::min(minY, p.minY);
        maxX = std::max(maxX, p.maxX);
        maxY = std::max(maxY, p.maxY);
    }
    out = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

namespace
{
struct TessState
{
    std::deque<std::array<double, 3>> coords;
    std::vector<Vector2f> corners;
    bool failed = false;
};

void TessVertex(void* vertexData, void* user)
{
    auto* state = static_cast<TessState*>(user);
    const double* c = static_cast<const double*>(vertexData);
    state->corners.push_back(Vector2f(static_cast<float>(c[0]), static_cast<float>(c[1])));
}

void TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user)
{
    auto* state = static_cast<TessState*>(user);
    state->coords.push_back({coords[0], coords[1], coords[2]});
    *out = state->coords.back().data();
}

void TessError(GLenum, void* user) { static_cast<TessState*>(user)->failed = true; }
void TessEdgeFlag(GLboolean, void*) {}
void TessBegin(GLenum, void*) {}
void TessEnd(void*) {}
} // namespace

bool SpriteOutlineBuilder::Triangulate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices, bool snapToPixels) const
{
    if (m_Paths.empty())
        return false;
    vertices.clear();
    indices.clear();
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr)
        return false;
    TessState state;
    typedef void (*TessCallback)();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(&TessBegin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<TessCallback>(&TessEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(&TessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&TessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback>(&TessError));
    // An edge-flag callback makes the tessellator emit independent triangles only.
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback>(&TessEdgeFlag));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
    gluTessNormal(tess, 0.0, 0.0, 1.0);

    gluTessBeginPolygon(tess, &state);
    for (const OutlinePath& path : m_Paths)
    {
        dynamic_array<OutlineVertex> pts = path.points;
        RemoveCollinearPoints(pts);
        if (pts.empty())
            continue;
        gluTessBeginContour(tess);
        for (const OutlineVertex& v : pts)
        {
            if (!std::isfinite(v.x) || !std::isfinite(v.y))
                continue;
            state.coords.push_back({static_cast<double>(v.x), static_cast<double>(v.y), 0.0});
            gluTessVertex(tess, state.coords.back().data(), state.coords.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    if (state.failed || state.corners.size() % 3 != 0)
        return false;
    const size_t kMaxVertices = 65536; // 16-bit indices address 0..65535
    dynamic_array<Vector2f> outVertices;
    dynamic_array<uint16_t> outIndices;
    outIndices.reserve(state.corners.size());
    // Vertices closer than 1e-5 on both axes are one vertex; the earliest
    // such vertex wins. A grid of 1e-5 cells finds the candidates: any match
    // lies in the same or a neighbouring cell.
    auto cellOf = [](float v) {
        double c = std::floor(static_cast<double>(v) / 1e-5);
        return static_cast<int64_t>(std::clamp(c, -4.0e18, 4.0e18));
    };
    auto key = [](int64_t cx, int64_t cy) { return static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy); };
    std::unordered_map<uint64_t, std::vector<uint32_t>> grid;
    for (const Vector2f& c : state.corners)
    {
        const int64_t cx = cellOf(c.x), cy = cellOf(c.y);
        size_t found = outVertices.size();
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
            {
                auto it = grid.find(key(cx + dx, cy + dy));
                if (it == grid.end())
                    continue;
                for (uint32_t i : it->second)
                    if (i < found && std::fabs(outVertices[i].x - c.x) <= 1e-5f && std::fabs(outVertices[i].y - c.y) <= 1e-5f)
                        found = i;
            }
        if (found == outVertices.size())
        {
            if (outVertices.size() == kMaxVertices)
            {
                ErrorString("Sprite outline triangulation needs more than 65536 vertices; no mesh was generated.");
                return false;
            }
            grid[key(cx, cy)].push_back(static_cast<uint32_t>(outVertices.size()));
            outVertices.push_back(c);
        }
        outIndices.push_back(static_cast<uint16_t>(found));
    }
    if (snapToPixels)
        for (Vector2f& v : outVertices)
            v = Vector2f(std::floor(v.x + 0.5f), std::floor(v.y + 0.5f));
    vertices.swap(outVertices);
    indices.swap(outIndices);
    return true;
}
