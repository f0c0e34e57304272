// Table prototype elements: their values and schemas in memory, the
// ordering of a schema's items, the database's prototype table, and the
// stored form in the element's X-attributes (descriptions, description,
// header and item records) read back again.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "extensions/DgNamedControls.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTables.h"
#include "texttables/DgSchemaDescription.h"
#include "texttables/DgTablePrototype.h"
#include "texttables/DgTablePrototypeSchemas.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "../dgn_testkit/ErrorOf.h"
#include "SchemaFixtures.h"

using namespace schematest;
using dgntest::errorOf;

namespace
{
// Each description is an X-attribute of its own under this handler, and its X-attribute id is the
// number that item records list.
const OdUInt32 kDescriptions = 0xEC5C0000;
// Under this handler the X-attribute id tells the record's role: 1 is the description, 2 the
// header, and 3 onwards one item record per schema.
const OdUInt32 kRecords = 0xECDA0000;
const OdUInt32 kExtendedType = 0x56EC0000;

OdDgPrototypeElementPtr newPrototype()
{
  return OdDgPrototypeElement::createObject();
}

// Copies byte by byte, so an absent record, which arrives as an empty array, simply becomes empty
// data.
OdBinaryData binary(const OdDgXAttributeBytes& b)
{
  OdBinaryData d;
  for (OdUInt8 x : b)
    d.push_back(x);
  return d;
}


// The descriptions a saved prototype holds, by id.
std::map<OdUInt32, OdDgSchemaDescriptionXAttributePtr> descriptionsOf(const OdDgElement& e)
{
  // Keyed by X-attribute id, so the tests can look up a description by the number an item record
  // gives, whatever order the element returns them in.
  std::map<OdUInt32, OdDgSchemaDescriptionXAttributePtr> out;
  for (const OdDgXAttributeEntry& x : e.getXAttributes(kDescriptions))
  {
    OdDgSchemaDescriptionXAttributePtr d = OdDgSchemaDescriptionXAttribute::createObject();
    d->readRawData(binary(x.data), nullptr);
    out[x.xAttributeId] = d;
  }
  return out;
}

// The result is null if the description holds an item of another class, so a caller that is not
// sure of the class checks it first.
OdDgTableSchemaDescriptionItemPtr tableItem(const OdDgSchemaDescriptionXAttributePtr& x)
{
  return OdDgTableSchemaDescriptionItem::cast(x->getItem().get());
}

// The record of that X-attribute id, or empty.
OdDgXAttributeBytes recordOf(const OdDgElement& e, OdUInt32 id)
{
  for (const OdDgXAttributeEntry& x : e.getXAttributes(kRecords))
    if (x.xAttributeId == id)
      return x.data;
  return {};
}

// A second prototype reading the first one's stored form.
OdDgPrototypeElementPtr reloaded(const OdDgPrototypeElement& saved)
{
  // The X-attributes must be in place before loadSchemas, which reads them from the element passed
  // to it. Only what was stored can come back: edits made to the first prototype after its last
  // prepareForSave are not seen here.
  OdDgPrototypeElementPtr back = newPrototype();
  back->setXAttributeSet(saved.xAttributeSet());
  back->record().loadSchemas(*back);
  return back;
}

void expectSameSchema(const OdDgPrototypeSchema& a, const OdDgPrototypeSchema& b)
{
  EXPECT_EQ(a.getId(), b.getId());
  EXPECT_EQ(a.getName(), b.getName());
  // The loop indexes both schemas by the first one's count, so a difference must stop here. The
  // assertion leaves only this helper; the calling test runs on.
  ASSERT_EQ(a.getItemCount(), b.getItemCount());
  for (OdUInt32 i = 0; i < a.getItemCount(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.getItem(i).getType(), b.getItem(i).getType());
    EXPECT_EQ(a.getItem(i).getName(), b.getItem(i).getName());
    EXPECT_EQ(a.getItem(i).getParentIndex(), b.getItem(i).getParentIndex());
    EXPECT_EQ(a.getItem(i).getFlag(), b.getItem(i).getFlag());
  }
}
// A prototype of that index and name holding `schemas`, saved into its
// X-attributes.
OdDgPrototypeElementPtr storedPrototype(OdUInt16 index, const wchar_t* name,
                                        std::vector<OdDgPrototypeSchema> schemas)
{
  OdDgPrototypeElementPtr p = newPrototype();
  p->setIndex(index);
  p->setName(name);
  // setSchema may reorder the schema it is given, so it needs a modifiable object. The list is
  // taken by value, and the caller's schemas keep their order.
  for (OdDgPrototypeSchema& s : schemas)
    p->setSchema(s);
  p->prepareForSave();
  return p;
}
} // namespace

// A new prototype counts as changed before anything is set, which is why tests of the flag clear
// it first. Its header data is empty, while the default header is a separate block of 17 bytes.
TEST(TablePrototype, ANewPrototypeHoldsItsDefaults)
{
  OdDgModuleScope module;
  OdDgPrototypeElementPtr p = newPrototype();
  EXPECT_EQ(107, p->getElementType());
  EXPECT_EQ(5, p->getElementSubType());
  EXPECT_EQ(0, p->getIndex());
  EXPECT_TRUE(p->getName().isEmpty());
  EXPECT_EQ(1, p->getFirstSetting());
  EXPECT_EQ(0, p->getSecondSetting());
  EXPECT_TRUE(p->getHeaderData().isEmpty());
  EXPECT_EQ(0u, p->getSchemaCount());
  EXPECT_TRUE(p->record().isChanged());
  EXPECT_EQ(std::vector<OdUInt8>({0xDA, 0xEC, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0}),
            vec(p->getDefaultHeaderData()));
  EXPECT_EQ(std::vector<OdUInt8>(8, 0), vec(p->getElementBody()));
  // Made through its class, as the loader refines a record into one.
  OdDgPrototypeElementPtr made = OdDgPrototypeElement::cast(OdDgPrototypeElement::desc()->create().get());
  ASSERT_FALSE(made.isNull());
}

