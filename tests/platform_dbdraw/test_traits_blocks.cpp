// Traits of entities (layer, colour, line weight, transparency, visibility)
// and blocks: nesting, by-block values, attributes, references to
// themselves.
#include <cmath>

#include "DbDrawTestKit.h"

using namespace dbdrawtest;

// Each model space entity is drawn alone and its first primitive compared with a table whose rows
// stand in the order of the script's entities. A new entity in the script needs a new row and a
// new count in the size check.
TEST(DbDrawTraits, ColoursWeightsAndVisibilityResolveThroughLayersAndBlocks)
{
  const std::string path = makeFixture("traits.dxf", R"(
doc = ezdxf.new('R2018')
doc.layers.add('RED', color=1, lineweight=50)
doc.layers.add('OFF', color=2).off()
doc.layers.add('FROZEN', color=3).freeze()
blk = doc.blocks.new('BYBLOCK')
blk.add_line((0, 0), (1, 0), dxfattribs={'color': 0, 'lineweight': -2})
doc.blocks.new('ONRED').add_line((0, 0), (1, 0), dxfattribs={'layer': 'RED'})
msp = doc.modelspace()
msp.add_line((0, 0), (1, 0), dxfattribs={'layer': 'RED'})                       # 0: by layer
msp.add_line((0, 0), (1, 0), dxfattribs={'layer': 'RED', 'color': 4})           # 1: index
msp.add_line((0, 0), (1, 0), dxfattribs={'true_color': 0x102030})             # 2: true colour
msp.add_line((0, 0), (1, 0), dxfattribs={'layer': 'OFF'})                       # 3: layer off
msp.add_line((0, 0), (1, 0), dxfattribs={'layer': 'FROZEN'})                    # 4: layer frozen
msp.add_line((0, 0), (1, 0))                                                    # 5: made invisible below
msp.add_blockref('BYBLOCK', (0, 0), dxfattribs={'color': 6, 'lineweight': 35})  # 6: by block
msp.add_line((0, 0), (1, 0), dxfattribs={'transparency': 0x02000080})           # 7: alpha 128
msp.add_blockref('ONRED', (0, 0), dxfattribs={'layer': 'FROZEN'})               # 8: block on a frozen layer
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  // The loop uses the entity's index for the table of nine rows, and ents[5] is used directly, so
  // a wrong count has to stop the test here.
  ASSERT_EQ(ents.size(), 9u);
  // ezdxf leaves the flag out of its files; set it here.
  ents[5]->upgradeOpen();
  // The entity must be open for writing while its visibility changes, and the change has to come
  // before the drawing loop, where row 5 expects nothing.
  ents[5]->setVisibility(OdDb::kInvisible);
  ents[5]->downgradeOpen();
  struct Expect
  {
    // Zero means that nothing may be drawn; the other two values of the row are then not looked
    // at.
    int prims;
    int colorIndex;   // -1: true colour checked apart
    // In hundredths of a millimetre, so 50 is 0.50 mm. A line that names no weight, on a layer
    // that names none, is expected to come out as 25.
    int lineWeight;
  };
  // Row 1 keeps its own colour 4 but takes weight 50 from RED. In row 6 the block's line has
  // colour 0 and weight -2, both by block, so the reference's 6 and 35 reach it. In row 8 the
  // line's own layer RED is on, yet the frozen layer of the reference hides it.
  const Expect expect[] = {{1, 1, 50}, {1, 4, 50}, {1, -1, 25}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 6, 35}, {1, 7, 25}, {0, 0, 0}};
  for (size_t i = 0; i < ents.size(); ++i)
  {
    // A new scene for each entity keeps the recorded primitives apart, so prims[0] belongs to
    // entity i.
    Scene scene(db);
    scene.draw(ents[i].get());
    ASSERT_EQ(int(scene.rec.prims.size()), expect[i].prims) << "entity " << i;
    if (!expect[i].prims)
      continue;
    const gitest::Prim& p = scene.rec.prims[0];
    if (expect[i].colorIndex >= 0)
      EXPECT_EQ(p.color.colorIndex(), expect[i].colorIndex) << "entity " << i;
    else
    {
      // The value 0x102030 splits into red 0x10, green 0x20 and blue 0x30. Different outer bytes
      // show up a swap of red and blue.
      EXPECT_TRUE(p.color.isByColor());
      EXPECT_EQ(p.color.red(), 0x10);
      EXPECT_EQ(p.color.blue(), 0x30);
    }
    EXPECT_EQ(p.lineWeight, expect[i].lineWeight) << "entity " << i;
    if (i == 7)
    {
      // The alpha is the low byte of 0x02000080, 0x80 = 128. The call to at() throws if no
      // polyline was recorded, where an index would read past the end.
      EXPECT_EQ(scene.rec.polylineTraits.at(0).transparency.alpha(), 128);
    }
  }
}

