// The element schema X-attribute, the schema factory by kind and the
// choice of a record's class by its prototype; the set-variable
// X-attribute's record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgPlacementSchemas.h"
#include "texttables/DgSetVariableXAttribute.h"
#include "texttables/DgTablePrototypeSchemas.h"
#include "texttables/DgTableSchemas.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "SchemaFixtures.h"

using namespace schematest;

namespace
{
std::string className(const OdRxObject* o)
{
  return OdAnsiString(o->isA()->name()).c_str();
}

// A record head: the two ids and the default header bytes.
std::vector<OdUInt8> head(OdUInt16 prototypeId, OdUInt16 schemaId)
{
  std::vector<OdUInt8> out = {static_cast<OdUInt8>(prototypeId), static_cast<OdUInt8>(prototypeId >> 8),
                              static_cast<OdUInt8>(schemaId), static_cast<OdUInt8>(schemaId >> 8)};
  const std::vector<OdUInt8> header = vec(OdDgTablePrototypeData::getDefaultHeaderData());
  out.insert(out.end(), header.begin(), header.end());
  return out;
}

std::vector<OdUInt8> with(std::vector<OdUInt8> a, const std::vector<OdUInt8>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

OdDgElementSchemaXAttributePtr attributeOf(const std::vector<OdUInt8>& record)
{
  OdDgElementSchemaXAttributePtr x = OdDgElementSchemaXAttribute::createObject();
  x->readRawData(bytes(record), nullptr);
  return x;
}

// A fixed cell record whose text end lies past the record.
std::vector<OdUInt8> cellPastItsEnd()
{
  std::vector<OdUInt8> r = with(head(1, 6), {0xFC, 0xFF, 0xFF, 0xFF});
  r.resize(r.size() + 5 * 4 + 4 * 8, 0);
  return with(r, {64, 0, 0, 0, 0xFF, 0, 0, 0});
}

const char* const kKindClasses[] = {
  "OdDgTableDataTableElementSchema",     "OdDgCellTableElementSchema",          "OdDgColumnTableElementSchema",
  "OdDgEdgeRunTableElementSchema",       "OdDgFillTableElementSchema",          "OdDgMergeDataTableElementSchema",
  "OdDgRowTableElementSchema",           "OdDgSymbologyTableElementSchema",     "OdDgTablePrototypeDescriptionSchema",
  "OdDgTablePrototypeItemSchema",        "OdDgTablePrototypeHeaderSchema",      "OdDgTableSnippedTextSchema",
  "OdDgPCMCellSchema",                   "OdDgPCMCellDefSchema",                "OdDgPrototypeBasedElementSchema"};
} // namespace

TEST(ElementSchemaXAttribute, KeepsItsRecordAndPatchesTheWordsItHandsOut)
{
  OdDgModuleScope module;
  OdDgElementSchemaXAttributePtr x = OdDgElementSchemaXAttribute::createObject();
  EXPECT_EQ(0xECDA0000u, x->getHandlerId());
  EXPECT_EQ(1, x->getPrototypeId());
  EXPECT_EQ(0, x->getSchemaId());

  // Four bytes or fewer: no words taken, the bytes handed out as they are.
  x->readRawData(bytes({5, 0, 6, 0}), nullptr);
  EXPECT_EQ(1, x->getPrototypeId());
  EXPECT_EQ(0, x->getSchemaId());
  OdBinaryData out;
  x->writeRawData(out);
  EXPECT_EQ((std::vector<OdUInt8>{5, 0, 6, 0}), vec(out));

  const std::vector<OdUInt8> record = with(head(0x0203, 7), {1, 2, 3});
  x->readRawData(bytes(record), nullptr);
  EXPECT_EQ(0x0203, x->getPrototypeId());
  EXPECT_EQ(7, x->getSchemaId());
  x->setPrototypeId(9);
  x->setSchemaId(0x0105);
  x->writeRawData(out);
  std::vector<OdUInt8> patched = record;
  patched[0] = 9;
  patched[1] = 0;
  patched[2] = 5;
  patched[3] = 1;
  EXPECT_EQ(patched, vec(out));
  // The kept record is not changed by handing out a patched copy.
  EXPECT_EQ(record, vec(x->getRecord()));

  // The registry makes this class for the handler id and reads the data.
  OdDgXAttributePtr made = OdDgXAttribute::createFromRawData(0xECDA0000, 12, bytes(record));
  OdDgElementSchemaXAttributePtr typed = OdDgElementSchemaXAttribute::cast(made);
  ASSERT_FALSE(typed.isNull());
  EXPECT_EQ(12u, typed->getXAttributeId());
  EXPECT_EQ(0x0203, typed->getPrototypeId());
  EXPECT_EQ(record, typed->getData());
}

TEST(ElementSchemaXAttribute, CreateByTypeMakesEachKindsClass)
{
  OdDgModuleScope module;
  for (OdUInt32 kind = 0; kind < 15; ++kind)
  {
    SCOPED_TRACE(kind);
    OdDgElementSchemaPtr s = OdDgElementSchema::createByType(kind, OdBinaryData());
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(kKindClasses[kind], className(s.get()));
  }
  // The kinds whose classes are built here answer their own kind.
  for (OdUInt32 kind : {0u, 1u, 11u, 12u, 13u, 14u})
    EXPECT_EQ(kind, OdDgElementSchema::createByType(kind, OdBinaryData())->getType());

  // Any other kind: a proxy answering the record's schema id word.
  const std::vector<OdUInt8> record = with(head(4, 0x0321), {0xAA});
  OdDgElementSchemaPtr proxy = OdDgElementSchema::createByType(20, bytes(record));
  EXPECT_TRUE(proxy->isKindOf(OdDgProxyTableElementSchema::desc()));
  EXPECT_EQ(0x0321u, proxy->getType());
  EXPECT_EQ(1u, proxy->getHeaderWord1());
  EXPECT_EQ(0u, proxy->getHeaderWord2());
  EXPECT_EQ(record, vec(proxy->getData()));

  // A record given is loaded into the new object.
  OdDgPCMCellDefSchemaPtr def = OdDgPCMCellDefSchema::createObject();
  def->setModelId(5);
  OdDgPCMCellDefSchemaPtr loaded =
    OdDgPCMCellDefSchema::cast(OdDgElementSchema::createByType(13, def->getData()));
  ASSERT_FALSE(loaded.isNull());
  EXPECT_EQ(5, loaded->getModelId());
}

TEST(ElementSchemaXAttribute, ShortOrDamagedRecordsBecomeProxiesKeepingTheirBytes)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    OdUInt32 kind;
    std::vector<OdUInt8> record;
    OdUInt32 type;
  };
  const Case cases[] = {
    {"shorter than its head", 1, {1, 0, 6, 0, 0xDA, 0xEC, 1, 0, 2, 0}, 6},
    {"three bytes", 13, {1, 0, 6}, 0},
    {"parametric cell cut in its axes", 12, with(head(10, 1), {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}), 1},
    {"cell whose text runs past the record", 1, cellPastItsEnd(), 6},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgElementSchemaPtr s = OdDgElementSchema::createByType(c.kind, bytes(c.record));
    ASSERT_FALSE(s.isNull());
    EXPECT_TRUE(s->isKindOf(OdDgProxyTableElementSchema::desc()));
    EXPECT_EQ(c.type, s->getType());
    EXPECT_EQ(c.record, vec(s->getData()));
  }
}

