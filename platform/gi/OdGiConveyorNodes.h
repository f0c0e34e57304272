// Conveyor nodes: small stages that geometry flows through on its way from a
// drawer to a device. Each node takes conveyor geometry at its input and
// hands what it makes of it to the geometry its output is connected to, so
// nodes chain: entry point -> clipper -> transform -> device. A renderer that
// places the same recorded drawing many times (line-style symbols) keeps such
// a chain and replays recordings into its entry point.
//
// Wiring: `next.input().addSourceNode(prev.output())` points prev's output at
// next's input geometry. An output not connected swallows what it receives.
// Nodes do not own each other: a node must be disconnected (or outlive its
// sources) before it is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "OdGiClipRegion.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiLinetype.h"
#include "OdGeCurve3d.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

// A conveyor node made through its run-time class, so that a host may put
// another class under the name: OdError(eNotInitializedYet) while the class
// has no descriptor, the not-that-kind-of-class error when what it makes is
// not a T. Nothing is made when either is raised.
template <class T>
OdSmartPtr<T> odGiCreateConveyorNode(const OdRxClass* pClass = T::desc())
{
  if (!pClass)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr pObj = pClass->create();
  OdSmartPtr<T> pNode = T::cast(pObj.get());
  if (pNode.isNull())
    odrxThrowNotThatKindOfClass(pObj.get(), T::desc());
  return pNode;
}

// Every call is dropped: where an unconnected output sends its geometry.
class OdGiEmptyGeometry : public OdGiConveyorGeometry
{
public:
  static OdGiEmptyGeometry& instance();

  void plineProc(const OdGiPolyline&, const OdGeMatrix3d*, OdUInt32, OdUInt32) override {}
  void polylineProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*,
                    OdGiSelectionMarker) override {}
  void polygonProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*) override {}
  void xlineProc(const OdGePoint3d&, const OdGePoint3d&) override {}
  void rayProc(const OdGePoint3d&, const OdGePoint3d&) override {}
  void meshProc(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*, const OdGiFaceData*,
                const OdGiVertexData*) override {}
  void shellProc(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
                 const OdGiVertexData*) override {}
  void circleProc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void circleProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, const OdGeVector3d*) override {}
  void circularArcProc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double, OdGiArcType,
                       const OdGeVector3d*) override {}
  void circularArcProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                       const OdGeVector3d*) override {}
  void ellipArcProc(const OdGeEllipArc3d&, const OdGePoint3d*, OdGiArcType, const OdGeVector3d*) override {}
  void nurbsProc(const OdGeNurbCurve3d&) override {}
  void textProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
                const OdGiTextStyle*, const OdGeVector3d*) override {}
  void shapeProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, int, const OdGiTextStyle*,
                 const OdGeVector3d*) override {}
  void rasterImageProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdGiRasterImage*,
                       const OdGePoint2d*, OdUInt32, bool, double, double, double) override {}
  void metafileProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const void*, bool,
                    bool) override {}
  void polypointProc(OdInt32, const OdGePoint3d*, const OdCmEntityColor*, const OdGiTransparency*,
                     const OdGeVector3d*, const OdGeVector3d*, const OdGiSelectionMarker*, OdInt32) override {}
  void rowOfDotsProc(OdInt32, const OdGePoint3d&, const OdGeVector3d&) override {}
  void edgeProc(const OdGiEdge2dArray&, const OdGeMatrix3d*) override {}
};

// Hands every call on unchanged to its destination.
class OdGiPassGeometry : public OdGiConveyorGeometry
{
public:
  void setPassDest(OdGiConveyorGeometry* pDest) { m_pPass = pDest ? pDest : &OdGiEmptyGeometry::instance(); }
  OdGiConveyorGeometry& passDest() const { return *m_pPass; }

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
  void edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* pXform = nullptr) override;

private:
  OdGiConveyorGeometry* m_pPass = &OdGiEmptyGeometry::instance();
};

