// The terrain's drawing frame: what is drawn in which order and under which
// symbology, the triangle shell, the source lines, extents and explosion.
#include "TerrainDrawFixture.h"

#include "displaystyles/DgDisplayStyleRecord.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "TerrainControlFixture.h"

#include <algorithm>

#include "elements/DgElementRedirection.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgRecordOnlyElements.h"

using namespace terraindraw;

namespace
{
// Each test gets a fresh fixture. Members are built in declaration order and destroyed in reverse,
// so the module scope is open before the host services are created and closes after this reference
// to them is let go. Keep `module` first.
class TerrainDrawing : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

// The DGN index colour a primitive was drawn with (-1 for another method).
int indexOf(const Snapshot& s)
{
  // Masks to the low 16 bits, so an option's colour index reads back as the plain number set on
  // it. The -1 lies outside that range and can't be mistaken for an index.
  return s.color.colorMethod() == OdCmEntityColor::kByDgnIndex ? static_cast<int>(s.color.color() & 0xFFFF) : -1;
}
} // namespace

TEST_F(TerrainDrawing, ATerrainWithoutAControlElementDrawsNothingAndKeepsItsExtents)
{
  // The terrain is created bare, outside any World, so it has no control element to take vertices
  // from. Drawing nothing still counts as success.
  OdDgTerrainPtr t = OdDgTerrain::createObject();
  TerrainDraw draw;
  EXPECT_TRUE(t->worldDraw(&draw));
  EXPECT_TRUE(draw.all().empty());
  // The box is filled beforehand with values that could not come from the terrain. An eOk with the
  // same corners shows that the call leaves the caller's box alone instead of resetting it to
  // empty.
  OdGeExtents3d box(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(eOk, t->getGeomExtents(box));
  EXPECT_EQ(OdGePoint3d(1, 2, 3), box.minPoint());
  EXPECT_EQ(OdGePoint3d(4, 5, 6), box.maxPoint());
}

TEST_F(TerrainDrawing, ANewTerrainDrawsItsVisibleTrianglesAsOneShellWithNormals)
{
  // The face list is a flat run of a corner count followed by that many vertex indices. {3, 0, 1,
  // 2, 3, 0, 2, 3} is therefore triangle 0-1-2 followed by triangle 0-2-3. Hiding the second
  // triangle drops its four numbers and nothing else.
  const struct
  {
    const char* what;
    std::vector<OdGePoint3d> points;
    std::vector<OdDgTerrainTriangle> triangles;
    std::vector<OdInt32> faces;  // empty: no shell
  } cases[] = {
      {"both visible", slopeSquare(), squareTriangles(), {3, 0, 1, 2, 3, 0, 2, 3}},
      {"second hidden", slopeSquare(), squareTriangles(false), {3, 0, 1, 2}},
      {"all hidden", slopeSquare(), {OdDgTerrainTriangle{0, 1, 2, false}}, {}},
      {"no triangles", slopeSquare(), {}, {}},
      {"two vertices", {{0, 0, 0}, {1, 0, 0}}, {}, {}},
      {"nothing at all", {}, {}, {}},
  };
  for (const auto& c : cases)
  {
    World w(services.get(), c.points, c.triangles);
    // Whatever else is on, an empty model draws nothing.
    if (c.points.empty())
      for (OdUInt32 code = 1; code <= 14; ++code)
        w.terrain->getOptions(code)->setDisplayOn(true);
    TerrainDraw draw;
    EXPECT_TRUE(w.terrain->worldDraw(&draw)) << c.what;
    // Without faces the test rules out a shell but not other primitives. Only the case without any
    // points demands a completely empty drawing, and that with every option switched on.
    if (c.faces.empty())
    {
      EXPECT_EQ(0u, draw.countOf("shell")) << c.what;
      if (c.points.empty())
      {
        EXPECT_TRUE(draw.all().empty()) << c.what;
      }
      continue;
    }
    // The shell must be the sole primitive, so an option that newly starts switched on and finds
    // something to draw here would fail this line.
    ASSERT_EQ(1u, draw.all().size()) << c.what;
    EXPECT_EQ("shell", draw.all()[0].kind) << c.what;
    EXPECT_EQ(c.faces, draw.all()[0].faces) << c.what;
    // The shell carries every vertex of the model, including those used only by hidden triangles.
    // The face indices can then be the model's own indices, with no renumbering.
    EXPECT_EQ(c.points.size(), draw.all()[0].points.size()) << c.what;
    EXPECT_TRUE(draw.geo().withNormals[0]) << c.what;
  }
}

TEST_F(TerrainDrawing, EveryOptionIsDrawnInItsFixedOrderWithItsOwnColour)
{
  // The model needs something for every option to draw, since an option without a primitive leaves
  // no snapshot and would be missing from the order. Hence one feature of each source kind, plus
  // the triangles and heights that World is given.
  World w(services.get(), tent(), squareTriangles());
  w.addFeature(OdDgTerrainFeatureType::kBreakLine, {0, 2});
  w.addFeature(OdDgTerrainFeatureType::kHole, {0, 1});
  w.addFeature(OdDgTerrainFeatureType::kIsland, {1, 2});
  w.addFeature(OdDgTerrainFeatureType::kVoid, {2, 3});
  w.addFeature(OdDgTerrainFeatureType::kContour, {3, 0});
  w.addFeature(OdDgTerrainFeatureType::kSpots, {1});
  for (OdUInt32 code = 1; code <= 14; ++code)
  {
    w.terrain->getOptions(code)->setDisplayOn(true);
    // Setting the colour index to the option's own code lets indexOf turn each snapshot back into
    // the option that drew it.
    w.terrain->getOptions(code)->setColorIndex(code);
  }
  // The two intervals must differ. Minor contours leave out the levels that are multiples of the
  // major interval, so with equal intervals no minor line would remain and code 6 would vanish
  // from the order.
  w.option<OdDgTerrainOptionsMinorContour>().setInterval(2.5);
  w.option<OdDgTerrainOptionsMajorContour>().setInterval(5.0);
  TerrainDraw draw(w.db.get());
  EXPECT_TRUE(w.terrain->worldDraw(&draw));
  // The colour of each primitive names the option that drew it.
  std::vector<int> order;
  // A run of primitives in one colour counts once, however many lines an option draws. An option
  // that draws again after another one gets a second entry, so interleaved drawing fails the
  // comparison.
  for (const Snapshot& s : draw.geo().snapshots)
    if (order.empty() || order.back() != indexOf(s))
      order.push_back(indexOf(s));
  // Each of the 14 codes appears exactly once, but not in numeric order: 8 comes before 3, and 12
  // before 11. The contours and the other codes from 5 to 7 come last, so reordering the drawing
  // by code would break this.
  const std::vector<int> expected = {1, 2, 8, 3, 4, 9, 10, 12, 11, 13, 14, 5, 6, 7};
  EXPECT_EQ(expected, order);
  // The traits are the element's again afterwards.
  EXPECT_EQ(OdCmEntityColor::kByLayer, draw.traits.colour.colorMethod());
  EXPECT_EQ(nullptr, draw.traits.layerId);
}

TEST_F(TerrainDrawing, OnlyMinorContoursWhenTheyAloneAreOn)
{
  // The slope rises from z = 0 to z = 10. At interval 1 the multiples of 5 (0, 5 and 10) drop out,
  // which leaves 1 to 4 and 6 to 9.
  World w(services.get(), slopeSquare(), squareTriangles());
  w.onlyOn({kOdDgTerrainOptionMinorContour});
  w.option<OdDgTerrainOptionsMinorContour>().setInterval(1.0);
  // The major interval is left out even though its option is off.
  w.option<OdDgTerrainOptionsMajorContour>().setInterval(5.0);
  TerrainDraw draw;
  w.terrain->worldDraw(&draw);
  std::vector<double> levels;
  for (const auto& p : draw.all())
  {
    ASSERT_EQ("polyline", p.kind);
    // One point gives the level of the whole line, because a contour runs at constant height. The
    // levels are compared in drawing order, so they must also come out ascending.
    levels.push_back(p.points[0].z);
  }
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 6, 7, 8, 9}), levels);
}

