// The terrain model's features and triangles from their stored topology:
// features chained from their segment records, triangles found where the
// neighbour rings of three vertices close on each other, and the visibility
// of each triangle decided by the hole, void and island features.
#include "terrain/DgTerrainControlElementImpl.h"
#include "terrain/DgTerrainTopologyGeometry.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "elements/DgElement.h"
#include "extensions/DgXAttributesTerrain.h"
#include "OdError.h"

namespace
{
// Casts each part to the wanted type and throws at the first that is null or of another type, so a
// caller gets all parts or none. The raw pointers only borrow: the vector of smart pointers passed
// in must outlive the result, which is why callers keep it in a named local.
template <class T> std::vector<const T*> typedParts(const std::vector<OdDgXAttributePtr>& parts)
{
  std::vector<const T*> typed;
  for (const OdDgXAttributePtr& x : parts)
  {
    const T* t = dynamic_cast<const T*>(x.get());
    if (!t)
      throw OdError(eNotThatKindOfClass);
    typed.push_back(t);
  }
  return typed;
}

// Gives an empty list when the element has nothing under the handler. Sorting matters wherever
// records are numbered straight through all parts, since a wrong part order would shift each later
// index; parts that are looked up by their own id can stay unsorted.
std::vector<OdDgXAttributePtr> partsOf(const OdDgElement& owner, OdUInt32 handler, bool sorted)
{
  std::vector<OdDgXAttributePtr> parts;
  if (owner.hasXAttribute(handler))
    parts = owner.getXAttributeObjects(handler);
  if (sorted)
    OdDgTerrainControlElementImpl::sortXAttributesByPartIndex(parts);
  return parts;
}

// One feature segment record of a build.
struct Segment
{
  // Position of another segment in the build's list from which this one takes its start vertex; a
  // negative or too large value means there is none.
  OdInt32 sameStart = -1;
  // Vertex the segment starts from, -1 until a chain works it out. Chains write it into the shared
  // list, so later chains can read it through sameStart.
  OdInt32 start = -1;
  // Vertex the segment leads to; a negative value ends the chain.
  OdInt32 next = -1;
};

// What is needed to chain one feature later, once all segments are read: its first vertex, its
// index in the feature array, and the positions of its segments in stored order. The positions
// must not be empty, as chaining reads the first without a check.
struct ChainRequest
{
  OdUInt32 first = 0;
  OdUInt32 target = 0;
  std::vector<OdUInt32> positions;
};

// The vertices of one feature: its first vertex, then the next vertex of
// each of its segments, following matching start vertices where the
// segments are stored out of order.
OdDgTerrainIndexArray chainFeatureVertices(const ChainRequest& request, std::vector<Segment>& segments)
{
  const std::vector<OdUInt32>& p = request.positions;
  const std::size_t n = p.size();
  const OdInt32 f = static_cast<OdInt32>(request.first);
  // The first segment has no predecessor to take a start from, so it gets the feature's first
  // vertex. This has to come before the loop below, because later segments may link to this one.
  segments[p[0]].start = f;
  for (std::size_t k = 1; k < n; ++k)
  {
    // A start is copied only as far as it is known by now: a link to a segment not yet resolved
    // copies -1, and that segment then stays out of the candidates.
    const OdInt32 link = segments[p[k]].sameStart;
    if (link >= 0 && static_cast<std::size_t>(link) < segments.size())
      segments[p[k]].start = segments[static_cast<std::size_t>(link)].start;
  }
  OdDgTerrainIndexArray chain;
  chain.push_back(request.first);
  OdInt32 last = segments[p[0]].next;
  if (last >= 0)
    chain.push_back(static_cast<OdUInt32>(last));
  std::size_t consumed = 1;
  std::vector<bool> used(n, false);
  used[0] = true;
  struct Candidate
  {
    std::size_t k;
    OdUInt32 position;
    OdInt32 next;
  };
  struct Candidates
  {
    std::vector<Candidate> list;
    std::size_t cursor = 0;
  };
  // Segments with a known start, keyed by that start, each list in stored order. Starts filled in
  // during the walk below are not added here.
  std::unordered_map<OdInt32, Candidates> candidates;
  for (std::size_t k = 1; k < n; ++k)
    if (segments[p[k]].start >= 0)
      candidates[segments[p[k]].start].list.push_back(Candidate{k, p[k], segments[p[k]].next});
  // Each pass uses up one count, so the walk ends after n segments at the latest, even if the
  // vertices form a loop. Example in stored order without links: first vertex 4 and next vertices
  // 5, 6, 4 find no candidates and give the chain 4, 5, 6, 4.
  while (last >= 0 && consumed < n)
  {
    // A candidate passed over is used or lies before the consumed count;
    // both stay so, so no candidate is looked at twice.
    auto it = candidates.find(last);
    const Candidate* taken = nullptr;
    if (it != candidates.end())
    {
      Candidates& c = it->second;
      while (c.cursor < c.list.size() && (used[c.list[c.cursor].k] || c.list[c.cursor].position < consumed))
        ++c.cursor;
      if (c.cursor < c.list.size())
        taken = &c.list[c.cursor];
    }
    if (taken)
    {
      last = taken->next;
      used[taken->k] = true;
    }
    else
    {
      // With no segment known to start at the current vertex, the stored order decides. Writing
      // the start back lets chains of later requests resolve their links to this segment.
      Segment& s = segments[p[consumed]];
      s.start = last;
      last = s.next;
      used[consumed] = true;
    }
    if (last >= 0)
      chain.push_back(static_cast<OdUInt32>(last));
    ++consumed;
  }
  return chain;
}
// A damaged feature's points: those of the first corrupted-feature part
// with the given part index; none when no part has it.
void loadCorruptedFeaturePoints(OdDgTerrainFeature& feature, OdUInt32 partIndex,
                                const std::vector<const OdDgTerrainCorruptedFeatureXAttribute*>& corrupted)
{
  for (const OdDgTerrainCorruptedFeatureXAttribute* points : corrupted)
    if (points->getXAttributeId() == partIndex)
    {
      OdGePoint3dArray copy;
      copy.reserve(static_cast<OdUInt32>(points->getPoints().size()));
      for (const OdGePoint3d& point : points->getPoints())
        copy.push_back(point);
      feature.setPoints(copy);
      return;
    }
}

// The chain request of a sound feature, kept with those that start at the
// same topology record; a feature without topology records asks for none.
void registerFeatureChain(std::size_t target, OdInt32 descriptionIndex,
                          const OdDgTerrainFeatureDescriptionRecord& entry,
                          const std::map<OdInt32, std::vector<OdUInt32>>& segmentMap,
                          std::map<OdUInt32, std::vector<ChainRequest>>& groups)
{
  // The segment map is keyed by the running number of the description record over all parts, not
  // by the feature's own id. The target is the index the feature is about to take in the feature
  // array.
  ChainRequest request;
  request.first = static_cast<OdUInt32>(entry.startReference);
  request.target = static_cast<OdUInt32>(target);
  auto found = segmentMap.find(descriptionIndex);
  if (found != segmentMap.end())
    request.positions = found->second;
  // Reading the key from the request in the same statement works because std::move is only a cast;
  // the positions are moved inside push_back, after the key has been used.
  if (!request.positions.empty())
    groups[request.positions.front()].push_back(std::move(request));
}

// The requests of all groups, by ascending first record, each group's in
// the order they came.
std::vector<ChainRequest> flattenChainGroups(const std::map<OdUInt32, std::vector<ChainRequest>>& groups)
{
  // The map's key order is what puts the groups in ascending order. Chains must run in that order
  // because each may read starts that earlier ones wrote into the shared segments.
  std::vector<ChainRequest> requests;
  for (const auto& group : groups)
    requests.insert(requests.end(), group.second.begin(), group.second.end());
  return requests;
}

// Each requested feature's vertex indexes, the requests in order (the
// segments are consumed as the chains take them).
void assignFeatureChains(const std::vector<ChainRequest>& requests, std::vector<Segment>& segments,
                         OdDgTerrainFeatureArray& features)
{
  for (const ChainRequest& request : requests)
    features[request.target].setVertexIndices(chainFeatureVertices(request, segments));
}
} // namespace