TEST(TablePrototype, SchemasAreFoundByPositionIdAndName)
{
  OdDgModuleScope module;
  OdDgPrototypeElementPtr p = newPrototype();
  // The ids go in as 7, 3, 5 and are held in ascending order, so positions 0, 1, 2 answer 3, 5, 7.
  // Two schemas share a name on purpose, to show which of them a look-up by name picks.
  OdDgPrototypeSchema late = schemaOf(7, L"Same", {{L"A", 5}});
  OdDgPrototypeSchema early = schemaOf(3, L"Same", {{L"B", 4}});
  OdDgPrototypeSchema other = schemaOf(5, L"Other", {});
  p->setSchema(late);
  p->setSchema(early);
  p->setSchema(other);
  ASSERT_EQ(3u, p->getSchemaCount());
  EXPECT_EQ(3, p->getSchemaAt(0).getId());
  EXPECT_EQ(5, p->getSchemaAt(1).getId());
  EXPECT_EQ(7, p->getSchemaAt(2).getId());
  // Past the end: a default schema.
  const OdDgPrototypeSchema none = p->getSchemaAt(3);
  EXPECT_EQ(0, none.getId());
  EXPECT_TRUE(none.getName().isEmpty());
  EXPECT_EQ(0u, none.getItemCount());

  // The id 99 is a marker: a failed look-up must return false and leave the caller's schema as it
  // was.
  OdDgPrototypeSchema found(99, L"untouched");
  EXPECT_FALSE(p->getSchema(4, found));
  EXPECT_EQ(99, found.getId());
  ASSERT_TRUE(p->getSchema(7, found));
  EXPECT_EQ(OdString(L"A"), found.getItem(1).getName());
  // Of the two schemas with this name, the one with the lower id is found, although it was added
  // second. Names are compared with letter case, and -1 means there is none.
  ASSERT_TRUE(p->getSchemaByName(L"Same", found));
  EXPECT_EQ(3, found.getId());
  EXPECT_EQ(3, p->getSchemaIdByName(L"Same"));
  EXPECT_EQ(-1, p->getSchemaIdByName(L"same"));
  EXPECT_TRUE(p->hasSchema(5));
  EXPECT_FALSE(p->hasSchema(6));
  // The plain form the schema records read holds the same.
  const OdDgTablePrototypeData data = p->getPrototypeData();
  EXPECT_EQ(3u, data.getSchemaCount());
  EXPECT_EQ(5, data.getSchemaAt(1u).getId());
  EXPECT_TRUE(data.getSchema(7, found));

  // Items past the end are defaults; edits there change nothing.
  OdDgPrototypeSchema two = schemaOf(1, L"Two", {{L"X", 5}});
  const OdDgPrototypeSchemaItem past = two.getItem(2);
  EXPECT_EQ(100, past.getType());
  EXPECT_EQ(0, past.getParentIndex());
  EXPECT_TRUE(past.getName().isEmpty());
  two.setItem(2, OdDgPrototypeSchemaItem(L"Y", 4));
  two.removeItem(5);
  EXPECT_EQ(2u, two.getItemCount());
  // Position 0 can be removed like any other; the items behind it move down by one.
  two.removeItem(0);
  ASSERT_EQ(1u, two.getItemCount());
  EXPECT_EQ(OdString(L"X"), two.getItem(0).getName());
}

// The changed flag follows the setter called, not a comparison of values: removing a schema that
// is not there still sets it. The two settings are the exception and leave the flag alone,
// although they are written to the description record when a save happens.
TEST(TablePrototype, OnlyTheStoredValuesMarkThePrototypeChanged)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    std::function<void(OdDgPrototypeElement&)> change;
    bool marks;
  };
  const Case cases[] = {
    {"first setting", [](OdDgPrototypeElement& p) { p.setFirstSetting(5); }, false},
    {"second setting", [](OdDgPrototypeElement& p) { p.setSecondSetting(6); }, false},
    {"index", [](OdDgPrototypeElement& p) { p.setIndex(3); }, true},
    {"name", [](OdDgPrototypeElement& p) { p.setName(L"N"); }, true},
    {"header data", [](OdDgPrototypeElement& p) { p.setHeaderData(bytes({1, 2})); }, true},
    {"absent schema removed", [](OdDgPrototypeElement& p) { p.removeSchema(42); }, true},
    {"schema", [](OdDgPrototypeElement& p) {
       // setSchema takes a modifiable reference, so the schema has to be a named local and not a
       // temporary.
       OdDgPrototypeSchema s(1, L"S");
       p.setSchema(s);
     }, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgPrototypeElementPtr p = newPrototype();
    // A new prototype already counts as changed; without this line the cases expected not to mark
    // it would fail.
    p->record().setChanged(false);
    c.change(*p);
    EXPECT_EQ(c.marks, p->record().isChanged());
  }
  // The settings keep their values even though they do not mark the prototype, negative ones
  // included.
  OdDgPrototypeElementPtr p = newPrototype();
  p->setFirstSetting(5);
  p->setSecondSetting(-2);
  EXPECT_EQ(5, p->getFirstSetting());
  EXPECT_EQ(-2, p->getSecondSetting());
}

