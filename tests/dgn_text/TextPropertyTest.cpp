// The text attribute part (linkage 0x80D4) and the text property block of
// texts and text nodes: stored form, setter rules, packing order, and the
// texts of the V8 test drawings unpacking and packing back to their bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "storage/DgFiler.h"
#include "elements/DgTextNodeRecord.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "elements/DgTextPropertyBlock.h"
#include "elements/DgTextRecord.h"

namespace
{
// Little-endian whatever the host's byte order: the low byte goes first, so 0x80D4 is appended as
// D4 80.
void put16(OdDgLinkageBytes& b, OdUInt16 v)
{
  b.push_back(static_cast<OdUInt8>(v));
  b.push_back(static_cast<OdUInt8>(v >> 8));
}

// The low half goes first, so 936 (0x3A8) is appended as A8 03 00 00.
void put32(OdDgLinkageBytes& b, OdUInt32 v)
{
  put16(b, static_cast<OdUInt16>(v));
  put16(b, static_cast<OdUInt16>(v >> 16));
}

void putDouble(OdDgLinkageBytes& b, double d)
{
  // The bit pattern is copied with memcpy, which is the defined way to look at a double as an
  // integer. 2.5 is 0x4004000000000000, so its bytes are six zeros, then 04 40.
  OdUInt64 bits;
  std::memcpy(&bits, &d, sizeof bits);
  put32(b, static_cast<OdUInt32>(bits));
  put32(b, static_cast<OdUInt32>(bits >> 32));
}

// A text attribute linkage: header for the given size, the flag words and
// the value bytes, zero padding to `size`.
OdDgLinkageBytes attributeLinkage(OdUInt16 flags1, OdUInt32 flags2, const OdDgLinkageBytes& values, std::size_t size)
{
  OdDgLinkageBytes b;
  // The low part of the header word counts the 16-bit words after the header itself: size 16 gives
  // 16 / 2 - 1 = 7 and the word 0x1007. `size` is in bytes and has to be even, or the count loses
  // the last byte.
  put16(b, static_cast<OdUInt16>(0x1000 | (size / 2 - 1)));
  put16(b, 0x80D4);
  put16(b, flags1);
  put16(b, 0);
  put32(b, flags2);
  b.insert(b.end(), values.begin(), values.end());
  // The fixed part takes 12 bytes, so `size` must be at least 12 plus the value bytes. A smaller
  // size would make resize cut values off instead of padding them.
  b.resize(size, 0);
  return b;
}
} // namespace

TEST(DgTextAttributes, StoredFormsCarryOnlyThePresentValuesPaddedToTheHeaderSize)
{
  CDGAttribText onlyFlag20;
  onlyFlag20.setExtFlag20(1);
  // A flag without values needs just the 12 fixed bytes, which are stored as 16. The sizes
  // expected in these tests are multiples of 8: 12 becomes 16, 20 becomes 24, and 24 stays as it
  // is.
  EXPECT_EQ(onlyFlag20.writeLinkage(), attributeLinkage(0, 1u << 20, {}, 16));
  const OdDgLinkageBytes small = onlyFlag20.writeLinkage();
  // The first four bytes are spelled out by hand, so that a mistake in the helper's header
  // arithmetic cannot hide behind the same mistake in the writer.
  EXPECT_EQ(OdDgLinkageBytes(small.begin(), small.begin() + 4), (OdDgLinkageBytes{0x07, 0x10, 0xD4, 0x80}));

  CDGAttribText withCodePage;
  EXPECT_EQ(withCodePage.setDouble1(2.5), eOk);
  withCodePage.setCodePage(936);
  OdDgLinkageBytes values;
  putDouble(values, 2.5);
  put32(values, 936);
  // 0x0201 is bit 0 for double 1 and bit 9 for the code page; the two setters turned these on
  // themselves. The 12 fixed bytes, 8 for the double and 4 for the code page make exactly 24, so
  // there is no padding.
  EXPECT_EQ(withCodePage.writeLinkage(), attributeLinkage(0x0201, 0, values, 24));

  // Every value present: 148 meaningful bytes stored as 152.
  CDGAttribText all;
  all.setFlag0(1);
  all.setFlag3(1);
  all.setFlag2(1);
  all.setFlag8(1);
  all.setCodePage(1252);
  all.setFlag10(1);
  all.setFlag11(1);
  all.setExtFlag0(1);
  all.setFlag15(1);
  all.setExtFlag16(1);
  all.setExtFlag17(1);
  all.setExtFlag19(1);
  all.setExtFlag18(1);
  all.setExtFlag21(1);
  EXPECT_EQ(all.writeLinkage().size(), 152u);
}