TEST_F(TerrainDrawing, TransparencyBecomesAnAlphaOfTheOpaqueRemainder)
{
  // The alpha is (1 - transparency) * 255 with the fraction cut off: 0.25 gives 191.25 and so 191.
  // Values outside 0 to 1 are clamped first, so -1.0 ends as opaque 255 and 1.5 as 0.
  const struct
  {
    double transparency;
    int alpha;
  } cases[] = {{0.25, 191}, {-1.0, 255}, {1.5, 0}, {0.0, 255}, {1.0, 0}};
  for (const auto& c : cases)
  {
    World w(services.get(), slopeSquare(), squareTriangles());
    w.option<OdDgTerrainOptionsTriangles>().setTransparency(c.transparency);
    TerrainDraw draw(w.db.get());
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(1u, draw.geo().snapshots.size()) << c.transparency;
    EXPECT_EQ(c.alpha, draw.geo().snapshots[0].alpha) << c.transparency;
    // Given back afterwards.
    EXPECT_EQ(255, draw.traits.transp.alpha()) << c.transparency;
  }
}

TEST_F(TerrainDrawing, AColourByCellKeepsTheTraitsColourAndNoContextAppliesNothing)
{
  World w(services.get(), slopeSquare(), squareTriangles());
  w.option<OdDgTerrainOptionsTriangles>().setColorIndex(0xFFFFFFFEu);
  w.option<OdDgTerrainOptionsTriangles>().setTransparency(0.5);
  const OdCmEntityColor mine(10, 20, 30);
  // The same option is drawn with and without a database behind the drawing. The colour must be
  // the caller's in both runs, so the alpha is what tells them apart.
  for (bool dgn : {true, false})
  {
    TerrainDraw draw(dgn ? w.db.get() : nullptr);
    draw.traits.colour = mine;
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(1u, draw.geo().snapshots.size());
    EXPECT_EQ(mine.color(), draw.geo().snapshots[0].color.color()) << dgn;
    // Without a DGN context not even the transparency is applied.
    EXPECT_EQ(dgn ? 127 : 255, draw.geo().snapshots[0].alpha) << dgn;
  }
}

