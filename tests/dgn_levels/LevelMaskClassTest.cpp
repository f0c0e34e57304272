// The level mask class over its record, and what the level table does with
// masks and levels: new levels shown or hidden in the masks they concern,
// the table's flag bit, reference names and used levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelMask.h"
#include "levels/DgLevelTable.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"
#include "references/DgReferenceAttachment.h"

namespace
{
class LevelMaskClass : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgLevelTablePtr table;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    table = db->getLevelTable(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
  }

  // Makes `child` a component of `owner` in the database.
  void adopt(OdDgElement& owner, OdDgElement& child)
  {
    db->addElement(&child, 0, owner.elementId());
    owner.appendChildId(child.elementId());
  }

  // A view group of the database holding one view with one mask of the
  // file itself and one for a reference attachment.
  struct ViewWithMasks
  {
    OdDgLevelMaskPtr own;
    OdDgLevelMaskPtr reference;
  };
  ViewWithMasks makeView()
  {
    OdDgViewGroupPtr group = OdDgViewGroup::createObject();
    db->addElement(group.get(), 0);
    db->getViewGroupTable(kDgOpenForWrite)->add(group->elementId());
    OdDgViewPtr view = OdDgView::createObject();
    adopt(*group, *view);
    OdSmartPtr<OdDgReferenceAttachmentHeader> attachment = OdDgReferenceAttachmentHeader::createObject();
    db->addElement(attachment.get(), 0);
    ViewWithMasks m;
    m.own = OdDgLevelMask::createObject();
    adopt(*view, *m.own);
    m.reference = OdDgLevelMask::createObject();
    adopt(*view, *m.reference);
    m.reference->setReferenceAttachId(attachment->elementId());
    return m;
  }

  // The index table with the default level's name at index 1 (null when
  // that cannot be added).
  OdDgLevelMaskIndexTablePtr indexDefaultLevel()
  {
    OdDgLevelMaskIndexTablePtr index = db->getLevelMaskIndexTable(kDgOpenForWrite);
    OdDgLevelMaskIndexTableRecordPtr first = OdDgLevelMaskIndexTableRecord::createObject();
    first->setName(OdString("Default"));
    first->setIndex(1);
    return index->addIndexRecord(first.get()) == eOk ? index : OdDgLevelMaskIndexTablePtr();
  }

  OdDgLevelTableRecordPtr newLevel(const char* name, bool displayed, bool frozen)
  {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    level->setIsDisplayed(displayed);
    level->setFlagBit14(frozen);
    return level;
  }
};
} // namespace

TEST_F(LevelMaskClass, ANewMaskShowsItsSixtyFourLevels)
{
  OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
  EXPECT_EQ(mask->getElementType(), 99);
  EXPECT_EQ(mask->getMaxLevelEntryId(), 64u);
  EXPECT_TRUE(mask->getLevelIsVisibleByEntryId(1));
  EXPECT_TRUE(mask->getLevelIsVisibleByEntryId(64));
  EXPECT_TRUE(mask->getLevelIsVisibleByEntryId(65));          // uncovered: shown
  EXPECT_FALSE(mask->fields().getLevelBit(65, true));         // unless asked to hide it
}

TEST_F(LevelMaskClass, HidingALevelGrowsTheBitsAndReachesTheRecord)
{
  OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
  mask->setLevelIsVisible(100, false);
  EXPECT_FALSE(mask->getLevelIsVisibleByEntryId(100));
  EXPECT_TRUE(mask->getLevelIsVisibleByEntryId(99));
  EXPECT_EQ(mask->getMaxLevelEntryId(), 100u);
  const OdDgLevelMaskImpl stored = mask->fields();
  ASSERT_EQ(stored.bitWords().size(), 7u);
  EXPECT_EQ(stored.bitWords()[6], 0xFFFF & ~(1u << 3));
  // Fields: word, value, view index, handle, count, then seven bit words.
  EXPECT_EQ(odDgElementOwnData(*mask).size(), 2u + 4 + 2 + 8 + 4 + 7 * 2);
}

TEST_F(LevelMaskClass, ViewIndexAndReference)
{
  OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
  EXPECT_EQ(mask->setViewIndex(8), eInvalidInput);
  EXPECT_EQ(mask->setViewIndex(7), eOk);
  EXPECT_EQ(mask->getViewIndex(), 7u);
  const ViewWithMasks m = makeView();
  EXPECT_TRUE(m.own->getReferenceAttachId().isNull());
  EXPECT_FALSE(m.reference->getReferenceAttachId().isNull());
  mask->setOpenMode(kDgForRead);
  EXPECT_THROW(mask->setLevelIsVisible(3, false), OdError);
  EXPECT_TRUE(mask->getLevelIsVisibleByEntryId(3));
}