// setSchema moves items of types 9 and 19 behind the others and keeps the order within each group.
// Parents are positions, so they must be renumbered: "Group" moves from 3 to 2 because "Text"
// leaves position 1, and the parent of "Member" and "Names" changes from 3 to 2 with it.
TEST(TablePrototype, FixedSizeItemsComeFirstAndParentsFollowThem)
{
  OdDgModuleScope module;
  OdDgPrototypeSchema s(4, L"Mixed");
  s.addNewItem(OdString(), 100);
  s.addNewItem(L"Text", 9);
  s.addNewItem(L"Count", 5);
  s.addNewItem(L"Group", 100);
  s.addNewItem(L"Member", 4, 3);
  s.addNewItem(L"Names", 19, 3);
  OdDgPrototypeElementPtr p = newPrototype();
  p->setSchema(s);
  // The caller's schema took the new order as well.
  const wchar_t* expected[] = {L"", L"Count", L"Group", L"Member", L"Text", L"Names"};
  const OdInt32 parents[] = {0, 0, 0, 2, 0, 2};
  OdDgPrototypeSchema stored;
  ASSERT_TRUE(p->getSchema(4, stored));
  // The same expectations hold for the caller's object and the stored copy, because setSchema
  // rewrites its argument.
  for (const OdDgPrototypeSchema* schema : {&s, &stored})
    for (OdUInt32 i = 0; i < 6; ++i)
    {
      SCOPED_TRACE(i);
      EXPECT_EQ(OdString(expected[i]), schema->getItem(i).getName());
      EXPECT_EQ(parents[i], schema->getItem(i).getParentIndex());
    }

  // Already in order: nothing moves, parents stay.
  OdDgPrototypeSchema ordered(5, L"Ordered");
  ordered.addNewItem(OdString(), 100);
  ordered.addNewItem(L"Group", 100);
  ordered.addNewItem(L"Member", 5, 1);
  ordered.addNewItem(L"Text", 9, 1);
  // A copy is needed because the call below may change its argument; comparing the schema with
  // itself would prove nothing.
  const OdDgPrototypeSchema before = ordered;
  p->setSchema(ordered);
  expectSameSchema(before, ordered);
}

TEST(TablePrototype, TheTableFindsPrototypesByExactNameAndIndex)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable();
  ASSERT_FALSE(table.isNull());
  // Free indexes start at 1, so an empty table answers 1 and not 0.
  EXPECT_EQ(1, table->getFreeIndex());
  EXPECT_TRUE(table->getAt(L"Any").isNull());
  EXPECT_TRUE(table->getAtIndex(1).isNull());
  std::vector<OdDgElementId> ids;
  // The index 0x8001 is 32769, which a signed 16-bit value would turn negative, so the look-up
  // must keep it unsigned. It also shows that the free index fills the first gap and does not
  // follow the highest index.
  const std::pair<OdUInt16, const wchar_t*> made[] = {{1, L"One"}, {2, L"Two"}, {4, L"Four"}, {0x8001, L"High"},
                                                      {2, L"TwoAgain"}};
  for (const auto& m : made)
  {
    OdDgPrototypeElementPtr p = newPrototype();
    p->setIndex(m.first);
    p->setName(m.second);
    table->add(p.get());
    ids.push_back(p->elementId());
  }
  // The second prototype of index 2 took the free index 3.
  EXPECT_EQ(5, table->getFreeIndex());
  EXPECT_EQ(ids[0], table->getAt(L"One"));
  EXPECT_TRUE(table->getAt(L"one").isNull());
  EXPECT_EQ(ids[1], table->getAtIndex(2));
  EXPECT_EQ(ids[3], table->getAtIndex(0x8001));
  EXPECT_EQ(ids[4], table->getAtIndex(3));
  EXPECT_TRUE(table->getAtIndex(5).isNull());
  // The database's own look-ups are the table's.
  EXPECT_EQ(ids[2], table->getAt(L"Four"));
  int walked = 0;
  for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
    ++walked;
  EXPECT_EQ(5, walked);
  // Only prototypes join.
  OdDgElementPtr other = OdDgElement::cast(OdDgPrototypeElementTable::desc()->create().get());
  EXPECT_FALSE(table->acceptsChildClass(other->isA()));
  EXPECT_TRUE(table->acceptsChildClass(OdDgPrototypeElement::desc()));
  // Adding checks the table's write access first.
  table->setOpenMode(kDgForRead);
  OdDgPrototypeElementPtr late = newPrototype();
  EXPECT_EQ(eNotOpenForWrite, errorOf([&] { table->add(late.get()); }));
  // The refusal has to come before the element joins: it gets no id, and the count below stays 5.
  EXPECT_TRUE(late->elementId().isNull());
  EXPECT_EQ(5u, table->count());
}

// An add first looks for the name. If a member has it, that member's id is returned and the new
// element stays out with its index untouched. Otherwise the element joins, and a taken index is
// replaced by the first free one. So the fourth case, asking for 3 while 1, 2 and 3 are held, gets
// 4.
TEST(TablePrototype, AddingKeepsNamesAndIndexesApart)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable();
  struct Case
  {
    OdUInt16 index;
    const wchar_t* name;
    bool joins;           // added as a new member
    OdUInt16 indexAfter;  // the index it holds after the add
    int sameAs;           // the case whose id the add answers, -1 its own
  };
  const Case cases[] = {
    {1, L"A", true, 1, -1},  {3, L"B", true, 3, -1},  {1, L"C", true, 2, -1}, // 1 taken: 2 is free
    {3, L"D", true, 4, -1},  {7, L"A", false, 7, 0},  {0, L"B", false, 0, 1}, // names held: theirs used
    {9, L"a", true, 9, -1},                                                    // letter case counts
  };
  std::vector<OdDgElementId> answered;
  std::vector<OdDgPrototypeElementPtr> made;
  for (const Case& c : cases)
  {
    OdDgPrototypeElementPtr p = newPrototype();
    p->setIndex(c.index);
    p->setName(c.name);
    answered.push_back(table->add(p.get()));
    // Keeps each prototype alive, since later cases compare their answer with the id of an earlier
    // one.
    made.push_back(p);
    const std::size_t at = made.size() - 1;
    SCOPED_TRACE(at);
    // Only an element that joined has an id of its own, so a null id is the sign that an existing
    // member was used instead.
    EXPECT_EQ(c.joins, !p->elementId().isNull());
    EXPECT_EQ(c.indexAfter, p->getIndex());
    EXPECT_EQ(c.sameAs < 0 ? p->elementId() : made[c.sameAs]->elementId(), answered.back());
    EXPECT_EQ(answered.back(), table->getAt(c.name));
  }
  // Five of the seven cases joined, with indexes 1, 3, 2, 4 and 9, so the next free index is 5.
  EXPECT_EQ(5u, table->count());
  EXPECT_EQ(5, table->getFreeIndex());
}

