// Lines, and the elements that are a list of vertices: line strings,
// shapes, curves, conics and point strings, in 2D and 3D. Their own fields
// stay in the element's record: getters read them afresh (through a copy
// kept while the bytes are unchanged), setters change a copy and store it
// only when the record takes it, and an element nobody edited writes back
// byte for byte.
//
// The multi-vertex classes answer the curve interface for the polyline
// through their vertices, parameterised by arc length. A vertex with a
// coordinate beyond 1e100 is a break in the chain: it stays in the list,
// and every geometric operation passes over it.
#pragma once

#include <functional>
#include <memory>

#include "geometry/DgCurveElement.h"
#include "OdGeMatrix2d.h"
#include "OdGeQuaternion.h"

class OdDgMultiVertexRecord;
class OdDgLineRecord;
class OdGePlane;
class OdGeNurbCurve3d;

// ---------------------------------------------------------------------------
// Lines (element type 3)

class OdDgLine2d : public OdDgCurveElement2d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLine2d);

public:
  OdDgLine2d();
  // A stored coordinate whose exponent bits are all zero or all one reads
  // as 0, as every double the file gives a field reader.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;

  OdGePoint2d getStartPoint() const;
  void setStartPoint(const OdGePoint2d& point);
  OdGePoint2d getEndPoint() const;
  void setEndPoint(const OdGePoint2d& point);
  // 0 without an infinite-line linkage (id 0x56E9), else its kind: 1 a ray
  // from the end through the start, 2 a ray from the start through the end,
  // 3 an infinite line; other kinds draw nothing.
  OdUInt32 getInfiniteLineType() const;
  // 0 removes the linkage.
  void setInfiniteLineType(const OdUInt32& kind);

  // The two points by index, as multi-vertex elements give theirs: 0 the
  // start, 1 the end; OdError(eInvalidInput) for any other index.
  OdUInt32 getVerticesCount() const { return 2; }
  OdGePoint2d getVertexAt(OdUInt32 index) const;
  void setVertexAt(OdUInt32 index, const OdGePoint2d& point);
  // Two vertex edits a line cannot take: eNotImplementedYet, nothing
  // changed.
  OdResult unsupportedVertexOperation1() { return eNotImplementedYet; }
  OdResult unsupportedVertexOperation2() { return eNotImplementedYet; }
  // `points` made exactly the start and the end point (z 0); the flag and
  // the deviation, which curved kinds use, change nothing. True.
  bool getSamplePoints(OdGePoint3dArray& points, bool flag, double deviation) const override;
  // A change of units: both points times `factor`, then the sizes kept
  // beside them by the same factor (scaleProperties); the stored range
  // follows. eInvalidInput,
  // nothing changed, for 0, a factor that is not finite or a record too
  // short to hold the points.
  OdResult scaleBy(double factor);
  OdResult applyModelUnitScale(double factor) override { return scaleBy(factor); }

  using OdDgCurveElement2d::getEndPoint;
  using OdDgCurveElement2d::getStartPoint;
  bool isClosed() const override { return false; }
  bool isPeriodic() const override { return false; }
  OdResult getStartParam(double& param) const override;
  OdResult getEndParam(double& param) const override;
  OdResult getStartPoint(OdGePoint2d& point) const override;
  OdResult getEndPoint(OdGePoint2d& point) const override;
  OdResult getPointAtParam(double param, OdGePoint2d& point) const override;
  OdResult getParamAtPoint(const OdGePoint2d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  OdResult getFirstDeriv(double param, OdGeVector2d& deriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector2d& deriv) const override;
  OdResult getArea(double& area) const override;
  OdResult reverseCurve() override;
  OdResult getOdGeCurve(OdGeCurve2d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  OdResult setFromOdGeCurve(const OdGeCurve2d& curve, const OdGeTol& tol = OdGeGlobals::tolerance) override;

  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;

  // The 3D twin (z = 0), outside any database.
  OdDgElementPtr convertTo3d() const;

protected:
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  // The two points read afresh; OdError(eInvalidInput) for a record too
  // short to hold them.
  OdDgLineRecord lineRecord() const;
  void changeLine(const std::function<void(OdDgLineRecord&)>& change);
};

class OdDgLine3d : public OdDgCurveElement3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLine3d);

