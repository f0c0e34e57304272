// Fills of closed DGN elements as hatches: SOLID, gradient and pattern
// hatches over a boundary entity or a point loop, and the pieces they are
// made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "fills/DgnHatchFills.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "linkages/DgHatchPatternKinds.h"
#include "module/DgModule.h"
#include "polylines/DgnChainPolylines.h"
#include "viewflags/OdDgnImportViewFlags.h"

using namespace TD_DGN_IMPORT;

namespace
{
// The fixture offers one 10 by 5 rectangle in two forms: a closed polyline in model space and a
// DGN shape that is in no drawing. A typical test puts fills on the shape, imports them over the
// polyline and reads the hatches back from the block.
class Fills : public ::testing::Test
{
protected:
  // Members are constructed in this order and destroyed in reverse, so the module is up before the
  // first DGN object is created and goes down after the last pointer here is released.
  OdDgModuleScope module;
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr space;
  OdDbPolylinePtr boundary;
  OdSmartPtr<OdDgShape2d> shape;

  void SetUp() override
  {
    space = db->getModelSpaceId().openObject(OdDb::kForWrite);
    const OdGePoint2d corners[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    boundary = OdDbPolyline::createObject();
    shape = OdDgShape2d::createObject();
    for (unsigned i = 0; i < 4; ++i)
    {
      boundary->addVertexAt(i, corners[i]);
      shape->addVertex(corners[i]);
    }
    // The shape closes by repeating its first corner and so has five vertices; the polyline has
    // four and a closed flag.
    shape->addVertex(corners[0]);
    boundary->setClosed(true);
    // Appending gives the polyline its object id, which the associations and the handle
    // comparisons below rest on.
    space->appendOdDbEntity(boundary.get());
  }

  // Gives the shape one family of parallel lines: index 0 of the spacing and angle, the angle in
  // radians. A failing ASSERT here ends this helper, not the test that called it, which goes on
  // without the pattern.
  void addLinearPattern(double spacing, double angle)
  {
    OdDgHatchPatternEntry entry;
    entry.type = OdDgHatchPatternEntry::kLinear;
    entry.pattern = createHatchPattern(OdDgHatchPattern::kLinearPattern);
    OdDgHatchPattern* p = static_cast<OdDgHatchPattern*>(entry.pattern.get());
    p->setSpacing(0, spacing);
    p->setAngle(0, angle);
    ASSERT_TRUE(shape->setHatchPattern(entry));
  }

  // Collects the hatches in the block's iteration order, which the tests use as indexes: a solid
  // or gradient fill comes before the pattern hatch of the same import. Other entities, such as
  // the boundary, give a null cast and are passed over.
  std::vector<OdDbHatchPtr> hatches()
  {
    std::vector<OdDbHatchPtr> out;
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
      if (OdDbHatchPtr h = OdDbHatch::cast(it->objectId().openObject().get()))
        out.push_back(h);
    return out;
  }

  // Compares with the boundary's id at the time of the call, not one kept from before the import,
  // because a solid fill moves the boundary to another id. Looks at loop 0 alone, which must name
  // exactly one entity.
  void expectAssociatedToBoundary(const OdDbHatch* h)
  {
    EXPECT_TRUE(h->associative());
    OdDbObjectIdArray ids;
    h->getAssocObjIdsAt(0, ids);
    ASSERT_EQ(1u, ids.size());
    EXPECT_EQ(boundary->objectId(), ids[0]);
  }
};

TEST_F(Fills, SolidFillAndLinearPatternGiveTwoAssociativeHatches)
{
  ASSERT_TRUE(shape->setFillColor(3, true));
  addLinearPattern(2.0, 0.5);
  const OdDbHandle before = boundary->objectId().handle();
  importElementFills(shape.get(), boundary.get(), space.get());
  const std::vector<OdDbHatchPtr> h = hatches();
  ASSERT_EQ(2u, h.size());
  EXPECT_EQ(OdString(L"SOLID"), h[0]->patternName());
  // The fill took the boundary's place; the boundary moved to a new id.
  EXPECT_EQ(before, h[0]->objectId().handle());
  EXPECT_NE(before, boundary->objectId().handle());
  expectAssociatedToBoundary(h[0].get());
  EXPECT_EQ(OdString(L"HATCH"), h[1]->patternName());
  EXPECT_EQ(OdDbHatch::kUserDefined, h[1]->patternType());
  EXPECT_NEAR(0.5, h[1]->patternAngle(), 1e-12);
  expectAssociatedToBoundary(h[1].get());
  // One family of lines, 2.0 apart across the lines.
  const std::vector<OdDbHatch::PatternLine> lines = h[1]->patternLines();
  ASSERT_EQ(1u, lines.size());
  // Only the length of the offset is compared, so the test leaves open to which side of a line the
  // next one is laid.
  EXPECT_NEAR(2.0, lines[0].offset.length(), 1e-12);
  EXPECT_NEAR(0.5, lines[0].angle, 1e-12);
}

TEST_F(Fills, GradientAndPatternGiveAGradientHatchAndAPatternHatch)
{
  OdDgGradientFill g;
  g.setType(OdDgGradientFill::kCylindrical);
  g.setInvertFlag(true);
  ASSERT_TRUE(shape->setGradientFill(g));
  addLinearPattern(1.0, 0.0);
  importElementFills(shape.get(), boundary.get(), space.get());
  const std::vector<OdDbHatchPtr> h = hatches();
  ASSERT_EQ(2u, h.size());
  EXPECT_TRUE(h[0]->isGradient());
  EXPECT_EQ(OdString(L"INVCYLINDER"), h[0]->gradientName());
  expectAssociatedToBoundary(h[0].get());
  EXPECT_EQ(OdString(L"HATCH"), h[1]->patternName());
  expectAssociatedToBoundary(h[1].get());
}

// Runs the same shape, which carries both a solid fill and a linear pattern, under three switch
// settings. Hatches of earlier rows stay in the block, so a row is checked from the count before
// it: the first adds SOLID at index 0, the second HATCH at index 1, and the third leaves the count
// at 2.
TEST_F(Fills, ViewSwitchesGateFillsAndPatterns)
{
  struct Case
  {
    bool fill, patterns;
    std::vector<OdString> names;
  };
  const std::vector<Case> cases = {
      {true, false, {L"SOLID"}},
      {false, true, {L"HATCH"}},
      {false, false, {}},
  };
  ASSERT_TRUE(shape->setFillColor(5, true));
  addLinearPattern(1.5, 0.0);
  for (const Case& c : cases)
  {
    // The view flags are pushed on this context's own stack, so popping the context drops them and
    // the next row starts from fresh ones.
    pushImportContext(nullptr, false);
    OdDgnImportViewFlags flags = OdDgnImportViewFlags::getCurrent();
    flags.setShowFill(c.fill);
    flags.setShowPatterns(c.patterns);
    flags.pushCurrent();
    // A boundary of its own for the row: a solid fill takes over the id of the polyline it is laid
    // on, so a shared one would change between rows.
    OdDbPolylinePtr b = OdDbPolyline::createObject();
    for (unsigned i = 0; i < boundary->numVerts(); ++i)
    {
      OdGePoint2d p;
      boundary->getPointAt(i, p);
      b->addVertexAt(i, p);
    }
    b->setClosed(true);
    space->appendOdDbEntity(b.get());
    const size_t before = hatches().size();
    importElementFills(shape.get(), b.get(), space.get());
    const std::vector<OdDbHatchPtr> h = hatches();
    // Popped ahead of the checks, because a failing ASSERT leaves the test at once and would skip
    // the pop.
    popImportContext();
    ASSERT_EQ(before + c.names.size(), h.size());
    for (size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(c.names[i], h[before + i]->patternName());
  }
}

// Calls importPatternHatches directly, without importElementFills. The spacing 1e-12 is finite and
// not zero, so its row covers one that is merely too small. The block is shared by the rows, so a
// hatch left by one would fail the later ones too.
TEST_F(Fills, PatternsThatLayNoLinesLeaveNoHatch)
{
  // A zero or non-finite spacing would lay lines without end: the pattern
  // hatch, already in the block, goes again.
  for (double spacing : {0.0, double(NAN), 1e-12})
  {
    OdDgHatchPatternEntry entry;
    entry.type = OdDgHatchPatternEntry::kLinear;
    entry.pattern = createHatchPattern(OdDgHatchPattern::kLinearPattern);
    static_cast<OdDgHatchPattern*>(entry.pattern.get())->setSpacing(0, spacing);
    ASSERT_TRUE(shape->setHatchPattern(entry));
    OdDbObjectIdArray ids;
    ids.append(boundary->objectId());
    // The empty point array goes with the false after the ids: the loop is taken from the boundary
    // entity. The test that passes points has true there.
    importPatternHatches(shape.get(), OdGePoint3dArray(), ids, false, space.get(), true, boundary->objectId());
    EXPECT_TRUE(hatches().empty()) << spacing;
  }
}

// The shape accepts the proxy pattern, so the empty result comes from the import passing over it,
// not from a shape without patterns.
TEST_F(Fills, ProxyPatternsAreNotImported)
{
  OdDgHatchPatternEntry entry;
  entry.type = OdDgHatchPatternEntry::kProxy;
  entry.pattern = createHatchPattern(OdDgHatchPattern::kProxyPattern);
  ASSERT_TRUE(shape->setHatchPattern(entry));
  importElementFills(shape.get(), boundary.get(), space.get());
  EXPECT_TRUE(hatches().empty());
}

// Checks the gradient on a free hatch, with no database. A hatch takes the first and last key with
// their positions and colours; the second row has a third key, green at 0.5, that must not show
// up. The white intensity differs from row to row and the expected colours stay pure, so it must
// not tint them.
TEST(FillsGradient, ColoursAndNamesOfGradients)
{
  struct Case
  {
    OdInt32 type;
    bool invert;
    std::vector<OdDgGradientKey> keys;
    double white;
    OdString name;
    std::vector<std::pair<double, OdCmEntityColor>> colors;
  };
  // The gradient keys hold red in the low byte, so 0x0000FF in the table is this red and 0xFF0000
  // this blue.
  const OdCmEntityColor red(255, 0, 0), blue(0, 0, 255);
  const std::vector<Case> cases = {
      {1, false, {{0.3, 0x0000FF}, {1.0, 0x0000FF}}, 0.5, L"LINEAR", {{0.3, red}, {1.0, red}}},
      {3, true, {{0.0, 0x0000FF}, {0.5, 0x00FF00}, {0.8, 0xFF0000}}, 0.0, L"INVCYLINDER", {{0.0, red}, {0.8, blue}}},
      {5, false, {{0.1, 0xFF0000}, {0.9, 0x0000FF}}, 1.0, L"HEMISPHERICAL", {{0.1, blue}, {0.9, red}}},
      {2, true, {{0.1, 0xFF0000}, {0.9, 0x0000FF}}, 1.0, L"INVCURVED", {{0.1, blue}, {0.9, red}}},
  };
  for (const Case& c : cases)
  {
    OdDgGradientFill g;
    g.setType(c.type);
    g.setInvertFlag(c.invert);
    g.setWhiteIntensity(c.white);
    // A gradient always has two keys at least; the inner ones are not
    // used.
    g.setKeys(c.keys);
    OdDbHatchPtr h = OdDbHatch::createObject();
    setHatchGradient(h.get(), g);
    EXPECT_EQ(c.name, h->gradientName());
    EXPECT_TRUE(h->isGradient());
    const auto colors = h->gradientColors();
    ASSERT_EQ(2u, colors.size()) << c.name;
    for (size_t i = 0; i < 2; ++i)
    {
      EXPECT_NEAR(c.colors[i].first, colors[i].first, 1e-12) << c.name;
      EXPECT_EQ(c.colors[i].second, colors[i].second) << c.name;
    }
    EXPECT_FALSE(h->gradientOneColorMode());
  }
  EXPECT_EQ(OdString(L"LINEAR"), gradientNameOf(9, false));
}

TEST(FillsPoints, HatchesFromPointLoops)
{
  const OdGePoint3dArray none;
  EXPECT_TRUE(createHatchFromPoints(none, true).isNull());
  // These four points lie in the plane z = x. The edge (1, 0, 1) crossed with the edge (0, 1, 0)
  // gives (-1, 0, 1), the normal expected below once it is scaled to unit length.
  OdGePoint3dArray tilted;
  tilted.append(OdGePoint3d(0, 0, 0));
  tilted.append(OdGePoint3d(1, 0, 1));
  tilted.append(OdGePoint3d(1, 1, 1));
  tilted.append(OdGePoint3d(0, 1, 0));
  OdDbHatchPtr h = createHatchFromPoints(tilted, true);
  ASSERT_FALSE(h.isNull());
  EXPECT_TRUE(h->normal().isEqualTo(OdGeVector3d(-1, 0, 1).normal(), OdGeTol(1e-9)));
  ASSERT_EQ(1, h->numLoops());
  EXPECT_EQ(OdDbHatch::kPolyline | OdDbHatch::kOutermost, h->loopTypeAt(0));
  // Without the normal, +Z: the points are taken as they lie.
  h = createHatchFromPoints(tilted, false);
  ASSERT_FALSE(h.isNull());
  EXPECT_TRUE(h->normal().isEqualTo(OdGeVector3d::kZAxis));
  // At x = 0 the plane asks for z = 0, so 5 leaves the four points without a common plane, and the
  // creation with a computed normal gives null.
  tilted[3].z = 5;  // off the plane
  EXPECT_TRUE(createHatchFromPoints(tilted, true).isNull());
}

// Here importPatternHatches makes the gradient hatch as well as the pattern hatch, without
// importElementFills. The geometry comes from the points, and the ids serve to tie the loops to
// the polyline.
TEST_F(Fills, PointLoopsAreAssociatedToTheirBoundary)
{
  OdDgGradientFill g;
  ASSERT_TRUE(shape->setGradientFill(g));
  addLinearPattern(1.0, 0.25);
  OdGePoint3dArray points;
  for (unsigned i = 0; i < boundary->numVerts(); ++i)
  {
    OdGePoint3d p;
    boundary->getPointAt(i, p);
    points.append(p);
  }
  OdDbObjectIdArray ids;
  ids.append(boundary->objectId());
  importPatternHatches(shape.get(), points, ids, true, space.get(), true, boundary->objectId());
  const std::vector<OdDbHatchPtr> h = hatches();
  ASSERT_EQ(2u, h.size());
  EXPECT_TRUE(h[0]->isGradient());
  EXPECT_EQ(OdString(L"HATCH"), h[1]->patternName());
  for (const OdDbHatchPtr& hatch : h)
  {
    // The loop is the points' own, and it names the boundary entity.
    EXPECT_EQ(OdDbHatch::kPolyline | OdDbHatch::kOutermost, hatch->loopTypeAt(0));
    expectAssociatedToBoundary(hatch.get());
  }
}

TEST_F(Fills, PatternLineStylesBecomeLinetypes)
{
  OdSmartPtr<OdDbSymbolTable> linetypes = OdDbSymbolTable::cast(db->getLinetypeTableId().openObject(OdDb::kForWrite).get());
  OdDbLinetypeTableRecordPtr dgn3 = OdDbLinetypeTableRecord::createObject();
  // Style 3 is expected to find this record by its name. No DGN5 is added, so style 5 in the table
  // falls back to the continuous linetype.
  dgn3->setName(L"DGN3");
  const OdDbObjectId dgn3Id = linetypes->add(dgn3.get());
  struct Case
  {
    OdInt32 style;
    OdDbObjectId expected;
  };
  const std::vector<Case> cases = {
      {3, dgn3Id},
      {OdInt32(0x7FFFFFFE), db->getLinetypeByBlockId()},
      {OdInt32(0x7FFFFFFF), db->getLinetypeByLayerId()},
      {0, db->getLinetypeContinuousId()},
      // A line code the drawing has no linetype for, and a style of no
      // DGN database, are drawn continuous.
      {5, db->getLinetypeContinuousId()},
      {12, db->getLinetypeContinuousId()},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgHatchPattern> pattern = createHatchPattern(OdDgHatchPattern::kLinearPattern);
    pattern->setSpacing(0, 1.0);
    pattern->setAngle(0, 0.0);
    odDgPatternValues(pattern.get())->setLineStyle(c.style);
    OdDbHatchPtr hatch = createHatchEntity();
    // Appended first, so that the hatch belongs to the drawing whose linetype table holds DGN3
    // before its line style is looked up.
    space->appendOdDbEntity(hatch.get());
    setHatchPatternLineSymbology(hatch.get(), nullptr, pattern.get());
    EXPECT_EQ(c.expected, hatch->linetypeId()) << c.style;
  }
}

TEST_F(Fills, PatternsAreLaidFromTheElementsReferencePoint)
{
  OdSmartPtr<OdDgShape2d> moved = OdDgShape2d::createObject();
  for (const OdGePoint2d& p : {OdGePoint2d(3, 4), OdGePoint2d(9, 4), OdGePoint2d(9, 8)})
    moved->addVertex(p);
  OdDbHatchPtr hatch = createHatchEntity();
  // The cross row adds the offset to the first vertex: (3, 4) + (1, 2) = (4, 6). The linear row
  // has no offset and keeps (3, 4).
  struct Case
  {
    int type;
    bool offset;
    OdGePoint2d expected;
  };
  // The first vertex of the shape, moved by the pattern's offset; DWG-style
  // patterns lay from the origin whatever they carry.
  for (const Case& c : {Case{OdDgHatchPattern::kLinearPattern, false, {3, 4}},
                        Case{OdDgHatchPattern::kCrossPattern, true, {4, 6}},
                        Case{OdDgHatchPattern::kDWGPattern, true, {0, 0}}})
  {
    OdSmartPtr<OdDgHatchPattern> pattern = createHatchPattern(c.type);
    if (c.offset)
      pattern->setOffset(OdGePoint3d(1, 2, 0));
    EXPECT_TRUE(getHatchPatternOrigin(moved.get(), pattern.get(), hatch.get()).isEqualTo(c.expected)) << c.type;
  }
  EXPECT_TRUE(getHatchPatternOrigin(nullptr, nullptr, hatch.get()).isEqualTo(OdGePoint2d(0, 0)));
}

// The pattern is given hatch lines but no name, and the import supplies _USER. Angle and dashes
// arrive unchanged; in a dash list a positive number is a drawn length and a negative one a gap,
// so this line draws 0.5 and skips 0.25.
TEST_F(Fills, DwgPatternWithoutNameIsUser)
{
  OdDgHatchPatternEntry entry;
  entry.type = OdDgHatchPatternEntry::kDWG;
  entry.pattern = createHatchPattern(OdDgHatchPattern::kDWGPattern);
  DWGHatchLine line;
  line.angle = 0.25;
  line.offset = OdGeVector2d(0.1, 1.0);
  line.dashes = {0.5, -0.25};
  odDgPatternValues(static_cast<OdDgHatchPattern*>(entry.pattern.get()))->setHatchLines({line});
  ASSERT_TRUE(shape->setHatchPattern(entry));
  OdDbObjectIdArray ids;
  ids.append(boundary->objectId());
  importPatternHatches(shape.get(), OdGePoint3dArray(), ids, false, space.get(), false, OdDbObjectId());
  const std::vector<OdDbHatchPtr> h = hatches();
  ASSERT_EQ(1u, h.size());
  EXPECT_EQ(OdString(L"_USER"), h[0]->patternName());
  EXPECT_TRUE(h[0]->originPoint().isEqualTo(OdGePoint2d(0, 0)));
  const std::vector<OdDbHatch::PatternLine> lines = h[0]->patternLines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_NEAR(0.25, lines[0].angle, 1e-12);
  EXPECT_EQ((std::vector<double>{0.5, -0.25}), lines[0].dashes);
}

TEST_F(Fills, PatternFamiliesKeepTheirBasePointsFromTheOrigin)
{
  // A linear pattern on a shape that starts at (3, 4): its one family lies
  // half a unit off the origin, across the pattern's direction.
  OdSmartPtr<OdDgShape2d> moved = OdDgShape2d::createObject();
  for (const OdGePoint2d& p : {OdGePoint2d(3, 4), OdGePoint2d(9, 4), OdGePoint2d(9, 8), OdGePoint2d(3, 4)})
    moved->addVertex(p);
  const double quarter = std::atan(1.0) * 2.0;
  {
    OdDgHatchPatternEntry entry;
    entry.type = OdDgHatchPatternEntry::kLinear;
    entry.pattern = createHatchPattern(OdDgHatchPattern::kLinearPattern);
    OdDgHatchPattern* p = static_cast<OdDgHatchPattern*>(entry.pattern.get());
    // Laid from (3, 4) at a quarter turn, the half unit (0, 0.5) turns into (-0.5, 0), which gives
    // the base (2.5, 4.0) expected below.
    p->setSpacing(0, 2.0);
    p->setAngle(0, quarter);
    ASSERT_TRUE(moved->setHatchPattern(entry));
  }
  // A DWG-style pattern lays from (0, 0): every family keeps the base its
  // line carries, the first one too.
  {
    DWGHatchLine first, second;
    first.base = OdGePoint2d(0.3, 0.7);
    first.offset = OdGeVector2d(0.0, 1.0);
    second.angle = quarter;
    second.base = OdGePoint2d(1.0, 2.0);
    second.offset = OdGeVector2d(0.0, 1.5);
    OdDgHatchPatternEntry entry;
    entry.type = OdDgHatchPatternEntry::kDWG;
    entry.pattern = createHatchPattern(OdDgHatchPattern::kDWGPattern);
    odDgPatternValues(static_cast<OdDgHatchPattern*>(entry.pattern.get()))->setHatchLines({first, second});
    ASSERT_TRUE(shape->setHatchPattern(entry));
  }
  // Both imports use the fixture's polyline as their loop, although the moved shape has another
  // outline: the bases expected below follow the element's first vertex and the pattern's lines,
  // not the loop.
  OdDbObjectIdArray ids;
  ids.append(boundary->objectId());
  importPatternHatches(moved.get(), OdGePoint3dArray(), ids, false, space.get(), false, OdDbObjectId());
  importPatternHatches(shape.get(), OdGePoint3dArray(), ids, false, space.get(), false, OdDbObjectId());
  const std::vector<OdDbHatchPtr> h = hatches();
  ASSERT_EQ(2u, h.size());
  // The rows follow the order of the two import calls, and the hatches come back in that order.
  struct Expected
  {
    const wchar_t* name;
    std::vector<OdGePoint2d> bases;
  } expected[] = {{L"HATCH", {OdGePoint2d(2.5, 4.0)}},
                  {L"_USER", {OdGePoint2d(0.3, 0.7), OdGePoint2d(1.0, 2.0)}}};
  for (std::size_t i = 0; i < 2; ++i)
  {
    EXPECT_EQ(OdString(expected[i].name), h[i]->patternName());
    const std::vector<OdDbHatch::PatternLine> lines = h[i]->patternLines();
    ASSERT_EQ(expected[i].bases.size(), lines.size()) << i;
    for (std::size_t k = 0; k < lines.size(); ++k)
      EXPECT_TRUE(lines[k].basePoint.isEqualTo(expected[i].bases[k], OdGeTol(1e-9)))
          << i << " " << k << ": " << lines[k].basePoint.x << ", " << lines[k].basePoint.y;
  }
}

// A multiline can hold several patterns, but one import lays a single hatch. In the first row the
// proxy is skipped, the linear pattern taken and the cross pattern after it ignored; in the second
// the cross pattern comes first and wins. Proxies alone give nothing.
TEST_F(Fills, MultilineTakesItsFirstPatternThatIsNoProxy)
{
  // Each multiline pattern list in order, and the one pattern hatch it
  // gives (empty: none).
  struct Case
  {
    std::vector<OdDgHatchPattern::PatternType> patterns;
    const wchar_t* hatch;
  };
  const Case cases[] = {
      {{OdDgHatchPattern::kProxyPattern, OdDgHatchPattern::kLinearPattern, OdDgHatchPattern::kCrossPattern},
       L"HATCH"},
      {{OdDgHatchPattern::kCrossPattern, OdDgHatchPattern::kLinearPattern}, L"CROSSHATCH"},
      {{OdDgHatchPattern::kProxyPattern, OdDgHatchPattern::kProxyPattern}, L""},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgMultiline> ml = OdDgMultiline::createObject();
    for (OdDgHatchPattern::PatternType type : c.patterns)
    {
      OdDgHatchPatternEntry entry;
      // The entry's type and the type of the pattern inside it are separate values, so they are
      // set in step here.
      entry.type = type == OdDgHatchPattern::kProxyPattern   ? OdDgHatchPatternEntry::kProxy
                   : type == OdDgHatchPattern::kCrossPattern ? OdDgHatchPatternEntry::kCross
                                                             : OdDgHatchPatternEntry::kLinear;
      entry.pattern = createHatchPattern(type);
      OdDgHatchPattern* p = static_cast<OdDgHatchPattern*>(entry.pattern.get());
      p->setSpacing(0, 1.5);
      p->setSpacing(1, 2.5);
      ml->addHatchPattern(entry);
    }
    ASSERT_EQ(c.patterns.size(), ml->getHatchPatternCount());
    const size_t before = hatches().size();
    OdDbObjectIdArray ids;
    ids.append(boundary->objectId());
    importPatternHatches(ml.get(), OdGePoint3dArray(), ids, false, space.get(), true, boundary->objectId());
    const std::vector<OdDbHatchPtr> h = hatches();
    if (!*c.hatch)
    {
      EXPECT_EQ(before, h.size());
      continue;
    }
    ASSERT_EQ(before + 1, h.size()) << OdString(c.hatch);
    EXPECT_EQ(OdString(c.hatch), h.back()->patternName());
    expectAssociatedToBoundary(h.back().get());
  }
}

TEST_F(Fills, HatchesOverBoundaryEntities)
{
  OdDbPolylinePtr second = OdDbPolyline::createObject();
  for (unsigned i = 0; i < 3; ++i)
    second->addVertexAt(i, OdGePoint2d(20 + i, i * i));
  second->setClosed(true);
  space->appendOdDbEntity(second.get());
  OdDbObjectIdArray both;
  both.append(boundary->objectId());
  both.append(second->objectId());
  struct Case
  {
    bool oneLoopPerEntity;
    int loops;
    bool associative;
  };
  // One loop per entity gives two loops and a hatch that is not associative; with both entities in
  // one loop the hatch is associative and the loop names their ids in the order given.
  for (const Case& c : {Case{true, 2, false}, Case{false, 1, true}})
  {
    OdDbHatchPtr hatch = createHatchFromLoopIds(both, c.oneLoopPerEntity, false);
    ASSERT_FALSE(hatch.isNull());
    EXPECT_EQ(c.loops, hatch->numLoops());
    EXPECT_EQ(c.associative, hatch->associative());
    // The last argument of the call was false, so the normal is +Z and not computed.
    EXPECT_TRUE(hatch->normal().isEqualTo(OdGeVector3d::kZAxis));
    if (c.associative)
    {
      // The loop names its entities by handle: they are found once the
      // hatch is in their drawing, as the import puts it.
      space->appendOdDbEntity(hatch.get());
      OdDbObjectIdArray ids;
      hatch->getAssocObjIdsAt(0, ids);
      ASSERT_EQ(2u, ids.size());
      EXPECT_EQ(both[0], ids[0]);
      EXPECT_EQ(both[1], ids[1]);
    }
  }
  EXPECT_TRUE(createHatchFromLoopIds(OdDbObjectIdArray(), false, true).isNull());
}

// A line lies in no single plane and is passed over, so the answer comes from the first id in the
// list with a normal. The first two rows show that order decides: the circle's X axis when it
// stands before the polyline, the polyline's Y axis when that comes first.
TEST_F(Fills, LoopNormalComesFromTheFirstEntityThatHasOne)
{
  OdDbLinePtr line = OdDbLine::createObject();
  line->setEndPoint(OdGePoint3d(1, 1, 1));
  space->appendOdDbEntity(line.get());
  OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setRadius(2.0);
  circle->setNormal(OdGeVector3d::kXAxis);
  space->appendOdDbEntity(circle.get());
  boundary->setNormal(OdGeVector3d::kYAxis);
  struct Case
  {
    std::vector<OdDbObjectId> ids;
    bool found;
    OdGeVector3d normal;
  };
  const Case cases[] = {
      {{line->objectId(), circle->objectId(), boundary->objectId()}, true, OdGeVector3d::kXAxis},
      {{boundary->objectId(), circle->objectId()}, true, OdGeVector3d::kYAxis},
      {{line->objectId()}, false, OdGeVector3d()},
      {{}, false, OdGeVector3d()},
  };
  for (const Case& c : cases)
  {
    OdDbObjectIdArray ids;
    for (const OdDbObjectId& id : c.ids)
      ids.append(id);
    OdGeVector3d normal;
    ASSERT_EQ(c.found, getLoopNormal(ids, normal)) << c.ids.size();
    if (c.found)
      EXPECT_TRUE(normal.isEqualTo(c.normal));
  }
  // With the normal computed, the hatch lies in the boundary's plane.
  OdDbObjectIdArray ids;
  ids.append(circle->objectId());
  OdDbHatchPtr hatch = createHatchFromLoopIds(ids, true, true);
  ASSERT_FALSE(hatch.isNull());
  EXPECT_TRUE(hatch->normal().isEqualTo(OdGeVector3d::kXAxis));
}

TEST(FillsElevation, HatchElevationComesFromTheElementsStartPoint)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(1, 2, 7));
  line->setEndPoint(OdGePoint3d(5, 2, 7));
  OdSmartPtr<OdDgLine2d> flat = OdDgLine2d::createObject();
  // getCurveStartPoint answers 0 when it found a 3D start point; a 2D line and a null element both
  // give 5.
  OdGePoint3d start;
  ASSERT_EQ(0u, getCurveStartPoint(line.get(), start));
  EXPECT_TRUE(start.isEqualTo(OdGePoint3d(1, 2, 7)));
  EXPECT_EQ(5u, getCurveStartPoint(flat.get(), start));
  EXPECT_EQ(5u, getCurveStartPoint(nullptr, start));

