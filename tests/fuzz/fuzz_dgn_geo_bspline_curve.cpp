// B-spline curves built from untrusted bytes. The first byte chooses the
// road:
//   0 the rest is a property word (4 bytes), then three lengths (one byte
//     each: poles, knots, weights) and doubles: a curve in a database with
//     those components is queried, split, drawn, reversed and moved; none
//     of it may crash or hang, and drawing and queries may not change its
//     bytes;
//   1 the rest is a whole knot record: its count follows from the bytes
//     and every value reads back where it came from;
//   2 the rest is an order, a pole count and doubles for the knot
//     preparation of stored B-spline data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "geometry/DgBSplineCurveRecord.h"
#include "FuzzDgnFile.h"
#include "elements/DgElement.h"
#include "geometry/DgNurbsData.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "geometry/DgBSplineCurveElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// Each run's curve and components are erased at its end, in a database
// of the run's own: erased elements stay in their database until it
// closes, and blocks an input leaves allocated make libFuzzer scan the
// whole heap for leaks after it.
constexpr OdUInt64 kFirstHandle = 0x10000;

class Reader
{
public:
  Reader(const uint8_t* d, size_t n) : m_d(d), m_n(n) {}
  bool has(size_t k) const { return m_n - m_at >= k; }
  uint8_t byte() { return has(1) ? m_d[m_at++] : 0; }
  OdUInt32 u32()
  {
    OdUInt32 v = 0;
    for (int i = 0; i < 4; ++i)
      v |= OdUInt32(byte()) << (8 * i);
    return v;
  }
  double real()
  {
    double v = 0;
    if (has(8))
    {
      std::memcpy(&v, m_d + m_at, 8);
      m_at += 8;
    }
    return v;
  }

private:
  const uint8_t* m_d;
  size_t m_n;
  size_t m_at = 0;
};

void curveRoad(Reader& in)
{
  OdDgDatabasePtr db = services()->createDatabase();
  const OdUInt32 word = in.u32();
  const unsigned nPoles = in.byte() % 40, nKnots = in.byte() % 48, nWeights = in.byte() % 40;
  const bool threeD = (word & 0x80000000u) != 0;
  OdDgElementPtr e = threeD ? OdDgElementPtr(OdDgBSplineCurve3d::createObject().get())
                            : OdDgElementPtr(OdDgBSplineCurve2d::createObject().get());
  db->addElement(e.get(), kFirstHandle);
  e->setOpenMode(kDgForWrite);
  struct EraseAtEnd
  {
    OdDgElement* e;
    ~EraseAtEnd()
    {
      try
      {
        for (const OdDgElementId& id : e->childIds())
          if (OdDgElementPtr c = id.isErased() ? OdDgElementPtr() : id.openObject())
          {
            c->setOpenMode(kDgForWrite);
            c->erase(true);
          }
        e->setOpenMode(kDgForWrite);
        e->erase(true);
      }
      catch (const OdError&)
      {
      }
    }
  } eraseAtEnd{e.get()};
  OdDgBSplineCurveImpl& impl = threeD ? static_cast<OdDgBSplineCurve3d&>(*e).impl()
                                      : static_cast<OdDgBSplineCurve2d&>(*e).impl();
  std::vector<OdGePoint3d> poles;
  for (unsigned i = 0; i < nPoles; ++i)
  {
    const double x = in.real(), y = in.real(), z = threeD ? in.real() : 0.0;
    poles.emplace_back(x, y, z);
  }
  std::vector<double> knots, weights;
  for (unsigned i = 0; i < nKnots; ++i)
    knots.push_back(in.real());
  for (unsigned i = 0; i < nWeights; ++i)
    weights.push_back(in.real());
  OdDgElementPtr p = e->addNewChild(threeD ? OdDgBSplinePoles3d::desc() : OdDgBSplinePoles2d::desc());
  dynamic_cast<OdDgBSplinePolesElement&>(*p).replacePoles(poles);
  if (!knots.empty())
    dynamic_cast<OdDgBSplineKnots&>(*e->addNewChild(OdDgBSplineKnots::desc())).setValues(knots);
  if (!weights.empty())
    dynamic_cast<OdDgBSplineWeights&>(*e->addNewChild(OdDgBSplineWeights::desc())).setValues(weights);
  impl.setWord(word & 0x7FFFFFFFu);
  impl.reset();

  const OdDgByteArray before = e->recordBytes();
  double t = 0, dist = 0;
  OdGePoint3d pt;
  OdGeVector3d v;
  impl.getStartParam(t);
  impl.getEndParam(t);
  impl.evaluatePoint(in.real(), pt);
  impl.getParameterOfPoint(pt, t);
  impl.getDistanceAtParameter(0.5, dist);
  impl.getParameterAtDistance(dist * 0.5, t);
  impl.getFirstDerivative(0.3, v);
  impl.getSecondDerivative(0.7, v);
  double area = 0;
  impl.getArea(area);
  impl.isSelfIntersecting();
  OdGePoint3dArray verts;
  std::vector<OdInt32> faces;
  impl.getFillShell(verts, faces, 0.0);
  std::vector<OdGeNurbCurve3d> pieces;
  OdGeDoubleArray params;
  params.append(0.5);
  params.append(in.real());
  impl.getSplitCurves(params, pieces);
  OdGeExtents3d ext;
  e->getGeomExtents(ext);
  dgntest::RecordingDraw draw(kOdGiRenderCommand);
  e->worldDraw(&draw);
  if (e->recordBytes() != before)
    std::abort();
  // The curve into a new element and, when it closes, into its periodic
  // form.
  OdGeNurbCurve3d kit;
  if (impl.getNurbCurve(kit))
  {
    OdDgBSplineCurve3dPtr copy = OdDgBSplineCurve3d::createObject();
    copy->setFromNurbCurve(kit);
    copy->setFromNurbCurve(kit, nullptr, 1e-10, true);
  }
  impl.reverse();
  impl.transformBy(OdGeMatrix3d::scaling(2.0));
  impl.insertKnot(0.5);
  impl.elevateDegree(2);
}

