/*
 * Reads B-spline curve and surface elements into records and lets callers get and set their knots,
 * poles, weights and boundaries. A header element gives the counts, and the component elements
 * after it are read in a fixed order: knots, poles and weights for a curve; knots, boundaries and
 * then row after row of poles, each with its weights if rational, for a surface. Knots, weights
 * and boundary parameters stay in the records as scaled 32-bit integers and are converted only in
 * the accessors, while poles are kept as points. The functions at the end connect both kinds to
 * the dispatcher.
 */
#include "v7io/bspline/IsffBSpline.h"

#include <cmath>
#include <memory>

#include "OdError.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/linear/IsffLinear.h"
#include "v7io/linkages/IsffLinkages.h"

namespace
{
// Knots, weights and boundary parameters are stored as value x this.
constexpr double kScale = 2147483647.0;

double fromStored(OdInt32 v) { return v / kScale; }

// value x 2147483647 truncated toward zero; values beyond the 32-bit
// range saturate instead of wrapping.
OdInt32 toStored(double value)
{
  // Truncation makes 0.5, which scales to 1073741823.5, become 1073741823, so a value set and read
  // back can be smaller in magnitude by less than one stored step.
  const double v = std::trunc(value * kScale);
  // Only NaN differs from itself; it is stored as 0 because converting it to an integer is
  // undefined.
  if (!(v == v))
    return 0;
  if (v >= 2147483647.0)
    return 2147483647;
  // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int
  // literal.
  if (v <= -2147483648.0)
    return -2147483647 - 1;
  return static_cast<OdInt32>(v);
}

// The index is taken as 64 bits so that no caller's index is narrowed before the comparison. An
// empty array rejects every index.
template <class A> void checkIndex(const A& array, OdUInt64 index)
{
  if (index >= array.size())
    throw OdError_InvalidIndex();
}

// A point takes three 32-bit coordinates in a 3D design and two in a 2D one.
OdUInt64 pointBytes(const CIsffInStream& in) { return in.is3d() ? 12 : 8; }

// The component elements' display headers, read into one record reused
// for every component; only the pole elements' vertex linkages are used.
class ComponentHeader
{
public:
  CDispHeader& record() { return m_record; }
  // The next component: its header words, the linkages of the one before
  // released. A design that ends first leaves the B-spline without the
  // components its header announces.
  OdUInt16 next(CIsffInStream& in)
  {
    // The record is reused, so the linkages of the previous component must go before its header is
    // replaced; otherwise they would mix with those of the next.
    freeLinkages(m_record.attributes());
    const CRecHeader& header = in.readHeader();
    if (header.getType() == 127)
      throw OdError(eEndOfFile);
    m_record.setHeaderWord(header.headerWord());
    return header.getType();
  }
  void readDisplay(CIsffInStream& in) { in.readDisplayHeader(&m_record); }

private:
  CDispHeader m_record;
};

// Points of one pole element, their vertex deltas applied.
void readPoles(CIsffInStream& in, CDispHeader& component, IsffPoleArray& poles, OdUInt32 count)
{
  // The count is checked against the size of one point before the array grows to hold it.
  in.requireCount(count, pointBytes(in));
  poles.resize(count);
  for (OdUInt32 i = 0; i < count; ++i)
    poles[i] = in.readPoint();
  // The deltas come from the linkages of this same element, so its display header must have been
  // read into the component before this call.
  addVertexDeltas(component.getAttributes(), poles.asArrayPtr(), static_cast<int>(count));
}
} // namespace

// The size of the array is the number of values read, so callers resize it first; an empty array
// reads nothing.
CIsffInStream& readInt32Array(CIsffInStream& in, IsffInt32Array& values)
{
  in.requireCount(values.size(), 4);
  for (unsigned i = 0; i < values.size(); ++i)
    in.readInt32(values[i]);
  return in;
}

// ---------------------------------------------------------------------------
// Curves

