#include "solids/DgElementToMesh.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "OdError.h"
#include "OdRxDynamicLinker.h"
#include "cells/DgCellKinds.h"
#include "elements/DgCmColor.h"
#include "elements/DgElement.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "geometry/DgBSplineCurveElements.h"
#include "linkages/DgGeometryUtils.h"
#include "solids/DgModelerGeometry.h"

namespace
{
// The draw-flag bit that makes the secondary colour the face colour.
constexpr OdUInt32 kSecondaryColourFlag = 0x8000;
constexpr double kNormalAngleTolerance = 0.01;
const OdChar* const kModelerModuleName = L"TG_ModelerGeometry";

// An array of the attribute unless every record shares it and takes it
// from the drawing traits.
template <class T, class Get, class Inherited, class Same>
std::vector<T> attributeArray(const std::vector<OdDgMeshFaceTraits>& records, Get get, Inherited inherited,
                              Same same)
{
  bool needed = false;
  for (const OdDgMeshFaceTraits& r : records)
    needed = needed || !inherited(r) || !same(get(r), get(records.front()));
  std::vector<T> values;
  if (!needed)
    return values;
  values.reserve(records.size());
  for (const OdDgMeshFaceTraits& r : records)
    values.push_back(get(r));
  return values;
}

bool sameMapper(const OdGiMapper& a, const OdGiMapper& b)
{
  return a.projection() == b.projection() && a.uTiling() == b.uTiling() && a.vTiling() == b.vTiling() &&
         a.autoTransform() == b.autoTransform() && a.transform().isEqualTo(b.transform());
}

// Proxies of graphics elements are no graphics elements of ours but draw
// what their files cached for them; terrains and extended graphics draw
// meshes whatever their type.
bool isMeshable(const OdDgElement& element)
{
  if (dynamic_cast<const OdDgProxyGraphicsElement*>(&element))
    return true;
  if (!dynamic_cast<const OdDgGraphicsElement*>(&element))
    return false;
  if (dynamic_cast<const OdDgExtendedGraphicsElement*>(&element) || odDgIsTerrainElement(&element))
    return true;
  switch (element.getElementType())
  {
  case OdDgElement::kTypeCellHeader:
  case OdDgElement::kTypeShape:
  case OdDgElement::kTypeComplexShape:
  case OdDgElement::kTypeEllipse:
  case OdDgElement::kTypeSurface:
  case OdDgElement::kTypeSolid:
  case OdDgElement::kTypeCone:
  case OdDgElement::kTypeBSplineSurface:
  case OdDgElement::kTypeMesh:
    return true;
  case OdDgElement::kTypeBSplineCurve:
    if (const OdDgBSplineCurve2d* c = dynamic_cast<const OdDgBSplineCurve2d*>(&element))
      return c->getClosedFlag();
    if (const OdDgBSplineCurve3d* c = dynamic_cast<const OdDgBSplineCurve3d*>(&element))
      return c->getClosedFlag();
    return false;
  default:
    return false;
  }
}
} // namespace