TEST(TablePrototype, SettersOfAPrototypeOpenForReadAreRefused)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgPrototypeElementPtr p = newPrototype();
  p->setName(L"Kept");
  db->getPrototypeElementTable()->add(p.get());
  // This is a second pointer to the same element, not a copy, so the open mode set through it
  // holds for both.
  OdDgPrototypeElementPtr read = p;
  read->setOpenMode(kDgForRead);
  OdDgPrototypeSchema s(1, L"S");
  // Each setter must raise the error before it touches a value. The checks after the loop read the
  // name, the schema count and the first setting to see that nothing was applied.
  const std::vector<std::function<void()>> setters = {
    [&] { read->setName(L"Other"); }, [&] { read->setIndex(9); }, [&] { read->setFirstSetting(4); },
    [&] { read->setHeaderData(bytes({1})); }, [&] { read->setSchema(s); }, [&] { read->removeSchema(1); }};
  for (const auto& set : setters)
    EXPECT_EQ(eNotOpenForWrite, errorOf(set));
  EXPECT_EQ(OdString(L"Kept"), read->getName());
  EXPECT_EQ(0u, read->getSchemaCount());
  EXPECT_EQ(1, read->getFirstSetting());
}

// The items are given in their final order, fixed-size ones first, so setSchema moves nothing and
// description n belongs to item n - 1.
TEST(TablePrototypeStorage, ASavedSchemaDescribesEachItemInOrder)
{
  OdDgModuleScope module;
  OdDgPrototypeElementPtr p = newPrototype();
  p->setIndex(6);
  p->setName(L"Proto");
  OdDgPrototypeSchema s(5, L"S");
  s.addNewItem(OdString(), 100);
  s.addNewItem(L"I", 5);
  s.addNewItem(L"B", 2, 0, true);
  s.addNewItem(L"D", 4);
  s.addNewItem(L"T", 9);
  p->setSchema(s);
  p->prepareForSave();

  ASSERT_TRUE(p->hasXAttribute(kExtendedType));
  const auto descriptions = descriptionsOf(*p);
  ASSERT_EQ(5u, descriptions.size());
  // The first entry of each table is for the header item. Its offset and null bit are not
  // compared, as the check on the id below leaves them out.
  const OdUInt32 kinds[] = {2, 1, 1, 1, 1};
  // Offsets start at 4, behind the 32-bit header, and grow by each value's size: type 5 takes 4
  // bytes (4 to 8), type 2 takes 1 (8 to 9) and type 4 takes 8 (9 to 17).
  const OdUInt32 offsets[] = {0, 4, 8, 9, 17};
  // The null bits count properties and not descriptions: description 2 gets bit 0, so description
  // n gets 1 << (n - 2).
  const OdUInt64 bitsOf[] = {0, 1, 2, 4, 8};
  const wchar_t* names[] = {L"", L"I", L"B", L"D", L"T"};
  for (OdUInt32 id = 1; id <= 5; ++id)
  {
    SCOPED_TRACE(id);
    ASSERT_EQ(1u, descriptions.count(id));
    const OdDgSchemaDescriptionXAttributePtr& x = descriptions.at(id);
    // These ids do not come from the prototype or its schema, which have 6 and 5. The real ids are
    // in the description and item records checked below.
    EXPECT_EQ(0, x->getPrototypeId());
    EXPECT_EQ(2, x->getSchemaId());
    EXPECT_EQ(id == 1 ? 0xFFFFFEF8u : 0xFFFFFE00u, x->getNullFlags());
    OdDgTableSchemaDescriptionItemPtr item = tableItem(x);
    ASSERT_FALSE(item.isNull());
    EXPECT_EQ(kinds[id - 1], item->getEntryKind());
    EXPECT_EQ(OdString(names[id - 1]), item->getName());
    if (id > 1)
    {
      EXPECT_EQ(offsets[id - 1], item->getValueOffset());
      EXPECT_EQ(bitsOf[id - 1], item->getNullBit());
    }
  }
  EXPECT_TRUE(tableItem(descriptions.at(3))->getItemFlag());
  EXPECT_FALSE(tableItem(descriptions.at(2))->getItemFlag());

  // The description record with the default key block, no header record,
  // one item record listing the five descriptions.
  OdDgTablePrototypeDescriptionSchemaPtr d = OdDgTablePrototypeDescriptionSchema::createObject();
  d->setData(binary(recordOf(*p, 1)));
  EXPECT_EQ(-16, d->getFlags());
  EXPECT_EQ(6u, d->getPrototypeId());
  EXPECT_EQ(OdString(L"Proto"), d->getName());
  // The two words carry the first and second settings, here still at their defaults of 1 and 0.
  EXPECT_EQ(1u, d->getHeaderWord1());
  EXPECT_EQ(0u, d->getHeaderWord2());
  // The prototype has no header data of its own, so the default block fills the description while
  // the separate header record is left out altogether.
  EXPECT_EQ(vec(p->getDefaultHeaderData()), vec(d->getHeaderData()));
  EXPECT_TRUE(recordOf(*p, 2).empty());
  OdDgTablePrototypeItemSchemaPtr item = OdDgTablePrototypeItemSchema::createObject();
  item->setData(binary(recordOf(*p, 3)));
  EXPECT_EQ(-4, item->getFlags());
  EXPECT_EQ(5u, item->getSchemaId());
  EXPECT_EQ(OdString(L"S"), item->getName());
  // One bit is cleared for each description, counting from the lowest, and the header item counts
  // too: five descriptions give ~0x1F, or 0xFFFFFFE0.
  EXPECT_EQ(0xFFFFFFE0ull, item->getItemFlags());
  ASSERT_EQ(5u, item->getDescriptionCount());
  for (OdUInt32 i = 0; i < 5; ++i)
    EXPECT_EQ(i + 1, item->getDescriptionIdAt(i));
  // Saving leaves the flag; reading the stored form gives it all back.
  EXPECT_TRUE(p->record().isChanged());
  // Reads through a second element, so the values can come only from the X-attributes and not from
  // what the first one still holds in memory.
  OdDgPrototypeElementPtr back = reloaded(*p);
  EXPECT_EQ(6, back->getIndex());
  EXPECT_EQ(OdString(L"Proto"), back->getName());
  OdDgPrototypeSchema stored;
  ASSERT_TRUE(back->getSchema(5, stored));
  expectSameSchema(s, stored);
}

