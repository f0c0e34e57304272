// Saving the terrain model into the control element's X-attributes: the
// string, the transformation, the vertices in their stored order (the
// vertices renumbered first), the features with their topology links, the
// info counts, and the two marks a saved control element carries. The
// half-edge topology is written by DgTerrainEdgeTopology.cpp.
#include "terrain/DgTerrainControlElementImpl.h"
#include "terrain/DgTerrainSaveStage.h"
#include "terrain/DgTerrainExchangeOrder.h"

#include <algorithm>
#include <cmath>

#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributesTerrain.h"
#include "OdError.h"

namespace
{
constexpr OdUInt32 kStringHandler = 0x587A0000;
constexpr OdUInt32 kTransformationHandler = 0x58EC014E;
constexpr OdUInt32 kInfoHandler = 0x58EC012C;
constexpr OdUInt32 kEdgesHandler = 0x58EC0130;
constexpr OdUInt32 kTypeMarkHandler = 0x56EC0000;
constexpr OdUInt32 kProxyMarkHandler = 0x58EC014B;
// The extended type a terrain control element names: handler 0x58EC/21.
constexpr OdUInt32 kControlTypeValue = 0x58EC0015;
constexpr OdUInt32 kVerticesPerPart = 0x8000;
constexpr double kZero = 1e-10;

// The object as `T`; OdError(eNotThatKindOfClass) for another class.
template <class T>
T* as(const OdDgXAttributePtr& x)
{
  T* typed = dynamic_cast<T*>(x.get());
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return typed;
}

// A new object of a terrain X-attribute class: the classes come with the
// DGN module.
template <class T>
OdSmartPtr<T> create()
{
  if (!T::desc())
    throw OdError(eNotInitializedYet);
  return T::createObject();
}

// The first stored object of the handler as `T`, or a new one.
template <class T>
OdSmartPtr<T> firstOrNew(const std::vector<OdDgXAttributePtr>& stored)
{
  if (stored.empty())
    return create<T>();
  return OdSmartPtr<T>(as<T>(stored.front()));
}

OdDgXAttributePtr plain(OdDgXAttribute* x)
{
  return OdDgXAttributePtr(x);
}
} // namespace

// ---------------------------------------------------------------------------

std::vector<OdDgXAttributePtr> OdDgTerrainControlElementImpl::SaveStage::get(OdUInt32 handler) const
{
  const auto found = staged.find(handler);
  if (found != staged.end())
    return found->second;
  if (!owner.hasXAttribute(handler))
    return {};
  return owner.getXAttributeObjects(handler);
}

bool OdDgTerrainControlElementImpl::SaveStage::has(OdUInt32 handler) const
{
  const auto found = staged.find(handler);
  return found != staged.end() ? !found->second.empty() : owner.hasXAttribute(handler);
}

void OdDgTerrainControlElementImpl::SaveStage::set(OdUInt32 handler, std::vector<OdDgXAttributePtr> list)
{
  if (staged.find(handler) == staged.end())
    order.push_back(handler);
  staged[handler] = std::move(list);
}

void OdDgTerrainControlElementImpl::SaveStage::commit(OdDgElement& element) const
{
  if (order.empty())
    return;
  std::vector<OdDgXAttributeEntry> added;
  for (OdUInt32 handler : order)
  {
    // Each part is stored under the part index it carries, 0 included:
    // readers put a split array back together in ascending part order.
    for (const OdDgXAttributePtr& x : staged.at(handler))
    {
      OdDgXAttributeEntry entry;
      entry.handlerId = handler;
      entry.xAttributeId = x->getXAttributeId();
      entry.data.assign(x->getData().begin(), x->getData().end());
      added.push_back(std::move(entry));
    }
  }
  element.replaceXAttributes(order, added);
}

// ---------------------------------------------------------------------------

bool OdDgTerrainControlElementImpl::needsSave(const OdDgElement& owner) const
{
  return m_terrainStringModified || m_transformationModified || m_verticesModified || m_trianglesModified ||
         m_featuresModified || m_infoModified || m_boundaryDirty || !owner.hasXAttribute(kTypeMarkHandler) ||
         !owner.hasXAttribute(kProxyMarkHandler);
}

