// Symbol patterns as hatches: the lattice families of single pieces in a
// tile, whole cells through the converter, the hatch that takes them (name,
// angle, scale, colour, linetype, the cache of an import) and the block of
// exploded symbols for a cell that gives no families.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unistd.h>
#include <string>
#include <vector>

#include "../dgn_testkit/DgSharedCellBuild.h"
#include "../dgn_testkit/DgnLoadedElements.h"
#include "../dgn_testkit/V7TestFiles.h"
#include "ImportTestKit.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdGeMatrix2d.h"
#include "OdRxObjectImpl.h"
#include "cells/DgSharedCellElements.h"
#include "context/DgnImportContext.h"
#include "fills/DgnHatchFills.h"
#include "fills/DgnSymbolPatterns.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgHatchPatternKinds.h"

using namespace TD_DGN_IMPORT;

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// The converter is a reference-counted class; this wrapper lets a test keep it as a plain local
// object.
typedef OdStaticRxObject<OdDgnImportSymbolToHatchConverter> Converter;

// Positive entries are drawn, negative ones are gaps and zero is a dot. The ASSERT leaves only
// this helper: it keeps the loop from reading past the shorter list, but the calling test goes on.
void expectDashes(const std::vector<double>& expected, const std::vector<double>& actual, double tol)
{
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(expected[i], actual[i], tol) << "dash " << i;
}

// One period of a family's dashes: as long as its lattice vector.
double period(const OdHatchPatternLine& line)
{
  // Gaps are stored as negative lengths, so the magnitudes are summed. For the 30 degree family
  // 0.5 + 0.65469 + 110.84978 gives about 112.0045.
  double sum = 0.0;
  for (double d : line.dashes)
    sum += std::fabs(d);
  return sum;
}

// Where the drawn dash of a family's line through its base point starts
// again one line further on: the family repeats with the tile when that
// point, taken modulo the tile, is the base point again.
OdGePoint2d nextLineDashStart(const OdHatchPatternLine& line)
{
  // The offset is given in the frame of the line, x along it and y across it, and has to be turned
  // by the line's angle before it is added. At 90 degrees an offset of (0, 1) becomes (-1, 0).
  const double c = std::cos(line.angle), s = std::sin(line.angle);
  return line.basePoint + OdGeVector2d(line.offset.x * c - line.offset.y * s, line.offset.x * s + line.offset.y * c);
}

double modulo(double v, double m) { return v - std::floor(v / m + 1e-9) * m; }

// The offset is in the line's own frame, and an offset.x of NAN means that the shift along the
// line is not compared for that case. Dashes cover one full period.
struct SegmentCase
{
  const char* what;
  OdGePoint2d from, to;
  double angleDeg;
  OdGeVector2d offset;
  std::vector<double> dashes;
};

TEST(SymbolLattice, PiecesInAUnitTileGiveTheirFamilies)
{
  const double c30 = std::cos(30 * kDegree), s30 = std::sin(30 * kDegree);
  // In the second case the piece runs from 0.2 to 0.7 in a tile one unit wide: a gap of 0.2, a
  // dash of 0.5 and a gap of 0.3. In the last one the direction is replaced by that of the lattice
  // vector (97, 56), whose angle is 29.99868 degrees and whose length is 112.0045; the lines lie 1
  // / 112.0045 = 0.0089282 apart.
  const SegmentCase cases[] = {
      {"horizontal edge to edge: continuous", {0, 0.25}, {1, 0.25}, 0, {0, 1}, {1}},
      {"horizontal inside: gap, dash, gap", {0.2, 0.5}, {0.7, 0.5}, 0, {0, 1}, {-0.2, 0.5, -0.3}},
      {"vertical from the bottom", {0.4, 0}, {0.4, 0.6}, 90, {0, 1}, {0.6, -0.4}},
      {"a point is a dot", {0.3, 0.3}, {0.3, 0.3}, 0, {0, 1}, {0, -1}},
      {"the diagonal is shallow and continuous", {0, 0}, {1, 1}, 45, {std::sqrt(0.5), std::sqrt(0.5)},
       {std::sqrt(2.0)}},
      // i = 56, m = 97 (deviation 0.0052), D = 41.
      {"30 degrees, length 0.5", {0, 0}, {0.5 * c30, 0.5 * s30}, 29.99868, {NAN, 0.0089282},
       {0.5, -0.65469, -110.84978}},
  };
  for (const SegmentCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Families pile up in a converter, so each case needs its own to end up with exactly one line.
    Converter converter;
    ASSERT_TRUE(converter.setTile(OdGePoint2d(0, 0), 1.0, 1.0));
    converter.addSegment(c.from, c.to);
    ASSERT_EQ(1u, converter.lines().size());
    const OdHatchPatternLine& line = converter.lines()[0];
    // The tolerance is tight enough to tell 29.99868 from a plain 30 degrees, so the test insists
    // on the lattice direction.
    EXPECT_NEAR(c.angleDeg, line.angle / kDegree, 1e-5);
    // The shift along the line is checked by the repetition test below.
    if (std::isfinite(c.offset.x))
    {
      EXPECT_NEAR(c.offset.x, line.offset.x, 1e-5);
    }
    EXPECT_NEAR(c.offset.y, line.offset.y, 1e-7);
    expectDashes(c.dashes, line.dashes, 1e-5);
  }
}

