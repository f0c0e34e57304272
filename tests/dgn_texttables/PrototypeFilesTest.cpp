// The table prototypes of the test drawings loaded from their
// X-attributes: the text table's private prototype with its eight data
// kinds, every prototype of the drawings that keep some, and their stored
// form kept as it was by an unedited save and rebuilt to the same schemas
// by an edited one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "texttables/DgSchemaDescription.h"
#include "texttables/DgTablePrototype.h"
#include "texttables/DgTablePrototypeSchemas.h"
#include "OdAnsiString.h"
#include "SchemaFixtures.h"

using namespace schematest;

namespace
{
// Nothing is checked here: the caller passes the path to readable before reading it. File names
// with spaces, such as the complex element sample, need no quoting since no shell sees them.
std::string drawing(const char* name)
{
  return std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + name;
}

// Asks only for read permission, so an absent drawing lets a test skip or move on, while a drawing
// that is present but cannot be loaded still shows up as a failure in the test that reads it.
bool readable(const std::string& path)
{
  return access(path.c_str(), R_OK) == 0;
}

// Walks the whole prototype table in its iterator's order and keeps what casts to a prototype
// element; anything else is passed over. The order matters to callers: with two prototypes of one
// index, the earlier one comes first in the result.
std::vector<OdDgPrototypeElementPtr> prototypesOf(OdDgDatabase* db)
{
  std::vector<OdDgPrototypeElementPtr> out;
  OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable();
  for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
  {
    OdDgPrototypeElementPtr p = OdDgPrototypeElement::cast(it->item().openObject().get());
    if (!p.isNull())
      out.push_back(p);
  }
  return out;
}

// Stored entries hold their bytes as OdDgXAttributeBytes, while setData and createFromRawData take
// OdBinaryData, so the bytes are copied over one by one.
OdBinaryData binary(const OdDgXAttributeBytes& b)
{
  OdBinaryData d;
  for (OdUInt8 x : b)
    d.push_back(x);
  return d;
}
} // namespace

