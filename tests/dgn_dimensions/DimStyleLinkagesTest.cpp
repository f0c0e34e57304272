// What a dimension style keeps beside its body: the unit labels as string
// linkages, the dimension info linkage and the text style override, read
// from the style's element and written back to it.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "elements/DgAttributeLinkage.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "dimensions/DgDimensionInfoLinkage.h"
#include "dimensions/DgDimensionStyleLinkages.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "text/DgTextStyle.h"
#include "OdError.h"
#include "dimensions/DgDimStyleRecord.h"
#include "text/DgTextTableClasses.h"

namespace
{
class DimStyleLinkages : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

const OdUInt32 kLabelKeys[4] = {19, 20, 22, 23};

OdDgByteArray written(const OdDgElement& e)
{
  OdDgByteArray out;
  e.writeRecord(out);
  return out;
}

// The sub-types of the element's dimension linkages, in store order.
std::vector<int> dimensionSubTypes(const OdDgElement& e)
{
  std::vector<int> out;
  for (const OdDgLinkageBytes* raw : e.linkages().linkages(0x56DE))
    out.push_back(raw->size() >= 6 ? (*raw)[4] | ((*raw)[5] << 8) : -1);
  return out;
}

// A style record carried through its whole stored form: written and made
// again from the bytes.
OdDgDimStyleTableRecordPtr reloaded(const OdDgDimStyleTableRecord& rec)
{
  OdDgElementPtr e = odDgCreateElementFromRecord(written(rec));
  OdDgDimStyleTableRecordPtr back = OdDgDimStyleTableRecord::cast(e.get());
  EXPECT_FALSE(back.isNull());
  return back;
}
} // namespace

TEST_F(DimStyleLinkages, DrawingsStylesKeepTheirBytesAndReadTheirLabels)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int styles = 0, kept = 0, labels = 0, infos = 0, overrides = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = db->openForWrite(OdDgElementId(&stub));
      OdDgDimStyleTableRecord* rec = e.isNull() ? nullptr : OdDgDimStyleTableRecord::cast(e.get()).get();
      if (!rec)
        return;
      ++styles;
      const OdDgByteArray before = written(*rec);
      const OdUInt16 flagsBefore = rec->recordFlags();
      CDGDimStyle s;
      ASSERT_EQ(s.loadFrom(*rec), eOk);
      EXPECT_TRUE(s.areLinkagesScanned());
      for (int i = 0; i < 4; ++i)
      {
        const OdString stored = rec->getStringLinkageText(kLabelKeys[i]);
        EXPECT_TRUE(s.getUnitLabel(i) == stored) << i;
        EXPECT_TRUE(s.getUnit(i).label == stored) << i;
        labels += !stored.isEmpty();
      }
      bool hasInfo = false;
      for (int sub : dimensionSubTypes(*rec))
        hasInfo = hasInfo || sub == 6;
      EXPECT_EQ(!s.getInfoLinkage(false).isNull(), hasInfo);
      infos += hasInfo;
      overrides += s.hasCachedTextStyle();
      // The record, mended flag word aside, stays byte for byte what it was:
      // labels, info linkage and text style override go back as read.
      ASSERT_EQ(s.storeInto(*rec), eOk);
      const OdDgByteArray after = written(*rec);
      std::vector<OdUInt8> expected(before.begin(), before.end());
      if ((before[OdDgRecord::kHeaderSize + 48] & 0x60) == 0)
        expected[OdDgRecord::kHeaderSize + 48] |= 0x40;
      const bool same = std::vector<OdUInt8>(after.begin(), after.end()) == expected;
      EXPECT_TRUE(same);
      EXPECT_EQ(rec->recordFlags() & OdDgRecordFlags::kLinkagesAdded, flagsBefore & OdDgRecordFlags::kLinkagesAdded);
      kept += same;
    });
  });
  std::printf("  dimension styles %d, kept %d, unit labels %d, info linkages %d, text style overrides %d\n", styles,
              kept, labels, infos, overrides);
  EXPECT_GT(styles, 0);
  EXPECT_EQ(kept, styles);
}

