// The half-edge topology a saved terrain keeps of its triangles: every
// edge once as a pair of half-edges, each half-edge linked to the next one
// leaving its start vertex in the order of the triangles around it, and
// per vertex its first half-edge and its successor on the boundary. The
// numbering follows exactly the orders below, since it is what is stored
// and what the reading walks.
#include "terrain/DgTerrainControlElementImpl.h"
#include "terrain/DgTerrainSaveStage.h"

#include <algorithm>

#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributesTerrain.h"
#include "OdError.h"

namespace
{
// The most records one stored part holds, for edges and vertices alike. 40000 edges make three
// parts of 16384, 16384 and 7232.
constexpr OdUInt32 kEntriesPerPart = 0x4000;

template <class T>
OdSmartPtr<T> create()
{
  // The class description is null until the class has been registered, and then there is nothing
  // to create from.
  if (!T::desc())
    throw OdError(eNotInitializedYet);
  return T::createObject();
}

typedef std::vector<OdUInt32> Chain;

bool contains(const Chain& chain, OdUInt32 v)
{
  return std::find(chain.begin(), chain.end(), v) != chain.end();
}
} // namespace

// Turns each triangle so that its smallest vertex comes first, keeping its winding, and files it
// under that vertex in input order. (5,2,7) becomes (2,7,5) in group 2. A tie for the smallest
// leaves the triangle as it stands.
std::vector<std::vector<OdDgTerrainControlElementImpl::GroupedTriangle>>
OdDgTerrainControlElementImpl::groupTrianglesBySmallestVertex(const OdDgTerrainTriangleArray& triangles, OdUInt32 n)
{
  std::vector<std::vector<GroupedTriangle>> groups(n);
  for (const OdDgTerrainTriangle& t : triangles)
  {
    GroupedTriangle g;
    if (t.vertex2 < t.vertex0 && t.vertex2 < t.vertex1)
      g = {t.vertex2, t.vertex0, t.vertex1, t.visible};
    else if (t.vertex1 < t.vertex0 && t.vertex1 < t.vertex2)
      g = {t.vertex1, t.vertex2, t.vertex0, t.visible};
    else
      g = {t.vertex0, t.vertex1, t.vertex2, t.visible};
    // Checked before the group is indexed; an index beyond the vertices stops the whole write.
    if (g.s >= n || g.p >= n || g.q >= n)
      throw OdError(eInvalidIndex);
    groups[g.s].push_back(g);
  }
  return groups;
}

// A vertex that begins a chain brings the whole chain into the ring, and the chain is removed so
// that it is used once. Another vertex is added by itself unless the ring already has it.
void OdDgTerrainControlElementImpl::appendChainOrVertex(OdUInt32 vertex, std::vector<Chain>& chains, Chain& ring)
{
  for (std::size_t c = 0; c < chains.size(); ++c)
    if (!chains[c].empty() && chains[c].front() == vertex)
    {
      ring.insert(ring.end(), chains[c].begin(), chains[c].end());
      chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(c));
      return;
    }
  if (!contains(ring, vertex))
    ring.push_back(vertex);
}