TEST(SymbolLattice, TheThirtyDegreeFamilyRepeatsWithTheTile)
{
  Converter converter;
  ASSERT_TRUE(converter.setTile(OdGePoint2d(0, 0), 1.0, 1.0));
  // A start away from the tile corner, so that a wrong shift along the line cannot hide behind a
  // base point of zero.
  const OdGePoint2d start(0.1, 0.2);
  converter.addSegment(start, start + OdGeVector2d(std::cos(30 * kDegree), std::sin(30 * kDegree)) * 0.5);
  ASSERT_EQ(1u, converter.lines().size());
  const OdHatchPatternLine& line = converter.lines()[0];
  // A period is the lattice vector (97, 56): its length.
  EXPECT_NEAR(std::hypot(97.0, 56.0), period(line), 1e-9);
  // The next line's dash starts on a copy of the piece in another tile.
  const OdGePoint2d next = nextLineDashStart(line);
  EXPECT_NEAR(start.x, modulo(next.x, 1.0), 1e-6);
  EXPECT_NEAR(start.y, modulo(next.y, 1.0), 1e-6);
}

TEST(SymbolLattice, APieceAndItsReverseGiveOneFamily)
{
  const OdGePoint2d a(0.1, 0.2), b(0.45, 0.9), c(0.8, 0.3);
  // The three pieces cover a steep rise, a shallow rise and one that runs to the left, in a tile
  // that is not square. The point b with y 0.9 lies above the tile height of 0.7, so pieces that
  // leave the tile are covered too.
  for (const auto& piece : {std::make_pair(a, b), std::make_pair(a, c), std::make_pair(c, b)})
  {
    Converter forward, backward;
    ASSERT_TRUE(forward.setTile(OdGePoint2d(0, 0), 1.0, 0.7));
    ASSERT_TRUE(backward.setTile(OdGePoint2d(0, 0), 1.0, 0.7));
    forward.addSegment(piece.first, piece.second);
    backward.addSegment(piece.second, piece.first);
    ASSERT_EQ(1u, forward.lines().size());
    ASSERT_EQ(1u, backward.lines().size());
    // The direction in which a piece was drawn must leave no trace, not even in the base point or
    // in the order of the dashes.
    const OdHatchPatternLine &f = forward.lines()[0], &r = backward.lines()[0];
    EXPECT_DOUBLE_EQ(f.angle, r.angle);
    EXPECT_TRUE(f.basePoint.isEqualTo(r.basePoint));
    EXPECT_TRUE(f.offset.isEqualTo(r.offset));
    expectDashes(f.dashes, r.dashes, 1e-12);
  }
}

TEST(SymbolLattice, ThePieceAfterASnappedOneStartsAtTheSnappedEnd)
{
  Converter converter;
  ASSERT_TRUE(converter.setTile(OdGePoint2d(0, 0), 10.0, 10.0));
  // In tile units: (0.1, 0.1) -> (0.5, 0.103) snaps to horizontal, so the
  // corner moves to (0.5, 0.1), where the second piece then starts.
  const OdGePoint3d pts[3] = {{1, 1, 0}, {5, 1.03, 0}, {5, 6, 0}};
  // Both pieces have to go through one addPolyline call, because the moved corner is carried from
  // one piece to the next inside it.
  converter.addPolyline(3, pts);
  ASSERT_EQ(2u, converter.lines().size());
  EXPECT_NEAR(0.1, converter.lines()[0].basePoint.y, 1e-12);
  const OdHatchPatternLine& second = converter.lines()[1];
  // (0.5, 0.1) -> (0.5, 0.6) is vertical now: x 0.5, dashes from y 0.1.
  EXPECT_NEAR(kPi / 2, second.angle, 1e-12);
  EXPECT_NEAR(0.5, second.basePoint.x, 1e-12);
  // A vertical family starts its dashes at the bottom of the tile: a gap of 0.1 up to the piece,
  // the piece of 0.5, then 0.4 to the top, one tile height in all.
  expectDashes({-0.1, 0.5, -0.4}, second.dashes, 1e-12);
}

