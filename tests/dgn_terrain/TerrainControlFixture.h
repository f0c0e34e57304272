// Terrain models built in the tests: vertices, triangles, features and
// the stored X-attribute forms a control element reads them from (its
// half-edge topology included), written byte by byte as a file holds them.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "elements/DgElement.h"
#include "terrain/DgTerrainElements.h"
#include "OdGePoint3d.h"

namespace terraintest
{
typedef std::vector<OdUInt8> Bytes;

constexpr OdUInt32 kMarkerA = 2138888888u;
constexpr OdUInt32 kMarkerB = 2139999999u;

constexpr OdUInt32 kInfo = 0x58EC012C;
constexpr OdUInt32 kDescription = 0x58EC012D;
constexpr OdUInt32 kCoordinates = 0x58EC012E;
constexpr OdUInt32 kVertexTopology = 0x58EC012F;
constexpr OdUInt32 kEdges = 0x58EC0130;
constexpr OdUInt32 kFeatureTopology = 0x58EC0131;
constexpr OdUInt32 kCorrupted = 0x58EC0140;
constexpr OdUInt32 kTransformation = 0x58EC014E;
constexpr OdUInt32 kString = 0x587A0000;

inline void putU32(Bytes& b, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}
inline void putI32OrMarker(Bytes& b, OdInt32 v, OdUInt32 marker)
{
  putU32(b, v < 0 ? marker : static_cast<OdUInt32>(v));
}
inline void putDouble(Bytes& b, double d)
{
  OdUInt8 raw[8];
  std::memcpy(raw, &d, 8);
  b.insert(b.end(), raw, raw + 8);
}

// One stored feature: its description and the vertices its segment
// records chain (each record gives the next vertex after the previous).
struct StoredFeature
{
  OdInt32 code = 10;  // stored kind code: 1 spots, 2 hole, 10 break line, 14 contour, 20 void, 21 island, 23
  OdInt32 id = 0;
  OdInt32 first = 0;  // first vertex, or the part index of the corrupted points
  std::vector<OdInt32> next;  // next vertex of each segment record, in stored order
  bool corrupted = false;
};

// A terrain as its X-attributes hold it.
struct StoredTerrain
{
  std::vector<OdGePoint3d> vertices;
  // rings[v]: the end vertices of the half-edges leaving v, in turn.
  std::vector<std::vector<OdInt32>> rings;
  std::vector<OdInt32> hullNext;  // per vertex, -1 when off the boundary
  OdInt32 hullStart = -1;
  OdInt32 infoInteger = 1;
  double infoReal = 100.0;
  std::vector<StoredFeature> features;
  std::map<OdUInt32, std::vector<OdGePoint3d>> corruptedPoints;  // by part index

  // The rings of a triangulation: around each vertex, the corner after it
  // in a triangle precedes the corner before it... so that every triangle
  // (v, a, b) is found again as given.
  static std::vector<std::vector<OdInt32>> ringsOf(std::size_t vertexCount, const std::vector<OdDgTerrainTriangle>& triangles)
  {
    std::vector<std::map<OdInt32, OdInt32>> follows(vertexCount);  // b -> a around v
    for (const OdDgTerrainTriangle& t : triangles)
    {
      const OdInt32 c[3] = {static_cast<OdInt32>(t.vertex0), static_cast<OdInt32>(t.vertex1),
                            static_cast<OdInt32>(t.vertex2)};
      for (int k = 0; k < 3; ++k)
        follows[c[k]][c[(k + 2) % 3]] = c[(k + 1) % 3];
    }
    std::vector<std::vector<OdInt32>> rings(vertexCount);
    for (std::size_t v = 0; v < vertexCount; ++v)
    {
      const std::map<OdInt32, OdInt32>& f = follows[v];
      if (f.empty())
        continue;
      // An open fan starts at the neighbour nothing precedes.
      OdInt32 start = f.begin()->first;
      for (const auto& e : f)
      {
        bool preceded = false;
        for (const auto& g : f)
          preceded = preceded || g.second == e.first;
        if (!preceded)
          start = e.first;
      }
      OdInt32 cur = start;
      for (std::size_t guard = 0; guard <= f.size(); ++guard)
      {
        rings[v].push_back(cur);
        auto it = f.find(cur);
        if (it == f.end() || it->second == start)
          break;
        cur = it->second;
      }
    }
    return rings;
  }