TEST(ElementSchemaXAttribute, GetSchemaByPrototypeRecordKindOrProxy)
{
  OdDgModuleScope module;
  // Prototype id 0: the schema id names the prototype's own record kind.
  struct Case
  {
    OdUInt16 schemaId;
    const char* cls;
  };
  // The records are the ones a new schema of each class writes; a head
  // with no body is no such record.
  const Case cases[] = {{0, "OdDgTablePrototypeDescriptionSchema"},
                        {1, "OdDgTablePrototypeItemSchema"},
                        {3, "OdDgTablePrototypeHeaderSchema"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.cls);
    OdDgElementSchemaPtr fresh =
      c.schemaId == 0 ? OdDgElementSchemaPtr(OdDgTablePrototypeDescriptionSchema::createObject().get())
      : c.schemaId == 1 ? OdDgElementSchemaPtr(OdDgTablePrototypeItemSchema::createObject().get())
                        : OdDgElementSchemaPtr(OdDgTablePrototypeHeaderSchema::createObject().get());
    std::vector<OdUInt8> record = vec(fresh->getData());
    ASSERT_GE(record.size(), 4u);
    EXPECT_EQ(0, record[0] | record[1] << 8);
    EXPECT_EQ(c.schemaId, record[2] | record[3] << 8);
    const OdDgElementSchemaPtr s = attributeOf(record)->getSchema(nullptr);
    EXPECT_EQ(c.cls, className(s.get()));
    EXPECT_EQ(record, vec(s->getData()));
    // The header record is its head alone; the others cut to their head
    // are damaged, kept in a proxy.
    if (c.schemaId != 3)
      EXPECT_EQ(std::string("OdDgProxyTableElementSchema"),
                className(attributeOf(head(0, c.schemaId))->getSchema(nullptr).get()));
  }
  EXPECT_EQ(std::string("OdDgProxyTableElementSchema"), className(attributeOf(head(0, 2))->getSchema(nullptr).get()));
  EXPECT_EQ(2u, attributeOf(head(0, 2))->getSchema(nullptr)->getType());

  // A prototype id without a database, or naming no prototype element of
  // it: a proxy giving the record back byte for byte.
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  const std::vector<OdUInt8> record = with(head(42, 3), {7, 7, 7});
  for (OdDgDatabase* database : {static_cast<OdDgDatabase*>(nullptr), db.get()})
  {
    const OdDgElementSchemaPtr s = attributeOf(record)->getSchema(database);
    EXPECT_TRUE(s->isKindOf(OdDgProxyTableElementSchema::desc()));
    EXPECT_EQ(3u, s->getType());
    EXPECT_EQ(record, vec(s->getData()));
  }
  OdDgTablePrototypeData none;
  EXPECT_FALSE(odDgTablePrototypeDataAt(db.get(), 42, none));
}

