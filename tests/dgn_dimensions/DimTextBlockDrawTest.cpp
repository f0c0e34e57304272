// The drawing of dimension text blocks: where each string, the fraction bar
// and the decorations go, the diameter and square symbols drawn over the
// blanks that stand in for them, the traits put back after every string
// (also when a step throws), and the dimension symbology resolved through
// the DGN drawing context.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/LevelDatabaseFixture.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimTextBlock.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimTextGeometryDraw.h"
#include "dimensions/DgDimTextLayoutsAngular.h"
#include "dimensions/DgDimTextMeasurer.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgModule.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "text/DgTextTableClasses.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

namespace
{
// Draws dimension text strings, whole text blocks and terminators into a recording world draw,
// then compares the recorded primitives with positions worked out by hand. Each recorded primitive
// also leaves a stamp of the traits in force, which shows in what colour, weight, line type and
// fill it was drawn and whether the traits came back afterwards. Tests without a database use a
// character width computed from the height and the width factor; the fixture adds a database, a
// DGN context that logs colour requests, and a dimension for the tests that resolve symbology,
// styles or fonts. Stamps follow drawing order, so the indices used in the checks encode the order
// of background, border, lines and text.
constexpr double kTol = 1e-9;

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = kTol) { return a.distanceTo(b) <= tol; }

// A DGN context that keeps the colours it was asked to resolve.
class LoggingContext : public OdGiContextForDgDatabase
{
public:
  struct Ask
  {
    OdUInt32 index;
    bool flag;
  };
  // Mutable because resolveColor is const in the base class and still has to log. The entries
  // stand in the order of the requests, which lets a test tell the fill's request from the
  // border's.
  mutable std::vector<Ask> colours;
  bool resolveColor(OdUInt32 colorIndex, OdCmEntityColor& out, const OdDgElement* level,
                    const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology,
                    const OdDgDatabase* database) const override
  {
    // The request is logged before the base class resolves it, so it is on record whatever the
    // resolution returns. The real result is passed through unchanged, and the drawing under test
    // behaves as with a plain DGN context.
    colours.push_back({colorIndex, levelSymbology});
    return OdGiContextForDgDatabase::resolveColor(colorIndex, out, level, auxData, levelSymbology, database);
  }
};

// What a primitive was drawn with.
struct Stamp
{
  OdGiSubEntityTraitsData traits;
};

struct DrawnText
{
  OdGePoint3d position;
  OdGeVector3d direction;
  OdString chars;
  // Starts as true, so a check that a string was drawn with raw off can pass only if the drawing
  // call really handed over false.
  bool raw = true;
  OdGiTextStyle style;
};

// A world draw that is its own traits (as a vectorizer is), so that the
// DGN context is found behind the traits; it records every primitive with
// the traits in force.
class BlockDraw : public OdGiWorldDraw, public OdGiDummyTraitsOf<OdGiSubEntityTraits>
{
public:
  // Each override records the primitive first and then stamps the traits. Stamps therefore run
  // across the kinds: with a polygon, a polyline and a text drawn in that order, stamps 0, 1 and 2
  // belong to them, while of() numbers each kind from 0.
  struct Geometry : dgntest::RecordingGeometry
  {
    BlockDraw* draw = nullptr;
    void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nn, const OdGeVector3d* e,
                  OdGiSelectionMarker m) override
    {
      RecordingGeometry::polyline(n, v, nn, e, m);
      draw->stamp();
    }
    void polygon(OdInt32 n, const OdGePoint3d* v) override
    {
      RecordingGeometry::polygon(n, v);
      draw->stamp();
    }
    void circularArc(const OdGePoint3d& centre, double radius, const OdGeVector3d& normal, const OdGeVector3d& start,
                     double sweep, OdGiArcType) override
    {
      // A circular arc has no point list, so its data is packed into three points: the centre,
      // then the radius as x and the sweep as y of the second, then the start vector. Tests read
      // points[1].x as the radius and points[1].y as the sweep.
      dgntest::DrawnPrimitive& p = add("fullArc");
      p.points = {centre, OdGePoint3d(radius, sweep, 0.0), OdGePoint3d() + start};
      p.normal = normal;
      draw->stamp();
    }
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
              const OdChar* chars, OdInt32 count, bool raw, const OdGiTextStyle* style) override
    {
      RecordingGeometry::text(position, normal, direction, chars, count, raw, style);
      DrawnText t;
      t.position = position;
      t.direction = direction;
      // The characters are taken by count, not up to a terminator, so an empty string is recorded
      // as a text with no characters and still counts as one drawn text.
      for (OdInt32 i = 0; i < count; ++i)
        t.chars += chars[i];
      t.raw = raw;
      if (style)
        t.style = *style;
      draw->texts.push_back(t);
      draw->stamp();
      // The throw comes after the text and its stamp are recorded. A test can thus see which
      // traits the failing call was made with, and then check that they were put back while the
      // exception passed through.
      if (draw->throwOnText)
        throw OdError(eInvalidInput);
    }
  };

  BlockDraw()
  {
    // The recording geometry needs both links before the first primitive: draw is what the
    // overrides use to stamp and to store texts, and it is null until set here.
    geo.owner = this;
    geo.draw = this;
    OdCmEntityColor c(OdCmEntityColor::kByDgnIndex);
    // The colour's top byte is its method and the low part the index, so index 9 becomes
    // 0xC7000009. The tests build their expected colours the same way, for example 0xC7000000 | 3
    // for index 3.
    c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | 9u);
    m_data.trueColor = c;
    // Colour index 9, weight 1 and no fill are the starting traits of each draw. A test that
    // expects something to be left alone compares with these, so changing them also changes
    // numbers such as the expected weight 1 in the symbology table.
    m_data.lineWeight = 1;
    m_data.fillType = kOdGiFillNever;
  }
  OdGiWorldGeometry& geometry() const override { return geo; }
  OdGiGeometry& rawGeometry() const override { return geo; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  // The traits are this object itself, so whatever the drawing code sets lands in m_data, the very
  // data that stamp() copies. The const_cast is needed because the interface hands out changeable
  // traits from a const method.
  OdGiSubEntityTraits& subEntityTraits() const override { return const_cast<BlockDraw&>(*this); }
  OdGiContext* context() const override { return m_context; }
  void setAuxData(OdGiAuxiliaryData* data) override { m_aux = data; }
  OdGiAuxiliaryData* auxData() const override { return m_aux.get(); }

  // Only a plain pointer is kept, so the caller must hold the context for as long as the draw is
  // used. The fixture does so by declaring its context before its draw, which makes the draw go
  // first on destruction.
  void setContext(OdGiContext* context) { m_context = context; }
  void stamp() { stamps.push_back({m_data}); }
  const OdGiSubEntityTraitsData& now() const { return m_data; }
  // The result points into the recorder's own list instead of copying it, so call this after the
  // drawing is finished; a later primitive may move the entries.
  std::vector<const dgntest::DrawnPrimitive*> of(const char* kind) const
  {
    std::vector<const dgntest::DrawnPrimitive*> out;
    for (const auto& p : geo.drawn)
      if (p.kind == kind)
        out.push_back(&p);
    return out;
  }

  // Mutable because geometry() and rawGeometry() are const but return a changeable geometry that
  // records into itself.
  mutable Geometry geo;
  std::vector<DrawnText> texts;
  std::vector<Stamp> stamps;
  bool throwOnText = false;

private:
  OdGiContext* m_context = nullptr;
  OdSmartPtr<OdGiAuxiliaryData> m_aux;
};

bool sameTraits(const OdGiSubEntityTraitsData& a, const OdGiSubEntityTraitsData& b)
{
  // Only the four traits that the text drawing changes in these tests are compared: colour, line
  // type, line weight and fill type. A difference in another trait does not show here.
  return a.trueColor == b.trueColor && a.lineType == b.lineType && a.lineWeight == b.lineWeight &&
         a.fillType == b.fillType;
}

OdSmartPtr<OdDgDimension> newDimension()
{
  return OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
}

