// The public B-spline curve classes: the definition accessors, the curve
// interface answered from the cached curve, and the conversions to and from
// geometry-library curves. Both dimensions share one implementation; the 2D
// class keeps its points with z = 0.
#include <algorithm>
#include <cmath>

#include "geometry/DgBSplineCurveRecord.h"
#include "elements/DgBSplinePolesRecord.h"
#include "elements/DgElement.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgNurbsData.h"
#include "OdError.h"
#include "OdGeCircArc2d.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc2d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"
#include "geometry/DgBSplineCurveElements.h"

namespace
{
// These overloads give the shared macro bodies one name for either dimension. to3 lifts a 2D point
// or vector to z = 0 and passes a 3D one through, so the implementation object receives 3D values
// from both classes: (3, 4) goes in as (3, 4, 0).
OdGePoint3d to3(const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); }
OdGePoint3d to3(const OdGePoint3d& p) { return p; }
OdGeVector3d to3(const OdGeVector2d& v) { return OdGeVector3d(v.x, v.y, 0.0); }
OdGeVector3d to3(const OdGeVector3d& v) { return v; }
// The way back fills an out parameter because C++ cannot overload on the return type alone; the
// type of out picks the version. The 2D versions drop z without looking at it, so (3, 4, 5) comes
// out as (3, 4).
void from3(const OdGePoint3d& p, OdGePoint2d& out) { out = OdGePoint2d(p.x, p.y); }
void from3(const OdGePoint3d& p, OdGePoint3d& out) { out = p; }
void from3(const OdGeVector3d& v, OdGeVector2d& out) { out = OdGeVector2d(v.x, v.y); }
void from3(const OdGeVector3d& v, OdGeVector3d& out) { out = v; }
// Converts a whole array point by point into a new one, so the result never shares storage with
// the caller's array. For a single point the plain overloads above also match, and overload
// resolution prefers them to this template. An empty array gives an empty array.
template <class Array> OdGePoint3dArray to3(const Array& a)
{
  OdGePoint3dArray out;
  out.reserve(a.size());
  for (const auto& p : a)
    out.append(to3(p));
  return out;
}
// Narrows an array of 3D points into the caller's array type. The macro bodies call it only after
// the implementation returned eOk, so a failed read leaves the caller's array as it was.
template <class Array> void from3(const OdGePoint3dArray& a, Array& out)
{
  // Points already in the caller's array must go first, since the loop appends; without this a
  // second read into the same array would return both sets.
  out.clear();
  out.reserve(a.size());
  for (const OdGePoint3d& p : a)
  {
    // For an array, out[0] has a reference type, which could not be declared without something to
    // bind to. decay strips the reference and any const, so q is a plain point of the element type
    // that from3 can fill. The expression inside decltype is not evaluated, so it does not matter
    // that out is empty here.
    typename std::decay<decltype(out[0])>::type q;
    from3(p, q);
    out.append(q);
  }
}

// Symbology a split piece takes from its source.
void copyProperties(const OdDgElement& from, OdDgElement& to)
{
  // Runs on each new piece before its geometry is set. It copies named properties one at a time
  // instead of the record, so the piece does not inherit the source's poles, knots or child
  // elements.
  to.setColorIndex(from.getColorIndex());
  to.setLineWeight(from.getLineWeight());
  to.setLineStyleEntryId(from.getLineStyleEntryId());
  to.setElementClass(from.getElementClass());
  to.setGroupValue(from.getGroupValue());
  // The level is taken over only from a source that has a display block; otherwise the piece keeps
  // the level it was created with.
  if (from.displayHeader().hasDisplayBlock())
    to.setLevelEntryId(from.getLevelEntryId());
}

// Two kit curves equal within d, knots compared normalised.
bool sameCurve(const OdGeNurbCurve3d& a, const OdGeNurbCurve3d& b, double d)
{
  // Counts are compared before any values, because the loops below index both curves with the same
  // i and rely on equal lengths. Curves that differ in degree or in being rational count as
  // different here even if they trace the same points; sameShape has a second test for that case.
  if (a.degree() != b.degree() || a.isRational() != b.isRational() || a.numKnots() != b.numKnots() ||
      a.numControlPoints() != b.numControlPoints())
    return false;
  // The vectors are local copies because setRange rewrites them, and the two curves must stay as
  // they are.
  OdGeKnotVector ka = a.knots(), kb = b.knots();
  // Mapping both vectors to 0..1 takes the parameter range out of the comparison. Knots 0, 0, 0,
  // 0, 2, 4, 4, 4, 4 become 0, 0, 0, 0, 0.5, 1, 1, 1, 1 and so match a curve that was already
  // stored in that form.
  ka.setRange(0.0, 1.0);
  kb.setRange(0.0, 1.0);
  for (int i = 0; i < ka.length(); ++i)
    if (std::fabs(ka[i] - kb[i]) > d)
      return false;
  // Poles are compared by index, so the same poles listed in another order or from another start
  // do not match. A closed curve whose seam has moved therefore fails here.
  for (int i = 0; i < a.numControlPoints(); ++i)
    if (!a.controlPointAt(i).isEqualTo(b.controlPointAt(i), OdGeTol(d, d)))
      return false;
  // Weights are compared as they stand, without removing a common factor. Weights 1, 1, 1 and 2,
  // 2, 2 describe the same curve but differ by 1, far above a tolerance of 1e-6, so this test says
  // no and the decision falls to the sampled points in sameShape.
  if (a.isRational())
  {
    if (a.numWeights() != b.numWeights())
      return false;
    for (int i = 0; i < a.numWeights(); ++i)
      if (std::fabs(a.weightAt(i) - b.weightAt(i)) > d)
        return false;
  }
  return true;
}

