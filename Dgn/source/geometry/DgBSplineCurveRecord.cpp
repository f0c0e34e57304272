/*
 * Holds a B-spline curve in three layers: a property word and counts in the owner's record, pole,
 * knot and weight arrays kept in child components, and a kernel curve built from those arrays.
 * Reading goes down the layers on demand: loadGeometry fills the arrays from the components, then
 * buildNurbsCache makes the curve. An edit takes a saved state, changes the word and arrays,
 * rebuilds the curve and ends in commit, which puts the saved state back on failure or marks the
 * change pending and flushes it to the components. The loaded, pending and cache-valid flags say
 * which layers agree, so they have to change together with the data they describe.
 */
#include "geometry/DgBSplineCurveRecord.h"

#include <algorithm>
#include <cmath>

#include "database/DgDatabase.h"
#include "storage/DgFiler.h"
#include "geometry/DgNurbsData.h"
#include "elements/DgPoolLock.h"
#include "elements/DgRecordFields.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdGeTol.h"
#include "geometry/DgBSplineCurveElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// The reader is made anew for each field access, so a value read after patchRecord comes from the
// current record bytes.
OdByteReader recordOf(const OdDgElement& e)
{
  const OdDgByteArray& r = e.recordBytes();
  return OdByteReader(r.data(), r.size());
}

// Squared lengths are compared, which spares a square root; a length equal to the tolerance still
// counts as zero.
bool isZero(const OdGeVector3d& v) { return v.lengthSqrd() <= OdGeGlobals::tolerance.equalPoint() * OdGeGlobals::tolerance.equalPoint(); }

// The largest order the property word can hold; a pole count beyond what
// any record can hold never reaches the geometry library.
constexpr int kMaxOrder = 33;
} // namespace

OdDgBSplineCurveImpl::OdDgBSplineCurveImpl(OdDgElement& owner) : m_owner(owner) {}

// The word follows the display header directly, or four bytes later when the element is a complex
// header. Those four bytes hold the child count, which flushToChildren patches at this offset
// minus 4. With a header of 100 bytes the word starts at 100 or at 104.
std::size_t OdDgBSplineCurveImpl::wordAt(const OdDgElement& element)
{
  return element.displayHeader().size() +
         (element.displayHeader().isComplexHeader() ? 4 : 0);
}

// The record is the first source; the fallback member answers when the field cannot be read from
// it, so the flags work before the record has room for them.
OdUInt32 OdDgBSplineCurveImpl::word() const
{
  OdUInt32 w = 0;
  return readField(recordOf(m_owner), m_owner.header().attributeStart(), wordAt(m_owner),
                   kWordField, w)
           ? w
           : m_wordFallback;
}

void OdDgBSplineCurveImpl::setWord(OdUInt32 w)
{
  // The fallback is set before the comparison below. When the record cannot give the word, word()
  // then returns this new value, the two match, and the method ends without patching the record or
  // marking the element modified.
  m_wordFallback = w;
  const std::size_t at = wordAt(m_owner);
  if (word() == w)
    return;
  std::vector<OdUInt8> bytes;
  OdDgRecordFields::putU32(bytes, w);
  if (m_owner.patchRecord(at, bytes.data(), bytes.size()))
    m_owner.setModified(true);
}

// Reads the count kept in the owner's own record, with 0 for a record that does not reach that
// far. getStoredPoleCount asks the poles component instead.
OdUInt32 OdDgBSplineCurveImpl::storedPoleCountField() const
{
  OdUInt32 count = 0;
  return readField(recordOf(m_owner), m_owner.header().attributeStart(), wordAt(m_owner),
                   kPoleCountField, count)
           ? count
           : 0;
}

OdUInt32 OdDgBSplineCurveImpl::storedKnotCountField() const
{
  OdUInt32 count = 0;
  return readField(recordOf(m_owner), m_owner.header().attributeStart(), wordAt(m_owner),
                   kKnotCountField, count)
           ? count
           : 0;
}

void OdDgBSplineCurveImpl::setOrder(int order)
{
  if (order < 2)
    return;
  // The low five bits hold the order minus 2, so order 4 is stored as 2 and order 33 as 31. The
  // other bits of the word are carried over unchanged.
  setWord((word() & ~0x1Fu) | (OdUInt32(order - 2) & 0x1F));
}

// Forgets the component ids, the arrays and the cached curve, but leaves the property word as it
// is. The pending flag is dropped too, so an edit that has not been flushed is lost here.
void OdDgBSplineCurveImpl::reset()
{
  m_polesId = m_knotsId = m_weightsId = OdDgElementId();
  m_poles.clear();
  m_weights.clear();
  m_storedKnots = OdGeKnotVector(1e-9);
  m_fitPoints.clear();
  m_startTangent = m_endTangent = OdGeVector3d();
  m_cache = OdGeNurbCurve3d();
  setWriteBackPending(false);
  setGeometryLoaded(false);
  setNurbsCacheValid(false);
  m_derivedStale = true;
  m_selfIntersecting = false;
  m_fillDeviation = -1.0;
  m_planarKnown = false;
}

// The snapshot covers what an edit can change: the word, the arrays, the cached curve and the
// three flags. Component ids and the derived answers (crossing, fill, planarity) are not in it.
// Taken before loadGeometry, it records the curve as not loaded, and restoring it makes the next
// use read the components again.
OdDgBSplineCurveImpl::State OdDgBSplineCurveImpl::saveState() const
{
  State s;
  s.word = word();
  s.poles = m_poles;
  s.weights = m_weights;
  s.storedKnots = m_storedKnots;
  s.fitPoints = m_fitPoints;
  s.startTangent = m_startTangent;
  s.endTangent = m_endTangent;
  s.cache = m_cache;
  s.loaded = m_loaded;
  s.pending = m_pending;
  s.cacheValid = m_cacheValid;
  return s;
}

// Putting the word back goes through setWord, so the record is patched again if the failed edit
// had changed it.
void OdDgBSplineCurveImpl::restoreState(const State& s)
{
  setWord(s.word);
  m_poles = s.poles;
  m_weights = s.weights;
  m_storedKnots = s.storedKnots;
  m_fitPoints = s.fitPoints;
  m_startTangent = s.startTangent;
  m_endTangent = s.endTangent;
  m_cache = s.cache;
  setGeometryLoaded(s.loaded);
  setWriteBackPending(s.pending);
  setNurbsCacheValid(s.cacheValid);
}

