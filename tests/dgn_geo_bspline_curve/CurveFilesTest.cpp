// B-spline curves of the real V8 drawings: the property word and counts
// read from the raw records agree with what the elements answer, every
// curve whose components describe one builds, queries and drawing leave
// header and components byte-identical, and the curves survive the trip
// through a geometry-library NURBS.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "CurveFixtures.h"
#include "database/DgHostAppServices.h"
#include "OdGeNurbCurve3d.h"
#include "geometry/DgBSplineCurveElements.h"

using namespace bsctest;

namespace
{
// Joins four bytes with the lowest first, so 01 02 00 00 reads as 0x0201 on a host of either byte
// order. Nothing here checks the bounds: the caller makes sure that at + 3 lies inside the record.
OdUInt32 u32(const OdDgByteArray& r, std::size_t at)
{
  return OdUInt32(r[at]) | (OdUInt32(r[at + 1]) << 8) | (OdUInt32(r[at + 2]) << 16) | (OdUInt32(r[at + 3]) << 24);
}
OdUInt16 u16(const OdDgByteArray& r, std::size_t at) { return OdUInt16(r[at] | (r[at + 1] << 8)); }

// Where a record's own fields start, from its raw header only.
std::size_t rawFieldsAt(const OdDgByteArray& r)
{
  // The raw header takes 36 bytes, and two flag bits each add an optional block, 72 bytes for
  // 0x1000 and 4 for 0x2000. With both set the fields start at 36 + 72 + 4 = 112.
  const OdUInt16 flags = u16(r, 6);
  return 36 + ((flags & 0x1000) ? 72 : 0) + ((flags & 0x2000) ? 4 : 0);
}

// Children are kept in the order of childIds(), so comparing two snapshots also catches components
// that were reordered, added or dropped.
struct Snapshot
{
  OdDgByteArray head;
  std::vector<OdDgByteArray> children;
};

Snapshot snapshot(const OdDgElement& e)
{
  Snapshot s;
  e.writeRecord(s.head);
  for (const OdDgElementId& id : e.childIds())
    if (OdDgElementPtr c = id.openObject())
    {
      OdDgByteArray b;
      c->writeRecord(b);
      s.children.push_back(b);
    }
  return s;
}
} // namespace

class DgBSplineCurveFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A skip in SetUp keeps the test body from running; without it the closing checks that at
    // least one curve was seen would fail on a machine without the drawings.
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no DGN V8 test data";
  }
  // Picks curves by the type in the raw record, not by class, so an element of type 27 loaded as
  // some other class still reaches the visitor. A failed ASSERT inside the visitor returns from
  // that one call, and the loop goes on with the next element.
  template <class Visit> void forEachCurve(Visit visit)
  {
    for (const std::string& path : dgntest::v8TestFiles())
    {
      SCOPED_TRACE(path);
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path.c_str()));
      std::vector<OdDgElementId> ids;
      // The ids are gathered before anything is opened, so what a visitor does to the database
      // cannot disturb this walk.
      db->forEachStub([&](OdDgElementStub& stub) { ids.push_back(OdDgElementId(&stub)); });
      for (const OdDgElementId& id : ids)
      {
        OdDgElementPtr e = id.openObject();
        // The size test comes first because u16 would otherwise read past the end of a short
        // record.
        if (!e.isNull() && e->recordBytes().size() >= 36 && u16(e->recordBytes(), 4) == 27)
          visit(*e);
      }
    }
  }
  // Declared ahead of the services so that it is constructed before them and destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

