// Arcs, ellipses and cones of the V8 test drawings against an oracle that
// reads the records' own bytes here, apart from the code under test: the
// points and boxes of arcs and ellipses are evaluated analytically from the
// stored doubles, and unedited records write back byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdMutex.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"

namespace
{
// The oracle's own reading: little-endian doubles at the record's field
// offset (behind the 36-byte header and 72-byte display block), type at
// byte 4, the 3D flag in the properties word at byte 44.
double rawDouble(const OdDgByteArray& r, std::size_t at)
{
  // Built byte by byte, so the result does not depend on the byte order of the host. Each byte is
  // widened to 64 bits before the shift, since shifting an int by 32 or more is undefined.
  OdUInt64 bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= static_cast<OdUInt64>(r[at + i]) << (8 * i);
  double v;
  std::memcpy(&v, &bits, 8);
  const unsigned exponent = static_cast<unsigned>((bits >> 52) & 0x7FF);
  // An exponent of all ones, an infinity or a NaN, reads as 0. An exponent of zero, a zero or a
  // denormal, reads as a zero that keeps its sign, so -5e-324 becomes -0.0. The tests compare
  // these results with the getters by plain equality.
  return exponent == 0x7FF ? 0.0 : (exponent == 0 ? std::copysign(0.0, v) : v);
}
// Byte 45 is the high half of the word, so 0x0800 is bit 3 of that byte. Neither this nor rawType
// checks the length; callers test for at least 108 bytes first.
bool raw3d(const OdDgByteArray& r) { return (r[44] | (r[45] << 8)) & 0x0800; }
int rawType(const OdDgByteArray& r) { return r[4] | (r[5] << 8); }

// Directions of the curve's local axes in world space, one vector per member. They are unit length
// only if the stored quaternion is, which is why conicOf normalises them.
struct Frame
{
  double x[3], y[3], z[3];
};

Frame rawFrame(bool threeD, const double* rot)
{
  Frame f;
  if (!threeD)
  {
    // In 2D only rot[0] is read, as an angle in radians turning counterclockwise; the z axis stays
    // fixed.
    const double a = rot[0];
    const double x[3] = {std::cos(a), std::sin(a), 0}, y[3] = {-std::sin(a), std::cos(a), 0}, z[3] = {0, 0, 1};
    std::memcpy(f.x, x, sizeof x);
    std::memcpy(f.y, y, sizeof y);
    std::memcpy(f.z, z, sizeof z);
    return f;
  }
  // The quaternion is stored with w first, and the rows of its matrix, not the columns, become the
  // local axes, so the stored rotation acts inversely. With w = z = cos 45° and x = y = 0, r0 is
  // (0, -1, 0): the local x axis points along -Y, where the columns would give +Y.
  const double w = rot[0], x = rot[1], y = rot[2], z = rot[3];
  const double r0[3] = {w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)};
  const double r1[3] = {2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)};
  const double r2[3] = {2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z};
  std::memcpy(f.x, r0, sizeof r0);
  std::memcpy(f.y, r1, sizeof r1);
  std::memcpy(f.z, r2, sizeof r2);
  return f;
}

void unit(double* v)
{
  // A zero vector is left as it is instead of being divided by its length, so an all-zero
  // quaternion collapses the curve to its centre rather than giving NaN.
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0)
    for (int i = 0; i < 3; ++i)
      v[i] /= l;
}