// Description ids run on from one schema to the next, in order of schema id and not in the order
// the schemas were set. Schema 2 comes first, with ids 1 to 3 in record 3; schema 9 follows with
// ids 4 and 5 in record 4.
TEST(TablePrototypeStorage, DescriptionsAreNumberedOverAllSchemas)
{
  OdDgModuleScope module;
  OdDgPrototypeElementPtr p = newPrototype();
  p->setFirstSetting(2);
  p->setSecondSetting(7);
  // Header data has to be set for the header record to be written at all; a prototype without it
  // stores none.
  p->setHeaderData(OdDgTablePrototypeData::getDefaultHeaderData());
  OdDgPrototypeSchema nine = schemaOf(9, L"Nine", {{L"N", 5}});
  OdDgPrototypeSchema two = schemaOf(2, L"Two", {{L"A", 8}, {L"L", 15}});
  p->setSchema(nine);
  p->setSchema(two);
  p->prepareForSave();
  EXPECT_EQ(5u, descriptionsOf(*p).size());
  // Each pair is the X-attribute id of an item record and the schema id expected in it.
  const std::pair<OdUInt32, OdUInt32> expected[] = {{3, 2}, {4, 9}};
  const std::vector<OdUInt32> idsOf[] = {{1, 2, 3}, {4, 5}};
  for (int k = 0; k < 2; ++k)
  {
    OdDgTablePrototypeItemSchemaPtr item = OdDgTablePrototypeItemSchema::createObject();
    item->setData(binary(recordOf(*p, expected[k].first)));
    EXPECT_EQ(expected[k].second, item->getSchemaId());
    ASSERT_EQ(idsOf[k].size(), item->getDescriptionCount());
    for (OdUInt32 i = 0; i < idsOf[k].size(); ++i)
      EXPECT_EQ(idsOf[k][i], item->getDescriptionIdAt(i));
  }
  // The header record carries the header data; the settings travel in the
  // description.
  OdDgTablePrototypeHeaderSchemaPtr h = OdDgTablePrototypeHeaderSchema::createObject();
  ASSERT_FALSE(recordOf(*p, 2).empty());
  h->setData(binary(recordOf(*p, 2)));
  EXPECT_EQ(vec(p->getHeaderData()), vec(h->getHeaderData()));
  OdDgPrototypeElementPtr back = reloaded(*p);
  EXPECT_EQ(2, back->getFirstSetting());
  EXPECT_EQ(7, back->getSecondSetting());
  EXPECT_EQ(vec(p->getHeaderData()), vec(back->getHeaderData()));
  OdDgPrototypeSchema stored;
  ASSERT_TRUE(back->getSchema(2, stored));
  expectSameSchema(two, stored);
  // Names the type outright, so a change of type 15 on the way through the stored form shows up
  // directly.
  EXPECT_EQ(15, stored.getItem(2).getType());
}

TEST(TablePrototypeStorage, WideMasksAndArrayKindsComeBack)
{
  OdDgModuleScope module;
  // 40 properties behind a 64-bit class header: the first sits at offset
  // 8, which is what tells a loaded header of its width.
  OdDgPrototypeSchema wide(0, L"Wide");
  // Type 101 makes the header 64 bits wide, which moves the first property from offset 4 to offset
  // 8.
  wide.addNewItem(OdString(), 101);
  for (int i = 0; i < 40; ++i)
    wide.addNewItem(OdString(L"P") + OdString(std::to_wstring(i).c_str()), i % 2 ? 14 : 4);
  OdDgPrototypeElementPtr p = newPrototype();
  p->setSchema(wide);
  p->prepareForSave();
  OdDgTablePrototypeItemSchemaPtr item = OdDgTablePrototypeItemSchema::createObject();
  item->setData(binary(recordOf(*p, 3)));
  // Forty properties and the header item clear the lowest 41 bits. That no longer fits in 32 bits,
  // so this also takes the wide form of the item mask through a save.
  EXPECT_EQ(~((1ull << 41) - 1), item->getItemFlags());
  const auto descriptions = descriptionsOf(*p);
  EXPECT_EQ(8u, tableItem(descriptions.at(2))->getValueOffset());
  // The 33rd property's bit lies in the upper half of the mask.
  EXPECT_EQ(1ull << 32, tableItem(descriptions.at(34))->getNullBit());
  // The arrays went behind the doubles; their descriptions name the
  // element kind.
  int arrays = 0;
  for (const auto& d : descriptions)
    if (tableItem(d.second)->getEntryKind() == 4)
    {
      ++arrays;
      EXPECT_EQ(4u, tableItem(d.second)->getValueType());
      // Description 1 is the header and 2 to 21 are the twenty fixed-size items, so the arrays
      // must have ids 22 to 41.
      EXPECT_GT(d.first, 21u);
    }
  EXPECT_EQ(20, arrays);
  OdDgPrototypeSchema stored;
  // The reloaded element lives only for this statement, which is enough because getSchema fills
  // the caller's own object. The comparison below works on "wide" as setSchema reordered it.
  ASSERT_TRUE(reloaded(*p)->getSchema(0, stored));
  expectSameSchema(wide, stored);
}