// A database with its drawing context and a dimension in it.
class DimTextStringDraw : public levelfixture::DatabaseTest
{
protected:
  void SetUp() override
  {
    // The base fixture goes first, since the context and the dimension below both need its
    // database.
    DatabaseTest::SetUp();
    context = OdRxObjectImpl<LoggingContext>::createObject();
    context->setDatabase(db.get());
    draw.setContext(context.get());
    dim = newDimension();
    dim->set3dFlag(false);
    dim->setScaleFactor(1.0);
    for (int i = 0; i < 2; ++i)
    {
      OdDgDimPoint p;
      // The two points are (0, 0, 0) and (10, 0, 0), which gives a dimension along the x axis with
      // a length of 10.
      p.setPoint(OdGePoint3d(10.0 * i, 0, 0));
      dim->appendPoint(p);
    }
    // The dimension joins the model last, once its values are set. From then on it has an element
    // id and a root model, which the tests use to pass an id that is no level and to find the unit
    // conversion.
    db->models().front()->addElement(dim.get());
  }
  OdDgTextStyleTableRecordPtr newStyle()
  {
    OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::cast(OdDgTextStyleTableRecord::desc()->create().get());
    // The style knows its database but is added to no table, so it stands for a style that a
    // dimension carries itself. Its values can be changed without touching the database's text
    // style table.
    s->setRecordDatabase(db.get());
    return s;
  }
  OdSmartPtr<LoggingContext> context;
  BlockDraw draw;
  OdSmartPtr<OdDgDimension> dim;
};

// A value text of height 2 at the origin, then a stacked fraction (numerator
// over denominator, whose box ends at `denominatorRight`) and a text after it.
void layOutFraction(OdDgDimTextBlock& b, double denominatorRight)
{
  // The boxes share a layout in which the fraction stands to the right of a value text 2 wide.
  // Numerator and denominator meet at y = 1, where the bar lies, reaching 0.1 past x = 2.5 and x =
  // 3 on both sides.
  b.textBox.addPoint(OdGePoint3d(0, 0, 0));
  b.textBox.addPoint(OdGePoint3d(2, 2, 0));
  b.numeratorBox.addPoint(OdGePoint3d(2.5, 1, 0));
  b.numeratorBox.addPoint(OdGePoint3d(3, 2, 0));
  b.denominatorBox.addPoint(OdGePoint3d(2.5, 0, 0));
  b.denominatorBox.addPoint(OdGePoint3d(denominatorRight, 1, 0));
  b.afterFractionBox.addPoint(OdGePoint3d(3.5, 0, 0));
  b.afterFractionBox.addPoint(OdGePoint3d(5.5, 2, 0));
  b.fractionBarStart = OdGePoint3d(2.4, 1, 0);
  b.fractionBarEnd = OdGePoint3d(3.1, 1, 0);
}
} // namespace

// ---------------------------------------------------------------------------
// Symbol blanks

TEST(DimTextSymbols, CodesBecomeBlanksAndTheirPositionsReferToTheDrawnString)
{
  // The square symbol has no percent code; it is the single character U+25A1 in the text. It is
  // built by its code point so the source does not depend on the encoding of this file.
  const OdString sq(static_cast<OdChar>(0x25A1), 1);
  struct Case
  {
    const char* what;
    OdString in;
    int blanks;
    OdString out;
    std::vector<int> diameters, squares;
  } cases[] = {
      {"leading diameter, two blanks", L"%%c25", 2, L"   25", {0}, {}},
      {"leading diameter, one blank", L"%%c25", 1, L"  25", {0}, {}},
      {"spherical diameter", L"S%%c10", 2, L"S   10", {1}, {}},
      {"the code alone gets no extra blank", L"%%c", 2, L"  ", {0}, {}},
      {"the code and one digit get no extra blank", L"%%c5", 2, L"  5", {0}, {}},
      {"two diameters", L"%%c1%%c2", 2, L"   1  2", {0, 3}, {}},
      {"a square leads", sq + L"5", 1, L"  5", {}, {0}},
      {"both kinds", OdString(L"A%%cB") + sq + L"C", 2, L"A  B  C", {1}, {4}},
      {"nothing to replace", L"12%%d", 2, L"12%%d", {}, {}},
  };
  // In "%%c25" with two blanks the three characters of the code give way to two blanks and one
  // more, so the digits start at index 3. "%%c5" gets just the two, and its digit starts at index
  // 2. In "A%%cB" followed by a square and C, the symbols stand at 1 and 4, each counted after the
  // replacements before it.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<int> d, s;
    EXPECT_EQ(OdDgDimTextGeometryDraw::replaceSymbols(c.in, c.blanks, d, s), c.out);
    EXPECT_EQ(d, c.diameters);
    EXPECT_EQ(s, c.squares);
  }
}

// Without a database to measure in, every character is one character width
// (height times the width factor) wide: a width factor of 0.4 makes the
// blank narrower than half the height.
TEST(DimTextSymbols, ADiameterAtTheStartIsACircleWithItsSlashCentredOnTheBlanks)
{
  OdDgModuleScope module;
  BlockDraw draw;
  OdDgDimTextGeometryDraw g;
  OdGiTextStyle style;
  // The blank is 0.4 * 2 = 0.8 wide, less than half the height, which is 1.0. Two blanks therefore
  // stand in for the symbol, and with the extra one the string becomes three blanks and 25.
  style.setXScale(0.4);
  const double H = 2.0;
  const OdGePoint3d P(1, 1, 0);
  g.drawString(nullptr, OdDgElementId(), &draw, 0, false, 4.0, 0.8, H, P, OdGeVector3d::kXAxis,
               OdGeVector3d::kYAxis, OdGeVector3d::kZAxis, style, L"%%c25", OdDgTextDecorations());
  ASSERT_EQ(draw.texts.size(), 1u);
  EXPECT_EQ(draw.texts[0].chars, OdString(L"   25"));
  EXPECT_FALSE(draw.texts[0].raw);
  const double w = 2 * 0.4 * H; // twice the blank
  const auto arcs = draw.of("fullArc");
  ASSERT_EQ(arcs.size(), 1u);
  // With w = 1.6 the centre is 0.48 to the right of P and 1.0 above it, at (1.48, 2.0). The
  // circle's radius is 0.9, and the slash runs from (0.58, 1.1) to (2.38, 2.9), through the centre
  // and beyond the circle.
  const OdGePoint3d C = P + OdGeVector3d(0.3 * w, 0.5 * H, 0);
  EXPECT_TRUE(near(arcs[0]->points[0], C));
  EXPECT_NEAR(arcs[0]->points[1].x, 0.45 * H, kTol);
  EXPECT_NEAR(arcs[0]->points[1].y, 6.283185307179586, kTol);
  const auto lines = draw.of("polyline");
  ASSERT_EQ(lines.size(), 1u);
  const double r = 0.45 * H;
  EXPECT_TRUE(near(lines[0]->points[0], C - OdGeVector3d(r, r, 0)));
  EXPECT_TRUE(near(lines[0]->points[1], C + OdGeVector3d(r, r, 0)));
}

TEST(DimTextSymbols, TheDiameterOptionDrawsItsCharacterWithoutMeasuringTheBlank)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> dim = newDimension();
  OdSmartPtr<OdDgDimOptionSymbol> option = OdDgDimOption::createObject(OdDgDimOption::kDiameterSymbol);
  option->setSymbolChar(0x2205);
  option->setSymbolFont(3);
  dim->setOption(option.get());

  OdDgDimTextGeometryDraw g;
  EXPECT_TRUE(g.hasDefaultDiameterSymbol());
  // A null dimension is accepted and changes nothing; only a dimension that carries the option
  // switches the symbol away from the default circle.
  g.takeDiameterSymbol(nullptr);
  EXPECT_TRUE(g.hasDefaultDiameterSymbol());
  g.takeDiameterSymbol(dim.get());
  EXPECT_FALSE(g.hasDefaultDiameterSymbol());
  EXPECT_EQ(g.symbolFont(), 3u);
  EXPECT_EQ(g.symbolCharacter(), 0x2205u);

  BlockDraw draw;
  OdGiTextStyle style;
  // The width factor is the same 0.4 as in the circle test, which got three blanks. Here the blank
  // is not measured for the string, so one blank and the extra one are used and the digits start
  // at index 2.
  style.setXScale(0.4);
  const double H = 2.0;
  g.drawString(nullptr, OdDgElementId(), &draw, 0, false, 4.0, 0.8, H, OdGePoint3d(), OdGeVector3d::kXAxis,
               OdGeVector3d::kYAxis, OdGeVector3d::kZAxis, style, L"%%c25", OdDgTextDecorations());
  ASSERT_EQ(draw.texts.size(), 2u);
  EXPECT_EQ(draw.texts[0].chars, OdString(L"  25"));
  // The symbol sits at the string's start moved back by a fifth of its
  // width (twice the blank, as the blank is narrower than half the height).
  EXPECT_EQ(draw.texts[1].chars, OdString(static_cast<OdChar>(0x2205), 1));
  // The blank of 0.8 gives a symbol width of 1.6, a fifth of which is 0.32, so the character
  // stands at x = -0.32 on the base line.
  EXPECT_TRUE(near(draw.texts[1].position, OdGePoint3d(-0.2 * (2 * 0.4 * H), 0, 0)));
  EXPECT_TRUE(draw.of("fullArc").empty());

  // With a square in the string too the blank is measured: two blanks
  // for each symbol, the square drawn, the option's character again.
  const OdString sq(static_cast<OdChar>(0x25A1), 1);
  BlockDraw both;
  g.drawString(nullptr, OdDgElementId(), &both, 0, false, 4.0, 0.8, H, OdGePoint3d(), OdGeVector3d::kXAxis,
               OdGeVector3d::kYAxis, OdGeVector3d::kZAxis, style, OdString(L"%%c2") + sq, OdDgTextDecorations());
  ASSERT_EQ(both.texts.size(), 2u);
  // The leading code takes two blanks and the extra one, the square at the end only two. The
  // single polyline checked below is the square's outline; the diameter leaves none, because its
  // slash belongs to the default symbol only.
  EXPECT_EQ(both.texts[0].chars, OdString(L"   2  "));
  EXPECT_EQ(both.texts[1].chars, OdString(static_cast<OdChar>(0x2205), 1));
  EXPECT_EQ(both.of("polyline").size(), 1u);
}