// The same point set: the definitions compare equal, or, where the closed
// form carries the curve in other knots, points along both agree.
bool sameShape(const OdGeNurbCurve3d& a, const OdGeNurbCurve3d& b, double d)
{
  // The comparison of definitions comes first because it settles the matter without evaluating a
  // point. A negative answer proves nothing yet, since one curve can be written with different
  // knots and poles.
  if (sameCurve(a, b, d))
    return true;
  // A curve without control points has nothing to evaluate, so the sampling below must not be
  // reached with one. Such a pair counts as different.
  if (a.numControlPoints() == 0 || b.numControlPoints() == 0)
    return false;
  // Each curve is sampled over its own parameter interval, so the two ranges need not agree. What
  // must agree is the point at the same fraction of the way through.
  const OdGeInterval ia = a.interval(), ib = b.interval();
  // The bounds are inclusive: 65 samples, both ends among them. Agreement is established at these
  // samples only, so this is a check by sampling and not a proof for the points between them.
  for (int i = 0; i <= 64; ++i)
  {
    // s is the fraction of the interval, from 0 to 1. At i = 16 it is 0.25, which on an interval
    // 2..6 gives the parameter 2 + 0.25 * 4 = 3, and on 0..1 gives 0.25.
    const double s = i / 64.0;
    const OdGePoint3d pa = a.evalPoint(ia.lowerBound() + s * (ia.upperBound() - ia.lowerBound()));
    const OdGePoint3d pb = b.evalPoint(ib.lowerBound() + s * (ib.upperBound() - ib.lowerBound()));
    // Points are paired by fraction and not by nearest distance. The same path run backwards, or
    // at a clearly different speed, therefore fails, which keeps the direction and the
    // parametrisation part of what is compared. One pair out of tolerance is enough to stop.
    if (!pa.isEqualTo(pb, OdGeTol(d)))
      return false;
  }
  return true;
}

// Makes an empty curve for getSplitCurvesAtParams, which afterwards casts the result back to the
// concrete class using the same flag. The flag alone decides the class made; the template argument
// has no influence on it.
template <class Element> OdDgElementPtr newCurveOfDimension(bool threeD)
{
  (void)sizeof(Element);
  // The pointer returned by the factory is a temporary that ends with this statement, so the
  // element pointer built from get() has to hold its own reference for the curve to outlive the
  // return.
  if (threeD)
    return OdDgElementPtr(odDgCreateBSplineCurve3d().get());
  return OdDgElementPtr(odDgCreateBSplineCurve2d().get());
}
} // namespace

// Creates the curve through its class description instead of with new, so it works only while the
// class is registered. The two error codes tell the failures apart: no object at all, or an object
// of some other class. It throws and never returns a null pointer.
OdDgBSplineCurve2dPtr odDgCreateBSplineCurve2d()
{
  // desc() is null while the class is not registered; the empty object pointer then stands for
  // that case and is turned into an error below.
  OdRxObjectPtr made = OdDgBSplineCurve2d::desc() ? OdDgBSplineCurve2d::desc()->create() : OdRxObjectPtr();
  OdDgBSplineCurve2d* c = dynamic_cast<OdDgBSplineCurve2d*>(made.get());
  // This test has to precede the one on c. dynamic_cast of a null pointer is null too, so with the
  // order reversed an unregistered class would be reported as eNotThatKindOfClass.
  if (!made.get())
    throw OdError(eNotInitializedYet);
  if (!c)
    throw OdError(eNotThatKindOfClass);
  // made still holds its reference while the typed pointer is built from c, so the object cannot
  // disappear between the two.
  return OdDgBSplineCurve2dPtr(c);
}

// Works like the 2D factory, with the same two errors in the same order. convertDimension and
// newCurveOfDimension rely on getting exactly this class, since they cast the element back without
// checking.
OdDgBSplineCurve3dPtr odDgCreateBSplineCurve3d()
{
  OdRxObjectPtr made = OdDgBSplineCurve3d::desc() ? OdDgBSplineCurve3d::desc()->create() : OdRxObjectPtr();
  OdDgBSplineCurve3d* c = dynamic_cast<OdDgBSplineCurve3d*>(made.get());
  if (!made.get())
    throw OdError(eNotInitializedYet);
  if (!c)
    throw OdError(eNotThatKindOfClass);
  return OdDgBSplineCurve3dPtr(c);
}

void getNurbCurveOf3dCurve(const OdDgBSplineCurve3dPtr& element, OdGeNurbCurve3d& curve)
{
  // A null element leaves the curve argument as the caller passed it, and since nothing is
  // returned, neither that nor a failed getNurbCurve can be told from the call. A caller who needs
  // to know must check the element or the curve.
  if (!element.isNull())
    element->getNurbCurve(curve);
}

// A new curve carries the complex flag and its own fields (child count,
// property word 0x600020, no poles, no knots).
#define DG_BSPLINE_CONSTRUCT(Class, Column)                                                                   \
  Class::Class()                                                                                              \
  {                                                                                                           \
    initNewRecord(27, Column, true);                                                                          \
    m_disp.flags = static_cast<OdUInt16>(m_disp.flags | OdDgRecord::kComplexFlag);                            \
    m_header.flags = m_disp.flags;                                                                            \
    odDgRebuildOwnFields(m_record, m_disp, m_header, m_linkages, false, m_disp.size(),                        \
                         OdDgBSplineCurveImpl::newFields());                                                  \
    syncHeaderBytes();                                                                                        \
  }                                                                                                           \
  Class::~Class() = default;                                                                                  \
  OdDgBSplineCurveImpl& Class::impl() const                                                                   \
  {                                                                                                           \
    if (!m_impl)                                                                                              \
      m_impl = std::make_shared<OdDgBSplineCurveImpl>(const_cast<Class&>(*this));                             \
    return *m_impl;                                                                                           \
  }                                                                                                           \
  void Class::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)                      \
  {                                                                                                           \
    const OdUInt32 word = impl().word();                                                                      \
    const bool pending = impl().isWriteBackPending();                                                         \
    OdDgElement::readRecord(key, record, size);                                                               \
    /* Geometry not yet in components (a curve made outside a database and added to one) survives a */      \
    /* re-read of its own record; anything else is read again from the record and components. */            \
    if (!pending || impl().word() != word)                                                                    \
      impl().reset();                                                                                         \
  }                                                                                                           \
  void Class::copyRecordFrom(const OdDgElement& other)                                                        \
  {                                                                                                           \
    OdDgElement::copyRecordFrom(other);                                                                       \
    impl().reset();                                                                                           \
    /* Geometry the other holds in memory (undone, or not yet in components) comes along with it. */        \
    const Class* curve = dynamic_cast<const Class*>(&other);                                                  \
    if (curve && curve != this && curve->m_impl && curve->m_impl->isGeometryLoaded())                          \
    {                                                                                                         \
      impl().restoreState(curve->m_impl->saveState());                                                        \
    }                                                                                                         \
  }                                                                                                           \
  void Class::preWriteFields(OdDgFiler* filer) const                                                          \
  {                                                                                                           \
    OdDgElement::preWriteFields(filer);                                                                       \
    if (filer && filer->filerType() == OdDgFiler::kUndoFiler)                                                 \
    {                                                                                                         \
      impl().loadGeometry();                                                                                  \
      impl().writeUndoFields(*filer);                                                                         \
    }                                                                                                         \
  }                                                                                                           \
  void Class::postReadFields(OdDgFiler* filer)                                                                \
  {                                                                                                           \
    OdDgElement::postReadFields(filer);                                                                       \
    if (filer && filer->filerType() == OdDgFiler::kUndoFiler)                                                 \
      impl().readUndoFields(*filer);                                                                          \
  }                                                                                                           \
  void Class::prepareForSave()                                                                                \
  {                                                                                                           \
    if (!m_impl || !m_impl->isWriteBackPending() || !database())                                              \
      return;                                                                                                 \
    /* Saving writes what the element holds, whatever mode it is open in. */                                  \
    const OdDgOpenMode mode = openMode();                                                                     \
    setOpenMode(kDgForWrite);                                                                                 \
    try                                                                                                       \
    {                                                                                                         \
      m_impl->flushToChildren();                                                                              \
    }                                                                                                         \
    catch (...)                                                                                               \
    {                                                                                                         \
      setOpenMode(mode);                                                                                      \
      throw;                                                                                                  \
    }                                                                                                         \
    setOpenMode(mode);                                                                                        \
  }

