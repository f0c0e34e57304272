#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgNewObject.h"
#include "record/DgElementRecord.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelRecord.h"
#include "levels/DgLevelTable.h"
#include "storage/DgIdMapping.h"
#include "linkages/DgLinkageKinds.h"
#include "linkages/DgValueLinkages.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "text/DgTextTableClasses.h"
#include "references/DgReferenceAttachment.h"

namespace
{
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// A level with entry id and number as given (the number sits at the end of
// the level's fixed fields).
OdDgElementPtr makeLevel(const char* name, OdUInt32 entryId, OdUInt32 number = 0)
{
  OdDgElementPtr e = odDgCreateLevelRecord(OdString(name), entryId);
  OdUInt8 b[4];
  for (int i = 0; i < 4; ++i)
    b[i] = static_cast<OdUInt8>(number >> (8 * i));
  EXPECT_TRUE(e->patchRecord(OdDgRecord::kHeaderSize + 60, b, 4));
  return e;
}

class LevelTable : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgElementPtr table;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    table = db->getLevelTable(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
  }

  CDGLevel levelOf(const OdDgElementId& id)
  {
    OdDgElementPtr e = id.openObject();
    EXPECT_FALSE(e.isNull());
    return odDgReadLevel(*e);
  }
};
} // namespace

TEST_F(LevelTable, ANewDatabaseHoldsOnlyTheDefaultLevel)
{
  EXPECT_EQ(odDgLevelTableLevelCount(table.get()), 1u);
  const OdDgElementId id = odDgLevelTableGetAt(table.get(), "Default");
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(odDgLevelTableGetAtEntryId(table.get(), 64), id);
  EXPECT_EQ(levelOf(id).getEntryId(), 64u);
  EXPECT_EQ(odDgLevelTableMaxEntryId(table.get()), 0u);   // 64 does not count
  ASSERT_FALSE(OdDgLevelTable::cast(table.get()).isNull());
  EXPECT_EQ(OdDgLevelTable::cast(table.get())->getMaxEntryId(), 0u);
  EXPECT_FALSE(odDgIsReferenceLevelTable(*table));
}

TEST_F(LevelTable, NewLevelsGetFreeEntryIdsAndNumbers)
{
  const OdUInt32 defaultNumber = levelOf(odDgLevelTableGetAt(table.get(), "Default")).getNumber();
  OdDgElementPtr a = makeLevel("A", 0, 0);
  const OdDgElementId ida = odDgLevelTableAdd(table.get(), a.get());
  EXPECT_EQ(levelOf(ida).getEntryId(), 1u);
  EXPECT_EQ(levelOf(ida).getNumber(), defaultNumber == 1 ? 2u : 1u);
  EXPECT_EQ(a->ownerId(), table->elementId());

  // A free non-zero entry id and number stay.
  OdDgElementPtr b = makeLevel("B", 63, 200);
  const OdDgElementId idb = odDgLevelTableAdd(table.get(), b.get());
  EXPECT_EQ(levelOf(idb).getEntryId(), 63u);
  EXPECT_EQ(levelOf(idb).getNumber(), 200u);

  // Highest is 63: the next would be 64, which belongs to "Default".
  OdDgElementPtr c = makeLevel("C", 0, 0);
  const OdDgElementId idc = odDgLevelTableAdd(table.get(), c.get());
  EXPECT_EQ(levelOf(idc).getEntryId(), 65u);
  EXPECT_EQ(levelOf(idc).getNumber(), 65u);

  // A taken entry id and a taken number: the entry id is renewed, and the
  // number, whose candidate (66) is free, follows it.
  OdDgElementPtr d = makeLevel("D", 63, 200);
  const OdDgElementId idd = odDgLevelTableAdd(table.get(), d.get());
  EXPECT_EQ(levelOf(idd).getEntryId(), 66u);
  EXPECT_EQ(levelOf(idd).getNumber(), 66u);

  // Candidate number taken too: highest number plus one.
  OdDgElementPtr e = makeLevel("E", 0, 0);
  OdDgElementPtr f = makeLevel("F", 500, 67);
  odDgLevelTableAdd(table.get(), f.get());
  const OdDgElementId ide = odDgLevelTableAdd(table.get(), e.get());
  EXPECT_EQ(levelOf(ide).getEntryId(), 501u);
  EXPECT_EQ(levelOf(ide).getNumber(), 501u);
  OdDgElementPtr g = makeLevel("G", 0, 0);
  OdDgElementPtr h = makeLevel("H", 700, 503);
  odDgLevelTableAdd(table.get(), h.get());
  OdDgElementPtr i = makeLevel("I", 0, 701);
  odDgLevelTableAdd(table.get(), i.get());            // entry 701, number 701 stays
  const OdDgElementId idg = odDgLevelTableAdd(table.get(), g.get());
  EXPECT_EQ(levelOf(idg).getEntryId(), 702u);
  EXPECT_EQ(levelOf(idg).getNumber(), 702u);

  EXPECT_EQ(odDgLevelTableGetAtNumber(table.get(), 200), idb);
  EXPECT_TRUE(odDgLevelTableGetAtNumber(table.get(), 9999).isNull());
  EXPECT_EQ(odDgLevelTableLevelCount(table.get()), 10u);
}

