// The body of a dimension style: the reader's flag and unit rules, the
// writer's string linkages, defaults and the symbol views.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "dimensions/DgDimStyleRecord.h"

namespace
{
// GoogleTest builds a fresh fixture object for each TEST_F, so the module scope below is entered
// before a test body runs and left after it, and no module state held by the scope passes from one
// test to the next.
class DimStyleBody : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Writes in place in host byte order and never grows the buffer, so at + 8 must not exceed
// b.size(). The copy goes through memcpy because the offset need not be aligned for a double.
void putDouble(std::vector<OdUInt8>& b, std::size_t at, double v)
{
  std::memcpy(b.data() + at, &v, 8);
}
} // namespace

// Feeds the reader a patterned body with a few fields overwritten, then compares the whole written
// body with the input. This way a field that is lost, moved or normalised without a rule shows up
// even if no getter covers it.
TEST_F(DimStyleBody, ReaderMendsTheJustificationAndUnpacksTheUnits)
{
  std::vector<OdUInt8> body(CDGDimStyle::kBodySize);
  // Neighbouring bytes differ (3, 10, 17, 24, ...), so a value read from or written to a shifted
  // offset does not match by chance.
  for (std::size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<OdUInt8>(i * 7 + 3);
  struct Case
  {
    OdUInt32 flags;
    OdUInt32 read;
  };
  // The reader adds 0x40 only when both 0x20 and 0x40 are clear: 0x90 becomes 0xD0, while 0x20,
  // 0x40 and 0x60 already hold one of the two and stay as they are.
  for (const Case c : {Case{0x00, 0x40}, Case{0x90, 0xD0}, Case{0x20, 0x20}, Case{0x40, 0x40}, Case{0x60, 0x60}})
  {
    std::vector<OdUInt8> b = body;
    std::memcpy(b.data() + 48, &c.flags, 4);
    // Unit block 2: codes base 1, system 2 (and a bit above), 5 over 3.
    const OdUInt32 codes = 0x11 | 0x100;
    // Blocks are 24 bytes apart from offset 480, so block 2 starts at 528, with its codes first,
    // the denominator at +8 and the numerator at +16. In 0x111 the low bits give base 1, 0x10
    // reads as system 2, and 0x100 belongs to neither code but must still survive the write.
    std::memcpy(b.data() + 480 + 48, &codes, 4);
    putDouble(b, 480 + 48 + 8, 3.0);
    putDouble(b, 480 + 48 + 16, 5.0);
    CDGDimStyle s;
    ASSERT_EQ(s.readData(b.data(), b.size()), eOk);
    EXPECT_EQ(s.generalFlags(), c.read) << c.flags;
    EXPECT_EQ(s.unitDefinition(2).base, 1u);
    EXPECT_EQ(s.unitDefinition(2).system, 2u);
    EXPECT_EQ(s.unitDefinition(2).numerator, 5.0);
    EXPECT_EQ(s.unitDefinition(2).denominator, 3.0);
    EXPECT_TRUE(s.unitDefinition(2).label.isEmpty());
    // Written as held: only the mended flag word differs from what came in.
    const std::vector<OdUInt8> out = s.writeData(nullptr);
    // Patching the input with the expected flags lets one comparison cover every other byte,
    // including the stray 0x100 bit.
    std::memcpy(b.data() + 48, &c.read, 4);
    EXPECT_EQ(out, b);
    // The entry id is the first four bytes, low byte first: 3, 10, 17, 24 give 0x18110A03.
    EXPECT_EQ(s.entryId(), static_cast<OdUInt32>(body[0] | (body[1] << 8) | (body[2] << 16) | (body[3] << 24)));
  }
  CDGDimStyle s;
  s.setDefaults();
  const auto before = s.body();
  // A body even one byte short is refused before anything is taken over, so the style keeps its
  // previous content.
  EXPECT_EQ(s.readData(body.data(), body.size() - 1), eEndOfFile);
  EXPECT_EQ(s.readData(nullptr, 0), eEndOfFile);
  EXPECT_TRUE(s.body() == before);
  EXPECT_THROW(s.unitDefinition(4), OdError);
}

TEST_F(DimStyleBody, DefaultsAreThoseOfANewStyleRecord)
{
  OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
  CDGDimStyle s;
  // Dirties the body and the description first, so the checks below fail if setDefaults() leaves
  // old values standing.
  s.setU32(0, 99);
  s.setDescription(OdString(L"old"));
  s.setDefaults();
  const OdDgByteArray stored = rec->getStyleData();
  ASSERT_EQ(stored.size(), CDGDimStyle::kBodySize);
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), s.body().begin()));
  EXPECT_TRUE(s.description().isEmpty());
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(s.unitDefinition(i).base, 1u) << i;
    EXPECT_EQ(s.unitDefinition(i).system, 2u) << i;
    // The held units stay metre and millimetre; the blocks hold 1 over 1.
    EXPECT_EQ(s.unitDefinition(i).numerator, i % 2 == 0 ? 1.0 : 1000.0) << i;
    EXPECT_EQ(s.getUnit(i).numerator, 1.0) << i;
    EXPECT_EQ(s.getUnit(i).denominator, 1.0) << i;
  }
  // 0xD0 already contains 0x40, so the reader's justification rule leaves a default style
  // unchanged.
  EXPECT_EQ(s.generalFlags(), 0xD0u);
}