// A material already in the traits is removed only if it is a white one and the option's colour
// index is not 0. A material of another kind stays with either index, and a white one need not be
// the database's default to count.
TEST_F(TerrainDrawing, AWhiteMaterialStaysOnlyWithColourIndexZero)
{
  enum Material
  {
    kDefaultWhite,  // the database's own white material
    kOtherWhite,    // another white material element
    kPlain          // a material of another kind
  };
  const struct
  {
    const char* what;
    Material material;
    OdUInt32 colorIndex;
    bool kept;
  } cases[] = {
      {"default white, index 0", kDefaultWhite, 0, true}, {"default white, index 5", kDefaultWhite, 5, false},
      {"other white, index 0", kOtherWhite, 0, true},     {"other white, index 5", kOtherWhite, 5, false},
      {"plain, index 5", kPlain, 5, true},                {"plain, index 0", kPlain, 0, true},
  };
  for (const auto& c : cases)
  {
    World w(services.get(), slopeSquare(), squareTriangles());
    // Contours are used here because the triangles option can name a material of its own, which
    // would hide what happens to the one already in the traits.
    w.onlyOn({kOdDgTerrainOptionMinorContour});
    w.option<OdDgTerrainOptionsMinorContour>().setInterval(2.5);
    // Minor contours leave out the major levels; none falls on these.
    w.option<OdDgTerrainOptionsMajorContour>().setInterval(100.0);
    w.option<OdDgTerrainOptionsMinorContour>().setColorIndex(c.colorIndex);
    OdDgElementId materialId = w.db->getDefaultWhiteMaterialId();
    if (c.material == kOtherWhite)
    {
      OdSmartPtr<OdDgWhiteMaterial> white = OdDgWhiteMaterial::createObject();
      materialId = w.db->addElement(white.get(), 0);
      EXPECT_NE(w.db->getDefaultWhiteMaterialId(), materialId);
    }
    else if (c.material == kPlain)
    {
      // A table material takes two steps: addElement gives it an id under the table as owner, and
      // appendChildId then lists it among the table's children. The id has to exist before it can
      // be appended.
      OdSmartPtr<OdDgMaterialTableRecord> m = OdDgMaterialTableRecord::createObject();
      m->setName(OdString("Stone"));
      OdSmartPtr<OdDgMaterialTable> table = w.db->getMaterialTable(kDgOpenForWrite);
      materialId = w.db->addElement(m.get(), 0, table->elementId());
      table->appendChildId(materialId);
    }
    ASSERT_FALSE(materialId.isNull()) << c.what;
    OdDbStub* const material = reinterpret_cast<OdDbStub*>(materialId.stub());
    TerrainDraw draw(w.db.get());
    // The traits hold a material as a stub pointer, so the id is converted once and later compared
    // by address.
    draw.traits.materialId = material;
    w.terrain->worldDraw(&draw);
    ASSERT_FALSE(draw.geo().snapshots.empty()) << c.what;
    // Looking at the first snapshot is enough, since the material is settled before the option's
    // first line is drawn.
    EXPECT_EQ(c.kept ? material : nullptr, draw.geo().snapshots[0].material) << c.what;
    // The option frame gives back layer, colour, style, weight and
    // transparency, not the material: a removed one stays removed.
    EXPECT_EQ(c.kept ? material : nullptr, draw.traits.materialId) << c.what;
  }
}