TEST(ElementSchemaXAttribute, PrototypeNameAndClassNamePickTheClass)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    const wchar_t* prototypeName;
    OdDgPrototypeSchema layout;
    OdUInt16 recordPrototypeId;
    const char* cls;
  };
  const OdDgPrototypeSchema plain = schemaOf(4, L"Mystery", {{L"A", 5}});
  const Case cases[] = {
    {"table cell", L"TextTableElementPrivateSchema", standardCellData(4), 1, "OdDgCellTableElementSchema"},
    {"table, other class", L"TextTableElementPrivateSchema", plain, 1, "OdDgPrototypeBasedElementSchema"},
    // The record names another prototype: it does not read by this layout,
    // and is kept as it came even under a prototype known here.
    {"table, other class, unread", L"TextTableElementPrivateSchema", plain, 3, "OdDgProxyTableElementSchema"},
    {"cell definition", L"PCMPersistence", schemaOf(4, L"PCMCellDef", {{L"ModelID", 5}, {L"Name", 9}}), 1,
     "OdDgPCMCellDefSchema"},
    {"snippet", L"dgnTextSnippetStoredSchema",
     schemaOf(4, L"dgnTextSnippetStoredClass", {{L"SpinnetName", 9}, {L"SpinnetText", 9}}), 1,
     "OdDgTableSnippedTextSchema"},
    {"class name compared exactly", L"PCMPersistence", schemaOf(4, L"pcmcelldef", {{L"A", 5}}), 1,
     "OdDgPrototypeBasedElementSchema"},
    {"other prototype, read", L"Elsewhere", plain, 1, "OdDgPrototypeBasedElementSchema"},
    {"other prototype, unread", L"Elsewhere", plain, 3, "OdDgProxyTableElementSchema"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgTablePrototypeData prototype = prototypeWith(1, {c.layout});
    prototype.setName(c.prototypeName);
    // A record of the layout as the generic schema writes it, under the
    // record's prototype id.
    OdDgPrototypeBasedElementSchemaPtr writer = OdDgPrototypeBasedElementSchema::createObject();
    writer->setSchemaId(4);
    ASSERT_TRUE(writer->applyPrototype(schematest::prototypeElementOf(prototype)));
    writer->setPrototypeId(c.recordPrototypeId);
    const OdBinaryData record = writer->getData();
    const OdDgElementSchemaPtr s = odDgElementSchemaFor(record, 4, schematest::prototypeElementOf(prototype));
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(c.cls, className(s.get()));
    // The generic schema and the proxy give the record back as stored (the
    // others write their fixed layouts, of which this record is none).
    if (s->isA() == OdDgPrototypeBasedElementSchema::desc() || s->isA() == OdDgProxyTableElementSchema::desc())
      EXPECT_EQ(vec(record), vec(s->getData()));
  }
  // No schema of the record's schema id: a proxy.
  OdDgTablePrototypeData prototype = prototypeWith(1, {plain});
  const OdBinaryData record = bytes(with(head(1, 9), {1, 2, 3, 4}));
  EXPECT_EQ("OdDgProxyTableElementSchema", className(odDgElementSchemaFor(record, 9, schematest::prototypeElementOf(prototype)).get()));
  EXPECT_EQ("OdDgProxyTableElementSchema", className(odDgElementSchemaFor(record, 4, nullptr).get()));
}