double CIsffBSplineCurve::getKnot(OdUInt32 index) const
{
  checkIndex(m_knots, index);
  return fromStored(m_knots[index]);
}

OdGePoint3d CIsffBSplineCurve::getPole(OdUInt32 index) const
{
  checkIndex(m_poles, index);
  return m_poles[index];
}

double CIsffBSplineCurve::getWeight(OdUInt32 index) const
{
  checkIndex(m_weights, index);
  return fromStored(m_weights[index]);
}

void CIsffBSplineCurve::setKnot(OdUInt32 index, double value)
{
  checkIndex(m_knots, index);
  m_knots[index] = toStored(value);
}

void CIsffBSplineCurve::setNumKnots(int count) { m_knots.resize(count < 0 ? 0u : unsigned(count), 0); }
void CIsffBSplineCurve::setNumPoles(int count)
{
  m_poles.resize(count < 0 ? 0u : unsigned(count), OdGePoint3d(0.0, 0.0, 0.0));
}
void CIsffBSplineCurve::setNumWeights(int count) { m_weights.resize(count < 0 ? 0u : unsigned(count), 0); }

// Unlike the knot and weight setters, this one brings an index outside the range back into it and
// throws only when there are no poles. With 5 poles, index 7 sets pole 2 on a closed curve and
// pole 4 on an open one; index -1 sets pole 4 or pole 0.
void CIsffBSplineCurve::setPole(int index, const OdGePoint3d& pole)
{
  const int n = static_cast<int>(m_poles.size());
  if (n == 0)
    throw OdError_InvalidIndex();
  int at = index;
  if (isClosed())
  {
    // A closed curve runs round: negative indexes count back from the end.
    at = index % n;
    // The remainder takes the sign of the index: -1 % 5 is -1, and adding 5 gives 4.
    if (at < 0)
      at += n;
  }
  else if (at >= n)
    at = n - 1;
  else if (at < 0)
    at = 0;
  m_poles[static_cast<unsigned>(at)] = pole;
}

void CIsffBSplineCurve::setWeight(OdUInt32 index, double value)
{
  checkIndex(m_weights, index);
  m_weights[index] = toStored(value);
}

CIsffInStream& readBSplineCurve(CIsffInStream& in, CIsffBSplineCurve* record)
{
  in.readDisplayHeader(record);
  OdInt32 description = 0;
  // The value is read only to move past it; the record does not keep it.
  in.readInt32(description);
  record->setCurveWord(in.readWord());
  const OdUInt16 poleCount = in.readWord();
  const OdUInt16 knotCount = in.readWord();
  // Emptying the arrays first means that a record read again keeps nothing from its earlier
  // contents.
  record->knots().clear();
  record->poles().clear();
  record->weights().clear();

  ComponentHeader component;
  OdUInt16 type = component.next(in);
  // The knot element is optional. Without it the knots stay empty, whatever count the header gave,
  // and the header already read is that of the pole element.
  if (type == 26)
  {
    component.readDisplay(in);
    record->knots().resize(knotCount, 0);
    readInt32Array(in, record->knots());
    type = component.next(in);
  }
  // The pole element follows whatever its type says.
  component.readDisplay(in);
  // This word is passed over: the number of poles comes from the curve's header element.
  in.readWord();
  readPoles(in, component.record(), record->poles(), poleCount);
  if (record->isRational())
  {
    component.next(in);
    component.readDisplay(in);
    // One weight is expected for each pole, so the size comes from the poles just read.
    record->weights().resize(record->poles().size(), 0);
    readInt32Array(in, record->weights());
  }
  return in;
}

// ---------------------------------------------------------------------------
// Surfaces

