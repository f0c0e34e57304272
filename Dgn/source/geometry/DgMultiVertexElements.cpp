// The vertex editing and polyline curve operations of the multi-vertex
// elements; 2D and 3D share one definition over their point types.
#include "elements/DgElement.h"

#include <cmath>

#include "linkages/DgGeometryUtils.h"
#include "geometry/DgMultiVertexRecord.h"
#include "elements/DgPoolLock.h"
#include "OdError.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePlane.h"
#include "OdGePolyline2d.h"
#include "OdGePolyline3d.h"
#include "geometry/DgLinearElements.h"

using namespace OdDgPolylineGeometry;

namespace
{
// The vertex record holds 3D points for both dimensions. These overloads let the shared macro
// write to3(point) for either point type; a 2D point gets z = 0, which is also what
// transformVertices and setVerticesFrom leave in a 2D list.
inline OdGePoint3d to3(const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); }
inline OdGePoint3d to3(const OdGePoint3d& p) { return p; }
// The way back from the record to the element's own point type. There is no general definition,
// only the two specialisations below, and the type must be named at the call because it cannot be
// deduced from the argument.
template <class P> P fromPoint(const OdGePoint3d& p);
template <> OdGePoint2d fromPoint<OdGePoint2d>(const OdGePoint3d& p) { return OdGePoint2d(p.x, p.y); }
template <> OdGePoint3d fromPoint<OdGePoint3d>(const OdGePoint3d& p) { return p; }
template <class V> V fromVector(const OdGeVector3d& v);
// Drops z, so a derivative computed on the 3D list comes out as a plane vector for a 2D element.
template <> OdGeVector2d fromVector<OdGeVector2d>(const OdGeVector3d& v) { return OdGeVector2d(v.x, v.y); }
template <> OdGeVector3d fromVector<OdGeVector3d>(const OdGeVector3d& v) { return v; }

// The element's vertex fields, read again when the record's bytes changed
// since the held copy was read. Built under the element's pool lock.
std::shared_ptr<OdDgMultiVertexRecord> freshVertices(const OdDgElement& e,
                                                     std::shared_ptr<OdDgMultiVertexRecord>& held, bool threeD)
{
  // The lock covers both the test and the rebuild, so two readers of the same element cannot
  // replace the held copy at the same time.
  OdDgElementPoolLock lock(e.elementId(), e.database());
  // A shared pointer of its own keeps the result alive for the caller even when a later edit drops
  // the held copy.
  std::shared_ptr<OdDgMultiVertexRecord> now = held;
  // A held copy serves only if it was read for the same dimension and the record's bytes are still
  // those it was read from. Otherwise a new object is made and the old one is not changed, since
  // others may still be reading it.
  if (now && now->is3d() == threeD && now->isCurrent(e))
    return now;
  now = std::make_shared<OdDgMultiVertexRecord>(threeD, e.getElementType() == 22);
  now->read(e);
  // Held only after the read succeeded: if read throws, the element keeps the pointer it had, and
  // the next call tests it again.
  held = now;
  return now;
}

// The same for a reader that copies out what it needs: a held copy that is
// current serves, else the fields are read for this caller alone. A
// resident element read once (as an import does) keeps no second copy of
// its vertices beside its record; a stale held copy goes, as a fresh read
// would replace it.
std::shared_ptr<const OdDgMultiVertexRecord> peekVertices(const OdDgElement& e,
                                                          std::shared_ptr<OdDgMultiVertexRecord>& held, bool threeD)
{
  OdDgElementPoolLock lock(e.elementId(), e.database());
  // Returning the held pointer shares it with the caller, so cleanVerticesShared can hand out a
  // list without copying the vertices.
  if (held && held->is3d() == threeD && held->isCurrent(e))
    return held;
  // The stale copy is released before the new one is read, so the two vertex lists do not take up
  // memory together. The fresh read is not stored in `held`: the next call reads again unless
  // freshVertices has filled it meanwhile.
  held.reset();
  auto now = std::make_shared<OdDgMultiVertexRecord>(threeD, e.getElementType() == 22);
  now->read(e);
  return now;
}

// The same for a reader done with the fields within the call: `use` gets
// a current held copy, else the fields read for it alone on the stack,
// with no shared copy made; `own` is the fresh read, whose contents it may
// take, or null for the held copy.
template <class F> void useVertices(const OdDgElement& e, std::shared_ptr<OdDgMultiVertexRecord>& held, bool threeD, F use)
{
  // Takes a reference of its own to the held copy, because `use` runs after the lock is released
  // and another thread may drop `held` by then.
  std::shared_ptr<const OdDgMultiVertexRecord> current;
  OdDgMultiVertexRecord fresh(threeD, e.getElementType() == 22);
  {
    // The braces end the lock before `use` is called, so the callback runs without it. Only the
    // choice of the copy and the reading of the fields need it.
    OdDgElementPoolLock lock(e.elementId(), e.database());
    if (held && held->is3d() == threeD && held->isCurrent(e))
      current = held;
    else
    {
      held.reset();
      fresh.read(e);
    }
  }
  // The second argument tells the callback whether it may take the contents. getVertices3d moves
  // the vertex list out of a fresh read, which nobody else can see, but copies it from the held
  // record, which must stay whole for other readers. The extents callback only looks at the
  // vertices and ignores the pointer.
  if (current)
    use(*current, static_cast<OdDgMultiVertexRecord*>(nullptr));
  else
    use(static_cast<const OdDgMultiVertexRecord&>(fresh), &fresh);
}