TEST_F(DimStyleBody, WriterStoresTheSymbolCellsAndTheDescriptionUnderTheirKeys)
{
  OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
  CDGDimStyle s;
  ASSERT_EQ(s.loadFrom(*rec), eOk);
  const wchar_t* names[6] = {L"arrow", L"stroke", L"origin", L"dot", L"prefix", L"suffix"};
  for (int i = 0; i < 6; ++i)
    s.symbol(i).setName(OdString(names[i]));
  s.setDescription(OdString(L"for sections"));
  // Moves the body away from its defaults. Without this, the body comparison at the end could pass
  // even if storeInto() wrote only the linkages.
  s.symbol(3).setChar(0x2300);
  ASSERT_EQ(s.storeInto(*rec), eOk);
  // Keys do not follow symbol order throughout: symbol 2 goes under 27 and symbol 3 under 26.
  // Replacing the table with 24 + i would swap those two names.
  const OdUInt32 keys[6] = {24, 25, 27, 26, 28, 29};
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(rec->getStringLinkageText(keys[i]) == OdString(names[i])) << i;
  EXPECT_TRUE(rec->getStringLinkageText(2) == OdString(L"for sections"));
  // The body reached the record and comes back with the names.
  CDGDimStyle back;
  ASSERT_EQ(back.loadFrom(*rec), eOk);
  EXPECT_EQ(back.symbol(3).getChar(), 0x2300);
  EXPECT_TRUE(back.symbol(2).getName() == OdString(L"origin"));
  EXPECT_TRUE(back.description() == OdString(L"for sections"));
  EXPECT_TRUE(back.body() == s.body());
}