TEST(SymbolLattice, DegenerateTilesAndDenseFamiliesAreRefused)
{
  Converter flat;
  // A height of 1e-9 is refused by setTile itself, while the 1e-6 used below is accepted; there it
  // is the single pieces that fail.
  EXPECT_FALSE(flat.setTile(OdGePoint2d(0, 0), 1.0, 1e-9));
  EXPECT_FALSE(flat.setTile(OdGePoint2d(0, 0), 0.0, 1.0));
  struct Case
  {
    const char* what;
    OdGePoint2d from, to;
  } cases[] = {
      // In a tile a million times wider than high a 45 degree piece is
      // steep: its family would cross each tile a million times.
      {"steep in a flat tile", {0.1, 0.0}, {0.1 + 1e-6, 1e-6}},
      // Pointing down, the lattice point lies a million tiles along: the
      // search stops at its budget and finds none.
      {"falling in a flat tile", {0.1, 1e-6}, {0.1 + 1e-6, 0.0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Converter wide;
    ASSERT_TRUE(wide.setTile(OdGePoint2d(0, 0), 1.0, 1e-6));
    wide.addSegment(c.from, c.to);
    // A piece that gives no family is reported through problem() and not by an exception, so a
    // caller has to look at that text to learn that something was left out.
    EXPECT_TRUE(wide.lines().empty());
    EXPECT_FALSE(wide.problem().isEmpty());
  }
}

TEST(SymbolLattice, ATileOfNegativeSizeIsTheSameGrid)
{
  Converter negative, positive;
  ASSERT_TRUE(negative.setTile(OdGePoint2d(0, 0), -2.0, -1.0));
  ASSERT_TRUE(positive.setTile(OdGePoint2d(0, 0), 2.0, 1.0));
  // The scale must come out positive although the width was given as -2; a negative one would
  // mirror the finished pattern.
  EXPECT_DOUBLE_EQ(2.0, negative.unitScale());
  const OdGePoint3d piece[2] = {{0.2, 0.1, 0}, {1.1, 0.8, 0}};
  negative.addPolyline(2, piece);
  positive.addPolyline(2, piece);
  ASSERT_EQ(1u, negative.lines().size());
  ASSERT_EQ(1u, positive.lines().size());
  EXPECT_DOUBLE_EQ(positive.lines()[0].angle, negative.lines()[0].angle);
  EXPECT_TRUE(positive.lines()[0].offset.isEqualTo(negative.lines()[0].offset));
  expectDashes(positive.lines()[0].dashes, negative.lines()[0].dashes, 1e-12);
}

TEST(SymbolLattice, NoMoreFamiliesThanAHatchHolds)
{
  Converter converter;
  ASSERT_TRUE(converter.setTile(OdGePoint2d(0, 0), 1.0, 1.0));
  std::vector<OdGePoint3d> zigzag;
  // The limit plus 10 points make the limit plus 9 pieces, enough to run over it. The converter
  // then keeps exactly the limit and says so in problem(), instead of dropping everything.
  for (unsigned i = 0; i < OdDgnImportSymbolToHatchConverter::kMaxPatternLines + 10; ++i)
    zigzag.push_back(OdGePoint3d(double(i % 2) * 0.5, double(i) / 10000.0, 0));
  converter.addPolyline(OdInt32(zigzag.size()), zigzag.data());
  EXPECT_EQ(OdDgnImportSymbolToHatchConverter::kMaxPatternLines, converter.lines().size());
  EXPECT_FALSE(converter.problem().isEmpty());
}

// A DGN drawing with shared cell definitions and a shape to fill.
class SymbolPatterns : public importtest::DgnAndDrawing
{
protected:
  OdDbBlockTableRecordPtr space;
  OdDbPolylinePtr boundary;
  OdSmartPtr<OdDgShape2d> shape;
  OdDgModelPtr model;

  void SetUp() override
  {
    // The base class has to go first: drawing and dgn, both used right below, come from it.
    importtest::DgnAndDrawing::SetUp();
    space = drawing->getModelSpaceId().openObject(OdDb::kForWrite);
    const OdGePoint2d corners[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    boundary = OdDbPolyline::createObject();
    shape = OdDgShape2d::createObject();
    for (unsigned i = 0; i < 4; ++i)
    {
      boundary->addVertexAt(i, corners[i]);
      // The shape lies (100, 200) away from the polyline although both have the same 10 by 5
      // outline. A result at (100, 200) or (105, 202.5) therefore shows that it was taken from the
      // DGN shape and not from the boundary in the drawing.
      shape->addVertex(OdGePoint2d(corners[i].x + 100, corners[i].y + 200));
    }
    // The shape is closed by repeating its first vertex, the polyline by its closed flag.
    shape->addVertex(OdGePoint2d(corners[0].x + 100, corners[0].y + 200));
    boundary->setClosed(true);
    // The boundary needs an object id, because newHatch hands it to the loop by id.
    space->appendOdDbEntity(boundary.get());
    model = OdDgModel::cast(dgn->getDefaultModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
    model->addElement(shape.get());
  }

  OdSmartPtr<OdDgLine2d> line(const OdGePoint2d& a, const OdGePoint2d& b, OdUInt32 color)
  {
    OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    l->setColorIndex(color);
    return l;
  }

  OdSmartPtr<OdDgSharedCellDefinition> cell(const OdString& name, const std::vector<OdDgElementPtr>& children)
  {
    OdSmartPtr<OdDgSharedCellDefinition> d = dgntest::addSharedCellDefinition(*dgn, name);
    for (const OdDgElementPtr& c : children)
    {
      // The child joins the definition first and is moved afterwards. The two moves cancel each
      // other, so only the range is left as their effect.
      d->add(c.get());
      // A moved element takes its range from its geometry: an element
      // made here has none yet, and one without a range is not shown.
      c->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
      c->transformBy(OdGeMatrix3d::translation(OdGeVector3d(-1, 0, 0)));
    }
    return d;
  }

  // A symbol pattern of the cell on the shape, the two spacings as gaps.
  OdDgHatchPattern* addPattern(const OdDgSharedCellDefinition* definition, double rowSpacing, double columnSpacing,
                               double angle = 0.0, double scale = 1.0)
  {
    // The cell is passed on as a bare handle, the form in which the entry stores it; no definition
    // becomes 0, which names no cell.
    return addPatternOf(definition ? OdUInt64(definition->elementId().getHandle()) : 0, rowSpacing, columnSpacing,
                        angle, scale);
  }
  // As a file keeps it: the symbol in the element's list, beside the
  // pattern.
  OdDgHatchPattern* addPatternOf(OdUInt64 symbol, double rowSpacing, double columnSpacing, double angle = 0.0,
                                 double scale = 1.0)
  {
    OdDgHatchPatternEntry entry;
    entry.type = OdDgHatchPatternEntry::kSymbol;
    entry.pattern = createHatchPattern(OdDgHatchPattern::kSymbolPattern);
    OdDgHatchPattern* p = static_cast<OdDgHatchPattern*>(entry.pattern.get());
    // Index 0 is the gap between rows and index 1 the gap between columns. The cache test later
    // changes index 0 alone to get a different pair.
    p->setSpacing(0, rowSpacing);
    p->setSpacing(1, columnSpacing);
    p->setAngle(0, angle);
    p->setSymbolScale(scale);
    entry.symbol = symbol;
    EXPECT_TRUE(shape->setHatchPattern(entry));
    // The pattern is fetched again from the shape instead of returning p, so what a test changes
    // afterwards is changed in the entry the shape holds.
    return static_cast<OdDgHatchPattern*>(shape->getHatchPatternAt(0)->pattern.get());
  }

  OdDbHatchPtr newHatch()
  {
    OdDbHatchPtr hatch = createHatchEntity();
    space->appendOdDbEntity(hatch.get());
    OdDbObjectIdArray ids;
    ids.append(boundary->objectId());
    // The loop is given by the id of the polyline, so the hatch is bound to the boundary entity
    // and not to a copied outline.
    hatch->appendLoop(OdDbHatch::kExternal, ids);
    return hatch;
  }

  unsigned countOf(OdRxClass* kind)
  {
    unsigned n = 0;
    // Objects of derived classes count as well, since isKindOf is asked.
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
      if (it->objectId().openObject()->isKindOf(kind))
        ++n;
    return n;
  }
};

TEST_F(SymbolPatterns, TheThirtyDegreeCellConvertsToItsLattice)
{
  // One piece of length 0.5 at 30 degrees; the gaps make the tile 1 by 1.
  const double c30 = std::cos(30 * kDegree), s30 = std::sin(30 * kDegree);
  OdSmartPtr<OdDgSharedCellDefinition> d =
      cell(L"Slant", {line(OdGePoint2d(2, 3), OdGePoint2d(2 + 0.5 * c30, 3 + 0.5 * s30), 4).get()});
  Converter converter;
  // The last two arguments are the gaps, first the one added to the width and then the one added
  // to the height. The piece is 0.5 * cos 30 wide and 0.5 * sin 30 high, so both sums come to 1.
  ASSERT_TRUE(converter.convert(d.get(), 0.01, 300, 5, 12, 1.0 - 0.5 * c30, 1.0 - 0.5 * s30));
  EXPECT_NEAR(1.0, converter.unitScale(), 1e-12);
  EXPECT_EQ(4, converter.colorIndex());
  ASSERT_EQ(1u, converter.lines().size());
  const OdHatchPatternLine& l = converter.lines()[0];
  EXPECT_NEAR(29.99868, l.angle / kDegree, 1e-5);
  EXPECT_NEAR(0.0089282, l.offset.y, 1e-7);
  expectDashes({0.5, -0.65469, -110.84978}, l.dashes, 1e-5);
  // The piece starts at the tile's low corner.
  EXPECT_TRUE(l.basePoint.isEqualTo(OdGePoint2d(0, 0), OdGeTol(1e-9)));
}

TEST_F(SymbolPatterns, CurvesAreSampledIntoTwelvePoints)
{
  OdSmartPtr<OdDgEllipse2d> circle = OdDgEllipse2d::createObject();
  circle->setPrimaryAxis(1.0);
  circle->setSecondaryAxis(1.0);
  circle->setOrigin(OdGePoint2d(0, 0));
  OdSmartPtr<OdDgSharedCellDefinition> d = cell(L"Ring", {circle.get()});
  Converter converter;
  ASSERT_TRUE(converter.convert(d.get(), 0.01, 300, 5, 12, 1.0, 1.0));
  // The circle is 2 across and the gap 1, which makes a tile of 3 by 3 and a unit scale of 3.
  EXPECT_NEAR(3.0, converter.unitScale(), 1e-9);
  // Twelve samples of a closed curve, the last on the first: 11 pieces.
  EXPECT_EQ(11u, converter.lines().size());
}

struct ColorCase
{
  std::vector<OdUInt32> colors;
  OdInt32 dominant;
};

TEST_F(SymbolPatterns, TheDominantColourOfTheCell)
{
  // The most frequent colour wins. With one line each of 5 and 3 the lower index 3 is expected
  // although it comes second, while three different colours give -2, which stands for no dominant
  // colour.
  const ColorCase cases[] = {
      {{3, 3, 5}, 3}, {{5, 3}, 3}, {{5, 5, 3}, 5}, {{1, 2, 3}, -2}, {{}, -2}};
  int n = 0;
  for (const ColorCase& c : cases)
  {
    std::vector<OdDgElementPtr> children;
    // Each line sits one unit higher than the one before, so no two of them coincide and every
    // colour has a piece of its own.
    for (std::size_t i = 0; i < c.colors.size(); ++i)
      children.push_back(line(OdGePoint2d(0, double(i)), OdGePoint2d(1, double(i) + 0.5), c.colors[i]).get());
    if (children.empty())
      children.push_back(OdDgElementPtr());
    if (!children[0])
      continue;
    OdSmartPtr<OdDgSharedCellDefinition> d = cell(OdString(std::to_wstring(++n).c_str()), children);
    Converter converter;
    ASSERT_TRUE(converter.convert(d.get(), 0.01, 300, 5, 12, 0.5, 0.5));
    EXPECT_EQ(c.dominant, converter.colorIndex()) << n;
  }
}

TEST_F(SymbolPatterns, TheHatchTakesTheFamiliesLaidOutByAngleScaleAndOrigin)
{
  OdSmartPtr<OdDgSharedCellDefinition> d =
      cell(L"Bar|One", {line(OdGePoint2d(0, 0), OdGePoint2d(2, 0), 6).get(),
                        line(OdGePoint2d(0, 0), OdGePoint2d(0, 1), 6).get()});
  // Tile: width 2 + 2/2, height 1 + 1/2 in cell units, at scale 2.
  OdDgHatchPattern* pattern = addPattern(d.get(), 1.0, 2.0, 30 * kDegree, 2.0);
  OdDbHatchPtr hatch = newHatch();
  setHatchFromSymbolPattern(hatch.get(), shape.get(), pattern, space.get());
  ASSERT_FALSE(hatch->isErased());
  EXPECT_EQ(OdDbHatch::kUserDefined, hatch->patternType());
  // The vertical bar cannot stand in a name.
  EXPECT_EQ(OdString(L"Bar_One"), hatch->patternName());
  EXPECT_NEAR(30 * kDegree, hatch->patternAngle(), 1e-12);
  // The hatch scale is the pattern's scale times the unit scale of the converter, here the tile
  // width of 3. The families are kept in tile units, so both factors are needed to reach drawing
  // size.
  EXPECT_NEAR(2.0 * 3.0, hatch->patternScale(), 1e-12);
  const std::vector<OdDbHatch::PatternLine> lines = hatch->patternLines();
  ASSERT_EQ(2u, lines.size());
  // The horizontal bar: its family at the pattern's angle, rows 1.5 x 2 apart,
  // laid from the shape's first vertex.
  EXPECT_NEAR(30 * kDegree, lines[0].angle, 1e-12);
  // Rows are one tile height apart: 1.5 in cell units times the scale of 2. The columns of the
  // upright bar below are 3 * 2 = 6 apart.
  EXPECT_NEAR(3.0, lines[0].offset.length(), 1e-9);
  EXPECT_TRUE(lines[0].basePoint.isEqualTo(OdGePoint2d(100, 200), OdGeTol(1e-9)));
  // The bar of 2 at scale 2 is drawn 4 long, followed by the column gap of 2, which was given in
  // drawing units and is not scaled again. The upright bar likewise gives 1 * 2 = 2 and the row
  // gap of 1.
  expectDashes({4.0, -2.0}, lines[0].dashes, 1e-9);
  EXPECT_NEAR(120 * kDegree, lines[1].angle, 1e-12);
  EXPECT_NEAR(6.0, lines[1].offset.length(), 1e-9);
  expectDashes({2.0, -1.0}, lines[1].dashes, 1e-9);
  // The cell's colour, continuous lines (never no linetype).
  EXPECT_EQ(drawing->getLinetypeContinuousId(), hatch->linetypeId());
  EXPECT_FALSE(hatch->linetypeId().isNull());
  // The families were enough, so no block of exploded symbols may appear beside the hatch.
  EXPECT_EQ(0u, countOf(OdDbBlockReference::desc()));
}

TEST_F(SymbolPatterns, A2dElementTurnsItsPatternByThePatternsMatrix)
{
  OdSmartPtr<OdDgSharedCellDefinition> d = cell(L"Bar", {line(OdGePoint2d(0, 0), OdGePoint2d(2, 0), 6).get()});
  OdDgHatchPattern* pattern = addPattern(d.get(), 1.0, 1.0, 30 * kDegree);
  // A quarter turn: the pattern's 30 degrees become 120.
  OdGeMatrix2d quarter;
  // Only the four entries of the turning part are set; a translation plays no role here.
  quarter[0][0] = 0;
  quarter[0][1] = -1;
  quarter[1][0] = 1;
  quarter[1][1] = 0;
  setRotationMatrix2d(*odDgPatternValues(pattern), quarter);
  ASSERT_TRUE(odDgPatternValues(pattern)->hasRotation());
  OdDbHatchPtr hatch = newHatch();
  setHatchFromSymbolPattern(hatch.get(), shape.get(), pattern, space.get());
  // The turn of the matrix is added to the pattern's own angle, 90 + 30 = 120. The hatch and its
  // single line both have to carry the sum, since the line angles already include the angle of the
  // hatch.
  EXPECT_NEAR(120 * kDegree, hatch->patternAngle(), 1e-12);
  ASSERT_EQ(1u, hatch->patternLines().size());
  EXPECT_NEAR(120 * kDegree, hatch->patternLines()[0].angle, 1e-12);
}

TEST_F(SymbolPatterns, ACellThatKeepsTheElementsSymbologyLeavesTheHatchAlone)
{
  OdSmartPtr<OdDgSharedCellDefinition> d = cell(L"Own", {line(OdGePoint2d(0, 0), OdGePoint2d(2, 1), 6).get()});
  // With this bit set the cell's line of colour 6 must not reach the hatch. The geometry is still
  // converted, but the colour 3 and the linetype set beforehand stay.
  ASSERT_EQ(eOk, d->setPropertyBit12(true));
  OdDgHatchPattern* pattern = addPattern(d.get(), 1.0, 1.0);
  OdDbHatchPtr hatch = newHatch();
  hatch->setColorIndex(3);
  const OdDbObjectId before = hatch->linetypeId();
  setHatchFromSymbolPattern(hatch.get(), shape.get(), pattern, space.get());
  EXPECT_EQ(1u, hatch->patternLines().size());
  EXPECT_EQ(3, hatch->colorIndex());
  EXPECT_EQ(before, hatch->linetypeId());
}

TEST_F(SymbolPatterns, WithoutACellTheHatchIsErased)
{
  OdSmartPtr<OdDgLine2d> notACell = line(OdGePoint2d(0, 0), OdGePoint2d(1, 1), 1);
  // Added to the model so that the line has a handle that can be opened: the third case is a
  // symbol that exists but is no cell.
  model->addElement(notACell.get());
  struct Case
  {
    const char* what;
    OdUInt64 handle;
  } cases[] = {{"no handle", 0}, {"a handle of nothing", 0xFFFFFF}, {"a line", notACell->elementId().getHandle()}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgHatchPattern* pattern = addPatternOf(c.handle, 1, 1);
    OdDbHatchPtr hatch = newHatch();
    setHatchFromSymbolPattern(hatch.get(), shape.get(), pattern, space.get());
    // A hatch without a symbol cell cannot be drawn, so the function erases the entity it was
    // given. A caller must not go on using the hatch without asking isErased.
    EXPECT_TRUE(hatch->isErased());
  }
}

TEST_F(SymbolPatterns, ACellOfNoSizeGivesANumberedBlockOfItsSymbols)
{
  // A dot has no width or height: with no gaps the tile has no size.
  OdSmartPtr<OdDgSharedCellDefinition> d = cell(L"Dot", {line(OdGePoint2d(1, 1), OdGePoint2d(1, 1), 2).get()});
  // "SymbolPattern_1" is taken already.
  OdDbBlockTablePtr table = OdDbBlockTable::cast(drawing->getBlockTableId().openObject(OdDb::kForWrite).get());
  OdDbBlockTableRecordPtr taken = OdDbBlockTableRecord::createObject();
  taken->setName(L"SymbolPattern_1");
  table->add(taken.get());
  OdDgHatchPattern* pattern = addPattern(d.get(), 0.0, 0.0);
  // Numbering goes on to the next free name: 1 is occupied, so the first hatch takes 2 and the
  // second takes 3. The second run makes a block of its own even though cell and gaps are the
  // same.
  for (const wchar_t* expected : {L"SymbolPattern_2", L"SymbolPattern_3"})
  {
    OdDbHatchPtr hatch = newHatch();
    setHatchFromSymbolPattern(hatch.get(), shape.get(), pattern, space.get());
    EXPECT_FALSE(hatch->isErased());
    // The hatch is kept, but without pattern lines: the symbols are shown by the block reference
    // instead.
    EXPECT_TRUE(hatch->patternLines().empty());
    EXPECT_TRUE(table->has(OdString(expected))) << OdString(expected).c_str();
  }
  ASSERT_EQ(2u, countOf(OdDbBlockReference::desc()));
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
  {
    // Placed at the middle of the shape.
    if (OdDbBlockReferencePtr r = OdDbBlockReference::cast(it->objectId().openObject().get()))
    {
      // The shape covers 100 to 110 by 200 to 205, and its middle is (105, 202.5). The polyline's
      // middle would be (5, 2.5).
      EXPECT_TRUE(r->position().isEqualTo(OdGePoint3d(105, 202.5, 0), OdGeTol(1e-9)));
    }
  }
}

TEST_F(SymbolPatterns, AnImportConvertsACellOncePerPairOfGaps)
{
  // The cache belongs to the open import context, so one has to be pushed before the first hatch
  // and popped at the end.
  pushImportContext(nullptr, false);
  OdSmartPtr<OdDgSharedCellDefinition> d = cell(L"Tick", {line(OdGePoint2d(0, 0), OdGePoint2d(1, 0.5), 3).get()});
  OdDgHatchPattern* pattern = addPattern(d.get(), 0.5, 0.5);
  OdDbHatchPtr first = newHatch();
  setHatchFromSymbolPattern(first.get(), shape.get(), pattern, space.get());
  SymbolHatchCacheEntry entry;
  // The gaps are part of the question: an entry is found only for the pair it was converted with.
  ASSERT_TRUE(findSymbolHatch(d->elementId(), entry, 0.5, 0.5));
  ASSERT_EQ(1u, entry.pattern.size());
  // A planted entry for the same gaps is what the next hatch takes.
  entry.pattern[0].dashes = {0.25, -0.75};
  setSymbolHatch(d->elementId(), entry);
  OdDbHatchPtr second = newHatch();
  setHatchFromSymbolPattern(second.get(), shape.get(), pattern, space.get());
  ASSERT_EQ(1u, second->patternLines().size());
  // The cache holds dashes in tile units and the hatch scales them when it takes them, hence the
  // factor.
  EXPECT_NEAR(0.25 * second->patternScale(), second->patternLines()[0].dashes[0], 1e-9);
  // Other gaps: converted again, and the entry replaced.
  pattern->setSpacing(0, 0.25);
  OdDbHatchPtr third = newHatch();
  setHatchFromSymbolPattern(third.get(), shape.get(), pattern, space.get());
  // A cell has a single entry, so converting for the new pair pushes the old one out. In the
  // lookup the column gap comes first and the row gap second, which is why the changed 0.25 is the
  // last argument.
  EXPECT_FALSE(findSymbolHatch(d->elementId(), entry, 0.5, 0.5));
  EXPECT_TRUE(findSymbolHatch(d->elementId(), entry, 0.5, 0.25));
  EXPECT_NE(0.25 * third->patternScale(), third->patternLines()[0].dashes[0]);
  popImportContext();
}

TEST_F(SymbolPatterns, ShapesWithSymbolPatternsGetAPatternHatch)
{
  OdSmartPtr<OdDgSharedCellDefinition> d = cell(L"Cross", {line(OdGePoint2d(0, 0), OdGePoint2d(1, 1), 3).get(),
                                                           line(OdGePoint2d(0, 1), OdGePoint2d(1, 0), 3).get()});
  addPattern(d.get(), 0.5, 0.5);
  OdDbObjectIdArray ids;
  ids.append(boundary->objectId());
  // The whole path is used here: importPatternHatches finds the symbol pattern on the shape by
  // itself and creates the hatch, which the other tests do by hand.
  importPatternHatches(shape.get(), OdGePoint3dArray(), ids, false, space.get(), true, boundary->objectId());
  unsigned patterned = 0;
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    if (OdDbHatchPtr h = OdDbHatch::cast(it->objectId().openObject().get()))
    {
      EXPECT_EQ(OdString(L"Cross"), h->patternName());
      // The two diagonals of the cell run in different directions and so give two separate
      // families.
      EXPECT_EQ(2u, h->patternLines().size());
      ++patterned;
    }
  EXPECT_EQ(1u, patterned);
}

// Real drawings (V7 and V8): every element whose symbol pattern names a
// shared cell gets a hatch named after the cell whose families ezdxf reads
// back from the drawing's DXF copy.
std::string narrow(const OdString& s)
{
  std::string out;
  // Characters outside ASCII become '?'. Both sides of a comparison go through this function or
  // come from names that did, so the replacement does not by itself cause a mismatch.
  for (int i = 0; i < s.getLength(); ++i)
    out += char(s.getAt(i) < 128 ? s.getAt(i) : '?');
  return out;
}

// The number of elements is an upper bound for the hatches expected, the set of names tells a
// symbol hatch from others, and the list links a single element to the name its hatch must have.
struct SymbolUses
{
  unsigned elements = 0;
  std::set<std::string> cells;
  // Each element with the name of its symbol cell.
  std::vector<std::pair<OdDgElementId, std::string>> uses;
};

SymbolUses symbolUsesOf(OdDgDatabase* db)
{
  SymbolUses uses;
  dgntest::forEachLoadedElement(db, [&](OdDgElementPtr& e) {
    if (e->getHatchPatternCount() == 0 || !dynamic_cast<OdDgGraphicsElement*>(e.get()))
      return;
    // Only the first pattern of an element is looked at.
    const OdDgHatchPatternEntry* p = e->getHatchPatternAt(0);
    if (!p || p->type != OdDgHatchPatternEntry::kSymbol)
      return;
    OdSmartPtr<OdDgSharedCellDefinition> cell =
        OdDgSharedCellDefinition::cast(db->getElementId(p->symbol).openObject().get());
    // A handle that leads to nothing or to another kind of element is left out: such an element
    // gets no hatch and must not be counted.
    if (cell.isNull())
      return;
    ++uses.elements;
    uses.cells.insert(narrow(cell->getName()));
    uses.uses.emplace_back(e->elementId(), narrow(cell->getName()));
  });
  return uses;
}

TEST(SymbolPatternsOnRealFiles, SymbolPatternsReachTheDxfCopyAsPatternHatches)
{
  // A missing ezdxf is a failure and not a skip, as otherwise the read-back of the DXF copy would
  // silently never run.
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  std::vector<std::string> files = dgntest::v8TestFiles();
  for (const std::string& f : v7files::all())
    files.push_back(f);
  OdDgModuleScope module;
  OdDgHostAppServicesPtr readServices = odDgCreateHostAppServices();
  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  OdDgnImportModulePtr importModule =
      OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
  ASSERT_FALSE(importModule.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  unsigned drawings = 0;
  for (const std::string& path : files)
  {
    OdDgDatabasePtr dgn = readServices->createDatabase();
    try
    {
      dgn->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      // A file that cannot be read is passed over; only drawings that open and use symbol patterns
      // count.
      continue;
    }
    const SymbolUses uses = symbolUsesOf(dgn.get());
    if (uses.elements == 0)
      continue;
    SCOPED_TRACE(path);
    ++drawings;
    OdDbDatabasePtr db = dbServices.createDatabase();
    OdDgnImportPtr run = importModule->create();
    // The importer takes its inputs from a property dictionary, so services, source, target and
    // path all have to be set before import() is called.
    run->properties()->putAt(OdString("Services"), services.get());
    run->properties()->putAt(OdString("DgnDatabase"), dgn.get());
    run->properties()->putAt(OdString("Database"), db.get());
    run->properties()->putAt(OdString("DgnPath"), OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
    ASSERT_EQ(run->import(), 0);
    // The pattern hatch of each element: the one bound to the entity the
    // import's record names for the element.
    std::map<OdDbObjectId, OdDbHatchPtr> hatchOfBoundary;
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().openObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    {
      OdDbHatchPtr h = OdDbHatch::cast(it->objectId().openObject().get());
      // Solid fills have no pattern lines and are not wanted here; without a loop there would be
      // no boundary to ask for.
      if (h.isNull() || h->patternLines().empty() || h->numLoops() == 0)
        continue;
      OdDbObjectIdArray bound;
      h->getAssocObjIdsAt(0, bound);
      for (const OdDbObjectId& id : bound)
        hatchOfBoundary[id] = h;
    }
    // The record of created entities is reached through the concrete importer class. The cast is
    // unchecked and relies on the module creating a DgnImporter.
    DgnImporter* importer = static_cast<DgnImporter*>(run.get());
    unsigned recorded = 0, hatched = 0;
    for (const auto& use : uses.uses)
    {
      OdDgnImportPathData record;
      // An element without a record was not imported as an entity of its own, so no hatch can be
      // demanded for it.
      if (!importer->getImportedPath(use.first, record) || record.objectIds.isEmpty())
        continue;
      ++recorded;
      for (const OdDbObjectId& id : record.objectIds)
      {
        auto h = hatchOfBoundary.find(id);
        if (h == hatchOfBoundary.end())
          continue;
        EXPECT_EQ(use.second, narrow(h->second->patternName()));
        ++hatched;
        // One hatch per element is enough. Going on would count an element twice when several of
        // its entities are bound, and the comparison with recorded would fail.
        break;
      }
    }
    // Every element the import recorded has its pattern hatch.
    EXPECT_EQ(recorded, hatched);
    // A set of hatch ids, because the map can name the same hatch several times, once for each
    // entity bound to its first loop.
    std::set<OdDbObjectId> symbolHatches;
    for (const auto& h : hatchOfBoundary)
      if (uses.cells.count(narrow(h.second->patternName())))
        symbolHatches.insert(h.second->objectId());
    EXPECT_GT(hatched, 0u);
    EXPECT_LE(symbolHatches.size(), uses.elements);

    // The process id keeps runs that go on at the same time from overwriting each other's files.
    const std::string dxf = "/tmp/vt_symbol_patterns_" + std::to_string(::getpid()) + ".dxf";
    db->writeFile(OdString(dxf.c_str()), OdDb::kDxf, OdDb::vAC24);
    // Prints one line for each pattern hatch: name, number of families and 1 or 0. The 1 asks for
    // finite numbers throughout and for offsets that are not zero, since a zero offset would lay
    // all lines of a family on top of each other.
    const std::string script =
        "import ezdxf, sys, math\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "for e in doc.modelspace().query('HATCH'):\n"
        "    if e.dxf.solid_fill or not e.pattern or not e.pattern.lines:\n"
        "        continue\n"
        "    ok = all(math.isfinite(v) for l in e.pattern.lines\n"
        "             for v in [l.angle, *l.base_point, *l.offset, *l.dash_length_items])\n"
        "    dense = any(math.hypot(*l.offset) == 0 for l in e.pattern.lines)\n"
        "    print(e.dxf.pattern_name, len(e.pattern.lines), int(ok and not dense))\n";
    const std::string py = dxf + ".py", out = dxf + ".txt";
    {
      FILE* f = std::fopen(py.c_str(), "w");
      ASSERT_NE(nullptr, f);
      std::fputs(script.c_str(), f);
      std::fclose(f);
    }
    const int rc = std::system(("/usr/bin/python3 " + py + " " + dxf + " > " + out + " 2>&1").c_str());
    std::vector<std::string> names;
    unsigned sound = 0;
    if (FILE* f = std::fopen(out.c_str(), "r"))
    {
      char name[512];
      unsigned lines = 0, ok = 0;
      // Reading stops at the first line that does not have the three fields. Error output of the
      // script lands in the same file and so ends the list early instead of being taken for names.
      while (std::fscanf(f, "%511s %u %u", name, &lines, &ok) == 3)
      {
        names.push_back(name);
        sound += ok;
      }
      std::fclose(f);
    }
    std::remove(dxf.c_str());
    std::remove(py.c_str());
    std::remove(out.c_str());
    // Checked only after the three temporary files are gone, because a failing ASSERT leaves the
    // test at once.
    ASSERT_EQ(0, rc);
    // The DXF copy keeps every one of them, each named after one of the
    // cells, with finite families that repeat.
    EXPECT_EQ(symbolHatches.size(), names.size());
    // Each hatch adds its 1 or 0, so the sum equals the number of names only if every single hatch
    // passed.
    EXPECT_EQ(names.size(), sound);
    for (const std::string& n : names)
      EXPECT_EQ(1u, uses.cells.count(n)) << n;
  }
  // The test gives up its own reference before asking for the module to be unloaded.
  importModule.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
  // Skipped only when none of the files that could be read uses a symbol pattern; otherwise an
  // empty run would look like a pass.
  if (drawings == 0)
    GTEST_SKIP() << "no test drawing with symbol patterns";
}
} // namespace