// Centre and two semi-axis vectors, enough for any ellipse in space. A negative axis length needs
// no special case, since it just turns its vector round, and t is the ellipse's parameter, not the
// polar angle of the point.
struct Conic
{
  double c[3], a[3], b[3]; // point(t) = c + a cos t + b sin t
  OdGePoint3d at(double t) const
  {
    return OdGePoint3d(c[0] + a[0] * std::cos(t) + b[0] * std::sin(t), c[1] + a[1] * std::cos(t) + b[1] * std::sin(t),
                       c[2] + a[2] * std::cos(t) + b[2] * std::sin(t));
  }
  // The box over [t0, t1]: the ends and every turning point inside.
  void box(double t0, double t1, double lo[3], double hi[3]) const
  {
    // A negative sweep arrives with its ends reversed; the box does not depend on direction, so
    // they are swapped. More than one turn adds no new points and is cut to 2 pi, which also keeps
    // the range within reach of the search below.
    if (t1 < t0)
      std::swap(t0, t1);
    if (t1 - t0 > 2 * OdPI)
      t1 = t0 + 2 * OdPI;
    // Starts inside out, so the first point added sets both bounds.
    for (int i = 0; i < 3; ++i)
    {
      lo[i] = 1e300;
      hi[i] = -1e300;
    }
    auto add = [&](double t) {
      const OdGePoint3d p = at(t);
      const double v[3] = {p.x, p.y, p.z};
      for (int i = 0; i < 3; ++i)
      {
        lo[i] = std::min(lo[i], v[i]);
        hi[i] = std::max(hi[i], v[i]);
      }
    };
    add(t0);
    add(t1);
    for (int i = 0; i < 3; ++i)
    {
      // Coordinate i turns where -a sin t + b cos t = 0, that is at atan2(b, a) and every half
      // turn from it. With a = 3 and b = 0 this gives t = 0 for the maximum and pi for the
      // minimum. If both are zero the coordinate is constant, and the extra points do no harm.
      const double base = std::atan2(b[i], a[i]);
      for (int k = -8; k <= 8; ++k)
      {
        // The floor term moves the candidates into the turn that holds t0: for t0 = 7 it adds one
        // turn, about 6.283. From there the range ends less than two turns on, which k from -1 to
        // 5 already covers, so -8 to 8 leaves room to spare.
        const double t = base + k * OdPI + 2 * OdPI * std::floor(t0 / (2 * OdPI));
        if (t >= t0 && t <= t1)
          add(t);
      }
    }
  }
};

Conic conicOf(const Frame& f, const double* c, double primary, double secondary)
{
  Conic q;
  double x[3], y[3];
  std::memcpy(x, f.x, sizeof x);
  std::memcpy(y, f.y, sizeof y);
  // A quaternion of length n gives rows of length n squared, so one of length 2 would stretch both
  // axes fourfold. Normalising keeps the stored axis lengths as the only source of size.
  unit(x);
  unit(y);
  for (int i = 0; i < 3; ++i)
  {
    q.c[i] = c[i];
    q.a[i] = primary * x[i];
    q.b[i] = secondary * y[i];
  }
  return q;
}

double scaleOf(const Conic& q)
{
  // Largest magnitude among the components, but at least 1, so the tolerances grow with the
  // coordinates and never shrink below the absolute one. A centre at 50000 with small axes is
  // compared to within 5e-5 when the factor is 1e-9.
  double s = 1.0;
  for (int i = 0; i < 3; ++i)
    s = std::max({s, std::fabs(q.c[i]), std::fabs(q.a[i]), std::fabs(q.b[i])});
  return s;
}

void expectNear(const OdGePoint3d& got, const OdGePoint3d& want, double scale, const char* what)
{
  EXPECT_NEAR(got.x, want.x, 1e-9 * scale) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9 * scale) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9 * scale) << what;
}

// The box of what the element draws for extents (regeneration type 7), each
// drawn elliptical arc measured here from its own centre, axes and angles.
bool drawnBox(const OdDgElement& e, double lo[3], double hi[3])
{
  // Returns false if nothing is drawn or if a primitive of another kind turns up, and lo and hi
  // are then not a usable box. Callers therefore assert the result before reading them.
  dgntest::RecordingDraw draw(kOdGiForExtents);
  e.worldDraw(&draw);
  bool any = false;
  for (int i = 0; i < 3; ++i)
  {
    lo[i] = 1e300;
    hi[i] = -1e300;
  }
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
  {
    if (p.kind != "ellipArc")
      return false;
    const OdGeEllipArc3d& a = p.ellipse;
    // The drawn arc is rebuilt as a Conic so that both sides of the comparison go through the same
    // box search, and the curve library's own extents play no part.
    Conic q;
    for (int i = 0; i < 3; ++i)
    {
      q.c[i] = a.center()[i];
      q.a[i] = a.majorAxis()[i] * a.majorRadius();
      q.b[i] = a.minorAxis()[i] * a.minorRadius();
    }
    double l[3], h[3];
    q.box(a.startAng(), a.endAng(), l, h);
    for (int i = 0; i < 3; ++i)
    {
      lo[i] = std::min(lo[i], l[i]);
      hi[i] = std::max(hi[i], h[i]);
    }
    any = true;
  }
  return any;
}

class ArcCorpus : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A skip in SetUp also keeps the test body from running, so a machine without the drawings
    // reports skipped tests instead of failing on the minimum counts.
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no DGN V8 test data";
  }
  // Opens each drawing in a database of its own and hands over every element that can be opened. A
  // failed ASSERT inside a visitor returns from that visitor only, so the walk goes on with the
  // next element; the traced path tells which drawing the failure came from.
  void forEach(const std::function<void(OdDgElement&, const std::string&)>& visit)
  {
    for (const std::string& path : dgntest::v8TestFiles())
    {
      SCOPED_TRACE(path);
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path.c_str()));
      db->forEachStub([&](OdDgElementStub& stub) {
        OdDgElementPtr e = OdDgElementId(&stub).openObject();
        if (!e.isNull())
          visit(*e, path);
      });
    }
  }
  // The module stands before the services because members are built in this order and destroyed in
  // reverse: it has to be there first and go last.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