// Where a node sends its geometry. An output is a face of what owns it (a
// counted node, a vectorizer, an entry point held by value), so nothing is
// deleted through this class.
class OdGiConveyorOutput
{
public:
  virtual void setDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
  virtual OdGiConveyorGeometry& destGeometry() const = 0;

protected:
  virtual ~OdGiConveyorOutput() = default;
};

// Where a node takes its geometry from: connecting a source points the
// source's output at this node's input geometry. A face of its node, like
// the output: nothing is deleted through this class.
class OdGiConveyorInput
{
public:
  virtual void addSourceNode(OdGiConveyorOutput& sourceNode) = 0;
  // The source's output is disconnected (it then swallows its geometry).
  virtual void removeSourceNode(OdGiConveyorOutput& sourceNode) = 0;

protected:
  virtual ~OdGiConveyorInput() = default;
};

// Nodes are shared by reference count: the last release destroys one, so no
// node can be deleted through this class or the node classes under it.
class OdGiConveyorNode : public OdRxObject
{
public:
  RX_DECLARE_BUILTIN_MEMBERS(OdGiConveyorNode)
  virtual OdGiConveyorInput& input() = 0;
  virtual OdGiConveyorOutput& output() = 0;

protected:
  ~OdGiConveyorNode() override = default;
};
typedef OdSmartPtr<OdGiConveyorNode> OdGiConveyorNodePtr;

// The first link of a chain: a conveyor geometry that draws into whatever its
// output is connected to. Held by value by whoever feeds the chain.
class OdGiConveyorEntryPoint : public OdGiConveyorOutput, public OdGiPassGeometry
{
public:
  OdGiConveyorGeometry& geometry() { return *this; }
  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override { setPassDest(&destGeometry); }
  OdGiConveyorGeometry& destGeometry() const override { return passDest(); }
};

// What every node here shares: its destination, and its sources so that
// removing one is checked.
class OdGiConveyorNodeImpl : public OdGiConveyorNode, public OdGiConveyorInput, public OdGiConveyorOutput
{
public:
  OdGiConveyorInput& input() override { return *this; }
  OdGiConveyorOutput& output() override { return *this; }
  void addSourceNode(OdGiConveyorOutput& sourceNode) override;
  void removeSourceNode(OdGiConveyorOutput& sourceNode) override;
  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override;
  OdGiConveyorGeometry& destGeometry() const override { return *m_pDest; }

protected:
  // The geometry the node's sources draw into.
  virtual OdGiConveyorGeometry& inputGeometry() = 0;
  // Told when the destination changes.
  virtual void onDestChanged() {}
  ~OdGiConveyorNodeImpl() override = default;

private:
  OdGiConveyorGeometry* m_pDest = &OdGiEmptyGeometry::instance();
  std::vector<OdGiConveyorOutput*> m_sources;
};

// Transforms everything by an affine matrix. Circles and arcs stay circles
// under rotations, mirrors and uniform scales, and become elliptical arcs
// under any other affine matrix.
class OdGiXform : public OdGiConveyorNodeImpl
{
public:
  RX_DECLARE_BUILTIN_MEMBERS(OdGiXform)
  static OdRxObjectPtr pseudoConstructor();
  OdGiXform();

  // OdError(eInvalidInput) for a matrix with non-finite numbers or a
  // perspective part (nothing changes then).
  void setTransform(const OdGeMatrix3d& xfm);
  const OdGeMatrix3d& transform() const;

protected:
  OdGiConveyorGeometry& inputGeometry() override;
  // Goes with the last release of its wrapper's count, as every node does.
  ~OdGiXform() override;

private:
  class Geometry;
  std::unique_ptr<Geometry> m_pGeom;
};
typedef OdSmartPtr<OdGiXform> OdGiXformPtr;