TEST_F(DimStyleLinkages, UnitLabelsAreSavedAndReloadedUnderTheirKeys)
{
  OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
  CDGDimStyle s;
  ASSERT_EQ(s.loadFrom(*rec), eOk);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(s.getUnitLabel(i).isEmpty()) << i;
  const wchar_t* labels[4] = {L"ft", L"in", L"", L"\u00b5m"};
  for (int i = 0; i < 4; ++i)
    s.setUnitLabel(i, OdString(labels[i]));
  // A unit set whole: codes and ratio into the block, its label kept.
  OdDgDimUnitDefinition inch;
  inch.base = 1;
  inch.system = 3;
  inch.numerator = 12.0;
  inch.denominator = 1.0;
  inch.label = OdString(L"inch");
  s.setUnit(1, inch);
  ASSERT_EQ(s.storeInto(*rec), eOk);
  EXPECT_TRUE(rec->getStringLinkageText(19) == OdString(L"ft"));
  EXPECT_TRUE(rec->getStringLinkageText(20) == OdString(L"inch"));
  EXPECT_TRUE(rec->getStringLinkageText(21).isEmpty());
  EXPECT_TRUE(rec->findStringLinkage(22) == nullptr);
  EXPECT_TRUE(rec->getStringLinkageText(23) == OdString(L"\u00b5m"));

  // Through the stored form and back.
  OdDgDimStyleTableRecordPtr back = reloaded(*rec);
  ASSERT_FALSE(back.isNull());
  CDGDimStyle r;
  ASSERT_EQ(r.loadFrom(*back), eOk);
  EXPECT_TRUE(r.getUnitLabel(0) == OdString(L"ft"));
  EXPECT_TRUE(r.getUnitLabel(2).isEmpty());
  EXPECT_TRUE(r.getUnitLabel(3) == OdString(L"\u00b5m"));
  const OdDgDimUnitDefinition u = r.getUnit(1);
  EXPECT_EQ(u.base, 1u);
  EXPECT_EQ(u.system, 3u);
  EXPECT_EQ(u.numerator, 12.0);
  EXPECT_EQ(u.denominator, 1.0);
  EXPECT_TRUE(u.label == OdString(L"inch"));
  EXPECT_TRUE(r.unitDefinition(1).label == OdString(L"inch"));
  // The block holds the packed codes and the ratio in stored order.
  OdUInt32 codes = 0;
  double first = 0, second = 0;
  back->getUnitBlock(1, codes, first, second);
  EXPECT_EQ(codes, 0x19u);
  EXPECT_EQ(first, 1.0);
  EXPECT_EQ(second, 12.0);

  // An emptied label leaves no linkage; the defaults empty them all.
  r.setUnitLabel(0, OdString());
  ASSERT_EQ(r.storeInto(*back), eOk);
  EXPECT_TRUE(back->findStringLinkage(19) == nullptr);
  EXPECT_TRUE(back->findStringLinkage(20) != nullptr);
  r.setDefaults(back.get());
  for (OdUInt32 key : kLabelKeys)
    EXPECT_TRUE(back->findStringLinkage(key) == nullptr) << key;
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(r.getUnitLabel(i).isEmpty()) << i;
  EXPECT_THROW(r.setUnitLabel(4, OdString(L"x")), OdError);
  EXPECT_THROW(r.getUnit(-1), OdError);
}