TEST(DgTextAttributes, SettersFollowTheirRules)
{
  CDGAttribText a;
  EXPECT_EQ(a.getCodePage(), 0u);
  EXPECT_EQ(a.getInt1(), -1);
  // A negative value is refused before the flag is touched, so flag 0 is still clear afterwards.
  EXPECT_EQ(a.setDouble1(-1.0), eInvalidInput);
  EXPECT_FALSE(a.getFlag0());
  // A positive value switches flag 0 on and zero switches it off again, but zero is not stored:
  // the getter goes on answering 3.0. Code that wants to know whether double 1 applies must
  // therefore ask the flag, not the value.
  a.setDouble1(3.0);
  EXPECT_TRUE(a.getFlag0());
  a.setDouble1(0.0);
  EXPECT_FALSE(a.getFlag0());
  EXPECT_EQ(a.getDouble1(), 3.0);
  // Flag 1 alone still brings double 1 to the file.
  a.setFlag1(1);
  OdDgLinkageBytes values;
  putDouble(values, 3.0);
  // Flag 0 is off here, so the flag word is 0x0002 alone, yet the kept 3.0 is written. 12 + 8 = 20
  // bytes are padded to 24.
  EXPECT_EQ(a.writeLinkage(), attributeLinkage(0x0002, 0, values, 16 + 8));

  a.setCodePage(936);
  // Code page 0 means none: setting it takes back the presence set by 936 instead of storing a
  // zero.
  a.setCodePage(0);
  EXPECT_FALSE(a.hasCodePage());
  EXPECT_EQ(a.getCodePage(), 0u);

  // A group flag resets its values whichever way it is set.
  a.setFlag11(1);
  a.setInt3(7);
  a.setDouble4(2.0);
  // The flag is already on at this point. Setting it again still clears int 3 and double 4, so a
  // caller has to set the group flag first and its values afterwards.
  a.setFlag11(1);
  EXPECT_EQ(a.getInt3(), 0u);
  EXPECT_EQ(a.getDouble4(), 0.0);
  // A flag setter takes only 1 as "on".
  a.setFlag12(2);
  EXPECT_FALSE(a.getFlag12());
  a.setExtByte7(0xFF);
  // The byte sits in bits 7 to 14 of the second flag word: 0xFF << 7 is 0x7F80. The next check
  // makes sure that no neighbouring bit was touched.
  EXPECT_EQ(a.secondFlags() & 0x7F80u, 0x7F80u);
  EXPECT_EQ(a.secondFlags() & ~0x7F80u, 0u);
}

TEST(DgTextAttributes, ReadingChecksDoublesNormalisesTheAngleAndKeepsWhatAShortLinkageHeld)
{
  // Angles beyond a full turn are reduced and keep their sign: 7.0 - 2π is 0.71681…, and -7.0
  // gives the negative of that. A huge value such as 2e10 becomes 0, while 1.5 is within a turn
  // and stays.
  struct Case
  {
    double stored;
    double angle;
  } angles[] = {{7.0, 0.7168146928204138}, {-7.0, -0.7168146928204138}, {2e10, 0.0}, {1.5, 1.5}};
  for (const Case& c : angles)
  {
    OdDgLinkageBytes v;
    putDouble(v, c.stored);
    // 0x0008 is flag 3, which announces double 2, the angle. The 12 + 8 bytes are padded to 24.
    const OdDgLinkageBytes raw = attributeLinkage(0x0008, 0, v, 24);
    CDGAttribText a;
    ASSERT_EQ(a.readLinkage(raw.data(), raw.size()), eOk);
    EXPECT_NEAR(a.getDouble2(), c.angle, 1e-15) << c.stored;
  }

  // High word 0x7FF00000 over a low word of zero is positive infinity. Reading it is no error: the
  // call answers eOk and the value becomes 0.0.
  OdDgLinkageBytes inf;
  put32(inf, 0);
  put32(inf, 0x7FF00000);
  OdDgLinkageBytes raw = attributeLinkage(0x0001, 0, inf, 24);
  CDGAttribText a;
  ASSERT_EQ(a.readLinkage(raw.data(), raw.size()), eOk);
  EXPECT_EQ(a.getDouble1(), 0.0);

  OdDgLinkageBytes item13;
  item13.insert(item13.end(), {1, 0, 0, 0, 2, 0, 0, 0});
  // The group of bit 18 stores int 14 before int 13, against their numbering. With 1 and then 2 in
  // the bytes, a reader that swapped them would fail the two checks below.
  raw = attributeLinkage(0, 1u << 18, item13, 24);
  ASSERT_EQ(a.readLinkage(raw.data(), raw.size()), eOk);
  EXPECT_EQ(a.getInt14(), 1u);
  EXPECT_EQ(a.getInt13(), 2u);

  // Flags that announce a value the bytes do not hold.
  CDGAttribText cut;
  cut.setDouble1(9.0);
  // Flag 1 announces double 1, but the linkage ends right after the flag words at 12 bytes. The
  // read reports eEndOfFile, having already taken the new flags, and leaves the earlier 9.0 in
  // place, so a failed read is not a rollback.
  raw = attributeLinkage(0x0002, 0, {}, 12);
  EXPECT_EQ(cut.readLinkage(raw.data(), raw.size()), eEndOfFile);
  EXPECT_EQ(cut.firstFlags(), 0x0002);
  EXPECT_EQ(cut.getDouble1(), 9.0);
}