TEST(DimTextSymbols, SymbolsInsideATextTakeTheSmallerSizeAndStandBeforeTheirRunsEnd)
{
  OdDgModuleScope module;
  BlockDraw draw;
  OdDgDimTextGeometryDraw g;
  OdGiTextStyle style;
  style.setXScale(0.4);
  const double H = 2.0, c = 0.4 * H;
  const OdString sq(static_cast<OdChar>(0x25A1), 1);
  g.drawString(nullptr, OdDgElementId(), &draw, 0, false, 4.0, c, H, OdGePoint3d(), OdGeVector3d::kXAxis,
               OdGeVector3d::kYAxis, OdGeVector3d::kZAxis, style, OdString(L"AB") + sq + L"C",
               OdDgTextDecorations());
  ASSERT_EQ(draw.texts.size(), 1u);
  EXPECT_EQ(draw.texts[0].chars, OdString(L"AB  C"));
  // Position 2: x0 is two characters, the probe one more; twice that
  // blank is still narrower than the height, so the symbol is as wide.
  const double x0 = 2 * c, w = 2 * c;
  // Two characters before the square give x0 = 1.6, and the width is w = 1.6 as well. The centre
  // is then at x = 1.6 + 1.6 - 1.2 = 2.0 and y = 1.0: its distance is taken back from the end of
  // the run, not forward from its start.
  const OdGePoint3d C(x0 + w - 0.6 * H, 0.5 * H, 0);
  // The half side follows the symbol's width, 0.45 * 1.6 = 0.72, while a symbol at the start of a
  // string uses 0.45 of the height, 0.9 here. The square spans (1.28, 0.28) to (2.72, 1.72).
  const double r = 0.5 * 0.9 * w;
  const auto lines = draw.of("polyline");
  ASSERT_EQ(lines.size(), 1u);
  // The outline starts at the lower left corner, goes up first and ends where it began, so a
  // closed square needs five points and the order of the corners is checked too.
  const OdGePoint3d expected[5] = {C + OdGeVector3d(-r, -r, 0), C + OdGeVector3d(-r, r, 0), C + OdGeVector3d(r, r, 0),
                                   C + OdGeVector3d(r, -r, 0), C + OdGeVector3d(-r, -r, 0)};
  ASSERT_EQ(lines[0]->points.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(near(lines[0]->points[i], expected[i])) << i;
}

// ---------------------------------------------------------------------------
// Decorations

TEST(DimTextDecorations, ANewRecordIsZeroButForTheTextStyleEntry)
{
  const OdDgTextDecorations d;
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(d.switches[i], 0) << i;
  EXPECT_EQ(d.textStyleEntryId, -1);
  EXPECT_EQ(d.borderMarginX, 0.0);
  EXPECT_EQ(d.underlineOffset, 0.0);
  EXPECT_FALSE(d.lineBreak);
}

TEST(DimTextDecorations, BackgroundUnderlineOverlineAndSlashLieAroundTheString)
{
  OdDgModuleScope module;
  OdDgTextDecorations d;
  d.set(OdDgTextDecorations::kBackground, true);
  d.borderMarginX = 0.5;
  d.borderMarginY = 0.25;
  d.set(OdDgTextDecorations::kUnderline, true);
  d.underlineOffset = 0.3;
  d.set(OdDgTextDecorations::kOverline, true);
  d.overlineOffset = 0.3;
  // These switches are written directly because they carry a number, not just on or off as set()
  // gives them. The value 2 in both produces the slash that is checked last.
  d.switches[OdDgTextDecorations::kSlashCodeA] = 2;
  d.switches[OdDgTextDecorations::kSlashCodeB] = 2;

  BlockDraw draw;
  OdDgDimTextGeometryDraw g;
  OdGiTextStyle style;
  // The style arrives with underline, overline and vertical switched on, so the checks further
  // down prove that the drawing clears them. Otherwise the lines could be drawn twice, once from
  // the decorations and once by the text itself.
  style.setUnderlined(true);
  style.setOverlined(true);
  style.setVertical(true);
  const OdGePoint3d P(5, 7, 0);
  g.drawString(nullptr, OdDgElementId(), &draw, 0, false, 10.0, 1.0, 2.0, P, OdGeVector3d::kXAxis,
               OdGeVector3d::kYAxis, OdGeVector3d::kZAxis, style, L"12", d);
  auto at = [&](double x, double y) { return P + OdGeVector3d(x, y, 0); };

  const auto polygons = draw.of("polygon");
  ASSERT_EQ(polygons.size(), 1u);
  // The string is 10 long and 2 high, and the margins widen it by 0.5 at each end and 0.25 above
  // and below. The same five points serve for the filled polygon and for the border polyline.
  const OdGePoint3d box[5] = {at(-0.5, -0.25), at(10.5, -0.25), at(10.5, 2.25), at(-0.5, 2.25), at(-0.5, -0.25)};
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(near(polygons[0]->points[i], box[i])) << i;
  const auto lines = draw.of("polyline");
  ASSERT_EQ(lines.size(), 4u); // border, underline, overline, slash
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(near(lines[0]->points[i], box[i])) << i;
  // The underline lies its offset below the base line, at -0.3, and the overline its offset above
  // the text height, at 2.0 + 0.3 = 2.3. Both run over the bare string length of 10, without the
  // background's margins.
  EXPECT_TRUE(near(lines[1]->points[0], at(0, -0.3)));
  EXPECT_TRUE(near(lines[1]->points[1], at(10, -0.3)));
  EXPECT_TRUE(near(lines[2]->points[0], at(0, 2.3)));
  EXPECT_TRUE(near(lines[2]->points[1], at(10, 2.3)));
  // The slash is centred on the upper left corner of the string, (0, 2). It reaches 0.5 to either
  // side and 1.0 up and down, half the character width of 1 and half the height of 2.
  EXPECT_TRUE(near(lines[3]->points[0], at(-0.5, 1.0)));
  EXPECT_TRUE(near(lines[3]->points[1], at(0.5, 3.0)));
  // The kit's own underline and overline are never asked for.
  ASSERT_EQ(draw.texts.size(), 1u);
  EXPECT_FALSE(draw.texts[0].style.isUnderlined());
  EXPECT_FALSE(draw.texts[0].style.isOverlined());
  EXPECT_FALSE(draw.texts[0].style.isVertical());
  // The background is filled, the text drawn filled, the traits left as
  // they came.
  EXPECT_EQ(draw.stamps[0].traits.fillType, kOdGiFillAlways);
  EXPECT_EQ(draw.stamps[1].traits.fillType, kOdGiFillNever);
  EXPECT_EQ(draw.stamps.back().traits.fillType, kOdGiFillAlways);
  EXPECT_EQ(draw.now().fillType, kOdGiFillNever);
}

TEST(DimTextDecorations, SlantedItalicTextStretchesItsHeightsAlongY)
{
  OdDgModuleScope module;
  OdDgTextDecorations d;
  d.set(OdDgTextDecorations::kItalic, true);
  d.slantAngle = 1.0471975511965976; // 60 degrees: cos 0.5
  d.set(OdDgTextDecorations::kUnderline, true);
  d.underlineOffset = 0.3;
  d.set(OdDgTextDecorations::kOverline, true);
  d.overlineOffset = 0.3;
  BlockDraw draw;
  OdDgDimTextGeometryDraw g;
  OdGiTextStyle style;
  g.drawString(nullptr, OdDgElementId(), &draw, 0, false, 10.0, 1.0, 2.0, OdGePoint3d(), OdGeVector3d::kXAxis,
               OdGeVector3d::kYAxis, OdGeVector3d::kZAxis, style, L"12", d);
  const auto lines = draw.of("polyline");
  ASSERT_EQ(lines.size(), 2u);
  // Offsets are divided by the cosine of the slant, which is 0.5 here: -0.3 becomes -0.6, and the
  // overline at 2.0 + 0.3 becomes 4.6. The height is stretched together with the offset, not the
  // offset alone.
  EXPECT_NEAR(lines[0]->points[0].y, -0.6, kTol);
  EXPECT_NEAR(lines[1]->points[0].y, 4.6, kTol);
}

// ---------------------------------------------------------------------------
// Blocks

TEST(DimTextBlockDraw, StringsFractionAndBarGoWhereTheBoxesSay)
{
  OdDgModuleScope module;
  OdDgDimTextBlock b;
  b.textHeight = 2.0;
  b.textWidth = 1.0;
  // The fraction's strings are drawn at 0.5 * 2.0 = 1.0 high. Their width shrinks in step, so the
  // width factor stays 1.0 / 2.0 = 0.5 for all four strings.
  b.fractionScale = 0.5;
  b.text = L"12";
  b.numeratorText = L"1";
  b.denominatorText = L"4";
  b.afterFractionText = L"mm";
  b.textBox.addPoint(OdGePoint3d(0, 0.5, 0));
  b.textBox.addPoint(OdGePoint3d(2, 2.5, 0));
  b.numeratorBox.addPoint(OdGePoint3d(2.5, 1.1, 0));
  b.numeratorBox.addPoint(OdGePoint3d(3, 2.1, 0));
  b.denominatorBox.addPoint(OdGePoint3d(2.5, -0.1, 0));
  b.denominatorBox.addPoint(OdGePoint3d(3, 0.9, 0));
  b.afterFractionBox.addPoint(OdGePoint3d(3.5, 0, 0));
  b.afterFractionBox.addPoint(OdGePoint3d(5.5, 2, 0));
  b.fractionBarStart = OdGePoint3d(2.4, 1.0, 0);
  b.fractionBarEnd = OdGePoint3d(3.1, 1.0, 0);

  // The direction counts as missing only when it is extremely short: a length of 1e-9 is still
  // normalised and used, 1e-11 falls back to the x axis. The first case has length 2 and must not
  // double the distances between the strings.
  struct Case
  {
    const char* what;
    OdGeVector3d direction;
    OdGeVector3d X;
  } cases[] = {
      {"along y, normalised", OdGeVector3d(0, 2, 0), OdGeVector3d::kYAxis},
      {"a tiny direction is still used", OdGeVector3d(0, 1e-9, 0), OdGeVector3d::kYAxis},
      {"no direction: the x axis", OdGeVector3d(0, 1e-11, 0), OdGeVector3d::kXAxis},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    BlockDraw draw;
    const OdGePoint3d O(10, 20, 0);
    EXPECT_EQ(b.draw(nullptr, &draw, O, c.direction, OdGeVector3d::kZAxis), 1u);
    OdGeVector3d Y = c.X;
    // The boxes are given in the text's own axes, with Y a quarter turn from X about the normal.
    // For a text along y, the numerator's corner (2.5, 1.1) ends up at (10 - 1.1, 20 + 2.5) =
    // (8.9, 22.5).
    Y.rotateBy(1.5707963267948966, OdGeVector3d::kZAxis);
    auto at = [&](double x, double y) { return O + x * c.X + y * Y; };
    ASSERT_EQ(draw.texts.size(), 4u);
    const char* strings[4] = {"12", "1", "4", "mm"};
    // Each string starts at the lower left corner of its box, so a box that begins above or below
    // the base line moves its string with it, as the value text at 0.5 and the denominator at -0.1
    // show.
    const OdGePoint3d where[4] = {at(0, 0.5), at(2.5, 1.1), at(2.5, -0.1), at(3.5, 0)};
    const double sizes[4] = {2.0, 1.0, 1.0, 2.0};
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(draw.texts[i].chars, OdString(strings[i])) << i;
      EXPECT_TRUE(near(draw.texts[i].position, where[i])) << i;
      EXPECT_TRUE(draw.texts[i].direction.isEqualTo(c.X)) << i;
      EXPECT_NEAR(draw.texts[i].style.textSize(), sizes[i], kTol) << i;
      EXPECT_NEAR(draw.texts[i].style.xScale(), 0.5, kTol) << i;
      EXPECT_FALSE(draw.texts[i].style.isBackward());
      EXPECT_FALSE(draw.texts[i].style.isUpsideDown());
    }
    const auto lines = draw.of("polyline");
    // The bar is the only line, because the block asks for no underline and has no style that
    // could bring an overline.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(near(lines[0]->points[0], at(2.4, 1.0)));
    EXPECT_TRUE(near(lines[0]->points[1], at(3.1, 1.0)));
  }
}

