// Walks that follow block references into their definitions: cycles end
// them (a dimension whose block holds the dimension, references that come
// back to a block they are in), and expansion stops at its budget.
#include <chrono>
#include <set>

#include "../platform_dxf/DxfHostileFixtures.h"
#include "DbBlockWalk.h"
#include "DbDrawTestKit.h"
#include "OdDbSymbolTable.h"

using namespace dbdrawtest;

namespace
{
OdDbDatabasePtr readText(const std::string& name, const std::string& text)
{
  const std::string path = tempDir() + "/" + name;
  dxftest::writeBytes(path, text);
  return readDrawing(path);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counts the lines drawn instead of keeping them: a cut expansion still
// draws up to the budget's millions.
struct LineCounter : gitest::Recorder
{
  std::size_t lines = 0;
  void polylineProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*,
                    OdGiSelectionMarker) override
  {
    ++lines;
  }
};

// A multiple insert of a block of two lines from (0,0): rows and columns
// with their spacings (group codes 71 and 70, 45 and 44).
std::string gridDxf(int rows, int columns, double rowSpacing, double columnSpacing)
{
  using dxftest::dxfGroup;
  std::string d;
  dxfGroup(d, 0, "SECTION");
  dxfGroup(d, 2, "BLOCKS");
  dxfGroup(d, 0, "BLOCK");
  dxfGroup(d, 8, "0");
  dxfGroup(d, 2, "CELL");
  dxfGroup(d, 70, "0");
  dxfGroup(d, 10, "0");
  dxfGroup(d, 20, "0");
  dxfGroup(d, 30, "0");
  dxfGroup(d, 3, "CELL");
  for (const char* end : {"1", "2"})
  {
    dxfGroup(d, 0, "LINE");
    dxfGroup(d, 8, "0");
    dxfGroup(d, 10, "0");
    dxfGroup(d, 20, "0");
    dxfGroup(d, 30, "0");
    dxfGroup(d, 11, end);
    dxfGroup(d, 21, "1");
    dxfGroup(d, 31, "0");
  }
  dxfGroup(d, 0, "ENDBLK");
  dxfGroup(d, 8, "0");
  dxfGroup(d, 0, "ENDSEC");
  dxfGroup(d, 0, "SECTION");
  dxfGroup(d, 2, "ENTITIES");
  dxfGroup(d, 0, "INSERT");
  dxfGroup(d, 8, "0");
  dxfGroup(d, 2, "CELL");
  dxfGroup(d, 10, "0");
  dxfGroup(d, 20, "0");
  dxfGroup(d, 30, "0");
  dxfGroup(d, 70, std::to_string(columns));
  dxfGroup(d, 71, std::to_string(rows));
  dxfGroup(d, 44, std::to_string(columnSpacing));
  dxfGroup(d, 45, std::to_string(rowSpacing));
  dxfGroup(d, 0, "ENDSEC");
  dxfGroup(d, 0, "EOF");
  return d;
}

int countWarnings(const Scene& scene, const std::string& part)
{
  int n = 0;
  for (const auto& w : scene.ctx->warnings())
    n += w.toUtf8().find(part) != std::string::npos;
  return n;
}
} // namespace

TEST(DbBlockWalks, BlocksThatHoldThemselvesEndTheirExtentsAndDrawing)
{
  // A dimension whose block holds the dimension; a reference to A, whose B
  // places A again. Each shows its own block's line, once.
  struct Case
  {
    const char* kind;
    double lineEnd;
    const char* block;
  };
  const Case cases[] = {{"DIMENSION", 10, "*D1"}, {"INSERT", 1, "A"}};
  OdDbDatabasePtr db = readText("cycles.dxf", dxftest::blockCyclesDxf());
  ASSERT_FALSE(db.isNull());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    OdDbEntityPtr entity = firstOf(db, c.kind);
    ASSERT_FALSE(entity.isNull());
    OdGeExtents3d ext;
    ASSERT_EQ(entity->getGeomExtents(ext), eOk);
    EXPECT_TRUE(ext.minPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
    EXPECT_TRUE(ext.maxPoint().isEqualTo(OdGePoint3d(c.lineEnd, 0, 0)));
    Scene scene(db);
    scene.draw(entity.get());
    EXPECT_EQ(scene.rec.of("polyline").size(), 1u);
    EXPECT_EQ(countWarnings(scene, std::string("\"") + c.block + "\" contains a reference to itself"), 1);
  }
  EXPECT_FALSE(db->blockExpansionCut());
}

TEST(DbBlockWalks, ADrawingOfCyclesDrawsAndCopiesEachDefinitionOnce)
{
  OdDbDatabasePtr db = readText("cycles.dxf", dxftest::blockCyclesDxf());
  ASSERT_FALSE(db.isNull());
  OdDbEntityPtr ref = firstOf(db, "INSERT");
  ASSERT_FALSE(ref.isNull());

  // The whole model: the dimension's line and A's line, each once.
  Scene scene(db);
  OdDbObjectPtr model = db->getModelSpaceId().openObject();
  scene.draw(model.get());
  EXPECT_EQ(scene.rec.of("polyline").size(), 2u);
  EXPECT_EQ(countWarnings(scene, "\"A\" contains a reference to itself"), 1);

  // A copy into another drawing takes each definition once (A and B),
  // however often the cycle comes back to them, also where the target's
  // blocks of the same name are to be replaced.
  OdDbDatabasePtr target = OdDbDatabase::createObject();
  OdDbObjectIdArray ids;
  ids.append(ref->objectId());
  OdDbIdMapping map;
  db->wblockCloneObjects(ids, target->getModelSpaceId(), map, OdDb::kDrcReplace);
  OdDbSymbolTablePtr blocks = target->getBlockTableId().safeOpenObject();
  int copies = 0;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step())
  {
    OdDbBlockTableRecordPtr b = OdDbBlockTableRecord::cast(it->getRecordId().openObject().get());
    if (!b.isNull() && !b->isLayout())
      ++copies;
  }
  EXPECT_EQ(copies, 2);
  OdDbEntityPtr copy = modelEntities(target).at(0);
  OdGeExtents3d ext;
  ASSERT_EQ(copy->getGeomExtents(ext), eOk);
  EXPECT_TRUE(ext.maxPoint().isEqualTo(OdGePoint3d(1, 0, 0)));
}

