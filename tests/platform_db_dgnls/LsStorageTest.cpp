// Where line styles live in a drawing, their identifiers, and the
// per-entity modifiers kept as extended data.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DgnLsFixtures.h"
#include "OdAnsiString.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDgnLSModifiers.h"
#include "OdDbDictionary.h"
#include "OdDbDxfGroups.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdGiDrawable.h"
#include "OdRxSystemServices.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

using namespace dgnls;

namespace
{
typedef OdGiDgLinetypeModifiers Mods;

struct Drawing
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();

  OdDbLinePtr addLine()
  {
    OdDbLinePtr line = OdDbLine::createObject();
    OdDbBlockTableRecordPtr ms = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    ms->appendOdDbEntity(line.get());
    return line;
  }
};

// The groups of the entity's modifier data after the application name, as
// "code:value" items.
std::vector<std::string> groupsOf(const OdDbEntity* pEntity)
{
  std::vector<std::string> out;
  const OdDbDxfGroups groups = pEntity->xData(L"ACAD_DGNLS");
  for (auto it = groups.begin(); it != groups.end(); ++it)
  {
    const OdDbDxfGroups::Group g = *it;
    if (g.code == 1040)
    {
      double v = 0;
      OdDbDxfGroups::parseDouble(g.value, v);
      char text[32];
      std::snprintf(text, sizeof text, "%g", v);
      out.push_back(std::string("1040:") + text);
    }
    else
      out.push_back(std::to_string(g.code) + ":" + std::string(g.value));
  }
  return out;
}

void setRaw(OdDbEntity* pEntity, const std::vector<std::pair<int, std::string>>& items)
{
  OdDbDxfGroups groups;
  groups.append(1001, std::string_view("ACAD_DGNLS"));
  for (const auto& item : items)
    groups.append(item.first, std::string_view(item.second));
  pEntity->setXData(groups);
}

OdDbDgnLSXData& xdata() { return OdDbDgnLSXData::instance(); }
} // namespace

TEST(LsStorage, NamesAreTheSharedOnes)
{
  EXPECT_EQ(lineStyleComponentDictionaryName(), OdString(L"ACAD_DGNLINESTYLECOMP"));
  EXPECT_EQ(lineStyleDefinitionKey(), OdString(L"DGNLSDEF"));
  EXPECT_EQ(lineStyleModifiersAppName(), OdString(L"ACAD_DGNLS"));
  EXPECT_EQ(&lineStyleComponentDictionaryName(), &lineStyleComponentDictionaryName());
}

TEST(LsStorage, ComponentDictionaryIsMadeOnlyWhenAskedAndFoundAfterwards)
{
  EXPECT_TRUE(getLineStyleComponentDictionaryId(nullptr, true).isNull());
  Drawing d;
  EXPECT_TRUE(getLineStyleComponentDictionaryId(d.pDb.get(), false).isNull());
  EXPECT_TRUE(getLineStyleComponentDictionary(d.pDb.get(), OdDb::kForRead, false).isNull());

  const OdDbObjectId made = getLineStyleComponentDictionaryId(d.pDb.get(), true);
  ASSERT_FALSE(made.isNull());
  OdDbDictionaryPtr named = d.pDb->getNamedObjectsDictionaryId().safeOpenObject();
  EXPECT_EQ(named->getAt(L"ACAD_DGNLINESTYLECOMP"), made);
  EXPECT_EQ(getLineStyleComponentDictionaryId(d.pDb.get(), true), made);
  EXPECT_EQ(getLineStyleComponentDictionaryId(d.pDb.get(), false), made);

  OdDbDictionaryPtr forWrite = getLineStyleComponentDictionary(d.pDb.get(), OdDb::kForWrite, false);
  ASSERT_FALSE(forWrite.isNull());
  EXPECT_EQ(forWrite->objectId(), made);
  EXPECT_TRUE(forWrite->isWriteEnabled());
  // Components are owned by it.
  OdDbLSStrokePatternComponentPtr c = OdDbLSStrokePatternComponent::createObject();
  const OdDbObjectId cId = forWrite->setAt(L"DGN3", c.get());
  EXPECT_EQ(c->ownerId(), made);
  EXPECT_EQ(forWrite->getAt(L"DGN3"), cId);
}

