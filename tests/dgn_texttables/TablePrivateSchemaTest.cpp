// The text tables' private schema prototype: its fixed definition as made
// in a database without one, its index, and the table hooks that find or
// make it before a save and report it for a copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include "cloning/DgCloneFilers.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTables.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgSchemaDescription.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "texttables/DgTablePrivateSchema.h"
#include "texttables/DgTablePrototype.h"
#include "texttables/DgTablePrototypeSchemas.h"
#include "SchemaFixtures.h"
#include "TableSaveFixtures.h"

using namespace schematest;
using tablesave::binaryOf;

namespace
{
OdDgPrototypeElementPtr privateSchemaOf(OdDgDatabase* db)
{
  const OdDgElementId id = db->getPrototypeElementTable()->getAt(L"TextTableElementPrivateSchema");
  return id.isNull() ? OdDgPrototypeElementPtr() : OdDgPrototypeElement::cast(id.openObject().get());
}

struct Description
{
  OdUInt32 nullFlags;
  OdDgTableSchemaDescriptionItemPtr item;
};

std::vector<Description> descriptionsOf(const OdDgElement& e, OdDgDatabase* db)
{
  std::vector<Description> out;
  for (const OdDgXAttributeEntry& x : e.getXAttributes(0xEC5C0000))
  {
    OdDgSchemaDescriptionXAttributePtr d = OdDgSchemaDescriptionXAttribute::createObject();
    d->readRawData(binaryOf(x.data), db);
    EXPECT_EQ(x.xAttributeId, out.size() + 1) << "entries are numbered in order";
    EXPECT_EQ(0, d->getPrototypeId());
    EXPECT_EQ(2, d->getSchemaId());
    EXPECT_EQ(1u, d->getHeaderWord1());
    EXPECT_EQ(0u, d->getHeaderWord2());
    out.push_back({d->getNullFlags(), OdDgTableSchemaDescriptionItem::cast(d->getItem())});
  }
  return out;
}

OdUInt32 sizeOf(OdUInt32 type)
{
  return type == 2 ? 1 : type == 4 ? 8 : type == 5 ? 4 : type == 8 ? 24 : 0;
}

class TablePrivateSchema : public tablesave::TableInDatabase
{
protected:
  void addPrototype(OdUInt16 index, const wchar_t* name)
  {
    OdDgPrototypeElementPtr p = OdDgPrototypeElement::createObject();
    p->setIndex(index);
    p->setName(name);
    db->getPrototypeElementTable(kDgOpenForWrite)->add(p.get());
  }
};
} // namespace

