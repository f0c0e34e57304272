// The boxes entities of a database give the view's extents: texts reach up
// to 1.25 x their height, multi-line texts by their lines, a clipped image
// spans its clip, a polyline of one vertex has none, and every other class
// takes its geometric extents.
#include "DbEntityFacts.h"
#include "DbSceneKit.h"
#include "OdDbEntities.h"
#include "OdRxClass.h"
#include "ProcessState.h"

using namespace vtest;

TEST(DbExtents, ClassesWithABoxOfTheirOwnAndGeometricExtentsForTheRest)
{
  const std::string path = ezdxfDrawing("extents.dxf", R"py(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_text('ABC', height=10, dxfattribs={'insert': (0, 0)})
msp.add_mtext('one\\Ptwo', dxfattribs={'insert': (0, 100), 'char_height': 5, 'width': 100})
msp.add_lwpolyline([(5, 5)])
msp.add_circle((50, 50), 10)
definition = doc.add_image_def(filename='photo.png', size_in_pixel=(4, 4))
image = msp.add_image(definition, insert=(200, 0), size_in_units=(40, 40))
image.set_boundary_path([(0, 0), (2, 2)])
doc.saveas(path)
)py");
  if (path.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  DbScene scene(path);
  ASSERT_FALSE(scene.db.isNull());
  int seen = 0;
  for (OdDbObjectIteratorPtr it = scene.modelSpace()->newIterator(); !it->done(); it->step())
  {
    OdDbEntityPtr entity = it->entity();
    const std::string kind = odStringToUtf8(entity->isA()->name());
    const std::unique_ptr<EntityFacts> facts = dbEntityFacts(entity.get());
    ASSERT_TRUE(facts) << kind;
    OdGeExtents3d geometric;
    const bool hasGeometric = entity->getGeomExtents(geometric) == eOk && geometric.isValidExtents();
    OdGeExtents3d box;
    const bool has = facts->extents(box);
    ++seen;
    if (kind == "OdDbText")
    {
      ASSERT_TRUE(has);
      EXPECT_GE(box.maxPoint().y - box.minPoint().y, 12.5 - 1e-9) << "1.25 x the text height";
    }
    else if (kind == "OdDbMText")
    {
      ASSERT_TRUE(has);
      // Location y + one line gap + two lines of the text height.
      EXPECT_GE(box.maxPoint().y, 100.0 + 5.0 + 2 * 5.0 - 1e-9);
    }
    else if (kind == "OdDbPolyline")
      EXPECT_FALSE(has) << "a polyline of one vertex";
    else if (kind == "OdDbRasterImage")
    {
      ASSERT_TRUE(has);
      ASSERT_TRUE(hasGeometric);
      EXPECT_LT(box.maxPoint().x - box.minPoint().x, 0.8 * (geometric.maxPoint().x - geometric.minPoint().x))
        << "the clip, not the whole picture";
      EXPECT_GE(box.minPoint().x, 200.0 - 1e-9);
    }
    else if (kind == "OdDbCircle")
    {
      ASSERT_TRUE(has && hasGeometric);
      EXPECT_TRUE(box.minPoint().isEqualTo(geometric.minPoint()) && box.maxPoint().isEqualTo(geometric.maxPoint()));
    }
    else
      --seen;
  }
  EXPECT_EQ(5, seen);
}

// The extents test measures an entity at the top level; inside a block only
// when the caller insists, and while a table draws only the table: a table
// has its box everywhere.
TEST(DbExtents, InsideBlocksAndTablesOnlyWhatTheCallerAsksFor)
{
  struct Case
  {
    const char* name;
    EntityFacts::Kind kind;
    int depth;
    bool drawingTable;
    bool force;
    bool measured;
  };
  const Case cases[] = {
    {"line at the top level", EntityFacts::kLine, 0, false, false, true},
    {"line inside a block", EntityFacts::kLine, 1, false, false, false},
    {"line inside a block, forced", EntityFacts::kLine, 1, false, true, true},
    {"line before any view measured", EntityFacts::kLine, -1, false, false, false},
    {"line while a table draws", EntityFacts::kLine, 0, true, true, false},
    {"table inside a block", EntityFacts::kTable, 1, false, false, true},
    {"table while a table draws", EntityFacts::kTable, 0, true, false, true},
  };
  for (const Case& c : cases)
  {
    ViewDrawState& s = viewDrawState();
    s = ViewDrawState();
    s.extentsDepth = c.depth;
    s.drawingTable = c.drawingTable;
    auto entity = Entity(c.kind, "LINE");
    entity->box = OdGeExtents3d(OdGePoint3d(1, 2, 0), OdGePoint3d(5, 7, 0));
    OdGeExtents3d out;
    EXPECT_EQ(c.measured, GetEntityExtents(*entity, out, c.force)) << c.name;
    if (c.measured)
      EXPECT_EQ(OdGePoint3d(5, 7, 0), out.maxPoint()) << c.name;
  }
  viewDrawState() = ViewDrawState();
}

// A block reference whose extents the drawing cannot give has no box, and
// the log says why; one with extents logs nothing.
TEST(DbExtents, ABlockReferenceWithoutExtentsSaysWhy)
{
  const std::string path = ezdxfDrawing("references.dxf", R"py(
doc = ezdxf.new('R2010')
doc.blocks.new('EMPTY')
doc.blocks.new('FULL').add_line((0, 0), (10, 10))
msp = doc.modelspace()
msp.add_blockref('EMPTY', (5, 5))
msp.add_blockref('FULL', (0, 0))
doc.saveas(path)
)py");
  if (path.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  DbScene scene(path);
  ASSERT_FALSE(scene.db.isNull());
  struct Row
  {
    const char* block;
    bool measured;
    std::string log;
  };
  const Row rows[] = {
    {"EMPTY", false, std::string(": ") + odResultDescription(eInvalidExtents) + "\n"},
    {"FULL", true, ""},
  };
  size_t row = 0;
  viewDrawState() = ViewDrawState();
  viewDrawState().extentsDepth = 0;
  for (OdDbObjectIteratorPtr it = scene.modelSpace()->newIterator(); !it->done(); it->step(), ++row)
  {
    ASSERT_LT(row, std::size(rows));
    const Row& r = rows[row];
    OdDbEntityPtr entity = it->entity();
    ASSERT_EQ(OdDbBlockReference::desc(), entity->isA()) << r.block;
    const std::unique_ptr<EntityFacts> facts = dbEntityFacts(entity.get());
    ASSERT_TRUE(facts) << r.block;
    OdGeExtents3d box;
    // Debug mode prints every line, also one an earlier test printed.
    debugMode = true;
    testing::internal::CaptureStdout();
    const bool measured = GetEntityExtents(*facts, box, false);
    const std::string log = testing::internal::GetCapturedStdout();
    debugMode = false;
    EXPECT_EQ(r.measured, measured) << r.block;
    EXPECT_EQ(r.log, log) << r.block;
  }
  EXPECT_EQ(std::size(rows), row);
  viewDrawState() = ViewDrawState();
}