// Switches a feature between its two forms: vertex indexes when sound, its own points when
// corrupted. The flag changes last, only after every index or point has been converted, and a call
// that asks for the present state does nothing.
void OdDgTerrainFeature::setCorrupted(bool corrupted, const OdGePoint3dArray& vertices)
{
  if (corrupted == m_corrupted)
    return;
  if (corrupted)
  {
    m_points.clear();
    m_points.reserve(m_vertexIndices.size());
    for (OdUInt32 v : m_vertexIndices)
    {
      if (v >= vertices.size())
        return;
      m_points.push_back(vertices[v]);
    }
    m_vertexIndices.clear();
  }
  else
  {
    m_vertexIndices.clear();
    m_vertexIndices.reserve(m_points.size());
    for (const OdGePoint3d& point : m_points)
    {
      // The vertex count stands for "not found" and also keeps the search going, so the first
      // vertex within 1e-10 of the point wins. Each point scans the vertices from the start, so
      // the cost grows with points times vertices.
      OdUInt32 found = vertices.size();
      for (OdUInt32 v = 0; v < vertices.size() && found == vertices.size(); ++v)
        if (vertices[v].distanceTo(point) <= 1e-10)
          found = v;
      if (found == vertices.size())
        return;
      m_vertexIndices.push_back(found);
    }
    m_points.clear();
  }
  m_corrupted = corrupted;
}