  // The hatch's plane is moved through the start point, whatever
  // elevation it had; elements without a 3D start point leave it.
  struct Case
  {
    const OdDgElement* element;
    OdGeVector3d normal;
    double elevation;
    double expected;
  };
  // Elevation is measured along the normal. The start point (1, 2, 7) gives 7 along +Z and -7
  // along -Z. The line's row with 3.0 shows that the old elevation is replaced, not added to, as
  // that would give 10; the 2D line keeps its 3.0.
  const Case cases[] = {
      {line.get(), OdGeVector3d::kZAxis, 0.0, 7.0},
      {line.get(), OdGeVector3d::kZAxis, 3.0, 7.0},
      {line.get(), -OdGeVector3d::kZAxis, 0.0, -7.0},
      {line.get(), OdGeVector3d::kZAxis, 7.0, 7.0},
      {flat.get(), OdGeVector3d::kZAxis, 3.0, 3.0},
  };
  for (const Case& c : cases)
  {
    OdDbHatchPtr hatch = createHatchEntity();
    hatch->setNormal(c.normal);
    hatch->setElevation(c.elevation);
    setHatchElevationFromElement(hatch.get(), c.element);
    EXPECT_NEAR(c.expected, hatch->elevation(), 1e-12) << c.elevation;
  }
}

// Real drawings: the filled complex shapes of Reference.dgn over their own
// outline (the chain made one polyline), the filled ellipses of
// REFERENCE.dgn and the DWG-style patterns of problem_dims.dgn's cells over
// their boxes.
struct RealFill
{
  // Compared with the end of a path, case included. The leading slash makes it match whole file
  // names, and the case tells Reference.dgn from REFERENCE.dgn.
  const char* file;
  OdInt32 type;
  // True takes the outline from the element's own curve chain, which a complex shape has; false
  // lays the fill over the element's bounding box.
  bool chainOutline;
  const wchar_t* pattern;  // the name every new hatch carries; null: any user pattern
};

// Builds the element's bounding rectangle as a closed polyline in the block, dropping z. Gives
// null when the element has no valid extents, which the caller must check.
OdDbEntityPtr boxOf(const OdDgGraphicsElement* ge, OdDbBlockTableRecord* block)
{
  OdGeExtents3d ext;
  if (ge->getGeomExtents(ext) != eOk || !ext.isValidExtents())
    return OdDbEntityPtr();
  OdDbPolylinePtr b = OdDbPolyline::createObject();
  const OdGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  b->addVertexAt(0, OdGePoint2d(lo.x, lo.y));
  b->addVertexAt(1, OdGePoint2d(hi.x, lo.y));
  b->addVertexAt(2, OdGePoint2d(hi.x, hi.y));
  b->addVertexAt(3, OdGePoint2d(lo.x, hi.y));
  b->setClosed(true);
  block->appendOdDbEntity(b.get());
  return b;
}

TEST(FillsRealFiles, FillsOfTheTestDrawings)
{
  const RealFill cases[] = {
      {"/Reference.dgn", 14, true, L"SOLID"},
      {"/REFERENCE.dgn", 15, false, L"SOLID"},
      {"/problem_dims.dgn", 2, false, nullptr},
  };
  std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  for (const RealFill& c : cases)
  {
    SCOPED_TRACE(c.file);
    std::string path;
    // The size is compared first, because the subtraction is unsigned and would wrap for a path
    // shorter than the name.
    for (const std::string& f : files)
      if (f.size() > std::strlen(c.file) && f.compare(f.size() - std::strlen(c.file), std::string::npos, c.file) == 0)
        path = f;
    ASSERT_FALSE(path.empty());
    OdDgDatabasePtr dgn = services->createDatabase();
    dgn->readFile(OdString(path.c_str()));
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDgModelPtr model = dgn->getActiveModelId().openObject();
    ASSERT_FALSE(model.isNull());
    int filled = 0;
    for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
    {
      OdDgElementPtr e = it->item().openObject();
      const OdDgGraphicsElement* ge = dynamic_cast<const OdDgGraphicsElement*>(e.get());
      if (!ge || ge->getElementType() != c.type || (ge->getFillType() == 0 && ge->getHatchPatternCount() == 0))
        continue;
      OdDbEntityPtr boundary;
      if (c.chainOutline)
      {
        const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(ge);
        ASSERT_NE(nullptr, chain);
        ASSERT_TRUE(importComplexChainAsPolyline(ge, chain->createIterator().get(), space.get(), boundary, true));
      }
      else
        boundary = boxOf(ge, space.get());
      ASSERT_FALSE(boundary.isNull());
      const OdDbHandle before = boundary->objectId().handle();
      std::vector<OdDbObjectId> old;
      for (OdDbObjectIteratorPtr s = space->newIterator(); !s->done(); s->step())
        old.push_back(s->objectId());
      importElementFills(e.get(), boundary.get(), space.get());
      // A hatch counts as added when its id is not in the old list, or when it carries the
      // boundary's former handle. The second test is needed because a solid fill takes over an id
      // that was already listed.
      std::vector<OdDbHatchPtr> added;
      for (OdDbObjectIteratorPtr s = space->newIterator(); !s->done(); s->step())
        if (std::find(old.begin(), old.end(), s->objectId()) == old.end() || s->objectId().handle() == before)
          if (OdDbHatchPtr h = OdDbHatch::cast(s->objectId().openObject().get()))
            added.push_back(h);
      ASSERT_FALSE(added.empty());
      for (const OdDbHatchPtr& h : added)
      {
        if (c.pattern)
          EXPECT_EQ(OdString(c.pattern), h->patternName());
        else
        {
          EXPECT_EQ(OdDbHatch::kUserDefined, h->patternType());
          EXPECT_FALSE(h->patternLines().empty());
        }
        // Each is bound to the boundary, which now has an id of its own.
        OdDbObjectIdArray ids;
        h->getAssocObjIdsAt(0, ids);
        ASSERT_EQ(1u, ids.size());
        EXPECT_EQ(boundary->objectId(), ids[0]);
      }
      // A solid fill takes the boundary's place.
      if (ge->getFillType() == 1)
        EXPECT_EQ(before, added.front()->objectId().handle());
      ++filled;
    }
    // Without this the test would pass on a drawing where no element met the filter.
    EXPECT_GT(filled, 0);
  }
}
} // namespace
