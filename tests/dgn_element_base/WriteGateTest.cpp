/*
 * Exercises assertWriteEnabled, the check made before an element is changed, and what depends on
 * it: open mode, modified flag, reactor notices and undo recording. The fixture gives each test a
 * database holding one line that is unmodified and open for write. The undo tests ask for the undo
 * filer, and mostly start a transaction, then compare the filer's length before and after a call
 * to see whether anything was recorded. The remaining tests use the same line, or newly created
 * elements, for load hooks, header bits, stored level ids, table release thresholds and child
 * elements.
 */
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "database/DgDatabaseReactor.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "storage/DgUndoFiler.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "elements/DgRecordOnlyElements.h"
#include "tags/DgTagElements.h"
#include "cells/DgSharedCellElements.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace dgel;

namespace
{
// Counts the notices the database sends. Reference counting is stubbed out so that an instance can
// live on the stack, which means it must be removed from the database before it goes out of scope.
class CountingDbReactor : public OdDgDatabaseReactor
{
public:
  int opened = 0;
  void elementOpenedForModify(const OdDgDatabase*, const OdDgElement*) override { ++opened; }
  void addRef() override {}
  void release() override {}
};

// Counts the notices one element sends. It leaves reference counting to OdRxObjectImpl, so it is
// made with createObject and held by a smart pointer, unlike the database reactor above.
class CountingElementReactor : public OdDgElementReactor
{
public:
  int opened = 0;
  void openedForModify(const OdDgElement*) override { ++opened; }
};

class WriteGate : public ::testing::Test
{
protected:
  // Member order matters: destruction runs in reverse, so the line is released first, then the
  // database, the services and finally the module.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());

  void SetUp() override
  {
    db->addElement(line.get(), 0x4000);
    // Starts the line as unchanged, so that the first assertWriteEnabled in a test counts as a
    // first change. Otherwise the reactor counts and the isModified checks would prove nothing.
    line->setModified(false);
    line->setOpenMode(kDgForWrite);
  }
  // Passes false, and takes a null filer as length 0, so that measuring works even where no undo
  // filer has been made.
  OdUInt64 undoLength() { return db->undoFiler(false) ? db->undoFiler(false)->length() : 0; }
};
} // namespace

TEST_F(WriteGate, AnElementOpenForReadIsRefusedEverywhere)
{
  OdDgElementPtr loose = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  loose->setModified(false);
  // One element outside any database and one inside, to show that the refusal depends on the open
  // mode alone.
  for (OdDgElement* e : {loose.get(), line.get()})
  {
    e->setOpenMode(kDgForRead);
    try
    {
      e->assertWriteEnabled();
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& err)
    {
      EXPECT_EQ(err.code(), eNotOpenForWrite);
    }
    // The refusal must come before the element is marked, so a failed check leaves no trace.
    EXPECT_FALSE(e->isModified());
  }
}

TEST_F(WriteGate, TheFirstChangeIsToldToBothKindsOfReactorOnce)
{
  CountingDbReactor dbReactor;
  db->addReactor(&dbReactor);
  OdSmartPtr<CountingElementReactor> own = OdRxObjectImpl<CountingElementReactor>::createObject();
  line->addReactor(own.get());
  line->assertWriteEnabled();
  // The element is already marked by the call above, so this one sends no notice and both counts
  // stay at 1.
  line->assertWriteEnabled();
  EXPECT_TRUE(line->isModified());
  EXPECT_EQ(dbReactor.opened, 1);
  EXPECT_EQ(own->opened, 1);
  // A change that does not mark the element tells nobody.
  line->setModified(false);
  // The first argument asks for automatic undo, the second for marking the element as modified.
  // With the second false the database count stays at 1 although the flag was just cleared.
  line->assertWriteEnabled(true, false);
  EXPECT_EQ(dbReactor.opened, 1);
  // The database belongs to the fixture and outlives this function, while the reactor is a local;
  // left attached, it would be a dangling pointer.
  db->removeReactor(&dbReactor);
}