// Runs once per load under the lock. It first gathers all segments, then creates the features,
// then chains their vertices, and only then reclassifies triangles, since that last step reads the
// finished outlines.
void OdDgTerrainControlElementImpl::buildFeatures(const OdDgElement& owner, bool reclassify)
{
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  if (m_featuresLoaded)
    return;
  // An outer call may already have set up the warner. Only the call that creates it resets the
  // warned flags and clears it at the end, so a nested call leaves the outer one's state alone.
  const bool ownWarner = !m_warn;
  if (ownWarner)
  {
    m_warn = warnerFor(owner);
    std::fill(std::begin(m_warned), std::end(m_warned), false);
  }
  try
  {
    const std::vector<OdDgXAttributePtr> descriptionParts =
        partsOf(owner, OdDgTerrainFeatureDescriptionXAttribute::kHandlerId, true);
    const std::vector<OdDgXAttributePtr> topologyParts =
        partsOf(owner, OdDgTerrainFeatureTopologyXAttribute::kHandlerId, true);
    const std::vector<OdDgXAttributePtr> corruptedParts =
        partsOf(owner, OdDgTerrainCorruptedFeatureXAttribute::kHandlerId, false);
    const std::vector<const OdDgTerrainCorruptedFeatureXAttribute*> corrupted =
        typedParts<OdDgTerrainCorruptedFeatureXAttribute>(corruptedParts);

    std::vector<Segment> segments;
    std::map<OdInt32, std::vector<OdUInt32>> segmentMap;
    for (const OdDgTerrainFeatureTopologyXAttribute* part :
         typedParts<OdDgTerrainFeatureTopologyXAttribute>(topologyParts))
      for (OdUInt32 i = 0; i < part->getCount(); ++i)
      {
        const OdDgTerrainFeatureTopologyRecord record = part->getAt(i);
        // Positions count through all parts, so segment links can cross from one part to the next.
        // With 100 records in the first part, the second part's record 3 has position 103.
        segmentMap[record.featureId].push_back(static_cast<OdUInt32>(segments.size()));
        segments.push_back(Segment{record.nextRecord, -1, record.vertex});
      }

    std::map<OdUInt32, std::vector<ChainRequest>> groups;
    OdInt32 r = 0;
    // The running number r advances in the loop header, so it also counts a record skipped by
    // continue. Otherwise the features after a skipped one would pick up the wrong segments.
    for (const OdDgTerrainFeatureDescriptionXAttribute* part :
         typedParts<OdDgTerrainFeatureDescriptionXAttribute>(descriptionParts))
      for (OdUInt32 i = 0; i < part->getCount(); ++i, ++r)
      {
        const OdDgTerrainFeatureDescriptionRecord entry = part->getAt(i);
        // The same field serves two purposes: for a sound feature it is the first vertex, for a
        // corrupted one the index of the part that holds its points.
        const OdUInt32 first = static_cast<OdUInt32>(entry.startReference);
        if (first > m_vertices.size())
          continue;
        OdDgTerrainFeature feature;
        feature.setType(entry.featureType);
        setFeatureCorrupted(feature, entry.isCorrupted, m_vertices);
        feature.setId(entry.featureId);
        // The chain request takes the array's present size as its target, so it must be registered
        // before the feature is appended below.
        if (entry.isCorrupted)
          loadCorruptedFeaturePoints(feature, first, corrupted);
        else
          registerFeatureChain(m_features.size(), r, entry, segmentMap, groups);
        m_features.push_back(feature);
      }
    segmentMap.clear();
    assignFeatureChains(flattenChainGroups(groups), segments, m_features);

    if (reclassify)
      reclassifyTriangles(collectRegionPolygons());
  }
  catch (const OdError& e)
  {
    // The features read so far stay; they are not read again.
    report(kUnreadable, OdString(L"the stored terrain features cannot be read whole: ") + e.description());
  }
  m_featuresLoaded = true;
  if (ownWarner)
    m_warn = nullptr;
}