TEST(DgTextAttributes, ScalingLeavesAnglesIntegersAndAFixedDouble1Alone)
{
  CDGAttribText a;
  a.setDouble1(1.0);
  a.setDouble2(0.5);
  a.setDouble3(1.0);
  a.setDouble4(1.0);
  a.setDouble5(1.0);
  a.setDouble6(1.0);
  a.setDouble7(1.0);
  a.setDoublePair(1.0, 1.0);
  a.setInt3(5);
  // Ext flag 22 marks double 1 as fixed, which is why it stays 1.0 below although the x factor is
  // 2.
  a.setExtFlag22(1);
  // A zero factor is refused before anything is scaled; double 3 is checked because it follows x.
  EXPECT_EQ(a.scaleByXY(0.0, 3.0), eInvalidInput);
  EXPECT_EQ(a.getDouble3(), 1.0);
  // x scales double 3 and the first of the pair, y scales doubles 4 to 7 and the second of the
  // pair. With different factors 2 and 3, a length tied to the wrong axis shows up.
  EXPECT_EQ(a.scaleByXY(2.0, 3.0), eOk);
  double x, y;
  a.getDoublePair(x, y);
  EXPECT_EQ(a.getDouble1(), 1.0);
  EXPECT_EQ(a.getDouble2(), 0.5);
  EXPECT_EQ(a.getDouble3(), 2.0);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(y, 3.0);
  for (double v : {a.getDouble4(), a.getDouble5(), a.getDouble6(), a.getDouble7()})
    EXPECT_EQ(v, 3.0);
  EXPECT_EQ(a.getInt3(), 5u);
}

TEST(DgTextAttributes, AnUnpackedBlockScalesByThePartsRule)
{
  // A text's property block scales its lengths as the part itself does,
  // and refuses the same factors, changing nothing.
  struct Case
  {
    const char* label;
    bool fixedDouble1;
    double x, y;
    OdResult result;
  } cases[] = {
    {"both factors", false, 2.0, 3.0, eOk},
    {"double 1 fixed", true, 2.0, 3.0, eOk},
    {"no length along", false, 0.0, 3.0, eInvalidInput},
    {"a mirrored factor", false, 2.0, -1.0, eInvalidInput},
  };
  // In the mirrored case x alone would be acceptable, so the factors must both be checked before
  // the first length changes; otherwise the block would be left half scaled.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    CDGAttribText part;
    part.setExtFlag22(c.fixedDouble1 ? 1 : 0);
    part.setDouble1(1.5);
    part.setDouble2(0.5);
    part.setDouble3(1.0);
    part.setDouble4(1.25);
    part.setDouble5(1.75);
    part.setDouble6(2.0);
    part.setDouble7(2.5);
    part.setDoublePair(3.0, 3.5);
    OdDgTextPropertyBlock block;
    // The block is taken from the part before either is scaled, so both routes start from the same
    // lengths. Later the scaled part is unpacked once more and must equal the block scaled
    // directly.
    odDgUnpackTextProperties(part, block);
    const OdDgTextPropertyBlock before = block;
    EXPECT_EQ(odDgScaleTextParameterLengths(block, c.x, c.y), c.result);
    EXPECT_EQ(part.scaleByXY(c.x, c.y), c.result);
    if (c.result != eOk)
    {
      EXPECT_EQ(block, before);
      continue;
    }
    OdDgTextPropertyBlock scaled;
    odDgUnpackTextProperties(part, scaled);
    EXPECT_EQ(block, scaled);
    // The character spacing mirrors double 1: 1.5 * 2 = 3.0, or still 1.5 when ext flag 22 fixes
    // it. The slant angle mirrors double 2 and is no length, so it keeps 0.5.
    EXPECT_EQ(block.characterSpacing, c.fixedDouble1 ? 1.5 : 3.0);
    EXPECT_EQ(block.backgroundBorderPaddingY, 1.25 * 3.0);
    EXPECT_EQ(block.slantAngle, 0.5);
  }
}

