// Dictionaries: their stored fields, names among siblings, entries and
// iterators, and the dictionary table form they correspond to.
#include "../dgn_testkit/DgnDatabaseTestKit.h"

#include <cstdio>
#include <unistd.h>

#include "elements/DgDictionary.h"
#include "record/DgElementRecord.h"
#include "record/DgRecordBytes.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTableRecord.h"
#include "OdAnsiString.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"

using namespace dbtest;
using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;
using OdDgRecordFields::putU64;

namespace
{
// Record and name data are built as raw bytes, so tests can compare whole records and also give
// byte counts that don't match the data.
typedef std::vector<OdUInt8> Bytes;

// The fields of a dictionary record: item and table item handles, the two
// words, the name's byte count and `nameBytes`.
Bytes dictionaryFields(OdUInt64 item, OdUInt64 tableItem, OdUInt16 w1, OdUInt16 w2, OdUInt32 count,
                       const Bytes& nameBytes)
{
  // The fixed part takes 8 + 8 + 2 + 2 + 4 = 24 bytes, so the name starts at byte 24. `count` is
  // written as given and not derived from `nameBytes`; this lets a caller promise more or fewer
  // bytes than follow.
  Bytes f;
  putU64(f, item);
  putU64(f, tableItem);
  putU16(f, w1);
  putU16(f, w2);
  putU32(f, count);
  f.insert(f.end(), nameBytes.begin(), nameBytes.end());
  return f;
}

// A whole dictionary record (complex, component count 0) around `fields`.
Bytes dictionaryRecord(const Bytes& fields)
{
  // The 36 header bytes start as zeros, and the four-byte component count follows, so the fields
  // begin at byte 40.
  Bytes r(36, 0);
  putU32(r, 0);
  r.insert(r.end(), fields.begin(), fields.end());
  // The lengths below are counted in 16-bit words, so an odd record gets one zero byte to make its
  // size even.
  if (r.size() & 1)
    r.push_back(0);
  // The writer works on the vector's own buffer, so it is made after the last insertion; a later
  // push_back could move the buffer away from under it.
  OdByteWriter w(r.data(), r.size());
  w.u16At(4, 95);
  w.u16At(6, 0x2000);
  // Both lengths leave out the first 4 bytes. For the name "Tree" the record has 36 + 4 + 24 + 8 =
  // 72 bytes, which gives (72 - 4) / 2 = 34 words.
  w.u32At(8, static_cast<OdUInt32>((r.size() - 4) / 2));
  w.u32At(12, static_cast<OdUInt32>((r.size() - 4) / 2));
  w.u32At(16, 250);
  return r;
}

// Gives a dictionary that belongs to no database: its handles are stored, but there is nothing to
// resolve them in. The key is read from the same bytes first because readRecord needs it, and it
// is given the same 250 that dictionaryRecord stores at byte 16.
OdDgDictionaryPtr readDictionary(const Bytes& record)
{
  OdDgDictionaryPtr d = OdDgDictionary::createObject();
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 250);
  d->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  return d;
}

// Fixture for the tests that need a live database. FreshDatabase makes a new one for each test, so
// handles and entries don't carry over from one test to the next.
class Dictionary : public FreshDatabase
{
protected:
  // A dictionary in the database, an entry of `parent` when given.
  OdDgDictionaryPtr make(const char* name, OdDgDictionary* parent = nullptr)
  {
    // The name is set while the dictionary has no owner, so setName has no sibling names to
    // compare it with and its result can be ignored.
    OdDgDictionaryPtr d = OdDgDictionary::createObject();
    d->setName(OdString(name));
    if (parent)
      parent->add(d.get());
    else
      db->addElement(d.get(), 0);
    return d;
  }
};
} // namespace

