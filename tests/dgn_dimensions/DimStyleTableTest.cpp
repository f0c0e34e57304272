// The dimension style table: its default record, unique names, entry ids
// filled from 1 upward, erased namesakes brought back, and the active style.
#include <gtest/gtest.h>

#include <cstring>

#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "dimensions/DgDimStyleTable.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "text/DgTextTableClasses.h"

namespace
{
class DimStyleTable : public ::testing::Test
{
protected:
  void SetUp() override
  {
    services = odDgCreateHostAppServices();
    db = services->createDatabase();
    table = db->getDimStyleTable(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
    // A table of this test's own making: no records yet.
    ASSERT_TRUE(table->childIds().empty());
  }

  // A named style with a distinguishing text height (body position 80).
  OdDgDimStyleTableRecordPtr style(const wchar_t* name, double height = 1.0)
  {
    OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
    if (name)
      rec->setName(OdString(name));
    CDGDimStyle s;
    EXPECT_EQ(s.loadFrom(*rec), eOk);
    EXPECT_EQ(s.getTextSettings().setTextDouble3(height), eOk);
    s.setDescription(OdString(L"about ") + OdString(name ? name : L"nothing"));
    EXPECT_EQ(s.storeInto(*rec), eOk);
    return rec;
  }

  static double height(const OdDgDimStyleTableRecord& rec)
  {
    const OdDgByteArray body = rec.getStyleData();
    double v;
    std::memcpy(&v, body.data() + 80, 8);
    return v;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services;
  OdDgDatabasePtr db;
  OdSmartPtr<OdDgDimStyleTable> table;
};
} // namespace

TEST_F(DimStyleTable, DefaultRecordTakesUnnamedStyles)
{
  CDGDimStyleTable t(table.get());
  EXPECT_TRUE(t.getDefaultRecord().isNull());
  const OdDgElementId defId = t.createDefaultRecord();
  ASSERT_EQ(table->childIds().size(), 1u);
  OdDgDimStyleTableRecordPtr def = t.getDefaultRecord();
  ASSERT_FALSE(def.isNull());
  EXPECT_EQ(def->elementId(), defId);
  EXPECT_TRUE(def->getName().isEmpty());
  EXPECT_EQ(def->getEntryId(), 1u);
  const OdDgByteArray defaults = OdDgDimStyleTableRecord::defaultStyleData();
  OdDgByteArray body = def->getStyleData();
  body[0] = 0; // entry id
  EXPECT_TRUE(body == OdDgByteArray(defaults.begin(), defaults.end()));
  EXPECT_THROW(t.createDefaultRecord(), OdError);

  // An unnamed style changes the default record's values; nothing is added.
  OdDgDimStyleTableRecordPtr unnamed = style(nullptr, 4.5);
  EXPECT_EQ(t.add(unnamed.get()), defId);
  EXPECT_EQ(table->childIds().size(), 1u);
  def = t.getDefaultRecord();
  EXPECT_EQ(height(*def), 4.5);
  EXPECT_EQ(def->getEntryId(), 1u);
  EXPECT_TRUE(def->getName().isEmpty());
  EXPECT_TRUE(def->getStringLinkageText(2) == OdString(L"about nothing"));
}

TEST_F(DimStyleTable, NamesAreUniqueAndEntryIdsFillFromOne)
{
  CDGDimStyleTable t(table.get());
  t.createDefaultRecord();
  OdDgDimStyleTableRecordPtr a = style(L"A"), b = style(L"B"), c = style(L"C");
  t.add(a.get());
  t.add(b.get());
  t.add(c.get());
  EXPECT_EQ(a->getEntryId(), 2u);
  EXPECT_EQ(b->getEntryId(), 3u);
  EXPECT_EQ(c->getEntryId(), 4u);
  EXPECT_EQ(t.getAt(OdString(L"B")), b->elementId());
  EXPECT_EQ(t.getAtEntryId(4), c->elementId());
  EXPECT_EQ(a->ownerId(), table->elementId());

  // A live namesake is refused.
  OdDgDimStyleTableRecordPtr again = style(L"A");
  try
  {
    t.add(again.get());
    ADD_FAILURE() << "a second A was added";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eDuplicateRecordName);
  }
  EXPECT_EQ(table->childIds().size(), 4u);

  // With records 1, 2 and 4 live, the next one gets 3.
  db->eraseElement(b->elementId());
  EXPECT_EQ(t.getNextFreeEntryId(), 3u);
  OdDgDimStyleTableRecordPtr d = style(L"D");
  t.add(d.get());
  EXPECT_EQ(d->getEntryId(), 3u);
  EXPECT_EQ(t.getNextFreeEntryId(), 5u);

