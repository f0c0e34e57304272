// The proxy schema, the stored snippet and the parametric cell schemas:
// their fixed records, the null-flags bits their setters keep, and the road
// of named values for a prototype of another shape.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "module/DgModule.h"
#include "texttables/DgPlacementSchemas.h"
#include "OdError.h"
#include "SchemaFixtures.h"

using namespace schematest;

namespace
{
OdDgTablePrototypeData prototypeNamed(const wchar_t* name, OdUInt16 id, const std::vector<OdDgPrototypeSchema>& schemas)
{
  OdDgTablePrototypeData p = prototypeWith(id, schemas);
  p.setName(name);
  return p;
}

std::vector<OdUInt8> units(const wchar_t* text)
{
  std::vector<OdUInt8> out;
  for (const wchar_t* c = text; *c; ++c)
  {
    out.push_back(static_cast<OdUInt8>(*c));
    out.push_back(static_cast<OdUInt8>(*c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::vector<OdUInt8> le(std::initializer_list<double> values)
{
  std::vector<OdUInt8> out;
  for (double d : values)
  {
    OdUInt8 b[8];
    std::memcpy(b, &d, 8);
    out.insert(out.end(), b, b + 8);
  }
  return out;
}

std::vector<OdUInt8> word(OdUInt32 w)
{
  return {static_cast<OdUInt8>(w), static_cast<OdUInt8>(w >> 8), static_cast<OdUInt8>(w >> 16),
          static_cast<OdUInt8>(w >> 24)};
}

std::vector<OdUInt8> cat(std::initializer_list<std::vector<OdUInt8>> parts)
{
  std::vector<OdUInt8> out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::vector<OdUInt8> kPcmHeader = {0xDA, 0xEC, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0};

// A record written on the road of named values by the generic schema: the
// prototype's layout, then the values given.
OdBinaryData namedValuesRecord(const OdDgTablePrototypeData& prototype, OdUInt16 schemaId,
                               const std::vector<OdDgSchemaValue>& values)
{
  OdDgPrototypeBasedElementSchemaPtr s = OdDgPrototypeBasedElementSchema::createObject();
  s->setSchemaId(schemaId);
  for (const OdDgSchemaValue& v : values)
    s->addProperty(v);
  EXPECT_TRUE(s->applyPrototype(schematest::prototypeElementOf(prototype)));
  return s->getData();
}
} // namespace

TEST(ProxySchema, KeepsItsBytesAndItsOwnWords)
{
  OdDgModuleScope module;
  OdDgProxyTableElementSchemaPtr proxy = OdDgProxyTableElementSchema::createObject();
  EXPECT_EQ(0u, proxy->getType());
  EXPECT_EQ(0u, proxy->getHeaderWord1());
  EXPECT_EQ(0u, proxy->getHeaderWord2());
  EXPECT_TRUE(proxy->getData().isEmpty());

  const OdBinaryData ten = bytes({9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
  proxy->setData(ten);
  EXPECT_EQ(vec(ten), vec(proxy->getData()));
  // The words are values of their own, not views of the bytes.
  EXPECT_EQ(0u, proxy->getHeaderWord1());
  proxy->setHeaderWord1(7);
  proxy->setHeaderWord2(8);
  proxy->setType(31);
  EXPECT_EQ(7u, proxy->getHeaderWord1());
  EXPECT_EQ(8u, proxy->getHeaderWord2());
  EXPECT_EQ(31u, proxy->getType());
  EXPECT_EQ(vec(ten), vec(proxy->getData()));
}

TEST(SnippetSchema, FixedRecordHoldsNameAndTextAtTheirOffsets)
{
  OdDgModuleScope module;
  OdDgTableSnippedTextSchemaPtr s = OdDgTableSnippedTextSchema::createObject();
  EXPECT_EQ(11u, s->getType());
  EXPECT_EQ(4, s->getPrototypeId());
  s->setSnippetName(L"Title");
  s->setSnippetText(L"Hello, table");
  // Header words are fixed for the snippet: the setters do nothing.
  s->setHeaderWord1(9);
  EXPECT_EQ(1u, s->getHeaderWord1());
  const OdBinaryData record = s->getData();
  ASSERT_EQ(75u, record.size());
  EXPECT_EQ(16u, u32At(record, 25));
  EXPECT_EQ(28u, u32At(record, 29));
  EXPECT_EQ(54u, u32At(record, 33));
  EXPECT_EQ(0xFFFFFFFCu, u32At(record, 21));
  EXPECT_EQ(vec(OdDgTablePrototypeData::getDefaultHeaderData()),
            std::vector<OdUInt8>(record.getPtr() + 4, record.getPtr() + 21));

  OdDgTableSnippedTextSchemaPtr back = OdDgTableSnippedTextSchema::createObject();
  back->setData(record);
  EXPECT_EQ(OdString(L"Title"), back->getSnippetName());
  EXPECT_EQ(OdString(L"Hello, table"), back->getSnippetText());
  EXPECT_EQ(vec(record), vec(back->getData()));

  // Header bytes of another length than 17 write the default bytes.
  back->setHeaderBytes(OdBinaryData());
  EXPECT_EQ(vec(record), vec(back->getData()));
}

TEST(PcmCellSchema, NewCellWritesItsDefaults)
{
  OdDgModuleScope module;
  OdDgPCMCellSchemaPtr s = OdDgPCMCellSchema::createObject();
  EXPECT_EQ(12u, s->getType());
  const std::vector<OdUInt8> expected =
    cat({{10, 0, 1, 0}, kPcmHeader, word(0xFFFFFFFFu), le({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1.0}), word(116),
         word(118), {0, 0}});
  EXPECT_EQ(139u, expected.size());
  EXPECT_EQ(expected, vec(s->getData()));

  OdDgPCMCellDefSchemaPtr def = OdDgPCMCellDefSchema::createObject();
  EXPECT_EQ(13u, def->getType());
  def->setModelId(42);
  def->setName(L"Def");
  OdDgPCMCellDefSchemaPtr defBack = OdDgPCMCellDefSchema::createObject();
  defBack->setData(def->getData());
  EXPECT_EQ(42, defBack->getModelId());
  EXPECT_EQ(OdString(L"Def"), defBack->getName());
  EXPECT_EQ(vec(def->getData()), vec(defBack->getData()));
}

TEST(PcmCellSchema, SettersKeepTheNullFlagBits)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    std::function<void(OdDgPCMCellSchema&)> set;
    int bit;
    bool expectSet;
  };
  const Case cases[] = {
    {"scale 2", [](OdDgPCMCellSchema& s) { s.setScale(2.0); }, 4, false},
    {"scale 1", [](OdDgPCMCellSchema& s) { s.setScale(1.0 + 1e-12); }, 4, true},
    {"origin 0", [](OdDgPCMCellSchema& s) { s.setOrigin(OdGePoint3d(0, 0, 1e-12)); }, 3, true},
    {"origin moved", [](OdDgPCMCellSchema& s) { s.setOrigin(OdGePoint3d(0, 3, 0)); }, 3, false},
    {"empty set name", [](OdDgPCMCellSchema& s) { s.setSetName(OdString()); }, 5, true},
    {"set name", [](OdDgPCMCellSchema& s) { s.setSetName(L"A"); }, 5, false},
    {"x axis", [](OdDgPCMCellSchema& s) { s.setRotX(OdGeVector3d(0, 1, 0)); }, 0, false},
    {"y axis", [](OdDgPCMCellSchema& s) { s.setRotY(OdGeVector3d(0, 1, 0)); }, 1, true},
    {"z axis", [](OdDgPCMCellSchema& s) { s.setRotZ(OdGeVector3d(0, 0, -1)); }, 2, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgPCMCellSchemaPtr s = OdDgPCMCellSchema::createObject();
    s->setNullFlags(c.expectSet ? 0u : 0xFFFFFFFFu);
    c.set(*s);
    EXPECT_EQ(c.expectSet, ((s->getNullFlags() >> c.bit) & 1u) != 0);
    EXPECT_EQ(c.expectSet ? (1u << c.bit) : ~(1u << c.bit), s->getNullFlags());
  }
}

TEST(PcmCellSchema, FixedRecordAppliesItsBitsAndItsDoubleRule)
{
  OdDgModuleScope module;
  const std::vector<OdUInt8> infinite = {0, 0, 0, 0, 0, 0, 0xF0, 0x7F};
  // Bit 0 set: the stored x axis reads as its default. Bit 4 clear: the
  // scale is read, and an infinite one reads as 0.
  const std::vector<OdUInt8> record = cat({{10, 0, 1, 0}, {0xDA, 0xEC, 0x19, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 5, 6},
                                           word(0xFFFFFFEFu), le({5, 5, 5, 0, 1, 0, 0, 0, 1, 7, 8, 9}), infinite,
                                           word(116), word(122), units(L"Set")});
  OdDgPCMCellSchemaPtr s = OdDgPCMCellSchema::createObject();
  s->setData(bytes(record));
  EXPECT_EQ(OdGeVector3d(1, 0, 0), s->getRotX());
  // Bit 3 is set too: the origin reads as its default.
  EXPECT_EQ(OdGePoint3d(0, 0, 0), s->getOrigin());
  EXPECT_EQ(0.0, s->getScale());
  EXPECT_EQ(OdString(L"Set"), s->getSetName());
  EXPECT_EQ(3u, s->getHeaderWord1());
  EXPECT_EQ(4u, s->getHeaderWord2());
  // The header's version and the bytes after the words are written back as
  // read.
  const OdBinaryData back = s->getData();
  EXPECT_EQ(std::vector<OdUInt8>(record.begin(), record.begin() + 21),
            std::vector<OdUInt8>(back.getPtr(), back.getPtr() + 21));
}

TEST(PlacementSchemas, DamagedFixedRecordsRaiseEndOfFile)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    OdDgPrototypeBasedElementSchemaPtr schema;
    std::vector<OdUInt8> record;
  };
  OdDgTableSnippedTextSchemaPtr snippet = OdDgTableSnippedTextSchema::createObject();
  snippet->setSnippetName(L"ab");
  std::vector<OdUInt8> backwards = vec(snippet->getData());
  backwards[33] = 2; // the end before the text's start
  std::vector<OdUInt8> farEnd = vec(snippet->getData());
  farEnd[35] = 0x10; // the end far past the record
  OdDgPCMCellDefSchemaPtr def = OdDgPCMCellDefSchema::createObject();
  std::vector<OdUInt8> defCut = vec(def->getData());
  defCut.resize(30);
  const Case cases[] = {
    {"snippet end runs backwards", snippet.get(), backwards},
    {"snippet end past the record", snippet.get(), farEnd},
    {"cell definition cut", def.get(), defCut},
    {"cell cut in its axes", OdDgPCMCellSchema::createObject().get(), cat({{10, 0, 1, 0}, kPcmHeader, word(0), le({1})})},
    {"empty", OdDgPCMCellSchema::createObject().get(), {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(raisesEndOfFile([&] { c.schema->setData(bytes(c.record)); }));
  }
}

TEST(PlacementSchemas, StandardShapesTakeTheFixedRoadOthersTheNamedValues)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    OdDgPrototypeBasedElementSchemaPtr schema;
    OdDgTablePrototypeData prototype;
    bool fixed;
    OdUInt16 prototypeId;
  };
  const Case cases[] = {
    {"no prototype", OdDgPCMCellSchema::createObject().get(), OdDgTablePrototypeData(), true, 10},
    {"standard cell", OdDgPCMCellSchema::createObject().get(),
     prototypeNamed(L"PCMPersistence", 10,
                    {schemaOf(3, L"PCMCell", {{L"RotX", 8}, {L"RotY", 8}, {L"RotZ", 8}, {L"Origin", 8}, {L"Scale", 4}, {L"SetName", 9}})}),
     true, 10},
    {"cell of six items", OdDgPCMCellSchema::createObject().get(),
     prototypeNamed(L"PCMPersistence", 10,
                    {schemaOf(3, L"PCMCell", {{L"RotX", 8}, {L"RotY", 8}, {L"RotZ", 8}, {L"Origin", 8}, {L"Scale", 4}})}),
     false, 10},
    {"standard definition", OdDgPCMCellDefSchema::createObject().get(),
     prototypeNamed(L"PCMPersistence", 10, {schemaOf(2, L"PCMCellDef", {{L"ModelID", 5}, {L"Name", 9}})}), true, 10},
    {"definition with an item more", OdDgPCMCellDefSchema::createObject().get(),
     prototypeNamed(L"PCMPersistence", 10, {schemaOf(2, L"PCMCellDef", {{L"Extra", 4}, {L"ModelID", 5}, {L"Name", 9}})}),
     false, 10},
    {"standard snippet", OdDgTableSnippedTextSchema::createObject().get(),
     prototypeNamed(L"dgnTextSnippetStoredSchema", 6,
                    {schemaOf(5, L"dgnTextSnippetStoredClass", {{L"SpinnetName", 9}, {L"SpinnetText", 9}})}),
     true, 6},
    {"prototype without the class", OdDgTableSnippedTextSchema::createObject().get(),
     prototypeNamed(L"dgnTextSnippetStoredSchema", 6, {schemaOf(5, L"Other", {{L"X", 5}})}), true, 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDgPrototypeElementPtr p =
      schematest::prototypeElementOf(c.prototype.getSchemaCount() ? &c.prototype : nullptr);
    EXPECT_EQ(c.fixed, c.schema->checkPrototype(p));
    EXPECT_TRUE(c.schema->applyPrototype(p));
    EXPECT_EQ(c.fixed, c.schema->getData().size() > 0 && c.schema->checkPrototype(p));
    EXPECT_EQ(c.prototypeId, c.schema->getPrototypeId());
    // The road taken decides the stored form: the fixed one reads back
    // through setData, the named one through the prototype.
    const OdBinaryData record = c.schema->getData();
    OdDgPrototypeBasedElementSchemaPtr back =
      OdDgPrototypeBasedElementSchema::cast(c.schema->isA()->create());
    ASSERT_TRUE(back->readData(p, record));
    EXPECT_EQ(vec(record), vec(back->getData()));
  }
}

TEST(PlacementSchemas, NamedValuesAreTakenByThePrototypesItemNames)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    const wchar_t* idName;
    OdInt32 idType;
    OdDgSchemaValue id;
    OdInt32 expected;
  };
  const Case cases[] = {
    {"32-bit ModelID", L"ModelID", 5, OdDgSchemaValue(L"ModelID", OdInt32(77)), 77},
    {"differently spelt ModelId", L"ModelId", 5, OdDgSchemaValue(L"ModelId", OdInt32(77)), 0},
    {"ModelID holding a text", L"ModelID", 9, OdDgSchemaValue(L"ModelID", OdString(L"77")), 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // One item more than the fixed layout: the road of named values.
    const OdDgTablePrototypeData pcm = prototypeNamed(
      L"PCMPersistence", 10, {schemaOf(2, L"PCMCellDef", {{L"Extra", 5}, {c.idName, c.idType}, {L"Name", 9}})});
    const OdBinaryData record = namedValuesRecord(pcm, 2, {c.id, OdDgSchemaValue(L"Name", OdString(L"Def"))});
    OdDgPCMCellDefSchemaPtr def = OdDgPCMCellDefSchema::createObject();
    ASSERT_TRUE(def->readData(schematest::prototypeElementOf(pcm), record));
    EXPECT_FALSE(def->isFixedLayout());
    EXPECT_EQ(c.expected, def->getModelId());
    EXPECT_EQ(OdString(L"Def"), def->getName());
  }

  // The snippet reads and writes its values under one pair of names, so a
  // record it writes on the road of named values reads back.
  const OdDgTablePrototypeData snippets = prototypeNamed(
    L"dgnTextSnippetStoredSchema", 6,
    {schemaOf(5, L"dgnTextSnippetStoredClass", {{L"Stamp", 5}, {L"SpinnetName", 9}, {L"SpinnetText", 9}})});
  OdDgTableSnippedTextSchemaPtr snippet = OdDgTableSnippedTextSchema::createObject();
  snippet->setSnippetName(L"N");
  snippet->setSnippetText(L"T");
  EXPECT_TRUE(snippet->applyPrototype(schematest::prototypeElementOf(snippets)));
  EXPECT_FALSE(snippet->isFixedLayout());
  EXPECT_EQ(6, snippet->getPrototypeId());
  EXPECT_EQ(5, snippet->getSchemaId());
  OdDgTableSnippedTextSchemaPtr back = OdDgTableSnippedTextSchema::createObject();
  ASSERT_TRUE(back->readData(schematest::prototypeElementOf(snippets), snippet->getData()));
  EXPECT_EQ(OdString(L"N"), back->getSnippetName());
  EXPECT_EQ(OdString(L"T"), back->getSnippetText());
  EXPECT_EQ(vec(snippet->getData()), vec(back->getData()));
  // Values under other names are not the snippet's.
  OdDgTableSnippedTextSchemaPtr other = OdDgTableSnippedTextSchema::createObject();
  ASSERT_TRUE(other->readData(schematest::prototypeElementOf(snippets), namedValuesRecord(snippets, 5, {OdDgSchemaValue(L"SnippetName", OdString(L"N"))})));
  EXPECT_EQ(OdString(), other->getSnippetName());
}

TEST(PlacementSchemas, PcmCellOnTheNamedRoadKeepsItsValues)
{
  OdDgModuleScope module;
  // The stored prototype's shape: two more items than the fixed layout.
  const OdDgTablePrototypeData pcm = prototypeNamed(
    L"PCMPersistence", 7,
    {schemaOf(1, L"PCMCell", {{L"RotX", 8}, {L"RotY", 8}, {L"RotZ", 8}, {L"Origin", 8}, {L"Scale", 4},
                              {L"StickyPoint", 8}, {L"SetName", 9}, {L"ActiveVisibilityState", 9}})});
  OdDgPCMCellSchemaPtr s = OdDgPCMCellSchema::createObject();
  s->setRotX(OdGeVector3d(0, 1, 0));
  s->setRotY(OdGeVector3d(-1, 0, 0));
  s->setOrigin(OdGePoint3d(4, 5, 6));
  s->setScale(2.5);
  s->setSetName(L"Large");
  EXPECT_FALSE(s->checkPrototype(schematest::prototypeElementOf(pcm)));
  EXPECT_TRUE(s->applyPrototype(schematest::prototypeElementOf(pcm)));
  EXPECT_EQ(7, s->getPrototypeId());
  OdDgPCMCellSchemaPtr back = OdDgPCMCellSchema::createObject();
  ASSERT_TRUE(back->readData(schematest::prototypeElementOf(pcm), s->getData()));
  EXPECT_EQ(OdGeVector3d(0, 1, 0), back->getRotX());
  EXPECT_EQ(OdGeVector3d(-1, 0, 0), back->getRotY());
  EXPECT_EQ(OdGeVector3d(0, 0, 1), back->getRotZ());
  EXPECT_EQ(OdGePoint3d(4, 5, 6), back->getOrigin());
  EXPECT_EQ(2.5, back->getScale());
  EXPECT_EQ(OdString(L"Large"), back->getSetName());
  EXPECT_EQ(s->getNullFlags(), back->getNullFlags());
  // A record of another prototype is not read, and nothing changes.
  OdDgTablePrototypeData otherId = pcm;
  otherId.setPrototypeId(8);
  OdDgPCMCellSchemaPtr untouched = OdDgPCMCellSchema::createObject();
  EXPECT_FALSE(untouched->readData(schematest::prototypeElementOf(otherId), s->getData()));
  EXPECT_EQ(1.0, untouched->getScale());
  EXPECT_TRUE(untouched->isFixedLayout());
}