public:
  OdDgLine3d();
  // A stored coordinate whose exponent bits are all zero or all one reads
  // as 0, as every double the file gives a field reader.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;

  OdGePoint3d getStartPoint() const;
  void setStartPoint(const OdGePoint3d& point);
  OdGePoint3d getEndPoint() const;
  void setEndPoint(const OdGePoint3d& point);
  OdUInt32 getInfiniteLineType() const;
  void setInfiniteLineType(const OdUInt32& kind);

  // 0 the start, 1 the end. The getter throws OdError(eInvalidIndex) for
  // another index; the setter answers eNotImplementedYet and changes
  // nothing.
  OdUInt32 getVerticesCount() const { return 2; }
  OdGePoint3d getVertexAt(OdUInt32 index) const;
  OdResult setVertexAt(OdUInt32 index, const OdGePoint3d& point);
  // As the 2D line's.
  OdResult unsupportedVertexOperation1() { return eNotImplementedYet; }
  OdResult unsupportedVertexOperation2() { return eNotImplementedYet; }
  bool getSamplePoints(OdGePoint3dArray& points, bool flag, double deviation) const override;
  OdResult scaleBy(double factor);
  OdResult applyModelUnitScale(double factor) override { return scaleBy(factor); }

  using OdDgCurveElement3d::getEndPoint;
  using OdDgCurveElement3d::getStartPoint;
  bool isClosed() const override { return false; }
  bool isPeriodic() const override { return false; }
  OdResult getStartParam(double& param) const override;
  OdResult getEndParam(double& param) const override;
  OdResult getStartPoint(OdGePoint3d& point) const override;
  OdResult getEndPoint(OdGePoint3d& point) const override;
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  OdResult getFirstDeriv(double param, OdGeVector3d& deriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& deriv) const override;
  OdResult getArea(double& area) const override;
  OdResult reverseCurve() override;
  OdResult getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  OdResult setFromOdGeCurve(const OdGeCurve3d& curve, const void* hint = nullptr,
                            const OdGeTol& tol = OdGeGlobals::tolerance) override;

  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;

  // The 2D twin (z dropped), outside any database.
  OdDgElementPtr convertTo2d() const;

protected:
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  // The two points read afresh; OdError(eInvalidInput) for a record too
  // short to hold them.
  OdDgLineRecord lineRecord() const;
  void changeLine(const std::function<void(OdDgLineRecord&)>& change);
};

// ---------------------------------------------------------------------------
// Multi-vertex elements

class OdDgMultiVertex2d : public OdDgCurveElement2d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMultiVertex2d);