TEST(PrototypeFiles, TheTableDrawingsPrivatePrototypeHoldsItsEightKinds)
{
  const std::string path = drawing("ReadTableDetails_Test.dgn");
  if (!readable(path))
    GTEST_SKIP() << "no table test drawing";
  // Declared ahead of the services and the database, so that it is destroyed after them: locals go
  // in reverse order.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable();
  const OdDgElementId id = table->getAt(L"TextTableElementPrivateSchema");
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(0x458u, id.getHandle());
  OdDgPrototypeElementPtr p = OdDgPrototypeElement::cast(id.openObject().get());
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(1, p->getIndex());
  // Look-up by name and look-up by index must lead to the same element.
  EXPECT_EQ(id, table->getAtIndex(1));
  // Loading must not mark the record as changed. Were it marked, the unedited save further down
  // would rebuild the attributes instead of leaving the stored ones.
  EXPECT_FALSE(p->record().isChanged());
  // Only eight of these ten entries are item records, one for each schema; the scan below tells
  // them apart by byte 2.
  EXPECT_EQ(10u, p->getXAttributes(0xECDA0000).size());
  EXPECT_EQ(92u, p->getXAttributes(0xEC5C0000).size());

  const struct
  {
    // The id serves twice below: as the schema id, and as the position for getSchemaAt. Both work
    // because this prototype's ids run from 0 to 7 without a gap.
    const wchar_t* name;
    OdInt32 id;
  } kinds[] = {{L"TableData", 0}, {L"EdgeRun", 1},    {L"Fill", 2},     {L"RowData", 3},
               {L"ColumnData", 4}, {L"Symbology", 5}, {L"CellData", 6}, {L"MergeData", 7}};
  ASSERT_EQ(8u, p->getSchemaCount());
  OdUInt32 items = 0;
  for (const auto& k : kinds)
  {
    SCOPED_TRACE(k.id);
    EXPECT_EQ(k.id, p->getSchemaIdByName(k.name));
    OdDgPrototypeSchema s;
    ASSERT_TRUE(p->getSchema(static_cast<OdUInt16>(k.id), s));
    EXPECT_EQ(OdString(k.name), s.getName());
    EXPECT_EQ(OdString(k.name), p->getSchemaAt(static_cast<OdUInt32>(k.id)).getName());
    // Summed over the eight schemas so that the total can be set against the 92 description
    // entries counted above.
    items += s.getItemCount();
  }
  // Every description names one item.
  EXPECT_EQ(92u, items);
  OdDgPrototypeSchema tableData;
  ASSERT_TRUE(p->getSchemaByName(L"TableData", tableData));
  // TableData alone takes 52 of the 92 items, which leaves 40 for the other seven schemas.
  ASSERT_EQ(52u, tableData.getItemCount());
  EXPECT_EQ(101, tableData.getItem(0).getType());
  EXPECT_EQ(OdString(L"AnnScale"), tableData.getItem(1).getName());
  EXPECT_EQ(4, tableData.getItem(1).getType());
  // The layout the records are read by is the prototype's own, whole.
  const OdDgTablePrototypeData data = p->getPrototypeData();
  EXPECT_EQ(1, data.getPrototypeId());
  EXPECT_EQ(8u, data.getSchemaCount());
  OdDgPrototypeSchema cellData;
  ASSERT_TRUE(data.getSchema(6, cellData));
  EXPECT_EQ(OdString(L"CellData"), cellData.getName());

  // The stored item record of TableData lists its 52 descriptions under
  // the 64-bit mask.
  bool seen = false;
  // The record is found by decoding each candidate and comparing its name, so the test does not
  // depend on the order in which the entries are stored.
  for (const OdDgXAttributeEntry& x : p->getXAttributes(0xECDA0000))
  {
    // The size test comes first so that byte 2 is read only where it exists.
    if (x.data.size() < 4 || x.data[2] != 1)
      continue;
    OdDgTablePrototypeItemSchemaPtr s = OdDgTablePrototypeItemSchema::createObject();
    s->setData(binary(x.data));
    if (s->getName() != OdString(L"TableData"))
      continue;
    seen = true;
    EXPECT_EQ(52u, s->getDescriptionCount());
    // The mask has its top 12 bits set and the low 52 clear, one clear bit for each of the 52
    // descriptions: 64 - 52 = 12.
    EXPECT_EQ(0xFFF0000000000000ull, s->getItemFlags());
    // Written again, the record is the stored one.
    EXPECT_EQ(x.data, std::vector<OdUInt8>(vec(s->getData())));
  }
  // Without this check a scan that matched no record would pass, since the expectations above sit
  // inside the loop.
  EXPECT_TRUE(seen);

  // An unedited save keeps every stored byte; an edited one rebuilds the
  // records, which load back to the same schemas.
  const std::vector<OdDgXAttributeEntry> before = p->getAllXAttributes();
  OdDgPrototypeElementPtr w = OdDgPrototypeElement::cast(id.openObject(kDgOpenForWrite).get());
  ASSERT_FALSE(w.isNull());
  // Called directly, so the save step is tested without writing a file. Opening for write alone
  // must not count as an edit.
  w->prepareForSave();
  const std::vector<OdDgXAttributeEntry> after = w->getAllXAttributes();
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(before[i].data, after[i].data);

  // The edited case runs on a separate element that is never added to the database, which leaves p
  // untouched as the reference for the final comparison. The attributes have to be set before
  // loadSchemas, which reads the schemas from them.
  OdDgPrototypeElementPtr copy = OdDgPrototypeElement::createObject();
  copy->setXAttributeSet(w->xAttributeSet());
  copy->record().loadSchemas(*copy);
  // No schema is really altered; marking the record is enough to make prepareForSave rebuild the
  // entries.
  copy->record().setChanged(true);
  copy->prepareForSave();
  // This element is given nothing but the rebuilt attribute set, so the name, index and schemas
  // checked below must all have come through it.
  OdDgPrototypeElementPtr back = OdDgPrototypeElement::createObject();
  back->setXAttributeSet(copy->xAttributeSet());
  back->record().loadSchemas(*back);
  EXPECT_EQ(92u, back->getXAttributes(0xEC5C0000).size());
  EXPECT_EQ(OdString(L"TextTableElementPrivateSchema"), back->getName());
  EXPECT_EQ(1, back->getIndex());
  ASSERT_EQ(8u, back->getSchemaCount());
  for (OdUInt32 k = 0; k < 8; ++k)
  {
    const OdDgPrototypeSchema a = p->getSchemaAt(k), b = back->getSchemaAt(k);
    SCOPED_TRACE(k);
    EXPECT_EQ(a.getName(), b.getName());
    // An assertion rather than an expectation, because the loop below indexes both schemas by the
    // count of the first.
    ASSERT_EQ(a.getItemCount(), b.getItemCount());
    for (OdUInt32 i = 0; i < a.getItemCount(); ++i)
    {
      EXPECT_EQ(a.getItem(i).getType(), b.getItem(i).getType());
      EXPECT_EQ(a.getItem(i).getName(), b.getItem(i).getName());
    }
  }
}

