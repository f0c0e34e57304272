// The terrain model read from its X-attributes, and the data derived from
// the vertices and triangles: boundary ring, vertex normals, low and high
// points, source vertices and the per-vertex triangle lists.
#include "terrain/DgTerrainControlElementImpl.h"
#include "terrain/DgTerrainTopologyGeometry.h"

#include <algorithm>
#include <unordered_set>

#include "elements/DgElement.h"
#include "database/DgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributesTerrain.h"
#include "OdError.h"

namespace
{
constexpr OdUInt32 kStringHandler = 0x587A0000;
constexpr OdUInt32 kTransformationHandler = 0x58EC014E;

// The element's X-attributes of one handler as objects of the class `T`
// (OdError(eNotThatKindOfClass) for any other), sorted by part index when
// asked.
template <class T>
std::vector<const T*> partsOf(const OdDgElement& owner, OdUInt32 handler, bool sorted,
                              std::vector<OdDgXAttributePtr>& keep)
{
  // The returned raw pointers point into the objects `keep` holds, so the caller has to let `keep`
  // live as long as it uses the result. Whatever `keep` held before is dropped first.
  keep.clear();
  if (owner.hasXAttribute(handler))
    keep = owner.getXAttributeObjects(handler);
  if (sorted)
    OdDgTerrainControlElementImpl::sortXAttributesByPartIndex(keep);
  std::vector<const T*> parts;
  for (const OdDgXAttributePtr& x : keep)
  {
    // An empty entry fails the cast as well, so it throws like one of another class. One such
    // attribute ends the read of the whole handler, and the caller gets no partial list.
    const T* typed = dynamic_cast<const T*>(x.get());
    if (!typed)
      throw OdError(eNotThatKindOfClass);
    parts.push_back(typed);
  }
  return parts;
}
} // namespace

// Builds the callback that load() takes as `warn`. It holds the bare database pointer and the
// handle, not the element, so the database must still exist when a message is sent. For an element
// without a database the messages are dropped.
std::function<void(const OdString&)> OdDgTerrainControlElementImpl::warnerFor(const OdDgElement& owner)
{
  OdDgDatabase* db = owner.database();
  const OdUInt64 handle = owner.elementId().getHandle();
  return [db, handle](const OdString& message) {
    if (db)
      db->warning(OdString().format(L"Terrain control element %llX: ", static_cast<unsigned long long>(handle)) +
                  message);
  };
}

void OdDgTerrainControlElementImpl::load(const OdDgElement& owner, const std::function<void(const OdString&)>& warn)
{
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  m_warn = warn;
  // The flags have to be cleared before the reading starts, because m_warned[kBrokenBoundary] is
  // looked at further down to decide whether the boundary must be computed.
  std::fill(std::begin(m_warned), std::end(m_warned), false);
  m_featuresLoaded = false;
  try
  {
    // An OdError in one step skips all the steps after it. If the transformation cannot be read,
    // for example, the vertices and the terrain string stay, but the boundary, features and
    // triangles of this load are not reached.
    loadVertices(owner);
    loadTerrainString(owner);
    loadTransformation(owner);
    loadBoundaryAndInfo(owner);
    buildFeaturesIfRegions(owner);
    loadTriangles(owner);
  }
  catch (const OdError& e)
  {
    // What was read stays; the element stays usable.
    report(kUnreadable, OdString(L"the stored terrain model cannot be read whole: ") + e.description());
  }
  // One triangle list per vertex, also when the topology stopped early.
  m_vertexTriangles.resize(m_vertices.size());
  // Gives one normal for each triangle list, so it has to run after the resize, which makes the
  // normals as many as the vertices. A vertex whose list is empty gets the upward normal.
  computeVertexNormals();
  m_normalsComputed = true;
  // The low points, high points and source vertices are not worked out while loading, unlike the
  // normals; here they are just marked as not computed.
  m_lowPointsComputed = m_highPointsComputed = m_sourceVerticesComputed = false;
  // What was just read is what the element stores, so nothing counts as modified after a load.
  m_terrainStringModified = m_transformationModified = m_featuresModified = m_verticesModified =
      m_trianglesModified = m_infoModified = false;
  // A ring that could not be read is computed from the triangles.
  m_boundaryDirty = m_boundary.isEmpty() && m_warned[kBrokenBoundary];
  m_warn = nullptr;
}

