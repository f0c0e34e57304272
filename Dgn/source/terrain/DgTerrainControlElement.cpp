// The terrain control element: its public operations, which check write
// access and forward to the model, the model's plain record operations and
// the search for the terrain element that names it.
#include "terrain/DgTerrainElements.h"
#include "terrain/DgTerrainControlElementImpl.h"
#include "terrain/DgTerrainExchangeOrder.h"

#include "database/DgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "record/DgRecordView.h"
#include "storage/DgElementIterator.h"
#include "OdError.h"


OdDgTerrainControlElement::OdDgTerrainControlElement()
{
  // A non-graphic record: no display block, so no element class bits to
  // clear; a new control element carries header flag 0x0800.
  initNewRecord(107, 4, false);
  setHeaderFlag0800(true);
}

OdDgTerrainControlElement::~OdDgTerrainControlElement() = default;

OdDgTerrainControlElementImpl& OdDgTerrainControlElement::terrainModel() const
{
  std::lock_guard<std::mutex> guard(m_modelLock);
  if (!m_model)
  {
    std::unique_ptr<OdDgTerrainControlElementImpl> model(new OdDgTerrainControlElementImpl());
    // A control element made here with nothing stored keeps the state of
    // its construction: everything is still to be saved.
    if (m_fromFile || !xAttributeSet().empty())
      model->load(*this, OdDgTerrainControlElementImpl::warnerFor(*this));
    if (m_modelFromUndo)
      model->markAllModified();
    m_modelFromUndo = false;
    m_model = std::move(model);
  }
  return *m_model;
}

void OdDgTerrainControlElement::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgElement::readRecord(key, record, size);
  std::lock_guard<std::mutex> guard(m_modelLock);
  m_model.reset();
  m_modelFromUndo = false;
}

void OdDgTerrainControlElement::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  std::unique_ptr<OdDgTerrainControlElementImpl> copy;
  bool fromUndo = false;
  if (const OdDgTerrainControlElement* source = dynamic_cast<const OdDgTerrainControlElement*>(&other))
    if (source != this)
    {
      std::lock_guard<std::mutex> guard(source->m_modelLock);
      if (source->m_model)
        copy.reset(new OdDgTerrainControlElementImpl(*source->m_model));
      fromUndo = source->m_modelFromUndo;
    }
  std::lock_guard<std::mutex> guard(m_modelLock);
  m_model = std::move(copy);
  m_modelFromUndo = fromUndo;
}

void OdDgTerrainControlElement::writeRecord(OdDgByteArray& record) const
{
  // X-attributes undo put back may hold an undo image, stored in the
  // stored order by building the model now.
  if (m_modelFromUndo)
    terrainModel();
  {
    // The model's edits go into the X-attributes before the record is
    // written (also for the undo image and copies); a model never asked
    // for is what the X-attributes hold, and an element open for read
    // only cannot change.
    std::lock_guard<std::mutex> guard(m_modelLock);
    if (m_model && (isWriteEnabled() || !isReadEnabled()) && m_model->needsSave(*this))
      m_model->preWriteFields(const_cast<OdDgTerrainControlElement&>(*this));
  }
  OdDgElement::writeRecord(record);
  if (record.size() < OdDgRecord::kHeaderSize)
    return;
  // The body word carries nothing: it is written as 0, whatever was read.
  if (!recordBytes().empty())
  {
    const std::size_t at = OdDgRecordView(record.data(), record.size()).attributeStart();
    if (at >= OdDgRecord::kHeaderSize + 8 && at <= record.size())
      std::fill(record.begin() + OdDgRecord::kHeaderSize, record.begin() + OdDgRecord::kHeaderSize + 8, 0);
    return;
  }
  if (OdDgRecordView(record.data(), record.size()).attributeStart() != OdDgRecord::kHeaderSize)
    return;
  record.insert(record.begin() + OdDgRecord::kHeaderSize, 8, 0);
  OdDgRecordEditor(record).setSizes(OdDgRecord::kHeaderSize + 8);
}