std::unique_ptr<OdDgMeshFaceData> OdDgMeshFaceData::fromRecords(const std::vector<OdDgMeshFaceTraits>& records)
{
  if (records.empty())
    return nullptr;
  std::unique_ptr<OdDgMeshFaceData> data(new OdDgMeshFaceData);
  data->m_colours = attributeArray<OdCmEntityColor>(
    records, [](const OdDgMeshFaceTraits& r) { return r.colour; },
    [](const OdDgMeshFaceTraits& r) { return r.colourInherited; },
    [](const OdCmEntityColor& a, const OdCmEntityColor& b) { return a == b; });
  data->m_layers = attributeArray<OdDbStub*>(
    records, [](const OdDgMeshFaceTraits& r) { return r.layer; },
    [](const OdDgMeshFaceTraits& r) { return r.layerInherited; }, [](OdDbStub* a, OdDbStub* b) { return a == b; });
  data->m_materials = attributeArray<OdDbStub*>(
    records, [](const OdDgMeshFaceTraits& r) { return r.material; },
    [](const OdDgMeshFaceTraits& r) { return r.materialInherited; },
    [](OdDbStub* a, OdDbStub* b) { return a == b; });
  data->m_transparencies = attributeArray<OdGiTransparency>(
    records, [](const OdDgMeshFaceTraits& r) { return r.transparency; },
    [](const OdDgMeshFaceTraits& r) { return r.transparencyInherited; },
    [](const OdGiTransparency& a, const OdGiTransparency& b) { return a == b; });
  // Normals, given or computed, are needed only when the faces differ in
  // them: one shared normal is that of any face of the list.
  data->m_normals = attributeArray<OdGeVector3d>(
    records, [](const OdDgMeshFaceTraits& r) { return r.normal; },
    [](const OdDgMeshFaceTraits&) { return true; },
    [](const OdGeVector3d& a, const OdGeVector3d& b) { return a.isEqualTo(b); });
  // Visibility is needed only when the faces differ in it.
  data->m_visibility = attributeArray<OdUInt8>(
    records, [](const OdDgMeshFaceTraits& r) { return OdUInt8(r.visible ? 1 : 0); },
    [](const OdDgMeshFaceTraits&) { return true; }, [](OdUInt8 a, OdUInt8 b) { return a == b; });
  // Mappers follow the rule of the other attributes: faces drawn with
  // different traits mappers keep an array too, else all but one mapping
  // would be lost.
  data->m_mappers = attributeArray<OdGiMapper>(
    records, [](const OdDgMeshFaceTraits& r) { return r.mapper; },
    [](const OdDgMeshFaceTraits& r) { return r.mapperInherited; }, sameMapper);
  if (data->m_colours.empty() && data->m_layers.empty() && data->m_materials.empty() &&
      data->m_transparencies.empty() && data->m_normals.empty() && data->m_visibility.empty() &&
      data->m_mappers.empty())
    return nullptr;
  if (!data->m_colours.empty())
    data->setTrueColors(data->m_colours.data());
  if (!data->m_normals.empty())
    data->setNormals(data->m_normals.data());
  if (!data->m_visibility.empty())
    data->setVisibility(data->m_visibility.data());
  if (!data->m_layers.empty())
    data->setLayers(data->m_layers.data());
  if (!data->m_materials.empty())
    data->setMaterials(data->m_materials.data());
  if (!data->m_transparencies.empty())
    data->setTransparency(data->m_transparencies.data());
  if (!data->m_mappers.empty())
    data->setMappers(data->m_mappers.data());
  return data;
}

OdDgDrawDgElementToMesh::OdDgDrawDgElementToMesh()
{
  OdGiBaseVectorizer::setRegenType(kOdGiHideOrShadeCommand);
}

OdDgDrawDgElementToMesh::~OdDgDrawDgElementToMesh()
{
  m_records.clear();
  m_faceList.clear();
  m_vertices.clear();
}

double OdDgDrawDgElementToMesh::deviation(OdGiDeviationType, const OdGePoint3d&) const
{
  return m_deviation;
}

void OdDgDrawDgElementToMesh::draw(const OdGiDrawable* pDrawable)
{
  try
  {
    OdGiBaseVectorizer::draw(pDrawable);
  }
  catch (...)
  {
    // What the drawable collected before it failed stays.
  }
}

OdResult OdDgDrawDgElementToMesh::drawElement(const OdDgElement* element, OdGePoint3dArray& vertices,
                                              OdDgMeshFaceList& faceList, std::unique_ptr<OdDgMeshFaceData>& faceData)
{
  faceData.reset();
  try
  {
    if (!element)
      return eEmptySet;
    setDatabase(element->database(), true);
    OdGiBaseVectorizer::draw(element);
    vertices = m_vertices;
    faceList = m_faceList;
    faceData = OdDgMeshFaceData::fromRecords(m_records);
  }
  catch (...)
  {
    return eEmptySet;
  }
  if (m_vertices.size() <= 2 || m_faceList.size() < 3)
    return eEmptySet;
  return eOk;
}

OdDgMeshFaceTraits OdDgDrawDgElementToMesh::recordFromTraits() const
{
  const OdGiSubEntityTraitsData& traits = effectiveTraits();
  OdDgMeshFaceTraits record;
  record.layer = traits.layer;
  record.colour = (traits.drawFlags & kSecondaryColourFlag) ? traits.secondaryTrueColor : traits.trueColor;
  record.material = traits.material;
  record.transparency = traits.transparency;
  if (traits.mapper)
    record.mapper = *traits.mapper;
  return record;
}