// Either of the two flag bits hides the level and with it the option's primitives. An entry id
// that no level has does not hide anything: the option is still drawn, but with a null layer.
TEST_F(TerrainDrawing, AnOptionOnAHiddenLevelIsNotDrawnButItsTraitsComeBack)
{
  const struct
  {
    const char* what;
    bool bit11, bit14, named;
    bool drawn;
  } cases[] = {{"plain level", false, false, true, true},
               {"bit 11", true, false, true, false},
               {"bit 14", false, true, true, false},
               {"no such level", false, false, false, true}};
  for (const auto& c : cases)
  {
    World w(services.get(), slopeSquare(), squareTriangles());
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::createObject();
    level->setName(OdString("Terrain"));
    level->setFlagBit11(c.bit11);
    level->setFlagBit14(c.bit14);
    const OdDgElementId levelId = w.db->getLevelTable(kDgOpenForWrite)->add(level.get());
    w.option<OdDgTerrainOptionsTriangles>().setLevelEntryId(c.named ? level->getEntryId() : 0xABCDEu);
    TerrainDraw draw(w.db.get());
    // An arbitrary non-null address marks the caller's layer. The test compares it and does not
    // follow it.
    OdDbStub* const before = reinterpret_cast<OdDbStub*>(0x40);
    draw.traits.layerId = before;
    w.terrain->worldDraw(&draw);
    EXPECT_EQ(c.drawn ? 1u : 0u, draw.all().size()) << c.what;
    if (c.drawn)
    {
      // In the case of no such level the expected layer is null, not the caller's 0x40, so the
      // earlier layer must not show through while the option draws.
      EXPECT_EQ(c.named ? reinterpret_cast<OdDbStub*>(levelId.stub()) : nullptr, draw.geo().snapshots[0].layer)
          << c.what;
    }
    // Checked for the hidden levels too: the path that skips the drawing has to restore the layer
    // just like the path that draws.
    EXPECT_EQ(before, draw.traits.layerId) << c.what;
  }
}

TEST_F(TerrainDrawing, ALevelRedirectedToAStandInDrawsOnTheStandIn)
{
  World w(services.get(), slopeSquare(), squareTriangles());
  OdSmartPtr<OdDgLevelTable> levels = w.db->getLevelTable(kDgOpenForWrite);
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::createObject();
  level->setName(OdString("Own"));
  level->setNumber(77);
  const OdDgElementId own = levels->add(level.get());
  // The database's default level stands in.
  const OdDgElementId other = levels->getAt(OdString("Default"));
  ASSERT_FALSE(other.isNull());
  ASSERT_NE(own, other);
  w.option<OdDgTerrainOptionsTriangles>().setLevelEntryId(level->getEntryId());
  odDgRedirectElementId(own, other);
  TerrainDraw draw(w.db.get());
  w.terrain->worldDraw(&draw);
  // Called with a null id before the assertions, because a failing ASSERT returns from the test at
  // once and would skip it.
  odDgRedirectElementId(own, OdDgElementId());
  ASSERT_EQ(1u, draw.geo().snapshots.size());
  EXPECT_EQ(reinterpret_cast<OdDbStub*>(other.stub()), draw.geo().snapshots[0].layer);
}

TEST_F(TerrainDrawing, OptionsByCodeAndThePlacement)
{
  OdDgTerrainPtr t = OdDgTerrain::createObject();
  // Valid option codes run from 1 to 14. The codes just outside both ends give a null pointer, so
  // a caller with an unchecked code has to test the result.
  EXPECT_TRUE(t->getOptions(0).isNull());
  EXPECT_TRUE(t->getOptions(15).isNull());
  EXPECT_NE(nullptr, dynamic_cast<OdDgTerrainOptionsMinorContour*>(t->getOptions(6).get()));
  t->setOpenMode(kDgForWrite);
  const OdGeMatrix3d m = OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0));
  t->setTransformation(m);
  EXPECT_TRUE(t->getTransformation().isEqualTo(m));

  World w(services.get(), slopeSquare(), squareTriangles());
  w.terrain->setTransformation(m);
  OdGeExtents3d box;
  EXPECT_EQ(eOk, w.terrain->getGeomExtents(box));
  // The untransformed slope spans (0, 0, 0) to (10, 10, 10). Moved by 10 along x, it spans (10, 0,
  // 0) to (20, 10, 10), so the extents follow the placement and not just the stored vertices.
  EXPECT_TRUE(box.minPoint().isEqualTo(OdGePoint3d(10, 0, 0)));
  EXPECT_TRUE(box.maxPoint().isEqualTo(OdGePoint3d(20, 10, 10)));
  // The drawing places the shell there too.
  TerrainDraw draw;
  w.terrain->worldDraw(&draw);
  ASSERT_EQ(1u, draw.all().size());
  EXPECT_TRUE(draw.all()[0].points[2].isEqualTo(OdGePoint3d(20, 10, 10)));
}

