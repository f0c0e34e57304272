// The device and view through which a referenced drawing is drawn inside a
// DGN view. They make no pixels: every primitive and every change of traits
// the drawing's vectorization produces goes on to the draw context that
// draws the DGN reference element (the drawing target), which then treats
// the drawing's geometry like its own (its model transforms, its clips, its
// DGN line styles for the linetypes the line-type map names).
#pragma once

#include "OdDwgDbInternalLineTypeMap.h"
#include "OdGiConveyorGeometry.h"
#include "OdGsDevice.h"

class OdGiCommonDraw;

class OdDbDevice : public OdGsBaseVectorizeDevice
{
public:
  OdDbDevice() = default;
  ~OdDbDevice() override;

  // A view of this device's own kind (OdDbView).
  OdGsViewPtr createView(const OdGsClientViewInfo* pViewInfo = nullptr,
                         bool enableLayerVisibilityPerView = false) override;
  void update(OdGsDCRect* pUpdatedRect = nullptr) override;

  // Borrowed for one drawing: every view sends its output here.
  void setDrawTarget(OdGiCommonDraw* target) { m_target = target; }
  OdGiCommonDraw* drawTarget() const { return m_target; }
  void setLineTypeMap(const OdDwgDbInternalLineTypeMap& map) { m_lineTypes.assign(map); }
  void clearLineTypeMap() { m_lineTypes.clear(); }
  // The DGN line-style record for the drawing linetype; null when the map
  // names none.
  OdDgElementId findMappedLineStyle(OdDbStub* linetypeId) const;

private:
  OdGiCommonDraw* m_target = nullptr;
  OdDwgDbInternalLineTypeMap m_lineTypes;
};

class OdDbView : public OdGsBaseVectorizeViewDef, public OdGiGeometrySimplifier
{
public:
  void draw(const OdGiDrawable* pDrawable) override { OdGsBaseVectorizeViewDef::draw(pDrawable); }
  bool regenAbort() const override { return false; }
  double deviation(OdGiDeviationType, const OdGePoint3d&) const override { return 0.0; }
  void onTraitsModified() override;
  void beginViewVectorization() override;
  void endViewVectorization() override;
  // The drawing's coordinates reach the target unchanged: the target
  // places them.
  void loadViewport() override;
  void pushModelTransform(const OdGeMatrix3d& xMat) override;
  void pushModelTransform(const OdGeVector3d& normal) override;
  void popModelTransform() override;

  // The simplifier's procedures that go on to the target whole.
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* pExtrusion = nullptr) override;
  void circleProc(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3,
                  const OdGeVector3d* pExtrusion = nullptr) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType = kOdGiArcSimple,
                       const OdGeVector3d* pExtrusion = nullptr) override;
  void circularArcProc(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3,
                       OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                    const OdGeVector3d* pExtrusion = nullptr, OdGiSelectionMarker baseSubEntMarker = -1) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                   const OdGeVector3d* pExtrusion = nullptr) override;
  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* pXform = nullptr, OdUInt32 fromIndex = 0,
                 OdUInt32 numSegs = 0) override;
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                const OdGiVertexData* pVertexData = nullptr) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize, const OdInt32* faceList,
                 const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                 const OdGiVertexData* pVertexData = nullptr) override;
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* msg,
                OdInt32 length, bool raw, const OdGiTextStyle* pTextStyle,
                const OdGeVector3d* pExtrusion = nullptr) override;
  void xlineProc(const OdGePoint3d& p1, const OdGePoint3d& p2) override;
  void rayProc(const OdGePoint3d& p1, const OdGePoint3d& p2) override;
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides = nullptr,
                    OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary, OdUInt32 numBoundPts,
                       bool transparency = false, double brightness = 50.0, double contrast = 50.0,
                       double fade = 0.0) override;

  // A text's placement from its u and v vectors, as the target takes it.
  struct TextPlacement
  {
    OdGeVector3d normal = OdGeVector3d::kZAxis;
    OdGeVector3d direction = OdGeVector3d::kXAxis;
    double height = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
  };
  static TextPlacement placeText(const OdGeVector3d& u, const OdGeVector3d& v);
  // A drawing line weight as a DGN display context takes it: round(w /
  // 14.1) - 1 for positive w, halves upward; others unchanged.
  static int dgnDisplayWeight(int lineWeight);

private:
  OdDbDevice* dbDevice() const;
  OdGiGeometry* targetGeometry() const;
  bool dependsOnOverallView() const { return (viewInfo().viewportFlags & 1u) != 0; }

  bool m_clipPushed = false;
};