void OdDgTerrainControlElementImpl::writeUndoImage(OdDgElement& owner) const
{
  // The copy takes its source's lock while it copies.
  OdDgTerrainControlElementImpl image(*this);
  image.m_keepOrder = true;
  image.preWriteFields(owner);
}

void OdDgTerrainControlElementImpl::preWriteFields(OdDgElement& owner)
{
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  // Features not built yet are built now: renumbering the vertices must
  // renumber them too.
  ensureFeatures(owner);
  const bool flags[] = {m_terrainStringModified, m_transformationModified, m_verticesModified,
                        m_trianglesModified,     m_featuresModified,       m_infoModified};
  try
  {
    SaveStage stage(owner);
    const bool geometryChanged = m_boundaryDirty || m_verticesModified || m_trianglesModified || m_featuresModified;
    const bool infoChanged = m_infoModified;
    writeTerrainStringXAttribute(stage);
    writeTransformationXAttribute(stage);
    writeVertexXAttributes(stage);
    writeEdgeTopology(stage);
    writeFeatureXAttributes(stage);
    if (geometryChanged || infoChanged)
      writeInfoXAttribute(stage);
    if (!owner.hasXAttribute(kTypeMarkHandler))
    {
      OdSmartPtr<OdDgExtendedElementTypeXAttribute> mark = create<OdDgExtendedElementTypeXAttribute>();
      mark->setExtendedTypeId(kControlTypeValue);
      mark->setExtendedTypeValue(-1);
      mark->setXAttributeId(1);
      stage.set(kTypeMarkHandler, {plain(mark.get())});
    }
    if (!owner.hasXAttribute(kProxyMarkHandler))
    {
      OdSmartPtr<OdDgProxyXAttribute> mark = create<OdDgProxyXAttribute>();
      mark->setHandlerId(kProxyMarkHandler);
      mark->setXAttributeId(0);
      mark->setData(std::vector<OdUInt8>{1, 0, 0, 0});
      stage.set(kProxyMarkHandler, {plain(mark.get())});
    }
    stage.commit(owner);
  }
  catch (...)
  {
    // Nothing was stored: what is still to be saved stays marked.
    m_terrainStringModified = flags[0];
    m_transformationModified = flags[1];
    m_verticesModified = flags[2];
    m_trianglesModified = flags[3];
    m_featuresModified = flags[4];
    m_infoModified = flags[5];
    throw;
  }
}

void OdDgTerrainControlElementImpl::writeTerrainStringXAttribute(SaveStage& stage)
{
  if (!m_terrainStringModified)
    return;
  m_terrainStringModified = false;
  OdSmartPtr<OdDgTerrainStringXAttribute> x = firstOrNew<OdDgTerrainStringXAttribute>(stage.get(kStringHandler));
  x->setText(m_terrainString);
  stage.set(kStringHandler, {plain(x.get())});
}

void OdDgTerrainControlElementImpl::writeTransformationXAttribute(SaveStage& stage)
{
  if (!m_transformationModified)
    return;
  m_transformationModified = false;
  OdSmartPtr<OdDgTerrainTransformationXAttribute> x =
      firstOrNew<OdDgTerrainTransformationXAttribute>(stage.get(kTransformationHandler));
  x->setTransformation(m_transformation);
  stage.set(kTransformationHandler, {plain(x.get())});
}

void OdDgTerrainControlElementImpl::writeVertexXAttributes(SaveStage& stage)
{
  if (!m_verticesModified)
    return;
  m_verticesModified = false;
  if (!m_keepOrder)
    renumberVertices();
  std::vector<OdDgXAttributePtr> list;
  const OdUInt32 n = m_vertices.size();
  // The first part is there even without vertices.
  for (OdUInt32 from = 0; from < n || list.empty(); from += kVerticesPerPart)
  {
    OdDgTerrainVertexCoordinatesXAttributePtr part = create<OdDgTerrainVertexCoordinatesXAttribute>();
    part->setXAttributeId(static_cast<OdUInt32>(list.size()));
    const OdUInt32 to = std::min(n, from + kVerticesPerPart);
    part->assign(std::vector<OdGePoint3d>(m_vertices.begin() + from, m_vertices.begin() + to));
    list.push_back(plain(part.get()));
  }
  stage.set(OdDgTerrainVertexCoordinatesXAttribute::kHandlerId, std::move(list));
}