TEST(DbBlockWalks, NestedBlocksDrawEveryLineOfTheirExpansion)
{
  OdDbDatabasePtr db = readText("nested3.dxf", dxftest::nestedBlocksDxf(3, 3));
  ASSERT_FALSE(db.isNull());
  Scene scene(db);
  OdDbObjectPtr model = db->getModelSpaceId().openObject();
  scene.draw(model.get());
  const auto lines = scene.rec.of("polyline");
  ASSERT_EQ(lines.size(), 27u);
  // Each in a place of its own.
  std::set<std::pair<double, double>> starts;
  for (const auto& l : lines)
    starts.emplace(l.points[0].x, l.points[0].y);
  EXPECT_EQ(starts.size(), 27u);
  EXPECT_FALSE(db->blockExpansionCut());
  EXPECT_TRUE(scene.ctx->warnings().empty());
}

TEST(DbBlockWalks, ExpansionBeyondTheBudgetStopsWithOneWarning)
{
  OdDbDatabasePtr db = readText("nested10.dxf", dxftest::nestedBlocksDxf(10, 10));
  ASSERT_FALSE(db.isNull());
  const auto start = std::chrono::steady_clock::now();
  Scene scene(db);
  LineCounter counter;
  scene.vec.setDestGeometry(&counter);
  counter.ctx = &scene.vec;
  OdDbObjectPtr model = db->getModelSpaceId().openObject();
  scene.draw(model.get());
  EXPECT_GT(counter.lines, 0u);
  EXPECT_LE(counter.lines, size_t(DbBlockWalk::budgetOf(db.get())));
  EXPECT_LT(DbBlockWalk::budgetOf(db.get()), kDbBlockWalkBudget + 100000);
  EXPECT_TRUE(db->blockExpansionCut());
  EXPECT_EQ(countWarnings(scene, "more entities than a drawing may expand to"), 1);
  // Later walks of the drawing, of every kind, stop at once: extents are
  // not known, and drawing again adds nothing.
  for (const auto& ref : modelEntities(db))
  {
    OdGeExtents3d ext;
    EXPECT_NE(ref->getGeomExtents(ext), eOk);
  }
  Scene again(db);
  again.draw(model.get());
  EXPECT_TRUE(again.rec.of("polyline").empty());
  // Seconds even with sanitizers; the whole expansion would take hours.
  EXPECT_LT(secondsSince(start), 120.0);

  // Extents alone, asked first, find the same.
  OdDbDatabasePtr fresh = readText("nested10.dxf", dxftest::nestedBlocksDxf(10, 10));
  OdGeExtents3d ext;
  EXPECT_NE(firstOf(fresh, "INSERT")->getGeomExtents(ext), eOk);
  EXPECT_TRUE(fresh->blockExpansionCut());

  // Another drawing is not touched by it.
  OdDbDatabasePtr small = readText("nested3.dxf", dxftest::nestedBlocksDxf(3, 3));
  Scene other(small);
  OdDbObjectPtr smallModel = small->getModelSpaceId().openObject();
  other.draw(smallModel.get());
  EXPECT_EQ(other.rec.of("polyline").size(), 27u);
  EXPECT_FALSE(small->blockExpansionCut());
}

TEST(DbBlockWalks, MultipleInsertsDrawCopiesThatCoincideOnce)
{
  // Rows or columns no distance apart put their copies on top of one
  // another: one of them is drawn, however many the file asks for (a
  // damaged file asked for 25,000 columns of a block of 52 entities at
  // one place, drawn again in every view). Spaced rows and columns each
  // draw their copies in places of their own.
  struct Case
  {
    int rows, columns;
    double rowSpacing, columnSpacing;
    std::size_t copies;
  };
  const Case cases[] = {
      {1, 30000, 0, 0, 1},  {30000, 1, 0, 0, 1},  {300, 100, 0, 0, 1},
      {3, 20000, 5, 0, 3},  {20000, 2, 0, 7, 2},  {4, 3, 5, 7, 12},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns << " spaced " << c.rowSpacing << ", "
                                    << c.columnSpacing);
    OdDbDatabasePtr db = readText("grid.dxf", gridDxf(c.rows, c.columns, c.rowSpacing, c.columnSpacing));
    ASSERT_FALSE(db.isNull());
    Scene scene(db);
    scene.draw(firstOf(db, "INSERT").get());
    const auto lines = scene.rec.of("polyline");
    EXPECT_EQ(lines.size(), 2 * c.copies);
    std::set<std::pair<double, double>> places;
    for (const auto& l : lines)
      places.emplace(l.points[0].x, l.points[0].y);
    EXPECT_EQ(places.size(), c.copies);
    EXPECT_TRUE(scene.ctx->warnings().empty());
  }
}