// A block reference can draw several lines, so each entity has a list of alphas, compared in the
// order in which the lines are drawn.
TEST(DbDrawTraits, TransparencyComesFromTheLayerAndTheBlockReference)
{
  const std::string path = makeFixture("transparency.dxf", R"(
doc = ezdxf.new('R2018')
doc.layers.add('HALF').transparency = 0.5
doc.layers.add('CLEARBLOCK')
blk = doc.blocks.new('BYBLOCK')
blk.add_line((0, 0), (1, 0), dxfattribs={'transparency': 0x01000000})  # by block
blk.add_line((0, 0), (1, 0), dxfattribs={'layer': 'HALF'})             # by layer, inside a block
msp = doc.modelspace()
msp.add_line((0, 0), (1, 0), dxfattribs={'layer': 'HALF'})                              # 0: by layer
msp.add_blockref('BYBLOCK', (0, 0), dxfattribs={'transparency': 0x02000040})             # 1: alpha 64 handed on
msp.add_blockref('BYBLOCK', (0, 0), dxfattribs={'layer': 'HALF'})                        # 2: the reference's layer
msp.add_line((0, 0), (1, 0), dxfattribs={'transparency': 0x01000000})                    # 3: by block, no block
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 4u);
  // The product is 127.5 and the conversion to int cuts it to 127.
  const int halfAlpha = 127;   // ezdxf stores 50 % as alpha int(255 * 0.5)
  struct Expect
  {
    std::vector<int> alphas;   // of each polyline drawn; 255 opaque
  };
  // In row 1 the block's first line takes 0x40 = 64 from the reference, while the second follows
  // its own layer HALF whatever the reference says. In row 2 the reference names no transparency,
  // so its layer supplies the by-block line. In row 3 there is no block to ask, and the line stays
  // opaque.
  const Expect expect[] = {{{halfAlpha}}, {{64, halfAlpha}}, {{halfAlpha, halfAlpha}}, {{255}}};
  for (size_t i = 0; i < ents.size(); ++i)
  {
    Scene scene(db);
    scene.draw(ents[i].get());
    // Equal sizes are required first, because the loop below uses k for both lists.
    ASSERT_EQ(scene.rec.polylineTraits.size(), expect[i].alphas.size()) << "entity " << i;
    for (size_t k = 0; k < expect[i].alphas.size(); ++k)
    {
      const OdGiTransparency t = scene.rec.polylineTraits[k].transparency;
      // An alpha is read only where the method is by alpha; another method counts as opaque, so
      // that row 3 can be compared as a plain 255.
      const int alpha = t.method() == OdGiTransparency::kByAlpha ? t.alpha() : 255;
      // The tolerance of one step lets 127.5 be rounded either way.
      EXPECT_NEAR(alpha, expect[i].alphas[k], 1) << "entity " << i << " line " << k;
    }
  }
}