// Clips everything to a polygon in the XY plane (two points: the rectangle
// they span; none: no boundary) and optionally to z above a lower and below
// an upper plane. What lies wholly inside passes as it is; what crosses the
// boundary is broken down into polylines and areas (within the deviation) and
// cut; what lies wholly outside is dropped.
class OdGiOrthoClipper : public OdGiConveyorNodeImpl
{
public:
  RX_DECLARE_BUILTIN_MEMBERS(OdGiOrthoClipper)
  static OdRxObjectPtr pseudoConstructor();
  OdGiOrthoClipper();

  void set(OdUInt32 numPoints, const OdGePoint2d* points, bool clipLowerZ = false, double lowerZ = 0.0,
           bool clipUpperZ = false, double upperZ = 0.0);
  void get(std::vector<OdGePoint2d>& points, bool& clipLowerZ, double& lowerZ, bool& clipUpperZ,
           double& upperZ) const;
  // Deviation of curves broken down at the boundary, in input units.
  void setDeviation(double deviation);
  void setDrawContext(OdGiConveyorContext* pContext);
  // Whether anything is clipped at all.
  bool isActive() const;

protected:
  OdGiConveyorGeometry& inputGeometry() override;
  // Goes with the last release of its wrapper's count, as every node does.
  ~OdGiOrthoClipper() override;

private:
  class Geometry;
  std::unique_ptr<Geometry> m_pGeom;
};
typedef OdSmartPtr<OdGiOrthoClipper> OdGiOrthoClipperPtr;

// Lays a line type along polylines and hands the pieces to a segment taker.
class OdGiLinetypeApplier : public OdRxObject
{
public:
  RX_DECLARE_BUILTIN_MEMBERS(OdGiLinetypeApplier)

  // Receives what the applier makes of one polyline. Line-type nodes are
  // takers of their own, shared by reference count, so a taker is never
  // deleted through this class.
  class SegTaker
  {
  protected:
    virtual ~SegTaker() = default;

  public:
    // A drawn piece of the line (two points the same: a dot).
    virtual void addSegment(OdInt32 numPoints, const OdGePoint3d* points) = 0;
    // A shape or text dash to place at a position, with the unit direction
    // of the line there and the scale to apply.
    virtual void addShape(const OdGiLinetypeDash& dash, const OdGePoint3d& position,
                          const OdGeVector3d& direction, double scale)
    {
      (void)dash, (void)position, (void)direction, (void)scale;
    }
  };

  virtual void setLinetype(const OdGiLinetype& linetype, double scale) = 0;
  virtual const OdGiLinetype& linetype() const = 0;
  virtual double linetypeScale() const = 0;
  virtual void setDeviation(double deviation) = 0;
  virtual double deviation() const = 0;
  // Cuts one polyline; false when it went to the taker whole (continuous,
  // degenerate or too dense a pattern).
  virtual bool apply(OdInt32 numPoints, const OdGePoint3d* points, SegTaker& taker) = 0;
  // Cuts a bounded curve, sampled within the deviation; false for an
  // unbounded curve or one that cannot be sampled (nothing is drawn then).
  virtual bool apply(const OdGeCurve3d& curve, SegTaker& taker) = 0;
};
typedef OdSmartPtr<OdGiLinetypeApplier> OdGiLinetypeApplierPtr;

// The applier over our line typer.
class OdGiLinetypeApplierImpl : public OdGiLinetypeApplier
{
public:
  void setLinetype(const OdGiLinetype& linetype, double scale) override;
  const OdGiLinetype& linetype() const override { return m_linetype; }
  double linetypeScale() const override { return m_scale; }
  void setDeviation(double deviation) override { m_deviation = deviation; }
  double deviation() const override { return m_deviation; }
  bool apply(OdInt32 numPoints, const OdGePoint3d* points, SegTaker& taker) override;
  bool apply(const OdGeCurve3d& curve, SegTaker& taker) override;
  // The curve being walked while apply(curve) runs, else null.
  const OdGeCurve3d* currentCurve() const { return m_pCurve; }

protected:
  const OdGeCurve3d* m_pCurve = nullptr;
  OdGiLinetype m_linetype;
  double m_scale = 1.0;
  double m_deviation = 0.5;
};