TEST_F(TerrainDrawing, SourceOptionsDrawTheirOwnKindOfFeatureAsPolylines)
{
  // Each row switches on one option while features of every kind are present. A feature drawn
  // under the wrong option therefore changes the number of lines or their points. The boundary row
  // has no feature of its own: its ring comes from the model's outline.
  const struct
  {
    OdUInt32 code;
    std::vector<std::vector<OdUInt32>> lines;  // expected vertex lists
  } cases[] = {
      {kOdDgTerrainOptionSourceBreakLine, {{0, 1}, {0, 1, 2}}},
      {kOdDgTerrainOptionSourceHole, {{1, 2, 3}}},
      {kOdDgTerrainOptionSourceIsland, {{2, 3}}},
      {kOdDgTerrainOptionSourceVoid, {{3, 0}}},
      {kOdDgTerrainOptionSourceContour, {{0, 3}}},
      {kOdDgTerrainOptionSourceBoundary, {{0, 1, 2, 3, 0}}},
  };
  for (const auto& c : cases)
  {
    World w(services.get(), slopeSquare(), squareTriangles());
    w.addFeature(OdDgTerrainFeatureType::kBreakLine, {0, 1});
    w.addFeature(OdDgTerrainFeatureType::kBreakLine, {2});  // one point: nothing
    w.addFeature(OdDgTerrainFeatureType::kBreakLine, {0, 1, 2});
    w.addFeature(OdDgTerrainFeatureType::kHole, {1, 2, 3});
    w.addFeature(OdDgTerrainFeatureType::kIsland, {2, 3});
    w.addFeature(OdDgTerrainFeatureType::kVoid, {3, 0});
    w.addFeature(OdDgTerrainFeatureType::kContour, {0, 3});
    w.addFeature(OdDgTerrainFeatureType::kSpots, {1, 2});
    w.onlyOn({c.code});
    TerrainDraw draw;
    w.terrain->worldDraw(&draw);
    // For break lines three features go in and two come out, since the one with a single point
    // gives no polyline. The loop below relies on this count when it indexes the drawn primitives.
    ASSERT_EQ(c.lines.size(), draw.all().size()) << c.code;
    for (std::size_t i = 0; i < c.lines.size(); ++i)
    {
      const auto& drawn = draw.all()[i];
      EXPECT_EQ("polyline", drawn.kind) << c.code;
      if (c.code == kOdDgTerrainOptionSourceBoundary)
      {
        // The ring may start anywhere; it runs through every corner and closes.
        EXPECT_EQ(5u, drawn.points.size());
        EXPECT_TRUE(drawn.points.front().isEqualTo(drawn.points.back()));
        continue;
      }
      // Lines are matched by position, so features of one kind must be drawn in the order they
      // were added, with their vertices in stored order.
      ASSERT_EQ(c.lines[i].size(), drawn.points.size()) << c.code;
      for (std::size_t k = 0; k < c.lines[i].size(); ++k)
        EXPECT_TRUE(drawn.points[k].isEqualTo(slopeSquare()[c.lines[i][k]])) << c.code;
    }
  }
}

TEST_F(TerrainDrawing, ABadFeatureIndexSkipsThatFeatureWithOneWarning)
{
  World w(services.get(), slopeSquare(), squareTriangles());
  // The model has vertices 0 to 3, so 40 and 7 are both out of range, once at the end of a feature
  // and once at its start. Each such feature is dropped whole and not shortened to its valid
  // points.
  w.addFeature(OdDgTerrainFeatureType::kBreakLine, {0, 40});
  w.addFeature(OdDgTerrainFeatureType::kBreakLine, {7, 1});
  w.addFeature(OdDgTerrainFeatureType::kBreakLine, {1, 2});
  w.onlyOn({kOdDgTerrainOptionSourceBreakLine});
  // Clears whatever the set-up may have reported, so that the count below covers the drawing
  // alone.
  services->clearWarnings();
  TerrainDraw draw;
  EXPECT_TRUE(w.terrain->worldDraw(&draw));
  ASSERT_EQ(1u, draw.all().size());
  // Vertex 1 lies at (10, 0, 0), which identifies the surviving line as the one from 1 to 2.
  EXPECT_TRUE(draw.all()[0].points[0].isEqualTo(OdGePoint3d(10, 0, 0)));
  // Two features are bad but one warning is expected: it is given per drawing, not per feature, so
  // a badly damaged model does not flood the host.
  ASSERT_EQ(1u, services->warnings().size());
  EXPECT_NE(-1, services->warnings()[0].find(L"Terrain feature"));
}

