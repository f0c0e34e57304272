// Point displays with their markers and labels, the label text operations,
// and the flow arrows.
#include "TerrainDrawFixture.h"

#include "OdGiMText.h"

#include <cmath>

#include "cells/DgSharedCellElements.h"
#include "geometry/DgLinearElements.h"
#include "tables/DgTables.h"
#include "rsc/DgFontTable.h"
#include "text/DgTextTableClasses.h"

using namespace terraindraw;

namespace
{
class TerrainPoints : public ::testing::Test
{
protected:
  // Declared before the services, so the module is up before they are created and goes down after
  // they are released.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  // A text style of the world's database, its entry id.
  static OdUInt32 addStyle(const World& w, double width, double height, void (*more)(OdDgTextStyleTableRecord&) = nullptr)
  {
    OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::createObject();
    s->setName(OdString("Labels"));
    s->setWidth(width);
    s->setHeight(height);
    // Runs after the name, width and height are set, so it may override them, and before the
    // record joins the table.
    if (more)
      more(*s);
    w.db->getTextStyleTable(kDgOpenForWrite)->add(s.get());
    return s->getEntryId();
  }
  // The vertex option, the only one drawn, with its texts in a style 1
  // wide and 2 high that `more` finishes.
  static OdDgTerrainOptionsTriangleVertices& styledVertices(const World& w,
                                                           void (*more)(OdDgTextStyleTableRecord&) = nullptr)
  {
    // Height 2 and width 1 differ on purpose for the tests: a result that mixes up the two is off
    // by a factor of two.
    const OdUInt32 style = addStyle(w, 1.0, 2.0, more);
    w.onlyOn({kOdDgTerrainOptionTriangleVertices});
    auto& o = w.option<OdDgTerrainOptionsTriangleVertices>();
    o.setTextStyleEntryId(style);
    return o;
  }
  // A shared cell definition of one line from the origin to (1, 0, 0).
  static void addCell(const World& w, const char* name)
  {
    OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
    // The definition joins the database and its table before it gets its line.
    w.db->addElement(def.get(), 0);
    def->setName(OdString(name));
    def->setOrigin(OdGePoint3d(0, 0, 0));
    w.db->getSharedCellDefinitionTable(kDgOpenForWrite)->add(def.get());
    // One unit along x: once drawn, the length of the line is the cell's scale, its start is the
    // insertion point and its direction the cell's x axis.
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    def->add(line.get());
  }
  // The kinds of all primitives in the order they were drawn, so comparing the list checks order
  // and number together.
  static std::vector<std::string> kinds(const TerrainDraw& d)
  {
    std::vector<std::string> k;
    for (const auto& p : d.all())
      k.push_back(p.kind);
    return k;
  }
};

// One sloping triangle and one flat one beside it.
std::vector<OdGePoint3d> slopeAndFlat()
{
  // Triangle 0, 1, 2 lies in the plane z = y and has its centroid at 10/3 in each coordinate;
  // triangle 1, 3, 4 has z = 0 at all its corners. They share vertex 1.
  return {{0, 0, 0}, {10, 0, 0}, {0, 10, 10}, {20, 0, 0}, {20, 10, 0}};
}
} // namespace

// Kind 0 is a dot, 1 a character and 3 no marker. The dot gives way to the label when texts are
// on, while the character is drawn as well as the label.
TEST_F(TerrainPoints, DisplayKindsDrawDotsCharactersOrOnlyLabels)
{
  const struct
  {
    OdUInt32 kind;
    bool text;
    std::vector<std::string> drawn;  // per point
  } cases[] = {
      {0, false, {"polyline"}},
      {0, true, {"text"}},
      {1, false, {"text"}},
      {1, true, {"text", "text"}},
      {3, true, {"text"}},
      {3, false, {}},
  };
  for (const auto& c : cases)
  {
    // No triangles are needed, as the vertex display works from the points alone.
    World w(services.get(), {{1, 2, 12.5}, {3, 4, -1.25}}, {});
    auto& o = styledVertices(w);
    o.setDisplayKind(c.kind);
    o.setDisplayText(c.text);
    // Set in every case, so kinds 0 and 3 also show that a character they do not use stays
    // undrawn.
    o.setCharacter('X');
    TerrainDraw draw;
    w.terrain->worldDraw(&draw);
    // Markers of all points first, then the labels.
    std::vector<std::string> expected;
    // A leading "text" is a marker only for kind 1; for kinds 0 and 3 it stands for the label,
    // which is added below. Kind 1 with texts therefore expects two markers and two labels, four
    // texts in all.
    for (int point = 0; point < 2; ++point)
      if (!c.drawn.empty() && (c.drawn[0] != "text" || c.kind == 1))
        expected.push_back(c.drawn[0]);
    if (c.text)
      expected.insert(expected.end(), 2, "text");
    EXPECT_EQ(expected, kinds(draw)) << c.kind << c.text;
  }
}