TEST_F(ArcCorpus, ArcsGivePointsAndBoxesOfTheirStoredFields)
{
  std::map<std::string, int> counts;
  forEach([&](OdDgElement& e, const std::string&) {
    const OdDgByteArray& r = e.recordBytes();
    // The length is tested first, since rawType indexes without a check. 108 is the header's 36
    // bytes plus the display block's 72, where the arc's own fields begin.
    if (r.size() < 108 || rawType(r) != 16)
      return;
    const bool threeD = raw3d(r);
    ASSERT_EQ(e.is3d(), threeD);
    ASSERT_TRUE(threeD ? e.isKindOf(OdDgArc3d::desc()) : e.isKindOf(OdDgArc2d::desc()));
    // A 3D arc holds four doubles for angles and axes, four for the quaternion and three for the
    // centre, 11 * 8 = 88 bytes. In 2D one angle replaces the quaternion and the centre has two
    // values, 7 * 8 = 56.
    ASSERT_GE(r.size(), 108u + (threeD ? 88u : 56u));
    const double start = rawDouble(r, 108), sweep = rawDouble(r, 116), primary = rawDouble(r, 124),
                 secondary = rawDouble(r, 132);
    // Offset 140 holds the rotation angle in 2D and the quaternion's w in 3D; the other three
    // slots are filled for 3D only.
    double rot[4] = {rawDouble(r, 140), 0, 0, 0};
    double c[3] = {0, 0, 0};
    if (threeD)
    {
      for (int i = 1; i < 4; ++i)
        rot[i] = rawDouble(r, 140 + 8 * i);
      for (int i = 0; i < 3; ++i)
        c[i] = rawDouble(r, 172 + 8 * i);
      // The layout is right when stored rotations are unit quaternions.
      const double norm = std::sqrt(rot[0] * rot[0] + rot[1] * rot[1] + rot[2] * rot[2] + rot[3] * rot[3]);
      // Counted rather than asserted, because single records may hold other values. The ratio
      // checked at the end is what tells a right offset from a wrong one.
      counts[std::fabs(norm - 1.0) < 1e-6 ? "unit quaternion" : "other quaternion"]++;
    }
    else
      for (int i = 0; i < 2; ++i)
        c[i] = rawDouble(r, 148 + 8 * i);
    const Conic q = conicOf(rawFrame(threeD, rot), c, primary, secondary);
    const double scale = scaleOf(q);
    // The sweep is signed, so a negative one puts the end behind the start without further
    // handling.
    const OdGePoint3d s = q.at(start), en = q.at(start + sweep);
    OdGePoint3d gotStart, gotEnd, gotOrigin;
    if (threeD)
    {
      OdDgArc3d& a = static_cast<OdDgArc3d&>(e);
      EXPECT_EQ(a.getPrimaryAxis(), primary);
      EXPECT_EQ(a.getSweepAngle(), sweep);
      ASSERT_EQ(a.getStartPoint(gotStart), eOk);
      ASSERT_EQ(a.getEndPoint(gotEnd), eOk);
      gotOrigin = a.getOrigin();
    }
    else
    {
      OdDgArc2d& a = static_cast<OdDgArc2d&>(e);
      EXPECT_EQ(a.getPrimaryAxis(), primary);
      EXPECT_EQ(a.getSweepAngle(), sweep);
      OdGePoint2d p;
      ASSERT_EQ(a.getStartPoint(p), eOk);
      // The 2D points are lifted to z = 0 so that one set of comparisons serves both dimensions.
      gotStart.set(p.x, p.y, 0);
      ASSERT_EQ(a.getEndPoint(p), eOk);
      gotEnd.set(p.x, p.y, 0);
      const OdGePoint2d o = a.getOrigin();
      gotOrigin.set(o.x, o.y, 0);
    }
    expectNear(gotOrigin, OdGePoint3d(c[0], c[1], c[2]), scale, "origin");
    // A 3D arc with a negative primary axis may start at its far end (the
    // start-point comparison of the 3D curve): its two ends are then
    // swapped, never moved.
    if (threeD && primary < 0 && gotStart.distanceTo(s) > 1e-9 * scale)
    {
      expectNear(gotStart, en, scale, "swapped start");
      expectNear(gotEnd, s, scale, "swapped end");
      counts["swapped"]++;
    }
    else
    {
      expectNear(gotStart, s, scale, "start");
      expectNear(gotEnd, en, scale, "end");
    }
    double lo[3], hi[3], dlo[3], dhi[3];
    // Swapped ends do not matter here, as the box is the same in either direction.
    q.box(start, start + sweep, lo, hi);
    ASSERT_TRUE(drawnBox(e, dlo, dhi));
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_NEAR(dlo[i], lo[i], 1e-9 * scale) << "axis " << i;
      EXPECT_NEAR(dhi[i], hi[i], 1e-9 * scale) << "axis " << i;
    }
    // Own fields and all write back as read.
    OdDgByteArray written;
    e.writeRecord(written);
    EXPECT_EQ(written, r);
    counts[threeD ? "3D arcs" : "2D arcs"]++;
    if (primary < 0 || secondary < 0)
      counts["negative axis"]++;
    if (sweep < 0)
      counts["negative sweep"]++;
  });
  for (const auto& kv : counts)
    std::printf("%s: %d\n", kv.first.c_str(), kv.second);
  // Minimum counts keep the test from passing when the type filter or the reading of the files
  // matches nothing. The map gives 0 for a key that was never counted.
  EXPECT_GT(counts["3D arcs"] + counts["2D arcs"], 100);
  EXPECT_GT(counts["unit quaternion"], 10 * counts["other quaternion"]);
}