int CIsffBSplineSurface::getFlags() const
{
  // Orders are stored less 2 in four bits, so they run from 2 to 17. In the result, bits 0 to 4
  // hold the u order, 5 to 9 the v order, 10 to 13 bits 4 to 7 of the u word, and 14 bit 7 of the
  // v word. Words 0x0042 and 0xB281 give 4 + 96 + 4096 + 16384 = 20580.
  const int uOrder = (m_uWord & 15) + 2;
  const int vOrder = (m_vWord & 15) + 2;
  return uOrder | (vOrder << 5) | (((m_uWord >> 4) & 15) << 10) | (((m_vWord >> 7) & 1) << 14);
}

// The inverse of getFlags for orders 2 to 17: 20580 gives back 0x0042 and 0xB281. Both words are
// built anew, so bits that the flags do not carry are not kept. Flag bit 12 becomes bit 6 of the u
// word, the one the reader tests for a rational surface.
void CIsffBSplineSurface::setFlags(int flags)
{
  const int uOrder = flags & 31, vOrder = (flags >> 5) & 31;
  m_uWord = static_cast<OdUInt16>(((uOrder - 2) & 15) | (((flags >> 10) & 15) << 4));
  m_vWord = static_cast<OdUInt16>(0xB200 | ((vOrder - 2) & 15) | (((flags >> 14) & 1) << 7));
}

int CIsffBSplineSurface::getBoundaryPointCount(OdUInt32 boundary) const
{
  checkIndex(m_boundaries, boundary);
  return static_cast<int>(m_boundaries[boundary].size());
}

void CIsffBSplineSurface::getBoundaryPoint(OdUInt32 boundary, OdUInt32 point, double& u, double& v) const
{
  checkIndex(m_boundaries, boundary);
  const IsffBoundary& b = m_boundaries[boundary];
  checkIndex(b, point);
  u = fromStored(b[point].u);
  v = fromStored(b[point].v);
}

// Poles lie in v rows of u places. The u count is that of the first row alone; rows read from a
// file carry their own counts, so getPole checks the row it is asked for.
void CIsffBSplineSurface::getNumPoles(OdUInt16& u, OdUInt16& v) const
{
  if (m_poleRows.isEmpty())
    throw OdError_InvalidIndex();
  u = static_cast<OdUInt16>(m_poleRows[0].size());
  v = static_cast<OdUInt16>(m_poleRows.size());
}

const OdGePoint3d& CIsffBSplineSurface::getPole(OdUInt16 u, OdUInt16 v) const
{
  checkIndex(m_poleRows, v);
  checkIndex(m_poleRows[v], u);
  return m_poleRows[v][u];
}

double CIsffBSplineSurface::getWeight(OdUInt16 u, OdUInt16 v) const
{
  // A surface without weight rows is not rational, and every pole then weighs 1.
  if (m_weightRows.isEmpty())
    return 1.0;
  checkIndex(m_weightRows, v);
  checkIndex(m_weightRows[v], u);
  return fromStored(m_weightRows[v][u]);
}

void CIsffBSplineSurface::getNumKnots(OdUInt16& u, OdUInt16& v) const
{
  u = static_cast<OdUInt16>(m_uKnots.size());
  v = static_cast<OdUInt16>(m_vKnots.size());
}

double CIsffBSplineSurface::getUKnot(OdUInt32 index) const
{
  checkIndex(m_uKnots, index);
  return fromStored(m_uKnots[index]);
}

double CIsffBSplineSurface::getVKnot(OdUInt32 index) const
{
  checkIndex(m_vKnots, index);
  return fromStored(m_vKnots[index]);
}

// Sizes the pole and weight grids together. setPole and setWeight do not grow them, so the places
// must exist first; new ones hold the origin and a stored weight of 0.
void CIsffBSplineSurface::setNumPoles(OdUInt16 u, OdUInt16 v)
{
  m_poleRows.resize(v);
  m_weightRows.resize(v);
  for (unsigned r = 0; r < v; ++r)
  {
    m_poleRows[r].resize(u, OdGePoint3d(0.0, 0.0, 0.0));
    m_weightRows[r].resize(u, 0);
  }
}