namespace
{
// A count read from the stream may claim only the bytes that follow it.
std::size_t undoCount(OdDgFiler& filer, std::size_t itemSize)
{
  const OdInt32 n = filer.readInt32();
  // The division by itemSize avoids an overflow that multiplying the count could cause. With 50
  // bytes left and items of 24 bytes, a count of 2 passes and a count of 3 throws, as does a
  // negative one, before memory is reserved for it.
  const OdUInt64 left = filer.length() > filer.tell() ? filer.length() - filer.tell() : 0;
  if (n < 0 || static_cast<OdUInt64>(n) > left / itemSize)
    throw OdError(eEndOfFile);
  return static_cast<std::size_t>(n);
}

void writePoints(OdDgFiler& filer, const OdGePoint3dArray& points)
{
  filer.writeInt32(static_cast<OdInt32>(points.size()));
  for (const OdGePoint3d& p : points)
    filer.writePoint3d(p);
}

OdGePoint3dArray readPoints(OdDgFiler& filer)
{
  OdGePoint3dArray out;
  // A point takes 24 bytes, three doubles of 8.
  const std::size_t n = undoCount(filer, 24);
  out.reserve(static_cast<unsigned>(n));
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(filer.readPoint3d());
  return out;
}
} // namespace

void OdDgBSplineCurveImpl::writeUndoFields(OdDgFiler& filer) const
{
  // The order of the writes is the format: readUndoFields reads the same sequence back, so a field
  // added here has to be added there at the same place. The cached curve is left out, since it can
  // be rebuilt from the arrays.
  const State s = saveState();
  filer.writeInt32(static_cast<OdInt32>(s.word));
  writePoints(filer, s.poles);
  filer.writeInt32(static_cast<OdInt32>(s.weights.size()));
  for (double w : s.weights)
    filer.writeDouble(w);
  filer.writeInt32(s.storedKnots.length());
  for (int i = 0; i < s.storedKnots.length(); ++i)
    filer.writeDouble(s.storedKnots[i]);
  writePoints(filer, s.fitPoints);
  // Tangents travel as points measured from the origin, and asVector turns them back on reading.
  filer.writePoint3d(OdGePoint3d::kOrigin + s.startTangent);
  filer.writePoint3d(OdGePoint3d::kOrigin + s.endTangent);
  filer.writeInt16(s.loaded ? 1 : 0);
  filer.writeInt16(s.pending ? 1 : 0);
}

void OdDgBSplineCurveImpl::readUndoFields(OdDgFiler& filer)
{
  // Read aside: a stream that ends early leaves the curve as it was.
  State s;
  s.word = static_cast<OdUInt32>(filer.readInt32());
  s.poles = readPoints(filer);
  const std::size_t weights = undoCount(filer, 8);
  for (std::size_t i = 0; i < weights; ++i)
    s.weights.push_back(filer.readDouble());
  const std::size_t knots = undoCount(filer, 8);
  std::vector<double> k(knots);
  for (double& v : k)
    v = filer.readDouble();
  s.storedKnots.set(static_cast<int>(k.size()), k.data());
  s.fitPoints = readPoints(filer);
  s.startTangent = filer.readPoint3d().asVector();
  s.endTangent = filer.readPoint3d().asVector();
  s.loaded = filer.readInt16() == 1;
  // The pending flag is read to step over it; its value is replaced by the rule below.
  filer.readInt16();
  // The components are rewritten from what came back; a form written
  // before anything was loaded brings nothing back, and rewriting from it
  // would empty the components.
  s.pending = s.loaded;
  // The stream does not carry the cached curve, so the next query builds it from the arrays just
  // read.
  s.cacheValid = false;
  restoreState(s);
  m_derivedStale = true;
  m_selfIntersecting = false;
  invalidateDrawCaches();
}

bool OdDgBSplineCurveImpl::is3dOwner() const { return m_owner.is3d(); }

// ---------------------------------------------------------------------------
// Components

void OdDgBSplineCurveImpl::findChildren() const
{
  // One pass fills all three ids from the element types of the children. An id whose component is
  // not met keeps its earlier value, and if two children have the same type the later one wins.
  for (const OdDgElementId& id : m_owner.childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    switch (child->getElementType())
    {
    case 21:
      m_polesId = id;
      break;
    case 26:
      m_knotsId = id;
      break;
    case 28:
      m_weightsId = id;
      break;
    default:
      break;
    }
  }
}

namespace
{
template <class T> OdSmartPtr<T> openAs(const OdDgElementId& id)
{
  // A null, erased or differently typed element gives a null pointer, since the dynamic_cast fails
  // quietly. Callers therefore test the result instead of catching anything.
  if (id.isNull() || id.isErased())
    return OdSmartPtr<T>();
  OdDgElementPtr e = id.openObject();
  return OdSmartPtr<T>(dynamic_cast<T*>(e.get()));
}
} // namespace

// Asks the component without loading the geometry. For a fit curve the stored list also carries
// two tangent points, so 5 fit points flushed by flushToChildren are counted as 7.
OdUInt32 OdDgBSplineCurveImpl::getStoredPoleCount() const
{
  if (m_polesId.isNull())
    findChildren();
  OdSmartPtr<OdDgBSplinePolesElement> p = openAs<OdDgBSplinePolesElement>(m_polesId);
  return p.isNull() ? 0 : p->getNumPoles();
}

OdUInt32 OdDgBSplineCurveImpl::getStoredKnotCount() const
{
  if (m_knotsId.isNull())
    findChildren();
  OdSmartPtr<OdDgBSplineKnots> k = openAs<OdDgBSplineKnots>(m_knotsId);
  return k.isNull() ? 0 : k->getNumKnots();
}

bool OdDgBSplineCurveImpl::loadGeometry() const
{
  // The flag is tested once without the lock and again under it, because another thread may have
  // loaded the geometry while this one waited. Poles are required; without them the method returns
  // false and the arrays stay untouched. Knots and weights may be absent.
  if (m_loaded)
    return true;
  OdDgElementPoolLock lock(m_owner.elementId(), m_owner.database());
  if (m_loaded)
    return true;
  OdGePoint3dArray points;
  if (!readPolesChild(points))
    return false;
  OdGeKnotVector knots(1e-9);
  readKnotsChild(knots);
  OdGeDoubleArray weights;
  readWeightsChild(weights);
  if (isInterpolationCurve())
  {
    const unsigned n = points.size();
    m_startTangent = m_endTangent = OdGeVector3d();
    // The last two stored points encode the tangents: first point plus start tangent, then last
    // point minus end tangent. On the x axis, stored values 0, 10, 1, 8 give a start tangent of 1
    // - 0 = 1, an end tangent of 10 - 8 = 2, and fit points 0 and 10. Three points or fewer are
    // taken as fit points without tangents. flushToChildren writes the same layout.
    if (n > 3)
    {
      m_startTangent = points[n - 2] - points[0];
      m_endTangent = points[n - 3] - points[n - 1];
      points.resize(n - 2);
    }
    m_fitPoints = points;
    // Poles and weights of a fit curve are derived data; computePolesFromFitCache fills them once
    // the curve has been built.
    m_poles.clear();
    m_weights.clear();
    m_storedKnots = knots;
  }
  else
  {
    m_poles = points;
    m_storedKnots = knots;
    if (isRational())
    {
      // The weights must pair one to one with the poles, so a list that is short or missing is
      // filled up with 1.0 and a surplus is cut off.
      if (weights.size() != points.size())
        weights.resize(points.size(), 1.0);
      m_weights = weights;
    }
    else
      m_weights.clear();
  }
  // The flag is set last, because callers that see it set read the arrays without taking the lock.
  setGeometryLoaded(true);
  return true;
}