void OdDgTerrainControlElement::storeModelForUndo() const
{
  // The X-attributes are all an undo image keeps of the element: edits
  // not yet saved would be lost by an undo, and not come back by a redo.
  // The image is written from a copy, so the model keeps its vertex order
  // (indexes the caller holds stay valid) and what a save must still
  // store.
  std::lock_guard<std::mutex> guard(m_modelLock);
  if (m_model && m_model->needsSave(*this))
    m_model->writeUndoImage(const_cast<OdDgTerrainControlElement&>(*this));
}

void OdDgTerrainControlElement::forgetModelAfterUndo()
{
  // A record put back goes through copyRecordFrom, which drops the model;
  // an element never written has no record, and only its X-attributes
  // come back.
  std::lock_guard<std::mutex> guard(m_modelLock);
  m_model.reset();
  m_modelFromUndo = true;
}

bool OdDgTerrainControlElement::subWorldDraw(OdGiWorldDraw*) const
{
  return true;
}

OdResult OdDgTerrainControlElement::subGetGeomExtents(OdGeExtents3d&) const
{
  return eOk;
}

OdString OdDgTerrainControlElement::getTerrainString() const { return terrainModel().getTerrainString(); }

void OdDgTerrainControlElement::setTerrainString(const OdString& text)
{
  assertWriteEnabled();
  terrainModel().setTerrainString(text);
}

OdGeMatrix3d OdDgTerrainControlElement::getTransformation() const { return terrainModel().getTransformation(); }

void OdDgTerrainControlElement::takeTerrainTransformation(const OdGeMatrix3d& matrix)
{
  assertWriteEnabled();
  terrainModel().setTransformation(matrix);
}

void OdDgTerrainControlElement::setTransformation(const OdGeMatrix3d& matrix)
{
  takeTerrainTransformation(matrix);
  const OdDgElementId terrainId = getTerrainId();
  OdDgDatabase* db = database();
  if (terrainId.isNull() || !db)
    return;
  OdDgElementPtr terrain = db->openForWrite(terrainId);
  if (terrain.isNull())
    return;
  if (!terrain->isKindOf(OdDgTerrain::desc()))
    throw OdError(eNotThatKindOfClass);
  static_cast<OdDgTerrain*>(terrain.get())->setTransformation(matrix);
}

OdDgTerrainIndexArray OdDgTerrainControlElement::getBoundary() const { return terrainModel().getBoundary(); }

OdDgElementId OdDgTerrainControlElement::getTerrainId() const
{
  OdDgTerrainControlElementImpl& model = terrainModel();
  if (!model.terrainId().isNull())
    return model.terrainId();
  const OdDgElementId modelId = getRootModelId();
  if (modelId.isNull())
    return OdDgElementId();
  OdDgElementPtr owner = modelId.openObject();
  if (owner.isNull())
    return OdDgElementId();
  const OdDgModel* dgModel = dynamic_cast<const OdDgModel*>(owner.get());
  if (!dgModel)
    throw OdError(eNotThatKindOfClass);
  const OdDgElementId self = elementId();
  for (OdDgElementIteratorPtr it = dgModel->createGraphicElementsIterator(true, true); !it->done(); it->step(true, true))
  {
    const OdDgElementId id = it->item();
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || !e->isKindOf(OdDgTerrain::desc()))
      continue;
    if (static_cast<const OdDgTerrain*>(e.get())->getTerrainControlElementId() == self)
    {
      model.setTerrainId(id);
      break;
    }
  }
  return model.terrainId();
}

void OdDgTerrainControlElement::setTerrainId(const OdDgElementId& id) { terrainModel().setTerrainId(id); }