// Forgets the held copy after a change of the record: a pass that changes
// every element (a units scaling after a read) leaves no stale second
// copy of each vertex list beside its record.
void dropHeldVertices(const OdDgElement& e, std::shared_ptr<OdDgMultiVertexRecord>& held)
{
  // Called once the new bytes are stored. Readers that took a shared pointer before keep their old
  // copy until they let it go; only the element's own reference ends here, and the next reader
  // takes the fields from the record again.
  OdDgElementPoolLock lock(e.elementId(), e.database());
  held.reset();
}

// The fields an edit starts from: a current held copy, else the record's
// own, read for the edit alone. The held copy goes after every edit, so a
// fresh read kept as held would only be copied and dropped again.
OdDgMultiVertexRecord verticesToEdit(const OdDgElement& e, const std::shared_ptr<OdDgMultiVertexRecord>& held,
                                     bool threeD)
{
  // The result is a copy by value in both cases, so an edit that fails or throws halfway has
  // changed neither the held copy nor the record. changeVertices builds on this: it stores the
  // bytes only after the change has returned eOk.
  OdDgElementPoolLock lock(e.elementId(), e.database());
  if (held && held->is3d() == threeD && held->isCurrent(e))
    return *held;
  OdDgMultiVertexRecord now(threeD, e.getElementType() == 22);
  now.read(e);
  return now;
}

// Throws and does not return a code, so inside a changeVertices callback it leaves the whole edit
// before anything is stored. An empty list refuses every index, 0 included.
void checkIndex(const OdDgMultiVertexRecord& r, OdUInt32 index)
{
  if (index >= r.vertices.size())
    throw OdError(eInvalidIndex);
}

OdGeExtents3d vertexExtents(const OdDgMultiVertexRecord& r)
{
  // Disconnects are markers between pieces and no places in the drawing; adding one would stretch
  // the box to wherever its coordinates lie. With no real vertex at all the box stays as
  // constructed, with no point added.
  OdGeExtents3d ext;
  for (const OdGePoint3d& v : r.vertices)
    if (!odDgIsDisconnect(v, r.is3d()))
      ext.addPoint(v);
  return ext;
}

// Orientations follow the transform as pure rotations: a 2D one by the
// turned direction of its x axis, a 3D one by its three turned axes. An
// axis the matrix collapses leaves the orientation as it was.
void transformOrientations(OdDgMultiVertexRecord& r, const OdGeMatrix3d& m)
{
  // Only the 3 by 3 part of the matrix is read, so a translation moves the vertices but leaves
  // every orientation as it was.
  for (std::array<double, 4>& o : r.orientations)
  {
    if (!r.is3d())
    {
      // A 2D orientation is a 2 by 2 matrix stored by rows as cos, -sin, sin, cos. Its turned x
      // axis is the first column, which is entries 0 and 2.
      OdGeVector3d d(o[0], o[2], 0.0);
      d = OdGeVector3d(m(0, 0) * d.x + m(0, 1) * d.y, m(1, 0) * d.x + m(1, 1) * d.y, 0.0);
      const double len = d.length();
      // Written as a negated comparison so that a NaN length is caught too. A direction of almost
      // no length has no angle worth keeping, so this orientation is skipped and the next one is
      // still handled.
      if (!(len > 1e-10) || !std::isfinite(len))
        continue;
      // Only the angle of the turned axis is used, so scale drops out. A quarter turn takes the
      // direction (1, 0) to (0, 1), the angle is 90 degrees, and the identity 1, 0, 0, 1 becomes
      // 0, -1, 1, 0.
      const double a = std::atan2(d.y, d.x);
      o = {{std::cos(a), -std::sin(a), std::sin(a), std::cos(a)}};
      continue;
    }
    // A 3D orientation is a quaternion with w first. R is its rotation matrix; the rows of R are
    // the axes that get transformed, and the way back below reads F in the same layout. An
    // identity matrix therefore gives the same rotation again, though all four signs may be
    // flipped.
    const double w = o[0], x = o[1], y = o[2], z = o[3];
    const double R[3][3] = {{w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z}};
    double F[3][3];
    bool collapsed = false;
    // The matrix is applied to each row as a direction, and the result is brought to length 1, so
    // a uniform scale leaves no trace. The loop stops at the first collapsed axis, and F is then
    // incomplete and must not be used.
    for (int i = 0; i < 3 && !collapsed; ++i)
    {
      OdGeVector3d a(R[i][0], R[i][1], R[i][2]);
      a = OdGeVector3d(m(0, 0) * a.x + m(0, 1) * a.y + m(0, 2) * a.z, m(1, 0) * a.x + m(1, 1) * a.y + m(1, 2) * a.z,
                       m(2, 0) * a.x + m(2, 1) * a.y + m(2, 2) * a.z);
      const double len = a.length();
      collapsed = !(len > 1e-10) || !std::isfinite(len);
      if (!collapsed)
      {
        F[i][0] = a.x / len;
        F[i][1] = a.y / len;
        F[i][2] = a.z / len;
      }
    }
    // Skips this orientation alone. The vertices are still transformed by the caller, so a matrix
    // that flattens one direction moves the points and leaves the old orientation beside them.
    if (collapsed)
      continue;
    // The trace decides which component to compute first. For a quarter turn about z applied to
    // the identity, the rows of F are (0, 1, 0), (-1, 0, 0) and (0, 0, 1). The trace is 1, q[0] is
    // about 0.707, and q[3] = (-1 - 1) / (4 * 0.707), about -0.707.
    const double t = F[0][0] + F[1][1] + F[2][2];
    double q[4];
    if (t >= 0.0)
    {
      // With a trace of at least 0 this root is at least 0.5, so the three divisions below are by
      // 2 or more and lose no precision.
      q[0] = std::sqrt(t + 1.0) / 2.0;
      q[1] = (F[2][1] - F[1][2]) / (4 * q[0]);
      q[2] = (F[0][2] - F[2][0]) / (4 * q[0]);
      q[3] = (F[1][0] - F[0][1]) / (4 * q[0]);
    }
    else
    {
      // With a negative trace w may be near 0 and must not be a divisor. The largest diagonal
      // entry picks the component among x, y and z to start from. For a half turn about x the
      // diagonal is 1, -1, -1, so i = 0, sq = 2 and q[1] = 1, with the others 0.
      int i = 0;
      if (F[1][1] > F[i][i])
        i = 1;
      if (F[2][2] > F[i][i])
        i = 2;
      // j and k follow i in cyclic order, so the three cases share one set of formulas and the
      // difference for w comes out with the right sign.
      const int j = (i + 1) % 3, k = (i + 2) % 3;
      // Rounding, or axes that are no longer at right angles, may push the sum slightly below 0;
      // it is cut to 0 so that the root is not NaN. A root of 0 cannot be divided by, and the
      // orientation then stays as it was.
      const double sq = std::sqrt(std::max(0.0, F[i][i] - F[j][j] - F[k][k] + 1.0));
      if (!(sq > 0.0))
        continue;
      // The offset of 1 is there because q[0] is w: component i of the vector part lies at 1 + i.
      q[1 + i] = sq / 2.0;
      q[1 + j] = (F[i][j] + F[j][i]) / (2 * sq);
      q[1 + k] = (F[i][k] + F[k][i]) / (2 * sq);
      q[0] = (F[k][j] - F[j][k]) / (2 * sq);
    }
    o = {{q[0], q[1], q[2], q[3]}};
  }
}