TEST_F(TablePrivateSchema, TheMadePrototypeHoldsTheFixedDefinition)
{
  EXPECT_EQ(0, getTablePrivateSchemaIndex(db.get()));
  const OdUInt16 index = createTablePrivateSchema(db.get());
  EXPECT_EQ(1, index);
  EXPECT_EQ(1, getTablePrivateSchemaIndex(db.get()));
  OdDgPrototypeElementPtr p = privateSchemaOf(db.get());
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(OdString(L"TextTableElementPrivateSchema"), p->getName());
  EXPECT_EQ(1, p->getIndex());
  EXPECT_EQ(2, p->getFirstSetting());
  EXPECT_EQ(5, p->getSecondSetting());

  // The extended type marker.
  const auto types = p->getXAttributes(0x56EC0000);
  ASSERT_EQ(1u, types.size());
  EXPECT_EQ(1u, types[0].xAttributeId);

  // 82 descriptions: a class entry, then its properties, offsets growing
  // by each type's size and presence bits counting up from 0.
  const std::vector<Description> d = descriptionsOf(*p, db.get());
  ASSERT_EQ(82u, d.size());
  const struct
  {
    const wchar_t* name;
    OdUInt16 id;
    OdUInt32 first, last, offset;
  } classes[] = {{L"CellData", 1, 1, 11, 4},   {L"ColumnData", 2, 12, 15, 4}, {L"EdgeRun", 3, 16, 21, 4},
                 {L"Fill", 4, 22, 24, 4},      {L"MergeData", 5, 25, 29, 4},  {L"RowData", 6, 30, 33, 4},
                 {L"Symbology", 7, 34, 39, 4}, {L"TableData", 0, 40, 82, 8}};
  OdUInt32 next = 1;
  for (const auto& c : classes)
  {
    SCOPED_TRACE(std::to_string(c.first));
    ASSERT_EQ(next, c.first);
    const Description& head = d[c.first - 1];
    ASSERT_FALSE(head.item.isNull());
    EXPECT_EQ(0xFFFFFEF8u, head.nullFlags);
    EXPECT_EQ(OdUInt32(OdDgTableSchemaDescriptionItem::kNullFlagsItem), head.item->getEntryKind());
    EXPECT_TRUE(head.item->getName().isEmpty());
    OdUInt32 offset = c.offset;
    for (OdUInt32 e = c.first + 1; e <= c.last; ++e)
    {
      const Description& prop = d[e - 1];
      ASSERT_FALSE(prop.item.isNull());
      EXPECT_EQ(0xFFFFFE00u, prop.nullFlags);
      EXPECT_EQ(OdUInt32(OdDgTableSchemaDescriptionItem::kProperty), prop.item->getEntryKind());
      EXPECT_EQ(offset, prop.item->getValueOffset()) << e;
      EXPECT_EQ(1ull << (e - c.first - 1), prop.item->getNullBit()) << e;
      offset += sizeOf(prop.item->getValueType());
    }
    next = c.last + 1;
  }
  // Spots of the property table: odd offsets after booleans, wide bits.
  const struct
  {
    OdUInt32 entry;
    const wchar_t* name;
    OdUInt32 type, offset;
  } spots[] = {{2, L"RowIndex", 5, 4},        {11, L"TextBlock", 9, 56},         {15, L"Width", 4, 9},
               {33, L"Height", 4, 9},         {37, L"Color", 5, 9},              {45, L"Origin", 8, 28},
               {60, L"DefaultColumnWidth", 4, 170}, {73, L"FooterColTextStyle", 5, 246},
               {82, L"TextSymbKey", 5, 310}};
  for (const auto& s : spots)
  {
    SCOPED_TRACE(s.entry);
    EXPECT_EQ(OdString(s.name), d[s.entry - 1].item->getName());
    EXPECT_EQ(s.type, d[s.entry - 1].item->getValueType());
    EXPECT_EQ(s.offset, d[s.entry - 1].item->getValueOffset());
  }
  EXPECT_EQ(1ull << 41, d[81].item->getNullBit());

  // Ten schema records of prototype index 0: description, header, one
  // item record per class with its entries under its mask.
  const auto schemas = p->getXAttributes(0xECDA0000);
  ASSERT_EQ(10u, schemas.size());
  const OdBinaryData key = OdDgTablePrototypeData::getDefaultHeaderData();
  const std::vector<OdUInt8> keyBytes = {0xDA, 0xEC, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0};
  EXPECT_EQ(keyBytes, vec(key));
  for (std::size_t i = 0; i < schemas.size(); ++i)
  {
    EXPECT_EQ(i + 1, schemas[i].xAttributeId);
    EXPECT_EQ(0, schemas[i].data[0] | schemas[i].data[1]) << "prototype index 0";
  }
  OdDgTablePrototypeDescriptionSchemaPtr description = OdDgTablePrototypeDescriptionSchema::createObject();
  description->setData(binaryOf(schemas[0].data));
  EXPECT_EQ(-16, description->getFlags());
  EXPECT_EQ(1u, description->getPrototypeId());
  EXPECT_EQ(OdString(L"TextTableElementPrivateSchema"), description->getName());
  EXPECT_EQ(vec(key), vec(description->getHeaderData()));
  OdDgTablePrototypeHeaderSchemaPtr header = OdDgTablePrototypeHeaderSchema::createObject();
  header->setData(binaryOf(schemas[1].data));
  EXPECT_EQ(vec(key), vec(header->getHeaderData()));
  for (std::size_t k = 0; k < 8; ++k)
  {
    SCOPED_TRACE(k);
    OdDgTablePrototypeItemSchemaPtr s = OdDgTablePrototypeItemSchema::createObject();
    s->setData(binaryOf(schemas[k + 2].data));
    EXPECT_EQ(-4, s->getFlags());
    EXPECT_EQ(OdString(classes[k].name), s->getName());
    EXPECT_EQ(classes[k].id, s->getSchemaId());
    const OdUInt32 n = classes[k].last - classes[k].first + 1;
    ASSERT_EQ(n, s->getDescriptionCount());
    for (OdUInt32 i = 0; i < n; ++i)
      EXPECT_EQ(classes[k].first + i, s->getDescriptionIdAt(i));
    const OdUInt64 mask = n <= 32 ? static_cast<OdUInt32>(~((1ull << n) - 1)) : ~((1ull << n) - 1);
    EXPECT_EQ(mask, s->getItemFlags());
  }

  // Its schema list is there at once.
  EXPECT_EQ(1, p->getSchemaIdByName(L"CellData"));
  EXPECT_EQ(6, p->getSchemaIdByName(L"RowData"));
  EXPECT_EQ(0, p->getSchemaIdByName(L"TableData"));
  EXPECT_EQ(8u, p->getSchemaCount());
}