// Puts the neighbours of one vertex into the order in which its triangles lie around it. Directed
// chains are built first, joined by their ends without regard to direction, turned to the starting
// neighbour and then expanded again into the ring.
std::vector<OdUInt32> OdDgTerrainControlElementImpl::orderVertexNeighbours(const std::vector<LinkRecord>& linkRecords)
{
  typedef std::pair<OdUInt32, OdUInt32> Pair;
  std::vector<Pair> a, b;
  for (const LinkRecord& r : linkRecords)
  {
    // Both branches store a pair in the same turning sense, from the vertex before this one in the
    // triangle to the vertex after it. For triangle (s,p,q) that is (q,p) at s, (s,q) at p and
    // (p,s) at q.
    if (r.reversed)
      a.emplace_back(r.a, r.b);
    else
      b.emplace_back(r.b, r.a);
  }
  const bool haveStart = !b.empty();
  // The ring starts at the neighbour that follows this vertex in the first triangle where it is
  // the smallest. A vertex that is smallest in none has no set start and keeps the order the
  // chains give.
  const OdUInt32 start = haveStart ? b.front().second : 0;

  // The reversed records chained in their direction; every join takes one
  // record, so each chain ends.
  std::vector<Chain> chains;
  while (!a.empty())
  {
    Chain chain = {a.front().first, a.front().second};
    a.erase(a.begin());
    for (bool joined = true; joined;)
    {
      joined = false;
      // The scan starts again after each join, since the erase shifts the records and the chain
      // has a new end. From (1,2), (3,1), (2,4) the chain grows as 1 2, then 3 1 2, then 3 1 2 4.
      for (std::size_t i = 0; i < a.size(); ++i)
      {
        if (a[i].second == chain.front())
          chain.insert(chain.begin(), a[i].first);
        else if (a[i].first == chain.back())
          chain.push_back(a[i].second);
        else
          continue;
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(i));
        joined = true;
        break;
      }
    }
    chains.push_back(std::move(chain));
  }
  // The other records that one chain covers already go; each chain stands
  // in for its records by its two ends.
  b.erase(std::remove_if(b.begin(), b.end(),
                         [&](const Pair& r) {
                           for (const Chain& c : chains)
                             if (contains(c, r.first) && contains(c, r.second))
                               return true;
                           return false;
                         }),
          b.end());
  for (const Chain& c : chains)
    b.emplace_back(c.front(), c.back());

  // Everything chained without regard to direction.
  Chain sequence;
  while (!b.empty())
  {
    Chain chain = {b.front().first, b.front().second};
    b.erase(b.begin());
    for (bool joined = true; joined;)
    {
      joined = false;
      for (std::size_t i = 0; i < b.size(); ++i)
      {
        const Pair r = b[i];
        if (r.second == chain.front())
          chain.insert(chain.begin(), r.first);
        else if (r.first == chain.front())
          chain.insert(chain.begin(), r.second);
        else if (r.first == chain.back())
          chain.push_back(r.second);
        else if (r.second == chain.back())
          chain.push_back(r.first);
        else
          continue;
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(i));
        joined = true;
        break;
      }
    }
    // Groups of triangles that meet only at this vertex leave separate chains, which follow one
    // another here.
    sequence.insert(sequence.end(), chain.begin(), chain.end());
  }
  if (haveStart && !sequence.empty())
  {
    // Turned one place at a time until it begins with the start, at most
    // one turn more than its length: a start that is not in it leaves it
    // turned by one.
    const auto found = std::find(sequence.begin(), sequence.end(), start);
    std::rotate(sequence.begin(),
                found != sequence.end() ? found : sequence.begin() + static_cast<std::ptrdiff_t>(1 % sequence.size()),
                sequence.end());
  }
  Chain ring;
  // The sequence may hold just the ends of a chain. With the sequence 3 4 and the chain 3 1 2 4,
  // the 3 brings in all four and the 4 is already there.
  for (OdUInt32 e : sequence)
    appendChainOrVertex(e, chains, ring);
  // Triangles that close around the vertex give a chain that ends where it began, such as 3 1 2 3;
  // the repeat is dropped.
  if (ring.size() > 1 && ring.front() == ring.back())
    ring.pop_back();
  return ring;
}

std::vector<std::vector<OdUInt32>> OdDgTerrainControlElementImpl::orderAllVertexNeighbours(
    const std::vector<std::vector<LinkRecord>>& linkRecords)
{
  std::vector<std::vector<OdUInt32>> rings(linkRecords.size());
  for (std::size_t v = 0; v < linkRecords.size(); ++v)
    rings[v] = orderVertexNeighbours(linkRecords[v]);
  return rings;
}