TEST(PrototypeFiles, EveryStoredPrototypeLoadsWithAllItsSchemas)
{
  const char* files[] = {"ReadTableDetails_Test.dgn", "CellsCountSample.dgn", "ParametricCellOnCurveSample.dgn",
                         "Barrier.cel", "exampleCells.cel", "Complex Element Sample dataset.dgn"};
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Two counters, because the expected total of prototypes holds only when every listed file was
  // there to be opened.
  std::size_t prototypes = 0, opened = 0;
  for (const char* name : files)
  {
    const std::string path = drawing(name);
    if (!readable(path))
      continue;
    ++opened;
    SCOPED_TRACE(name);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    for (const OdDgPrototypeElementPtr& p : prototypesOf(db.get()))
    {
      ++prototypes;
      SCOPED_TRACE(std::string(OdAnsiString(p->getName()).c_str()));
      EXPECT_FALSE(p->getName().isEmpty());
      EXPECT_NE(0, p->getIndex());
      // One schema per stored item record, each item from its description.
      std::size_t records = 0, described = 0;
      for (const OdDgXAttributeEntry& x : p->getXAttributes(0xECDA0000))
        if (x.data.size() > 4 && x.data[0] == 0 && x.data[1] == 0 && x.data[2] == 1 && x.data[3] == 0)
        {
          ++records;
          OdDgTablePrototypeItemSchemaPtr s = OdDgTablePrototypeItemSchema::createObject();
          s->setData(binary(x.data));
          OdDgPrototypeSchema schema;
          // Looked up by the id decoded from the record, not by position, so a prototype whose ids
          // have gaps is checked properly too.
          ASSERT_TRUE(p->getSchema(static_cast<OdUInt16>(s->getSchemaId()), schema));
          EXPECT_EQ(s->getName(), schema.getName());
          EXPECT_EQ(s->getDescriptionCount(), schema.getItemCount());
          described += schema.getItemCount();
        }
      EXPECT_EQ(records, p->getSchemaCount());
      // Descriptions and items must balance across the whole prototype: a description that no
      // schema took up, or an item without one, makes the two sums differ.
      EXPECT_EQ(p->getXAttributes(0xEC5C0000).size(), described);
      // The first prototype of the index answers for it (one drawing keeps
      // two of one index).
      OdDgPrototypeElementPtr first =
          OdDgPrototypeElement::cast(db->getPrototypeElementTable()->getAtIndex(p->getIndex()).openObject().get());
      ASSERT_FALSE(first.isNull());
      // Only the index is compared, not the element id: for the second of two prototypes sharing
      // an index, the table answers with the other one.
      EXPECT_EQ(p->getIndex(), first->getIndex());
    }
  }
  if (opened == 0)
    GTEST_SKIP() << "no prototype test drawings";
  // With a file missing the total would be lower for no fault of the loader, so it is checked only
  // for the full set.
  if (opened == sizeof(files) / sizeof(files[0]))
    EXPECT_EQ(9u, prototypes);
}

