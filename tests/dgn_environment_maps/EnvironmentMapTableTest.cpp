/*
 * Drives the environment map table through its public calls on a fresh database and checks three
 * views of it: the entry list, the stored X-attributes and the record bytes. Changes collect in
 * the table's entry list and reach the X-attributes when prepareForSave runs or the database is
 * written, so tests that look at raw attributes save first. The fixture opens the table for write,
 * and saveAndReload sends the whole database through a file into a second one. Several tests add
 * raw X-attributes behind the list's back to see which ones are read as entries and which are kept
 * as they are.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "environment/DgEnvironmentMapTable.h"
#include "environment/DgEnvironmentMapXml.h"
#include "extensions/DgExtensionClasses.h"
#include "record/DgXAttributes.h"
#include "registry/DgExtensionRegistries.h"

using dbtest::codeOf;

namespace
{
// Everything except the name keeps its default, so two entries made from the same name write the
// same document. A test below relies on that when it compares stored text with a newly made entry.
OdDgEnvironmentMapEntry named(const wchar_t* name)
{
  OdDgEnvironmentMapEntry e;
  e.setName(name);
  return e;
}

// Collects the names in index order, so one comparison covers the count, the order and the
// spelling together.
std::vector<OdString> namesOf(const OdDgEnvironmentMapTable& t)
{
  std::vector<OdString> out;
  for (OdUInt32 i = 0; i < t.getEnvironmentMapCount(); ++i)
    out.push_back(t.getEnvironmentMapAt(i).getName());
  return out;
}

std::vector<OdString> list(std::initializer_list<const wchar_t*> names)
{
  std::vector<OdString> out;
  for (const wchar_t* n : names)
    out.push_back(OdString(n));
  return out;
}

// The process id in the path keeps test runs going on at the same time from overwriting each
// other's file.
std::string scratchPath(const char* name)
{
  return "/tmp/vt_dgn_environment_maps_" + std::to_string(getpid()) + "_" + name;
}

// Wraps the text as an entry's payload without asking whether it is well-formed, which lets a test
// store a broken document on purpose. A failed conversion is reported as a test failure, but the
// data is still returned.
OdDgXAttributeBytes xmlData(const char* text)
{
  OdDgXAttributeBytes data;
  EXPECT_TRUE(odDgWriteXmlXAttributeText(OdString(text), data));
  return data;
}

class EnvironmentMapTable : public dbtest::FreshDatabase
{
protected:
  OdDgEnvironmentMapTablePtr table() { return db->getEnvironmentMapTable(kDgOpenForWrite); }

  // The database written and read back into a new one.
  OdDgDatabasePtr saveAndReload()
  {
    const std::string path = scratchPath("table.dgn");
    db->writeFile(OdString(path.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path.c_str()));
    // The file can go as soon as it has been read, before the caller checks anything, so a failing
    // assertion in a test leaves no file behind.
    std::remove(path.c_str());
    return back;
  }
};
} // namespace

TEST_F(EnvironmentMapTable, AddFindAndRemoveNamedEntries)
{
  OdDgEnvironmentMapTablePtr t = table();
  ASSERT_FALSE(t.isNull());
  for (const wchar_t* n : {L"A", L"B", L"C"})
    t->addEnvironmentMap(named(n));
  EXPECT_EQ(namesOf(*t), list({L"A", L"B", L"C"}));
  EXPECT_TRUE(t->hasEnvironmentMap(L"B"));
  EXPECT_EQ(t->getEnvironmentMap(L"C").getName(), OdString(L"C"));
  // Removing the middle entry moves C from index 1's successor down to index 1. After the save the
  // ids must therefore be 0 and 1, not 0 and 2.
  t->deleteEnvironmentMap(L"B");
  EXPECT_EQ(namesOf(*t), list({L"A", L"C"}));
  EXPECT_TRUE(t->isChanged());
  EXPECT_FALSE(t->hasEnvironmentMap(L"B"));

  OdDgDatabasePtr back = saveAndReload();
  OdDgEnvironmentMapTablePtr t2 = back->getEnvironmentMapTable(kDgOpenForRead);
  ASSERT_FALSE(t2.isNull());
  EXPECT_EQ(namesOf(*t2), list({L"A", L"C"}));
  EXPECT_FALSE(t2->isChanged());
  // Entry ids follow the indices; one marker.
  const std::vector<OdDgXAttributeEntry> entries = t2->getXAttributes(OdDgEnvironmentMapTable::kEntryHandlerId);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].xAttributeId, 0u);
  EXPECT_EQ(entries[1].xAttributeId, 1u);
  const std::vector<OdDgXAttributeEntry> marker = t2->getXAttributes(OdDgEnvironmentMapTable::kExtendedTypeHandlerId);
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_EQ(marker[0].xAttributeId, 1u);
  EXPECT_EQ(marker[0].data, OdDgXAttributeBytes({0x01, 0x00, 0x74, 0x58, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(EnvironmentMapTable, NameRulesOfAddAndReplace)
{
  OdDgEnvironmentMapTablePtr t = table();
  // On an empty table a replacement with a name does nothing.
  EXPECT_EQ(codeOf([&] { t->setEnvironmentMapAt(0, named(L"X")); }), eOk);
  EXPECT_EQ(t->getEnvironmentMapCount(), 0u);

  t->addEnvironmentMap(named(L"Sky"));
  // Case counts: these are two entries.
  EXPECT_EQ(codeOf([&] { t->addEnvironmentMap(named(L"sky")); }), eOk);
  struct Case
  {
    const char* what;
    std::function<void()> call;
    OdResult expected;
  };
  // Each case runs on the table left by the one before it. That works because none of them may
  // alter the names, whether the call is refused or quietly ignored. Index 2 equals the count
  // here, so a replacement there must not act as an append. Giving index 1 its own name is no
  // duplicate, because the slot being replaced does not count against itself.
  const Case cases[] = {
    {"add empty", [&] { t->addEnvironmentMap(named(L"")); }, eEmptyRecordName},
    {"add duplicate", [&] { t->addEnvironmentMap(named(L"Sky")); }, eDuplicateRecordName},
    {"replace empty", [&] { t->setEnvironmentMapAt(1, named(L"")); }, eEmptyRecordName},
    {"replace with the other's name", [&] { t->setEnvironmentMapAt(1, named(L"Sky")); }, eDuplicateRecordName},
    // An empty name is refused before the index is looked at.
    {"replace empty past the end", [&] { t->setEnvironmentMapAt(9, named(L"")); }, eEmptyRecordName},
    {"replace with its own name", [&] { t->setEnvironmentMapAt(1, named(L"sky")); }, eOk},
    {"replace past the end", [&] { t->setEnvironmentMapAt(2, named(L"New")); }, eOk},
    {"delete past the end", [&] { t->deleteEnvironmentMapAt(2); }, eOk},
    {"delete unknown name", [&] { t->deleteEnvironmentMap(L"SKY"); }, eOk},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(codeOf(c.call), c.expected) << c.what;
    // The list is compared after accepted calls too, since eOk alone would not tell a call that
    // did nothing from one that changed an entry.
    EXPECT_EQ(namesOf(*t), list({L"Sky", L"sky"})) << c.what;
  }
  // Renaming through a replacement.
  OdDgEnvironmentMapEntry e = t->getEnvironmentMapAt(1);
  e.setName(L"Dusk");
  // A copy: the table does not change until it is given back.
  EXPECT_EQ(t->getEnvironmentMapAt(1).getName(), OdString(L"sky"));
  t->setEnvironmentMapAt(1, e);
  EXPECT_EQ(namesOf(*t), list({L"Sky", L"Dusk"}));
  // Dusk moves down to index 0, so index 1, valid a moment ago, is past the end for the lookups
  // that follow.
  t->deleteEnvironmentMapAt(0);
  EXPECT_EQ(namesOf(*t), list({L"Dusk"}));
  // Past the end: a default entry.
  const OdDgEnvironmentMapEntry none = t->getEnvironmentMapAt(1);
  EXPECT_TRUE(none.getName().isEmpty());
  EXPECT_EQ(none.getEnvironmentLayer().getIndex(), 0);
  EXPECT_EQ(none.getIndirectLayer().getIndex(), 0);
  EXPECT_TRUE(t->getEnvironmentMap(L"Nothing").getName().isEmpty());
}

TEST_F(EnvironmentMapTable, ATableOpenForReadRefusesEveryChange)
{
  OdDgEnvironmentMapTablePtr t = table();
  t->addEnvironmentMap(named(L"A"));
  t->setOpenMode(kDgForRead);
  // The replace and delete calls aim at an entry that exists. On a missing one they would do
  // nothing even in a writable table, and a lost mode check would not show in the list.
  const std::function<void()> changes[] = {
    [&] { t->addEnvironmentMap(named(L"B")); }, [&] { t->setEnvironmentMapAt(0, named(L"C")); },
    [&] { t->deleteEnvironmentMapAt(0); }, [&] { t->deleteEnvironmentMap(L"A"); }};
  for (const auto& change : changes)
    EXPECT_EQ(codeOf(change), eNotOpenForWrite);
  EXPECT_EQ(namesOf(*t), list({L"A"}));
}

TEST_F(EnvironmentMapTable, AChangedTableWritesIdsInIndexOrder)
{
  OdDgEnvironmentMapTablePtr t = table();
  OdDgEnvironmentMapEntry e = named(L"First");
  e.setEnabled(true);
  t->addEnvironmentMap(e);
  t->addEnvironmentMap(named(L"Second"));
  t->addEnvironmentMap(named(L"Third"));
  // Moves the entries into the X-attributes and clears the changed flag without writing a file, so
  // the stored form can be examined on the same object.
  t->prepareForSave();
  EXPECT_FALSE(t->isChanged());
  const std::vector<OdDgXAttributeEntry> all = t->getAllXAttributes();
  std::vector<OdUInt32> ids;
  int markers = 0;
  for (const OdDgXAttributeEntry& x : all)
  {
    // The ids are gathered in storage order and not sorted, so the comparison with 0, 1, 2 checks
    // their sequence as well as their values.
    if (x.handlerId == OdDgEnvironmentMapTable::kEntryHandlerId)
      ids.push_back(x.xAttributeId);
    markers += x.handlerId == OdDgEnvironmentMapTable::kExtendedTypeHandlerId && x.xAttributeId == 1;
  }
  EXPECT_EQ(ids, (std::vector<OdUInt32>{0, 1, 2}));
  EXPECT_EQ(markers, 1);
  // The documents are the entries'.
  const std::vector<OdDgXAttributeEntry> entries = t->getXAttributes(OdDgEnvironmentMapTable::kEntryHandlerId);
  // The enabled flag set on the first entry makes its document differ from a default one with the
  // same name, so this also shows that more than the name is stored.
  EXPECT_EQ(odDgReadXmlXAttributeText(entries[0].data), writeEnvironmentMapXml(e));
  // The record's two words: 0 and the count.
  const OdDgByteArray& r = t->recordBytes();
  // The two words come straight after the display header, so their offset is taken from its size.
  // The count of 3 is stored low byte first, as 3, 0, 0, 0.
  const std::size_t at = t->displayHeader().size();
  ASSERT_GE(r.size(), at + 8);
  EXPECT_EQ(OdDgByteArray(r.begin() + at, r.begin() + at + 8), OdDgByteArray({0, 0, 0, 0, 3, 0, 0, 0}));
  // A second save of the unchanged table changes nothing.
  const OdDgByteArray before = t->xAttributeSet();
  t->prepareForSave();
  EXPECT_EQ(t->xAttributeSet(), before);
}

TEST_F(EnvironmentMapTable, EntriesThatDoNotReadAreKeptAndWrittenBack)
{
  OdDgEnvironmentMapTablePtr t = table();
  t->addEnvironmentMap(named(L"Good"));
  // Good has to be in the stored X-attributes before raw ones are added, because the entries are
  // then read again from what is stored.
  t->prepareForSave();
  // An entry whose document does not read, and one of another kind.
  t->addXAttribute(OdDgEnvironmentMapTable::kEntryHandlerId, 0, xmlData("<Environment Name=\"broken\""));
  t->addXAttribute(OdDgEnvironmentMapTable::kEntryHandlerId, 0, xmlData("<Other/>"));
  EXPECT_EQ(namesOf(*t), list({L"Good"}));
  EXPECT_EQ(t->getKeptXAttributeCount(), 2u);
  // Reading them did not change the table.
  EXPECT_FALSE(t->isChanged());

  // A real change is needed here, since an unchanged table keeps its X-attributes as they are.
  // This one makes the save rebuild them: entries first, then the kept ones. Good and Added get
  // ids 0 and 1, and the two unreadable documents, both added with id 0, get 2 and 3.
  t->addEnvironmentMap(named(L"Added"));
  OdDgDatabasePtr back = saveAndReload();
  OdDgEnvironmentMapTablePtr t2 = back->getEnvironmentMapTable(kDgOpenForRead);
  ASSERT_FALSE(t2.isNull());
  EXPECT_EQ(namesOf(*t2), list({L"Good", L"Added"}));
  EXPECT_EQ(t2->getKeptXAttributeCount(), 2u);
  const std::vector<OdDgXAttributeEntry> x = t2->getXAttributes(OdDgEnvironmentMapTable::kEntryHandlerId);
  ASSERT_EQ(x.size(), 4u);
  EXPECT_EQ(odDgReadXmlXAttributeText(x[2].data), OdString("<Environment Name=\"broken\""));
  EXPECT_EQ(odDgReadXmlXAttributeText(x[3].data), OdString("<Other/>"));
  for (OdUInt32 i = 0; i < 4; ++i)
    EXPECT_EQ(x[i].xAttributeId, i);
}

TEST_F(EnvironmentMapTable, AnEntryOfAnotherClassStaysRawWithAWarning)
{
  OdDgEnvironmentMapTablePtr t = table();
  t->addEnvironmentMap(named(L"Mine"));
  t->prepareForSave();
  OdDgXAttributeHandlerRegistry* reg = OdDgXAttributeHandlerRegistry::getInstance();
  ASSERT_NE(reg, nullptr);
  // The handler made into another XML X-attribute class for the while.
  OdRxClassPtr was = reg->setClass(OdDgEnvironmentMapTable::kEntryHandlerId, OdDgLuxologySetupXAttribute::desc());
  services->clearWarnings();
  // Another X-attribute joins, so the entries are read again.
  t->addXAttribute(0x12340000, 1, OdDgByteArray({1, 2, 3, 4}));
  // Starts at a value the table cannot give here, so the later check for 0 proves that the call
  // returned and assigned its result.
  OdUInt32 count = 99;
  EXPECT_EQ(codeOf([&] { count = t->getEnvironmentMapCount(); }), eOk);
  reg->setClass(OdDgEnvironmentMapTable::kEntryHandlerId, was.get());
  // The right class is registered again by now, yet the count of kept attributes is still 1:
  // restoring the class does not by itself make the table read its entries again.
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(t->getKeptXAttributeCount(), 1u);
  EXPECT_FALSE(t->isChanged());
  const std::vector<OdString> warnings = services->warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(L"OdDgLuxologySetupXAttribute"), -1);

  // A change writes the raw one back after the entries.
  t->addEnvironmentMap(named(L"New"));
  t->prepareForSave();
  const std::vector<OdDgXAttributeEntry> x = t->getXAttributes(OdDgEnvironmentMapTable::kEntryHandlerId);
  // Mine was never read as an entry under the swapped class, so New takes position 0 and the
  // untouched document of Mine follows at position 1.
  ASSERT_EQ(x.size(), 2u);
  EXPECT_EQ(odDgReadXmlXAttributeText(x[1].data), writeEnvironmentMapXml(named(L"Mine")));
}

TEST_F(EnvironmentMapTable, AnUnchangedTableKeepsItsXAttributes)
{
  OdDgEnvironmentMapTablePtr t = table();
  t->addEnvironmentMap(named(L"One"));
  OdDgDatabasePtr back = saveAndReload();
  OdDgEnvironmentMapTablePtr t2 = back->getEnvironmentMapTable(kDgOpenForRead);
  ASSERT_FALSE(t2.isNull());
  // Reading through every getter does not mark it changed.
  EXPECT_EQ(t2->getEnvironmentMapCount(), 1u);
  EXPECT_TRUE(t2->hasEnvironmentMap(L"One"));
  EXPECT_FALSE(t2->isChanged());
  const OdDgByteArray set = t2->xAttributeSet();
  const OdDgByteArray record = t2->recordBytes();
  // Saving without a change must not rebuild anything, so both the attribute set and the record
  // have to match the copies taken just before.
  t2->prepareForSave();
  EXPECT_EQ(t2->xAttributeSet(), set);
  EXPECT_EQ(t2->recordBytes(), record);
}

TEST_F(EnvironmentMapTable, UndoTakesAChangeBack)
{
  OdDgEnvironmentMapTablePtr t = table();
  t->addEnvironmentMap(named(L"Before"));
  // Stores the first entry before the transaction begins, so the abort has a saved state holding
  // Before to go back to.
  t->prepareForSave();
  db->startTransaction();
  t->addEnvironmentMap(named(L"During"));
  EXPECT_EQ(t->getEnvironmentMapCount(), 2u);
  db->abortTransaction();
  // The same table pointer is used after the abort, so the entry list it had already built must
  // follow the undo and not go on showing During.
  EXPECT_EQ(namesOf(*t), list({L"Before"}));
}

// The entries' X-attributes hold 16-bit units: a name beyond them, and one
// with a carriage return, come back from a save as they were given.
TEST_F(EnvironmentMapTable, EveryCharacterOfANameSurvivesASave)
{
  const OdString names[] = {OdString(L"Sky \U0001F324"), OdString(L"Dusk\r\nDawn"), OdString(L"\x4E2D")};
  OdDgEnvironmentMapTablePtr t = table();
  for (const OdString& n : names)
  {
    // The entry is built by hand because the helper takes a wide character pointer, while these
    // names are already OdString values.
    OdDgEnvironmentMapEntry e;
    e.setName(n);
    t->addEnvironmentMap(e);
  }
  OdDgDatabasePtr back = saveAndReload();
  OdDgEnvironmentMapTablePtr t2 = back->getEnvironmentMapTable(kDgOpenForRead);
  ASSERT_FALSE(t2.isNull());
  ASSERT_EQ(t2->getEnvironmentMapCount(), 3u);
  for (OdUInt32 i = 0; i < 3; ++i)
    EXPECT_EQ(t2->getEnvironmentMapAt(i).getName(), names[i]) << i;
}