void knotRoad(const uint8_t* data, size_t size)
{
  if (size < 36)
    return;
  std::vector<OdUInt8> r(data, data + size);
  r[4] = 26;
  r[5] = 0;
  OdDgRecordKey key;
  try
  {
    key.read(r.data(), r.size(), 0);
    OdSmartPtr<OdDgBSplineKnots> k = OdDgBSplineKnots::createObject();
    k->readRecord(key, r.data(), OdUInt32(r.size()));
    const OdUInt32 n = k->getNumKnots();
    if (k->valuesAt() + 8ull * n > r.size())
      std::abort();
    const std::vector<double> values = k->getValues();
    for (OdUInt32 i = 0; i < n; ++i)
      if (std::memcmp(&values[i], r.data() + k->valuesAt() + 8 * i, 8) != 0)
        std::abort();
  }
  catch (const OdError&)
  {
  }
}

void knotDataRoad(Reader& in)
{
  const int order = in.byte() % 36;
  const int poles = in.byte() % 64;
  const bool closed = (in.byte() & 1) != 0;
  OdGeDoubleArray knots;
  OdGePoint3dArray pts;
  OdGeDoubleArray w;
  for (int i = 0; i < 32 && in.has(8); ++i)
    knots.append(in.real());
  for (int i = 0; i < poles; ++i)
  {
    pts.append(OdGePoint3d(i, i % 3, 0));
    w.append(1.0);
  }
  NURBSTools2::makeKnotVector(OdGeKnotVector(knots), order, poles, closed);
  try
  {
    NURBSTools2::CurveData cd;
    cd.fromPoles(pts, w, knots, order, closed);
    if (cd.knots.size() != cd.poles.size() + unsigned(order))
      std::abort();
    OdGeKnotVector kv(cd.knots);
    NURBSTools2::toPeriodicForm(order - 1, kv, cd.poles, cd.weights);
  }
  catch (const OdError&)
  {
  }
  makeStoredKnots(OdGeKnotVector(knots), order, false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const WarningsDropped dropped(services());
  Reader in(data + 1, size - 1);
  try
  {
    switch (data[0] % 3)
    {
    case 0:
      curveRoad(in);
      break;
    case 1:
      knotRoad(data + 1, size - 1);
      break;
    default:
      knotDataRoad(in);
      break;
    }
  }
  catch (const OdError&)
  {
    // Refusals are answers.
  }
  return 0;
}