TEST_F(DimStyleBody, SymbolViews)
{
  CDGDimStyle s;
  s.setDefaults();
  // Kinds live in 4-bit slots of one word; a cell is refused by 6 and 7.
  ASSERT_EQ(s.symbol(1).setType(CDGDimSymbol::kCell), eOk);
  ASSERT_EQ(s.symbol(5).setType(CDGDimSymbol::kCharacter), eOk);
  // Symbol n occupies the four bits from 4 * n: a cell (2) in slot 1 gives 0x20, and a character
  // (1) in slot 5 gives 0x100000.
  EXPECT_EQ(s.u32(CDGDimStyle::kSymbolKindsAt), 0x00100020u);
  EXPECT_EQ(s.symbol(1).getType(), 2u);
  EXPECT_EQ(s.symbol(0).getType(), 0u);
  EXPECT_EQ(s.symbol(2).setType(3), eInvalidInput);
  EXPECT_EQ(s.symbol(6).setType(CDGDimSymbol::kCell), eInvalidInput);
  EXPECT_EQ(s.symbol(7).setType(CDGDimSymbol::kCell), eInvalidInput);
  EXPECT_EQ(s.symbol(7).setType(CDGDimSymbol::kCharacter), eOk);
  // Only slot 7 has changed, by 1 << 28, so the refused calls above left the word untouched.
  EXPECT_EQ(s.u32(CDGDimStyle::kSymbolKindsAt), 0x10100020u);
  EXPECT_THROW(s.symbol(6).getName(), OdError);
  EXPECT_THROW(s.symbol(7).setName(OdString(L"x")), OdError);
  EXPECT_THROW(s.symbol(8), OdError);

  // Characters and fonts land in their own fields.
  struct Field
  {
    int symbol;
    std::size_t fontAt;
    std::size_t charAt;
  };
  // Fonts take four bytes and characters two, and they are not stored as pairs: symbols 4 and 5
  // have fonts at 432 and 436, then characters at 440 and 442.
  for (const Field f : {Field{0, 56, 72}, Field{2, 64, 76}, Field{3, 312, 316}, Field{4, 432, 440},
                        Field{5, 436, 442}, Field{6, 68, 78}})
  {
    ASSERT_EQ(s.symbol(f.symbol).setChar(static_cast<OdUInt16>(0x100 + f.symbol)), eOk);
    ASSERT_EQ(s.symbol(f.symbol).setFont(40 + f.symbol), eOk);
    EXPECT_EQ(s.u16(f.charAt), 0x100 + f.symbol) << f.symbol;
    EXPECT_EQ(s.u32(f.fontAt), static_cast<OdUInt32>(40 + f.symbol)) << f.symbol;
    OdInt32 font = 0;
    EXPECT_EQ(s.symbol(f.symbol).getFont(&font), eOk);
    EXPECT_EQ(font, 40 + f.symbol);
  }
  // Nowhere to answer is refused first, for the symbol without a font too.
  for (int symbol : {0, 7})
    EXPECT_EQ(s.symbol(symbol).getFont(nullptr), eInvalidInput) << symbol;
  OdInt32 none = 0;
  EXPECT_EQ(s.symbol(7).getFont(&none), eNotImplementedYet);
  // The variable started at 0, so the -1 was written by the failing call: getFont() sets its
  // output even when it reports an error.
  EXPECT_EQ(none, -1);
  ASSERT_EQ(s.symbol(7).setChar(0x41), eOk);
  EXPECT_EQ(s.u16(444), 0x41);
}

TEST_F(DimStyleBody, TextStyleReference)
{
  CDGDimStyle s;
  s.setDefaults();
  // Without a database there is nothing to look up, so the id is stored and the call succeeds with
  // no text style cached.
  EXPECT_EQ(s.setTextStyleEntryId(7), eOk);
  EXPECT_EQ(s.u32(24), 7u);
  EXPECT_FALSE(s.hasCachedTextStyle());
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  EXPECT_EQ(s.setTextStyleEntryId(12345, db.get()), eKeyNotFound);
  // The id is kept although the lookup failed, so an error from this setter does not mean the
  // style is unchanged.
  EXPECT_EQ(s.getTextStyleEntryId(), 12345u);
  EXPECT_FALSE(s.hasCachedTextStyle());
}