// Placement, scale and by-block colour have to pass through two levels of blocks, while the
// attribute belongs to the outer reference and is given in model space coordinates.
TEST(DbDrawBlocks, NestedBlocksWithAttributesTransformAndHandOnByBlockValues)
{
  const std::string path = makeFixture("nested.dxf", R"(
doc = ezdxf.new('R2018')
doc.layers.add('OUTERLAYER', color=2)
inner = doc.blocks.new('INNER')
inner.add_circle((1, 0), 0.5, dxfattribs={'color': 0, 'layer': '0'})
outer = doc.blocks.new('OUTER')
outer.add_blockref('INNER', (10, 0), dxfattribs={'color': 0})
outer.add_attdef('TAG', (0, -2), dxfattribs={'height': 0.5})
msp = doc.modelspace()
ref = msp.add_blockref('OUTER', (100, 100), dxfattribs={'color': 5, 'layer': 'OUTERLAYER', 'xscale': 2, 'yscale': 2})
ref.add_attrib('TAG', 'VALUE-1', (100, 96), dxfattribs={'height': 1})
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  OdDbEntityPtr ref = firstOf(db, "INSERT");
  ASSERT_FALSE(ref.isNull());
  Scene scene(db);
  scene.draw(ref.get());
  // The circle (1,0) r 0.5 in INNER, placed at (10,0) in OUTER, scaled 2
  // at (100,100): centre (122,100), radius 1. The vectorizer may hand a
  // scaled circle on as a circle or as its points.
  const auto circles = scene.rec.of("circle");
  const auto lines = scene.rec.of("polyline");
  // Exactly one of the two lists holds the circle; the choice of lines[0] or circles[0] below
  // depends on it.
  ASSERT_EQ(circles.size() + lines.size(), 1u);
  if (!circles.empty())
  {
    // Step by step: (1,0) moved by (10,0) is (11,0), scaled by 2 is (22,0), moved by (100,100) is
    // (122,100).
    EXPECT_TRUE(circles[0].points[0].isEqualTo(OdGePoint3d(122, 100, 0), OdGeTol(1e-9)));
    EXPECT_NEAR(circles[0].radius, 1.0, 1e-9);
  }
  const gitest::Prim& circle = circles.empty() ? lines[0] : circles[0];
  // With no polyline the loop runs over an empty vector. The conditional yields a vector by value,
  // which the range-for keeps alive until the loop ends.
  for (const auto& p : lines.empty() ? std::vector<OdGePoint3d>() : lines[0].points)
    EXPECT_NEAR(p.distanceTo(OdGePoint3d(122, 100, 0)), 1.0, 1e-3);
  // By block twice over: the outer reference's colour 5.
  EXPECT_EQ(circle.color.colorIndex(), 5);
  // The attribute's value is drawn, the definition's tag is not.
  const auto texts = scene.rec.of("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, OdString("VALUE-1"));
}

// Block A comes back to itself in two ways, directly and by way of B. Drawing and extents are
// checked apart, as both have to end.
TEST(DbDrawBlocks, BlockThatRefersToItselfEndsWithAWarning)
{
  const std::string path = makeFixture("selfref.dxf", R"(
doc = ezdxf.new('R2018')
a = doc.blocks.new('A')
a.add_line((0, 0), (1, 0))
b = doc.blocks.new('B')
b.add_blockref('A', (0, 1))
a.add_blockref('B', (0, 1))
a.add_blockref('A', (5, 0))
doc.modelspace().add_blockref('A', (0, 0))
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  OdDbEntityPtr ref = firstOf(db, "INSERT");
  ASSERT_FALSE(ref.isNull());
  Scene scene(db);
  scene.draw(ref.get());
  // A's line, once: the inner references to A (directly and through B)
  // are cut.
  EXPECT_EQ(scene.rec.of("polyline").size(), 1u);
  const auto warnings = scene.ctx->warnings();
  int selfRefs = 0;
  // Each comparison adds 0 or 1, so warnings about other things do not disturb the count.
  for (const auto& w : warnings)
    selfRefs += w.toUtf8().find("\"A\" contains a reference to itself") != std::string::npos;
  // One warning for the direct reference and one for the path through B.
  EXPECT_EQ(selfRefs, 2);
  // Its extents end too (each cycle once, not once per path through it):
  // only A's own line counts.
  OdGeExtents3d ext;
  // Had an inner reference counted, the box would be larger: the copy of A at (5,0) would reach x
  // = 6, the one through B would reach y = 2.
  ASSERT_EQ(ref->getGeomExtents(ext), eOk);
  EXPECT_TRUE(ext.minPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(ext.maxPoint().isEqualTo(OdGePoint3d(1, 0, 0)));
}

TEST(DbDrawBlocks, MultipleInsertsRepeatInRowsAndColumnsWithinABound)
{
  const std::string path = makeFixture("minsert.dxf", R"(
doc = ezdxf.new('R2018')
b = doc.blocks.new('DOT')
b.add_circle((0, 0), 0.1)
msp = doc.modelspace()
msp.add_blockref('DOT', (0, 0)).grid(size=(2, 3), spacing=(10, 5))
msp.add_blockref('DOT', (0, 0)).grid(size=(30000, 30000), spacing=(1, 1))
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 2u);
  Scene small(db);
  small.draw(ents[0].get());
  const auto circles = small.rec.of("circle");
  ASSERT_EQ(circles.size(), 6u);
  // Two rows 10 apart and three columns 5 apart put the last copy at x = 2 * 5, y = 1 * 10. Taking
  // back() also expects that copy to be recorded last.
  EXPECT_TRUE(circles.back().points[0].isEqualTo(OdGePoint3d(10, 10, 0), OdGeTol(1e-9)));
  // Nine hundred million copies: drawn up to the bound, with a warning.
  Scene huge(db);
  huge.draw(ents[1].get());
  // The count is exact, so a change of the bound in the drawing code has to be made here too.
  EXPECT_EQ(huge.rec.of("circle").size(), 100000u);
  EXPECT_FALSE(huge.ctx->warnings().empty());
}