TEST(ElementSchemaXAttribute, AKnownClassWhoseRecordDoesNotReadByItsLayoutIsAProxy)
{
  OdDgModuleScope module;
  // Layouts of the table's classes with one item more than the standard
  // ones: their records take the generic road, and cut short they do not
  // read by it. The table data record stays longer than its fixed record
  // and the cell record is a sound fixed record, so neither may be taken
  // for one.
  OdDgPrototypeSchema tableData = standardTableData(0, true);
  tableData.addNewItem(L"Extra", 9);
  OdDgPrototypeSchema cellData = standardCellData(6);
  cellData.addNewItem(L"Extra", 9);
  const OdDgPrototypeSchema rowData =
      schemaOf(3, L"RowData", {{L"Index", 5}, {L"HeightLock", 2}, {L"Height", 4}, {L"Extra", 9}});
  struct Case
  {
    const char* cls;
    OdUInt32 kind;
    OdUInt16 schemaId;
  };
  const Case cases[] = {
    {"OdDgTableDataTableElementSchema", 0, 0},
    {"OdDgCellTableElementSchema", 1, 6},
    {"OdDgRowTableElementSchema", 6, 3},
  };
  OdDgTablePrototypeData prototype = prototypeWith(1, {tableData, cellData, rowData});
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.cls);
    OdDgPrototypeBasedElementSchemaPtr writer =
        OdDgPrototypeBasedElementSchema::cast(OdDgElementSchema::createByType(c.kind, OdBinaryData()));
    ASSERT_FALSE(writer.isNull());
    ASSERT_TRUE(writer->applyPrototype(schematest::prototypeElementOf(prototype)));
    writer->setProperty(OdDgSchemaValue(L"Extra", OdString(L"tail")));
    const std::vector<OdUInt8> record = vec(writer->getData());
    EXPECT_EQ(c.schemaId, record[2] | record[3] << 8);

    // Whole, it reads as its class and keeps the item the class lacks.
    const OdDgElementSchemaPtr read = odDgElementSchemaFor(bytes(record), c.schemaId, schematest::prototypeElementOf(prototype));
    ASSERT_EQ(c.cls, className(read.get()));
    OdDgSchemaValue extra;
    ASSERT_TRUE(OdDgPrototypeBasedElementSchema::cast(read)->getProperty(L"Extra", extra));
    EXPECT_EQ(OdString(L"tail"), extra.getString());
    EXPECT_EQ(record, vec(read->getData()));

    // Cut short by one or more bytes of the text: kept unread, as it came.
    for (std::size_t cut : {std::size_t(1), std::size_t(2), std::size_t(9)})
    {
      const std::vector<OdUInt8> shorter(record.begin(), record.end() - cut);
      const OdDgElementSchemaPtr damaged = odDgElementSchemaFor(bytes(shorter), c.schemaId, schematest::prototypeElementOf(prototype));
      EXPECT_EQ("OdDgProxyTableElementSchema", className(damaged.get())) << cut;
      EXPECT_EQ(shorter, vec(damaged->getData())) << cut;
      EXPECT_EQ(c.schemaId, damaged->getType()) << cut;
    }
  }
}