void OdDgTerrainControlElementImpl::loadVertices(const OdDgElement& owner)
{
  std::vector<OdDgXAttributePtr> keep;
  // The parts must come in part-index order, since triangles and features name a vertex by its
  // position across all parts. Starting from an empty array, parts of 100 and 50 points make the
  // second part's first point vertex 100.
  for (const OdDgTerrainVertexCoordinatesXAttribute* part :
       partsOf<OdDgTerrainVertexCoordinatesXAttribute>(owner, OdDgTerrainVertexCoordinatesXAttribute::kHandlerId, true, keep))
    for (OdUInt32 i = 0; i < part->getCount(); ++i)
      m_vertices.push_back(part->getAt(i));
}

void OdDgTerrainControlElementImpl::loadTerrainString(const OdDgElement& owner)
{
  std::vector<OdDgXAttributePtr> keep;
  std::vector<const OdDgTerrainStringXAttribute*> strings =
      partsOf<OdDgTerrainStringXAttribute>(owner, kStringHandler, false, keep);
  // The first attribute counts and further ones are ignored. Without one the member keeps the
  // value it had; loadTransformation follows the same rule for the matrix.
  if (!strings.empty())
    m_terrainString = strings.front()->getText();
}

void OdDgTerrainControlElementImpl::loadTransformation(const OdDgElement& owner)
{
  std::vector<OdDgXAttributePtr> keep;
  std::vector<const OdDgTerrainTransformationXAttribute*> matrices =
      partsOf<OdDgTerrainTransformationXAttribute>(owner, kTransformationHandler, false, keep);
  if (!matrices.empty())
    m_transformation = matrices.front()->getTransformation();
}

// Follows the stored chain of boundary vertices, where next[v] is the vertex after v and a
// negative value means v has none. With next = {1, 2, 0, -1} and start 0 the ring becomes 0, 1, 2,
// 0: the first vertex is repeated at the end, and vertex 3 is not on it.
void OdDgTerrainControlElementImpl::loadBoundaryAndInfo(const OdDgElement& owner)
{
  std::vector<OdDgXAttributePtr> keep;
  std::vector<OdDgXAttributePtr> keepTopology;
  std::vector<OdInt32> next;
  for (const OdDgTerrainVertexTopologyXAttribute* part : partsOf<OdDgTerrainVertexTopologyXAttribute>(
           owner, OdDgTerrainVertexTopologyXAttribute::kHandlerId, true, keepTopology))
    for (OdUInt32 i = 0; i < part->getCount(); ++i)
      next.push_back(part->getAt(i).hullNext);
  OdInt64 s = -1;
  std::vector<const OdDgTerrainInfoXAttribute*> infos =
      partsOf<OdDgTerrainInfoXAttribute>(owner, 0x58EC012C, false, keep);
  if (!infos.empty())
  {
    s = infos.front()->getFirstBoundaryVertex();
    m_infoInteger = infos.front()->getInfoInteger();
    m_infoReal = infos.front()->getInfoReal();
  }
  // The stored start is used only if it is a vertex that has a follower. Otherwise the search
  // below takes the lowest vertex that has one; if there is none, m_boundary is left alone and
  // nothing is reported.
  if (s < 0 || s >= static_cast<OdInt64>(next.size()) || next[static_cast<std::size_t>(s)] < 0)
    s = -1;
  if (s < 0)
    for (std::size_t v = 0; v < next.size() && s < 0; ++v)
      if (next[v] >= 0)
        s = static_cast<OdInt64>(v);
  if (s >= 0)
  {
    // The chain ends at the first vertex it reaches again; a chain
    // that breaks off leaves the ring to be computed from the
    // triangles.
    std::vector<bool> onRing(next.size(), false);
    OdDgTerrainIndexArray ring;
    ring.push_back(static_cast<OdUInt32>(s));
    onRing[static_cast<std::size_t>(s)] = true;
    OdInt64 c = s;
    bool broken = false;
    // Each turn either leaves the loop or marks a vertex not marked before, so it ends after at
    // most next.size() turns, even on a chain that loops back into its middle.
    for (;;)
    {
      const OdInt64 v = next[static_cast<std::size_t>(c)];
      if (v < 0 || v >= static_cast<OdInt64>(next.size()))
      {
        broken = true;
        break;
      }
      ring.push_back(static_cast<OdUInt32>(v));
      if (onRing[static_cast<std::size_t>(v)])
        break;
      onRing[static_cast<std::size_t>(v)] = true;
      c = v;
    }
    if (broken)
      report(kBrokenBoundary, L"the stored boundary chain breaks off; the boundary is computed from the triangles");
    else
      m_boundary = ring;
  }
}

