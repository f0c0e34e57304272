// The working copy behind a B-spline curve element. The header record
// holds the property word and two counts (after the complex element's
// child count); the poles, knots and weights are component elements. The
// copy loads them on first use, keeps a geometry-library curve built from
// them, and writes every change into the header bytes and the components.
//
// Every change follows one pattern: save the state, change, rebuild the
// curve; a failed rebuild restores the saved state and answers its code, so
// that a refused edit leaves the element as it was.
#pragma once

#include <vector>

#include "record/DgBSplineCurveFields.h"
#include "elements/DgElement.h"
#include "OdGeKnotVector.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePlane.h"

class OdDgBSplineCurveImpl : public OdDgBSplineCurveFields
{
public:
  explicit OdDgBSplineCurveImpl(OdDgElement& owner);

  // Where the property word sits in the owner's record.
  static std::size_t wordAt(const OdDgElement& element);

  OdUInt32 word() const;
  void setWord(OdUInt32 word);
  bool bit(OdUInt32 mask) const { return (word() & mask) != 0; }
  void setBit(OdUInt32 mask, bool on) { setWord(on ? (word() | mask) : (word() & ~mask)); }
  int getOrder() const { return int(word() & 0x1F) + 2; }
  // Below 2 is ignored; the stored value is (order - 2) in five bits.
  void setOrder(int order);
  bool isRational() const { return bit(kRational); }
  void setRational(bool on) { setBit(kRational, on); }
  bool isClosed() const { return getClosedFlag(); }
  bool getClosedFlag() const { return bit(kClosed); }
  void setClosedFlag(bool on) { setBit(kClosed, on); }
  // Bits 5 and 6 (curve and polygon display) the public curve reports.
  bool getFlag5() const { return bit(kCurveDisplay); }
  void setFlag5(bool on) { setBit(kCurveDisplay, on); }
  bool getFlag6() const { return bit(kPolygonDisplay); }
  void setFlag6(bool on) { setBit(kPolygonDisplay, on); }
  bool getFitOption1() const { return bit(kFit1); }
  void setFitOption1(bool on) { setBit(kFit1, on); }
  bool getFitOption2() const { return bit(kFit2); }
  void setFitOption2(bool on) { setBit(kFit2, on); }
  bool getFitOption3() const { return bit(kFit3); }
  void setFitOption3(bool on) { setBit(kFit3, on); }
  bool hasStoredKnots() const { return bit(kStoredKnots); }
  void setStoredKnots(bool on) { setBit(kStoredKnots, on); }
  bool isStartTangentZero() const { return bit(kStartTangentZero); }
  void setStartTangentZero(bool on) { setBit(kStartTangentZero, on); }
  bool isEndTangentZero() const { return bit(kEndTangentZero); }
  void setEndTangentZero(bool on) { setBit(kEndTangentZero, on); }
  bool hasLongKnotList() const { return bit(kLongKnotList); }
  void setLongKnotList(bool on) { setBit(kLongKnotList, on); }
  bool isInterpolationCurve() const { return ((word() & kFormMask) >> 17) == 1; }
  void setCurveForm(OdUInt32 form) { setWord((word() & ~kFormMask) | ((form & 0xF) << 17)); }
  OdUInt32 storedPoleCountField() const;
  OdUInt32 storedKnotCountField() const;

  // Forgets everything loaded: the record was replaced (read, copied,
  // undone) and the components may differ.
  void reset();

  struct State
  {
    OdUInt32 word = kDefaultWord;
    OdGePoint3dArray poles;
    OdGeDoubleArray weights;
    OdGeKnotVector storedKnots{1e-9};
    OdGePoint3dArray fitPoints;
    OdGeVector3d startTangent;
    OdGeVector3d endTangent;
    OdGeNurbCurve3d cache;
    bool loaded = false;
    bool pending = false;
    bool cacheValid = false;
  };
  State saveState() const;
  void restoreState(const State& state);
  // The undo form: the property word; poles, weights, stored knots and fit
  // points, each behind its 32-bit count; the two tangents; then whether
  // the geometry was loaded and whether write-back was pending (16 bits
  // each). Reading checks every count against the bytes left
  // (OdError(eEndOfFile), nothing changed), leaves loaded geometry pending
  // write-back to the components whatever was stored, and rebuilds the
  // curve on next use. The element writes and reads it for the undo
  // filer (its state block beside the record bytes).
  void writeUndoFields(OdDgFiler& filer) const;
  void readUndoFields(OdDgFiler& filer);

