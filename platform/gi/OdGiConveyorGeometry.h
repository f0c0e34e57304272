// The conveyor: the primitive stream between the vectorizer and a device.
// The vectorizer hands transformed, clipped primitives to an
// OdGiConveyorGeometry; a device that draws only straight lines derives from
// OdGiGeometrySimplifier, which breaks every other primitive down into
// polylineOut and polygonOut, within a deviation and a bounded point count.
#pragma once

#include <vector>

#include "OdGiDrawable.h"

class OdGiTextStyle;

// What a conveyor stage may ask of the vectorizer driving it.
class OdGiConveyorContext
{
public:
  virtual ~OdGiConveyorContext() = default;
  // The traits of the primitives now flowing, with by-layer and by-block
  // values resolved.
  virtual const OdGiSubEntityTraitsData& effectiveTraits() const = 0;
  virtual OdGiContext* giContext() const = 0;
  virtual const OdGiDrawable* currentDrawable() const = 0;
  virtual OdGiRegenType conveyorRegenType() const = 0;
  // The traits of what the vectorizer draws next, as set (unresolved). A
  // stage that feeds geometry of its own (a replayed recording) sets them
  // here and then calls onTraitsModified, so that what follows it is
  // drawn with them.
  virtual OdGiSubEntityTraits& subEntityTraits() const = 0;
  // The traits have changed: the vectorizer takes them up before the next
  // primitive reaches its output.
  virtual void onTraitsModified() = 0;
  // The switches of the current drawing pass (a view's own meaning); none
  // by default.
  virtual OdUInt32 conveyorDrawFlags() const { return 0; }
  // The model transform of what flows now, model to world.
  virtual OdGeMatrix3d conveyorModelToWorld() const { return OdGeMatrix3d(); }
  // Whether line types take the scale of the model transform on top of
  // their own (off by default: what flows is in output units already).
  virtual bool linetypeScaleFollowsModel() const { return false; }
  // Whether the drawing is to be abandoned (a host's cancel).
  virtual bool conveyorAbort() const { return false; }
  // The viewport the geometry is drawn for, or null when there is none (a
  // recording, a breakdown for another purpose): stages that size things
  // by the view rather than by the model ask it.
  virtual const OdGiViewport* conveyorViewport() const { return nullptr; }
};

// The deviation a simplifier keeps to, by kind of primitive and place.
class OdGiDeviation
{
public:
  virtual ~OdGiDeviation() = default;
  virtual double deviation(OdGiDeviationType type, const OdGePoint3d& point) const = 0;
};

class OdGiConveyorGeometry
{
public:
  virtual ~OdGiConveyorGeometry() = default;

  virtual void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* pXform = nullptr,
                         OdUInt32 fromIndex = 0, OdUInt32 numSegs = 0) = 0;
  virtual void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                            const OdGeVector3d* pExtrusion = nullptr, OdGiSelectionMarker baseSubEntMarker = -1) = 0;
  virtual void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                           const OdGeVector3d* pExtrusion = nullptr) = 0;
  virtual void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) = 0;
  virtual void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) = 0;
  virtual void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                        const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                        const OdGiVertexData* pVertexData = nullptr) = 0;
  virtual void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                         const OdInt32* faceList, const OdGiEdgeData* pEdgeData = nullptr,
                         const OdGiFaceData* pFaceData = nullptr, const OdGiVertexData* pVertexData = nullptr) = 0;
  virtual void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                          const OdGeVector3d* pExtrusion = nullptr) = 0;
  virtual void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                          const OdGePoint3d& thirdPoint, const OdGeVector3d* pExtrusion = nullptr) = 0;
  virtual void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                               const OdGeVector3d& startVector, double sweepAngle,
                               OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) = 0;
  virtual void circularArcProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                               const OdGePoint3d& thirdPoint, OdGiArcType arcType = kOdGiArcSimple,
                               const OdGeVector3d* pExtrusion = nullptr) = 0;
  virtual void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides = nullptr,
                            OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) = 0;
  virtual void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) = 0;
  // position, u (direction scaled to the text's width) and v (up, scaled to
  // its height) place the text; length -1 runs to the end.
  virtual void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                        const OdChar* msg, OdInt32 length, bool raw, const OdGiTextStyle* pTextStyle,
                        const OdGeVector3d* pExtrusion = nullptr) = 0;
  virtual void shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                         int shapeNumber, const OdGiTextStyle* pTextStyle, const OdGeVector3d* pExtrusion = nullptr) = 0;
  virtual void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                               const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary, OdUInt32 numBoundPts,
                               bool transparency = false, double brightness = 50.0, double contrast = 50.0,
                               double fade = 0.0) = 0;
  virtual void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                            const void* pMetafile, bool dcAligned = true, bool allowClipping = false) = 0;
  virtual void polypointProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdCmEntityColor* pColors,
                             const OdGiTransparency* pTransparency, const OdGeVector3d* pNormals,
                             const OdGeVector3d* pExtrusions, const OdGiSelectionMarker* pSubEntMarkers,
                             OdInt32 pointSize) = 0;
  virtual void rowOfDotsProc(OdInt32 numPoints, const OdGePoint3d& startPoint, const OdGeVector3d& dirToNextPoint) = 0;
  // A closed loop of 2D edges, placed by the transform (null: as they are).
  virtual void edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* pXform = nullptr) = 0;
};

