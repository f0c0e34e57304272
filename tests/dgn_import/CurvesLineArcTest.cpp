// Lines and arcs made by the line and arc importers: kinds, points, radii,
// angles and thickness for the cases their radii and sweeps decide, values
// the drawing cannot hold, and the record of the element's entity.
#include "CurvesFixtures.h"

#include <cstring>

#include "OdGeEllipArc3d.h"
#include "record/DgElementRecord.h"
#include "curves/DgnCurveImporters.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
// Builds line and arc elements, converts them through their importers and compares the resulting
// entities with the elements' own geometry. The radii and the sweep of an arc decide whether it
// becomes a circle, an arc, an ellipse, a line or nothing, and coordinates too large or not finite
// are refused with an error. The last tests patch raw bytes in an element's record and read it
// back, to follow unreadable stored numbers into the drawing.
class LineArcImport : public ImportFixture
{
};

// The limit itself counts as near. A coordinate that is not a number makes the comparison false,
// so such a point never passes.
bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9)
{
  return a.distanceTo(b) <= tol;
}

TEST_F(LineArcImport, LinesKeepTheirPointsAndThicknessAndAreRecorded)
{
  OdSmartPtr<OdDgLine2d> line2d = add(OdDgLine2d::createObject());
  line2d->setStartPoint(OdGePoint2d(1, 2));
  line2d->setEndPoint(OdGePoint2d(3, 4));
  line2d->setThickness(0.5, false);
  OdSmartPtr<OdDgLine3d> line3d = add(OdDgLine3d::createObject());
  line3d->setStartPoint(OdGePoint3d(1, 2, 3));
  line3d->setEndPoint(OdGePoint3d(4, -5, 6));

  line2dImporter()->convertElement(line2d, owner);
  line3dImporter()->convertElement(line3d, owner);

  // The owner lists entities in the order they were added, so index 0 is the 2D line and index 1
  // the 3D one.
  const auto lines = entitiesOf<OdDbLine>();
  ASSERT_EQ(lines.size(), 2u);
  // The 2D element has no z, and the importer puts its points at z = 0.
  EXPECT_TRUE(near(lines[0]->startPoint(), OdGePoint3d(1, 2, 0)));
  EXPECT_TRUE(near(lines[0]->endPoint(), OdGePoint3d(3, 4, 0)));
  EXPECT_DOUBLE_EQ(lines[0]->thickness(), 0.5);
  EXPECT_TRUE(near(lines[1]->startPoint(), OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(near(lines[1]->endPoint(), OdGePoint3d(4, -5, 6)));
  // The normal stays the drawing's default whatever the direction.
  EXPECT_EQ(lines[1]->normal(), OdGeVector3d::kZAxis);
  EXPECT_EQ(recordedFor(line2d), lines[0]->objectId());
  EXPECT_EQ(recordedFor(line3d), lines[1]->objectId());
}

TEST_F(LineArcImport, PointsTheDrawingCannotHoldAreRefused)
{
  // The first two are not finite. The last two are finite but beyond the size the importer
  // accepts.
  const double bad[] = {std::nan(""), HUGE_VAL, 2e100, -2e100};
  for (const double v : bad)
  {
    SCOPED_TRACE(v);
    OdSmartPtr<OdDgLine3d> line = add(OdDgLine3d::createObject());
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(1, v, 0));
    // errorOf answers eOk when nothing is thrown, so a line that was accepted would fail here.
    EXPECT_EQ(errorOf([&] { line3dImporter()->convertElement(line, owner); }), eInvalidInput);
    // Arcs hold no value that is not finite; beyond the limit they do.
    if (std::isfinite(v))
    {
      OdSmartPtr<OdDgArc2d> arc = add(OdDgArc2d::createObject());
      // Radii and sweep are ordinary, which leaves the origin as the sole reason for the refusal.
      arc->setPrimaryAxis(1);
      arc->setSecondaryAxis(1);
      arc->setSweepAngle(1);
      ASSERT_EQ(arc->setOrigin(OdGePoint2d(v, 0)), eOk);
      EXPECT_EQ(errorOf([&] { arc2dImporter()->convertElement(arc, owner); }), eInvalidInput);
      OdSmartPtr<OdDgArc3d> arc3d = add(OdDgArc3d::createObject());
      // For the 3D arc the radius carries the bad value, so both the position and the size of arcs
      // are covered.
      ASSERT_EQ(arc3d->setPrimaryAxis(v), eOk);
      EXPECT_EQ(errorOf([&] { arc3dImporter()->convertElement(arc3d, owner); }), eInvalidInput);
    }
    // The walk drops the error: the element is skipped, nothing is left.
    line3dImporter()->runImport(line, owner);
  }
  // Checked once after the loop: no refused element may have left an entity behind, whether
  // through convertElement or runImport.
  EXPECT_TRUE(entities().empty());
}

// What one 2D arc becomes.
struct Arc2dCase
{
  const char* name;
  double primary, secondary, rotation, start, sweep;
  // Selects the branch of the switch below and with it the meaning of the fields that follow.
  enum Kind { kNothing, kCircle, kArc, kEllipse, kLine } kind;
  // Circle and arc: radius; ellipse: ratio.
  double size;
  // Arc and ellipse angles; line: the end points' x (y of the origin).
  double a, b;
  // For a line this is the reach from the centre to one end. Left at zero it stands for (3, 0, 0).
  OdGeVector3d majorAxis;
};

TEST_F(LineArcImport, TwoDimensionalArcsBecomeWhatTheirRadiiAndSweepSay)
{
  const double tau = 2 * kPi;
  // A sweep of tau + 5e-11 still closes to a circle, tau + 1e-9 does not. For a circular arc the
  // rotation is added to the start: 0.25 + 0.5 with sweep -1 ends at -0.25, and the entity then
  // runs from -0.25 to 0.75.
  const Arc2dCase cases[] = {
      {"full sweep", 5, 5, 0, 0, tau, Arc2dCase::kCircle, 5, 0, 0, {}},
      {"full sweep backwards", 5, 5, 0, 0, -tau, Arc2dCase::kCircle, 5, 0, 0, {}},
      {"sweep within zero of a turn", 5, 5, 0, 0, tau + 5e-11, Arc2dCase::kCircle, 5, 0, 0, {}},
      {"sweep past a turn", 5, 5, 0, 0, tau + 1e-9, Arc2dCase::kArc, 5, 0, tau + 1e-9, {}},
      {"radii within zero of each other", 5, 5 + 5e-11, 0, 0, tau, Arc2dCase::kCircle, 5, 0, 0, {}},
      {"negative sweep", 5, 5, 0.25, 0.5, -1, Arc2dCase::kArc, 5, -0.25, 0.75, {}},
      {"positive sweep", 5, 5, 0.25, 0.5, 1, Arc2dCase::kArc, 5, 0.75, 1.75, {}},
      {"no sweep", 5, 5, 0, 0.5, 0, Arc2dCase::kArc, 5, 0.5, 0.5, {}},
      {"no size at all", 0, 0, 0, 0, tau, Arc2dCase::kNothing, 0, 0, 0, {}},
      {"below the size floor", 4e-7, 2e-7, 0, 0, 1, Arc2dCase::kNothing, 0, 0, 0, {}},
      {"flat along the primary axis", 3, 0, 0, 0, 1, Arc2dCase::kLine, 0, 13, 7, {}},
      {"flat along the secondary axis", 0, 3, 0, 0, 1, Arc2dCase::kLine, 0, 0, 0, {0, 3, 0}},
      {"longer secondary axis", 2, 4, 0, 0, kPi / 2, Arc2dCase::kEllipse, 0.5, -kPi / 2, 0, {0, 4, 0}},
      {"longer primary axis", 4, 2, 0, 0, kPi / 2, Arc2dCase::kEllipse, 0.5, 0, kPi / 2, {4, 0, 0}},
      {"elliptical without sweep", 4, 2, 0, 1, 0, Arc2dCase::kEllipse, 0.5, 1, 1, {4, 0, 0}},
      {"elliptical backwards", 4, 2, 0, 1, -0.5, Arc2dCase::kEllipse, 0.5, 0.5, 1, {4, 0, 0}},
  };
  for (const Arc2dCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
    OdSmartPtr<OdDgArc2d> arc = add(OdDgArc2d::createObject());
    arc->setPrimaryAxis(c.primary);
    arc->setSecondaryAxis(c.secondary);
    arc->setRotationAngle(c.rotation);
    arc->setStartAngle(c.start);
    arc->setSweepAngle(c.sweep);
    // An origin away from zero, so that a centre which is not carried over shows up.
    arc->setOrigin(OdGePoint2d(10, 20));
    arc->setThickness(2, false);
    arc2dImporter()->convertElement(arc, owner);
    const auto made = entities();
    if (c.kind == Arc2dCase::kNothing)
    {
      EXPECT_TRUE(made.empty());
      // An arc that yields no entity must leave no record either, or lookups would find an object
      // for it.
      EXPECT_TRUE(recordedFor(arc).isNull());
      continue;
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(recordedFor(arc), made[0]->objectId());
    const OdGePoint3d centre(10, 20, 0);
    switch (c.kind)
    {
    case Arc2dCase::kCircle:
    {
      OdDbCirclePtr circle = OdDbCircle::cast(made[0].get());
      ASSERT_FALSE(circle.isNull());
      EXPECT_DOUBLE_EQ(circle->radius(), c.size);
      EXPECT_TRUE(near(circle->center(), centre));
      EXPECT_DOUBLE_EQ(circle->thickness(), 2);
      EXPECT_EQ(circle->normal(), OdGeVector3d::kZAxis);
      break;
    }
    case Arc2dCase::kArc:
    {
      OdDbArcPtr a = OdDbArc::cast(made[0].get());
      ASSERT_FALSE(a.isNull());
      EXPECT_DOUBLE_EQ(a->radius(), c.size);
      EXPECT_TRUE(near(a->center(), centre));
      // Compared as directions, since the arc keeps its angles within one turn: the expected -0.25
      // matches a stored 6.033.
      EXPECT_TRUE(sameAngle(a->startAngle(), c.a)) << a->startAngle();
      EXPECT_TRUE(sameAngle(a->endAngle(), c.b)) << a->endAngle();
      EXPECT_DOUBLE_EQ(a->thickness(), 2);
      break;
    }
    case Arc2dCase::kEllipse:
    {
      OdDbEllipsePtr e = OdDbEllipse::cast(made[0].get());
      ASSERT_FALSE(e.isNull());
      EXPECT_TRUE(near(e->center(), centre));
      // With radii 2 and 4 the secondary axis becomes the major one, (0, 4, 0). Parameters are
      // then counted from it, so the element's 0 to pi/2 turns into -pi/2 to 0.
      EXPECT_TRUE(e->majorAxis().isEqualTo(c.majorAxis, 1e-9));
      EXPECT_DOUBLE_EQ(e->radiusRatio(), c.size);
      // Compared as plain numbers, unlike the arc's angles: a start of -pi/2 is expected as it is,
      // not as 3 pi/2.
      EXPECT_NEAR(e->startAngle(), c.a, 1e-12);
      EXPECT_NEAR(e->endAngle(), c.b, 1e-12);
      break;
    }
    case Arc2dCase::kLine:
    {
      OdDbLinePtr l = OdDbLine::cast(made[0].get());
      ASSERT_FALSE(l.isNull());
      // Along the axis that has a length, end to end.
      const OdGeVector3d reach = c.majorAxis.isZeroLength() ? OdGeVector3d(3, 0, 0) : c.majorAxis;
      // For radii 3 and 0 the line runs from (13, 20) to (7, 20), for 0 and 3 from (10, 23) to
      // (10, 17). The sweep of 1 does not shorten it.
      EXPECT_TRUE(near(l->startPoint(), centre + reach));
      EXPECT_TRUE(near(l->endPoint(), centre - reach));
      break;
    }
    // Never reached, as these cases leave the loop before the switch. It completes the list of
    // kinds.
    case Arc2dCase::kNothing:
      break;
    }
  }
}

// Whatever the signs of its radii, the entity made from an arc starts and
// ends where the element's own curve does (in either order) and passes
// through the element's middle point.
TEST_F(LineArcImport, ArcsOfEverySignRunThroughTheElementsOwnPoints)
{
  // The first five rows have radii of equal size and the other five are elliptical, each group
  // with mixed signs and sweeps in both directions.
  struct Signs
  {
    double primary, secondary, sweep;
  } signs[] = {{3, 3, 1.2},  {-3, -3, 1.2}, {-3, 3, 1.2},  {3, -3, -1.2}, {-3, -3, -2.5},
               {3, 2, 1.2},  {-3, 2, 1.2},  {3, -2, 2.0},  {-3, -2, -1.0}, {2, -3, 1.0}};
  for (const Signs& s : signs)
  {
    SCOPED_TRACE(testing::Message() << s.primary << " " << s.secondary << " " << s.sweep);
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
    OdSmartPtr<OdDgArc2d> arc = add(OdDgArc2d::createObject());
    arc->setPrimaryAxis(s.primary);
    arc->setSecondaryAxis(s.secondary);
    // Rotation and start angle are both nonzero and different, so mixing up their signs or their
    // order moves the end points.
    arc->setRotationAngle(0.3);
    arc->setStartAngle(0.4);
    arc->setSweepAngle(s.sweep);
    arc->setOrigin(OdGePoint2d(-1, 2));
    arc2dImporter()->convertElement(arc, owner);
    const auto made = entities();
    ASSERT_EQ(made.size(), 1u);
    OdGePoint2d from, to, middle;
    ASSERT_EQ(arc->getStartPoint(from), eOk);
    ASSERT_EQ(arc->getEndPoint(to), eOk);
    double p0 = 0, p1 = 0;
    arc->getStartParam(p0);
    arc->getEndParam(p1);
    // The middle is taken in the element's own parameter, halfway between its start and end
    // parameters.
    arc->getPointAtParam(0.5 * (p0 + p1), middle);
    OdGePoint3d start, end, mid;
    if (OdDbArc* a = OdDbArc::cast(made[0].get()))
    {
      start = a->startPoint();
      end = a->endPoint();
      // The difference may be negative when the arc passes angle 0: from 6.0 to 0.5 it is -5.5,
      // which becomes a sweep of about 0.783.
      double sweep = turned(a->endAngle() - a->startAngle());
      const OdGePoint3d c = a->center();
      const double m = a->startAngle() + 0.5 * sweep;
      // Counts the angle from the X axis towards Y, which matches the arc only while its normal
      // points along +Z.
      mid = c + OdGeVector3d(std::cos(m), std::sin(m), 0) * a->radius();
    }
    else
    {
      OdDbEllipsePtr e = OdDbEllipse::cast(made[0].get());
      ASSERT_FALSE(e.isNull());
      // The point of the ellipse at parameter t, built from its axes, so it needs no assumption
      // about the normal.
      auto at = [&](double t) { return e->center() + e->majorAxis() * std::cos(t) + e->minorAxis() * std::sin(t); };
      start = at(e->startAngle());
      end = at(e->endAngle());
      // A plain mean is enough as long as the end parameter is not below the start, so nothing is
      // wrapped here.
      mid = at(0.5 * (e->startAngle() + e->endAngle()));
    }
    const OdGePoint3d f(from.x, from.y, 0), t(to.x, to.y, 0);
    // The ends may be swapped, but they must match as a pair: two entity ends on the same element
    // point do not pass.
    EXPECT_TRUE((near(start, f, 1e-9) && near(end, t, 1e-9)) || (near(start, t, 1e-9) && near(end, f, 1e-9)))
        << start.x << "," << start.y << " " << end.x << "," << end.y;
    // The same two ends also bound the complementary arc. Only the middle point tells the two
    // apart.
    EXPECT_TRUE(near(mid, OdGePoint3d(middle.x, middle.y, 0), 1e-9)) << mid.x << "," << mid.y;
  }
}

TEST_F(LineArcImport, FlatThreeDimensionalArcsLieAlongTheirLongAxis)
{
  // The axes of the element are the rows of its rotation.
  const OdGeQuaternion q(std::cos(0.4), 0.0, 0.0, std::sin(0.4));
  // Each row has one radius of zero, so the arc collapses onto its other axis.
  const double radii[][2] = {{3, 0}, {0, 2}};
  for (const auto& r : radii)
  {
    SCOPED_TRACE(testing::Message() << r[0] << " " << r[1]);
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
    OdSmartPtr<OdDgArc3d> arc = add(OdDgArc3d::createObject());
    arc->setPrimaryAxis(r[0]);
    arc->setSecondaryAxis(r[1]);
    arc->setRotation(q);
    arc->setOrigin(OdGePoint3d(1, 1, 1));
    arc->setSweepAngle(1.0);
    arc3dImporter()->convertElement(arc, owner);
    const auto lines = entitiesOf<OdDbLine>();
    ASSERT_EQ(lines.size(), 1u);
    // The element's own points of the flat arc lie on the line.
    const OdGeVector3d along = lines[0]->endPoint() - lines[0]->startPoint();
    // The line covers the whole axis, 6 and 4 long here, although the arc sweeps only 1 radian.
    EXPECT_NEAR(along.length(), 2 * std::max(r[0], r[1]), 1e-12);
    for (double t = 0.0; t <= 1.0; t += 0.25)
    {
      OdGePoint3d p;
      ASSERT_EQ(arc->getPointAtParam(t, p), eOk);
      // The length of the cross product with a unit vector is the distance of the point from the
      // endless line through the entity.
      EXPECT_NEAR((p - lines[0]->startPoint()).crossProduct(along.normal()).length(), 0.0, 1e-9);
    }
  }
}

TEST_F(LineArcImport, ThreeDimensionalArcsFollowTheirRotation)
{
  // A circular arc turned out of the XY plane: the entity's angles are
  // counted from its own reference direction, its points are the element's.
  OdGeQuaternion q(std::cos(0.35), std::sin(0.35) * 0.6, std::sin(0.35) * 0.0, std::sin(0.35) * 0.8);
  OdSmartPtr<OdDgArc3d> arc = add(OdDgArc3d::createObject());
  arc->setPrimaryAxis(4);
  arc->setSecondaryAxis(4);
  arc->setRotation(q);
  arc->setOrigin(OdGePoint3d(1, 2, 3));
  arc->setStartAngle(0.3);
  // The element runs from 0.3 back to -0.8, so the entity starts at the element's end point and
  // ends at its start point.
  arc->setSweepAngle(-1.1);
  arc->setThickness(1.5, false);
  arc3dImporter()->convertElement(arc, owner);
  auto arcs = entitiesOf<OdDbArc>();
  ASSERT_EQ(arcs.size(), 1u);
  OdGePoint3d from, to;
  arc->getStartPoint(from);
  arc->getEndPoint(to);
  // A negative sweep runs the entity the other way round.
  EXPECT_TRUE(near(arcs[0]->startPoint(), to, 1e-9));
  EXPECT_TRUE(near(arcs[0]->endPoint(), from, 1e-9));
  EXPECT_DOUBLE_EQ(arcs[0]->radius(), 4);
  // The normal stays the element's own. The backward sweep is met by exchanging the ends, not by
  // turning the normal over.
  EXPECT_TRUE(arcs[0]->normal().isEqualTo(arc->getNormal(), 1e-12));
  EXPECT_DOUBLE_EQ(arcs[0]->thickness(), 1.5);

  // Radii of -5 and -5 make a circle of radius 5 only with a full turn. With a sweep of pi they
  // make an ellipse of ratio 1, not an arc.
  struct Case
  {
    double primary, secondary, sweep;
    bool circle;
    // Shorter radius over longer one, signs dropped: -3 and 6 give 0.5. Not read for the circle
    // row.
    double ratio;
  } cases[] = {{-5, -5, 2 * kPi, true, 0}, {-5, -5, kPi, false, 1.0}, {6, 3, 1.0, false, 0.5}, {-3, 6, 1.0, false, 0.5}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.primary << " " << c.secondary << " " << c.sweep);
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
    OdSmartPtr<OdDgArc3d> a = add(OdDgArc3d::createObject());
    a->setPrimaryAxis(c.primary);
    a->setSecondaryAxis(c.secondary);
    a->setRotation(q);
    a->setStartAngle(0.2);
    a->setSweepAngle(c.sweep);
    arc3dImporter()->convertElement(a, owner);
    const auto made = entities();
    ASSERT_EQ(made.size(), 1u);
    if (c.circle)
    {
      OdDbCirclePtr circle = OdDbCircle::cast(made[0].get());
      ASSERT_FALSE(circle.isNull());
      EXPECT_DOUBLE_EQ(circle->radius(), 5);
      continue;
    }
    OdDbEllipsePtr e = OdDbEllipse::cast(made[0].get());
    ASSERT_FALSE(e.isNull());
    EXPECT_NEAR(e->radiusRatio(), c.ratio, 1e-12);
    OdGePoint3d from3, to3;
    a->getStartPoint(from3);
    a->getEndPoint(to3);
    auto at = [&](double t) { return e->center() + e->majorAxis() * std::cos(t) + e->minorAxis() * std::sin(t); };
    // Either order of the ends is accepted, since negative radii and a longer secondary axis
    // change where the entity's parameters start.
    EXPECT_TRUE(near(at(e->startAngle()), from3, 1e-9) || near(at(e->startAngle()), to3, 1e-9));
    EXPECT_TRUE(near(at(e->endAngle()), from3, 1e-9) || near(at(e->endAngle()), to3, 1e-9));
  }
}
} // namespace