TEST_F(TablePrivateSchema, TheIndexIsTheLowestFreeAndUndoSuspensionIsKept)
{
  addPrototype(1, L"One");
  addPrototype(2, L"Two");
  addPrototype(4, L"Four");
  for (bool suspended : {false, true})
  {
    SCOPED_TRACE(suspended);
    db->setUndoRecordingSuspended(suspended);
    const std::size_t before = db->getPrototypeElementTable()->count();
    const OdUInt16 made = createTablePrivateSchema(db.get());
    EXPECT_EQ(suspended, db->isUndoRecordingSuspended());
    EXPECT_EQ(3, made);
    if (suspended)
      EXPECT_EQ(before, db->getPrototypeElementTable()->count()) << "the one made first is answered, none added";
  }
  // The look-up finds the first of the name.
  EXPECT_EQ(3, getTablePrivateSchemaIndex(db.get()));
  EXPECT_EQ(0, createTablePrivateSchema(nullptr));
  EXPECT_EQ(0, getTablePrivateSchemaIndex(nullptr));
}

// A held prototype without a name (one whose description does not read)
// does not stand for the made one: the made one is in the table under its
// name and index, is saved, and the index answered is the one it holds.
TEST_F(TablePrivateSchema, ANamelessHeldPrototypeDoesNotStandForTheMadeOne)
{
  addPrototype(0, L"");
  const std::size_t before = db->getPrototypeElementTable()->count();
  const OdUInt16 made = createTablePrivateSchema(db.get());
  ASSERT_NE(0, made);
  EXPECT_EQ(before + 1, db->getPrototypeElementTable()->count());
  OdDgPrototypeElementPtr p = privateSchemaOf(db.get());
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(made, p->getIndex());
  EXPECT_EQ(made, getTablePrivateSchemaIndex(db.get()));
  EXPECT_EQ(8u, p->getSchemaCount());

  OdDgDatabasePtr back = reloaded(*db, "namelessheld");
  EXPECT_EQ(made, getTablePrivateSchemaIndex(back.get())) << "the prototype the data names was written";
  OdDgPrototypeElementPtr read = privateSchemaOf(back.get());
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(8u, read->getSchemaCount());
  EXPECT_EQ(1, read->getSchemaIdByName(L"CellData"));
}

// The table holds one of the name already: nothing is added and its index
// is the one answered.
TEST_F(TablePrivateSchema, AHeldPrototypeOfTheNameIsTheOneAnswered)
{
  addPrototype(6, L"TextTableElementPrivateSchema");
  const std::size_t before = db->getPrototypeElementTable()->count();
  EXPECT_EQ(6, createTablePrivateSchema(db.get()));
  EXPECT_EQ(before, db->getPrototypeElementTable()->count());
  EXPECT_EQ(6, getTablePrivateSchemaIndex(db.get()));
}

