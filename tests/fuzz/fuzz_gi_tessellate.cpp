// Hostile curve numbers through the vectorizer and the simplifier, and
// hostile clip boundary loops: every primitive must end in a bounded number
// of finite points, without a crash, a hang or a runaway allocation.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "OdError.h"
#include "OdGeCircArc2d.h"
#include "OdGeLineSeg2d.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiHatchPattern.h"
#include "OdRxObjectImpl.h"

namespace
{
// Checks that each point is finite as it arrives, but leaves the total alone: the limit depends on
// the whole drawing and is tested once, after draw() returns.
class Counter : public OdGiGeometrySimplifier
{
public:
  size_t points = 0;
  void polylineOut(OdInt32 n, const OdGePoint3d* pts) override { take(n, pts); }
  void polygonOut(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*) override { take(n, pts); }
  void polygonWithHolesOut(OdInt32 nc, const OdInt32* counts, const OdGePoint3d* pts) override
  {
    for (OdInt32 i = 0; i < nc; ++i)
    {
      take(counts[i], pts);
      pts += counts[i];
    }
  }

private:
  void take(OdInt32 n, const OdGePoint3d* pts)
  {
    for (OdInt32 i = 0; i < n; ++i)
      if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y) || !std::isfinite(pts[i].z))
        std::abort();  // non-finite output is a defect
    points += size_t(n);
  }
};

// Hands out the one line type for any non-null id and none for null. The id is compared with null
// and never followed, which is what lets the caller pass a made-up pointer.
class Ctx : public OdGiContext
{
public:
  OdGiLinetype lt;
  const OdGiLinetype* lineType(OdDbStub* id) const override { return id ? &lt : nullptr; }
  void reportWarning(const OdString&) const override {}
};

