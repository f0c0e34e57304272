// Scaling and transforming dimensions: sizes follow the stretch along the
// dimension's own axes, points follow the transform (relative ones stay
// relative), the rotation turns along, options with distances scale, and
// the proxy cell survives only a move that stretches nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdGeMatrix3d.h"
#include "OdGeQuaternion.h"
#include "OdGeScale3d.h"

namespace
{
constexpr double kTol = 1e-9;
const double kPi = std::atan(1.0) * 4.0;

CDGDimensionPoint point(double x, double y, double z = 0.0, bool relative = false)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, z));
  p.setDimLineOffset(2.0);
  p.setSecondOffset(3.0);
  if (relative)
    p.setFlags(0x2);
  return p;
}

// A record with sizes 1 to 9 in the geometry distances, text 2 wide and 4
// high, a tolerance and both alternate formats.
EDimension sampleRecord()
{
  EDimSizeArrow r;
  EDimensionFixedPart& f = r.fixedPartForChange();
  f.textWidth = 2.0;
  f.textHeight = 4.0;
  for (int i = 0; i < 9; ++i)
    f.geometryDistances[i] = i + 1.0;
  OdDgDimOptionPtr tol = OdDgDimOption::createObject(OdDgDimOption::kTolerance);
  for (int i = 0; i < 6; ++i)
    OdDgDimOptionTolerance::cast(tol.get())->setValue(i, 1.0);
  EXPECT_EQ(r.setOption(tol.get()), eOk);
  for (int type : {int(OdDgDimOption::kPrimaryAltFormat), int(OdDgDimOption::kSecondaryAltFormat)})
  {
    OdDgDimOptionPtr alt = OdDgDimOption::createObject(type);
    OdDgDimOptionAltFormat::cast(alt.get())->setThreshold(10.0);
    EXPECT_EQ(r.setOption(alt.get()), eOk);
  }
  return r;
}

double tolerance(const EDimension& r, int i)
{
  return OdDgDimOptionTolerance::cast(r.getOption(OdDgDimOption::kTolerance).get())->getValue(i);
}

double threshold(const EDimension& r, int type)
{
  return OdDgDimOptionAltFormat::cast(r.getOption(type).get())->getThreshold();
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b) { return a.distanceTo(b) <= kTol; }

void withProxyCell(EDimension& r, const OdGePoint3d& origin)
{
  OdDgDimOptionPtr o = OdDgDimOption::createObject(OdDgDimOption::kProxyCell);
  OdDgDimOptionProxyCell::cast(o.get())->setOrigin(origin);
  ASSERT_EQ(r.setOption(o.get()), eOk);
  r.setProxyCellValid(true);
}

OdGePoint3d proxyOrigin(const EDimension& r)
{
  return OdDgDimOptionProxyCell::cast(r.getOption(OdDgDimOption::kProxyCell).get())->getOrigin();
}

class DimensionTransform : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(DimensionTransform, ScaleByScalesSizesPointsAndDistanceOptions)
{
  EDimension r = sampleRecord();
  ASSERT_EQ(r.appendPoint(point(1, 2, 3)), eOk);
  const EDimension before = r;
  r.scaleBy(3.0);
  EXPECT_DOUBLE_EQ(r.fixedPart().textWidth, 6.0);
  EXPECT_DOUBLE_EQ(r.fixedPart().textHeight, 12.0);
  for (int i = 0; i < 9; ++i)
    EXPECT_DOUBLE_EQ(r.fixedPart().geometryDistances[i], 3.0 * (i + 1)) << i;
  EXPECT_TRUE(near(r.points()[0]->getPoint(), OdGePoint3d(3, 6, 9)));
  EXPECT_DOUBLE_EQ(r.points()[0]->getDimLineOffset(), 6.0);
  EXPECT_DOUBLE_EQ(r.points()[0]->getSecondOffset(), 9.0);
  for (int i = 0; i < 6; ++i)
    EXPECT_DOUBLE_EQ(tolerance(r, i), 3.0) << i;
  EXPECT_DOUBLE_EQ(threshold(r, OdDgDimOption::kPrimaryAltFormat), 30.0);
  EXPECT_DOUBLE_EQ(threshold(r, OdDgDimOption::kSecondaryAltFormat), 30.0);
  // The copy the record was taken from shares no option with it.
  EXPECT_DOUBLE_EQ(tolerance(before, 0), 1.0);
  EXPECT_DOUBLE_EQ(threshold(before, OdDgDimOption::kPrimaryAltFormat), 10.0);
}