// The name length is the smaller of the promised count and the bytes left, rounded down to whole
// 16-bit units. With count 7 and seven bytes, three units give "abc" and the 'd' is dropped; with
// count 1000 and six bytes, the six bytes decide.
TEST(DictionaryFields, NamesAreReadFromTheirByteCountBoundedByTheBytesPresent)
{
  const Bytes abc = {'a', 0, 'b', 0, 'c', 0, 'd'};
  struct Case
  {
    OdUInt32 count;
    Bytes bytes;
    const wchar_t* name;
  } cases[] = {
      {0, {}, L""},
      {7, abc, L"abc"},                          // an odd last byte is ignored
      {6, abc, L"abc"},
      {2, abc, L"a"},
      {1000, Bytes(abc.begin(), abc.begin() + 6), L"abc"},   // promises more than is there
      {0xFFFFFFFFu, {}, L""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.count);
    const Bytes f = dictionaryFields(1, 2, 3, 4, c.count, c.bytes);
    OdByteReader in(f.data(), f.size());
    OdDgDictionary::Fields out;
    // A count that is too large is no error: the call still returns true and fills in the part of
    // the name that is there.
    ASSERT_TRUE(OdDgDictionary::readFields(in, out));
    EXPECT_EQ(out.name, OdString(c.name));
    EXPECT_EQ(out.itemHandle, 1u);
    EXPECT_EQ(out.tableItemHandle, 2u);
    EXPECT_EQ(out.tableWord1, 3u);
    EXPECT_EQ(out.tableWord2, 4u);
  }
  // The fixed part cut short reads nothing.
  const Bytes cut(23, 0);
  // The fixed part needs 24 bytes, so 23 is the longest input that must still be refused.
  OdByteReader in(cut.data(), cut.size());
  OdDgDictionary::Fields out;
  EXPECT_FALSE(OdDgDictionary::readFields(in, out));
}

TEST(DictionaryFields, NamesAreWrittenAsSixteenBitUnitsWithoutTerminator)
{
  OdDgDictionary::Fields f;
  // Each byte of this handle is different, so a swapped byte order or a truncated handle would
  // show in the comparison.
  f.itemHandle = 0x1122334455667788ull;
  f.tableItemHandle = 0x99;
  f.tableWord1 = 0xABCD;
  f.tableWord2 = 7;
  f.name = OdString(L"abc");
  const Bytes bytes = OdDgDictionary::fieldBytes(f);
  // The count is in bytes, not characters: three units give 6. A terminator would make the count 8
  // and add two bytes.
  EXPECT_EQ(bytes, dictionaryFields(f.itemHandle, 0x99, 0xABCD, 7, 6, {'a', 0, 'b', 0, 'c', 0}));
  // A character beyond 16 bits keeps its low 16 bits.
  f.name = OdString(std::wstring(1, static_cast<wchar_t>(0x1F600)));
  const Bytes wide = OdDgDictionary::fieldBytes(f);
  // One unit follows the 24 fixed bytes; a surrogate pair would have taken four bytes. 0x1F600
  // loses its high part and becomes 0xF600, stored low byte first as 00 F6.
  ASSERT_EQ(wide.size(), 24u + 2u);
  EXPECT_EQ(wide[24], 0x00);
  EXPECT_EQ(wide[25], 0xF6);
}

TEST_F(Dictionary, ARecordReadsAndWritesItsFields)
{
  // Four characters of two bytes each give the count 8. The record has an even size without
  // padding, so the bytes written back can be compared with it directly.
  const Bytes record = dictionaryRecord(dictionaryFields(0x1234, 0x5678, 1, 2, 8, {'T', 0, 'r', 0, 'e', 0, 'e', 0}));
  OdDgDictionaryPtr d = readDictionary(record);
  EXPECT_EQ(d->getName(), OdString(L"Tree"));
  EXPECT_EQ(d->getItemHandle(), 0x1234u);
  EXPECT_EQ(d->getTableItemHandle(), 0x5678u);
  EXPECT_EQ(d->getTableWord1(), 1u);
  EXPECT_EQ(d->getTableWord2(), 2u);
  // Outside a database the handles name nothing.
  EXPECT_TRUE(d->getItemId().isNull());
  // The raw handle 0x5678 is still held at this point; it is the id that stays null, because an id
  // needs a database to belong to.
  EXPECT_TRUE(d->getTableItemId().isNull());
  EXPECT_FALSE(d->isRootDictionary());
  Bytes back;
  d->writeRecord(back);
  // Comparing the whole record also covers the header, the component count and both lengths, which
  // no getter above shows.
  EXPECT_EQ(back, record);

  // Setters write the fields back; a record read again gives them.
  d->setTableWord1(0x0102);
  d->setTableWord2(0x0304);
  EXPECT_TRUE(d->setName(OdString(L"Renamed")));
  Bytes changed;
  d->writeRecord(changed);
  OdDgDictionaryPtr again = readDictionary(changed);
  EXPECT_EQ(again->getName(), OdString(L"Renamed"));
  EXPECT_EQ(again->getTableWord1(), 0x0102u);
  EXPECT_EQ(again->getTableWord2(), 0x0304u);
  // The rename changes the length of the record, and the handle in front of the name must come
  // through unchanged.
  EXPECT_EQ(again->getItemHandle(), 0x1234u);
  // The file form ends after the name: 36 + 4 + 24 + 14 bytes.
  EXPECT_EQ(changed.size(), 36u + 4u + 24u + 14u);
}