void OdDgTerrainControlElementImpl::renumberVertices()
{
  const OdUInt32 n = m_vertices.size();
  std::vector<bool> used(n, false);
  for (const OdDgTerrainTriangle& t : m_triangles)
    for (OdUInt32 c : {t.vertex0, t.vertex1, t.vertex2})
    {
      if (c >= n)
        throw OdError(eInvalidIndex);
      used[c] = true;
    }
  // The vertices no triangle uses go; the rest keep their order for now.
  std::vector<OdInt64> newIndex(n, -1);
  std::vector<OdUInt32> p;
  p.reserve(n);
  for (OdUInt32 v = 0; v < n; ++v)
    if (used[v])
      p.push_back(v);
  // The stored order is the one a pairwise exchange gives: a later vertex
  // goes first when its x is more than 1e-10 smaller, or, with x within
  // 1e-10, when its y is smaller (z never counts).
  const OdGePoint3dArray& pts = m_vertices;
  const auto goesBefore = [&](OdUInt32 atR, OdUInt32 atI) {
    const OdGePoint3d& a = pts[atR];
    const OdGePoint3d& b = pts[atI];
    if (std::fabs(a.x - b.x) > kZero)
      return a.x > b.x;
    return a.y > b.y;
  };
  // Where that rule is a strict order of the vertices at hand, the
  // exchange gives the sorted order and a sort gives it in n log n. It is
  // one when the vertices fall into runs of x values each no wider than
  // 1e-10 and each more than 1e-10 from the next, and no two vertices of
  // one run share their y.
  std::stable_sort(p.begin(), p.end(), [&](OdUInt32 a, OdUInt32 b) { return pts[a].x < pts[b].x; });
  bool strict = true;
  for (OdUInt32 v : p)
    strict = strict && std::isfinite(pts[v].x) && std::isfinite(pts[v].y);
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t run = 0; strict && run < p.size();)
  {
    std::size_t end = run + 1;
    while (end < p.size() && pts[p[end]].x - pts[p[end - 1]].x <= kZero)
      ++end;
    strict = pts[p[end - 1]].x - pts[p[run]].x <= kZero;
    runs.emplace_back(run, end);
    run = end;
  }
  for (std::size_t k = 0; strict && k < runs.size(); ++k)
  {
    const auto first = p.begin() + static_cast<std::ptrdiff_t>(runs[k].first);
    const auto last = p.begin() + static_cast<std::ptrdiff_t>(runs[k].second);
    std::sort(first, last, [&](OdUInt32 a, OdUInt32 b) { return pts[a].y < pts[b].y; });
    strict = std::adjacent_find(first, last, [&](OdUInt32 a, OdUInt32 b) { return pts[a].y == pts[b].y; }) == last;
  }
  if (!strict)
  {
    // Shared places (or x values in a chain wider than 1e-10): the exchange
    // itself, from the original order, within a bound on the work.
    std::sort(p.begin(), p.end());
    if (p.size() <= kDgTerrainExchangeOrderLimit)
      odDgTerrainExchangeOrder(p, goesBefore);
    else
    {
      // Too many for that: by x, then each run of x values within 1e-10
      // of its first by y, which differs from the exchange only in how
      // alike vertices fall.
      std::stable_sort(p.begin(), p.end(), [&](OdUInt32 a, OdUInt32 b) { return pts[a].x < pts[b].x; });
      for (std::size_t run = 0; run < p.size();)
      {
        std::size_t end = run + 1;
        while (end < p.size() && pts[p[end]].x - pts[p[run]].x <= kZero)
          ++end;
        std::stable_sort(p.begin() + static_cast<std::ptrdiff_t>(run), p.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](OdUInt32 a, OdUInt32 b) { return pts[a].y < pts[b].y; });
        run = end;
      }
    }
  }
  OdGePoint3dArray sorted;
  sorted.reserve(static_cast<OdUInt32>(p.size()));
  for (std::size_t d = 0; d < p.size(); ++d)
  {
    newIndex[p[d]] = static_cast<OdInt64>(d);
    sorted.push_back(pts[p[d]]);
  }
  m_vertices = sorted;
  // Any vertex that moves or goes renumbers the features: their stored
  // lists and the feature links of the vertex topology name the old
  // indexes and must be written again.
  bool identity = p.size() == n;
  for (std::size_t d = 0; identity && d < p.size(); ++d)
    identity = p[d] == d;
  if (!identity && !m_features.isEmpty())
    m_featuresModified = true;
  for (OdDgTerrainTriangle& t : m_triangles)
  {
    t.vertex0 = static_cast<OdUInt32>(newIndex[t.vertex0]);
    t.vertex1 = static_cast<OdUInt32>(newIndex[t.vertex1]);
    t.vertex2 = static_cast<OdUInt32>(newIndex[t.vertex2]);
  }
  // Feature entries of vertices that went are left out; an entry naming
  // no vertex at all goes too, rather than becoming vertex 0.
  for (OdDgTerrainFeature& f : m_features)
  {
    if (f.isCorrupted())
      continue;
    const OdDgTerrainIndexArray old = f.getVertexIndices();
    OdDgTerrainIndexArray renumbered;
    for (OdUInt32 i : old)
      if (i < n && newIndex[i] >= 0)
        renumbered.push_back(static_cast<OdUInt32>(newIndex[i]));
    f.setVertexIndices(renumbered);
  }
  m_boundaryDirty = true;
  rebuildVertexTriangles();
  computeVertexNormals();
  computeLowPoints(0.0);
  computeHighPoints();
  computeSourceVertices();
  m_normalsComputed = m_lowPointsComputed = m_highPointsComputed = m_sourceVerticesComputed = true;
}

