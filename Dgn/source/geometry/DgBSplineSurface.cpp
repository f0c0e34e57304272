/*
 * Keeps a B-spline surface's definition in memory beside an element record whose poles, weights,
 * knots and trimming loops are stored in component elements. Nine header words hold the orders,
 * flags and counts; the components are read on first need into a state object, from which a
 * geometry-library surface is built and cached for evaluation, drawing, extents and explosion.
 * Edits of the definition run through one template that loads, saves a copy, changes, rebuilds
 * when asked and writes back to the components, or puts the copy back. While a write-back is
 * pending, the state and not the record holds the current words. The helper object with the
 * loading logic is usually made for a single call, so whatever must last is kept in the state the
 * surface owns.
 */
#include "elements/DgElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "geometry/DgBSplineSurfaceRecordBytes.h"
#include "geometry/DgBSplineSurfaceImpl.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgFlatCell.h"
#include "geometry/DgMultiVertexRecord.h"
#include "elements/DgMaterialLookup.h"
#include "materials/DgMaterialMapper.h"
#include "materials/DgMaterialMapperData.h"
#include "geometry/DgNurbsData.h"
#include "elements/DgModelMove.h"
#include "elements/DgPoolLock.h"
#include "elements/DgRecordFields.h"
#include "geometry/DgSurfaceTess.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePolyline3d.h"
#include "OdGiGeometry.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace OdDgRecordFields;


namespace
{
// Positions in the nine-word array, which are also the order of the words in the record:
// storeWords writes them from 0 to 8 and getHeaderWords reads them the same way. Moving an entry
// would change the stored format. The undo block picks six of them in an order of its own.
enum Word
{
  kUWord = 0,
  kUPoles,
  kUKnots,
  kURules,
  kVWord,
  kVPoles,
  kVKnots,
  kVRules,
  kBoundaries
};
// A new surface starts with 0x20 in the U word: the order field is 0, which reads as order 2, and
// bit 5 is on. Both directions start with 10 rule lines, and the pole, knot and boundary counts
// start at 0.
constexpr OdUInt32 kDefaultWords[9] = {0x20, 0, 0, 10, 0, 0, 0, 10, 0};
constexpr OdUInt32 kMaxBoundaryPoints = 151;
// Caps the points one exploded boundary outline collects in getExplodeGeometry; sampling stops
// there, even in the middle of an edge.
constexpr std::size_t kLineStringLimit = 5456;

// The low five bits hold the order less 2, so the readable range is 2 to 33. A word of 0x22 has 2
// in the field (and bit 5 on) and gives order 4.
int orderOf(OdUInt32 word) { return int(word & 31u) + 2; }
bool bit(OdUInt32 word, int b) { return (word >> b) & 1u; }
OdUInt32 withBit(OdUInt32 word, int b, bool on) { return on ? (word | (1u << b)) : (word & ~(1u << b)); }
OdUInt32 withOrder(OdUInt32 word, int order)
{
  // Orders below 2 leave the stored order; the field keeps five bits.
  if (order < 2)
    return word;
  // Only the five order bits are replaced, so the flags above them survive. Order 4 stores 2.
  // Callers that need the resulting order read it back with orderOf, since it can differ from the
  // one asked for.
  return (word & ~31u) | (OdUInt32(order - 2) & 31u);
}

// The values of a knots (26) or weights (28) component: the doubles of its
// own fields, as many as whole ones fit.
bool readDoubles(const OdDgElement& e, std::vector<double>& values)
{
  // Bytes left over after the last whole double are ignored: 44 bytes of fields give 5 values.
  // False is kept for a record whose fields end before they begin; empty fields are a success with
  // no values.
  const std::size_t at = OdDgSurfaceRecordBytes::fieldsBegin(e);
  const std::size_t end = OdDgSurfaceRecordBytes::fieldsEnd(e);
  values.clear();
  if (end < at)
    return false;
  OdByteReader r(e.recordBytes().data() + at, end - at);
  const std::size_t n = r.remaining() / 8;
  values.resize(n);
  for (double& v : values)
    v = r.readDouble();
  return true;
}

// Opens a component for writing only for as long as `write` runs.
template <class F> bool writeChild(const OdDgElementPtr& child, F write)
{
  // The child must not be null; the callers test it, or a cast of it, first. The previous open
  // mode is put back after a refusal too, because an OdError from the write is turned into false
  // instead of leaving this function early.
  const OdDgOpenMode old = child->openMode();
  child->setOpenMode(kDgForWrite);
  bool ok = false;
  try
  {
    ok = write();
  }
  catch (const OdError&)
  {
    ok = false;
  }
  child->setOpenMode(old);
  return ok;
}

// The open definition the surface is built from (V index fastest).
struct SurfaceData
{
  // Pole counts and orders per direction. The pole at (i, j) sits at i * nV + j, the transpose of
  // the order used in the surface's state.
  int nU = 0, nV = 0, kU = 2, kV = 2;
  std::vector<double> KU, KV;
  std::vector<OdGePoint3d> poles;
  std::vector<double> weights;

  // Removes a knot wherever a run reaches the order (a full-multiplicity
  // interior knot) and the row of poles it makes redundant.
  void reduceKnotMultiplicity()
  {
    // Trace with order 3, 6 rows and knots 0 0 0 .5 .5 .5 1 1 1: the run reaches 3 at i = 5, so
    // the knot at index 4 and row 5 - 3 = 2 go, which leaves 5 rows and 8 knots, and 8 is still 5
    // + 3. Erasing shifts everything behind it, so the scan starts again after each removal.
    for (bool again = true; again;)
    {
      again = false;
      double prev = 0.0;
      int run = 0;
      for (int i = kU; i < int(KU.size()) - kU; ++i)
      {
        if (std::fabs(KU[i] - prev) > 1e-8)
          run = 1;
        else
          ++run;
        prev = KU[i];
        // The second condition keeps at least as many rows as the order; below that there is no
        // surface of this degree to build.
        if (run >= kU && nU > kU)
        {
          KU.erase(KU.begin() + (i - 1));
          const int row = i - kU;
          poles.erase(poles.begin() + nV * row, poles.begin() + nV * row + nV);
          if (!weights.empty())
            weights.erase(weights.begin() + nV * row, weights.begin() + nV * row + nV);
          --nU;
          again = true;
          break;
        }
      }
    }
    for (bool again = true; again;)
    {
      again = false;
      double prev = 0.0;
      int run = 0;
      for (int i = kV; i < int(KV.size()) - kV; ++i)
      {
        if (std::fabs(KV[i] - prev) > 1e-8)
          run = 1;
        else
          ++run;
        prev = KV[i];
        if (run >= kV && nV > kV)
        {
          KV.erase(KV.begin() + (i - 1));
          const int col = i - kV;
          // A column is spread over all the rows, one pole in each. Going from the last row back
          // keeps the offsets of the rows still to do valid: with 2 rows of 4 and column 1, index
          // 5 is erased first and then index 1.
          for (int r = nU - 1; r >= 0; --r)
          {
            poles.erase(poles.begin() + r * nV + col);
            if (!weights.empty())
              weights.erase(weights.begin() + r * nV + col);
          }
          --nV;
          again = true;
          break;
        }
      }
    }
  }
};

// Completes a caller's knots to a clamped vector for order k and n poles: n + k values when open,
// n + 2k - 1 when closed. The length decides how the input is read, and the zeros and ones added
// at the ends mean that the given knots are expected to run from 0 to 1.
std::vector<double> fullKnotsFromGiven(const std::vector<double>& given, int k, int n, bool closed)
{
  std::vector<double> K = given;
  const int L = int(K.size());
  if (closed)
  {
    // A closed direction may come as its n - 1 interior knots, which get k values at each end, or
    // as n + 1 knots that include both end values, which get only k - 1. Both reach n + 2k - 1:
    // with n = 5 and k = 4, 4 + 8 and 6 + 6 are both 12.
    if (L == n - 1 || L == n + 1)
    {
      const int add = L == n - 1 ? k : k - 1;
      K.insert(K.begin(), add, 0.0);
      K.insert(K.end(), add, 1.0);
      return K;
    }
  }
  else
  {
    // For an open direction n - k knots are the interior ones alone, and n + k are already the
    // full vector and are returned untouched.
    if (L == n - k)
    {
      K.insert(K.begin(), k, 0.0);
      K.insert(K.end(), k, 1.0);
      return K;
    }
    if (L == n + k)
      return K;
  }
  // Other lengths are read by their interior values only, and the ends are made anew. With n = 6,
  // k = 4 and the 8 knots 0 0 0 .3 .6 1 1 1, two interior values remain, 10 are wanted, and the
  // missing 8 become four zeros and four ones.
  std::vector<double> inner;
  for (double v : K)
    if (v > 1e-10 && v < 0.9999999999)
      inner.push_back(v);
  const int want = closed ? n + 2 * k - 1 : n + k;
  const int missing = want - int(inner.size());
  // The ends must get at least k values each and the same number on both sides. Otherwise, or when
  // no knots were given, the vector is replaced by an evenly spaced one.
  if (L && missing >= 2 * k && missing % 2 == 0)
  {
    inner.insert(inner.begin(), missing / 2, 0.0);
    inner.insert(inner.end(), missing / 2, 1.0);
    return inner;
  }
  // Default uniform knots.
  std::vector<double> u(k, 0.0);
  // With n = 6 and k = 4 an open direction gets the two interior knots 1/3 and 2/3, a closed one
  // five from 1/6 to 5/6. If there are fewer poles than the order, the loop adds nothing; the
  // later build refuses such a grid.
  const int interior = closed ? n - 1 : n - k;
  for (int j = 1; j <= interior; ++j)
    u.push_back(double(j) / (interior + 1));
  u.insert(u.end(), k, 1.0);
  return u;
}

// Reduces a full vector to what the component stores: up to k zeros are taken off the front and up
// to k ones off the back. 0 0 0 0 .3 .6 1 1 1 1 with k = 4 leaves .3 and .6. The limit of k
// matters, since further end values belong to the definition and must stay.
std::vector<double> storedForm(const std::vector<double>& full, int k)
{
  std::vector<double> K = full;
  int lead = 0;
  while (lead < k && lead < int(K.size()) && K[lead] <= 1e-10)
    ++lead;
  K.erase(K.begin(), K.begin() + lead);
  int trail = 0;
  while (trail < k && !K.empty() && K.back() >= 0.9999999999)
  {
    K.pop_back();
    ++trail;
  }
  if (!K.empty())
  {
    // Evenly spaced from 0 to 1 with the first knot as step: uniform, kept
    // as no knots at all.
    const double step = K.front();
    // 1/3 and 2/3 have step 1/3 and end one step short of 1, so they are dropped and
    // fullKnotsFromGiven's default restores the same values. .3 and .6 are evenly spaced too, but
    // .6 + .3 is not 1, so they are kept.
    bool uniform = step > 1e-10;
    for (std::size_t i = 0; i < K.size() && uniform; ++i)
      uniform = std::fabs(K[i] - step * double(i + 1)) <= 1e-10;
    if (uniform && std::fabs(K.back() + step - 1.0) <= 1e-10)
      K.clear();
  }
  return K;
}

} // namespace

// A zero last knot is left alone: dividing by it would spoil every knot.
void odDgNormalizeKnotVector(OdGeKnotVector& k)
{
  if (k.isEmpty())
    return;
  // Shifts first and scales second: 2 2 3 4 4 becomes 0 0 1 2 2 and then 0 0 .5 1 1. The last knot
  // must be read after the shift, or the division would use the old end value.
  const double first = k[0];
  if (std::fabs(first) > 1e-10)
    for (int i = 0; i < k.length(); ++i)
      k[i] = k[i] - first;
  const double last = k[k.length() - 1];
  if (std::fabs(last - 1.0) > 1e-10 && last != 0.0)
    for (int i = 0; i < k.length(); ++i)
      k[i] = k[i] / last;
}

// Drops the const so that const queries of the surface can load and cache on demand. The write
// check is therefore not made here; the change template makes it before an edit of the definition.
OdDgBSplineSurfaceImpl::OdDgBSplineSurfaceImpl(const OdDgBSplineSurface& surface)
    : m_surface(const_cast<OdDgBSplineSurface&>(surface))
{
}

// ---------------------------------------------------------------------------
// The stored words

OdUInt32 OdDgBSplineSurfaceImpl::word(int at) const
{
  // Goes through getHeaderWords, so a definition already held in memory answers before the record
  // does.
  OdUInt32 w[9];
  m_surface.getHeaderWords(w);
  return w[at];
}

// In the definition when there is one, and in the record unless the
// definition waits to be written (the write-back stores the words then).
void OdDgBSplineSurfaceImpl::setWord(int at, OdUInt32 value)
{
  OdUInt32 w[9];
  m_surface.getHeaderWords(w);
  w[at] = value;
  OdDgBSplineSurfaceState* st = m_surface.m_state.get();
  if (st && st->hasWords)
    std::memcpy(st->words, w, sizeof(w));
  if (!st || !st->pending)
    m_surface.storeWords(w);
}

// Only the low byte of the argument counts as the switch: 1 turns the bit on, while 256 has a zero
// low byte and turns it off. The other int-valued setters of this class read their argument the
// same way.
void OdDgBSplineSurfaceImpl::setWordBit(int at, int b, int on) { setWord(at, withBit(word(at), b, (on & 0xFF) != 0)); }