// Stretches along the dimension's x and y: which sizes follow which, and
// what happens to the proxy cell.
TEST_F(DimensionTransform, SizesFollowTheStretchAlongTheDimensionsAxes)
{
  struct Case
  {
    const char* name;
    OdGeMatrix3d xform;
    double sx, sy;
    bool resized;
  };
  OdGeMatrix3d stretchX;
  stretchX.setToScaling(OdGeScale3d(2.0, 1.0, 1.0));
  OdGeMatrix3d stretchY;
  stretchY.setToScaling(OdGeScale3d(1.0, 3.0, 1.0));
  const std::vector<Case> cases = {
    {"move", OdGeMatrix3d::translation(OdGeVector3d(5, 6, 0)), 1.0, 1.0, false},
    {"x by 2", stretchX, 2.0, 1.0, true},
    {"y by 3", stretchY, 1.0, 3.0, true},
    {"uniform 4", OdGeMatrix3d::scaling(4.0), 4.0, 4.0, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    for (bool threeD : {false, true})
    {
      EDimension r = sampleRecord();
      withProxyCell(r, OdGePoint3d(1, 1, 0));
      EXPECT_EQ(r.transformBy(c.xform, threeD, 1.0), c.resized);
      const EDimensionFixedPart& f = r.fixedPart();
      EXPECT_DOUBLE_EQ(f.textWidth, 2.0 * c.sx);
      EXPECT_DOUBLE_EQ(f.textHeight, 4.0 * c.sy);
      const double expect[9] = {1 * c.sy, 2 * c.sy, 3 * c.sy, 4 * c.sx, 5 * c.sx, 6 * c.sx,
                                7 * c.sy, 8 * c.sy, 9 * std::max(c.sx, c.sy)};
      for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(f.geometryDistances[i], expect[i], kTol) << i;
      EXPECT_NEAR(tolerance(r, 0), c.sx, kTol);
      EXPECT_NEAR(tolerance(r, 1), c.sy, kTol);
      EXPECT_NEAR(threshold(r, OdDgDimOption::kPrimaryAltFormat), 10.0 * c.sx, kTol);
      EXPECT_NEAR(threshold(r, OdDgDimOption::kSecondaryAltFormat), 10.0 * c.sx, kTol);
      EXPECT_EQ(r.isProxyCellValid(), !c.resized);
      if (!c.resized)
        EXPECT_TRUE(near(proxyOrigin(r), OdGePoint3d(6, 7, 0)));
    }
  }
}

// The proxy cell draws scaled by the root model's factor from storage to
// working units, its origin too: a move by t moves the origin by t over
// that factor, so that the drawn cell moves by t.
TEST_F(DimensionTransform, AMovedProxyCellOriginGoesThroughTheUnitFactor)
{
  EDimension r = sampleRecord();
  withProxyCell(r, OdGePoint3d(2, 0, 0));
  EXPECT_FALSE(r.transformBy(OdGeMatrix3d::translation(OdGeVector3d(1000, 0, 0)), false, 0.001));
  EXPECT_TRUE(r.isProxyCellValid());
  EXPECT_TRUE(near(proxyOrigin(r), OdGePoint3d(1000002, 0, 0)));
}

// Points: absolute ones go through the transform; a relative one stays an
// offset from the image of the last absolute point, turned with it.
TEST_F(DimensionTransform, RelativePointsKeepTheirOffsetFromTheirBase)
{
  EDimension r = sampleRecord();
  ASSERT_EQ(r.appendPoint(point(1, 0)), eOk);
  ASSERT_EQ(r.appendPoint(point(2, 0, 0, true)), eOk);
  ASSERT_EQ(r.appendPoint(point(5, 5)), eOk);
  ASSERT_EQ(r.appendPoint(point(0, 1, 0, true)), eOk);
  const OdGeMatrix3d turn =
    OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)) * OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis);
  EXPECT_FALSE(r.transformBy(turn, false, 1.0));
  EXPECT_TRUE(near(r.points()[0]->getPoint(), OdGePoint3d(10, 1, 0)));
  EXPECT_TRUE(near(r.points()[1]->getPoint(), OdGePoint3d(0, 2, 0)));
  EXPECT_TRUE(near(r.points()[2]->getPoint(), OdGePoint3d(5, 5, 0)));
  EXPECT_TRUE(near(r.points()[3]->getPoint(), OdGePoint3d(-1, 0, 0)));
  for (const auto& p : r.points())
  {
    EXPECT_NEAR(p->getDimLineOffset(), 2.0, kTol);
    EXPECT_NEAR(p->getSecondOffset(), 3.0, kTol);
  }
  // A first point flagged relative has nothing before it to be relative
  // to: it moves as the absolute point the drawing takes it for.
  EDimension first = sampleRecord();
  ASSERT_EQ(first.appendPoint(point(1, 0, 0, true)), eOk);
  ASSERT_EQ(first.appendPoint(point(2, 0, 0, true)), eOk);
  first.transformBy(turn, false, 1.0);
  EXPECT_TRUE(near(first.points()[0]->getPoint(), OdGePoint3d(10, 1, 0)));
  EXPECT_TRUE(near(first.points()[1]->getPoint(), OdGePoint3d(0, 2, 0)));

  // A stretch along y scales the offsets.
  EDimension s = sampleRecord();
  ASSERT_EQ(s.appendPoint(point(1, 1)), eOk);
  OdGeMatrix3d stretchY;
  stretchY.setToScaling(OdGeScale3d(1.0, 3.0, 1.0));
  EXPECT_TRUE(s.transformBy(stretchY, false, 1.0));
  EXPECT_TRUE(near(s.points()[0]->getPoint(), OdGePoint3d(1, 3, 0)));
  EXPECT_NEAR(s.points()[0]->getDimLineOffset(), 6.0, kTol);
  EXPECT_NEAR(s.points()[0]->getSecondOffset(), 9.0, kTol);
}