TEST_F(WriteGate, InATransactionTheWholeImageIsRecordedOncePerOpening)
{
  ASSERT_NE(db->undoFiler(true), nullptr);
  db->startTransaction();
  const OdUInt64 before = undoLength();
  line->assertWriteEnabled();
  const OdUInt64 afterFirst = undoLength();
  EXPECT_GT(afterFirst, before);
  // Both depths are -1 while nothing is recorded and take the transaction depth, here 1, once the
  // image is written. That mark is what keeps the next call from writing again.
  EXPECT_EQ(line->undoDepth(), 1);
  EXPECT_EQ(line->transactionListDepth(), 1);
  // Recorded at this depth already: nothing more.
  line->assertWriteEnabled();
  EXPECT_EQ(undoLength(), afterFirst);
  // Unless forced.
  db->setUndoFlags(db->undoFlags() | OdDgDatabase::kUndoForce);
  // The force flag works for one call: this call writes a second image at depth 1 and clears the
  // flag, as the check below shows. setUndoFlags replaces all the flags, which is why the current
  // ones are merged in above.
  line->assertWriteEnabled();
  EXPECT_GT(undoLength(), afterFirst);
  EXPECT_FALSE(db->undoFlags() & OdDgDatabase::kUndoForce);
  // Closing forgets the depths: the next opening records again.
  const OdUInt64 forced = undoLength();
  // The transaction is still open at depth 1, so it is the reset to -1 that makes the next call
  // record, not a new depth. The element must be opened for write again before that call.
  line->closeRecord();
  EXPECT_EQ(line->undoDepth(), -1);
  line->setOpenMode(kDgForWrite);
  line->assertWriteEnabled();
  EXPECT_GT(undoLength(), forced);
  db->endTransaction();
}

TEST_F(WriteGate, PartialAndSuspendedRecordingWriteWhatTheCallerAskedFor)
{
  ASSERT_NE(db->undoFiler(true), nullptr);
  db->startTransaction();
  // Not marking modified: the caller may write partial data, nothing is
  // written for it.
  db->setUndoFlags(0);
  const OdUInt64 start = undoLength();
  // The flags were just set to 0, so the partial flag seen afterwards comes from this call. The
  // undo depth stays at -1, as no whole image was written.
  line->assertWriteEnabled(true, false);
  EXPECT_TRUE(db->undoFlags() & OdDgDatabase::kUndoPartialAllowed);
  EXPECT_EQ(undoLength(), start);
  EXPECT_EQ(line->undoDepth(), -1);

  // Without auto undo: a head only, and the caller's turn.
  line->assertWriteEnabled(false, true);
  EXPECT_TRUE(db->undoFlags() & OdDgDatabase::kUndoPartialAllowed);
  EXPECT_NE(db->partialUndoFiler(), nullptr);
  EXPECT_GT(undoLength(), start);
  EXPECT_EQ(line->undoDepth(), -1);

  // Suspended: nothing recorded and no partial data allowed.
  OdDgElementPtr other = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  db->addElement(other.get(), 0x4001);
  other->setOpenMode(kDgForWrite);
  other->adjustUndoSuppression(true);
  // Measured after the second element is added, so anything that adding it writes to the filer
  // does not count against the suspended call.
  const OdUInt64 mid = undoLength();
  other->assertWriteEnabled();
  EXPECT_EQ(undoLength(), mid);
  // The flag belongs to the database, not to one element: the call on the line left it set, and
  // this call on another element takes it away.
  EXPECT_FALSE(db->undoFlags() & OdDgDatabase::kUndoPartialAllowed);
  EXPECT_EQ(other->transactionListDepth(), -1);
  other->adjustUndoSuppression(false);
  // One more release than there were suspensions: the count goes 1, 0, 0 and does not fall below
  // zero.
  other->adjustUndoSuppression(false);
  EXPECT_EQ(other->undoSuppressionCount(), 0);
  // A suspension never outlives the opening it was made in.
  other->adjustUndoSuppression(true);
  // Closes with the count at 1, without a matching release, and the count must still come back as
  // 0.
  other->closeRecord();
  EXPECT_EQ(other->undoSuppressionCount(), 0);
  db->endTransaction();
}

TEST_F(WriteGate, WithoutATransactionAnEmptyFilerRecordsNothing)
{
  OdDgUndoFiler* undo = db->undoFiler(true);
  ASSERT_NE(undo, nullptr);
  ASSERT_FALSE(undo->hasData());
  // Both flags are set beforehand so that their clearing can be seen. With no transaction running
  // and an empty filer, the call drops them and writes nothing, yet still marks the line as
  // modified.
  db->setUndoFlags(OdDgDatabase::kUndoPartialAllowed | OdDgDatabase::kUndoForce);
  const OdUInt64 start = undoLength();
  line->assertWriteEnabled();
  EXPECT_EQ(undoLength(), start);
  EXPECT_EQ(db->undoFlags() & (OdDgDatabase::kUndoPartialAllowed | OdDgDatabase::kUndoForce), 0u);
  EXPECT_TRUE(line->isModified());
}

