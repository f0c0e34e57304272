// The conversion extension over the V8 test drawings: every geometry kind
// the records hold (read here from the raw bytes, apart from the code under
// test) converts through it, 2D to 3D and back keeps the points with z = 0,
// and no source record changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "ConversionGeometry.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgGraphicsElementPE.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"

namespace
{
// Raw reading: the type in the word at byte 4, the 3D flag (0x0800) in the
// properties word at byte 44 of a graphic record.
int rawType(const OdDgByteArray& r) { return r.size() >= 6 ? (r[4] | (r[5] << 8)) : -1; }
bool raw3d(const OdDgByteArray& r) { return r.size() >= 46 && ((r[44] | (r[45] << 8)) & 0x0800); }

// Lines, line strings, shapes, curves, complex strings, conics, complex
// shapes, ellipses, arcs, point strings, B-spline curves, multilines.
const std::set<int> kConvertibleTypes{3, 4, 6, 11, 12, 13, 14, 15, 16, 22, 27, 36};

using convtest::Geometry;
using convtest::geometryOf;
using convtest::sizeOf;

bool curveParams(const OdDgElement& e, double& t0, double& t1)
{
  if (const auto* c = dynamic_cast<const OdDgCurveElement2d*>(&e))
    return c->getStartParam(t0) == eOk && c->getEndParam(t1) == eOk && std::isfinite(t0) && std::isfinite(t1);
  if (const auto* c3 = dynamic_cast<const OdDgCurveElement3d*>(&e))
    return c3->getStartParam(t0) == eOk && c3->getEndParam(t1) == eOk && std::isfinite(t0) && std::isfinite(t1);
  return false;
}

bool pointAt(const OdDgElement& e, double t, OdGePoint3d& p)
{
  if (const auto* c = dynamic_cast<const OdDgCurveElement2d*>(&e))
  {
    OdGePoint2d q;
    if (c->getPointAtParam(t, q) != eOk)
      return false;
    p.set(q.x, q.y, 0);
    return true;
  }
  const auto* c3 = dynamic_cast<const OdDgCurveElement3d*>(&e);
  return c3 && c3->getPointAtParam(t, p) == eOk;
}

// Whether the curve passes through `p` (seen from above), by its own
// parameter of the point; -1 when it cannot tell.
int passesThrough(const OdDgElement& e, const OdGePoint3d& p, double tol)
{
  double t = 0;
  OdGePoint3d q;
  if (const auto* c = dynamic_cast<const OdDgCurveElement2d*>(&e))
  {
    if (c->getParamAtPoint(OdGePoint2d(p.x, p.y), t) != eOk)
      return -1;
  }
  else if (const auto* c3 = dynamic_cast<const OdDgCurveElement3d*>(&e))
  {
    if (c3->getParamAtPoint(p, t) != eOk)
      return -1;
  }
  else
    return -1;
  if (!pointAt(e, t, q))
    return -1;
  q.z = 0;
  return q.distanceTo(p) <= tol ? 1 : 0;
}

bool isClosedCurve(const OdDgElement& e)
{
  if (const auto* c = dynamic_cast<const OdDgCurveElement2d*>(&e))
    return c->isClosed();
  const auto* c3 = dynamic_cast<const OdDgCurveElement3d*>(&e);
  return c3 && c3->isClosed();
}

// The points of `made` equal those of the 2D element `flat`, z exactly 0:
// the same vertices, the same ends of an open curve, points along `made`
// on `flat` where `flat` can place a point on itself, and for meshes (which
// measure their points) the same box.
bool sameFlatGeometry(const OdDgElement& flatElement, const OdDgElement& madeElement, std::string& why)
{
  const Geometry flat = geometryOf(flatElement), made = geometryOf(madeElement);
  const double tol = 1e-7 * sizeOf(flat);
  if (made.vertices.size() != flat.vertices.size() || made.ends.size() != flat.ends.size())
  {
    why = "point counts differ";
    return false;
  }
  for (std::size_t i = 0; i < flat.vertices.size(); ++i)
    if (made.vertices[i].z != 0.0 || made.vertices[i].distanceTo(flat.vertices[i]) > tol)
    {
      why = "vertex " + std::to_string(i);
      return false;
    }
  if (flat.ends.size() == 2)
  {
    const bool same = made.ends[0].distanceTo(flat.ends[0]) <= tol && made.ends[1].distanceTo(flat.ends[1]) <= tol;
    const bool swapped = made.ends[0].distanceTo(flat.ends[1]) <= tol && made.ends[1].distanceTo(flat.ends[0]) <= tol;
    // A closed curve may start elsewhere on itself in the other form.
    if (made.ends[0].z != 0.0 || made.ends[1].z != 0.0 || !(same || swapped || isClosedCurve(flatElement)))
    {
      why = "ends " + std::to_string(made.ends[0].x) + "," + std::to_string(made.ends[0].y) + " " + std::to_string(made.ends[1].x) + "," + std::to_string(made.ends[1].y) + " vs " + std::to_string(flat.ends[0].x) + "," + std::to_string(flat.ends[0].y) + " / " + std::to_string(flat.ends[1].x) + "," + std::to_string(flat.ends[1].y);
      return false;
    }
    double t0 = 0, t1 = 0;
    if (passesThrough(flatElement, flat.ends[0], tol) == 1 && curveParams(madeElement, t0, t1))
      for (int i = 0; i <= (isClosedCurve(flatElement) ? 7 : 8); ++i)
      {
        OdGePoint3d p;
        if (!pointAt(madeElement, t0 + (t1 - t0) * i / 8.0, p))
          continue;
        if (p.z != 0.0 || passesThrough(flatElement, p, tol) == 0)
        {
          why = "point " + std::to_string(i) + " off the source " + std::to_string(p.x) + "," + std::to_string(p.y) + " t0 " + std::to_string(t0) + " t1 " + std::to_string(t1) + " on " + std::to_string(passesThrough(flatElement, p, tol*1e4));
          return false;
        }
      }
  }
  if (dynamic_cast<const OdDgMesh*>(&flatElement) && flat.hasBox)
  {
    if (!made.hasBox || made.box.minPoint().distanceTo(flat.box.minPoint()) > tol ||
        made.box.maxPoint().distanceTo(flat.box.maxPoint()) > tol)
    {
      why = "mesh box";
      return false;
    }
  }
  return true;
}

// An arc or ellipse whose axes the projection cannot keep: below 1e-5 or
// beyond 1e25 (real files hold axes of -2.6e66).
bool degenerateArc(const OdDgElement& e)
{
  double a = 1, b = 1;
  if (const auto* arc = dynamic_cast<const OdDgArc2d*>(&e))
  {
    a = arc->getPrimaryAxis();
    b = arc->getSecondaryAxis();
  }
  else if (const auto* el = dynamic_cast<const OdDgEllipse2d*>(&e))
  {
    a = el->getPrimaryAxis();
    b = el->getSecondaryAxis();
  }
  else
    return false;
  for (double v : {a, b})
    if (!(std::fabs(v) > 1e-5 && std::fabs(v) <= 1e25))
      return true;
  return false;
}

class ConversionCorpus : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no DGN V8 test data";
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

TEST_F(ConversionCorpus, EveryKindConvertsThroughTheExtensionAndKeepsItsPoints)
{
  // Per raw type and dimension: records seen (the oracle) and converted.
  std::map<std::pair<int, bool>, int> seen, converted;
  int meshes = 0, roundTrips = 0, degenerate = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      const OdDgByteArray before = e->recordBytes();
      const int type = rawType(before);
      try
      {
        const bool mesh = dynamic_cast<OdDgMesh*>(e.get()) != nullptr;
        if (!kConvertibleTypes.count(type) && !mesh)
          return;
        if (!e->isKindOf(OdDgGraphicsElement::desc()))
          return;
        const bool threeD = raw3d(before);
        const std::pair<int, bool> key(type, threeD);
        seen[key]++;
        OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(e.get());
        ASSERT_TRUE(pe.get());
        ASSERT_EQ(pe->is3d(e.get()), threeD);
        OdDgElementPtr made = threeD ? pe->convertTo2d(e.get()) : pe->convertTo3d(e.get());
        ASSERT_TRUE(made.get()) << type;
        EXPECT_NE(made.get(), e.get());
        EXPECT_EQ(made->elementId().database(), nullptr);
        EXPECT_NE(made->is3d(), threeD) << type;
        EXPECT_EQ(made->getLevelEntryId(), e->getLevelEntryId());
        converted[key]++;
        meshes += mesh ? 1 : 0;
        if (!threeD)
        {
          // 2D to 3D and back keeps the points, z = 0 throughout.
          std::string why;
          EXPECT_TRUE(sameFlatGeometry(*e, *made, why)) << "type " << type << " to 3D: " << why;
          OdDgElementPtr back = pe->convertTo2d(made.get());
          ASSERT_TRUE(back.get());
          if (degenerateArc(*e) && back->isA() == OdDgLine2d::desc())
          {
            // Seen from above, an arc without width is the line it projects to.
            ++degenerate;
            return;
          }
          EXPECT_EQ(back->isA(), e->isA()) << OdAnsiString(back->isA()->name()).c_str() << " from "
                                         << OdAnsiString(e->isA()->name()).c_str();
          EXPECT_TRUE(sameFlatGeometry(*e, *back, why)) << "type " << type << " back: " << why;
          ++roundTrips;
        }
        else
        {
          // 3D to 2D and up again: the 3D form lies in the plane z = 0.
          OdDgElementPtr up = pe->convertTo3d(made.get());
          ASSERT_TRUE(up.get());
          EXPECT_TRUE(up->is3d());
          std::string why;
          EXPECT_TRUE(sameFlatGeometry(*made, *up, why)) << "type " << type << ": " << why;
        }
        EXPECT_EQ(e->recordBytes(), before) << type;
      }
      catch (const OdError& x)
      {
        // The records of the test drawings are sound: every one converts,
        // and so do the twins made of them.
        ADD_FAILURE() << "type " << type << ": OdError " << x.code();
      }
    });
  }
  ASSERT_FALSE(seen.empty());
  for (const auto& kv : seen)
  {
    std::printf("type %d %s: %d seen, %d converted\n", kv.first.first, kv.first.second ? "3D" : "2D", kv.second,
                converted[kv.first]);
    EXPECT_EQ(converted[kv.first], kv.second) << "type " << kv.first.first;
  }
  std::printf("meshes converted: %d, 2D round trips: %d, degenerate arcs back as lines: %d\n", meshes, roundTrips,
              degenerate);
  EXPECT_LT(degenerate, 10);
  EXPECT_GT(roundTrips, 0);
}