// The rotation turns with the transform, in the form the dimension keeps.
TEST_F(DimensionTransform, TheRotationTurnsAlong)
{
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(kPi / 6, OdGeVector3d::kZAxis);
  // 2D: the matrix's columns are the dimension's axes.
  EDimension flat = sampleRecord();
  flat.transformBy(turn, false, 1.0);
  EXPECT_NEAR(flat.rotationMatrix()[0][0], std::cos(kPi / 6), kTol);
  EXPECT_NEAR(flat.rotationMatrix()[1][0], std::sin(kPi / 6), kTol);
  EXPECT_NEAR(flat.rotationMatrix()[0][1], -std::sin(kPi / 6), kTol);
  EXPECT_NEAR(flat.rotationMatrix()[1][1], std::cos(kPi / 6), kTol);
  // Twice turned is turned by the sum.
  flat.transformBy(turn, false, 1.0);
  EXPECT_NEAR(flat.rotationMatrix()[0][0], std::cos(kPi / 3), kTol);
  EXPECT_NEAR(flat.rotationMatrix()[1][0], std::sin(kPi / 3), kTol);

  // 3D: the quaternion's transposed matrix places the dimension's x axis.
  EDimension deep = sampleRecord();
  deep.transformBy(turn, true, 1.0);
  const std::array<double, 4> q = deep.getRotationQuaternion();
  OdGeVector3d x = OdGeVector3d::kXAxis;
  x.transformBy(OdGeQuaternion(q[0], q[1], q[2], q[3]).getMatrix().transpose());
  EXPECT_NEAR(x.x, std::cos(kPi / 6), kTol);
  EXPECT_NEAR(x.y, std::sin(kPi / 6), kTol);
  EXPECT_NEAR(x.z, 0.0, kTol);

  // A quaternion without a turn leaves the turn to the matrix: the
  // transform turns that one on.
  EDimension flatIn3d = sampleRecord();
  OdGeMatrix3d kept;
  kept[0][0] = std::cos(kPi / 6);
  kept[1][0] = std::sin(kPi / 6);
  kept[0][1] = -std::sin(kPi / 6);
  kept[1][1] = std::cos(kPi / 6);
  flatIn3d.setRotationMatrix(kept);
  flatIn3d.transformBy(turn, true, 1.0);
  const std::array<double, 4> k = flatIn3d.getRotationQuaternion();
  OdGeVector3d kx = OdGeVector3d::kXAxis;
  kx.transformBy(OdGeQuaternion(k[0], k[1], k[2], k[3]).getMatrix().transpose());
  EXPECT_NEAR(kx.x, std::cos(kPi / 3), kTol);
  EXPECT_NEAR(kx.y, std::sin(kPi / 3), kTol);

  // A mirror keeps a right-handed frame: x follows the mirror, z = x × y.
  EDimension mirrored = sampleRecord();
  OdGeMatrix3d mirror;
  mirror.setToScaling(OdGeScale3d(-1.0, 1.0, 1.0));
  mirrored.transformBy(mirror, true, 1.0);
  const std::array<double, 4> m = mirrored.getRotationQuaternion();
  const OdGeMatrix3d O = OdGeQuaternion(m[0], m[1], m[2], m[3]).getMatrix().transpose();
  EXPECT_NEAR(O.det(), 1.0, kTol);
  EXPECT_NEAR(O[0][0], -1.0, kTol);
}