// ---------------------------------------------------------------------------

std::vector<OdUInt32> OdDgTerrainControlElementImpl::collectNeighbourRing(OdInt32 first,
                                                                         const std::vector<OdInt32>& ends,
                                                                         const std::vector<OdInt32>& links,
                                                                         std::vector<bool>& claimed, bool& cycled)
{
  // A negative first or link becomes a huge unsigned value, fails the range test and ends the
  // ring: -1 turns into 4294967295. A vertex without half-edges so gets an empty ring.
  std::vector<OdUInt32> ring;
  for (OdUInt32 h = static_cast<OdUInt32>(first); h < ends.size(); h = static_cast<OdUInt32>(links[h]))
  {
    // The claimed marks are shared by all rings of a load, so a half-edge belongs to at most one
    // ring. This bounds the total work by the number of half-edges and stops a ring that loops or
    // runs into another.
    if (claimed[h])
    {
      cycled = true;
      break;
    }
    claimed[h] = true;
    ring.push_back(static_cast<OdUInt32>(ends[h]));
  }
  return ring;
}

void OdDgTerrainControlElementImpl::loadTriangles(const OdDgElement& owner)
{
  const std::vector<OdDgXAttributePtr> topologyParts =
      partsOf(owner, OdDgTerrainVertexTopologyXAttribute::kHandlerId, true);
  const std::vector<OdDgXAttributePtr> edgeParts = partsOf(owner, OdDgTerrainEdgesXAttribute::kHandlerId, true);
  // The half-edges of all parts are joined into one run, because links and ring starts are indexes
  // into the whole run.
  std::vector<OdInt32> ends, links;
  for (const OdDgTerrainEdgesXAttribute* part : typedParts<OdDgTerrainEdgesXAttribute>(edgeParts))
    for (const OdDgTerrainHalfEdgeRecord& h : part->getHalfEdges())
    {
      ends.push_back(h.vertex);
      links.push_back(h.link);
    }
  std::vector<bool> claimed(ends.size(), false);
  bool cycled = false;
  // One ring is kept per topology record, empty ones included, because a ring's position is the
  // number of its vertex.
  std::vector<std::vector<OdUInt32>> rings;
  for (const OdDgTerrainVertexTopologyXAttribute* part :
       typedParts<OdDgTerrainVertexTopologyXAttribute>(topologyParts))
    for (OdUInt32 i = 0; i < part->getCount(); ++i)
      rings.push_back(collectNeighbourRing(part->getAt(i).vertexRefA, ends, links, claimed, cycled));
  if (cycled)
    report(kCyclingRing, L"a ring of half-edges comes back on itself; it ends at the repeated half-edge");
  buildTrianglesFromRings(rings, collectRegionPolygons());
}