// Labels have five decimals, and the prefix and suffix go straight against the number with no
// space between. The heights are exact in binary, so rounding cannot change a digit.
TEST_F(TerrainPoints, LabelsWriteTheElevationWithPrefixAndSuffix)
{
  const struct
  {
    const char* prefix;
    const char* suffix;
    double z;
    const char* label;
  } cases[] = {{"", "", 12.5, "12.50000"}, {"z=", "m", 12.5, "z=12.50000m"}, {"", "", -0.125, "-0.12500"},
               {"(", ")", 0.0, "(0.00000)"}};
  for (const auto& c : cases)
  {
    World w(services.get(), {{1, 2, c.z}}, {});
    auto& o = styledVertices(w);
    // The display kind stays at its default, and the single primitive expected below shows that no
    // marker comes with the label.
    o.setDisplayText(true);
    o.setTextPrefix(OdString(c.prefix));
    o.setTextSuffix(OdString(c.suffix));
    TerrainDraw draw;
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(1u, draw.all().size()) << c.label;
    EXPECT_EQ(c.label, draw.all()[0].text);
    // The label starts at the point (the style has no offset).
    EXPECT_TRUE(draw.all()[0].points[0].isEqualTo(OdGePoint3d(1, 2, c.z))) << c.label;
  }
  // The function behind the label gives the bare number; prefix and suffix are the option's part.
  EXPECT_EQ(OdString("12.50000"), odDgTerrainPointLabel(12.5));
}