TEST_F(LevelMaskClass, ANewLevelIsShownOrHiddenInTheFilesOwnMasks)
{
  const ViewWithMasks m = makeView();
  struct Case
  {
    const char* name;
    bool displayed;
    bool frozen;
    bool skip;
    bool shown;                                   // what the file's own mask says afterwards
  };
  const Case cases[] = {{"Shown", true, false, false, true},
                        {"Hidden", false, false, false, false},
                        {"Frozen", true, true, false, false},
                        {"Skipped", false, false, true, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgLevelTableRecordPtr level = newLevel(c.name, c.displayed, c.frozen);
    ASSERT_FALSE(table->add(level.get(), c.skip).isNull());
    const OdUInt32 entryId = level->getEntryId();
    EXPECT_EQ(m.own->getLevelIsVisibleByEntryId(entryId), c.shown);
    EXPECT_EQ(m.own->getLevelIsVisible(level->elementId()), c.shown ? 1u : 2u);
    EXPECT_EQ(m.own->getLevelIsVisibleByName(OdString(c.name)), c.shown ? 1u : 2u);
    // A reference's mask is not the file's: it stays as it was.
    EXPECT_TRUE(m.reference->getLevelIsVisibleByEntryId(entryId));
  }
}

TEST_F(LevelMaskClass, RevivingAnErasedLevelLeavesTheMasksAlone)
{
  const ViewWithMasks m = makeView();
  OdDgLevelTableRecordPtr first = newLevel("Again", true, false);
  table->add(first.get());
  const OdUInt32 entryId = first->getEntryId();
  m.own->setLevelIsVisible(entryId, true);
  ASSERT_EQ(first->erase(true), eOk);
  OdDgLevelTableRecordPtr second = newLevel("Again", false, false);
  const OdDgElementId id = table->add(second.get());
  EXPECT_EQ(id, second->elementId());
  EXPECT_TRUE(m.own->getLevelIsVisibleByEntryId(entryId));
}

TEST_F(LevelMaskClass, TheTableKeepsItsFlagBitAndReferenceNames)
{
  EXPECT_FALSE(table->getFlagBit0());
  // A new table stores its fields once they are set: the component count,
  // then the 28 bytes of fields.
  table->setFlagBit0(false);
  const OdDgByteArray before = odDgElementOwnData(*table);
  ASSERT_EQ(before.size(), 4 + CDGLevelTable::kFieldsSize);
  table->setFlagBit0(true);
  EXPECT_TRUE(table->getFlagBit0());
  EXPECT_EQ(odDgReadLevelTableFields(*table).getTableFlags(), 1u);
  table->setFlagBit0(false);
  EXPECT_EQ(odDgElementOwnData(*table), before);
  table->setReferenceFileName(OdString("site.dgn"));
  table->setReferenceModelName(OdString("Plan"));
  EXPECT_EQ(table->getReferenceFileName(), OdString("site.dgn"));
  EXPECT_EQ(table->getReferenceModelName(), OdString("Plan"));
  EXPECT_FALSE(table->isReferenceLevelTable());        // names alone make no reference table
}

TEST_F(LevelMaskClass, UsedLevelsAreThoseModelElementsName)
{
  OdDgLevelTableRecordPtr used = newLevel("Used", true, false);
  OdDgLevelTableRecordPtr idle = newLevel("Idle", true, false);
  table->add(used.get());
  table->add(idle.get());
  OdDgModelTablePtr models = db->getModelTable();
  ASSERT_FALSE(models.isNull());
  ASSERT_FALSE(models->members().empty());
  OdDgModelPtr model = OdDgModel::cast(models->members().front().openObject().get());
  ASSERT_FALSE(model.isNull());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  ASSERT_EQ(line->setLevelEntryId(used->getEntryId()), eOk);
  db->addElement(line.get(), 0, model->elementId());
  model->graphicElementIds().push_back(line->elementId());
  table->markUsedLevels();
  EXPECT_TRUE(used->getIsUsed());
  EXPECT_FALSE(idle->getIsUsed());
}

TEST_F(LevelMaskClass, NameStatesStartOnceTheIndexTableHoldsNames)
{
  const ViewWithMasks m = makeView();
  OdDgLevelTableRecordPtr a = newLevel("A", true, false);
  table->add(a.get(), true);
  // Without indexed names the mask keeps entry-id bits only.
  m.own->setLevelIsVisible(a->getEntryId(), true);
  EXPECT_FALSE(m.own->fields().hasNameStates());

  OdDgLevelMaskIndexTablePtr index = db->getLevelMaskIndexTable(kDgOpenForWrite);
  OdDgLevelMaskIndexTableRecordPtr first = OdDgLevelMaskIndexTableRecord::createObject();
  first->setName(OdString("Default"));
  first->setIndex(1);
  ASSERT_EQ(index->addIndexRecord(first.get()), eOk);

  m.own->setLevelIsVisible(a->getEntryId(), false);
  const OdDgLevelMaskImpl stored = m.own->fields();
  ASSERT_TRUE(stored.hasNameStates());
  // Every level of the table got an index; A's state is what was set, the
  // default level's its display switch.
  const OdUInt32 indexOfA = index->getIndex(OdString("A"));
  ASSERT_NE(indexOfA, 0u);
  EXPECT_EQ(stored.getNameState(indexOfA, false), OdDgLevelMaskImpl::kHidden);
  EXPECT_EQ(stored.getNameState(1, false), OdDgLevelMaskImpl::kVisible);
  EXPECT_EQ(m.own->getLevelIsVisibleByName(OdString("A")), 2u);
  EXPECT_FALSE(m.own->getLevelIsVisibleByEntryId(a->getEntryId()));
  // The name state decides over the entry-id bit.
  m.own->setLevelIsVisible(a->getEntryId(), true);
  EXPECT_EQ(m.own->getLevelIsVisible(a->elementId()), 1u);
  // The states are stored in the mask's linkage.
  EXPECT_TRUE(m.own->hasLinkage(OdDgLevelMaskImpl::kNameStatesLinkageId));
}

TEST_F(LevelMaskClass, HiddenLevelsAreListedAndFrozenInTheViewportOnly)
{
  const ViewWithMasks m = makeView();
  OdDgLevelTableRecordPtr shown = newLevel("Shown", true, false);
  OdDgLevelTableRecordPtr masked = newLevel("Masked", true, false);
  OdDgLevelTableRecordPtr erased = newLevel("Erased", true, false);
  for (const OdDgLevelTableRecordPtr& l : {shown, masked, erased})
    ASSERT_FALSE(table->add(l.get(), true).isNull());
  m.own->setLevelIsVisible(masked->getEntryId(), false);
  m.own->setLevelIsVisible(erased->getEntryId(), false);
  erased->erase(true);
  const OdDgByteArray maskedBytes = odDgElementOwnData(*masked);

  odDgHiddenLevelListClear();
  std::vector<OdDgElementId> hidden, frozen;
  EXPECT_EQ(m.own->hideMaskedLevels([&](const OdDgElementId& id) { frozen.push_back(id); }, *table, &hidden), 1u);
  EXPECT_EQ(hidden, std::vector<OdDgElementId>{masked->elementId()});
  EXPECT_EQ(frozen, std::vector<OdDgElementId>{masked->elementId()});
  EXPECT_TRUE(odDgHiddenLevelListContains(masked->elementId()));
  EXPECT_FALSE(odDgHiddenLevelListContains(shown->elementId()));
  // Drawing does not change what the level stores.
  EXPECT_FALSE(masked->getFlagBit14());
  EXPECT_EQ(odDgElementOwnData(*masked), maskedBytes);

  // Without a viewport the level is still only listed; a level already in
  // the module-wide list is not listed again.
  hidden.clear();
  EXPECT_EQ(m.own->hideMaskedLevels(nullptr, *table, &hidden), 1u);
  EXPECT_TRUE(hidden.empty());
  EXPECT_FALSE(masked->getFlagBit14());
  odDgHiddenLevelListRemove(masked->elementId());
  EXPECT_EQ(m.own->hideMaskedLevels(nullptr, *table, &hidden), 1u);
  EXPECT_EQ(hidden, std::vector<OdDgElementId>{masked->elementId()});

  // Asked to hide what the mask does not cover, levels past its bits hide
  // too (only without name states).
  OdDgLevelMaskPtr few = OdDgLevelMask::createObject();
  OdDgLevelTableRecordPtr far = newLevel("Far", true, false);
  ASSERT_FALSE(table->add(far.get(), true).isNull());
  far->setEntryId(5000);
  odDgHiddenLevelListClear();
  std::vector<OdDgElementId> uncovered;
  EXPECT_EQ(few->hideMaskedLevels(nullptr, *table, &uncovered, false), 0u);
  few->hideMaskedLevels(nullptr, *table, &uncovered, true);
  EXPECT_NE(std::find(uncovered.begin(), uncovered.end(), far->elementId()), uncovered.end());
  EXPECT_EQ(std::find(uncovered.begin(), uncovered.end(), shown->elementId()), uncovered.end());
  odDgHiddenLevelListClear();
}

TEST_F(LevelMaskClass, EntriesByPositionFromNameStatesOrEntryIdBits)
{
  const ViewWithMasks m = makeView();
  OdDgLevelTableRecordPtr a = newLevel("A", true, false);
  table->add(a.get(), true);
  // Entry-id bits: positions 1 to the level count, no names.
  m.own->setLevelIsVisible(3, false);
  OdString name("kept");
  OdUInt32 state = 9;
  EXPECT_FALSE(m.own->getLevelEntryAt(0, name, state));
  EXPECT_EQ(state, 0u);
  ASSERT_TRUE(m.own->getLevelEntryAt(3, name, state));
  EXPECT_TRUE(name.isEmpty());
  EXPECT_EQ(state, 2u);
  ASSERT_TRUE(m.own->getLevelEntryAt(2, name, state));
  EXPECT_EQ(state, 1u);
  EXPECT_FALSE(m.own->getLevelEntryAt(65, name, state));

  // Name states: position k is index k + 1 of the index table.
  OdDgLevelMaskIndexTablePtr index = db->getLevelMaskIndexTable(kDgOpenForWrite);
  OdDgLevelMaskIndexTableRecordPtr first = OdDgLevelMaskIndexTableRecord::createObject();
  first->setName(OdString("Default"));
  first->setIndex(1);
  ASSERT_EQ(index->addIndexRecord(first.get()), eOk);
  m.own->setLevelIsVisible(a->getEntryId(), false);
  ASSERT_TRUE(m.own->fields().hasNameStates());
  const OdUInt32 indexOfA = index->getIndex(OdString("A"));
  ASSERT_GT(indexOfA, 0u);
  const OdDgLevelMaskImpl stored = m.own->fields();
  ASSERT_GT(stored.getCoveredCount(), 0u);
  for (OdUInt32 k = 0; k < stored.getCoveredCount(); ++k)
  {
    SCOPED_TRACE(k);
    ASSERT_TRUE(m.own->getLevelEntryAt(k, name, state));
    EXPECT_EQ(index->getIndex(name), k + 1);
    EXPECT_EQ(state, OdUInt32(stored.getNameState(k + 1, false)));
  }
  ASSERT_TRUE(m.own->getLevelEntryAt(0, name, state));
  EXPECT_EQ(name, OdString("Default"));
  EXPECT_EQ(state, 1u);
}

TEST(LevelMaskBatch, SettingLevelsAtOnceStoresWhatOneByOneStores)
{
  // The same drawing made twice: one mask set level by level, the other
  // with the same list at once. Entry-id bits alone, and name states (an
  // index table that names a level), each with a level set twice and an
  // entry id no level has.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::vector<std::pair<OdUInt32, bool>> levels = {{0, false}, {1, false}, {999, false}, {2, true}, {0, true}};
  for (bool indexed : {false, true})
  {
    SCOPED_TRACE(indexed ? "name states" : "entry-id bits");
    struct Made
    {
      OdDgDatabasePtr db;
      OdDgLevelMaskPtr mask;
      std::vector<OdUInt32> entryIds;
    };
    auto make = [&](bool atOnce) {
      Made m;
      m.db = services->createDatabase();
      m.db->initialize();
      OdDgLevelTablePtr table = m.db->getLevelTable(kDgOpenForWrite);
      for (const char* name : {"A", "B", "C"})
      {
        OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
        level->setIsDisplayed(name[0] != 'B');
        table->add(level.get(), true);
        m.entryIds.push_back(level->getEntryId());
      }
      if (indexed)
      {
        OdDgLevelMaskIndexTableRecordPtr first = OdDgLevelMaskIndexTableRecord::createObject();
        first->setName(OdString("Default"));
        first->setIndex(1);
        EXPECT_EQ(m.db->getLevelMaskIndexTable(kDgOpenForWrite)->addIndexRecord(first.get()), eOk);
      }
      OdDgViewGroupPtr group = OdDgViewGroup::createObject();
      m.db->addElement(group.get(), 0);
      m.db->getViewGroupTable(kDgOpenForWrite)->add(group->elementId());
      OdDgViewPtr view = OdDgView::createObject();
      m.db->addElement(view.get(), 0, group->elementId());
      group->appendChildId(view->elementId());
      // The levels of the list by index into the made ones; 999 stays.
      std::vector<std::pair<OdUInt32, bool>> list;
      for (const auto& l : levels)
        list.emplace_back(l.first < m.entryIds.size() ? m.entryIds[l.first] : l.first, l.second);
      if (atOnce)
        view->setLevelsVisible(list);
      else
        for (const auto& l : list)
          view->setLevelVisible(l.first, l.second);
      for (const OdDgElementId& id : view->childIds())
        if (!(m.mask = OdDgLevelMask::cast(id.openObject().get())).isNull())
          break;
      return m;
    };
    const Made oneByOne = make(false), atOnce = make(true);
    ASSERT_FALSE(oneByOne.mask.isNull());
    ASSERT_FALSE(atOnce.mask.isNull());
    EXPECT_EQ(atOnce.mask->recordBytes(), oneByOne.mask->recordBytes());
    EXPECT_EQ(atOnce.mask->fields().hasNameStates(), indexed);
    // The last word on level A shows it; B and C as set.
    EXPECT_TRUE(atOnce.mask->getLevelIsVisibleByEntryId(atOnce.entryIds[0]));
    EXPECT_FALSE(atOnce.mask->getLevelIsVisibleByEntryId(atOnce.entryIds[1]));
    EXPECT_TRUE(atOnce.mask->getLevelIsVisibleByEntryId(atOnce.entryIds[2]));
    EXPECT_FALSE(atOnce.mask->getLevelIsVisibleByEntryId(999));
    // The index table gave the same names the same indexes.
    OdDgLevelMaskIndexTablePtr a = oneByOne.db->getLevelMaskIndexTable(), b = atOnce.db->getLevelMaskIndexTable();
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b->getMaxIndex(), a->getMaxIndex());
    for (const char* name : {"Default", "A", "B", "C"})
      EXPECT_EQ(b->getIndex(OdString(name)), a->getIndex(OdString(name))) << name;
  }
}