TEST_F(DimStyleBody, DrawingsStylesReadAndWriteBack)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int styles = 0, alike = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path));
    }
    catch (const OdError&)
    {
      // A drawing that cannot be read is passed over rather than failed; the count check at the
      // end still catches a run that reached no styles.
      continue;
    }
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = db->openForWrite(OdDgElementId(&stub));
      // Other element types cast to null and are skipped. The raw pointer stays valid because e
      // holds the element until the lambda returns.
      OdDgDimStyleTableRecord* rec = e.isNull() ? nullptr : OdDgDimStyleTableRecord::cast(e.get()).get();
      if (!rec)
        return;
      ++styles;
      const OdDgByteArray stored = rec->getStyleData();
      CDGDimStyle s;
      // A failed ASSERT leaves only this lambda call, so iteration goes on; the style is then
      // already counted in styles but not in alike.
      ASSERT_EQ(s.loadFrom(*rec), eOk);
      std::vector<OdUInt8> expected(stored.begin(), stored.end());
      OdUInt32 flags;
      std::memcpy(&flags, expected.data() + 48, 4);
      // Applies the reader's rule to the stored bytes, since a drawing may hold a flag word with
      // both bits clear.
      if ((flags & 0x60u) == 0)
        flags |= 0x40u;
      std::memcpy(expected.data() + 48, &flags, 4);
      EXPECT_EQ(s.writeData(nullptr), expected);
      EXPECT_EQ(s.entryId(), rec->getEntryId());
      alike += s.writeData(nullptr) == expected;
    });
  }
  std::printf("  dimension styles %d, written back %d\n", styles, alike);
  EXPECT_GT(styles, 0);
  EXPECT_EQ(alike, styles);
}

TEST_F(DimStyleBody, ANewStylesMeasureUnitsAreMetreAndMillimetreWhileItsBlocksHoldTheDefaults)
{
  CDGDimStyle s;
  s.setDefaults();
  typedef OdResult (CDGDimStyle::*Getter)(CDGMeasureUnit*);
  const struct
  {
    Getter view;
    double numerator;
  } cases[] = {
      {&CDGDimStyle::getPrimaryMasterMeasureUnit, 1.0},
      {&CDGDimStyle::getPrimarySubMeasureUnit, 1000.0},
      {&CDGDimStyle::getSecondaryMasterMeasureUnit, 1.0},
      {&CDGDimStyle::getSecondarySubMeasureUnit, 1000.0},
  };
  for (int which = 0; which < 4; ++which)
  {
    SCOPED_TRACE(which);
    UnitDefinition metre, millimetre;
    initStandardUnitDefinition(metre, 20);
    initStandardUnitDefinition(millimetre, 40);
    // The numerator also selects the standard unit: 1.0 means metre, and 1000.0 means millimetre.
    const UnitDefinition& standard = cases[which].numerator == 1.0 ? metre : millimetre;
    CDGMeasureUnit view;
    ASSERT_EQ((s.*cases[which].view)(&view), eOk);
    EXPECT_EQ(view.getNumerator(), standard.numerator);
    EXPECT_EQ(view.getDenominator(), standard.denominator);
    EXPECT_EQ(s.unitDefinition(which).system, standard.system);
    // The unit getters report the block: codes 1 and 2, 1 over 1, no label.
    const OdDgDimUnitDefinition block = s.getUnit(which);
    EXPECT_EQ(block.numerator, 1.0);
    EXPECT_EQ(block.denominator, 1.0);
    EXPECT_TRUE(s.getUnitLabel(which).isEmpty());
    // A read brings the blocks in.
    const auto body = s.body();
    // Reading back the style's own body is enough to replace the held units, so a sub unit view
    // drops from 1000 to the block's 1.
    ASSERT_EQ(s.readData(body.data(), body.size()), eOk);
    ASSERT_EQ((s.*cases[which].view)(&view), eOk);
    EXPECT_EQ(view.getNumerator(), 1.0);
    EXPECT_EQ(view.getDenominator(), 1.0);
    // The read has overwritten the held units, so the next pass needs a new style; otherwise view
    // 1 would report 1 where 1000 is expected.
    s = CDGDimStyle();
    s.setDefaults();
  }
}