// Each case finishes the same style in one way and checks height, start point and spacing of the
// one label. The text style the geometry receives is called `kit` below.
TEST_F(TerrainPoints, ALabelsStyleGivesItsSpacingScriptAndLineOffset)
{
  // The style is 2 high; sizes and offsets are in units of the option's
  // size, spacing values are multiplied by it.
  const struct
  {
    const char* what;
    void (*style)(OdDgTextStyleTableRecord&);
    // A sub- or superscript is 0.3 of the full height: with size 3 that is 0.3 x 2 x 3 = 1.8
    // instead of 6.
    double textSize;      // x the label height 2 x size
    // A subscript drops by a quarter of the height and a superscript rises by three quarters, 0.5
    // and 1.5 times the size for a height of 2. The style's own offset is added, so -2 and 1.5
    // make -0.5.
    double dx, dy;        // offset of the label's start, x size
    bool useSpacing;      // the kit's own character spacing
    bool fixed;           // ... at a fixed width
    // The range runs from 0.75 to 4. A spacing of 0.5 at size 3 gives 1.5 and passes unchanged,
    // 1e6 ends at 4 and 0 is raised to 0.75.
    double tracking;      // with a spacing factor; -1: the value x size, clamped
  } cases[] = {
      {"plain", [](OdDgTextStyleTableRecord& r) { r.setInterCharSpacing(0.5); }, 1, 0, 0, true, false, 0},
      {"fixed width", [](OdDgTextStyleTableRecord& r) {
         r.setInterCharSpacing(0.5);
         r.setFixedWidthSpacingFlag(true);
       }, 1, 0, 0, true, true, 0},
      {"spacing factor", [](OdDgTextStyleTableRecord& r) {
         r.setInterCharSpacing(0.5);
         r.setSpacingFactorFlag(true);
       }, 1, 0, 0, false, false, -1},
      {"spacing factor above the range", [](OdDgTextStyleTableRecord& r) {
         r.setInterCharSpacing(1e6);
         r.setSpacingFactorFlag(true);
       }, 1, 0, 0, false, false, 4.0},
      {"spacing factor below the range", [](OdDgTextStyleTableRecord& r) {
         r.setInterCharSpacing(0.0);
         r.setSpacingFactorFlag(true);
       }, 1, 0, 0, false, false, 0.75},
      {"subscript", [](OdDgTextStyleTableRecord& r) { r.setSubscriptFlag(true); }, 0.3, 0, -0.25 * 2, true, false, 0},
      {"superscript", [](OdDgTextStyleTableRecord& r) { r.setSuperscriptFlag(true); }, 0.3, 0, 0.75 * 2, true, false,
       0},
      {"both: the subscript wins", [](OdDgTextStyleTableRecord& r) {
         r.setSubscriptFlag(true);
         r.setSuperscriptFlag(true);
       }, 0.3, 0, -0.25 * 2, true, false, 0},
      {"line offset", [](OdDgTextStyleTableRecord& r) { r.setTextOffset(OdGePoint2d(1.5, -2)); }, 1, 1.5, -2, true,
       false, 0},
      {"line offset and superscript", [](OdDgTextStyleTableRecord& r) {
         r.setTextOffset(OdGePoint2d(1.5, -2));
         r.setSuperscriptFlag(true);
       }, 0.3, 1.5, -2 + 0.75 * 2, true, false, 0},
  };
  for (const auto& c : cases)
  {
    World w(services.get(), {{1, 2, 12.5}}, {});
    auto& o = styledVertices(w, c.style);
    o.setDisplayText(true);
    // Only x differs from 1, and every expected value is built on that 3, so a size taken from y
    // or z would fail.
    o.setScale(OdGeScale3d(3, 1, 1));
    TerrainDraw draw;
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(1u, draw.all().size()) << c.what;
    // The units scale is asked of the terrain and not assumed to be 1, so the expected values hold
    // for whatever units the new model has.
    const double size = 3 * odDgTerrainUnitsScale(*w.terrain);
    const OdGiTextStyle& kit = draw.geo().styles[0];
    EXPECT_NEAR(c.textSize * 2 * size, kit.textSize(), 1e-12) << c.what;
    EXPECT_TRUE(draw.all()[0].points[0].isEqualTo(OdGePoint3d(1 + c.dx * size, 2 + c.dy * size, 12.5), OdGeTol(1e-9)))
        << c.what;
    EXPECT_EQ(c.useSpacing, kit.isUseInterCharSpacing()) << c.what;
    EXPECT_EQ(c.fixed, kit.isFixedInterCharSpacing()) << c.what;
    // The style function is run again on a fresh record, which also yields the default spacing for
    // the cases that set none.
    OdDgTextStyleTableRecordPtr given = OdDgTextStyleTableRecord::createObject();
    c.style(*given);
    if (c.useSpacing)
      EXPECT_NEAR(given->getInterCharSpacing() * size, kit.interCharSpacing(), 1e-12) << c.what;
    else
      EXPECT_NEAR(c.tracking < 0 ? std::min(4.0, std::max(0.75, 0.5 * size)) : c.tracking, kit.trackingPercent(), 1e-12)
          << c.what;
  }
}

// The style's colour goes before the option's colour 6 unless it is by cell. It has to cover
// characters and labels alike and must not stay behind in the traits.
TEST_F(TerrainPoints, TheStylesColourDrawsTheLabelsAndCharactersAndIsGivenBack)
{
  const struct
  {
    OdUInt32 kind;  // 1: characters and labels; 0: labels alone
    // Only names the case in a failure message; the colour itself is set by the function below.
    OdUInt32 styleColor;
    void (*style)(OdDgTextStyleTableRecord&);
    int drawn;  // colour index of every text
  } cases[] = {
      {1, 3, [](OdDgTextStyleTableRecord& r) { r.setColorIndex(3); }, 3},
      {0, 3, [](OdDgTextStyleTableRecord& r) { r.setColorIndex(3); }, 3},
      // A style colour by cell leaves the option's colour.
      {1, 0xFFFFFFFEu, [](OdDgTextStyleTableRecord& r) { r.setColorIndex(0xFFFFFFFEu); }, 6},
      {0, 0xFFFFFFFEu, [](OdDgTextStyleTableRecord& r) { r.setColorIndex(0xFFFFFFFEu); }, 6},
  };
  for (const auto& c : cases)
  {
    World w(services.get(), {{1, 2, 12.5}, {4, 5, 6}}, {});
    auto& o = styledVertices(w, c.style);
    o.setDisplayKind(c.kind);
    o.setCharacter('X');
    o.setDisplayText(true);
    o.setColorIndex(6);
    TerrainDraw draw(w.db.get());
    w.terrain->worldDraw(&draw);
    // Two points give two labels, and with kind 1 two characters as well.
    ASSERT_EQ(c.kind == 1 ? 4u : 2u, draw.geo().snapshots.size()) << c.kind << " " << c.styleColor;
    for (const Snapshot& s : draw.geo().snapshots)
    {
      ASSERT_EQ(OdCmEntityColor::kByDgnIndex, s.color.colorMethod()) << c.kind;
      // The colour value carries its method in the high byte, so the mask leaves the index alone.
      EXPECT_EQ(c.drawn, static_cast<int>(s.color.color() & 0xFFFF)) << c.kind << " " << c.styleColor;
    }
    // The element's colour comes back after the option.
    EXPECT_EQ(OdCmEntityColor::kByLayer, draw.traits.colour.colorMethod()) << c.kind;
  }
}

