// Clones into another database name that database's levels, line styles,
// fonts and colours.
#include "Core2Fixtures.h"

#include "DgCloneRemap.h"
#include "DgCmColor.h"
#include "DgColorTableElement.h"
#include "DgElementCopy.h"
#include "DgIdMapping.h"
#include "DgLevelRecord.h"

using namespace core2;

namespace
{
// Source elements live in the inherited db and their clones go to target. Entry numbers have
// meaning only within one database, so the cases make the same number stand for different things
// on the two sides, or for nothing, and then look at what the clone names.
class CloneRemap : public DatabaseTest
{
protected:
  void SetUp() override
  {
    // The base set-up goes first because target is made from the inherited services.
    DatabaseTest::SetUp();
    target = services->createDatabase();
    target->initialize();
  }

  // Returns the record opened through its new id, so callers compare against what the table holds
  // and not the object passed in.
  static OdDgLevelTableRecordPtr levelIn(OdDgDatabase* database, const char* name, OdUInt32 entryId)
  {
    OdDgLevelTablePtr table = database->getLevelTable(kDgOpenForWrite);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), entryId).get());
    const OdDgElementId id = table->add(level.get());
    EXPECT_FALSE(id.isNull());
    return OdDgLevelTableRecord::cast(id.openObject().get());
  }
  // No number is passed in. Callers read the one given to the style from getEntryId().
  static OdDgLineStyleTableRecordPtr styleIn(OdDgDatabase* database, const char* name)
  {
    OdDgLineStyleTablePtr table = database->getLineStyleTable(kDgOpenForWrite);
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    database->addElement(style.get(), 0);
    EXPECT_EQ(table->add(style.get()), eOk);
    return style;
  }
  // Tells reuse from duplication: 1 means that the name exists once, while 2 would mean that a
  // clone brought in a second level beside the first. Erased records are left out.
  static OdUInt32 levelCount(OdDgDatabase* database, const char* name)
  {
    OdDgLevelTablePtr table = database->getLevelTable();
    OdUInt32 n = 0;
    for (const OdDgElementId& id : table->childIds())
      if (!id.isErased())
        if (OdDgLevelTableRecordPtr l = OdDgLevelTableRecord::cast(id.openObject().get()))
          n += l->getName() == OdString(name);
    return n;
  }
  // The caller supplies the map, so several clones can run through the same one.
  OdDgElementPtr cloneOf(const OdDgElement& e, OdDgCloneIdMap& map)
  {
    OdDgElementPtr clone = odDgWblockClone(e, map);
    EXPECT_FALSE(clone.isNull());
    return clone;
  }

  // As a member of the derived class it is destroyed before the inherited services that created
  // it.
  OdDgDatabasePtr target;
};
} // namespace

TEST_F(CloneRemap, ALevelOfTheSameNameIsTakenWhateverItsNumber)
{
  OdDgLevelTableRecordPtr walls = levelIn(db.get(), "Walls", 300);
  OdDgLevelTableRecordPtr there = levelIn(target.get(), "Walls", 500);
  // The destination's number 300 names another level.
  OdDgLevelTableRecordPtr other = levelIn(target.get(), "Doors", 300);
  // Without this clash the case would prove little: if Doors had received another number, a clone
  // that kept 300 would not end up on the wrong level.
  ASSERT_EQ(other->getEntryId(), 300u);
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  line->setLevelEntryId(walls->getEntryId());

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*line, map);
  // Number 300 means Walls in the source but Doors in target, so the clone has to take the number
  // that Walls has there.
  EXPECT_EQ(clone->getLevelEntryId(), there->getEntryId());
  EXPECT_EQ(clone->getLevelId(), there->elementId());
  EXPECT_EQ(levelCount(target.get(), "Walls"), 1u);
  EXPECT_EQ(line->getLevelEntryId(), 300u) << "the source keeps its level";
}

TEST_F(CloneRemap, AMissingLevelComesOverOnceWithAFreeNumber)
{
  OdDgLevelTableRecordPtr roof = levelIn(db.get(), "Roof", 300);
  // A value other than the name, used below to show that the whole record was copied.
  roof->setElementColorIndex(12);
  levelIn(target.get(), "Doors", 300);
  OdSmartPtr<OdDgLine3d> a = add<OdDgLine3d>();
  OdSmartPtr<OdDgLine3d> b = add<OdDgLine3d>();
  a->setLevelEntryId(300);
  b->setLevelEntryId(300);

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr ca = cloneOf(*a, map);
  OdDgElementPtr cb = cloneOf(*b, map);
  // Both lines name Roof. The first clone brings the level over and the second must use that one
  // instead of adding another.
  ASSERT_EQ(levelCount(target.get(), "Roof"), 1u);
  OdDgLevelTablePtr table = target->getLevelTable();
  OdDgLevelTableRecordPtr brought = OdDgLevelTableRecord::cast(table->getAt(OdString("Roof")).openObject().get());
  ASSERT_FALSE(brought.isNull());
  EXPECT_NE(brought->getEntryId(), 300u) << "300 is Doors there";
  EXPECT_EQ(brought->getElementColorIndex(), 12u) << "the level comes over whole";
  EXPECT_EQ(ca->getLevelEntryId(), brought->getEntryId());
  EXPECT_EQ(cb->getLevelEntryId(), brought->getEntryId());
  // The original stays free to be cloned as an element of its own.
  EXPECT_TRUE(map.lookup(roof->elementId()).isNull());
}