// Builds the features during the load only if an island, hole or void is among them. The parts
// need no sorting here, because just the presence of one such type matters.
void OdDgTerrainControlElementImpl::buildFeaturesIfRegions(const OdDgElement& owner)
{
  std::vector<OdDgXAttributePtr> keep;
  bool regions = false;
  for (const OdDgTerrainFeatureDescriptionXAttribute* part : partsOf<OdDgTerrainFeatureDescriptionXAttribute>(
           owner, OdDgTerrainFeatureDescriptionXAttribute::kHandlerId, false, keep))
    for (OdUInt32 i = 0; i < part->getCount() && !regions; ++i)
    {
      const OdInt32 kind = part->getAt(i).featureType;
      regions = kind == OdDgTerrainFeatureType::kIsland || kind == OdDgTerrainFeatureType::kHole ||
                kind == OdDgTerrainFeatureType::kVoid;
    }
  if (regions)
    buildFeatures(owner, false);
}

// ---------------------------------------------------------------------------

void OdDgTerrainControlElementImpl::computeBoundary()
{
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  m_boundary.clear();
  std::vector<OdUInt32> faces;
  // The face list is the vertex count followed by the indices, so triangle (4, 5, 6) adds 3, 4, 5,
  // 6. Hidden triangles are left out, and the ring then runs around the visible ones.
  for (const OdDgTerrainTriangle& t : m_triangles)
    if (t.visible)
      faces.insert(faces.end(), {3u, t.vertex0, t.vertex1, t.vertex2});
  std::vector<std::vector<OdUInt32>> loops;
  if (odDgTerrainGeometry::extractShellBoundary(faces, loops) && !loops.empty())
  {
    const std::vector<OdUInt32>& loop = loops.size() == 1 ? loops[0] : loops[selectOuterBoundaryLoop(loops)];
    for (OdUInt32 v : loop)
      m_boundary.push_back(v);
    // Closes the ring by repeating its first vertex, the same form the stored chain gives: 0, 1, 2
    // becomes 0, 1, 2, 0.
    if (!m_boundary.isEmpty() && m_boundary.last() != m_boundary.first())
      m_boundary.push_back(m_boundary.first());
  }
  else if (!m_triangles.isEmpty())
  {
    // When no loop is found, the first triangle, even a hidden one, serves as a closed ring of
    // four indices. Without triangles the ring stays empty.
    const OdDgTerrainTriangle& t = m_triangles.first();
    for (OdUInt32 v : {t.vertex0, t.vertex1, t.vertex2, t.vertex0})
      m_boundary.push_back(v);
  }
  m_boundaryDirty = false;
}