TEST_F(ArcCorpus, EllipsesGivePointsAndBoxesOfTheirStoredFields)
{
  std::map<std::string, int> counts;
  forEach([&](OdDgElement& e, const std::string&) {
    const OdDgByteArray& r = e.recordBytes();
    if (r.size() < 108 || rawType(r) != 15)
      return;
    const bool threeD = raw3d(r);
    ASSERT_TRUE(threeD ? e.isKindOf(OdDgEllipse3d::desc()) : e.isKindOf(OdDgEllipse2d::desc()));
    // Two axes, the rotation and the centre: 2 + 4 + 3 doubles make 72 bytes in 3D, 2 + 1 + 2 make
    // 40 in 2D. With no start or sweep in front, each field lies 16 bytes earlier than in an arc,
    // the rotation at 124 instead of 140.
    ASSERT_GE(r.size(), 108u + (threeD ? 72u : 40u));
    const double primary = rawDouble(r, 108), secondary = rawDouble(r, 116);
    double rot[4] = {rawDouble(r, 124), 0, 0, 0};
    double c[3] = {0, 0, 0};
    if (threeD)
    {
      for (int i = 1; i < 4; ++i)
        rot[i] = rawDouble(r, 124 + 8 * i);
      for (int i = 0; i < 3; ++i)
        c[i] = rawDouble(r, 156 + 8 * i);
    }
    else
      for (int i = 0; i < 2; ++i)
        c[i] = rawDouble(r, 132 + 8 * i);
    const Conic q = conicOf(rawFrame(threeD, rot), c, primary, secondary);
    const double scale = scaleOf(q);
    OdGePoint3d gotStart, gotEnd, gotMid;
    if (threeD)
    {
      OdDgEllipse3d& el = static_cast<OdDgEllipse3d&>(e);
      ASSERT_EQ(el.getStartPoint(gotStart), eOk);
      ASSERT_EQ(el.getEndPoint(gotEnd), eOk);
      // The start and end at parameter 0 show only the centre and the primary axis. One radian on,
      // the secondary axis contributes too, so a wrong length or a flipped direction there shows
      // up.
      ASSERT_EQ(el.getPointAtParam(1.0, gotMid), eOk);
      expectNear(el.getOrigin(), OdGePoint3d(c[0], c[1], c[2]), scale, "origin");
    }
    else
    {
      OdDgEllipse2d& el = static_cast<OdDgEllipse2d&>(e);
      OdGePoint2d p;
      ASSERT_EQ(el.getStartPoint(p), eOk);
      gotStart.set(p.x, p.y, 0);
      ASSERT_EQ(el.getEndPoint(p), eOk);
      gotEnd.set(p.x, p.y, 0);
      ASSERT_EQ(el.getPointAtParam(1.0, p), eOk);
      gotMid.set(p.x, p.y, 0);
      expectNear(OdGePoint3d(el.getOrigin().x, el.getOrigin().y, 0), OdGePoint3d(c[0], c[1], 0), scale, "origin");
    }
    expectNear(gotStart, q.at(0), scale, "start");
    expectNear(gotEnd, q.at(0), scale, "end");
    expectNear(gotMid, q.at(1.0), scale, "param 1");
    double lo[3], hi[3], dlo[3], dhi[3];
    q.box(0, 2 * OdPI, lo, hi);
    // The computed box is that of the flat curve alone, so it is compared only where the ellipse
    // has no thickness.
    if (e.getThickness() == 0.0)
    {
      ASSERT_TRUE(drawnBox(e, dlo, dhi));
      for (int i = 0; i < 3; ++i)
      {
        EXPECT_NEAR(dlo[i], lo[i], 1e-9 * scale) << "axis " << i;
        EXPECT_NEAR(dhi[i], hi[i], 1e-9 * scale) << "axis " << i;
      }
    }
    OdDgByteArray written;
    e.writeRecord(written);
    EXPECT_EQ(written, r);
    counts[threeD ? "3D ellipses" : "2D ellipses"]++;
  });
  for (const auto& kv : counts)
    std::printf("%s: %d\n", kv.first.c_str(), kv.second);
  EXPECT_GT(counts["3D ellipses"] + counts["2D ellipses"], 10);
}