TEST_F(Dictionary, ItemIdsAreHandlesOfTheDictionarysDatabase)
{
  OdDgDictionaryPtr target = make("target");
  OdDgDictionaryPtr d = make("d");
  // Taken before the setter runs, since make may already have marked the dictionary; the check
  // below is about a change of the mark, not its value.
  const bool modified = d->isModified();
  d->setItemId(target->elementId());
  EXPECT_EQ(d->getItemId(), target->elementId());
  EXPECT_EQ(d->getItemHandle(), target->elementId().getHandle());
  // No write check, no modified mark.
  EXPECT_EQ(d->isModified(), modified);
  d->setItemId(OdDgElementId());
  // Handle 0 is the stored form of a null id.
  EXPECT_EQ(d->getItemHandle(), 0u);
  d->setTableItemId(target->elementId());
  EXPECT_EQ(d->getTableItemId(), target->elementId());

  // A dictionary outside any database takes the id's database.
  OdDgDictionaryPtr loose = OdDgDictionary::createObject();
  EXPECT_EQ(loose->database(), nullptr);
  // The id brings its database along. A bare handle could not be turned back into an id while the
  // dictionary has no database.
  loose->setItemId(target->elementId());
  EXPECT_EQ(loose->database(), db.get());
  EXPECT_EQ(loose->getItemId(), target->elementId());

  // The table item setter checks write access; the item setter does not.
  d->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { d->setTableItemId(OdDgElementId()); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { d->setTableWord1(1); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { d->setName(OdString(L"x")); }), eNotOpenForWrite);
  // This passes on the same object that has just refused three other setters, so a caller can't
  // rely on the open mode to protect the item id.
  EXPECT_EQ(codeOf([&] { d->setItemId(target->elementId()); }), eOk);
}

TEST_F(Dictionary, LookupIsExactAndOnlyAmongDirectEntries)
{
  OdDgDictionaryPtr root = make("root");
  OdDgDictionaryPtr a = make("Alpha", root.get());
  // Deep is an entry of Alpha and so two levels below root; the checks on root show that neither
  // getAt nor has descends.
  OdDgDictionaryPtr deep = make("Deep", a.get());
  EXPECT_EQ(root->getAt(OdString(L"Alpha")), a->elementId());
  EXPECT_TRUE(root->getAt(OdString(L"alpha")).isNull());
  EXPECT_TRUE(root->getAt(OdString(L"Deep")).isNull());
  EXPECT_EQ(a->getAt(OdString(L"Deep")), deep->elementId());
  EXPECT_TRUE(root->has(a->elementId()));
  EXPECT_FALSE(root->has(deep->elementId()));
  EXPECT_EQ(a->ownerId(), root->elementId());
  // The first entry is looked at even when erased.
  db->eraseElement(a->elementId(), true);
  // Alpha is root's sole entry and therefore its first. A hit from getAt or has is thus no proof
  // that the entry is still alive.
  EXPECT_EQ(root->getAt(OdString(L"Alpha")), a->elementId());
  EXPECT_TRUE(root->has(a->elementId()));
}