TEST_F(TablePrivateSchema, OnlyAChangedTableFindsOrMakesThePrototypeBeforeASave)
{
  OdDgTableElementPtr t = placedTable(1, 1);
  OdDgTableElementImpl& r = t->record();
  // Unchanged: the stored index stays and nothing is made.
  r.setAllDataChanged(false);
  r.prototypeId = 9;
  t->prepareForSave();
  EXPECT_EQ(9, r.prototypeId);
  EXPECT_TRUE(privateSchemaOf(db.get()).isNull());

  // Changed, none there: made under the lowest free index.
  addPrototype(1, L"Other");
  r.setDataChanged(true);
  t->prepareForSave();
  EXPECT_EQ(2, r.prototypeId);
  ASSERT_FALSE(privateSchemaOf(db.get()).isNull());
  const std::size_t prototypes = db->getPrototypeElementTable()->count();

  // Changed, one there: only its index is taken.
  r.prototypeId = 7;
  t->prepareForSave();
  EXPECT_EQ(2, r.prototypeId);
  EXPECT_EQ(prototypes, db->getPrototypeElementTable()->count());

  // Outside a database the index becomes 0.
  OdDgTableElementPtr free = OdDgTableElement::createObject();
  free->record().setDataChanged(true);
  free->prepareForSave();
  EXPECT_EQ(0, free->record().prototypeId);
}

TEST_F(TablePrivateSchema, ACopyIsToldThePrototypeAndTheStylesInUse)
{
  OdDgTableElementPtr t = placedTable(2, 2);
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(mapping.get());
  t->record().collectReferences(filer.get());
  // The prototype was made for it and reported.
  OdDgPrototypeElementPtr p = privateSchemaOf(db.get());
  ASSERT_FALSE(p.isNull());
  const std::vector<OdDgElementId> reported = filer->queue();
  EXPECT_NE(std::find(reported.begin(), reported.end(), p->elementId()), reported.end());
  // Reported again, it is not made twice.
  const std::size_t prototypes = db->getPrototypeElementTable()->count();
  OdDgWblockCloneFilerPtr again = OdDgWblockCloneFilerImpl::createObject(mapping.get());
  t->record().collectReferences(again.get());
  EXPECT_EQ(prototypes, db->getPrototypeElementTable()->count());
}

TEST(TablePrivateSchemaFiles, TheMadePrototypeAgreesWithTheStoredOne)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/ReadTableDetails_Test.dgn";
  if (access(path.c_str(), R_OK) != 0)
    GTEST_SKIP() << "no table test drawing";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr stored = services->createDatabase();
  stored->readFile(OdString(path.c_str()));
  OdDgPrototypeElementPtr real = privateSchemaOf(stored.get());
  ASSERT_FALSE(real.isNull());

  OdDgDatabasePtr made = services->createDatabase();
  made->initialize();
  createTablePrivateSchema(made.get());
  OdDgPrototypeElementPtr mine = privateSchemaOf(made.get());
  ASSERT_FALSE(mine.isNull());
  EXPECT_EQ(real->getName(), mine->getName());
  EXPECT_EQ(real->getIndex(), mine->getIndex());
  EXPECT_EQ(real->getFirstSetting(), mine->getFirstSetting());
  // The drawing's second setting (7) is a later revision's; the made one
  // keeps 5.
  EXPECT_EQ(vec(real->getHeaderData()), vec(mine->getHeaderData()));
  ASSERT_EQ(real->getSchemaCount(), mine->getSchemaCount());
  // The stored classes order their properties their own way and may carry
  // more; every made property is there by name with its type.
  for (OdUInt32 k = 0; k < mine->getSchemaCount(); ++k)
  {
    const OdDgPrototypeSchema m = mine->getSchemaAt(k);
    SCOPED_TRACE(m.getName().c_str());
    OdDgPrototypeSchema r;
    ASSERT_TRUE(real->getSchemaByName(m.getName(), r));
    ASSERT_LE(m.getItemCount(), r.getItemCount());
    for (OdUInt32 i = 1; i < m.getItemCount(); ++i)
    {
      bool found = false;
      for (OdUInt32 j = 1; j < r.getItemCount() && !found; ++j)
        if (r.getItem(j).getName() == m.getItem(i).getName())
        {
          found = true;
          EXPECT_EQ(r.getItem(j).getType(), m.getItem(i).getType()) << i;
        }
      EXPECT_TRUE(found) << i;
    }
  }
}