int OdDgBSplineSurfaceImpl::getUOrder() const { return orderOf(word(kUWord)); }
int OdDgBSplineSurfaceImpl::getVOrder() const { return orderOf(word(kVWord)); }
void OdDgBSplineSurfaceImpl::setUOrder(int order) { setWord(kUWord, withOrder(word(kUWord), order)); }
void OdDgBSplineSurfaceImpl::setVOrder(int order) { setWord(kVWord, withOrder(word(kVWord), order)); }
bool OdDgBSplineSurfaceImpl::getFlag5() const { return bit(word(kUWord), 5); }
void OdDgBSplineSurfaceImpl::setFlag5(int on) { setWordBit(kUWord, 5, on); }
bool OdDgBSplineSurfaceImpl::getFlag6() const { return bit(word(kUWord), 6); }
void OdDgBSplineSurfaceImpl::setFlag6(int on) { setWordBit(kUWord, 6, on); }
bool OdDgBSplineSurfaceImpl::isRational() const { return bit(word(kUWord), 7); }
void OdDgBSplineSurfaceImpl::setRational(int on) { setWordBit(kUWord, 7, on); }
bool OdDgBSplineSurfaceImpl::isUClosed() const { return bit(word(kUWord), 8); }
void OdDgBSplineSurfaceImpl::setUClosed(int on) { setWordBit(kUWord, 8, on); }
// The two property words are laid out differently, so a bit number cannot be carried from one to
// the other: closed is bit 8 for U and bit 6 for V, and bit 7 means rational in the U word but a
// long knot list in the V word.
bool OdDgBSplineSurfaceImpl::isVClosed() const { return bit(word(kVWord), 6); }
void OdDgBSplineSurfaceImpl::setVClosed(int on) { setWordBit(kVWord, 6, on); }
// writeKnotsChild works this bit and its V counterpart out again on every write-back, so a value
// set by hand lasts only until then.
bool OdDgBSplineSurfaceImpl::hasLongKnotListU() const { return bit(word(kUWord), 27); }
void OdDgBSplineSurfaceImpl::setLongKnotListU(int on) { setWordBit(kUWord, 27, on); }
bool OdDgBSplineSurfaceImpl::hasLongKnotListV() const { return bit(word(kVWord), 7); }
void OdDgBSplineSurfaceImpl::setLongKnotListV(int on) { setWordBit(kVWord, 7, on); }
bool OdDgBSplineSurfaceImpl::getVFlag5() const { return bit(word(kVWord), 5); }
void OdDgBSplineSurfaceImpl::setVFlag5(int on) { setWordBit(kVWord, 5, on); }
OdUInt32 OdDgBSplineSurfaceImpl::getNumPolesU() const { return word(kUPoles); }
// Changes the header word alone. The grid dimensions held in the state, numU and numV, and the
// poles stay as they are; to resize the grid use setControlPoints or setBSplineSurfaceData.
void OdDgBSplineSurfaceImpl::setNumPolesU(OdUInt32 n) { setWord(kUPoles, n); }
OdUInt32 OdDgBSplineSurfaceImpl::getNumPolesV() const { return word(kVPoles); }
void OdDgBSplineSurfaceImpl::setNumPolesV(OdUInt32 n) { setWord(kVPoles, n); }
OdUInt32 OdDgBSplineSurfaceImpl::getNumKnotsU() const { return word(kUKnots); }
void OdDgBSplineSurfaceImpl::setNumKnotsU(OdUInt32 n) { setWord(kUKnots, n); }
OdUInt32 OdDgBSplineSurfaceImpl::getNumKnotsV() const { return word(kVKnots); }
void OdDgBSplineSurfaceImpl::setNumKnotsV(OdUInt32 n) { setWord(kVKnots, n); }
OdUInt32 OdDgBSplineSurfaceImpl::getRuleLinesU() const { return word(kURules); }
void OdDgBSplineSurfaceImpl::setRuleLinesU(OdUInt32 n) { setWord(kURules, n); }
OdUInt32 OdDgBSplineSurfaceImpl::getRuleLinesV() const { return word(kVRules); }
void OdDgBSplineSurfaceImpl::setRuleLinesV(OdUInt32 n) { setWord(kVRules, n); }
OdUInt32 OdDgBSplineSurfaceImpl::getNumBoundaries() const { return word(kBoundaries); }
void OdDgBSplineSurfaceImpl::setNumBoundaries(OdUInt32 n) { setWord(kBoundaries, n); }
bool OdDgBSplineSurfaceImpl::getPropertyBit15() const { return m_surface.getPropertyBit15(); }
void OdDgBSplineSurfaceImpl::setPropertyBit15(int on) { m_surface.setPropertyBit15((on & 0xFF) != 0); }
// The three status getters answer false without creating a state, while their setters create one
// when there is none.
bool OdDgBSplineSurfaceImpl::isWriteBackPending() const { return m_surface.m_state && m_surface.m_state->pending; }
void OdDgBSplineSurfaceImpl::setWriteBackPending(int on) { m_surface.state().pending = (on & 0xFF) != 0; }
bool OdDgBSplineSurfaceImpl::isGeometryLoaded() const { return m_surface.m_state && m_surface.m_state->loaded; }
void OdDgBSplineSurfaceImpl::setGeometryLoaded(int on) { m_surface.state().loaded = (on & 0xFF) != 0; }
bool OdDgBSplineSurfaceImpl::isNurbsCacheValid() const { return m_surface.m_state && m_surface.m_state->cacheValid; }
void OdDgBSplineSurfaceImpl::setNurbsCacheValid(int on) { m_surface.state().cacheValid = (on & 0xFF) != 0; }

// ---------------------------------------------------------------------------
// Loading from the components

// The lists are sorted afresh from the child list whenever a load or a
// write-back needs them: children come and go through paths (reading,
// undo, cloning) that do not tell the surface.
void OdDgBSplineSurfaceImpl::findChildren()
{
  // Everything is cleared first, so the lists can be filled again after children were added or
  // erased. Row order is child order: the first poles component is row 0, which the readers and
  // writers of poles and weights rely on. If there are several knots components, the last one is
  // used.
  m_knotsId = OdDgElementId();
  m_poleIds.clear();
  m_weightIds.clear();
  m_boundaryIds.clear();
  for (const OdDgElementId& id : m_surface.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr kid = id.openObject();
    if (kid.isNull())
      continue;
    switch (kid->getElementType())
    {
    case 21: m_poleIds.push_back(id); break;
    case 25: m_boundaryIds.push_back(id); break;
    case 26: m_knotsId = id; break;
    case 28: m_weightIds.push_back(id); break;
    default: break;
    }
  }
  m_found = true;
}

// Fills the loading area with the pole grid, U running fastest. The counts passed in are not
// consulted: three components of four poles each give numU = 4 and numV = 3, whatever the header
// says.
bool OdDgBSplineSurfaceImpl::readPoleChildren(OdUInt32 /*numU*/, OdUInt32 /*numV*/)
{
  Loading& l = m_loading;
  l.poles.clear();
  if (!m_found)
    findChildren();
  if (m_poleIds.empty())
    return false;
  // One component per row, each row as long as the first; the counts
  // follow what the components hold.
  const OdInt32 rows = static_cast<OdInt32>(m_poleIds.size());
  OdInt32 perRow = -1;
  for (const OdDgElementId& id : m_poleIds)
  {
    OdDgElementPtr kid = id.openObject();
    // A row of another kind fails the load rather than the drawing.
    const OdDgBSplinePolesElement* row = dynamic_cast<const OdDgBSplinePolesElement*>(kid.get());
    if (!row)
      return false;
    const OdUInt32 n = row->getNumPoles();
    if (perRow < 0)
    {
      perRow = static_cast<OdInt32>(n);
      // Dividing the limit by the number of rows tests the total without forming a product that
      // could overflow. An empty first row fails the load as well.
      if (perRow == 0 || perRow > OdGeNurbSurface::kMaxControlPoints / rows)
        return false;
      l.poles.reserve(static_cast<unsigned>(perRow * rows));
    }
    else if (static_cast<OdInt32>(n) != perRow)
      return false;
    for (OdUInt32 i = 0; i < n; ++i)
      l.poles.append(row->getPole(i));
  }
  l.numU = perRow;
  l.numV = rows;
  return true;
}

bool OdDgBSplineSurfaceImpl::readWeightChildren(OdUInt32 numU, OdUInt32 numV)
{
  // Must run after the poles, whose real counts are passed in. The number of weights components
  // has to equal the number of rows, and each needs at least numU values; anything less fails the
  // load of a rational surface.
  Loading& l = m_loading;
  l.weights.clear();
  if (!m_found)
    findChildren();
  if (m_weightIds.empty() || m_weightIds.size() != numV)
    return false;
  // One component per row; extra weights are ignored.
  for (const OdDgElementId& id : m_weightIds)
  {
    OdDgElementPtr kid = id.openObject();
    std::vector<double> values;
    if (kid.isNull() || !readDoubles(*kid, values) || values.size() < numU)
      return false;
    for (OdUInt32 i = 0; i < numU; ++i)
      l.weights.append(values[i]);
  }
  return true;
}

bool OdDgBSplineSurfaceImpl::readKnotsChild(OdUInt32 nU, OdUInt32 nV)
{
  Loading& l = m_loading;
  l.uKnots.clear();
  l.vKnots.clear();
  l.numKnotsV = nV;
  if (!m_found)
    findChildren();
  // Having no component is a valid state only if the header promises no knots, which is how evenly
  // spaced knots are stored.
  if (m_knotsId.isNull())
    return nU == 0 && nV == 0;
  OdDgElementPtr kid = m_knotsId.openObject();
  std::vector<double> values;
  if (kid.isNull() || !readDoubles(*kid, values))
    return false;
  const std::size_t n = values.size();
  for (double v : values)
    if (!std::isfinite(v))
      return false;
  // The U knots, then the V knots.
  if (n != std::size_t(nU) + nV)
  {
    // The U count from the header is kept and the V count gives way. With nU = 3, nV = 5 and 6
    // values, V shrinks to 3, and loadGeometry puts that count into the words. With only 2 values
    // nothing can be shared out and the load fails.
    if (nV && n > nU)
      nV = static_cast<OdUInt32>(std::min<std::size_t>(nV, n - nU));
    // A count the component cannot satisfy fails the load (instead of
    // reading past its values).
    if (n < std::size_t(nU) + nV)
      return false;
    // Counts that had to be reconciled are accepted only if both parts rise or stay level, with
    // 1e-10 of slack; a drop suggests that the split between U and V falls in the wrong place.
    double prev = -1000.0;
    for (OdUInt32 i = 0; i < nU; ++i)
    {
      if (values[i] < prev - 1e-10)
        return false;
      prev = values[i];
    }
    prev = -1000.0;
    for (OdUInt32 i = 0; i < nV; ++i)
    {
      if (values[nU + i] < prev - 1e-10)
        return false;
      prev = values[nU + i];
    }
  }
  l.uKnots.assign(values.begin(), values.begin() + nU);
  l.vKnots.assign(values.begin() + nU, values.begin() + nU + nV);
  // Handed back separately because it can be smaller than the header's count. The U count needs no
  // such step, since it is never changed here.
  l.numKnotsV = nV;
  return true;
}

bool OdDgBSplineSurfaceImpl::readBoundaryChildren(OdUInt32 /*count*/)
{
  Loading& l = m_loading;
  l.loops.clear();
  if (!m_found)
    findChildren();
  // Joined by their number in order of first appearance; loops of two
  // points or fewer enclose nothing and are dropped.
  std::vector<OdUInt32> numbers;
  for (const OdDgElementId& id : m_boundaryIds)
  {
    OdDgElementPtr kid = id.openObject();
    const OdDgBSplineBoundary* b = dynamic_cast<const OdDgBSplineBoundary*>(kid.get());
    // A component of another kind or with invalid fields is passed over without failing the load:
    // a surface can be built without its trimming loops.
    if (!b || !b->hasValidFields())
      continue;
    const OdUInt32 number = b->getBoundaryValue();
    // The position in the number list is also the loop's index, so both lists grow together.
    // Components numbered 1, 1, 2 give two loops, the first holding the points of both its pieces
    // in child order.
    std::size_t at = std::find(numbers.begin(), numbers.end(), number) - numbers.begin();
    if (at == numbers.size())
    {
      numbers.push_back(number);
      l.loops.emplace_back();
    }
    const std::vector<OdGePoint2d> pts = b->getVertices();
    l.loops[at].insert(l.loops[at].end(), pts.begin(), pts.end());
  }
  l.loops.erase(std::remove_if(l.loops.begin(), l.loops.end(),
                               [](const std::vector<OdGePoint2d>& loop) { return loop.size() <= 2; }),
                l.loops.end());
  return true;
}

// Reads words and components into the state once; later calls return at once. Values are gathered
// in the loading area and copied over only after poles, weights and knots have all been accepted,
// so a failed load leaves the definition in the state untouched and can be tried again.
bool OdDgBSplineSurfaceImpl::loadGeometry()
{
  // Threads that load a database together may reach one surface at once:
  // only one of them loads (the pool's mutexes are recursive).
  OdDgElementPoolLock lock(m_surface.elementId(), m_surface.database());
  OdDgBSplineSurfaceState& st = m_surface.state();
  if (st.loaded)
    return true;
  OdUInt32 w[9];
  m_surface.getHeaderWords(w);
  findChildren();
  if (!readPoleChildren(w[kUPoles], w[kVPoles]))
    return false;
  const Loading& l = m_loading;
  // Weights are required only if the rational bit is set, and they need the pole counts just read,
  // so this comes after the poles.
  if (bit(w[kUWord], 7) && !readWeightChildren(static_cast<OdUInt32>(l.numU), static_cast<OdUInt32>(l.numV)))
    return false;
  if (!readKnotsChild(w[kUKnots], w[kVKnots]))
    return false;
  readBoundaryChildren(w[kBoundaries]);
  // Words already in the state may hold changes that the record has not received yet, so they are
  // not overwritten. The counts that follow are taken from the components in any case.
  if (!st.hasWords)
    std::memcpy(st.words, w, sizeof(w));
  st.hasWords = true;
  st.words[kUPoles] = static_cast<OdUInt32>(l.numU);
  st.words[kVPoles] = static_cast<OdUInt32>(l.numV);
  st.words[kVKnots] = l.numKnotsV;
  st.numU = l.numU;
  st.numV = l.numV;
  st.poles = l.poles;
  st.weights = l.weights;
  st.uKnots = l.uKnots;
  st.vKnots = l.vKnots;
  st.loops = l.loops;
  st.loaded = true;
  // A surface built earlier does not belong to the values just loaded.
  st.cacheValid = false;
  return true;
}