bool OdDgBSplineCurveImpl::readPolesChild(OdGePoint3dArray& points) const
{
  if (m_polesId.isNull())
    findChildren();
  OdSmartPtr<OdDgBSplinePolesElement> polesChild = openAs<OdDgBSplinePolesElement>(m_polesId);
  if (polesChild.isNull())
    return false;
  points.clear();
  for (const OdGePoint3d& p : polesChild->getPoles())
    points.append(p);
  // A component that opens but holds no points counts as a failure, just as a missing one does.
  return !points.isEmpty();
}

void OdDgBSplineCurveImpl::readKnotsChild(OdGeKnotVector& knots) const
{
  // No search for children happens here: the id has to be known from an earlier findChildren,
  // which readPolesChild runs when it lacks the poles id. Without a component the list stays
  // empty, and the build then starts from no stored knots.
  if (OdSmartPtr<OdDgBSplineKnots> k = openAs<OdDgBSplineKnots>(m_knotsId))
    for (double v : k->getValues())
      knots.append(v);
}

void OdDgBSplineCurveImpl::readWeightsChild(OdGeDoubleArray& weights) const
{
  // Only a rational curve looks for a weights component it has not met.
  if (m_weightsId.isNull() && isRational())
    findChildren();
  if (OdSmartPtr<OdDgBSplineWeights> w = openAs<OdDgBSplineWeights>(m_weightsId))
    for (double v : w->getValues())
      weights.append(v);
}

bool OdDgBSplineCurveImpl::writePolesChild(OdDgDatabase& db, const OdGePoint3dArray& poles)
{
  // A poles component of the other dimension gives way to a new one.
  const bool threeD = m_owner.is3d();
  // A component taken in with the curve (a converted one) is used before
  // a new one is made.
  if (m_polesId.isNull())
    findChildren();
  OdDgElementPtr polesChild = m_polesId.isNull() ? OdDgElementPtr() : db.openForWrite(m_polesId);
  // The id is renewed with the component, so later writes reach the new one. A component that
  // cannot be opened for writing is also replaced by a new child.
  if (polesChild.isNull() || polesChild->is3d() != threeD)
  {
    if (!polesChild.isNull())
      polesChild->erase(true);
    polesChild = m_owner.addNewChild(threeD ? OdDgBSplinePoles3d::desc() : OdDgBSplinePoles2d::desc());
    if (polesChild.isNull())
      return false;
    m_polesId = polesChild->elementId();
  }
  std::vector<OdGePoint3d> list(poles.begin(), poles.end());
  return dynamic_cast<OdDgBSplinePolesElement&>(*polesChild).replacePoles(list) == eOk;
}

bool OdDgBSplineCurveImpl::writeKnotsChild(OdDgDatabase& db, const OdGeKnotVector& stored, OdUInt32 poleCount,
                                           bool fit)
{
  // An empty list means that no knots are stored: both knot bits are cleared and an existing
  // component is erased, so that the word and the children tell the same story.
  if (stored.isEmpty())
  {
    setStoredKnots(false);
    setLongKnotList(false);
    if (!m_knotsId.isNull())
    {
      if (OdDgElementPtr k = db.openForWrite(m_knotsId))
        k->erase(true);
      m_knotsId = OdDgElementId();
    }
    return true;
  }
  setStoredKnots(true);
  // The long-list bit separates the full knot forms from the short ones by length alone. With 6
  // poles of order 4, an open curve stores 10 or 2 knots and a closed one 7 or 5; the limit of 7
  // puts 10 and 7 on the long side. A fit curve never sets the bit.
  setLongKnotList(OdUInt32(stored.length()) >= poleCount + 1 && !fit);
  OdDgElementPtr k = m_knotsId.isNull() ? OdDgElementPtr() : db.openForWrite(m_knotsId);
  if (k.isNull())
  {
    k = m_owner.addNewChild(OdDgBSplineKnots::desc());
    if (k.isNull())
      return false;
    m_knotsId = k->elementId();
  }
  std::vector<double> values(stored.getArray().begin(), stored.getArray().end());
  return dynamic_cast<OdDgBSplineKnots&>(*k).setValues(values) == eOk;
}

bool OdDgBSplineCurveImpl::writeWeightsChild(OdDgDatabase& db, const OdGeDoubleArray& weights)
{
  // A curve without weights keeps no weights component; leaving an old one would give the element
  // data that its poles no longer match.
  if (weights.isEmpty())
  {
    if (!m_weightsId.isNull())
    {
      if (OdDgElementPtr w = db.openForWrite(m_weightsId))
        w->erase(true);
      m_weightsId = OdDgElementId();
    }
    return true;
  }
  OdDgElementPtr w = m_weightsId.isNull() ? OdDgElementPtr() : db.openForWrite(m_weightsId);
  if (w.isNull())
  {
    w = m_owner.addNewChild(OdDgBSplineWeights::desc());
    if (w.isNull())
      return false;
    m_weightsId = w->elementId();
  }
  std::vector<double> values(weights.begin(), weights.end());
  return dynamic_cast<OdDgBSplineWeights&>(*w).setValues(values) == eOk;
}

bool OdDgBSplineCurveImpl::flushToChildren()
{
  // With nothing pending the components already hold the geometry. On a failure further down the
  // method returns with the pending flag still set, so the arrays in memory remain the valid copy
  // and a later call writes them again.
  if (!m_pending)
    return true;
  OdDgDatabase* db = m_owner.elementId().database();
  if (!db)
    return false;   // outside a database the geometry stays in memory
  OdDgElementPoolLock lock(m_owner.elementId(), db);
  // Existing components are looked up before writing, so that the knots and weights go into them
  // and no second component of the same kind is added.
  if (m_polesId.isNull() || m_knotsId.isNull() || m_weightsId.isNull())
    findChildren();
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  const bool fit = isInterpolationCurve();
  if (fit)
  {
    poles = m_fitPoints;
    // Without fit points there is no first or last point to hang the tangents on, so nothing is
    // appended.
    if (!m_fitPoints.isEmpty())
    {
      poles.append(m_fitPoints[0] + m_startTangent);
      poles.append(m_fitPoints[m_fitPoints.size() - 1] - m_endTangent);
    }
  }
  else
  {
    poles = m_poles;
    weights = m_weights;
  }
  // A fit curve given uniform spacing keeps its computed knots in memory
  // only: written, they would set the stored-knots bit and every later build
  // (also after the file is read back) would space the curve by chords.
  const OdGeKnotVector none(1e-9);
  const OdGeKnotVector& stored = (fit && !hasStoredKnots()) ? none : m_storedKnots;
  // The knot list was chosen above, before writeKnotsChild changes the stored-knots bit that the
  // choice depends on. The calls stop at the first failure, in which case the counts in the record
  // are not touched.
  if (!writePolesChild(*db, poles) || !writeKnotsChild(*db, stored, poles.size(), fit) ||
      !writeWeightsChild(*db, weights))
    return false;
  // The counts of the header follow the components.
  const std::size_t at = wordAt(m_owner);
  // Both counts are patched in one write of 8 bytes starting at the pole count. The pole count of
  // a fit curve includes the two tangent points, matching the length of the component.
  const OdUInt32 counts[2] = {poles.size(), OdUInt32(stored.length())};
  std::vector<OdUInt8> bytes;
  for (OdUInt32 c : counts)
    OdDgRecordFields::putU32(bytes, c);
  m_owner.patchRecord(at + kPoleCountField, bytes.data(), bytes.size());
  if (m_owner.displayHeader().isComplexHeader())
  {
    // Children are counted anew because the writes above may have erased or added components;
    // erased ones still appear in the id list and are skipped.
    OdUInt32 children = 0;
    for (const OdDgElementId& id : m_owner.childIds())
      if (!id.isErased())
        ++children;
    std::vector<OdUInt8> count;
    OdDgRecordFields::putU32(count, children);
    m_owner.patchRecord(at - 4, count.data(), count.size());
  }
  m_owner.setModified(true);
  setWriteBackPending(false);
  return true;
}

