// The text style data linkage (id 0x5801): filled from a text style in the
// plain and the dimension form, turned back into a text style record, and
// kept by the dimension element as a cache that goes back into the element
// only after a change; and the scale of a cell prefix or suffix symbol that
// the overall linkage carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimensionStyleLinkages.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "text/DgTextStyle.h"
#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"

namespace
{
constexpr OdUInt16 kTextStyleData = 0x5801;
typedef OdDgDimensionTextStyleDataLinkageImpl TextData;

// A text style whose thirty values are all set, each to a value of its own.
OdDgTextStyleData everyValue()
{
  OdDgTextStyleData d;
  d.fontEntryId = 5;
  d.bigFontEntryId = 6;
  d.width = 2.0;
  d.height = 3.0;
  d.slant = 0.125;
  d.lineSpacing = 1.5;
  d.characterSpacing = 0.25;
  d.underlineOffset = 0.375;
  d.overlineOffset = 0.5;
  d.unnamedDouble1 = 0.75;
  d.textOffsetX = 0.0;
  d.textOffsetY = 0.625;
  d.justification = 7;
  d.shortValue2 = 8;
  d.shortValue3 = 9;
  d.textDirection = 4;
  d.backgroundLineStyle = 11;
  d.backgroundWeight = 12;
  d.backgroundColor = 13;
  d.backgroundFillColor = 14;
  d.backgroundBorderX = 0.875;
  d.backgroundBorderY = 0.0;
  d.underlineLineStyle = 15;
  d.underlineWeight = 16;
  d.underlineColor = 17;
  d.overlineLineStyle = 18;
  d.overlineWeight = 19;
  d.overlineColor = 20;
  d.parentEntryId = 0;
  d.flags = 0x403;
  d.overrideFlags = 0x10;
  d.textColor = 21;
  return d;
}

OdSmartPtr<OdDgTextStyleTableRecord> textStyle(const OdDgTextStyleData& d)
{
  OdSmartPtr<OdDgTextStyleTableRecord> style = OdDgTextStyleTableRecord::createObject();
  CDGTextStyle fields = style->fields();
  fields.setData(d);
  style->setFields(fields);
  return style;
}

OdSmartPtr<OdDgDimension> newDimension()
{
  OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  d->prepareForSave();
  return d;
}

OdDgByteArray written(OdDgDimension& d)
{
  d.prepareForSave();
  OdDgByteArray bytes;
  d.writeRecord(bytes);
  return bytes;
}

OdSmartPtr<OdDgDimension> reread(const OdDgByteArray& bytes)
{
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  d->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return d;
}

std::vector<OdDgLinkageBytes> styleLinkages(const OdDgElement& e)
{
  std::vector<OdDgLinkageBytes> out;
  for (const OdDgLinkageBytes* l : e.linkages().linkages(kTextStyleData))
    out.push_back(*l);
  return out;
}

class DimensionTextStyleData : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(DimensionTextStyleData, PlainAndDimensionFormsTakeTheirValues)
{
  OdSmartPtr<OdDgTextStyleTableRecord> style = textStyle(everyValue());
  OdSmartPtr<TextData> plain = TextData::createObject();
  OdSmartPtr<TextData> dim = TextData::createObject();
  plain->setFromTextStyle(style.get(), false);
  dim->setFromTextStyle(style.get(), true);
  // The plain form takes every value that is set; the dimension form leaves
  // the font, both sizes, the width factor, the parent, the override flags
  // and the text colour to the dimension.
  const std::vector<int> leftToDimension = {0, 2, 3, 9, 26, 28, 29};
  for (int k = 0; k < TextData::kValueCount; ++k)
  {
    SCOPED_TRACE(k);
    const bool parent = k == 26; // zero in this style: taken by neither
    EXPECT_EQ(plain->hasValue(k), !parent);
    const bool left = std::find(leftToDimension.begin(), leftToDimension.end(), k) != leftToDimension.end();
    EXPECT_EQ(dim->hasValue(k), !left);
  }
  EXPECT_EQ(plain->getInt(0), 5u);
  EXPECT_EQ(plain->getDouble(2), 2.0);
  EXPECT_EQ(plain->getDouble(3), 3.0);
  EXPECT_EQ(plain->getDouble(9), 0.75);
  EXPECT_EQ(plain->getInt(28), 0x10u);
  EXPECT_EQ(plain->getInt(29), 21u);
  // The flag word whole in the plain form, without bits 0 and 10 in the
  // dimension form.
  EXPECT_EQ(plain->getInt(27), 0x403u);
  EXPECT_EQ(dim->getInt(27), 0x2u);
  // Pairs whose first double is zero still go over, both halves.
  EXPECT_EQ(dim->getDouble(10, 0), 0.0);
  EXPECT_EQ(dim->getDouble(10, 1), 0.625);
  EXPECT_EQ(dim->getDouble(19, 0), 0.875);
  EXPECT_EQ(dim->getInt(14), 4u);
  EXPECT_EQ(dim->getInt(25), 20u);
}

TEST_F(DimensionTextStyleData, ZeroValuesAreNotTakenButThePlainWidthFactorAlwaysIs)
{
  OdDgTextStyleData zero;
  zero.backgroundWeight = zero.underlineWeight = zero.overlineWeight = 0;
  zero.flags = 0x401; // only the bits the dimension form drops
  OdSmartPtr<OdDgTextStyleTableRecord> style = textStyle(zero);
  OdSmartPtr<TextData> data = TextData::createObject();
  // Values from before are gone: the linkage starts again.
  data->setInt(17, 3);
  data->setDouble(5, 2.0);
  data->setFromTextStyle(style.get(), true);
  EXPECT_EQ(data->getMask(), 0u);
  EXPECT_EQ(data->getInt(17), 0u);
  EXPECT_EQ(data->getDouble(5), 0.0);
  EXPECT_FALSE(data->hasValues());
  data->setFromTextStyle(style.get(), false);
  EXPECT_EQ(data->getMask(), (1u << 9) | (1u << 27));
  EXPECT_EQ(data->getDouble(9), 0.0);
  EXPECT_EQ(data->getInt(27), 0x401u);
  // A null style leaves the linkage as it is.
  data->setFromTextStyle(nullptr, false);
  EXPECT_EQ(data->getMask(), (1u << 9) | (1u << 27));
}

TEST_F(DimensionTextStyleData, TheStyleRecordHasBothForms)
{
  OdSmartPtr<OdDgTextStyleTableRecord> style = textStyle(everyValue());
  CDGDimStyle s;
  s.setDefaults();
  s.setFromTextStyle(style.get());
  EXPECT_FALSE(s.getTextStyleData()->hasValue(0));
  s.setFromTextStyle(style.get(), false);
  ASSERT_TRUE(s.hasCachedTextStyle());
  EXPECT_TRUE(s.getTextStyleData()->hasValue(0));
  EXPECT_EQ(s.createTextStyle(nullptr)->fields().data().height, 3.0);
}

TEST_F(DimensionTextStyleData, ANewDimensionHasNoneAndWritesNone)
{
  OdSmartPtr<OdDgDimension> d = newDimension();
  EXPECT_FALSE(d->kindRecord().hasTextStyleData());
  EXPECT_TRUE(d->kindRecord().getTextStyleData().isNull());
  EXPECT_TRUE(d->kindRecord().createTextStyle(nullptr).isNull());
  EXPECT_FALSE(d->kindRecord().linkageFlag(3));
  OdSmartPtr<OdDgDimension> back = reread(written(*d));
  EXPECT_TRUE(styleLinkages(*back).empty());
  EXPECT_FALSE(back->kindRecord().hasTextStyleData());
}

TEST_F(DimensionTextStyleData, ADimensionKeepsItsTextStyleAcrossSaveAndReload)
{
  OdSmartPtr<OdDgTextStyleTableRecord> style = textStyle(everyValue());
  OdSmartPtr<OdDgDimension> d = newDimension();
  d->kindRecordForChange().setFromTextStyle(style.get(), true);
  EXPECT_TRUE(d->kindRecord().linkageFlag(3));
  EXPECT_FALSE(d->kindRecord().isProxyCellValid());

  // createTextStyle gives the style's values (and its own for what the
  // dimension form left out: a new linkage's defaults).
  OdSmartPtr<OdDgTextStyleTableRecord> made = d->kindRecord().createTextStyle(nullptr);
  ASSERT_FALSE(made.isNull());
  EXPECT_TRUE(made->getName() == OdString(L"DimensionTextStyle"));
  EXPECT_EQ(made->getEntryId(), 0u);
  OdDgTextStyleData m = made->fields().data();
  EXPECT_EQ(m.lineSpacing, 1.5);
  EXPECT_EQ(m.slant, 0.125);
  EXPECT_EQ(m.textOffsetY, 0.625);
  EXPECT_EQ(m.justification, 7);
  EXPECT_EQ(m.backgroundFillColor, 14u);
  EXPECT_EQ(m.overlineColor, 20u);
  EXPECT_EQ(m.flags, 0x2u);
  EXPECT_EQ(m.fontEntryId, 0u);
  EXPECT_EQ(m.height, 0.0);
  EXPECT_EQ(m.unnamedDouble1, 1.0);

  const OdDgByteArray bytes = written(*d);
  // Writing leaves the change marked; written again, the element holds the
  // same one linkage.
  EXPECT_TRUE(d->kindRecord().linkageFlag(3));
  ASSERT_EQ(styleLinkages(*d).size(), 1u);
  EXPECT_TRUE(written(*d) == bytes);
  ASSERT_EQ(styleLinkages(*d).size(), 1u);
  OdSmartPtr<OdDgDimension> back = reread(bytes);
  ASSERT_TRUE(back->kindRecord().hasTextStyleData());
  OdSmartPtr<TextData> kept = back->kindRecord().getTextStyleData();
  OdSmartPtr<TextData> held = d->kindRecord().getTextStyleData();
  EXPECT_EQ(kept->getMask(), held->getMask());
  OdDgLinkageBytes a, b;
  kept->getData(a);
  held->getData(b);
  EXPECT_TRUE(a == b);
  m = back->kindRecord().createTextStyle(nullptr)->fields().data();
  EXPECT_EQ(m.lineSpacing, 1.5);
  EXPECT_EQ(m.overlineColor, 20u);

  // A second save writes it once; the plain form replaces it.
  back->kindRecordForChange().setFromTextStyle(style.get(), false);
  OdSmartPtr<OdDgDimension> again = reread(written(*back));
  ASSERT_EQ(styleLinkages(*again).size(), 1u);
  EXPECT_TRUE(again->kindRecord().getTextStyleData()->hasValue(0));
  EXPECT_EQ(again->kindRecord().createTextStyle(nullptr)->fields().data().height, 3.0);

  // Dropped, the linkage goes; a held one without values writes none.
  again->kindRecordForChange().setFromTextStyle(nullptr, true);
  EXPECT_FALSE(again->kindRecord().hasTextStyleData());
  OdSmartPtr<OdDgDimension> gone = reread(written(*again));
  EXPECT_TRUE(styleLinkages(*gone).empty());
  gone->kindRecordForChange().setTextStyleData(TextData::createObject().get());
  EXPECT_TRUE(gone->kindRecord().hasTextStyleData());
  written(*gone);
  EXPECT_TRUE(styleLinkages(*gone).empty());
}

TEST_F(DimensionTextStyleData, AnUnchangedDimensionKeepsItsStoredLinkagesAsTheyAre)
{
  // Two stored linkages, the first with a mask bit that names no value:
  // the first one is cached; unless changed, both stay byte for byte.
  OdSmartPtr<OdDgDimension> d = newDimension();
  OdSmartPtr<TextData> first = TextData::createObject();
  first->setDouble(5, 2.5);
  OdDgLinkageBytes one, two;
  first->getData(one);
  one[4 + 3] |= 0x40; // mask bit 30
  OdSmartPtr<TextData> second = TextData::createObject();
  second->setInt(11, 4);
  second->getData(two);
  d->addRawLinkage(kTextStyleData, one.data(), one.size());
  d->addRawLinkage(kTextStyleData, two.data(), two.size());
  const OdDgByteArray stored = written(*d);

  OdSmartPtr<OdDgDimension> back = reread(stored);
  ASSERT_TRUE(back->kindRecord().hasTextStyleData());
  EXPECT_EQ(back->kindRecord().getTextStyleData()->getDouble(5), 2.5);
  EXPECT_FALSE(back->kindRecord().getTextStyleData()->hasValue(11));
  EXPECT_TRUE(written(*back) == stored);

  // A copy of the dimension takes the cache; its change is its own.
  OdSmartPtr<OdDgDimension> copy = newDimension();
  copy->copyRecordFrom(*back);
  ASSERT_TRUE(copy->kindRecord().hasTextStyleData());
  copy->kindRecordForChange().setTextStyleData(second.get());
  EXPECT_EQ(back->kindRecord().getTextStyleData()->getDouble(5), 2.5);
  written(*copy);
  ASSERT_EQ(styleLinkages(*copy).size(), 1u);
  EXPECT_TRUE(written(*back) == stored);
}

namespace
{
OdDgDimOptionPtr symbolOption(int code, OdUInt32 kind, double scale)
{
  OdDgDimOptionPtr option = OdDgDimOption::createObject(code);
  OdDgDimOptionPrefixSuffixSymbol* symbol = OdDgDimOptionPrefixSuffixSymbol::cast(option.get()).get();
  if (kind == OdDgDimOptionPrefixSuffixSymbol::kCell)
    symbol->setCellHandle(0x77);
  symbol->setSymbolKind(kind);
  symbol->setCellScale(scale);
  return option;
}
} // namespace

TEST_F(DimensionTextStyleData, ACellSymbolsScaleGoesIntoTheOverallLinkage)
{
  const OdUInt32 cell = OdDgDimOptionPrefixSuffixSymbol::kCell;
  const OdUInt32 character = OdDgDimOptionPrefixSuffixSymbol::kCharacter;
  struct Case
  {
    const char* name;
    OdUInt32 prefixKind;
    double prefixScale;
    OdUInt32 suffixKind;
    double suffixScale;
    bool linkage;
    double expected;
  };
  const Case cases[] = {
      {"prefix cell", cell, 2.5, 0, 0.0, true, 2.5},
      {"prefix before suffix", cell, 2.5, cell, 4.0, true, 2.5},
      {"suffix when the prefix is no cell", character, 2.5, cell, 4.0, true, 4.0},
      {"suffix alone", 0, 0.0, cell, 0.5, true, 0.5},
      {"a character symbol's scale is not taken", character, 3.0, character, 3.0, false, 0.0},
      {"a zero scale is not taken", cell, 0.0, 0, 0.0, false, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> d = newDimension();
    if (c.prefixKind)
      d->setOption(symbolOption(OdDgDimOption::kPrefixSymbol, c.prefixKind, c.prefixScale).get());
    if (c.suffixKind)
      d->setOption(symbolOption(OdDgDimOption::kSuffixSymbol, c.suffixKind, c.suffixScale).get());
    OdSmartPtr<OdDgDimension> back = reread(written(*d));
    ASSERT_EQ(back->kindRecord().hasOverallLinkage(), c.linkage);
    if (!c.linkage)
      continue;
    OdSmartPtr<OdDgDimensionOverallLinkageImpl> overall = back->kindRecord().getOverallLinkage(false);
    EXPECT_TRUE(overall->hasValue1());
    EXPECT_EQ(overall->getValue1(), c.expected);
    // The value as written says nothing else: the extension-line angle and
    // the annotation scale keep what an absent linkage means.
    EXPECT_EQ(overall->getPresenceFlags(), 2u);
    EXPECT_EQ(back->kindRecord().getOverallAnnotationScale(), 1.0);
  }

  // A linkage that holds the scale already is left alone; another scale
  // replaces it and keeps the other values.
  OdSmartPtr<OdDgDimension> d = newDimension();
  d->kindRecordForChange().setExtensionLineAngle(0.5);
  d->setOption(symbolOption(OdDgDimOption::kPrefixSymbol, cell, 2.0).get());
  const OdDgByteArray once = written(*d);
  EXPECT_TRUE(written(*d) == once);
  EDimension r = d->kindRecord();
  // Writing leaves the angle's change marked; from a record without
  // changes, the same scale marks none.
  EXPECT_TRUE(r.linkageFlag(1));
  r.clearLinkageChanges();
  OdDgDimOptionPtr same = symbolOption(OdDgDimOption::kPrefixSymbol, cell, 2.0 + 1e-12);
  r.takeSymbolCellScale(same.get(), nullptr);
  EXPECT_FALSE(r.linkageFlag(1));
  OdDgDimOptionPtr other = symbolOption(OdDgDimOption::kSuffixSymbol, cell, 2.5);
  r.takeSymbolCellScale(nullptr, other.get());
  EXPECT_TRUE(r.linkageFlag(1));
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> overall = reread(once)->kindRecord().getOverallLinkage(false);
  ASSERT_FALSE(overall.isNull());
  EXPECT_EQ(overall->getValue1(), 2.0);
  OdDgDimOptionPrefixSuffixSymbol::cast(d->getOption(OdDgDimOption::kPrefixSymbol).get())->setCellScale(3.0);
  overall = reread(written(*d))->kindRecord().getOverallLinkage(false);
  ASSERT_FALSE(overall.isNull());
  EXPECT_EQ(overall->getValue1(), 3.0);
  EXPECT_EQ(overall->getValue3(), 0.5);
}

TEST_F(DimensionTextStyleData, AReadCellSymbolTakesTheScaleOfTheOverallLinkageAndTheNextSaveAgrees)
{
  const OdUInt32 cell = OdDgDimOptionPrefixSuffixSymbol::kCell;
  const OdUInt32 character = OdDgDimOptionPrefixSuffixSymbol::kCharacter;
  struct Case
  {
    const char* name;
    int code;
    OdUInt32 kind;
    double scale;
    double readScale;
  };
  const Case cases[] = {
      {"prefix cell", OdDgDimOption::kPrefixSymbol, cell, 2.5, 2.5},
      {"suffix cell", OdDgDimOption::kSuffixSymbol, cell, 0.25, 0.25},
      // A character symbol keeps no scale in the file.
      {"character symbol", OdDgDimOption::kPrefixSymbol, character, 2.5, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> d = newDimension();
    d->setOption(symbolOption(c.code, c.kind, c.scale).get());
    const OdDgByteArray once = written(*d);
    OdSmartPtr<OdDgDimension> back = reread(once);
    OdSmartPtr<OdDgDimOptionPrefixSuffixSymbol> symbol =
        OdDgDimOptionPrefixSuffixSymbol::cast(back->getOption(c.code).get());
    ASSERT_FALSE(symbol.isNull());
    EXPECT_EQ(symbol->getSymbolKind(), c.kind);
    EXPECT_EQ(symbol->getCellScale(), c.readScale);
    // Taking the scale in is no change, and a save writes what was read.
    EXPECT_EQ(back->optionChangeCount(), 0u);
    EXPECT_TRUE(written(*back) == once);
  }
}

TEST(DimensionTextStyleDataFiles, DrawingsTextStylesCacheAndWriteBackAlike)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int dims = 0, styled = 0, alike = 0, empty = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = db->openForWrite(OdDgElementId(&stub));
      OdDgDimension* dim = e.isNull() ? nullptr : OdDgDimension::cast(e.get()).get();
      if (!dim || !dim->holdsFixedPart())
        return;
      ++dims;
      const std::vector<OdDgLinkageBytes> stored = styleLinkages(*dim);
      EXPECT_EQ(dim->kindRecord().hasTextStyleData(), !stored.empty());
      if (stored.size() != 1)
        return;
      ++styled;
      // The cached linkage, set back as it is, writes the linkage it came
      // from: nothing of it is lost on the way. One without any value
      // present says nothing and is not written again.
      OdSmartPtr<TextData> held = dim->kindRecord().getTextStyleData();
      ASSERT_FALSE(held.isNull());
      EXPECT_FALSE(held->createTextStyle(db.get()).isNull());
      dim->kindRecordForChange().setTextStyleData(held.get());
      dim->prepareForSave();
      const std::vector<OdDgLinkageBytes> rewritten = styleLinkages(*dim);
      if (!held->hasValues())
      {
        EXPECT_TRUE(rewritten.empty());
        ++empty;
        return;
      }
      ASSERT_EQ(rewritten.size(), 1u);
      // The data after the header word; the stored one may carry padding.
      const OdDgLinkageBytes& was = stored.front();
      const OdDgLinkageBytes& now = rewritten.front();
      const bool same = now.size() <= was.size() && std::equal(now.begin() + 2, now.end(), was.begin() + 2);
      EXPECT_TRUE(same);
      alike += same;
    });
  });
  std::printf("  dimensions %d, with text style data %d, written back alike %d, without values %d\n", dims, styled,
              alike, empty);
  EXPECT_GT(dims, 400);
  EXPECT_GT(styled, 100);
  EXPECT_EQ(alike + empty, styled);
}