TEST_F(TerrainDrawing, AnOptionsLineWeightAndLineStyleAreResolvedAndGivenBack)
{
  const struct
  {
    OdUInt32 weight;
    OdInt32 style;
    bool weightKept, styleKept;  // by cell: the traits keep theirs
  } cases[] = {{3, 2, false, false}, {0xFFFFFFFEu, 0x7FFFFFFE, true, true}, {7, 0x7FFFFFFE, false, true}};
  for (const auto& c : cases)
  {
    World w(services.get(), slopeSquare(), squareTriangles());
    w.option<OdDgTerrainOptionsTriangles>().setLineWeight(c.weight);
    w.option<OdDgTerrainOptionsTriangles>().setLineStyleEntryId(c.style);
    TerrainDraw draw(w.db.get());
    OdDbStub* const type = reinterpret_cast<OdDbStub*>(0x20);
    draw.traits.weight = 11;
    draw.traits.type = type;
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(1u, draw.geo().snapshots.size());
    // What the drawing context makes of the option's values.
    OdInt32 weight = 11, style = c.style;
    if (!c.weightKept)
    {
      ASSERT_TRUE(draw.ctx->resolveLineWeight(static_cast<OdInt32>(c.weight), weight, nullptr, nullptr, true, true));
    }
    OdDbStub* expectedType = type;
    if (!c.styleKept)
    {
      // A line style takes two steps: the context turns the option's entry id into a resolved one,
      // and the line style table then gives the element whose stub the traits receive.
      ASSERT_TRUE(draw.ctx->resolveLineStyle(c.style, style, nullptr, nullptr, true));
      expectedType = reinterpret_cast<OdDbStub*>(
          w.db->getLineStyleTable(kDgOpenForRead)->getAtEntryId(static_cast<OdUInt32>(style), false).stub());
    }
    EXPECT_EQ(weight, draw.geo().snapshots[0].weight) << c.weight;
    EXPECT_EQ(expectedType, draw.geo().snapshots[0].type) << c.weight;
    EXPECT_EQ(11, draw.traits.weight);
    EXPECT_EQ(type, draw.traits.type);
  }
}

TEST_F(TerrainDrawing, ATerrainReadWithBrokenTopologyAndHostileSizesDrawsInBoundedWork)
{
  // A bumpy grid as a file stores it, its boundary chain cut short into a
  // loop, an island naming a vertex far past the vertices.
  terraintest::StoredTerrain stored =
      terraintest::grid(12, [](int x, int y) { return 3.0 * ((x * 7 + y * 3) % 5) + 0.5 * x; });
  // The second vertex of the boundary chain now points back to vertex 0. The chain closes after
  // two vertices and never reaches the rest of the outline, so a walk that waits for the full
  // boundary would not end.
  stored.hullNext[stored.hullNext[0]] = 0;
  terraintest::StoredFeature island;
  island.code = 21;
  island.first = 4;
  island.next = {500, 5, 4};
  stored.features = {island};
  // World gets no points or triangles here. The callback writes the stored form straight onto the
  // control element, so the terrain has to read the broken data back as it would from a file.
  World w(services.get(), {}, {}, [&stored](OdDgTerrainControlElement& c) { stored.storeOn(c); });
  for (OdUInt32 code = 1; code <= 14; ++code)
    w.terrain->getOptions(code)->setDisplayOn(true);
  auto& minor = w.option<OdDgTerrainOptionsMinorContour>();
  // The heights of the grid differ by at least 12, so this interval would ask for more than ten
  // billion levels. The drawing must refuse before it starts to count through them.
  minor.setInterval(1e-9);
  minor.setDisplayText(true);
  auto& major = w.option<OdDgTerrainOptionsMajorContour>();
  major.setInterval(2.0);
  major.setDisplayText(true);
  major.setTextInterval(0.0);
  // An absurd number of decimals. It must not lead to a huge label text, and with the text
  // interval at 0 no label is to be made at all, although both contour options ask for text.
  major.setTextPrecision(4000000000u);
  TerrainDraw draw(w.db.get());
  EXPECT_TRUE(w.terrain->worldDraw(&draw));
  EXPECT_EQ(1u, draw.countOf("shell"));
  // Major contours drawn whole (no labels at text interval 0), no minor
  // contours at all.
  EXPECT_GT(draw.countOf("polyline"), 0u);
  for (const auto& p : draw.all())
    EXPECT_NE("text", p.kind);
}