namespace
{
// Gives `mask` name states as a file's linkage carries them: `covered`
// index entries, the given pairs determined and the rest undetermined.
void giveFileNameStates(OdDgLevelMask& mask, OdUInt32 covered, const std::vector<std::pair<OdUInt32, bool>>& states)
{
  OdDgLevelMaskImpl made;
  made.createNameStates(covered);
  for (const auto& s : states)
    made.setNameState(s.first, s.second);
  const OdDgLinkageBytes linkage = made.storeNameStates();
  ASSERT_EQ(mask.addRawLinkage(OdDgLevelMaskImpl::kNameStatesLinkageId, linkage.data() + 4, linkage.size() - 4), eOk);
  ASSERT_TRUE(mask.fields().hasNameStates());
}
} // namespace

TEST_F(LevelMaskClass, NameStatesOutsideADatabaseLeaveTheBitsToAnswer)
{
  // A mask not (yet) in a database has no index table to read its name
  // states by: its entry-id bits answer, and a level stamped long after
  // the mask was saved is no "new level" it hides.
  OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
  OdDgLevelTableRecordPtr a = newLevel("A", true, false);
  ASSERT_FALSE(table->add(a.get(), true).isNull());
  a->setTimeStamp(false, OdTimeStamp(1, 2, 2100, 0, 0, 1));
  ASSERT_TRUE(a->hasTimeStamp());
  // An entry id the bits cover, so that they show it even when asked to
  // hide what they do not cover.
  a->setEntryId(7);
  giveFileNameStates(*mask, 8, {{1, false}, {2, false}});
  ASSERT_TRUE(mask->fields().getLevelBit(7, true));
  EXPECT_EQ(mask->getLevelIsVisible(a->elementId(), true), 1u);
  EXPECT_EQ(mask->getLevelIsVisible(a->elementId(), false), 1u);

  // Setting by name cannot keep a name state there: the bit takes the
  // change instead of it being lost.
  mask->setLevelIsVisible(7, OdString("A"), false);
  EXPECT_FALSE(mask->fields().getLevelBit(7, false));
  EXPECT_EQ(mask->getLevelIsVisible(a->elementId(), false), 2u);
  EXPECT_FALSE(mask->getLevelIsVisibleByEntryId(7));
  // The file's name states themselves are kept as they were.
  EXPECT_EQ(mask->fields().getNameState(1, false), OdDgLevelMaskImpl::kHidden);
}

