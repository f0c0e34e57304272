// Colour table, matrix header and matrix integer data records from
// untrusted bytes (read, edited, written back), and chains of lines and arcs
// with untrusted coordinates, parameters and distances (NaN, infinities,
// huge values) asked every curve query: each must end, and none may crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "FuzzInput.h"
#include "OdError.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg3d.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgMatrixElements.h"

namespace
{
// A member whose geometry comes from the input: a line, or an arc when
// `arc` is set (centre a, radius |b.x|, angles b.y and b.z).
class FuzzCurve : public OdDgCurveElement3d
{
public:
  OdGePoint3d a, b;
  bool arc = false;
  FuzzCurve() { initNewRecord(3, 1, true); }
  // Maps 0..1 onto the member. With b = (2, 0, pi) and the centre at the origin, an arc at t = 0.5
  // has the angle pi/2 and gives (0, 2, 0).
  OdGePoint3d at(double t) const
  {
    if (!arc)
      return a + (b - a) * t;
    const double th = b.y + (b.z - b.y) * t;
    return a + OdGeVector3d(std::cos(th), std::sin(th), 0) * std::fabs(b.x);
  }
  // For an arc this is radius times sweep, both from b: (2, 0, 3) gives 6. A sweep of more than
  // one turn counts in full, and NaN coordinates give a NaN length.
  double len() const { return arc ? std::fabs(b.x * (b.z - b.y)) : a.distanceTo(b); }
  OdResult getStartParam(double& t) const override { t = 0; return eOk; }
  OdResult getEndParam(double& t) const override { t = 1; return eOk; }
  OdResult getStartPoint(OdGePoint3d& p) const override { p = at(0); return eOk; }
  OdResult getEndPoint(OdGePoint3d& p) const override { p = at(1); return eOk; }
  OdResult getPointAtParam(double t, OdGePoint3d& p) const override { p = at(t); return eOk; }
  // The point is ignored: each member answers with its middle, so the chain's own handling of the
  // answer is what gets exercised.
  OdResult getParamAtPoint(const OdGePoint3d&, double& t) const override { t = 0.5; return eOk; }
  OdResult getDistAtParam(double t, double& d) const override { d = t * len(); return eOk; }
  OdResult getParamAtDist(double d, double& t) const override
  {
    // Written as a negation so that a NaN length is refused along with zero; `len() <= 0` would be
    // false for NaN and let it through to the division.
    if (!(len() > 0))
      return eDegenerateGeometry;
    t = d / len();
    return eOk;
  }
  OdResult getFirstDeriv(double, OdGeVector3d& v) const override { v = b - a; return eOk; }
  OdResult reverseCurve() override { std::swap(a, b); return eOk; }
  // Hands the caller a new curve to delete. If a constructor throws, the assignment has not
  // happened, so `c` keeps its old value and the error comes back as a code.
  OdResult getOdGeCurve(OdGeCurve3d*& c, const OdGeTol& = OdGeGlobals::tolerance) const override
  {
    try
    {
      if (!arc)
        c = new OdGeLineSeg3d(a, b);
      else
        c = new OdGeEllipArc3d(a, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, std::fabs(b.x), std::fabs(b.x), b.y,
                               b.z);
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  }
};

// Reads the bytes as the given class, whatever type they declare. Errors from the key or the
// record pass to the caller, and the element is opened for write only once both have been read.
OdDgElementPtr readAs(OdRxClass* cls, const std::uint8_t* data, std::size_t size)
{
  OdDgRecordKey key;
  key.read(data, size, 0);
  OdDgElementPtr e = OdDgElement::cast(cls->create().get());
  e->readRecord(key, data, static_cast<OdUInt32>(size));
  e->setOpenMode(kDgForWrite);
  return e;
}

// Offers the same whole input to three classes in turn. Each has its own handler, so a refusal by
// one does not keep the others from running.
void records(const std::uint8_t* data, std::size_t size)
{
  try
  {
    OdDgElementPtr e = readAs(OdDgColorTable::desc(), data, size);
    OdDgColorTable* t = static_cast<OdDgColorTable*>(e.get());
    const std::vector<OdUInt32> p = t->getPalette();
    if (p.size() != 256 || t->getName().size() > 64)
      __builtin_trap();
    // Has its own handler so that a refused edit still reaches writeRecord below.
    try
    {
      t->setName(t->getName());
      t->setPalette(p);
    }
    catch (const OdError&)
    {
    }
    OdDgByteArray back;
    t->writeRecord(back);
  }
  catch (const OdError&)
  {
  }
  try
  {
    OdDgElementPtr e = readAs(OdDgMatrixIntegerData::desc(), data, size);
    OdDgMatrixIntegerData* d = static_cast<OdDgMatrixIntegerData*>(e.get());
    const std::vector<OdInt32> v = d->getValues();
    // A value takes four bytes, so 40 bytes of input can back at most 10 values; more would mean a
    // count was believed beyond the data.
    if (v.size() * 4 > size)
      __builtin_trap();
    d->setTypeNibble(d->getTypeNibble());
    d->setValues(v);
    // Storing the values just read must give the same list back.
    if (d->getValues() != v)
      __builtin_trap();
  }
  catch (const OdError&)
  {
  }
  try
  {
    OdDgElementPtr e = readAs(OdDgMatrixHeader::desc(), data, size);
    OdDgMatrixHeader* h = static_cast<OdDgMatrixHeader*>(e.get());
    h->getValuesPerItem();
    h->getTableTag();
    h->setAuxiliaryValue(7);
  }
  catch (const OdError&)
  {
  }
}

void chain(FuzzInput& in)
{
  OdSmartPtr<OdDgComplexCurve> c;
  if (in.byte() & 1)
    c = OdDgComplexShape::createObject();
  else
    c = OdDgComplexString::createObject();
  c->set3dFlag(true);
  // Gives 0 to 5 members, so the empty chain is asked the same queries.
  const int members = in.byte() % 6;
  for (int i = 0; i < members; ++i)
  {
    // Attaching takes over the reference the new object starts with; adding another would leave
    // the count one too high and leak the member.
    OdSmartPtr<FuzzCurve> m(new OdRxObjectImpl<FuzzCurve>(), kOdRxAttach);
    m->arc = (in.byte() & 1) != 0;
    m->a = in.point();
    m->b = in.point();
    c->add(m.get());
  }
  double v = 0;
  OdGePoint3d p;
  OdGeVector3d d;
  const double x = in.number(), y = in.number();
  c->getEndParam(v);
  c->getDistAtParam(x, v);
  c->getParamAtDist(y, v);
  c->getPointAtParam(x, p);
  c->getParamAtPoint(in.point(), v);
  c->getFirstDeriv(x, d);
  c->getSecondDeriv(y, d);
  c->getArea(v);
  std::vector<OdGePoint3d> pts;
  // Only the sign is removed: zero, NaN and infinity still arrive as the stroke distance.
  c->getStrokePoints(pts, std::fabs(in.number()));
  OdGeExtents3d ext;
  c->getGeomExtents(ext);
  c->isSymbologyUniform();
  OdGeVector3d n;
  c->getNormal(n);
  // Runs one index past the end on purpose of the bound: three segments are asked for 0 to 3, and
  // an empty chain for 0.
  for (unsigned i = 0; i < c->getSegmentCount() + 1; ++i)
    c->getSegmentElement(i);
  OdGeCurve3d* kit = nullptr;
  if (c->getOdGeCurve(kit) == eOk)
    delete kit;
  // Comes last because it changes the chain; the queries above see the members in the order they
  // were added.
  c->reverseCurve();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static OdDgModuleScope module;
  records(data, size);
  // Starts again at the first byte, so the bytes that served as records also drive the chain.
  FuzzInput in{data, size};
  try
  {
    chain(in);
  }
  catch (const OdError&)
  {
  }
  return 0;
}