TEST(DgTextAttributes, SavingAPartWithoutFlagsRemovesItsLinkage)
{
  OdDgLinkageMultimap store;
  CDGAttribText set;
  set.setExtFlag20(1);
  set.saveToLinkages(store);
  ASSERT_EQ(store.count(0x80D4), 1u);
  set.setExtFlag20(0);
  // Saving into a store that already holds the linkage has to erase it once no flag is left. If
  // the save just skipped an empty part, the old flags would come back at the next load.
  set.saveToLinkages(store);
  EXPECT_EQ(store.count(0x80D4), 0u);
  CDGAttribText loaded;
  EXPECT_EQ(loaded.loadFromLinkages(store), eKeyNotFound);
}

TEST(DgTextPropertyBlocks, AFreshBlockIsZeroWithoutTextStyleAndPackingNeedsItsFlag)
{
  OdDgTextPropertyBlock fresh;
  OdDgTextPropertyBlock zero;
  // The expected block is all zero bytes with one exception, the text style id: -1 stands for no
  // style, since 0 would look like an id.
  std::memset(static_cast<void*>(&zero), 0, sizeof zero);
  zero.textStyleEntryId = -1;
  EXPECT_TRUE(fresh == zero);

  OdDgTextPropertyBlock k;
  k.textStyleEntryId = 12;
  CDGAttribText part;
  odDgPackTextProperties(k, part);
  // The id 12 is ignored while textStyleFlag is 0, so the part still answers its default of -1.
  // Setting the id in a block without the flag has no effect on what is stored.
  EXPECT_EQ(part.getInt1(), -1);
  k.textStyleFlag = 1;
  odDgPackTextProperties(k, part);
  EXPECT_EQ(part.getInt1(), 12);
}

TEST(DgTextPropertyBlocks, EveryFieldSurvivesUnpackingAndPacking)
{
  // A part with every flag and value that the block mirrors, and bits the
  // block has no field for: packing the unpacked block gives its bytes back.
  CDGAttribText part;
  // The doubles all differ from one another, and so do the numbered ints, so two values swapped on
  // the way through the block change the bytes. Group flags are set before their values because
  // setting one can reset them, as flag 11 does.
  part.setFlag1(1);
  part.setDouble1(1.25);
  part.setFlag2(1);
  part.setDouble6(2.5);
  part.setExtFlag0(1);
  part.setDouble7(3.5);
  part.setFlag3(1);
  part.setDouble2(0.25);
  part.setFlag4(1);
  part.setFlag5(1);
  part.setCodePage(932);
  part.setFlag11(1);
  part.setInt2(2);
  part.setInt3(3);
  part.setInt4(4);
  part.setInt5(5);
  part.setDouble3(4.5);
  part.setDouble4(5.5);
  part.setFlag12(1);
  part.setFlag13(1);
  part.setFlag15(1);
  part.setInt1(17);
  part.setExtByte7(0xA5);
  part.setExtFlag15(1);
  part.setExtFlag16(1);
  part.setInt6(6);
  part.setInt7(7);
  part.setInt8(8);
  part.setExtFlag17(1);
  part.setInt9(9);
  part.setInt10(10);
  part.setInt11(11);
  part.setExtFlag19(1);
  part.setDouble5(6.5);
  part.setExtFlag20(1);
  part.setExtFlag21(1);
  part.setInt12(12);
  part.setExtFlag22(1);
  part.setExtFlag25(1);
  part.setExtFlag26(1);
  part.setExtFlag18(1);
  part.setInt14(0x00300002);
  part.setInt13(13);
  part.setFlag10(1);
  part.setInt15(15);
  part.setFlag8(1);
  part.setDoublePair(7.5, 8.5);
  part.setExtField23(2);
  part.setExtBits(1, 1);
  part.setExtBits(3, 2);
  part.setExtBits(5, 3);
  const OdDgLinkageBytes stored = part.writeLinkage();

  OdDgTextPropertyBlock k;
  odDgUnpackTextProperties(part, k);
  EXPECT_EQ(k.characterSpacing, 1.25);
  EXPECT_EQ(k.textStyleEntryId, 17);
  EXPECT_EQ(k.attributeExtBits3, 2);
  EXPECT_EQ(k.lineSpacingType, 2);
  // Packing starts from a copy of the loaded part, so whatever the block does not carry is still
  // there to be written.
  CDGAttribText packed = part;
  odDgPackTextProperties(k, packed);
  const OdDgLinkageBytes again = packed.writeLinkage();
  // The loop indexes both vectors by the size of one, so differing sizes must end the test here.
  // Comparing byte by byte then names the offset that went wrong.
  ASSERT_EQ(again.size(), stored.size());
  for (std::size_t i = 0; i < again.size(); ++i)
    EXPECT_EQ(again[i], stored[i]) << "byte " << i;
  // Into a new part as well: the block carries every bit and value set
  // here but double 5, which has no field (so records pack into the part
  // they loaded).
  CDGAttribText fresh;
  fresh.setDouble5(6.5);
  odDgPackTextProperties(k, fresh);
  const OdDgLinkageBytes fromFresh = fresh.writeLinkage();
  ASSERT_EQ(fromFresh.size(), stored.size());
  for (std::size_t i = 0; i < fromFresh.size(); ++i)
    EXPECT_EQ(fromFresh[i], stored[i]) << "byte " << i;
}