void CIsffBSplineSurface::setPole(OdUInt16 u, OdUInt16 v, const OdGePoint3d& pole)
{
  checkIndex(m_poleRows, v);
  checkIndex(m_poleRows[v], u);
  m_poleRows[v][u] = pole;
}

void CIsffBSplineSurface::setWeight(OdUInt16 u, OdUInt16 v, double value)
{
  checkIndex(m_weightRows, v);
  checkIndex(m_weightRows[v], u);
  m_weightRows[v][u] = toStored(value);
}

void CIsffBSplineSurface::setNumKnots(OdUInt16 u, OdUInt16 v)
{
  m_uKnots.resize(u, 0);
  m_vKnots.resize(v, 0);
}

void CIsffBSplineSurface::setUKnot(OdUInt32 index, double value)
{
  checkIndex(m_uKnots, index);
  m_uKnots[index] = toStored(value);
}

void CIsffBSplineSurface::setVKnot(OdUInt32 index, double value)
{
  checkIndex(m_vKnots, index);
  m_vKnots[index] = toStored(value);
}

void CIsffBSplineSurface::setNumBoundaries(OdUInt16 count) { m_boundaries.resize(count); }

// Boundaries are built in order: setNumBoundaries, then this for each boundary, then
// setBoundaryPoint, since each step checks its index against what the one before made.
void CIsffBSplineSurface::setBoundaryPointCount(OdUInt32 boundary, OdUInt16 count)
{
  checkIndex(m_boundaries, boundary);
  m_boundaries[boundary].resize(count);
}

void CIsffBSplineSurface::setBoundaryPoint(OdUInt32 boundary, OdUInt32 point, double u, double v)
{
  checkIndex(m_boundaries, boundary);
  checkIndex(m_boundaries[boundary], point);
  m_boundaries[boundary][point].u = toStored(u);
  m_boundaries[boundary][point].v = toStored(v);
}