// A prototype given to the database's table is filed with the database's
// own prototype elements once, so that a save writes it and a read finds it
// again; one of a name the table holds is not taken.
TEST_F(TablePrivateSchema, APrototypeTheTableTakesIsSavedWithTheDrawing)
{
  addPrototype(4, L"Filed");
  const OdDgElementId filed = db->getPrototypeElementTable()->getAt(L"Filed");
  ASSERT_FALSE(filed.isNull());
  const std::vector<OdDgElementId>& listed = db->collection(kDgPrototypeElements);
  EXPECT_EQ(1, std::count(listed.begin(), listed.end(), filed));
  // Given again, and a namesake: neither is filed twice.
  OdDgElementPtr again = filed.openObject(kDgOpenForWrite);
  db->getPrototypeElementTable(kDgOpenForWrite)->add(again.get());
  addPrototype(5, L"Filed");
  EXPECT_EQ(1, std::count(listed.begin(), listed.end(), filed));
  EXPECT_EQ(1u, listed.size());
  // The private schema, made through the table as well, is listed once.
  ASSERT_NE(0, createTablePrivateSchema(db.get()));
  const OdDgElementId made = db->getPrototypeElementTable()->getAt(L"TextTableElementPrivateSchema");
  EXPECT_EQ(1, std::count(listed.begin(), listed.end(), made));

  OdDgDatabasePtr back = reloaded(*db, "prototypefiled");
  OdDgPrototypeElementTablePtr table = back->getPrototypeElementTable();
  const OdDgElementId read = table->getAt(L"Filed");
  ASSERT_FALSE(read.isNull()) << "the prototype was written";
  OdDgPrototypeElementPtr p = OdDgPrototypeElement::cast(read.openObject().get());
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(4, p->getIndex());
  EXPECT_FALSE(table->getAt(L"TextTableElementPrivateSchema").isNull());
  EXPECT_EQ(2u, back->collection(kDgPrototypeElements).size());
}

// The references every element reports come first: a copy is told the
// elements its linkages name as well as the prototype. Without a filer
// there is nothing to tell, and nothing is made.
TEST_F(TablePrivateSchema, ACopyIsToldWhatTheTableElementNamesAndNothingWithoutAFiler)
{
  OdDgTableElementPtr t = placedTable(1, 1);
  OdSmartPtr<OdDgLine3d> target = OdDgLine3d::createObject();
  db->models().front()->addElement(target.get());
  // An attach path linkage naming the line: a count at byte 8, then the
  // handles from byte 12.
  std::vector<OdUInt8> path(20, 0);
  path[8] = 1;
  const OdUInt64 handle = target->elementId().getHandle();
  for (int k = 0; k < 8; ++k)
    path[12 + k] = static_cast<OdUInt8>(handle >> (8 * k));
  ASSERT_EQ(eOk, t->addRawLinkage(0x56F1, path.data(), path.size()));

  t->record().collectReferences(nullptr);
  EXPECT_TRUE(privateSchemaOf(db.get()).isNull());

  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(mapping.get());
  t->record().collectReferences(filer.get());
  const std::vector<OdDgElementId> reported = filer->queue();
  ASSERT_FALSE(privateSchemaOf(db.get()).isNull());
  const auto line = std::find(reported.begin(), reported.end(), target->elementId());
  const auto prototype = std::find(reported.begin(), reported.end(), privateSchemaOf(db.get())->elementId());
  ASSERT_NE(line, reported.end());
  ASSERT_NE(prototype, reported.end());
  EXPECT_LT(line, prototype) << "the element's own references come first";
}