TEST(DgTextPropertyBlocks, ReferencesAreReportedAndMappedUnderTheirFlags)
{
  OdDgTextPropertyBlock k;
  k.bigFontFlag = 1;
  k.bigFontEntryId = 4;
  k.backgroundBorderLineStyle = 10;
  k.backgroundBorderColor = 1;
  k.backgroundFillColor = 2;
  k.underlineLineStyle = 20;
  k.textStyleFlag = 1;
  k.textStyleEntryId = 3;
  k.colorFlag = 1;
  k.colorIndex = 5;
  // The override word decides which groups count. Bit 1 is on and bit 2 is off, so the background
  // line style 10 is reported and mapped while the underline line style 20 is left out of both.
  k.overrideFlags0 = (1u << 1) | (1u << 20) | (1u << 21);
  std::vector<std::pair<OdDgTextReferenceKind, OdUInt32>> seen;
  odDgCollectTextPropertyReferences(k, [&](OdDgTextReferenceKind kind, OdUInt32 id) { seen.emplace_back(kind, id); });
  // Collecting answers the font, the line style and the text style, in this order. The colours are
  // not reported here, although the translation below does map them: fill colour 2 becomes 102 and
  // colour index 5 becomes 105.
  const std::vector<std::pair<OdDgTextReferenceKind, OdUInt32>> expected = {
      {OdDgTextReferenceKind::kFont, 4}, {OdDgTextReferenceKind::kLineStyle, 10}, {OdDgTextReferenceKind::kTextStyle, 3}};
  EXPECT_EQ(seen, expected);
  // Adding 100 to each id lets an id that was mapped twice, or not at all, be told from one mapped
  // once.
  odDgTranslateTextPropertyReferences(k, [](OdDgTextReferenceKind, OdUInt32 id) { return id + 100; });
  EXPECT_EQ(k.bigFontEntryId, 104u);
  EXPECT_EQ(k.backgroundBorderLineStyle, 110u);
  EXPECT_EQ(k.backgroundFillColor, 102u);
  EXPECT_EQ(k.underlineLineStyle, 20u); // group 2 is off in the flags word
  EXPECT_EQ(k.textStyleEntryId, 103);
  EXPECT_EQ(k.colorIndex, 105u);
}

TEST(DgTextPropertyBlocks, BlanksAreVisibleOnlyWithTheFlagsThatDrawThem)
{
  OdDgTextRecord text;
  OdDgTextPropertyBlock k;
  text.setText(OdString(L"   "));
  // Nonzero sizes make sure that the first answer of false comes from the blanks, not from a
  // height of 0, which hides a text by itself.
  text.setCharacterHeight(1.0);
  text.setCharacterWidth(1.0);
  EXPECT_FALSE(text.hasVisibleText());
  // The loop goes over pointers to members, and each pass starts from a fresh block, so a single
  // flag is on at a time and has to make the blanks visible alone.
  for (OdUInt8 OdDgTextPropertyBlock::*flag :
       {&OdDgTextPropertyBlock::underline, &OdDgTextPropertyBlock::backgroundFlag, &OdDgTextPropertyBlock::overline})
  {
    OdDgTextPropertyBlock on;
    on.*flag = 1;
    text.setTextPropertyBlock(on);
    EXPECT_TRUE(text.hasVisibleText());
  }
  // A height of 0 is accepted on a text, and such a text is never visible.
  text.setCharacterHeight(0.0);
  EXPECT_EQ(text.getHeightMultiplier(), 0.0);
  EXPECT_FALSE(text.hasVisibleText());
}

