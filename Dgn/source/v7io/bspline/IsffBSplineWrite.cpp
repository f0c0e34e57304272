// B-spline curves and surfaces written back with their knot, pole, weight
// and boundary elements.
#include "v7io/bspline/IsffBSpline.h"

#include <algorithm>

#include "OdError.h"
#include "v7io/writer/IsffOutStream.h"

namespace
{
// A component element of a curve or surface: its owner's display header
// (the linkages stay with the owner) under the component's type, then its
// data.
template <class Data>
void writeComponent(CIsffOutStream& out, const CDispHeader& curve, OdUInt16 type, Data data)
{
  // The type takes the high byte and the level the low one: a knot element (26) on level 3 gets
  // the header word 0x1A03.
  CDispHeader component(static_cast<OdUInt16>((type << 8) | curve.getLevel()));
  OdGePoint3d low, high;
  curve.getRange(low, high);
  component.setRange(low, high);
  component.setGraphicGroup(curve.getGraphicGroup());
  // Property bit 0x0800 announces linkages. The component carries none, so the bit must not be
  // copied from the owner.
  component.setProperties(static_cast<OdUInt16>(curve.getProperties() & ~0x0800));
  component.setSymbology(curve.getSymbology());
  out.beginElement(&component);
  out.writeDisplayHeader(&component);
  data();
  out.finishDisplayPart(&component);
}
} // namespace

// Writes the header with a description length of zero, then the components one nesting level
// deeper, and fills in the length once the end is known.
void writeBSplineCurve(CIsffOutStream& out, CRecHeader* record)
{
  CIsffBSplineCurve* curve = dynamic_cast<CIsffBSplineCurve*>(record);
  // A null record or one of another type ends here, before a byte is written.
  if (!curve)
    throw OdError(eInvalidInput);
  const OdUInt32 poles = curve->poles().size();
  const OdUInt32 knots = curve->knots().size();
  // The counts go out as 16-bit words, so 65536 poles would be written as 0. Checking ahead of
  // beginElement keeps a refused curve from leaving half an element in the stream.
  if (poles > 0xFFFF || knots > 0xFFFF)
    throw OdError(eInvalidInput, OdString(L"a V7 B-spline curve holds more than its counts can say"));
  out.beginElement(curve);
  out.writeDisplayHeader(curve);
  const OdUInt64 p = out.tell();
  // Holds the place of the words in description, patched at the end.
  out.writeInt32(0);
  out.writeWord(curve->curveWord()).writeWord(static_cast<OdUInt16>(poles)).writeWord(static_cast<OdUInt16>(knots));
  out.finishDisplayPart(curve);
  out.setNesting(static_cast<OdInt16>(out.nesting() + 1));
  try
  {
    // A curve without knots gets no knot element at all; the reader tells the two cases apart by
    // the type of the next element.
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
    // The stream outlives a failed curve, so the nesting level is put back before the error
    // travels on.
    out.setNesting(static_cast<OdInt16>(out.nesting() - 1));
    throw;
  }
  out.setNesting(static_cast<OdInt16>(out.nesting() - 1));
  out.finishElement();
  // Counts 16-bit words from just after this int32 to the end of the last component: 200 bytes
  // behind the field give 100.
  out.patchInt32(p, static_cast<OdInt32>((out.tell() - p - 4) / 2));
}

namespace
{
// A boundary element holds at most this many (u, v) pairs, so that its
// words stay within the 16-bit words to follow; a longer boundary goes
// into several elements of the same number, which the reader gathers back.
constexpr OdUInt32 kBoundaryPairsPerElement = 16000;
} // namespace