// The slower way of scaleVertices, used when unitScaledFields reports that it could not scale the
// record's bytes where they lie. Each vertex goes to scaleVertexForUnits, disconnects too; there
// is no test for them here as there is in transformVertices. Orientations are not touched, as a
// change of units turns nothing.
void scaleVertexList(OdDgMultiVertexRecord& r, double factor)
{
  for (OdGePoint3d& v : r.vertices)
    OdDgMultiVertexRecord::scaleVertexForUnits(v, factor);
}

void transformVertices(OdDgMultiVertexRecord& r, const OdGeMatrix3d& m)
{
  // Works on the orientations alone and does not look at the vertices, so its place before the
  // loop is free. It handles an empty list, so elements without orientations need no test here.
  transformOrientations(r, m);
  for (OdGePoint3d& v : r.vertices)
  {
    // A disconnect is recognised by its coordinates. Transformed, it would become an ordinary
    // point, and the two pieces it separates would be joined by a line.
    if (odDgIsDisconnect(v, r.is3d()))
      continue;
    // A 2D vertex takes the matrix without its z row and column: as the
    // point (x, y, 0) it meets exactly those entries.
    OdGePoint3d p = r.is3d() ? v : OdGePoint3d(v.x, v.y, 0.0);
    p.transformBy(m);
    // Whatever the matrix put into z, such as a shift along z, is discarded for a 2D element, so
    // its list keeps z = 0.
    v = r.is3d() ? p : OdGePoint3d(p.x, p.y, 0.0);
  }
}