TEST_F(Dictionary, NamesAreUniqueAmongTheEntriesOfADictionary)
{
  OdDgDictionaryPtr root = make("root");
  OdDgDictionaryPtr a = make("A", root.get());
  OdDgDictionaryPtr b = make("B", root.get());
  struct Case
  {
    OdDgDictionary* d;
    const wchar_t* name;
    // True when setName is expected to accept the name, not when a sibling already has it.
    bool taken;
  } cases[] = {
      {b.get(), L"A", false},                    // a sibling's name
      {b.get(), L"B", true},                     // its own
      {b.get(), L"a", true},                     // letter case counts
      {root.get(), L"A", true},                  // no owner: anything
  };
  // The cases share their objects, so their order counts: the refused "A" leaves b as "B", which
  // makes the second case a rename to its own name, and the third then turns b into "a".
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(OdString(c.name)).c_str());
    const OdString before = c.d->getName();
    EXPECT_EQ(c.d->setName(OdString(c.name)), c.taken);
    // A refused rename must leave the old name in place, not an empty or half-changed one.
    EXPECT_EQ(c.d->getName(), c.taken ? OdString(c.name) : before);
  }
  // An owner that is no dictionary does not restrict the name.
  OdDgDictionaryTablePtr table = OdDgDictionaryTable::createObject();
  // The table has to be in the database first, as it is by its element id that the dictionary
  // below names its owner.
  db->addElement(table.get(), 0);
  OdDgDictionaryPtr underTable = make("x");
  // The owner is stored directly because add accepts dictionaries alone and could not set up a
  // table as parent.
  underTable->storeOwnerId(table->elementId());
  EXPECT_TRUE(underTable->setName(OdString(L"A")));
}

TEST_F(Dictionary, EntriesAreDictionariesOnly)
{
  OdDgDictionaryPtr root = make("root");
  OdDgDictionaryTablePtr table = OdDgDictionaryTable::createObject();
  EXPECT_EQ(codeOf([&] { root->add(table.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { root->add(nullptr); }), eNullObjectPointer);
  // Both refused calls must throw before the list of entries is touched.
  EXPECT_TRUE(root->childIds().empty());
  EXPECT_TRUE(root->acceptsChildClass(OdDgDictionary::desc()));
  EXPECT_FALSE(root->acceptsChildClass(OdDgDictionaryTable::desc()));
  // The element's own answer is the dictionary's, asked as any element.
  const OdDgElement& asElement = *root;
  // Asked through a base class reference, so a dictionary's override must be the one that answers,
  // whatever type the caller holds.
  EXPECT_FALSE(asElement.acceptsChildClass(OdDgDictionaryTable::desc()));
  // A new entry joins the dictionary's database.
  OdDgDictionaryPtr entry = OdDgDictionary::createObject();
  root->add(entry.get());
  EXPECT_EQ(entry->database(), db.get());
  // Another database's dictionary is refused.
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdDgDictionaryPtr foreign = OdDgDictionary::createObject();
  other->addElement(foreign.get(), 0);
  // An element that already belongs to another database is not moved over; the earlier entry could
  // join because it had no database yet.
  EXPECT_EQ(codeOf([&] { root->add(foreign.get()); }), eWrongDatabase);
  root->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { root->add(OdDgDictionary::createObject().get()); }), eNotOpenForWrite);
}

TEST_F(Dictionary, RemovingTakesOnlyEntriesOff)
{
  OdDgDictionaryPtr root = make("root");
  OdDgDictionaryPtr a = make("A", root.get());
  OdDgDictionaryPtr stranger = make("S");
  // Removing an id that is no entry, or a null id, is silently ignored: it neither throws nor
  // changes the order of the list.
  const std::vector<OdDgElementId> before = root->childIds();
  root->remove(stranger->elementId());
  root->remove(OdDgElementId());
  EXPECT_EQ(root->childIds(), before);
  root->remove(a->elementId());
  EXPECT_TRUE(root->childIds().empty());
  EXPECT_FALSE(root->hasEntries());
}