void OdDgTerrainControlElement::collectReferences(const std::function<void(const OdDgElementId&)>& follow) const
{
  OdDgElementId known;
  {
    // A model not built yet knows no terrain element: it is not built here.
    std::lock_guard<std::mutex> guard(m_modelLock);
    if (m_model)
      known = m_model->terrainId();
  }
  if (!known.isNull())
    follow(known);
}

void OdDgTerrainControlElement::getVertices(OdGePoint3dArray& vertices) const { vertices = terrainModel().vertices(); }

const OdGePoint3dArray& OdDgTerrainControlElement::vertices() const { return terrainModel().vertices(); }

void OdDgTerrainControlElement::setVertices(const OdGePoint3dArray& vertices)
{
  assertWriteEnabled();
  terrainModel().setVertices(vertices);
}

void OdDgTerrainControlElement::getVertexNormals(OdGeVector3dArray& normals) const
{
  normals = terrainModel().getVertexNormals();
}

OdGePoint3dArray OdDgTerrainControlElement::getHighPoints() const { return terrainModel().getHighPoints(); }

OdGePoint3dArray OdDgTerrainControlElement::getLowPoints(double depth) const
{
  return terrainModel().getLowPoints(depth);
}

OdGePoint3dArray OdDgTerrainControlElement::getSourceVertices() const
{
  return terrainModel().getSourceVertices(*this);
}

namespace
{
void warnAboutContourCap(const OdDgTerrainControlElement& element, OdDgTerrainControlElementImpl& model,
                         OdDgTerrainControlElementImpl::ContourKind kind, double interval)
{
  if (model.lastContourStatus(kind) == OdDgTerrainControlElementImpl::kContoursTooMany)
    OdDgTerrainControlElementImpl::warnerFor(element)(
        OdString().format(L"contour interval %g gives more than %u levels or %u triangle slices; no contours drawn",
                          interval, static_cast<unsigned>(OdDgTerrainControlElementImpl::kMaxContourLevels),
                          static_cast<unsigned>(OdDgTerrainControlElementImpl::kMaxContourSlices)));
}
} // namespace

OdDgTerrainPolylineArray OdDgTerrainControlElement::getMajorContours(const OdGePoint3dArray& vertices,
                                                                     OdDgTerrainFlagArray& depressions,
                                                                     double interval) const
{
  OdDgTerrainControlElementImpl& model = terrainModel();
  OdDgTerrainPolylineArray result = model.getMajorContours(vertices, depressions, interval);
  warnAboutContourCap(*this, model, OdDgTerrainControlElementImpl::kMajorContours, interval);
  return result;
}

OdDgTerrainPolylineArray OdDgTerrainControlElement::getMinorContours(const OdGePoint3dArray& vertices,
                                                                     OdDgTerrainFlagArray& depressions,
                                                                     double interval, double majorInterval) const
{
  OdDgTerrainControlElementImpl& model = terrainModel();
  OdDgTerrainPolylineArray result = model.getMinorContours(vertices, depressions, interval, majorInterval);
  warnAboutContourCap(*this, model, OdDgTerrainControlElementImpl::kMinorContours, interval);
  return result;
}

OdUInt32 OdDgTerrainControlElement::getFeatureCount() const { return terrainModel().getFeatureCount(*this); }

OdDgTerrainFeature OdDgTerrainControlElement::getFeature(OdUInt32 index) const
{
  return terrainModel().getFeature(*this, index);
}

void OdDgTerrainControlElement::setFeature(OdUInt32 index, const OdDgTerrainFeature& feature)
{
  assertWriteEnabled();
  terrainModel().setFeature(*this, index, feature);
}

void OdDgTerrainControlElement::addFeature(const OdDgTerrainFeature& feature)
{
  assertWriteEnabled();
  terrainModel().addFeature(*this, feature);
}

void OdDgTerrainControlElement::deleteFeature(OdUInt32 index)
{
  assertWriteEnabled();
  terrainModel().deleteFeature(*this, index);
}