// Unedited fields stay byte-identical through a set of the value read:
// nothing is re-encoded on the way.
TEST_F(ArcCorpus, SettingTheStoredValuesKeepsTheBytes)
{
  int edited = 0;
  forEach([&](OdDgElement& e, const std::string&) {
    const int type = e.getElementType();
    if (type != 15 && type != 16 && type != 23)
      return;
    // The setters run on a new object of the same class filled with the record, so the drawing's
    // own element is not touched.
    OdDgElementPtr copy = OdDgElement::cast(e.isA()->create().get());
    copy->copyRecordFrom(e);
    copy->setOpenMode(kDgForWrite);
    // Must be a copy and not a reference, or it would follow the edit and the comparison would
    // always hold.
    const OdDgByteArray before = copy->recordBytes();
    if (auto* a = dynamic_cast<OdDgArc3d*>(copy.get()))
    {
      ASSERT_EQ(a->setSweepAngle(a->getSweepAngle()), eOk);
      ASSERT_EQ(a->setRotation(a->getRotation()), eOk);
    }
    else if (auto* a2 = dynamic_cast<OdDgArc2d*>(copy.get()))
      ASSERT_EQ(a2->setOrigin(a2->getOrigin()), eOk);
    else if (auto* el = dynamic_cast<OdDgEllipse3d*>(copy.get()))
      ASSERT_EQ(el->setOrigin(el->getOrigin()), eOk);
    else if (auto* el2 = dynamic_cast<OdDgEllipse2d*>(copy.get()))
      ASSERT_EQ(el2->setPrimaryAxis(el2->getPrimaryAxis()), eOk);
    else if (auto* cone = dynamic_cast<OdDgCone*>(copy.get()))
      ASSERT_EQ(cone->setRadius2(cone->getRadius2()), eOk);
    const OdDgByteArray& after = copy->recordBytes();
    ASSERT_EQ(after.size(), before.size());
    // Looks for the first difference instead of comparing whole arrays, so a failure names the
    // byte offset and with it the field: 140 would point at an arc's rotation. Reaching the size
    // means that no byte differs. The size check above keeps the index inside both arrays.
    std::size_t first = 0;
    while (first < after.size() && after[first] == before[first])
      ++first;
    EXPECT_EQ(first, after.size()) << "type " << type << " first differing byte " << first;
    ++edited;
  });
  EXPECT_GT(edited, 100);
}