TEST_F(Dictionary, EntriesAreCountedAndWalkedPastErasedOnes)
{
  OdDgDictionaryPtr root = make("root");
  EXPECT_FALSE(root->hasEntries());
  OdDgDictionaryPtr a = make("A", root.get());
  EXPECT_TRUE(root->hasEntries());
  db->eraseElement(a->elementId(), true);
  // The erased entry has not been removed, yet it no longer counts, so hasEntries can be false
  // while child ids remain.
  EXPECT_FALSE(root->hasEntries());

  OdDgDictionaryPtr b = make("B", root.get());
  // A comes before B but is erased, so the new iterator must already stand on B without a first
  // call of next.
  OdDgDictionaryIteratorPtr it = root->createDictionaryIterator();
  ASSERT_FALSE(it->done());
  EXPECT_EQ(it->entryId(), b->elementId());
  EXPECT_EQ(it->entryName(), OdString(L"B"));
  EXPECT_EQ(it->openEntry().get(), b.get());
  EXPECT_EQ(it->object().get(), static_cast<OdRxObject*>(b.get()));
  // One entry: the step reaches the end and says so.
  EXPECT_TRUE(it->next());
  EXPECT_TRUE(it->done());
  // Past the end the accessors give null or empty values instead of throwing.
  EXPECT_TRUE(it->entryId().isNull());
  EXPECT_TRUE(it->entryName().isEmpty());
  EXPECT_TRUE(it->openEntry().isNull());
  EXPECT_TRUE(it->object().isNull());

  // An entry that is no dictionary has no name.
  OdDgDictionaryTablePtr table = OdDgDictionaryTable::createObject();
  db->addElement(table.get(), 0);
  OdDgDictionaryPtr mixed = make("mixed");
  // The child id is appended directly because add would refuse the table with eNotThatKindOfClass.
  mixed->appendChildId(table->elementId());
  OdDgDictionaryIteratorPtr m = mixed->createDictionaryIterator();
  ASSERT_FALSE(m->done());
  EXPECT_TRUE(m->entryName().isEmpty());
  // The iterator still hands out the foreign element, so a caller that needs a dictionary has to
  // check the cast.
  EXPECT_EQ(m->openEntry(kDgForWrite).get(), table.get());
}

TEST_F(Dictionary, TheRootIsTheDatabasesOwn)
{
  OdDgElementPtr root = db->getRootDictionary(kDgOpenForWrite);
  OdDgDictionary* d = dynamic_cast<OdDgDictionary*>(root.get());
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isRootDictionary());
  // Being in the same database without an owner is not enough to be the root, and a dictionary
  // outside any database is not one either.
  EXPECT_FALSE(make("other")->isRootDictionary());
  EXPECT_FALSE(OdDgDictionary::createObject()->isRootDictionary());
}

TEST_F(Dictionary, ACloneCopiesItsEntries)
{
  OdDgDictionaryPtr root = make("root");
  make("A", root.get());
  OdDgDictionaryPtr b = make("B", root.get());
  make("C", b.get());
  // The clone goes into the source's database under ids of its own, with the whole tree below it:
  // A and B as direct entries and C inside the copied B.
  OdDgElementPtr copy = root->clone();
  OdDgDictionary* c = dynamic_cast<OdDgDictionary*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->database(), db.get());
  EXPECT_NE(c->elementId(), root->elementId());
  EXPECT_EQ(c->getName(), OdString(L"root"));
  ASSERT_EQ(c->childIds().size(), 2u);
  const OdDgElementId copyB = c->getAt(OdString(L"B"));
  ASSERT_FALSE(copyB.isNull());
  EXPECT_NE(copyB, b->elementId());
  OdDgDictionary* cb = dynamic_cast<OdDgDictionary*>(copyB.openObject().get());
  ASSERT_NE(cb, nullptr);
  EXPECT_FALSE(cb->getAt(OdString(L"C")).isNull());
  // Owners must point into the copy; an owner id carried over unchanged would tie the copied B to
  // the source tree.
  EXPECT_EQ(cb->ownerId(), c->elementId());
  // The source keeps its own entries.
  EXPECT_EQ(root->childIds().size(), 2u);
}