// ---------------------------------------------------------------------------
// The cached curve

OdResult OdDgBSplineCurveImpl::buildNurbsCache() const
{
  if (m_cacheValid)
    return eOk;
  // Loading comes before the lock below, as loadGeometry takes one of its own. The valid flag is
  // then tested a second time, since another thread may have finished the build in the meantime.
  if (!m_loaded && !loadGeometry())
    return eDegenerateGeometry;
  OdDgElementPoolLock lock(m_owner.elementId(), m_owner.database());
  if (m_cacheValid)
    return eOk;
  OdResult result = eOk;
  try
  {
    const int order = getOrder();
    if (isInterpolationCurve())
    {
      // The fit points are handed to the builder in the stored layout, with the two tangent points
      // appended, so it can treat them like a list read from the component.
      OdGePoint3dArray pts = m_fitPoints;
      if (!m_fitPoints.isEmpty())
      {
        pts.append(m_fitPoints[0] + m_startTangent);
        pts.append(m_fitPoints[m_fitPoints.size() - 1] - m_endTangent);
      }
      const OdDgBSplineDefinitionData d =
          odDgBSplineBuildFitData(pts, m_storedKnots.getArray(), order, isClosed());
      // The stored-knots bit selects the spacing: set means chords, clear means equal steps.
      // Losing that bit would therefore change the shape of the curve between its fit points.
      m_cache.setFitData(d.points, d.startTangent, d.endTangent,
                         hasStoredKnots() ? OdGe::kChord : OdGe::kUniform, OdGeGlobals::tolerance);
    }
    else
    {
      if (order > kMaxOrder)
        throw OdError(eInvalidInput);
      OdGeDoubleArray w;
      // The builder gets one positive-signed weight per pole, with 1.0 where the curve has none.
      // For a curve without the rational bit they are removed again after the build, so the cached
      // curve is not rational.
      if (!m_weights.isEmpty())
        for (double v : m_weights)
          w.append(std::fabs(v));
      else
        w.resize(m_poles.size(), 1.0);
      OdDgBSplineDefinitionData d =
          odDgBSplineBuildNurbsData(m_poles, w, m_storedKnots.getArray(), order, isClosed());
      if (!isRational())
        d.weights.clear();
      d.reduceKnotMultiplicity();
      OdGeKnotVector kv(d.knots, 1e-9);
      // The kernel takes a degree, one less than the order. The curve is set as not periodic even
      // when the closed bit is on; closing is already worked into the points and knots by the
      // builder.
      m_cache.set(d.order - 1, kv, d.points, d.weights, false);
    }
  }
  catch (const OdError& e)
  {
    result = e.code();
  }
  // After an error the cached curve may be half set, so its flag is cleared and getNurbsCache will
  // not hand it out.
  setNurbsCacheValid(result == eOk);
  if (m_cacheValid)
    computePolesFromFitCache();
  return result;
}

void OdDgBSplineCurveImpl::computePolesFromFitCache() const
{
  if (!m_cacheValid || !isInterpolationCurve())
    return;
  try
  {
    // A fit curve answers questions about poles and weights from these arrays, which are copied
    // out of the built curve. If that fails, the knots are emptied, so that no list of a wrong
    // length is kept.
    m_storedKnots = odDgBSplineKnotsToStoredForm(m_cache.knots(), getOrder(), true);
    m_cache.getControlPoints(m_poles);
    if (m_cache.isRational())
      m_cache.getWeights(m_weights);
    else
      m_weights.clear();
  }
  catch (const OdError&)
  {
    m_storedKnots = OdGeKnotVector(1e-9);
  }
}

OdResult OdDgBSplineCurveImpl::rebuildNurbsCache() const
{
  // The flag has to be cleared first, because buildNurbsCache returns at once while it is set.
  setNurbsCacheValid(false);
  m_planarKnown = false;
  return buildNurbsCache();
}

bool OdDgBSplineCurveImpl::ensureNurbsCache() const { return m_cacheValid || buildNurbsCache() == eOk; }

// The pointer refers to the member itself, not to a copy, so its contents change with the next
// edit or rebuild; getNurbCurve gives a copy to keep. With build false a missing cache gives null
// and nothing is computed.
const OdGeNurbCurve3d* OdDgBSplineCurveImpl::getNurbsCache(bool build) const
{
  if (m_cacheValid)
    return &m_cache;
  if (!build)
    return nullptr;
  return ensureNurbsCache() ? &m_cache : nullptr;
}

bool OdDgBSplineCurveImpl::getNurbCurve(OdGeNurbCurve3d& curve, bool build) const
{
  const OdGeNurbCurve3d* c = getNurbsCache(build);
  if (c)
    curve = *c;
  return c != nullptr;
}

// ---------------------------------------------------------------------------
// Changes

OdResult OdDgBSplineCurveImpl::commit(const State& saved, OdResult built)
{
  // The saved state must date from before the first change to the word or arrays, since it is the
  // sole way back when the new definition does not build.
  if (built != eOk)
  {
    restoreState(saved);
    return built;
  }
  // Pending is set before the flush, which would otherwise do nothing. The result of the flush is
  // not passed on: if the components cannot be written, for example outside a database, the edit
  // still succeeds in memory and stays pending.
  setWriteBackPending(true);
  m_derivedStale = true;
  m_planarKnown = false;
  invalidateFillShell();
  flushToChildren();
  return eOk;
}