TEST_F(LevelTable, RefusalsLeaveTheTableUnchanged)
{
  odDgLevelTableAdd(table.get(), makeLevel("Walls", 0).get());
  const OdUInt32 count = odDgLevelTableLevelCount(table.get());
  EXPECT_EQ(codeOf([&] { odDgLevelTableAdd(table.get(), makeLevel("Walls", 0).get()); }), eDuplicateRecordName);
  EXPECT_EQ(codeOf([&] { odDgLevelTableAdd(table.get(), makeLevel("", 0).get()); }), eEmptyRecordName);
  EXPECT_EQ(codeOf([&] { odDgLevelTableAdd(table.get(), db->getFontTable().get()); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { odDgLevelTableAdd(table.get(), nullptr); }), eNullObjectPointer);
  EXPECT_EQ(odDgLevelTableLevelCount(table.get()), count);
  // Names compare case-sensitively.
  EXPECT_EQ(codeOf([&] { odDgLevelTableAdd(table.get(), makeLevel("WALLS", 0).get()); }), eOk);
  EXPECT_EQ(odDgLevelTableLevelCount(table.get()), count + 1);

  OdDgElementPtr readOnly = db->getLevelTable(kDgOpenForRead);
  readOnly->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { odDgLevelTableAdd(readOnly.get(), makeLevel("Roof", 0).get()); }), eNotOpenForWrite);
}

TEST_F(LevelTable, AddingTheNameOfAnErasedLevelRevivesIt)
{
  OdDgElementPtr walls = makeLevel("Walls", 0);
  const OdDgElementId id = odDgLevelTableAdd(table.get(), walls.get());
  const CDGLevel before = levelOf(id);
  ASSERT_EQ(walls->erase(true), eOk);
  EXPECT_TRUE(odDgLevelTableGetAt(table.get(), "Walls").isNull());
  EXPECT_EQ(odDgLevelTableGetAt(table.get(), "Walls", true), id);

  OdDgElementPtr again = makeLevel("Walls", 900, 900);
  EXPECT_EQ(odDgLevelTableAdd(table.get(), again.get()), id);
  EXPECT_FALSE(id.isErased());
  // The caller's new level is the one the table holds now, under the old
  // identity and owner.
  EXPECT_EQ(again->elementId(), id);
  EXPECT_EQ(id.openObject().get(), again.get());
  EXPECT_EQ(again->ownerId(), table->elementId());
  EXPECT_TRUE(walls->elementId().isNull());
  const CDGLevel after = levelOf(id);
  EXPECT_EQ(after.getEntryId(), before.getEntryId());
  EXPECT_EQ(after.getNumber(), before.getNumber());
  EXPECT_EQ(odDgLevelTableGetAt(table.get(), "Walls"), id);
}