namespace
{
// The record of `made` with the stored double equal to `marker` replaced by
// the raw `bits`, read into a fresh element of the same class as a file
// load reads it.
template <class T> OdSmartPtr<T> readWithBits(const OdSmartPtr<T>& made, double marker, OdUInt64 bits, bool threeD)
{
  std::vector<OdUInt8> r = made->recordBytes();
  OdUInt64 want = 0;
  // This takes the bytes in the host's order, while the search below builds its values low byte
  // first. The two agree on a host that stores doubles low byte first.
  std::memcpy(&want, &marker, 8);
  int replaced = 0;
  // Steps byte by byte because the offset of the field in the record is not known here. Written as
  // at + 8, the bound also holds for a record shorter than 8 bytes.
  for (std::size_t at = 0; at + 8 <= r.size(); ++at)
  {
    OdUInt64 v = 0;
    for (int i = 0; i < 8; ++i)
      v |= static_cast<OdUInt64>(r[at + i]) << (8 * i);
    if (v != want)
      continue;
    for (int i = 0; i < 8; ++i)
      r[at + i] = static_cast<OdUInt8>(bits >> (8 * i));
    ++replaced;
  }
  // Exactly one field may hold the marker. None would leave the record unpatched, and more would
  // change other fields as well.
  EXPECT_EQ(replaced, 1);
  OdSmartPtr<T> e = T::createObject();
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  // The key read from the bytes is completed by hand: subtype and dimension follow the caller's
  // threeD and have to suit the class T.
  key.subtype = threeD ? 1 : 0;
  key.threeD = threeD;
  // The element is not in a database yet, so callers pass the result to add() before converting
  // it.
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  return e;
}

// Infinite, not a number, subnormal (all-one and all-zero exponents).
const OdUInt64 kUnreadableBits[] = {0x7FF0000000000000ull, 0xFFF8000000000001ull, 0x0000000000000001ull,
                                    0x800000000000FFFFull};
// Must differ from the other coordinates of the made elements, as it is found by value alone.
const double kMarker = 1234.5678;
} // namespace