OdUInt32 OdDgTerrainControlElement::getTriangleCount() const { return terrainModel().getTriangleCount(); }

OdDgTerrainTriangle OdDgTerrainControlElement::getTriangle(OdUInt32 index) const
{
  return terrainModel().getTriangle(index);
}

void OdDgTerrainControlElement::setTriangle(OdUInt32 index, const OdDgTerrainTriangle& triangle)
{
  assertWriteEnabled();
  terrainModel().setTriangle(index, triangle);
}

void OdDgTerrainControlElement::addTriangle(const OdDgTerrainTriangle& triangle)
{
  assertWriteEnabled();
  terrainModel().addTriangle(triangle);
}

void OdDgTerrainControlElement::deleteTriangle(OdUInt32 index)
{
  assertWriteEnabled();
  terrainModel().deleteTriangle(index);
}

OdInt32 OdDgTerrainControlElement::getInfoInteger() const { return terrainModel().getInfoInteger(); }

void OdDgTerrainControlElement::setInfoInteger(OdInt32 value)
{
  assertWriteEnabled();
  terrainModel().setInfoInteger(value);
}

double OdDgTerrainControlElement::getInfoReal() const { return terrainModel().getInfoReal(); }

void OdDgTerrainControlElement::setInfoReal(double value)
{
  assertWriteEnabled();
  terrainModel().setInfoReal(value);
}

void OdDgTerrainControlElement::lock() const { terrainModel().mutex().lock(); }

void OdDgTerrainControlElement::unlock() const { terrainModel().mutex().unlock(); }

// ---------------------------------------------------------------------------
// The model's record operations.

OdDgTerrainControlElementImpl::OdDgTerrainControlElementImpl(const OdDgTerrainControlElementImpl& other)
{
  std::lock_guard<std::recursive_mutex> guard(other.m_mutex);
  m_minorContours = other.m_minorContours;
  m_majorContours = other.m_majorContours;
  m_minorContourDepressions = other.m_minorContourDepressions;
  m_majorContourDepressions = other.m_majorContourDepressions;
  m_minorContourExtents = other.m_minorContourExtents;
  m_majorContourExtents = other.m_majorContourExtents;
  m_majorContourInterval = other.m_majorContourInterval;
  m_minorContourInterval = other.m_minorContourInterval;
  m_vertices = other.m_vertices;
  m_lowPoints = other.m_lowPoints;
  m_highPoints = other.m_highPoints;
  m_sourceVertices = other.m_sourceVertices;
  m_lowPointDepth = other.m_lowPointDepth;
  m_vertexNormals = other.m_vertexNormals;
  m_vertexTriangles = other.m_vertexTriangles;
  m_features = other.m_features;
  m_terrainString = other.m_terrainString;
  m_transformation = other.m_transformation;
  m_boundary = other.m_boundary;
  m_triangles = other.m_triangles;
  m_infoInteger = other.m_infoInteger;
  m_infoReal = other.m_infoReal;
  m_terrainStringModified = other.m_terrainStringModified;
  m_transformationModified = other.m_transformationModified;
  m_featuresModified = other.m_featuresModified;
  m_verticesModified = other.m_verticesModified;
  m_trianglesModified = other.m_trianglesModified;
  m_boundaryDirty = other.m_boundaryDirty;
  m_infoModified = other.m_infoModified;
  m_lowPointsDirty = other.m_lowPointsDirty;
  m_highPointsDirty = other.m_highPointsDirty;
  m_sourceVerticesDirty = other.m_sourceVerticesDirty;
  m_normalsDirty = other.m_normalsDirty;
  m_featuresLoaded = other.m_featuresLoaded;
  m_lowPointsComputed = other.m_lowPointsComputed;
  m_highPointsComputed = other.m_highPointsComputed;
  m_sourceVerticesComputed = other.m_sourceVerticesComputed;
  m_normalsComputed = other.m_normalsComputed;
}