// The 0 or 1 is all that differs between the two expansions. impl() makes the implementation
// object on first use, bound to this element, and keeps it. readRecord notes the property word and
// the pending state before the base class replaces the record; working geometry survives only if
// it was pending and the word is unchanged. Undo filing loads the geometry first, so it is there
// to be written. prepareForSave does nothing without a database or pending changes; otherwise it
// opens the element for write, flushes to the children and restores the open mode, also when the
// flush throws.
DG_BSPLINE_CONSTRUCT(OdDgBSplineCurve2d, 0)
DG_BSPLINE_CONSTRUCT(OdDgBSplineCurve3d, 1)

// Everything both dimensions do alike.
#define DG_BSPLINE_COMMON(Class, Point, Vector, PointArray)                                                    \
  int Class::getOrder() const { return impl().getOrder(); }                                                    \
  bool Class::getCurveDisplayFlag() const { return impl().getFlag5(); }          \
  void Class::setCurveDisplayFlag(bool on)                                                                     \
  {                                                                                                            \
    assertWriteEnabled();                                                                                      \
    impl().setFlag5(on);                                                    \
    impl().invalidateFillShell();                                                                              \
  }                                                                                                            \
  bool Class::getPolygonDisplayFlag() const { return impl().getFlag6(); }      \
  void Class::setPolygonDisplayFlag(bool on)                                                                   \
  {                                                                                                            \
    assertWriteEnabled();                                                                                      \
    impl().setFlag6(on);                                                  \
  }                                                                                                            \
  bool Class::isRational() const { return impl().isRational(); }                                               \
  bool Class::getFitFlagBit21() const { return impl().getFitOption1(); }                      \
  bool Class::getFitFlagBit22() const { return impl().getFitOption2(); }                      \
  bool Class::getFitFlagBit23() const { return impl().getFitOption3(); }                      \
  void Class::setFitFlagBit21(bool on) { setFitFlag(*this, impl(), OdDgBSplineCurveImpl::kFit1, on); }         \
  void Class::setFitFlagBit22(bool on) { setFitFlag(*this, impl(), OdDgBSplineCurveImpl::kFit2, on); }         \
  void Class::setFitFlagBit23(bool on) { setFitFlag(*this, impl(), OdDgBSplineCurveImpl::kFit3, on); }         \
  bool Class::isInterpolationCurve() const { return impl().isInterpolationCurve(); }                           \
  bool Class::isDegenerate() const { return impl().hasNoControlPoints(); }                                     \
  void Class::setCurvePropertyBit15(bool on)                                                                   \
  {                                                                                                            \
    assertWriteEnabled();                                                                                      \
    setPropertyBit15(on);                                                                                      \
    /* Only a 3D curve's region hears of the bit. */                                                           \
    if (is3d())                                                                                                \
      notifyGeometryChange(true);                                                                            \
  }                                                                                                            \
  OdResult Class::setClosedFlag(bool closed)                                                                   \
  {                                                                                                            \
    assertWriteEnabled(true, false);                                                                           \
    if (impl().isClosed() == closed)                                                                           \
      return eOk;                                                                                              \
    setModified(true);                                                                                         \
    notifyGeometryChange(true);                                                                              \
    impl().invalidateDerivedData();                                                                            \
    const OdResult r = impl().setClosed(closed);                                                               \
    if (r == eOk)                                                                                              \
      impl().invalidateDrawCaches();                                                                           \
    return r;                                                                                                  \
  }                                                                                                            \
  void Class::getNurbCurve(OdGeNurbCurve3d& curve) const { impl().getNurbCurve(curve, true); }                 \
  int Class::numControlPoints() const { return impl().numControlPoints(); }                                    \
  OdResult Class::getControlPointAt(int index, Point& point) const                                             \
  {                                                                                                            \
    OdGePoint3d p;                                                                                             \
    const OdResult r = impl().getControlPointAt(index, p);                                                     \
    if (r == eOk)                                                                                              \
      from3(p, point);                                                                                         \
    return r;                                                                                                  \
  }                                                                                                            \
  OdResult Class::setControlPointAt(int index, const Point& point)                                             \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().setControlPointAt(index, to3(point));                                                        \
  }                                                                                                            \
  OdResult Class::getControlPoints(int& order, bool& rational, bool& closed, PointArray& poles,                \
                                   OdGeKnotVector& knots, OdGeDoubleArray& weights) const                      \
  {                                                                                                            \
    OdGePoint3dArray p;                                                                                        \
    const OdResult r = impl().getNurbsData(order, rational, closed, p, knots, weights);                        \
    if (r == eOk)                                                                                              \
      from3(p, poles);                                                                                         \
    return r;                                                                                                  \
  }                                                                                                            \
  OdResult Class::setControlPoints(int order, bool rational, bool closed, const PointArray& poles,             \
                                   const OdGeKnotVector& knots, const OdGeDoubleArray& weights)                \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().setNurbsData(order, rational, closed, to3(poles), knots, weights);                           \
  }                                                                                                            \
  OdResult Class::setNurbsData(int order, bool rational, bool closed, const PointArray& poles,                 \
                               const OdGeKnotVector& knots, const OdGeDoubleArray& weights)                    \
  {                                                                                                            \
    return setControlPoints(order, rational, closed, poles, knots, weights);                                   \
  }                                                                                                            \
  int Class::numFitPoints() const { return impl().numFitPoints(); }                                            \
  OdResult Class::getFitPointAt(int index, Point& point) const                                                 \
  {                                                                                                            \
    OdGePoint3d p;                                                                                             \
    const OdResult r = impl().getFitPointAt(index, p);                                                         \
    if (r == eOk)                                                                                              \
      from3(p, point);                                                                                         \
    return r;                                                                                                  \
  }                                                                                                            \
  OdResult Class::setFitPointAt(int index, const Point& point)                                                 \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().setFitPointAt(index, to3(point));                                                            \
  }                                                                                                            \
  OdResult Class::insertFitPointAt(int index, const Point& point)                                              \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().insertFitPointAt(index, to3(point));                                                         \
  }                                                                                                            \
  OdResult Class::removeFitPointAt(int index)                                                                  \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().removeFitPointAt(index);                                                                     \
  }                                                                                                            \
  OdResult Class::getFitTangents(Vector& start, Vector& end) const                                             \
  {                                                                                                            \
    OdGeVector3d s, e;                                                                                         \
    const OdResult r = impl().getFitTangents(s, e);                                                            \
    if (r == eOk)                                                                                              \
    {                                                                                                          \
      from3(s, start);                                                                                         \
      from3(e, end);                                                                                           \
    }                                                                                                          \
    return r;                                                                                                  \
  }                                                                                                            \
  OdResult Class::setFitTangents(const Vector& start, const Vector& end)                                       \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().setFitTangents(to3(start), to3(end));                                                        \
  }                                                                                                            \
  OdResult Class::getFitData(PointArray& fitPoints, int& order, bool& tangentsGiven, Vector& start,             \
                             Vector& end) const                                                                \
  {                                                                                                            \
    bool uniform = false;                                                                                      \
    return getFitData(fitPoints, order, tangentsGiven, start, end, uniform);                                   \
  }                                                                                                            \
  OdResult Class::getFitData(PointArray& fitPoints, int& order, bool& tangentsGiven, Vector& start,             \
                             Vector& end, bool& uniformKnots) const                                            \
  {                                                                                                            \
    OdGePoint3dArray f;                                                                                        \
    OdGeVector3d s, e;                                                                                         \
    const OdResult r = impl().getFitData(f, order, tangentsGiven, s, e, uniformKnots);                         \
    if (r == eOk)                                                                                              \
    {                                                                                                          \
      from3(f, fitPoints);                                                                                     \
      from3(s, start);                                                                                         \
      from3(e, end);                                                                                           \
    }                                                                                                          \
    return r;                                                                                                  \
  }                                                                                                            \
  OdResult Class::setFitData(const PointArray& fitPoints, const Vector& start, const Vector& end, bool closed,  \
                             bool uniformKnots)                                                                \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().setFitData(to3(fitPoints), to3(start), to3(end), closed, uniformKnots);                      \
  }                                                                                                            \
  OdResult Class::removeFitData()                                                                              \
  {                                                                                                            \
    assertWriteEnabled();                                                                                      \
    if (!impl().isInterpolationCurve())                                                                        \
      return eOk;                                                                                              \
    if (!impl().ensureNurbsCache())                                                                            \
      return eDegenerateGeometry;                                                                              \
    const OdDgBSplineCurveImpl::State saved = impl().saveState();                                              \
    const OdResult r = impl().convertToNonInterpolationCurve(true);                                            \
    if (r != eOk)                                                                                              \
      impl().restoreState(saved);                                                                              \
    else                                                                                                       \
      impl().flushToChildren();                                                                                \
    return r;                                                                                                  \
  }                                                                                                            \
  OdGeKnotVector Class::getKnots() const { return impl().getPublicKnots(); }                                   \
  double Class::getWeightAt(int index) const { return impl().getWeightAt(index); }                             \
  OdResult Class::setWeightAt(int index, double weight)                                                        \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().setWeightAt(index, weight);                                                                  \
  }                                                                                                            \
  OdResult Class::insertKnot(double knot)                                                                      \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().insertKnot(knot);                                                                            \
  }                                                                                                            \
  OdResult Class::addControlPointAt(const Point& point, double param, double weight)                           \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().addControlPointAt(param, to3(point), weight);                                                \
  }                                                                                                            \
  OdResult Class::deleteControlPointAt(int index)                                                              \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().deleteControlPointAt(index);                                                                 \
  }                                                                                                            \
  OdResult Class::elevateDegree(int value)                                                                     \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().elevateDegree(value);                                                                        \
  }                                                                                                            \
  bool Class::isClosed() const { return impl().isClosed(); }                                                   \
  bool Class::isPeriodic() const                                                                               \
  {                                                                                                            \
    const OdGeNurbCurve3d* c = impl().getNurbsCache();                                                         \
    double period = 0.0;                                                                                       \
    return c && c->isPeriodic(period);                                                                         \
  }                                                                                                            \
  OdResult Class::getStartParam(double& param) const { return impl().getStartParam(param); }                   \
  OdResult Class::getEndParam(double& param) const { return impl().getEndParam(param); }                       \
  OdResult Class::getStartPoint(Point& point) const                                                            \
  {                                                                                                            \
    OdGePoint3d p;                                                                                             \
    const OdResult r = impl().getStartPoint(p);                                                                \
    if (r == eOk)                                                                                              \
      from3(p, point);                                                                                         \
    return r;                                                                                                  \
  }                                                                                                            \
  OdResult Class::getEndPoint(Point& point) const                                                              \
  {                                                                                                            \
    OdGePoint3d p;                                                                                             \
    const OdResult r = impl().getEndPoint(p);                                                                  \
    if (r == eOk)                                                                                              \
      from3(p, point);                                                                                         \
    return r;                                                                                                  \
  }                                                                                                            \
  OdResult Class::getPointAtParam(double param, Point& point) const                                            \
  {                                                                                                            \
    OdGePoint3d p;                                                                                             \
    const OdResult r = impl().evaluatePoint(param, p);                                                         \
    if (r == eOk)                                                                                              \
      from3(p, point);                                                                                         \
    return r;                                                                                                  \
  }                                                                                                            \
  OdResult Class::getParamAtPoint(const Point& point, double& param) const                                     \
  {                                                                                                            \
    const auto pe = bsplineExtension(*this);                                                                   \
    if (!pe.isNull())                                                                                          \
      return pe->getParamAtPoint(this, point, param);                                                          \
    return impl().getParameterOfPoint(to3(point), param);                                                      \
  }                                                                                                            \
  OdResult Class::getDistAtParam(double param, double& dist) const                                             \
  {                                                                                                            \
    return impl().getDistanceAtParameter(param, dist);                                                         \
  }                                                                                                            \
  OdResult Class::getParamAtDist(double dist, double& param) const                                             \
  {                                                                                                            \
    return impl().getParameterAtDistance(dist, param);                                                         \
  }                                                                                                            \
  OdResult Class::getFirstDeriv(double param, Vector& deriv) const                                             \
  {                                                                                                            \
    OdGeVector3d d;                                                                                            \
    const OdResult r = impl().getFirstDerivative(param, d);                                                    \
    if (r == eOk)                                                                                              \
      from3(d, deriv);                                                                                         \
    return r;                                                                                                  \
  }                                                                                                            \
  OdResult Class::getSecondDeriv(double param, Vector& deriv) const                                            \
  {                                                                                                            \
    OdGeVector3d d;                                                                                            \
    const OdResult r = impl().getSecondDerivative(param, d);                                                   \
    if (r == eOk)                                                                                              \
      from3(d, deriv);                                                                                         \
    return r;                                                                                                  \
  }                                                                                                            \
  OdResult Class::getArea(double& area) const                                                                  \
  {                                                                                                            \
    const auto pe = bsplineExtension(*this);                                                                   \
    if (!pe.isNull())                                                                                          \
      return pe->getArea(this, area);                                                                          \
    return impl().getArea(area);                                                                               \
  }                                                                                                            \
  OdResult Class::getSplitCurvesAtParams(const OdGeDoubleArray& params, OdDgObjectArray& pieces) const         \
  {                                                                                                            \
    std::vector<OdGeNurbCurve3d> parts;                                                                        \
    const OdResult r = impl().getSplitCurves(params, parts);                                                   \
    if (r != eOk)                                                                                              \
      return r;                                                                                                \
    pieces.clear();                                                                                            \
    for (const OdGeNurbCurve3d& part : parts)                                                                  \
    {                                                                                                          \
      const bool threeD = is3d();                                                                              \
      OdDgElementPtr made = newCurveOfDimension<Class>(threeD);                                                \
      copyProperties(*this, *made);                                                                            \
      int degree = 0;                                                                                          \
      bool rational = false, periodic = false;                                                                 \
      OdGeKnotVector knots;                                                                                    \
      OdGePoint3dArray ctrl;                                                                                   \
      OdGeDoubleArray weights;                                                                                 \
      part.getDefinitionData(degree, rational, periodic, knots, ctrl, weights);                                \
      OdDgBSplineCurveImpl& target = threeD ? static_cast<OdDgBSplineCurve3d&>(*made).impl()                  \
                                            : static_cast<OdDgBSplineCurve2d&>(*made).impl();                  \
      if (!threeD)                                                                                             \
        for (OdGePoint3d& p : ctrl)                                                                            \
          p.z = 0.0;                                                                                           \
      if (target.setNurbsData(degree + 1, rational, false, ctrl, knots, weights) == eOk)                       \
        pieces.push_back(made);                                                                                \
    }                                                                                                          \
    return eOk;                                                                                                \
  }                                                                                                            \
  OdResult Class::reverseCurve()                                                                               \
  {                                                                                                            \
    beginChange();                                                                                             \
    return impl().reverse();                                                                                   \
  }                                                                                                            \
  OdDgElementPtr Class::convertTo2d() const { return convertDimension(*this, impl(), false); }                 \
  OdDgElementPtr Class::convertTo3d() const { return convertDimension(*this, impl(), true); }                  \
  OdResult Class::transformRecord(const OdGeMatrix3d& xform) { return impl().transformBy(xform); }           \
  void Class::moveToModel(const OdDgElementId& modelId) { impl().setModelId(modelId); }                      \
  void Class::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)                     \
  {                                                                                                            \
    OdDgElement::setLevelFromModel(attach, children, modelId);                                                 \
    if (attach)                                                                                                \
      impl().findChildren();                                                                                   \
    impl().isSelfIntersecting();                                                                               \
  }