// In a database that has recorded nothing, an erased level leaves the
// database at once: its id stays in the table, erased, but names nothing.
// The name indexes built before must let it go, so that a new level can
// take the name as if none had held it.
TEST_F(LevelTable, ALevelAddedOverADetachedNamesakeIsANewLevel)
{
  OdDgElementPtr walls = makeLevel("Walls", 0);
  odDgLevelTableAdd(table.get(), walls.get());
  OdMemoryStreamPtr file = OdMemoryStream::create();
  db->writeFile(file.get());

  OdDgDatabasePtr read = services->createDatabase();
  read->disableUndo(true);
  read->readFile(file.get());
  ASSERT_FALSE(read->hasHadUndoFiler());
  OdDgElementPtr levels = read->getLevelTable(kDgOpenForWrite);
  ASSERT_FALSE(levels.isNull());
  // The look-ups build the table's indexes while the level is there.
  const OdDgElementId old = odDgLevelTableGetAt(levels.get(), "Walls");
  ASSERT_FALSE(old.isNull());
  const OdUInt32 oldEntryId = odDgReadLevel(*old.openObject()).getEntryId();
  ASSERT_EQ(odDgLevelTableGetAtEntryId(levels.get(), oldEntryId), old);
  OdDgElementPtr gone = old.openObject(kDgOpenForWrite);
  ASSERT_EQ(gone->erase(true), eOk);
  ASSERT_TRUE(gone->elementId().isNull()) << "the erase should have taken the level out of the database";
  EXPECT_TRUE(old.isErased());

  // Nothing answers for the detached level any more, erased ones asked for too.
  EXPECT_TRUE(odDgLevelTableGetAt(levels.get(), "Walls", true).isNull());
  EXPECT_TRUE(odDgLevelTableGetAtEntryId(levels.get(), oldEntryId, true).isNull());

  OdDgElementPtr again = makeLevel("Walls", 0);
  OdDgElementId added;
  EXPECT_EQ(codeOf([&] { added = odDgLevelTableAdd(levels.get(), again.get()); }), eOk);
  ASSERT_FALSE(added.isNull());
  EXPECT_NE(added, old);
  EXPECT_EQ(again->elementId(), added);
  EXPECT_EQ(odDgLevelTableGetAt(levels.get(), "Walls"), added);
  EXPECT_EQ(odDgLevelTableGetAtEntryId(levels.get(), odDgReadLevel(*again).getEntryId()), added);
}

// A level already in the database trades identities with the erased
// namesake: it is the level the table holds under the old id, and the old
// level stays erased under the new one's former id and owner.
TEST_F(LevelTable, AResidentLevelRevivingAnErasedNamesakeTakesItsIdentity)
{
  const OdDgElementId id = odDgLevelTableAdd(table.get(), makeLevel("Walls", 0).get());
  const CDGLevel before = levelOf(id);
  OdDgElementPtr old = id.openObject(kDgOpenForWrite);
  ASSERT_EQ(old->erase(true), eOk);
  old->setOpenMode(kDgNotOpen);

  OdDgElementPtr again = makeLevel("Walls", 900, 900);
  db->addElement(again.get(), 0);
  const OdDgElementId formerId = again->elementId();
  const OdDgElementId formerOwner = again->ownerId();
  ASSERT_NE(0u, formerId.getHandle());
  ASSERT_NE(formerId, id);

  EXPECT_EQ(OdDgLevelTable::cast(table.get())->add(OdDgLevelTableRecord::cast(again.get()).get()), id);
  EXPECT_EQ(again->elementId(), id);
  EXPECT_EQ(id.openObject().get(), again.get());
  EXPECT_FALSE(id.isErased());
  EXPECT_EQ(again->ownerId(), table->elementId());
  EXPECT_EQ(old->elementId(), formerId);
  EXPECT_EQ(formerId.openObject(true).get(), old.get());
  EXPECT_TRUE(formerId.isErased());
  EXPECT_EQ(old->ownerId(), formerOwner);
  const CDGLevel after = levelOf(id);
  EXPECT_EQ(after.getEntryId(), before.getEntryId());
  EXPECT_EQ(after.getNumber(), before.getNumber());
  EXPECT_EQ(odDgLevelTableGetAt(table.get(), "Walls"), id);
  EXPECT_EQ(odDgLevelTableLevelCount(table.get()), 2u);
}

