// Levels count the elements moved onto them and know while they are used.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include "levels/DgLevelUsage.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgElementUndo.h"
#include "OdMemoryStream.h"

using namespace levelfixture;

namespace
{
class LevelUsage : public DatabaseTest
{
};
} // namespace

TEST_F(LevelUsage, MovingBetweenLevelsMovesOneUse)
{
  OdDgLevelTableRecordPtr a = addLevel("A");
  OdDgLevelTableRecordPtr b = addLevel("B");
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();

  line->setLevelId(a->elementId(), false);
  EXPECT_EQ(a->getElementUsageCount(), 1u);
  EXPECT_TRUE(a->getFlagBit9());
  EXPECT_EQ(line->getLevelEntryId(), a->getEntryId());
  EXPECT_EQ(line->getLevelId(), a->elementId());

  line->setLevelId(b->elementId(), false);
  EXPECT_EQ(a->getElementUsageCount(), 0u);
  EXPECT_FALSE(a->getFlagBit9()) << "the last element left";
  EXPECT_EQ(b->getElementUsageCount(), 1u);
  EXPECT_TRUE(b->getFlagBit9());

  // The same level again counts nothing.
  line->setLevelId(b->elementId(), false);
  EXPECT_EQ(b->getElementUsageCount(), 1u);

  // A second element keeps A in use while the first one leaves.
  OdSmartPtr<OdDgLine3d> other = add<OdDgLine3d>();
  other->setLevelEntryId(a->getEntryId(), false);
  line->setLevelEntryId(a->getEntryId(), false);
  EXPECT_EQ(a->getElementUsageCount(), 2u);
  EXPECT_EQ(b->getElementUsageCount(), 0u);
  line->setLevelId(b->elementId(), false);
  EXPECT_EQ(a->getElementUsageCount(), 1u);
  EXPECT_TRUE(a->getFlagBit9());
}

TEST_F(LevelUsage, EntryIdsThatNoLevelHas)
{
  OdDgLevelTableRecordPtr a = addLevel("A");
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  line->setLevelEntryId(a->getEntryId(), false);
  ASSERT_EQ(a->getElementUsageCount(), 1u);

  // Unknown: nothing changes.
  line->setLevelEntryId(0x7777, false);
  EXPECT_EQ(line->getLevelEntryId(), a->getEntryId());
  EXPECT_EQ(a->getElementUsageCount(), 1u);

  // Entry id 0 is always taken, with no level behind it.
  line->setLevelEntryId(0, false);
  EXPECT_EQ(line->getLevelEntryId(), 0u);
  EXPECT_EQ(a->getElementUsageCount(), 0u);
  EXPECT_FALSE(a->getFlagBit9());
}

TEST_F(LevelUsage, ARawEntryIdChangeDropsTheLevelLookedUpBefore)
{
  OdDgLevelTableRecordPtr a = addLevel("A");
  OdDgLevelTableRecordPtr b = addLevel("B");
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  line->setLevelId(a->elementId(), false);
  ASSERT_EQ(line->getLevelId(), a->elementId());

  // The element-core setter writes only the entry id; the level it names
  // must be looked up again, not answered from before.
  OdDgElement& core = *line;
  ASSERT_EQ(eOk, core.OdDgElement::setLevelEntryId(b->getEntryId()));
  EXPECT_EQ(line->getLevelId(), b->elementId());
  ASSERT_EQ(eOk, core.OdDgElement::setLevelEntryId(b->getEntryId()));
  EXPECT_EQ(line->getLevelId(), b->elementId());
}

TEST_F(LevelUsage, ByNameAndItsErrors)
{
  OdDgLevelTableRecordPtr a = addLevel("Walls");
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  line->setLevelByName(OdString("Walls"), false);
  EXPECT_EQ(line->getLevelEntryId(), a->getEntryId());
  EXPECT_EQ(errorOf([&] { line->setLevelByName(OdString("Roof"), false); }), eKeyNotFound);
  EXPECT_EQ(line->getLevelEntryId(), a->getEntryId());
  OdSmartPtr<OdDgLine3d> loose = make<OdDgLine3d>();
  EXPECT_EQ(errorOf([&] { loose->setLevelByName(OdString("Walls"), false); }), eNoDatabase);
}

TEST_F(LevelUsage, AnIdOfAnotherKindChangesNothing)
{
  OdDgLevelTableRecordPtr a = addLevel("A");
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  line->setLevelId(a->elementId(), false);
  OdSmartPtr<OdDgLine3d> notALevel = add<OdDgLine3d>();
  EXPECT_EQ(errorOf([&] { line->setLevelId(notALevel->elementId(), false); }), eNotThatKindOfClass);
  EXPECT_EQ(a->getElementUsageCount(), 1u) << "checked before the old level lost its use";
  EXPECT_EQ(line->getLevelId(), a->elementId());

  OdDgLevelTableRecordPtr out;
  EXPECT_FALSE(odDgTransferLevelUsage(a->elementId(), a->elementId(), out));
  EXPECT_TRUE(out.isNull());
  // A level with no recorded use does not wrap below zero.
  OdDgLevelTableRecordPtr b = addLevel("B");
  EXPECT_TRUE(odDgTransferLevelUsage(b->elementId(), OdDgElementId(), out));
  EXPECT_EQ(b->getElementUsageCount(), 0u);
}

TEST_F(LevelUsage, ReadOnlyElementsRefuse)
{
  OdDgLevelTableRecordPtr a = addLevel("A");
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  line->setOpenMode(kDgForRead);
  EXPECT_EQ(errorOf([&] { line->setLevelId(a->elementId(), false); }), eNotOpenForWrite);
  EXPECT_EQ(a->getElementUsageCount(), 0u);
}

// A state block put back (an undo, a clone read back) restores the entry id
// it was taken with: the element is then on that entry's level, not on the
// one it was looked up on since.
TEST_F(LevelUsage, RestoringAStateBlockPutsTheElementBackOnItsLevel)
{
  OdDgLevelTableRecordPtr a = addLevel("A");
  OdDgLevelTableRecordPtr b = addLevel("B");
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  line->setLevelId(a->elementId(), false);
  ASSERT_EQ(line->getLevelId(), a->elementId());

  OdMemoryStreamPtr stream = OdMemoryStream::create(1024);
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
  odDgWriteAllFields(*line, filer.get());
  line->setLevelId(b->elementId(), false);
  ASSERT_EQ(line->getLevelId(), b->elementId());

  filer->rewind();
  odDgReadAllFields(*line, filer.get());
  EXPECT_EQ(line->getLevelEntryId(), a->getEntryId());
  EXPECT_EQ(line->getLevelId(), a->elementId());
}