OdResult OdDgBSplineCurveImpl::setNurbsData(int order, bool rational, bool closed, const OdGePoint3dArray& poles,
                                            const OdGeKnotVector& knots, const OdGeDoubleArray& weights)
{
  const State saved = saveState();
  // The result is not checked, because a curve without readable components can still be given a
  // new definition; the arrays are replaced below.
  loadGeometry();
  setOrder(order);
  setRational(rational);
  setClosedFlag(closed);
  setCurveForm(0);
  m_poles = poles;
  m_weights = weights;
  m_fitPoints.clear();
  // The order is read back from the word, since setOrder ignores values below 2 and the earlier
  // order then remains in force.
  const int k = getOrder();
  OdGeKnotVector full = odDgBSplineBuildFullKnots(knots, k, int(poles.size()), closed, false);
  // Stored knots run from 0 to 1 (pieces of a split curve do not).
  if (full.length() > 1)
  {
    // Knots running from 2 to 6 are mapped onto 0 to 1, so an inner knot at 3 becomes 0.25. The
    // test last > first leaves a list of equal knots alone, which has no range to scale.
    const double first = full[0], last = full[full.length() - 1];
    if ((std::fabs(first) > 1e-10 || std::fabs(last - 1.0) > 1e-10) && last > first)
      full.setRange(0.0, 1.0);
  }
  m_storedKnots = odDgBSplineKnotsToStoredForm(full, k, false);
  setGeometryLoaded(true);
  return commit(saved, rebuildNurbsCache());
}

OdResult OdDgBSplineCurveImpl::setFitData(const OdGePoint3dArray& fitPoints, const OdGeVector3d& start,
                                          const OdGeVector3d& end, bool closed, bool uniformKnots)
{
  const State saved = saveState();
  loadGeometry();
  m_fitPoints = fitPoints;
  m_startTangent = start;
  m_endTangent = end;
  // The knots belong to the old points; emptied here, they are computed by the rebuild and copied
  // back by computePolesFromFitCache.
  m_storedKnots = OdGeKnotVector(1e-9);
  m_poles.clear();
  m_weights.clear();
  // The flags are gathered in a local copy and written with a single setWord, so the record goes
  // straight from the old set of bits to the new one. The two tangent bits have to agree with the
  // vectors stored above.
  OdUInt32 w = word();
  w = (w & ~0x1Fu) | 2u;   // order 4
  w = isZero(start) ? (w | kStartTangentZero) : (w & ~kStartTangentZero);
  w = isZero(end) ? (w | kEndTangentZero) : (w & ~kEndTangentZero);
  w = closed ? (w | kClosed) : (w & ~kClosed);
  w = uniformKnots ? (w & ~kStoredKnots) : (w | kStoredKnots);
  w = (w & ~kFormMask) | (1u << 17);
  setWord(w);
  setGeometryLoaded(true);
  return commit(saved, rebuildNurbsCache());
}

// Replaces the definition without keeping a way back: callers save the state first and decide
// whether a failure restores it. The pending flag is set even when the rebuild fails.
OdResult OdDgBSplineCurveImpl::takeFromCurve(const OdGeNurbCurve3d& curve, bool useFitData)
{
  if (useFitData && curve.hasFitData())
  {
    OdGePoint3dArray fit;
    OdGeTol tol(1e-10);
    bool tangents = false;
    OdGeVector3d s, e;
    OdGe::OdGeKnotParameterization spacing = OdGe::kChord;
    curve.getFitData(fit, tol, tangents, s, e, spacing);
    m_fitPoints = fit;
    m_startTangent = s;
    m_endTangent = e;
    m_poles.clear();
    m_weights.clear();
    m_storedKnots = OdGeKnotVector(1e-9);
    OdUInt32 w = word();
    w = (w & ~kFormMask) | (1u << 17);
    w |= kFit1 | kFit2 | kFit3;
    // The record knows two spacings: equal steps (knots not stored) and
    // chords. A curve fitted with equal steps keeps them; any other spacing
    // is built by chords, as the stored-knots bit says.
    w = spacing == OdGe::kUniform ? (w & ~kStoredKnots) : (w | kStoredKnots);
    w = curve.isClosed() ? (w | kClosed) : (w & ~kClosed);
    w = (w & ~0x1Fu) | 2u;
    setWord(w);
  }
  else
  {
    int degree = 0;
    bool rational = false, periodic = false;
    OdGeKnotVector knots;
    OdGePoint3dArray ctrl;
    OdGeDoubleArray weights;
    curve.getDefinitionData(degree, rational, periodic, knots, ctrl, weights);
    // This test comes before any member is changed, so a refused definition leaves the curve as it
    // was.
    if (degree < 1 || degree + 1 > kMaxOrder || knots.isEmpty())
      return eInvalidInput;
    // Both ends are copied before the loop, which overwrites the first knot in its first step.
    // Knots 5, 5, 7, 9 become 0, 0, 0.5, 1.
    const double first = knots[0], last = knots[knots.length() - 1];
    if ((std::fabs(first) > 1e-10 || std::fabs(last - 1.0) > 1e-10) && last > first)
      for (int i = 0; i < knots.length(); ++i)
        knots[i] = (knots[i] - first) / (last - first);
    m_poles = ctrl;
    m_weights = rational ? weights : OdGeDoubleArray();
    m_fitPoints.clear();
    OdUInt32 w = word();
    w = (rational && !weights.isEmpty()) ? (w | kRational) : (w & ~kRational);
    // A curve taken by its poles is kept as an open one, even if its ends meet; its knots are the
    // full list of an open curve. The fit branch above does keep the closed bit.
    w &= ~kClosed;
    w &= ~kFormMask;
    // The degree minus 1 equals the order minus 2, so a cubic stores 2.
    w = (w & ~0x1Fu) | (OdUInt32(degree - 1) & 0x1F);
    setWord(w);
    m_storedKnots = odDgBSplineKnotsToStoredForm(knots, degree + 1, false);
  }
  setWriteBackPending(true);
  setGeometryLoaded(true);
  return rebuildNurbsCache();
}

OdResult OdDgBSplineCurveImpl::setFromNurbCurve(const OdGeNurbCurve3d* curve, bool useFitData)
{
  if (!curve)
    return eNullObjectPointer;
  const State saved = saveState();
  const OdResult r = takeFromCurve(*curve, useFitData);
  // A curve with no control points gives nothing to keep, so the old definition returns. Other
  // failures fall through to the rule below.
  if (r == eInvalidInput && curve->numControlPoints() == 0)
  {
    restoreState(saved);
    return r;
  }
  // Setting from a curve keeps the new definition even when it does not
  // build; only the components wait until it does.
  m_derivedStale = true;
  invalidateFillShell();
  if (r == eOk)
    flushToChildren();
  return r;
}