TEST_F(DgBSplineCurveFiles, PropertyWordsAndCountsMatchTheRawRecords)
{
  int curves = 0, built = 0, fit = 0, closed = 0;
  forEachCurve([&](OdDgElement& e) {
    ++curves;
    const OdDgByteArray& r = e.recordBytes();
    const std::size_t at = rawFieldsAt(r);
    // Guards the two unchecked reads below, which take bytes at to at + 7.
    ASSERT_GE(r.size(), at + 12);
    const OdUInt32 word = u32(r, at), poleCount = u32(r, at + 4);
    OdDgBSplineCurve2d* c2 = dynamic_cast<OdDgBSplineCurve2d*>(&e);
    OdDgBSplineCurve3d* c3 = dynamic_cast<OdDgBSplineCurve3d*>(&e);
    ASSERT_TRUE(c2 || c3) << e.isA()->name().c_str();
    EXPECT_EQ(c3 != nullptr, (u16(r, 6) & 0x0800) != 0 || e.is3d());
    OdDgBSplineCurveImpl& impl = c3 ? c3->impl() : c2->impl();
    // The low five bits store the order less two: a value of 2 there means order 4, a cubic.
    EXPECT_EQ(impl.getOrder(), int(word & 0x1F) + 2);
    EXPECT_EQ(impl.isClosed(), (word & 0x100) != 0);
    EXPECT_EQ(impl.isRational(), (word & 0x80) != 0);
    // Four bits from bit 17 up hold a kind, and 1 marks an interpolation curve, so 0x20000 gives
    // 1.
    EXPECT_EQ(impl.isInterpolationCurve(), ((word >> 17) & 0xF) == 1);
    // The pole component holds the count the header stores.
    OdDgElementPtr poles;
    for (const OdDgElementId& id : e.childIds())
      if (OdDgElementPtr c = id.openObject())
        if (u16(c->recordBytes(), 4) == 21)
          poles = c;
    ASSERT_FALSE(poles.isNull());
    const OdDgByteArray& pr = poles->recordBytes();
    // The pole record has its own header flags, so its field offset is worked out afresh instead
    // of reusing the curve's.
    EXPECT_EQ(u32(pr, rawFieldsAt(pr)), poleCount);
    fit += impl.isInterpolationCurve();
    closed += impl.isClosed();
    if (impl.ensureNurbsCache())
    {
      ++built;
      // For an interpolation curve the stored count is two more than the fit points: 5 fit points
      // go with a count of 7.
      if (!impl.isInterpolationCurve())
        EXPECT_EQ(OdUInt32(impl.numControlPoints()), poleCount);
      else
        EXPECT_EQ(OdUInt32(impl.numFitPoints()) + 2, poleCount);
    }
  });
  RecordProperty("curves", curves);
  EXPECT_GT(curves, 0);
  // Every curve in these drawings describes a curve.
  EXPECT_EQ(built, curves) << fit << " fit, " << closed << " closed";
}

TEST_F(DgBSplineCurveFiles, QueriesAndDrawingLeaveHeaderAndComponentsByteIdentical)
{
  int checked = 0;
  forEachCurve([&](OdDgElement& e) {
    const Snapshot before = snapshot(e);
    OdDgBSplineCurve3d* c3 = dynamic_cast<OdDgBSplineCurve3d*>(&e);
    OdDgBSplineCurve2d* c2 = dynamic_cast<OdDgBSplineCurve2d*>(&e);
    OdDgBSplineCurveImpl& impl = c3 ? c3->impl() : c2->impl();
    double t = 0, dist = 0;
    OdGePoint3d p;
    impl.getStartParam(t);
    impl.getEndParam(t);
    impl.evaluatePoint(0.5, p);
    impl.getDistanceAtParameter(0.5, dist);
    impl.isSelfIntersecting();
    OdGeExtents3d ext;
    e.getGeomExtents(ext);
    KeepingDraw draw(kOdGiRenderCommand);
    e.worldDraw(&draw);
    OdDgObjectArray pieces;
    if (c3)
      c3->getSplitCurvesAtParams(doubles({0.5}), pieces);
    else
      c2->getSplitCurvesAtParams(doubles({0.5}), pieces);
    const Snapshot after = snapshot(e);
    EXPECT_EQ(after.head, before.head);
    EXPECT_EQ(after.children, before.children);
    // Checks besides the bytes that no query left a change waiting to be written into the records.
    EXPECT_FALSE(impl.isWriteBackPending());
    ++checked;
  });
  EXPECT_GT(checked, 0);
}