// The arc of ref4.dgn holds axes of about -2.6e66: it draws, strokes and
// measures in bounded time and with a bounded number of points.
TEST_F(ArcCorpus, TheHugeArcOfRef4DrawsAndMeasures)
{
  int huge = 0;
  forEach([&](OdDgElement& e, const std::string& path) {
    if (path.find("ref4.dgn") == std::string::npos || e.getElementType() != 16)
      return;
    const OdDgByteArray& r = e.recordBytes();
    // Tested by magnitude because the axis is negative.
    if (std::fabs(rawDouble(r, 124)) < 1e60)
      return;
    ++huge;
    const auto began = std::chrono::steady_clock::now();
    dgntest::RecordingDraw draw;
    // At this size a chord count taken from the deviation alone explodes: 0.01 against a radius of
    // 2.6e66 allows steps of about 1.7e-34 radians, or some 4e34 chords for a full turn.
    draw.setDeviation(0.01);
    EXPECT_TRUE(e.worldDraw(&draw));
    EXPECT_EQ(draw.drawn().size(), 1u);
    double lo[3], hi[3];
    EXPECT_TRUE(drawnBox(e, lo, hi));
    // Width and height are added, so an arc that is large in only one direction still passes.
    EXPECT_GT(hi[0] - lo[0] + hi[1] - lo[1], 1e60);
    OdGePoint3dArray pts;
    double length = 0.0, param = 0.0;
    if (auto* a = dynamic_cast<OdDgArc3d*>(&e))
    {
      EXPECT_TRUE(a->getStrokePoints(pts, 0.01));
      // Length up to the end parameter, then the parameter at half that length: the second call
      // depends on the first giving a usable number.
      EXPECT_EQ(a->getDistAtParam(a->getStartAngle() + a->getSweepAngle(), length), eOk);
      EXPECT_EQ(a->getParamAtDist(length * 0.5, param), eOk);
    }
    else if (auto* a2 = dynamic_cast<OdDgArc2d*>(&e))
    {
      EXPECT_TRUE(a2->getStrokePoints(pts, 0.01));
      EXPECT_EQ(a2->getDistAtParam(a2->getStartAngle() + a2->getSweepAngle(), length), eOk);
      EXPECT_EQ(a2->getParamAtDist(length * 0.5, param), eOk);
    }
    EXPECT_GT(pts.size(), 1u);
    // The cap is 262144 points.
    EXPECT_LE(pts.size(), 1u << 18);
    EXPECT_TRUE(std::isfinite(length));
    EXPECT_GT(length, 1e60);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
  });
  EXPECT_GE(huge, 1);
}

// Cones of the drawings draw, per view as well, and explode into their two
// end circles and four rule lines at the stored centres, without changing
// their records.
TEST_F(ArcCorpus, ConesDrawAndExplodeIntoArcsAndLines)
{
  int cones = 0;
  forEach([&](OdDgElement& e, const std::string&) {
    const OdDgByteArray& r = e.recordBytes();
    if (r.size() < 108 || rawType(r) != 23)
      return;
    ASSERT_TRUE(e.isKindOf(OdDgCone::desc()));
    // 8 bytes of flag words, 32 of quaternion, then a centre (24) and a radius (8) for each end: 8
    // + 32 + 2 * 32 = 104.
    ASSERT_GE(r.size(), 108u + 104u);
    const OdGePoint3d c1(rawDouble(r, 148), rawDouble(r, 156), rawDouble(r, 164));
    const OdGePoint3d c2(rawDouble(r, 180), rawDouble(r, 188), rawDouble(r, 196));
    const double r1 = rawDouble(r, 172), r2 = rawDouble(r, 204);
    // The layout holds: the rotation behind the four flag words is a unit
    // quaternion.
    double norm = 0;
    // Sums the squares without taking the root, which does as well for a length that should be 1.
    for (int i = 0; i < 4; ++i)
      norm += rawDouble(r, 116 + 8 * i) * rawDouble(r, 116 + 8 * i);
    EXPECT_NEAR(norm, 1.0, 1e-6);
    // r refers to the element's own bytes, so a copy is needed to tell whether drawing or
    // exploding changed them.
    const OdDgByteArray before = r;
    dgntest::RecordingDraw draw(kOdGiHideOrShadeCommand);
    // The deviation follows the larger radius, at 1 percent but not below 0.01, so big cones are
    // not cut into far more chords than small ones: a radius of 50 gives 0.5.
    draw.setDeviation(0.01 * std::max({1.0, std::fabs(r1), std::fabs(r2)}));
    EXPECT_TRUE(e.worldDraw(&draw));
    EXPECT_FALSE(draw.drawn().empty());
    OdDgObjectArray pieces;
    ASSERT_EQ(e.explode(pieces), eOk);
    ASSERT_EQ(pieces.size(), 6u);
    // The order of the pieces is part of the check: the circle of the first stored centre, that of
    // the second, then the four lines.
    const OdDgArc3d* a1 = dynamic_cast<const OdDgArc3d*>(pieces[0].get());
    const OdDgArc3d* a2 = dynamic_cast<const OdDgArc3d*>(pieces[1].get());
    ASSERT_TRUE(a1 && a2);
    EXPECT_EQ(a1->getOrigin(), c1);
    EXPECT_EQ(a2->getOrigin(), c2);
    EXPECT_EQ(a1->getPrimaryAxis(), r1);
    EXPECT_EQ(a2->getPrimaryAxis(), r2);
    for (std::size_t j = 2; j < 6; ++j)
      EXPECT_TRUE(static_cast<OdDgElement*>(pieces[j].get())->isKindOf(OdDgLine3d::desc()));
    EXPECT_EQ(e.recordBytes(), before);
    ++cones;
  });
  std::printf("cones: %d\n", cones);
  if (cones == 0)
    GTEST_SKIP() << "no cones in the test drawings";
}

