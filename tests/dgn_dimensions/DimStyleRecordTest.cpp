// The public dimension style record: every property read and set through
// the style's accessor of the same name, the write check of its setters,
// the default record that cannot be erased, the linkages a new style
// writes, and the styles of the test drawings read through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "dimensions/DgDimStyleTable.h"
#include "dimensions/DgDimensionStyleLinkages.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "record/DgRecordView.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"
#include "text/DgTextStyle.h"
#include "text/DgTextTableClasses.h"

#include "../dgn_testkit/DgnV8TestFiles.h"

namespace
{
// Compares the eight bytes of the doubles, not their values. A NaN equals a NaN of the same bits
// here, and 0.0 differs from -0.0, where == would answer the other way round in both cases.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// The ratio goes through the bitwise overload, the two codes and the label through ==. Being no
// template, this overload is preferred to the generic one below for a unit definition.
bool sameBits(const OdDgDimUnitDefinition& a, const OdDgDimUnitDefinition& b)
{
  return a.base == b.base && a.system == b.system && sameBits(a.numerator, b.numerator) &&
         sameBits(a.denominator, b.denominator) && a.label == b.label;
}
// Takes the types without an overload of their own, such as integer codes, flags and strings. A
// getter that returns double still reaches the bitwise version, because a non-template function
// wins when both match equally well.
template <class T>
bool sameBits(const T& a, const T& b)
{
  return a == b;
}

// Every getter of the public record against the accessor of the same
// name; the names of those that differ.
std::vector<std::string> differingGetters(const OdDgDimStyleTableRecord& rec, const CDGDimStyle& s)
{
  std::vector<std::string> differ;
  // Records a name and carries on, so one call returns the whole list of differences instead of
  // stopping at the first. An empty result means that the record and the style agree.
  const auto check = [&](bool same, const char* name) {
    if (!same)
      differ.push_back(name);
  };
  // Codes 1 to 19 and 50 to 53 name dimension kinds. 0 and 99 lie outside these ranges and land on
  // the shared word, so the fallback of the template getters is compared too.
  static const OdUInt32 kTypeCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 50, 51, 52, 53, 0, 99};
// Pastes the property name into the getter of both classes and turns it into the text reported on
// a difference. The rows of the included .def file call the DG_STYLE_ macros defined here, so a
// property added there is compared without a change to this function.
#define DG_ONE(Name) check(sameBits(rec.get##Name(), s.get##Name()), #Name);
// Expands to nothing: a row wrapped in it produces no check, whatever macro it holds.
#define DG_STYLE_RECORD_ONLY(row)
// The row macros differ in how a value is stored, by offset, shift, width or maximum. None of that
// matters for a comparison of getters, so each drops its storage arguments and uses the name.
#define DG_STYLE_U32(Name, at) DG_ONE(Name)
#define DG_STYLE_U16(Name, at) DG_ONE(Name)
#define DG_STYLE_DOUBLE(Name, at, scaled) DG_ONE(Name)
#define DG_STYLE_BIT(Name, at, bit) DG_ONE(Name)
#define DG_STYLE_BIT16(Name, at, bit) DG_ONE(Name)
#define DG_STYLE_CODE(Name, at, shift, width) DG_ONE(Name)
#define DG_STYLE_CAPPED(Name, at, shift, width, max) DG_ONE(Name)
#define DG_STYLE_EXCLUSIVE(Name, at, bit, otherAt, otherBit) DG_ONE(Name)
#define DG_STYLE_MIRRORED(Name, at, bit, otherAt, otherBit) DG_ONE(Name)
#define DG_STYLE_OWN(Name, GetType, SetType) DG_ONE(Name)
#define DG_STYLE_OWN_CODE(Name, GetType, SetType) DG_ONE(Name)
// A template getter takes a dimension kind, so a row becomes a loop over the type codes. One
// property can therefore appear several times in the result, once for each code that differs.
#define DG_STYLE_TEMPLATE_CODE(Name, shift, width)                                                                   \
  for (OdUInt32 code : kTypeCodes)                                                                                  \
    check(rec.get##Name(code) == s.get##Name(code), #Name);
#define DG_STYLE_TEMPLATE_BIT(Name, bit)                                                                             \
  for (OdUInt32 code : kTypeCodes)                                                                                  \
    check(rec.get##Name(code) == s.get##Name(code), #Name);
#include "dimensions/DgDimStyleAccessors.def"
#undef DG_ONE
  check(rec.getEntryId() == s.getEntryId(), "EntryId");
  check(rec.getTextStyleEntryId() == s.getTextStyleEntryId(), "TextStyleEntryId");
  return differ;
}

// Gives each test a fresh database and its dimension style table open for write, so names and
// entry ids start anew and no test sees the styles of another.
class DimStyleRecord : public ::testing::Test
{
protected:
  // The assertion is fatal, and GoogleTest doesn't run the test body after a fatal failure in
  // SetUp. The bodies can use the table without a null check of their own.
  void SetUp() override
  {
    services = odDgCreateHostAppServices();
    db = services->createDatabase();
    table = db->getDimStyleTable(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
  }

  // A style of the table, by its name, opened for read or write.
  OdDgDimStyleTableRecordPtr added(const std::string& name)
  {
    // The name has to be set before the record is added: an unnamed style goes into the table's
    // default record instead of becoming a new one. The name is widened character by character,
    // which suits the plain ASCII names used here.
    OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
    rec->setName(OdString(std::wstring(name.begin(), name.end()).c_str()));
    CDGDimStyleTable(table.get()).add(rec.get());
    return rec;
  }

  // Declared first and so destroyed last: the table, the database and the services are released
  // while the module is still loaded. Keep this order when adding members.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services;
  OdDgDatabasePtr db;
  OdSmartPtr<OdDgDimStyleTable> table;
};

// One property set through the public record: what its getter then
// answers, and what the accessor of a style loaded from the record answers.
struct SetCase
{
  // Serves as the label in a failure message and as the name of the style that the case adds to
  // the table, so it must be neither empty nor used twice.
  const char* name;
  std::function<void(OdDgDimStyleTableRecord&)> set;
  std::function<bool(const OdDgDimStyleTableRecord&)> publicReads;
  std::function<bool(const CDGDimStyle&)> styleReads;
};
} // namespace

// Each case gets a style record of its own, so values set by one can't hide a mistake in another.
// Where the style side reads u32 or u16 at a byte offset, the case pins the place and form of the
// stored value; a getter and a setter that were wrong in the same way would otherwise agree with
// each other.
TEST_F(DimStyleRecord, EverySetterGoesThroughTheAccessorAndStoresTheStyle)
{
  // Feet as the third of a yard-like ratio: numerator 1.0, denominator 3.0. The label travels
  // apart from the codes and the ratio, so the case that uses this checks both ways of storage at
  // once.
  const OdDgDimUnitDefinition feet{1, 3, 1.0, 3.0, OdString(L"ft")};
  // Some values change on the way in. Projection mode 7 is binary 111 and keeps its two low bits,
  // giving 3; override code 3 lies above its maximum and reads back as 0; fraction accuracy 0x83
  // becomes 0x88. Others are stored in another form: threshold 1.5 as 15000, unit format code 1 as
  // 4, and MiscFlag7 inverted, so false sets bit 0x80. The word of kind 3 lies at 156 + 4 * 2, and
  // kind 50 shares that of kind 10 at 156 + 4 * 9.
  const SetCase cases[] = {
      {"plain 32-bit", [](OdDgDimStyleTableRecord& r) { r.setLinkedStyleEntryId(42); },
       [](const OdDgDimStyleTableRecord& r) { return r.getLinkedStyleEntryId() == 42; },
       [](const CDGDimStyle& s) { return s.getLinkedStyleEntryId() == 42 && s.u32(4) == 42; }},
      {"16-bit character", [](OdDgDimStyleTableRecord& r) { r.setSymbol7Char(0x2300); },
       [](const OdDgDimStyleTableRecord& r) { return r.getSymbol7Char() == 0x2300; },
       [](const CDGDimStyle& s) { return s.u16(444) == 0x2300; }},
      {"scaled distance", [](OdDgDimStyleTableRecord& r) { r.setTextHeight(2.75); },
       [](const OdDgDimStyleTableRecord& r) { return r.getTextHeight() == 2.75; },
       [](const CDGDimStyle& s) { return s.getTextHeight() == 2.75; }},
      {"code keeps its low bits", [](OdDgDimStyleTableRecord& r) { r.setProjectionMode(7); },
       [](const OdDgDimStyleTableRecord& r) { return r.getProjectionMode() == 3; },
       [](const CDGDimStyle& s) { return (s.generalFlags() & 3u) == 3u; }},
      {"capped code above its maximum", [](OdDgDimStyleTableRecord& r) { r.setOverrideCode22(3); },
       [](const OdDgDimStyleTableRecord& r) { return r.getOverrideCode22() == 0; },
       [](const CDGDimStyle& s) { return s.getOverrideCode22() == 0; }},
      {"exclusive pair", [](OdDgDimStyleTableRecord& r) { r.setDisplayFlag1(true); r.setDisplayFlag6(true); },
       [](const OdDgDimStyleTableRecord& r) { return r.getDisplayFlag6() && !r.getDisplayFlag1(); },
       [](const CDGDimStyle& s) { return s.getDisplayFlag6() && !s.getDisplayFlag1(); }},
      {"mirrored bit", [](OdDgDimStyleTableRecord& r) { r.setExtendedFlag9(true); },
       [](const OdDgDimStyleTableRecord& r) { return r.getExtendedFlag9(); },
       [](const CDGDimStyle& s) { return (s.u32(392) & 0x10u) != 0; }},
      {"16-bit flag word", [](OdDgDimStyleTableRecord& r) { r.setFormatFlag3(true); },
       [](const OdDgDimStyleTableRecord& r) { return r.getFormatFlag3(); },
       [](const CDGDimStyle& s) { return (s.u16(318) & 8u) != 0; }},
      {"inverted flag", [](OdDgDimStyleTableRecord& r) { r.setMiscFlag7(false); },
       [](const OdDgDimStyleTableRecord& r) { return !r.getMiscFlag7(); },
       [](const CDGDimStyle& s) { return (s.u32(428) & 0x80u) != 0; }},
      {"unit format code", [](OdDgDimStyleTableRecord& r) { r.setUnitFormatCode(1); },
       [](const OdDgDimStyleTableRecord& r) { return r.getUnitFormatCode() == 1; },
       [](const CDGDimStyle& s) { return (s.u16(274) & 7u) == 4u; }},
      {"fraction accuracy out of range", [](OdDgDimStyleTableRecord& r) { r.setFractionAccuracy(0x83); },
       [](const OdDgDimStyleTableRecord& r) { return r.getFractionAccuracy() == 0x88; },
       [](const CDGDimStyle& s) { return s.getFractionAccuracy() == 0x88; }},
      {"alternate threshold", [](OdDgDimStyleTableRecord& r) { r.setSecondaryAltThreshold(1.5); },
       [](const OdDgDimStyleTableRecord& r) { return r.getSecondaryAltThreshold() == 1.5; },
       [](const CDGDimStyle& s) { return s.u32(460) == 15000u; }},
      {"symbol slot", [](OdDgDimStyleTableRecord& r) { r.setSymbolSlotFlag5(2); },
       [](const OdDgDimStyleTableRecord& r) { return r.getSymbolSlotFlag5() && !r.getSymbolSlotFlag4(); },
       [](const CDGDimStyle& s) { return ((s.u32(424) >> 20) & 0xFu) == 0xFu; }},
      {"unit with label", [feet](OdDgDimStyleTableRecord& r) { r.setSecondarySubUnit(feet); },
       [feet](const OdDgDimStyleTableRecord& r) { return sameBits(r.getSecondarySubUnit(), feet); },
       [](const CDGDimStyle& s) { return s.getUnitLabel(3) == OdString(L"ft") && s.getUnit(3).numerator == 1.0; }},
      {"cell name", [](OdDgDimStyleTableRecord& r) { r.setSymbol3CellName(OdString(L"ARROW")); },
       [](const OdDgDimStyleTableRecord& r) { return r.getSymbol3CellName() == OdString(L"ARROW"); },
       [](const CDGDimStyle& s) { return s.getSymbolCellName(3) == OdString(L"ARROW"); }},
      {"description", [](OdDgDimStyleTableRecord& r) { r.setDescription(OdString(L"for plans")); },
       [](const OdDgDimStyleTableRecord& r) { return r.getDescription() == OdString(L"for plans"); },
       [](const CDGDimStyle& s) { return s.getDescription() == OdString(L"for plans"); }},
      {"template code by kind", [](OdDgDimStyleTableRecord& r) { r.setFirstTerminator(3, 4); },
       [](const OdDgDimStyleTableRecord& r) { return r.getFirstTerminator(3) == 4 && r.getFirstTerminator(2) == 0; },
       [](const CDGDimStyle& s) { return (s.u32(156 + 4 * 2) & 7u) == 4u; }},
      {"text justification", [](OdDgDimStyleTableRecord& r) { r.setTextJustification(2); },
       [](const OdDgDimStyleTableRecord& r) { return r.getTextJustification() == 2; },
       [](const CDGDimStyle& s) { return s.getTextJustification() == 2; }},
      {"extended mode", [](OdDgDimStyleTableRecord& r) { r.setExtendedMode(2); },
       [](const OdDgDimStyleTableRecord& r) { return r.getExtendedMode() == 2; },
       [](const CDGDimStyle& s) { return s.getExtendedMode() == 2; }},
      {"override code 10", [](OdDgDimStyleTableRecord& r) { r.setOverrideCode10(2); },
       [](const OdDgDimStyleTableRecord& r) { return r.getOverrideCode10() == 2; },
       [](const CDGDimStyle& s) { return s.getOverrideCode10() == 2; }},
      {"info linkage distance", [](OdDgDimStyleTableRecord& r) { r.setNoteElbowLength(2.5); },
       [](const OdDgDimStyleTableRecord& r) { return r.getNoteElbowLength() == 2.5; },
       [](const CDGDimStyle& s) { return s.getNoteElbowLength() == 2.5; }},
      {"info storage distance", [](OdDgDimStyleTableRecord& r) { r.setInfoStorageDistance(3.5); },
       [](const OdDgDimStyleTableRecord& r) { return r.getInfoStorageDistance() == 3.5; },
       [](const CDGDimStyle& s) { return s.getInfoStorageDistance() != 0.0; }},
      {"template flag of a shared word", [](OdDgDimStyleTableRecord& r) { r.setChordAlignFlag(50, true); },
       [](const OdDgDimStyleTableRecord& r) { return r.getChordAlignFlag(10) && r.getChordAlignFlag(51); },
       [](const CDGDimStyle& s) { return (s.u32(156 + 4 * 9) >> 31) == 1u; }},
  };
  for (const SetCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgDimStyleTableRecordPtr rec = added(c.name);
    // The setter stores the style back into the record at once, with no separate save, which is
    // why the style loaded from the same record below already sees the value.
    c.set(*rec);
    EXPECT_TRUE(c.publicReads(*rec));
    CDGDimStyle s;
    ASSERT_EQ(s.loadFrom(*rec), eOk);
    EXPECT_TRUE(c.styleReads(s));
    // Compares the full list of getters again and not just the one that was set. A public getter
    // tied to the wrong accessor goes unnoticed while both properties hold equal values, and shows
    // up once one of them has been changed.
    EXPECT_TRUE(differingGetters(*rec, s).empty());
    // The stored record reads back the same.
    OdDgDimStyleTableRecordPtr back = OdDgDimStyleTableRecord::cast(rec->elementId().openObject().get());
    ASSERT_FALSE(back.isNull());
    EXPECT_TRUE(c.publicReads(*back));
  }
}

TEST_F(DimStyleRecord, SettersOfAStyleOpenForReadChangeNothing)
{
  OdDgDimStyleTableRecordPtr rec = added("R");
  rec->setTextHeight(3.0);
  // Taken after the height is set to 3.0 and before the mode changes, so the final comparison
  // shows that none of the refused setters left a trace in the style data.
  const OdDgByteArray before = rec->getStyleData();
  rec->setOpenMode(kDgForRead);
  EXPECT_EQ(rec->getTextHeight(), 3.0);
  // One setter for each kind of signature. Those for the strict flag, the character code and the
  // text style return a result code in other tests, yet here they must throw like the void ones:
  // the write check doesn't report through the return value.
  const std::vector<std::pair<const char*, std::function<void()>>> setters = {
      {"double", [&] { rec->setTextHeight(5.0); }},
      {"strict", [&] { rec->setStrictGeneralFlag4(false); }},
      {"character code", [&] { rec->setCharacterCode2(7); }},
      {"description", [&] { rec->setDescription(OdString(L"x")); }},
      {"unit", [&] { rec->setPrimaryMasterUnit(OdDgDimUnitDefinition{}); }},
      {"template", [&] { rec->setPrefixSign(1, 2); }},
      {"text style", [&] { rec->setTextStyleEntryId(4); }},
  };
  for (const auto& s : setters)
  {
    SCOPED_TRACE(s.first);
    try
    {
      s.second();
      // Reached when the setter didn't throw. The failure is not fatal, so the remaining setters
      // are still tried.
      ADD_FAILURE() << "a style open for read was changed";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotOpenForWrite);
    }
  }
  // The description is kept in a string linkage and not in the body, so it's asked for separately.
  EXPECT_TRUE(rec->getStyleData() == before);
  EXPECT_TRUE(rec->getDescription().isEmpty());
}

TEST_F(DimStyleRecord, StrictFlagsAndCharacterCodesAnswerTheirCodes)
{
  OdDgDimStyleTableRecordPtr rec = added("S");
  EXPECT_TRUE(rec->getStrictFixedFlag());
  // This flag accepts false with eOk and still reads true afterwards. A caller can't conclude from
  // the result code that the value was taken.
  EXPECT_EQ(rec->setStrictFixedFlag(false), eOk);
  EXPECT_TRUE(rec->getStrictFixedFlag());
  EXPECT_TRUE(rec->getStrictGeneralFlag4());
  EXPECT_EQ(rec->setStrictGeneralFlag4(false), eOk);
  EXPECT_FALSE(rec->getStrictGeneralFlag4());
  EXPECT_EQ(rec->setStrictGeneralFlag4(true), eOk);
  EXPECT_TRUE(rec->getStrictGeneralFlag4());
  // The strict setter and the plain getter work on the same flag, so a change through one is seen
  // through the other.
  EXPECT_TRUE(rec->getGeneralFlag4());
  EXPECT_EQ(rec->setStrictExtendedFlag10(true), eOk);
  EXPECT_TRUE(rec->getStrictExtendedFlag10());
  // The order of this list matters: the index of a pair also gives the offset of its 16-bit word
  // in the body, from 276 for the first to 276 + 2 * 7 = 290 for the last.
  const std::vector<std::pair<std::function<OdResult(OdUInt16)>, std::function<OdUInt16()>>> codes = {
      {[&](OdUInt16 v) { return rec->setCharacterCode1(v); }, [&] { return rec->getCharacterCode1(); }},
      {[&](OdUInt16 v) { return rec->setCharacterCode2(v); }, [&] { return rec->getCharacterCode2(); }},
      {[&](OdUInt16 v) { return rec->setCharacterCode3(v); }, [&] { return rec->getCharacterCode3(); }},
      {[&](OdUInt16 v) { return rec->setCharacterCode4(v); }, [&] { return rec->getCharacterCode4(); }},
      {[&](OdUInt16 v) { return rec->setCharacterCode5(v); }, [&] { return rec->getCharacterCode5(); }},
      {[&](OdUInt16 v) { return rec->setCharacterCode6(v); }, [&] { return rec->getCharacterCode6(); }},
      {[&](OdUInt16 v) { return rec->setCharacterCode7(v); }, [&] { return rec->getCharacterCode7(); }},
      {[&](OdUInt16 v) { return rec->setCharacterCode8(v); }, [&] { return rec->getCharacterCode8(); }},
  };
  for (std::size_t i = 0; i < codes.size(); ++i)
  {
    // The values run from 0xFFF0 to 0xFFF7. They differ per code, so two swapped words are
    // noticed, and they use the high byte, so a value cut to eight bits is noticed as well.
    const OdUInt16 value = static_cast<OdUInt16>(0xFFF0 + i);
    EXPECT_EQ(codes[i].first(value), eOk) << i;
    EXPECT_EQ(codes[i].second(), value) << i;
    CDGDimStyle s;
    ASSERT_EQ(s.loadFrom(*rec), eOk);
    EXPECT_EQ(s.u16(276 + 2 * i), value) << i;
  }
}

TEST_F(DimStyleRecord, KindsWithoutAWordOfTheirOwnShareTheLastOne)
{
  OdDgDimStyleTableRecordPtr rec = added("K");
  // Code 0 has no word of its own, so this writes the shared one. The codes read next are the
  // neighbours just outside 1 to 19 and 50 to 53, a larger one, and the highest 32-bit value,
  // which must not run past the words when turned into an index.
  rec->setTextLocation(0, 3);
  for (OdUInt32 code : {20u, 49u, 54u, 99u, 0xFFFFFFFFu})
  {
    EXPECT_EQ(rec->getTextLocation(code), 3u) << code;
    EXPECT_EQ(rec->getToolTemplate(code), rec->getToolTemplate(0)) << code;
  }
  // The first and last code of both ranges have to keep their own words: a 3 here would mean that
  // the write through code 0 had spilled over or that a range ended one code early.
  for (OdUInt32 code : {1u, 19u, 50u, 53u})
    EXPECT_EQ(rec->getTextLocation(code), 0u) << code;
}

TEST_F(DimStyleRecord, TheUnnamedStyleIsNeverErased)
{
  CDGDimStyleTable t(table.get());
  const OdDgElementId defId = t.createDefaultRecord();
  // Added after the default record, so it isn't the first of the table. That matters because the
  // first record can't be erased either, even when it has a name.
  OdDgDimStyleTableRecordPtr named = added("N");
  OdDgDimStyleTableRecordPtr def = OdDgDimStyleTableRecord::cast(db->openForWrite(defId).get());
  ASSERT_FALSE(def.isNull());
  // Refused with a result code, not with an exception, and the id must remain unerased. The
  // default record is still found through the table afterwards.
  EXPECT_EQ(def->erase(true), eCannotBeErasedByCaller);
  EXPECT_FALSE(defId.isErased());
  EXPECT_EQ(t.getDefaultRecord()->elementId(), defId);
  // Unerasing it is let through; it was never erased, so nothing changes.
  EXPECT_EQ(def->subErase(false), eOk);
  EXPECT_FALSE(defId.isErased());
  EXPECT_EQ(named->erase(true), eOk);
  EXPECT_TRUE(named->elementId().isErased());
  // An erased style is no longer found by name, though its record still exists and the next call
  // brings it back.
  EXPECT_TRUE(t.getAt(OdString(L"N")).isNull());
  EXPECT_EQ(named->erase(false), eOk);
  EXPECT_FALSE(named->elementId().isErased());
}

TEST_F(DimStyleRecord, TheTablesFirstRecordStaysEvenWithAName)
{
  // A table without a default record: its first record has a name.
  OdDgDimStyleTableRecordPtr first = added("First");
  OdDgDimStyleTableRecordPtr second = added("Second");
  // Precondition of this test: with no default record made beforehand, the first style added is
  // the front child. The refusal below depends on that position, not on the name.
  ASSERT_EQ(table->childIds().front(), first->elementId());
  // The code differs from the eCannotBeErasedByCaller of the unnamed record, so callers can tell
  // the two refusals apart.
  EXPECT_EQ(first->erase(true), eInvalidObjectId);
  EXPECT_FALSE(first->elementId().isErased());
  EXPECT_EQ(second->erase(true), eOk);
  EXPECT_TRUE(second->elementId().isErased());
}

TEST_F(DimStyleRecord, TheTextStyleReferenceRebuildsTheOverride)
{
  OdSmartPtr<OdDgTextStyleTable> texts = db->getTextStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(texts.isNull());
  OdSmartPtr<OdDgTextStyleTableRecord> text = OdDgTextStyleTableRecord::createObject();
  text->setName(OdString(L"notes"));
  CDGTextStyle fields = text->fields();
  OdDgTextStyleData d = fields.data();
  d.lineSpacing = 0.75;
  fields.setData(d);
  text->setFields(fields);
  texts->add(text);
  // Read after the record was added to its table, and checked against 0 because the dimension
  // style refers to the text style by this number.
  const OdUInt32 entry = text->getEntryId();
  ASSERT_NE(entry, 0u);

  OdDgDimStyleTableRecordPtr rec = added("T");
  // Loads a new style on each call, so the answer comes from what the record stores and not from
  // an object that cached the override earlier. The check inside is an EXPECT because ASSERT
  // returns without a value, which a lambda that returns data can't do.
  const auto override = [&]() {
    CDGDimStyle s;
    EXPECT_EQ(s.loadFrom(*rec), eOk);
    return s.getTextStyleData();
  };
  ASSERT_EQ(rec->setTextStyleEntryId(entry), eOk);
  EXPECT_EQ(rec->getTextStyleEntryId(), entry);
  ASSERT_FALSE(override().isNull());
  // The line spacing 0.75 given to the text style arrives as value 5 of the override, which shows
  // that the override was built from the text style and not merely created.
  EXPECT_EQ(override()->getDouble(5), 0.75);
  EXPECT_FALSE(rec->linkages().linkages(CDGDimStyle::kTextStyleDataLinkageId).empty());
  // A reference to no style keeps the reference and drops the override.
  ASSERT_EQ(rec->setTextStyleEntryId(entry + 1000), eOk);
  // The record answers eOk for an unknown entry id, while CDGDimStyle's setter, given the
  // database, answers eKeyNotFound. A caller who needs to know whether the text style exists must
  // look it up.
  EXPECT_EQ(rec->getTextStyleEntryId(), entry + 1000);
  EXPECT_TRUE(override().isNull());
  EXPECT_TRUE(rec->linkages().linkages(CDGDimStyle::kTextStyleDataLinkageId).empty());
}

TEST_F(DimStyleRecord, ANewStyleWritesNoEmptyTexts)
{
  OdDgDimStyleTableRecordPtr rec = added("E");
  // 2 is the key of the description, 19, 20, 22 and 23 are those of the four unit labels, and 24
  // that of the cell name of symbol 0.
  static const OdUInt32 kKeys[] = {2, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29};
  // Asks for the linkage itself, not its text: the text getter answers an empty string for a
  // missing linkage as well, so it couldn't tell the two states apart.
  const auto present = [&](OdUInt32 key) { return rec->findStringLinkage(key) != nullptr; };
  // Any setter stores the style back, its empty texts included.
  rec->setTextHeight(2.0);
  for (OdUInt32 key : kKeys)
    EXPECT_FALSE(present(key)) << key;
  rec->setDescription(OdString(L"d"));
  rec->setSymbol0CellName(OdString(L"C0"));
  EXPECT_TRUE(present(2));
  EXPECT_TRUE(present(24));
  EXPECT_FALSE(present(25));
  // Setting an empty text removes the linkage that was there, so the record ends with none of the
  // keys, as it began.
  rec->setDescription(OdString());
  rec->setSymbol0CellName(OdString());
  for (OdUInt32 key : kKeys)
    EXPECT_FALSE(present(key)) << key;
}

TEST_F(DimStyleRecord, TheTableIsIteratedInOrderWithItsDefaultRecordFirst)
{
  CDGDimStyleTable t(table.get());
  const OdDgElementId defId = t.createDefaultRecord();
  for (const char* n : {"A", "B", "C", "D"})
    added(n);
  // B is erased after C and D were added, which leaves a gap in the middle of the table for the
  // iteration and the search for a free entry id.
  OdDgDimStyleTableRecordPtr b = OdDgDimStyleTableRecord::cast(db->openForWrite(t.getAt(OdString(L"B"))).get());
  ASSERT_EQ(b->erase(true), eOk);

  struct Row
  {
    bool skipErased;
    std::vector<std::wstring> names;
    std::vector<OdUInt32> entryIds;
  };
  // Entry ids follow the order of adding: the default record has 1, then A to D have 2 to 5.
  // Erasing B takes out 3 without renumbering C and D, and an iteration that includes erased
  // records finds B in its old place.
  const Row rows[] = {{true, {L"", L"A", L"C", L"D"}, {1, 2, 4, 5}},
                      {false, {L"", L"A", L"B", L"C", L"D"}, {1, 2, 3, 4, 5}}};
  for (const Row& row : rows)
  {
    std::vector<std::wstring> seen;
    std::vector<OdUInt32> ids;
    OdDgElementIteratorPtr it = table->createIterator(true, row.skipErased);
    // The flag for erased records is passed to step as well as to createIterator, so that both the
    // starting point and each move follow the same rule.
    for (; !it->done(); it->step(true, row.skipErased))
    {
      OdDgElementPtr e = it->item().openObject(true);
      OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::cast(e.get());
      ASSERT_FALSE(rec.isNull());
      seen.push_back(std::wstring(rec->getName().c_str()));
      ids.push_back(rec->getEntryId());
    }
    EXPECT_EQ(seen, row.names) << row.skipErased;
    EXPECT_EQ(ids, row.entryIds) << row.skipErased;
  }
  EXPECT_EQ(table->createIterator()->item(), defId);

  // Finding: by name (erased ones on request), by entry id, the default.
  const struct
  {
    const wchar_t* name;
    bool includeErased;
    // Finding by name distinguishes case, as the lower-case a shows, and asking for erased records
    // doesn't make a missing name succeed.
    bool found;
  } finds[] = {{L"A", false, true}, {L"B", false, false}, {L"B", true, true}, {L"a", false, false},
               {L"Z", true, false}};
  for (const auto& f : finds)
    EXPECT_EQ(!t.getAt(OdString(f.name), f.includeErased).isNull(), f.found) << f.includeErased;
  EXPECT_EQ(t.getAtEntryId(1), defId);
  // Entry id 3 belongs to the erased B and isn't found, and the same 3 is then offered as the next
  // free one. With 1, 2, 4 and 5 in use, the gap is filled before the numbering continues at 6.
  EXPECT_TRUE(t.getAtEntryId(3).isNull());
  EXPECT_EQ(t.getNextFreeEntryId(), 3u);

  // An unnamed style goes into the default record: its id comes back.
  OdDgDimStyleTableRecordPtr unnamed = OdDgDimStyleTableRecord::createObject();
  unnamed->setTextHeight(6.0);
  EXPECT_EQ(t.add(unnamed.get()), defId);
  EXPECT_EQ(t.getDefaultRecord()->getTextHeight(), 6.0);
  // Still five children: the default record, A, the erased B, C and D. The unnamed style passed
  // its values on and added no record.
  EXPECT_EQ(table->childIds().size(), 5u);
}

TEST(DimStyleRecordFiles, TheDrawingsStylesReadThroughThePublicRecord)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int styles = 0, named = 0, filesWithStyles = 0, storedAlike = 0;
  std::vector<std::wstring> problemDims;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    // A drawing that can't be read is skipped and doesn't fail the test by itself. The fixed
    // number of files checked at the end keeps such skips from going unnoticed.
    try
    {
      db->readFile(OdString(path));
    }
    catch (const OdError&)
    {
      continue;
    }
    int here = 0;
    // Filled in a first pass that opens the styles for read and used in a second that opens them
    // for write, so the bytes kept here are those from before any setter ran.
    std::vector<std::pair<OdDgElementId, OdDgByteArray>> written;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      OdDgDimStyleTableRecord* rec = e.isNull() ? nullptr : OdDgDimStyleTableRecord::cast(e.get()).get();
      if (!rec)
        return;
      ++here;
      named += rec->getName().isEmpty() ? 0 : 1;
      CDGDimStyle s;
      // A fatal assertion in this lambda leaves the lambda only: the walk goes on with the next
      // stub, and the failed style adds no entry to the second pass.
      ASSERT_EQ(s.loadFrom(*rec), eOk);
      const std::vector<std::string> differ = differingGetters(*rec, s);
      EXPECT_TRUE(differ.empty()) << (differ.empty() ? std::string() : differ.front());
      // As the views read them.
      CDGDimLineImp line;
      CDGDimExtSettings ext;
      CDGDimTerminatorSettings term;
      CDGToleranceSettings tol;
      CDGUnitsSettings units;
      // The five settings objects are filled from the same loaded style. Sampling a few properties
      // of each against the record shows that a value reads alike along both routes.
      ASSERT_EQ(s.getDimLineSettings(&line), eOk);
      ASSERT_EQ(s.getExtSettings(&ext), eOk);
      ASSERT_EQ(s.getTerminatorSettings(&term), eOk);
      ASSERT_EQ(s.getToleranceSettings(&tol), eOk);
      ASSERT_EQ(s.getUnitsSettings(&units), eOk);
      EXPECT_EQ(rec->getDisplayFlag10(), line.getDisplayFlag10());
      EXPECT_EQ(rec->getDimLineColor(), line.getDimLineColor());
      EXPECT_EQ(rec->getDimLineStyleEntryId(), line.getDimLineStyleEntryId());
      EXPECT_EQ(rec->getStackOffset(), line.getStackOffset());
      EXPECT_EQ(rec->getInnerLineFlag(), ext.getInnerLineFlag());
      EXPECT_EQ(rec->getExtensionLineColor(), ext.getExtensionLineColor());
      EXPECT_EQ(rec->getWitnessLineExtension(), ext.getWitnessLineExtension());
      EXPECT_EQ(rec->getTerminatorColor(), term.getTerminatorColor());
      EXPECT_EQ(rec->getTerminatorWidth(), term.getTerminatorWidth());
      EXPECT_EQ(rec->getMinLeader(), term.getMinLeader());
      EXPECT_EQ(rec->getArrowheadType(), term.getArrowheadType());
      EXPECT_EQ(rec->getToleranceDistance2(), tol.getToleranceDistance2());
      EXPECT_EQ(rec->getCharacterCode3(), tol.getCharacterCode3());
      EXPECT_EQ(rec->getPrimaryLabelDisplayMode(), units.getPrimaryLabelDisplayMode());
      EXPECT_EQ(rec->getPrimaryAccuracy(), units.getPrimaryAccuracy());
      EXPECT_TRUE(rec->getStrictFixedFlag());
      // The entry is added with empty bytes first, and the record then writes straight into it.
      written.push_back({OdDgElementId(&stub), {}});
      rec->writeRecord(written.back().second);
    });
    // A setter that keeps a value stores the style back as it was read:
    // the justification correction of the read aside, every byte.
    for (auto& w : written)
    {
      OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::cast(db->openForWrite(w.first).get());
      ASSERT_FALSE(rec.isNull());
      rec->setTextHeight(rec->getTextHeight());
      OdDgByteArray again;
      rec->writeRecord(again);
      OdDgByteArray expected = w.second;
      OdUInt32 flags;
      // The flag word starts at byte 36 + 48 = 84 of the record and is copied out because a byte
      // array promises no alignment for a 32-bit read. If both bits of 0x60 are clear, 0x40 is
      // expected; a word that has 0x20 or 0x40 already stays as it was.
      std::memcpy(&flags, expected.data() + 36 + 48, 4);
      if ((flags & 0x60u) == 0)
        flags |= 0x40u;
      std::memcpy(expected.data() + 36 + 48, &flags, 4);
      EXPECT_TRUE(again == expected) << std::string(rec->getName().c_str(), rec->getName().c_str() + rec->getName().getLength());
      storedAlike += again == expected ? 1 : 0;
    }
    // Every record the table says it holds is a style the reader made.
    OdSmartPtr<OdDgDimStyleTable> table = db->getDimStyleTable();
    if (!table.isNull())
    {
      const OdDgByteArray& stored = table->recordBytes();
      const OdDgByteArray tableRecord(stored.begin(), stored.end());
      // Three counts must agree: the children stated in the table's stored record, the styles met
      // while walking the stubs, and the child ids the table holds in memory.
      EXPECT_EQ(static_cast<int>(OdDgRecordView(tableRecord).childCount()), here);
      EXPECT_EQ(static_cast<int>(table->childIds().size()), here);
      // The names of this one drawing are collected in table order, so the comparison at the end
      // checks the order as well as the spelling.
      if (path.find("problem_dims.dgn") != std::string::npos)
        for (const OdDgElementId& id : table->childIds())
        {
          OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::cast(id.openObject().get());
          ASSERT_FALSE(rec.isNull());
          problemDims.push_back(std::wstring(rec->getName().c_str()));
        }
    }
    styles += here;
    filesWithStyles += here > 0 ? 1 : 0;
  }
  std::printf("  dimension styles %d in %d files, %d named, %d stored back alike\n", styles, filesWithStyles, named,
              storedAlike);
  // An exact number tied to the set of test drawings: adding or removing a drawing with dimension
  // styles means changing it here.
  EXPECT_EQ(filesWithStyles, 62);
  EXPECT_GE(styles, filesWithStyles);
  EXPECT_GT(named, 0);
  const std::vector<std::wstring> expected = {L"", L"Standard", L"DIM0096", L"leadse", L"L-DIM", L"grid$0$S&W Arch",
                                              L"grid$0$S&W Arch-dim minr"};
  EXPECT_EQ(problemDims, expected);
}