TEST_F(DgBSplineCurveFiles, CurvesDrawTheirNurbsAndMeasureInsideTheirRange)
{
  int open = 0;
  forEachCurve([&](OdDgElement& e) {
    OdDgBSplineCurve3d* c3 = dynamic_cast<OdDgBSplineCurve3d*>(&e);
    OdDgBSplineCurve2d* c2 = dynamic_cast<OdDgBSplineCurve2d*>(&e);
    OdDgBSplineCurveImpl& impl = c3 ? c3->impl() : c2->impl();
    OdGeNurbCurve3d kit;
    // A curve that yields no NURBS is passed over here; the built count in the first test is what
    // reports it.
    if (!impl.getNurbCurve(kit))
      return;
    KeepingDraw draw;
    e.worldDraw(&draw);
    const bool thick = e.is3d() && std::fabs(e.getThickness()) > 1e-10;
    // Closed, thick or undisplayed curves are left out, as they need not be drawn as a plain
    // NURBS; a closed one can come out as a shell.
    if (!impl.isClosed() && impl.bit(OdDgBSplineCurveImpl::kCurveDisplay) && !thick)
    {
      ++open;
      // The comparison takes the first primitive drawn, so the NURBS has to come before anything
      // else, such as a control polygon.
      ASSERT_GE(draw.count("nurbs"), 1u);
      const OdGeNurbCurve3d& drawn = draw.drawn()[0].nurbs;
      // The drawn curve is the element's: same points along it.
      for (int i = 0; i <= 8; ++i)
      {
        const double u = kit.interval().lowerBound() + i * kit.interval().length() / 8;
        EXPECT_TRUE(drawn.evalPoint(u).isEqualTo(kit.evalPoint(u), OdGeTol(1e-9)));
      }
    }
    // Extents: inside the stored range (the control polygon's box, in
    // whole units) and holding both ends.
    OdGeExtents3d ext;
    ASSERT_EQ(e.getGeomExtents(ext), eOk);
    const OdGeInterval iv = kit.interval();
    const double size = (ext.maxPoint() - ext.minPoint()).length();
    // The tolerance grows with the box, since rounding error grows with the coordinates.
    const OdGeTol tol(1e-9 * (1.0 + size));
    EXPECT_TRUE(ext.contains(kit.evalPoint(iv.lowerBound()), tol));
    EXPECT_TRUE(ext.contains(kit.evalPoint(iv.upperBound()), tol));
    double range[6];
    if (e.displayHeader().getRange(range) == eOk)
    {
      const OdGeExtents3d stored(OdGePoint3d(range[0], range[1], range[2]), OdGePoint3d(range[3], range[4], range[5]));
      // The added 1.0 allows for the stored range being in whole units: a box of size 1000 gets a
      // slack of about 1.001.
      EXPECT_TRUE(stored.contains(ext, OdGeTol(1e-6 * (1.0 + size) + 1.0)));
    }
  });
  EXPECT_GT(open, 0);
}

TEST_F(DgBSplineCurveFiles, CurvesSurviveTheTripThroughAGeometryLibraryNurbs)
{
  int copied = 0;
  forEachCurve([&](OdDgElement& e) {
    OdDgBSplineCurve3d* c3 = dynamic_cast<OdDgBSplineCurve3d*>(&e);
    OdDgBSplineCurve2d* c2 = dynamic_cast<OdDgBSplineCurve2d*>(&e);
    OdGeNurbCurve3d kit;
    if (c3)
      c3->getNurbCurve(kit);
    else
      c2->getNurbCurve(kit);
    // The result of getNurbCurve is not looked at above; a kit still without control points shows
    // that it gave no curve.
    if (kit.numControlPoints() == 0)
      return;
    // Into a new element outside any database and out again.
    OdDgBSplineCurve3dPtr copy = OdDgBSplineCurve3d::createObject();
    ASSERT_EQ(copy->setFromNurbCurve(kit, nullptr, 1e-10, true), eOk);
    OdGeNurbCurve3d back;
    copy->getNurbCurve(back);
    // The two intervals may differ, so points are compared at equal fractions: at s = 0.25, [0, 2]
    // is evaluated at 0.5 and [0, 1] at 0.25.
    const OdGeInterval a = kit.interval(), b = back.interval();
    double scale = 1.0;
    // Scales the allowed error by the pole farthest from the origin, and by no less than 1: a pole
    // a million units out allows 0.001.
    for (int i = 0; i < kit.numControlPoints(); ++i)
      scale = std::max(scale, kit.controlPointAt(i).asVector().length());
    for (int i = 0; i <= 16; ++i)
    {
      const double s = i / 16.0;
      const OdGePoint3d pa = kit.evalPoint(a.lowerBound() + s * a.length());
      const OdGePoint3d pb = back.evalPoint(b.lowerBound() + s * b.length());
      EXPECT_LE(pa.distanceTo(pb), 1e-9 * scale) << i;
    }
    ++copied;
  });
  // Fails if every curve was passed over, which would otherwise look like success.
  EXPECT_GT(copied, 0);
}
