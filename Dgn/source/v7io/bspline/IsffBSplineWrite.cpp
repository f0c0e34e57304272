// B-spline curves written back with their knot, pole and weight elements.
#include "v7io/bspline/IsffBSpline.h"

#include "OdError.h"
#include "v7io/writer/IsffOutStream.h"

namespace
{
// A component element of the curve: the curve's own display header (its
// linkages stay with the curve) under the component's type, then its data.
template <class Data>
void writeComponent(CIsffOutStream& out, const CIsffBSplineCurve& curve, OdUInt16 type, Data data)
{
  CDispHeader component(static_cast<OdUInt16>((type << 8) | curve.getLevel()));
  OdGePoint3d low, high;
  curve.getRange(low, high);
  component.setRange(low, high);
  component.setGraphicGroup(curve.getGraphicGroup());
  component.setProperties(static_cast<OdUInt16>(curve.getProperties() & ~0x0800));
  component.setSymbology(curve.getSymbology());
  out.beginElement(&component);
  out.writeDisplayHeader(&component);
  data();
  out.finishDisplayPart(&component);
}
} // namespace

void writeBSplineCurve(CIsffOutStream& out, CRecHeader* record)
{
  CIsffBSplineCurve* curve = dynamic_cast<CIsffBSplineCurve*>(record);
  if (!curve)
    throw OdError(eInvalidInput);
  const OdUInt32 poles = curve->poles().size();
  const OdUInt32 knots = curve->knots().size();
  if (poles > 0xFFFF || knots > 0xFFFF)
    throw OdError(eInvalidInput, OdString(L"a V7 B-spline curve holds more than its counts can say"));
  out.beginElement(curve);
  out.writeDisplayHeader(curve);
  const OdUInt64 p = out.tell();
  out.writeInt32(0);
  out.writeWord(curve->curveWord()).writeWord(static_cast<OdUInt16>(poles)).writeWord(static_cast<OdUInt16>(knots));
  out.finishDisplayPart(curve);
  out.setNesting(static_cast<OdInt16>(out.nesting() + 1));
  try
  {
    if (knots)
      writeComponent(out, *curve, 26, [&] { out.writeInt32Array(curve->knots()); });
    writeComponent(out, *curve, 21, [&] {
      out.writeWord(static_cast<OdUInt16>(poles));
      for (const OdGePoint3d& pole : curve->poles())
        out.writePoint(pole);
    });
    if (!curve->weights().isEmpty())
      writeComponent(out, *curve, 28, [&] { out.writeInt32Array(curve->weights()); });
  }
  catch (...)
  {
    out.setNesting(static_cast<OdInt16>(out.nesting() - 1));
    throw;
  }
  out.setNesting(static_cast<OdInt16>(out.nesting() - 1));
  out.finishElement();
  out.patchInt32(p, static_cast<OdInt32>((out.tell() - p - 4) / 2));
}