namespace
{
// One curve in the other dimension: its fit data when it has them (and the
// caller wants them), else its definition, each point and tangent through
// `point` and `vector`. A curve without poles gives an empty curve.
template <class To, class From, class ToPointArray, class FromPointArray, class ToVector, class FromVector,
          class Point, class Vector>
To convertNurbCurve(const From& curve, bool useFitData, OdGeTol tol, Point point, Vector vector)
{
  To out;
  FromPointArray fitFrom;
  bool tangents = false;
  FromVector s, e;
  OdGe::OdGeKnotParameterization spacing = OdGe::kChord;
  // Should getFitData report failure, the definition branch below is used as for a curve without
  // fit data.
  if (useFitData && curve.hasFitData() && curve.getFitData(fitFrom, tol, tangents, s, e, spacing))
  {
    ToPointArray fit;
    for (const auto& p : fitFrom)
      fit.append(point(p));
    // The spacing travels with the points: the same points spaced otherwise
    // are another curve.
    out.setFitData(fit, vector(s), vector(e), spacing, tol);
    return out;
  }
  int degree = 0;
  bool rational = false, periodic = false;
  OdGeKnotVector knots;
  FromPointArray ctrlFrom;
  OdGeDoubleArray weights;
  curve.getDefinitionData(degree, rational, periodic, knots, ctrlFrom, weights);
  if (ctrlFrom.isEmpty())
    return out;
  ToPointArray ctrl;
  for (const auto& p : ctrlFrom)
    ctrl.append(point(p));
  out.set(degree, knots, ctrl, rational ? weights : OdGeDoubleArray(), periodic);
  return out;
}
} // namespace

OdGeNurbCurve3d OdDgBSplineCurveImpl::nurbCurveFrom2d(const OdGeNurbCurve2d& curve, bool useFitData)
{
  return convertNurbCurve<OdGeNurbCurve3d, OdGeNurbCurve2d, OdGePoint3dArray, OdGePoint2dArray, OdGeVector3d,
                          OdGeVector2d>(
      curve, useFitData, OdGeTol(1e-10), [](const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); },
      [](const OdGeVector2d& v) { return OdGeVector3d(v.x, v.y, 0.0); });
}

// Dropping z projects the curve onto the XY plane, so a tilted curve comes out foreshortened and
// curves differing in height alone give the same result. Fit data are preferred when present.
OdGeNurbCurve2d OdDgBSplineCurveImpl::nurbCurveTo2d(const OdGeNurbCurve3d& curve)
{
  return convertNurbCurve<OdGeNurbCurve2d, OdGeNurbCurve3d, OdGePoint2dArray, OdGePoint3dArray, OdGeVector2d,
                          OdGeVector3d>(
      curve, true, OdGeTol(), [](const OdGePoint3d& p) { return OdGePoint2d(p.x, p.y); },
      [](const OdGeVector3d& v) { return OdGeVector2d(v.x, v.y); });
}

OdResult OdDgBSplineCurveImpl::setFromNurbCurve2d(const OdGeNurbCurve2d* curve, bool useFitData)
{
  if (!curve)
    return eNullObjectPointer;
  // The plane curve goes through a 3D curve of its own in z = 0; only
  // fit data that was asked for reaches it, so taking it back with fit
  // data allowed keeps exactly what the caller chose.
  const OdGeNurbCurve3d three = nurbCurveFrom2d(*curve, useFitData);
  return setFromNurbCurve(&three, true);
}

OdResult OdDgBSplineCurveImpl::setClosed(bool closed)
{
  if (isClosed() == closed)
    return eOk;
  const State saved = saveState();
  if (!loadGeometry())
    return eDegenerateGeometry;
  if (!isInterpolationCurve())
  {
    const int n = int(m_poles.size()), k = getOrder(), L = m_storedKnots.length();
    if (L > 0)
    {
      // The stored length must suit the new state. With 6 poles of order 4, closing keeps 7 or 5
      // knots and opening keeps 10 or 2. A list of another length is dropped, and the build starts
      // without stored knots.
      const bool keep = closed ? (L == n + 1 || L == n - 1) : (L == n + k || L == n - k);
      if (!keep)
        m_storedKnots = OdGeKnotVector(1e-9);
    }
  }
  else if (closed && m_fitPoints.size() >= 2)
  {
    const unsigned n = m_fitPoints.size();
    if (m_startTangent.isZeroLength())
    {
      // Without a start tangent, the direction from the last point to the second is used, reduced
      // to unit length. For (0,0), (4,0), (4,3) that is (0,-3), giving (0,-1). Coinciding points
      // give a zero vector, which is left unnormalized.
      m_startTangent = m_fitPoints[1] - m_fitPoints[n - 1];
      if (!m_startTangent.isZeroLength())
        m_startTangent.normalize();
    }
    // Equal tangents at both ends let the curve pass smoothly through the joint.
    m_endTangent = m_startTangent;
    if (!m_fitPoints[0].isEqualTo(m_fitPoints[n - 1]))
    {
      // A closed fit curve repeats its first point at the end. The extra point changes the count,
      // so the computed knots are dropped with it.
      m_fitPoints.append(m_fitPoints[0]);
      m_storedKnots = OdGeKnotVector(1e-9);
    }
  }
  setClosedFlag(closed);
  return commit(saved, rebuildNurbsCache());
}

OdResult OdDgBSplineCurveImpl::convertToNonInterpolationCurve(bool rebuild)
{
  if (!isInterpolationCurve())
    return eOk;
  // Clearing the form bits makes the poles the definition. They are the ones last copied from the
  // built curve, so the cache of a fit curve has to be built before this call. The closed bit goes
  // too, and a caller about to change the poles passes false to avoid building twice.
  OdUInt32 w = word() & ~kFormMask;
  setWord(w & ~kClosed);
  m_fitPoints.clear();
  setWriteBackPending(true);
  return rebuild ? rebuildNurbsCache() : eOk;
}

OdResult OdDgBSplineCurveImpl::reverse()
{
  if (!loadGeometry())
    return eDegenerateGeometry;
  const State saved = saveState();
  if (isInterpolationCurve())
  {
    std::reverse(m_fitPoints.begin(), m_fitPoints.end());
    std::swap(m_startTangent, m_endTangent);
  }
  else
  {
    std::reverse(m_poles.begin(), m_poles.end());
    std::reverse(m_weights.begin(), m_weights.end());
    // The stored form may leave knots out, so the list is expanded to its full length, reversed,
    // shifted to begin at 0 and then brought back to the stored form. Weights turn round together
    // with the poles, since they are paired by index.
    OdGeKnotVector full = odDgBSplineBuildFullKnots(m_storedKnots, getOrder(), int(m_poles.size()), isClosed(), false);
    full.reverse();
    if (!full.isEmpty())
    {
      const double first = full[0];
      for (int i = 0; i < full.length(); ++i)
        full[i] = full[i] - first;
    }
    m_storedKnots = odDgBSplineKnotsToStoredForm(full, getOrder(), false);
  }
  return commit(saved, rebuildNurbsCache());
}

OdResult OdDgBSplineCurveImpl::transformBy(const OdGeMatrix3d& xform)
{
  const State saved = saveState();
  if (!loadGeometry())
    return eDegenerateGeometry;
  // Only the defining data are transformed. The poles of a fit curve are derived again by the
  // rebuild in the last line. The tangents are vectors, so a translation leaves them unchanged.
  if (isInterpolationCurve())
  {
    for (OdGePoint3d& p : m_fitPoints)
      p.transformBy(xform);
    m_startTangent.transformBy(xform);
    m_endTangent.transformBy(xform);
  }
  else
    for (OdGePoint3d& p : m_poles)
      p.transformBy(xform);
  // A 2D element has no height, so whatever the matrix put into z is flattened before the curve is
  // built.
  if (!is3dOwner())
  {
    for (OdGePoint3d& p : m_poles)
      p.z = 0.0;
    for (OdGePoint3d& p : m_fitPoints)
      p.z = 0.0;
    m_startTangent.z = m_endTangent.z = 0.0;
  }
  return commit(saved, rebuildNurbsCache());
}