// Vertices of a kit curve for a vertex list: its ends for a segment, its
// points for a polyline, else samples within `tol`. False for a curve
// without bounds, whose samples would never end.
template <class Curve, class LineSeg, class Poly, class PointArray>
bool curveVertices(const Curve& curve, double tol, OdGe::EntityId segKind, OdGe::EntityId polyKind,
                   std::vector<OdGePoint3d>& out)
{
  // Cleared first, so on false the list is empty and holds nothing from an earlier call. The two
  // exact cases come before the sampling because they need no tolerance and keep the given
  // corners.
  out.clear();
  if (curve.type() == segKind)
  {
    // The cast relies on the kind tested just above. The segment and polyline classes are template
    // arguments, so the same body serves the 2D and the 3D curve classes.
    const LineSeg& s = static_cast<const LineSeg&>(curve);
    out = {to3(s.startPoint()), to3(s.endPoint())};
    return true;
  }
  if (curve.type() == polyKind)
  {
    // The points are taken as they are, without a limit on their number. setVerticesFrom applies
    // the limit later.
    for (const auto& p : static_cast<const Poly&>(curve).getFitPoints())
      out.push_back(to3(p));
    return true;
  }
  OdGeInterval iv;
  curve.getInterval(iv);
  // All three tests are needed: an interval may count as bounded and still carry an infinite or
  // NaN end, and sampling between such ends has no sensible step.
  if (!iv.isBounded() || !std::isfinite(iv.lowerBound()) || !std::isfinite(iv.upperBound()))
    return false;
  PointArray pts;
  OdGeDoubleArray params;
  // A tolerance of 0, a negative one or NaN falls back to 1e-6, since samples closer than nothing
  // to the curve could not be reached. The parameters are filled because the call asks for them;
  // only the points are used.
  curve.getSamplePoints(iv.lowerBound(), iv.upperBound(), tol > 0.0 ? tol : 1e-6, pts, params);
  // More samples than an element holds would cut the curve short at the
  // vertex limit: the whole curve in as many even steps as fit instead.
  if (pts.size() > OdDgMultiVertexRecord::kMaxVertices)
  {
    pts.clear();
    // This overload takes a number of points and no tolerance, so the result fits the element but
    // may lie further from the curve than `tol` allows.
    curve.getSamplePoints(static_cast<int>(OdDgMultiVertexRecord::kMaxVertices), pts);
  }
  for (const auto& p : pts)
    out.push_back(to3(p));
  return true;
}

// Reports through codes alone: an empty list is degenerate, while points with coordinates that are
// not finite, or that do not share a plane, are not applicable. The plane is set only after these
// tests have passed.
OdResult planeOf(const std::vector<OdGePoint3d>& clean, OdGePlane& plane)
{
  if (clean.empty())
    return eDegenerateGeometry;
  // Tested first, because comparisons with NaN are false and the tests below could then let such a
  // point through.
  for (const OdGePoint3d& p : clean)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return eNotApplicable;
  // The tolerance grows with the distance of the first point from the origin, as the rounding of
  // coordinates does. At a distance of 1000000 it is 0.0001, and within 1 of the origin it stays
  // at 1e-10.
  if (!arePointsCoplanar(clean.size(), clean.data(), 1e-10 * std::max(1.0, clean.front().asVector().length())))
    return eNotApplicable;
  // Points on one line (or one point) lie in the plane of the z axis.
  OdGeVector3d n = OdGeVector3d::kZAxis;
  OdGeVector3d found;
  // Fewer than three points have no normal of their own. The computed one is taken only if its
  // length is finite and above 0.5, which a unit vector meets and a zero vector does not; in all
  // other cases `n` keeps the z axis.
  if (clean.size() >= 3 && tryComputePointListNormal(clean, true, found, 1e-10, 1e-10) && found.length() > 0.5 &&
      std::isfinite(found.length()))
    n = found;
  // plane.set may throw an OdError; it is turned into a code here, so getPlane reports it as it
  // does the other cases.
  try
  {
    plane.set(clean.front(), n);
  }
  catch (const OdError&)
  {
    return eNotApplicable;
  }
  return eOk;
}
} // namespace