namespace
{
// The 3D class never compares with the old value and never rebuilds; the
// 2D class rebuilds for bit 21 and, on closed curves, bit 23.
template <class Element> void setFitFlag(Element& e, OdDgBSplineCurveImpl& impl, OdUInt32 mask, bool on)
{
  // The write check comes before everything else: it throws on an element not open for write, and
  // at that point neither the flag nor a cache has been touched.
  e.assertWriteEnabled();
  const bool twoD = !e.is3d();
  // In 2D, setting a flag to the value it already has ends here, with no change notice and no
  // cache dropped. In 3D the same call goes through all the steps that follow.
  if (twoD && impl.bit(mask) == on)
    return;
  // The 3D class marks no graphics change for the first fit flag.
  if (twoD || mask != OdDgBSplineCurveImpl::kFit1)
    e.notifyGeometryChange(true);
  // The bit goes into the property word ahead of the rebuild, so that the rebuild runs with the
  // new value in place and not the old one.
  impl.setBit(mask, on);
  // For a 2D curve, kFit1 rebuilds whether the curve is open or closed, kFit3 only when it is
  // closed, and kFit2 not at all. Changing kFit3 on an open 2D curve thus stores the bit and drops
  // the caches, but leaves the curve itself alone.
  if (twoD && (mask == OdDgBSplineCurveImpl::kFit1 || (mask == OdDgBSplineCurveImpl::kFit3 && impl.isClosed())))
    impl.rebuildNurbsCache();
  // The drawing caches and the derived data are dropped after a possible rebuild, so nothing
  // computed from the curve before the change is left behind.
  impl.invalidateDrawCaches();
  impl.invalidateDerivedData();
}

// A copy of the curve in the other dimension, its components converted.
template <class Element>
OdDgElementPtr convertDimension(const Element& source, OdDgBSplineCurveImpl& impl, bool toThreeD)
{
  // Asking for the dimension the curve already has is an error and not a copy: convertTo2d on a 2D
  // curve throws eWrongObjectType. Callers have to test is3d() first.
  if (source.is3d() == toThreeD)
    throw OdError(eWrongObjectType);
  // The factory throws when the class is not available, so made is never null from here on.
  OdDgElementPtr made = toThreeD ? OdDgElementPtr(odDgCreateBSplineCurve3d().get())
                                 : OdDgElementPtr(odDgCreateBSplineCurve2d().get());
  // The unchecked casts hold because toThreeD chose the class one statement earlier. The reference
  // points into made, so it is valid only as long as made keeps the twin alive.
  OdDgBSplineCurveImpl& target = toThreeD ? static_cast<OdDgBSplineCurve3d&>(*made).impl()
                                          : static_cast<OdDgBSplineCurve2d&>(*made).impl();
  // The twin takes the source's header, symbology, linkages and
  // X-attributes and stays outside any database, but belongs with the
  // source's. Components live only in a database, so the twin owns none:
  // the geometry below travels through its working copy, and it writes its
  // own components (in its dimension) when it joins a database and saves.
  const OdResult twin = toThreeD ? static_cast<OdDgBSplineCurve3d&>(*made).takeTwinOf(source, target.newFields())
                                 : static_cast<OdDgBSplineCurve2d&>(*made).takeTwinOf(source, target.newFields());
  // A failed takeover throws, and the smart pointer then releases the half-made twin. The caller
  // gets a complete element or an exception, not a partly filled curve.
  if (twin != eOk)
    throw OdError(twin);
  // The list is copied before the loop because removeChildId changes the list being read. The ids
  // taken over belong to the source's components; left in place, both curves would refer to the
  // same children.
  const std::vector<OdDgElementId> borrowed = made->childIds();
  for (const OdDgElementId& id : borrowed)
    made->removeChildId(id);
  // The property word is set even if the geometry cannot be loaded, so a curve converted without
  // geometry still carries the source's properties.
  target.setWord(impl.word());
  // The whole definition travels through the working copy; a curve whose
  // components cannot be read converts to a curve without geometry.
  if (impl.loadGeometry())
  {
    // The word is copied a second time because it is read again once loading has succeeded; the
    // twin then starts from the word as it stands with the geometry in memory.
    target.setWord(impl.word());
    // An interpolation curve is carried over by its fit points and end tangents, not by its poles,
    // so the twin remains an interpolation curve and is fitted in its own dimension. All other
    // curves take the branch that copies poles, weights and knots.
    if (impl.isInterpolationCurve())
    {
      OdGePoint3dArray fit;
      int order = 4;
      bool tangents = false, uniform = false;
      OdGeVector3d s, e;
      // The order and the tangents flag are filled only because the call returns them; setFitData
      // is given the points, both tangents, the closed state and the uniform setting.
      impl.getFitData(fit, order, tangents, s, e, uniform);
      // Going to 2D projects the fit points along z before the fit: (3, 4, 5) becomes (3, 4, 0).
      // The tangents are flattened with them, since a z part left in a tangent would pull the
      // fitted curve out of the plane. Going to 3D needs no change, as the points come with z = 0.
      if (!toThreeD)
      {
        for (OdGePoint3d& p : fit)
          p.z = 0.0;
        s.z = e.z = 0.0;
      }
      target.setFitData(fit, s, e, impl.isClosed(), uniform);
    }
    else
    {
      // The poles are a local copy, so clearing z for a 2D twin does not alter the source. They
      // are taken from getPoles; the pole list that getNurbsData returns further down is not used.
      OdGePoint3dArray poles = impl.getPoles();
      if (!toThreeD)
        for (OdGePoint3d& p : poles)
          p.z = 0.0;
      OdGeDoubleArray weights;
      // The rational test is part of the loop condition, so a non-rational curve skips the loop
      // and its weights stay empty. A rational one gets one weight for each pole, in pole order.
      for (int i = 0; impl.isRational() && i < int(poles.size()); ++i)
        weights.append(impl.getWeightAt(i));
      OdGeKnotVector stored;
      int order = 0;
      bool rational = false, closed = false;
      OdGePoint3dArray ignored;
      OdGeKnotVector full;
      // This call supplies the full knot vector, which is converted to the public form that
      // setNurbsData is given together with the poles. If it fails, the twin is left without
      // geometry and the conversion still goes on to the flags and the poles component.
      if (impl.getNurbsData(order, rational, closed, ignored, full, weights) == eOk)
        target.setNurbsData(impl.getOrder(), impl.isRational(), impl.isClosed(), poles,
                            odDgBSplineKnotsToPublicForm(full, impl.getOrder(), false, false), weights);
    }
    // Display flags and the fit options come along unchanged.
    const OdUInt32 keep = OdDgBSplineCurveImpl::kCurveDisplay | OdDgBSplineCurveImpl::kPolygonDisplay |
                          OdDgBSplineCurveImpl::kFit1 | OdDgBSplineCurveImpl::kFit2 | OdDgBSplineCurveImpl::kFit3;
    // Bits outside the mask stay as the twin has them, and bits inside come from the source. With
    // four bits, a mask of 0011, a twin word of 1010 and a source word of 0101 give 1000 | 0001 =
    // 1001.
    target.setWord((target.word() & ~keep) | (impl.word() & keep));
  }
  // The poles component goes across through its own conversion, keeping
  // its extra word, linkages and X-attributes: held by the twin, it joins
  // the database under it and takes the twin's poles when they are written.
  for (const OdDgElementId& id : source.childIds())
  {
    // The source may still list a component that has been erased. It is passed over without being
    // opened, and the search goes on to the next child.
    if (id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    // Children of another kind, such as knots, give a null cast and are skipped. They are not
    // converted here; the knots reach the twin through its working copy.
    const OdDgBSplinePolesElement* poles = dynamic_cast<const OdDgBSplinePolesElement*>(child.get());
    if (!poles)
      continue;
    // A component already in the target dimension is not appended, because it belongs to the
    // source and the twin must not share it. A converted one is a new element that the twin can
    // hold.
    if (poles->is3d() != toThreeD)
    {
      OdDgElementPtr converted = toThreeD ? poles->convertTo3d() : poles->convertTo2d();
      if (!converted.isNull())
        made->appendChild(converted.get());
    }
    // The search ends at the first poles component, converted or not, so the twin receives one at
    // most.
    break;
  }
  return made;
}
} // namespace

// Every change: write check, the graphics marked changed (which tells a
// region the curve bounds), then the derived data and drawing caches go
// stale.
namespace
{
// The B-spline curve extension attached to the element's class (or its
// nearest ancestor), held for the call and released after it, also when
// it throws.
template <class Element> struct BSplineExtension;
// Ties each curve class to the extension protocol for its own dimension. The general template is
// declared without a body, so using it with any other class fails to compile instead of picking a
// wrong protocol.
template <> struct BSplineExtension<OdDgBSplineCurve2d>
{
  typedef OdDgBSplineCurve2dPE type;
};
template <> struct BSplineExtension<OdDgBSplineCurve3d>
{
  typedef OdDgBSplineCurve3dPE type;
};
// Looks up the extension for getParamAtPoint and getArea. A null result is the normal case of no
// extension being attached, and those methods then compute the answer through the implementation
// object.
template <class Element> OdSmartPtr<typename BSplineExtension<Element>::type> bsplineExtension(const Element& e)
{
  typedef typename BSplineExtension<Element>::type PE;
  // The protocol class has no description until it is registered, and without one there is nothing
  // to look up, so the answer is a null pointer and not an error.
  if (!PE::desc())
    return OdSmartPtr<PE>();
  // The lookup starts from isA(), the class the object really has, and not from Element. A derived
  // curve class with an extension of its own is therefore served by that one.
  OdRxObjectPtr x = e.isA()->getX(PE::desc());
  // An attached object of another type makes the cast null, which callers treat like a missing
  // extension. The returned pointer takes over holding the object when x goes out of scope.
  return OdSmartPtr<PE>(dynamic_cast<PE*>(x.get()));
}

// The common opening of the editing methods, run before the implementation changes anything. Since
// it comes first, the change notice is given and the caches are dropped even if the edit itself is
// then refused, for example for an index out of range. Dropping them costs only a new calculation.
template <class Element> void beginChangeOf(Element& e)
{
  // This must stay the first step: it throws when the element is not open for write, before a
  // region is told of a change that will not happen.
  e.assertWriteEnabled();
  e.notifyGeometryChange(true);
  e.impl().invalidateDerivedData();
  e.impl().invalidateDrawCaches();
}
} // namespace
// Lets the shared bodies write beginChange() as if it were a member, while *this supplies the
// concrete class. The bodies are expanded only below, so it is enough for the name to exist here,
// after the text that uses it. It is undefined again after both expansions; the conversions
// further down spell out their own steps.
#define beginChange() beginChangeOf(*this)

// The expansion must follow the helper templates above, because the bodies call them. Values pass
// through to3 on the way in and from3 on the way out, the latter only on eOk, so a failed getter
// leaves the caller's point or array alone. removeFitData saves the state before converting and
// restores it on failure; on success it writes to the children at once. getSplitCurvesAtParams
// skips a part the implementation refuses, so there can be fewer pieces than parts. setClosedFlag
// returns early when nothing changes, before marking the element modified.
DG_BSPLINE_COMMON(OdDgBSplineCurve2d, OdGePoint2d, OdGeVector2d, OdGePoint2dArray)
DG_BSPLINE_COMMON(OdDgBSplineCurve3d, OdGePoint3d, OdGeVector3d, OdGePoint3dArray)
#undef beginChange

// ---------------------------------------------------------------------------
// Conversions to and from geometry-library curves

OdResult OdDgBSplineCurve3d::getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol&) const
{
  // The cached curve belongs to the implementation object and goes stale with the next edit, so
  // the caller is given a copy on the heap, which it then owns and has to delete. The tolerance is
  // unnamed because the copy is exact and nothing is approximated.
  const OdGeNurbCurve3d* c = impl().getNurbsCache();
  if (c)
    curve = new OdGeNurbCurve3d(*c);
  return eOk;
}