public:
  // A 2D vertex list of no kind yet: a display block with the 2D
  // properties bits and no element type code.
  OdDgMultiVertex2d();
  // A stored coordinate whose exponent bits are all zero or all one reads
  // as 0, as every double the file gives a field reader.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  // Index errors throw OdError(eInvalidIndex). The add and insert
  // operations refuse with eTooManyVertices once 5456 vertices are held.
  virtual OdUInt32 getVerticesCount() const;
  virtual OdGePoint2d getVertexAt(OdUInt32 index) const;
  virtual void setVertexAt(OdUInt32 index, const OdGePoint2d& point);
  virtual OdResult addVertex(const OdGePoint2d& point);
  // Appends all at once (one record rewrite): eTooManyVertices, nothing
  // added, when they would pass 5456 vertices.
  OdResult addVertices(const std::vector<OdGePoint2d>& points);
  // Past the end appends.
  virtual OdResult insertVertexAt(OdUInt32 index, const OdGePoint2d& point);
  virtual OdResult removeAllVertices();
  virtual void removeVertexAt(OdUInt32 index);
  virtual void removeLastVertex();
  // The arc length from the first vertex to the vertex at `index`, across
  // breaks; the whole length at or past the end.
  virtual double getParamAtVertex(OdUInt32 index) const;
  // The length walked along the stored vertices to the one at `index`,
  // across breaks, whatever parameter the kind's curve has (a curve
  // element's included); eInvalidIndex without vertices.
  double getLengthToVertex(OdUInt32 index) const;
  // The plane of the clean vertices: eNotApplicable when they are not
  // planar, eDegenerateGeometry without any.
  virtual OdResult getPlane(OdGePlane& plane) const;
  // The stored word after the vertex count.
  OdUInt32 getSecondWord() const;
  // Every vertex in order as a 3D point (z 0), the disconnects left out
  // when asked; the tolerance is not used. True, also without vertices.
  virtual bool getStrokePoints(OdGePoint3dArray& points, bool skipDisconnects, double tolerance) const;
  // The plane normal: +Z for a 2D list.
  virtual bool getNormal(OdGeVector3d& normal) const;
  // Every coordinate of every vertex times `factor`; a vertex whose x is a
  // break keeps all its coordinates (only x decides here). eOk.
  OdResult scaleVertices(double factor);
  // A change of units: the vertices (scaleVertices), then the sizes kept
  // beside them by the same factor (scaleProperties); the stored range
  // follows. eInvalidInput, nothing changed, for 0 or a factor that is not
  // finite.
  OdResult scaleBy(double factor);
  OdResult applyModelUnitScale(double factor) override { return scaleBy(factor); }

  bool isClosed() const override;
  bool isPeriodic() const override { return isClosed(); }
  OdResult getStartParam(double& param) const override;
  OdResult getEndParam(double& param) const override;
  OdResult getStartPoint(OdGePoint2d& point) const override;
  OdResult getEndPoint(OdGePoint2d& point) const override;
  OdResult getPointAtParam(double param, OdGePoint2d& point) const override;
  OdResult getParamAtPoint(const OdGePoint2d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  OdResult getFirstDeriv(double param, OdGeVector2d& deriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector2d& deriv) const override;
  OdResult reverseCurve() override;
  // A polyline through the clean vertices that the caller owns;
  // eNotSupportedInDwgApi when the list holds a break.
  OdResult getGeCurve(OdGeCurve2d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  OdResult setFromGeCurve(const OdGeCurve2d& curve, const OdGeTol& tol = OdGeGlobals::tolerance);
  OdResult getOdGeCurve(OdGeCurve2d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override
  {
    return getGeCurve(curve, tol);
  }
  OdResult setFromOdGeCurve(const OdGeCurve2d& curve, const OdGeTol& tol = OdGeGlobals::tolerance) override
  {
    return setFromGeCurve(curve, tol);
  }
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;

  // The vertices as 3D points (z = 0), the clean ones without breaks and
  // repeats.
  std::vector<OdGePoint3d> getVertices3d() const;
  std::vector<OdGePoint3d> getCleanVertices() const;
  // The same list as the record keeps it, built once after each change of
  // the vertices and shared by every caller.
  std::shared_ptr<const std::vector<OdGePoint3d>> cleanVerticesShared() const;
  const OdDgMultiVertexRecord& vertexRecord() const;
  // The same, shared: stays valid while the element's bytes change.
  std::shared_ptr<const OdDgMultiVertexRecord> vertexRecordPtr() const;
  // The 3D twin of the element's kind (z = 0), outside any database.
  OdDgElementPtr convertTo3d() const;

protected:
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  // Runs `change` on a copy of the vertex fields and stores the copy only
  // when `change` answers eOk and the record takes it.
  OdResult changeVertices(const std::function<OdResult(OdDgMultiVertexRecord&)>& change);
  // Called after every change of the vertices.
  virtual void verticesChanged() {}
  // Stores changed vertex fields and tells what follows a change of them.
  OdResult storeChangedVertices(const std::vector<OdUInt8>& fields);

private:
  mutable std::shared_ptr<OdDgMultiVertexRecord> m_vertices;
};

class OdDgMultiVertex3d : public OdDgCurveElement3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMultiVertex3d);

public:
  // A 3D vertex list of no kind yet: a display block with the 3D flag and
  // no element type code.
  OdDgMultiVertex3d();
  // A stored coordinate whose exponent bits are all zero or all one reads
  // as 0, as every double the file gives a field reader.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  virtual OdUInt32 getVerticesCount() const;
  virtual OdGePoint3d getVertexAt(OdUInt32 index) const;
  virtual void setVertexAt(OdUInt32 index, const OdGePoint3d& point);
  virtual OdResult addVertex(const OdGePoint3d& point);
  // Appends all at once (one record rewrite): eTooManyVertices, nothing
  // added, when they would pass 5456 vertices.
  OdResult addVertices(const std::vector<OdGePoint3d>& points);
  virtual OdResult insertVertexAt(OdUInt32 index, const OdGePoint3d& point);
  virtual OdResult removeAllVertices();
  virtual void removeVertexAt(OdUInt32 index);
  virtual void removeLastVertex();
  virtual double getParamAtVertex(OdUInt32 index) const;
  // As the 2D form's.
  double getLengthToVertex(OdUInt32 index) const;
  virtual OdResult getPlane(OdGePlane& plane) const;
  OdUInt32 getSecondWord() const;
  // As in 2D; the normal of the kept vertices (computePointListNormal,
  // sign from their order), false when no points come.
  virtual bool getStrokePoints(OdGePoint3dArray& points, bool skipDisconnects, double tolerance) const;
  virtual bool getNormal(OdGeVector3d& normal) const;
  // As in 2D.
  OdResult scaleVertices(double factor);
  OdResult scaleBy(double factor);
  OdResult applyModelUnitScale(double factor) override { return scaleBy(factor); }

  bool isClosed() const override;
  bool isPeriodic() const override { return isClosed(); }
  OdResult getStartParam(double& param) const override;
  OdResult getEndParam(double& param) const override;
  OdResult getStartPoint(OdGePoint3d& point) const override;
  OdResult getEndPoint(OdGePoint3d& point) const override;
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  OdResult getFirstDeriv(double param, OdGeVector3d& deriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& deriv) const override;
  OdResult reverseCurve() override;
  OdResult getGeCurve(OdGeCurve3d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  OdResult setFromGeCurve(const OdGeCurve3d& curve, const OdGeTol& tol = OdGeGlobals::tolerance);
  OdResult getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override
  {
    return getGeCurve(curve, tol);
  }
  OdResult setFromOdGeCurve(const OdGeCurve3d& curve, const void* = nullptr,
                            const OdGeTol& tol = OdGeGlobals::tolerance) override
  {
    return setFromGeCurve(curve, tol);
  }
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;

  std::vector<OdGePoint3d> getVertices3d() const;
  std::vector<OdGePoint3d> getCleanVertices() const;
  // The same list as the record keeps it, built once after each change of
  // the vertices and shared by every caller.
  std::shared_ptr<const std::vector<OdGePoint3d>> cleanVerticesShared() const;
  const OdDgMultiVertexRecord& vertexRecord() const;
  // The same, shared: stays valid while the element's bytes change.
  std::shared_ptr<const OdDgMultiVertexRecord> vertexRecordPtr() const;
  // The 2D twin of the element's kind (z dropped), outside any database.
  OdDgElementPtr convertTo2d() const;

protected:
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  OdResult changeVertices(const std::function<OdResult(OdDgMultiVertexRecord&)>& change);
  virtual void verticesChanged() {}
  OdResult storeChangedVertices(const std::vector<OdUInt8>& fields);

private:
  mutable std::shared_ptr<OdDgMultiVertexRecord> m_vertices;
};

// Line strings (type 4): open chains, drawn run by run between breaks and
// exploded into lines.
class OdDgLineString2d : public OdDgMultiVertex2d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLineString2d);

