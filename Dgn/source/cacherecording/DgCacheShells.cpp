// Shells, meshes, NURBS curves and nested drawables in the cache: shells
// and meshes become mesh actions through a temporary face-loop mesh, NURBS
// curves B-spline curve actions through a temporary curve element.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "cacherecording/DgCacheRecording.h"

#include "cells/DgSharedCellElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgMeshElements.h"
#include "OdGeKnotVector.h"
#include "OdGeNurbCurve3d.h"

namespace
{
constexpr OdInt32 kShellSplitLimit = 32766;
constexpr std::size_t kMaxTriangulatedLoop = 2048;

OdUInt64 edgeKey(OdInt32 a, OdInt32 b) { return (OdUInt64(OdUInt32(a)) << 32) | OdUInt64(OdUInt32(b)); }

// One face of a face list: its outer loop and the hole loops that follow
// it, as positions in the list.
struct FaceUnit
{
  OdInt32 start = 0;   // position of the outer loop's count
  OdInt32 end = 0;     // one past the last hole loop
  OdInt32 firstEdge = 0;
  OdInt32 references = 0;
};

// The faces of a face list, checked: every count within the list, every
// index a vertex of the shell, no hole before a face. False for a list
// that does not match its vertices.
bool faceUnitsOf(OdInt32 numVertices, OdInt32 faceListSize, const OdInt32* faceList, std::vector<FaceUnit>& units)
{
  units.clear();
  if (numVertices <= 0 || faceListSize <= 0 || !faceList)
    return false;
  OdInt32 edges = 0;
  for (OdInt32 i = 0; i < faceListSize;)
  {
    const OdInt32 count = faceList[i];
    if (count == 0 || count == INT32_MIN)
      return false;
    const OdInt32 n = count < 0 ? -count : count;
    if (n > faceListSize - i - 1)
      return false;
    for (OdInt32 k = 1; k <= n; ++k)
      if (faceList[i + k] < 0 || faceList[i + k] >= numVertices)
        return false;
    if (count > 0)
    {
      FaceUnit unit;
      unit.start = i;
      unit.firstEdge = edges;
      units.push_back(unit);
    }
    else if (units.empty())
      return false;
    units.back().end = i + n + 1;
    units.back().references += n;
    edges += n;
    i += n + 1;
  }
  return !units.empty();
}

// Ear clipping of one face (an outer loop, holes bridged into it) in the
// plane of its Newell normal. Every triangle carries the edge index of each
// of its sides, -1 for a side that is no edge of the face.
struct RingNode
{
  OdInt32 vertex;
  OdInt32 edge;  // of the side to the next node
};

OdGeVector3d newellNormal(const std::vector<OdGePoint3d>& pts)
{
  OdGeVector3d n;
  for (std::size_t i = 0; i < pts.size(); ++i)
  {
    const OdGePoint3d& a = pts[i];
    const OdGePoint3d& b = pts[(i + 1) % pts.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

struct Planar
{
  double x, y;
};
double cross(const Planar& o, const Planar& a, const Planar& b)
{
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
bool insideTriangle(const Planar& p, const Planar& a, const Planar& b, const Planar& c)
{
  return cross(a, b, p) > 1e-12 && cross(b, c, p) > 1e-12 && cross(c, a, p) > 1e-12;
}
// The rows of `source` at `indexes`, kept in `rows`; null without a source.
template <class T>
const T* rowsAt(const T* source, const std::vector<OdInt32>& indexes, std::vector<T>& rows)
{
  if (!source)
    return nullptr;
  rows.clear();
  for (OdInt32 i : indexes)
    rows.push_back(source[i]);
  return rows.data();
}

} // namespace

void OdGiDrawDgnElementToCreateCache::generateShellFaces(OdInt32 numVertices, const OdGePoint3d* vertices,
                                                         OdInt32 faceListSize, const OdInt32* faceList,
                                                         const OdGiFaceData* pFaceData)
{
  std::vector<FaceUnit> units;
  if (!faceUnitsOf(numVertices, faceListSize, faceList, units))
    return;
  for (std::size_t f = 0; f < units.size(); ++f)
  {
    if (pFaceData && pFaceData->visibility() && !pFaceData->visibility()[f])
      continue;
    const FaceUnit& unit = units[f];
    // The loops of the face as rings of (vertex, edge) nodes.
    std::vector<std::vector<RingNode>> loops;
    OdInt32 edge = unit.firstEdge;
    for (OdInt32 i = unit.start; i < unit.end;)
    {
      const OdInt32 n = std::abs(faceList[i]);
      std::vector<RingNode> loop;
      for (OdInt32 k = 1; k <= n; ++k)
        loop.push_back(RingNode{faceList[i + k], edge++});
      loops.push_back(loop);
      i += n + 1;
    }
    std::vector<RingNode> ring = loops.front();
    if (loops.size() == 1 && ring.size() <= 3)
    {
      std::vector<OdInt32> vs{OdInt32(ring.size())}, es;
      for (const RingNode& node : ring)
      {
        vs.push_back(node.vertex);
        es.push_back(node.edge);
      }
      shellFaceOut(vs.data(), es.data());
      continue;
    }
    std::vector<OdGePoint3d> outline;
    for (const RingNode& node : ring)
      outline.push_back(vertices[node.vertex]);
    OdGeVector3d normal = newellNormal(outline);
    if (normal.length() < 1e-300)
      normal = OdGeVector3d::kZAxis;
    normal.normalize();
    const OdGeVector3d ux = normal.perpVector().normal();
    const OdGeVector3d uy = normal.crossProduct(ux);
    auto project = [&](OdInt32 v) {
      const OdGeVector3d d = vertices[v] - OdGePoint3d::kOrigin;
      return Planar{d.dotProduct(ux), d.dotProduct(uy)};
    };
    // Holes are bridged to the nearest vertex of the ring built so far: the
    // bridge goes there and back, and neither of its sides is an edge.
    for (std::size_t h = 1; h < loops.size(); ++h)
    {
      const std::vector<RingNode>& hole = loops[h];
      std::size_t bestRing = 0, bestHole = 0;
      double best = -1.0;
      for (std::size_t r = 0; r < ring.size(); ++r)
        for (std::size_t k = 0; k < hole.size(); ++k)
        {
          const double d = vertices[ring[r].vertex].distanceTo(vertices[hole[k].vertex]);
          if (best < 0.0 || d < best)
          {
            best = d;
            bestRing = r;
            bestHole = k;
          }
        }
      std::vector<RingNode> merged(ring.begin(), ring.begin() + bestRing + 1);
      merged.back().edge = -1;
      for (std::size_t k = 0; k < hole.size(); ++k)
        merged.push_back(hole[(bestHole + k) % hole.size()]);
      merged.push_back(RingNode{hole[bestHole].vertex, -1});
      merged.push_back(ring[bestRing]);
      merged.insert(merged.end(), ring.begin() + bestRing + 1, ring.end());
      ring.swap(merged);
    }
    if (ring.size() > kMaxTriangulatedLoop)
    {
      // Cutting ears costs the square of the loop's length: a loop this
      // long goes to the mesh whole, which holds faces of any size.
      std::vector<OdInt32> vs{OdInt32(ring.size())}, es;
      for (const RingNode& node : ring)
      {
        vs.push_back(node.vertex);
        es.push_back(node.edge);
      }
      shellFaceOut(vs.data(), es.data());
      continue;
    }
    // Counter-clockwise in the plane.
    double area = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i)
    {
      const Planar a = project(ring[i].vertex), b = project(ring[(i + 1) % ring.size()].vertex);
      area += a.x * b.y - b.x * a.y;
    }
    if (area < 0.0)
    {
      // Reversed, each side keeps its edge: the side from i to i+1 becomes
      // the side from i+1 to i.
      std::vector<RingNode> reversed;
      for (std::size_t i = ring.size(); i-- > 0;)
        reversed.push_back(RingNode{ring[i].vertex, ring[(i + ring.size() - 1) % ring.size()].edge});
      ring.swap(reversed);
    }
    std::size_t guard = ring.size() * ring.size() + 8;
    std::size_t at = 0;
    while (ring.size() > 3 && guard-- > 0)
    {
      const std::size_t n = ring.size();
      bool cut = false;
      for (std::size_t tries = 0; tries < n && !cut; ++tries)
      {
        const std::size_t i = (at + tries) % n;
        const std::size_t p = (i + n - 1) % n, q = (i + 1) % n;
        const Planar a = project(ring[p].vertex), b = project(ring[i].vertex), c = project(ring[q].vertex);
        if (cross(a, b, c) <= 1e-12)
          continue;
        bool empty = true;
        for (std::size_t k = 0; k < n && empty; ++k)
        {
          if (k == p || k == i || k == q)
            continue;
          const OdInt32 v = ring[k].vertex;
          if (v == ring[p].vertex || v == ring[i].vertex || v == ring[q].vertex)
            continue;
          if (insideTriangle(project(v), a, b, c))
            empty = false;
        }
        if (!empty)
          continue;
        const OdInt32 vs[4] = {3, ring[p].vertex, ring[i].vertex, ring[q].vertex};
        const OdInt32 es[3] = {ring[p].edge, ring[i].edge, -1};
        shellFaceOut(vs, es);
        ring[p].edge = -1;
        ring.erase(ring.begin() + i);
        at = p < ring.size() ? p : 0;
        cut = true;
      }
      if (!cut)
      {
        // No ear (a face that folds over itself): a fan from the first node
        // keeps the work bounded.
        for (std::size_t i = 1; i + 1 < ring.size(); ++i)
        {
          const OdInt32 vs[4] = {3, ring[0].vertex, ring[i].vertex, ring[i + 1].vertex};
          const OdInt32 es[3] = {i == 1 ? ring[0].edge : -1, ring[i].edge,
                                 i + 2 == ring.size() ? ring[i + 1].edge : -1};
          shellFaceOut(vs, es);
        }
        ring.clear();
      }
    }
    if (ring.size() == 3)
    {
      const OdInt32 vs[4] = {3, ring[0].vertex, ring[1].vertex, ring[2].vertex};
      const OdInt32 es[3] = {ring[0].edge, ring[1].edge, ring[2].edge};
      shellFaceOut(vs, es);
    }
  }
}

void OdGiDrawDgnElementToCreateCache::recordShell(OdInt32 numVertices, const OdGePoint3d* vertices,
                                                  OdInt32 faceListSize, const OdInt32* faceList,
                                                  const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData,
                                                  const OdGiVertexData* pVertexData)
{
  std::vector<FaceUnit> units;
  if (!vertices || !faceUnitsOf(numVertices, faceListSize, faceList, units))
  {
    warn(OdString("a shell whose face list does not match its vertices is not recorded"));
    return;
  }
  if (!pFaceData && !pVertexData && recordPlanarShell(numVertices, vertices, faceListSize, faceList))
    return;
  if (numVertices > kShellSplitLimit)
  {
    recordSplitShell(numVertices, vertices, faceListSize, faceList, pEdgeData, pFaceData, pVertexData);
    return;
  }
  OdRxClass* cls = OdDgMeshFaceLoops::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgMeshFaceLoops> mesh = OdDgMeshFaceLoops::createObject();
  for (OdInt32 i = 0; i < numVertices; ++i)
    mesh->addPoint(vertices[i]);
  m_pendingFaces.clear();
  m_pendingColorIndices = pEdgeData && pEdgeData->colors();
  m_pendingRgbColors =
    !m_pendingColorIndices && ((pEdgeData && pEdgeData->trueColors()) || (pVertexData && pVertexData->trueColors()));
  mesh->setUseColorIndices(m_pendingColorIndices);
  mesh->setUseDoubleColors(m_pendingRgbColors);
  if (pVertexData && pVertexData->normals())
    mesh->setUseNormals(true);

  // The shell's state lives only while its faces are made, whatever way
  // the making ends.
  struct ShellState
  {
    OdGiDrawDgnElementToCreateCache& v;
    ~ShellState()
    {
      v.m_pShellEdgeData = nullptr;
      v.m_pShellVertexData = nullptr;
      v.m_edgeSet.clear();
      v.m_pPendingMesh.release();
      v.m_pendingFaces.clear();
    }
  } state{*this};
  m_pPendingMesh = mesh;
  m_pShellEdgeData = pEdgeData;
  m_pShellVertexData = pVertexData;
  for (const FaceUnit& unit : units)
    for (OdInt32 i = unit.start; i < unit.end;)
    {
      const OdInt32 n = std::abs(faceList[i]);
      const OdInt32* loop = faceList + i + 1;
      if (n > 1)
      {
        for (OdInt32 k = 0; k + 1 < n; ++k)
          m_edgeSet.insert(edgeKey(loop[k], loop[k + 1]));
        m_edgeSet.insert(edgeKey(loop[0], loop[n - 1]));
        // A loop that repeats its first vertex at its end closes on the
        // vertex before that one.
        if (vertices[loop[0]].distanceTo(vertices[loop[n - 1]]) <= 1e-10)
          m_edgeSet.insert(edgeKey(loop[0], loop[n - 2]));
      }
      i += n + 1;
    }
  generateShellFaces(numVertices, vertices, faceListSize, faceList, pFaceData);
  m_pShellEdgeData = nullptr;
  m_edgeSet.clear();
  flushPendingMesh();
}

void OdGiDrawDgnElementToCreateCache::recordSplitShell(OdInt32 numVertices, const OdGePoint3d* vertices,
                                                       OdInt32 faceListSize, const OdInt32* faceList,
                                                       const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData,
                                                       const OdGiVertexData* pVertexData)
{
  std::vector<FaceUnit> units;
  if (!faceUnitsOf(numVertices, faceListSize, faceList, units))
    return;
  // Chunks of whole faces (holes stay with their outer loop) up to the
  // limit of vertex references; the last face joins the chunk being built.
  // A shell with holes is split as well rather than left out: each chunk
  // is a shell of whole faces, cut around their holes as a shell below the
  // limit is, so leaving it out would only lose the whole shell.
  // References bound the distinct vertices from above; only where they pass
  // the limit are the vertices themselves counted.
  auto distinctVertices = [&](std::size_t from, std::size_t to) {
    std::set<OdInt32> used;
    for (std::size_t f = from; f < to; ++f)
      for (OdInt32 i = units[f].start; i < units[f].end;)
      {
        const OdInt32 n = std::abs(faceList[i]);
        used.insert(faceList + i + 1, faceList + i + 1 + n);
        i += n + 1;
      }
    return used.size();
  };
  std::vector<std::pair<std::size_t, std::size_t>> chunks;
  std::size_t first = 0;
  OdInt32 sum = 0;
  for (std::size_t f = 0; f < units.size(); ++f)
  {
    const bool last = f + 1 == units.size();
    // The last face joins the chunk being built unless the chunk would then
    // hold more vertices than a mesh takes: a chunk of its own keeps the
    // faces before it from being lost with it.
    if (f > first && sum + units[f].references > kShellSplitLimit &&
        (!last || distinctVertices(first, f + 1) > std::size_t(kShellSplitLimit)))
    {
      chunks.emplace_back(first, f);
      first = f;
      sum = 0;
    }
    sum += units[f].references;
  }
  chunks.emplace_back(first, units.size());

  for (const auto& chunk : chunks)
  {
    std::map<OdInt32, OdInt32> renumber;
    std::vector<OdInt32> oldOfNew;
    std::vector<OdInt32> faces;
    std::vector<OdInt32> edgeIndexes;
    for (std::size_t f = chunk.first; f < chunk.second; ++f)
    {
      OdInt32 edge = units[f].firstEdge;
      for (OdInt32 i = units[f].start; i < units[f].end;)
      {
        const OdInt32 count = faceList[i];
        const OdInt32 n = std::abs(count);
        faces.push_back(count);
        for (OdInt32 k = 1; k <= n; ++k)
        {
          const OdInt32 old = faceList[i + k];
          auto found = renumber.find(old);
          if (found == renumber.end())
          {
            found = renumber.emplace(old, OdInt32(oldOfNew.size())).first;
            oldOfNew.push_back(old);
          }
          faces.push_back(found->second);
          edgeIndexes.push_back(edge++);
        }
        i += n + 1;
      }
    }
    if (OdInt32(oldOfNew.size()) > kShellSplitLimit)
    {
      // One face with more vertices than a mesh can hold: it cannot be
      // split without breaking it, and is left out.
      warn(OdString("a shell face with more than 32766 vertices is not recorded"));
      continue;
    }
    std::vector<OdGePoint3d> pts;
    for (OdInt32 old : oldOfNew)
      pts.push_back(vertices[old]);
    // The chunk's own rows of every per-vertex, per-face and per-edge list.
    std::vector<OdInt32> faceIndexes;
    for (std::size_t f = chunk.first; f < chunk.second; ++f)
      faceIndexes.push_back(OdInt32(f));
    std::vector<OdGeVector3d> vNormals, fNormals;
    std::vector<OdCmEntityColor> vColors, fTrue, eTrue;
    std::vector<OdUInt16> fColors, eColors;
    std::vector<OdUInt8> fVisible, eVisible;
    OdGiVertexData vData;
    if (pVertexData)
    {
      vData.setNormals(rowsAt(pVertexData->normals(), oldOfNew, vNormals));
      vData.setTrueColors(rowsAt(pVertexData->trueColors(), oldOfNew, vColors));
    }
    OdGiFaceData fData;
    if (pFaceData)
    {
      fData.setColors(rowsAt(pFaceData->colors(), faceIndexes, fColors));
      fData.setTrueColors(rowsAt(pFaceData->trueColors(), faceIndexes, fTrue));
      fData.setVisibility(rowsAt(pFaceData->visibility(), faceIndexes, fVisible));
      fData.setNormals(rowsAt(pFaceData->normals(), faceIndexes, fNormals));
    }
    OdGiEdgeData eData;
    if (pEdgeData)
    {
      eData.setColors(rowsAt(pEdgeData->colors(), edgeIndexes, eColors));
      eData.setTrueColors(rowsAt(pEdgeData->trueColors(), edgeIndexes, eTrue));
      eData.setVisibility(rowsAt(pEdgeData->visibility(), edgeIndexes, eVisible));
    }
    recordShell(OdInt32(pts.size()), pts.data(), OdInt32(faces.size()), faces.data(), pEdgeData ? &eData : nullptr,
                pFaceData ? &fData : nullptr, pVertexData ? &vData : nullptr);
  }
}

void OdGiDrawDgnElementToCreateCache::shellFaceOut(const OdInt32* vertices, const OdInt32* edges)
{
  if (m_pPendingMesh.isNull() || !vertices || !edges || vertices[0] <= 0)
    return;
  const OdInt32 n = vertices[0];
  const OdGiEdgeData* edgeData = m_pShellEdgeData;
  const OdGiVertexData* vertexData = m_pShellVertexData;
  std::vector<OdDgMeshVertexData> face;
  for (OdInt32 i = 0; i < n; ++i)
  {
    const OdInt32 a = vertices[1 + i];
    const OdInt32 b = vertices[1 + (i + 1) % n];
    const OdInt32 e = edges[i];
    OdDgMeshVertexData record;
    record.pointIndex = a;
    const bool markedInvisible = e >= 0 && edgeData && edgeData->visibility() && !edgeData->visibility()[e];
    record.edgeVisible =
      !markedInvisible && (m_edgeSet.count(edgeKey(a, b)) != 0 || m_edgeSet.count(edgeKey(b, a)) != 0);
    bool colored = false;
    if (e >= 0 && edgeData)
    {
      if (edgeData->colors())
      {
        record.colorIndex = edgeData->colors()[e];
        colored = true;
      }
      else if (edgeData->trueColors())
      {
        const OdUInt32 v = edgeData->trueColors()[e].color();
        record.color = {{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0}};
        colored = true;
      }
    }
    if (!colored && vertexData && vertexData->trueColors())
    {
      const OdUInt32 v = vertexData->trueColors()[a].color();
      record.color = {{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0}};
    }
    if (vertexData && vertexData->normals())
      record.normal = vertexData->normals()[a];
    face.push_back(record);
  }
  m_pPendingMesh->addFace(face);
  m_pendingFaces.push_back(face);
}

void OdGiDrawDgnElementToCreateCache::flushPendingMesh()
{
  if (m_pPendingMesh.isNull())
    return;
  updateTraitsFromDrawing();
  OdSmartPtr<OdDgMeshGeometryCacheAction> action = createAction<OdDgMeshGeometryCacheAction>(25);
  const OdUInt32 points = m_pPendingMesh->getPointsCount();
  for (OdUInt32 i = 0; i < points; ++i)
    action->addPoint(m_pPendingMesh->getPoint(i));
  for (const std::vector<OdDgMeshVertexData>& records : m_pendingFaces)
  {
    OdDgGeometryCacheMeshFace face;
    for (const OdDgMeshVertexData& record : records)
      face.addVertex(record);
    action->addFace(face);
  }
  action->setUseDoubleColors(m_pendingRgbColors || m_pPendingMesh->getUseDoubleColors());
  action->setUseNormals(m_pPendingMesh->getUseNormals());
  action->setUseTextureParameters(m_pPendingMesh->getUseParameters());
  appendAction(OdDgGeometryCacheActionPtr(action.get()));
}

void OdGiDrawDgnElementToCreateCache::recordMesh(OdInt32 rows, OdInt32 columns, const OdGePoint3d* vertices,
                                                 const OdGiEdgeData*, const OdGiFaceData*, const OdGiVertexData*)
{
  if (rows > kShellSplitLimit || columns > kShellSplitLimit || rows < 1 || columns < 1 || !vertices)
    return;
  OdRxClass* cls = OdDgMeshFaceLoops::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgMeshFaceLoops> mesh = OdDgMeshFaceLoops::createObject();
  std::vector<OdUInt32> indexes;
  std::vector<std::vector<OdDgMeshVertexData>> faces;
  const std::size_t count = std::size_t(rows) * std::size_t(columns);
  indexes.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    indexes.push_back(mesh->addPoint(vertices[i]));
  for (OdInt32 r = 1; r < rows; ++r)
    for (OdInt32 c = 0; c + 1 < columns; ++c)
    {
      const std::size_t corner[4] = {std::size_t(r - 1) * columns + c, std::size_t(r - 1) * columns + c + 1,
                                     std::size_t(r) * columns + c + 1, std::size_t(r) * columns + c};
      std::vector<OdDgMeshVertexData> face(4);
      for (int k = 0; k < 4; ++k)
        face[k].pointIndex = OdInt32(indexes[corner[k]]);
      mesh->addFace(face);
      faces.push_back(face);
    }
  struct Release
  {
    OdGiDrawDgnElementToCreateCache& v;
    ~Release()
    {
      v.m_pPendingMesh.release();
      v.m_pendingFaces.clear();
    }
  } release{*this};
  m_pPendingMesh = mesh;
  m_pendingFaces.swap(faces);
  m_pendingColorIndices = m_pendingRgbColors = false;
  flushPendingMesh();
}

void OdGiDrawDgnElementToCreateCache::recordNurbs(const OdGeNurbCurve3d& curve)
{
  updateTraitsFromDrawing();
  OdRxClass* cls = OdDgBSplineCurve3d::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgBSplineCurve3dPtr temp = OdDgBSplineCurve3d::createObject();
  if (OdDgDatabase* database = getDatabase())
    temp->setDatabaseDefaults(database, false);
  const OdResult filled = temp->setFromNurbCurve(curve);
  if (filled != eOk)
  {
    warn(OdString("a NURBS curve the curve element does not take is not recorded"));
    return;
  }
  OdSmartPtr<OdDgBSplineCurve3dGeometryCacheAction> action =
    createAction<OdDgBSplineCurve3dGeometryCacheAction>(26);
  action->setClosed(temp->isClosed());
  action->setOrder(temp->getOrder());
  action->setRational(temp->isRational());
  action->setKnots(temp->getKnots());
  std::vector<OdGePoint3d> poles;
  std::vector<double> weights;
  const int n = temp->numControlPoints();
  for (int i = 0; i < n; ++i)
  {
    OdGePoint3d p;
    temp->getControlPointAt(i, p);
    poles.push_back(p);
    if (temp->isRational())
      weights.push_back(temp->getWeightAt(i));
  }
  action->setPoles(poles);
  if (temp->isRational())
    action->setWeights(weights);
  appendAction(OdDgGeometryCacheActionPtr(action.get()));
}

void OdGiDrawDgnElementToCreateCache::draw(const OdGiDrawable* pDrawable)
{
  if (!pDrawable)
    return;
  const OdRxObject* object = dynamic_cast<const OdRxObject*>(pDrawable);
  OdSmartPtr<OdDgSharedCellReference> reference = OdDgSharedCellReference::cast(object);
  if (!reference.isNull())
  {
    // The definition is drawn in the units of the model the reference
    // lives in: line-style scales follow that model's factor meanwhile.
    // The recorded scale is in the reference's units while it is drawn and
    // is taken back by the same factor afterwards, so that a scale the
    // definition recorded keeps counting as recorded; the factor itself is
    // given back whole.
    struct FactorBack
    {
      OdGiDrawDgnElementToCreateCache& v;
      double savedFactor;
      double factor = 1.0;
      ~FactorBack()
      {
        if (factor != 0.0)
          v.m_lineStyleScale /= factor;
        v.m_modelUnitFactor = savedFactor;
      }
    } back{*this, m_modelUnitFactor};
    const OdDgElementId modelId = reference->getRootModelId();
    if (!modelId.isNull())
    {
      OdDgElementPtr opened = modelId.openObject();
      OdDgModelPtr model = OdDgModel::cast(opened.get());
      if (!model.isNull())
        m_modelUnitFactor = model->convertWorkingUnitsToUORs(1.0);
    }
    back.factor = m_modelUnitFactor;
    m_lineStyleScale *= m_modelUnitFactor;
    OdGiBaseVectorizer::draw(pDrawable);
    return;
  }
  OdDgGraphicsElementPtr graphic = OdDgGraphicsElement::cast(object);
  if (!graphic.isNull() && convertElement(OdDgElementPtr(graphic.get())))
    return;
  OdGiBaseVectorizer::draw(pDrawable);
}