// Copies the whole state, including the cached surface and the flags, so restoring it needs no
// rebuild.
OdDgBSplineSurfaceState OdDgBSplineSurfaceImpl::saveState() const { return m_surface.state(); }
void OdDgBSplineSurfaceImpl::restoreState(const OdDgBSplineSurfaceState& saved) { m_surface.state() = saved; }


// Builds the geometry library's surface from the definition.
OdResult OdDgBSplineSurfaceImpl::buildNurbsCache()
{
  OdDgBSplineSurfaceState& st = m_surface.state();
  // Cleared before anything can fail, so that a failed build never leaves an older surface marked
  // as valid.
  st.cacheValid = false;
  if (!loadGeometry())
    return eDegenerateGeometry;
  OdResult res = eOk;
  try
  {
    const OdUInt32* w = st.words;
    SurfaceData d;
    d.kU = orderOf(w[kUWord]);
    d.kV = orderOf(w[kVWord]);
    const bool closedU = bit(w[kUWord], 8), closedV = bit(w[kVWord], 6);
    const bool rational = bit(w[kUWord], 7) && !st.weights.isEmpty();
    const int nU = st.numU, nV = st.numV;
    // This is where a grid that does not match its counts is refused, along with fewer poles than
    // the order in either direction. The setters leave that test to the rebuild, and the refusal
    // makes the change template put the old state back.
    if (int(st.poles.size()) != nU * nV || nU < d.kU || nV < d.kV)
      throw OdError(eInvalidInput);
    // The stored grid runs U fastest; the toolkit takes it V fastest.
    OdGePoint3dArray grid;
    OdGeDoubleArray gridWeights;
    grid.reserve(st.poles.size());
    for (int i = 0; i < nU; ++i)
      for (int j = 0; j < nV; ++j)
      {
        // With 4 poles in U and 3 in V, the pole (1, 2) is read from 1 + 2 * 4 = 9 and appended as
        // number 1 * 3 + 2 = 5.
        const unsigned at = unsigned(i + j * nU);
        grid.append(st.poles[at]);
        // The preparation step takes one weight per pole, so a non-rational surface passes ones
        // here. They are not copied on afterwards, which keeps the built surface non-rational.
        gridWeights.append(rational && at < st.weights.size() ? st.weights[at] : 1.0);
      }
    OdGeDoubleArray uStored, vStored;
    for (double u : st.uKnots)
      uStored.append(u);
    for (double v : st.vKnots)
      vStored.append(v);
    NURBSTools2::SurfaceData prepared;
    prepared.fromPoles(grid, gridWeights, nU, nV, uStored, vStored, d.kU, d.kV, closedU, closedV);
    // The prepared counts replace the stored ones, because the built surface can have a different
    // number of poles than the element. Queries about the element's own grid therefore read the
    // state and not the cache.
    d.nU = prepared.nU;
    d.nV = prepared.nV;
    d.KU.assign(prepared.uKnots.begin(), prepared.uKnots.end());
    d.KV.assign(prepared.vKnots.begin(), prepared.vKnots.end());
    d.poles.assign(prepared.poles.begin(), prepared.poles.end());
    if (rational)
      d.weights.assign(prepared.weights.begin(), prepared.weights.end());
    // Runs on the prepared data, so the stored poles and knots keep their repeated values; only
    // the cached surface is reduced.
    d.reduceKnotMultiplicity();
    OdGePoint3dArray points;
    points.reserve(static_cast<unsigned>(d.poles.size()));
    for (const OdGePoint3d& p : d.poles)
      points.append(p);
    OdGeDoubleArray weights;
    for (double x : d.weights)
      weights.append(x);
    OdGeKnotVector ku(int(d.KU.size()), d.KU.data(), 1e-9), kv(int(d.KV.size()), d.KV.data(), 1e-9);
    // The library takes degrees, which are one less than the orders.
    st.cache.set(d.kU - 1, d.kV - 1, 1, 1, d.nU, d.nV, points, weights, ku, kv);
  }
  catch (const OdError& e)
  {
    res = e.code();
  }
  // An OdError becomes the returned code, and the flag follows it, so the cache counts as valid
  // only after a complete build.
  st.cacheValid = res == eOk;
  return res;
}

// The setters work on an element open for write: no lock.
OdResult OdDgBSplineSurfaceImpl::rebuildNurbsCache() { return buildNurbsCache(); }

// Drawing may reach one element from several threads of a load: only the
// build is serialised.
bool OdDgBSplineSurfaceImpl::ensureNurbsCache()
{
  // Validity is tested again under the lock: a thread that waited here finds the surface built by
  // another one and does not build it twice.
  OdDgElementPoolLock lock(m_surface.elementId(), m_surface.database());
  if (!m_surface.state().cacheValid)
    buildNurbsCache();
  return m_surface.state().cacheValid;
}

const OdGeNurbSurface* OdDgBSplineSurfaceImpl::getNurbsCache(bool build)
{
  // The pointer refers to the surface inside the state, so it must not be kept across an edit, a
  // reload or anything else that replaces the state. With build off, only a surface that is
  // already valid is returned.
  if (m_surface.state().cacheValid || (build && ensureNurbsCache()))
    return &m_surface.state().cache;
  return nullptr;
}

bool OdDgBSplineSurfaceImpl::getNurbSurface(OdGeNurbSurface& out, bool build)
{
  const OdGeNurbSurface* c = getNurbsCache(build);
  if (!c)
    return false;
  // The caller gets a copy that later edits of the element do not reach.
  out = *c;
  return true;
}

// The envelope check of the evaluations.
static bool inEnvelope(const OdGeNurbSurface& c, double u, double v)
{
  // Non-finite parameters need a test of their own, since every comparison with NaN is false and
  // would let them through. The 1e-12 of slack admits end parameters that rounding has pushed just
  // outside.
  if (!std::isfinite(u) || !std::isfinite(v))
    return false;
  OdGeInterval iu, iv;
  c.getEnvelope(iu, iv);
  if ((iu.isBoundedBelow() && u < iu.lowerBound() - 1e-12) || (iu.isBoundedAbove() && u > iu.upperBound() + 1e-12))
    return false;
  if ((iv.isBoundedBelow() && v < iv.lowerBound() - 1e-12) || (iv.isBoundedAbove() && v > iv.upperBound() + 1e-12))
    return false;
  return true;
}

// Runs a change of the definition: loaded first, saved, changed,
// rebuilt; a refusal or a failed build puts everything back.
template <class F> OdResult OdDgBSplineSurfaceImpl::change(F edit, bool rebuild)
{
  // The write check comes before the load, so a read-only element is refused before any work is
  // done. Edits receive the loaded state and may leave it half changed when they return an error,
  // because the copy is put back.
  m_surface.assertWriteEnabled();
  if (!loadGeometry())
    return eDegenerateGeometry;
  OdDgBSplineSurfaceState& st = m_surface.state();
  const OdDgBSplineSurfaceState saved = st;
  OdResult res = edit(st);
  if (res == eOk && rebuild)
  {
    // Edits that touch poles, weights, knots or orders must ask for the rebuild, which also
    // validates them. The boundary edits do not, as the loops take no part in building the cached
    // surface.
    st.cacheValid = false;
    res = rebuildNurbsCache();
  }
  if (res != eOk)
  {
    st = saved;
    return res;
  }
  // The edit counts as done even if the components cannot take it now: the flush result is not
  // returned, and the pending flag keeps the definition for a later attempt.
  st.pending = true;
  flushToChildren();
  m_surface.setModified(true);
  return eOk;
}

// A change of units: a loaded definition scales in memory (and is
// written through to the components); otherwise the components scale
// where they stand, each by its own unit scaling (the poles their
// coordinates). The knots and the boundaries, which live in parameter
// space, do not change.
OdResult OdDgBSplineSurfaceImpl::applyUnitScale(double factor)
{
  OdDgBSplineSurfaceState& st = m_surface.state();
  if (st.loaded)
  {
    const OdDgBSplineSurfaceState saved = st;
    // Scales in place and puts the saved copy back at the first coordinate that overflows, so the
    // poles never end up with two different scales.
    for (OdGePoint3d& p : st.poles)
    {
      p.set(p.x * factor, p.y * factor, p.z * factor);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      {
        st = saved;
        return eInvalidInput;
      }
    }
    st.cacheValid = false;
    const OdResult built = rebuildNurbsCache();
    if (built != eOk)
    {
      st = saved;
      return built;
    }
    // The pending flag must be set before the call, since flushToChildren returns at once without
    // it.
    st.pending = true;
    flushToChildren();
    return eOk;
  }
  const OdResult scaled = odDgScaleBSplineComponents(m_surface, factor);
  if (scaled != eOk)
    return scaled;
  // Covers a state that exists without loaded geometry: the next use reads the scaled components
  // and builds from them.
  st.cacheValid = false;
  return eOk;
}

namespace
{
// Boundary pieces of at most 151 points, numbered from 1: a longer loop
// spans several consecutive pieces with the same number.
std::vector<std::pair<OdUInt32, std::vector<OdGePoint2d>>> boundaryPieces(const OdDgBSplineSurfaceState& st)
{
  std::vector<std::pair<OdUInt32, std::vector<OdGePoint2d>>> pieces;
  // A loop of 400 points gives pieces of 151, 151 and 98, starting at 0, 151 and 302 and all
  // carrying the number j + 1. readBoundaryChildren joins them again by that number, so their
  // order in the child list matters.
  for (std::size_t j = 0; j < st.loops.size(); ++j)
    for (std::size_t k = 0; k < st.loops[j].size(); k += kMaxBoundaryPoints)
      pieces.emplace_back(static_cast<OdUInt32>(j + 1),
                          std::vector<OdGePoint2d>(st.loops[j].begin() + k,
                                                   st.loops[j].begin() + std::min(st.loops[j].size(), k + kMaxBoundaryPoints)));
  return pieces;
}

// Exactly one weight per pole is required. The product is formed in size_t so that large counts do
// not overflow the 32-bit integers.
bool rationalWeightsFit(const OdDgBSplineSurfaceState& st)
{
  return !st.weights.isEmpty() &&
         st.weights.size() == static_cast<std::size_t>(st.numU) * static_cast<std::size_t>(st.numV);
}

bool eraseChild(const OdDgElementId& id)
{
  // A null or already erased id gives false and nothing is opened. The callers go on regardless,
  // since a component that is gone needs no erasing.
  OdDgElementPtr kid = id.isNull() || id.isErased() ? OdDgElementPtr() : id.openObject();
  return !kid.isNull() && writeChild(kid, [&]() { return kid->erase(true) == eOk; });
}
} // namespace

// Writes a pending definition into the components and the record's
// words. What the components must take is checked before anything is
// written (a record holds at most kMaxRecord bytes, and new components
// need a database to live in); when it does not fit, nothing is written
// and the definition stays pending.
bool OdDgBSplineSurfaceImpl::flushToChildren()
{
  OdDgBSplineSurfaceState& st = m_surface.state();
  if (!st.pending)
    return true;
  // The child list may have changed since the last call, and the writers below reuse the
  // components by position.
  findChildren();
  const bool rational = bit(st.words[kUWord], 7) && rationalWeightsFit(st);
  const std::size_t knots = st.uKnots.size() + st.vKnots.size();
  // 24 bytes for the three doubles of each pole plus an allowance of 256: a row of 100 poles is
  // counted as 2656 bytes. The knots of both directions share one record and are measured the same
  // way with 8 bytes each.
  const std::size_t rowBytes = static_cast<std::size_t>(std::max(st.numU, 0)) * 24 + 256;
  if (st.numU < 0 || st.numV < 0 || rowBytes > OdDgSurfaceRecordBytes::kMaxRecord ||
      knots * 8 + 256 > OdDgSurfaceRecordBytes::kMaxRecord)
    return false;
  for (const OdDgElementId& id : m_poleIds)
    if (!dynamic_cast<const OdDgBSplinePolesElement*>(id.openObject().get()))
      return false;
  // True when at least one writer would have to create a component. A surface outside a database
  // stops here with its components untouched, which is the usual state of a newly made one; its
  // definition stays pending.
  const bool needsNew = static_cast<OdInt32>(m_poleIds.size()) < st.numV || (m_knotsId.isNull() && knots) ||
                        (rational && static_cast<OdInt32>(m_weightIds.size()) < st.numV) ||
                        boundaryPieces(st).size() > m_boundaryIds.size();
  if (needsNew && !m_surface.elementId().database())
    return false;

  // A failure from here on returns with the pending flag still set, so the next call writes all
  // the components again from the state. The words reach the record last, after the components
  // they describe.
  if (!writeKnotsChild())
    return false;
  st.words[kUKnots] = static_cast<OdUInt32>(st.uKnots.size());
  st.words[kVKnots] = static_cast<OdUInt32>(st.vKnots.size());
  if (!writeBoundaryChildren())
    return false;
  // Counts components and not loops: a loop of 400 points adds 3.
  st.words[kBoundaries] = static_cast<OdUInt32>(m_boundaryIds.size());
  if (!writePoleChildren())
    return false;
  // writeWeightChildren can still clear the rational bit when the weights do not match the grid,
  // so the words must not be stored before it has run.
  if (bit(st.words[kUWord], 7))
  {
    if (!writeWeightChildren())
      return false;
  }
  else
    eraseWeightChildren();
  st.pending = false;
  m_surface.storeWords(st.words);
  return true;
}