TEST(DimTextBlockDraw, UnderlineReachesTheNumeratorAndNoFurther)
{
  OdDgModuleScope module;
  OdDgDimTextBlock b;
  b.textHeight = 2.0;
  b.textWidth = 1.0;
  b.textStyleFlag = true;
  b.text = L"12";
  b.numeratorText = L"1";
  b.afterFractionText = L"mm";
  // The denominator's box ends at x = 2.5 where it starts, so it has no width, matching the text
  // that is left empty in this block.
  layOutFraction(b, 2.5);
  BlockDraw draw;
  b.draw(nullptr, &draw, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
  // An empty denominator is still drawn (no characters).
  ASSERT_EQ(draw.texts.size(), 4u);
  EXPECT_EQ(draw.texts[2].chars, OdString());
  const auto lines = draw.of("polyline");
  // Underlines of the value text and the numerator, then the bar.
  ASSERT_EQ(lines.size(), 3u);
  // No style record gives an underline offset here, so the lines lie directly on the base line of
  // their strings: y = 0 for the value text and y = 1 for the numerator. Neither the denominator
  // nor the text after the fraction adds one.
  EXPECT_TRUE(near(lines[0]->points[0], OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(near(lines[0]->points[1], OdGePoint3d(2, 0, 0)));
  EXPECT_TRUE(near(lines[1]->points[0], OdGePoint3d(2.5, 1, 0)));
  EXPECT_TRUE(near(lines[1]->points[1], OdGePoint3d(3, 1, 0)));
  EXPECT_TRUE(near(lines[2]->points[0], OdGePoint3d(2.4, 1, 0)));
}

TEST(DimTextBlockDraw, AnAngleDrawsOneStringWithTheDegreeCodeLeftToTheKit)
{
  OdDgModuleScope module;
  OdDgDimAngleTextBlock a;
  a.textHeight = 2.0;
  a.textWidth = 2.0;
  a.text = L"45%%d";
  a.textBox.addPoint(OdGePoint3d(0, 0, 0));
  a.textBox.addPoint(OdGePoint3d(6, 2, 0));
  BlockDraw draw;
  // An angle block passes the direction on with its length of 3, unlike the fraction block above,
  // which normalises it. Callers that want a unit direction have to supply one.
  const OdGeVector3d X(0, 3, 0); // used as given
  EXPECT_EQ(a.draw(nullptr, &draw, OdGePoint3d(1, 1, 0), X, OdGeVector3d::kZAxis), 1u);
  ASSERT_EQ(draw.texts.size(), 1u);
  EXPECT_EQ(draw.texts[0].chars, OdString(L"45%%d"));
  // With raw off the text drawing itself turns the percent code into the degree sign. A raw text
  // would show the characters of the code.
  EXPECT_FALSE(draw.texts[0].raw);
  EXPECT_TRUE(draw.texts[0].direction.isEqualTo(X));
  EXPECT_TRUE(near(draw.texts[0].position, OdGePoint3d(1, 1, 0)));
}

// ---------------------------------------------------------------------------
// With a database and its drawing context

TEST_F(DimTextStringDraw, TheBlocksOwnStyleGivesDecorationsTheDefaultStyleNone)
{
  OdDgTextStyleTableRecordPtr style = newStyle();
  style->setOverlineFlag(true);
  style->setOverlineOffset(0.5);
  style->setBackgroundFlag(true);
  style->setBackgroundBorder(OdGePoint2d(0.5, 0.25));

  OdDgDimTextStyleSource own;
  own.textStyle = style.get();
  own.textHeight = 2.0;
  own.textWidth = 3.0;
  // This flag belongs to the block, not to the style record, and it switches the underline on by
  // itself. The record above sets only overline and background, so the three switches checked
  // below have two different sources.
  own.textStyleFlag = true;
  OdGiTextStyle gi;
  OdDgTextDecorations d;
  ASSERT_TRUE(setUpDimTextStyle(dim.get(), &draw, own, gi, d));
  EXPECT_NEAR(gi.textSize(), 2.0, kTol);
  // The width factor is the block's text width over its height, 3.0 / 2.0 = 1.5.
  EXPECT_NEAR(gi.xScale(), 1.5, kTol);
  EXPECT_TRUE(gi.isUnderlined());
  EXPECT_TRUE(d.is(OdDgTextDecorations::kUnderline));
  EXPECT_TRUE(d.is(OdDgTextDecorations::kOverline));
  EXPECT_TRUE(d.is(OdDgTextDecorations::kBackground));
  // The style's lengths come in the units of the file's first model, here
  // the dimension's own model too.
  OdDgModelPtr model = OdDgModel::cast(dim->getRootModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  // The factor turns one stored unit into working units. Comparing with 0.5 * f and 0.25 * f keeps
  // the test independent of the units the model happens to have.
  const double f = model->convertUORsToWorkingUnits(1.0);
  EXPECT_NEAR(d.overlineOffset, 0.5 * f, 1e-12);
  EXPECT_NEAR(d.borderMarginX, 0.5 * f, 1e-12);
  EXPECT_NEAR(d.borderMarginY, 0.25 * f, 1e-12);

  OdDgDimTextStyleSource none = own;
  none.textStyle = nullptr;
  none.textWidth = -1.0; // not positive: width factor 1
  OdDgTextDecorations fromTable;
  setUpDimTextStyle(dim.get(), &draw, none, gi, fromTable);
  EXPECT_NEAR(gi.xScale(), 1.0, kTol);
  // Without a style of its own the block loses overline and background, but the underline stays
  // because it comes from the block's flag, which was copied along with the other values.
  EXPECT_TRUE(fromTable.is(OdDgTextDecorations::kUnderline));
  EXPECT_FALSE(fromTable.is(OdDgTextDecorations::kOverline));
  EXPECT_FALSE(fromTable.is(OdDgTextDecorations::kBackground));

  // Without a model to go by the lengths stay as stored.
  OdDgTextDecorations plain;
  fillTextStyleDecorations(style.get(), plain, nullptr);
  EXPECT_EQ(plain.overlineOffset, 0.5);
  // This function reads the style record only. The underline seen above was added by
  // setUpDimTextStyle from the block's flag, so it must not turn up here.
  EXPECT_FALSE(plain.is(OdDgTextDecorations::kUnderline));
  OdDgTextDecorations untouched;
  // A null record is allowed and leaves the decorations as they were.
  fillTextStyleDecorations(nullptr, untouched, model.get());
  EXPECT_FALSE(untouched.is(OdDgTextDecorations::kOverline));
}

TEST_F(DimTextStringDraw, OverlineSkipsOnlyTheNumerator)
{
  OdDgTextStyleTableRecordPtr style = newStyle();
  style->setOverlineFlag(true);
  OdDgDimTextBlock b;
  b.textStyle = style;
  b.textHeight = 2.0;
  b.textWidth = 1.0;
  b.fractionScale = 0.5;
  b.text = L"12";
  b.numeratorText = L"1";
  b.denominatorText = L"4";
  b.afterFractionText = L"mm";
  layOutFraction(b, 3);
  const OdGiSubEntityTraitsData before = draw.now();
  b.draw(dim.get(), &draw, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
  const auto lines = draw.of("polyline");
  // Overlines of the value text (at its height 2) and the denominator (at
  // its height 1), the bar, then the overline of the text after it.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NEAR(lines[0]->points[0].x, 0.0, kTol);
  // An overline sits one text height above its string's base line. The value text starts at 0 with
  // height 2; the denominator also starts at 0 but is drawn at half size, so its line lies at y =
  // 1.
  EXPECT_NEAR(lines[0]->points[0].y, 2.0, kTol);
  EXPECT_NEAR(lines[1]->points[0].x, 2.5, kTol);
  EXPECT_NEAR(lines[1]->points[0].y, 1.0, kTol);
  EXPECT_TRUE(near(lines[2]->points[0], OdGePoint3d(2.4, 1, 0)));
  EXPECT_NEAR(lines[3]->points[0].x, 3.5, kTol);
  EXPECT_NEAR(lines[3]->points[0].y, 2.0, kTol);
  EXPECT_TRUE(sameTraits(draw.now(), before));
}

TEST_F(DimTextStringDraw, TheBackgroundFillIsNeverAParentCellsColourWhenItIs255)
{
  OdDgTextDecorations d;
  d.set(OdDgTextDecorations::kBackground, true);
  // Background and border go through the same resolution but with different flags: for the fill
  // colour 255 the level symbology flag is passed as false, for the border colour 3 as true. The
  // log shows the difference, which the resulting colours would not.
  d.fillColor = 255;
  d.borderColor = 3;
  d.borderWeight = 4;
  OdDgDimTextGeometryDraw g;
  OdGiTextStyle style;
  const OdGiSubEntityTraitsData before = draw.now();
  g.drawString(db.get(), OdDgElementId(), &draw, 0, false, 10.0, 1.0, 2.0, OdGePoint3d(), OdGeVector3d::kXAxis,
               OdGeVector3d::kYAxis, OdGeVector3d::kZAxis, style, L"12", d);
  // Just two requests, fill first and border second. The string brings no colour of its own, as
  // its colour flag is false, so drawing the text asks for nothing.
  ASSERT_EQ(context->colours.size(), 2u);
  EXPECT_EQ(context->colours[0].index, 255u);
  EXPECT_FALSE(context->colours[0].flag);
  EXPECT_EQ(context->colours[1].index, 3u);
  EXPECT_TRUE(context->colours[1].flag);
  // Fill in colour 255, border in colour 3 and weight 4, text as before.
  ASSERT_EQ(draw.stamps.size(), 3u);
  EXPECT_EQ(draw.stamps[0].traits.trueColor.color(), 0xC7000000u | 255u);
  EXPECT_EQ(draw.stamps[0].traits.fillType, kOdGiFillAlways);
  EXPECT_EQ(draw.stamps[1].traits.trueColor.color(), 0xC7000000u | 3u);
  EXPECT_EQ(draw.stamps[1].traits.lineWeight, 4);
  EXPECT_EQ(draw.stamps[1].traits.fillType, kOdGiFillNever);
  EXPECT_EQ(draw.stamps[2].traits.trueColor, before.trueColor);
  EXPECT_EQ(draw.stamps[2].traits.lineWeight, before.lineWeight);
  EXPECT_TRUE(sameTraits(draw.now(), before));
}

TEST_F(DimTextStringDraw, TraitsAreRestoredAfterEveryStepAlsoWhenOneThrows)
{
  OdDgTextDecorations d;
  d.set(OdDgTextDecorations::kUnderline, true);
  // This second switch makes the underline use its own colour, weight and line style. The
  // kUnderline switch before it only decides that there is a line.
  d.set(OdDgTextDecorations::kUnderlineStyle, true);
  d.underlineColor = 4;
  d.underlineWeight = 6;
  d.underlineLineStyle = 2;
  d.set(OdDgTextDecorations::kOverline, true);
  d.set(OdDgTextDecorations::kOverlineStyle, true);
  d.overlineColor = 5;
  d.overlineWeight = 3;
  struct Case
  {
    const char* what;
    bool colorFlag;
    bool throwOnText;
  } cases[] = {
      {"plain", false, false},
      {"with a string colour", true, false},
      {"the text drawing throws", true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A new draw for each case starts with no stamps and with the starting traits, so a case whose
    // drawing throws cannot disturb the next one.
    BlockDraw local;
    local.setContext(context.get());
    local.throwOnText = c.throwOnText;
    const OdGiSubEntityTraitsData before = local.now();
    OdDgDimTextGeometryDraw g;
    OdGiTextStyle style;
    // The call is wrapped once so that the same arguments serve both for the case that must throw
    // and for those that must not.
    auto run = [&] {
      g.drawString(db.get(), OdDgElementId(), &local, 7, c.colorFlag, 10.0, 1.0, 2.0, OdGePoint3d(),
                   OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis, style, L"12", d);
    };
    if (c.throwOnText)
      EXPECT_THROW(run(), OdError);
    else
      run();
    // Underline, overline and text give three stamps in this order. The count holds for the
    // throwing case too, since the text is stamped before the exception leaves.
    ASSERT_EQ(local.stamps.size(), 3u);
    // The underline and overline in their own symbology...
    EXPECT_EQ(local.stamps[0].traits.trueColor.color(), 0xC7000000u | 4u);
    EXPECT_EQ(local.stamps[0].traits.lineWeight, 6);
    EXPECT_NE(local.stamps[0].traits.lineType, before.lineType);
    EXPECT_EQ(local.stamps[1].traits.trueColor.color(), 0xC7000000u | 5u);
    EXPECT_EQ(local.stamps[1].traits.lineWeight, 3);
    // ...the text filled, in the string's colour when it has one...
    EXPECT_EQ(local.stamps[2].traits.fillType, kOdGiFillAlways);
    EXPECT_EQ(local.stamps[2].traits.lineWeight, before.lineWeight);
    // Colour 7 is handed over in each case, but it is used only when the colour flag is true;
    // otherwise the text must be back in the colour from before the overline.
    EXPECT_EQ(local.stamps[2].traits.trueColor.color(), c.colorFlag ? (0xC7000000u | 7u) : before.trueColor.color());
    // ...and everything put back at the end.
    EXPECT_TRUE(sameTraits(local.now(), before));
  }
}

TEST_F(DimTextStringDraw, ALevelIdOfAnotherKindThrowsWithTheTraitsUnchanged)
{
  OdDgDimTextGeometryDraw g;
  OdGiTextStyle style;
  OdDgTextDecorations d;
  d.set(OdDgTextDecorations::kBackground, true);
  d.fillColor = 3;
  const OdGiSubEntityTraitsData before = draw.now();
  const int code = levelfixture::errorOf([&] {
    // The dimension's own id is passed where a level is expected. It is a valid element id of the
    // same database, so the failure is about the kind of element and not about a missing one.
    g.drawString(db.get(), dim->elementId(), &draw, 7, false, 10.0, 1.0, 2.0, OdGePoint3d(), OdGeVector3d::kXAxis,
                 OdGeVector3d::kYAxis, OdGeVector3d::kZAxis, style, L"12", d);
  });
  EXPECT_EQ(code, eNotThatKindOfClass);
  EXPECT_TRUE(sameTraits(draw.now(), before));
}

TEST_F(DimTextStringDraw, LockedColoursStayAndAreNotWrittenBack)
{
  // Bit 0x1 locks the colour. The string asks for colour 7 and the background for 3 and 4, so
  // three different changes are attempted, and none may show in a stamp.
  draw.setLockFlags(0x1);
  OdDgTextDecorations d;
  d.set(OdDgTextDecorations::kBackground, true);
  d.fillColor = 3;
  d.borderColor = 4;
  OdDgDimTextGeometryDraw g;
  OdGiTextStyle style;
  const OdGiSubEntityTraitsData before = draw.now();
  g.drawString(db.get(), OdDgElementId(), &draw, 7, true, 10.0, 1.0, 2.0, OdGePoint3d(), OdGeVector3d::kXAxis,
               OdGeVector3d::kYAxis, OdGeVector3d::kZAxis, style, L"12", d);
  for (const Stamp& s : draw.stamps)
    EXPECT_EQ(s.traits.trueColor, before.trueColor);
}

// ---------------------------------------------------------------------------
// Dimension symbology

TEST_F(DimTextStringDraw, DimensionSymbologyResolvesThroughTheLevelAndTheView)
{
  OdDgLevelTableRecordPtr overriding = addLevel("override");
  overriding->setUseOverrideColor(true);
  overriding->setOverrideColorIndex(5);
  overriding->setUseOverrideLineWeight(true);
  overriding->setOverrideLineWeight(9);
  OdDgLevelTableRecordPtr plain = addLevel("plain");

  // The in flags say which of colour, weight and line style the caller wants applied; the out
  // flags are the same variables after the call and say which really were. An expected colour of 0
  // marks rows where no colour is applied and the value is not compared.
  struct Case
  {
    const char* what;
    OdDgElementId level;
    bool levelSymbology, weightsShown;
    OdUInt32 color, weight;
    OdInt32 style;
    bool inColor, inWeight, inStyle;
    bool outColor, outWeight, outStyle;
    OdUInt32 expectedColor; // the traits' colour value afterwards
    int expectedWeight;
  } cases[] = {
      {"nothing asked", plain->elementId(), false, true, 3, 2, 1, false, false, false, false, false, false, 0, 1},
      {"plain values", plain->elementId(), false, true, 3, 2, 1, true, true, true, true, true, true,
       0xC7000003u, 2},
      {"by level", plain->elementId(), false, true, 0xFFFFFFFFu, 2, 1, true, false, false, true, false, false,
       0xC0000000u, 1},
      {"cell colour", plain->elementId(), false, true, 0xFFFFFFFEu, 2, 1, true, false, false, true, false, false,
       0xC1000000u, 1},
      {"level symbology", overriding->elementId(), true, true, 3, 2, 1, true, true, false, true, true, false,
       0xC7000005u, 9},
      {"level symbology off", overriding->elementId(), false, true, 3, 2, 1, true, true, false, true, true, false,
       0xC7000003u, 2},
      {"weights off", plain->elementId(), false, false, 3, 2, 1, false, true, false, false, false, false, 0, 1},
      {"a line style the table lacks", plain->elementId(), false, true, 3, 2, 200, false, false, true, false, false,
       false, 0, 1},
  };
  // Two colour values are special: 0xFFFFFFFF becomes by-level, 0xC0 in the top byte, and
  // 0xFFFFFFFE becomes the parent cell's colour, 0xC1. Others are kept as an index, so 3 gives
  // 0xC7000003, unless level symbology puts the level's override 5 in its place.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    BlockDraw local;
    local.setContext(context.get());
    OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::createObject();
    // Flag 10 turns level symbology on, and flag 3 lets line weights show. With flag 3 off the
    // weight is not applied at all: its flag comes back false and the traits keep weight 1.
    aux->setFlag10(c.levelSymbology);
    aux->setFlag3(c.weightsShown);
    local.setAuxData(aux.get());
    const OdGiSubEntityTraitsData before = local.now();
    // The three flags are passed by reference and overwritten, so each case works on copies and
    // the table keeps its input values.
    bool color = c.inColor, weight = c.inWeight, style = c.inStyle;
    applyDimensionSymbology(&local, c.level, db.get(), c.color, c.weight, c.style, color, weight, style);
    EXPECT_EQ(color, c.outColor);
    EXPECT_EQ(weight, c.outWeight);
    EXPECT_EQ(style, c.outStyle);
    EXPECT_EQ(local.now().trueColor.color(), c.outColor ? c.expectedColor : before.trueColor.color());
    EXPECT_EQ(local.now().lineWeight, c.expectedWeight);
    // A line style that the table lacks, entry 200, must leave the line type alone and clear its
    // flag, so a caller does not later restore something that was never changed.
    if (c.outStyle)
      EXPECT_NE(local.now().lineType, before.lineType);
    else
      EXPECT_EQ(local.now().lineType, before.lineType);
  }
}

TEST_F(DimTextStringDraw, DimensionSymbologyNeedsADgnContextADatabaseAndALevel)
{
  // A draw on which setContext was not called returns a null context, so nothing can be resolved
  // and all three requests are turned down.
  BlockDraw foreign; // no DGN context
  bool c = true, w = true, s = true;
  applyDimensionSymbology(&foreign, OdDgElementId(), db.get(), 3, 2, 1, c, w, s);
  EXPECT_FALSE(c || w || s);
  // The call before has cleared the flags. They must be raised again, or the next check would pass
  // without testing anything.
  c = w = s = true;
  applyDimensionSymbology(&draw, OdDgElementId(), nullptr, 3, 2, 1, c, w, s);
  EXPECT_FALSE(c || w || s);
  c = w = s = true;
  applyDimensionSymbology(nullptr, OdDgElementId(), db.get(), 3, 2, 1, c, w, s);
  EXPECT_FALSE(c || w || s);
  // A level id of another kind of element is the caller's error.
  c = true;
  // Missing context, database or draw only clears the flags, but an id that opens as something
  // other than a level is reported by an exception.
  EXPECT_EQ(levelfixture::errorOf([&] { applyDimensionSymbology(&draw, dim->elementId(), db.get(), 3, 2, 1, c, w, s); }),
            eNotThatKindOfClass);
}

// In a DGN drawing a dimension text is drawn in the solid line style
// whatever the element's line style, so that its fraction bar and symbols
// carry no dashes; its colour and weight come from the text attributes
// where they give them. Everything goes back after the text, except a
// colour the traits lock.
TEST_F(DimTextStringDraw, TheTextDrawsSolidInItsOwnColourAndWeight)
{
  struct Case
  {
    const char* what;
    bool useColour, useWeight;
    OdUInt32 lockFlags;
  } cases[] = {
      {"colour and weight", true, true, 0},
      {"neither given", false, false, 0},
      {"locked colour", true, true, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgDimTextAttributes a;
    dim->getDimTextAttributes(a);
    a.setUseColor(c.useColour);
    a.setColor(3);
    a.setUseWeight(c.useWeight);
    a.setWeight(6);
    dim->setDimTextAttributes(a);
    OdDgDimSimpleOneUnitTextImpl layout;
    // The order is fixed: setupTexts takes the dimension's values into the layout, computeTexts
    // builds the strings from them, and only then can beginDraw and endDraw bracket the drawing.
    layout.setupTexts(*dim, dim->kindRecord());
    layout.computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 10.0, 0.0);

    BlockDraw local;
    local.setContext(context.get());
    OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::createObject();
    // Line weights must be switched on in the view data, otherwise the weight from the text
    // attributes would not be applied and the cases that use it would fail.
    aux->setFlag3(true);
    local.setAuxData(aux.get());
    const OdGiSubEntityTraitsData before = local.now();
    // The state carries from beginDraw to endDraw which traits were changed. A trait that was not
    // changed has its flag false, as with the colour and weight of the case that gives neither.
    OdDgDimTextDrawState state;
    layout.beginDraw(*dim, &local, state);
    EXPECT_TRUE(state.restoreLineType);
    EXPECT_NE(local.now().lineType, before.lineType);
    // Solid is the line style with entry id 0 in the database's line style table, and the traits
    // hold it by the stub of its id.
    EXPECT_EQ(local.now().lineType, reinterpret_cast<OdDbStub*>(db->getLineStyleTable()->getAtByEntryId(0u, false).stub()));
    EXPECT_EQ(state.restoreColor, c.useColour);
    EXPECT_EQ(state.restoreLineWeight, c.useWeight);
    EXPECT_EQ(local.now().trueColor.color(), c.useColour ? 0xC7000003u : before.trueColor.color());
    EXPECT_EQ(local.now().lineWeight, c.useWeight ? 6 : 1);
    const OdCmEntityColor drawn = local.now().trueColor;
    // The lock is set only after beginDraw has applied colour 3. endDraw then cannot write the old
    // colour back, so the drawn colour stays while weight, line type and fill return.
    local.setLockFlags(c.lockFlags);
    layout.endDraw(&local, state);
    EXPECT_FALSE(state.restoreColor || state.restoreLineWeight || state.restoreLineType || state.restoreFillType);
    EXPECT_EQ(local.now().lineType, before.lineType);
    EXPECT_EQ(local.now().lineWeight, before.lineWeight);
    EXPECT_EQ(local.now().fillType, before.fillType);
    EXPECT_EQ(local.now().trueColor, c.lockFlags ? drawn : before.trueColor);
  }
}

// The terminators of a dimension in a DGN drawing take their symbology
// through the same resolution: a level that overrides its colour and
// weight wins while the view shows level symbology.
TEST_F(DimTextStringDraw, TerminatorSymbologyGoesThroughTheLevel)
{
  OdDgLevelTableRecordPtr overriding = addLevel("terminators");
  overriding->setUseOverrideColor(true);
  overriding->setOverrideColorIndex(5);
  overriding->setUseOverrideLineWeight(true);
  overriding->setOverrideLineWeight(9);
  // The level is found through the dimension itself, so it has to be set there. The terminator
  // call below passes no level.
  dim->setLevelId(overriding->elementId());
  OdDgDimOptionPtr o = OdDgDimOption::createObject(OdDgDimOption::kTerminatorSymbology);
  OdDgDimOptionTerminatorSymbology* s = OdDgDimOptionTerminatorSymbology::cast(o.get()).get();
  s->setUseColor(true);
  s->setColor(3);
  s->setUseWeight(true);
  s->setWeight(7);
  dim->setOption(o.get());
  const EDimension record = dim->dimensionRecord();

  for (bool levelSymbology : {true, false})
  {
    SCOPED_TRACE(levelSymbology);
    BlockDraw local;
    local.setContext(context.get());
    OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::createObject();
    aux->setFlag10(levelSymbology);
    local.setAuxData(aux.get());
    const OdGiSubEntityTraitsData before = local.now();
    dim->drawTerminator(record, &local, 1, OdGePoint3d(), OdGeVector3d::kXAxis, 1, 1, OdGeVector3d::kZAxis);
    ASSERT_EQ(local.stamps.size(), 1u);
    // With level symbology on, the level's colour 5 and weight 9 win; with it off, the terminator
    // option's own 3 and 7 are used. The four numbers differ so that a mix-up shows.
    EXPECT_EQ(local.stamps[0].traits.trueColor.color(), 0xC7000000u | (levelSymbology ? 5u : 3u));
    EXPECT_EQ(local.stamps[0].traits.lineWeight, levelSymbology ? 9 : 7);
    EXPECT_TRUE(sameTraits(local.now(), before));
  }
}

// A TrueType font is named by typeface alone, with the bold and italic
// asked for; others by file alone, and only an SHX font keeps the style's
// big font.
TEST(DimTextFont, FontRecordsNameTheStylesFontByKind)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    OdUInt32 type;
    const char* typeface;
    const char* fileName;
    const char* bigFont;
    bool bold, italic;
  } cases[] = {
      {"TrueType", 2, "face", "", "", true, true},
      {"SHX keeps the big font", 1, "", "face", "big.shx", false, false},
      {"another kind drops it", 4, "", "face", "", false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgFontTableRecordPtr font = OdDgFontTableRecord::createObject();
    font->setName(OdString("face"));
    font->setType(c.type);
    OdGiTextStyle style;
    // The big font is set beforehand, since the interesting point is whether it survives: an SHX
    // font leaves it, the two other kinds clear it.
    style.setBigFontFileName(OdString("big.shx"));
    // Bold and italic are asked for in all three cases, yet only the TrueType case may end up with
    // them.
    applyDimTextFont(*font, nullptr, true, true, style);
    EXPECT_EQ(style.typeface(), OdString(c.typeface));
    EXPECT_EQ(style.fileName(), OdString(c.fileName));
    EXPECT_EQ(style.bigFontFileName(), OdString(c.bigFont));
    EXPECT_EQ(style.isBold(), c.bold);
    EXPECT_EQ(style.isItalic(), c.italic);
  }
}

// In a drawing with a database the blank and the symbol's width are the
// font's own, as the dimension's text measurer measures them.
TEST_F(DimTextStringDraw, SymbolsArePlacedByTheMeasuredBlank)
{
  OdDgDimTextStyleSource source;
  source.textHeight = 2.0;
  source.textWidth = 2.0;
  OdGiTextStyle style;
  OdDgTextDecorations d;
  setUpDimTextStyle(dim.get(), &draw, source, style, d);
  const double H = 2.0;
  OdDgDimTextMeasurer measurer;
  // The measurer is set up from the same style that is drawn, so its blank has the width that the
  // drawing finds for itself. Measuring with another style would make the expected centre wrong.
  measurer.setUpFromStyle(&draw, db.get(), style, 0);
  OdGeExtents3d blank;
  ASSERT_TRUE(measurer.measure(L" ", false, blank, false, H, 0.0));
  const double b = blank.maxPoint().x;
  ASSERT_GT(b, 0.0);
  // The number of blanks and the symbol's width depend on the font. A blank of 0.6 gives n = 2, w
  // = 1.2 and a centre at x = 0.36; one of 1.5 gives n = 1, w = 1.5 and x = 0.45. The test works
  // out both rules, so it holds for whichever font is loaded.
  const int n = 0.5 * H > b ? 2 : 1;

  OdDgDimTextGeometryDraw g;
  g.drawString(db.get(), OdDgElementId(), &draw, 0, false, 4.0, 2.0, H, OdGePoint3d(), OdGeVector3d::kXAxis,
               OdGeVector3d::kYAxis, OdGeVector3d::kZAxis, style, L"%%c25", d);
  ASSERT_EQ(draw.texts.size(), 1u);
  EXPECT_EQ(draw.texts[0].chars, OdString(L' ', n + 1) + L"25");
  // The probe is the first blank of the run.
  const double w = 2 * b < H ? 2 * b : b;
  const auto arcs = draw.of("fullArc");
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_TRUE(near(arcs[0]->points[0], OdGePoint3d(0.3 * w, 0.5 * H, 0), 1e-9));
}

// ---------------------------------------------------------------------------
// The note's block

TEST_F(DimTextStringDraw, ANoteDrawsInItsColourAndGivesTheColourBack)
{
  for (const bool locked : {false, true})
  {
    SCOPED_TRACE(locked ? "locked" : "free");
    BlockDraw local;
    local.setContext(context.get());
    // The lock is set before the note is drawn, so the note's colour 3 never gets into the traits
    // and the text appears in the colour that was there.
    local.setLockFlags(locked ? 0x1 : 0x0);
    OdDgDimNoteTextBlock note;
    note.colorIndex = 3;
    note.textHeight = 2.0;
    note.textWidth = 1.0;
    note.text = L"note";
    note.textBox.addPoint(OdGePoint3d(0, 0, 0));
    note.textBox.addPoint(OdGePoint3d(4, 2, 0));
    const OdGiSubEntityTraitsData before = local.now();
    EXPECT_EQ(note.draw(dim.get(), &local, OdGePoint3d(1, 2, 0), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis), 1u);
    ASSERT_EQ(local.texts.size(), 1u);
    EXPECT_EQ(local.texts[0].chars, OdString(L"note"));
    // The text box starts at (0, 0), so the string stands exactly at the origin passed to draw,
    // here (1, 2, 0).
    EXPECT_TRUE(near(local.texts[0].position, OdGePoint3d(1, 2, 0)));
    ASSERT_FALSE(local.stamps.empty());
    EXPECT_EQ(local.stamps.back().traits.trueColor.color(), locked ? before.trueColor.color() : 0xC7000003u);
    EXPECT_EQ(local.now().trueColor, before.trueColor) << "given back";
  }
}

TEST_F(DimTextStringDraw, AnEmptyNoteDrawsNothingAndChangesNoColour)
{
  OdDgDimNoteTextBlock note;
  note.colorIndex = 3;
  note.textHeight = 2.0;
  const OdGiSubEntityTraitsData before = draw.now();
  // An empty note still returns 1, the same value as a drawn one, so the return value does not
  // tell whether anything was drawn. The missing stamps do.
  EXPECT_EQ(note.draw(dim.get(), &draw, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis), 1u);
  EXPECT_TRUE(draw.texts.empty());
  EXPECT_TRUE(draw.stamps.empty());
  EXPECT_EQ(draw.now().trueColor, before.trueColor);
}

// The angle and note layouts take the text style their record links, for
// every block they draw.
TEST_F(DimTextStringDraw, AngleAndNoteLayoutsTakeTheRecordsTextStyle)
{
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(OdString(L"angles"));
  style->setSlant(0.25);
  // The style is added to the table before its entry id is read for the dimension. The assertion
  // that follows makes sure that the dimension really holds a link.
  db->getTextStyleTable(kDgOpenForWrite)->add(style.get());
  dim->setTextStyleEntryId(style->getEntryId());
  ASSERT_NE(dim->getTextStyleEntryId(), 0u);
  // The record keeps its own copy of the style: known by its values.
  const auto named = [](const OdDgTextStyleTableRecordPtr& s) {
    // The slant of 0.25 serves as the fingerprint of the linked style. The three possible answers
    // let a failure say whether a block got no style or the wrong one.
    return s.isNull() ? OdString(L"(none)") : OdString(std::fabs(s->getSlant() - 0.25) < 1e-12 ? L"angles" : L"other");
  };
  OdDgDimSimpleAngularTextImpl simple;
  simple.setupTexts(*dim, dim->kindRecord());
  EXPECT_EQ(named(simple.angleBlock().textStyle), OdString(L"angles"));
  OdDgDimAngularEqualToleranceTextImpl equal;
  equal.setupTexts(*dim, dim->kindRecord());
  EXPECT_EQ(named(equal.angleBlock().textStyle), OdString(L"angles"));
  // A layout with a separate tolerance has more than one block, and each has to receive the style.
  // Checking only the angle would miss a tolerance drawn in the default style.
  EXPECT_EQ(named(equal.toleranceBlock().textStyle), OdString(L"angles"));
  OdDgDimAngularStackToleranceTextImpl stacked;
  stacked.setupTexts(*dim, dim->kindRecord());
  EXPECT_EQ(named(stacked.upperBlock().textStyle), OdString(L"angles"));
  EXPECT_EQ(named(stacked.lowerBlock().textStyle), OdString(L"angles"));
  OdDgDimNoteTextImpl note;
  note.setupTexts(*dim, dim->kindRecord());
  EXPECT_EQ(named(note.noteBlock().textStyle), OdString(L"angles"));
}

// A set-up style is kept with the database's text tables: the same values
// give the same loaded font again, and a change to a style, a table or the
// block's own values is never answered with what was kept before.
TEST_F(DimTextStringDraw, SetUpStylesAreKeptUntilWhatTheyComeFromChanges)
{
  OdDgFontTableRecordPtr font = OdDgFontTableRecord::createObject();
  font->setName(OdString(L"keptface"));
  font->setType(2);
  db->getFontTable(kDgOpenForWrite)->add(font.get());
  OdDgTextStyleTableRecordPtr tableStyle = OdDgTextStyleTableRecord::createObject();
  tableStyle->setName(OdString(L"kept"));
  db->getTextStyleTable(kDgOpenForWrite)->add(tableStyle.get());
  // This style is in no table, so a change to it cannot be noticed through a table being closed.
  // Its overline also makes the decorations part of what a repeated set-up must return.
  OdDgTextStyleTableRecordPtr own = newStyle();
  own->setOverlineFlag(true);
  own->setOverlineOffset(0.5);

  struct Source
  {
    const char* what;
    OdDgTextStyleTableRecord* style;
  };
  for (const Source& c : {Source{"the database's default style", nullptr}, Source{"a table's style", tableStyle.get()},
                          Source{"a dimension's own style", own.get()}})
  {
    SCOPED_TRACE(c.what);
    OdDgDimTextStyleSource source;
    source.textStyle = c.style;
    source.fontEntryId = font->getNumber();
    source.textHeight = 2.0;
    source.textWidth = 3.0;
    OdGiTextStyle first, again;
    OdDgTextDecorations d1, d2;
    // The return value may differ between the three sources, so it is kept and only compared with
    // that of the second call.
    const bool styled = setUpDimTextStyle(dim.get(), &draw, source, first, d1);
    EXPECT_EQ(setUpDimTextStyle(dim.get(), &draw, source, again, d2), styled);
    EXPECT_EQ(again.typeface(), OdString(L"keptface"));
    // Equal pointers mean that the second set-up returned the very same loaded font. Equal
    // typeface names alone would also hold if the font had been loaded again.
    EXPECT_EQ(again.getFont().get(), first.getFont().get());
    EXPECT_EQ(again.xScale(), first.xScale());
    EXPECT_EQ(d2.is(OdDgTextDecorations::kOverline), d1.is(OdDgTextDecorations::kOverline));
    EXPECT_EQ(d2.overlineOffset, d1.overlineOffset);

    // Another width of the block is another style.
    OdDgDimTextStyleSource wider = source;
    wider.textWidth = 4.0;
    setUpDimTextStyle(dim.get(), &draw, wider, again, d2);
    // The width factor is now 4.0 / 2.0 = 2.0 in place of 1.5, so the block's width must count
    // when a kept style is looked up.
    EXPECT_EQ(again.xScale(), 2.0);
    // Bold asked by the block's own switches reaches the TrueType font.
    OdDgDimTextStyleSource bold = source;
    // The first switch says that the block decides on bold and italic itself, the second that it
    // wants bold.
    bold.ownBoldItalic = bold.bold = true;
    setUpDimTextStyle(dim.get(), &draw, bold, again, d2);
    EXPECT_TRUE(again.isBold());
    // Going back to the plain source after the bold one shows that the two are kept apart, and
    // that asking for bold has not altered the style kept for the plain one.
    setUpDimTextStyle(dim.get(), &draw, source, again, d2);
    EXPECT_FALSE(again.isBold());
  }

  // A changed font record is looked up anew once it is closed, as the
  // database's text tables are read again.
  OdDgDimTextStyleSource source;
  source.textStyle = tableStyle.get();
  source.fontEntryId = font->getNumber();
  source.textHeight = 2.0;
  source.textWidth = 2.0;
  OdGiTextStyle style;
  OdDgTextDecorations d;
  setUpDimTextStyle(dim.get(), &draw, source, style, d);
  ASSERT_EQ(style.typeface(), OdString(L"keptface"));
  font->setName(OdString(L"renamedface"));
  // Ending the write access is what makes the change count: the test expects the new typeface only
  // after this call. The table style's italic switch below follows the same pattern.
  font->downgradeOpen();
  setUpDimTextStyle(dim.get(), &draw, source, style, d);
  EXPECT_EQ(style.typeface(), OdString(L"renamedface"));
  // So is a changed table style: its switches come from it again.
  tableStyle->setItalicFlag(true);
  tableStyle->downgradeOpen();
  setUpDimTextStyle(dim.get(), &draw, source, style, d);
  EXPECT_TRUE(style.isItalic());
  // A dimension's own style belongs to no table: a change to it is seen
  // by its values.
  source.textStyle = own.get();
  setUpDimTextStyle(dim.get(), &draw, source, style, d);
  ASSERT_TRUE(d.is(OdDgTextDecorations::kOverline));
  // No downgradeOpen follows these two changes, unlike those to the font and the table style. The
  // next set-up must still see them, so overline disappears and bold appears at once.
  own->setOverlineFlag(false);
  own->setBoldFlag(true);
  setUpDimTextStyle(dim.get(), &draw, source, style, d);
  EXPECT_FALSE(d.is(OdDgTextDecorations::kOverline));
  EXPECT_TRUE(style.isBold());
}
