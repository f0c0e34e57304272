// The dimension style table object itself: its add with the linked style
// check, its default record, its active style, and the default record a
// new drawing's table starts with.
#include <gtest/gtest.h>

#include <cstring>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "dimensions/DgDimStyleTable.h"
#include "module/DgModule.h"
#include "tables/DgTableRecord.h"
#include "OdError.h"

namespace
{
// Exercises the dimension style table through the table object of a database created with
// contents. The helpers build loose style records and read a record's text height and name back;
// the tests add those records, make them active and compare what the table then reports. The
// fixture gives each test a new database with its table open for write, so counts and entry ids
// start from the one default record with entry id 1. Steps inside a test depend on the records
// that earlier steps left in the table.
OdDgDimStyleTableRecordPtr style(const wchar_t* name, OdUInt32 linkedEntryId = 0, double height = 1.0)
{
  OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
  if (name)
    rec->setName(OdString(name));
  CDGDimStyle s;
  // The body is loaded before it is changed, so the positions not touched here keep the values of
  // a new record. Position 4 takes the linked entry id, and storeInto is what brings the changes
  // back into the record.
  EXPECT_EQ(s.loadFrom(*rec), eOk);
  s.setU32(4, linkedEntryId);
  EXPECT_EQ(s.getTextSettings().setTextDouble3(height), eOk);
  EXPECT_EQ(s.storeInto(*rec), eOk);
  return rec;
}

double height(const OdDgElement* e)
{
  const OdDgDimStyleTableRecord* rec = OdDgDimStyleTableRecord::cast(e).get();
  EXPECT_NE(rec, nullptr);
  const OdDgByteArray body = rec->getStyleData();
  double v;
  std::memcpy(&v, body.data() + 80, 8);
  return v;
}

OdString nameOf(const OdDgElementPtr& e)
{
  return OdDgDimStyleTableRecord::cast(e.get())->getName();
}
} // namespace

// A new drawing's table holds its default record: unnamed, entry id 1,
// the defaults of a new style, and first in the table.
TEST(DimStyleTablePublic, ANewDrawingsTableStartsWithItsDefaultRecord)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase(1);
  OdDgDimStyleTablePtr table = db->getDimStyleTable(kDgOpenForRead);
  ASSERT_FALSE(table.isNull());
  ASSERT_EQ(table->getRecordCount(), 1u);
  OdDgElementPtr def = table->getDefaultRecord();
  ASSERT_FALSE(def.isNull());
  EXPECT_EQ(def->elementId(), table->childIds().front());
  const OdDgDimStyleTableRecord* rec = OdDgDimStyleTableRecord::cast(def.get()).get();
  ASSERT_NE(rec, nullptr);
  EXPECT_TRUE(rec->getName().isEmpty());
  EXPECT_EQ(rec->getEntryId(), 1u);
  EXPECT_EQ(table->getAtEntryId(1), def->elementId());
  const OdDgByteArray defaults = OdDgDimStyleTableRecord::defaultStyleData();
  OdDgByteArray body = rec->getStyleData();
  // Entry id 1 fills the first four bytes with only the lowest one non-zero, so clearing this
  // single byte is enough for the body to equal the defaults.
  body[0] = 0; // entry id
  EXPECT_TRUE(body == OdDgByteArray(defaults.begin(), defaults.end()));
  // The set-up is a new table's alone: the table refuses to run it twice.
  OdDgDimStyleTablePtr write = db->getDimStyleTable(kDgOpenForWrite);
  EXPECT_THROW(write->setUpNewTable(), OdError);
  EXPECT_EQ(write->getRecordCount(), 1u);
  // A database made without contents has no table records yet.
  OdDgDatabasePtr bare = services->createDatabase();
  EXPECT_TRUE(bare->getDimStyleTable(kDgOpenForWrite)->childIds().empty());
}