namespace
{
class DgTextPropertyFiles : public DgnV8FilesFixture
{
protected:
  // Every text and text node of the named drawings with a 0x80D4 linkage.
  template <class Visit>
  int forEachAttributedText(Visit visit)
  {
    // The count of visited elements is the result. A drawing that is not there is passed over
    // silently, so the caller has to treat 0 as nothing tested rather than as success.
    int seen = 0;
    for (const char* name : {"problem_dims.dgn", "leader.dgn"})
    {
      const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + name;
      SCOPED_TRACE(path);
      if (!std::ifstream(path).good())
        continue;
      // The database pointer is local to this pass of the loop, so a visitor should copy what it
      // needs and not keep the element it is given.
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path));
      db->forEachStub([&](OdDgElementStub& stub) {
        OdDgElementPtr e = OdDgElementId(&stub).openObject();
        // The null test comes first because the other conditions call through the pointer.
        if (e.isNull() || (e->getElementType() != 17 && e->getElementType() != 7) || !e->hasLinkage(0x80D4))
          return;
        ++seen;
        visit(*e);
      });
    }
    return seen;
  }
};
} // namespace

TEST_F(DgTextPropertyFiles, StoredTextAttributesUnpackAndPackBackToTheirBytes)
{
  int texts = 0, nodes = 0;
  const int seen = forEachAttributedText([&](OdDgElement& e) {
    // The visit is made just for elements that have this linkage, so front() has something to
    // return. The bytes are copied, which keeps them comparable whatever happens to the element
    // later.
    const OdDgLinkageBytes stored = *e.linkages().linkages(0x80D4).front();
    OdDgTextPropertyBlock block;
    CDGAttribText part;
    if (e.getElementType() == 17)
    {
      OdDgTextRecord r;
      // A failed ASSERT returns from this lambda, not from the test: the walk goes on with the
      // next element and the failure is still recorded.
      ASSERT_TRUE(r.read(e));
      part = r.textAttributes();
      block = r.textPropertyBlock();
      ++texts;
    }
    else
    {
      OdDgTextNodeRecord r;
      ASSERT_TRUE(r.read(e));
      part = r.textAttributes();
      block = r.textPropertyBlock();
      ++nodes;
    }
    CDGAttribText packed = part;
    odDgPackTextProperties(block, packed);
    EXPECT_EQ(packed.writeLinkage(), stored);
    // An unchanged block leaves the element as it was: nothing to store, so
    // even an element open for read only takes it.
    EXPECT_EQ(odDgStoreTextProperties(e, part, block), eOk);
    EXPECT_FALSE(e.isModified());
  });
  // With no drawings the visitor never ran and the test would pass without having checked
  // anything, so it is marked as skipped.
  if (seen == 0)
    GTEST_SKIP() << "problem_dims.dgn and leader.dgn are not there";
  EXPECT_GT(texts, 0);
  RecordProperty("texts", texts);
  RecordProperty("nodes", nodes);
}

TEST_F(DgTextPropertyFiles, AChangedBlockReachesTheElementsLinkageAndReadsBack)
{
  bool done = false;
  forEachAttributedText([&](OdDgElement& e) {
    // The walk cannot be stopped from inside, so `done` turns the visits after the first text into
    // no-ops.
    if (done || e.getElementType() != 17)
      return;
    done = true;
    // The element is about to be changed, so it is put into write mode before the record stores
    // into it.
    e.setOpenMode(kDgForWrite);
    OdDgTextRecord r;
    ASSERT_TRUE(r.read(e));
    OdDgTextPropertyBlock k = r.textPropertyBlock();
    k.colorFlag = 1;
    k.colorIndex = 0x123;
    // The style id itself stays in the block, but with its flag off it is not stored. Read back,
    // the id is therefore -1, whatever the drawing held before.
    k.textStyleFlag = 0;
    r.setTextPropertyBlock(k);
    ASSERT_EQ(r.write(e), eOk);
    OdDgTextRecord again;
    ASSERT_TRUE(again.read(e));
    EXPECT_EQ(again.textPropertyBlock().colorIndex, 0x123u);
    EXPECT_EQ(again.textPropertyBlock().textStyleFlag, 0);
    EXPECT_EQ(again.textPropertyBlock().textStyleEntryId, -1);
    EXPECT_TRUE(again.textAttributes().getExtFlag21());
  });
  if (!done)
    GTEST_SKIP() << "no attributed text";
}