void OdDgTerrainControlElementImpl::orientClosedFeatures()
{
  for (OdDgTerrainFeature& f : m_features)
  {
    if (f.isCorrupted() || (f.getType() != OdDgTerrainFeatureType::kVoid && f.getType() != OdDgTerrainFeatureType::kHole))
      continue;
    OdDgTerrainIndexArray list = f.getVertexIndices();
    if (list.isEmpty() || list.first() != list.last())
      continue;
    for (OdUInt32 i : list)
      if (i >= m_vertices.size())
        throw OdError(eInvalidIndex);
    if (list.size() < 2)
      continue;
    double s = 0.0;
    for (OdUInt32 i = 1; i < list.size(); ++i)
    {
      const OdGePoint3d& a = m_vertices[list[i - 1]];
      const OdGePoint3d& b = m_vertices[list[i]];
      s += a.x * b.y - a.y * b.x;
    }
    if (s < -kZero)
    {
      list.reverse();
      f.setVertexIndices(list);
    }
  }
}

void OdDgTerrainControlElementImpl::writeFeatureXAttributes(SaveStage& stage)
{
  if (!m_featuresModified)
    return;
  if (!m_keepOrder)
    orientClosedFeatures();
  m_featuresModified = false;

  // The features that are not corrupted, grouped by kind; each copy's id
  // is its place in the feature array.
  static const OdInt32 kGroupOrder[] = {OdDgTerrainFeatureType::kContour, OdDgTerrainFeatureType::kBreakLine,
                                        OdDgTerrainFeatureType::kHole,    OdDgTerrainFeatureType::kVoid,
                                        OdDgTerrainFeatureType::kIsland,  OdDgTerrainFeatureType::kSpots};
  std::vector<std::pair<OdInt32, const OdDgTerrainFeature*>> grouped;
  for (OdInt32 type : kGroupOrder)
    for (OdUInt32 i = 0; i < m_features.size(); ++i)
      if (!m_features[i].isCorrupted() && m_features[i].getType() == type)
        grouped.emplace_back(static_cast<OdInt32>(i), &m_features[i]);

  // Descriptions, and the points of each corrupted feature in a part of
  // its own.
  std::vector<OdDgTerrainFeatureDescriptionRecord> descriptions;
  std::vector<OdDgXAttributePtr> corrupted;
  OdInt32 counter = 1;
  for (const OdDgTerrainFeature& f : m_features)
  {
    OdDgTerrainFeatureDescriptionRecord d;
    d.featureType = f.getType();
    d.featureId = f.getId();
    d.spareIndex = -1;
    d.spareValue = 0;
    d.isCorrupted = f.isCorrupted();
    if (f.isCorrupted())
    {
      const OdGePoint3dArray points = f.getPoints();
      d.featureVertexCount = static_cast<OdInt32>(points.size());
      d.startReference = counter;
      OdDgTerrainCorruptedFeatureXAttributePtr part = create<OdDgTerrainCorruptedFeatureXAttribute>();
      part->setXAttributeId(static_cast<OdUInt32>(counter));
      part->assign(std::vector<OdGePoint3d>(points.begin(), points.end()));
      corrupted.push_back(plain(part.get()));
      ++counter;
    }
    else
    {
      const OdDgTerrainIndexArray list = f.getVertexIndices();
      d.featureVertexCount = static_cast<OdInt32>(list.size());
      d.startReference = list.isEmpty() ? 0 : static_cast<OdInt32>(list.first());
    }
    descriptions.push_back(d);
  }
  stage.set(OdDgTerrainCorruptedFeatureXAttribute::kHandlerId, std::move(corrupted));
  std::vector<OdDgXAttributePtr> descriptionParts;
  if (!descriptions.empty())
  {
    OdDgTerrainFeatureDescriptionXAttributePtr part = create<OdDgTerrainFeatureDescriptionXAttribute>();
    part->setXAttributeId(0);
    part->assign(std::move(descriptions));
    descriptionParts.push_back(plain(part.get()));
  }
  stage.set(OdDgTerrainFeatureDescriptionXAttribute::kHandlerId, std::move(descriptionParts));

  // The topology entries: one per step along each feature, and one for
  // the last vertex of an open feature.
  std::vector<OdDgTerrainFeatureTopologyRecord> entries;
  std::vector<OdUInt32> starts;
  for (const auto& g : grouped)
  {
    const OdDgTerrainIndexArray list = g.second->getVertexIndices();
    if (list.isEmpty())
      continue;
    for (OdUInt32 i = 1; i < list.size(); ++i)
    {
      OdDgTerrainFeatureTopologyRecord e;
      e.recordIndex = 0;
      e.vertex = static_cast<OdInt32>(list[i]);
      e.featureId = g.first;
      e.nextRecord = -1;
      e.recordFlag = 1;
      entries.push_back(e);
      starts.push_back(list[i - 1]);
    }
    if (list.first() != list.last())
    {
      OdDgTerrainFeatureTopologyRecord e;
      e.recordIndex = 0;
      e.vertex = -1;
      e.featureId = g.first;
      e.nextRecord = -1;
      e.recordFlag = 1;
      entries.push_back(e);
      starts.push_back(list.last());
    }
  }
  // Each entry links to the next one that starts at its vertex; those of
  // the last feature link to none. One pass from the back keeps, per
  // vertex, the nearest later entry.
  if (!entries.empty())
  {
    const OdInt32 lastFeature = entries.back().featureId;
    std::unordered_map<OdUInt32, OdInt32> nearest;
    for (std::size_t k = entries.size(); k-- > 0;)
    {
      if (entries[k].featureId != lastFeature)
      {
        const auto found = nearest.find(starts[k]);
        if (found != nearest.end())
          entries[k].nextRecord = found->second;
      }
      nearest[starts[k]] = static_cast<OdInt32>(k);
    }
  }
  // The first entry at each vertex, for the vertex topology.
  std::unordered_map<OdUInt32, OdInt32> firstAt;
  for (std::size_t k = 0; k < starts.size(); ++k)
    firstAt.emplace(starts[k], static_cast<OdInt32>(k));
  std::vector<OdDgXAttributePtr> topologyParts;
  if (!entries.empty())
  {
    OdDgTerrainFeatureTopologyXAttributePtr part = create<OdDgTerrainFeatureTopologyXAttribute>();
    part->setXAttributeId(0);
    part->assign(std::move(entries));
    topologyParts.push_back(plain(part.get()));
  }
  stage.set(OdDgTerrainFeatureTopologyXAttribute::kHandlerId, std::move(topologyParts));

  // The vertex topology names the first entry at each vertex; its parts
  // are walked in the order the element holds them.
  std::vector<OdDgXAttributePtr> vertexParts;
  OdUInt32 g = 0;
  for (const OdDgXAttributePtr& x : stage.get(OdDgTerrainVertexTopologyXAttribute::kHandlerId))
  {
    const OdDgTerrainVertexTopologyXAttribute* stored = as<OdDgTerrainVertexTopologyXAttribute>(x);
    std::vector<OdDgTerrainVertexTopologyRecord> records = stored->records();
    for (OdDgTerrainVertexTopologyRecord& r : records)
    {
      r.reserved = 0;
      const auto found = firstAt.find(g++);
      r.firstFeatureRecord = found != firstAt.end() ? found->second : -1;
    }
    OdDgTerrainVertexTopologyXAttributePtr part = create<OdDgTerrainVertexTopologyXAttribute>();
    part->setXAttributeId(stored->getXAttributeId());
    part->assign(std::move(records));
    vertexParts.push_back(plain(part.get()));
  }
  stage.set(OdDgTerrainVertexTopologyXAttribute::kHandlerId, std::move(vertexParts));
}