// One definition for both dimensions.
#define DG_MULTIVERTEX_COMMON(Cls, Pt, Vec, ThreeD)                                                 \
  const OdDgMultiVertexRecord& Cls::vertexRecord() const { return *freshVertices(*this, m_vertices, ThreeD); } \
  std::shared_ptr<const OdDgMultiVertexRecord> Cls::vertexRecordPtr() const                      \
  {                                                                                               \
    return freshVertices(*this, m_vertices, ThreeD);                                              \
  }                                                                                               \
                                                                                                  \
  OdResult Cls::changeVertices(const std::function<OdResult(OdDgMultiVertexRecord&)>& change)     \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    OdDgMultiVertexRecord trial = verticesToEdit(*this, m_vertices, ThreeD);                      \
    if (trial.damaged)                                                                            \
      return eInvalidInput;                                                                       \
    const OdResult r = change(trial);                                                             \
    if (r != eOk)                                                                                 \
      return r;                                                                                   \
    return storeChangedVertices(trial.toBytes());                                                 \
  }                                                                                               \
  OdResult Cls::storeChangedVertices(const std::vector<OdUInt8>& fields)                         \
  {                                                                                               \
    const OdResult r = storeOwnFields(fields);                                                    \
    if (r != eOk)                                                                                 \
      return r;                                                                                   \
    notifyGeometryChange(true);                                                                 \
    verticesChanged();                                                                            \
    /* The held copy has the values from before: no read could use it. */                         \
    dropHeldVertices(*this, m_vertices);                                                          \
    return eOk;                                                                                   \
  }                                                                                               \
                                                                                                  \
  OdUInt32 Cls::getVerticesCount() const { return static_cast<OdUInt32>(vertexRecord().vertices.size()); } \
  OdUInt32 Cls::getSecondWord() const { return vertexRecord().secondWord(); }                     \
  Pt Cls::getVertexAt(OdUInt32 index) const                                                       \
  {                                                                                               \
    std::shared_ptr<OdDgMultiVertexRecord> r = freshVertices(*this, m_vertices, ThreeD);         \
    checkIndex(*r, index);                                                                        \
    return fromPoint<Pt>(r->vertices[index]);                                                     \
  }                                                                                               \
  void Cls::setVertexAt(OdUInt32 index, const Pt& point)                                          \
  {                                                                                               \
    const OdResult res = changeVertices([&](OdDgMultiVertexRecord& r) {                           \
      checkIndex(r, index);                                                                       \
      r.vertices[index] = to3(point);                                                             \
      return eOk;                                                                                 \
    });                                                                                           \
    if (res != eOk)                                                                               \
      throw OdError(res);                                                                         \
  }                                                                                               \
  OdResult Cls::addVertex(const Pt& point)                                                        \
  {                                                                                               \
    /* The limit is checked on the list the edit reads: a count asked */                          \
    /* first would read the vertices once more. */                                                \
    return changeVertices([&](OdDgMultiVertexRecord& r) {                                         \
      if (r.vertices.size() >= OdDgMultiVertexRecord::kMaxVertices)                               \
        return eTooManyVertices;                                                                  \
      r.vertices.push_back(to3(point));                                                           \
      if (r.hasOrientations())                                                                    \
        r.orientations.push_back(r.identityOrientation());                                        \
      return eOk;                                                                                 \
    });                                                                                           \
  }                                                                                               \
  OdResult Cls::addVertices(const std::vector<Pt>& points)                                        \
  {                                                                                               \
    if (points.size() > OdDgMultiVertexRecord::kMaxVertices)                                      \
      return eTooManyVertices;                                                                    \
    if (points.empty())                                                                           \
      return eOk;                                                                                 \
    return changeVertices([&](OdDgMultiVertexRecord& r) {                                         \
      if (points.size() > OdDgMultiVertexRecord::kMaxVertices - std::min<std::size_t>(            \
                              r.vertices.size(), OdDgMultiVertexRecord::kMaxVertices))            \
        return eTooManyVertices;                                                                  \
      r.vertices.reserve(r.vertices.size() + points.size());                                      \
      for (const Pt& point : points)                                                              \
        r.vertices.push_back(to3(point));                                                         \
      if (r.hasOrientations())                                                                    \
        r.orientations.resize(r.vertices.size(), r.identityOrientation());                        \
      return eOk;                                                                                 \
    });                                                                                           \
  }                                                                                               \
  OdResult Cls::insertVertexAt(OdUInt32 index, const Pt& point)                                   \
  {                                                                                               \
    return changeVertices([&](OdDgMultiVertexRecord& r) {                                         \
      if (r.vertices.size() >= OdDgMultiVertexRecord::kMaxVertices)                               \
        return eTooManyVertices;                                                                  \
      const std::size_t at = std::min<std::size_t>(index, r.vertices.size());                     \
      r.vertices.insert(r.vertices.begin() + static_cast<std::ptrdiff_t>(at), to3(point));        \
      if (r.hasOrientations())                                                                    \
        r.orientations.insert(r.orientations.begin() + static_cast<std::ptrdiff_t>(at),           \
                              r.identityOrientation());                                           \
      return eOk;                                                                                 \
    });                                                                                           \
  }                                                                                               \
  OdResult Cls::removeAllVertices()                                                               \
  {                                                                                               \
    return changeVertices([](OdDgMultiVertexRecord& r) {                                          \
      r.vertices.clear();                                                                         \
      r.orientations.clear();                                                                     \
      return eOk;                                                                                 \
    });                                                                                           \
  }                                                                                               \
  void Cls::removeVertexAt(OdUInt32 index)                                                        \
  {                                                                                               \
    const OdResult res = changeVertices([&](OdDgMultiVertexRecord& r) {                           \
      checkIndex(r, index);                                                                       \
      r.vertices.erase(r.vertices.begin() + index);                                               \
      if (index < r.orientations.size())                                                          \
        r.orientations.erase(r.orientations.begin() + index);                                     \
      return eOk;                                                                                 \
    });                                                                                           \
    if (res != eOk)                                                                               \
      throw OdError(res);                                                                         \
  }                                                                                               \
  void Cls::removeLastVertex()                                                                    \
  {                                                                                               \
    const OdResult res = changeVertices([](OdDgMultiVertexRecord& r) {                            \
      if (r.vertices.empty())                                                                     \
        throw OdError(eInvalidIndex);                                                             \
      r.vertices.pop_back();                                                                      \
      if (r.orientations.size() > r.vertices.size())                                              \
        r.orientations.resize(r.vertices.size());                                                 \
      return eOk;                                                                                 \
    });                                                                                           \
    if (res != eOk)                                                                               \
      throw OdError(res);                                                                         \
  }                                                                                               \
  double Cls::getParamAtVertex(OdUInt32 index) const { return getLengthToVertex(index); }           \
  double Cls::getLengthToVertex(OdUInt32 index) const { return vertexRecord().lengthToVertex(index); } \
  OdResult Cls::getPlane(OdGePlane& plane) const { return planeOf(getCleanVertices(), plane); }   \
  std::vector<OdGePoint3d> Cls::getVertices3d() const                                             \
  {                                                                                               \
    std::vector<OdGePoint3d> out;                                                                 \
    useVertices(*this, m_vertices, ThreeD, [&](const OdDgMultiVertexRecord& r, OdDgMultiVertexRecord* own) { \
      out = own ? std::move(own->vertices) : r.vertices;                                          \
    });                                                                                           \
    return out;                                                                                   \
  }                                                                                               \
  std::vector<OdGePoint3d> Cls::getCleanVertices() const { return *cleanVerticesShared(); }      \
  std::shared_ptr<const std::vector<OdGePoint3d>> Cls::cleanVerticesShared() const                \
  {                                                                                               \
    const std::shared_ptr<const OdDgMultiVertexRecord> r = peekVertices(*this, m_vertices, ThreeD); \
    OdDgElementPoolLock lock(elementId(), database());                                            \
    return r->getCleanVertices();                                                                 \
  }                                                                                               \
                                                                                                  \
  bool Cls::isClosed() const { return false; }                                                    \
  OdResult Cls::getStartParam(double& param) const                                                \
  {                                                                                               \
    param = 0.0;                                                                                  \
    return eOk;                                                                                   \
  }                                                                                               \
  OdResult Cls::getEndParam(double& param) const                                                  \
  {                                                                                               \
    const std::shared_ptr<const std::vector<OdGePoint3d>> clean = cleanVerticesShared();         \
    const std::vector<OdGePoint3d>& pts = *clean;                                                 \
    if (pts.empty())                                                                              \
      throw OdError(eInvalidIndex);                                                               \
    param = length(pts);                                                                          \
    return eOk;                                                                                   \
  }                                                                                               \
  OdResult Cls::getStartPoint(Pt& point) const                                                    \
  {                                                                                               \
    const std::shared_ptr<const std::vector<OdGePoint3d>> clean = cleanVerticesShared();         \
    const std::vector<OdGePoint3d>& pts = *clean;                                                 \
    if (pts.empty())                                                                              \
      return eDegenerateGeometry;                                                                 \
    point = fromPoint<Pt>(pts.front());                                                           \
    return eOk;                                                                                   \
  }                                                                                               \
  OdResult Cls::getEndPoint(Pt& point) const                                                      \
  {                                                                                               \
    const std::shared_ptr<const std::vector<OdGePoint3d>> clean = cleanVerticesShared();         \
    const std::vector<OdGePoint3d>& pts = *clean;                                                 \
    if (pts.empty())                                                                              \
      return eDegenerateGeometry;                                                                 \
    point = fromPoint<Pt>(pts.back());                                                            \
    return eOk;                                                                                   \
  }                                                                                               \
  OdResult Cls::getPointAtParam(double param, Pt& point) const                                    \
  {                                                                                               \
    const std::shared_ptr<const std::vector<OdGePoint3d>> clean = cleanVerticesShared();         \
    const std::vector<OdGePoint3d>& pts = *clean;                                                 \
    if (pts.empty())                                                                              \
      return eDegenerateGeometry;                                                                 \
    if (isClosed())                                                                               \
      param = wrapParam(param, length(pts));                                                      \
    OdGePoint3d p;                                                                                \
    if (!pointAtParam(pts, param, p))                                                             \
      return eDegenerateGeometry;                                                                 \
    point = fromPoint<Pt>(p);                                                                     \
    return eOk;                                                                                   \
  }                                                                                               \
  OdResult Cls::getParamAtPoint(const Pt& point, double& param) const                             \
  {                                                                                               \
    const std::shared_ptr<const std::vector<OdGePoint3d>> clean = cleanVerticesShared();         \
    const std::vector<OdGePoint3d>& pts = *clean;                                                 \
    if (pts.empty())                                                                              \
      return eDegenerateGeometry;                                                                 \
    if (pts.size() == 1)                                                                          \
    {                                                                                             \
      param = 0.0;                                                                                \
      return eInvalidInput;                                                                       \
    }                                                                                             \
    return paramAtPoint(pts, to3(point), param) ? eOk : eInvalidInput;                            \
  }                                                                                               \
  OdResult Cls::getDistAtParam(double param, double& dist) const                                  \
  {                                                                                               \
    dist = param;                                                                                 \
    return eOk;                                                                                   \
  }                                                                                               \
  OdResult Cls::getParamAtDist(double dist, double& param) const                                  \
  {                                                                                               \
    param = dist;                                                                                 \
    return eOk;                                                                                   \
  }                                                                                               \
  OdResult Cls::getFirstDeriv(double param, Vec& deriv) const                                     \
  {                                                                                               \
    const std::shared_ptr<const std::vector<OdGePoint3d>> clean = cleanVerticesShared();         \
    const std::vector<OdGePoint3d>& pts = *clean;                                                 \
    if (pts.size() < 2)                                                                           \
      return eDegenerateGeometry;                                                                 \
    if (isClosed())                                                                               \
      param = wrapParam(param, length(pts));                                                      \
    OdGeVector3d d;                                                                               \
    firstDeriv(pts, param, d);                                                                    \
    deriv = fromVector<Vec>(d);                                                                   \
    return eOk;                                                                                   \
  }                                                                                               \
  OdResult Cls::getSecondDeriv(double, Vec& deriv) const                                          \
  {                                                                                               \
    deriv = Vec();                                                                                \
    return eOk;                                                                                   \
  }                                                                                               \
  OdResult Cls::reverseCurve()                                                                    \
  {                                                                                               \
    return changeVertices([](OdDgMultiVertexRecord& r) {                                          \
      std::reverse(r.vertices.begin(), r.vertices.end());                                         \
      return eOk;                                                                                 \
    });                                                                                           \
  }                                                                                               \
  OdResult Cls::subGetGeomExtents(OdGeExtents3d& extents) const                                   \
  {                                                                                               \
    useVertices(*this, m_vertices, ThreeD,                                                        \
                [&](const OdDgMultiVertexRecord& r, OdDgMultiVertexRecord*) { extents = vertexExtents(r); }); \
    return eOk;                                                                                   \
  }                                                                                               \
  OdResult Cls::transformRecord(const OdGeMatrix3d& xform)                                        \
  {                                                                                               \
    return changeVertices([&](OdDgMultiVertexRecord& r) {                                         \
      transformVertices(r, xform);                                                                \
      return eOk;                                                                                 \
    });                                                                                           \
  }                                                                                               \
  OdResult Cls::scaleVertices(double factor)                                                      \
  {                                                                                               \
    /* A units pass changes every list once: the bytes are scaled as */                           \
    /* they lie, without a list read from them and written back. */                               \
    std::vector<OdUInt8> scaled;                                                                  \
    bool inPlace = false;                                                                         \
    {                                                                                             \
      OdDgElementPoolLock lock(elementId(), database());                                          \
      inPlace = OdDgMultiVertexRecord::unitScaledFields(*this, ThreeD, getElementType() == 22,    \
                                                        factor, scaled);                          \
    }                                                                                             \
    if (!inPlace)                                                                                 \
      return changeVertices([&](OdDgMultiVertexRecord& r) {                                       \
        scaleVertexList(r, factor);                                                               \
        return eOk;                                                                               \
      });                                                                                         \
    assertWriteEnabled();                                                                         \
    return storeChangedVertices(scaled);                                                          \
  }                                                                                               \
  OdResult Cls::scaleBy(double factor)                                                            \
  {                                                                                               \
    /* The vertices, then the sizes beside them, as every kind with */                          \
    /* fields of its own takes a change of units. */                                              \
    return scaleOwnFields(factor, [&] { return scaleVertices(factor); });                         \
  }