namespace
{
// The bytes a record writes through a filer of the kind.
template <class Filer>
std::vector<OdUInt8> writtenThrough(const OdDgTextNodeRecord& node)
{
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  OdSmartPtr<Filer> filer = Filer::createObject(stream.get(), nullptr);
  node.writeFields(*filer);
  std::vector<OdUInt8> out(static_cast<std::size_t>(stream->length()));
  // Writing leaves the stream position at the end, so it must go back to the start before the
  // bytes can be fetched.
  stream->seek(0, OdDb::kSeekFromStart);
  stream->getBytes(out.data(), out.size());
  return out;
}

// The bytes do not say which form they have: `threeD` must match the filer that wrote them, or the
// rotation and all after it are read from the wrong places.
OdDgTextNodeRecord readBack(const std::vector<OdUInt8>& bytes, bool threeD)
{
  OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::create(bytes.data(), bytes.size());
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
  OdDgTextNodeRecord node(threeD);
  node.readFields(*filer);
  return node;
}
} // namespace

TEST(DgTextNodeRecords, ConversionFilersWriteThePreparedRotationAndKeepTheRest)
{
  OdDgTextNodeRecord node2d(false);
  node2d.setNodeNumber(5);
  node2d.setFontEntryId(3);
  node2d.setLineSpacing(0.5);
  ASSERT_EQ(node2d.setCharacterHeight(1.2), eOk);
  // Sizes are stored as multiples of 0.006, so a height of 1.2 is stored as about 200. The default
  // tab interval is four heights, 4.8.
  EXPECT_EQ(node2d.getStoredHeightMultiplier(), 1.2 / 0.006);
  EXPECT_NEAR(node2d.getDefaultTabInterval(), 4.8, 1e-9);
  node2d.setRotationAngle(0.25);
  node2d.setOrigin(OdGePoint3d(1, 2, 3));
  // Four halves make a unit quaternion (4 * 0.25 = 1) that plainly does not come from the node's
  // angle of 0.25, so the output shows which of the two was written.
  const OdGeQuaternion prepared(0.5, 0.5, 0.5, 0.5);
  node2d.setConversionRotation(prepared);

  // The plain file filer ignores the prepared rotation and writes the 2D form with its own angle.
  EXPECT_EQ(writtenThrough<OdDgFileFiler>(node2d), node2d.toBytes());
  const std::vector<OdUInt8> to3d = writtenThrough<OdDg2dTo3dFiler>(node2d);
  ASSERT_EQ(to3d.size(), OdDgTextNodeRecord::k3dSize);
  const OdDgTextNodeRecord node3d = readBack(to3d, true);
  EXPECT_EQ(node3d.getNodeNumber(), 5u);
  EXPECT_EQ(node3d.getFontEntryId(), 3u);
  EXPECT_EQ(node3d.getLineSpacing(), 0.5);
  EXPECT_EQ(node3d.getStoredHeightMultiplier(), node2d.getStoredHeightMultiplier());
  EXPECT_EQ(node3d.getOrientation().w, 0.5);
  EXPECT_EQ(node3d.getOrientation().z, 0.5);
  // A 2D node has no z to hand over: the 3 given to setOrigin arrives as 0.
  EXPECT_EQ(node3d.getOrigin(), OdGePoint3d(1, 2, 0));

  OdDgTextNodeRecord back3d = node3d;
  // The angle for the way back to 2D is also prepared by the caller. The filer writes this 1.5 and
  // does not work it out from the quaternion.
  back3d.setConversionAngle(1.5);
  const std::vector<OdUInt8> to2d = writtenThrough<OdDg3dTo2dFiler>(back3d);
  ASSERT_EQ(to2d.size(), OdDgTextNodeRecord::k2dSize);
  EXPECT_EQ(readBack(to2d, false).getRotationAngle(), 1.5);
}

TEST(DgTextNodeRecords, RangeChecksRefuseAndChangeNothing)
{
  OdDgTextNodeRecord node(true);
  EXPECT_EQ(node.getOrientation().w, 1.0);
  EXPECT_EQ(node.getAnnotationScale(), 1.0);
  ASSERT_EQ(node.setCharacterHeight(1.2), eOk);
  ASSERT_EQ(node.setCharacterWidth(0.6), eOk);
  EXPECT_EQ(node.setCharacterHeight(0.0), eInvalidInput);
  EXPECT_EQ(node.setCharacterWidth(-1.0), eInvalidInput);
  EXPECT_NEAR(node.getCharacterHeight(), 1.2, 1e-12);
  EXPECT_NEAR(node.getCharacterWidth(), 0.6, 1e-12);
  // Line spacing may be 0, unlike the character sizes above, which have to be greater than 0.
  EXPECT_EQ(node.setLineSpacing(0.0), eOk);
  EXPECT_EQ(node.setLineSpacing(-0.1), eInvalidInput);
  // A scale this close to 1 counts as 1 and leaves the annotation flag off, so rounding noise does
  // not turn a plain node into an annotative one.
  node.setAnnotationScale(1.0 + 1e-11);
  EXPECT_FALSE(node.getAnnotationFlag());
  node.setAnnotationScale(2.0);
  EXPECT_TRUE(node.getAnnotationFlag());
  EXPECT_FALSE(OdDgTextNodeRecord::canInitializeConcurrently());
}