// The text starts half its width to the left and half its height below the point. At a units scale
// of 1 the size is 3, the width 3 and the height 6, so the start is (98.5, 197, 5).
TEST_F(TerrainPoints, ACharacterIsCentredOnItsPointAtTheOptionsSize)
{
  World w(services.get(), {{100, 200, 5}}, {});
  auto& o = styledVertices(w);
  o.setDisplayKind(1);
  o.setCharacter('X');
  o.setScale(OdGeScale3d(3, 1, 1));
  // Without a database there is no drawing context, and the width is the style's width per
  // character times the size.
  TerrainDraw draw;
  w.terrain->worldDraw(&draw);
  ASSERT_EQ(1u, draw.all().size());
  EXPECT_EQ("X", draw.all()[0].text);
  const double size = 3 * odDgTerrainUnitsScale(*w.terrain);
  const double h = draw.geo().styles[0].textSize();
  EXPECT_NEAR(2.0 * size, h, 1e-12);
  EXPECT_TRUE(draw.all()[0].points[0].isEqualTo(OdGePoint3d(100 - 0.5 * size, 200 - 0.5 * h, 5)));
}

// Boxes and lines go before the text they belong to. An underline flag alone is passed on to the
// font, and the style flag turns it into a polyline of its own.
TEST_F(TerrainPoints, ABackgroundBoxComesBeforeTheTextAndAnUnderlineOnlyWithItsStyleFlag)
{
  const struct
  {
    const char* what;
    void (*style)(OdDgTextStyleTableRecord&);
    std::vector<std::string> drawn;
  } cases[] = {
      {"plain", nullptr, {"text"}},
      {"background", [](OdDgTextStyleTableRecord& s) { s.setBackgroundFlag(true); }, {"polygon", "text"}},
      {"underline by the font", [](OdDgTextStyleTableRecord& s) { s.setUnderlineFlag(true); }, {"text"}},
      {"underline as a line",
       [](OdDgTextStyleTableRecord& s) {
         s.setUnderlineFlag(true);
         s.setUnderlineStyleFlag(true);
       },
       {"polyline", "text"}},
      {"overline as a line",
       [](OdDgTextStyleTableRecord& s) {
         s.setOverlineFlag(true);
         s.setOverlineStyleFlag(true);
       },
       {"polyline", "text"}},
  };
  for (const auto& c : cases)
  {
    World w(services.get(), {{0, 0, 1}}, {});
    auto& o = styledVertices(w, c.style);
    o.setDisplayText(true);
    TerrainDraw draw(w.db.get());
    w.terrain->worldDraw(&draw);
    EXPECT_EQ(c.drawn, kinds(draw)) << c.what;
    if (c.drawn[0] == "polygon")
    {
      // The box comes as a run of five points, one more than it has corners.
      EXPECT_EQ(5u, draw.all()[0].points.size()) << c.what;
    }
    // The text's own underline is left to the font only when no line is drawn.
    const bool ownUnderline = draw.geo().styles.back().isUnderlined();
    EXPECT_EQ(std::string(c.what) == "underline by the font", ownUnderline) << c.what;
    // Never is also the value the traits start with, so the fill is back in place even after a box
    // was drawn.
    EXPECT_EQ(kOdGiFillNever, draw.traits.fill) << c.what;
  }
}