  Bytes coordinates(std::size_t from, std::size_t to) const
  {
    Bytes b;
    for (std::size_t i = from; i < to && i < vertices.size(); ++i)
    {
      putDouble(b, vertices[i].x);
      putDouble(b, vertices[i].y);
      putDouble(b, vertices[i].z);
    }
    return b;
  }
  // The half-edges: ring by ring, each linked to the next of its ring.
  void halfEdges(std::vector<OdInt32>& ends, std::vector<OdInt32>& links, std::vector<OdInt32>& firsts) const
  {
    for (const std::vector<OdInt32>& ring : rings)
    {
      firsts.push_back(ring.empty() ? -1 : static_cast<OdInt32>(ends.size()));
      for (std::size_t k = 0; k < ring.size(); ++k)
      {
        ends.push_back(ring[k]);
        links.push_back(k + 1 < ring.size() ? static_cast<OdInt32>(ends.size()) : -1);
      }
    }
    if (ends.size() % 2)
    {
      ends.push_back(0);
      links.push_back(-1);
    }
  }
  Bytes vertexTopology() const
  {
    std::vector<OdInt32> ends, links, firsts;
    halfEdges(ends, links, firsts);
    Bytes b;
    for (std::size_t v = 0; v < rings.size(); ++v)
    {
      putU32(b, 0);
      putI32OrMarker(b, v < hullNext.size() ? hullNext[v] : -1, kMarkerA);
      putI32OrMarker(b, firsts[v], kMarkerA);
      putU32(b, kMarkerA);
      putU32(b, kMarkerA);
      putU32(b, kMarkerB);
    }
    return b;
  }
  Bytes edges() const
  {
    std::vector<OdInt32> ends, links, firsts;
    halfEdges(ends, links, firsts);
    Bytes b;
    for (std::size_t h = 0; h < ends.size(); h += 2)
    {
      putU32(b, static_cast<OdUInt32>(ends[h]));
      putI32OrMarker(b, links[h], kMarkerB);
      putU32(b, static_cast<OdUInt32>(ends[h + 1]));
      putI32OrMarker(b, links[h + 1], kMarkerB);
    }
    return b;
  }
  Bytes info() const
  {
    Bytes b(312, 0);
    std::memcpy(b.data(), "MTDE", 4);
    auto at = [&b](std::size_t offset, OdUInt32 v) {
      for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<OdUInt8>(v >> (8 * i));
    };
    at(128, static_cast<OdUInt32>(hullStart));
    at(160, static_cast<OdUInt32>(infoInteger));
    std::memcpy(b.data() + 224, &infoReal, 8);
    return b;
  }
  Bytes descriptions() const
  {
    Bytes b;
    for (const StoredFeature& f : features)
    {
      putU32(b, f.corrupted ? 5 : 4);
      putU32(b, kMarkerA);
      putU32(b, static_cast<OdUInt32>(f.code));
      putU32(b, static_cast<OdUInt32>(f.next.size() + 1));
      putU32(b, 0);
      putU32(b, 0);
      putU32(b, static_cast<OdUInt32>(f.id));
      putU32(b, 0);
      putU32(b, static_cast<OdUInt32>(f.first));
      putU32(b, 0);
    }
    return b;
  }
  Bytes featureTopology() const
  {
    Bytes b;
    for (std::size_t i = 0; i < features.size(); ++i)
      for (OdInt32 n : features[i].next)
      {
        putI32OrMarker(b, n, kMarkerA);
        putU32(b, static_cast<OdUInt32>(i));
        putU32(b, kMarkerB);
        putU32(b, 1);
      }
    return b;
  }
  static Bytes points(const std::vector<OdGePoint3d>& pts)
  {
    Bytes b;
    for (const OdGePoint3d& p : pts)
    {
      putDouble(b, p.x);
      putDouble(b, p.y);
      putDouble(b, p.z);
    }
    return b;
  }

  // Every stored part of the terrain, as (handler, part index, data).
  struct Part
  {
    OdUInt32 handler;
    OdUInt32 partIndex;
    Bytes data;
  };
  std::vector<Part> parts() const
  {
    std::vector<Part> all;
    all.push_back({kInfo, 0, info()});
    if (!vertices.empty())
      all.push_back({kCoordinates, 0, coordinates(0, vertices.size())});
    if (!rings.empty())
    {
      all.push_back({kVertexTopology, 0, vertexTopology()});
      all.push_back({kEdges, 0, edges()});
    }
    if (!features.empty())
    {
      all.push_back({kDescription, 0, descriptions()});
      Bytes topology = featureTopology();
      if (!topology.empty())
        all.push_back({kFeatureTopology, 0, topology});
    }
    for (const auto& c : corruptedPoints)
      all.push_back({kCorrupted, c.first, points(c.second)});
    return all;
  }
  void storeOn(OdDgElement& e) const
  {
    for (const Part& p : parts())
      e.addXAttribute(p.handler, p.partIndex, OdDgByteArray(p.data.begin(), p.data.end()));
  }
};

// The triangles of an n x n grid of unit cells whose vertex (x, y) is
// number y * n + x: each cell split along its rising diagonal into two
// counter-clockwise triangles.
inline std::vector<OdDgTerrainTriangle> gridTriangles(int n)
{
  std::vector<OdDgTerrainTriangle> triangles;
  auto id = [n](int x, int y) { return static_cast<OdUInt32>(y * n + x); };
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x)
    {
      triangles.push_back(OdDgTerrainTriangle{id(x, y), id(x + 1, y), id(x + 1, y + 1), true});
      triangles.push_back(OdDgTerrainTriangle{id(x, y), id(x + 1, y + 1), id(x, y + 1), true});
    }
  return triangles;
}