// The list order sets precedence in classifyTriangle. Islands go to the front, so they are asked
// before the boundary, holes and voids that may surround them. The result reflects the features in
// memory at the time of the call.
std::vector<OdDgTerrainControlElementImpl::RegionPolygon> OdDgTerrainControlElementImpl::collectRegionPolygons() const
{
  std::vector<RegionPolygon> polygons;
  // The boundary carries feature -1: it can hide a triangle, but there is no feature whose outline
  // would be rebuilt from it.
  if (m_boundary.size() == 4 && m_vertices.size() > 3)
    polygons.push_back(RegionPolygon{-1, m_boundary, false});
  for (OdUInt32 i = 0; i < m_features.size(); ++i)
  {
    const OdInt32 type = m_features[i].getType();
    if (type == OdDgTerrainFeatureType::kHole || type == OdDgTerrainFeatureType::kVoid)
      polygons.push_back(RegionPolygon{static_cast<OdInt32>(i), m_features[i].getVertexIndices(), false});
    else if (type == OdDgTerrainFeatureType::kIsland)
      polygons.insert(polygons.begin(), RegionPolygon{static_cast<OdInt32>(i), m_features[i].getVertexIndices(), true});
  }
  return polygons;
}

// Index over a polygon list that spares a triangle from testing every polygon. It refers to
// polygons by position, so it is valid only with the list it was built from, in the same order.
struct OdDgTerrainControlElementImpl::RegionLookup
{
  // For each vertex on some polygon, the polygons (by list position,
  // ascending) that hold it.
  std::unordered_map<OdUInt32, std::vector<std::size_t>> polygonsAt;
  std::vector<std::unordered_set<OdUInt32>> members;

  explicit RegionLookup(const std::vector<RegionPolygon>& polygons)
  {
    members.resize(polygons.size());
    for (std::size_t i = 0; i < polygons.size(); ++i)
      for (OdUInt32 v : polygons[i].vertices)
        if (members[i].insert(v).second)
          polygonsAt[v].push_back(i);
  }
};

// Finds the centroid as the crossing of two medians and tests it in plan, ignoring z. For corners
// (0,0), (6,0) and (0,6) the medians run to (3,3) and (3,0) and cross at (2,2). The triangle's
// corners must be valid vertex indexes; only the polygon's are checked here, through valid.
bool OdDgTerrainControlElementImpl::isTriangleCentroidInside(const OdDgTerrainTriangle& t,
                                                             const OdDgTerrainIndexArray& indices, bool& valid) const
{
  valid = true;
  std::vector<OdGePoint2d> polygon;
  polygon.reserve(indices.size());
  for (OdUInt32 v : indices)
  {
    if (v >= m_vertices.size())
    {
      valid = false;
      return false;
    }
    polygon.emplace_back(m_vertices[v].x, m_vertices[v].y);
  }
  const OdGePoint2d a(m_vertices[t.vertex0].x, m_vertices[t.vertex0].y);
  const OdGePoint2d b(m_vertices[t.vertex1].x, m_vertices[t.vertex1].y);
  const OdGePoint2d c(m_vertices[t.vertex2].x, m_vertices[t.vertex2].y);
  const OdGePoint2d midBC((b.x + c.x) / 2, (b.y + c.y) / 2), midAB((a.x + b.x) / 2, (a.y + b.y) / 2);
  OdGePoint2d crossing;
  // Medians that give no crossing, as in a triangle with no area, leave no point to test; such a
  // triangle counts as inside.
  if (!odDgTerrainGeometry::intersectLines(a, midBC - a, c, midAB - c, crossing))
    return true;
  return odDgTerrainGeometry::classifyPoint(crossing, polygon, 1e-10, 1e-10) == 1;
}