TEST_F(DimStyleLinkages, InfoLinkageIsFoundLazilyAndWrittenBackBeforeTheBody)
{
  OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
  // Another kind of dimension linkage rides along untouched.
  const OdUInt8 overall[] = {0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(rec->addRawLinkage(0x56DE, overall, sizeof overall), eOk);

  CDGDimStyle s;
  EXPECT_FALSE(s.areLinkagesScanned());
  EXPECT_TRUE(s.getInfoLinkage(false, rec.get()).isNull());
  EXPECT_TRUE(s.areLinkagesScanned());
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = s.getInfoLinkage(true);
  ASSERT_FALSE(info.isNull());
  EXPECT_TRUE(info->isEmpty());
  // Not kept until handed back.
  EXPECT_TRUE(s.getInfoLinkage(false).isNull());
  info->setValue0(7);
  info->setFlagB18(true);
  s.setInfoLinkage(info.get());
  // What was handed out is a copy.
  info->setValue0(9);
  EXPECT_EQ(s.getInfoLinkage(false)->getValue0(), 7);

  ASSERT_EQ(s.storeInto(*rec), eOk);
  EXPECT_EQ(dimensionSubTypes(*rec), (std::vector<int>{0, 6}));
  OdDgDimStyleTableRecordPtr back = reloaded(*rec);
  ASSERT_FALSE(back.isNull());
  CDGDimStyle r;
  ASSERT_EQ(r.loadFrom(*back), eOk);
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> read = r.getInfoLinkage(false);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->getValue0(), 7);
  EXPECT_TRUE(read->getFlagB18());

  // A changed linkage replaces the stored one in its place.
  read->setValue1(-3);
  r.setInfoLinkage(read.get());
  ASSERT_EQ(r.storeInto(*back), eOk);
  EXPECT_EQ(dimensionSubTypes(*back), (std::vector<int>{0, 6}));
  CDGDimStyle r2;
  ASSERT_EQ(r2.loadFrom(*back), eOk);
  EXPECT_EQ(r2.getInfoLinkage(false)->getValue1(), -3);
  EXPECT_EQ(r2.getInfoLinkage(false)->getValue0(), 7);

  // Only default values: the stored one goes, the other kind stays.
  r2.setInfoLinkage(OdDgDimensionInfoLinkageImpl::createObject().get());
  ASSERT_EQ(r2.storeInto(*back), eOk);
  EXPECT_EQ(dimensionSubTypes(*back), (std::vector<int>{0}));

  // A style that never looked at the element's linkages leaves them.
  CDGDimStyle fresh;
  fresh.setDefaults();
  ASSERT_EQ(fresh.storeInto(*rec), eOk);
  EXPECT_EQ(dimensionSubTypes(*rec), (std::vector<int>{0, 6}));
  // The defaults with the element look it up.
  CDGDimStyle d;
  d.setDefaults(rec.get());
  EXPECT_TRUE(d.areLinkagesScanned());
  ASSERT_FALSE(d.getInfoLinkage(false).isNull());
  EXPECT_EQ(d.getInfoLinkage(false)->getValue0(), 7);
  // A copy of a style holds its own copy of the linkage.
  CDGDimStyle c(d);
  d.setInfoLinkage(nullptr);
  EXPECT_TRUE(d.getInfoLinkage(false).isNull());
  ASSERT_FALSE(c.getInfoLinkage(false).isNull());
}

TEST_F(DimStyleLinkages, LinkageFlushesKeepTheLinkagesAddedFlag)
{
  OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
  rec->setRecordFlags(OdDgRecordFlags::kLinkagesAdded, false);
  CDGDimStyle s;
  ASSERT_EQ(s.loadFrom(*rec), eOk);
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = s.getInfoLinkage(true);
  info->setValue0(1);
  s.setInfoLinkage(info.get());
  OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> data = OdDgDimensionTextStyleDataLinkageImpl::createObject();
  data->setInt(11, 2);
  s.setTextStyleData(data.get());
  ASSERT_EQ(s.storeInto(*rec), eOk);
  EXPECT_EQ(dimensionSubTypes(*rec), (std::vector<int>{6}));
  EXPECT_EQ(rec->linkages().count(0x5801), 1u);
  EXPECT_EQ(rec->recordFlags() & OdDgRecordFlags::kLinkagesAdded, 0);
}