// A change of units reaches a style record's lengths: the six distances
// follow the factor, the factors and the scale factor stay.
TEST_F(DimStyleRecord, AChangeOfUnitsScalesTheStylesLengths)
{
  OdDgDimStyleTableRecordPtr rec = added("units");
  rec->setTextHeight(2.0);
  rec->setTextWidth(1.5);
  rec->setToleranceDistance1(0.25);
  rec->setToleranceDistance2(0.5);
  rec->setStackOffset(3.0);
  rec->setCenterMarkSize(0.75);
  // This value and the two after it must come through the change unaltered. The witness line
  // offset and the smallest leader belong here although their names sound like distances.
  rec->setScaleFactor(4.0);
  rec->setWitnessLineOffset(0.125);
  rec->setMinLeader(2.5);
  // With a factor of 3.0 the text height goes from 2.0 to 6.0 and the first tolerance distance
  // from 0.25 to 0.75.
  ASSERT_EQ(rec->applyUnitScale(3.0), eOk);
  EXPECT_DOUBLE_EQ(rec->getTextHeight(), 6.0);
  EXPECT_DOUBLE_EQ(rec->getTextWidth(), 4.5);
  EXPECT_DOUBLE_EQ(rec->getToleranceDistance1(), 0.75);
  EXPECT_DOUBLE_EQ(rec->getToleranceDistance2(), 1.5);
  EXPECT_DOUBLE_EQ(rec->getStackOffset(), 9.0);
  EXPECT_DOUBLE_EQ(rec->getCenterMarkSize(), 2.25);
  EXPECT_DOUBLE_EQ(rec->getScaleFactor(), 4.0);
  EXPECT_DOUBLE_EQ(rec->getWitnessLineOffset(), 0.125);
  EXPECT_DOUBLE_EQ(rec->getMinLeader(), 2.5);
  // A factor of 0 would wipe out the lengths for good, so it's refused. The height is still 6.0
  // afterwards.
  EXPECT_EQ(rec->applyUnitScale(0.0), eInvalidInput);
  EXPECT_DOUBLE_EQ(rec->getTextHeight(), 6.0);
}