TEST(ElementSchemaXAttribute, SetSchemaKeepsTheSchemasRecord)
{
  OdDgModuleScope module;
  OdDgElementSchemaXAttributePtr x = attributeOf(with(head(7, 2), {1}));
  const std::vector<OdUInt8> before = vec(x->getRecord());
  x->setSchema(OdDgElementSchemaPtr());
  EXPECT_EQ(before, vec(x->getRecord()));
  EXPECT_EQ(7, x->getPrototypeId());

  // A prototype header record: the words 0 and 3, and back as that kind.
  const std::vector<OdUInt8> headerRecord = head(0, 3);
  x->setSchema(OdDgElementSchema::createByType(10, bytes(headerRecord)));
  EXPECT_EQ(21u, x->getRecord().size());
  EXPECT_EQ(0, x->getPrototypeId());
  EXPECT_EQ(3, x->getSchemaId());
  EXPECT_EQ("OdDgTablePrototypeHeaderSchema", className(x->getSchema(nullptr).get()));

  // A parametric cell definition stored and taken back.
  OdDgPCMCellDefSchemaPtr def = OdDgPCMCellDefSchema::createObject();
  def->setName(L"Door");
  x->setSchema(def.get());
  EXPECT_EQ(10, x->getPrototypeId());
  EXPECT_EQ(0, x->getSchemaId());
  OdBinaryData out;
  x->writeRawData(out);
  EXPECT_EQ(vec(def->getData()), vec(out));
}

// ---------------------------------------------------------------------------

TEST(SetVariableXAttribute, WritesItsRecordInKeyOrder)
{
  OdDgModuleScope module;
  OdDgSetVariableAsPropertyXAttributePtr x = OdDgSetVariableAsPropertyXAttribute::createObject();
  EXPECT_EQ(0x58E4000Au, x->getHandlerId());
  EXPECT_EQ(1u, x->getXAttributeId());
  OdBinaryData out;
  x->writeRawData(out);
  std::vector<OdUInt8> expected = {1, 0, 0, 0, 0, 0x15, 0, 0, 0, 0, 0xDB, 0xEC};
  for (const char c : std::string("       0"))
    expected.insert(expected.end(), {static_cast<OdUInt8>(c), 0});
  expected.insert(expected.end(), {0, 0});
  ASSERT_EQ(30u, expected.size());
  EXPECT_EQ(expected, vec(out));
  // The stored bytes follow the object.
  EXPECT_EQ(expected, x->getData());

  x->setMarkerFlag(true);
  x->writeRawData(out);
  expected[10] = 0xDA;
  EXPECT_EQ(expected, vec(out));

  x->setEntry(L"b", L"k2");
  x->setEntry(L"a", L"k1");
  x->writeRawData(out);
  const std::vector<OdUInt8> entries = {0, 0, 0, 0, 'a', 0, 0, 0, 'k', 0, '1', 0, 0, 0,
                                        0, 0, 0, 0, 'b', 0, 0, 0, 'k', 0, '2', 0, 0, 0};
  EXPECT_EQ(with(expected, entries), vec(out));

  OdString value, key;
  ASSERT_TRUE(x->getEntryAt(1, value, key));
  EXPECT_EQ(OdString(L"k2"), key);
  EXPECT_EQ(OdString(L"b"), value);
  EXPECT_FALSE(x->getEntryAt(2, value, key));
  EXPECT_EQ(OdString(L"k2"), key);
  EXPECT_EQ(OdString(L"a"), x->getEntry(L"k1"));
  EXPECT_EQ(OdString(), x->getEntry(L"K1"));
  x->removeEntryAt(5);
  x->removeEntry(L"none");
  EXPECT_EQ(2u, x->getEntryCount());
  x->removeEntryAt(0);
  EXPECT_EQ(OdString(), x->getEntry(L"k1"));
  x->removeEntry(L"k2");
  EXPECT_EQ(0u, x->getEntryCount());
}