TEST_F(TerrainDrawing, ATriangleMaterialIsSetAndGivenBackWithoutAMapperOnTheScreen)
{
  const struct
  {
    const char* what;
    bool material;  // the handle names a material (else nothing)
    OdGiRegenType regen;
  } cases[] = {{"material on screen", true, kOdGiStandardDisplay},
               {"material for extents", true, static_cast<OdGiRegenType>(7)},
               {"handle of nothing", false, kOdGiStandardDisplay}};
  for (const auto& c : cases)
  {
    World w(services.get(), slopeSquare(), squareTriangles());
    // This handle belongs to no element and stays in use for the last case. The other cases
    // replace it with the handle of the new material.
    OdUInt64 handle = 0x7FFFFF;
    OdDgElementId materialId;
    if (c.material)
    {
      OdSmartPtr<OdDgMaterialTableRecord> m = OdDgMaterialTableRecord::createObject();
      m->setName(OdString("Grass"));
      OdSmartPtr<OdDgMaterialTable> table = w.db->getMaterialTable(kDgOpenForWrite);
      materialId = w.db->addElement(m.get(), 0, table->elementId());
      table->appendChildId(materialId);
      handle = materialId.getHandle();
    }
    w.option<OdDgTerrainOptionsTriangles>().setMaterialHandle(handle);
    TerrainDraw draw(w.db.get(), c.regen);
    // The element's own material before the terrain draws: a real one,
    // since the drawing opens it to see whether it is a white material.
    OdSmartPtr<OdDgMaterialTableRecord> own = OdDgMaterialTableRecord::createObject();
    own->setName(OdString("Own"));
    OdSmartPtr<OdDgMaterialTable> ownTable = w.db->getMaterialTable(kDgOpenForWrite);
    const OdDgElementId ownId = w.db->addElement(own.get(), 0, ownTable->elementId());
    ownTable->appendChildId(ownId);
    OdDbStub* const before = reinterpret_cast<OdDbStub*>(ownId.stub());
    draw.traits.materialId = before;
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(1u, draw.geo().snapshots.size()) << c.what;
    // For the handle of nothing, materialId is still null, so the shell is expected without a
    // material and not with the element's own.
    EXPECT_EQ(reinterpret_cast<OdDbStub*>(materialId.stub()), draw.geo().snapshots[0].material) << c.what;
    // The material has no map, so there is nothing to place on the shell and the mapper stays null
    // in both regeneration types.
    EXPECT_EQ(nullptr, draw.geo().snapshots[0].mapper) << c.what;
    EXPECT_EQ(before, draw.traits.materialId) << c.what;
  }
}

// A mapper takes both a material with an enabled map and a rendering pass. If either is missing,
// the mapper that the caller had set stays in force while the shell is drawn.
TEST_F(TerrainDrawing, AMappedMaterialGetsAMapperOnlyWhileTheShellIsDrawn)
{
  const struct
  {
    const char* what;
    bool mapped;
    OdGiRegenType regen;
    bool mapper;
  } cases[] = {{"planar map, rendering", true, kOdGiRenderCommand, true},
               {"planar map, screen", true, kOdGiStandardDisplay, false},
               {"no map, rendering", false, kOdGiRenderCommand, false}};
  for (const auto& c : cases)
  {
    World w(services.get(), slopeSquare(), squareTriangles());
    OdSmartPtr<OdDgMaterialTableRecord> m = OdDgMaterialTableRecord::createObject();
    m->setName(OdString("Rock"));
    if (c.mapped)
    {
      OdDgMaterialMap map;
      map.exists = map.enabled = true;
      map.mode = OdDgMaterialMap::kPlanar;
      m->setPatternMap(map);
    }
    OdSmartPtr<OdDgMaterialTable> table = w.db->getMaterialTable(kDgOpenForWrite);
    const OdDgElementId id = w.db->addElement(m.get(), 0, table->elementId());
    table->appendChildId(id);
    w.option<OdDgTerrainOptionsTriangles>().setMaterialHandle(id.getHandle());
    TerrainDraw draw(w.db.get(), c.regen);
    const OdGiMapper mine;
    draw.traits.mapperSet = &mine;
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(1u, draw.geo().snapshots.size()) << c.what;
    // The caller's mapper serves as a marker: any other pointer in the snapshot means that the
    // drawing set its own. The traits must hold the marker again afterwards in all three cases.
    EXPECT_EQ(c.mapper, draw.geo().snapshots[0].mapper != &mine) << c.what;
    EXPECT_EQ(&mine, draw.traits.mapperSet) << c.what;
  }
}