// Every arc and ellipse of the drawings converts to the other dimension
// and keeps its points (a 3D one as seen from above), leaving the source
// record as it was.
TEST_F(ArcCorpus, ArcsAndEllipsesConvertBetween2dAnd3d)
{
  std::map<std::string, int> counts;
  forEach([&](OdDgElement& e, const std::string&) {
    const int type = e.getElementType();
    if (type != 15 && type != 16)
      return;
    const OdDgByteArray before = e.recordBytes();
    OdDgElementPtr made;
    // s0 and e0 come from the source, s1 and e1 from the converted element; each branch fills all
    // four, or returns early, before the shared checks at the end.
    OdGePoint3d s0, s1, e0, e1;
    double scale = 1.0;
    if (auto* a = dynamic_cast<OdDgArc3d*>(&e))
    {
      a->getStartPoint(s0);
      a->getEndPoint(e0);
      scale = std::max({1.0, std::fabs(a->getPrimaryAxis()), std::fabs(a->getSecondaryAxis()), s0.asVector().length()});
      made = a->convertTo2d();
      if (auto* b = dynamic_cast<OdDgArc2d*>(made.get()))
      {
        OdGePoint2d p;
        b->getStartPoint(p);
        s1.set(p.x, p.y, 0);
        b->getEndPoint(p);
        e1.set(p.x, p.y, 0);
        // Seen from above: the same ends, in either order (a projection
        // may turn the arc over).
        s0.z = e0.z = 0;
        // Swapped only when the starts disagree. Both ends are still compared below, so a moved
        // point fails in either order.
        if (s1.distanceTo(s0) > 1e-7 * scale)
          std::swap(s0, e0);
        counts["3D to 2D arc"]++;
      }
      else
      {
        // An arc seen edge on projects to a line. Its ends are not compared, since a line need not
        // end where the arc does: a half circle standing on its diameter's end reaches out past
        // both. Only the untouched source is checked.
        ASSERT_TRUE(made->isKindOf(OdDgLine2d::desc()));
        counts["3D to 2D line"]++;
        EXPECT_EQ(e.recordBytes(), before);
        return;
      }
    }
    else if (auto* a2 = dynamic_cast<OdDgArc2d*>(&e))
    {
      OdGePoint2d p;
      a2->getStartPoint(p);
      s0.set(p.x, p.y, 0);
      a2->getEndPoint(p);
      e0.set(p.x, p.y, 0);
      scale = std::max({1.0, std::fabs(a2->getPrimaryAxis()), std::fabs(a2->getSecondaryAxis()), s0.asVector().length()});
      made = a2->convertTo3d();
      auto* b = dynamic_cast<OdDgArc3d*>(made.get());
      ASSERT_TRUE(b);
      b->getStartPoint(s1);
      b->getEndPoint(e1);
      // A negative primary axis may start the 3D curve at its far end.
      if (a2->getPrimaryAxis() < 0 && s1.distanceTo(s0) > 1e-7 * scale)
        std::swap(s0, e0);
      counts["2D to 3D arc"]++;
    }
    else if (auto* el = dynamic_cast<OdDgEllipse2d*>(&e))
    {
      OdGePoint2d p;
      // Parameter 1 is used because a point off the axes depends on both axes and the rotation.
      // The ellipse is closed, so the same point stands in for both ends.
      el->getPointAtParam(1.0, p);
      s0.set(p.x, p.y, 0);
      e0 = s0;
      scale = std::max({1.0, std::fabs(el->getPrimaryAxis()), s0.asVector().length()});
      made = el->convertTo3d();
      auto* f = dynamic_cast<OdDgEllipse3d*>(made.get());
      ASSERT_TRUE(f);
      f->getPointAtParam(1.0, s1);
      e1 = s1;
      counts["2D to 3D ellipse"]++;
    }
    else if (auto* el3 = dynamic_cast<OdDgEllipse3d*>(&e))
    {
      made = el3->convertTo2d();
      counts[made->isKindOf(OdDgLine2d::desc()) ? "3D to 2D line" : "3D to 2D ellipse"]++;
      // The projection keeps the box of the ellipse seen from above.
      if (auto* f = dynamic_cast<OdDgEllipse2d*>(made.get()))
      {
        // Points at equal parameters cannot be paired here, as the projected ellipse may have
        // other axes and another starting point. The lower and upper corners of the two boxes take
        // the place of start and end, with z left out.
        const OdGeExtents3d b0 = el3->getEllipArc().getGeomExtents(), b1 = f->getRecordEllipArc().getGeomExtents();
        scale = std::max({1.0, std::fabs(el3->getPrimaryAxis()), el3->getOrigin().asVector().length()});
        s0.set(b0.minPoint().x, b0.minPoint().y, 0);
        s1.set(b1.minPoint().x, b1.minPoint().y, 0);
        e0.set(b0.maxPoint().x, b0.maxPoint().y, 0);
        e1.set(b1.maxPoint().x, b1.maxPoint().y, 0);
      }
      else
      {
        EXPECT_EQ(e.recordBytes(), before);
        return;
      }
    }
    EXPECT_LE(s1.distanceTo(s0), 1e-7 * scale);
    EXPECT_LE(e1.distanceTo(e0), 1e-7 * scale);
    EXPECT_EQ(made->getColorIndex(), e.getColorIndex());
    EXPECT_EQ(made->getLevelEntryId(), e.getLevelEntryId());
    EXPECT_EQ(e.recordBytes(), before);
  });
  for (const auto& kv : counts)
    std::printf("%s: %d\n", kv.first.c_str(), kv.second);
  EXPECT_GT(counts["3D to 2D arc"], 100);
}