// The box is widened across the text by dividing by the cosine. At size 1 the upright box is 2 + 2
// x 0.5 = 3 high; at 30 degrees it is 3 / 0.866, about 3.46.
TEST_F(TerrainPoints, ASlantedStylesBoxGrowsByTheCosineOfTheSlant)
{
  const struct
  {
    const char* what;
    void (*style)(OdDgTextStyleTableRecord&);
  } cases[] = {
      {"upright",
       [](OdDgTextStyleTableRecord& s) {
         s.setBackgroundFlag(true);
         s.setBackgroundBorder(OdGePoint2d(0.25, 0.5));
       }},
      {"slanted",
       [](OdDgTextStyleTableRecord& s) {
         s.setBackgroundFlag(true);
         s.setBackgroundBorder(OdGePoint2d(0.25, 0.5));
         s.setSlant(M_PI / 6);
       }},
  };
  for (const auto& c : cases)
  {
    World w(services.get(), {{0, 0, 1}}, {});
    auto& o = styledVertices(w, c.style);
    o.setDisplayText(true);
    TerrainDraw draw(w.db.get());
    w.terrain->worldDraw(&draw);
    ASSERT_EQ((std::vector<std::string>{"polygon", "text"}), kinds(draw)) << c.what;
    const OdGiTextStyle& kit = draw.geo().styles.back();
    const double a = kit.obliquingAngle();
    const double cosine = a == 0.0 ? 1.0 : std::cos(a);
    // Makes sure the slant reached the drawn style; with a zero angle the checks below would only
    // repeat the upright case.
    if (std::string(c.what) == "slanted")
    {
      EXPECT_NEAR(M_PI / 6, a, 1e-12);
    }
    const double size = odDgTerrainUnitsScale(*w.terrain) * o.getScale().sx;
    const auto& box = draw.all()[0].points;
    ASSERT_EQ(5u, box.size());
    // Across the text: its height and both margins, each divided by the
    // cosine; along it the margins are not.
    EXPECT_NEAR((kit.textSize() + 2 * 0.5 * size) / cosine, box[1].distanceTo(box[2]), 1e-9) << c.what;
    // The first corner lies one margin out from the start of the text on both axes: 0.25 along it
    // as given, 0.5 below it divided by the cosine, about 0.577 at size 1.
    EXPECT_TRUE((box[0] - OdGePoint3d(0, 0, 1)).isEqualTo(OdGeVector3d(-0.25 * size, -0.5 * size / cosine, 0),
                                                           OdGeTol(1e-9)))
        << c.what;
  }
}

// The cell is placed by its origin and sized by the option's x scale times the units scale; y and
// z, set to 5 here, have no say in it.
TEST_F(TerrainPoints, CellsStandAtTheirPointsAtTheScaleX)
{
  World w(services.get(), {{5, 6, 7}, {1, 1, 1}}, {});
  addCell(w, "Tree");
  w.onlyOn({kOdDgTerrainOptionTriangleVertices});
  auto& o = w.option<OdDgTerrainOptionsTriangleVertices>();
  o.setDisplayKind(2);
  o.setScale(OdGeScale3d(2, 5, 5));
  o.setCellName(OdString("Tree"));
  TerrainDraw draw;
  w.terrain->worldDraw(&draw);
  ASSERT_EQ(2u, draw.all().size());
  const double size = 2 * odDgTerrainUnitsScale(*w.terrain);
  EXPECT_TRUE(draw.all()[0].points[0].isEqualTo(OdGePoint3d(5, 6, 7)));
  // The end of the definition's line lands one size to the right, so this checks scale and
  // direction in one go.
  EXPECT_TRUE(draw.all()[0].points[1].isEqualTo(OdGePoint3d(5 + size, 6, 7)));
  // A name no definition has draws nothing, labels still come.
  o.setCellName(OdString("Bush"));
  // A new recorder, since the first still holds its two primitives. No labels were asked for here,
  // so the draw must stay empty.
  TerrainDraw none;
  w.terrain->worldDraw(&none);
  EXPECT_TRUE(none.all().empty());
}

TEST_F(TerrainPoints, LowAndHighPointsAndSourceVerticesAreTransformed)
{
  World w(services.get(), tent(), squareTriangles());
  w.addFeature(OdDgTerrainFeatureType::kSpots, {1});
  // Together the two features name each of the four vertices exactly once.
  w.addFeature(OdDgTerrainFeatureType::kBreakLine, {0, 2, 3});
  w.terrain->setTransformation(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 100)));
  const struct
  {
    OdUInt32 code;
    // The expected points are asked of the control element, which does not know the
    // transformation; that belongs to the terrain. Corner 2 at height 10 is thus to be drawn at
    // 110.
    OdGePoint3dArray points;
  } cases[] = {{kOdDgTerrainOptionHighPoints, w.control->getHighPoints()},
               {kOdDgTerrainOptionLowPoints, w.control->getLowPoints(0.0)},
               {kOdDgTerrainOptionSourceVertices, w.control->getSourceVertices()}};
  for (const auto& c : cases)
  {
    // Without this an empty list would pass, as the loop below would check nothing.
    ASSERT_FALSE(c.points.isEmpty()) << c.code;
    w.onlyOn({c.code});
    TerrainDraw draw;
    w.terrain->worldDraw(&draw);
    // The count must match before the loop pairs drawn and expected points by index; the pairing
    // also fixes their order.
    ASSERT_EQ(c.points.size(), draw.all().size()) << c.code;
    for (std::size_t i = 0; i < c.points.size(); ++i)
      EXPECT_TRUE(draw.all()[i].points[0].isEqualTo(c.points[i] + OdGeVector3d(0, 0, 100))) << c.code;
  }
}