// Needs at least one loop. It makes a single pass in plan view, ignoring heights: when
// classifyPoint gives 0 for a loop's second vertex against the polygon of the loop chosen so far,
// that loop takes over, and later loops are tested against its polygon.
std::size_t OdDgTerrainControlElementImpl::selectOuterBoundaryLoop(const std::vector<std::vector<OdUInt32>>& loops) const
{
  auto polygonOf = [this](const std::vector<OdUInt32>& loop) {
    std::vector<OdGePoint2d> polygon;
    for (OdUInt32 v : loop)
    {
      const OdGePoint3d& p = m_vertices.at(v);
      polygon.emplace_back(p.x, p.y);
    }
    if (!polygon.empty() && !polygon.front().isEqualTo(polygon.back()))
      polygon.push_back(polygon.front());
    return polygon;
  };
  std::size_t candidate = 0;
  std::vector<OdGePoint2d> polygon = polygonOf(loops[0]);
  for (std::size_t i = 1; i < loops.size(); ++i)
  {
    if (loops[i].size() <= 1)
      continue;
    const OdGePoint3d& p = m_vertices.at(loops[i][1]);
    if (odDgTerrainGeometry::classifyPoint(OdGePoint2d(p.x, p.y), polygon, 1e-10, 1e-10) == 0)
    {
      candidate = i;
      polygon = polygonOf(loops[i]);
    }
  }
  return candidate;
}

void OdDgTerrainControlElementImpl::computeVertexNormals()
{
  // load() already holds this mutex when it calls here, so the mutex has to be a recursive one.
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  m_vertexNormals.clear();
  const OdUInt32 vertexCount = m_vertices.size();
  const OdUInt32 triangleCount = m_triangles.size();
  for (const std::vector<OdUInt32>& list : m_vertexTriangles)
  {
    bool any = false;
    OdGeVector3d sum;
    for (OdUInt32 ti : list)
    {
      // Indexes out of range are skipped, not thrown on, because load() also calls this after a
      // read that stopped halfway.
      if (ti >= triangleCount)
        continue;
      const OdDgTerrainTriangle& t = m_triangles[ti];
      if (std::max({t.vertex0, t.vertex1, t.vertex2}) >= vertexCount)
        continue;
      const OdGeVector3d u = m_vertices[t.vertex1] - m_vertices[t.vertex0];
      const OdGeVector3d w = m_vertices[t.vertex2] - m_vertices[t.vertex0];
      if (u.isZeroLength() || w.isZeroLength() || u.isParallelTo(w))
        continue;
      OdGeVector3d n = u.crossProduct(w);
      if (n.isZeroLength())
        continue;
      n.normalize();
      // Each triangle adds a unit normal, so a large one weighs no more than a small one. Normals
      // (0, 0, 1) and (1, 0, 0) sum to (1, 0, 1) and give about (0.707, 0, 0.707).
      sum = any ? sum + n : n;
      any = true;
    }
    // Normals that cancel out, such as up and down, leave nothing to normalize. The upward vector
    // takes their place, which keeps one normal per vertex.
    if (!any || sum.isZeroLength())
      m_vertexNormals.push_back(OdGeVector3d(0.0, 0.0, 1.0));
    else
      m_vertexNormals.push_back(sum.normalize());
  }
  m_normalsDirty = false;
}

// Inverts the triangle array: for triangles (0, 1, 2) and (1, 3, 2) vertex 1 gets the list 0, 1.
// An index beyond the vertices throws, and the lists then hold just what came before it.
void OdDgTerrainControlElementImpl::rebuildVertexTriangles()
{
  m_vertexTriangles.assign(m_vertices.size(), std::vector<OdUInt32>());
  for (OdUInt32 i = 0; i < m_triangles.size(); ++i)
  {
    const OdDgTerrainTriangle& t = m_triangles[i];
    for (OdUInt32 v : {t.vertex0, t.vertex1, t.vertex2})
    {
      if (v >= m_vertexTriangles.size())
        throw OdError(eInvalidIndex);
      m_vertexTriangles[v].push_back(i);
    }
  }
}

namespace
{
// Whether vertex i lies beyond every neighbour in its triangles: `beyond`
// says when a neighbour at height zd stops that.
template <class Stops>
bool extremeVertex(const OdGePoint3dArray& vertices, const OdDgTerrainTriangleArray& triangles,
                   const std::vector<OdUInt32>& list, OdUInt32 i, Stops stops)
{
  // A vertex in no triangle has no neighbour to compare with, so it is neither a low nor a high
  // point.
  if (list.empty())
    return false;
  const double z = vertices.at(i).z;
  for (OdUInt32 ti : list)
  {
    if (ti >= triangles.size())
      continue;
    const OdDgTerrainTriangle& t = triangles[ti];
    for (OdUInt32 d : {t.vertex0, t.vertex1, t.vertex2})
      if (d != i && stops(vertices.at(d).z, z))
        return false;
  }
  return true;
}
} // namespace