void OdDgTerrainControlElementImpl::setTerrainString(const OdString& text)
{
  m_terrainString = text;
  m_terrainStringModified = true;
}

void OdDgTerrainControlElementImpl::setTransformation(const OdGeMatrix3d& matrix)
{
  m_transformation = matrix;
  m_transformationModified = true;
}

void OdDgTerrainControlElementImpl::setInfoInteger(OdInt32 value)
{
  m_infoInteger = value;
  m_infoModified = true;
}

void OdDgTerrainControlElementImpl::setInfoReal(double value)
{
  m_infoReal = value;
  m_infoModified = true;
}

void OdDgTerrainControlElementImpl::setVertices(const OdGePoint3dArray& vertices)
{
  m_triangles.clear();
  m_vertices = vertices;
  m_verticesModified = m_lowPointsDirty = m_highPointsDirty = m_sourceVerticesDirty = m_normalsDirty = true;
  // The triangles went with the old vertices: the stored edges and
  // boundary ring name those, and a save must write them anew even when
  // no triangle is added before it.
  m_trianglesModified = m_boundaryDirty = true;
  m_vertexTriangles.assign(m_vertices.size(), std::vector<OdUInt32>());
  m_majorContourInterval = m_minorContourInterval = 0.0;
}

OdDgTerrainTriangle OdDgTerrainControlElementImpl::getTriangle(OdUInt32 index) const
{
  if (index >= m_triangles.size())
    throw OdError(eInvalidIndex);
  return m_triangles[index];
}

void OdDgTerrainControlElementImpl::checkTriangleCorners(const OdDgTerrainTriangle& t) const
{
  const OdUInt32 n = m_vertices.size();
  if (t.vertex0 >= n || t.vertex1 >= n || t.vertex2 >= n)
    throw OdError(eInvalidInput);
}

void OdDgTerrainControlElementImpl::triangleEdited()
{
  m_trianglesModified = m_boundaryDirty = m_normalsDirty = true;
  rebuildVertexTriangles();
}

void OdDgTerrainControlElementImpl::setTriangle(OdUInt32 index, const OdDgTerrainTriangle& triangle)
{
  if (index >= m_triangles.size())
    throw OdError(eInvalidIndex);
  checkTriangleCorners(triangle);
  m_triangles[index] = triangle;
  triangleEdited();
}

void OdDgTerrainControlElementImpl::addTriangle(const OdDgTerrainTriangle& triangle)
{
  checkTriangleCorners(triangle);
  m_triangles.push_back(triangle);
  // The new triangle comes last in every list: appending it keeps them as
  // a rebuild makes them, without making a terrain built triangle by
  // triangle quadratic.
  if (m_vertexTriangles.size() != m_vertices.size())
  {
    triangleEdited();
    return;
  }
  m_trianglesModified = m_boundaryDirty = m_normalsDirty = true;
  const OdUInt32 index = m_triangles.size() - 1;
  for (OdUInt32 v : {triangle.vertex0, triangle.vertex1, triangle.vertex2})
    m_vertexTriangles[v].push_back(index);
}

void OdDgTerrainControlElementImpl::deleteTriangle(OdUInt32 index)
{
  if (index >= m_triangles.size())
    return;
  m_triangles.removeAt(index);
  triangleEdited();
}

void OdDgTerrainControlElementImpl::ensureFeatures(const OdDgElement& owner)
{
  if (!m_featuresLoaded)
    buildFeatures(owner, true);
}

OdUInt32 OdDgTerrainControlElementImpl::getFeatureCount(const OdDgElement& owner)
{
  ensureFeatures(owner);
  return m_features.size();
}

OdDgTerrainFeature OdDgTerrainControlElementImpl::getFeature(const OdDgElement& owner, OdUInt32 index)
{
  ensureFeatures(owner);
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  return index < m_features.size() ? m_features[index] : OdDgTerrainFeature();
}