public:
  OdDgLineString2d();
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

protected:
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
};

class OdDgLineString3d : public OdDgMultiVertex3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLineString3d);

public:
  OdDgLineString3d();
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

protected:
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
};

// Shapes (type 6): closed outlines, drawn as outlines or filled areas.
// The fill shell of a self-crossing shape and the vertex fields it was
// made from.
struct OdDgShapeFillCache
{
  std::shared_ptr<const OdDgMultiVertexRecord> madeFor;
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faces;
};

// The regions a closed outline encloses an odd number of times, as shell
// vertices and a face list (each face its vertex count, negative for a
// hole, then its indices). 2D outlines lie in z = 0; 3D ones are cut in
// their plane. False (nothing given) for fewer than three points, no plane
// or no area.
bool odDgEvenOddFillShell(const std::vector<OdGePoint3d>& outline, bool threeD, std::vector<OdGePoint3d>& points,
                          std::vector<OdInt32>& faces);
// Whether the closed ring of points (first not repeated at the end) has
// no crossing, no touching and no edge folding back, in x and y; a ring
// too costly to decide, or with a repeated neighbour, answers false.
bool odDgOutlineIsSimple(const std::vector<OdGePoint3d>& ring);

class OdDgShape2d : public OdDgMultiVertex2d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgShape2d);