// A vertex is low when each neighbour lies higher by more than `depth`. With depth 0.5 and height
// 10, neighbours at 10.6 and 11 keep it, while one at 10.5 rules it out. The depth is stored
// beside the list it produced.
void OdDgTerrainControlElementImpl::computeLowPoints(double depth)
{
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  m_lowPoints.clear();
  m_lowPointDepth = depth;
  for (OdUInt32 i = 0; i < m_vertexTriangles.size(); ++i)
    if (extremeVertex(m_vertices, m_triangles, m_vertexTriangles[i], i,
                      [depth](double zd, double z) { return depth >= zd - z; }))
      m_lowPoints.push_back(m_vertices.at(i));
  m_lowPointsDirty = false;
}

// A neighbour of equal height is enough to rule a vertex out, so a flat top gives no high points.
void OdDgTerrainControlElementImpl::computeHighPoints()
{
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  m_highPoints.clear();
  for (OdUInt32 i = 0; i < m_vertexTriangles.size(); ++i)
    if (extremeVertex(m_vertices, m_triangles, m_vertexTriangles[i], i,
                      [](double zd, double z) { return z - zd <= 0.0; }))
      m_highPoints.push_back(m_vertices.at(i));
  m_highPointsDirty = false;
}

// Keeps the vertices that no line feature uses, plus those that are also spots. With five
// vertices, a spot feature {1} and a line feature {1, 2, 3}, vertices 2 and 3 drop out and 0, 1
// and 4 remain.
void OdDgTerrainControlElementImpl::computeSourceVertices()
{
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  m_sourceVertices.clear();
  const OdUInt32 n = m_vertices.size();
  std::vector<OdUInt8> seenSpot(n, 0), seenLine(n, 0);
  std::vector<OdUInt32> spots, lines;
  // Indexes past the vertices are listed once each.
  std::unordered_set<OdUInt32> farSpots, farLines;
  for (const OdDgTerrainFeature& f : m_features)
  {
    if (f.isCorrupted())
      continue;
    const OdInt32 type = f.getType();
    const bool spot = type == OdDgTerrainFeatureType::kSpots;
    // Takes in each type value from kIsland to kBreakLine, so it depends on the order of these
    // constants.
    const bool line = type >= OdDgTerrainFeatureType::kIsland && type <= OdDgTerrainFeatureType::kBreakLine;
    if (!spot && !line)
      continue;
    std::vector<OdUInt8>& seen = spot ? seenSpot : seenLine;
    std::vector<OdUInt32>& list = spot ? spots : lines;
    std::unordered_set<OdUInt32>& far = spot ? farSpots : farLines;
    const OdDgTerrainIndexArray indices = f.getVertexIndices();
    for (OdUInt32 v : indices)
    {
      if (v < n)
      {
        if (seen[v])
          continue;
        seen[v] = 1;
        list.push_back(v);
      }
      else if (far.insert(v).second)
        list.push_back(v);
    }
  }
  // Can run only after all features are read, since a spot feature may follow the line that shares
  // its vertex. The test v < n has to come first, as seenSpot has no entry beyond it.
  lines.erase(std::remove_if(lines.begin(), lines.end(), [&](OdUInt32 v) { return v < n && seenSpot[v]; }),
              lines.end());
  std::vector<OdUInt8> keep(n, 1);
  // An index past the vertices names none of them.
  for (OdUInt32 v : lines)
    if (v < n)
      keep[v] = 0;
  for (OdUInt32 v = 0; v < n; ++v)
    if (keep[v])
      m_sourceVertices.push_back(m_vertices[v]);
  m_sourceVerticesDirty = false;
}