// Returns true when the triangle is to be hidden, and sets feature to the one responsible, or -1
// for the boundary. The first polygon that decides ends the search.
bool OdDgTerrainControlElementImpl::classifyTriangle(const OdDgTerrainTriangle& t,
                                                     const std::vector<RegionPolygon>& polygons,
                                                     const RegionLookup& lookup, OdInt32& feature)
{
  feature = -1;
  // Only polygons that hold a corner can decide; they are asked in list
  // order.
  std::vector<std::size_t> candidates;
  for (OdUInt32 v : {t.vertex0, t.vertex1, t.vertex2})
  {
    auto it = lookup.polygonsAt.find(v);
    if (it != lookup.polygonsAt.end())
      candidates.insert(candidates.end(), it->second.begin(), it->second.end());
  }
  if (candidates.empty())
    return false;
  // Sorting restores the list order, and with it the precedence of islands, and brings repeats
  // together for removal. Corner lists {1,3}, {0,1} and {1} become 0, 1, 3.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (std::size_t i : candidates)
  {
    const RegionPolygon& polygon = polygons[i];
    const std::unordered_set<OdUInt32>& m = lookup.members[i];
    // A hole, void or the boundary covers a triangle only if all three corners lie on its outline.
    // For an island one shared corner is enough to go on to the centroid test.
    const bool all = m.count(t.vertex0) && m.count(t.vertex1) && m.count(t.vertex2);
    if (!all && !polygon.island)
      continue;
    if (polygon.island)
    {
      bool valid = true;
      const bool inside = isTriangleCentroidInside(t, polygon.vertices, valid);
      if (!valid)
      {
        report(kRegionIndex, L"an island, hole or void names a vertex past the vertices; it is passed over");
        continue;
      }
      // Inside an island the triangle is visible, whatever later polygons would say. One that
      // touches the island but lies outside falls through and is hidden on the island's account.
      if (inside)
        return false;
    }
    feature = polygon.feature;
    return true;
  }
  return false;
}