// Builds by hand the record that holds an element's two depths and replays it. The layout is a
// 16-bit kUndoMarks, then the transaction list depth and the undo depth as 32-bit values; 3 and -1
// differ, so swapped reads would show.
TEST_F(WriteGate, TheDepthRecordPutsBothDepthsBack)
{
  OdSmartPtr<OdDgUndoFiler> filer = OdDgUndoFiler::createForWriting(db.get());
  filer->writeInt16(OdDgElement::kUndoMarks);
  filer->writeInt32(3);
  filer->writeInt32(-1);
  // Writing left the position at the end; without the rewind the replay would find no record.
  filer->seek(0, 0);
  // Set by hand to stand for a replay in progress. Applying the record must clear it again, which
  // is checked below.
  line->setRecordFlags(OdDgRecordFlags::kUndoReplay, true);
  line->applyPartialUndo(filer.get(), OdDgElement::desc());
  EXPECT_EQ(line->transactionListDepth(), 3);
  EXPECT_EQ(line->undoDepth(), -1);
  EXPECT_EQ(line->recordFlags() & OdDgRecordFlags::kUndoReplay, 0);
  // The element base keeps no records under a class of its own.
  filer->seek(0, 0);
  // The OdInt16 argument picks the overload that takes a number instead of a class. It reports
  // eInvalidInput as a return value, and does the same for a null filer.
  EXPECT_EQ(line->applyPartialUndo(filer.get(), OdInt16(9)), eInvalidInput);
  EXPECT_EQ(line->applyPartialUndo(nullptr, OdInt16(9)), eInvalidInput);
}

// Checks the answers each kind of element gives to the loader's questions, then the hook that
// stores a model and looks the level up. Complex shapes and shared cell definitions answer yes to
// the first question and no to the second, so neither answer can be derived from the other.
TEST_F(WriteGate, LoadHooksAnswerByKindAndReattachLevels)
{
  const struct
  {
    OdRxClass* (*cls)();
    bool inThread;
    bool independent;
  } cases[] = {
      {&OdDgLine2d::desc, true, true},
      {&OdDgCellHeader2d::desc, false, false},
      {&OdDgTextNode3d::desc, false, false},
      {&OdDgSharedCellReference::desc, false, false},
      {&OdDgMultiline::desc, false, false},
      {&OdDgTagElement::desc, false, false},
      {&OdDgComplexShape::desc, true, false},
      {&OdDgSharedCellDefinition::desc, true, false},
      {&OdDgLevelTableRecord::desc, true, true},
  };
  for (const auto& c : cases)
  {
    OdDgElementPtr e = OdDgElement::cast(c.cls()->create().get());
    ASSERT_TRUE(e.get());
    SCOPED_TRACE(e->getElementType());
    EXPECT_EQ(e->canInitInThread(), c.inThread);
    EXPECT_EQ(e->isIndependentAfterLoad(), c.independent);
    EXPECT_FALSE(e->needsPinListing());
  }

  // A model given to the hook is stored; the level is looked up again.
  OdDgModelPtr model = OdDgModel::createObject();
  const OdDgElementId modelId = db->addElement(model.get(), 0x4100);
  const OdDgElementId id = modelId;
  line->setLevelFromModel(true, false, &id);
  EXPECT_EQ(line->getRootModelId(), modelId);
  // No model id is passed this time, and the one stored by the previous call must survive.
  line->setLevelFromModel(true, true, nullptr);
  EXPECT_EQ(line->getRootModelId(), modelId);
}

TEST_F(WriteGate, HeaderAndPropertyBitsAndMemberTables)
{
  EXPECT_FALSE(line->getHeaderFlag0800());
  line->setHeaderFlag0800(true);
  EXPECT_TRUE(line->getHeaderFlag0800());
  // The return value tells whether the element has such a bit, not what the bit became: passing 2
  // below also returns true, yet clears it. The level table, which has no display header, returns
  // false and stays unset.
  EXPECT_TRUE(line->setPropertyBit11(1));
  EXPECT_TRUE(line->getPropertyBit11());
  // Only exactly 1 sets the bit.
  EXPECT_TRUE(line->setPropertyBit11(2));
  EXPECT_FALSE(line->getPropertyBit11());
  OdDgElementPtr table = OdDgElement::cast(OdDgLevelTable::desc()->create().get());
  EXPECT_FALSE(table->setPropertyBit11(1));
  EXPECT_FALSE(table->getPropertyBit11());
  EXPECT_EQ(line->getUnitScaleInverse(), 1.0);
  EXPECT_EQ(line->getDisplayHeaderIfBlock(), &line->displayHeader());
  EXPECT_EQ(table->getDisplayHeaderIfBlock(), nullptr);
  OdDgElementPtr read = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  // An id that fills all eight bytes with differing values, so a truncated or reordered read would
  // show.
  const std::vector<OdUInt8> r = graphicRecord(3, 108, 108, 0x1234567890ABCDEFull);
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  read->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  EXPECT_EQ(read->getHeaderElementId(), 0x1234567890ABCDEFull);

  OdSmartPtr<OdDgTable> t = OdDgTable::cast(table.get());
  ASSERT_TRUE(t.get());
  // The threshold rises from 2 to 3 when a table is a database member, one more for the reference
  // the database then holds.
  EXPECT_EQ(t->releaseThreshold(), 2);
  t->setDatabaseMemberTable(true);
  EXPECT_EQ(t->releaseThreshold(), 3);
  // The database keeps no reference of its own on a dictionary table.
  OdSmartPtr<OdDgTable> dictionary = OdDgTable::cast(OdDgDictionaryTable::desc()->create().get());
  ASSERT_TRUE(dictionary.get());
  dictionary->setDatabaseMemberTable(true);
  EXPECT_EQ(dictionary->releaseThreshold(), 2);
}