  // Components.
  void findChildren() const;
  OdUInt32 getStoredPoleCount() const;
  OdUInt32 getStoredKnotCount() const;
  bool loadGeometry() const;
  // Writes pending geometry into the components (created as needed when
  // the curve is in a database) and the counts into the header. False
  // when the components cannot be reached; the geometry stays pending.
  bool flushToChildren();
  // The component transfers of load and flush. Reading the poles is false
  // without a poles component or with no poles in it; the writes create
  // the component they need and are false when it cannot be made or
  // refuses the values. A write of no knots (no weights) erases the
  // component; the knots write keeps the stored-knots and long-knot-list
  // bits in step.
  bool readPolesChild(OdGePoint3dArray& points) const;
  void readKnotsChild(OdGeKnotVector& knots) const;
  void readWeightsChild(OdGeDoubleArray& weights) const;
  bool writePolesChild(OdDgDatabase& db, const OdGePoint3dArray& poles);
  bool writeKnotsChild(OdDgDatabase& db, const OdGeKnotVector& stored, OdUInt32 poleCount, bool fit);
  bool writeWeightsChild(OdDgDatabase& db, const OdGeDoubleArray& weights);
  bool isWriteBackPending() const { return m_pending; }
  void setWriteBackPending(bool on) const { m_pending = on; }
  bool isGeometryLoaded() const { return m_loaded; }
  void setGeometryLoaded(bool on) const { m_loaded = on; }
  bool isNurbsCacheValid() const { return m_cacheValid; }
  void setNurbsCacheValid(bool on) const { m_cacheValid = on; }

  // The cached curve.
  OdResult buildNurbsCache() const;
  // An interpolation curve with a valid cache takes the cache's poles,
  // weights and knots (normalised) as its computed ones.
  void computePolesFromFitCache() const;
  OdResult rebuildNurbsCache() const;
  bool ensureNurbsCache() const;
  const OdGeNurbCurve3d* getNurbsCache(bool build = true) const;
  bool getNurbCurve(OdGeNurbCurve3d& curve, bool build = true) const;

  // Setting the whole geometry.
  OdResult setNurbsData(int order, bool rational, bool closed, const OdGePoint3dArray& poles,
                        const OdGeKnotVector& knots, const OdGeDoubleArray& weights);
  OdResult setFitData(const OdGePoint3dArray& fitPoints, const OdGeVector3d& start, const OdGeVector3d& end,
                      bool closed, bool uniformKnots);
  OdResult setFromNurbCurve(const OdGeNurbCurve3d* curve, bool useFitData);
  // eNullObjectPointer for no curve; else the plane curve in z = 0 (its
  // fit data only when asked for) taken as a 3D curve.
  OdResult setFromNurbCurve2d(const OdGeNurbCurve2d* curve, bool useFitData);
  // The 3D curve in z = 0 of a plane one: its fit points and tangents when
  // asked for and present, else its definition.
  static OdGeNurbCurve3d nurbCurveFrom2d(const OdGeNurbCurve2d& curve, bool useFitData);
  // The way back: the plane curve of a 3D one with z dropped, its fit
  // points and tangents when it has them, else its definition.
  static OdGeNurbCurve2d nurbCurveTo2d(const OdGeNurbCurve3d& curve);
  OdResult setClosed(bool closed);
  OdResult convertToNonInterpolationCurve(bool rebuild);
  OdResult reverse();
  OdResult transformBy(const OdGeMatrix3d& xform);
  // Loaded geometry is scaled in memory (and written through); otherwise
  // every component runs its own unit scaling where it stands (the poles
  // scale their coordinates). Either way the curve's own sizes (line-style
  // scale and widths, thickness) follow. eInvalidInput for a factor of 0 or
  // one that is not finite.
  OdResult applyUnitScale(double factor);
  // Moves the curve to a model (null: out of every model): the level is
  // looked up again, the loaded copy and the cached curve go (pending
  // geometry is written to the components first) and the geometry is
  // scaled from the model's design units to its working units.
  // OdError(eNotThatKindOfClass), nothing changed, for an id that is not
  // a model.
  void setModelId(const OdDgElementId& modelId);

  // Element edits.
  OdResult setControlPointAt(int index, const OdGePoint3d& point);
  OdResult setWeightAt(int index, double weight);
  OdResult setFitPointAt(int index, const OdGePoint3d& point);
  OdResult insertFitPointAt(int index, const OdGePoint3d& point);
  OdResult removeFitPointAt(int index);
  OdResult setFitTangents(const OdGeVector3d& start, const OdGeVector3d& end);
  OdResult insertKnot(double param);
  OdResult addControlPointAt(double param, const OdGePoint3d& point, double weight);
  OdResult deleteControlPointAt(int index);
  OdResult elevateDegree(int value);