// Each arrow is three lines that share their first point, the tip. A triangle's visible flag does
// not matter, but a flat one has no downhill direction and gets no arrow.
TEST_F(TerrainPoints, FlowArrowsPointDownTheSlopeFromEachSlopingTrianglesCentroid)
{
  World w(services.get(), slopeAndFlat(),
          {OdDgTerrainTriangle{0, 1, 2, false}, OdDgTerrainTriangle{1, 3, 4, true}});
  w.onlyOn({kOdDgTerrainOptionFlowArrows});
  TerrainDraw draw;
  w.terrain->worldDraw(&draw);
  // The hidden sloping triangle has its arrow; the flat one none.
  ASSERT_EQ(3u, draw.all().size());
  // The mean of (0, 0, 0), (10, 0, 0) and (0, 10, 10).
  const OdGePoint3d g(10.0 / 3, 10.0 / 3, 10.0 / 3);
  for (const auto& p : draw.all())
    EXPECT_TRUE(p.points[0].isEqualTo(g, OdGeTol(1e-9)));
  // The shaft runs back up the slope from the tip at the centroid.
  const OdGeVector3d shaft = draw.all()[0].points[1] - g;
  EXPECT_NEAR(1.0, shaft.length(), 1e-9);
  // In the plane z = y the steepest way up is (0, 1, 1), and dividing by its length leaves the
  // root of 0.5 in y and z.
  EXPECT_TRUE(shaft.isEqualTo(OdGeVector3d(0, std::sqrt(0.5), std::sqrt(0.5)), OdGeTol(1e-9)));
  // The barbs leave 0.3 back and 0.2 to either side.
  for (int i : {1, 2})
  {
    const OdGeVector3d barb = draw.all()[i].points[1] - g;
    // The shaft is one unit long, so the product is the barb's part along it. With that at 0.3, a
    // length of the root of 0.13, about 0.36, leaves 0.2 for the sideways part.
    EXPECT_NEAR(0.3, barb.dotProduct(shaft), 1e-9);
    EXPECT_NEAR(std::sqrt(0.3 * 0.3 + 0.2 * 0.2), barb.length(), 1e-9);
  }
}

// Host services whose default font is a name of the host's own.
class FontHost : public OdDgHostAppServices
{
public:
  OdString defaultFont;
  OdString getDefaultFontName() const override { return defaultFont; }
};

// The default font wins when the database has a record of that name, even with the fast font
// present. The record's type decides where the name goes: type 2 into the typeface, type 1 into
// the font's file name.
TEST_F(TerrainPoints, AFlowArrowCharacterTakesTheDefaultFontElseTheFastFont)
{
  const struct
  {
    const char* what;
    bool defaultExists;  // a font record carries the host's default font name
    // Only used when the default font record exists, so its value in the last case has no effect.
    OdUInt32 defaultType;
    bool fastExists;  // a font record carries the fast font name
    const char* typeface;  // expected
    const char* fileName;
  } cases[] = {
      {"default TrueType font", true, 2, true, "HostArrows", ""},
      {"default font of another type", true, 1, true, "", "HostArrows"},
      {"no default font: the fast font", false, 2, true, "", "QuickArrows"},
  };
  for (const auto& c : cases)
  {
    OdSmartPtr<FontHost> host(new OdRxObjectImpl<FontHost>(), kOdRxAttach);
    host->defaultFont = OdString("HostArrows");
    host->setFastFont(OdString("QuickArrows"));
    EXPECT_EQ(OdString("QuickArrows"), host->getFastFontName());
    // Created after the host and so destroyed before it; the database inside works with the host's
    // services.
    World w(host.get(), slopeAndFlat(), {OdDgTerrainTriangle{0, 1, 2, true}});
    // Puts a font record into the database's table. The drawing looks there by name, so the
    // records have to be in before worldDraw.
    const auto addFont = [&](const char* name, OdUInt32 type) {
      OdDgFontTableRecordPtr f = OdDgFontTableRecord::createObject();
      f->setName(OdString(name));
      f->setType(type);
      w.db->getFontTable(kDgOpenForWrite)->add(f.get());
    };
    if (c.defaultExists)
      addFont("HostArrows", c.defaultType);
    if (c.fastExists)
      addFont("QuickArrows", 1);
    w.onlyOn({kOdDgTerrainOptionFlowArrows});
    w.option<OdDgTerrainOptionsFlowArrows>().setDisplayKind(1);
    w.option<OdDgTerrainOptionsFlowArrows>().setCharacter('>');
    TerrainDraw draw;
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(1u, draw.geo().styles.size()) << c.what;
    const OdGiTextStyle& style = draw.geo().styles[0];
    EXPECT_EQ(OdString(c.typeface), style.typeface()) << c.what;
    EXPECT_EQ(OdString(c.fileName), style.ttfdecriptor().fileName) << c.what;
  }
}