TEST(TablePrototypeStorage, StoredDescriptionsOfOddKindsLoadAsDefaults)
{
  OdDgModuleScope module;
  // Hand-made stored form: an array property of element code 6 (no array
  // kind has it), a raw entry, a damaged description and an id without
  // one.
  OdDgPrototypeElementPtr p = newPrototype();
  // Writes the item through the library's own writer, so the descriptions added this way are well
  // formed however odd their contents are.
  auto addDescription = [&](OdUInt32 id, const OdDgTableSchemaDescriptionItemPtr& item) {
    OdDgSchemaDescriptionXAttributePtr x = OdDgSchemaDescriptionXAttribute::createObject();
    x->setItem(item);
    OdBinaryData d;
    x->writeRawData(d);
    p->addXAttribute(kDescriptions, id, std::vector<OdUInt8>(d.getPtr(), d.getPtr() + d.size()));
  };
  OdDgTableSchemaDescriptionItemPtr header = OdDgTableSchemaDescriptionItem::createObject();
  addDescription(1, header);
  OdDgTableSchemaDescriptionItemPtr odd = OdDgTableSchemaDescriptionItem::createObject();
  // The kind says array and the value type names its element. No array type matches element 6, so
  // the item loads with the default type 100 but keeps its name.
  odd->setEntryKind(4);
  odd->setValueType(6);
  odd->setName(L"Odd");
  odd->setValueOffset(4);
  addDescription(2, odd);
  OdDgTableSchemaDescriptionItemPtr raw = OdDgTableSchemaDescriptionItem::createObject();
  // An entry of this kind must come back as raw, with its bytes unchanged.
  raw->setEntryKind(7);
  raw->setRawData(bytes({9, 8, 7}));
  addDescription(3, raw);
  OdDgTablePrototypeItemSchemaPtr item = OdDgTablePrototypeItemSchema::createObject();
  item->setName(L"Hand");
  item->setSchemaId(3);
  // A description too short to read is left out as a missing one is.
  p->addXAttribute(kDescriptions, 4, {1, 2, 3});
  // The damaged 4 stands before the good 3 on purpose. Leaving out 4 and 77 must close the gap, so
  // the raw entry ends up as item 2 of three.
  for (OdUInt32 id : {1u, 2u, 4u, 3u, 77u})
    item->addDescriptionId(id);
  const OdBinaryData rec = item->getData();
  p->addXAttribute(kRecords, 3, std::vector<OdUInt8>(rec.getPtr(), rec.getPtr() + rec.size()));
  // Only an item record is stored here, with neither a description nor a header record, and the
  // schema must load all the same.
  p->record().loadSchemas(*p);
  OdDgPrototypeSchema stored;
  ASSERT_TRUE(p->getSchema(3, stored));
  ASSERT_EQ(3u, stored.getItemCount());
  EXPECT_EQ(100, stored.getItem(0).getType());
  EXPECT_EQ(100, stored.getItem(1).getType());
  EXPECT_EQ(OdString(L"Odd"), stored.getItem(1).getName());
  EXPECT_TRUE(stored.getItem(2).isRaw());
  EXPECT_EQ(std::vector<OdUInt8>({9, 8, 7}), vec(stored.getItem(2).getRawData()));
}

// With the flag cleared, a save leaves the records alone. The seven bytes stored here are too
// short for a description record, so any attempt to rewrite them from the prototype's values would
// show in the comparison.
TEST(TablePrototypeStorage, AnUnchangedPrototypeOnlyGainsItsExtendedType)
{
  OdDgModuleScope module;
  OdDgPrototypeElementPtr p = newPrototype();
  p->addXAttribute(kRecords, 1, {0, 0, 0, 0, 1, 2, 3});
  // Cleared last, just before the save, so that nothing done while setting up can count as a
  // change.
  p->record().setChanged(false);
  const std::vector<OdDgXAttributeEntry> before = p->getAllXAttributes();
  p->prepareForSave();
  const std::vector<OdDgXAttributeEntry> after = p->getAllXAttributes();
  ASSERT_EQ(before.size() + 1, after.size());
  ASSERT_EQ(1u, p->getXAttributes(kExtendedType).size());
  EXPECT_EQ(std::vector<OdUInt8>({0, 0, 0, 0, 1, 2, 3}), recordOf(*p, 1));
  // A second save adds nothing more.
  p->prepareForSave();
  EXPECT_EQ(after.size(), p->getAllXAttributes().size());

  // Records written straight into a new prototype are what it holds: a
  // save keeps them rather than its empty defaults.
  OdDgPrototypeElementPtr direct = newPrototype();
  OdDgTablePrototypeDescriptionSchemaPtr d = OdDgTablePrototypeDescriptionSchema::createObject();
  d->setPrototypeId(4);
  d->setName(L"Direct");
  const OdBinaryData rec = d->getData();
  direct->addXAttribute(kRecords, 1, std::vector<OdUInt8>(rec.getPtr(), rec.getPtr() + rec.size()));
  // The flag is still set on this new prototype, so the save cannot go by the flag alone: it must
  // see that the records were written directly and that no setter was called.
  direct->prepareForSave();
  EXPECT_EQ(vec(rec), recordOf(*direct, 1));
  EXPECT_EQ(OdString(L"Direct"), direct->getName());
  // The index and the prototype id in the description record are the same value, here 4.
  EXPECT_EQ(4, direct->getIndex());
}