TEST_F(CloneRemap, LineStylesByName)
{
  OdDgLineStyleTableRecordPtr rail = styleIn(db.get(), "Rail");
  styleIn(target.get(), "Fence");   // takes the first free number there
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  // Elements hold the style number signed, because it also covers the standard codes, while the
  // table's number is unsigned, hence the casts here and below.
  line->setLineStyleEntryId(static_cast<OdInt32>(rail->getEntryId()));
  OdSmartPtr<OdDgLine3d> coded = add<OdDgLine3d>();
  coded->setLineStyleEntryId(3);

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*line, map);
  OdDgLineStyleTablePtr table = target->getLineStyleTable();
  OdDgLineStyleTableRecordPtr brought = OdDgLineStyleTableRecord::cast(table->getAt(OdString("Rail")).openObject().get());
  ASSERT_FALSE(brought.isNull());
  // Shows that the style found is a record of the target itself and not the source's record.
  EXPECT_EQ(brought->database(), target.get());
  EXPECT_EQ(static_cast<OdUInt32>(clone->getLineStyleEntryId()), brought->getEntryId());
  // A standard line code is the same everywhere.
  EXPECT_EQ(cloneOf(*coded, map)->getLineStyleEntryId(), 3);
}

TEST_F(CloneRemap, ExtendedColoursGoByValue)
{
  OdDgCmColor first, second;
  first.setRGB(1, 2, 3);
  second.setRGB(200, 100, 50);
  // Another colour goes in first, so the index under test does not belong to the first colour
  // added.
  OdDgColorTable::addExtendedColor(db.get(), first);
  const OdUInt32 index = OdDgColorTable::addExtendedColor(db.get(), second);
  ASSERT_GE(index, 512u);
  OdSmartPtr<OdDgShape3d> shape = add<OdDgShape3d>();
  shape->setColorIndex(index);
  shape->setFillColor(index, true);
  OdSmartPtr<OdDgLine3d> plain = add<OdDgLine3d>();
  plain->setColorIndex(7);

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*shape, map);
  OdDgCmColor there;
  // The index may change on the way, so the colour is looked up in the target through the clone's
  // own index and compared by its components.
  ASSERT_TRUE(OdDgColorTable::getExtendedColor(target.get(), clone->getColorIndex(), there));
  EXPECT_EQ(there.red(), 200);
  EXPECT_EQ(there.green(), 100);
  EXPECT_EQ(there.blue(), 50);
  // Outline and fill shared one index in the source, so they must still share one after the move.
  EXPECT_EQ(clone->getFillColor(), clone->getColorIndex());
  // Index 7 is no extended colour, so it is kept as a plain number.
  EXPECT_EQ(cloneOf(*plain, map)->getColorIndex(), 7u);
}

TEST_F(CloneRemap, WithinOneDatabaseNothingMoves)
{
  OdDgLevelTableRecordPtr walls = levelIn(db.get(), "Walls", 300);
  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(db.get());
  EXPECT_EQ(odDgRemapLevelEntryId(*mapping, 300), 300u);
  // 0x300 is 768, above the 512 checked for extended colours, yet it is kept because origin and
  // destination are the same database.
  EXPECT_EQ(odDgRemapColorIndex(*mapping, 0x300), 0x300u);
  EXPECT_EQ(odDgRemapLineStyleEntryId(*mapping, 12), 12);
  // Without an origin either.
  OdSmartPtr<OdDgIdMapping> bare = OdDgIdMapping::createObject(11);
  EXPECT_EQ(odDgRemapLevelEntryId(*bare, 300), 300u);
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  // With no origin there is nothing to look the numbers up in, so the call reports false.
  EXPECT_FALSE(odDgTranslateSymbologyReferences(*line, *bare));
}

TEST_F(CloneRemap, NumbersThatNameNothingStay)
{
  // The two databases differ here, so the numbers are not kept merely because both ends are the
  // same. A number that finds nothing in the origin passes through unchanged instead of becoming
  // zero or raising an error.
  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(target.get());
  EXPECT_EQ(odDgRemapLevelEntryId(*mapping, 4242), 4242u);
  EXPECT_EQ(odDgRemapLineStyleEntryId(*mapping, 4242), 4242);
  EXPECT_EQ(odDgRemapFontEntryId(*mapping, 4242), 4242u);
  EXPECT_EQ(odDgRemapColorIndex(*mapping, 0xFFFFFFFFu), 0xFFFFFFFFu);
  // 0x7700 is 30464, high enough for an extended colour, but none was added to the source under
  // it.
  EXPECT_EQ(odDgRemapColorIndex(*mapping, 0x7700), 0x7700u) << "no such extended colour";
  EXPECT_EQ(odDgRemapLineStyleEntryId(*mapping, 0x7FFFFFFF), 0x7FFFFFFF);
}
