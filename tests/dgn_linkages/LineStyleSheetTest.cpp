// Line-style modification and sheet model linkages: the fields their bytes
// hold, the setters' rules, exact write-back of what was read, damaged
// bytes kept, and edits that reach the element.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <map>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "record/DgElementRecord.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "linkages/DgLineStyleModLinkage.h"
#include "module/DgModule.h"
#include "linkages/DgSheetLinkages.h"
#include "../dgn_testkit/LinkageBytes.h"
#include "OdAnsiString.h"

using namespace lk;

namespace
{
// gtest builds a new fixture object for each test, so the module starts before a test body and
// ends after it. Linkage objects need that running module: without one, creation from raw bytes
// gives null.
class DgLineStyleSheet : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

typedef OdDgLineStyleModificationLinkageImpl Lsm;
typedef OdGiDgLinetypeModifiers Gi;

// Returns the linkage's data without the 4-byte header, so offsets in the checks below count from
// the first data byte. In a stored form the same byte lies 4 further on.
Bytes dataOf(const OdDgAttributeLinkage& l)
{
  Bytes d;
  l.getData(d);
  return d;
}

// Wraps the data in a header of id 0x79F9 and builds the linkage from those bytes. The result is
// null when the created object is not an Lsm, so callers check it before use.
OdSmartPtr<Lsm> readLsm(const Bytes& data)
{
  const Bytes raw = linkage(0x79F9, data);
  return Lsm::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
}
} // namespace