TEST(PrototypeFiles, ADrawingsTwoPrototypesOfOneIndexLoadAsStored)
{
  const std::string path = drawing("ParametricCellOnCurveSample.dgn");
  if (!readable(path))
    GTEST_SKIP() << "no parametric cell test drawing";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  const std::vector<OdDgPrototypeElementPtr> loaded = prototypesOf(db.get());
  // Names are appended in table order, so for a shared index names[0] belongs to the prototype met
  // first and names[1] to the second.
  std::map<OdUInt16, std::vector<OdString>> byIndex;
  for (const OdDgPrototypeElementPtr& p : loaded)
    byIndex[p->getIndex()].push_back(p->getName());
  // Zero stands for "none found", which works because stored prototypes are expected to have a
  // non-zero index.
  OdUInt16 shared = 0;
  for (const auto& entry : byIndex)
    if (entry.second.size() == 2)
      shared = entry.first;
  ASSERT_NE(0, shared) << "the drawing keeps two prototypes of one index";
  // Both of one name too: the table answers the first for either look-up.
  const std::vector<OdString>& names = byIndex[shared];

  // Added through the table: a held name answers the prototype held, a
  // taken index gives way to the free one; the loaded two stay as stored.
  OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable(kDgOpenForWrite);
  const std::size_t before = table->count();
  OdDgPrototypeElementPtr again = OdDgPrototypeElement::cast(OdDgPrototypeElement::desc()->create().get());
  again->setIndex(shared);
  again->setName(names[1]);
  // The new element carries a name already held, so add returns the id of the holder and the count
  // stays as it is.
  EXPECT_EQ(table->getAt(names[1]), table->add(again.get()));
  // A null id shows that the rejected element never entered the database.
  EXPECT_TRUE(again->elementId().isNull());
  OdDgPrototypeElementPtr fresh = OdDgPrototypeElement::cast(OdDgPrototypeElement::desc()->create().get());
  fresh->setIndex(shared);
  fresh->setName(L"Fresh prototype");
  // Read before the add, because adding the prototype uses this index up.
  const OdUInt16 free = table->getFreeIndex();
  EXPECT_EQ(fresh->elementId(), table->add(fresh.get()));
  EXPECT_EQ(free, fresh->getIndex());
  // One more, not two: of the two elements passed to add, only the one with a new name was taken
  // in.
  EXPECT_EQ(before + 1, table->count());
  std::size_t stillShared = 0;
  for (const OdDgPrototypeElementPtr& p : prototypesOf(db.get()))
    stillShared += p->getIndex() == shared ? 1 : 0;
  EXPECT_EQ(2u, stillShared);
}

TEST(PrototypeFiles, EverySchemaDescriptionOfTheDrawingsWritesBackItsBytes)
{
  const char* files[] = {"ReadTableDetails_Test.dgn", "CellsCountSample.dgn", "ParametricCellOnCurveSample.dgn",
                         "Barrier.cel", "exampleCells.cel", "Complex Element Sample dataset.dgn"};
  // Runs parallel to files, so the two lists must be kept in the same order and length. The first
  // number is the 92 of the table drawing's private prototype.
  const std::size_t counts[] = {92, 239, 104, 33, 33, 32};
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::size_t opened = 0, kinds[3] = {0, 0, 0};
  for (std::size_t f = 0; f < sizeof(files) / sizeof(files[0]); ++f)
  {
    const std::string path = drawing(files[f]);
    if (!readable(path))
      continue;
    ++opened;
    SCOPED_TRACE(files[f]);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    std::size_t found = 0;
    // The ids are collected first and opened afterwards, so the walk over the stubs has ended
    // before any element is opened.
    std::vector<OdDgElementId> all;
    db->forEachStub([&](OdDgElementStub& stub) { all.push_back(OdDgElementId(&stub)); });
    for (const OdDgElementId& id : all)
    {
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      // Asked of every element, not only of those in the prototype table, so the expected counts
      // cover descriptions wherever the drawing keeps them.
      for (const OdDgXAttributeEntry& x : e->getXAttributes(0xEC5C0000))
      {
        ++found;
        // Through the registry, as elements read their X-attributes.
        OdDgXAttributePtr read = OdDgXAttribute::createFromRawData(0xEC5C0000, x.xAttributeId, binary(x.data), db.get());
        OdDgSchemaDescriptionXAttributePtr d = OdDgSchemaDescriptionXAttribute::cast(read.get());
        ASSERT_FALSE(d.isNull());
        EXPECT_EQ(x.xAttributeId, d->getXAttributeId());
        // Guards the next line too: kinds has three slots, for item types 0 to 2.
        ASSERT_LT(d->getItemType(), 3u);
        ++kinds[d->getItemType()];
        OdBinaryData back;
        d->writeRawData(back);
        const std::vector<OdUInt8> again = vec(back);
        EXPECT_EQ(x.data, again);
        // Adds a readable report to the failed comparison above: the first differing position,
        // both sizes, the kind and the stored bytes in hex. If one array is merely the start of
        // the other, the loop finds no difference and only the comparison reports.
        if (x.data != again)
          for (std::size_t i = 0; i < std::min(x.data.size(), again.size()); ++i)
            if (x.data[i] != again[i])
            {
              std::string hex;
              for (OdUInt8 b : x.data)
              {
                // Two hex digits, a space and the terminator fill the four characters exactly.
                char t[4];
                snprintf(t, sizeof t, "%02X ", b);
                hex += t;
              }
              ADD_FAILURE() << "first difference at " << i << " of " << x.data.size() << "/" << again.size()
                            << " kind " << d->getItemType() << ": " << hex;
              break;
            }
      }
    }
    EXPECT_EQ(counts[f], found);
  }
  if (opened == 0)
    GTEST_SKIP() << "no prototype test drawings";
  // The table drawings' own descriptions are all of the table kind.
  EXPECT_GE(kinds[1], 92u);
}