class Fuzzed : public OdGiDrawable
{
public:
  // Mutable because worldDraw() is const yet uses up input. It starts empty and must be assigned
  // before drawing, or the loop in worldDraw() ends at once.
  mutable FuzzInput in{nullptr, 0};
  OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return 0; }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    OdGiWorldGeometry& g = wd->geometry();
    // At most eight primitives, fewer when the input runs out. The cap tested after drawing counts
    // on this eight, so the two must change together.
    for (int k = 0; k < 8 && in.n; ++k)
    {
      switch (in.byte() % 12)
      {
      case 11:
      {
        // Loops of a complex clip boundary whose counts may not match
        // their points, around a polyline and a filled contour area.
        OdGiClipBoundary b;
        if (in.byte() & 1)
          b.m_xToClipSpace = OdGeMatrix3d::scaling(in.number());
        OdGiComplexClipBoundary x;
        // The signed cast makes negative counts possible: byte 200 becomes -56. Up to 4 counts and
        // up to 23 points are drawn independently, so their sum need not agree with the number of
        // points.
        for (int i = in.byte() % 5; i > 0; --i)
          x.m_loopCounts.push_back(OdInt32(std::int8_t(in.byte())));
        for (int i = in.byte() % 24; i > 0; --i)
          x.m_loopPoints.push_back(OdGePoint2d(in.number(), in.number()));
        // The boundary and its loops are locals of this case, and the pop below comes before they
        // go out of scope. Without it the clip would also stay on for the primitives that follow.
        g.pushClipBoundary(&b, &x);
        OdGePoint3d pts[4];
        for (auto& p : pts)
          p = in.point();
        g.polyline(4, pts);
        wd->subEntityTraits().setFillType(kOdGiFillAlways);
        wd->subEntityTraits().setDrawFlags(OdGiSubEntityTraits::kDrawContourFill);
        wd->subEntityTraits().setSecondaryTrueColor(OdCmEntityColor(OdUInt8(1), OdUInt8(2), OdUInt8(3)));
        g.polygon(4, pts);
        // Puts the draw flags back so that later polygons are not drawn as contour fills; the fill
        // type stays as set above.
        wd->subEntityTraits().setDrawFlags(0);
        g.popClipBoundary();
        break;
      }
      case 9:
      {
        // Hatch pattern families over a loop with a hole.
        std::vector<std::vector<OdGePoint2d>> loops(2);
        // Each loop gets exactly four points but no ordered shape: the second need not lie inside
        // the first, and either may cross itself or collapse.
        for (auto& loop : loops)
          for (int i = 0; i < 4; ++i)
            loop.emplace_back(in.number(), in.number());
        OdGiHatchPatternLine family;
        family.angle = in.number();
        family.basePoint.set(in.number(), in.number());
        family.offset.set(in.number(), in.number());
        for (int i = in.byte() % 4; i > 0; --i)
          family.dashes.push_back(in.number());
        std::vector<OdGiHatchSegment> segments;
        // The 20000 passed here is the same bound tested below, so reaching it exactly is accepted
        // and one segment more aborts.
        odgiHatchPatternSegments(loops, {family}, segments, 2000, 20000);
        if (segments.size() > 20000)
          std::abort();
        break;
      }
      case 10:
      {
        OdGeLineSeg2d line(OdGePoint2d(in.number(), in.number()), OdGePoint2d(in.number(), in.number()));
        OdGiEdge2dArray edges;
        edges.append(&line);
        try
        {
          const OdGePoint2d c(in.number(), in.number());
          const double r = in.number(), a0 = in.number(), a1 = in.number();
          OdGeCircArc2d arc(c, r, a0, a1);
          edges.append(&arc);
          g.edge(edges);
        }
        catch (const OdError&)
        {
          g.edge(edges);
        }
        break;
      }
      case 0: g.circle(in.point(), in.number(), in.vector()); break;
      case 1:
      {
        // The values are read into named variables because C++ leaves the evaluation order of
        // function arguments open. With a single read left in the call, the same input gives the
        // same arc under any compiler.
        const OdGePoint3d c = in.point();
        const double r = in.number();
        const OdGeVector3d n = in.vector(), s = in.vector();
        g.circularArc(c, r, n, s, in.number());
        break;
      }
      case 2:
      {
        const OdGePoint3d a = in.point(), b = in.point();
        g.circularArc(a, b, in.point());
        break;
      }
      case 3:
      {
        try
        {
          // The ellipse may be refused with an OdError, from its constructor or while it is drawn;
          // the catch lets the remaining primitives still run.
          const OdGePoint3d c = in.point();
          const OdGeVector3d ma = in.vector(), mi = in.vector();
          const double R = in.number(), r = in.number(), a0 = in.number();
          g.ellipArc(OdGeEllipArc3d(c, ma, mi, R, r, a0, in.number()));
        }
        catch (const OdError&)
        {
        }
        break;
      }
      case 4:
      {
        // The array sizes always fit together, so the values are what is hostile: knots need not
        // ascend. Bytes 2 and 3 give degree 3, 3 + 1 + 3 = 7 control points with as many weights,
        // and 7 + 3 + 1 = 11 knots.
        const int degree = 1 + in.byte() % 5;
        const int count = degree + 1 + in.byte() % 12;
        OdGeKnotVector knots;
        for (int i = 0; i < count + degree + 1; ++i)
          knots.append(in.number());
        OdGePoint3dArray ctrl;
        OdGeDoubleArray w;
        for (int i = 0; i < count; ++i)
        {
          ctrl.append(in.point());
          w.append(in.number());
        }
        try
        {
          g.nurbs(OdGeNurbCurve3d(degree, knots, ctrl, w));
        }
        catch (const OdError&)
        {
        }
        break;
      }
      case 5:
      {
        OdGePoint3d pts[6];
        // From 1 to 6 points, so a polygon may have fewer than the three it needs to cover an
        // area.
        const int n = 1 + in.byte() % 6;
        for (int i = 0; i < n; ++i)
          pts[i] = in.point();
        if (in.byte() & 1)
          g.polygon(n, pts);
        else
          g.polyline(n, pts);
        break;
      }
      case 6:
      {
        OdGePoint3d pts[6];
        for (auto& p : pts)
          p = in.point();
        // Counts and indices alike are raw signed bytes, from -128 to 127 against six points, and
        // the list of 0 to 15 entries may stop in the middle of a face.
        std::vector<OdInt32> faces;
        const int fl = in.byte() % 16;
        for (int i = 0; i < fl; ++i)
          faces.push_back(OdInt32(std::int8_t(in.byte())));
        g.shell(6, pts, OdInt32(faces.size()), faces.data());
        break;
      }
      case 7:
      {
        OdGePoint3d pts[6];
        for (auto& p : pts)
          p = in.point();
        // Two rows of three use exactly the six points.
        g.mesh(2, 3, pts);
        break;
      }
      // Reached by selector 8 alone. The push and pop must stay paired, or the scaling would carry
      // over to the next primitive.
      default:
        g.pushModelTransform(OdGeMatrix3d::scaling(in.number()));
        g.xline(in.point(), in.point());
        g.popModelTransform();
      }
    }
    return true;
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzInput in{data, size};
  Ctx ctx;
  OdGiLinetypeDash dash, gap;
  // The signs are forced because a positive length draws and a negative one skips; the input
  // decides the sizes alone.
  dash.length = std::fabs(in.number());
  gap.length = -std::fabs(in.number());
  ctx.lt.dashes = {dash, gap};
  // Each of the low four bits turns on one setting, in any combination: 13 is 8 + 4 + 1, a
  // rectangular clip, the line type and the perspective. With bits 1 and 2 both set, the polygon
  // region is given after the rectangle.
  const std::uint8_t mode = in.byte();
  Counter out;
  out.setDeviation(in.number());
  OdGiBaseVectorizer v;
  v.setDrawContext(&ctx);
  v.setDestGeometry(&out);
  // The two objects point at each other: v sends its geometry to out, and out takes v as its draw
  // context. Their deviations are set separately and may differ.
  out.setDrawContext(&v);
  v.setDeviation(in.number());
  if (mode & 1)
    v.setViewClipRegion(OdGiClipRegion::rectangle(OdGePoint2d(in.number(), in.number()),
                                                  OdGePoint2d(in.number(), in.number())));
  if (mode & 2)
    v.setViewClipRegion(OdGiClipRegion::polygons(
      {{OdGePoint2d(in.number(), in.number()), OdGePoint2d(in.number(), in.number()),
        OdGePoint2d(in.number(), in.number())}}));
  if (mode & 4)
    v.setLineType(reinterpret_cast<OdDbStub*>(16));
  if (mode & 8)
  {
    // A perspective view: any bottom row, cut at the eye and divided.
    OdGeMatrix3d perspective;
    for (int c = 0; c < 4; ++c)
      perspective[3][c] = in.number();
    v.setWorldToDeviceTransform(perspective);
  }
  OdRxObjectImpl<Fuzzed> drawable;
  // Copied after the settings have been read, so the primitives begin at the first byte the
  // settings left over.
  drawable.in = in;
  // Without line types each primitive is capped; with them, dashes add at
  // most a bounded number per polyline.
  v.draw(&drawable);
  const size_t cap = size_t(8) * (OdGiGeometrySimplifier::kMaxCurvePoints + 64) * 4 + size_t(8) * OdGiDashStroker::kMaxDashes * 8;
  if (out.points > cap)
    std::abort();
  return 0;
}