// The element moves its record; a move without a stretch keeps the proxy
// cell and the texts measured.
TEST_F(DimensionTransform, TheElementTransformsItsRecord)
{
  OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  EDimension r = dim->dimensionRecord();
  r.fixedPartForChange().textWidth = 2.0;
  ASSERT_EQ(r.appendPoint(point(1, 0)), eOk);
  ASSERT_EQ(r.appendPoint(point(3, 0, 0, true)), eOk);
  withProxyCell(r, OdGePoint3d());
  ASSERT_EQ(dim->setDimensionRecord(r), eOk);
  dim->setCheckWordMatch(true);
  dim->setTextsMeasured();

  ASSERT_EQ(dim->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 5, 0))), eOk);
  EXPECT_TRUE(near(dim->kindRecord().points()[0]->getPoint(), OdGePoint3d(1, 5, 0)));
  EXPECT_TRUE(near(dim->kindRecord().points()[1]->getPoint(), OdGePoint3d(3, 0, 0)));
  EXPECT_TRUE(dim->hasCheckWordMatch());
  EXPECT_TRUE(dim->textsMeasured());

  ASSERT_EQ(dim->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_TRUE(near(dim->kindRecord().points()[0]->getPoint(), OdGePoint3d(2, 10, 0)));
  EXPECT_TRUE(near(dim->kindRecord().points()[1]->getPoint(), OdGePoint3d(6, 0, 0)));
  EXPECT_DOUBLE_EQ(dim->dimensionRecord().fixedPart().textWidth, 4.0);
  EXPECT_FALSE(dim->hasCheckWordMatch());
  EXPECT_FALSE(dim->textsMeasured());
}

// A change of units scales the record as one factor.
TEST_F(DimensionTransform, AChangeOfUnitsScalesTheRecord)
{
  OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  EDimension r = dim->dimensionRecord();
  r.fixedPartForChange().textHeight = 1.5;
  ASSERT_EQ(r.appendPoint(point(1, 2)), eOk);
  ASSERT_EQ(dim->setDimensionRecord(r), eOk);
  EXPECT_EQ(dim->applyUnitScale(0.0), eInvalidInput);
  EXPECT_DOUBLE_EQ(dim->dimensionRecord().fixedPart().textHeight, 1.5);
  ASSERT_EQ(dim->applyUnitScale(10.0), eOk);
  EXPECT_DOUBLE_EQ(dim->dimensionRecord().fixedPart().textHeight, 15.0);
  EXPECT_TRUE(near(dim->kindRecord().points()[0]->getPoint(), OdGePoint3d(10, 20, 0)));
  EXPECT_DOUBLE_EQ(dim->kindRecord().points()[0]->getDimLineOffset(), 20.0);
}

