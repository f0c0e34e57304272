// The curve importers on the elements of a real drawing: every line, line
// string, arc, ellipse and B-spline curve of the active model of ref4.dgn
// becomes the entity its kind asks for, with the points its record holds.
#include "CurvesFixtures.h"

#include <cstring>
#include <map>
#include <string>

#include "curves/DgnCurveImporters.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgLinearElements.h"
#include "storage/DgElementIterator.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
const std::string kRef4 = std::string(VT_TESTDATA) + "/dgn/v8/mspython/ref4.dgn";

// Tests by opening for reading, so a file that is present but unreadable counts as missing too.
bool exists(const std::string& path)
{
  if (FILE* f = std::fopen(path.c_str(), "rb"))
  {
    std::fclose(f);
    return true;
  }
  return false;
}

// Where the own fields of a graphic record start: header and display block.
constexpr std::size_t kFieldsAt = 36 + 72;

// Gives 0.0 when fewer than 8 bytes remain, so a short record yields wrong points rather than a
// read past its end. The copy through memcpy avoids an unaligned access and takes the bytes in the
// machine's own order.
double readDouble(const OdDgByteArray& r, std::size_t at)
{
  double d = 0.0;
  if (at + 8 <= r.size())
    std::memcpy(&d, r.data() + at, 8);
  return d;
}

// Puts the value together from the lowest byte up, so the result does not depend on the machine's
// byte order: bytes 08 01 00 00 give 8 + 256 = 264. Bytes beyond the end of the record count as
// zero.
OdUInt32 readU32(const OdDgByteArray& r, std::size_t at)
{
  OdUInt32 v = 0;
  for (int i = 0; i < 4 && at + i < r.size(); ++i)
    v |= OdUInt32(r[at + i]) << (8 * i);
  return v;
}

// Tests bit 11 of the 16-bit word at offset 44, which is bit 3 of byte 45. A record too short to
// hold that word counts as 2D.
bool isThreeD(const OdDgByteArray& r)
{
  return r.size() >= 46 && ((r[44] | (r[45] << 8)) & 0x0800) != 0;
}

// The points a line or line string record holds, read from its bytes.
std::vector<OdGePoint3d> recordPoints(const OdDgElement& e, bool lineString)
{
  OdDgByteArray r;
  e.writeRecord(r);
  const bool threeD = isThreeD(r);
  // Three or two doubles of 8 bytes for each point.
  const std::size_t size = threeD ? 24 : 16;
  std::size_t at = kFieldsAt;
  // A line record carries no count: its two points begin right at the start of the own fields.
  OdUInt32 n = 2;
  if (lineString)
  {
    // A line string has its count at offset 108 and its first point 8 bytes later, at 116. In a 3D
    // record the third point therefore starts at 116 + 2 * 24 = 164.
    n = readU32(r, kFieldsAt);
    at += 8;
  }
  std::vector<OdGePoint3d> points;
  // Points of 2D records get z = 0, which lets callers compare them directly with the 3D points of
  // the drawing.
  for (OdUInt32 i = 0; i < n; ++i, at += size)
    points.emplace_back(readDouble(r, at), readDouble(r, at + 8), threeD ? readDouble(r, at + 16) : 0.0);
  return points;
}

// Opens the sample file next to the empty drawing of the base fixture and runs one importer on one
// element at a time.
class CurvesOnRef4 : public ImportFixture
{
protected:
  void SetUp() override
  {
    // The skip returns from SetUp at once and the test body does not run, so a checkout without
    // the sample file does not fail.
    if (!exists(kRef4))
      GTEST_SKIP() << "no " << kRef4;
    // The base set-up has to run before the lines below use the services and the drawing.
    ImportFixture::SetUp();
    file = services->createDatabase();
    file->readFile(OdString(kRef4.c_str()));
    // The linetypes of the line codes, as the run's line-style step makes
    // them before any element is imported.
    OdDbLinetypeTablePtr linetypes = drawing->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
    // Makes the names DGN1 to DGN7.
    for (int code = 1; code <= 7; ++code)
    {
      OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
      linetype->setName(OdString().format(L"DGN%d", code));
      linetypes->add(linetype);
    }
  }

  // The importer's entities for one element, the owner emptied first.
  std::vector<OdDbEntityPtr> importOne(OdDgnImportPE* importer, OdDgElement* element)
  {
    // Emptying the owner first means the returned list holds only what this element produced,
    // which the size checks in the test depend on.
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
    importer->convertElement(element, owner);
    return entities();
  }

  OdDgDatabasePtr file;
};