// That grid over (0..n-1)^2 with heights z(x, y), with its boundary chain
// running counter-clockwise.
inline StoredTerrain grid(int n, double (*z)(int, int))
{
  StoredTerrain t;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      t.vertices.emplace_back(x, y, z(x, y));
  const std::vector<OdDgTerrainTriangle> triangles = gridTriangles(n);
  auto id = [n](int x, int y) { return static_cast<OdUInt32>(y * n + x); };
  t.rings = StoredTerrain::ringsOf(t.vertices.size(), triangles);
  t.hullNext.assign(t.vertices.size(), -1);
  std::vector<OdUInt32> hull;
  for (int x = 0; x + 1 < n; ++x)
    hull.push_back(id(x, 0));
  for (int y = 0; y + 1 < n; ++y)
    hull.push_back(id(n - 1, y));
  for (int x = n - 1; x > 0; --x)
    hull.push_back(id(x, n - 1));
  for (int y = n - 1; y > 0; --y)
    hull.push_back(id(0, y));
  for (std::size_t i = 0; i < hull.size(); ++i)
    t.hullNext[hull[i]] = static_cast<OdInt32>(hull[(i + 1) % hull.size()]);
  t.hullStart = 0;
  return t;
}

inline double flat(int, int) { return 0.0; }

// Models built through the control element's own operations.
inline OdGePoint3dArray pointArray(const std::vector<OdGePoint3d>& points)
{
  OdGePoint3dArray a;
  for (const OdGePoint3d& p : points)
    a.push_back(p);
  return a;
}
// The vertices, then the triangles given by their corners (all visible).
inline void setTriangulation(OdDgTerrainControlElement& c, const std::vector<OdGePoint3d>& points,
                             const std::vector<std::vector<OdUInt32>>& corners)
{
  c.setVertices(pointArray(points));
  for (const std::vector<OdUInt32>& t : corners)
    c.addTriangle(OdDgTerrainTriangle{t[0], t[1], t[2], true});
}
// A new control element open for write, outside any database.
inline OdDgTerrainControlElementPtr newControl()
{
  OdDgTerrainControlElementPtr c = OdDgTerrainControlElement::createObject();
  c->setOpenMode(kDgForWrite);
  return c;
}
inline OdDgTerrainControlElementPtr withTriangles(const std::vector<OdGePoint3d>& points,
                                                  const std::vector<std::vector<OdUInt32>>& corners)
{
  OdDgTerrainControlElementPtr c = newControl();
  setTriangulation(*c, points, corners);
  return c;
}
inline OdDgTerrainFeature feature(OdInt32 type, const std::vector<OdUInt32>& indices, OdInt32 id = 0)
{
  OdDgTerrainFeature f;
  f.setType(type);
  f.setId(id);
  OdDgTerrainIndexArray a;
  for (OdUInt32 i : indices)
    a.push_back(i);
  f.setVertexIndices(a);
  return f;
}
inline std::vector<OdUInt32> list(const OdDgTerrainIndexArray& a) { return std::vector<OdUInt32>(a.begin(), a.end()); }
// Corner lists, each turned to start at its smallest corner: the
// triangles read back from the stored topology come in another order and
// turn.
inline std::vector<OdUInt32> turnedCorners(std::vector<OdUInt32> t)
{
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  return t;
}
inline std::set<std::vector<OdUInt32>> turned(const OdDgTerrainControlElement& c)
{
  std::set<std::vector<OdUInt32>> s;
  for (OdUInt32 i = 0; i < c.getTriangleCount(); ++i)
  {
    const OdDgTerrainTriangle t = c.getTriangle(i);
    s.insert(turnedCorners({t.vertex0, t.vertex1, t.vertex2}));
  }
  return s;
}
} // namespace terraintest
