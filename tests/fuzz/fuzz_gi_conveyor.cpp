// Hostile numbers through a chain of conveyor nodes: recorded, replayed,
// dashed, clipped and transformed. Every primitive must end in a bounded
// number of finite points, without a crash, a hang or a runaway allocation.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "OdError.h"
#include "OdGeEllipArc3d.h"
#include "OdGiConveyorNodes.h"
#include "OdRxObjectImpl.h"

namespace
{
// Sits at the end of the chain: whatever the nodes let through arrives in one of the three
// callbacks as plain runs of points, and take() checks the points and adds up their number.
class Counter : public OdGiGeometrySimplifier
{
public:
  size_t points = 0;
  void polylineOut(OdInt32 n, const OdGePoint3d* pts) override { take(n, pts); }
  void polygonOut(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*) override { take(n, pts); }
  void polygonWithHolesOut(OdInt32 nc, const OdInt32* counts, const OdGePoint3d* pts) override
  {
    // The loops share one point array, so pts moves past each loop before the next count is used:
    // counts 4 and 3 read points 0 to 3, then 4 to 6.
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
        std::abort();
    points += size_t(n);
    // A handful of primitives may not grow into millions of points.
    if (points > size_t(64) * OdGiGeometrySimplifier::kMaxCurvePoints + 4 * OdGiDashStroker::kMaxDashes)
      std::abort();
  }
};

void drawSome(FuzzInput& in, OdGiConveyorGeometry& g)
{
  std::vector<OdGePoint3d> pts;
  for (int k = 0; k < 8 && in.n; ++k)
  {
    // Gives 0 to 15 points, so empty and one-point polylines and polygons are passed on too.
    pts.resize(in.byte() % 16);
    for (auto& p : pts)
      p = in.point();
    switch (in.byte() % 8)
    {
    case 0:
      g.polylineProc(OdInt32(pts.size()), pts.data());
      break;
    case 1:
      g.polygonProc(OdInt32(pts.size()), pts.data());
      break;
    case 2:
      g.circleProc(in.point(), in.number(), in.vector());
      break;
    case 3:
      g.circularArcProc(in.point(), in.number(), in.vector(), in.vector(), in.number());
      break;
    case 4:
      g.circularArcProc(in.point(), in.point(), in.point());
      break;
    case 5:
      try
      {
        g.ellipArcProc(OdGeEllipArc3d(in.point(), in.vector(), in.vector(), in.number(), in.number(),
                                      in.number(), in.number()));
      }
      catch (const OdError&)
      {
      }
      break;
    case 6:
      if (pts.size() >= 2)
        g.xlineProc(pts[0], pts[1]);
      break;
    default:
    {
      // The list opens with the full point count, then holds one value per point, from -1 up to
      // the point count. With 4 points that is 4 followed by four values from -1 to 4, where 4 is
      // one past the last index.
      std::vector<OdInt32> faces;
      faces.push_back(OdInt32(pts.size()));
      for (size_t i = 0; i < pts.size(); ++i)
        faces.push_back(OdInt32(in.byte() % (pts.size() + 1)) - (in.byte() % 2));
      g.shellProc(OdInt32(pts.size()), pts.data(), OdInt32(faces.size()), faces.data());
    }
    }
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  FuzzInput in{data, size};
  Counter out;
  OdGiXformPtr xform = OdRxObjectImpl<OdGiXform>::createObject();
  OdGiOrthoClipperPtr clip = OdRxObjectImpl<OdGiOrthoClipper>::createObject();
  OdGiLinetyperImplPtr dash = OdRxObjectImpl<OdGiLinetyperImpl>::createObject();
  OdGiConveyorEntryPoint entry;
  // Geometry runs from entry through dash, clip and xform to out, so clipping sees lines already
  // dashed and works in coordinates from before the transform.
  dash->input().addSourceNode(entry);
  clip->input().addSourceNode(dash->output());
  xform->input().addSourceNode(clip->output());
  xform->output().setDestGeometry(out);

  OdGeMatrix3d m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      m[r][c] = in.number();
  try
  {
    xform->setTransform(m);
  }
  catch (const OdError&)
  {
  }
  // 0 to 6 points, so the boundary may be too short to enclose anything.
  std::vector<OdGePoint2d> boundary(in.byte() % 7);
  for (auto& p : boundary)
    p = OdGePoint2d(in.number(), in.number());
  const std::uint8_t zFlags = in.byte();
  clip->set(OdUInt32(boundary.size()), boundary.data(), zFlags & 1, in.number(), zFlags & 2, in.number());
  clip->setDeviation(std::fabs(in.number()));
  OdGiLinetype lt;
  lt.dashes.resize(in.byte() % 5);
  for (auto& d : lt.dashes)
    d.length = in.number();
  dash->setLinetype(lt, in.number());

  // The first batch is recorded and then played into the chain, the second goes straight in. Both
  // end in the same Counter, so its limit holds for their sum, up to 16 primitives.
  OdGiGeometryRecorderTraits recording;
  drawSome(in, recording);
  OdGiGeometryPlayerTraits(recording, entry).play();
  drawSome(in, entry);
  return 0;
}