OdGeVector3d OdDgDrawDgElementToMesh::normalOf(const std::vector<OdGePoint3d>& points) const
{
  return computePointListNormal(points, true, m_deviation, kNormalAngleTolerance);
}

void OdDgDrawDgElementToMesh::applyFaceData(OdDgMeshFaceTraits& record, const OdGiFaceData* faceData, OdInt32 index,
                                            const std::vector<OdGePoint3d>& points) const
{
  if (faceData && faceData->trueColors())
  {
    record.colour = faceData->trueColors()[index];
    record.colourInherited = false;
  }
  else if (faceData && faceData->colors())
  {
    odDgEntityColorFromIndex(record.colour, faceData->colors()[index]);
    record.colourInherited = false;
  }
  if (faceData && faceData->layerIds())
  {
    record.layer = faceData->layerIds()[index];
    record.layerInherited = false;
  }
  if (faceData && faceData->materials())
  {
    record.material = faceData->materials()[index];
    record.materialInherited = false;
  }
  if (faceData && faceData->transparency())
  {
    record.transparency = faceData->transparency()[index];
    record.transparencyInherited = false;
  }
  if (faceData && faceData->mappers())
  {
    record.mapper = faceData->mappers()[index];
    record.mapperInherited = false;
  }
  if (faceData && faceData->normals())
  {
    record.normal = faceData->normals()[index];
    record.normalGiven = true;
  }
  else
  {
    record.normal = normalOf(points);
  }
  record.visible = !(faceData && faceData->visibility()) || faceData->visibility()[index] != 0;
}

void OdDgDrawDgElementToMesh::polygon(OdInt32 numVertices, const OdGePoint3d* vertexList)
{
  polygon(numVertices, vertexList, nullptr);
}

void OdDgDrawDgElementToMesh::polygon(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                      const OdGeVector3d* pNormal)
{
  if (numVertices <= 2 || !vertexList)
    return;
  const OdGeMatrix3d toWorld = getModelToWorldTransform();
  std::vector<OdGePoint3d> points;
  points.reserve(std::size_t(numVertices));
  const OdInt32 first = OdInt32(m_vertices.size());
  m_faceList.push_back(numVertices);
  for (OdInt32 i = 0; i < numVertices; ++i)
  {
    points.push_back(toWorld * vertexList[i]);
    m_vertices.push_back(points.back());
    m_faceList.push_back(first + i);
  }
  OdDgMeshFaceTraits record = recordFromTraits();
  // A normal that comes with the polygon is its face's normal, in world
  // coordinates like its points; one of no length is no normal.
  OdGeVector3d given = pNormal ? toWorld * *pNormal : OdGeVector3d();
  if (pNormal && std::isfinite(given.x) && std::isfinite(given.y) && std::isfinite(given.z) &&
      !given.isZeroLength())
  {
    record.normal = given.normal();
    record.normalGiven = true;
  }
  else
  {
    record.normal = normalOf(points);
  }
  m_records.push_back(record);
}

void OdDgDrawDgElementToMesh::meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                                       const OdGiEdgeData*, const OdGiFaceData* pFaceData, const OdGiVertexData*)
{
  if (numRows <= 0 || numColumns <= 0 || !vertexList)
    return;
  const OdInt32 first = OdInt32(m_vertices.size());
  for (OdInt32 i = 0; i < numRows * numColumns; ++i)
    m_vertices.push_back(vertexList[i]);
  if (numRows < 2 || numColumns < 2)
    return;
  for (OdInt32 i = 0; i + 1 < numRows; ++i)
  {
    for (OdInt32 j = 0; j + 1 < numColumns; ++j)
    {
      const OdInt32 corner[4] = {i * numColumns + j, i * numColumns + j + 1, (i + 1) * numColumns + j + 1,
                                 (i + 1) * numColumns + j};
      m_faceList.push_back(4);
      std::vector<OdGePoint3d> points;
      for (OdInt32 c : corner)
      {
        m_faceList.push_back(first + c);
        points.push_back(vertexList[c]);
      }
      OdDgMeshFaceTraits record = recordFromTraits();
      applyFaceData(record, pFaceData, i * (numColumns - 1) + j, points);
      m_records.push_back(record);
    }
  }
}

