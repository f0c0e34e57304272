// What a reference attachment covers in its host model. Most attachments
// are measured without drawing: the referenced model's own box, taken
// through the placement. A clipped attachment seen in a view is drawn into
// the vectorizer below, which collects a box from what comes out of the
// clip.
#pragma once

#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdGeExtents3d.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorGeometry.h"

// Draws one attachment for its extents: every primitive is measured as it
// leaves the vectorizer, curves, meshes and shells exactly from their
// definition while no clip boundary is pushed, through the simplifier's
// own breakdown (so after the clip) while one is. Made for one
// calculation.
class OdGiDrawXRefForExtents : public OdGiBaseVectorizer
{
public:
  OdGiDrawXRefForExtents();
  ~OdGiDrawXRefForExtents() override;

  // eOk with the box of the drawing in `extents` (which may be empty),
  // eInvalidExtents, `extents` untouched, when the drawing throws.
  // `viewId` may be null; a view id that names no view ends the same way.
  OdResult calculate(const OdDgElement& attachment, const OdDgElementId& viewId, OdGeExtents3d& extents);

  // The box collected so far.
  const OdGeExtents3d& box() const { return m_sink.box; }
  // How many clip boundaries are pushed now.
  int clipDepth() const { return m_clipDepth; }

  // Drawings for extents everywhere in the attachment.
  OdGiRegenType regenType() const override { return kOdGiForExtents; }
  // Only DGN elements are drawn inside; other drawables add nothing.
  void draw(const OdGiDrawable* drawable) override;
  void pushClipBoundary(OdGiClipBoundary* boundary) override;
  void pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* loops) override;
  void popClipBoundary() override;

private:
  // Where the vectorizer's output lands.
  class Sink : public OdGiGeometrySimplifier
  {
  public:
    explicit Sink(OdGiDrawXRefForExtents& owner) : m_owner(owner) {}
    OdGeExtents3d box;

    void polylineOut(OdInt32 numPoints, const OdGePoint3d* points) override;
    void polygonOut(OdInt32 numPoints, const OdGePoint3d* points, const OdGeVector3d* normal) override;
    void meshProc(OdInt32 rows, OdInt32 columns, const OdGePoint3d* vertices, const OdGiEdgeData* edges,
                  const OdGiFaceData* faces, const OdGiVertexData* vertexData) override;
    void shellProc(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize, const OdInt32* faceList,
                   const OdGiEdgeData* edges, const OdGiFaceData* faces, const OdGiVertexData* vertexData) override;
    void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                    const OdGeVector3d* extrusion) override;
    void circleProc(const OdGePoint3d& first, const OdGePoint3d& second, const OdGePoint3d& third,
                    const OdGeVector3d* extrusion) override;
    void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                         const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                         const OdGeVector3d* extrusion) override;
    void circularArcProc(const OdGePoint3d& first, const OdGePoint3d& second, const OdGePoint3d& third,
                         OdGiArcType arcType, const OdGeVector3d* extrusion) override;
    void ellipArcProc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                      const OdGeVector3d* extrusion) override;

  private:
    bool clipped() const { return m_owner.m_clipDepth > 0; }
    void addPoints(OdInt32 n, const OdGePoint3d* points);
    // A curve's own box, widened by the current thickness along its normal.
    void addCurve(OdGeExtents3d curve, const OdGeVector3d& normal);
    OdGiDrawXRefForExtents& m_owner;
  };

  OdGiContextForDgDatabasePtr m_context;
  Sink m_sink;
  // Boundaries pushed and not popped: an inner pop leaves the outer clip
  // in force, so the switch is a count, not a flag.
  int m_clipDepth = 0;
  bool m_pushingLoops = false;
};