// What every line-type node offers whoever sets up a chain: the kit's own
// node below, and the nodes drawing libraries register under this class for
// line types of their own, so that a class query finds any of them.
class OdGiLinetyper : public OdGiConveyorNodeImpl
{
public:
  RX_DECLARE_BUILTIN_MEMBERS(OdGiLinetyper)
  virtual void setLinetype(const OdGiLinetype& linetype, double scale = 1.0) = 0;
  // The deviation curves are broken down with.
  virtual void setDeviation(double deviation) = 0;
  virtual void setDrawContext(OdGiConveyorContext* pContext) = 0;

protected:
  ~OdGiLinetyper() override = default;
};
typedef OdSmartPtr<OdGiLinetyper> OdGiLinetyperPtr;

// A node that dashes lines and curves by its applier's line type. Curves are
// broken down into polylines only when there is a pattern to lay; areas,
// text, shells, meshes and images pass unchanged. Shape and text dashes go
// to the destination as shapes and texts.
class OdGiLinetyperImpl : public OdGiLinetyper, public OdGiLinetypeApplier::SegTaker
{
public:
  RX_DECLARE_BUILTIN_MEMBERS(OdGiLinetyperImpl)
  static OdRxObjectPtr pseudoConstructor();
  OdGiLinetyperImpl();

  // The applier in use (an OdGiLinetypeApplierImpl unless replaced); null
  // restores the default one.
  void setApplier(OdGiLinetypeApplier* pApplier);
  OdGiLinetypeApplier* applier() const { return m_pApplier.get(); }
  void setLinetype(const OdGiLinetype& linetype, double scale = 1.0) override;
  // Derived nodes with nodes of their own pass both on to them.
  void setDeviation(double deviation) override;
  void setDrawContext(OdGiConveyorContext* pContext) override;
  OdGiConveyorContext* drawContext() const;
  // The deviation curves are broken down with.
  double deviation() const;
  // Off: everything passes as it is.
  void enable(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }

  // OdGiLinetypeApplier::SegTaker
  void addSegment(OdInt32 numPoints, const OdGePoint3d* points) override;
  void addShape(const OdGiLinetypeDash& dash, const OdGePoint3d& position, const OdGeVector3d& direction,
                double scale) override;

  // Whether lines are dashed now.
  bool isDashing() const;

protected:
  OdGiConveyorGeometry& inputGeometry() override;
  // Goes with the last release of its wrapper's count, as every node does.
  ~OdGiLinetyperImpl() override;

private:
  class Geometry;
  std::unique_ptr<Geometry> m_pGeom;
  OdGiLinetypeApplierPtr m_pApplier;
  bool m_enabled = true;
};
typedef OdSmartPtr<OdGiLinetyperImpl> OdGiLinetyperImplPtr;

// Records a stream of geometry calls and of the sub-entity traits a drawing
// sets, to be replayed any number of times by OdGiGeometryPlayerTraits. The
// data is copied (the caller's arrays may go); raster images, metafiles and
// text styles' fonts are kept by pointer and must outlive the recording.
class OdGiGeometryRecorderTraits : public OdGiConveyorGeometry
{
public:
  OdGiGeometryRecorderTraits();
  ~OdGiGeometryRecorderTraits() override;
  OdGiGeometryRecorderTraits(const OdGiGeometryRecorderTraits&) = delete;
  OdGiGeometryRecorderTraits& operator=(const OdGiGeometryRecorderTraits&) = delete;

  // A recording bigger than this drops further calls (and says so through
  // isTruncated): a runaway drawing must not exhaust memory.
  static constexpr size_t kMaxRecordedBytes = size_t(256) << 20;

  void clear();
  bool isEmpty() const;
  size_t numRecords() const;
  bool isTruncated() const { return m_truncated; }