TEST(SetVariableXAttribute, AListSetAtOnceWritesWhatEntryByEntryWrites)
{
  OdDgModuleScope module;
  const OdDgSetVariableAsPropertyXAttribute::Entries list = {
      {L"k3", L"c"}, {L"k1", L"a"}, {L"K2", L"b"}, {L"k1", L"again"}, {L"", L"empty key"}};
  OdDgSetVariableAsPropertyXAttributePtr one = OdDgSetVariableAsPropertyXAttribute::createObject();
  OdDgSetVariableAsPropertyXAttributePtr all = OdDgSetVariableAsPropertyXAttribute::createObject();
  // An entry there before is replaced by the list's, one not named stays.
  for (const auto& x : {one, all})
  {
    x->setEntry(L"old", L"k3");
    x->setEntry(L"kept", L"k9");
  }
  for (const auto& e : list)
    one->setEntry(e.second, e.first);
  all->setEntries(list);
  OdBinaryData a, b;
  one->writeRawData(a);
  all->writeRawData(b);
  EXPECT_EQ(vec(a), vec(b));
  EXPECT_EQ(vec(b), all->getData());
  const OdDgSetVariableAsPropertyXAttribute::Entries read = all->getEntries();
  const OdDgSetVariableAsPropertyXAttribute::Entries expected = {
      {L"", L"empty key"}, {L"K2", L"b"}, {L"k1", L"again"}, {L"k3", L"c"}, {L"k9", L"kept"}};
  EXPECT_EQ(expected, read);
  for (OdUInt32 i = 0; i < read.size(); ++i)
  {
    OdString value, key;
    ASSERT_TRUE(all->getEntryAt(i, value, key));
    EXPECT_EQ(read[i].first, key);
    EXPECT_EQ(read[i].second, value);
  }
}