public:
  OdDgShape2d();
  bool isClosed() const override { return true; }
  bool isPeriodic() const override { return true; }
  // The clean vertices as one loop.
  bool buildPlanarFaceData(OdDgPlanarFaceData& data) const override;
  // The area enclosed by the clean, closed outline.
  OdResult getArea(double& area) const override;
  // The clean vertices, closed with a copy of the first when the last
  // differs. OdError(eInvalidIndex) without any.
  std::vector<OdGePoint3d> getClosedVertices() const;
  // Whether the outline crosses itself (more than 3 stored vertices).
  bool isSelfIntersecting() const;
  // The next question asks afresh: whether the outline crosses itself,
  // and the fill shell made from it.
  void invalidateSelfIntersection() const;
  void invalidateContours() const;
  // The fill shell of a crossing outline (made once per vertex list, at the
  // deviation of the request that makes it); false, and nothing given,
  // when the outline does not cross itself or no shell could be made.
  bool getFillContours(std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faces,
                       double deviation = 0.0) const;
  // The shell made at once, at the fixed tolerances of joining a model.
  void makeFillShellOnJoining() const;
  // Bit 15 of the display block's properties.
  // Joining a model makes the fill shell of a crossing outline at once,
  // so the first drawing finds it ready.
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  // Whether the fill shell of the current vertices is made already.
  bool hasFillShell() const;
  // A change of units: the vertices and the sizes beside them (scaleBy);
  // a made fill shell takes the same scaling instead of being made again.
  OdResult applyModelUnitScale(double factor) override;
  bool getHoleFlag() const;
  void setHoleFlag(bool hole);

  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

protected:
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
  void verticesChanged() override { invalidateSelfIntersection(); }
  // An invertible transform carries a made fill shell along.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  mutable bool m_crossingKnown = false;
  mutable bool m_crossing = false;
  // The vertex fields the answer belongs to, held so that no later copy
  // can take its place unnoticed.
  mutable std::shared_ptr<const OdDgMultiVertexRecord> m_crossingFor;
  mutable OdDgShapeFillCache m_fill;
};

class OdDgShape3d : public OdDgMultiVertex3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgShape3d);

public:
  OdDgShape3d();
  bool isClosed() const override { return true; }
  bool isPeriodic() const override { return true; }
  bool buildPlanarFaceData(OdDgPlanarFaceData& data) const override;
  OdResult getArea(double& area) const override;
  std::vector<OdGePoint3d> getClosedVertices() const;
  // `tol` 0: a thousandth of the vertices' box diagonal. Outlines of fewer
  // than 4 or more than 500 distinct vertices, or not planar, count as not
  // crossing.
  // The answer is kept for the vertex list and tolerance it was given for.
  bool isSelfIntersecting(double tol = 0.0) const;
  void invalidateSelfIntersection() const;
  void invalidateContours() const;
  // As the 2D shape's; a deviation of 0 is a thousandth of the outline's
  // box.
  bool getFillContours(std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faces,
                       double deviation = 0.0) const;
  void makeFillShellOnJoining() const;
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  bool hasFillShell() const;
  OdResult applyModelUnitScale(double factor) override;
  bool getHoleFlag() const;
  void setHoleFlag(bool hole);

  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