OdResult OdDgBSplineCurveImpl::applyUnitScale(double factor)
{
  // A factor of zero would collapse the curve to a point and could not be undone by scaling back.
  if (!std::isfinite(factor) || factor == 0.0)
    return eInvalidInput;
  if (m_loaded)
  {
    const OdResult r = transformBy(OdGeMatrix3d::scaling(factor));
    // Widths and the like are scaled after the geometry has succeeded, so a failed transform does
    // not leave the two at different scales.
    if (r == eOk)
      m_owner.scaleProperties(factor);
    return r;
  }
  // Nothing loaded: the components carry the geometry and scale where they
  // stand, each by its own unit scaling (the poles their coordinates, every
  // component the sizes kept beside them); the curve's own line-style
  // scale, widths and thickness follow as they do for loaded geometry.
  const OdResult scaled = odDgScaleBSplineComponents(m_owner, factor);
  if (scaled != eOk)
    return scaled;
  m_owner.scaleProperties(factor);
  // The components have changed beneath the cached curve, so it and the answers drawn from it are
  // dropped and come back from the scaled components on the next use.
  setNurbsCacheValid(false);
  m_derivedStale = true;
  m_planarKnown = false;
  invalidateFillShell();
  return eOk;
}

void OdDgBSplineCurveImpl::setModelId(const OdDgElementId& modelId)
{
  // An id that is not a model is refused before anything changes.
  OdDgElementPtr opened;
  const OdDgModel* model = nullptr;
  if (!modelId.isNull())
  {
    opened = modelId.isErased() ? OdDgElementPtr() : modelId.openObject();
    model = dynamic_cast<const OdDgModel*>(opened.get());
    if (!model)
      throw OdError(eNotThatKindOfClass);
  }
  m_owner.setLevelFromModel(false, false, &modelId);
  invalidateDerivedData();
  if (!model)
    return;
  // Geometry not yet in the components would be lost when the loaded copy
  // goes; outside a database it stays loaded and is scaled in memory.
  if (!m_pending || flushToChildren())
  {
    // Marking the geometry as not loaded sends applyUnitScale down its component branch; the
    // scaled values are read back when next needed.
    setGeometryLoaded(false);
    setNurbsCacheValid(false);
  }
  applyUnitScale(model->convertUORsToWorkingUnits(1.0));
}

// ---------------------------------------------------------------------------
// Element edits

OdResult OdDgBSplineCurveImpl::setControlPointAt(int index, const OdGePoint3d& point)
{
  const State saved = saveState();
  if (!loadGeometry())
    return eDegenerateGeometry;
  if (isInterpolationCurve())
  {
    // The poles of a fit curve exist once the cache is built, so the index can be checked only
    // after that. The curve then turns into a plain one, because a moved pole can no longer be
    // described by fit points. Both failures restore the state, which puts back the unloaded flag
    // if that was the start.
    const OdResult b = buildNurbsCache();
    if (b != eOk)
    {
      restoreState(saved);
      return b;
    }
    if (index < 0 || index >= int(m_poles.size()))
    {
      restoreState(saved);
      return eInvalidIndex;
    }
    convertToNonInterpolationCurve(false);
  }
  else if (index < 0 || index >= int(m_poles.size()))
    return eInvalidIndex;
  m_poles[unsigned(index)] = point;
  return commit(saved, rebuildNurbsCache());
}

OdResult OdDgBSplineCurveImpl::setWeightAt(int index, double weight)
{
  if (!loadGeometry())
    return eDegenerateGeometry;
  if (isInterpolationCurve())
    return eWrongObjectType;
  // The range is tested against the weights, not the poles; a curve without the rational bit has
  // no weight to change and refuses every index.
  if (!isRational() || index < 0 || index >= int(m_weights.size()))
    return eInvalidIndex;
  const State saved = saveState();
  m_weights[unsigned(index)] = weight;
  return commit(saved, rebuildNurbsCache());
}

OdResult OdDgBSplineCurveImpl::setFitPointAt(int index, const OdGePoint3d& point)
{
  if (!isInterpolationCurve())
    return eWrongObjectType;
  if (!loadGeometry())
    return eDegenerateGeometry;
  if (index < 0 || index >= int(m_fitPoints.size()))
    return eInvalidIndex;
  const State saved = saveState();
  m_fitPoints[unsigned(index)] = point;
  return commit(saved, rebuildNurbsCache());
}

OdResult OdDgBSplineCurveImpl::insertFitPointAt(int index, const OdGePoint3d& point)
{
  if (!isInterpolationCurve())
    return eWrongObjectType;
  if (!loadGeometry())
    return eDegenerateGeometry;
  const State saved = saveState();
  const int n = int(m_fitPoints.size());
  // The index is clamped instead of refused: with 4 points, -3 inserts at the front and 9 appends
  // at the end. removeFitPointAt returns an error for such values.
  const int at = index < 0 ? 0 : std::min(index, n);
  m_fitPoints.insertAt(unsigned(at), point);
  // The knots computed for the old points do not fit the new count.
  m_storedKnots = OdGeKnotVector(1e-9);
  return commit(saved, rebuildNurbsCache());
}

OdResult OdDgBSplineCurveImpl::removeFitPointAt(int index)
{
  if (!isInterpolationCurve())
    return eWrongObjectType;
  if (!loadGeometry())
    return eDegenerateGeometry;
  if (index < 0 || index >= int(m_fitPoints.size()))
    return eInvalidIndex;
  const State saved = saveState();
  m_fitPoints.removeAt(unsigned(index));
  m_storedKnots = OdGeKnotVector(1e-9);
  return commit(saved, rebuildNurbsCache());
}

OdResult OdDgBSplineCurveImpl::setFitTangents(const OdGeVector3d& start, const OdGeVector3d& end)
{
  if (!isInterpolationCurve())
    return eWrongObjectType;
  if (!loadGeometry())
    return eDegenerateGeometry;
  const State saved = saveState();
  m_startTangent = start;
  m_endTangent = end;
  // The two bits in the word repeat whether the vectors are zero, so they have to be set along
  // with them.
  setStartTangentZero(isZero(start));
  setEndTangentZero(isZero(end));
  return commit(saved, rebuildNurbsCache());
}