// Walks from vertex i to its neighbour n, then to the entry after i in n's ring, then to the entry
// after n in that vertex's ring; a triangle exists if this leads back to i. With rings 0:{1,2},
// 1:{2,0}, 2:{0,1}, starting at 0 and 1 gives 2 and then 0, so triangle 0, 1, 2.
void OdDgTerrainControlElementImpl::buildTrianglesFromRings(const std::vector<std::vector<OdUInt32>>& rings,
                                                            const std::vector<RegionPolygon>& polygons)
{
  m_vertexTriangles.clear();
  const RegionLookup lookup(polygons);
  const std::size_t ringCount = rings.size();
  std::vector<std::vector<bool>> visited(ringCount);
  // The first position of each vertex in each ring.
  std::unordered_map<OdUInt64, OdUInt32> firstAt;
  for (std::size_t i = 0; i < ringCount; ++i)
  {
    visited[i].assign(rings[i].size(), false);
    // The key holds the ring in the high 32 bits and the vertex in the low ones: ring 2 with
    // vertex 5 is 8589934597. emplace leaves an existing entry alone, which keeps the lowest
    // position of a repeated vertex.
    for (OdUInt32 k = 0; k < rings[i].size(); ++k)
      firstAt.emplace((static_cast<OdUInt64>(i) << 32) | rings[i][k], k);
  }
  m_vertexTriangles.resize(ringCount);
  auto positionOf = [&](std::size_t ring, OdUInt32 vertex, OdUInt32& position) {
    auto it = firstAt.find((static_cast<OdUInt64>(ring) << 32) | vertex);
    if (it == firstAt.end())
      return false;
    position = it->second;
    return true;
  };
  std::map<OdInt32, std::vector<OdUInt32>> covered;
  const OdUInt32 vertexCount = m_vertices.size();
  for (std::size_t i = 0; i < ringCount; ++i)
    for (std::size_t k = 0; k < rings[i].size(); ++k)
    {
      if (visited[i][k])
        continue;
      const OdUInt32 n = rings[i][k];
      visited[i][k] = true;
      if (n >= ringCount)
      {
        report(kRingIndex, L"a half-edge ends at a vertex past the topology; that edge is passed over");
        continue;
      }
      OdUInt32 p = 0, m = 0;
      if (!positionOf(n, static_cast<OdUInt32>(i), p))
        continue;
      // The ring is circular, so its last entry is followed by its first. The lookup above found
      // an entry in it, so its size cannot be zero here.
      const OdUInt32 q = static_cast<OdUInt32>((p + 1) % rings[n].size());
      const OdUInt32 t = rings[n][q];
      if (t >= ringCount)
      {
        report(kRingIndex, L"a half-edge ends at a vertex past the topology; that edge is passed over");
        continue;
      }
      if (!positionOf(t, n, m))
        continue;
      const OdUInt32 r = static_cast<OdUInt32>((m + 1) % rings[t].size());
      if (rings[t][r] != i)
        continue;
      // Marks the other two directed edges, so the same triangle is not found again from its other
      // corners. This comes before the corner check, so a triangle that is left out is not met
      // again either.
      visited[n][q] = true;
      visited[t][r] = true;
      OdDgTerrainTriangle triangle;
      triangle.vertex0 = static_cast<OdUInt32>(i);
      triangle.vertex1 = n;
      triangle.vertex2 = t;
      // Rings are counted by the topology, not by the vertices, so both limits are needed.
      // Classification reads the corner coordinates without a check of its own.
      if (triangle.vertex0 >= vertexCount || n >= vertexCount || t >= vertexCount)
      {
        report(kTriangleCorner, L"a triangle of the topology names a vertex past the vertices; it is left out");
        continue;
      }
      OdInt32 feature = -1;
      const bool isCovered = !polygons.empty() && classifyTriangle(triangle, polygons, lookup, feature);
      triangle.visible = !isCovered;
      m_triangles.push_back(triangle);
      const OdUInt32 j = m_triangles.size() - 1;
      for (OdUInt32 v : {triangle.vertex0, n, t})
        m_vertexTriangles[v].push_back(j);
      if (isCovered && feature >= 0)
        covered[feature].push_back(j);
    }
  // Both turns of the one triangle of a three-vertex terrain are found;
  // the first stays.
  if (vertexCount == 3 && m_triangles.size() > 1)
    while (m_triangles.size() > 1)
    {
      m_triangles.removeLast();
      // Index 0 is the triangle that stays, so a list with any other index still ends in the one
      // just removed: {0, 1} becomes {0}.
      for (std::vector<OdUInt32>& list : m_vertexTriangles)
        if (std::any_of(list.begin(), list.end(), [](OdUInt32 e) { return e != 0; }))
          list.pop_back();
    }
  // One list per vertex, whatever the topology's count.
  m_vertexTriangles.resize(vertexCount);
  // Outlines wait until all triangles are classified, because each one needs the full set of
  // triangles its feature covers.
  if (!covered.empty())
    rebuildRegionOutlines(covered);
}

// Decides visibility afresh for the triangles already built, without touching their corners or
// order, so the triangle lists per vertex stay valid.
void OdDgTerrainControlElementImpl::reclassifyTriangles(const std::vector<RegionPolygon>& polygons)
{
  const RegionLookup lookup(polygons);
  std::map<OdInt32, std::vector<OdUInt32>> covered;
  for (OdUInt32 j = 0; j < m_triangles.size(); ++j)
  {
    OdInt32 feature = -1;
    const bool isCovered = classifyTriangle(m_triangles[j], polygons, lookup, feature);
    m_triangles[j].visible = !isCovered;
    if (isCovered && feature >= 0)
      covered[feature].push_back(j);
  }
  if (!covered.empty())
    rebuildRegionOutlines(covered);
}

