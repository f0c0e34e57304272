// What the view walk learns of database entities through the adapter.
#include <cmath>

#include "DbEntityFacts.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "RoadRig.h"

namespace
{
using roadtest::Road;

// The assertions address entities by position, so facts[0] to facts[5] follow the order in which
// the script adds them to model space: line, circle, polyline, block reference, hatch, text. An
// entity inserted in the middle of the script shifts the indices after it.
TEST_F(Road, DatabaseEntitiesAnswerTheWalksQuestions)
{
  const std::string file = fixture("facts.dxf", R"(
doc = ezdxf.new('R2010', setup=True)
msp = doc.modelspace()
doc.layers.add('Walls', color=1, linetype='DASHED').off()
msp.add_line((0, 0), (10, 0), dxfattribs={'layer': 'Walls', 'color': 3, 'lineweight': 50})
msp.add_circle((5, 5), 2)
msp.add_lwpolyline([(0, 0, 0, 0, 1), (10, 0), (10, 10)], format='xyseb', close=True)
tag = doc.blocks.new('TAG')
tag.add_attdef('NAME', (0, 0))
ref = msp.add_blockref('TAG', (1, 2))
ref.add_auto_attribs({'NAME': 'Room 1'})
h = msp.add_hatch(color=2)
h.paths.add_polyline_path([(0, 0), (4, 0), (4, 4), (0, 4)], is_closed=True, flags=1)
e = h.paths.add_edge_path(flags=16)
e.add_line((1, 1), (3, 1))
e.add_arc((2, 1), 1, 0, 180)
msp.add_text('Hi', dxfattribs={'style': 'Standard'}).set_placement((3, 4))
doc.saveas(path)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  OdDbHostAppServices services;
  OdDbDatabasePtr db = services.readFile(utf8ToOdString(file));
  OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
  std::vector<OdDbEntityPtr> entities;
  // The attribute definition lives in the block TAG and the attribute belongs to its reference, so
  // neither is met here and the count stays at six.
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
    entities.push_back(it->entity());
  ASSERT_EQ(entities.size(), 6u);
  std::vector<std::unique_ptr<EntityFacts>> facts;
  for (const OdDbEntityPtr& e : entities)
  {
    // The facts are built from raw pointers, while the smart pointers in entities hold the objects
    // until the test ends.
    facts.push_back(dbEntityFacts(e.get()));
    ASSERT_TRUE(facts.back());
  }
  const EntityFacts& line = *facts[0];
  EXPECT_EQ(line.kind(), EntityFacts::kLine);
  EXPECT_EQ(line.dxfName(), "LINE");
  EXPECT_EQ(line.className(), "AcDbLine");
  // The handle is assigned when the drawing is written, so the expected value is read from the
  // object instead of being spelled out.
  EXPECT_EQ(line.handle(), odStringToUtf8(OdString(entities[0]->objectId().handle().ascii())));
  EXPECT_EQ(odStringToUtf8(line.layerName()), "Walls");
  EXPECT_TRUE(line.layerOff());
  // The line's own color 3 must win over the color 1 of its layer. The linetype below is the
  // opposite case: the line sets none, and DASHED comes from Walls.
  EXPECT_EQ(line.colorIndex(), 3);
  EXPECT_EQ(line.lineWeight(), 50);
  EXPECT_EQ(odStringToUtf8(line.layerLineTypeName()), "DASHED");
  OdGeExtents3d box;
  ASSERT_TRUE(line.extents(box));
  EXPECT_DOUBLE_EQ(box.maxPoint().x, 10.0);

  const EntityFacts& circle = *facts[1];
  EXPECT_EQ(circle.kind(), EntityFacts::kCircle);
  EXPECT_DOUBLE_EQ(circle.radius(), 2.0);
  EXPECT_DOUBLE_EQ(circle.center().x, 5.0);

  const EntityFacts& pline = *facts[2];
  EXPECT_EQ(pline.kind(), EntityFacts::kPolyline);
  const auto vertices = pline.vertices();
  // Closing the polyline sets a flag and repeats no point, so three vertices stay three. The bulge
  // is the tangent of a quarter of the arc's angle: 1 on the first vertex makes a half circle to
  // (10, 0).
  ASSERT_EQ(vertices.size(), 3u);
  EXPECT_DOUBLE_EQ(vertices[0].bulge, 1.0);

  const EntityFacts& ref = *facts[3];
  EXPECT_EQ(ref.kind(), EntityFacts::kBlockReference);
  EXPECT_EQ(odStringToUtf8(ref.blockName()), "TAG");
  ASSERT_EQ(ref.attributes().size(), 1u);
  EXPECT_EQ(odStringToUtf8(ref.attributes()[0].tag), "NAME");
  EXPECT_EQ(odStringToUtf8(ref.attributes()[0].text), "Room 1");
  // Row 1, column 3 of the matrix is the shift in y, here the 2 of the insertion point (1, 2).
  EXPECT_DOUBLE_EQ(ref.blockTransform()(1, 3), 2.0);

  const EntityFacts& hatch = *facts[4];
  EXPECT_EQ(hatch.kind(), EntityFacts::kHatch);
  EXPECT_TRUE(hatch.solidFill());
  const auto loops = hatch.hatchLoops();
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_TRUE(loops[0].outer);
  EXPECT_FALSE(loops[1].outer);
  // The edge loop: the line's start, then the half circle's 48 sample
  // points on its circle (its end is the line's start again).
  ASSERT_EQ(loops[1].vertices.size(), 49u);
  // The arc has center (2, 1) and radius 1, so its point at angle 0 is (3, 1), which is also the
  // line's end. The shared point appears once, directly after the start (1, 1).
  EXPECT_NEAR(loops[1].vertices[1].point.x, 3.0, 1e-9);
  EXPECT_NEAR(loops[1].vertices[1].point.y, 1.0, 1e-9);
  for (size_t i = 1; i < loops[1].vertices.size(); ++i)
  {
    const auto& v = loops[1].vertices[i];
    EXPECT_NEAR(std::hypot(v.point.x - 2.0, v.point.y - 1.0), 1.0, 1e-9) << i;
    // The arc runs from 0 to 180 degrees, so its points lie on the upper half; a sweep the wrong
    // way round would pass the radius check and fail here.
    EXPECT_GE(v.point.y, 1.0 - 1e-9) << i;
    EXPECT_EQ(v.bulge, 0.0) << i;
  }

  const EntityFacts& text = *facts[5];
  EXPECT_EQ(text.kind(), EntityFacts::kText);
  EXPECT_EQ(odStringToUtf8(text.textString()), "Hi");
  EXPECT_DOUBLE_EQ(text.textPosition().x, 3.0);

  // The model space block itself passes through the walk as a plain drawable.
  const auto block = dbEntityFacts(model.get());
  // A block table record is no entity, yet it must give facts rather than null, with an empty
  // layer name.
  ASSERT_TRUE(block);
  EXPECT_EQ(block->kind(), EntityFacts::kOther);
  EXPECT_FALSE(block->dxfName().empty());
  EXPECT_TRUE(block->layerName().isEmpty());
}
} // namespace

namespace
{
// Hatch arc edges with angles far beyond a turn (a damaged or hostile file)
// give a finite loop at once instead of turning the angle round whole turn
// by whole turn.
TEST_F(Road, HatchArcEdgesOfHugeAnglesGiveFiniteLoops)
{
  // Near 1e300 neighbouring doubles lie far more than a turn apart, so subtracting one turn leaves
  // the angle unchanged and a loop doing so would never end.
  const std::string file = fixture("hugeangles.dxf", R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
h = msp.add_hatch(color=2)
e = h.paths.add_edge_path(flags=1)
e.add_line((0, 0), (4, 0))
e.add_arc((2, 0), 2, 1e300, -1e300, ccw=True)
e.add_ellipse((2, 0), (2, 0), 0.5, -1e300, 1e300, ccw=False)
doc.saveas(path)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  OdDbHostAppServices services;
  OdDbDatabasePtr db = services.readFile(utf8ToOdString(file));
  OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
  OdDbObjectIteratorPtr it = model->newIterator();
  ASSERT_FALSE(it->done());
  const std::unique_ptr<EntityFacts> facts = dbEntityFacts(it->entity().get());
  ASSERT_TRUE(facts);
  const auto loops = facts->hatchLoops();
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_GE(loops[0].vertices.size(), 3u);
  for (const auto& v : loops[0].vertices)
  {
    // An angle that overflowed to infinity would give NaN from sine and cosine, which this check
    // catches.
    EXPECT_TRUE(std::isfinite(v.point.x) && std::isfinite(v.point.y));
    EXPECT_TRUE(std::isfinite(v.bulge));
  }
}
} // namespace