OdResult OdDgBSplineCurveImpl::insertKnot(double param)
{
  if (!ensureNurbsCache())
    return eDegenerateGeometry;
  if (isClosed())
    return eNotImplementedYet;
  if (isInterpolationCurve())
    return eWrongObjectType;
  const State saved = saveState();
  // The kernel edits a copy, so an exception leaves this curve untouched and there is no state to
  // restore.
  OdGeNurbCurve3d edited = m_cache;
  try
  {
    edited.insertKnot(param);
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  const OdResult r = takeFromCurve(edited, true);
  return commit(saved, r);
}

OdResult OdDgBSplineCurveImpl::addControlPointAt(double param, const OdGePoint3d& point, double weight)
{
  if (!ensureNurbsCache())
    return eDegenerateGeometry;
  const State saved = saveState();
  OdGeNurbCurve3d edited = m_cache;
  // The parameter is mapped by toKit from the 0 to 1 range to the knot range of the cached curve
  // before the kernel sees it.
  if (!edited.addControlPointAt(toKit(param), point, weight))
  {
    restoreState(saved);
    return eGeneralModelingFailure;
  }
  // The fit points no longer describe the edited curve: an interpolation
  // curve comes back as a plain one.
  edited.purgeFitData();
  // With the fit data purged, takeFromCurve uses its definition branch although fit data are
  // allowed. That branch also clears the closed bit, so a closed curve comes back open.
  return commit(saved, takeFromCurve(edited, true));
}

OdResult OdDgBSplineCurveImpl::deleteControlPointAt(int index)
{
  if (!ensureNurbsCache())
    return eDegenerateGeometry;
  const State saved = saveState();
  OdGeNurbCurve3d edited = m_cache;
  if (!edited.deleteControlPointAt(index))
  {
    restoreState(saved);
    return eGeneralModelingFailure;
  }
  edited.purgeFitData();
  return commit(saved, takeFromCurve(edited, true));
}

OdResult OdDgBSplineCurveImpl::elevateDegree(int value)
{
  if (!ensureNurbsCache())
    return eDegenerateGeometry;
  if (isClosed())
    return eNotImplementedYet;
  const State saved = saveState();
  OdGeNurbCurve3d edited = m_cache;
  try
  {
    // The value is one more than the number of degrees added: for a cubic, 2 gives degree 4 and
    // order 5, and 1 adds nothing. The order reached is tested before the kernel is called, since
    // the property word holds no order above 33.
    if (edited.degree() + value - 1 + 1 > kMaxOrder)
      throw OdError(eInvalidInput);
    edited.elevateDegree(value - 1);
  }
  catch (const OdError& e)
  {
    restoreState(saved);
    return e.code();
  }
  edited.purgeFitData();
  // The poles are brought up to date from the cache before the fit points are dropped, so the
  // converted curve has a definition until takeFromCurve replaces it.
  computePolesFromFitCache();
  convertToNonInterpolationCurve(false);
  return commit(saved, takeFromCurve(edited, true));
}

// ---------------------------------------------------------------------------
// Reading

OdGePoint3dArray OdDgBSplineCurveImpl::getPoles() const
{
  // Loading does not build the curve. For a fit curve the list is therefore empty until some call
  // has built the cache; numControlPoints and getControlPointAt do that themselves.
  loadGeometry();
  return m_poles;
}

int OdDgBSplineCurveImpl::numControlPoints() const
{
  if (!loadGeometry())
    return 0;
  if (isInterpolationCurve() && !ensureNurbsCache())
    return 0;
  return int(m_poles.size());
}

OdResult OdDgBSplineCurveImpl::getControlPointAt(int index, OdGePoint3d& point) const
{
  if (!loadGeometry())
    return eDegenerateGeometry;
  if (isInterpolationCurve())
  {
    const OdResult r = buildNurbsCache();
    if (r != eOk)
      return r;
  }
  if (index < 0 || index >= int(m_poles.size()))
    return eInvalidIndex;
  point = m_poles[unsigned(index)];
  return eOk;
}

int OdDgBSplineCurveImpl::numFitPoints() const
{
  return isInterpolationCurve() && loadGeometry() ? int(m_fitPoints.size()) : 0;
}

OdResult OdDgBSplineCurveImpl::getFitPointAt(int index, OdGePoint3d& point) const
{
  if (!isInterpolationCurve())
    return eWrongObjectType;
  if (!loadGeometry())
    return eDegenerateGeometry;
  if (index < 0 || index >= int(m_fitPoints.size()))
    return eInvalidIndex;
  point = m_fitPoints[unsigned(index)];
  return eOk;
}

OdResult OdDgBSplineCurveImpl::getFitTangents(OdGeVector3d& start, OdGeVector3d& end) const
{
  if (!isInterpolationCurve())
    return eWrongObjectType;
  if (!loadGeometry())
    return eDegenerateGeometry;
  start = m_startTangent;
  end = m_endTangent;
  return eOk;
}

OdResult OdDgBSplineCurveImpl::getFitData(OdGePoint3dArray& fitPoints, int& order, bool& tangentsExist,
                                          OdGeVector3d& start, OdGeVector3d& end, bool& uniformKnots) const
{
  if (!isInterpolationCurve())
    return eWrongObjectType;
  if (!loadGeometry())
    return eDegenerateGeometry;
  fitPoints = m_fitPoints;
  // Fit curves are stored with order 4, so the value is fixed here. Tangents count as present when
  // at least one is not zero, and uniform spacing is the stored-knots bit read the other way
  // round.
  order = 4;
  tangentsExist = !(isZero(m_startTangent) && isZero(m_endTangent));
  start = m_startTangent;
  end = m_endTangent;
  uniformKnots = !hasStoredKnots();
  return eOk;
}

double OdDgBSplineCurveImpl::getWeightAt(int index) const
{
  // A weight of 1.0 is the neutral answer: it is given when the geometry cannot be loaded or
  // built, for a curve that is not rational and for an index out of range. The caller cannot tell
  // these cases from a real weight of 1.0.
  if (!loadGeometry())
    return 1.0;
  if (isInterpolationCurve() && !ensureNurbsCache())
    return 1.0;
  if (!isInterpolationCurve() && !isRational())
    return 1.0;
  if (index < 0 || index >= int(m_weights.size()))
    return 1.0;
  return m_weights[unsigned(index)];
}

OdResult OdDgBSplineCurveImpl::getNurbsData(int& order, bool& rational, bool& closed, OdGePoint3dArray& poles,
                                            OdGeKnotVector& knots, OdGeDoubleArray& weights) const
{
  if (!ensureNurbsCache())
    return eDegenerateGeometry;
  order = getOrder();
  rational = isRational();
  closed = isClosed();
  poles = m_poles;
  weights = rational ? m_weights : OdGeDoubleArray();
  // The knots come from the built curve and not from the stored list, which may be empty or in a
  // short form. The order and the closed state decide how they are converted for the caller.
  knots = odDgBSplineKnotsToPublicForm(m_cache.knots(), order, closed, false);
  return eOk;
}

OdGeKnotVector OdDgBSplineCurveImpl::getPublicKnots() const
{
  if (!ensureNurbsCache())
    return OdGeKnotVector(1e-9);
  return odDgBSplineKnotsToPublicForm(m_cache.knots(), getOrder(), isClosed(), isInterpolationCurve());
}