protected:
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
  void verticesChanged() override { invalidateSelfIntersection(); }
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  mutable bool m_crossingKnown = false;
  mutable bool m_crossing = false;
  mutable double m_crossingTol = 0.0;
  mutable std::shared_ptr<const OdDgMultiVertexRecord> m_crossingFor;
  mutable OdDgShapeFillCache m_fill;
};

// Curves (type 11): a smooth curve through vertices 2 to n-3, the two
// vertices at each end steering its end slopes.
//
// The interpolated curve is computed once per change of the vertices and
// kept with the vertex fields it was computed from, so that a change by
// any road (vertex edits, transforms, undo, bytes taken over from another
// element) makes it stale without anyone having to say so. It is built
// and read under the element's pool lock.
struct OdDgCurveCache
{
  std::shared_ptr<const OdDgMultiVertexRecord> madeFor;
  std::shared_ptr<const OdGeNurbCurve3d> curve;
  bool valid = false;
  bool singlePoint = false;
};

class OdDgCurve2d : public OdDgMultiVertex2d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgCurve2d);

public:
  OdDgCurve2d();
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult getStartPoint(OdGePoint2d& point) const override;
  OdResult getEndPoint(OdGePoint2d& point) const override;
  bool isClosed() const override { return false; }
  bool isPeriodic() const override { return false; }
  // Along the interpolated curve, its parameters running from 0 to 1. With
  // exactly 5 vertices, or inner vertices that all coincide, the curve is
  // the single point vertex 2 at parameter 0; with fewer than 5 vertices,
  // or a curve that could not be built, eDegenerateGeometry.
  OdResult getStartParam(double& param) const override;
  OdResult getEndParam(double& param) const override;
  OdResult getPointAtParam(double param, OdGePoint2d& point) const override;
  OdResult getParamAtPoint(const OdGePoint2d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  OdResult getFirstDeriv(double param, OdGeVector2d& deriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector2d& deriv) const override;
  OdResult getPlane(OdGePlane& plane) const override;
  double getParamAtVertex(OdUInt32 index) const override;
  // A NURBS curve in the plane (its fit data, or else its whole definition
  // with weights and periodicity) that the caller owns; for the single
  // point a line of no length there.
  OdResult getGeCurve(OdGeCurve2d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // Takes the fit points of a NURBS curve as vertices when the element's
  // own curve reproduces it; eWrongObjectType, vertices as they were,
  // otherwise.
  OdResult setFromGeCurve(const OdGeCurve2d& curve, const OdGeTol& tol = OdGeGlobals::tolerance);
  OdResult getOdGeCurve(OdGeCurve2d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override
  {
    return getGeCurve(curve, tol);
  }
  OdResult setFromOdGeCurve(const OdGeCurve2d& curve, const OdGeTol& tol = OdGeGlobals::tolerance) override
  {
    return setFromGeCurve(curve, tol);
  }
  // Copies the interpolated curve; false, `curve` untouched, without one.
  bool getCurveGeometry(OdGeNurbCurve3d& curve) const;
  // The interpolated curve (z = 0) the element keeps, rebuilt at its first
  // use after the vertices changed; null without a curve or for the single
  // point. Owned by the element, good until the vertices next change.
  const OdGeNurbCurve3d* getCurve() const;
  // Whether the interpolated points coincide, as of the last rebuild.
  bool isSinglePoint() const;
  // Vertices 2 to n-3; none for 4 vertices or fewer.
  OdGePoint2dArray getInteriorPoints() const;
  // Appends the points that draw the curve: with exactly 5 vertices or
  // the single point, vertex n-3 twice; else the curve sampled within
  // `tolerance`. False, nothing added, without a curve.
  bool getStrokePoints(OdGePoint3dArray& points, bool skipDisconnects, double tolerance) const override;

private:
  mutable OdDgCurveCache m_curve;
};

class OdDgCurve3d : public OdDgMultiVertex3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgCurve3d);

public:
  OdDgCurve3d();
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult getStartPoint(OdGePoint3d& point) const override;
  OdResult getEndPoint(OdGePoint3d& point) const override;
  bool isClosed() const override { return false; }
  bool isPeriodic() const override { return false; }
  // Along the interpolated curve, its parameters running from 0 to 1. With
  // exactly 5 vertices, or inner vertices that all coincide, the curve is
  // the single point vertex 2 at parameter 0; with fewer than 5 vertices,
  // or a curve that could not be built, eDegenerateGeometry.
  OdResult getStartParam(double& param) const override;
  OdResult getEndParam(double& param) const override;
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  OdResult getFirstDeriv(double param, OdGeVector3d& deriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& deriv) const override;
  OdResult getPlane(OdGePlane& plane) const override;
  double getParamAtVertex(OdUInt32 index) const override;
  // A copy of the interpolated curve that the caller owns; for the single
  // point a line of no length there.
  OdResult getGeCurve(OdGeCurve3d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // Takes the fit points of a NURBS curve as vertices when the element's
  // own curve reproduces it; eWrongObjectType, vertices as they were,
  // otherwise.
  OdResult setFromGeCurve(const OdGeCurve3d& curve, const OdGeTol& tol = OdGeGlobals::tolerance);
  OdResult getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override
  {
    return getGeCurve(curve, tol);
  }
  OdResult setFromOdGeCurve(const OdGeCurve3d& curve, const void* = nullptr,
                            const OdGeTol& tol = OdGeGlobals::tolerance) override
  {
    return setFromGeCurve(curve, tol);
  }
  // Copies the interpolated curve; false, `curve` untouched, without one.
  bool getCurveGeometry(OdGeNurbCurve3d& curve) const;
  // As the 2D forms.
  const OdGeNurbCurve3d* getCurve() const;
  bool isSinglePoint() const;
  OdGePoint3dArray getInteriorPoints() const;
  // A tolerance within 1e-10 of 0 samples within a millionth of the
  // parameter range.
  bool getStrokePoints(OdGePoint3dArray& points, bool skipDisconnects, double tolerance) const override;

private:
  mutable OdDgCurveCache m_curve;
};

// Conics (type 13): vertex lists without drawing of their own.
class OdDgConic2d : public OdDgMultiVertex2d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgConic2d);