// Rebuilds the stored topology from the triangles: links per vertex, a ring of neighbours from
// those links, numbered edges from the rings, and the links between half-edges last. Each stage
// takes its order from the one before, so reordering any of them renumbers the edges.
void OdDgTerrainControlElementImpl::writeEdgeTopology(SaveStage& stage)
{
  if (!m_trianglesModified)
    return;
  m_trianglesModified = false;
  const OdUInt32 n = m_vertices.size();
  const std::vector<std::vector<GroupedTriangle>> groups = groupTrianglesBySmallestVertex(m_triangles, n);
  std::vector<std::vector<LinkRecord>> links(n);
  // The order in which records reach `links` decides where each ring starts, and through that the
  // edge numbers.
  for (OdUInt32 v = 0; v < n; ++v)
    for (const GroupedTriangle& t : groups[v])
    {
      links[t.s].push_back({t.p, t.q, false});
      links[t.p].push_back({t.s, t.q, true});
      links[t.q].push_back({t.p, t.s, true});
    }
  const std::vector<std::vector<OdUInt32>> rings = orderAllVertexNeighbours(links);

  // Every edge once, from the ring of its first end.
  std::vector<OdDgTerrainEdgeRecord> entries;
  std::vector<std::vector<OdUInt32>> edgesOf(n);
  for (OdUInt32 v = 0; v < n; ++v)
    for (OdUInt32 w : rings[v])
    {
      if (w >= n)
        throw OdError(eInvalidIndex);
      // The edge is known if the other end already lists one that touches this vertex, so the ring
      // visited first creates it.
      bool known = false;
      for (OdUInt32 k : edgesOf[w])
        known = known || static_cast<OdUInt32>(entries[k].vertexA) == v || static_cast<OdUInt32>(entries[k].vertexB) == v;
      if (known)
        continue;
      const OdUInt32 k = static_cast<OdUInt32>(entries.size());
      OdDgTerrainEdgeRecord e;
      // Edge k owns half-edges 2k and 2k + 1, so a half-edge number leads back to its record by
      // halving. Each is stored with the vertex it leads to: for edge 3 from 2 to 5, half-edge 6
      // leads to 2 and 7 leads to 5.
      e.halfEdgeA = static_cast<OdInt32>(2 * k);
      e.vertexA = static_cast<OdInt32>(v);
      e.linkA = -1;
      e.halfEdgeB = static_cast<OdInt32>(2 * k + 1);
      e.vertexB = static_cast<OdInt32>(w);
      e.linkB = -1;
      entries.push_back(e);
      edgesOf[v].push_back(k);
      edgesOf[w].push_back(k);
    }

  // The half-edges leaving each vertex, linked in ring order; the last of
  // a ring links to none.
  std::vector<OdInt32> first(n, 0);
  for (OdUInt32 j = 0; j < n; ++j)
  {
    OdInt32 previous = -1;
    for (std::size_t m = 0; m < rings[j].size(); ++m)
    {
      const OdInt32 w = static_cast<OdInt32>(rings[j][m]);
      OdInt32 half = 0;
      // The half-edge leaving `j` is the one stored with the other end `w`. Every ring neighbour
      // has its edge by now, so the search finds one.
      for (OdUInt32 k : edgesOf[j])
      {
        if (entries[k].vertexA == w)
        {
          half = entries[k].halfEdgeA;
          break;
        }
        if (entries[k].vertexB == w)
        {
          half = entries[k].halfEdgeB;
          break;
        }
      }
      if (m == 0)
        first[j] = half;
      else
      {
        // Half-edge 7 belongs to record 3 and, being odd, sets linkB.
        OdDgTerrainEdgeRecord& e = entries[static_cast<std::size_t>(previous / 2)];
        (previous % 2 == 0 ? e.linkA : e.linkB) = half;
      }
      previous = half;
    }
  }
  writeEdgeXAttributes(stage, entries);
  writeVertexTopologyXAttributes(stage, first, getBoundary());
}

// Splits the edges into parts numbered from 0 in order. With no edges, the stage is still given an
// empty list.
void OdDgTerrainControlElementImpl::writeEdgeXAttributes(SaveStage& stage,
                                                         const std::vector<OdDgTerrainEdgeRecord>& entries)
{
  std::vector<OdDgXAttributePtr> list;
  for (std::size_t from = 0; from < entries.size(); from += kEntriesPerPart)
  {
    OdDgTerrainEdgesXAttributePtr part = create<OdDgTerrainEdgesXAttribute>();
    part->setXAttributeId(static_cast<OdUInt32>(list.size()));
    const std::size_t to = std::min(entries.size(), from + kEntriesPerPart);
    part->assign(std::vector<OdDgTerrainEdgeRecord>(entries.begin() + static_cast<std::ptrdiff_t>(from),
                                                    entries.begin() + static_cast<std::ptrdiff_t>(to)));
    // This pointer takes its own reference, so the part outlives the local one.
    list.push_back(OdDgXAttributePtr(part.get()));
  }
  stage.set(OdDgTerrainEdgesXAttribute::kHandlerId, std::move(list));
}