TEST_F(LevelMaskClass, SettingByNameKeepsTheNameStateAndIndexesNewNames)
{
  const ViewWithMasks m = makeView();
  OdDgLevelTableRecordPtr a = newLevel("A", true, false);
  ASSERT_FALSE(table->add(a.get(), true).isNull());
  OdDgLevelMaskIndexTablePtr index = indexDefaultLevel();
  ASSERT_FALSE(index.isNull());

  struct Case
  {
    const char* name;     // the level name set
    OdUInt32 entryId;     // the entry id given with it
    bool visible;
  };
  // "A" is a level of the table; "Elsewhere" is no level here (a name of
  // another file's levels), so it gets the next index first.
  const Case cases[] = {{"A", a->getEntryId(), false}, {"Elsewhere", 40, false}, {"A", a->getEntryId(), true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    m.own->setLevelIsVisible(c.entryId, OdString(c.name), c.visible);
    const OdDgLevelMaskImpl stored = m.own->fields();
    ASSERT_TRUE(stored.hasNameStates());
    const OdUInt32 i = index->getIndex(OdString(c.name));
    ASSERT_NE(i, 0u);
    EXPECT_GE(stored.getCoveredCount(), i);
    EXPECT_EQ(stored.getNameState(i, false), c.visible ? OdDgLevelMaskImpl::kVisible : OdDgLevelMaskImpl::kHidden);
    EXPECT_EQ(m.own->getLevelIsVisibleByName(OdString(c.name)), c.visible ? 1u : 2u);
    // The entry-id bits stay as they were: the name state answers.
    EXPECT_TRUE(stored.getLevelBit(c.entryId, false));
  }
  EXPECT_EQ(m.own->getLevelIsVisible(a->elementId()), 1u);
  // The states went into the mask's linkage.
  EXPECT_TRUE(m.own->hasLinkage(OdDgLevelMaskImpl::kNameStatesLinkageId));
}

TEST_F(LevelMaskClass, AReferencesMaskWithoutItsLevelsDoesNotUseTheFilesLevels)
{
  const ViewWithMasks m = makeView();
  // "A" is hidden in the file: the mask's name states start from that.
  OdDgLevelTableRecordPtr a = newLevel("A", false, false);
  ASSERT_FALSE(table->add(a.get(), true).isNull());
  OdDgLevelMaskIndexTablePtr index = indexDefaultLevel();
  ASSERT_FALSE(index.isNull());

  // The reference's entry ids are its own file's: the database keeps no
  // level table for it, so this file's level of that entry id is not
  // the one meant, neither to set nor to answer.
  const OdDgElementId attachment = m.reference->getReferenceAttachId();
  ASSERT_FALSE(attachment.isNull());
  ASSERT_TRUE(db->getReferenceLevelTable(attachment).isNull());
  m.reference->setLevelIsVisible(a->getEntryId(), true);
  const OdDgLevelMaskImpl stored = m.reference->fields();
  ASSERT_TRUE(stored.hasNameStates());
  EXPECT_EQ(stored.getNameState(index->getIndex(OdString("A")), false), OdDgLevelMaskImpl::kHidden);
  EXPECT_TRUE(stored.getLevelBit(a->getEntryId(), false));
  EXPECT_FALSE(m.reference->getLevelIsVisibleByEntryId(a->getEntryId()));

  // By name the mask reads a reference's levels only when it sits under
  // the attachment; this one is a view's, so the file's own levels answer.
  OdDgElementPtr none;
  OdDgLevelTablePtr kept = OdDgLevelTable::cast(db->getOrCreateReferenceLevelTable(attachment, none).get());
  ASSERT_FALSE(kept.isNull());
  OdDgLevelTableRecordPtr r = newLevel("OnlyThere", true, false);
  ASSERT_FALSE(kept->add(r.get(), true).isNull());
  EXPECT_EQ(m.reference->getLevelIsVisibleByName(OdString("OnlyThere")), 0u);
}