CIsffInStream& readBSplineSurface(CIsffInStream& in, CIsffBSplineSurface* record)
{
  in.readDisplayHeader(record);
  OdInt32 description = 0;
  in.readInt32(description);
  const OdUInt16 uWord = in.readWord();
  const OdUInt16 uPoles = in.readWord();
  const OdUInt16 uKnots = in.readWord();
  const OdUInt16 uRules = in.readWord();
  const OdUInt16 vWord = in.readWord();
  const OdUInt16 vPoles = in.readWord();
  const OdUInt16 vKnots = in.readWord();
  const OdUInt16 vRules = in.readWord();
  const OdUInt16 boundaryCount = in.readWord();
  record->setWords(uWord, vWord);
  record->setRuleLines(uRules, vRules);
  record->uKnots().clear();
  record->vKnots().clear();
  record->uKnots().resize(uKnots, 0);
  record->vKnots().resize(vKnots, 0);
  record->poleRows().clear();
  record->weightRows().clear();
  record->boundaries().clear();

  ComponentHeader component;
  if (uKnots + vKnots != 0)
  {
    component.next(in);
    component.readDisplay(in);
    // One element holds the u knots followed by the v knots, so their joint count is checked
    // before either array is read.
    in.requireCount(OdUInt64(uKnots) + vKnots, 4);
    readInt32Array(in, record->uKnots());
    readInt32Array(in, record->vKnots());
  }

  record->boundaries().resize(boundaryCount);
  OdUInt16 type = 0;
  bool ended = false;
  // Headers are read here and not through next, because the end of the design must end the loop
  // instead of throwing. The loop leaves with the header of the first element that is not a
  // boundary already read.
  for (;;)
  {
    freeLinkages(component.record().attributes());
    const CRecHeader& header = in.readHeader();
    type = header.getType();
    if (type == 127)
    {
      ended = true;
      break;
    }
    component.record().setHeaderWord(header.headerWord());
    if (type != 25)
      break;
    component.readDisplay(in);
    const OdUInt16 number = in.readWord();
    const OdUInt16 points = in.readWord();
    // Boundary numbers start at 1, so 0 would wrap below the first place.
    if (number == 0 || number > boundaryCount)
      throw OdError_InvalidIndex();
    in.requireCount(points, 8);
    IsffBoundary& boundary = record->boundaries()[number - 1u];
    for (OdUInt16 i = 0; i < points; ++i)
    {
      IsffBoundaryPoint p;
      in.readInt32(p.u).readInt32(p.v);
      // Points are appended, so several elements with the same number join into one boundary in
      // file order. A boundary that no element names stays empty.
      boundary.push_back(p);
    }
  }

  const bool rational = (uWord & 0x40) != 0;
  record->poleRows().resize(vPoles);
  if (rational)
    record->weightRows().resize(vPoles);

  // With no pole rows to read, the surface is returned with its vPoles rows still empty.
  if (vPoles == 0 || type != 21 || ended)
  {
    // That element is no component: the dispatcher reads it next as an
    // ordinary element, counted once.
    if (!ended && in.bodyPosition() > 4)
    {
      // Steps back over the two header words, four bytes before the body: a body at 104 gives a
      // start at 100. The test above keeps this unsigned subtraction from wrapping.
      const OdUInt64 start = in.bodyPosition() - 4;
      if (!in.header().isDeleted())
        in.setRecordCount(in.recordCount() - 1);
      in.setNextPosition(start);
      in.seek(start);
    }
    return in;
  }

  for (unsigned r = 0; r < vPoles; ++r)
  {
    // The boundary loop has already read the header of the first row, so only later rows fetch
    // one; doing so for row 0 would skip an element.
    if (r > 0)
      component.next(in);
    component.readDisplay(in);
    const OdUInt16 count = in.readWord();
    readPoles(in, component.record(), record->poleRows()[r], count);
    if (rational)
    {
      component.next(in);
      component.readDisplay(in);
      // The weight count comes from the surface's header, whereas the pole count of the row comes
      // from the pole element itself.
      record->weightRows()[r].resize(uPoles, 0);
      readInt32Array(in, record->weightRows()[r]);
    }
  }
  return in;
}

// ---------------------------------------------------------------------------
// The kinds' rows (IsffRecordKinds.def).

// A curve to be written: type 27, level 1, deleted until placed.
CRecHeader* odIsffNewBSplineCurve()
{
  CIsffBSplineCurve* curve = new CIsffBSplineCurve();
  // Bits 6 and 7 of the word set by the class are kept. The list's Create applies the same rule
  // again, which leaves the word unchanged.
  curve->setHeaderWord(static_cast<OdUInt16>(0x9B01 | (curve->headerWord() & 0x00C0)));
  return curve;
}
// Builds a new record on each call and does not look at step.into. Ownership passes to the caller
// only after a complete read; if the read throws, the unfinished record is freed here.
CRecHeader* odIsffReadBSplineCurve(IsffReadStep& step)
{
  std::unique_ptr<CIsffBSplineCurve> record(new CIsffBSplineCurve());
  record->setHeaderWord(step.headerWord);
  readBSplineCurve(step.in, record.get());
  return record.release();
}

CRecHeader* odIsffNewBSplineSurface()
{
  CIsffBSplineSurface* surface = new CIsffBSplineSurface();
  // Type 24 on level 1. When the list's Create makes the record, it replaces this with 0x1800 plus
  // the level asked for, so level 5 gives 0x1805.
  surface->setHeaderWord(0x1801);
  return surface;
}
CRecHeader* odIsffReadBSplineSurface(IsffReadStep& step)
{
  std::unique_ptr<CIsffBSplineSurface> record(new CIsffBSplineSurface());
  record->setHeaderWord(step.headerWord);
  readBSplineSurface(step.in, record.get());
  return record.release();
}