// Nothing has been stored when the element is first attached, so reading the empty stored form
// over it would lose the name, the index and the schema. After a save, memory and stored form
// agree, and attaching again must leave the same values.
TEST(TablePrototypeStorage, AddingANewPrototypeKeepsWhatItHolds)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgPrototypeElementPtr p = newPrototype();
  p->setName(L"Fresh");
  p->setIndex(3);
  OdDgPrototypeSchema s = schemaOf(1, L"S", {{L"A", 5}});
  p->setSchema(s);
  db->getPrototypeElementTable()->add(p.get());
  // Attaching reads the stored form only over values that were stored.
  p->setLevelFromModel(true, false, nullptr);
  EXPECT_EQ(1u, p->getSchemaCount());
  EXPECT_EQ(OdString(L"Fresh"), p->getName());
  // The values are still only in memory, so the flag must survive the attach for the next save to
  // write them.
  EXPECT_TRUE(p->record().isChanged());
  p->prepareForSave();
  // A save does not clear the flag, so it is cleared by hand to make the next attach meet an
  // unchanged prototype.
  p->record().setChanged(false);
  p->setLevelFromModel(true, false, nullptr);
  EXPECT_EQ(1u, p->getSchemaCount());
  EXPECT_EQ(3, p->getIndex());
}

// The index is changed by a helper function and not by the setter. It must mark the prototype as
// changed as well, or attaching would bring the stored 2 back over the new 5 and the save would
// not write it.
TEST(TablePrototypeStorage, AnIndexGivenWhileJoiningAnotherDatabaseIsKeptAndWritten)
{
  OdDgModuleScope module;
  // A stored prototype of index 2, as a clone arrives with it.
  OdDgPrototypeElementPtr source = newPrototype();
  source->setIndex(2);
  source->setName(L"Moved");
  OdDgPrototypeSchema s = schemaOf(1, L"S", {{L"A", 5}});
  source->setSchema(s);
  source->prepareForSave();
  OdDgPrototypeElementPtr clone = reloaded(*source);
  EXPECT_FALSE(clone->record().isChanged());
  // The destination gives it a free index through the look-up helpers.
  ASSERT_TRUE(odDgSetPrototypeIndex(*clone, 5));
  EXPECT_EQ(5, clone->getIndex());
  EXPECT_EQ(5, odDgPrototypeIndex(*clone));
  EXPECT_TRUE(clone->record().isChanged());
  // Attaching does not read the old index back; the save writes the new.
  clone->setLevelFromModel(true, false, nullptr);
  EXPECT_EQ(5, clone->getIndex());
  clone->prepareForSave();
  // Each call builds a new element from the clone's X-attributes, so the 5 seen here was really
  // stored and the schema was stored along with it.
  EXPECT_EQ(5, reloaded(*clone)->getIndex());
  EXPECT_EQ(1u, reloaded(*clone)->getSchemaCount());
}

TEST(TablePrototypeStorage, ReadingARecordTakesOnlyTheIndexAndNameUntilTheSchemasAreAskedFor)
{
  OdDgModuleScope module;
  OdDgPrototypeElementPtr source = newPrototype();
  // Neither setting is at its default of 1 or 0, so the checks can tell whether the settings have
  // been read yet.
  source->setFirstSetting(2);
  source->setSecondSetting(7);
  const OdDgPrototypeSchema s = schemaOf(4, L"S", {{L"A", 5}, {L"B", 4}});
  // A modifiable copy for setSchema, which may reorder it. Both item types are of fixed size, so
  // the order stays and the constant original can serve for the comparison at the end.
  OdDgPrototypeSchema stored = s;
  source->setSchema(stored);
  source->setIndex(6);
  source->setName(L"Stored");
  source->prepareForSave();

  // The record's own values: the index and name from the description
  // record, no schema and the default settings yet.
  OdDgTablePrototypeImpl impl;
  impl.takeIndexAndName(*source);
  EXPECT_EQ(6, impl.getIndex());
  EXPECT_EQ(OdString(L"Stored"), impl.getName());
  EXPECT_EQ(0u, impl.getSchemaCount());
  EXPECT_EQ(1, impl.getFirstSetting());
  // Asked for the index and name again over the same set: nothing more.
  impl.followIndexAndName(*source);
  EXPECT_EQ(0u, impl.getSchemaCount());
  // Asked for the rest: the whole stored form, once.
  EXPECT_TRUE(impl.follow(*source));
  EXPECT_EQ(1u, impl.getSchemaCount());
  EXPECT_EQ(2, impl.getFirstSetting());
  EXPECT_EQ(7, impl.getSecondSetting());
  EXPECT_FALSE(impl.follow(*source));
  EXPECT_FALSE(impl.isChanged());

  // The element: look-ups by name and index answer from the description
  // record of X-attributes that arrive after the record (as a clone's do);
  // its schemas still come when asked for.
  OdDgPrototypeElementPtr late = newPrototype();
  // Makes the new element count as unedited before the X-attributes arrive.
  late->record().setChanged(false);
  late->setXAttributeSet(source->xAttributeSet());
  EXPECT_EQ(OdString(L"Stored"), late->getName());
  EXPECT_EQ(6, late->getIndex());
  OdDgPrototypeSchema back;
  ASSERT_TRUE(late->getSchema(4, back));
  expectSameSchema(s, back);
}