TEST(SetVariableXAttribute, ReadsRecordsAndRefusesCutOnes)
{
  OdDgModuleScope module;
  // Number 0x11223344, another marker word, a text of U+AC00, then one
  // entry whose key has no closing 0 unit and a repeated key.
  const std::vector<OdUInt8> record = {1, 0, 0, 0, 0, 0x15, 0x44, 0x33, 0x22, 0x11, 0x34, 0x12, 0x00, 0xAC, 0, 0,
                                       9, 9, 9, 9, 'v', 0, 0, 0, 'k', 0, 0, 0,
                                       0, 0, 0, 0, 'w', 0, 0, 0, 'k', 0, 0, 0,
                                       0, 0, 0, 0, 'x', 0, 0, 0, 'e', 0, 'n', 0, 'd', 0};
  OdDgXAttributePtr made = OdDgXAttribute::createFromRawData(0x58E4000A, 3, bytes(record));
  OdDgSetVariableAsPropertyXAttributePtr x = OdDgSetVariableAsPropertyXAttribute::cast(made);
  ASSERT_FALSE(x.isNull());
  EXPECT_EQ(eOk, x->readStatus());
  EXPECT_EQ(0x11223344, x->getNumber());
  EXPECT_FALSE(x->getMarkerFlag());
  ASSERT_EQ(1, x->getText().getLength());
  EXPECT_EQ(0xAC00, static_cast<int>(x->getText().c_str()[0]));
  EXPECT_EQ(2u, x->getEntryCount());
  EXPECT_EQ(OdString(L"w"), x->getEntry(L"k"));
  EXPECT_EQ(OdString(L"x"), x->getEntry(L"end"));
  // Written back from the fields: the marker word from the flag, the text
  // unit as it was read, the entry leads as 0, the keys once each, in
  // order ("end" before "k"), every text terminated. The stored bytes
  // are the same.
  const std::vector<OdUInt8> rebuilt = {1, 0, 0, 0, 0, 0x15, 0x44, 0x33, 0x22, 0x11, 0xDB, 0xEC, 0x00, 0xAC, 0, 0,
                                        0, 0, 0, 0, 'x', 0, 0, 0, 'e', 0, 'n', 0, 'd', 0, 0, 0,
                                        0, 0, 0, 0, 'w', 0, 0, 0, 'k', 0, 0, 0};
  OdBinaryData out;
  x->writeRawData(out);
  EXPECT_EQ(rebuilt, vec(out));
  EXPECT_EQ(rebuilt, x->getData());
  // The rebuilt record reads back to the same fields.
  OdDgSetVariableAsPropertyXAttributePtr back = OdDgSetVariableAsPropertyXAttribute::createObject();
  back->readRawData(out, nullptr);
  EXPECT_EQ(eOk, back->readStatus());
  EXPECT_EQ(x->getNumber(), back->getNumber());
  EXPECT_EQ(x->getText(), back->getText());
  EXPECT_EQ(x->getEntry(L"k"), back->getEntry(L"k"));
  EXPECT_EQ(x->getEntry(L"end"), back->getEntry(L"end"));
  EXPECT_EQ(rebuilt, back->getData());
  // New data replace the entries read before: a record without entries
  // leaves none.
  OdBinaryData bare;
  OdDgSetVariableAsPropertyXAttribute::createObject()->writeRawData(bare);
  back->readRawData(bare, nullptr);
  EXPECT_EQ(0u, back->getEntryCount());
  EXPECT_TRUE(back->getEntry(L"k").isEmpty());
  // The marker word 0xECDA reads as the set flag and writes back as it is.
  std::vector<OdUInt8> marked = rebuilt;
  marked[10] = 0xDA;
  back->readRawData(bytes(marked), nullptr);
  EXPECT_TRUE(back->getMarkerFlag());
  EXPECT_EQ(marked, back->getData());

  // Cut records are read as far as they go and kept as they came.
  struct Cut
  {
    const char* what;
    std::size_t size;
    OdInt32 number;
  };
  const Cut cuts[] = {{"inside the leading words", 5, 0}, {"inside the number", 8, 0},
                      {"right after the marker", 12, 0x11223344}, {"inside an entry's lead", 18, 0x11223344}};
  for (const Cut& c : cuts)
  {
    SCOPED_TRACE(c.what);
    const std::vector<OdUInt8> cut(record.begin(), record.begin() + c.size);
    OdDgXAttributePtr read = OdDgXAttribute::createFromRawData(0x58E4000A, 3, bytes(cut));
    OdDgSetVariableAsPropertyXAttributePtr y = OdDgSetVariableAsPropertyXAttribute::cast(read);
    ASSERT_FALSE(y.isNull());
    EXPECT_EQ(eEndOfFile, y->readStatus());
    EXPECT_EQ(c.number, y->getNumber());
    y->writeRawData(out);
    EXPECT_EQ(cut, vec(out));
  }
  EXPECT_EQ(eOk, x->readStatus());
}