TEST(LsIdentifiers, HexDigitsAndBytes)
{
  const struct
  {
    OdChar c;
    int v;
  } digits[] = {{L'0', 0}, {L'9', 9}, {L'A', 10}, {L'F', 15}, {L'a', 10}, {L'f', 15},
                {L'G', -1}, {L'g', -1}, {L'-', -1}, {L' ', -1}, {L'/', -1}, {L':', -1}};
  for (const auto& d : digits)
    EXPECT_EQ(hexDigitValue(d.c), d.v) << char(d.c);
  EXPECT_EQ(hexByteValue(L'a', L'5'), 0xA5);
  EXPECT_EQ(hexByteValue(L'0', L'F'), 0x0F);
  EXPECT_EQ(errorOf([] { hexByteValue(L'x', L'0'); }), eInvalidInput);
  EXPECT_EQ(errorOf([] { hexByteValue(L'0', L'x'); }), eInvalidInput);
}

TEST(LsIdentifiers, GuidTextGivesItsBytesInTextOrder)
{
  OdUInt8 id[16] = {};
  componentIdFromGuidText(L"{00112233-4455-6677-8899-AABBCCDDEEFF}", id);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(id[i], OdUInt8(i * 0x11)) << i;
  // Separators are not looked at, lower case counts.
  componentIdFromGuidText(L"(0a1b2c3d_4e5f_6071_8293_a4b5c6d7e8f9)", id);
  const OdUInt8 expected[16] = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x71,
                                0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9};
  EXPECT_EQ(0, std::memcmp(id, expected, 16));
}

TEST(LsIdentifiers, BadGuidTextsAreRefusedAndLeaveTheBytes)
{
  const wchar_t* const bad[] = {
      L"{0011223G-4455-6677-8899-AABBCCDDEEFF}",  // not a digit
      L"{00112233-4455-6677-8899-AABBCCDDEEF}",   // one short: would read past the end
      L"{00112233-4455-6677-8899-AABBCCDDEEFF}0", // one long
      L"", L"{}"};
  for (const wchar_t* text : bad)
  {
    OdUInt8 id[16];
    std::memset(id, 0x5A, 16);
    EXPECT_EQ(errorOf([&] { componentIdFromGuidText(text, id); }), eInvalidInput) << OdAnsiString(OdString(text)).c_str();
    for (OdUInt8 b : id)
      EXPECT_EQ(b, 0x5A);
  }
}

TEST(LsIdentifiers, NewIdentifiersComeFromNewGuids)
{
  const OdString guid = odrxSystemServices()->createGuid();
  ASSERT_EQ(guid.getLength(), 38);
  EXPECT_EQ(guid.getAt(0), L'{');
  EXPECT_EQ(guid.getAt(37), L'}');
  for (int i : {9, 14, 19, 24})
    EXPECT_EQ(guid.getAt(i), L'-');
  OdUInt8 a[16], b[16];
  componentIdFromGuid(a);
  componentIdFromGuid(b);
  EXPECT_NE(0, std::memcmp(a, b, 16));
  // Version 4 in the third group.
  EXPECT_EQ(a[6] >> 4, 4);
}

TEST(LsIdentifiers, IncrementCarriesUpAndTheTopByteWraps)
{
  const struct
  {
    std::vector<int> before;  // byte: value, rest 0
    std::vector<int> after;
  } cases[] = {
      {{0, 0}, {0, 1}},
      {{0, 0xFE}, {0, 0xFF}},
      {{0, 0xFF}, {1, 1}},            // byte 0 wraps, byte 1 raised
  };
  for (const auto& c : cases)
  {
    OdUInt8 id[16] = {};
    id[c.before[0]] = OdUInt8(c.before[1]);
    incrementComponentId(id);
    if (c.after[0] == 1 && c.after[1] == 1)
    {
      EXPECT_EQ(id[0], 0);
      EXPECT_EQ(id[1], 1);
    }
    else
      EXPECT_EQ(id[c.after[0]], c.after[1]);
  }
  OdUInt8 fifteen[16];
  std::memset(fifteen, 0xFF, 15);
  fifteen[15] = 0;
  incrementComponentId(fifteen);
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(fifteen[i], 0) << i;
  EXPECT_EQ(fifteen[15], 1);
  OdUInt8 all[16];
  std::memset(all, 0xFF, 16);
  incrementComponentId(all);
  for (OdUInt8 b : all)
    EXPECT_EQ(b, 0);
}

