// Any bytes as the own fields of an arc, ellipse or cone (the first byte
// picks the kind and a deviation): every query, drawing for each
// regeneration type, stroking, explode, transforms and conversion between
// 2D and 3D must end, stay within their caps and never read past the
// record. Drawing, explode and the B-rep builder data of cones must not
// change the stored bytes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "geometry/DgArcGeometry.h"
#include "geometry/DgBrepBuilderData.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgArcElements.h"

namespace
{
OdDgElementPtr make(int kind)
{
  switch (kind)
  {
  case 0: return OdDgArc2d::createObject();
  case 1: return OdDgArc3d::createObject();
  case 2: return OdDgEllipse2d::createObject();
  case 3: return OdDgEllipse3d::createObject();
  default: return OdDgCone::createObject();
  }
}

void draw(const OdDgElement& e, double deviation)
{
  for (OdGiRegenType regen : {kOdGiStandardDisplay, kOdGiHideOrShadeCommand, kOdGiForExplode, kOdGiForExtents})
  {
    dgntest::RecordingDraw d(regen);
    d.setDeviation(deviation);
    e.worldDraw(&d);
    for (const dgntest::DrawnPrimitive& p : d.drawn())
      if (p.points.size() > (1u << 19))
        __builtin_trap();
  }
}

template <class Curve, class Point>
void queries(Curve& c, double t)
{
  double v = 0;
  Point p;
  c.getStartParam(v);
  c.getEndParam(v);
  c.getStartPoint(p);
  c.getEndPoint(p);
  c.getPointAtParam(t, p);
  c.getParamAtPoint(p, v);
  c.getDistAtParam(t, v);
  c.getParamAtDist(std::fabs(t), v);
  c.getArea(v);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static OdDgModuleScope module;
  if (size < 2)
    return 0;
  const int kind = data[0] % 5;
  const double deviation = data[1] == 0 ? 0.0 : std::ldexp(1.0, int(data[1] % 64) - 32);
  OdDgElementPtr e = make(kind);
  // The input's bytes become the fields, as many as the record holds.
  OdDgByteArray fields(e->recordBytes().begin() + static_cast<std::ptrdiff_t>(OdDgArcGeometry::fieldsAt(*e)),
                       e->recordBytes().end());
  std::memcpy(fields.data(), data + 2, std::min(fields.size(), size - 2));
  if (OdDgArcGeometry::writeFieldBytes(*e, fields) != eOk)
    __builtin_trap();
  const OdDgByteArray stored = e->recordBytes();
  double t = 0;
  if (size >= 2 + fields.size() + 8)
    std::memcpy(&t, data + 2 + fields.size(), 8);
  try
  {
    draw(*e, deviation);
    OdDgObjectArray pieces;
    e->explode(pieces);
    if (e->recordBytes() != stored)
      __builtin_trap();
    if (auto* a = OdDgArc2d::cast(e.get()).get())
    {
      queries<OdDgArc2d, OdGePoint2d>(*a, t);
      OdGePoint3dArray pts;
      a->getStrokePoints(pts, deviation);
      a->convertTo3d();
    }
    else if (auto* b = OdDgArc3d::cast(e.get()).get())
    {
      queries<OdDgArc3d, OdGePoint3d>(*b, t);
      b->convertTo2d();
    }
    else if (auto* c = OdDgEllipse2d::cast(e.get()).get())
    {
      queries<OdDgEllipse2d, OdGePoint2d>(*c, t);
      c->convertTo3d();
    }
    else if (auto* d = OdDgEllipse3d::cast(e.get()).get())
    {
      queries<OdDgEllipse3d, OdGePoint3d>(*d, t);
      d->convertTo2d();
    }
    else if (const OdRxObjectPtr held = OdRxObjectPtr(e->queryX(OdDgBrepBuilderInitialDataPE::desc()), kOdRxAttach))
    {
      auto* x = static_cast<OdDgBrepBuilderInitialDataPE*>(held.get());
      // Cones handed to a B-rep builder: bounded data, the cone unchanged.
      OdSmartPtr<OdDgBrepBuilderInitialDataObject> brep(new OdRxObjectImpl<OdDgBrepBuilderInitialDataObject>(),
                                                        kOdRxAttach);
      if (x->getBrepBuilderInitialData(e.get(), brep.get()) && brep->data.edges.size() > 3)
        __builtin_trap();
    }
    if (e->recordBytes() != stored)
      __builtin_trap();
    e->transformBy(OdGeMatrix3d::rotation(0.5, OdGeVector3d(1, 2, 3)) * OdGeMatrix3d::scaling(3.0));
    draw(*e, deviation);
  }
  catch (const OdError&)
  {
    // Refusals are answers; crashes, hangs and overreads are not.
  }
  return 0;
}