// The mapping starts at the centre of the terrain for a planar map (only
// a mapper of projection 3 starts at the lower corner): two terrains of
// one centre and different sizes get the same mapper.
TEST_F(TerrainDrawing, APlanarMapIsPlacedFromTheTerrainsCentre)
{
  std::vector<OdGeMatrix3d> transforms;
  for (double grow : {1.0, 2.0})
  {
    std::vector<OdGePoint3d> points = slopeSquare();
    // Scales the square about (5, 5, 5). With a factor of 2 the lower corner moves from 0 to -5
    // and the upper one from 10 to 15 while the centre stays, so a mapper placed from a corner
    // would differ between the two runs.
    for (OdGePoint3d& p : points)
      p = OdGePoint3d(5, 5, 5) + (p - OdGePoint3d(5, 5, 5)) * grow;
    World w(services.get(), points, squareTriangles());
    OdSmartPtr<OdDgMaterialTableRecord> m = OdDgMaterialTableRecord::createObject();
    m->setName(OdString("Rock"));
    OdDgMaterialMap map;
    map.exists = map.enabled = true;
    map.mode = OdDgMaterialMap::kPlanar;
    m->setPatternMap(map);
    OdSmartPtr<OdDgMaterialTable> table = w.db->getMaterialTable(kDgOpenForWrite);
    const OdDgElementId id = w.db->addElement(m.get(), 0, table->elementId());
    table->appendChildId(id);
    w.option<OdDgTerrainOptionsTriangles>().setMaterialHandle(id.getHandle());
    TerrainDraw draw(w.db.get(), kOdGiRenderCommand);
    w.terrain->worldDraw(&draw);
    ASSERT_EQ(1u, draw.geo().snapshots.size()) << grow;
    ASSERT_NE(nullptr, draw.geo().snapshots[0].mapper) << grow;
    // The transform is taken from the snapshot because the terrain's mapper is in the traits only
    // while the shell is drawn.
    transforms.push_back(draw.geo().snapshots[0].mapperTransform);
  }
  EXPECT_TRUE(transforms[0].isEqualTo(transforms[1])) << "the same centre, the same mapper";
}

// The terrain's attributes clear any visual style the traits held and
// name the display style the triangles option names, when the database
// has a style of that entry.
TEST_F(TerrainDrawing, AttributesTakeTheTrianglesDisplayStyle)
{
  const struct
  {
    const char* what;
    OdUInt32 entry;
    bool found;
  } cases[] = {{"a style of the database", 3, true}, {"none named", 0, false}, {"an entry no style has", 9, false}};
  for (const auto& c : cases)
  {
    World w(services.get(), slopeSquare(), squareTriangles());
    OdDgDisplayStyleTableRecordPtr style =
        OdDgDisplayStyleTableRecord::cast(OdDgDisplayStyleTableRecord::desc()->create().get());
    style->setName(OdString("Shaded"));
    // The option finds its style by this entry number, not by name or element id, so 3 matches and
    // 9 does not.
    style->setIndex(3);
    w.db->getDisplayStyleTable(kDgOpenForWrite)->add(style.get());
    w.option<OdDgTerrainOptionsTriangles>().setDisplayStyleEntryId(c.entry);
    FullTraits traits;
    // The address of the traits merely serves as a non-null value. It lets the cases without a
    // style show that the old one is cleared and not left standing.
    OdDbStub* before = reinterpret_cast<OdDbStub*>(&traits);
    traits.setVisualStyleId(before);
    w.terrain->setAttributes(&traits);
    if (c.found)
    {
      EXPECT_EQ(reinterpret_cast<OdDbStub*>(style->elementId().stub()), traits.visualStyleId()) << c.what;
    }
    else
    {
      EXPECT_EQ(nullptr, traits.visualStyleId()) << c.what;
    }
  }
}

TEST_F(TerrainDrawing, ExplodingGivesTheElementsTheDrawingMakes)
{
  World w(services.get(), slopeSquare(), squareTriangles());
  w.addFeature(OdDgTerrainFeatureType::kBreakLine, {0, 1, 2});
  w.addFeature(OdDgTerrainFeatureType::kBreakLine, {2, 3});
  w.onlyOn({kOdDgTerrainOptionSourceBreakLine});
  OdDgObjectArray made;
  // Exploding follows the options that are switched on: each of the two break lines becomes one
  // element, and the hidden triangles add none.
  EXPECT_EQ(eOk, w.terrain->explode(made));
  EXPECT_EQ(2u, made.size());
  w.onlyOn({});
  OdDgObjectArray none;
  // With every option off there is nothing to make. Unlike worldDraw, which succeeds on an empty
  // drawing, explode then reports an error and leaves the array empty.
  EXPECT_NE(eOk, w.terrain->explode(none));
  EXPECT_TRUE(none.empty());
}