TEST_F(DimStyleLinkages, TextStyleOverrideFromAndToTextStyles)
{
  OdSmartPtr<OdDgTextStyleTableRecord> text = OdDgTextStyleTableRecord::createObject();
  CDGTextStyle fields = text->fields();
  OdDgTextStyleData d = fields.data();
  d.fontEntryId = 5;
  d.width = 2.0;
  d.height = 3.0;
  d.lineSpacing = 1.5;
  d.textOffsetX = 0.0;
  d.textOffsetY = 0.25;
  d.justification = 7;
  d.backgroundColor = 4;
  d.flags = 0x401;
  d.overrideFlags = 0x10;
  d.textColor = 9;
  fields.setData(d);
  text->setFields(fields);

  CDGDimStyle s;
  s.setDefaults();
  EXPECT_FALSE(s.hasCachedTextStyle());
  EXPECT_TRUE(s.createTextStyle(nullptr).isNull());
  s.setFromTextStyle(text.get());
  ASSERT_TRUE(s.hasCachedTextStyle());
  OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> data = s.getTextStyleData();
  // The dimension form: font, sizes, parent, override flags and colour are
  // not taken, neither are zero values nor a flag word of only the left-out
  // bits.
  for (int k : {0, 2, 3, 9, 26, 27, 28, 29, 15, 4})
    EXPECT_FALSE(data->hasValue(k)) << k;
  EXPECT_TRUE(data->hasValue(5));
  EXPECT_EQ(data->getDouble(5), 1.5);
  EXPECT_TRUE(data->hasValue(10));
  EXPECT_EQ(data->getDouble(10, 1), 0.25);
  EXPECT_EQ(data->getInt(11), 7u);
  EXPECT_EQ(data->getInt(17), 4u);
  d.flags = 0x403;
  fields.setData(d);
  text->setFields(fields);
  s.setFromTextStyle(text.get());
  EXPECT_EQ(s.getTextStyleData()->getInt(27), 0x2u);

  // Written back, read again.
  OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
  ASSERT_EQ(s.storeInto(*rec), eOk);
  ASSERT_EQ(rec->linkages().count(0x5801), 1u);
  OdDgDimStyleTableRecordPtr back = reloaded(*rec);
  ASSERT_FALSE(back.isNull());
  CDGDimStyle r;
  ASSERT_EQ(r.loadFrom(*back), eOk);
  ASSERT_TRUE(r.hasCachedTextStyle());
  EXPECT_EQ(r.getTextStyleData()->getMask(), s.getTextStyleData()->getMask());
  EXPECT_EQ(r.getTextStyleData()->getDouble(5), 1.5);

  // Back into a text style record of its own.
  OdSmartPtr<OdDgTextStyleTableRecord> made = r.createTextStyle(nullptr);
  ASSERT_FALSE(made.isNull());
  EXPECT_TRUE(made->getName() == OdString(L"DimensionTextStyle"));
  EXPECT_EQ(made->getEntryId(), 0u);
  const OdDgTextStyleData m = made->fields().data();
  EXPECT_EQ(m.lineSpacing, 1.5);
  EXPECT_EQ(m.textOffsetY, 0.25);
  EXPECT_EQ(m.justification, 7);
  EXPECT_EQ(m.flags, 0x2u);
  EXPECT_EQ(m.parentEntryId, 0u);
  // A width factor of 0 would make text vanish: it reads as 1.
  EXPECT_EQ(m.unnamedDouble1, 1.0);
  // Every value goes over, present or not; the parent never does.
  OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> all = OdDgDimensionTextStyleDataLinkageImpl::createObject();
  all->setInt(26, 12);
  all->setInt(0, 3);
  all->setDouble(9, 0.5);
  all->setHasValue(0, false);
  r.setTextStyleData(all.get());
  const OdDgTextStyleData m2 = r.createTextStyle(nullptr)->fields().data();
  EXPECT_EQ(m2.fontEntryId, 3u);
  EXPECT_EQ(m2.unnamedDouble1, 0.5);
  EXPECT_EQ(m2.parentEntryId, 0u);

  // No override: the stored one goes.
  r.setFromTextStyle(nullptr);
  EXPECT_FALSE(r.hasCachedTextStyle());
  ASSERT_EQ(r.storeInto(*back), eOk);
  EXPECT_EQ(back->linkages().count(0x5801), 0u);
}

TEST_F(DimStyleLinkages, TextStyleReferenceRebuildsTheOverride)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgTextStyleTable> table = db->getTextStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  OdSmartPtr<OdDgTextStyleTableRecord> text = OdDgTextStyleTableRecord::createObject();
  text->setName(OdString(L"notes"));
  CDGTextStyle fields = text->fields();
  OdDgTextStyleData d = fields.data();
  d.lineSpacing = 0.75;
  fields.setData(d);
  text->setFields(fields);
  table->add(text);
  const OdUInt32 entry = text->getEntryId();
  ASSERT_NE(entry, 0u);

  CDGDimStyle s;
  s.setDefaults();
  ASSERT_EQ(s.setTextStyleEntryId(entry, db.get()), eOk);
  ASSERT_TRUE(s.hasCachedTextStyle());
  EXPECT_EQ(s.getTextStyleData()->getDouble(5), 0.75);
  EXPECT_EQ(s.getTextStyleEntryId(), entry);
  // Another reference drops it; one of no style keeps none.
  EXPECT_EQ(s.setTextStyleEntryId(entry + 1000, db.get()), eKeyNotFound);
  EXPECT_FALSE(s.hasCachedTextStyle());
}
