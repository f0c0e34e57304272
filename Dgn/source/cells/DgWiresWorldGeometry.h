// A drawing sink that turns the curves drawn into it into new 3D wire
// elements of one cell: circles and arcs become arcs, two-point polylines
// lines, longer ones line strings, NURBS curves B-spline curves. Smart
// solids make the wireframe children of a cell this way from their drawn
// body. Everything else drawn into it (areas, meshes, text, images, nested
// drawables) is dropped.
#pragma once

#include "elements/DgRegisteredObject.h"

#include "elements/DgElement.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdGeMatrix3d.h"

class OdDgCellHeaderElement;

// The geometry face: the target cell and the model transform. The cell is
// not held: the caller keeps it open for write while it draws.
class OdGiGeometry_2 : public OdGiWorldGeometry
{
public:
  explicit OdGiGeometry_2(OdDgCellHeaderElement* target) : m_target(target) {}

  OdDgCellHeaderElement* target() const { return m_target; }
  const OdGeMatrix3d& modelTransform() const { return m_model; }

  // Curves that become elements.
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                const OdGeVector3d* pExtrusion = nullptr, OdGiSelectionMarker baseSubEntMarker = -1) override;
  void circularArc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint,
                   OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
              const OdGeVector3d* pExtrusion = nullptr) override;
  void circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint) override;
  void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                   const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType = kOdGiArcSimple) override;
  void ellipArc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides = nullptr,
                OdGiArcType arcType = kOdGiArcSimple) override;
  void nurbs(const OdGeNurbCurve3d& nurbsCurve) override;

  // Primitives that are no wires: dropped (the defaults would reduce some
  // of them to polylines and so to elements).
  void polygon(OdInt32, const OdGePoint3d*) override {}
  void pline(const OdGiPolyline&, OdUInt32 = 0, OdUInt32 = 0) override {}
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double, double, double,
            const OdString&) override {}
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
            const OdGiTextStyle*) override {}
  void shape(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, int, const OdGiTextStyle*) override {}
  void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
  void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
  void mesh(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData* = nullptr, const OdGiFaceData* = nullptr,
            const OdGiVertexData* = nullptr) override {}
  void shell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData* = nullptr,
             const OdGiFaceData* = nullptr, const OdGiVertexData* = nullptr) override {}
  void worldLine(const OdGePoint3d[2]) override {}
  void edge(const OdGiEdge2dArray&) override {}
  void image(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdGiRasterImage*,
             const OdGePoint2d* = nullptr, OdUInt32 = 0) override {}
  void pushClipBoundary(OdGiClipBoundary*) override {}
  void pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary*) override {}
  void popClipBoundary() override {}
  void draw(const OdGiDrawable*) override {}
  void setExtents(const OdGePoint3d*) override {}

  // A pushed matrix replaces the model transform (no composition); the
  // normal form of the push and the pop leave it as it is. The queries
  // answer the identity: what is drawn here is already in world space.
  void pushModelTransform(const OdGeMatrix3d& xMat) override { m_model = xMat; }
  void pushModelTransform(const OdGeVector3d&) override {}
  void popModelTransform() override {}
  OdGeMatrix3d getModelToWorldTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getWorldToModelTransform() const override { return OdGeMatrix3d(); }

private:
  // The arc element of a circular arc already in world space; `full` makes
  // it a closed circle.
  void addCircArc(const class OdGeCircArc3d& arc, bool full);
  void append(OdDgElement* element);

  OdDgCellHeaderElement* m_target;
  OdGeMatrix3d m_model;
};

// The collector as a world draw: regeneration type 2 (a modeler draws a
// body as its isolines and edges then), never aborted, inert traits, no
// context, deviation 0 and 4 isolines.
class OdWiresWorldGeometry_dgn : public OdGiGeometry_2, public OdGiWorldDraw
{
public:
  explicit OdWiresWorldGeometry_dgn(OdDgCellHeaderElement* target) : OdGiGeometry_2(target) {}

  OdGiWorldGeometry& geometry() const override { return const_cast<OdWiresWorldGeometry_dgn&>(*this); }
  OdGiGeometry& rawGeometry() const override { return const_cast<OdWiresWorldGeometry_dgn&>(*this); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  bool regenAbort() const override { return false; }
  double deviation(OdGiDeviationType, const OdGePoint3d&) const override { return 0.0; }
  OdUInt32 numberOfIsolines() const override { return 4; }
  OdGiContext* context() const override { return nullptr; }
  bool isDragging() const override { return false; }
  // The element kinds' own drawings reach the sink through the world draw.
  using OdGiGeometry_2::draw;
};