TEST_F(DgLineStyleSheet, LineStyleEditsWriteOnlyThePresentValuesInBitOrder)
{
  OdSmartPtr<Lsm> fresh = Lsm::createObject();
  // With no modifier set, the data are just the 32-bit modifier word, 0. With the 4-byte header
  // that makes the stored form of 8 bytes.
  EXPECT_EQ(dataOf(*fresh), Bytes(4, 0));
  EXPECT_EQ(odDgLinkageStoredForm(*fresh).size(), 8u);

  // Each case edits a new linkage and expects the modifier word, then one double for each value
  // bit that is set, lowest bit first. Setting the end width to 0.5 sets bits 3 and 4 (0x18), so
  // the data are the word, 0.0 for the start width and 0.5: 20 bytes.
  const struct
  {
    const char* name;
    void (*edit)(Lsm&);
    OdUInt32 modifiers;
    std::vector<double> values;
  } cases[] = {
    {"scale 2", [](Lsm& l) { l.setScale(2.0); }, 0x1, {2.0}},
    {"scale 1 stores but marks nothing", [](Lsm& l) { l.setScale(1.0); }, 0x0, {}},
    {"scale 0 marks but keeps 1", [](Lsm& l) { l.setScale(0.0); }, 0x1, {1.0}},
    {"end width makes it tapered", [](Lsm& l) { l.setEndWidth(0.5); }, 0x18, {0.0, 0.5}},
    {"start width 0 after end width keeps bit 3",
     [](Lsm& l) {
       l.setEndWidth(0.5);
       // The end width has set bits 3 and 4. Constant mode drops bit 4, and the start width of 0.0
       // set next does not drop bit 3, so 0x8 and a single double remain.
       l.setWidthMode(Gi::kLsWidthConstant);
       l.setStartWidth(0.0);
     },
     0x8, {0.0}},
    {"dash scale before shift distance",
     [](Lsm& l) {
       l.setShiftMode(Gi::kLsShiftDistance);
       l.setShiftDistance(7.0);
       // Set last but written first: the dash scale is bit 1 and the shift distance bit 5, which
       // gives 0x22 and the values 3.0, 7.0. The order of the calls has no effect on the bytes.
       l.setDashScale(3.0);
     },
     0x22, {3.0, 7.0}},
    {"corners mode 5 clears both", [](Lsm& l) {
       l.setCornersMode(Gi::kLsRunThroughCorners);
       l.setCornersMode(static_cast<Gi::CornersMode>(5));
     }, 0x0, {}},
    {"shift mode 7 clears bits 5 to 7", [](Lsm& l) {
       l.setShiftMode(Gi::kLsShiftCentered);
       l.setShiftMode(static_cast<Gi::ShiftMode>(7));
     }, 0x0, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<Lsm> l = Lsm::createObject();
    c.edit(*l);
    Bytes want;
    put32(want, c.modifiers);
    for (double v : c.values)
      putD(want, v);
    EXPECT_EQ(dataOf(*l), want);
  }
  // A start width of 0.0 must not turn a tapered line back into a constant one, because the mode
  // follows the bits and not the values.
  OdSmartPtr<Lsm> t = Lsm::createObject();
  t->setEndWidth(0.5);
  EXPECT_EQ(t->getWidthMode(), Gi::kLsWidthTapered);
  t->setStartWidth(0.0);
  EXPECT_EQ(t->getWidthMode(), Gi::kLsWidthTapered);
}

TEST_F(DgLineStyleSheet, LineStyleMultilineSelectorsWriteAndReadBack)
{
  OdSmartPtr<Lsm> lines = Lsm::createObject();
  lines->setMultilineFlag(true);
  lines->setMultilineTarget(0);
  lines->setMultilineLines({3, 0, 40});
  const Bytes d = dataOf(*lines);
  ASSERT_EQ(d.size(), 12u);
  // Bits 11 and 12 together announce a selector of two words: the value at offset 4 and its kind
  // at offset 8. Kind 1 is a line mask and kind 2 a cap.
  EXPECT_EQ(get32(d, 0), 0x1800u);
  EXPECT_EQ(get32(d, 4), 9u);
  EXPECT_EQ(get32(d, 8), 1u);
  OdSmartPtr<Lsm> back = readLsm(d);
  ASSERT_FALSE(back.isNull());
  std::vector<OdUInt32> got;
  ASSERT_TRUE(back->getMultilineLines(got));
  EXPECT_EQ(got, (std::vector<OdUInt32>{0, 3}));
  EXPECT_EQ(back->getMultilineTarget(), 0);

  // Caps are stored as single bits: target 1 as 1, 2 as 2 and 3 as 4. A target above 3 is taken as
  // 3, so 9 is stored as 4 and reads back as 3.
  const struct
  {
    OdInt32 target;
    OdUInt32 value;
    OdInt32 readBack;
  } caps[] = {{1, 1, 1}, {2, 2, 2}, {3, 4, 3}, {9, 4, 3}};
  for (const auto& c : caps)
  {
    SCOPED_TRACE(c.target);
    OdSmartPtr<Lsm> l = Lsm::createObject();
    l->setMultilineFlag(true);
    l->setMultilineTarget(c.target);
    const Bytes cd = dataOf(*l);
    ASSERT_EQ(cd.size(), 12u);
    EXPECT_EQ(get32(cd, 4), c.value);
    EXPECT_EQ(get32(cd, 8), 2u);
    OdSmartPtr<Lsm> r = readLsm(cd);
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(r->getMultilineTarget(), c.readBack);
    // The 77 is a sentinel. For a cap selector getMultilineLines must return false and also leave
    // the caller's vector as it was, neither cleared nor filled.
    std::vector<OdUInt32> none{77};
    EXPECT_FALSE(r->getMultilineLines(none));
    EXPECT_EQ(none, std::vector<OdUInt32>{77});
  }
}

TEST_F(DgLineStyleSheet, LineStyleReadsStoredFormsAndKeepsTheirBytes)
{
  // With bit 11 but not bit 12 the selector is one word and its values mean something else: here 4
  // reads as target 2, while in the two-word form 4 is target 3. Code that changes one form must
  // not reuse the other's mapping.
  const struct
  {
    const char* name;
    OdUInt32 modifiers;
    std::vector<OdUInt64> rest;  // doubles' bits or selector words (as 32-bit)
    bool words;
    OdInt32 target;
  } cases[] = {
    {"one-word selector 4 is the middle cap", 0x800, {4}, true, 2},
    {"one-word selector 1 is the origin cap", 0x800, {1}, true, 1},
    {"one-word selector 0 leaves the target", 0x800, {0}, true, 0},
    {"bit 12 alone reads nothing", 0x1000, {}, true, 0},
    {"bits 8 and 9 carry no data", 0x300, {}, true, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Bytes d;
    put32(d, c.modifiers);
    for (OdUInt64 v : c.rest)
      put32(d, static_cast<OdUInt32>(v));
    const Bytes raw = linkage(0x79F9, d);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
    OdSmartPtr<Lsm> k = Lsm::cast(l.get());
    ASSERT_FALSE(k.isNull());
    EXPECT_EQ(k->getMultilineTarget(), c.target);
    EXPECT_EQ(k->getModifiers(), c.modifiers);
    EXPECT_EQ(l->toRawData(), raw);
  }
  // Junk doubles read as zero; the stored bytes stay until an edit.
  Bytes d;
  // Bits 0 and 1 announce a scale and a dash scale, so the two doubles that follow are read as
  // those.
  put32(d, 0x3);
  putD(d, std::numeric_limits<double>::quiet_NaN());
  putD(d, std::numeric_limits<double>::infinity());
  const Bytes raw = linkage(0x79F9, d);
  OdSmartPtr<Lsm> k = Lsm::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
  ASSERT_FALSE(k.isNull());
  EXPECT_EQ(k->getScale(), 0.0);
  EXPECT_EQ(k->getDashScale(), 0.0);
  EXPECT_EQ(k->toRawData(), raw);
  // An edit rebuilds the data from the values as read. The scale that was NaN is now written as
  // 0.0, and the size is 4 + 8 + 8 = 20 bytes.
  k->setDashScale(2.0);
  const Bytes edited = dataOf(*k);
  ASSERT_EQ(edited.size(), 20u);
  EXPECT_EQ(getD(edited, 4), 0.0);
  EXPECT_EQ(getD(edited, 12), 2.0);
}

TEST_F(DgLineStyleSheet, LineStyleEditsKeepDataTheReadingDoesNotKnow)
{
  // Bit 9 as files store it, with 40 bytes after the word; a one-word
  // selector; bit 12 alone. An edit keeps the layout and the unknown bytes.
  Bytes bit9;
  put32(bit9, 0x200);
  for (double v : {-0.8, -0.4, 0.17, 0.33, 0.0})
    putD(bit9, v);
  Bytes oneWord;
  put32(oneWord, 0x800);
  put32(oneWord, 1);
  put32(oneWord, 0xCAFE);
  Bytes bit12;
  put32(bit12, 0x1000);
  put32(bit12, 0xBEEF);
  // The scale is bit 0, so its double goes in directly after the modifier word and pushes
  // everything behind it 8 bytes on. For the one-word selector the result is 0x801, 2.0, 1,
  // 0xCAFE, then the fill.
  for (const Bytes& d : {bit9, oneWord, bit12})
  {
    const Bytes raw = linkage(0x79F9, d);
    OdSmartPtr<Lsm> k = Lsm::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
    ASSERT_FALSE(k.isNull());
    k->setScale(2.0);
    Bytes want;
    put32(want, get32(d, 0) | 1);
    putD(want, 2.0);
    want.insert(want.end(), d.begin() + 4, d.end());
    // raw.size() - 4 is the stored data with its fill, and 8 is the new double. For bit 12 alone,
    // 8 data bytes are stored in a 16-byte linkage, so the expected length is 12 + 8 = 20, of
    // which the last 4 are zero.
    want.resize(raw.size() - 4 + 8, 0);  // the stored fill is kept too
    Bytes got = dataOf(*k);
    got.resize(want.size(), 0);
    EXPECT_EQ(got, want);
    // Written, read and written again: the same form.
    const Bytes stored = odDgLinkageStoredForm(*k);
    OdSmartPtr<Lsm> again = Lsm::cast(odDgCreateLinkage(stored.data(), stored.size()).get());
    ASSERT_FALSE(again.isNull());
    Bytes c1, c2;
    k->getCanonicalData(c1);
    again->getCanonicalData(c2);
    // The second reading may count fill from the stored form as data and so be longer. Only the
    // part as long as c1 is compared; if c2 is shorter, it is compared whole and the check fails.
    EXPECT_EQ(c2.size() >= c1.size() ? Bytes(c2.begin(), c2.begin() + c1.size()) : c2, c1);
    EXPECT_EQ(again->getMultilineTarget(), k->getMultilineTarget());
  }
}

TEST_F(DgLineStyleSheet, DamagedLinkagesKeepTheirClassAndBytes)
{
  Bytes lsm;
  put32(lsm, 0x7F);  // seven doubles announced, one there
  putD(lsm, 2.0);
  Bytes ann;  // five doubles needed
  putD(ann, 1.0);
  putD(ann, 2.0);
  Bytes ext;
  put32(ext, 1);
  // Each entry has fewer bytes than its kind needs. The object must still report the class name
  // that belongs to its id and return the bytes it was made from.
  const struct
  {
    OdUInt16 id;
    Bytes data;
    const char* cls;
  } cases[] = {{0x79F9, lsm, "OdDgLineStyleModificationLinkage"},
               {0x56EE, ann, "OdDgSheetAnnotationScaleLinkage"},
               {0x5701, ext, "OdDgSheetModelExtensionLinkage"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.cls);
    const Bytes raw = linkage(c.id, c.data);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(OdAnsiString(l->isA()->name()), OdAnsiString(c.cls));
    EXPECT_EQ(l->toRawData(), raw);
  }
  // The class name alone does not show that a linkage can be edited: for damaged bytes the cast to
  // the implementation gives null, so callers have to test the result of the cast.
  const Bytes raw = linkage(0x79F9, lsm);
  EXPECT_TRUE(Lsm::cast(odDgCreateLinkage(raw.data(), raw.size()).get()).isNull());
}

TEST_F(DgLineStyleSheet, GraphicsRecordFollowsTheBitsBothWays)
{
  OdSmartPtr<Lsm> l = Lsm::createObject();
  l->setScale(4.0);
  l->setDashScale(2.0);
  // The end width comes first and makes the mode tapered; the start width then changes only its
  // own value, so the record gets 0.125 and 0.25.
  l->setEndWidth(0.25);
  l->setStartWidth(0.125);
  l->setTrueWidthFlag(true);
  l->setShiftMode(Gi::kLsShiftFraction);
  l->setShiftFraction(0.5);
  l->setCornersMode(Gi::kLsBreakAtCorners);
  const Gi m = l->getLinetypeModifiers();
  EXPECT_TRUE(m.getDashScaleFlag());
  EXPECT_EQ(m.getDashScale(), 2.0);
  // A gap scale that was never set reads as 1.0 with its flag false, so the flag has to be asked
  // before the value is taken as a stored one.
  EXPECT_FALSE(m.getGapScaleFlag());
  EXPECT_EQ(m.getGapScale(), 1.0);
  EXPECT_TRUE(m.getWidthFlag());
  EXPECT_EQ(m.getWidthMode(), Gi::kLsWidthTapered);
  EXPECT_EQ(m.getStartWidth(), 0.125);
  EXPECT_EQ(m.getEndWidth(), 0.25);
  EXPECT_TRUE(m.getTrueWidthFlag());
  EXPECT_EQ(m.getShiftMode(), Gi::kLsShiftFraction);
  EXPECT_EQ(m.getShiftFraction(), 0.5);
  EXPECT_EQ(m.getCornersMode(), Gi::kLsBreakAtCorners);

  OdSmartPtr<Lsm> copy = Lsm::createObject();
  // The scale is set on the copy directly. setLinetypeModifiers must leave it alone and carry over
  // everything else for the bytes to match.
  copy->setScale(4.0);
  copy->setLinetypeModifiers(m);
  EXPECT_EQ(dataOf(*copy), dataOf(*l));

  // A record without a width leaves the width bits and the true width as
  // they were; its corners always apply.
  Gi bare;
  copy->setLinetypeModifiers(bare);
  EXPECT_EQ(copy->getWidthMode(), Gi::kLsWidthTapered);
  EXPECT_TRUE(copy->getTrueWidthFlag());
  // Unlike the width, the shift is taken over even when the record has none: the copy's fraction
  // mode is cleared.
  EXPECT_EQ(copy->getShiftMode(), Gi::kLsNoShift);
  EXPECT_EQ(copy->getCornersMode(), Gi::kLsCornersFromLS);
  // Without a width mode the width group, true width included, stays out.
  OdSmartPtr<Lsm> thin = Lsm::createObject();
  thin->setTrueWidthFlag(true);
  EXPECT_FALSE(thin->getLinetypeModifiers().getTrueWidthFlag());
}

namespace
{
typedef OdDgSheetModelLinkageImpl Sheet;

// Builds the full 312-byte layout and cuts it to the length asked for, so a short sheet is a true
// prefix of the long one. Offsets the tests rely on: origin Y at 16, unit word at 56, label at 80,
// margins from 272 and scale at 304. The label must point to four codes, since the array parameter
// is only a pointer.
Bytes sheetData(std::size_t length, const OdUInt16 label[4])
{
  Bytes d;
  put32(d, 0x10000);
  put32(d, 0xAB);
  putD(d, 10.0);
  putD(d, 20.0);
  putD(d, 0.5);
  putD(d, 400.0);
  putD(d, 300.0);
  put32(d, 0x12345678);
  put32(d, 0x9);
  // The base is in the low bits and the system starts at bit 3: 1 + 2 * 8 = 0x11.
  put32(d, 0x11);  // base 1, system 2
  put32(d, 0x77);
  putD(d, 1000.0);
  putD(d, 1.0);
  for (int i = 0; i < 4; ++i)
    put16(d, label[i]);
  // 7 is odd, so i * 7 + 1 does not repeat within 256 steps and these 184 bytes all differ. A lost
  // or shifted byte therefore shows up in the comparison.
  for (int i = 0; i < 184; ++i)
    d.push_back(static_cast<OdUInt8>(i * 7 + 1));
  for (double m : {1.0, 2.0, 3.0, 4.0, 0.5})
    putD(d, m);
  d.resize(length);
  return d;
}

// Returns null if the bytes do not make a Sheet. rawOut, when given, receives the whole linkage,
// header and fill included.
OdSmartPtr<Sheet> readSheet(const Bytes& data, Bytes* rawOut = nullptr)
{
  const Bytes raw = linkage(0x56ED, data);
  if (rawOut)
    *rawOut = raw;
  return Sheet::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
}
} // namespace

TEST_F(DgLineStyleSheet, SheetReadsAsFarAsItsLengthReaches)
{
  const OdUInt16 mm[4] = {'m', 'm', 0, 0};
  // 56 data bytes: the sheet only.
  OdSmartPtr<Sheet> s = readSheet(sheetData(56, mm));
  ASSERT_FALSE(s.isNull());
  EXPECT_EQ(s->getOriginX(), 10.0);
  EXPECT_EQ(s->getRotation(), 0.5);
  EXPECT_EQ(s->getWidth(), 400.0);
  EXPECT_TRUE(s->getFlag16());
  EXPECT_FALSE(s->getFlag0());
  // The units need 88 data bytes. Below that they keep their defaults, inches with a numerator of
  // 10000, although part of the stored unit data may be there.
  EXPECT_EQ(s->getUnits().label, OdString(L"in"));
  EXPECT_EQ(s->getUnits().numerator, 10000.0);
  EXPECT_EQ(s->getTopMargin(), 0.0);

  // 88: with its units.
  s = readSheet(sheetData(88, mm));
  ASSERT_FALSE(s.isNull());
  EXPECT_EQ(s->getUnits().label, OdString(L"mm"));
  EXPECT_EQ(s->getUnits().system, 2u);
  EXPECT_EQ(s->getUnits().numerator, 1000.0);
  EXPECT_EQ(s->getLeftMargin(), 0.0);
  EXPECT_EQ(s->getSheetScale(), 1.0);

  // Whole: margins and scale; the 316 bytes come back, also after an edit
  // that is undone, and an edit changes only its own field.
  Bytes raw;
  s = readSheet(sheetData(312, mm), &raw);
  ASSERT_FALSE(s.isNull());
  EXPECT_EQ(raw.size(), 320u);  // plain fixture header rounds to 8
  EXPECT_EQ(s->getTopMargin(), 1.0);
  EXPECT_EQ(s->getRightMargin(), 4.0);
  EXPECT_EQ(s->getSheetScale(), 0.5);
  Bytes canonical;
  // The canonical data are the 312 bytes of the layout, without the 4 bytes of fill that the
  // fixture's rounding from 316 to 320 added.
  s->getCanonicalData(canonical);
  EXPECT_EQ(canonical, sheetData(312, mm));
  s->setOriginY(-3.0);
  Bytes edited = dataOf(*s);
  EXPECT_EQ(getD(edited, 16), -3.0);
  // Puts the old origin Y, data bytes 16 to 23, back into the edited copy; raw is indexed 4
  // further on because of its header. If the rest then matches, the edit touched nothing else.
  edited[16] = raw[4 + 16];
  for (int i = 17; i < 24; ++i)
    edited[i] = raw[4 + i];
  EXPECT_EQ(edited, sheetData(312, mm));
  EXPECT_EQ(odDgLinkageStoredForm(*s).size(), 316u);

  // The 316-byte form files use (a size header in units of four bytes)
  // reads and comes back whole.
  Bytes exact;
  // 316 bytes are 79 units of four, so this header can state the size exactly. With rounding to 8
  // it would become 320.
  put16(exact, OdDgLinkageIo::sizeWord(316, 0));
  put16(exact, 0x56ED);
  const Bytes whole = sheetData(312, mm);
  exact.insert(exact.end(), whole.begin(), whole.end());
  OdDgAttributeLinkagePtr fromFile = odDgCreateLinkage(exact.data(), exact.size());
  OdSmartPtr<Sheet> f = Sheet::cast(fromFile.get());
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(f->toRawData(), exact);
  // Flag 0 is bit 0 of the first data word, which turns 0x10000 into 0x10001. The header before it
  // and everything after it must stay as stored.
  f->setFlag0(true);
  const Bytes refit = odDgLinkageStoredForm(*f);
  ASSERT_EQ(refit.size(), 316u);
  EXPECT_EQ(Bytes(refit.begin(), refit.begin() + 4), Bytes(exact.begin(), exact.begin() + 4));
  EXPECT_EQ(get32(refit, 4), 0x10001u);
  EXPECT_TRUE(std::equal(refit.begin() + 8, refit.end(), exact.begin() + 8));

  // Fewer than 56 data bytes: the defaults.
  s = readSheet(sheetData(40, mm));
  ASSERT_FALSE(s.isNull());
  EXPECT_EQ(s->getWidth(), 2970.0);
  EXPECT_EQ(s->getHeight(), 2100.0);
}

TEST_F(DgLineStyleSheet, SheetLabelCodesSkipZerosButNeedAFirstCode)
{
  // Zero codes after the first are passed over, so m, 0, m reads as "mm". A zero in first place
  // makes the whole label empty, even with codes behind it.
  const struct
  {
    OdUInt16 codes[4];
    const wchar_t* label;
  } cases[] = {{{0x6D, 0, 0x6D, 0}, L"mm"}, {{0, 0x6D, 0x6D, 0}, L""}, {{'f', 't', 'i', 'n'}, L"ftin"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(OdString(c.label)).c_str());
    OdSmartPtr<Sheet> s = readSheet(sheetData(88, c.codes));
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(s->getUnits().label, OdString(c.label));
  }
  OdSmartPtr<Sheet> s = Sheet::createObject();
  UnitDefinition u;
  u.label = OdString(L"abcdef");
  s->setUnits(u);
  const Bytes d = dataOf(*s);
  // The label has room for four 16-bit codes at offsets 80 to 87, so 'd' at 86 is the last one
  // that fits. The longer label is cut there and does not run into the data that follow at 88.
  EXPECT_EQ(d[80], 'a');
  EXPECT_EQ(d[86], 'd');
  OdSmartPtr<Sheet> r = readSheet(d);
  ASSERT_FALSE(r.isNull());
  EXPECT_EQ(r->getUnits().label, OdString(L"abcd"));
}

TEST_F(DgLineStyleSheet, SheetSettersRefuseOutOfRangeValues)
{
  OdSmartPtr<Sheet> s = Sheet::createObject();
  // A refused value leaves the previous one in place without an error. Width, height and sheet
  // scale must be greater than zero, and a height of 1e-12 counts as zero; a margin may be 0 but
  // not negative.
  s->setWidth(0.0);
  s->setWidth(-5.0);
  EXPECT_EQ(s->getWidth(), 2970.0);
  s->setHeight(1e-12);
  EXPECT_EQ(s->getHeight(), 2100.0);
  s->setTopMargin(0.0);
  EXPECT_EQ(s->getTopMargin(), 0.0);
  s->setTopMargin(2.0);
  s->setTopMargin(-1.0);
  EXPECT_EQ(s->getTopMargin(), 2.0);
  s->setSheetScale(0.0);
  EXPECT_EQ(s->getSheetScale(), 1.0);

  // Bases other than 1 and systems other than 1 and 2 are stored as 0. Base 1 with system 3 gives
  // 0x1, and base 2 with system 1 gives 0x8. The numerator and denominator are kept regardless.
  const struct
  {
    OdUInt32 base, system, word, readBase, readSystem;
  } units[] = {{1, 1, 0x9, 1, 1}, {1, 2, 0x11, 1, 2}, {1, 3, 0x1, 1, 0}, {2, 1, 0x8, 0, 1}, {0, 0, 0x0, 0, 0}};
  for (const auto& c : units)
  {
    SCOPED_TRACE(c.word);
    UnitDefinition u;
    u.base = c.base;
    u.system = c.system;
    u.numerator = 3.0;
    u.denominator = 7.0;
    s->setUnits(u);
    const Bytes d = dataOf(*s);
    EXPECT_EQ(get32(d, 56), c.word);
    const UnitDefinition got = s->getUnits();
    EXPECT_EQ(got.base, c.readBase);
    EXPECT_EQ(got.system, c.readSystem);
    EXPECT_EQ(got.numerator, 3.0);
    EXPECT_EQ(got.denominator, 7.0);
  }
}

TEST_F(DgLineStyleSheet, SheetKindsSayWhetherTheyHoldMoreThanDefaults)
{
  OdSmartPtr<Sheet> s = Sheet::createObject();
  // A new sheet already reports non-default data because of its flags; only with flags 0 and 16
  // both cleared does it count as default.
  EXPECT_TRUE(s->hasNonDefaultData());
  s->setFlag0(false);
  s->setFlag16(false);
  EXPECT_FALSE(s->hasNonDefaultData());
  // The comparison has a tolerance: a difference of 5e-11 from the default width still counts as
  // the default.
  s->setWidth(2970.00000000005);
  EXPECT_FALSE(s->hasNonDefaultData());
  s->setWidth(3000.0);
  EXPECT_TRUE(s->hasNonDefaultData());
  s->setWidth(2970.0);
  s->setBottomMargin(1.0);
  EXPECT_TRUE(s->hasNonDefaultData());
  s->setBottomMargin(0.0);
  s->setSheetScale(2.0);
  EXPECT_TRUE(s->hasNonDefaultData());

  OdSmartPtr<OdDgSheetAnnotationScaleLinkageImpl> a = OdDgSheetAnnotationScaleLinkageImpl::createObject();
  EXPECT_FALSE(a->hasNonDefaultData());
  a->setAnnotationScale(0.0);
  EXPECT_EQ(a->getAnnotationScale(), 1.0);
  a->setAnnotationScale(48.0);
  EXPECT_TRUE(a->hasNonDefaultData());
  // Five doubles make 40 bytes. The annotation scale is the fourth, at offset 24, and setting it
  // leaves the defaults around it alone.
  Bytes ad = dataOf(*a);
  ASSERT_EQ(ad.size(), 40u);
  EXPECT_EQ(getD(ad, 0), 0.0);
  EXPECT_EQ(getD(ad, 8), 1.0);
  EXPECT_EQ(getD(ad, 24), 48.0);

  OdSmartPtr<OdDgSheetModelExtensionLinkageImpl> x = OdDgSheetModelExtensionLinkageImpl::createObject();
  EXPECT_FALSE(x->hasNonDefaultData());
  // A negative value is refused, so the value stays 0.
  x->setExtensionValue(-1);
  EXPECT_EQ(x->getExtensionValue(), 0);
  Bytes xd = dataOf(*x);
  ASSERT_EQ(xd.size(), 20u);
  EXPECT_EQ(get32(xd, 8), 0xFFFFu);
  // This word is not set through setExtensionValue, yet it must count as non-default data when
  // read and come back unchanged.
  xd[16] = 1;  // word 5
  const Bytes raw = linkage(0x5701, xd);
  OdSmartPtr<OdDgSheetModelExtensionLinkageImpl> r =
      OdDgSheetModelExtensionLinkageImpl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
  ASSERT_FALSE(r.isNull());
  EXPECT_TRUE(r->hasNonDefaultData());
  EXPECT_EQ(r->toRawData(), raw);
}

TEST_F(DgLineStyleSheet, EditedLinkagesPersistOnTheirElement)
{
  OdDgElementPtr e = OdDgElementPtr(OdDgApplicationData::desc()->create().get());
  ASSERT_FALSE(e.isNull());
  const OdUInt16 in[4] = {'i', 'n', 0, 0};
  const Bytes sheet = sheetData(312, in);
  Bytes lsm;
  put32(lsm, 0x1);
  putD(lsm, 3.0);
  // addRawLinkage takes the id and the data without a header, unlike odDgCreateLinkage, which
  // expects the header in front.
  ASSERT_EQ(e->addRawLinkage(0x56ED, sheet.data(), sheet.size()), eOk);
  ASSERT_EQ(e->addRawLinkage(0x79F9, lsm.data(), lsm.size()), eOk);

  OdSmartPtr<Sheet> s = Sheet::cast(odDgLinkageAt(*e, 0x56ED, 0).get());
  ASSERT_FALSE(s.isNull());
  s->setRightMargin(9.0);
  // The setter works on the linkage object; this call hands the result to the element. The 0
  // counts among linkages of the same id, which is why both linkages here use 0 although the
  // element has two.
  ASSERT_EQ(odDgStoreLinkage(*e, 0, *s), eOk);
  OdSmartPtr<Lsm> l = Lsm::cast(odDgLinkageAt(*e, 0x79F9, 0).get());
  ASSERT_FALSE(l.isNull());
  l->setGapScale(0.5);
  ASSERT_EQ(odDgStoreLinkage(*e, 0, *l), eOk);

  OdDgByteArray bytes;
  e->writeRecord(bytes);
  OdDgRecordKey key;
  // The key is read from the start of the bytes first, since readRecord needs it to read the rest
  // into a new element of the same class.
  key.read(bytes.data(), bytes.size(), 0);
  OdDgElementPtr back = OdDgElementPtr(OdDgApplicationData::desc()->create().get());
  back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  OdSmartPtr<Sheet> s2 = Sheet::cast(odDgLinkageAt(*back, 0x56ED, 0).get());
  ASSERT_FALSE(s2.isNull());
  EXPECT_EQ(s2->getRightMargin(), 9.0);
  EXPECT_EQ(s2->getTopMargin(), 1.0);
  EXPECT_EQ(s2->getUnits().label, OdString(L"in"));
  OdSmartPtr<Lsm> l2 = Lsm::cast(odDgLinkageAt(*back, 0x79F9, 0).get());
  ASSERT_FALSE(l2.isNull());
  // The first scale was stored as raw data and the gap scale added by the edit; both must survive
  // the record.
  EXPECT_EQ(l2->getScale(), 3.0);
  EXPECT_EQ(l2->getGapScale(), 0.5);
  EXPECT_TRUE(l2->getGapScaleFlag());
}

namespace
{
// getCanonicalData is called on the concrete class, so the four kinds are tried in turn. The comma
// operator makes the return value true after the call. For another kind, or for null, the result
// is false and out is not touched.
bool canonicalOf(const OdDgAttributeLinkage* l, Bytes& out)
{
  if (const Lsm* k = dynamic_cast<const Lsm*>(l))
    return k->getCanonicalData(out), true;
  if (const Sheet* k = dynamic_cast<const Sheet*>(l))
    return k->getCanonicalData(out), true;
  if (auto* k = dynamic_cast<const OdDgSheetAnnotationScaleLinkageImpl*>(l))
    return k->getCanonicalData(out), true;
  if (auto* k = dynamic_cast<const OdDgSheetModelExtensionLinkageImpl*>(l))
    return k->getCanonicalData(out), true;
  return false;
}
} // namespace

TEST_F(DgLineStyleSheet, CorpusLinkagesBuildTheirKindAndComeBackByteForByte)
{
  // Without test files the test is skipped and does not fail.
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::map<OdUInt16, const char*> names = {{0x79F9, "OdDgLineStyleModificationLinkage"},
                                                 {0x56ED, "OdDgSheetModelLinkage"},
                                                 {0x56EE, "OdDgSheetAnnotationScaleLinkage"},
                                                 {0x5701, "OdDgSheetModelExtensionLinkage"}};
  std::map<OdUInt16, int> read, exact;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    // An ASSERT inside this lambda returns from the lambda only, so a failure ends the current
    // element while the walk goes on with the next one.
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      for (const auto& entry : e->linkages().store())
      {
        // Ids outside the four kinds are passed over and not counted.
        auto name = names.find(entry.first);
        if (name == names.end())
          continue;
        const Bytes& raw = entry.second;
        OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
        ASSERT_FALSE(l.isNull());
        EXPECT_EQ(l->toRawData(), raw);
        EXPECT_EQ(OdAnsiString(l->isA()->name()), OdAnsiString(name->second));
        Bytes canonical;
        EXPECT_TRUE(canonicalOf(l.get(), canonical)) << std::hex << entry.first;
        ++read[entry.first];
        // What this system writes is the stored data, the stored fill
        // past them zero.
        Bytes data(raw.begin() + 4, raw.end());
        // The size is checked first because std::equal would otherwise read past the end of data
        // when the canonical form is longer than what was stored.
        bool same = data.size() >= canonical.size() && std::equal(canonical.begin(), canonical.end(), data.begin());
        for (std::size_t i = canonical.size(); same && i < data.size(); ++i)
          same = data[i] == 0;
        if (same)
          ++exact[entry.first];
        else
        {
          ADD_FAILURE() << "linkage " << std::hex << entry.first << " of " << std::dec << raw.size()
                        << " bytes rewrites differently";
        }
      }
    });
  }
  // Looking up exact creates an entry of 0 for an id that had no exact match, so the line still
  // prints.
  for (const auto& r : read)
    std::printf("  linkage %04X read %4d exact %4d\n", r.first, r.second, exact[r.first]);
  // Keeps the test from passing when the files held nothing to compare: at least one line-style or
  // sheet linkage must have been read. The other two kinds do not count towards this.
  EXPECT_GT(read[0x79F9] + read[0x56ED], 0);
}