// Bit 27 (U) and bit 7 (V) say the stored knots are the full vector of an
// open direction; no knots at all remove the knots component.
bool OdDgBSplineSurfaceImpl::writeKnotsChild()
{
  OdDgBSplineSurfaceState& st = m_surface.state();
  // With 6 poles and order 4, 10 stored knots set the bit and 2 interior knots clear it. A closed
  // direction always has it cleared.
  st.words[kUWord] = withBit(st.words[kUWord], 27,
                             !bit(st.words[kUWord], 8) && int(st.uKnots.size()) == st.numU + orderOf(st.words[kUWord]));
  st.words[kVWord] = withBit(st.words[kVWord], 7,
                             !bit(st.words[kVWord], 6) && int(st.vKnots.size()) == st.numV + orderOf(st.words[kVWord]));
  std::vector<double> knots = st.uKnots;
  knots.insert(knots.end(), st.vKnots.begin(), st.vKnots.end());
  if (knots.empty())
  {
    if (!m_knotsId.isNull())
      eraseChild(m_knotsId);
    m_knotsId = OdDgElementId();
    return true;
  }
  // An existing component is reused; a new one is made when there is none or it cannot be opened.
  OdDgElementPtr kid = m_knotsId.isNull() ? OdDgElementPtr() : m_knotsId.openObject();
  if (kid.isNull())
  {
    kid = m_surface.addNewChild(OdDgBSplineKnots::desc());
    if (kid.isNull())
      return false;
    m_knotsId = kid->elementId();
  }
  // Both directions go into one list, U first, which is the split that readKnotsChild undoes with
  // the header's U count.
  OdDgBSplineValuesElement* values = dynamic_cast<OdDgBSplineValuesElement*>(kid.get());
  return values && writeChild(kid, [&]() { return values->setValues(knots) == eOk; });
}

OdSmartPtr<OdDgBSplineBoundary> odDgCreateBSplineBoundary()
{
  // Throws eNotInitializedYet when the class is not registered or cannot be made, so callers never
  // receive a null pointer.
  OdRxClass* cls = OdDgBSplineBoundary::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgBSplineBoundary> made = OdDgBSplineBoundary::cast(cls->create().get());
  if (made.isNull())
    throw OdError(eNotInitializedYet);
  return made;
}

// Components are reused in list order; the surplus ones are erased, so
// that the list holds only those in use.
bool OdDgBSplineSurfaceImpl::writeBoundaryChildren()
{
  const std::vector<std::pair<OdUInt32, std::vector<OdGePoint2d>>> pieces = boundaryPieces(m_surface.state());
  for (std::size_t e = 0; e < pieces.size(); ++e)
  {
    OdDgElementPtr kid;
    if (e < m_boundaryIds.size())
      kid = m_boundaryIds[e].openObject();
    else
    {
      OdSmartPtr<OdDgBSplineBoundary> made = odDgCreateBSplineBoundary();
      // Appended before it is filled, so that it has its place in the child list and, in a
      // database, an id to be remembered by.
      m_surface.appendChild(made.get());
      kid = made;
      if (!kid->elementId().isNull())
        m_boundaryIds.push_back(kid->elementId());
    }
    OdDgBSplineBoundary* b = dynamic_cast<OdDgBSplineBoundary*>(kid.get());
    if (!b || !writeChild(kid, [&]() {
          return b->setBoundaryValue(pieces[e].first) == eOk && b->setVertices(pieces[e].second) == eOk;
        }))
      return false;
  }
  for (std::size_t e = pieces.size(); e < m_boundaryIds.size(); ++e)
    eraseChild(m_boundaryIds[e]);
  // Only now does the list match the pieces; flushToChildren takes the boundary count from it.
  m_boundaryIds.resize(std::min(m_boundaryIds.size(), pieces.size()));
  return true;
}

// One component per row: surplus rows go, missing ones are made; each
// takes its row whatever the count it held.
bool OdDgBSplineSurfaceImpl::writePoleChildren()
{
  const OdDgBSplineSurfaceState& st = m_surface.state();
  const std::size_t rows = static_cast<std::size_t>(st.numV);
  // Surplus rows are erased before the rest is written, so that the component count agrees with
  // numV when the poles are next loaded.
  for (std::size_t j = rows; j < m_poleIds.size(); ++j)
    eraseChild(m_poleIds[j]);
  m_poleIds.resize(std::min(m_poleIds.size(), rows));
  for (std::size_t j = 0; j < rows; ++j)
  {
    OdDgElementPtr kid;
    if (j < m_poleIds.size())
      kid = m_poleIds[j].openObject();
    else
    {
      kid = m_surface.addNewChild(OdDgBSplinePoles3d::desc());
      if (kid.isNull())
        return false;
      m_poleIds.push_back(kid->elementId());
    }
    OdDgBSplinePolesElement* rowKid = dynamic_cast<OdDgBSplinePolesElement*>(kid.get());
    // Row j is the slice of numU poles starting at j * numU. The slices stay in range because the
    // build has already checked that there are numU * numV poles.
    std::vector<OdGePoint3d> row(st.poles.begin() + j * st.numU, st.poles.begin() + (j + 1) * st.numU);
    if (!rowKid || !writeChild(kid, [&]() {
          // Equal counts go through the plain setter; a row of another length is written with the
          // call that replaces the whole list.
          return (static_cast<OdInt32>(rowKid->getNumPoles()) == st.numU ? rowKid->setPoles(row)
                                                                          : rowKid->replacePoles(row)) == eOk;
        }))
      return false;
  }
  return true;
}

// Weights that do not match the pole grid make the surface non-rational.
bool OdDgBSplineSurfaceImpl::writeWeightChildren()
{
  OdDgBSplineSurfaceState& st = m_surface.state();
  // The component weights are removed together with the rational bit, since a set bit with no
  // matching weights would make the next load fail.
  if (!rationalWeightsFit(st))
  {
    eraseWeightChildren();
    st.words[kUWord] = withBit(st.words[kUWord], 7, false);
    return true;
  }
  const std::size_t rows = static_cast<std::size_t>(st.numV);
  for (std::size_t j = rows; j < m_weightIds.size(); ++j)
    eraseChild(m_weightIds[j]);
  m_weightIds.resize(std::min(m_weightIds.size(), rows));
  for (std::size_t j = 0; j < rows; ++j)
  {
    OdDgElementPtr kid;
    if (j < m_weightIds.size())
      kid = m_weightIds[j].openObject();
    else
    {
      kid = m_surface.addNewChild(OdDgBSplineWeights::desc());
      if (kid.isNull())
        return false;
      m_weightIds.push_back(kid->elementId());
    }
    // Weights use the same row slices as the poles, so component j of each kind describes the same
    // row.
    std::vector<double> row(st.weights.begin() + j * st.numU, st.weights.begin() + (j + 1) * st.numU);
    OdDgBSplineValuesElement* values = dynamic_cast<OdDgBSplineValuesElement*>(kid.get());
    if (!values || !writeChild(kid, [&]() { return values->setValues(row) == eOk; }))
      return false;
  }
  return true;
}

void OdDgBSplineSurfaceImpl::eraseWeightChildren()
{
  for (const OdDgElementId& id : m_weightIds)
    eraseChild(id);
  m_weightIds.clear();
}

OdResult OdDgBSplineSurfaceImpl::transformBy(const OdGeMatrix3d& xform)
{
  return change(
      [&](OdDgBSplineSurfaceState& st) {
        // Works on a copy and assigns it only when every transformed coordinate is finite.
        // Weights, knots and loops are untouched, as they do not depend on the position in space.
        OdGePoint3dArray moved = st.poles;
        for (OdGePoint3d& p : moved)
        {
          p.transformBy(xform);
          if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return eInvalidInput;
        }
        st.poles = moved;
        return eOk;
      },
      true);
}

// ---------------------------------------------------------------------------
// The element

OdDgBSplineSurface::OdDgBSplineSurface()
{
  initNewRecord(24, 0, true);
  // Surfaces exist in 3D only.
  m_threeD = true;
  m_disp.setPropertyBit(11, true);
  // Stores the defaults straight into the record without creating a state, so that a new surface
  // still counts as having no definition.
  storeWords(kDefaultWords);
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

OdDgBSplineSurface::~OdDgBSplineSurface() = default;

OdDgBSplineSurfaceState& OdDgBSplineSurface::state() const
{
  // Creates an empty state on first use. It has no words, so getHeaderWords goes on reading the
  // record until a load or a setter fills them.
  if (!m_state)
    m_state = std::make_shared<OdDgBSplineSurfaceState>();
  return *m_state;
}

void OdDgBSplineSurface::forgetDefinition() { m_state.reset(); }

void OdDgBSplineSurface::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgGraphicsElement::readRecord(key, record, size);
  // The state described the previous record. Left in place, its words would be preferred to the
  // ones just read.
  forgetDefinition();
}

void OdDgBSplineSurface::preWriteFields(OdDgFiler* filer) const
{
  OdDgGraphicsElement::preWriteFields(filer);
  if (!filer || filer->filerType() != OdDgFiler::kUndoFiler)
    return;
  // Loads first so that the undo block holds the geometry itself. If the load fails, the block
  // records what the state has and a loaded flag of 0.
  OdDgBSplineSurfaceImpl(*this).loadGeometry();
  const OdDgBSplineSurfaceState& st = state();
  OdUInt32 words[9];
  getHeaderWords(words);
  // postReadFields reads in exactly this order, so the two must be changed together. Only these
  // six words are written; the knot counts travel with the knot lists further down.
  for (Word w : {kUWord, kVWord, kURules, kVRules, kUPoles, kVPoles})
    filer->writeInt32(static_cast<OdInt32>(words[w]));
  filer->writeInt32(static_cast<OdInt32>(st.poles.size()));
  for (const OdGePoint3d& p : st.poles)
    filer->writePoint3d(p);
  for (const std::vector<double>* knots : {&st.uKnots, &st.vKnots})
  {
    filer->writeInt32(static_cast<OdInt32>(knots->size()));
    for (double k : *knots)
      filer->writeDouble(k);
  }
  filer->writeInt32(static_cast<OdInt32>(st.weights.size()));
  for (double w : st.weights)
    filer->writeDouble(w);
  filer->writeInt32(static_cast<OdInt32>(st.loops.size()));
  for (const std::vector<OdGePoint2d>& loop : st.loops)
  {
    filer->writeInt32(static_cast<OdInt32>(loop.size()));
    for (const OdGePoint2d& p : loop)
      filer->writePoint2d(p);
  }
  filer->writeInt16(getPropertyBit15() ? 1 : 0);
  filer->writeInt16(st.pending ? 1 : 0);
  filer->writeInt16(st.loaded ? 1 : 0);
}

void OdDgBSplineSurface::postReadFields(OdDgFiler* filer)
{
  OdDgGraphicsElement::postReadFields(filer);
  if (!filer || filer->filerType() != OdDgFiler::kUndoFiler)
    return;
  // Counts are checked against what the block still holds before anything
  // is allocated.
  auto count = [&](OdUInt64 unit) -> std::size_t {
    const OdInt32 n = filer->readInt32();
    const OdUInt64 left = filer->length() - filer->tell();
    if (n < 0 || static_cast<OdUInt64>(n) * unit > left)
      throw OdError(eInvalidInput);
    return static_cast<std::size_t>(n);
  };
  // Everything is read into a local state that replaces the current one only at the end, so a
  // block that turns out to be too short leaves the old definition in place.
  OdDgBSplineSurfaceState st;
  OdUInt32 words[9];
  getHeaderWords(words);
  for (Word w : {kUWord, kVWord, kURules, kVRules, kUPoles, kVPoles})
    words[w] = static_cast<OdUInt32>(filer->readInt32());
  std::memcpy(st.words, words, sizeof(words));
  st.hasWords = true;
  st.poles.resize(count(24));
  for (OdGePoint3d& p : st.poles)
    p = filer->readPoint3d();
  for (std::vector<double>* knots : {&st.uKnots, &st.vKnots})
  {
    knots->resize(count(8));
    for (double& k : *knots)
      k = filer->readDouble();
  }
  st.weights.resize(count(8));
  for (double& w : st.weights)
    w = filer->readDouble();
  // A loop takes at least the 4 bytes of its own count; its points are checked separately at 16
  // bytes each.
  st.loops.resize(count(4));
  for (std::vector<OdGePoint2d>& loop : st.loops)
  {
    loop.resize(count(16));
    for (OdGePoint2d& p : loop)
      p = filer->readPoint2d();
  }
  const bool trim = filer->readInt16() != 0;
  st.pending = filer->readInt16() != 0;
  st.loaded = filer->readInt16() != 0;
  // The built surface is not part of the undo block, so it is built again on the next use.
  st.cacheValid = false;
  st.numU = static_cast<OdInt32>(words[kUPoles]);
  st.numV = static_cast<OdInt32>(words[kVPoles]);
  setPropertyBit15(trim);
  state() = st;
}

OdSmartPtr<OdDgElementIterator> OdDgBSplineSurface::newChildIterator(bool atBeginning, bool skipErased) const
{
  // Someone who walks the components should see the current definition, so a pending one is
  // written first, even though this method is const.
  if (isWriteBackPending())
  {
    try
    {
      OdDgBSplineSurfaceImpl(*this).flushToChildren();
    }
    catch (const OdError&)
    {
      // Components that refuse the write (read-only, no database) keep
      // what they hold; the definition stays waiting.
    }
  }
  return OdDgGraphicsElement::newChildIterator(atBeginning, skipErased);
}

void OdDgBSplineSurface::copyRecordFrom(const OdDgElement& other)
{
  OdDgGraphicsElement::copyRecordFrom(other);
  const OdDgBSplineSurface* surface = dynamic_cast<const OdDgBSplineSurface*>(&other);
  // A copy keeps its own definition: edits of one never reach the other.
  if (surface && surface->m_state)
    m_state = std::make_shared<OdDgBSplineSurfaceState>(*surface->m_state);
  else
    forgetDefinition();
}

OdResult OdDgBSplineSurface::replaceFields(const std::vector<OdUInt8>& fields)
{
  return replaceOwnFields(fields);
}