TEST_F(LineArcImport, StoredCoordinatesWithoutAUsableExponentReadAsZero)
{
  for (const OdUInt64 bits : kUnreadableBits)
  {
    SCOPED_TRACE(bits);
    OdSmartPtr<OdDgLine3d> made = OdDgLine3d::createObject();
    made->setStartPoint(OdGePoint3d(1, 2, 3));
    made->setEndPoint(OdGePoint3d(4, kMarker, 6));
    OdSmartPtr<OdDgLine3d> line = add(readWithBits(made, kMarker, bits, true));
    // The zero is already there after reading. The importer meets an ordinary coordinate and has
    // nothing to refuse.
    EXPECT_EQ(line->getEndPoint().y, 0.0);
    line3dImporter()->convertElement(line, owner);

    OdSmartPtr<OdDgLine2d> made2d = OdDgLine2d::createObject();
    // Here the marker sits in the x of the start point, in the 3D line in the y of the end point,
    // so both ends are covered.
    made2d->setStartPoint(OdGePoint2d(kMarker, 2));
    made2d->setEndPoint(OdGePoint2d(3, 4));
    OdSmartPtr<OdDgLine2d> line2d = add(readWithBits(made2d, kMarker, bits, false));
    line2dImporter()->convertElement(line2d, owner);
  }
  const auto lines = entitiesOf<OdDbLine>();
  // Each of the four bit patterns adds a 3D line and then a 2D line, 8 in all.
  ASSERT_EQ(lines.size(), 2 * (sizeof kUnreadableBits / sizeof kUnreadableBits[0]));
  // Steps by pairs in the order of conversion: i is the 3D line, i + 1 the 2D one.
  for (std::size_t i = 0; i < lines.size(); i += 2)
  {
    EXPECT_TRUE(near(lines[i]->startPoint(), OdGePoint3d(1, 2, 3)));
    EXPECT_TRUE(near(lines[i]->endPoint(), OdGePoint3d(4, 0, 6)));
    EXPECT_TRUE(near(lines[i + 1]->startPoint(), OdGePoint3d(0, 2, 0)));
    EXPECT_TRUE(near(lines[i + 1]->endPoint(), OdGePoint3d(3, 4, 0)));
  }
}