// Replaces a feature's outline with the border of the triangles it covers. The new outline is
// stored only after a complete walk around the border; in every other case the old one stays.
void OdDgTerrainControlElementImpl::rebuildRegionOutlines(const std::map<OdInt32, std::vector<OdUInt32>>& covered)
{
  for (const auto& entry : covered)
  {
    const OdUInt32 f = static_cast<OdUInt32>(entry.first);
    if (f >= m_features.size())
      continue;
    std::set<OdUInt64> edges;
    for (OdUInt32 ti : entry.second)
    {
      if (ti >= m_triangles.size())
        continue;
      const OdDgTerrainTriangle& t = m_triangles[ti];
      const std::pair<OdUInt32, OdUInt32> sides[3] = {
          {t.vertex0, t.vertex1}, {t.vertex1, t.vertex2}, {t.vertex0, t.vertex2}};
      for (const auto& side : sides)
      {
        // Ordering the two ends gives an edge the same key from either triangle. The second sight
        // of an edge removes it, so edges shared by two triangles vanish: (0,1,2) and (0,2,3) lose
        // 0-2 and leave 0-1, 1-2, 2-3 and 0-3.
        const OdUInt32 lo = std::min(side.first, side.second), hi = std::max(side.first, side.second);
        const OdUInt64 key = (static_cast<OdUInt64>(lo) << 32) | hi;
        if (!edges.erase(key))
          edges.insert(key);
      }
    }
    if (edges.empty())
      continue;
    // Each outline vertex has two neighbours; a third means a branch.
    struct Node
    {
      OdInt64 first = -1;
      OdInt64 second = -1;
    };
    std::unordered_map<OdUInt32, Node> nodes;
    // Records b in a's first free slot and returns false when both are taken. It is called in both
    // directions for each edge, so the walk can go either way round.
    auto link = [&nodes](OdUInt32 a, OdUInt32 b) {
      auto it = nodes.find(a);
      if (it == nodes.end())
      {
        nodes[a].first = b;
        return true;
      }
      if (it->second.second != -1)
        return false;
      it->second.second = b;
      return true;
    };
    bool branched = false;
    for (OdUInt64 key : edges)
    {
      const OdUInt32 lo = static_cast<OdUInt32>(key >> 32), hi = static_cast<OdUInt32>(key);
      if (!link(lo, hi) || !link(hi, lo))
      {
        branched = true;
        break;
      }
    }
    if (branched)
      continue;
    const OdDgTerrainIndexArray old = m_features[f].getVertexIndices();
    if (old.size() < 2)
    {
      report(kOutlineFeature, L"an island, hole or void with fewer than two vertices keeps its outline");
      continue;
    }
    const OdUInt32 s0 = old[0], s1 = old[1];
    auto start = nodes.find(s0);
    if (start == nodes.end())
      continue;
    OdDgTerrainIndexArray outline;
    outline.push_back(s0);
    OdInt64 prev = s0;
    // Starts toward the old second vertex where that is a neighbour, which keeps the direction of
    // the outline; otherwise the first recorded neighbour is taken.
    OdInt64 cur = start->second.second == static_cast<OdInt64>(s1) ? s1 : start->second.first;
    bool complete = true;
    while (cur != static_cast<OdInt64>(s0))
    {
      outline.push_back(static_cast<OdUInt32>(cur));
      auto node = nodes.find(static_cast<OdUInt32>(cur));
      if (node == nodes.end())
      {
        complete = false;
        break;
      }
      OdInt64 next = node->second.first;
      // Of the two neighbours, the one just left is skipped, so the walk always moves forward.
      if (next == prev)
      {
        next = node->second.second;
        if (next == -1)
        {
          complete = false;
          break;
        }
      }
      prev = cur;
      cur = next;
      // A single loop visits each node at most once, so a longer outline means the walk is not
      // coming back to its start.
      if (outline.size() > nodes.size())
      {
        complete = false;
        break;
      }
    }
    if (!complete)
      continue;
    // The outline is stored closed, with its first vertex repeated at the end: a border of 4
    // vertices gives 5 entries.
    outline.push_back(s0);
    m_features[f].setVertexIndices(outline);
  }
}