// All checks on counts and rows come before beginElement; after that the order is header, knots,
// boundaries, then pole rows with their weights.
void writeBSplineSurface(CIsffOutStream& out, CRecHeader* record)
{
  CIsffBSplineSurface* surface = odIsffWritten<CIsffBSplineSurface>(record);
  OdArray<IsffPoleArray>& rows = surface->poleRows();
  OdArray<IsffInt32Array>& weightRows = surface->weightRows();
  const bool rational = (surface->uWord() & 0x40) != 0;
  // Every weight element of the surface holds the header's U pole count:
  // the rows must agree on it, and a rational surface needs one per row.
  OdUInt32 uPoles = rows.isEmpty() ? 0u : rows[0].size();
  if (rational)
  {
    // Weight rows beyond the number of pole rows pass this check but are neither compared nor
    // written.
    if (weightRows.size() < rows.size())
      throw OdError(eInvalidIndex);
    // The pole rows state their own counts, while weight elements have none and rely on the
    // header, so the weight row's length wins here.
    if (!rows.isEmpty())
      uPoles = weightRows[0].size();
    for (OdUInt32 r = 0; r < rows.size(); ++r)
      if (weightRows[r].size() != uPoles)
        throw OdError(eInvalidInput, OdString(L"the weight rows of a V7 B-spline surface differ in length"));
  }
  const OdUInt32 knots[2] = {surface->uKnots().size(), surface->vKnots().size()};
  if (uPoles > 0xFFFF || rows.size() > 0xFFFF || knots[0] > 0xFFFF || knots[1] > 0xFFFF ||
      surface->boundaries().size() > 0xFFFF)
    throw OdError(eInvalidInput, OdString(L"a V7 B-spline surface holds more than its counts can say"));
  // Each pole row is preceded by its own 16-bit count, so checking row 0 alone would not do.
  for (const IsffPoleArray& row : rows)
    if (row.size() > 0xFFFF)
      throw OdError(eInvalidInput, OdString(L"a V7 B-spline surface holds more than its counts can say"));

  out.beginElement(surface);
  out.writeDisplayHeader(surface);
  const OdUInt64 p = out.tell();
  out.writeInt32(0);
  out.writeWord(surface->uWord())
    .writeWord(static_cast<OdUInt16>(uPoles))
    .writeWord(static_cast<OdUInt16>(knots[0]))
    .writeWord(surface->getURuleLines());
  out.writeWord(surface->vWord())
    .writeWord(static_cast<OdUInt16>(rows.size()))
    .writeWord(static_cast<OdUInt16>(knots[1]))
    .writeWord(surface->getVRuleLines());
  // Counts boundaries, not boundary elements: one split over three elements still counts once.
  out.writeWord(static_cast<OdUInt16>(surface->boundaries().size()));
  out.finishDisplayPart(surface);
  out.setNesting(static_cast<OdInt16>(out.nesting() + 1));
  try
  {
    // U and V knots share one element, U first; the header's two counts tell the reader where V
    // begins. Knots in one direction are enough to need it.
    if (knots[0] + knots[1] != 0)
      writeComponent(out, *surface, 26, [&] {
        out.writeInt32Array(surface->uKnots());
        out.writeInt32Array(surface->vKnots());
      });
    for (OdUInt32 b = 0; b < surface->boundaries().size(); ++b)
    {
      const IsffBoundary& boundary = surface->boundaries()[b];
      // An empty boundary never enters this loop and so writes no element, though the header
      // counts it.
      for (OdUInt32 first = 0; first < boundary.size(); first += kBoundaryPairsPerElement)
      {
        // A boundary of 40000 pairs goes out as 16000, 16000 and 8000. A full element holds 64000
        // words of pairs, which leaves room below 65535 for its header.
        const OdUInt32 count = std::min<OdUInt32>(kBoundaryPairsPerElement, boundary.size() - first);
        writeComponent(out, *surface, 25, [&] {
          // Boundary numbers start at 1, and each part of a split boundary repeats its number with
          // its own pair count.
          out.writeWord(static_cast<OdUInt16>(b + 1)).writeWord(static_cast<OdUInt16>(count));
          for (OdUInt32 i = first; i < first + count; ++i)
            out.writeInt32(boundary[i].u).writeInt32(boundary[i].v);
        });
      }
    }
    // Weights must directly follow the poles of their own row, so the two kinds alternate instead
    // of forming two blocks.
    for (OdUInt32 r = 0; r < rows.size(); ++r)
    {
      writeComponent(out, *surface, 21, [&] {
        out.writeWord(static_cast<OdUInt16>(rows[r].size()));
        for (const OdGePoint3d& pole : rows[r])
          out.writePoint(pole);
      });
      if (rational)
        writeComponent(out, *surface, 28, [&] { out.writeInt32Array(weightRows[r]); });
    }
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