TEST_F(Dictionary, ConvertedTableRecordsKeepTheirFieldsInTheirRecord)
{
  OdDgDictionaryTableRecordPtr record = OdDgDictionaryTableRecord::createObject();
  record->setName(OdString(L"Named"));
  record->setItemId(OdDgElementId());
  EXPECT_EQ(record->getItemHandle(), 0u);
  // The record's own data are the item handle alone; the name is in the
  // string linkage of key 1.
  OdDgDictionaryPtr target = make("target");
  record->setItemId(target->elementId());
  EXPECT_EQ(record->getItemHandle(), target->elementId().getHandle());
  const OdDgByteArray own = record->ownData();
  // Eight bytes are exactly one handle, so the name can't be part of them.
  ASSERT_EQ(own.size(), 8u);
  EXPECT_EQ(OdByteReader(own.data(), own.size()).u64At(0), target->elementId().getHandle());
  EXPECT_EQ(record->getStringLinkageText(1), OdString(L"Named"));

  // A dictionary that takes the record over reads its name and item from
  // it, and writes changes back into it.
  OdDgDictionaryPtr d = OdDgDictionary::createObject();
  d->copyRecordFrom(*record);
  EXPECT_EQ(d->getName(), OdString(L"Named"));
  EXPECT_EQ(d->getItemHandle(), target->elementId().getHandle());
  EXPECT_TRUE(d->setName(OdString(L"Other")));
  // After taking over a table record, setName must update the linkage too, or the next write would
  // bring back "Named".
  EXPECT_EQ(d->getStringLinkageText(1), OdString(L"Other"));
  d->setItemId(OdDgElementId());
  OdDgByteArray r;
  d->writeRecord(r);
  // In this form the handle follows the 36 header bytes directly, while a dictionary record has
  // its component count there and the item handle at byte 40. Byte 16 holds 9 instead of 250, so
  // the dictionary keeps writing the form it took over.
  EXPECT_EQ(OdByteReader(r.data(), r.size()).u64At(36), 0u);
  EXPECT_EQ(r[4], 95);
  EXPECT_EQ(r[16], 9);
}

TEST_F(Dictionary, DictionaryTablesKeepTwoWordsAndAHandle)
{
  OdDgDictionaryTablePtr table = OdDgDictionaryTable::createObject();
  EXPECT_EQ(table->getWord1(), 0u);
  EXPECT_EQ(table->getWord2(), 0u);
  EXPECT_EQ(table->getItemHandle(), 0u);
  table->setWord1(3);
  table->setWord2(4);
  table->setItemHandle(0x1122334455667788ull);
  EXPECT_EQ(table->getWord1(), 3u);
  EXPECT_EQ(table->getWord2(), 4u);
  EXPECT_EQ(table->getItemHandle(), 0x1122334455667788ull);
  OdDgByteArray r;
  table->writeRecord(r);
  OdByteReader in(r.data(), r.size());
  // The two words sit at bytes 40 and 42 and the handle at 44, the reverse of a dictionary record,
  // where the two handles come before the words.
  EXPECT_EQ(in.u16At(40), 3u);
  EXPECT_EQ(in.u16At(42), 4u);
  EXPECT_EQ(in.u64At(44), 0x1122334455667788ull);
  EXPECT_TRUE(table->getItemId().isNull());   // outside a database
  db->addElement(table.get(), 0);
  OdDgDictionaryPtr target = make("t");
  table->setItemId(target->elementId());
  EXPECT_EQ(table->getItemId(), target->elementId());
}

TEST_F(Dictionary, ASavedTreeKeepsNamesItemsAndTableValues)
{
  OdDgElementPtr rootElement = db->getRootDictionary(kDgOpenForWrite);
  OdDgDictionary* root = dynamic_cast<OdDgDictionary*>(rootElement.get());
  ASSERT_NE(root, nullptr);
  OdDgDictionaryPtr outer = OdDgDictionary::createObject();
  // Here the entry is added before it is named, so setName runs with an owner and checks the
  // siblings; its result is therefore asserted.
  root->add(outer.get());
  ASSERT_TRUE(outer->setName(OdString(L"Outer")));
  outer->setTableWord1(11);
  outer->setTableWord2(12);
  OdDgDictionaryPtr inner = OdDgDictionary::createObject();
  outer->add(inner.get());
  ASSERT_TRUE(inner->setName(OdString(L"Inner")));
  // The item points at another element of the same file, so the read has to bring back a handle
  // that resolves to the right element.
  inner->setItemId(outer->elementId());

  // The process id keeps test runs that go on at the same time from writing to the same file.
  const std::string path = "/tmp/vt_dgn_dictionary_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  // Deleted before the first assertion on the result, so that a failed one doesn't leave the file
  // behind.
  std::remove(path.c_str());
  OdDgDictionary* backRoot = dynamic_cast<OdDgDictionary*>(back->getRootDictionary().get());
  ASSERT_NE(backRoot, nullptr);
  const OdDgElementId o = backRoot->getAt(OdString(L"Outer"));
  ASSERT_FALSE(o.isNull());
  OdDgDictionaryPtr backOuter = OdDgDictionary::cast(o.openObject().get());
  ASSERT_FALSE(backOuter.isNull());
  EXPECT_EQ(backOuter->getTableWord1(), 11u);
  EXPECT_EQ(backOuter->getTableWord2(), 12u);
  EXPECT_FALSE(backOuter->getSourceTableId().isNull());
  const OdDgElementId i = backOuter->getAt(OdString(L"Inner"));
  ASSERT_FALSE(i.isNull());
  OdDgDictionaryPtr backInner = OdDgDictionary::cast(i.openObject().get());
  EXPECT_EQ(backInner->getItemId(), o);
}

