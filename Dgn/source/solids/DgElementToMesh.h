// Element to mesh: one DGN element drawn as shaded, its polygons, meshes
// and shells collected as the faces of one shell (a vertex list, a shell
// face list and per-face attributes).
#pragma once

#include <memory>
#include <vector>

#include "OdArray.h"
#include "OdCmEntityColor.h"
#include "OdGePoint3dArray.h"
#include "OdGeVector3d.h"
#include "OdGiBaseVectorizer.h"
#include "OdResult.h"
#include "elements/DgSelfSinkVectorizer.h"

class OdDgElement;
class OdDgGraphicsElement;

typedef OdArray<OdInt32> OdDgMeshFaceList;

// The attributes of one collected loop.
struct OdDgMeshFaceTraits
{
  OdCmEntityColor colour = OdCmEntityColor(OdCmEntityColor::kByColor);
  OdDbStub* material = nullptr;
  OdGiTransparency transparency;
  OdDbStub* layer = nullptr;
  OdGeVector3d normal;
  OdGiMapper mapper;
  bool mapperInherited = true;
  bool normalGiven = false;
  bool colourInherited = true;
  bool transparencyInherited = true;
  bool layerInherited = true;
  bool materialInherited = true;
  bool visible = true;
};

// Per-face attributes of a collected shell, owning its arrays. Only the
// attributes in which the faces differ have an array.
class OdDgMeshFaceData : public OdGiFaceData
{
public:
  // Null when the attribute has no array.
  OdDbStub* const* layers() const { return layerIds(); }
  const OdGiTransparency* transparencies() const { return transparency(); }

  // The face data of the records, or null when the faces share everything.
  static std::unique_ptr<OdDgMeshFaceData> fromRecords(const std::vector<OdDgMeshFaceTraits>& records);

private:
  std::vector<OdCmEntityColor> m_colours;
  std::vector<OdDbStub*> m_layers;
  std::vector<OdDbStub*> m_materials;
  std::vector<OdGiTransparency> m_transparencies;
  std::vector<OdGeVector3d> m_normals;
  std::vector<OdUInt8> m_visibility;
  std::vector<OdGiMapper> m_mappers;
};

// The sink an element is drawn into. It is its own drawing context and
// ends its conveyor in its own simplifier. Callers build it on their stack
// as OdStaticRxObject<OdDgDrawDgElementToMesh>, so that what the element
// draws may take and give back references to it freely.
class OdDgDrawDgElementToMesh : public OdDgSelfSinkVectorizer
{
public:
  OdDgDrawDgElementToMesh();
  ~OdDgDrawDgElementToMesh() override;

  // The value answered to every deviation question.
  void setDeviation(double deviation) { m_deviation = deviation; }

  // Draws the element and shares the collected vertices and face list into
  // the holders (what they held is let go); `faceData` receives the face
  // data when the faces differ in an attribute, else null. eOk when more
  // than two vertices and at least three face-list entries were collected;
  // eEmptySet otherwise and when the drawing failed.
  OdResult drawElement(const OdDgElement* element, OdGePoint3dArray& vertices, OdDgMeshFaceList& faceList,
                       std::unique_ptr<OdDgMeshFaceData>& faceData);

  const std::vector<OdDgMeshFaceTraits>& faceRecords() const { return m_records; }

  // What the element is told: it is drawn for shading.
  OdGiRegenType regenType() const override { return kOdGiHideOrShadeCommand; }
  OdGiRegenType conveyorRegenType() const override { return kOdGiHideOrShadeCommand; }
  double deviation(OdGiDeviationType type, const OdGePoint3d& point) const override;

  // An exception of one drawable ends its drawing only.
  void draw(const OdGiDrawable* pDrawable) override;

  // Polygons become faces as drawn, in world coordinates.
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override;
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal) override;

  // Meshes and shells become faces when they reach the simplifier.
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                const OdGiVertexData* pVertexData = nullptr) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize, const OdInt32* faceList,
                 const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                 const OdGiVertexData* pVertexData = nullptr) override;

private:
  OdDgMeshFaceTraits recordFromTraits() const;
  void applyFaceData(OdDgMeshFaceTraits& record, const OdGiFaceData* faceData, OdInt32 index,
                     const std::vector<OdGePoint3d>& points) const;
  OdGeVector3d normalOf(const std::vector<OdGePoint3d>& points) const;

  OdGePoint3dArray m_vertices;
  OdDgMeshFaceList m_faceList;
  std::vector<OdDgMeshFaceTraits> m_records;
  double m_deviation = 0.0;
};

// Turns one graphics element into a mesh by drawing it into the sink with
// the given deviation. While it draws, bodies that the module
// "TG_ModelerGeometry" facets take that deviation on this thread only (when
// the module has a modeler kit); the module's parameters are as before on
// every way out. The module stays loaded after the call. Results: eNullObjectPointer for no element,
// eNotThatKindOfClass for an element that cannot be meshed or a module of
// another class under the module's name, eEmptySet when too little was
// collected, the code of another OdError.
OdResult odDgDrawElementToMesh(OdDgGraphicsElement* element, OdGePoint3dArray& vertices,
                               OdDgMeshFaceList& faceList, std::unique_ptr<OdDgMeshFaceData>& faceData,
                               double deviation);

// The same for any element, so that proxies of graphics elements, which
// are no graphics elements of ours, are meshed from what they cached; any
// other element that is no graphics element gives eNotThatKindOfClass.
OdResult odDgDrawElementToMesh(OdDgElement* element, OdGePoint3dArray& vertices, OdDgMeshFaceList& faceList,
                               std::unique_ptr<OdDgMeshFaceData>& faceData, double deviation);