void OdDgTerrainControlElementImpl::writeVertexTopologyXAttributes(SaveStage& stage,
                                                                   const std::vector<OdInt32>& firstHalfEdges,
                                                                   const OdDgTerrainIndexArray& boundary)
{
  const std::size_t n = firstHalfEdges.size();
  // A vertex off the boundary keeps -1 as its successor.
  std::vector<OdInt32> next(n, -1);
  if (boundary.size() >= 2)
    for (OdUInt32 j = 0; j + 1 < boundary.size(); ++j)
    {
      if (boundary[j] >= n || boundary[j + 1] >= n)
        throw OdError(eInvalidIndex);
      next[boundary[j]] = static_cast<OdInt32>(boundary[j + 1]);
    }
  std::vector<OdDgXAttributePtr> stored = stage.get(OdDgTerrainVertexTopologyXAttribute::kHandlerId);
  // The running index `g` below takes the stored records as vertices 0, 1, 2 and so on, which
  // holds only with the parts in order.
  sortXAttributesByPartIndex(stored);
  std::size_t total = 0;
  for (const OdDgXAttributePtr& x : stored)
  {
    const OdDgTerrainVertexTopologyXAttribute* part = dynamic_cast<const OdDgTerrainVertexTopologyXAttribute*>(x.get());
    if (!part)
      throw OdError(eNotThatKindOfClass);
    total += part->getCount();
  }
  std::vector<OdDgXAttributePtr> list;
  // The stored records are reused when their number equals the vertex count. With any other count
  // they cannot be matched to vertices, and new ones are written.
  if (total == n)
  {
    // Rewritten in place: the other values of each entry stay.
    std::size_t g = 0;
    for (const OdDgXAttributePtr& x : stored)
    {
      // The loop above has already checked the class of each part, so a plain cast is enough.
      const OdDgTerrainVertexTopologyXAttribute* old = static_cast<const OdDgTerrainVertexTopologyXAttribute*>(x.get());
      // The records are copied and go into a new part with the old id, so the stored part itself
      // is not changed.
      std::vector<OdDgTerrainVertexTopologyRecord> records = old->records();
      for (OdDgTerrainVertexTopologyRecord& r : records)
      {
        r.hullNext = next[g];
        r.vertexRefA = firstHalfEdges[g];
        ++g;
      }
      OdDgTerrainVertexTopologyXAttributePtr part = create<OdDgTerrainVertexTopologyXAttribute>();
      part->setXAttributeId(old->getXAttributeId());
      part->assign(std::move(records));
      list.push_back(OdDgXAttributePtr(part.get()));
    }
  }
  else
  {
    for (std::size_t from = 0; from < n; from += kEntriesPerPart)
    {
      std::vector<OdDgTerrainVertexTopologyRecord> records;
      const std::size_t to = std::min(n, from + kEntriesPerPart);
      records.reserve(to - from);
      for (std::size_t g = from; g < to; ++g)
      {
        OdDgTerrainVertexTopologyRecord r;
        r.reserved = 0;
        r.hullNext = next[g];
        r.vertexRefA = firstHalfEdges[g];
        // A new record starts with -1 in the fields this method does not work out.
        r.vertexRefB = -1;
        r.vertexRefC = -1;
        r.firstFeatureRecord = -1;
        records.push_back(r);
      }
      OdDgTerrainVertexTopologyXAttributePtr part = create<OdDgTerrainVertexTopologyXAttribute>();
      part->setXAttributeId(static_cast<OdUInt32>(list.size()));
      part->assign(std::move(records));
      list.push_back(OdDgXAttributePtr(part.get()));
    }
  }
  stage.set(OdDgTerrainVertexTopologyXAttribute::kHandlerId, std::move(list));
}