// Every edit made here follows one path: check for write access, copy the vertices, refuse a
// damaged record, change the copy, store its bytes, notify, then drop the held copy. An error
// before the store leaves the record as it was. Index-based setters throw the resulting code,
// while the others return it. The curve parameter is the length along the clean vertices, so
// parameter and distance are the same number: for (0,0), (3,0), (3,4) the start is 0, the corner 3
// and the end 7.
DG_MULTIVERTEX_COMMON(OdDgMultiVertex2d, OdGePoint2d, OdGeVector2d, false)
DG_MULTIVERTEX_COMMON(OdDgMultiVertex3d, OdGePoint3d, OdGeVector3d, true)
#undef DG_MULTIVERTEX_COMMON

namespace
{
// Every vertex in order (2D ones with z 0); disconnects only when asked.
void strokeVertices(const OdDgMultiVertexRecord& r, bool threeD, bool skipDisconnects, OdGePoint3dArray& points)
{
  // Cleared first, so the array holds this element's points alone. It stays empty for an element
  // without vertices, and the callers still return true then.
  points.clear();
  points.reserve(static_cast<unsigned>(r.vertices.size()));
  // With skipDisconnects false the markers are passed on among the points, so a caller that draws
  // the pieces has to look for them itself. With true the pieces follow one another with no sign
  // of the break.
  for (const OdGePoint3d& v : r.vertices)
    if (!skipDisconnects || !odDgIsDisconnect(v, threeD))
      points.append(threeD ? v : OdGePoint3d(v.x, v.y, 0.0));
}
} // namespace