TEST(PrototypeFiles, ASavedDrawingKeepsItsPrototypesAndTheirEdits)
{
  const std::string path = drawing("ReadTableDetails_Test.dgn");
  if (!readable(path))
    GTEST_SKIP() << "no table test drawing";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Both halves of the test write to this path; the second overwrites the first's file.
  const std::string out = std::string(VT_BINARY_DIR) + "/dgn_test_prototypes_roundtrip.dgn";
  std::vector<OdDgXAttributeEntry> stored;
  {
    // Unedited: the file written holds the same X-attributes.
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    OdDgElementPtr p = db->getPrototypeElementTable()->getAt(L"TextTableElementPrivateSchema").openObject();
    ASSERT_FALSE(p.isNull());
    stored = p->getAllXAttributes();
    db->writeFile(OdString(out.c_str()));
    // A second database reads the file, so what is compared has been through the disk and not just
    // through memory.
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(out.c_str()));
    OdDgElementPtr q = back->getPrototypeElementTable()->getAt(L"TextTableElementPrivateSchema").openObject();
    ASSERT_FALSE(q.isNull());
    const std::vector<OdDgXAttributeEntry> again = q->getAllXAttributes();
    ASSERT_EQ(stored.size(), again.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
    {
      EXPECT_EQ(stored[i].handlerId, again[i].handlerId);
      EXPECT_EQ(stored[i].data, again[i].data);
    }
  }
  // Edited: a schema added and the name changed come back from the file,
  // with the schemas that were there.
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  // The id is taken while the old name still finds the element; after the edit a look-up by that
  // name would no longer serve.
  const OdDgElementId id = db->getPrototypeElementTable()->getAt(L"TextTableElementPrivateSchema");
  {
    // The enclosing block lets go of the pointer opened for writing before writeFile runs.
    OdDgPrototypeElementPtr p = OdDgPrototypeElement::cast(id.openObject(kDgOpenForWrite).get());
    ASSERT_FALSE(p.isNull());
    // Id 9 lies outside the 0 to 7 already in use, so setSchema adds a schema instead of replacing
    // one, and the count goes from 8 to 9.
    OdDgPrototypeSchema extra = schemaOf(9, L"Extra", {{L"Count", 5}, {L"Label", 9}});
    p->setSchema(extra);
    p->setName(L"Renamed");
  }
  db->writeFile(OdString(out.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out.c_str()));
  OdDgPrototypeElementPtr q =
      OdDgPrototypeElement::cast(back->getPrototypeElementTable()->getAt(L"Renamed").openObject().get());
  ASSERT_FALSE(q.isNull());
  EXPECT_EQ(1, q->getIndex());
  EXPECT_EQ(9u, q->getSchemaCount());
  OdDgPrototypeSchema s;
  ASSERT_TRUE(q->getSchemaByName(L"Extra", s));
  // Three items for the two fields given: one item stands ahead of them, which puts Label, of type
  // 9, at position 2.
  ASSERT_EQ(3u, s.getItemCount());
  EXPECT_EQ(9, s.getItem(2).getType());
  ASSERT_TRUE(q->getSchema(0, s));
  EXPECT_EQ(52u, s.getItemCount());
  // Each item has one description entry, so the added schema's three items join the 92 that were
  // there.
  EXPECT_EQ(92u + 3u, q->getXAttributes(0xEC5C0000).size());
  std::remove(out.c_str());
}