  // Recorded traits.
  void setColor(OdUInt16 color);
  void setTrueColor(const OdCmEntityColor& color);
  void setFillType(OdGiFillType fillType);
  void setLineWeight(int lineWeight);
  void setDrawFlags(OdUInt32 drawFlags);
  void setSecondaryTrueColor(const OdCmEntityColor& color);
  void setSelectionGeom(bool selectionGeom);
  // A point where the traits changed (replayed to the player's handler).
  void recordTraitsModified();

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
  void edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* pXform = nullptr) override;

  struct Record;

private:
  friend class OdGiGeometryPlayerTraits;
  bool admit(size_t bytes);
  void add(std::unique_ptr<Record> record);

  std::vector<std::unique_ptr<Record>> m_records;
  size_t m_bytes = 0;
  bool m_truncated = false;
};

// Replays a recording into a conveyor geometry; recorded traits go to the
// traits target (when one is given), recorded traits-modified points to
// onTraitsModified.
class OdGiGeometryPlayerTraits
{
public:
  OdGiGeometryPlayerTraits(const OdGiGeometryRecorderTraits& recording, OdGiConveyorGeometry& destGeometry,
                           OdGiSubEntityTraits* pTraitsTarget = nullptr,
                           OdGiConveyorContext* pContext = nullptr);
  virtual ~OdGiGeometryPlayerTraits() = default;

  void play();
  OdGiConveyorContext* conveyorContext() const { return m_pContext; }
  OdGiSubEntityTraits* traitsTarget() const { return m_pTraits; }
  OdGiConveyorGeometry& destGeometry() const { return *m_pDest; }

  // The recorded selection-geometry flag; the traits target takes it unless
  // a player decides otherwise.
  virtual void setSelectionGeom(bool selectionGeom)
  {
    if (m_pTraits)
      m_pTraits->setSelectionGeom(selectionGeom);
  }
  virtual void onTraitsModified() {}

private:
  const OdGiGeometryRecorderTraits* m_pRecording;
  OdGiConveyorGeometry* m_pDest;
  OdGiSubEntityTraits* m_pTraits;
  OdGiConveyorContext* m_pContext;
};

// Sends everything it receives to two destinations: its output first, then
// its second output (a recording and an extents accumulator, say).
class OdGiConveyorEmbranchment : public OdGiConveyorNodeImpl
{
public:
  RX_DECLARE_BUILTIN_MEMBERS(OdGiConveyorEmbranchment)
  static OdRxObjectPtr pseudoConstructor();
  OdGiConveyorEmbranchment();

  OdGiConveyorOutput& secondOutput();

protected:
  OdGiConveyorGeometry& inputGeometry() override;
  // Goes with the last release of its wrapper's count, as every node does.
  ~OdGiConveyorEmbranchment() override;

private:
  class Tee;
  class Second;
  std::unique_ptr<Tee> m_pTee;
  std::unique_ptr<Second> m_pSecond;
};
typedef OdSmartPtr<OdGiConveyorEmbranchment> OdGiConveyorEmbranchmentPtr;

// Grows a box around everything it receives (curves by their breakdown
// within the deviation); non-finite numbers are left out. Its output
// receives nothing.
class OdGiExtAccum : public OdGiConveyorNodeImpl
{
public:
  RX_DECLARE_BUILTIN_MEMBERS(OdGiExtAccum)
  static OdRxObjectPtr pseudoConstructor();
  OdGiExtAccum();

  void resetExtents();
  // False while nothing has been received.
  bool getExtents(OdGeExtents3d& extents) const;
  void setDeviation(double deviation);
  void setDrawContext(OdGiConveyorContext* pContext);

protected:
  OdGiConveyorGeometry& inputGeometry() override;
  // Goes with the last release of its wrapper's count, as every node does.
  ~OdGiExtAccum() override;

private:
  class Geometry;
  std::unique_ptr<Geometry> m_pGeom;
};
typedef OdSmartPtr<OdGiExtAccum> OdGiExtAccumPtr;