// The unnamed last parameter has no effect, as straight pieces need no approximation. vertexRecord
// returns a reference that lives by the held copy, so the element must not be edited before the
// points are copied out.
bool OdDgMultiVertex2d::getStrokePoints(OdGePoint3dArray& points, bool skipDisconnects, double) const
{
  strokeVertices(vertexRecord(), false, skipDisconnects, points);
  return true;
}

// Differs from the 2D version in the flag alone, which keeps z and selects the 3D form of the
// disconnect test.
bool OdDgMultiVertex3d::getStrokePoints(OdGePoint3dArray& points, bool skipDisconnects, double) const
{
  strokeVertices(vertexRecord(), true, skipDisconnects, points);
  return true;
}

// A 2D element lies in the xy plane by its kind, so the answer does not depend on the vertices and
// is given for an empty list too.
bool OdDgMultiVertex2d::getNormal(OdGeVector3d& normal) const
{
  normal = OdGeVector3d::kZAxis;
  return true;
}

bool OdDgMultiVertex3d::getNormal(OdGeVector3d& normal) const
{
  OdGePoint3dArray points;
  // Disconnects are left out because their coordinates would count as corners and tilt the normal.
  // The last argument is ignored by getStrokePoints.
  if (!getStrokePoints(points, true, 1e-10))
    return false;
  // The sign follows the order of the points: a clockwise list faces down.
  normal = computePointListNormal(std::vector<OdGePoint3d>(points.begin(), points.end()), true, 1e-5, 0.01);
  return true;
}