TEST_F(WriteGate, AStoredLevelEntryIdIsTakenAsItIs)
{
  // Stored without a write check, look-up or notice: the header says it at
  // once, and the modified flag stays as it was.
  OdDgElementPtr loose = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  // Remembered rather than assumed, since the point is that storing the id leaves the flag alone
  // whichever value a new element has.
  const bool modified = loose->isModified();
  loose->setStoredLevelEntryId(0x1234);
  EXPECT_EQ(loose->getLevelEntryId(), 0x1234u);
  EXPECT_EQ(loose->isModified(), modified);
  // The record it writes carries it.
  OdDgByteArray record;
  loose->writeRecord(record);
  OdDgElementPtr back = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  back->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  EXPECT_EQ(back->getLevelEntryId(), 0x1234u);
  // A record without a display block keeps its subtype in that word.
  OdDgElementPtr table = OdDgElement::cast(OdDgLevelTable::desc()->create().get());
  const OdInt32 subtype = table->getElementSubType();
  OdDgByteArray before, after;
  // Whole records are compared, written before and after the call, so a change in any byte would
  // show and not just one in the subtype.
  table->writeRecord(before);
  table->setStoredLevelEntryId(0x55);
  table->writeRecord(after);
  EXPECT_EQ(table->getElementSubType(), subtype);
  EXPECT_EQ(after, before);
}

#include "storage/DgElementIterator.h"

// Follows addNewChild and newChildIterator on a plain line, on a cell outside a database, and on
// the same cell once added. Failures come back as null pointers, so callers have to test the
// result.
TEST_F(WriteGate, OnlyElementsThatKeepComponentsIterateAndMakeThem)
{
  // A plain element: no iterator, no new component.
  EXPECT_TRUE(line->newChildIterator().isNull());
  EXPECT_TRUE(line->addNewChild(OdDgLine2d::desc()).isNull());
  EXPECT_TRUE(line->childIds().empty());

  OdDgElementPtr cell = OdDgElement::cast(OdDgCellHeader2d::desc()->create().get());
  // Outside a database nothing can be made.
  EXPECT_TRUE(cell->addNewChild(OdDgLine2d::desc()).isNull());
  const OdDgElementId cellId = db->addElement(cell.get(), 0x4200);
  OdDgElementIteratorPtr empty = cell->newChildIterator();
  // A cell without children returns an iterator that is already done, whereas the line above
  // returns null. The assertion protects the call through the pointer that follows.
  ASSERT_FALSE(empty.isNull());
  EXPECT_TRUE(empty->done());

  OdDgElementPtr a = cell->addNewChild(OdDgLine2d::desc());
  OdDgElementPtr b = cell->addNewChild(OdDgShape2d::desc());
  ASSERT_TRUE(a.get() && b.get());
  EXPECT_EQ(a->ownerId(), cellId);
  EXPECT_EQ(a->database(), db.get());
  // A class that is not an element makes nothing. The id list compared at the end also shows that
  // the refused call left no entry behind.
  EXPECT_TRUE(cell->addNewChild(OdDgElementReactor::desc()).isNull());
  std::vector<OdDgElementId> seen;
  for (OdDgElementIteratorPtr it = cell->newChildIterator(); !it->done(); it->step())
    seen.push_back(it->item());
  // The children come back in the order they were added, the line before the shape.
  EXPECT_EQ(seen, (std::vector<OdDgElementId>{a->elementId(), b->elementId()}));
}
