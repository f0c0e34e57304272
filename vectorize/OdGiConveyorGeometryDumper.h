#pragma once
// The geometry sink: the last stage of the vectorizer's conveyor. Circles,
// arcs and whole ellipses in the drawing plane go to the current output
// device as they are; texts become device texts (or strokes); straight-line
// geometry goes to the dump object, which draws it; everything else is broken
// down by the base simplifier and comes back as polylines and polygons.

#include <string>

#include "OdGiConveyorGeometry.h"
#include "OdGiDumperImpl.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdGiConveyorGeometryDumper : public OdGiGeometrySimplifier, public OdRxObject
{
public:
  // A sink over the dump object; takes the output device's default fonts
  // into the shared drawing state (the device must exist).
  static OdSmartPtr<OdGiConveyorGeometryDumper> create(OdGiDumper* pDumper);
  ~OdGiConveyorGeometryDumper() override;

  OdGiDumper* dumper() const { return m_pDumper.get(); }

  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* pXform = nullptr, OdUInt32 fromIndex = 0,
                 OdUInt32 numSegs = 0) override;
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                    const OdGeVector3d* pExtrusion = nullptr, OdGiSelectionMarker baseSubEntMarker = -1) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                   const OdGeVector3d* pExtrusion = nullptr) override;
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                const OdGiVertexData* pVertexData = nullptr) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize, const OdInt32* faceList,
                 const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                 const OdGiVertexData* pVertexData = nullptr) override;
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* pExtrusion = nullptr) override;
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint,
                  const OdGeVector3d* pExtrusion = nullptr) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType = kOdGiArcSimple,
                       const OdGeVector3d* pExtrusion = nullptr) override;
  void circularArcProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint,
                       OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides = nullptr,
                    OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* msg,
                OdInt32 length, bool raw, const OdGiTextStyle* pTextStyle,
                const OdGeVector3d* pExtrusion = nullptr) override;
  void shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v, int shapeNumber,
                 const OdGiTextStyle* pTextStyle, const OdGeVector3d* pExtrusion = nullptr) override;
  // Images with embedded pixels become a PNG beside the output, placed over
  // the rectangle the pixels cover.
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary, OdUInt32 numBoundPts,
                       bool transparency = false, double brightness = 50.0, double contrast = 50.0,
                       double fade = 0.0) override;
  void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v, const void* pMetafile,
                    bool dcAligned = true, bool allowClipping = false) override;
  void polypointProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdCmEntityColor* pColors,
                     const OdGiTransparency* pTransparency, const OdGeVector3d* pNormals,
                     const OdGeVector3d* pExtrusions, const OdGiSelectionMarker* pSubEntMarkers,
                     OdInt32 pointSize) override;
  void rowOfDotsProc(OdInt32 numPoints, const OdGePoint3d& startPoint, const OdGeVector3d& dirToNextPoint) override;
  void edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* pXform = nullptr) override;

  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr) override;
  // The first contour is the outline, the others are holes: they go to the
  // device as the outer and inner loops of one area, so that they stay open.
  void polygonWithHolesOut(OdInt32 numContours, const OdInt32* contourCounts, const OdGePoint3d* points) override;

  // Whether a figure with this normal lies in the drawing plane.
  static bool isPlanar(const OdGeVector3d& normal);

private:
  OdSmartPtr<OdGiDumper> m_pDumper;
};
typedef OdSmartPtr<OdGiConveyorGeometryDumper> OdGiConveyorGeometryDumperPtr;

// What a raster image of the drawing may tell beside its pixels: the file it
// was read from (an image entity's source); images without it are embedded.
class RasterImageSource
{
public:
  virtual ~RasterImageSource() = default;
  virtual OdString sourceFileName() const = 0;
};

// The name part of a font path (no folder, no extension) when it has an
// extension, else the whole path; "\U+" and "\M+" escapes are no folders.
std::string fontNameOf(const std::string& path);