// Reduces every primitive to polylines and polygons. Curves are cut into
// chords whose sagitta stays within the deviation; a curve never gives more
// than kMaxCurvePoints points, and primitives with non-finite numbers give
// nothing. Text is stroked through the style's font.
class OdGiGeometrySimplifier : public OdGiConveyorGeometry
{
public:
  // Enough for a sub-pixel circle on any page a device here renders; beyond
  // it the deviation is relaxed, so that hostile radii cannot exhaust memory.
  static constexpr OdUInt32 kMaxCurvePoints = 16384;
  // Hatch and mesh output is bounded as a whole.
  static constexpr OdUInt32 kMaxMeshLines = 1u << 20;

  OdGiGeometrySimplifier() = default;

  // Fixed deviation in output units (default 0.5).
  void setDeviation(double deviation);
  // Deviation asked per primitive (overrides the fixed one while set).
  void setDeviation(const OdGiDeviation* pDeviation) { m_pDeviation = pDeviation; }
  double deviation(OdGiDeviationType type, const OdGePoint3d& point) const;
  void setDrawContext(OdGiConveyorContext* pContext) { m_pDrawCtx = pContext; }
  OdGiConveyorContext* drawContext() const { return m_pDrawCtx; }

  // The outputs every primitive ends in.
  virtual void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList);
  virtual void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr);
  // An area with holes (TrueType glyphs, shells with hole loops): the first
  // contour is the outline; even-odd filling gives the holes. The default
  // hands each contour to polygonOut.
  virtual void polygonWithHolesOut(OdInt32 numContours, const OdInt32* contourCounts, const OdGePoint3d* points);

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
  // The loop's points as one area when fill is on, else a closed polyline.
  void edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* pXform = nullptr) override;

  // The vertices (and their data) that generateShellFaceLoops reads; they must
  // stay valid while it runs.
  void setVertexData(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGiVertexData* pVertexData = nullptr);
  OdInt32 vertexDataCount() const { return m_numVertices; }
  const OdGePoint3d* vertexDataList() const { return m_pVertices; }
  const OdGiVertexData* vertexData() const { return m_pVertexData; }
  // Cuts a shell's faces (a face list as shellProc takes it, a negative
  // count marking a hole of the face before) into faces without holes,
  // each handed to shellFaceOut: a convex face without holes as it is,
  // any other as triangles over its area. Faces that name vertices outside
  // the vertex data, or that lie in no plane, give nothing; a face of more
  // than kMaxTriangulatedFace vertices is handed on as its outer loop.
  static constexpr OdInt32 kMaxTriangulatedFace = 4096;
  void generateShellFaceLoops(OdInt32 faceListSize, const OdInt32* faceList, const OdGiEdgeData* pEdgeData = nullptr,
                          const OdGiFaceData* pFaceData = nullptr);
  // One face: a count followed by vertex indices, and for each of its
  // vertices the index of the shell edge that starts there (edges are
  // numbered along the face list, loop by loop), negative where the edge
  // is one the cutting added. The default does nothing.
  virtual void shellFaceOut(OdInt32 faceListSize, const OdInt32* faceList, const OdInt32* edgeIndices);
  // One triangle of the vertex data, by three indices, with its normal
  // (null when not known). The default hands the three points to
  // polygonOut; indices outside the vertex data give nothing.
  virtual void triangleOut(const OdInt32* vertices, const OdGeVector3d* pNormal = nullptr);

  // Points of a closed loop of 2D edges, each edge sampled until its chords
  // keep to the deviation (at most kMaxCurvePoints points an edge); edges
  // that cannot be evaluated are skipped. False when no point was made.
  static bool tessellateEdges(const OdGiEdge2dArray& edges, double deviation, std::vector<OdGePoint2d>& points);

  // The chord points of an arc of radius r sweeping `sweep` radians for a
  // deviation: at least 2, at most kMaxCurvePoints; 0 for non-finite input.
  static OdUInt32 arcPointCount(double radius, double sweep, double deviation);
  // Points of an elliptical arc (circles included), bounded as above; empty
  // for non-finite or degenerate input.
  static void tessellateEllipArc(const OdGeEllipArc3d& arc, double deviation, std::vector<OdGePoint3d>& points);
  // Points of a NURBS curve; empty when its definition is inconsistent
  // (knot count, decreasing knots, non-finite numbers, zero weights).
  static void tessellateNurbs(const OdGeNurbCurve3d& curve, double deviation, std::vector<OdGePoint3d>& points);

private:
  void outPoints(const std::vector<OdGePoint3d>& points, bool closed);
  void arcOut(const OdGePoint3d& center, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis, double majorRadius,
              double minorRadius, double startAngle, double sweep, OdGiArcType arcType, OdGiDeviationType devType);

  double m_deviation = 0.5;
  const OdGiDeviation* m_pDeviation = nullptr;
  OdGiConveyorContext* m_pDrawCtx = nullptr;
  OdInt32 m_numVertices = 0;
  const OdGePoint3d* m_pVertices = nullptr;
  const OdGiVertexData* m_pVertexData = nullptr;
  // The loops of the shell being cut, kept from one shell to the next: text
  // glyphs arrive as many small shells. A shell drawn from within another
  // finds them taken and uses its own.
  std::vector<OdGePoint3d> m_shellPoints;
  std::vector<OdInt32> m_shellCounts;
};

// Whether every coordinate of the points is finite.
bool odgiAllFinite(const OdGePoint3d* points, OdInt32 count);