// An attach reads the stored form unless a value was set since the last read or save. The changed
// flag alone does not decide this: setting the first setting to 4 leaves the flag clear, and yet
// the 4 must survive the attach.
TEST(TablePrototypeStorage, AttachingLoadsTheStoredValuesUnlessSomeWereSetSince)
{
  OdDgModuleScope module;
  OdDgPrototypeElementPtr source = storedPrototype(3, L"Attached", {schemaOf(1, L"S", {{L"A", 5}})});
  struct Case
  {
    const char* what;
    std::function<void(OdDgPrototypeElement&)> before;
    OdUInt16 index;
    OdInt32 firstSetting;
    bool changed;
  };
  const Case cases[] = {
    {"nothing set", [](OdDgPrototypeElement&) {}, 3, 1, false},
    {"an index set", [](OdDgPrototypeElement& p) { p.setIndex(9); }, 9, 1, true},
    {"a setting set", [](OdDgPrototypeElement& p) { p.setFirstSetting(4); }, 3, 4, false},
    // Saved after setting: what is stored is what was set, and attaching
    // reads it back and counts the prototype as unchanged.
    {"an index set and saved", [](OdDgPrototypeElement& p) {
       p.setIndex(8);
       p.prepareForSave();
     }, 8, 1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgPrototypeElementPtr p = newPrototype();
    p->setXAttributeSet(source->xAttributeSet());
    // The first attach loads the source's values, so each edit below is made on a loaded
    // prototype.
    p->setLevelFromModel(true, false, nullptr);
    ASSERT_EQ(1u, p->getSchemaCount());
    EXPECT_FALSE(p->record().isChanged());
    // The edit has to fall between the two attaches, since the second one decides whether it is
    // kept.
    c.before(*p);
    p->setLevelFromModel(true, false, nullptr);
    EXPECT_EQ(c.index, p->getIndex());
    EXPECT_EQ(c.firstSetting, p->getFirstSetting());
    EXPECT_EQ(c.changed, p->record().isChanged());
    EXPECT_EQ(1u, p->getSchemaCount());
    EXPECT_EQ(OdString(L"Attached"), p->getName());
  }
  // X-attributes written straight into an attached, unedited prototype are
  // what the next attach reads.
  OdDgPrototypeElementPtr other = storedPrototype(0, L"Other", {});
  OdDgPrototypeElementPtr p = newPrototype();
  p->setXAttributeSet(source->xAttributeSet());
  p->setLevelFromModel(true, false, nullptr);
  p->setXAttributeSet(other->xAttributeSet());
  p->setLevelFromModel(true, false, nullptr);
  EXPECT_EQ(OdString(L"Other"), p->getName());
  EXPECT_EQ(0u, p->getSchemaCount());
}

TEST(TablePrototypeStorage, AClonedPrototypeCarriesItsSchemasAndCountsAsChangedOnlyWhenItsIndexMoved)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr source = services->createDatabase();
  OdDgDatabasePtr into = services->createDatabase();
  // Builds a prototype with the given number of schemas, numbered from 1, and saves it before it
  // joins the database, so its values are in the X-attributes when it is cloned.
  auto add = [](OdDgDatabase* db, const wchar_t* name, OdUInt16 index, std::size_t count) {
    std::vector<OdDgPrototypeSchema> schemas;
    for (std::size_t k = 0; k < count; ++k)
      schemas.push_back(schemaOf(static_cast<OdUInt16>(k + 1), L"S", {{L"A", 5}, {L"B", 9}}));
    OdDgPrototypeElementPtr p = storedPrototype(index, name, schemas);
    // As a file's prototypes join their database.
    db->addElement(p.get(), 0);
    db->addNonModelElement(p->elementId());
    return p->elementId();
  };
  const OdDgElementId moved = add(source.get(), L"Moved", 3, 2);
  const OdDgElementId kept = add(source.get(), L"Kept", 5, 1);
  // Holds index 3 in the destination, which is what forces the prototype "Moved" off its own
  // index.
  add(into.get(), L"Held", 3, 0);
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  into->wblockCloneObjects(source.get(), {moved, kept}, into->getNonModelElementCollection().get(), mapping.get(), 1);
  struct Case
  {
    OdDgElementId source;
    const wchar_t* name;
    OdUInt16 index;
    OdUInt32 schemas;
    bool changed;
  };
  // Index 3 is taken in the destination: the first free one, 1, and the
  // next save must store it.
  const Case cases[] = {{moved, L"Moved", 1, 2, true}, {kept, L"Kept", 5, 1, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(OdString(c.name)).c_str());
    // The pair goes in with only the source id; the look-up fills in the id of the clone.
    OdDgIdPair pair(c.source);
    ASSERT_TRUE(mapping->lookup(pair));
    OdDgPrototypeElementPtr clone = OdDgPrototypeElement::cast(pair.value.openObject().get());
    ASSERT_FALSE(clone.isNull());
    EXPECT_EQ(OdString(c.name), clone->getName());
    EXPECT_EQ(c.index, clone->getIndex());
    EXPECT_EQ(c.schemas, clone->getSchemaCount());
    EXPECT_EQ(c.changed, clone->record().isChanged());
    // Attached again, it keeps what it holds; stored, the index is there.
    clone->setLevelFromModel(true, false, nullptr);
    EXPECT_EQ(c.index, clone->getIndex());
    clone->prepareForSave();
    // The index in the clone's memory does not prove that it was written, so it is read back from
    // the stored form, together with the number of schemas.
    OdDgPrototypeElementPtr back = reloaded(*clone);
    EXPECT_EQ(c.index, back->getIndex());
    EXPECT_EQ(c.schemas, back->getSchemaCount());
    // The clone must also be found by name in the destination's table, under the same id that the
    // mapping gives.
    EXPECT_EQ(odDgPrototypeTableGetAt(into.get(), OdString(c.name)), pair.value);
  }
}