class DimStyleTablePublicOps : public ::testing::Test
{
protected:
  void SetUp() override
  {
    services = odDgCreateHostAppServices();
    db = services->createDatabase(1);
    table = db->getDimStyleTable(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services;
  OdDgDatabasePtr db;
  OdDgDimStyleTablePtr table;
};

TEST_F(DimStyleTablePublicOps, AddChecksTheLinkedStyleOnlyWhenAsked)
{
  struct Case
  {
    const wchar_t* name;
    OdUInt32 linked;
    bool check;
    bool accepted;
  };
  // 99 names no record and the check is on, so that style is refused. Link 1 finds the default
  // record, link 0 stands for no link, and 77 goes in because the check is off.
  const Case cases[] = {
    {L"NamesNone", 99, true, false},
    {L"NamesDefault", 1, true, true},
    {L"NoLink", 0, true, true},
    {L"Unchecked", 77, false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdString(c.name).c_str());
    OdDgDimStyleTableRecordPtr rec = style(c.name, c.linked);
    if (!c.accepted)
    {
      try
      {
        table->add(rec.get(), c.check);
        ADD_FAILURE() << "accepted";
      }
      catch (const OdError& e)
      {
        EXPECT_EQ(e.code(), eInvalidInput);
      }
      EXPECT_TRUE(table->getAt(OdString(c.name)).isNull());
      continue;
    }
    const OdDgElementId id = table->add(rec.get(), c.check);
    EXPECT_EQ(id, rec->elementId());
    EXPECT_EQ(table->getAt(OdString(c.name)), id);
  }
  // The lowest free entry ids after the default record's 1.
  EXPECT_EQ(OdDgDimStyleTableRecord::cast(table->getAt(OdString(L"NamesDefault")).openObject().get())->getEntryId(), 2u);
  // The accepted styles got 2, 3 and 4 in the order of the cases; the refused one, though it ran
  // first, used up no entry id.
  EXPECT_EQ(OdDgDimStyleTableRecord::cast(table->getAt(OdString(L"Unchecked")).openObject().get())->getEntryId(), 4u);

  // A live namesake is refused; an element that is no style is too.
  OdDgDimStyleTableRecordPtr again = style(L"NoLink");
  try
  {
    table->add(again.get(), false);
    ADD_FAILURE() << "accepted";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eDuplicateRecordName);
  }
  EXPECT_THROW(table->add(table.get(), false), OdError);

  // An unnamed style goes into the default record, which stays the one.
  OdDgDimStyleTableRecordPtr unnamed = style(nullptr, 0, 4.5);
  const OdDgElementId defId = table->getDefaultRecord()->elementId();
  EXPECT_EQ(table->add(unnamed.get(), true), defId);
  EXPECT_EQ(height(table->getDefaultRecord().get()), 4.5);
  // The default record and the three accepted cases make 4; neither the refused styles nor the
  // unnamed one added a record.
  EXPECT_EQ(table->getRecordCount(), 4u);
}

TEST_F(DimStyleTablePublicOps, TheActiveStyleIsTheOneTheDefaultRecordNames)
{
  OdDgDimStyleTableRecordPtr a = style(L"A", 0, 3.25);
  table->add(a.get(), false);
  EXPECT_TRUE(table->getActiveStyle().isNull());
  EXPECT_FALSE(table->setActiveStyle(nullptr, false));
  OdDgDimStyleTableRecordPtr unnamed = style(nullptr);
  // The active style is remembered by its name, so an unnamed record cannot become active, even
  // when its values are asked for.
  EXPECT_FALSE(table->setActiveStyle(unnamed.get(), true));
  EXPECT_THROW(table->setActiveStyle(table.get(), false), OdError);

  ASSERT_TRUE(table->setActiveStyle(a.get(), false));
  OdDgElementPtr active = table->getActiveStyle();
  ASSERT_FALSE(active.isNull());
  EXPECT_EQ(active->elementId(), a->elementId());
  // With false only the name is noted in the default record, whose height stays 1.0. The call with
  // true below copies the values too and brings 3.25.
  EXPECT_EQ(height(table->getDefaultRecord().get()), 1.0);

  ASSERT_TRUE(table->setActiveStyle(a.get(), true));
  OdDgElementPtr def = table->getDefaultRecord(kDgOpenForWrite);
  ASSERT_FALSE(def.isNull());
  EXPECT_EQ(height(def.get()), 3.25);
  EXPECT_TRUE(nameOf(def).isEmpty());
  EXPECT_EQ(OdDgDimStyleTableRecord::cast(def.get())->getEntryId(), 1u);
  EXPECT_TRUE(OdDgDimStyleTableRecord::cast(def.get())->getStringLinkageText(2) == OdString(L"A"));
  EXPECT_TRUE(nameOf(table->getActiveStyle(kDgOpenForWrite)) == OdString(L"A"));

  // The default record refers to its active style by the name in string linkage 2. Once A is
  // erased no live record answers to that name, so the table reports no active style.
  db->eraseElement(a->elementId());
  EXPECT_TRUE(table->getActiveStyle().isNull());
}