TEST(DgTextNodeRecords, MultipliersAnswerTheSizesAndRefuseWhatTheSizesRefuse)
{
  // Each setter form, with the stored multiplier it leaves and what the
  // getters then answer; a refused value changes nothing.
  struct Case
  {
    const char* name;
    OdResult (OdDgTextNodeRecord::*set)(double);
    double (OdDgTextNodeRecord::*get)() const;
    double (OdDgTextNodeRecord::*stored)() const;
    double (OdDgTextNodeRecord::*size)() const;
  };
  const Case cases[] = {
      {"length multiplier", &OdDgTextNodeRecord::setLengthMultiplier, &OdDgTextNodeRecord::getLengthMultiplier,
       &OdDgTextNodeRecord::getStoredLengthMultiplier, &OdDgTextNodeRecord::getTextWidth},
      {"height multiplier", &OdDgTextNodeRecord::setHeightMultiplier, &OdDgTextNodeRecord::getHeightMultiplier,
       &OdDgTextNodeRecord::getStoredHeightMultiplier, &OdDgTextNodeRecord::getTextHeight},
      {"text width", &OdDgTextNodeRecord::setTextWidth, &OdDgTextNodeRecord::getLengthMultiplier,
       &OdDgTextNodeRecord::getStoredLengthMultiplier, &OdDgTextNodeRecord::getTextWidth},
      {"text height", &OdDgTextNodeRecord::setTextHeight, &OdDgTextNodeRecord::getHeightMultiplier,
       &OdDgTextNodeRecord::getStoredHeightMultiplier, &OdDgTextNodeRecord::getTextHeight},
      {"character width", &OdDgTextNodeRecord::setCharacterWidth, &OdDgTextNodeRecord::getCharacterWidth,
       &OdDgTextNodeRecord::getStoredLengthMultiplier, &OdDgTextNodeRecord::getTextWidth},
      {"character height", &OdDgTextNodeRecord::setCharacterHeight, &OdDgTextNodeRecord::getCharacterHeight,
       &OdDgTextNodeRecord::getStoredHeightMultiplier, &OdDgTextNodeRecord::getTextHeight},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new node for each case keeps a multiplier left by the previous setter from making the next
    // one look right.
    OdDgTextNodeRecord node(false);
    // All six setters take a size in drawing units: 1.2 / 0.006 leaves 200 as the stored
    // multiplier, also for those named multiplier.
    ASSERT_EQ((node.*c.set)(1.2), eOk);
    EXPECT_NEAR((node.*c.stored)(), 200.0, 1e-9);
    EXPECT_NEAR((node.*c.get)(), 1.2, 1e-12);
    // Exact equality is fair here, unlike in the checks before it, because both getters have to
    // answer the same size from the same stored value.
    EXPECT_EQ((node.*c.get)(), (node.*c.size)());
    for (double refused : {0.0, -1.0})
    {
      EXPECT_EQ((node.*c.set)(refused), eInvalidInput);
      EXPECT_NEAR((node.*c.stored)(), 200.0, 1e-9);
    }
  }
  OdDgTextNodeRecord node(true);
  ASSERT_EQ(node.setHeightMultiplier(1.2), eOk);
  EXPECT_NEAR(node.getDefaultTabInterval(), 4.8, 1e-9);
  EXPECT_NEAR(node.getDefaultTabInterval(), 4.0 * node.getHeightMultiplier(), 1e-12);
  EXPECT_NEAR(node.getFourfoldHeight(), 4.8, 1e-9);
  // A mirrored node keeps its sign: the multipliers answer it with the
  // size, the stored values as they are.
  node.setStoredLengthMultiplier(-100.0);
  EXPECT_NEAR(node.getLengthMultiplier(), -0.6, 1e-12);
  EXPECT_NEAR(node.getCharacterWidth(), -0.6, 1e-12);
  EXPECT_EQ(node.getStoredLengthMultiplier(), -100.0);
}