TEST_F(CurvesOnRef4, EveryCurveElementOfTheActiveModelBecomesItsEntity)
{
  OdDgElementPtr model = file->getActiveModelId().openObject();
  ASSERT_FALSE(model.isNull());
  // Counts the elements that reached the end of their case, by type. A continue inside the switch
  // goes on to the next element and skips that count.
  std::map<int, int> seen;
  int checkedPoints = 0;
  int dropped = 0;
  for (OdDgElementIteratorPtr it = static_cast<OdDgModel*>(model.get())->createGraphicElementsIterator(); !it->done();
       it->step())
  {
    OdDgElementPtr element = it->item().openObject();
    // The cast gives null for elements that are not graphic, and those are passed over.
    OdDgGraphicsElement* graphics = OdDgGraphicsElement::cast(element.get());
    if (!graphics)
      continue;
    const int type = graphics->getElementType();
    SCOPED_TRACE(testing::Message() << "type " << type << " handle " << std::hex << it->item().getHandle());
    // Each element's own bit picks the 2D or 3D importer, and for arcs also the class it is cast
    // to. Picking the wrong one would make those casts null.
    const bool threeD = graphics->getPropertyBit11();
    switch (type)
    {
    case 3:
    {
      const auto made = importOne(threeD ? line3dImporter() : line2dImporter(), graphics);
      ASSERT_EQ(made.size(), 1u);
      OdDbLinePtr line = OdDbLine::cast(made[0].get());
      ASSERT_FALSE(line.isNull());
      // The expected points come from the record bytes and not from the element's point getters,
      // so a mistake in the getters cannot hide one in the importer.
      const auto points = recordPoints(*graphics, false);
      EXPECT_EQ(line->startPoint(), points[0]);
      EXPECT_EQ(line->endPoint(), points[1]);
      EXPECT_EQ(recordedFor(graphics), line->objectId());
      checkedPoints += 2;
      break;
    }
    case 4:
    {
      const auto made = importOne(threeD ? lineString3dImporter() : lineString2dImporter(), graphics);
      ASSERT_EQ(made.size(), 1u);
      const auto points = recordPoints(*graphics, true);
      if (OdDbPolyline* pl = OdDbPolyline::cast(made[0].get()))
      {
        // Only lightweight polylines have their vertices compared; for the other accepted kinds
        // the type and the recorded id are checked.
        ASSERT_EQ(pl->numVerts(), points.size());
        for (unsigned i = 0; i < points.size(); ++i)
        {
          OdGePoint3d p;
          pl->getPointAt(i, p);
          // The tolerance grows with the distance from the origin, as rounding does: at 1,000,000
          // units it is about 0.001.
          EXPECT_TRUE(p.isEqualTo(points[i], OdGeTol(1e-9 * (1 + points[i].asVector().length()))));
          ++checkedPoints;
        }
      }
      else
        EXPECT_TRUE(OdDbPolylineBase::cast(made[0].get()) || OdDbLine::cast(made[0].get()));
      EXPECT_EQ(recordedFor(graphics), made[0]->objectId());
      break;
    }
    case 16:
    {
      const auto made = importOne(threeD ? arc3dImporter() : arc2dImporter(), graphics);
      const double primary = threeD ? OdDgArc3d::cast(graphics)->getPrimaryAxis() : OdDgArc2d::cast(graphics)->getPrimaryAxis();
      const double secondary =
          threeD ? OdDgArc3d::cast(graphics)->getSecondaryAxis() : OdDgArc2d::cast(graphics)->getSecondaryAxis();
      // An arc without size is left out.
      if (std::max(std::fabs(primary), std::fabs(secondary)) <= 1e-10)
      {
        EXPECT_TRUE(made.empty());
        ++dropped;
        // Skips the count at the end of the loop, which is why the total for arcs is later taken
        // as seen[16] + dropped.
        continue;
      }
      ASSERT_EQ(made.size(), 1u);
      OdDbCurve* curve = OdDbCurve::cast(made[0].get());
      ASSERT_NE(curve, nullptr);
      EXPECT_EQ(recordedFor(graphics), made[0]->objectId());
      // An arc element may also become another kind of curve, and then only the checks above
      // apply.
      if (OdDbArc* arc = OdDbArc::cast(curve))
      {
        OdGePoint3d from, to;
        if (threeD)
        {
          OdDgArc3d::cast(graphics)->getStartPoint(from);
          OdDgArc3d::cast(graphics)->getEndPoint(to);
        }
        else
        {
          OdGePoint2d f, t;
          OdDgArc2d::cast(graphics)->getStartPoint(f);
          OdDgArc2d::cast(graphics)->getEndPoint(t);
          from.set(f.x, f.y, 0);
          to.set(t.x, t.y, 0);
        }
        const double tol = 1e-9 * (1 + arc->radius() + arc->center().asVector().length());
        // The arc may run from the element's start to its end or the other way round, but both
        // ends must match in the same order.
        const bool forwards = arc->startPoint().isEqualTo(from, tol) && arc->endPoint().isEqualTo(to, tol);
        const bool backwards = arc->startPoint().isEqualTo(to, tol) && arc->endPoint().isEqualTo(from, tol);
        EXPECT_TRUE(forwards || backwards);
        checkedPoints += 2;
      }
      break;
    }
    case 15:
    {
      const auto made = importOne(threeD ? ellipse3dImporter() : ellipse2dImporter(), graphics);
      ASSERT_GE(made.size(), 1u);
      EXPECT_TRUE(OdDbCircle::cast(made[0].get()) || OdDbEllipse::cast(made[0].get()));
      break;
    }
    case 27:
    {
      const auto made = importOne(threeD ? bsplineCurve3dImporter() : bsplineCurve2dImporter(), graphics);
      ASSERT_GE(made.size(), 1u);
      OdDbSplinePtr spline = OdDbSpline::cast(made[0].get());
      ASSERT_FALSE(spline.isNull());
      // A spline may be defined by poles or by fit points, and either will do here.
      EXPECT_TRUE(spline->numControlPoints() > 0 || spline->numFitPoints() > 0);
      break;
    }
    default:
      continue;
    }
    ++seen[type];
  }
  // What the active model of ref4.dgn holds: 33 lines, 8 line strings,
  // 12 ellipses, 35 arcs (two of them without size) and a B-spline curve.
  EXPECT_EQ(seen[3], 33);
  EXPECT_EQ(seen[4], 8);
  EXPECT_EQ(seen[15], 12);
  EXPECT_EQ(seen[16] + dropped, 35);
  EXPECT_EQ(seen[27], 1);
  // The 33 lines alone give 66 points, so passing this needs at least one point checked on a line
  // string or an arc.
  EXPECT_GT(checkedPoints, 33 * 2);
}
} // namespace