TEST(LsModifierFlags, Validity)
{
  const struct
  {
    OdUInt32 flags;
    bool valid;
  } cases[] = {
      {0, false},          {0x1, true},         {0xB, true},        {0x200B, true},
      {0x10, false},       {0x18, true},        {0x60, false},      {0xA0, false},
      {0xC0, false},       {0x20, true},        {0x80, true},       {0x100, false},
      {0x1000, false},     {0x40000000, true},  {0x80000000, true}, {0xC0002001, true},
      {0x20000000, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isValidModifierFlags(c.flags), c.valid) << std::hex << c.flags;
}

TEST(LsModifiers, ScaledWidthsAreStoredWithTheScaleAndReadWithout)
{
  Drawing d;
  OdDbLinePtr line = d.addLine();
  Mods m;
  m.setDashScaleFlag(true);
  m.setDashScale(2.0);
  m.setWidthFlag(true);
  m.setWidthMode(Mods::kLsWidthConstant);
  m.setStartWidth(0.5);
  const double scale = 3.0;
  ASSERT_TRUE(xdata().setModifiers(line.get(), m, &scale));
  EXPECT_EQ(groupsOf(line.get()),
            (std::vector<std::string>{"1001:ACAD_DGNLS", "1071:11", "1040:3", "1040:2", "1040:1.5"}));
  // The application is registered in the drawing.
  OdDbSymbolTablePtr apps = d.pDb->getRegAppTableId().safeOpenObject();
  EXPECT_FALSE(apps->getAt(L"ACAD_DGNLS").isNull());

  EXPECT_TRUE(xdata().hasModifiers(line.get()));
  Mods back;
  double readScale = 0;
  ASSERT_TRUE(xdata().getModifiers(line.get(), back, &readScale));
  EXPECT_DOUBLE_EQ(readScale, 3.0);
  EXPECT_TRUE(back.getDashScaleFlag());
  EXPECT_DOUBLE_EQ(back.getDashScale(), 2.0);
  EXPECT_FALSE(back.getGapScaleFlag());
  EXPECT_TRUE(back.getWidthFlag());
  EXPECT_EQ(back.getWidthMode(), Mods::kLsWidthConstant);
  EXPECT_DOUBLE_EQ(back.getStartWidth(), 0.5);
  EXPECT_FALSE(back.getTrueWidthFlag());
}

TEST(LsModifiers, TrueWidthsAreStoredAsTheyAre)
{
  Drawing d;
  OdDbLinePtr line = d.addLine();
  Mods m;
  m.setDashScaleFlag(true);
  m.setDashScale(2.0);
  m.setWidthFlag(true);
  m.setStartWidth(0.5);
  m.setTrueWidthFlag(true);
  const double scale = 3.0;
  ASSERT_TRUE(xdata().setModifiers(line.get(), m, &scale));
  EXPECT_EQ(groupsOf(line.get()),
            (std::vector<std::string>{"1001:ACAD_DGNLS", "1071:8203", "1040:3", "1040:2", "1040:0.5"}));
  Mods back;
  ASSERT_TRUE(xdata().getModifiers(line.get(), back));
  EXPECT_TRUE(back.getTrueWidthFlag());
  EXPECT_DOUBLE_EQ(back.getStartWidth(), 0.5);
}

TEST(LsModifiers, EveryFieldSurvivesAWriteAndRead)
{
  struct Case
  {
    const char* what;
    void (*set)(Mods&);
    const char* word;
    void (*check)(const Mods&);
  };
  const Case cases[] = {
      {"gap scale", [](Mods& m) { m.setGapScaleFlag(true); m.setGapScale(0.25); }, "4",
       [](const Mods& m) { EXPECT_TRUE(m.getGapScaleFlag()); EXPECT_DOUBLE_EQ(m.getGapScale(), 0.25); }},
      {"tapered width",
       [](Mods& m) { m.setWidthFlag(true); m.setWidthMode(Mods::kLsWidthTapered); m.setStartWidth(1); m.setEndWidth(4); },
       "24",
       [](const Mods& m) {
         EXPECT_EQ(m.getWidthMode(), Mods::kLsWidthTapered);
         EXPECT_DOUBLE_EQ(m.getStartWidth(), 1);
         EXPECT_DOUBLE_EQ(m.getEndWidth(), 4);
       }},
      {"distance shift", [](Mods& m) { m.setShiftMode(Mods::kLsShiftDistance); m.setShiftDistance(7); }, "32",
       [](const Mods& m) { EXPECT_EQ(m.getShiftMode(), Mods::kLsShiftDistance); EXPECT_DOUBLE_EQ(m.getShiftDistance(), 7); }},
      {"fraction shift", [](Mods& m) { m.setShiftMode(Mods::kLsShiftFraction); m.setShiftFraction(0.5); }, "64",
       [](const Mods& m) { EXPECT_EQ(m.getShiftMode(), Mods::kLsShiftFraction); EXPECT_DOUBLE_EQ(m.getShiftFraction(), 0.5); }},
      {"centred", [](Mods& m) { m.setShiftMode(Mods::kLsShiftCentered); }, "128",
       [](const Mods& m) { EXPECT_EQ(m.getShiftMode(), Mods::kLsShiftCentered); }},
      {"break at corners", [](Mods& m) { m.setCornersMode(Mods::kLsBreakAtCorners); }, "1073741824",
       [](const Mods& m) { EXPECT_EQ(m.getCornersMode(), Mods::kLsBreakAtCorners); }},
      {"run through corners", [](Mods& m) { m.setCornersMode(Mods::kLsRunThroughCorners); }, "-2147483648",
       [](const Mods& m) { EXPECT_EQ(m.getCornersMode(), Mods::kLsRunThroughCorners); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Drawing d;
    OdDbLinePtr line = d.addLine();
    Mods m;
    c.set(m);
    ASSERT_TRUE(xdata().setModifiers(line.get(), m));
    const std::vector<std::string> groups = groupsOf(line.get());
    ASSERT_GE(groups.size(), 2u);
    EXPECT_EQ(groups[1], std::string("1071:") + c.word);
    Mods back;
    ASSERT_TRUE(xdata().getModifiers(line.get(), back));
    c.check(back);
  }
}

TEST(LsModifiers, NothingToStoreOrAnUnstorableRecordWritesNothing)
{
  Drawing d;
  OdDbLinePtr line = d.addLine();
  const double almostOne = 1.00000000005;
  EXPECT_FALSE(xdata().setModifiers(line.get(), Mods(), &almostOne));
  EXPECT_FALSE(xdata().setModifiers(line.get(), Mods()));
  EXPECT_FALSE(xdata().hasModifiers(line.get()));

  // An end width without a start width; earlier data stays.
  Mods dash;
  dash.setDashScaleFlag(true);
  dash.setDashScale(5);
  ASSERT_TRUE(xdata().setModifiers(line.get(), dash));
  const std::vector<std::string> before = groupsOf(line.get());
  Mods endOnly;
  endOnly.setWidthMode(Mods::kLsWidthTapered);
  endOnly.setEndWidth(2);
  EXPECT_FALSE(xdata().setModifiers(line.get(), endOnly));
  EXPECT_EQ(groupsOf(line.get()), before);
}

TEST(LsModifiers, AScaleAloneIsStoredButReadsAsNoModifiers)
{
  Drawing d;
  OdDbLinePtr line = d.addLine();
  const double two = 2.0;
  ASSERT_TRUE(xdata().setModifiers(line.get(), Mods(), &two));
  EXPECT_EQ(groupsOf(line.get()), (std::vector<std::string>{"1001:ACAD_DGNLS", "1071:1", "1040:2"}));
  Mods back;
  back.setGapScale(9);
  double scale = 0;
  EXPECT_FALSE(xdata().getModifiers(line.get(), back, &scale));
  EXPECT_DOUBLE_EQ(scale, 2.0);
  EXPECT_DOUBLE_EQ(back.getGapScale(), 9);
  EXPECT_FALSE(back.getGapScaleFlag());
}

TEST(LsModifiers, MalformedDataReadsAsAbsentAndStays)
{
  const struct
  {
    const char* what;
    std::vector<std::pair<int, std::string>> items;
  } cases[] = {
      {"no flags word", {}},
      {"flags word of another type", {{1070, "2"}, {1040, "1"}}},
      {"distance and fraction shift", {{1071, "96"}, {1040, "1"}, {1040, "2"}}},
      {"end width without start width", {{1071, "16"}, {1040, "1"}}},
      {"value missing", {{1071, "6"}, {1040, "1"}}},
      {"value of another type", {{1071, "2"}, {1000, "x"}}},
      {"stray item after the values", {{1071, "2"}, {1040, "1"}, {1040, "2"}}},
      {"unknown bit", {{1071, "258"}, {1040, "1"}}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    Drawing d;
    OdDbLinePtr line = d.addLine();
    setRaw(line.get(), c.items);
    const std::vector<std::string> before = groupsOf(line.get());
    Mods back;
    double scale = -7;
    EXPECT_FALSE(xdata().getModifiers(line.get(), back, &scale));
    EXPECT_DOUBLE_EQ(scale, -7);
    EXPECT_FALSE(back.getDashScaleFlag());
    EXPECT_EQ(groupsOf(line.get()), before);
    EXPECT_FALSE(xdata().applyModifiers(line.get(), nullptr));
  }
}

TEST(LsModifiers, ApplyHandsTheRecordToTheTraits)
{
  Drawing d;
  OdDbLinePtr line = d.addLine();
  OdGiDummySubEntityTraits traits;
  EXPECT_FALSE(xdata().applyModifiers(line.get(), &traits));
  EXPECT_EQ(traits.lineStyleModifiers(), nullptr);

  struct Copying : OdGiDummySubEntityTraits
  {
    Mods kept;
    int calls = 0;
    void setLineStyleModifiers(const Mods* p) override
    {
      ++calls;
      kept = *p;
    }
  } copying;
  Mods m;
  m.setGapScaleFlag(true);
  m.setGapScale(3);
  ASSERT_TRUE(xdata().setModifiers(line.get(), m));
  EXPECT_TRUE(xdata().applyModifiers(line.get(), &copying));
  EXPECT_EQ(copying.calls, 1);
  EXPECT_TRUE(copying.kept.getGapScaleFlag());
  EXPECT_DOUBLE_EQ(copying.kept.getGapScale(), 3);
  // The record starts from the defaults.
  EXPECT_DOUBLE_EQ(copying.kept.getDashScale(), 1.0);
  EXPECT_FALSE(copying.kept.getDashScaleFlag());
}

TEST(LsModifiers, RemoveTakesOnlyItsOwnGroup)
{
  Drawing d;
  OdDbLinePtr line = d.addLine();
  EXPECT_FALSE(xdata().removeModifiers(line.get()));

  OdDbDxfGroups other;
  other.append(1001, std::string_view("ACAD"));
  other.append(1000, std::string_view("kept"));
  line->setXData(other);
  EXPECT_FALSE(xdata().removeModifiers(line.get()));
  Mods m;
  m.setDashScaleFlag(true);
  m.setDashScale(4);
  ASSERT_TRUE(xdata().setModifiers(line.get(), m));
  EXPECT_TRUE(xdata().removeModifiers(line.get()));
  EXPECT_FALSE(xdata().hasModifiers(line.get()));
  EXPECT_FALSE(line->xData(L"ACAD").empty());
}

TEST(LsModifiers, AStoredScaleOfNothingLeavesTheWidthsAsStored)
{
  Drawing d;
  OdDbLinePtr line = d.addLine();
  // Scale 0 and a start width: dividing the width by the scale would give
  // no number at all.
  setRaw(line.get(), {{1071, "9"}, {1040, "0"}, {1040, "0.5"}});
  Mods back;
  double scale = -1;
  ASSERT_TRUE(xdata().getModifiers(line.get(), back, &scale));
  EXPECT_EQ(scale, 0.0);
  EXPECT_DOUBLE_EQ(back.getStartWidth(), 0.5);
  // A scale of 4 is divided out.
  setRaw(line.get(), {{1071, "9"}, {1040, "4"}, {1040, "2"}});
  Mods scaled;
  ASSERT_TRUE(xdata().getModifiers(line.get(), scaled));
  EXPECT_DOUBLE_EQ(scaled.getStartWidth(), 0.5);
}

TEST(LsModifiers, ModifiersSurviveADwgRoundTrip)
{
  Drawing d;
  OdDbLinePtr line = d.addLine();
  line->setEndPoint(OdGePoint3d(5, 0, 0));
  Mods m;
  m.setDashScaleFlag(true);
  m.setDashScale(2.5);
  m.setWidthFlag(true);
  m.setWidthMode(Mods::kLsWidthTapered);
  m.setStartWidth(0.25);
  m.setEndWidth(0.75);
  m.setCornersMode(Mods::kLsRunThroughCorners);
  const double scale = 2.0;
  ASSERT_TRUE(xdata().setModifiers(line.get(), m, &scale));
  const OdDbHandle handle = line->objectId().handle();

  const DwgWriteResult written = odDbWriteDwg(d.pDb.get(), OdDb::vAC18);
  ASSERT_FALSE(written.bytes.empty());
  OdDbDatabasePtr back = odDbReadDwg(written.bytes.data(), written.bytes.size());
  ASSERT_FALSE(back.isNull());
  OdDbEntityPtr again = OdDbEntity::cast(back->getOdDbObjectId(handle).openObject().get());
  ASSERT_FALSE(again.isNull());
  Mods read;
  double readScale = 0;
  ASSERT_TRUE(xdata().getModifiers(again.get(), read, &readScale));
  EXPECT_DOUBLE_EQ(readScale, 2.0);
  EXPECT_DOUBLE_EQ(read.getDashScale(), 2.5);
  EXPECT_EQ(read.getWidthMode(), Mods::kLsWidthTapered);
  EXPECT_DOUBLE_EQ(read.getStartWidth(), 0.25);
  EXPECT_DOUBLE_EQ(read.getEndWidth(), 0.75);
  EXPECT_EQ(read.getCornersMode(), Mods::kLsRunThroughCorners);
  OdDbSymbolTablePtr apps = back->getRegAppTableId().safeOpenObject();
  EXPECT_FALSE(apps->getAt(L"ACAD_DGNLS").isNull());
}

namespace
{
OdDbObjectId addLinetype(OdDbDatabase* pDb, const OdString& name, double dash)
{
  OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::createObject();
  lt->setName(name);
  lt->setNumDashes(1);
  lt->setDashLengthAt(0, dash);
  lt->setPatternLength(dash);
  OdDbSymbolTablePtr table = pDb->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
  return table->add(lt.get());
}

// A compound that lists itself and a stroke pattern, under "DGNLSDEF" of
// the linetype.
void defineStyle(OdDbDatabase* pDb, const OdDbObjectId& linetypeId, const OdString& prefix)
{
  OdDbDictionaryPtr components = getLineStyleComponentDictionary(pDb, OdDb::kForWrite, true);
  OdDbLSStrokePatternComponentPtr pattern = OdDbLSStrokePatternComponent::createObject();
  pattern->setComponentType(3);
  pattern->addStroke(1, 2, 5.0, 0.5, 0.25)->dash = true;
  pattern->addStroke(0, 0, 2.0, 0.0, 0.0);
  const OdDbObjectId patternId = components->setAt(prefix + L"1", pattern.get());
  OdDbLSCompoundComponentPtr compound = OdDbLSCompoundComponent::createObject();
  compound->setComponentType(2);
  const OdDbObjectId compoundId = components->setAt(prefix + L"2", compound.get());
  compound->addComponent(compoundId, 0.0);
  compound->addComponent(patternId, 1.5);
  setIdBytes(compound.get(), 7);

  OdDbLinetypeTableRecordPtr lt = linetypeId.safeOpenObject(OdDb::kForWrite);
  OdDbDictionaryPtr extension = lt->createExtensionDictionary().safeOpenObject(OdDb::kForWrite);
  OdDbLSDefinitionPtr definition = OdDbLSDefinition::createObject();
  definition->setName(L"rail");
  definition->setUnitsScale(0.25);
  definition->setTopComponent(compoundId);
  setIdBytes(definition.get(), 7);
  extension->setAt(L"DGNLSDEF", definition.get());
}
} // namespace

TEST(LsStorage, AWriteBlockCloneOfALinetypeBringsItsDefinitionAndComponents)
{
  Drawing source, target;
  const OdDbObjectId railId = addLinetype(source.pDb.get(), L"RAIL", 3.0);
  defineStyle(source.pDb.get(), railId, L"C");
  const OdDbObjectId keptSource = addLinetype(source.pDb.get(), L"KEPT", 4.0);
  defineStyle(source.pDb.get(), keptSource, L"K");
  // The target has a linetype of one name and a component of another's.
  const OdDbObjectId keptTarget = addLinetype(target.pDb.get(), L"KEPT", 9.0);
  OdDbLSStrokePatternComponentPtr own = OdDbLSStrokePatternComponent::createObject();
  const OdDbObjectId ownId =
      getLineStyleComponentDictionary(target.pDb.get(), OdDb::kForWrite, true)->setAt(L"C1", own.get());

  OdDbIdMapping mapping(OdDb::kDcWblockObjects);
  OdDbObjectIdArray ids;
  ids.push_back(railId);
  ids.push_back(keptSource);
  source.pDb->wblockCloneObjects(ids, target.pDb->getLinetypeTableId(), mapping, OdDb::kDrcIgnore, false);
  EXPECT_EQ(mapping.deepCloneContext(), OdDb::kDcWblockObjects);

  OdDbIdMapping::IdPair kept{keptSource, OdDbObjectId()};
  ASSERT_TRUE(mapping.compute(kept));
  EXPECT_EQ(kept.value, keptTarget);
  OdDbLinetypeTableRecordPtr keptRecord = keptTarget.safeOpenObject();
  EXPECT_DOUBLE_EQ(keptRecord->dashLengthAt(0), 9.0);
  EXPECT_TRUE(keptRecord->extensionDictionary().isNull());
  // Nothing of the kept linetype's style comes along.
  EXPECT_FALSE(getLineStyleComponentDictionary(target.pDb.get(), OdDb::kForRead, false)->has(L"K2"));

  OdDbIdMapping::IdPair rail{railId, OdDbObjectId()};
  ASSERT_TRUE(mapping.compute(rail));
  OdDbLinetypeTableRecordPtr copy = rail.value.safeOpenObject();
  EXPECT_EQ(copy->database(), target.pDb.get());
  EXPECT_EQ(copy->getName(), OdString(L"RAIL"));
  EXPECT_DOUBLE_EQ(copy->dashLengthAt(0), 3.0);
  OdDbDictionaryPtr extension = OdDbDictionary::cast(copy->extensionDictionary().openObject().get());
  ASSERT_FALSE(extension.isNull());
  OdDbLSDefinitionPtr definition = OdDbLSDefinition::cast(extension->getAt(L"DGNLSDEF").openObject().get());
  ASSERT_FALSE(definition.isNull());
  EXPECT_EQ(definition->name(), OdString(L"rail"));
  EXPECT_DOUBLE_EQ(definition->unitsScale(), 0.25);
  EXPECT_EQ(idOf(definition.get())[0], 7);

  OdDbDictionaryPtr components = getLineStyleComponentDictionary(target.pDb.get(), OdDb::kForRead, false);
  ASSERT_FALSE(components.isNull());
  OdDbLSCompoundComponentPtr compound = OdDbLSCompoundComponent::cast(definition->topComponent().openObject().get());
  ASSERT_FALSE(compound.isNull());
  EXPECT_EQ(compound->database(), target.pDb.get());
  EXPECT_EQ(components->nameAt(compound->objectId()), OdString(L"C2"));
  ASSERT_EQ(compound->numComponents(), 2u);
  EXPECT_EQ(compound->componentAt(0), compound->objectId());
  EXPECT_DOUBLE_EQ(compound->offsetAt(1), 1.5);
  // The target's own "C1" stays; the copy takes the next free name.
  EXPECT_EQ(components->getAt(L"C1"), ownId);
  OdDbLSStrokePatternComponentPtr pattern =
      OdDbLSStrokePatternComponent::cast(compound->componentAt(1).openObject().get());
  ASSERT_FALSE(pattern.isNull());
  EXPECT_EQ(pattern->database(), target.pDb.get());
  EXPECT_EQ(components->nameAt(pattern->objectId()), OdString(L"C1-1"));
  ASSERT_EQ(pattern->numStrokes(), 2u);
  EXPECT_TRUE(pattern->strokeAt(0)->dash);
  EXPECT_DOUBLE_EQ(pattern->strokeAt(0)->length, 5.0);
  EXPECT_DOUBLE_EQ(pattern->strokeAt(0)->endWidth, 0.25);
  EXPECT_EQ(pattern->strokeAt(0)->capMode, 2);

  // A record of another table is no linetype.
  OdDbIdMapping other;
  OdDbObjectIdArray layers;
  layers.push_back(source.pDb->getLayerZeroId());
  EXPECT_EQ(errorOf([&] {
              source.pDb->wblockCloneObjects(layers, target.pDb->getLinetypeTableId(), other, OdDb::kDrcIgnore,
                                             false);
            }),
            eWrongObjectType);
}