  // Reading.
  OdGePoint3dArray getPoles() const;
  int numControlPoints() const;
  OdResult getControlPointAt(int index, OdGePoint3d& point) const;
  int numFitPoints() const;
  OdResult getFitPointAt(int index, OdGePoint3d& point) const;
  OdResult getFitTangents(OdGeVector3d& start, OdGeVector3d& end) const;
  OdResult getFitData(OdGePoint3dArray& fitPoints, int& order, bool& tangentsExist, OdGeVector3d& start,
                      OdGeVector3d& end, bool& uniformKnots) const;
  double getWeightAt(int index) const;
  OdResult getNurbsData(int& order, bool& rational, bool& closed, OdGePoint3dArray& poles, OdGeKnotVector& knots,
                        OdGeDoubleArray& weights) const;
  OdGeKnotVector getPublicKnots() const;

  // Queries (normalised parameters: 0 the first knot, 1 the last).
  OdResult evaluatePoint(double t, OdGePoint3d& point) const;
  OdResult getParameterOfPoint(const OdGePoint3d& point, double& t) const;
  OdResult getStartParam(double& t) const;
  OdResult getEndParam(double& t) const;
  OdResult getStartPoint(OdGePoint3d& point) const;
  OdResult getEndPoint(OdGePoint3d& point) const;
  OdResult getDistanceAtParameter(double t, double& dist) const;
  OdResult getParameterAtDistance(double dist, double& t) const;
  OdResult getFirstDerivative(double t, OdGeVector3d& deriv) const;
  OdResult getSecondDerivative(double t, OdGeVector3d& deriv) const;
  OdResult getPlane(OdGePlane& plane) const;
  OdResult getArea(double& area) const;
  bool hasNoControlPoints() const;
  // The pieces as definitions (no elements): what splitting hands to the
  // element classes.
  OdResult getSplitCurves(const OdGeDoubleArray& params, std::vector<OdGeNurbCurve3d>& pieces) const;
  bool getStrokePoints(OdGePoint3dArray& points, double deviation) const;
  bool getNormal(OdGeVector3d& normal) const;
  bool isSelfIntersecting() const;
  void invalidateDerivedData() { m_derivedStale = true; }
  void invalidateFillShell() { m_fillDeviation = -1.0; }
  // The closed curve's filled area as one face; false for a negative
  // deviation, no curve, or no face. The lists come back in every case.
  bool getFillShell(OdGePoint3dArray& vertices, std::vector<OdInt32>& faces, double deviation) const;
  // Drawing caches: the planarity answer of a closed curve.
  bool isPlanarCached() const;
  void invalidateDrawCaches()
  {
    m_planarKnown = false;
    invalidateFillShell();
  }

  // Sampling deviation used when a caller gives none that is usable: a
  // thousandth of the control polygon's box, never zero.
  double fallbackDeviation() const;
  // Kit parameter of a normalised one.
  double toKit(double t) const;
  double fromKit(double u) const;

private:
  bool is3dOwner() const;
  OdResult commit(const State& saved, OdResult built);
  OdResult takeFromCurve(const OdGeNurbCurve3d& curve, bool useFitData);
  void lockAndBuild() const;

  OdDgElement& m_owner;
  OdUInt32 m_wordFallback = kDefaultWord;
  mutable OdDgElementId m_polesId, m_knotsId, m_weightsId;
  mutable OdGePoint3dArray m_poles;
  mutable OdGeDoubleArray m_weights;
  mutable OdGeKnotVector m_storedKnots{1e-9};
  mutable OdGePoint3dArray m_fitPoints;
  mutable OdGeVector3d m_startTangent;
  mutable OdGeVector3d m_endTangent;
  mutable OdGeNurbCurve3d m_cache;
  mutable bool m_pending = false;
  mutable bool m_loaded = false;
  mutable bool m_cacheValid = false;
  mutable bool m_derivedStale = true;
  mutable bool m_selfIntersecting = false;
  mutable OdGePoint3dArray m_fillVertices;
  mutable std::vector<OdInt32> m_fillFaces;
  mutable double m_fillDeviation = -1.0;
  mutable bool m_planarKnown = false;
  mutable bool m_planar = false;
};