void OdDgTerrainControlElementImpl::writeInfoXAttribute(SaveStage& stage)
{
  m_infoModified = false;
  const OdUInt32 n = m_vertices.size();
  const OdDgTerrainIndexArray boundary = getBoundary();
  OdGePoint3d low(1e20, 1e20, 1e20), high(-1e20, -1e20, -1e20);
  for (const OdGePoint3d& v : m_vertices)
  {
    if (high.x < low.x || high.y < low.y || high.z < low.z)
      low = high = v;
    else
    {
      low.set(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
      high.set(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
    }
  }
  const std::vector<OdDgXAttributePtr> vertexParts = stage.get(OdDgTerrainVertexCoordinatesXAttribute::kHandlerId);
  const std::vector<OdDgXAttributePtr> topologyParts = stage.get(OdDgTerrainVertexTopologyXAttribute::kHandlerId);
  const std::vector<OdDgXAttributePtr> descriptionParts =
      stage.get(OdDgTerrainFeatureDescriptionXAttribute::kHandlerId);
  const std::vector<OdDgXAttributePtr> featureParts = stage.get(OdDgTerrainFeatureTopologyXAttribute::kHandlerId);
  const std::vector<OdDgXAttributePtr> edgeParts = stage.get(kEdgesHandler);
  OdUInt32 edgeCount = 0, featureTopologyCount = 0;
  for (const OdDgXAttributePtr& x : edgeParts)
    edgeCount += as<OdDgTerrainEdgesXAttribute>(x)->getCount();
  for (const OdDgXAttributePtr& x : featureParts)
    featureTopologyCount += as<OdDgTerrainFeatureTopologyXAttribute>(x)->getCount();

  OdSmartPtr<OdDgTerrainInfoXAttribute> info = firstOrNew<OdDgTerrainInfoXAttribute>(stage.get(kInfoHandler));
  const OdUInt32 triangles = m_triangles.size();
  const OdUInt32 features = m_features.size();
  info->setVertexCount(n);
  info->setEdgeCount(edgeCount);
  info->setTriangleCount(triangles);
  info->setFeatureCount(features);
  info->setHalfEdgeCount(2 * edgeCount);
  info->setFeatureTopologyCount(featureTopologyCount);
  info->setFeatureDescriptionPartCount(static_cast<OdUInt32>(descriptionParts.size()));
  info->setVertexTopologyPartCount(static_cast<OdUInt32>(topologyParts.size()));
  info->setVertexPartCount(static_cast<OdUInt32>(vertexParts.size()));
  info->setEdgePartCount(static_cast<OdUInt32>(edgeParts.size()));
  info->setFeatureTopologyPartCount(static_cast<OdUInt32>(featureParts.size()));
  // A terrain without a boundary names no first vertex (-1), which the
  // reading takes as none.
  info->setFirstBoundaryVertex(boundary.isEmpty() ? -1 : static_cast<OdInt32>(boundary.first()));
  info->setTriangleAndFeatureCount(triangles + features);
  info->setSmallVertexBound(std::max<OdUInt32>(n, 100));
  info->setLargeVertexBound(std::max<OdUInt32>(n, 1000));
  info->setRange(OdGeExtents3d(low, high));
  info->setInfoInteger(m_infoInteger);
  info->setInfoReal(m_infoReal);
  stage.set(kInfoHandler, {plain(info.get())});
}