  // Something that is no dimension style.
  OdDgElementPtr level = odDgCreateLevelRecord(OdString(L"L"), 9);
  EXPECT_THROW(t.add(level.get()), OdError);
}

TEST_F(DimStyleTable, AnErasedNamesakeComesBackWithTheNewValues)
{
  CDGDimStyleTable t(table.get());
  t.createDefaultRecord();
  OdDgDimStyleTableRecordPtr a = style(L"A", 2.0);
  t.add(a.get());
  const OdDgElementId oldId = a->elementId();
  const OdUInt32 oldEntry = a->getEntryId();
  db->eraseElement(oldId);
  EXPECT_TRUE(t.getAt(OdString(L"A")).isNull());
  EXPECT_EQ(t.getAt(OdString(L"A"), true), oldId);

  OdDgDimStyleTableRecordPtr fresh = style(L"A", 7.0);
  EXPECT_EQ(t.add(fresh.get()), oldId);
  EXPECT_EQ(table->childIds().size(), 2u);
  EXPECT_FALSE(oldId.isErased());
  OdDgDimStyleTableRecordPtr back = OdDgDimStyleTableRecord::cast(oldId.openObject().get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(height(*back), 7.0);
  EXPECT_EQ(back->getEntryId(), oldEntry);
  EXPECT_EQ(fresh->getEntryId(), oldEntry);
  EXPECT_TRUE(back->getName() == OdString(L"A"));
  // The new style itself is the table's record now.
  EXPECT_EQ(fresh->elementId(), oldId);
  EXPECT_EQ(back.get(), fresh.get());
  EXPECT_TRUE(a->elementId().isNull());
  EXPECT_EQ(t.getAt(OdString(L"A")), oldId);
}

TEST_F(DimStyleTable, AStyleOfTheDatabaseTakesAnErasedNamesakesPlaceByExchange)
{
  CDGDimStyleTable t(table.get());
  t.createDefaultRecord();
  OdDgDimStyleTableRecordPtr a = style(L"A", 2.0);
  t.add(a.get());
  const OdDgElementId oldId = a->elementId();
  const OdUInt32 oldEntry = a->getEntryId();
  db->eraseElement(oldId);

  // A style already in the database (owned by the table, not listed).
  OdDgDimStyleTableRecordPtr resident = style(L"A", 9.0);
  db->addElement(resident.get(), 0, table->elementId());
  const OdDgElementId residentId = resident->elementId();
  ASSERT_FALSE(residentId.isNull());
  EXPECT_EQ(t.add(resident.get()), oldId);
  EXPECT_EQ(resident->elementId(), oldId);
  EXPECT_EQ(a->elementId(), residentId);
  EXPECT_EQ(resident->getEntryId(), oldEntry);
  EXPECT_FALSE(oldId.isErased());
  EXPECT_EQ(table->childIds().size(), 2u);
  OdDgDimStyleTableRecordPtr back = OdDgDimStyleTableRecord::cast(t.getAt(OdString(L"A")).openObject().get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(height(*back), 9.0);
}

TEST_F(DimStyleTable, AddingARecordAsItIsKeepsItsEntryIdOrFillsTheDefault)
{
  CDGDimStyleTable t(table.get());
  EXPECT_TRUE(t.addRecord(nullptr).isNull());
  EXPECT_TRUE(table->childIds().empty());
  const OdDgElementId defId = t.createDefaultRecord();

  // A named style joins as it is, with the entry id it holds.
  OdDgDimStyleTableRecordPtr named = style(L"Kept");
  named->setEntryId(40);
  const OdDgElementId namedId = t.addRecord(named.get());
  EXPECT_EQ(namedId, named->elementId());
  EXPECT_EQ(named->getEntryId(), 40u);
  EXPECT_EQ(t.getAtEntryId(40), namedId);
  EXPECT_EQ(t.getAt(OdString(L"Kept")), namedId);
  EXPECT_EQ(table->getAt(OdString(L"Kept")), namedId);

  // An unnamed one fills the default record.
  OdDgDimStyleTableRecordPtr unnamed = style(nullptr, 8.0);
  EXPECT_EQ(t.addRecord(unnamed.get()), defId);
  EXPECT_EQ(table->childIds().size(), 2u);
  OdDgDimStyleTableRecordPtr def = t.getDefaultRecord();
  EXPECT_EQ(height(*def), 8.0);
  EXPECT_EQ(def->getEntryId(), 1u);

  OdDgElementPtr level = odDgCreateLevelRecord(OdString(L"L"), 9);
  EXPECT_THROW(t.addRecord(level.get()), OdError);
}

TEST_F(DimStyleTable, LinkedStylesAreCheckedWhenAsked)
{
  CDGDimStyleTable t(table.get());
  t.createDefaultRecord();
  OdDgDimStyleTableRecordPtr a = style(L"A");
  CDGDimStyle s;
  ASSERT_EQ(s.loadFrom(*a), eOk);
  s.setU32(4, 99);
  ASSERT_EQ(s.storeInto(*a), eOk);
  EXPECT_THROW(t.add(a.get(), true), OdError);
  EXPECT_TRUE(t.getAt(OdString(L"A")).isNull());
  // One that names the default record passes; unchecked anything passes.
  s.setU32(4, 1);
  ASSERT_EQ(s.storeInto(*a), eOk);
  EXPECT_FALSE(t.add(a.get(), true).isNull());
  OdDgDimStyleTableRecordPtr b = style(L"B");
  ASSERT_EQ(s.loadFrom(*b), eOk);
  s.setU32(4, 77);
  ASSERT_EQ(s.storeInto(*b), eOk);
  EXPECT_FALSE(t.add(b.get(), false).isNull());
}

TEST_F(DimStyleTable, ActiveStyle)
{
  CDGDimStyleTable t(table.get());
  OdDgDimStyleTableRecordPtr a = style(L"A", 3.25);
  // Without a default record nothing can be active.
  EXPECT_FALSE(t.setActiveStyle(a.get(), false));
  t.createDefaultRecord();
  t.add(a.get());
  EXPECT_TRUE(t.getActiveStyle().isNull());
  EXPECT_FALSE(t.setActiveStyle(nullptr, false));
  OdDgDimStyleTableRecordPtr unnamed = style(nullptr);
  EXPECT_FALSE(t.setActiveStyle(unnamed.get(), true));

  // Only the description changes.
  ASSERT_TRUE(t.setActiveStyle(a.get(), false));
  OdDgDimStyleTableRecordPtr def = t.getDefaultRecord();
  EXPECT_TRUE(def->getStringLinkageText(2) == OdString(L"A"));
  EXPECT_EQ(height(*def), 1.0);
  ASSERT_FALSE(t.getActiveStyle().isNull());
  EXPECT_EQ(t.getActiveStyle()->elementId(), a->elementId());

  // With the values: the default record equals the style but for its entry
  // id, its name and its description.
  ASSERT_TRUE(t.setActiveStyle(a.get(), true));
  def = t.getDefaultRecord();
  EXPECT_EQ(height(*def), 3.25);
  EXPECT_EQ(def->getEntryId(), 1u);
  EXPECT_TRUE(def->getName().isEmpty());
  EXPECT_TRUE(def->getStringLinkageText(2) == OdString(L"A"));
  OdDgByteArray x = def->getStyleData(), y = a->getStyleData();
  std::memset(x.data(), 0, 4);
  std::memset(y.data(), 0, 4);
  EXPECT_TRUE(x == y);

  // A description naming no live record makes no style active.
  db->eraseElement(a->elementId());
  EXPECT_TRUE(t.getActiveStyle().isNull());
}

TEST_F(DimStyleTable, OnlyADimensionStyleTableIsTaken)
{
  EXPECT_THROW(CDGDimStyleTable(nullptr), OdError);
  OdSmartPtr<OdDgTextStyleTable> text = db->getTextStyleTable(kDgOpenForWrite);
  EXPECT_THROW(CDGDimStyleTable(text.get()), OdError);
}

// The generic table add applies the dimension style table's rules: the
// default record takes an unnamed style, a live namesake is refused, an
// erased one gives way, and a new style gets the next free entry id.
TEST_F(DimStyleTable, TheGenericAddKeepsTheDimensionStyleRules)
{
  CDGDimStyleTable t(table.get());
  const OdDgElementId defId = t.createDefaultRecord();
  OdDgDimStyleTableRecordPtr a = style(L"A", 2.0);
  table->add(a.get());
  EXPECT_EQ(a->getEntryId(), 2u);
  EXPECT_EQ(a->getTableEntryId(), 2u);
  EXPECT_EQ(t.getAtEntryId(2), a->elementId());

  OdDgDimStyleTableRecordPtr unnamed = style(nullptr, 4.5);
  table->add(unnamed.get());
  EXPECT_EQ(table->childIds().size(), 2u);
  EXPECT_TRUE(unnamed->elementId().isNull());
  OdDgDimStyleTableRecordPtr def = t.getDefaultRecord();
  EXPECT_EQ(def->elementId(), defId);
  EXPECT_EQ(height(*def), 4.5);
  EXPECT_EQ(def->getEntryId(), 1u);

  OdDgDimStyleTableRecordPtr again = style(L"A");
  try
  {
    table->add(again.get());
    ADD_FAILURE() << "a second A was added";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eDuplicateRecordName);
  }
  EXPECT_EQ(table->childIds().size(), 2u);

  const OdDgElementId oldId = a->elementId();
  db->eraseElement(oldId);
  OdDgDimStyleTableRecordPtr fresh = style(L"A", 7.0);
  table->add(fresh.get());
  EXPECT_EQ(fresh->elementId(), oldId);
  EXPECT_EQ(fresh->getEntryId(), 2u);
  EXPECT_EQ(table->childIds().size(), 2u);

  // What is no dimension style stays out.
  OdDgElementPtr level = odDgCreateLevelRecord(OdString(L"L"), 9);
  EXPECT_THROW(table->add(level.get()), OdError);
  EXPECT_EQ(table->childIds().size(), 2u);
}

// The table knows a style by the entry id it was read with or given; a
// later change of the block's entry id through the style's values is the
// style's own and moves nothing in the table.
TEST_F(DimStyleTable, ChangingTheBlocksEntryIdLeavesTheTablesEntryId)
{
  CDGDimStyleTable t(table.get());
  t.createDefaultRecord();
  OdDgDimStyleTableRecordPtr a = style(L"A");
  t.add(a.get());
  ASSERT_EQ(a->getTableEntryId(), 2u);
  CDGDimStyle values;
  ASSERT_EQ(values.loadFrom(*a), eOk);
  values.setEntryId(9);
  ASSERT_EQ(values.storeInto(*a), eOk);
  EXPECT_EQ(a->getEntryId(), 9u);
  EXPECT_EQ(a->getTableEntryId(), 2u);
  EXPECT_EQ(t.getAtEntryId(2), a->elementId());
  EXPECT_TRUE(t.getAtEntryId(9).isNull());
  // The next free entry id still counts 2 as taken.
  EXPECT_EQ(t.getNextFreeEntryId(), 3u);

  // A read takes the block's entry id as the table's; a copy keeps the
  // source's.
  OdDgByteArray bytes;
  a->writeRecord(bytes);
  OdDgDimStyleTableRecordPtr read = OdDgDimStyleTableRecord::createObject();
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 5);
  read->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  EXPECT_EQ(read->getEntryId(), 9u);
  EXPECT_EQ(read->getTableEntryId(), 9u);
  OdDgDimStyleTableRecordPtr copy = OdDgDimStyleTableRecord::createObject();
  copy->copyRecordFrom(*a);
  EXPECT_EQ(copy->getEntryId(), 9u);
  EXPECT_EQ(copy->getTableEntryId(), 2u);
}

// Renaming keeps the name index in step, for the table's first record too:
// a record is found under the name it has and under no other.
TEST_F(DimStyleTable, ARenamedRecordIsFoundUnderItsNewNameOnlyAlsoWhenItIsTheFirst)
{
  CDGDimStyleTable t(table.get());
  OdDgDimStyleTableRecordPtr first = style(L"First");
  t.add(first.get());
  OdDgDimStyleTableRecordPtr second = style(L"Second");
  t.add(second.get());
  ASSERT_EQ(table->childIds().front(), first->elementId());
  struct Case
  {
    OdDgDimStyleTableRecordPtr record;
    const wchar_t* from;
    const wchar_t* to;
  };
  const Case cases[] = {{first, L"First", L"Renamed first"}, {second, L"Second", L"Renamed second"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.to);
    c.record->setName(OdString(c.to));
    EXPECT_EQ(t.getAt(OdString(c.to)), c.record->elementId());
    EXPECT_TRUE(t.getAt(OdString(c.from)).isNull());
    EXPECT_EQ(table->getAt(OdString(c.to)), c.record->elementId());
    EXPECT_TRUE(table->getAt(OdString(c.from)).isNull());
  }
  // The new name is taken: a style of that name is refused.
  OdDgDimStyleTableRecordPtr clash = style(L"Renamed first");
  EXPECT_THROW(t.add(clash.get()), OdError);
  EXPECT_EQ(table->childIds().size(), 2u);
}

TEST_F(DimStyleTable, ANamedDefaultRecordIsFoundByItsNameAndItsNameIsTaken)
{
  CDGDimStyleTable t(table.get());
  const OdDgElementId defId = t.createDefaultRecord();
  OdDgDimStyleTableRecordPtr def = t.getDefaultRecord(true);
  ASSERT_FALSE(def.isNull());
  def->setName(OdString(L"Named"));
  EXPECT_EQ(table->getAt(OdString(L"Named")), defId);
  EXPECT_EQ(t.getAt(OdString(L"Named")), defId);
  OdDgDimStyleTableRecordPtr clash = style(L"Named");
  EXPECT_THROW(table->add(clash.get()), OdError);
  EXPECT_EQ(table->childIds().size(), 1u);
}