OdResult OdDgBSplineSurface::storeWords(const OdUInt32 words[9])
{
  // Writes the record only and never the state, so callers that hold a state have to update its
  // words themselves.
  std::vector<OdUInt8> bytes;
  for (int i = 0; i < 9; ++i)
    putU32(bytes, words[i]);
  const std::size_t begin = OdDgSurfaceRecordBytes::fieldsBegin(*this);
  const std::size_t end = OdDgSurfaceRecordBytes::fieldsEnd(*this);
  // In place when the record has room, so that whatever follows stays.
  if (!m_record.empty() && end >= begin + bytes.size())
  {
    // Bytes that already match are left alone, so storing the same words again does not patch the
    // record.
    if (!std::equal(bytes.begin(), bytes.end(), m_record.begin() + static_cast<std::ptrdiff_t>(begin)))
      patchRecord(begin, bytes.data(), bytes.size());
    return eOk;
  }
  return replaceFields(bytes);
}

void OdDgBSplineSurface::getHeaderWords(OdUInt32 words[9]) const
{
  // Words in memory come first because they may be newer than the record while a write-back is
  // pending.
  if (m_state && m_state->hasWords)
  {
    std::memcpy(words, m_state->words, 9 * sizeof(OdUInt32));
    return;
  }
  // A record too short for all nine words (36 bytes) answers the defaults as a whole and is never
  // read in part.
  std::memcpy(words, kDefaultWords, sizeof(kDefaultWords));
  const std::size_t begin = OdDgSurfaceRecordBytes::fieldsBegin(*this);
  const std::size_t end = OdDgSurfaceRecordBytes::fieldsEnd(*this);
  if (end < begin + 36)
    return;
  OdByteReader r(m_record.data() + begin, 36);
  for (int i = 0; i < 9; ++i)
    words[i] = r.readU32();
}

OdResult OdDgBSplineSurface::setHeaderWords(const OdUInt32 words[9])
{
  assertWriteEnabled();
  // The definition is read again from the components with these words.
  forgetDefinition();
  const OdResult res = storeWords(words);
  if (res == eOk)
    setModified(true);
  return res;
}

namespace
{
// Changes one stored word: in the definition when there is one, and in the
// record unless the definition waits to be written.
template <class F> void changeWord(OdDgBSplineSurface& s, OdDgBSplineSurfaceState* st, F edit,
                                   const std::function<OdResult(const OdUInt32*)>& store)
{
  // Does the work of setWord for the public setters and adds the write check and the modified
  // mark. The geometry is not loaded, and the cached surface stays valid, as these words have no
  // part in it.
  s.assertWriteEnabled();
  OdUInt32 w[9];
  s.getHeaderWords(w);
  edit(w);
  if (st && st->hasWords)
    std::memcpy(st->words, w, sizeof(w));
  if (!st || !st->pending)
    store(w);
  s.setModified(true);
}
} // namespace

// This getter and those for the closed and rational flags read the header words alone, so they
// work without opening a component.
OdResult OdDgBSplineSurface::getOrderU(OdUInt8& order) const
{
  OdUInt32 w[9];
  getHeaderWords(w);
  order = static_cast<OdUInt8>(orderOf(w[kUWord]));
  return eOk;
}
OdResult OdDgBSplineSurface::getOrderV(OdUInt8& order) const
{
  OdUInt32 w[9];
  getHeaderWords(w);
  order = static_cast<OdUInt8>(orderOf(w[kVWord]));
  return eOk;
}
OdResult OdDgBSplineSurface::isClosedInU(bool& closed) const
{
  OdUInt32 w[9];
  getHeaderWords(w);
  closed = bit(w[kUWord], 8);
  return eOk;
}
OdResult OdDgBSplineSurface::isClosedInV(bool& closed) const
{
  OdUInt32 w[9];
  getHeaderWords(w);
  closed = bit(w[kVWord], 6);
  return eOk;
}
// Reports the stored bit. getBSplineSurfaceData is stricter and calls the surface rational only if
// weights are present as well.
OdResult OdDgBSplineSurface::isRational(bool& rational) const
{
  OdUInt32 w[9];
  getHeaderWords(w);
  rational = bit(w[kUWord], 7);
  return eOk;
}
bool OdDgBSplineSurface::getUPropertyBit5() const
{
  OdUInt32 w[9];
  getHeaderWords(w);
  return bit(w[kUWord], 5);
}
bool OdDgBSplineSurface::getUPropertyBit6() const
{
  OdUInt32 w[9];
  getHeaderWords(w);
  return bit(w[kUWord], 6);
}
void OdDgBSplineSurface::setUPropertyBit5(bool on)
{
  changeWord(*this, m_state.get(), [on](OdUInt32* w) { w[kUWord] = withBit(w[kUWord], 5, on); },
             [this](const OdUInt32* w) { return storeWords(w); });
}
void OdDgBSplineSurface::setUPropertyBit6(bool on)
{
  changeWord(*this, m_state.get(), [on](OdUInt32* w) { w[kUWord] = withBit(w[kUWord], 6, on); },
             [this](const OdUInt32* w) { return storeWords(w); });
}
OdResult OdDgBSplineSurface::getNumberOfRuleLinesU(OdUInt32& n) const
{
  OdUInt32 w[9];
  getHeaderWords(w);
  n = w[kURules];
  return eOk;
}
OdResult OdDgBSplineSurface::getNumberOfRuleLinesV(OdUInt32& n) const
{
  OdUInt32 w[9];
  getHeaderWords(w);
  n = w[kVRules];
  return eOk;
}
OdResult OdDgBSplineSurface::setNumberOfRuleLinesU(OdUInt32 n)
{
  // The number is stored unchecked. Drawing and exploding use it less two, so 10 gives 8 interior
  // lines, and 0, 1 and 2 give none. The U count governs the lines of constant v.
  changeWord(*this, m_state.get(), [n](OdUInt32* w) { w[kURules] = n; },
             [this](const OdUInt32* w) { return storeWords(w); });
  return eOk;
}
OdResult OdDgBSplineSurface::setNumberOfRuleLinesV(OdUInt32 n)
{
  changeWord(*this, m_state.get(), [n](OdUInt32* w) { w[kVRules] = n; },
             [this](const OdUInt32* w) { return storeWords(w); });
  return eOk;
}
void OdDgBSplineSurface::setTrimInsideFlag(bool on) { setPropertyBit15(on); }

bool OdDgBSplineSurface::isWriteBackPending() const { return m_state && m_state->pending; }

// ---------------------------------------------------------------------------
// Definition

OdResult OdDgBSplineSurface::getBSplineSurfaceData(OdUInt8& orderU, OdUInt8& orderV, bool& rational, bool& closedInU,
                                                   bool& closedInV, OdInt32& numPolesU, OdInt32& numPolesV,
                                                   OdGePoint3dArray& poles, OdGeDoubleArray& weights,
                                                   OdGeKnotVector& uKnots, OdGeKnotVector& vKnots) const
{
  // The counts, poles and weights come from the stored definition, the knots from the built
  // surface, whose pole count can differ.
  if (!OdDgBSplineSurfaceImpl(*this).loadGeometry())
    return eDegenerateGeometry;
  const OdDgBSplineSurfaceState& st = state();
  orderU = static_cast<OdUInt8>(orderOf(st.words[kUWord]));
  orderV = static_cast<OdUInt8>(orderOf(st.words[kVWord]));
  closedInU = bit(st.words[kUWord], 8);
  closedInV = bit(st.words[kVWord], 6);
  rational = bit(st.words[kUWord], 7) && !st.weights.isEmpty();
  numPolesU = st.numU;
  numPolesV = st.numV;
  poles = st.poles;
  weights = rational ? st.weights : OdGeDoubleArray();
  // The built surface's knots are brought to the range 0 to 1 and then into the form handed out to
  // callers. If the build fails, the stored knots are returned with eGeneralModelingFailure, and
  // the other outputs are filled all the same.
  if (const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache())
  {
    uKnots = c->uKnots();
    vKnots = c->vKnots();
    odDgNormalizeKnotVector(uKnots);
    odDgNormalizeKnotVector(vKnots);
    uKnots = odDgBSplineKnotsToPublicForm(uKnots, orderU, closedInU, false);
    vKnots = odDgBSplineKnotsToPublicForm(vKnots, orderV, closedInV, false);
    return eOk;
  }
  uKnots = OdGeKnotVector(int(st.uKnots.size()), st.uKnots.data(), 1e-9);
  vKnots = OdGeKnotVector(int(st.vKnots.size()), st.vKnots.data(), 1e-9);
  return eGeneralModelingFailure;
}

OdResult OdDgBSplineSurface::setBSplineSurfaceData(OdUInt8 orderU, OdUInt8 orderV, bool rational, bool closedInU,
                                                   bool closedInV, OdInt32 numPolesU, OdInt32 numPolesV,
                                                   const OdGePoint3dArray& poles, const OdGeDoubleArray& weights,
                                                   const OdGeKnotVector& uKnots, const OdGeKnotVector& vKnots)
{
  // A new surface has no components to load from: its first definition is
  // the whole of it, kept beside the record until a database gives it
  // components to be written into.
  OdDgBSplineSurfaceState& fresh = state();
  const bool isNew = !fresh.loaded && childIds().empty();
  if (isNew)
  {
    if (!fresh.hasWords)
      getHeaderWords(fresh.words);
    fresh.hasWords = true;
    // The change template loads first and would fail on a surface without components. Marking the
    // empty state as loaded makes that step return at once.
    fresh.loaded = true;
    fresh.cacheValid = false;
  }
  const OdResult res = OdDgBSplineSurfaceImpl(*this).change(
      [&](OdDgBSplineSurfaceState& st) {
        // The limit is divided by numPolesV so that the product of the counts cannot overflow.
        // Whether the pole list really has that many entries is tested by the rebuild.
        if (numPolesU <= 0 || numPolesV <= 0 || numPolesU > OdGeNurbSurface::kMaxControlPoints / numPolesV)
          return eInvalidInput;
        OdUInt32* w = st.words;
        w[kUWord] = withOrder(w[kUWord], orderU);
        w[kVWord] = withOrder(w[kVWord], orderV);
        w[kUWord] = withBit(withBit(w[kUWord], 8, closedInU), 7, rational);
        w[kVWord] = withBit(w[kVWord], 6, closedInV);
        w[kUPoles] = static_cast<OdUInt32>(numPolesU);
        w[kVPoles] = static_cast<OdUInt32>(numPolesV);
        st.numU = numPolesU;
        st.numV = numPolesV;
        st.poles = poles;
        st.weights = rational ? weights : OdGeDoubleArray();
        // The orders are read back from the words instead of using the arguments, so that the
        // knots fit the order that was actually stored.
        const int kU = orderOf(w[kUWord]), kV = orderOf(w[kVWord]);
        const std::vector<double> gu(uKnots.getPtr(), uKnots.getPtr() + uKnots.length());
        const std::vector<double> gv(vKnots.getPtr(), vKnots.getPtr() + vKnots.length());
        // The knots are first completed to a full vector and then reduced to the stored form.
        // Whichever accepted form the caller used, the same interior knots are kept, or none if
        // they are evenly spaced.
        st.uKnots = storedForm(fullKnotsFromGiven(gu, kU, numPolesU, closedInU), kU);
        st.vKnots = storedForm(fullKnotsFromGiven(gv, kV, numPolesV, closedInV), kV);
        w[kUKnots] = static_cast<OdUInt32>(st.uKnots.size());
        w[kVKnots] = static_cast<OdUInt32>(st.vKnots.size());
        return eOk;
      },
      true);
  if (res != eOk && isNew)
    state().loaded = false;
  return res;
}

OdResult OdDgBSplineSurface::getControlPoints(OdInt32& numU, OdInt32& numV, OdGePoint3dArray& poles) const
{
  if (!OdDgBSplineSurfaceImpl(*this).loadGeometry())
    return eDegenerateGeometry;
  numU = state().numU;
  numV = state().numV;
  poles = state().poles;
  return eOk;
}

OdResult OdDgBSplineSurface::setControlPoints(OdInt32 numU, OdInt32 numV, const OdGePoint3dArray& poles)
{
  return OdDgBSplineSurfaceImpl(*this).change(
      [&](OdDgBSplineSurfaceState& st) {
        if (numU <= 0 || numV <= 0 || numU > OdGeNurbSurface::kMaxControlPoints / numV)
          return eInvalidInput;
        st.numU = numU;
        st.numV = numV;
        st.words[kUPoles] = static_cast<OdUInt32>(numU);
        st.words[kVPoles] = static_cast<OdUInt32>(numV);
        st.poles = poles;
        // Weights belong to the poles one by one, so a list of another length is dropped and the
        // surface becomes non-rational. A list of the same length stays with the new poles. The
        // stored knots are kept as they are.
        if (bit(st.words[kUWord], 7) && !st.weights.isEmpty() && st.weights.size() != poles.size())
        {
          st.weights.clear();
          st.words[kUWord] = withBit(st.words[kUWord], 7, false);
        }
        return eOk;
      },
      true);
}

OdResult OdDgBSplineSurface::getControlPointAt(OdInt32 i, OdInt32 j, OdGePoint3d& point) const
{
  if (!OdDgBSplineSurfaceImpl(*this).loadGeometry())
    return eDegenerateGeometry;
  const OdDgBSplineSurfaceState& st = state();
  if (i < 0 || j < 0 || i >= st.numU || j >= st.numV)
    return eInvalidIndex;
  point = st.poles[i + j * st.numU];
  return eOk;
}

OdResult OdDgBSplineSurface::setControlPointAt(OdInt32 i, OdInt32 j, const OdGePoint3d& point)
{
  return OdDgBSplineSurfaceImpl(*this).change(
      [&](OdDgBSplineSurfaceState& st) {
        if (i < 0 || j < 0 || i >= st.numU || j >= st.numV)
          return eInvalidIndex;
        // Each call rebuilds the surface and writes all the components. Moving many points is
        // cheaper with one call of setControlPoints.
        st.poles[i + j * st.numU] = point;
        return eOk;
      },
      true);
}

