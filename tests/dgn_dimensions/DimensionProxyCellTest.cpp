#include <gtest/gtest.h>

#include <cstdint>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimensionTemplate.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace dgel;

namespace
{
// A dimension record (kind 1 in byte 137): head and display block, 32
// bytes of fields, then one user-data linkage of 8 bytes at 140.
std::vector<OdUInt8> dimensionRecord(OdUInt16 linkageWord = 0x1003)
{
  const OdUInt32 fixed = 36 + 72 + 32;
  std::vector<OdUInt8> r = graphicRecord(33, fixed + 8, fixed, 0x77);
  for (OdUInt32 i = 108; i < fixed; ++i)
    r[i] = static_cast<OdUInt8>(i);
  r[137] = 1;
  putU16(r, fixed, linkageWord);
  putU16(r, fixed + 2, 0x1234);
  putU16(r, fixed + 4, 0xBEEF);
  putU16(r, fixed + 6, 0x0102);
  return r;
}

OdSmartPtr<OdDgDimension> loadDimension(const std::vector<OdUInt8>& r)
{
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  d->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  return d;
}

class DimensionProxyCell : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgElementStub cellStub;
  OdDgElementId cellId{&cellStub};
  DimensionProxyCell() { cellStub.handle = 0x4242; }
};
} // namespace

TEST_F(DimensionProxyCell, OptionsAreKeptByTypeAndOwnedByTheirDimension)
{
  OdSmartPtr<OdDgDimension> dim = loadDimension(dimensionRecord());
  EXPECT_FALSE(dim->getOption(OdDgDimOption::kTolerance).get());
  OdDgDimOptionPtr first = OdDgDimOption::createObject(OdDgDimOption::kTolerance);
  ASSERT_TRUE(first.get());
  dim->setOption(first.get());
  EXPECT_EQ(dim->getOption(OdDgDimOption::kTolerance).get(), first.get());
  EXPECT_FALSE(dim->getOption(OdDgDimOption::kProxyCell).get());

  // The owner hears of the option's changes.
  OdDgDimOptionTolerance::cast(first.get())->setFlags(3);
  EXPECT_EQ(dim->optionChangeCount(), 1u);

  // A second option of the type replaces the first, which is let go.
  OdDgDimOptionPtr second = OdDgDimOption::createObject(OdDgDimOption::kTolerance);
  dim->setOption(second.get());
  EXPECT_EQ(dim->getOption(OdDgDimOption::kTolerance).get(), second.get());
  EXPECT_EQ(first->owner(), nullptr);
  OdDgDimOptionTolerance::cast(first.get())->setFlags(4);
  EXPECT_EQ(dim->optionChangeCount(), 1u);

  dim->setOption(nullptr);
  EXPECT_EQ(dim->getOption(OdDgDimOption::kTolerance).get(), second.get());
}

TEST_F(DimensionProxyCell, AnOptionOutlivingItsDimensionNoLongerCallsIt)
{
  OdDgDimOptionPtr option = OdDgDimOption::createObject(OdDgDimOption::kTolerance);
  {
    OdSmartPtr<OdDgDimension> dim = loadDimension(dimensionRecord());
    dim->setOption(option.get());
    EXPECT_NE(option->owner(), nullptr);
  }
  EXPECT_EQ(option->owner(), nullptr);
  // Would touch freed memory if the owner were kept (ASan).
  OdDgDimOptionTolerance::cast(option.get())->setFlags(1);
}

TEST_F(DimensionProxyCell, RefusedForNoDimensionOrNoCell)
{
  EXPECT_FALSE(OdDgDimension::setProxyCell(nullptr, cellId, OdGeMatrix3d()));
  OdSmartPtr<OdDgDimension> dim = loadDimension(dimensionRecord());
  EXPECT_FALSE(OdDgDimension::setProxyCell(dim.get(), OdDgElementId(), OdGeMatrix3d()));
  EXPECT_FALSE(dim->getOption(OdDgDimOption::kProxyCell).get());
  EXPECT_EQ(dim->getProxyCellMarker(), 0);
}