// A character beyond the first 65536 codes reaches the text whole, as a
// point marker and as a flow arrow.
TEST_F(TerrainPoints, CharactersKeepTheirWholeCode)
{
  // Above 0xFFFF on purpose: a path that kept only 16 bits would deliver 0xF6A9 instead.
  const OdUInt32 code = 0x1F6A9;
  {
    World w(services.get(), {{100, 200, 5}}, {});
    auto& o = styledVertices(w);
    o.setDisplayKind(1);
    o.setCharacter(code);
    TerrainDraw draw;
    w.terrain->worldDraw(&draw);
    // One entry with one code also shows that the character was not split into two units.
    ASSERT_EQ(1u, draw.geo().codes.size());
    EXPECT_EQ(std::vector<OdUInt32>{code}, draw.geo().codes[0]);
  }
  {
    // The flow arrow has its own option and character, so the same code is sent through it
    // separately.
    World w(services.get(), slopeAndFlat(), {OdDgTerrainTriangle{0, 1, 2, true}});
    w.onlyOn({kOdDgTerrainOptionFlowArrows});
    w.option<OdDgTerrainOptionsFlowArrows>().setDisplayKind(1);
    w.option<OdDgTerrainOptionsFlowArrows>().setCharacter(code);
    TerrainDraw draw;
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(1u, draw.geo().codes.size());
    EXPECT_EQ(std::vector<OdUInt32>{code}, draw.geo().codes[0]);
  }
}

// Under a DGN drawing context a text is as wide as its font's characters
// make it (the text drawing's own measure), not the style's width per
// character: a centred character moves back by half its measured width,
// a flow arrow character by half its width instead of half its height.
TEST_F(TerrainPoints, UnderADgnContextTextsAreMeasuredInTheirFont)
{
  {
    World w(services.get(), {{100, 200, 5}}, {});
    auto& o = styledVertices(w);
    o.setDisplayKind(1);
    o.setCharacter('W');
    TerrainDraw draw(w.db.get());
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(1u, draw.all().size());
    const OdGiTextStyle& style = draw.geo().styles[0];
    // Measured with the very style, height and context the drawing used, so the expected width
    // needs no assumption about the font.
    const double measured = odgiMeasureText(OdString(L"W"), style, style.textSize(), draw.context());
    ASSERT_GT(measured, 0.0);
    const double size = odDgTerrainUnitsScale(*w.terrain);
    // If the font happened to be as wide as the style says, the check below could not tell which
    // width was used.
    EXPECT_GT(std::fabs(measured - size), 1e-6 * size) << "the font's width differs from the style's";
    EXPECT_NEAR(100 - 0.5 * measured, draw.all()[0].points[0].x, 1e-9 * size);
    // The context changes the width only; vertically the character still moves by half its height.
    EXPECT_NEAR(200 - 0.5 * style.textSize(), draw.all()[0].points[0].y, 1e-9 * size);
  }
  std::vector<OdGePoint3d> at;
  double h = 0.0, measured = 0.0;
  // The same arrow is drawn without and then with the context, so at[0] is placed by its height
  // and at[1] by its measured width.
  for (bool dgnContext : {false, true})
  {
    World w(services.get(), slopeAndFlat(), {OdDgTerrainTriangle{0, 1, 2, true}});
    w.onlyOn({kOdDgTerrainOptionFlowArrows});
    w.option<OdDgTerrainOptionsFlowArrows>().setDisplayKind(1);
    w.option<OdDgTerrainOptionsFlowArrows>().setCharacter('W');
    TerrainDraw draw(dgnContext ? w.db.get() : nullptr);
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(1u, draw.all().size()) << dgnContext;
    at.push_back(draw.all()[0].points[0]);
    if (dgnContext)
    {
      const OdGiTextStyle& style = draw.geo().styles[0];
      // Copied out as numbers, because the style lives inside this pass's recorder and goes with
      // it.
      h = style.textSize();
      measured = odgiMeasureText(OdString(L"W"), style, h, draw.context());
    }
  }
  ASSERT_GT(measured, 0.0);
  EXPECT_GT(std::fabs(h - measured), 1e-6 * h);
  // Both starts lie on one line through the same centroid. A height of 2 and a width of 1.6 would
  // put them 1 and 0.8 back, 0.2 apart.
  EXPECT_NEAR(0.5 * std::fabs(h - measured), at[0].distanceTo(at[1]), 1e-9 * h);
}