OdResult OdDgBSplineSurface::getNumControlPointsU(OdInt32& n) const
{
  if (!OdDgBSplineSurfaceImpl(*this).loadGeometry())
    return eDegenerateGeometry;
  n = state().numU;
  return eOk;
}

OdResult OdDgBSplineSurface::getNumControlPointsV(OdInt32& n) const
{
  if (!OdDgBSplineSurfaceImpl(*this).loadGeometry())
    return eDegenerateGeometry;
  n = state().numV;
  return eOk;
}

OdResult OdDgBSplineSurface::getWeightAt(OdInt32 i, OdInt32 j, double& weight) const
{
  if (!OdDgBSplineSurfaceImpl(*this).loadGeometry())
    return eDegenerateGeometry;
  const OdDgBSplineSurfaceState& st = state();
  // A surface without weights answers eInvalidInput, so the caller can tell it from a wrong index,
  // which gives eInvalidIndex.
  if (!bit(st.words[kUWord], 7) || st.weights.isEmpty())
    return eInvalidInput;
  if (i < 0 || j < 0 || i >= st.numU || j >= st.numV || std::size_t(i + j * st.numU) >= st.weights.size())
    return eInvalidIndex;
  weight = st.weights[i + j * st.numU];
  return eOk;
}

OdResult OdDgBSplineSurface::setWeightAt(OdInt32 i, OdInt32 j, double weight)
{
  return OdDgBSplineSurfaceImpl(*this).change(
      [&](OdDgBSplineSurfaceState& st) {
        // A non-rational surface is not made rational here; that takes setBSplineSurfaceData with
        // weights.
        if (!bit(st.words[kUWord], 7) || st.weights.isEmpty())
          return eInvalidInput;
        if (i < 0 || j < 0 || i >= st.numU || j >= st.numV || std::size_t(i + j * st.numU) >= st.weights.size())
          return eInvalidIndex;
        st.weights[i + j * st.numU] = weight;
        return eOk;
      },
      true);
}

// The built surface's knots are clamped; callers get them in the form that
// B-spline knots are handed out in, which for a closed direction carries
// the periodic continuation at both ends.
OdResult OdDgBSplineSurface::getUKnots(OdGeKnotVector& knots) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  const OdDgBSplineSurfaceState& st = state();
  // Unlike getBSplineSurfaceData, this does not normalise the knots before converting them.
  knots = odDgBSplineKnotsToPublicForm(c->uKnots(), orderOf(st.words[kUWord]), bit(st.words[kUWord], 8), false);
  return eOk;
}

OdResult OdDgBSplineSurface::getVKnots(OdGeKnotVector& knots) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  const OdDgBSplineSurfaceState& st = state();
  knots = odDgBSplineKnotsToPublicForm(c->vKnots(), orderOf(st.words[kVWord]), bit(st.words[kVWord], 6), false);
  return eOk;
}

OdResult OdDgBSplineSurface::getNumNurbsKnotsU(OdInt32& n) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  // The knots of the built surface with their clamped ends, not the header's count, which is 0 for
  // evenly spaced knots.
  n = c->numKnotsInU();
  return eOk;
}

OdResult OdDgBSplineSurface::getNumNurbsKnotsV(OdInt32& n) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  n = c->numKnotsInV();
  return eOk;
}

void OdDgBSplineSurface::getNurbSurface(OdGeNurbSurface& surface) const
{
  if (!OdDgBSplineSurfaceImpl(*this).getNurbSurface(surface, true))
    throw OdError(eInvalidInput);
}

// ---------------------------------------------------------------------------
// Boundaries

OdUInt32 OdDgBSplineSurface::getBoundariesCount() const
{
  // The result of the load is not checked: a surface that cannot be loaded answers with the loops
  // its state holds, which are none for an empty one.
  OdDgBSplineSurfaceImpl(*this).loadGeometry();
  return static_cast<OdUInt32>(state().loops.size());
}

OdResult OdDgBSplineSurface::addBoundary(const std::vector<OdGePoint2d>& points)
{
  return OdDgBSplineSurfaceImpl(*this).change(
      [&](OdDgBSplineSurfaceState& st) {
        if (points.size() <= 2)
          return eInvalidInput;
        // The points are parameter values (u, v) and not model coordinates. No rebuild is asked
        // for, since the loops only trim what is drawn.
        st.loops.push_back(points);
        return eOk;
      },
      false);
}

OdResult OdDgBSplineSurface::getBoundary(OdUInt32 index, std::vector<OdGePoint2d>& points) const
{
  if (!OdDgBSplineSurfaceImpl(*this).loadGeometry())
    return eDegenerateGeometry;
  if (index >= state().loops.size())
    return eInvalidIndex;
  points = state().loops[index];
  return eOk;
}

OdResult OdDgBSplineSurface::setBoundary(OdUInt32 index, const std::vector<OdGePoint2d>& points)
{
  return OdDgBSplineSurfaceImpl(*this).change(
      [&](OdDgBSplineSurfaceState& st) {
        if (index >= st.loops.size())
          return eInvalidIndex;
        if (points.size() <= 2)
          return eInvalidInput;
        st.loops[index] = points;
        return eOk;
      },
      false);
}

OdResult OdDgBSplineSurface::deleteBoundary(OdUInt32 index)
{
  return OdDgBSplineSurfaceImpl(*this).change(
      [&](OdDgBSplineSurfaceState& st) {
        if (index >= st.loops.size())
          return eInvalidIndex;
        // The loops behind it move down by one index. The numbers in the components follow,
        // because the write-back numbers the pieces by position from 1.
        st.loops.erase(st.loops.begin() + index);
        return eOk;
      },
      false);
}

// ---------------------------------------------------------------------------
// Evaluation

OdResult OdDgBSplineSurface::evaluatePoint(double u, double v, OdGePoint3d& point) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  if (!inEnvelope(*c, u, v))
    return eInvalidInput;
  point = c->evalPoint(OdGePoint2d(u, v));
  return eOk;
}

OdResult OdDgBSplineSurface::evaluateFirstDerivatives(double u, double v, OdGePoint3d& point, OdGeVector3d& du,
                                                      OdGeVector3d& dv) const
{
  OdGeVector3dArray d;
  const OdResult res = evaluateDerivatives(1, u, v, point, d);
  // The vectors are set only on success and if enough derivatives came back, so du and dv
  // otherwise keep the caller's values.
  if (res == eOk && d.size() > 1)
  {
    du = d[0];
    dv = d[1];
  }
  return res;
}

OdResult OdDgBSplineSurface::evaluateSecondDerivatives(double u, double v, OdGePoint3d& point, OdGeVector3d& du,
                                                       OdGeVector3d& dv, OdGeVector3d& duu, OdGeVector3d& duv,
                                                       OdGeVector3d& dvv) const
{
  OdGeVector3dArray d;
  const OdResult res = evaluateDerivatives(2, u, v, point, d);
  // The list is taken in the order du, dv, duu, duv, dvv, five entries in all. A shorter list
  // leaves all five outputs as they were.
  if (res == eOk && d.size() > 4)
  {
    du = d[0];
    dv = d[1];
    duu = d[2];
    duv = d[3];
    dvv = d[4];
  }
  return res;
}

OdResult OdDgBSplineSurface::evaluateDerivatives(int numDeriv, double u, double v, OdGePoint3d& point,
                                                 OdGeVector3dArray& derivatives) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  if (!inEnvelope(*c, u, v))
    return eInvalidInput;
  point = c->evalPoint(OdGePoint2d(u, v), numDeriv, derivatives);
  return eOk;
}

OdResult OdDgBSplineSurface::evaluateNormal(double u, double v, OdGeVector3d& normal) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  if (!inEnvelope(*c, u, v))
    return eInvalidInput;
  normal = c->normal(OdGePoint2d(u, v));
  return eOk;
}

OdResult OdDgBSplineSurface::getParameterOfPoint(const OdGePoint3d& point, double& u, double& v) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  const OdGePoint2d p = c->paramOf(point);
  u = p.x;
  v = p.y;
  return eOk;
}

OdResult OdDgBSplineSurface::isPointOnSurface(const OdGePoint3d& point, bool& onSurface) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  onSurface = c->isOn(point);
  return eOk;
}

// ---------------------------------------------------------------------------
// Transformation, drawing, extents, explosion

void OdDgBSplineSurface::moveToModel(const OdDgElementId& modelId)
{
  // The move calls this back with the scale factor. The surface's other sizes are scaled only
  // after the geometry has accepted the factor, so a refusal leaves both at the old scale.
  odDgMoveToModelAdapting(*this, modelId, [this](double factor) {
    if (factor == 0.0 || !std::isfinite(factor))
      return eInvalidInput;
    const OdResult r = OdDgBSplineSurfaceImpl(*this).applyUnitScale(factor);
    if (r == eOk)
      scaleProperties(factor);
    return r;
  });
}

OdResult OdDgBSplineSurface::transformRecord(const OdGeMatrix3d& xform)
{
  return OdDgBSplineSurfaceImpl(*this).transformBy(xform);
}

bool OdDgBSplineSurface::getParameterRectangle(double& uMin, double& vMin, double& uMax, double& vMax) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  if (!c)
    return false;
  const OdGeKnotVector& ku = c->uKnots();
  const OdGeKnotVector& kv = c->vKnots();
  // The valid range starts at knot order - 1 and ends as far from the back. With order 4 and the
  // knots 0 0 0 0 .3 .6 1 1 1 1, these are indexes 3 and 6, which gives 0 and 1.
  uMin = ku[c->orderInU() - 1];
  uMax = ku[ku.length() - c->orderInU()];
  vMin = kv[c->orderInV() - 1];
  vMax = kv[kv.length() - c->orderInV()];
  return true;
}

OdUInt32 OdDgBSplineSurface::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  return OdDgGraphicsElement::subSetAttributes(traits) | 0x40;
}

void OdDgBSplineSurface::surfaceTextureCoordinates(const OdGeNurbSurface& surface, OdGiWorldDraw* wd,
                                                   const std::vector<OdGePoint3d>& params,
                                                   OdDgMapperScope& mapperScope,
                                                   std::vector<OdGePoint3d>& coords) const
{
  // Empty coordinates tell the caller to draw without a mapping, so every early return below
  // leaves the list empty.
  coords.clear();
  OdDgElementPtr materialHeld;
  if (!odDgMappedMaterial(wd->subEntityTraits(), wd->regenType(), materialHeld))
    return;
  // Only a surface that lies in a model takes a texture.
  OdDgElementId modelId = getRootModelId();
  // For a surface without a root model the database's active model stands in; the texture is given
  // up only when that one is missing or erased too.
  if (modelId.isNull() && database())
    modelId = database()->getActiveModelId();
  if (modelId.isNull() || modelId.isErased())
    return;
  OdGeExtents3d box;
  OdGePoint3d centre;
  if (getGeomExtents(box) == eOk && box.isValidExtents())
    centre = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
  // The axis along U at the surface's start: from the first control point
  // of row 0 to the first one of that row that lies apart from it.
  OdGeVector3d x = OdGeVector3d::kXAxis;
  OdInt32 numU = 0, numV = 0;
  OdGePoint3dArray poles;
  if (getControlPoints(numU, numV, poles) == eOk && numU > 0 && poles.size() >= static_cast<unsigned>(numU))
    for (OdInt32 i = 1; i < numU; ++i)
      if (!poles[i].isEqualTo(poles[0]))
      {
        x = (poles[i] - poles[0]).normal();
        break;
      }
  const OdGeVector3d y = x.perpVector().normal();
  const OdGeVector3d z = x.crossProduct(y).normal();
  if (!odDgLendMaterialMapper(*this, *wd, odDgModelToWorldScale(wd->geometry()),
                              OdDgMaterialMapperPlacement{centre, centre, x, y, z}, mapperScope))
    return;
  const OdGiMapper& mapper = *wd->subEntityTraits().mapper();
  double lengthU = 0.0;
  try
  {
    OdGeNurbCurve3d iso;
    // The length of the isoline at v = 0 turns parameters into distances for the texture. If it
    // cannot be computed, 0 is used and the scaled coordinates collapse to one point.
    surface.computeVIsoLine(0.0, iso);
    lengthU = iso.length();
  }
  catch (const OdError&)
  {
    lengthU = 0.0;
  }
  const bool parametric = mapper.projection() == 50 || mapper.projection() == 51;
  const bool asParameters = parametric && mapper.autoTransform() == 2;
  const double matrixScale = parametric ? mapper.transform().scale() : 1.0;
  // With a length of 12 and a matrix scale of 3 the factor is 4, so the parameters (0.5, 0.25)
  // become (2, -1). The tiny lower limit on the scale keeps the division from overflowing on a
  // zero scale.
  const double f = std::fabs(matrixScale) > 1e-300 && std::isfinite(lengthU) ? lengthU / matrixScale : 0.0;
  coords.reserve(params.size());
  for (const OdGePoint3d& p : params)
    coords.push_back(asParameters ? OdGePoint3d(p.x, -p.y, 0.0) : OdGePoint3d(p.x * f, -p.y * f, 0.0));
}