// Every real dimension that draws explodes into at least one element, and
// moved by a translation it draws the same primitives moved by it (proxy
// cells included); moved back its points are where they were.
TEST(DimensionTransformFiles, RealDimensionsExplodeAndMoveAsAWhole)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::map<int, int> drawnByKind, explodedByKind, movedByKind;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      OdDgDimension* dim = e.isNull() ? nullptr : dynamic_cast<OdDgDimension*>(e.get());
      if (!dim || !dim->holdsFixedPart())
        return;
      SCOPED_TRACE(testing::Message() << std::hex << dim->elementId().getHandle() << std::dec << " kind " << dim->getKindTypeCode());
      dgntest::RecordingDraw before;
      dim->worldDraw(&before);
      if (before.drawn().empty())
        return;
      const int kind = dim->getKindTypeCode();
      ++drawnByKind[kind];
      OdDgObjectArray pieces;
      if (dim->explode(pieces) == eOk && !pieces.empty())
        ++explodedByKind[kind];
      EXPECT_FALSE(dim->isBeingExploded());

      std::vector<OdGePoint3d> stored;
      for (const auto& p : dim->kindRecord().points())
        stored.push_back(p->getPoint());
      OdGeExtents3d range;
      double size = 1.0;
      // The move is sized on the stored range, as the file gives it.
      if (dim->getExtentsWithoutDrawing(range) == eOk && range.isValidExtents())
        size = std::max(size, range.maxPoint().distanceTo(range.minPoint()));
      const OdGeVector3d d(3.0 * size, -2.0 * size, 0.0);
      ASSERT_EQ(dim->transformBy(OdGeMatrix3d::translation(d)), eOk);
      dgntest::RecordingDraw after;
      dim->worldDraw(&after);
      const double tol = 1e-6 * size;
      bool same = after.drawn().size() == before.drawn().size();
      EXPECT_TRUE(same) << before.drawn().size() << " primitives before, " << after.drawn().size() << " after";
      for (std::size_t i = 0; same && i < before.drawn().size(); ++i)
      {
        const auto& a = before.drawn()[i];
        const auto& b = after.drawn()[i];
        ASSERT_EQ(a.kind, b.kind);
        ASSERT_EQ(a.points.size(), b.points.size());
        for (std::size_t k = 0; k < a.points.size(); ++k)
        {
          // A circle keeps its radius as its second entry.
          if (a.kind == "circle" && k > 0)
            continue;
          EXPECT_LE(b.points[k].distanceTo(a.points[k] + d), tol) << a.kind << " " << i << "." << k;
        }
      }
      if (same)
        ++movedByKind[kind];
      ASSERT_EQ(dim->transformBy(OdGeMatrix3d::translation(-d)), eOk);
      ASSERT_EQ(dim->kindRecord().points().size(), stored.size());
      for (std::size_t k = 0; k < stored.size(); ++k)
        EXPECT_LE(dim->kindRecord().points()[k]->getPoint().distanceTo(stored[k]), tol) << k;
    });
  });
  for (const auto& kv : drawnByKind)
  {
    std::printf("  kind %d: drawn %d, exploded %d, moved %d\n", kv.first, kv.second, explodedByKind[kv.first],
                movedByKind[kv.first]);
    EXPECT_EQ(explodedByKind[kv.first], kv.second) << "kind " << kv.first;
    EXPECT_EQ(movedByKind[kv.first], kv.second) << "kind " << kv.first;
  }
  EXPECT_FALSE(drawnByKind.empty());
}