TEST_F(DimensionProxyCell, AttachesOriginRotationCellAndTheDimensionsSum)
{
  const std::vector<OdUInt8> r = dimensionRecord();
  OdSmartPtr<OdDgDimension> dim = loadDimension(r);
  OdGeMatrix3d placement;
  placement.setCoordSystem(OdGePoint3d(10.0, 20.0, 30.0), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0),
                           OdGeVector3d(0, 0, 1));
  ASSERT_TRUE(OdDgDimension::setProxyCell(dim.get(), cellId, placement));

  OdDgDimOptionPtr option = dim->getOption(OdDgDimOption::kProxyCell);
  OdSmartPtr<OdDgDimOptionProxyCell> cell = OdDgDimOptionProxyCell::cast(option.get());
  ASSERT_TRUE(cell.get());
  EXPECT_EQ(cell->getOrigin(), OdGePoint3d(10.0, 20.0, 30.0));
  const OdGeMatrix3d rot = cell->getTransformation();
  // The rotation without the placement's translation.
  EXPECT_DOUBLE_EQ(rot(0, 0), 0.0);
  EXPECT_DOUBLE_EQ(rot(1, 0), 1.0);
  EXPECT_DOUBLE_EQ(rot(0, 1), -1.0);
  EXPECT_DOUBLE_EQ(rot(2, 2), 1.0);
  EXPECT_DOUBLE_EQ(rot(0, 3), 0.0);
  EXPECT_DOUBLE_EQ(rot(1, 3), 0.0);
  EXPECT_EQ(cell->getProxyCellId(), cellId);
  // The record is too short for a dimension's fields: it has no sum.
  EXPECT_EQ(cell->getExtraWord(), 0);
  EXPECT_EQ(dim->getProxyCellMarker(), 1);

  // A second attachment reuses the option.
  ASSERT_TRUE(OdDgDimension::setProxyCell(dim.get(), cellId, OdGeMatrix3d()));
  EXPECT_EQ(dim->getOption(OdDgDimOption::kProxyCell).get(), option.get());
  EXPECT_EQ(cell->getOrigin(), OdGePoint3d(0.0, 0.0, 0.0));
}

TEST_F(DimensionProxyCell, CheckSumCoversTheRecordAsWrittenNow)
{
  EXPECT_EQ(computeDimensionCheckSum(nullptr), 0);
  // A record too short for the dimension's fields has no sum.
  EXPECT_EQ(computeDimensionCheckSum(loadDimension(dimensionRecord()).get()), 0);

  // A whole fixed part (no points, no options) and one linkage.
  const std::uint32_t fixed = 108 + 200;
  std::vector<OdUInt8> r = graphicRecord(33, fixed + 8, fixed, 0x78);
  for (std::uint32_t i = 108 + 36; i < fixed; ++i)
    r[i] = static_cast<OdUInt8>(i * 7);
  r[108 + 28] = 11;
  r[108 + 29] = 1;
  r[108 + 31] = 0;
  r[108 + 32] = 0;
  putU16(r, fixed, 0x1003);
  putU16(r, fixed + 2, 0x1234);
  putU16(r, fixed + 4, 0xBEEF);
  OdSmartPtr<OdDgDimension> dim = loadDimension(r);
  // The dimension's own part and its linkages, word by word; the element
  // head and display block are not summed.
  auto sumFrom108 = [](const std::vector<OdUInt8>& b) {
    std::uint32_t acc = 0;
    for (std::size_t at = 108; at + 1 < b.size(); at += 2)
      acc += getU16(b, at);
    return static_cast<OdUInt16>(acc);
  };
  const OdUInt16 sum = computeDimensionCheckSum(dim.get());
  EXPECT_EQ(sum, sumFrom108(r));
  EXPECT_EQ(computeDimensionCheckSum(dim.get()), sum);

  // A new linkage is part of the record as written, and of the sum.
  const OdUInt8 extra[] = {0x11, 0x00, 0x22, 0x00};
  ASSERT_EQ(dim->addRawLinkage(0x1111, extra, sizeof(extra)), eOk);
  OdDgByteArray written;
  dim->writeRecord(written);
  ASSERT_GT(written.size(), r.size());
  EXPECT_EQ(computeDimensionCheckSum(dim.get()), sumFrom108(std::vector<OdUInt8>(written.begin(), written.end())));
  EXPECT_NE(computeDimensionCheckSum(dim.get()), sum);
}

namespace
{
// A stored dimension with its whole 200-byte fixed part (kind 1, template
// word at byte 108 + 164) and one linkage behind it.
std::vector<OdUInt8> storedDimensionRecord(OdUInt32 templateWord)
{
  const OdUInt32 fixed = 108 + 200;
  std::vector<OdUInt8> r = graphicRecord(33, fixed + 8, fixed, 0x78);
  r[108 + 28] = 11;
  r[108 + 29] = 1;
  putU32(r, 108 + 164, templateWord);
  putU16(r, fixed, 0x1003);
  putU16(r, fixed + 2, 0x1234);
  return r;
}
} // namespace