// Copied into another file together with its attachment, a reference
// table names the copy of the attachment, not the original.
TEST_F(LevelTable, ACopyOfAReferenceTableAndItsAttachmentNamesTheCopiedAttachment)
{
  OdSmartPtr<OdDgReferenceAttachmentHeader> attachment = OdDgReferenceAttachmentHeader::createObject();
  db->addElement(attachment.get(), 0);
  OdDgElementPtr made;
  OdDgLevelTablePtr levels = OdDgLevelTable::cast(db->getOrCreateReferenceLevelTable(attachment->elementId(), made).get());
  ASSERT_FALSE(levels.isNull());
  const OdUInt64 from = attachment->elementId().getHandle();
  ASSERT_NE(0u, from);
  odDgWriteLevelTableOwner(*levels, from);

  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  // Elements first, so that the copies' handles differ from the sources'.
  for (int i = 0; i < 5; ++i)
    other->addElement(OdDgLine3d::createObject().get(), 0);
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  other->wblockCloneObjects(db.get(), {attachment->elementId(), levels->elementId()}, other->modelAt(0), mapping.get());
  OdDgIdPair attachmentPair(attachment->elementId());
  OdDgIdPair levelsPair(levels->elementId());
  ASSERT_TRUE(mapping->lookup(attachmentPair) && !attachmentPair.value.isNull());
  ASSERT_TRUE(mapping->lookup(levelsPair) && !levelsPair.value.isNull());
  ASSERT_NE(attachmentPair.value.getHandle(), from);
  OdDgElementPtr copy = levelsPair.value.openObject();
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(attachmentPair.value.getHandle(), odDgReadLevelTableFields(*copy).getOwnerAttachmentHandle());
  EXPECT_EQ(from, odDgReadLevelTableFields(*levels).getOwnerAttachmentHandle());
}

TEST(LevelTableFields, FiveFieldsRoundTripAndShortDataIsAnError)
{
  OdDgByteArray d;
  for (int i = 0; i < 28; ++i)
    d.push_back(static_cast<OdUInt8>(0xF0 + i));
  CDGLevelTable t;
  t.readFields(d.data(), d.size());
  EXPECT_EQ(t.getTableFlags(), 0xF3F2);
  EXPECT_FALSE(t.getFlagBit0());
  EXPECT_EQ(t.getOwnerAttachmentHandle(), 0xFBFAF9F8F7F6F5F4ull);
  OdDgByteArray out;
  t.writeFields(out);
  EXPECT_EQ(out, d);
  t.setFlagBit0(true);
  EXPECT_EQ(t.getTableFlags(), 0xF3F3);
  for (std::size_t n : {0u, 3u, 12u, 27u})
  {
    CDGLevelTable s;
    EXPECT_EQ(codeOf([&] { s.readFields(n ? d.data() : nullptr, n); }), eEndOfFile) << n;
  }
}