TEST_F(Dictionary, TheTreesOfTheTestDrawingsReadByName)
{
  int trees = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& file, const std::string& path) {
    OdDgDictionary* root = dynamic_cast<OdDgDictionary*>(file->getRootDictionary().get());
    // A drawing without a root dictionary is passed over and not counted in `trees`.
    if (!root)
      return;
    SCOPED_TRACE(path);
    ++trees;
    EXPECT_TRUE(root->isRootDictionary());
    for (OdDgDictionaryIteratorPtr it = root->createDictionaryIterator(); !it->done(); it->next())
    {
      OdDgDictionaryPtr entry = OdDgDictionary::cast(it->openEntry().get());
      // A failed assertion leaves just this call of the lambda, not the test.
      ASSERT_FALSE(entry.isNull());
      // The name a table record keeps in its string linkage.
      EXPECT_FALSE(entry->getName().isEmpty());
      EXPECT_EQ(entry->getName(), entry->getStringLinkageText(1));
      EXPECT_EQ(it->entryName(), entry->getName());
      // Looking the name up gives this same entry, which would fail if an earlier sibling had the
      // same name.
      EXPECT_EQ(root->getAt(entry->getName()), entry->elementId());
    }
  });
  // Without drawings `trees` stays 0, so the test is skipped before the minimum of 7 is checked.
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data";
  EXPECT_GE(trees, 7);
}

TEST_F(Dictionary, CopiesNameTheCopiesOfTheirItems)
{
  OdDgDatabasePtr into = services->createDatabase();
  into->initialize();
  OdDgDictionaryPtr a = make("a");
  OdDgDictionaryPtr b = make("b");
  // Three extra elements shift the handles in the second database. With equal handles, a reference
  // that was never translated would look like a translated one.
  for (int i = 0; i < 3; ++i)
    into->addElement(OdDgDictionary::createObject().get(), 0);
  OdDgDictionaryPtr a2 = OdDgDictionary::createObject();
  OdDgDictionaryPtr b2 = OdDgDictionary::createObject();
  into->addElement(a2.get(), 0);
  into->addElement(b2.get(), 0);
  ASSERT_NE(a2->elementId().getHandle(), a->elementId().getHandle());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(into.get());
  mapping->assign(OdDgIdPair(a->elementId(), a2->elementId(), true));
  mapping->assign(OdDgIdPair(b->elementId(), b2->elementId(), true));

  // A copy still naming the source's elements, in the other file.
  OdDgDictionaryPtr copy =
      readDictionary(dictionaryRecord(dictionaryFields(a->elementId().getHandle(), b->elementId().getHandle(), 0, 0, 0, {})));
  // The raw handles came from the first database, so until they are translated they don't name the
  // intended elements here.
  into->addElement(copy.get(), 0);
  std::vector<OdDgElementId> reported;
  OdDgDictionaryPtr source = make("s");
  source->setItemId(a->elementId());
  source->setTableItemId(b->elementId());
  source->collectReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  // The item is reported before the table item, and each of them once.
  EXPECT_EQ(reported, (std::vector<OdDgElementId>{a->elementId(), b->elementId()}));
  // Each handle is looked up in the mapping as an id of the origin database and replaced by its
  // partner in the destination, here a by a2 and b by b2.
  copy->translateReferences(*mapping);
  EXPECT_EQ(copy->getItemId(), a2->elementId());
  EXPECT_EQ(copy->getTableItemId(), b2->elementId());

  // The table record maps its one handle the same way.
  OdDgDictionaryTableRecordPtr record = OdDgDictionaryTableRecord::createObject();
  record->setItemId(a->elementId());
  into->addElement(record.get(), 0);
  record->translateReferences(*mapping);
  EXPECT_EQ(record->getItemId(), a2->elementId());
}