bool OdDgBSplineSurface::subWorldDraw(OdGiWorldDraw* wd) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  NURBSTools2::Rect rect;
  // Every path answers true, including those that draw nothing because there is no surface, no
  // mesh or an evaluation failed.
  if (!wd || !c || !getParameterRectangle(rect.uMin, rect.vMin, rect.uMax, rect.vMax))
    return true;
  const OdDgDatabase* db = database();
  const OdDgHostAppServices* host = db ? db->appServices() : nullptr;
  if (host && host->getDrawSurfaceWireframe() && wd->regenType() == kOdGiStandardDisplay)
  {
    drawTrimmedSurfaceWireframe(wd);
    return true;
  }
  // The tessellation bounds whatever density the host asks for.
  NURBSTools2::Mesh mesh;
  NURBSTools2::tessellateTrimmedSurface(*this, *c, rect, mesh.vertices, mesh.faceList, mesh.fixList);
  if (mesh.vertices.empty() || mesh.faceList.empty())
    return true;
  std::vector<OdGePoint3d> points(mesh.vertices.size());
  std::vector<OdGeVector3d> normals(mesh.vertices.size());
  // A working copy, because the marks in z are cleared below. The mesh vertices are still needed
  // for the texture coordinates, which use only x and y.
  std::vector<OdGePoint3d> params = mesh.vertices;
  try
  {
    for (std::size_t i = 0; i < params.size(); ++i)
    {
      const OdGePoint2d uv(params[i].x, params[i].y);
      points[i] = c->evalPoint(uv);
      normals[i] = c->normal(uv);
    }
    // Vertices on knot lines and the border take their normal a fiftieth
    // of the way into the first triangle that meets them.
    for (std::size_t t = 0; t + 3 < mesh.fixList.size(); t += 4)
    {
      const OdInt32* tri = &mesh.fixList[t + 1];
      for (int k = 0; k < 3; ++k)
      {
        OdGePoint3d& a = params[tri[k]];
        // A negative z marks a vertex that still needs such a normal. It is set to 0 after the
        // first triangle, so later triangles that share the vertex do not change it again.
        if (a.z >= 0)
          continue;
        const OdGePoint3d& b = params[tri[(k + 1) % 3]];
        const OdGePoint3d& m = params[tri[(k + 2) % 3]];
        // The target is the middle of the opposite side. For a = (0, 0), b = (1, 0) and m = (0, 1)
        // that is (.5, .5), and a fiftieth of the way gives (.01, .01).
        const OdGePoint2d inside(a.x + ((b.x + m.x) * 0.5 - a.x) / 50, a.y + ((b.y + m.y) * 0.5 - a.y) / 50);
        normals[tri[k]] = c->normal(inside);
        a.z = 0;
      }
    }
  }
  catch (const OdError&)
  {
    return true;
  }
  // A material that asks for a mapper lays its texture by the surface's
  // own parameters.
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  // Declared before the shell call and in the same block, so that the mapper lent through it is
  // still in place while the shell is drawn.
  OdDgMapperScope mapperScope(traits);
  std::vector<OdGePoint3d> coords;
  surfaceTextureCoordinates(*c, wd, mesh.vertices, mapperScope, coords);
  OdGiVertexData vertexData;
  vertexData.setNormals(normals.data());
  if (coords.size() == points.size())
    vertexData.setMappingCoords(coords.data());
  wd->geometry().shell(static_cast<OdInt32>(points.size()), points.data(), static_cast<OdInt32>(mesh.faceList.size()),
                       mesh.faceList.data(), nullptr, nullptr, &vertexData);
  return true;
}

OdResult OdDgBSplineSurface::subGetGeomExtents(OdGeExtents3d& extents) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  if (!c)
    return eInvalidExtents;
  try
  {
    OdGeNurbCurve3d iso;
    // An isoline of constant u runs along v and so carries the V knots, and the other way round.
    // The extents are gathered from surface points at the crossings of these knot values.
    c->computeUIsoLine(0.3, iso);
    std::vector<double> vVals(iso.knots().getPtr(), iso.knots().getPtr() + iso.numKnots());
    c->computeVIsoLine(0.3, iso);
    std::vector<double> uVals(iso.knots().getPtr(), iso.knots().getPtr() + iso.numKnots());
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    const std::vector<std::vector<OdGePoint2d>>& loops = state().loops;
    if (getTrimInsideFlag() && !loops.empty())
    {
      OdGeExtents2d box;
      for (const auto& l : loops)
        for (const OdGePoint2d& p : l)
          if (std::isfinite(p.x) && std::isfinite(p.y))
            box.addPoint(p);
      // Trimming that has no finite point leaves nothing to measure; the caller's box is returned
      // as it came.
      if (!box.isValidExtents())
        return eOk;
      u0 = box.minPoint().x;
      u1 = box.maxPoint().x;
      v0 = box.minPoint().y;
      v1 = box.maxPoint().y;
      // The edges of the trimming box join the knot values, so that the surface is sampled along
      // them and not only at the knots inside.
      uVals.push_back(u0);
      uVals.push_back(u1);
      vVals.push_back(v0);
      vVals.push_back(v1);
    }
    else
    {
      u0 = *std::min_element(uVals.begin(), uVals.end());
      u1 = *std::max_element(uVals.begin(), uVals.end());
      v0 = *std::min_element(vVals.begin(), vVals.end());
      v1 = *std::max_element(vVals.begin(), vVals.end());
    }
    // Repeated knots give the same points: each value once.
    std::sort(uVals.begin(), uVals.end());
    uVals.erase(std::unique(uVals.begin(), uVals.end()), uVals.end());
    std::sort(vVals.begin(), vVals.end());
    vVals.erase(std::unique(vVals.begin(), vVals.end()), vVals.end());
    for (double u : uVals)
    {
      if (u < u0)
        continue;
      if (u > u1)
        break;
      c->computeUIsoLine(u, iso);
      for (double v : vVals)
      {
        if (v < v0)
          continue;
        if (v > v1)
          break;
        const OdGePoint3d p = iso.evalPoint(v);
        // The box may arrive unset, and then the first point defines it. One that is already valid
        // is only extended.
        if (!extents.isValidExtents())
          extents.set(p, p);
        else
          extents.addPoint(p);
      }
    }
  }
  catch (const OdError&)
  {
  }
  return eOk;
}

bool OdDgBSplineSurface::getExplodeGeometry(std::vector<OdGeNurbCurve3d>& ruleCurves,
                                            std::vector<std::vector<OdGePoint3d>>& boundaryPolylines) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  NURBSTools2::Rect rect;
  if (!c || !getParameterRectangle(rect.uMin, rect.vMin, rect.uMax, rect.vMax))
    return false;
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces;
  OdGeExtents2d box;
  std::vector<NURBSTools2::TrimLoop> loops;
  NURBSTools2::collectTrimLoops(*this, rect, vertices, faces, box, loops);
  // Loops in face-list order with their hole flags.
  std::vector<std::vector<OdGePoint2d>> polys;
  std::vector<bool> holes;
  // The list holds a count followed by that many vertex indexes, with a negative count for a hole:
  // 4 0 1 2 3 -3 4 5 6 is a loop of four points and a hole of three.
  for (std::size_t at = 0; at < faces.size();)
  {
    const OdInt32 n = faces[at];
    const OdInt32 count = n < 0 ? -n : n;
    std::vector<OdGePoint2d> poly;
    for (OdInt32 k = 0; k < count && at + 1 + k < faces.size(); ++k)
    {
      const OdGePoint3d& p = vertices[faces[at + 1 + k]];
      poly.emplace_back(p.x, p.y);
    }
    polys.push_back(poly);
    holes.push_back(n < 0);
    at += 1 + count;
  }
  const std::size_t gathered = polys.size();
  std::size_t contours = gathered;
  if (gathered >= 2)
  {
    std::vector<std::vector<OdGePoint2d>> merged;
    std::vector<bool> mergedHoles;
    NURBSTools2::normaliseLoops(polys, merged, mergedHoles);
    // An empty result keeps the loops as they were gathered. Otherwise loops and hole flags are
    // exchanged together, since they are read by the same index.
    if (!merged.empty())
    {
      contours = merged.size();
      polys.swap(merged);
      holes.swap(mergedHoles);
    }
  }
  // Closed by repeating the first point, so that walking consecutive pairs covers the last edge
  // too.
  for (auto& p : polys)
    if (p.size() > 1 && p.back().distanceTo(p.front()) > 1e-10)
      p.push_back(p.front());
  std::vector<std::size_t> outlines;
  // The first loop becomes an outline if it was the only one gathered or if merging reduced the
  // number of loops; later loops do so only as holes. Three loops merged into two give loop 0, and
  // loop 1 if it is a hole.
  for (std::size_t i = 0; i < polys.size(); ++i)
    if ((i == 0 && (gathered == 1 || contours < gathered)) || (i > 0 && holes[i]))
      outlines.push_back(i);
  OdUInt32 w[9];
  getHeaderWords(w);
  // The count is unsigned, so it is tested before 2 is taken off; a count of 1 would otherwise
  // wrap to a huge number. The default of 10 gives 8 lines.
  const OdUInt32 nV = w[kVRules] >= 2 ? std::min<OdUInt32>(w[kVRules] - 2, NURBSTools2::kMaxGridLines) : 0;
  const OdUInt32 nU = w[kURules] >= 2 ? std::min<OdUInt32>(w[kURules] - 2, NURBSTools2::kMaxGridLines) : 0;
  if (!box.isValidExtents())
    return true;
  try
  {
    for (int family = 0; family < 2; ++family)
    {
      const bool byU = family == 0;
      const OdUInt32 n = byU ? nV : nU;
      const double lo = byU ? box.minPoint().x : box.minPoint().y;
      const double hi = byU ? box.maxPoint().x : box.maxPoint().y;
      for (OdUInt32 i = 1; i <= n; ++i)
      {
        // The lines divide the box evenly and leave out its edges: 8 lines between 0 and 1 lie at
        // 1/9, 2/9 and so on up to 8/9.
        const double value = lo + i * (hi - lo) / (n + 1);
        // A rule line is the whole isoparametric curve: the loops trim the
        // surface's display, not the lines an explode hands out.
        OdGeNurbCurve3d iso;
        if (byU)
          c->computeUIsoLine(value, iso);
        else
          c->computeVIsoLine(value, iso);
        ruleCurves.push_back(iso);
      }
    }
    for (std::size_t i : outlines)
    {
      const std::vector<OdGePoint2d>& poly = polys[i];
      if (poly.size() < 2)
        continue;
      std::vector<OdGePoint3d> points;
      for (std::size_t e = 0; e + 1 < poly.size() && points.size() < kLineStringLimit; ++e)
      {
        const OdGePoint2d& p = poly[e];
        const OdGePoint2d& q = poly[e + 1];
        // Each edge gives five points with both its ends, so the corner between two edges appears
        // twice; a closed loop of four edges yields 20 points.
        for (int k = 0; k <= 4 && points.size() < kLineStringLimit; ++k)
          points.push_back(c->evalPoint(OdGePoint2d(p.x + k * (q.x - p.x) / 4, p.y + k * (q.y - p.y) / 4)));
      }
      boundaryPolylines.push_back(points);
    }
  }
  catch (const OdError&)
  {
  }
  return true;
}

