/*
 * Finds rim loops, point containment and line crossings from index lists and 2D coordinates,
 * keeping nothing between calls. The rim walk counts the uses of each edge, keeps those counted
 * once and chains them end to start into loops. The point test and the crossing rule out near-zero
 * lengths before dividing by them.
 */
#include "terrain/DgTerrainTopologyGeometry.h"

#include <cmath>
#include <unordered_map>

#include "OdGeTol.h"

namespace odDgTerrainGeometry
{
bool extractShellBoundary(const std::vector<OdUInt32>& faces, std::vector<std::vector<OdUInt32>>& loops)
{
  loops.clear();
  // Undirected use count per edge, and the directed edges in face order.
  auto key = [](OdUInt32 a, OdUInt32 b) {
    // The smaller index goes in the high half, so 2 to 5 and 5 to 2 share one key.
    return a < b ? (static_cast<OdUInt64>(a) << 32) | b : (static_cast<OdUInt64>(b) << 32) | a;
  };
  std::unordered_map<OdUInt64, OdUInt32> uses;
  std::vector<std::pair<OdUInt32, OdUInt32>> directed;
  for (std::size_t i = 0; i < faces.size();)
  {
    const OdUInt32 n = faces[i++];
    // Comparing with the room left, instead of adding n to i, cannot wrap on a huge count.
    if (n > faces.size() - i)
      return false;
    for (OdUInt32 k = 0; k < n; ++k)
    {
      const OdUInt32 a = faces[i + k], b = faces[i + (k + 1) % n];
      if (a == b)
        continue;
      ++uses[key(a, b)];
      directed.emplace_back(a, b);
    }
    i += n;
  }
  // The rim: edges one face uses; from each start vertex the rim edges
  // leaving it, in face order.
  std::unordered_map<OdUInt32, std::vector<std::size_t>> leaving;
  // Everything starts as used and only rim edges are cleared, so shared edges never start or join
  // a loop.
  std::vector<bool> used(directed.size(), true);
  for (std::size_t e = 0; e < directed.size(); ++e)
    if (uses[key(directed[e].first, directed[e].second)] == 1)
    {
      used[e] = false;
      leaving[directed[e].first].push_back(e);
    }
  std::unordered_map<OdUInt32, std::size_t> cursor;
  auto nextFrom = [&](OdUInt32 v) -> std::size_t {
    auto it = leaving.find(v);
    if (it == leaving.end())
      return directed.size();
    std::size_t& c = cursor[v];
    while (c < it->second.size() && used[it->second[c]])
      ++c;
    return c < it->second.size() ? it->second[c] : directed.size();
  };
  // Every rim edge is walked once, so the walks together stay linear.
  for (std::size_t e = 0; e < directed.size(); ++e)
  {
    if (used[e])
      continue;
    std::vector<OdUInt32> loop;
    const OdUInt32 start = directed[e].first;
    std::size_t cur = e;
    while (cur < directed.size())
    {
      used[cur] = true;
      loop.push_back(directed[cur].first);
      if (directed[cur].second == start)
        break;
      // Triangles 0 1 2 and 0 2 3 share edge 0-2, so the walk gives 0, 1, 2, 3. With no unused
      // edge leaving the vertex, the walk ends and the open chain is still stored.
      cur = nextFrom(directed[cur].second);
    }
    loops.push_back(loop);
  }
  return !loops.empty();
}

int classifyPoint(const OdGePoint2d& p, const std::vector<OdGePoint2d>& polygon, double pointTol, double vectorTol)
{
  const std::size_t n = polygon.size();
  if (n == 0)
    return 0;
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++)
  {
    const OdGePoint2d& a = polygon[j];
    const OdGePoint2d& b = polygon[i];
    // On the edge: within the tolerance of the segment.
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double len2 = ex * ex + ey * ey;
    // An edge no longer than vectorTol counts as its point a.
    double t = len2 > vectorTol * vectorTol ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double dx = a.x + t * ex - p.x, dy = a.y + t * ey - p.y;
    if (std::sqrt(dx * dx + dy * dy) <= pointTol)
      return 2;
    // A vertex level with p counts as below, so a ray through it is not counted twice, and ey
    // cannot be zero here.
    if ((a.y > p.y) != (b.y > p.y))
    {
      const double x = a.x + (p.y - a.y) * ex / ey;
      if (p.x < x)
        inside = !inside;
    }
  }
  return inside ? 1 : 0;
}

bool intersectLines(const OdGePoint2d& a, const OdGeVector2d& da, const OdGePoint2d& b, const OdGeVector2d& db,
                    OdGePoint2d& crossing)
{
  const double tol = OdGeGlobals::tolerance.equalVector();
  const double la = std::sqrt(da.x * da.x + da.y * da.y), lb = std::sqrt(db.x * db.x + db.y * db.y);
  if (la <= tol || lb <= tol)
    return false;
  const double cross = da.x * db.y - da.y * db.x;
  if (std::fabs(cross) <= tol * la * lb)
    return false;
  // With a (0,0), da (2,0), b (1,-1) and db (0,1), cross is 2 and t is 0.5, giving (1,0).
  const double t = ((b.x - a.x) * db.y - (b.y - a.y) * db.x) / cross;
  crossing.set(a.x + t * da.x, a.y + t * da.y);
  return true;
}
} // namespace odDgTerrainGeometry
