/*
 * Checks the helpers that make or look up layers, blocks and text styles in a drawing. Each test
 * starts from a new drawing, calls a helper and reads the outcome back from the tables or from
 * model space, so an id that merely looks right is not enough. Names are matched without regard to
 * case: a second request for a layer or block gives the existing one, while a text style of a
 * taken name is refused.
 */
#include "DatabaseOperations.h"
#include "ExtrasSupport.h"
#include "OdError.h"

#include <gtest/gtest.h>

namespace
{
TEST(DatabaseOperations, LayersAreFoundOrMadeOnce)
{
  OdDbDatabasePtr db = newDrawing();
  EXPECT_TRUE(CreateLayerIfMissing(db, "").isNull());
  EXPECT_TRUE(CreateLayerIfMissing(db, OdString()).isNull());
  OdDbLayerTablePtr table = db->getLayerTableId().safeOpenObject();
  const size_t before = table->recordIds().size();

  OdDbObjectId made = CreateLayerIfMissing(db, "Walls");
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(CreateLayerIfMissing(db, "WALLS"), made);   // names ignore case
  EXPECT_EQ(GetLayerId(db, OdString("walls")), made);
  EXPECT_EQ(GetLayerId(db, OdString("0")), db->getLayerZeroId());
  EXPECT_EQ(table->recordIds().size(), before + 1);

  OdDbLayerTableRecordPtr layer = made.safeOpenObject();
  EXPECT_EQ(layer->color().colorIndex(), 7);
}

TEST(DatabaseOperations, GetLayerIdWithoutADatabaseUsesTheCurrentDrawing)
{
  // The current drawing is shared by the whole process. It is cleared first to leave nothing to
  // fall back on, and again before the assertions, so that a failing ASSERT cannot leave later
  // tests with a pointer to this database.
  setCurrentDrawingDatabase(nullptr);
  EXPECT_TRUE(GetLayerId(nullptr, OdString("x")).isNull());
  OdDbDatabasePtr db = newDrawing();
  setCurrentDrawingDatabase(db);
  OdDbObjectId id = GetLayerId(nullptr, OdString("Marks"));
  setCurrentDrawingDatabase(nullptr);
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(id.database(), db.get());
}

TEST(DatabaseOperations, BlockWithReferenceIsMadeOnceAndPlacedOnItsOwnLayer)
{
  OdDbDatabasePtr db = newDrawing();
  OdDbBlockTableRecordPtr block;
  AddBlockWithReference(db, OdString("Door"), block, 5.0, 6.0, 0.5);
  ASSERT_FALSE(block.isNull());
  EXPECT_EQ(block->getName(), OdString("Door"));
  ASSERT_EQ(countModelEntities(db), 1);

  OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
  OdDbBlockReferencePtr ref = OdDbBlockReference::cast(model->newIterator()->entity().get());
  ASSERT_FALSE(ref.isNull());
  EXPECT_EQ(ref->blockTableRecord(), block->objectId());
  EXPECT_EQ(ref->position(), OdGePoint3d(5, 6, 0));
  EXPECT_DOUBLE_EQ(ref->rotation(), 0.5);
  EXPECT_EQ(ref->layer(), OdString("Door"));

  // The second call hands the existing block back and places nothing.
  OdDbObjectId first = block->objectId();
  // The pointer is emptied so that the block seen afterwards can only have come from the second
  // call.
  block.release();
  AddBlock(db, OdString("DOOR"), block);
  EXPECT_EQ(block->objectId(), first);
  EXPECT_EQ(countModelEntities(db), 1);
}

TEST(DatabaseOperations, TextStylesTakeTheirValuesOrAreRefusedWhole)
{
  OdDbDatabasePtr db = newDrawing();
  OdDbObjectId id = CreateTextStyle(db, OdString("Notes"), OdString("romans.shx"), 2.5, 0.8, 3.0, 0.2);
  OdDbTextStyleTableRecordPtr style = id.safeOpenObject();
  EXPECT_EQ(style->fileName(), OdString("romans.shx"));
  EXPECT_DOUBLE_EQ(style->textSize(), 2.5);
  EXPECT_DOUBLE_EQ(style->xScale(), 0.8);
  EXPECT_DOUBLE_EQ(style->priorSize(), 3.0);
  EXPECT_DOUBLE_EQ(style->obliquingAngle(), 0.2);
  EXPECT_FALSE(style->isShapeFile());

  // A prior size of 0 is refused, and the table is checked afterwards for a half-made record.
  EXPECT_THROW(CreateTextStyle(db, OdString("Bad"), OdString("x.shx"), 1, 1, 0.0, 0), OdError);
  OdDbTextStyleTablePtr table = db->getTextStyleTableId().safeOpenObject();
  EXPECT_FALSE(table->has(OdString("Bad")));
  EXPECT_THROW(CreateTextStyle(db, OdString("notes"), OdString("x.shx"), 1, 1, 1, 0), OdError);
}
} // namespace