void OdDgDrawDgElementToMesh::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                                        const OdInt32* faceList, const OdGiEdgeData*, const OdGiFaceData* pFaceData,
                                        const OdGiVertexData*)
{
  if (numVertices <= 0 || !vertexList)
    return;
  const OdInt32 first = OdInt32(m_vertices.size());
  for (OdInt32 i = 0; i < numVertices; ++i)
    m_vertices.push_back(vertexList[i]);
  if (faceListSize < 1 || !faceList)
    return;
  // The caller's per-face arrays hold one entry per face: a positive count
  // opens a face, a negative one a hole of the face before it, which shares
  // that face's entry and gets no record of its own.
  OdInt32 at = 0;
  OdInt32 face = -1;
  while (at < faceListSize)
  {
    const OdInt32 count = faceList[at];
    // Zero, and the one count whose size cannot be negated, end the list.
    if (count == 0 || count == INT32_MIN)
      return;
    const OdInt32 size = count < 0 ? -count : count;
    // A loop that runs past the list or names a vertex the shell lacks
    // ends the collection of this shell: its indices would point anywhere.
    if (size > faceListSize - at - 1)
      return;
    std::vector<OdGePoint3d> points;
    points.reserve(std::size_t(size));
    for (OdInt32 k = 1; k <= size; ++k)
    {
      const OdInt32 index = faceList[at + k];
      if (index < 0 || index >= numVertices)
        return;
      points.push_back(vertexList[index]);
    }
    const OdInt32 loopStart = at + 1;
    at += size + 1;
    // A hole before any face belongs to nothing.
    if (count < 0 && face < 0)
      continue;
    m_faceList.push_back(count);
    for (OdInt32 k = 0; k < size; ++k)
      m_faceList.push_back(faceList[loopStart + k] + first);
    if (count < 0)
      continue;
    ++face;
    OdDgMeshFaceTraits record = recordFromTraits();
    applyFaceData(record, pFaceData, face, points);
    m_records.push_back(record);
  }
}

OdResult odDgDrawElementToMesh(OdDgGraphicsElement* element, OdGePoint3dArray& vertices,
                               OdDgMeshFaceList& faceList, std::unique_ptr<OdDgMeshFaceData>& faceData,
                               double deviation)
{
  return odDgDrawElementToMesh(static_cast<OdDgElement*>(element), vertices, faceList, faceData, deviation);
}

OdResult odDgDrawElementToMesh(OdDgElement* element, OdGePoint3dArray& vertices, OdDgMeshFaceList& faceList,
                               std::unique_ptr<OdDgMeshFaceData>& faceData, double deviation)
{
  if (!element)
    return eNullObjectPointer;
  if (!isMeshable(*element))
    return eNotThatKindOfClass;
  try
  {
    // The module stays loaded after the first call; later calls give their
    // load back, so that the load count does not grow with every mesh. A
    // module of another class keeps no load of ours.
    const OdString name(kModelerModuleName);
    const bool wasLoaded = !odrxDynamicLinker()->getModule(name).isNull();
    struct Load
    {
      const OdString& name;
      OdRxModulePtr module;
      bool giveBack = false;
      ~Load()
      {
        module.release();
        if (giveBack)
          odrxDynamicLinker()->unloadModule(name);
      }
    } load{name, odrxDynamicLinker()->loadModule(name, true)};
    load.giveBack = wasLoaded && !load.module.isNull();
    DgModelerModule* modeler = nullptr;
    if (!load.module.isNull())
    {
      modeler = dynamic_cast<DgModelerModule*>(load.module.get());
      if (!modeler)
      {
        load.giveBack = true;
        throw OdError(eNotThatKindOfClass);
      }
    }
    // Bodies drawn on this thread during the call take the deviation asked
    // for; the parameters of the module come back with the scope, on every
    // way out. Without a modeler kit no body is faceted: nothing to change.
    std::optional<DgModelerModule::CallRenderParams> callParams;
    if (modeler && modeler->hasModelerKit())
    {
      OdDgModelerRenderParams params;
      modeler->getRenderParams(params);
      params.deviation = deviation;
      params.deviationFromContext = false;
      callParams.emplace(params);
    }
    OdStaticRxObject<OdDgDrawDgElementToMesh> sink;
    sink.setDeviation(deviation);
    return sink.drawElement(element, vertices, faceList, faceData);
  }
  catch (const OdError& error)
  {
    return error.code();
  }
}