OdResult OdDgBSplineCurve2d::getOdGeCurve(OdGeCurve2d*& curve, const OdGeTol&) const
{
  // The cache is 3D for this class too, so the curve has to be flattened before it is handed out.
  // Without a cached curve the method fails with eDegenerateGeometry and leaves the caller's
  // pointer untouched.
  const OdGeNurbCurve3d* c = impl().getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  // The new curve is owned by the caller, as in 3D, and is independent of the element: editing one
  // does not change the other.
  curve = new OdGeNurbCurve2d(OdDgBSplineCurveImpl::nurbCurveTo2d(*c));
  return eOk;
}

// Works in two stages. The input is first turned into a local NURBS curve, and only when that has
// succeeded is the element changed. An unsupported type or a failed conversion therefore returns
// an error with the element's geometry as it was.
OdResult OdDgBSplineCurve3d::setFromOdGeCurve(const OdGeCurve3d& curve, const void*, const OdGeTol&)
{
  assertWriteEnabled();
  OdGeNurbCurve3d nurbs;
  // Building a NURBS curve from an arc or a segment may throw an OdError. This interface reports
  // problems by result code, so the exception is caught and its code returned; other exceptions
  // pass through.
  try
  {
    // type() names the concrete class of the input, and that is what makes each unchecked cast in
    // the cases valid. A new case must pair the enumerator with exactly its own class.
    switch (curve.type())
    {
    case OdGe::kCircArc3d:
      // A circle takes a detour through an elliptical arc, so circles and ellipses share one
      // conversion to NURBS.
      nurbs = OdGeNurbCurve3d(OdGeEllipArc3d(static_cast<const OdGeCircArc3d&>(curve)));
      break;
    case OdGe::kEllipArc3d:
      nurbs = OdGeNurbCurve3d(static_cast<const OdGeEllipArc3d&>(curve));
      break;
    case OdGe::kLineSeg3d:
      nurbs = OdGeNurbCurve3d(static_cast<const OdGeLineSeg3d&>(curve));
      break;
    case OdGe::kNurbCurve3d:
      // A curve that is already NURBS is copied into the local, which lets one call below handle
      // all the accepted types.
      nurbs = static_cast<const OdGeNurbCurve3d&>(curve);
      break;
    default:
      // Curve types not listed, composite curves among them, are refused here before anything has
      // been marked or invalidated.
      return eNotImplementedYet;
    }
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  impl().invalidateDerivedData();
  const OdResult r = impl().setFromNurbCurve(&nurbs, true);
  // The element is marked modified and the change is announced whatever r is. The drawing caches,
  // by contrast, are dropped only after success.
  setModified(true);
  notifyGeometryChange(true);
  if (r == eOk)
    impl().invalidateDrawCaches();
  return r;
}

// The 2D counterpart, with the same two stages: convert into a local curve first, then change the
// element. Here the notices are given before the new definition is set, so they also go out when
// setting it fails.
OdResult OdDgBSplineCurve2d::setFromOdGeCurve(const OdGeCurve2d& curve, const OdGeTol&)
{
  assertWriteEnabled();
  OdGeNurbCurve2d nurbs;
  try
  {
    // The same rule as in 3D: each enumerator is paired with its own class, since the casts are
    // not checked at run time.
    switch (curve.type())
    {
    case OdGe::kCircArc2d:
      // As in 3D, a circle goes through an elliptical arc to reach the NURBS form.
      nurbs = OdGeNurbCurve2d(OdGeEllipArc2d(static_cast<const OdGeCircArc2d&>(curve)));
      break;
    case OdGe::kEllipArc2d:
      nurbs = OdGeNurbCurve2d(static_cast<const OdGeEllipArc2d&>(curve));
      break;
    case OdGe::kLineSeg2d:
      nurbs = OdGeNurbCurve2d(static_cast<const OdGeLineSeg2d&>(curve));
      break;
    case OdGe::kNurbCurve2d:
      nurbs = static_cast<const OdGeNurbCurve2d&>(curve);
      break;
    default:
      return eNotImplementedYet;
    }
  }
  catch (const OdError& e)
  {
    // Returned before setModified, so a conversion that throws leaves the element unmarked and its
    // caches intact.
    return e.code();
  }
  setModified(true);
  notifyGeometryChange(true);
  impl().invalidateDerivedData();
  // The 2D entry point of the implementation takes the flat curve as it is, so no lifting to 3D is
  // needed here.
  const OdResult r = impl().setFromNurbCurve2d(&nurbs, true);
  if (r == eOk)
    impl().invalidateDrawCaches();
  return r;
}

namespace
{
// The closed form a closed curve is stored in: poles once around.
OdResult storeClosed(OdDgBSplineCurveImpl& impl, const OdGeNurbCurve3d& curve)
{
  int degree = 0;
  bool rational = false, periodic = false;
  OdGeKnotVector knots;
  OdGePoint3dArray ctrl;
  OdGeDoubleArray weights;
  // The definition is taken apart into locals because the knots, poles and weights are rewritten
  // below, while the curve passed in is const and is still needed by the caller for comparison.
  curve.getDefinitionData(degree, rational, periodic, knots, ctrl, weights);
  // An empty knot vector means the curve has no definition to convert. Stopping here keeps
  // setRange and the periodic conversion from working on nothing; the callers answer the error by
  // trying the open form.
  if (knots.isEmpty())
    return eDegenerateGeometry;
  // The knots are brought to 0..1 before the conversion to the periodic form: 0, 0, 0, 0, 2, 4, 4,
  // 4, 4 becomes 0, 0, 0, 0, 0.5, 1, 1, 1, 1. The parameter range of the input is not kept, which
  // is why sameCurve normalises the knots and sameShape samples by fraction.
  knots.setRange(0.0, 1.0);
  // Rewrites knots, poles and weights in place, so the three must be passed on together
  // afterwards. Mixing one of them with the original definition would describe another curve.
  NURBSTools2::toPeriodicForm(degree, knots, ctrl, weights);
  // The implementation takes the order, one more than the degree: a cubic with degree 3 is passed
  // as 4. The closed argument is always true here. For a non-rational curve the weights are
  // replaced by an empty array, whatever the conversion left in them.
  return impl.setNurbsData(degree + 1, rational, true, ctrl, knots, rational ? weights : OdGeDoubleArray());
}
} // namespace

OdResult OdDgBSplineCurve3d::setFromNurbCurve(const OdGeNurbCurve3d& curve, const OdGeVector3d*, double,
                                              bool keepOpenForm)
{
  // The write check, the notice and the dropping of derived data all come before the curve is
  // examined, so they take effect whichever form is stored and even if storing fails.
  assertWriteEnabled();
  notifyGeometryChange(true);
  impl().invalidateDerivedData();
  OdResult r;
  // An open curve has only one form, and a caller can also insist on the open form for a closed
  // one. Both cases store the definition directly and need no check afterwards.
  if (keepOpenForm || !curve.isClosed())
    r = impl().setFromNurbCurve(&curve, false);
  else
  {
    // The closed form is written into the element first and judged afterwards, because the test
    // needs the curve that the element itself gives back from it.
    r = storeClosed(impl(), curve);
    // The closed form must give back the same curve; otherwise the curve
    // is kept in its open form.
    OdGeNurbCurve3d rebuilt;
    // The order of the tests matters. The curve is read back only if storing succeeded, and
    // rebuilt is compared only if reading it succeeded. Any of the three failing leads to the open
    // form, which overwrites what was stored; r then holds the result of that second attempt, so
    // an error from storeClosed does not reach the caller.
    if (r != eOk || !impl().getNurbCurve(rebuilt) || !sameShape(rebuilt, curve, 1e-6))
      r = impl().setFromNurbCurve(&curve, false);
  }
  // By now r belongs to the form that was kept, so the drawing caches are dropped once for
  // whichever path succeeded.
  if (r == eOk)
    impl().invalidateDrawCaches();
  return r;
}

OdResult OdDgBSplineCurve2d::setFromNurbCurve(const OdGeNurbCurve2d& curve, double, bool keepOpenForm)
{
  assertWriteEnabled();
  notifyGeometryChange(true);
  impl().invalidateDerivedData();
  // The 2D curve is lifted to 3D once, because the closure test, storeClosed and the comparison
  // all work on 3D curves. Using the same lifted curve for storing and for comparing keeps the
  // check free of differences from a second conversion.
  const OdGeNurbCurve3d three = OdDgBSplineCurveImpl::nurbCurveFrom2d(curve, false);
  OdResult r;
  // The open path hands over the original 2D curve and not the lifted one, since the
  // implementation has an entry for it.
  if (keepOpenForm || !three.isClosed())
    r = impl().setFromNurbCurve2d(&curve, false);
  else
  {
    // As for 3D curves: a closed form that is not the same curve (a seam
    // that is not smooth enough for the periodic form) stays open.
    r = storeClosed(impl(), three);
    OdGeNurbCurve3d rebuilt;
    // The same three tests in the same order as in 3D, with rebuilt compared against the lifted
    // curve. A tolerance of 1e-6 applies to the poles, weights and normalised knots or, failing
    // that, to the 65 sampled points.
    if (r != eOk || !impl().getNurbCurve(rebuilt) || !sameShape(rebuilt, three, 1e-6))
      r = impl().setFromNurbCurve(&three, false);
  }
  if (r == eOk)
    impl().invalidateDrawCaches();
  return r;
}