TEST_F(DimensionProxyCell, AttachingSetsTheOptionsSwitch)
{
  OdSmartPtr<OdDgDimOptionProxyCell> fresh =
      OdDgDimOptionProxyCell::cast(OdDgDimOption::createObject(OdDgDimOption::kProxyCell).get());
  ASSERT_TRUE(fresh.get());
  EXPECT_FALSE(fresh->getProxyCellSwitch());
  OdSmartPtr<OdDgDimension> dim = loadDimension(dimensionRecord());
  ASSERT_TRUE(OdDgDimension::setProxyCell(dim.get(), cellId, OdGeMatrix3d()));
  OdSmartPtr<OdDgDimOptionProxyCell> cell =
      OdDgDimOptionProxyCell::cast(dim->getOption(OdDgDimOption::kProxyCell).get());
  ASSERT_TRUE(cell.get());
  EXPECT_TRUE(cell->getProxyCellSwitch());
  // The switch is bit 0 of the option's first word; its other bits stay.
  cell->setProxyCellSwitch(false);
  EXPECT_FALSE(cell->getProxyCellSwitch());
}

TEST_F(DimensionProxyCell, StoredTemplateWordIsReadAndWrittenBackInPlace)
{
  const OdUInt32 stored = 0x00C0A241u;
  const std::vector<OdUInt8> r = storedDimensionRecord(stored);
  OdSmartPtr<OdDgDimension> dim = loadDimension(r);
  EXPECT_EQ(dim->dimTemplate().word(), stored);
  EXPECT_EQ(dim->templateWordOffset(), 108u + 164u);
  OdDgByteArray out;
  dim->writeRecord(out);
  EXPECT_EQ(std::vector<OdUInt8>(out.begin(), out.end()), r);

  // A change through the kind's tool reaches the written record at the
  // word, and nothing else moves.
  OdDgDimTool* tool = dynamic_cast<OdDgDimTool*>(dim.get());
  ASSERT_TRUE(tool);
  tool->setTemplateBit15(true);
  const OdUInt32 changed = stored | 0x8000u;
  ASSERT_EQ(dim->dimTemplate().word(), changed);
  dim->writeRecord(out);
  std::vector<OdUInt8> expected = r;
  putU32(expected, 108 + 164, changed);
  EXPECT_EQ(std::vector<OdUInt8>(out.begin(), out.end()), expected);
  // The kept record takes it when the database prepares a save.
  EXPECT_EQ(getU32(std::vector<OdUInt8>(dim->recordBytes().begin(), dim->recordBytes().end()), 108 + 164), stored);
  dim->prepareForSave();
  EXPECT_EQ(std::vector<OdUInt8>(dim->recordBytes().begin(), dim->recordBytes().end()), expected);
  // Read again, the word is the changed one.
  EXPECT_EQ(loadDimension(expected)->dimTemplate().word(), changed);
}

TEST_F(DimensionProxyCell, RecordsTooShortForTheWordKeepTheTemplateInMemory)
{
  // The 32-byte fields of the short fixture end before byte 164.
  const std::vector<OdUInt8> r = dimensionRecord();
  OdSmartPtr<OdDgDimension> dim = loadDimension(r);
  EXPECT_EQ(dim->templateWordOffset(), 0u);
  OdDgDimTemplate kindDefaults;
  kindDefaults.setDimensionType(1);
  kindDefaults.setDefaultTemplate();
  EXPECT_EQ(dim->dimTemplate().word(), kindDefaults.word());
  dynamic_cast<OdDgDimTool*>(dim.get())->setTemplateBit15(true);
  OdDgByteArray out;
  dim->writeRecord(out);
  EXPECT_EQ(std::vector<OdUInt8>(out.begin(), out.end()), r);
  dim->prepareForSave();
  EXPECT_EQ(std::vector<OdUInt8>(dim->recordBytes().begin(), dim->recordBytes().end()), r);
}

TEST_F(DimensionProxyCell, ACopyTakesTheSourcesTemplate)
{
  OdSmartPtr<OdDgDimension> source = loadDimension(storedDimensionRecord(0x00C0A241u));
  dynamic_cast<OdDgDimTool*>(source.get())->setTemplateBit15(true);
  OdSmartPtr<OdDgDimension> target = loadDimension(storedDimensionRecord(0x11111111u));
  target->copyRecordFrom(*source);
  EXPECT_EQ(target->dimTemplate().word(), 0x00C0A241u | 0x8000u);
  OdDgByteArray out;
  target->writeRecord(out);
  EXPECT_EQ(getU32(std::vector<OdUInt8>(out.begin(), out.end()), 108 + 164), 0x00C0A241u | 0x8000u);
}