// A table without an owner handle belongs to a reference when its attach
// path starts at a loaded reference attachment of the database, and only
// then.
TEST_F(LevelTable, AnAttachPathToAnAttachmentMakesAReferenceTable)
{
  OdSmartPtr<OdDgReferenceAttachmentHeader> attachment = OdDgReferenceAttachmentHeader::createObject();
  db->addElement(attachment.get(), 0);
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  db->addElement(line.get(), 0);
  ASSERT_NE(0u, attachment->elementId().getHandle());
  ASSERT_NE(0u, line->elementId().getHandle());

  struct Case
  {
    const char* what;
    std::vector<OdUInt64> path;
    bool reference;
  };
  const Case cases[] = {
    {"empty path", {}, false},
    {"one attachment", {attachment->elementId().getHandle()}, true},
    {"not an attachment", {line->elementId().getHandle()}, false},
    {"unknown handle", {0x7FFFFFF0u}, false},
    {"nested path", {attachment->elementId().getHandle(), 0x1234u}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgLevelTablePtr own = OdDgLevelTable::createObject();
    db->addElement(own.get(), 0);
    EXPECT_FALSE(odDgIsReferenceLevelTable(*own));
    OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> path = OdDgReferenceAttachPathLinkageImpl::createObject();
    for (OdUInt64 h : c.path)
      path->addId(h);
    ASSERT_EQ(eOk, odDgAppendLinkage(*own, *path));
    EXPECT_EQ(c.reference, odDgIsReferenceLevelTable(*own));
    EXPECT_EQ(c.reference ? c.path.front() : 0u, odDgLevelTableOwnerFromPath(*own));
    EXPECT_EQ(c.reference, own->isReferenceLevelTable());
  }
  // Outside a database a path names nothing.
  OdDgLevelTablePtr loose = OdDgLevelTable::createObject();
  OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> path = OdDgReferenceAttachPathLinkageImpl::createObject();
  path->addId(attachment->elementId().getHandle());
  ASSERT_EQ(eOk, odDgAppendLinkage(*loose, *path));
  EXPECT_FALSE(odDgIsReferenceLevelTable(*loose));
  // The database's own table is still found as its level table.
  EXPECT_EQ(table->elementId(), db->getLevelTable()->elementId());
}

TEST_F(LevelTable, LookUpsByNumberFollowEveryChangeOfTheLevels)
{
  // The table answers by number from an index; each step below must leave
  // it answering as a walk over the live levels in table order does.
  auto walked = [&](OdUInt32 number) {
    for (const OdDgElementId& id : table->childIds())
    {
      if (id.isErased())
        continue;
      OdDgElementPtr e = id.openObject();
      if (!e.isNull() && e->recordType() == 95 && e->recordBytes().size() >= OdDgRecord::kHeaderSize + 64 &&
          odDgReadLevel(*e).getNumber() == number)
        return id;
    }
    return OdDgElementId();
  };
  auto highest = [&] {
    OdUInt32 top = 0;
    for (OdUInt32 n = 0; n <= 80; ++n)
      if (!walked(n).isNull())
        top = n;
    return top;
  };
  std::vector<OdDgElementId> ids;
  for (OdUInt32 n = 1; n <= 6; ++n)
    ids.push_back(odDgLevelTableAdd(table.get(), makeLevel(("L" + std::to_string(n)).c_str(), n, 10 + n).get()));
  auto level = [&](int i) { return OdDgLevelTableRecord::cast(ids[i].openObject(kDgOpenForWrite).get()); };
  auto patchNumber = [&](int i, OdUInt32 number) {
    OdUInt8 b[4];
    for (int k = 0; k < 4; ++k)
      b[k] = static_cast<OdUInt8>(number >> (8 * k));
    ASSERT_TRUE(ids[i].openObject(kDgOpenForWrite)->patchRecord(OdDgRecord::kHeaderSize + 60, b, 4));
  };
  const struct
  {
    const char* step;
    std::function<void()> change;
  } steps[] = {
      {"as added", [] {}},
      {"a number set through the level", [&] { level(1)->setNumber(40); }},
      {"a number set through the level's fields", [&] { level(2)->changeFields([](CDGLevel& l) { l.setNumber(41); }); }},
      {"two levels on one number: the first in table order", [&] { level(4)->setNumber(14); }},
      {"the first of them erased", [&] { ASSERT_EQ(ids[3].openObject(kDgOpenForWrite)->erase(), eOk); }},
      // Written past the level's setters, the table hears nothing; the
      // look-up of the old number finds the level moved and builds anew.
      {"a number written past the level, away from one looked up",
       [&] {
         patchNumber(5, 60);
         EXPECT_TRUE(odDgLevelTableGetAtNumber(table.get(), 16).isNull());
       }},
      {"the highest erased", [&] { ASSERT_EQ(ids[2].openObject(kDgOpenForWrite)->erase(), eOk); }},
      {"the highest back",
       [&] { ASSERT_EQ(OdDgElement::cast(ids[2].stub()->object.get())->erase(false), eOk); }},
      {"a level taken out of the list", [&] { table->removeChildId(ids[0]); }},
      {"a level added after", [&] { ids.push_back(odDgLevelTableAdd(table.get(), makeLevel("L7", 7, 50).get())); }},
      {"an erased level's name added: it comes back with its number",
       [&] { odDgLevelTableAdd(table.get(), makeLevel("L4", 0, 0).get()); }},
  };
  for (const auto& s : steps)
  {
    SCOPED_TRACE(s.step);
    s.change();
    // New numbers before old ones: a level found only because the look-up
    // of its old number rebuilt the index would hide a change missed.
    for (OdUInt32 n = 81; n-- > 0;)
      EXPECT_EQ(odDgLevelTableGetAtNumber(table.get(), n), walked(n)) << "number " << n;
    EXPECT_EQ(odDgLevelTableMaxNumber(table.get()), highest());
    EXPECT_EQ(OdDgLevelTable::cast(table.get())->getMaxNumber(), highest());
  }
  // The steps did move levels: the answers are not those of the start.
  EXPECT_EQ(odDgLevelTableGetAtNumber(table.get(), 40), ids[1]);
  EXPECT_TRUE(odDgLevelTableGetAtNumber(table.get(), 12).isNull());
  EXPECT_EQ(odDgLevelTableGetAtNumber(table.get(), 41), ids[2]);
  EXPECT_EQ(odDgLevelTableGetAtNumber(table.get(), 14), ids[3]);
  EXPECT_EQ(odDgLevelTableGetAtNumber(table.get(), 60), ids[5]);
}

TEST_F(LevelTable, EachAddedLevelIsFoundByNameEntryIdAndNumberAsAWalkFindsIt)
{
  // A level added through the table goes into its indexes as it is
  // appended; each step must leave every look-up answering as a walk over
  // the live levels in table order does.
  auto walked = [&](const std::function<bool(const OdDgElement&)>& match) {
    for (const OdDgElementId& id : table->childIds())
    {
      if (id.isErased())
        continue;
      OdDgElementPtr e = id.openObject();
      if (!e.isNull() && e->recordType() == 95 && match(*e))
        return id;
    }
    return OdDgElementId();
  };
  auto add = [&](const char* name, OdUInt32 entryId, OdUInt32 number) {
    return odDgLevelTableAdd(table.get(), makeLevel(name, entryId, number).get());
  };
  std::vector<OdDgElementId> ids;
  const struct
  {
    const char* step;
    std::function<void()> change;
  } steps[] = {
      {"levels added one after another",
       [&] {
         for (OdUInt32 n = 1; n <= 5; ++n)
           ids.push_back(add(("L" + std::to_string(n)).c_str(), n, n));
       }},
      {"a level appended past the table's add, then one added",
       [&] {
         OdDgElementPtr past = makeLevel("Past", 30, 30);
         db->addElement(past.get(), 0, table->elementId());
         odDgAppendTableRecord(table.get(), past.get());
         ids.push_back(past->elementId());
         ids.push_back(add("After past", 31, 31));
       }},
      {"a taken entry id and number, renewed on the add", [&] { ids.push_back(add("Taken", 2, 3)); }},
      {"a level renamed, then its old name added",
       [&] {
         OdDgLevelTableRecord::cast(ids[0].openObject(kDgOpenForWrite).get())->setName(OdString("Renamed"));
         ids.push_back(add("L1", 0, 0));
       }},
      {"a level erased, then one added",
       [&] {
         ASSERT_EQ(ids[1].openObject(kDgOpenForWrite)->erase(), eOk);
         ids.push_back(add("After erase", 0, 0));
       }},
      {"a level taken out of the list, then one added",
       [&] {
         table->removeChildId(ids[2]);
         ids.push_back(add("After removal", 3, 3));
       }},
  };
  for (const auto& s : steps)
  {
    SCOPED_TRACE(s.step);
    s.change();
    for (const OdDgElementId& child : table->childIds())
    {
      if (child.isErased())
        continue;
      OdDgElementPtr e = child.openObject();
      ASSERT_FALSE(e.isNull());
      const OdString name = e->getStringLinkageText(OdDgLevelKeys::kName);
      const CDGLevel level = odDgReadLevel(*e);
      EXPECT_EQ(odDgLevelTableGetAt(table.get(), name),
                walked([&](const OdDgElement& x) { return x.getStringLinkageText(OdDgLevelKeys::kName) == name; }))
          << name.toUtf8();
      EXPECT_EQ(odDgLevelTableGetAtEntryId(table.get(), level.getEntryId()),
                walked([&](const OdDgElement& x) { return odDgReadLevel(x).getEntryId() == level.getEntryId(); }))
          << name.toUtf8();
      EXPECT_EQ(odDgLevelTableGetAtNumber(table.get(), level.getNumber()),
                walked([&](const OdDgElement& x) { return odDgReadLevel(x).getNumber() == level.getNumber(); }))
          << name.toUtf8();
    }
  }
  // The adds did find the taken keys and the freed name.
  const CDGLevel taken = levelOf(odDgLevelTableGetAt(table.get(), "Taken"));
  EXPECT_NE(taken.getEntryId(), 2u);
  EXPECT_NE(taken.getNumber(), 3u);
  EXPECT_EQ(odDgLevelTableGetAt(table.get(), "Renamed"), ids[0]);
  EXPECT_FALSE(odDgLevelTableGetAt(table.get(), "L1").isNull());
  EXPECT_NE(odDgLevelTableGetAt(table.get(), "L1"), ids[0]);
  EXPECT_TRUE(odDgLevelTableGetAt(table.get(), "L2").isNull());
}

TEST_F(LevelTable, ALevelNotYetWrittenAnswersTheDefaultsUntilItsFieldsAreSet)
{
  // A level made by its class has no own data, with or without linkages:
  // its getters answer the defaults, and once its fields are set, them.
  OdDgLevelTableRecordPtr level = odDgNewObject<OdDgLevelTableRecord>();
  const CDGLevel defaults;
  for (int withLinkages = 0; withLinkages < 2; ++withLinkages)
  {
    SCOPED_TRACE(withLinkages);
    if (withLinkages)
    {
      level->setName(OdString("Walls"));
      level->setDescription(OdString("outer walls"));
    }
    EXPECT_TRUE(level->ownData().empty());
    EXPECT_EQ(level->getEntryId(), defaults.getEntryId());
    EXPECT_EQ(level->getElementColorIndex(), defaults.getElementColorIndex());
    EXPECT_EQ(level->getIsDisplayed(), defaults.getIsDisplayed());
  }
  level->changeFields([](CDGLevel& l) {
    l.setEntryId(12);
    l.setElementColorIndex(5);
  });
  EXPECT_GE(level->ownData().size(), CDGLevel::kFixedSize);
  EXPECT_EQ(level->getEntryId(), 12u);
  EXPECT_EQ(level->getElementColorIndex(), 5u);
  EXPECT_EQ(level->getName(), OdString("Walls"));
  EXPECT_EQ(level->getDescription(), OdString("outer walls"));
  const OdDgElementId id = odDgLevelTableAdd(table.get(), level.get());
  EXPECT_EQ(odDgLevelTableGetAtEntryId(table.get(), 12), id);
  EXPECT_EQ(odDgLevelTableGetAt(table.get(), "Walls"), id);
}

// A reference level table copied into another database names the copy of
// its attachment; a handle the copy does not know, and the two values that
// are no handle (0, all bits), stay as they are.
TEST_F(LevelTable, ACopiedReferenceTableNamesTheCopyOfItsAttachment)
{
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdSmartPtr<OdDgReferenceAttachmentHeader> source = OdDgReferenceAttachmentHeader::createObject();
  db->addElement(source.get(), 0);
  OdSmartPtr<OdDgReferenceAttachmentHeader> copy = OdDgReferenceAttachmentHeader::createObject();
  other->addElement(copy.get(), 0);
  // Another element first, so that the copy's handle differs from the
  // source's.
  OdSmartPtr<OdDgLine3d> filler = OdDgLine3d::createObject();
  other->addElement(filler.get(), 0);
  OdSmartPtr<OdDgReferenceAttachmentHeader> copy2 = OdDgReferenceAttachmentHeader::createObject();
  other->addElement(copy2.get(), 0);
  const OdUInt64 from = source->elementId().getHandle();
  const OdUInt64 to = copy2->elementId().getHandle();
  ASSERT_NE(from, to);
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(other.get());
  mapping->assign(OdDgIdPair(source->elementId(), copy2->elementId(), true));

  const struct
  {
    OdUInt64 owner, expected;
  } cases[] = {{from, to}, {0x7FFFFFF0u, 0x7FFFFFF0u}, {0, 0}, {~OdUInt64(0), ~OdUInt64(0)}};
  for (const auto& c : cases)
  {
    OdDgLevelTablePtr levels = OdDgLevelTable::createObject();
    other->addElement(levels.get(), 0);
    odDgWriteLevelTableOwner(*levels, c.owner);
    levels->translateReferences(*mapping);
    EXPECT_EQ(c.expected, odDgReadLevelTableFields(*levels).getOwnerAttachmentHandle()) << c.owner;
  }
}
