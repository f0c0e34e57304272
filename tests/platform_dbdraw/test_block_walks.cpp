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