void OdDgTerrainControlElementImpl::setFeature(const OdDgElement& owner, OdUInt32 index,
                                               const OdDgTerrainFeature& feature)
{
  ensureFeatures(owner);
  if (index < m_features.size())
  {
    m_features[index] = feature;
    m_featuresModified = true;
  }
  m_sourceVerticesDirty = true;
}

void OdDgTerrainControlElementImpl::addFeature(const OdDgElement& owner, const OdDgTerrainFeature& feature)
{
  ensureFeatures(owner);
  m_features.push_back(feature);
  m_featuresModified = m_sourceVerticesDirty = true;
}

void OdDgTerrainControlElementImpl::deleteFeature(const OdDgElement& owner, OdUInt32 index)
{
  ensureFeatures(owner);
  if (index >= m_features.size())
    return;
  m_features.removeAt(index);
  m_featuresModified = m_sourceVerticesDirty = true;
}

OdGePoint3dArray OdDgTerrainControlElementImpl::getHighPoints()
{
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  if (!m_highPointsComputed || m_highPointsDirty)
  {
    computeHighPoints();
    m_highPointsComputed = true;
  }
  return m_highPoints;
}

OdGePoint3dArray OdDgTerrainControlElementImpl::getLowPoints(double depth)
{
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  const double change = m_lowPointDepth - depth;
  if (!m_lowPointsComputed || m_lowPointsDirty || !(change >= -1e-10 && change <= 1e-10))
  {
    computeLowPoints(depth);
    m_lowPointsComputed = true;
  }
  return m_lowPoints;
}

OdGePoint3dArray OdDgTerrainControlElementImpl::getSourceVertices(const OdDgElement& owner)
{
  ensureFeatures(owner);
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  if (!m_sourceVerticesComputed || m_sourceVerticesDirty)
  {
    computeSourceVertices();
    m_sourceVerticesComputed = true;
  }
  return m_sourceVertices;
}

OdDgTerrainIndexArray OdDgTerrainControlElementImpl::getBoundary()
{
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  if (m_boundaryDirty)
    computeBoundary();
  return m_boundary;
}

OdGeVector3dArray OdDgTerrainControlElementImpl::getVertexNormals()
{
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  if (!m_normalsComputed || m_normalsDirty)
  {
    computeVertexNormals();
    m_normalsComputed = true;
  }
  return m_vertexNormals;
}

void OdDgTerrainControlElementImpl::sortXAttributesByPartIndex(std::vector<OdDgXAttributePtr>& parts)
{
  for (const OdDgXAttributePtr& p : parts)
    if (p.isNull())
      throw OdError(eNotThatKindOfClass);
  const auto less = [](const OdDgXAttributePtr& a, const OdDgXAttributePtr& b) {
    return a->getXAttributeId() < b->getXAttributeId();
  };
  // In order already: the exchange swaps nothing.
  if (std::is_sorted(parts.begin(), parts.end(), less))
    return;
  // Parts of one index more than once are read in the exchange's order,
  // which no plain sort keeps; distinct indexes have one order only.
  std::vector<OdUInt32> ids;
  ids.reserve(parts.size());
  for (const OdDgXAttributePtr& p : parts)
    ids.push_back(p->getXAttributeId());
  std::sort(ids.begin(), ids.end());
  const bool alike = std::adjacent_find(ids.begin(), ids.end()) != ids.end();
  if (!alike)
    std::sort(parts.begin(), parts.end(), less);
  else if (parts.size() <= kDgTerrainExchangeOrderLimit)
    odDgTerrainExchangeOrder(parts, [&](const OdDgXAttributePtr& atR, const OdDgXAttributePtr& atI) { return less(atI, atR); });
  else
    std::stable_sort(parts.begin(), parts.end(), less);
}

void OdDgTerrainControlElementImpl::report(Problem problem, const OdString& message)
{
  if (m_warned[problem])
    return;
  m_warned[problem] = true;
  if (m_warn)
    m_warn(message);
}