// On eOk the caller owns the new curve and has to delete it. On an error `curve` is not assigned,
// so it must not be deleted on the strength of this call. The tolerance is unused, since the
// polyline runs through the vertices exactly.
OdResult OdDgMultiVertex2d::getGeCurve(OdGeCurve2d*& curve, const OdGeTol&) const
{
  const OdDgMultiVertexRecord& r = vertexRecord();
  const std::vector<OdGePoint3d> pts = r.cleanVertices();
  if (pts.empty())
    return eDegenerateGeometry;
  // The raw list is searched here, not the clean one, because the question is whether the element
  // is in pieces. One polyline cannot show a gap, so even a single disconnect refuses the whole
  // curve.
  for (const OdGePoint3d& v : r.vertices)
    if (odDgIsDisconnect(v, false))
      return eNotSupportedInDwgApi;
  OdGePoint2dArray out;
  // Built from the clean list, so the curve may have fewer points than getVerticesCount reports,
  // and an index into it need not match a vertex index.
  for (const OdGePoint3d& p : pts)
    out.push_back(OdGePoint2d(p.x, p.y));
  curve = new OdGePolyline2d(out);
  return eOk;
}

// Follows the 2D version step by step, with the same ownership and the same codes; a change to one
// most likely belongs in the other too.
OdResult OdDgMultiVertex3d::getGeCurve(OdGeCurve3d*& curve, const OdGeTol&) const
{
  const OdDgMultiVertexRecord& r = vertexRecord();
  const std::vector<OdGePoint3d> pts = r.cleanVertices();
  if (pts.empty())
    return eDegenerateGeometry;
  // Tested after the empty case, so an element without clean vertices is reported as degenerate
  // and not as unsupported.
  for (const OdGePoint3d& v : r.vertices)
    if (odDgIsDisconnect(v, true))
      return eNotSupportedInDwgApi;
  OdGePoint3dArray out;
  for (const OdGePoint3d& p : pts)
    out.push_back(p);
  // Allocated last, when no error return can follow, so nothing has to be freed on the way out.
  curve = new OdGePolyline3d(out);
  return eOk;
}

namespace
{
// The new vertex list from a curve, at most as many vertices as an element
// holds; the orientations of a point string restart at the identity.
OdResult setVerticesFrom(OdDgMultiVertexRecord& r, const std::vector<OdGePoint3d>& pts)
{
  // Both lists are emptied together, since an orientation belongs to the vertex at the same index
  // and must not outlive it.
  r.vertices.clear();
  r.orientations.clear();
  for (const OdGePoint3d& p : pts)
  {
    // Points past the limit are left out and the result is still eOk. Sampled curves were already
    // thinned to fit by curveVertices, so in practice this cuts only a polyline with too many
    // points, which then ends early.
    if (r.vertices.size() >= OdDgMultiVertexRecord::kMaxVertices)
      break;
    r.vertices.push_back(r.is3d() ? p : OdGePoint3d(p.x, p.y, 0.0));
    // One identity for each vertex kept, pushed in the same round, so both lists have the same
    // length when the loop breaks at the limit.
    if (r.hasOrientations())
      r.orientations.push_back(r.identityOrientation());
  }
  return eOk;
}
} // namespace

OdResult OdDgMultiVertex2d::setFromGeCurve(const OdGeCurve2d& curve, const OdGeTol& tol)
{
  // changeVertices asks for write access as well, but only after the curve would have been
  // sampled. Asking here makes an element that is not open for writing fail before that work.
  assertWriteEnabled();
  std::vector<OdGePoint3d> pts;
  // The points are collected outside the edit, so a curve without bounds is refused with the
  // element's vertices still in place. An empty curve is no error and leaves an element without
  // vertices.
  if (!curveVertices<OdGeCurve2d, OdGeLineSeg2d, OdGePolyline2d, OdGePoint2dArray>(
          curve, tol.equalPoint(), OdGe::kLineSeg2d, OdGe::kPolyline2d, pts))
    return eInvalidInput;
  // The whole list is exchanged in one edit, so there is one store and one notification however
  // many points there are; adding them singly would rewrite the record for each.
  return changeVertices([&](OdDgMultiVertexRecord& r) { return setVerticesFrom(r, pts); });
}

// The same steps with the 3D curve classes. The kinds passed must match the class arguments,
// because curveVertices casts to the segment or polyline class on the strength of the kind alone.
OdResult OdDgMultiVertex3d::setFromGeCurve(const OdGeCurve3d& curve, const OdGeTol& tol)
{
  assertWriteEnabled();
  std::vector<OdGePoint3d> pts;
  if (!curveVertices<OdGeCurve3d, OdGeLineSeg3d, OdGePolyline3d, OdGePoint3dArray>(
          curve, tol.equalPoint(), OdGe::kLineSeg3d, OdGe::kPolyline3d, pts))
    return eInvalidInput;
  // `pts` is captured by reference, which is sound because changeVertices runs the callback before
  // it returns.
  return changeVertices([&](OdDgMultiVertexRecord& r) { return setVerticesFrom(r, pts); });
}