TEST(TerrainHostFonts, TheDefaultFontNameIsTheFastFontUnlessTheHostSaysOtherwise)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  EXPECT_EQ(services->getFastFont(), services->getFastFontName());
  EXPECT_EQ(services->getFastFontName(), services->getDefaultFontName());
  // Changing the fast font later moves both names with it, so neither is a copy taken when the
  // services were created.
  services->setFastFont(OdString("Mine"));
  EXPECT_EQ(OdString("Mine"), services->getFastFontName());
  EXPECT_EQ(OdString("Mine"), services->getDefaultFontName());
}

// Shows which sizes follow the terrain's transformation: the position is scaled in every kind that
// draws, the character grows too, while the line arrow and the cell keep the option's size.
TEST_F(TerrainPoints, FlowArrowSizesUnderAScalingTransformation)
{
  const struct
  {
    OdUInt32 kind;
    // Kind 0 draws a shaft and two barbs, 1 a single text, 2 the cell's one line and 3 nothing.
    std::size_t primitives;
  } cases[] = {{0, 3}, {1, 1}, {2, 1}, {3, 0}};
  for (const auto& c : cases)
  {
    World w(services.get(), slopeAndFlat(), {OdDgTerrainTriangle{0, 1, 2, true}});
    addCell(w, "Arrow");
    w.terrain->setTransformation(OdGeMatrix3d::scaling(3.0));
    w.onlyOn({kOdDgTerrainOptionFlowArrows});
    auto& o = w.option<OdDgTerrainOptionsFlowArrows>();
    o.setDisplayKind(c.kind);
    o.setScale(OdGeScale3d(2, 1, 1));
    o.setCharacter('>');
    o.setCellName(OdString("Arrow"));
    TerrainDraw draw;
    // An unusual weight set beforehand, so that finding 9 afterwards means the option left it or
    // put it back.
    draw.traits.weight = 9;
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(c.primitives, draw.all().size()) << c.kind;
    EXPECT_EQ(9, draw.traits.weight) << c.kind;
    const OdGePoint3d g(10.0, 10.0, 10.0);  // 3 x the centroid
    if (c.kind == 0)
    {
      // The shaft takes the x scale of 2 alone; the factor 3 of the transformation does not
      // lengthen it.
      EXPECT_NEAR(2.0, draw.all()[0].points[0].distanceTo(draw.all()[0].points[1]), 1e-9);
    }
    if (c.kind == 1)
    {
      // Here the factor does count: the x scale 2 times 3 makes 6.
      EXPECT_NEAR(6.0, draw.geo().styles[0].textSize(), 1e-9);
      // Reading downhill.
      EXPECT_TRUE(draw.all()[0].normal.isEqualTo(OdGeVector3d(0, -std::sqrt(0.5), -std::sqrt(0.5)), OdGeTol(1e-9)));
    }
    if (c.kind == 2)
    {
      // The cell's x axis points downhill from the centroid, its size the
      // units scale times 2.
      const double s = 2 * odDgTerrainUnitsScale(*w.terrain);
      EXPECT_TRUE(draw.all()[0].points[0].isEqualTo(g, OdGeTol(1e-9)));
      const OdGeVector3d x = draw.all()[0].points[1] - g;
      EXPECT_NEAR(s, x.length(), 1e-9);
      EXPECT_TRUE((x / s).isEqualTo(OdGeVector3d(0, -std::sqrt(0.5), -std::sqrt(0.5)), OdGeTol(1e-9)));
    }
  }
}