TEST_F(LineArcImport, StoredVerticesWithoutAUsableExponentReadAsZero)
{
  for (const OdUInt64 bits : kUnreadableBits)
  {
    SCOPED_TRACE(bits);
    OdSmartPtr<OdDgLineString3d> made = OdDgLineString3d::createObject();
    made->addVertex(OdGePoint3d(0, 0, 0));
    // The marker goes into the middle vertex. Its y of 5 and both neighbours must come through
    // unchanged.
    made->addVertex(OdGePoint3d(kMarker, 5, 0));
    made->addVertex(OdGePoint3d(7, 8, 0));
    OdSmartPtr<OdDgLineString3d> ls = add(readWithBits(made, kMarker, bits, true));
    // An unreadable coordinate must not drop its vertex, and the access to vertex 1 below relies
    // on the count.
    ASSERT_EQ(ls->getVerticesCount(), 3u);
    EXPECT_EQ(ls->getVertexAt(1), OdGePoint3d(0, 5, 0));
    // Read as the file gave it, the record writes the 0 back.
    const std::vector<OdUInt8>& r = ls->recordBytes();
    for (std::size_t at = 0; at + 8 <= r.size(); ++at)
    {
      OdUInt64 v = 0;
      for (int i = 0; i < 8; ++i)
        v |= static_cast<OdUInt64>(r[at + i]) << (8 * i);
      // The pattern must not remain at any byte offset of the record. On failure the offset is
      // printed.
      EXPECT_NE(v, bits) << at;
    }
  }
}