public:
  OdDgConic2d();
};

class OdDgConic3d : public OdDgMultiVertex3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgConic3d);

public:
  OdDgConic3d();
};

// Point strings (type 22): one orientation per vertex; drawn as one
// polyline when continuous, else as separate dots.
class OdDgPointString2d : public OdDgMultiVertex2d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgPointString2d);

public:
  OdDgPointString2d();
  OdResult addVertexWithOrientation(const OdGePoint2d& point, const OdGeMatrix2d& orientation);
  using OdDgMultiVertex2d::addVertex;
  OdResult addVertex(const OdGePoint2d& point, const OdGeMatrix2d& orientation)
  {
    return addVertexWithOrientation(point, orientation);
  }
  OdGeMatrix2d getOrientationAt(OdUInt32 index) const;
  void setOrientationAt(OdUInt32 index, const OdGeMatrix2d& orientation);
  // What a vertex added without an orientation gets: the identity.
  OdGeMatrix2d getDefaultOrientation() const;
  // Continuous exactly when bit 15 of the display block's properties is clear.
  bool isContinuous() const;
  void setContinuous(bool continuous);
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

class OdDgPointString3d : public OdDgMultiVertex3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgPointString3d);

public:
  OdDgPointString3d();
  OdResult addVertexWithOrientation(const OdGePoint3d& point, const OdGeQuaternion& orientation);
  using OdDgMultiVertex3d::addVertex;
  OdResult addVertex(const OdGePoint3d& point, const OdGeQuaternion& orientation)
  {
    return addVertexWithOrientation(point, orientation);
  }
  OdGeQuaternion getOrientationAt(OdUInt32 index) const;
  void setOrientationAt(OdUInt32 index, const OdGeQuaternion& orientation);
  // What a vertex added without an orientation gets: (1, 0, 0, 0).
  OdGeQuaternion getDefaultOrientation() const;
  bool isContinuous() const;
  void setContinuous(bool continuous);
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
};