// While a database is shared by threads (mode 2, more than one thread
// counted), the arcs' lazily built curves are built under the element pool
// lock: threads asking at once all get the curve one thread alone gets.
TEST_F(ArcCorpus, CurvesBuiltByThreadsAtOnceAgreeWithOneThread)
{
  std::string path;
  for (const std::string& p : dgntest::v8TestFiles())
    if (p.find("ref4.dgn") != std::string::npos)
      path = p;
  if (path.empty())
    GTEST_SKIP() << "ref4.dgn not in the test data";
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  std::vector<OdDgElementPtr> arcs;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (!e.isNull() && (e->isKindOf(OdDgArc3d::desc()) || e->isKindOf(OdDgArc2d::desc()) ||
                        e->isKindOf(OdDgEllipse2d::desc()) || e->isKindOf(OdDgEllipse3d::desc())))
      arcs.push_back(e);
  });
  ASSERT_FALSE(arcs.empty());
  // One way to ask all four classes for their curve. The last cast is unchecked and relies on the
  // filter above, which admits no fifth class.
  auto curveOf = [](const OdDgElement* e) {
    if (auto* a = dynamic_cast<const OdDgArc3d*>(e))
      return a->getEllipArc();
    if (auto* b = dynamic_cast<const OdDgArc2d*>(e))
      return b->getRecordEllipArc();
    if (auto* c = dynamic_cast<const OdDgEllipse2d*>(e))
      return c->getRecordEllipArc();
    return static_cast<const OdDgEllipse3d*>(e)->getEllipArc();
  };
  // Reference values, taken before any thread exists.
  std::vector<OdGePoint3d> alone;
  for (const OdDgElementPtr& e : arcs)
    alone.push_back(curveOf(e.get()).evalPoint(0.3));
  // Each thread starts from elements whose caches are stale.
  for (const OdDgElementPtr& e : arcs)
  {
    e->setOpenMode(kDgForWrite);
    // Writing back the sweep just read counts as a change to a 3D arc but leaves its shape alone,
    // so the points taken before still apply.
    if (auto* a = dynamic_cast<OdDgArc3d*>(e.get()))
      a->setSweepAngle(a->getSweepAngle());
  }
  // Both the mode and the raised counter must be in place before the first thread starts, and they
  // are undone only after the last one has been joined.
  db->setMultithreadingMode(2);
  odThreadsCounterIncrease();
  // Sized in advance with one list per thread, so no two threads append to the same vector and the
  // outer one never moves.
  std::vector<std::vector<OdGePoint3d>> seen(4);
  std::vector<std::thread> threads;
  // t is captured by value because the loop goes on changing it while the threads run. Everything
  // else is shared by reference and outlives them thanks to the joins below.
  for (std::size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      // All threads walk the elements in the same order, which makes them likely to ask for the
      // same curve at the same moment.
      for (const OdDgElementPtr& e : arcs)
        seen[t].push_back(curveOf(e.get()).evalPoint(0.3));
    });
  for (std::thread& t : threads)
    t.join();
  odThreadsCounterDecrease();
  db->setMultithreadingMode(0);
  for (const auto& s : seen)
  {
    // Equal lengths are asserted first, as the loop indexes both lists by the same number.
    ASSERT_EQ(s.size(), alone.size());
    for (std::size_t i = 0; i < s.size(); ++i)
      EXPECT_EQ(s[i], alone[i]);
  }
}