namespace
{
// Puts each crossing of the line into the loop polylines as a vertex of its
// own (not within 1e-10 of a segment's ends), so that the boundary drawing
// passes exactly through the ends of the rule-line pieces.
void insertCrossings(std::vector<std::vector<OdGePoint2d>>& polylines, double value, bool byU)
{
  for (std::vector<OdGePoint2d>& poly : polylines)
  {
    // A polyline without an edge has nothing to cross, and one beyond the point limit is left as
    // it is.
    if (poly.size() < 2 || poly.size() > NURBSTools2::kMaxLoopPoints)
      continue;
    std::vector<OdGePoint2d> out;
    out.reserve(poly.size() + 4);
    for (std::size_t k = 0; k + 1 < poly.size(); ++k)
    {
      const OdGePoint2d& a = poly[k];
      const OdGePoint2d& b = poly[k + 1];
      out.push_back(a);
      const double ca = byU ? a.x : a.y, cb = byU ? b.x : b.y;
      // Strict on both sides, so an edge that only touches the line with an end, or runs along it,
      // gets no new vertex.
      if (!((ca < value && value < cb) || (cb < value && value < ca)))
        continue;
      // From (0, 0) to (1, 2) with the value .25 in u, t is .25 and the vertex is (.25, .5). It
      // lies on the edge, so the shape of the loop does not change.
      const double t = (value - ca) / (cb - ca);
      const OdGePoint2d hit(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
      if (hit.distanceTo(a) > 1e-10 && hit.distanceTo(b) > 1e-10)
        out.push_back(hit);
    }
    out.push_back(poly.back());
    poly.swap(out);
  }
}

// The values at which the rule lines of one family change their knot span
// sharply: the repeated interior knots of the surface's isoline at 0.3
// (along v for lines of constant u), scanned up to the first knot at 1.
std::vector<double> repeatedKnotsAlong(const OdGeNurbSurface& surface, bool byU)
{
  OdGeNurbCurve3d probe;
  if (byU)
    surface.computeUIsoLine(0.3, probe);
  else
    surface.computeVIsoLine(0.3, probe);
  std::vector<double> splits;
  const OdGeKnotVector& k = probe.knots();
  // The knots 0 0 0 0 .3 .5 .5 .8 1 1 1 1 give just .5. The last test adds a value only once
  // however often it repeats.
  for (int j = 1; j < k.length() && std::fabs(k[j] - 1.0) > 1e-10; ++j)
    if (std::fabs(k[j]) > 1e-10 && std::fabs(k[j] - k[j - 1]) <= 1e-10 &&
        (splits.empty() || std::fabs(splits.back() - k[j]) > 1e-10))
      splits.push_back(k[j]);
  return splits;
}

} // namespace

namespace NURBSTools2
{
// The inside pieces of every rule line of one family (constant u when
// `byU`), one list per line, even when empty; each line's crossings join
// the loop polylines as vertices, so later lines and the boundary drawing
// pass through them.
void clipLinesByLoops(std::vector<std::vector<OdGePoint2d>>& polylines, const std::vector<double>& values,
                      std::vector<std::vector<std::pair<OdGePoint2d, OdGePoint2d>>>& segmentLists, bool byU)
{
  for (double value : values)
  {
    // A list is added for every value before clipping, so that list i belongs to value i. Callers
    // index both together and should start with an empty set of lists.
    segmentLists.emplace_back();
    NURBSTools2::clipLineByLoops(polylines, value, byU, segmentLists.back());
    insertCrossings(polylines, value, byU);
  }
}

// Splits every piece of every rule line that spans one of the repeated
// knots, so that no drawn piece crosses one.
void splitSegmentsAtKnots(const OdGeNurbSurface& surface,
                          std::vector<std::vector<std::pair<OdGePoint2d, OdGePoint2d>>>& segmentLists, bool byU)
{
  const std::vector<double> knots = repeatedKnotsAlong(surface, byU);
  // Each knot passes over the result of the one before, so a piece that spans two of them ends up
  // as three.
  for (std::vector<std::pair<OdGePoint2d, OdGePoint2d>>& pieces : segmentLists)
    for (double t : knots)
    {
      std::vector<std::pair<OdGePoint2d, OdGePoint2d>> out;
      out.reserve(pieces.size() + 1);
      for (const auto& piece : pieces)
      {
        const double a = byU ? piece.first.y : piece.first.x;
        const double b = byU ? piece.second.y : piece.second.x;
        // Relies on pieces that run upwards, which the wireframe drawing ensures by removing the
        // others first. A piece that only touches the knot with an end stays whole.
        if (!(a < t && t < b))
        {
          out.push_back(piece);
          continue;
        }
        const OdGePoint2d mid = byU ? OdGePoint2d(piece.first.x, t) : OdGePoint2d(t, piece.first.y);
        out.emplace_back(piece.first, mid);
        out.emplace_back(mid, piece.second);
      }
      pieces.swap(out);
    }
}

// A trimming loop drawn on the surface: 100 surface points per edge longer
// than 1e-10, then the last vertex; nothing for fewer than three points.
void drawBoundaryCurve(const std::vector<OdGePoint2d>& poly, const OdGeNurbSurface& surface, OdGiWorldDraw* wd)
{
  std::vector<OdGePoint3d> points;
  for (std::size_t e = 0; e + 1 < poly.size(); ++e)
  {
    const OdGePoint2d& p = poly[e];
    const OdGePoint2d& q = poly[e + 1];
    const double len = p.distanceTo(q);
    if (!(len > 1e-10))
      continue;
    // The edge's end is left out, because the next edge starts there. A closed square therefore
    // gives 4 * 100 points plus the final vertex, 401 in all.
    for (int h = 0; h < 100; ++h)
      points.push_back(surface.evalPoint(OdGePoint2d(p.x + h * (q.x - p.x) / 100, p.y + h * (q.y - p.y) / 100)));
    if (e + 2 == poly.size())
      points.push_back(surface.evalPoint(q));
  }
  if (points.size() > 2)
    wd->geometry().polyline(static_cast<OdInt32>(points.size()), points.data());
}

void drawTrimmedSurfaceWireframe(const OdDgBSplineSurface& surface, const OdGeNurbSurface& nurbs, const Rect& rect,
                                 OdGiWorldDraw* wd)
{
  const OdGeNurbSurface* c = &nurbs;
  if (!wd)
    return;
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces;
  OdGeExtents2d box;
  std::vector<TrimLoop> loops;
  collectTrimLoops(surface, rect, vertices, faces, box, loops);
  std::vector<std::vector<OdGePoint2d>> polys;
  for (std::size_t at = 0; at < faces.size();)
  {
    const OdInt32 count = std::abs(faces[at]);
    std::vector<OdGePoint2d> poly;
    for (OdInt32 k = 0; k < count && at + 1 + k < faces.size(); ++k)
      poly.emplace_back(vertices[faces[at + 1 + k]].x, vertices[faces[at + 1 + k]].y);
    polys.push_back(poly);
    at += 1 + count;
  }
  if (polys.size() > 1)
  {
    std::vector<std::vector<OdGePoint2d>> merged;
    std::vector<bool> holes;
    NURBSTools2::normaliseLoops(polys, merged, holes);
    if (!merged.empty())
    {
      polys.swap(merged);
      // The rule lines are spread over this box, so after merging it is measured again from the
      // loops that are really used.
      box = OdGeExtents2d();
      for (const auto& p : polys)
        for (const OdGePoint2d& q : p)
          box.addPoint(q);
    }
  }
  if (!box.isValidExtents())
    return;
  for (auto& p : polys)
    if (!p.empty() && p.back().distanceTo(p.front()) > 1e-10)
      p.push_back(p.front());
  OdUInt32 rulesU = 0, rulesV = 0;
  surface.getNumberOfRuleLinesU(rulesU);
  surface.getNumberOfRuleLinesV(rulesV);
  // Signed arithmetic lets small counts go below zero: a count of 1 gives -1, and the loop from 1
  // to n adds no lines.
  const OdInt64 nV = std::min<OdInt64>(OdInt64(rulesV) - 2, kMaxGridLines);
  const OdInt64 nU = std::min<OdInt64>(OdInt64(rulesU) - 2, kMaxGridLines);
  try
  {
    for (int family = 0; family < 2; ++family)
    {
      const bool byU = family == 0;
      const OdInt64 n = byU ? nV : nU;
      const double lo = byU ? box.minPoint().x : box.minPoint().y;
      const double hi = byU ? box.maxPoint().x : box.maxPoint().y;
      std::vector<double> values;
      for (OdInt64 i = 1; i <= n; ++i)
        values.push_back(lo + i * (hi - lo) / (n + 1));
      std::vector<std::vector<std::pair<OdGePoint2d, OdGePoint2d>>> segmentLists;
      // Adds vertices to the loops as it goes, which is why the boundaries are drawn after both
      // families and not before.
      clipLinesByLoops(polys, values, segmentLists, byU);
      for (std::size_t i = 0; i < values.size(); ++i)
      {
        const double value = values[i];
        std::vector<std::pair<OdGePoint2d, OdGePoint2d>>& pieces = segmentLists[i];
        OdGeNurbCurve3d iso;
        if (byU)
          c->computeUIsoLine(value, iso);
        else
          c->computeVIsoLine(value, iso);
        OdGeInterval domain;
        iso.getInterval(domain);
        // Pieces the domain leaves nothing of are not drawn; every other
        // one is, a very short one as the surface point it stands for.
        for (auto& piece : pieces)
        {
          double& a = byU ? piece.first.y : piece.first.x;
          double& b = byU ? piece.second.y : piece.second.x;
          // Cuts the piece to the range of the isoline. A piece wholly outside ends up with its
          // end not above its start and is removed below.
          a = std::max(a, domain.lowerBound());
          b = std::min(b, domain.upperBound());
        }
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                    [byU](const std::pair<OdGePoint2d, OdGePoint2d>& piece) {
                                      return !(byU ? piece.second.y > piece.first.y
                                                   : piece.second.x > piece.first.x);
                                    }),
                     pieces.end());
      }
      splitSegmentsAtKnots(*c, segmentLists, byU);
      for (const auto& pieces : segmentLists)
        for (const auto& piece : pieces)
          drawSurfaceIsoSegment(piece.first, piece.second, *c, byU, wd);
    }
    for (const auto& poly : polys)
      drawBoundaryCurve(poly, *c, wd);
  }
  catch (const OdError&)
  {
  }
}
} // namespace NURBSTools2

void OdDgBSplineSurface::drawTrimmedSurfaceWireframe(OdGiWorldDraw* wd) const
{
  const OdGeNurbSurface* c = OdDgBSplineSurfaceImpl(*this).getNurbsCache();
  NURBSTools2::Rect rect;
  if (wd && c && getParameterRectangle(rect.uMin, rect.vMin, rect.uMax, rect.vMax))
    NURBSTools2::drawTrimmedSurfaceWireframe(*this, *c, rect, wd);
}

namespace
{
OdDgElementPtr newExplodePiece(OdRxClass* cls)
{
  // A missing class means the module is not initialised, an object of another kind is a wrong
  // class; the two get different error codes. The pointer returned is never null.
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgElementPtr e = OdDgElement::cast(cls->create().get());
  if (e.isNull())
    throw OdError(eNotThatKindOfClass);
  return e;
}
} // namespace

void OdDgBSplineSurface::copyExplodeSymbology(OdDgElement& piece) const
{
  piece.setColorIndex(getColorIndex());
  piece.setLineStyleEntryId(getLineStyleEntryId());
  piece.setLineWeight(getLineWeight());
  piece.setElementClass(getElementClass());
  piece.setLevelEntryId(getLevelEntryId());
  piece.setLevelId(getLevelId());
}

void OdDgBSplineSurface::createRuleLine(const OdGeNurbCurve3d& rule, OdDgObjectArray& out) const
{
  OdDgElementPtr e = newExplodePiece(OdDgBSplineCurve3d::desc());
  OdDgBSplineCurve3d* curve = dynamic_cast<OdDgBSplineCurve3d*>(e.get());
  if (!curve)
    throw OdError(eNotThatKindOfClass);
  // A piece the curve element refuses (too short, too many poles) is left
  // out rather than handed on half made.
  if (curve->setFromOdGeCurve(rule) != eOk)
    return;
  copyExplodeSymbology(*e);
  out.push_back(OdRxObjectPtr(e.get()));
}

void OdDgBSplineSurface::createBoundaryPolyline(const std::vector<OdGePoint3d>& outline, OdDgObjectArray& out) const
{
  if (outline.size() < 2)
    return;
  OdDgElementPtr e = newExplodePiece(OdDgLineString3d::desc());
  OdDgLineString3d* ls = dynamic_cast<OdDgLineString3d*>(e.get());
  if (!ls)
    throw OdError(eNotThatKindOfClass);
  // A line string holds a limited number of vertices: the first ones.
  OdGePoint3dArray pts;
  // Vertices beyond the limit are dropped, so a very long outline comes out as an open beginning
  // of itself.
  const std::size_t n = std::min(outline.size(), OdDgMultiVertexRecord::kMaxVertices);
  for (std::size_t i = 0; i < n; ++i)
    pts.append(outline[i]);
  if (ls->setFromOdGeCurve(OdGePolyline3d(pts)) != eOk)
    return;
  copyExplodeSymbology(*e);
  out.push_back(OdRxObjectPtr(e.get()));
}

void OdDgBSplineSurface::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  std::vector<OdGeNurbCurve3d> rules;
  std::vector<std::vector<OdGePoint3d>> outlines;
  if (!getExplodeGeometry(rules, outlines))
    return;
  // Made apart first: a piece that cannot be made leaves the caller's set
  // as it was.
  OdDgObjectArray made;
  for (const OdGeNurbCurve3d& rule : rules)
    createRuleLine(rule, made);
  for (const std::vector<OdGePoint3d>& outline : outlines)
    createBoundaryPolyline(outline, made);
  pieces.insert(pieces.end(), made.begin(), made.end());
}

void drawSurfaceIsoSegment(const OdGePoint2d& a, const OdGePoint2d& b, const OdGeNurbSurface& surface, bool alongV,
                           OdGiWorldDraw* wd)
{
  if (!wd)
    return;
  // The coordinate that varies along the piece is v for a line of constant u, otherwise u. Pieces
  // of 1e-6 or less, or with a non-finite end, skip the curve and are marked as a point.
  const double from = alongV ? a.y : a.x, to = alongV ? b.y : b.x;
  if (std::isfinite(from) && std::isfinite(to) && std::fabs(from - to) > 1e-6)
  {
    try
    {
      OdGeNurbCurve3d iso;
      if (alongV)
        surface.computeUIsoLine(a.x, iso);
      else
        surface.computeVIsoLine(a.y, iso);
      // Trimming takes the parameters in rising order; a piece given from high to low is then
      // reversed, so that the curve still runs from a to b.
      iso.hardTrimByParams(std::min(from, to), std::max(from, to));
      if (from > to)
        iso.reverseParam();
      wd->geometry().nurbs(iso);
      return;
    }
    catch (const OdError&)
    {
      // A piece the surface cannot give is marked by its point below.
    }
  }
  OdGePoint3d p;
  try
  {
    p = surface.evalPoint(a);
  }
  catch (const OdError&)
  {
    return;
  }
  // Drawn as a line whose two ends coincide, so that a very short piece still leaves a mark.
  const OdGePoint3d pts[2] = {p, p};
  wd->geometry().polyline(2, pts);
}

OdDgElementPtr OdDgBSplineSurfaceImpl::convertTo2d(const OdDgElement* element)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  const OdDgBSplineSurface* surface = dynamic_cast<const OdDgBSplineSurface*>(element);
  if (!surface)
    throw OdError(eWrongObjectType);
  OdDgDatabase* db = odDgFlatCellDatabase(*surface);
  // The pieces are made and flattened before the cell joins the database,
  // so that a failure leaves the database as it was.
  OdDgObjectArray pieces;
  std::vector<OdDgElementPtr> flat;
  // An explosion that fails is not an error here: the cell is then made without pieces. A piece
  // that cannot be flattened does stop the conversion with an exception.
  if (surface->explode(pieces) == eOk)
    for (const OdRxObjectPtr& o : pieces)
    {
      const OdDgElement* piece = dynamic_cast<const OdDgElement*>(o.get());
      if (!piece)
        throw OdError(eNotThatKindOfClass);
      OdDgElementPtr two;
      if (const OdDgBSplineCurve3d* curve = dynamic_cast<const OdDgBSplineCurve3d*>(piece))
        two = curve->convertTo2d();
      else if (const OdDgMultiVertex3d* ls = dynamic_cast<const OdDgMultiVertex3d*>(piece))
        two = ls->convertTo2d();
      if (two.isNull())
        throw OdError(eNotThatKindOfClass);
      flat.push_back(two);
    }
  OdGeExtents3d ext;
  // Extents that could not be computed are replaced by an unset box, so no partly filled one is
  // passed on.
  if (surface->getGeomExtents(ext) != eOk)
    ext = OdGeExtents3d();
  return odDgMakeFlatCell(*surface, db, flat, ext);
}
