// The dimension element's kind record, its linkage caches (info, overall,
// text items), the unit labels kept in string linkages and the proxy cell
// check sum over the element as written.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimensionInfoLinkage.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "elements/DgRecordFields.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "text/DgTextTableClasses.h"
#include "text/DgTextStyle.h"
#include "dimensions/DgDimensionTemplate.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
constexpr OdUInt16 kDimLinkage = 0x56DE;

// The record class each kind code stands for; codes without a kind have
// the plain record.
const std::vector<std::pair<OdUInt32, std::type_index>>& recordClasses()
{
  static const std::vector<std::pair<OdUInt32, std::type_index>> table = {
      {0, typeid(EDimension)},
      {1, typeid(EDimSizeArrow)},
      {2, typeid(EDimSizeStroke)},
      {3, typeid(EDimSingleLocation)},
      {4, typeid(EDimStackedLocation)},
      {5, typeid(EDimAngleSize)},
      {6, typeid(EDimArcSize)},
      {7, typeid(EDimAngleLocation)},
      {8, typeid(EDimArcLocation)},
      {9, typeid(EDimAngleLines)},
      {10, typeid(EDimension)},
      {11, typeid(EDimRadius)},
      {12, typeid(EDimDiameter)},
      {13, typeid(EDimDiameterParallel)},
      {14, typeid(EDimDiameterPerpendicular)},
      {15, typeid(EDimCustomLinear)},
      {16, typeid(EDimOrdinate)},
      {17, typeid(EDimRadiusExtended)},
      {18, typeid(EDimDiameterExtended)},
      {19, typeid(EDimCenter)},
      {50, typeid(EDimAngleAxisX)},
      {51, typeid(EDimAngleAxisY)},
      {52, typeid(EDimLabelLine)},
      {53, typeid(EDimNote)},
  };
  return table;
}

std::type_index recordClassOf(OdUInt32 code)
{
  for (const auto& e : recordClasses())
    if (e.first == code)
      return e.second;
  return typeid(void);
}

OdSmartPtr<OdDgDimension> newDimension(OdRxClass* cls = OdDgDimSizeArrow::desc())
{
  OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(cls->create().get());
  // A new dimension gets its stored fields when it is first prepared.
  d->prepareForSave();
  return d;
}

OdDgByteArray written(const OdDgDimension& d)
{
  OdDgByteArray bytes;
  d.writeRecord(bytes);
  return bytes;
}

// A new element of `cls` read from the bytes `from` writes.
OdSmartPtr<OdDgDimension> reread(const OdDgByteArray& bytes, OdRxClass* cls = OdDgDimSizeArrow::desc())
{
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(cls->create().get());
  d->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return d;
}

OdSmartPtr<OdDgDimension> reread(OdDgDimension& d)
{
  d.prepareForSave();
  return reread(written(d));
}

// The dimension linkages of a sub-type the element holds, as raw bytes.
std::vector<OdDgLinkageBytes> dimLinkages(const OdDgElement& e, int subType)
{
  std::vector<OdDgLinkageBytes> out;
  for (const OdDgLinkageBytes* l : e.linkages().linkages(kDimLinkage))
    if (l->size() >= 6 && OdDgDimensionLinkage::subTypeOf(l->data() + 4, l->size() - 4) == subType)
      out.push_back(*l);
  return out;
}

OdSmartPtr<OdDgDimensionTextItemLinkageImpl> textItem(const wchar_t* text)
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = EDimension::createTextItemLinkage();
  item->setText(OdString(text));
  item->setValue1(7);
  return item;
}

class DimensionKindRecord : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(DimensionKindRecord, EachKindIsMadeWithItsRecordClass)
{
  const std::pair<OdRxClass* (*)(), OdUInt32> kinds[] = {
      {&OdDgDimSizeArrow::desc, 1},          {&OdDgDimSizeStroke::desc, 2},
      {&OdDgDimSingleLocation::desc, 3},     {&OdDgDimStackedLocation::desc, 4},
      {&OdDgDimAngleSize::desc, 5},          {&OdDgDimArcSize::desc, 6},
      {&OdDgDimAngleLocation::desc, 7},      {&OdDgDimArcLocation::desc, 8},
      {&OdDgDimAngleLines::desc, 9},         {&OdDgDimRadius::desc, 11},
      {&OdDgDimDiameter::desc, 12},          {&OdDgDimDiameterParallel::desc, 13},
      {&OdDgDimDiameterPerpendicular::desc, 14}, {&OdDgDimCustomLinear::desc, 15},
      {&OdDgDimOrdinate::desc, 16},          {&OdDgDimRadiusExtended::desc, 17},
      {&OdDgDimDiameterExtended::desc, 18},  {&OdDgDimCenter::desc, 19},
      {&OdDgDimAngleAxisX::desc, 50},        {&OdDgDimAngleAxisY::desc, 51},
      {&OdDgDimLabelLine::desc, 52},         {&OdDgDimNote::desc, 53},
  };
  for (const auto& k : kinds)
  {
    SCOPED_TRACE(k.second);
    OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(k.first()->create().get());
    ASSERT_FALSE(d.isNull());
    EXPECT_EQ(std::type_index(typeid(d->kindRecord())), recordClassOf(k.second));
    EXPECT_EQ(odDgDimensionRecordClassCode(d->kindRecord()), k.second);
    EXPECT_EQ(d->getDimensionType(), k.second);
    // The record holds the template the kind's tool shows.
    EXPECT_EQ(d->kindRecord().getTemplateFlags(), d->dimTemplate().word());
    // Writing the new dimension keeps its record class.
    d->prepareForSave();
    EXPECT_EQ(std::type_index(typeid(d->kindRecord())), recordClassOf(k.second));
  }
}

TEST_F(DimensionKindRecord, AnOrdinateStartsWithItsInfoLinkageAndTheAxisRecordWithTheAxisTemplate)
{
  // An ordinate's start value lives in the info linkage: a new ordinate
  // record has one, the value absent, both ordinate switches off.
  std::unique_ptr<EDimension> ordinate = odDgCreateDimensionRecord(16);
  ASSERT_TRUE(ordinate);
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = ordinate->getInfoLinkage(false);
  ASSERT_FALSE(info.isNull());
  EXPECT_FALSE(info->hasValue4());
  EXPECT_FALSE(ordinate->getInfoFlagA1());
  EXPECT_FALSE(ordinate->getInfoFlagB18());
  // Other kinds start without one.
  for (OdUInt32 code : {1u, 3u, 50u, 53u})
    EXPECT_TRUE(odDgCreateDimensionRecord(code)->getInfoLinkage(false).isNull()) << code;
  // The axis record no kind code names starts with the angle-axis kinds'
  // template.
  EDimAngleAxis axis;
  EXPECT_EQ(axis.getTemplateFlags(), EDimAngleAxisX().getTemplateFlags());
  EXPECT_EQ(axis.getTemplateFlags(), EDimAngleAxisY().getTemplateFlags());
  EXPECT_NE(axis.getTemplateFlags(), EDimension().getTemplateFlags());
  EXPECT_NE(dynamic_cast<EDimAngleAxis*>(axis.clone().get()), nullptr);
}

TEST_F(DimensionKindRecord, ReadingPicksTheRecordClassOfTheStoredCode)
{
  const OdDgByteArray base = written(*newDimension());
  const std::size_t codeAt = 108 + 29;
  ASSERT_EQ(base[codeAt], 1);
  for (const auto& e : recordClasses())
  {
    SCOPED_TRACE(e.first);
    OdDgByteArray bytes = base;
    bytes[codeAt] = static_cast<OdUInt8>(e.first);
    // Whatever class the element is made as, the stored code decides.
    OdSmartPtr<OdDgDimension> d = reread(bytes, OdDgDimNote::desc());
    ASSERT_EQ(d->recordReadStatus(), eOk);
    EXPECT_EQ(std::type_index(typeid(d->kindRecord())), e.second);
    EXPECT_EQ(d->getDimensionType(), e.first);
    EXPECT_EQ(odDgDimensionRecordOfKind(e.first, d->kindRecord())->getDimensionType(), e.first);
  }
}

TEST_F(DimensionKindRecord, AKindChangeKeepsRecordClassAndTemplateUntilReadAgain)
{
  OdSmartPtr<OdDgDimension> d = newDimension(OdDgDimSizeStroke::desc());
  const OdUInt32 word = d->dimTemplate().word();
  d->setDimensionType(5);
  EXPECT_EQ(d->getDimensionType(), 5);
  EXPECT_EQ(std::type_index(typeid(d->kindRecord())), std::type_index(typeid(EDimSizeStroke)));
  EXPECT_EQ(d->dimTemplate().word(), word);
  EXPECT_EQ(d->kindRecord().getTemplateFlags(), word);
  // Refused codes change nothing.
  for (OdUInt32 bad : {20u, 49u, 54u})
  {
    d->setDimensionType(bad);
    EXPECT_EQ(d->getDimensionType(), 5) << bad;
  }
  // The stored code is the new one; read again, it picks its own class.
  const OdDgByteArray bytes = written(*d);
  EXPECT_EQ(bytes[108 + 29], 5);
  OdSmartPtr<OdDgDimension> back = reread(bytes, OdDgDimSizeStroke::desc());
  EXPECT_EQ(std::type_index(typeid(back->kindRecord())), std::type_index(typeid(EDimAngleSize)));
  EXPECT_EQ(back->dimTemplate().word(), word);
}

TEST_F(DimensionKindRecord, ToolSettersChangeTheKindsRecordAndMarkItModified)
{
  OdSmartPtr<OdDgDimension> d = newDimension(OdDgDimSizeArrow::desc());
  d->setModified(false);
  OdDgDimTool* tool = dynamic_cast<OdDgDimTool*>(d.get());
  ASSERT_NE(tool, nullptr);
  tool->setTerminator(1, 3);
  EXPECT_TRUE(d->isModified());
  EXPECT_EQ(d->kindRecord().getTemplateFlags() & 7u, 3u);
  tool->setTemplateBit15(true);
  EXPECT_NE(d->kindRecord().getTemplateFlags() & 0x8000u, 0u);
  EXPECT_EQ(d->kindRecord().getTemplateFlags(), d->dimTemplate().word());
  // A pair the kind does not offer changes nothing and marks nothing.
  OdSmartPtr<OdDgDimension> note = newDimension(OdDgDimNote::desc());
  note->setModified(false);
  const OdUInt32 before = note->kindRecord().getTemplateFlags();
  dynamic_cast<OdDgDimTool*>(note.get())->setTerminator(1, 3);
  EXPECT_FALSE(note->isModified());
  EXPECT_EQ(note->kindRecord().getTemplateFlags(), before);
  // The stored word follows the record.
  OdSmartPtr<OdDgDimension> back = reread(*d);
  EXPECT_EQ(back->kindRecord().getTemplateFlags(), d->kindRecord().getTemplateFlags());
}

// ---------------------------------------------------------------------------
// Unit labels

TEST_F(DimensionKindRecord, UnitLabelsLiveInStringLinkagesAndRoundTrip)
{
  struct Case
  {
    int code;
    OdUInt32 masterKey, subKey;
  };
  for (const Case c : {Case{OdDgDimOption::kPrimaryUnits, 19, 20}, Case{OdDgDimOption::kSecondaryUnits, 22, 23}})
  {
    SCOPED_TRACE(c.code);
    OdSmartPtr<OdDgDimension> d = newDimension();
    OdSmartPtr<OdDgDimOptionUnits> units = OdDgDimOptionUnits::cast(OdDgDimOption::createObject(c.code).get());
    ASSERT_FALSE(units.isNull());
    OdDgDimUnitDefinition master, sub;
    master.label = L"ft";
    sub.label = L"in";
    sub.numerator = 12.0;
    units->setMasterUnit(master);
    units->setSubUnit(sub);
    // Setting the option writes its labels.
    d->setOption(units.get());
    EXPECT_EQ(d->getStringLinkageText(c.masterKey), OdString(L"ft"));
    EXPECT_EQ(d->getStringLinkageText(c.subKey), OdString(L"in"));
    // The other units' keys stay free.
    const OdUInt32 otherKey = c.masterKey == 19 ? 22 : 19;
    EXPECT_EQ(d->findStringLinkage(otherKey), nullptr);

    // Read again, the option gets its labels from the linkages.
    OdSmartPtr<OdDgDimension> back = reread(*d);
    OdSmartPtr<OdDgDimOptionUnits> u = OdDgDimOptionUnits::cast(back->getOption(c.code).get());
    ASSERT_FALSE(u.isNull());
    OdDgDimUnitDefinition m2, s2;
    u->getMasterUnit(m2);
    u->getSubUnit(s2);
    EXPECT_EQ(m2.label, OdString(L"ft"));
    EXPECT_EQ(s2.label, OdString(L"in"));
    EXPECT_EQ(s2.numerator, 12.0);

    // Fetching copies the linkage's label in without counting as a change.
    back->setStringLinkageText(c.masterKey, OdString(L"yd"));
    const OdUInt32 changes = back->optionChangeCount();
    u = OdDgDimOptionUnits::cast(back->getOption(c.code).get());
    EXPECT_EQ(u->getMasterLabel(), OdString(L"yd"));
    EXPECT_EQ(back->optionChangeCount(), changes);

    // A label changed through the fetched option goes back on saving.
    u->setSubLabel(OdString(L"mm"));
    EXPECT_EQ(back->optionChangeCount(), changes + 1);
    back->prepareForSave();
    EXPECT_EQ(back->getStringLinkageText(c.subKey), OdString(L"mm"));
    EXPECT_EQ(back->getStringLinkageText(c.masterKey), OdString(L"yd"));
  }
}

TEST_F(DimensionKindRecord, AUnitsOptionWithoutLabelLinkagesReadsEmptyLabels)
{
  OdSmartPtr<OdDgDimension> d = newDimension();
  OdDgDimOptionPtr units = OdDgDimOption::createObject(OdDgDimOption::kPrimaryUnits);
  d->setOption(units.get());
  OdSmartPtr<OdDgDimension> stored = reread(*d);
  EXPECT_FALSE(stored->getStringLinkageText(19).isEmpty());
  // Without its label linkages the option reads empty labels.
  stored->setStringLinkageText(19, OdString());
  stored->setStringLinkageText(20, OdString());
  OdSmartPtr<OdDgDimension> back = reread(*stored);
  OdSmartPtr<OdDgDimOptionUnits> u = OdDgDimOptionUnits::cast(back->getOption(OdDgDimOption::kPrimaryUnits).get());
  ASSERT_FALSE(u.isNull());
  EXPECT_TRUE(u->getMasterLabel().isEmpty());
  EXPECT_TRUE(u->getSubLabel().isEmpty());
}

// ---------------------------------------------------------------------------
// Linkage caches

TEST_F(DimensionKindRecord, DefaultSettersMakeNoLinkage)
{
  OdSmartPtr<OdDgDimension> d = newDimension();
  const OdDgByteArray before = written(*d);
  EDimension& r = d->kindRecordForChange();
  // Each leaves the dimension as an absent linkage describes it.
  r.setInfoFlag(5, 1, false);
  r.setInfoFlag(19, 4, false);
  r.setInfoValue1(1.0);
  r.setInfoValue5(0.0);
  r.setInfoValue6(-2.0);
  EXPECT_FALSE(r.hasInfoLinkage());
  r.setOverallAnnotative(false);
  EXPECT_FALSE(r.hasOverallLinkage());
  // An angle of 0 leaves the angle unset: the linkage object exists but
  // says nothing, so none is written.
  r.setExtensionLineAngle(0.0);
  EXPECT_DOUBLE_EQ(r.getExtensionLineAngle(), 1.5707963267948966);
  d->prepareForSave();
  EXPECT_FALSE(d->hasLinkage(kDimLinkage));
  EXPECT_TRUE(written(*d) == before);
  // A bit outside the settings changes nothing either.
  r.setInfoFlag(5, 3, true);
  EXPECT_FALSE(r.hasInfoLinkage());
  EXPECT_FALSE(r.getInfoFlag(5, 3));
}

TEST_F(DimensionKindRecord, InfoAndOverallValuesAreWrittenOnceSetAndReadBack)
{
  OdSmartPtr<OdDgDimension> d = newDimension();
  EDimension& r = d->kindRecordForChange();
  r.setInfoFlag(5, 1, true);
  r.setInfoFlag(10, 18, true);
  r.setInfoValue5(2.5);
  EXPECT_TRUE(r.hasInfoLinkage());
  r.setExtensionLineAngle(0.25);
  r.setOverallAnnotative(true);
  r.setAnnotationScaleValue(4.0);
  d->prepareForSave();
  EXPECT_EQ(dimLinkages(*d, 6).size(), 1u);
  EXPECT_EQ(dimLinkages(*d, 0).size(), 1u);

  OdSmartPtr<OdDgDimension> back = reread(written(*d));
  const EDimension& b = back->kindRecord();
  EXPECT_TRUE(b.getInfoFlag(5, 1));
  EXPECT_TRUE(b.getInfoFlag(10, 18));
  EXPECT_FALSE(b.getInfoFlag(10, 15));
  EXPECT_DOUBLE_EQ(b.getInfoValue5(), 2.5);
  EXPECT_DOUBLE_EQ(b.getInfoValue1(), 1.0);
  EXPECT_DOUBLE_EQ(b.getExtensionLineAngle(), 0.25);
  EXPECT_TRUE(b.isOverallAnnotative());
  EXPECT_DOUBLE_EQ(b.getOverallAnnotationScale(), 4.0);
  // Nothing changed since reading: no cache is marked for writing back, and
  // saving leaves the bytes (the info linkage keeps its place among them).
  for (int cache = 0; cache < 4; ++cache)
    EXPECT_FALSE(b.linkageFlag(cache)) << cache;
  const OdDgByteArray loaded = written(*back);
  back->prepareForSave();
  EXPECT_TRUE(written(*back) == loaded);

  // A change replaces the stored linkage; there is still one of each.
  back->kindRecordForChange().setInfoFlag(5, 1, false);
  back->kindRecordForChange().setAnnotationScaleValue(2.0);
  back->prepareForSave();
  EXPECT_EQ(dimLinkages(*back, 6).size(), 1u);
  EXPECT_EQ(dimLinkages(*back, 0).size(), 1u);
  OdSmartPtr<OdDgDimension> again = reread(written(*back));
  EXPECT_FALSE(again->kindRecord().getInfoFlag(5, 1));
  EXPECT_TRUE(again->kindRecord().getInfoFlag(10, 18));
  EXPECT_DOUBLE_EQ(again->kindRecord().getOverallAnnotationScale(), 2.0);
  // The annotation scale alone keeps the annotative switch.
  EXPECT_TRUE(again->kindRecord().isOverallAnnotative());
}

TEST_F(DimensionKindRecord, AnInfoLinkageBackToDefaultsIsRemoved)
{
  OdSmartPtr<OdDgDimension> d = newDimension();
  d->kindRecordForChange().setInfoFlag(19, 7, true);
  OdSmartPtr<OdDgDimension> back = reread(*d);
  ASSERT_EQ(dimLinkages(*back, 6).size(), 1u);
  EXPECT_TRUE(back->kindRecord().getInfoFlag(19, 7));
  back->kindRecordForChange().setInfoFlag(19, 7, false);
  // The object stays, but says nothing an absent linkage does not.
  EXPECT_TRUE(back->kindRecord().hasInfoLinkage());
  back->prepareForSave();
  EXPECT_TRUE(dimLinkages(*back, 6).empty());
}

TEST_F(DimensionKindRecord, TextItemsAreGroupedBySegmentAndWrittenInEntryOrder)
{
  OdSmartPtr<OdDgDimension> d = newDimension();
  EDimension& r = d->kindRecordForChange();
  r.addTextItem(1, textItem(L"a").get());
  r.addTextItem(0, textItem(L"b").get());
  r.addTextItem(1, textItem(L"c").get());
  EXPECT_EQ(r.getTextItemCount(1), 2u);
  EXPECT_EQ(r.getTextItemCount(0), 1u);
  EXPECT_EQ(r.getTextItemCount(2), 0u);
  EXPECT_TRUE(r.getTextItem(0, 1).isNull());
  EXPECT_TRUE(r.getTextItem(3, 0).isNull());
  // A fetched item is a copy.
  r.getTextItem(1, 0)->setText(OdString(L"changed"));
  EXPECT_EQ(r.getTextItem(1, 0)->getText(), OdString(L"a"));

  OdSmartPtr<OdDgDimension> back = reread(*d);
  const std::vector<OdDgLinkageBytes> raw = dimLinkages(*back, 5);
  ASSERT_EQ(raw.size(), 3u);
  // Entries in order (segment 1 first, as it came first), items in order.
  const wchar_t* order[] = {L"a", L"c", L"b"};
  const OdUInt32 segments[] = {1, 1, 0};
  for (std::size_t i = 0; i < raw.size(); ++i)
  {
    OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = OdDgDimensionTextItemLinkageImpl::cast(
        OdDgAttributeLinkage::createFromRawData(raw[i].data(), raw[i].size()).get());
    ASSERT_FALSE(item.isNull()) << i;
    EXPECT_EQ(item->getText(), OdString(order[i])) << i;
    EXPECT_EQ(item->getItemWord(), segments[i]) << i;
  }
  const EDimension& b = back->kindRecord();
  EXPECT_EQ(b.getTextItemCount(1), 2u);
  EXPECT_EQ(b.getTextItem(1, 1)->getText(), OdString(L"c"));
  EXPECT_EQ(b.getTextItem(0, 0)->getText(), OdString(L"b"));
  EXPECT_EQ(b.getTextItem(0, 0)->getValue1(), 7);

  // Removing a segment's items removes their linkages on the next save.
  back->kindRecordForChange().removeTextItems(1);
  back->prepareForSave();
  ASSERT_EQ(dimLinkages(*back, 5).size(), 1u);
  EXPECT_EQ(reread(written(*back))->kindRecord().getTextItemCount(1), 0u);
}

TEST_F(DimensionKindRecord, ARecordCopyHasCachesOfItsOwn)
{
  EDimSizeArrow r;
  r.setInfoFlag(5, 9, true);
  r.setExtensionLineAngle(0.5);
  r.addTextItem(2, textItem(L"x").get());
  EDimension copy(r);
  copy.setInfoFlag(5, 9, false);
  copy.setExtensionLineAngle(0.75);
  copy.removeTextItems(2);
  EXPECT_TRUE(r.getInfoFlag(5, 9));
  EXPECT_DOUBLE_EQ(r.getExtensionLineAngle(), 0.5);
  EXPECT_EQ(r.getTextItemCount(2), 1u);
  std::unique_ptr<EDimension> clone = r.clone();
  EXPECT_EQ(std::type_index(typeid(*clone)), std::type_index(typeid(EDimSizeArrow)));
  EXPECT_TRUE(clone->getInfoFlag(5, 9));
  // setInfoLinkage takes values; null drops the linkage.
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = r.getInfoLinkage(false);
  ASSERT_FALSE(info.isNull());
  info->setFlagA9(false);
  EXPECT_TRUE(r.getInfoFlag(5, 9));
  copy.setInfoLinkage(nullptr);
  EXPECT_FALSE(copy.hasInfoLinkage());
  EXPECT_TRUE(copy.getInfoLinkage(false).isNull());
  EXPECT_FALSE(copy.getInfoLinkage(true).isNull());
}

// ---------------------------------------------------------------------------
// Proxy cell check sum

TEST_F(DimensionKindRecord, ProxyCellSumIsTheDimensionSumOfTheElementAsWritten)
{
  OdDgElementStub cellStub;
  cellStub.handle = 0x4242;
  const OdDgElementId cellId(&cellStub);
  OdSmartPtr<OdDgDimension> d = newDimension();
  d->kindRecordForChange().setInfoFlag(5, 1, true);
  OdGeMatrix3d placement;
  placement.setTranslation(OdGeVector3d(5.0, 6.0, 7.0));
  ASSERT_TRUE(OdDgDimension::setProxyCell(d.get(), cellId, placement));
  OdSmartPtr<OdDgDimOptionProxyCell> cell =
      OdDgDimOptionProxyCell::cast(d->getOption(OdDgDimOption::kProxyCell).get());
  ASSERT_FALSE(cell.isNull());

  d->prepareForSave();
  const OdDgByteArray bytes = written(*d);
  const std::size_t fieldsEnd = 2u * d->displayHeader().attributeOffset + 4u;
  ASSERT_LT(fieldsEnd, bytes.size());
  // The linkage the info flag made is part of what is summed.
  ASSERT_EQ(dimLinkages(*d, 6).size(), 1u);
  OdUInt16 sum = 0;
  ASSERT_TRUE(EDimension::computeProxyCellChecksum(bytes.data(), bytes.size(), bytes.size() - fieldsEnd, sum));
  EXPECT_EQ(cell->getExtraWord(), sum);
  EXPECT_EQ(computeDimensionCheckSum(d.get()), sum);
  // The stored proxy cell block carries the sum too.
  OdSmartPtr<OdDgDimension> back = reread(bytes);
  OdSmartPtr<OdDgDimOptionProxyCell> backCell =
      OdDgDimOptionProxyCell::cast(back->getOption(OdDgDimOption::kProxyCell).get());
  ASSERT_FALSE(backCell.isNull());
  EXPECT_EQ(backCell->getExtraWord(), sum);
  // A record too short for the dimension's fields has no sum.
  EXPECT_EQ(computeDimensionCheckSum(nullptr), 0);
}

// ---------------------------------------------------------------------------
// Drawings

TEST(DimensionKindRecordFiles, DrawingsDimensionsKeepClassCachesAndLabels)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int dims = 0, unchanged = 0, classMatch = 0, infos = 0, items = 0, labelled = 0, untouched = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = db->openForWrite(OdDgElementId(&stub));
      OdDgDimension* dim = e.isNull() ? nullptr : OdDgDimension::cast(e.get()).get();
      if (!dim || !dim->holdsFixedPart())
        return;
      ++dims;
      const OdUInt8 code = dim->getDimensionType();
      EXPECT_EQ(std::type_index(typeid(dim->kindRecord())), recordClassOf(code)) << int(code);
      classMatch += std::type_index(typeid(dim->kindRecord())) == recordClassOf(code);

      // The caches hold what the linkages hold.
      const EDimension& r = dim->kindRecord();
      const bool hasInfo = !dimLinkages(*dim, 6).empty();
      EXPECT_EQ(r.hasInfoLinkage(), hasInfo);
      infos += hasInfo;
      std::size_t cached = 0;
      for (OdUInt32 seg = 0; seg < 64; ++seg)
        cached += r.getTextItemCount(seg);
      EXPECT_EQ(cached, dimLinkages(*dim, 5).size());
      items += static_cast<int>(cached);

      // Fetching a units option copies its labels in from the linkages.
      for (const auto& keys : {std::pair<int, OdUInt32>{9, 19}, std::pair<int, OdUInt32>{10, 22}})
        if (OdSmartPtr<OdDgDimOptionUnits> u = OdDgDimOptionUnits::cast(dim->getOption(keys.first).get()))
        {
          EXPECT_EQ(u->getMasterLabel(), dim->getStringLinkageText(keys.second));
          EXPECT_EQ(u->getSubLabel(), dim->getStringLinkageText(keys.second + 1));
          labelled += !u->getMasterLabel().isEmpty();
        }

      // Unmodified (the labels fetched, and setters that ask for nothing
      // new), the element saves the record it read.
      const OdDgByteArray loaded = dim->recordBytes();
      if (!r.hasInfoLinkage())
      {
        dim->kindRecordForChange().setInfoFlag(5, 1, false);
        EXPECT_FALSE(dim->kindRecord().hasInfoLinkage());
        ++untouched;
      }
      dim->prepareForSave();
      OdDgByteArray saved;
      dim->writeRecord(saved);
      EXPECT_TRUE(saved == loaded);
      unchanged += saved == loaded;
    });
  });
  std::printf("  dimensions %d, record class by code %d, info linkages %d, text items %d, labelled units %d, "
              "default setters %d, saved unchanged %d\n",
              dims, classMatch, infos, items, labelled, untouched, unchanged);
  EXPECT_GT(dims, 400);
  EXPECT_EQ(classMatch, dims);
  EXPECT_EQ(unchanged, dims);
}

TEST_F(DimensionKindRecord, ANewTextItemCopiesWithItsBareAttributeBlock)
{
  // A new item's attribute block is a linkage header alone, which does not
  // unpack; the copy still takes everything.
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = textItem(L"t");
  item->setItemWord(3);
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> copy = EDimension::createTextItemLinkage();
  ASSERT_NO_THROW(copy->copyFrom(item.get()));
  EXPECT_TRUE(copy->getTextAttributes() == item->getTextAttributes());
  OdDgLinkageBytes a, b;
  item->getData(a);
  copy->getData(b);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(copy->getItemWord(), 3u);
}

TEST_F(DimensionKindRecord, ACopiedDimensionTakesChangesNotYetWritten)
{
  OdSmartPtr<OdDgDimension> d = newDimension(OdDgDimCenter::desc());
  d->kindRecordForChange().setInfoFlag(5, 12, true);
  d->kindRecordForChange().addTextItem(4, textItem(L"q").get());
  OdSmartPtr<OdDgDimension> copy = newDimension(OdDgDimCenter::desc());
  copy->copyRecordFrom(*d);
  EXPECT_EQ(std::type_index(typeid(copy->kindRecord())), std::type_index(typeid(EDimCenter)));
  EXPECT_TRUE(copy->kindRecord().getInfoFlag(5, 12));
  EXPECT_EQ(copy->kindRecord().getTextItemCount(4), 1u);
  // The copy's caches are its own, and it writes them when saved.
  d->kindRecordForChange().setInfoFlag(5, 12, false);
  EXPECT_TRUE(copy->kindRecord().getInfoFlag(5, 12));
  copy->prepareForSave();
  EXPECT_EQ(dimLinkages(*copy, 6).size(), 1u);
  EXPECT_EQ(dimLinkages(*copy, 5).size(), 1u);
}

namespace
{
// Every text item of the dimension, segment by segment (0 to 3), item by
// item: its text, with its stored form where `data` is given.
std::vector<OdString> itemTexts(const EDimension& r, std::vector<OdDgLinkageBytes>* data = nullptr)
{
  std::vector<OdString> out;
  for (OdUInt32 segment = 0; segment < 4; ++segment)
    for (std::size_t i = 0; i < r.getTextItemCount(segment); ++i)
    {
      OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = r.getTextItem(segment, i);
      out.push_back(item->getText());
      if (data)
      {
        data->emplace_back();
        item->getData(data->back());
      }
    }
  return out;
}

// The first dimension among the first model's graphic elements.
OdSmartPtr<OdDgDimension> firstDimension(OdDgDatabase& db)
{
  for (const OdDgElementId& id : db.models().front()->graphicElementIds())
    if (OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(id.openObject().get()))
      return d;
  return OdSmartPtr<OdDgDimension>();
}
} // namespace

// A dimension given text items, an info setting and an option before it
// joins a model keeps them while it joins (the model stamps the new
// element's handle into its bytes and reads them back), through a save and
// a reading of the file.
TEST(DimensionChangesInModel, ChangesMadeBeforeJoiningAModelSurviveJoiningSavingAndReading)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgDimension> d = newDimension();
  EDimension& r = d->kindRecordForChange();
  // Each item carries its segment index, as the written ones do.
  const auto add = [&r](OdUInt32 segment, const OdSmartPtr<OdDgDimensionTextItemLinkageImpl>& item) {
    item->setItemWord(segment);
    r.addTextItem(segment, item.get());
  };
  add(1, textItem(L"one"));
  add(0, textItem(L"zero"));
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> styled = textItem(L"styled");
  styled->setBlockDouble(35, 0.25);
  styled->setValue2(1.5, -2.0);
  add(1, styled);
  r.setInfoFlag(5, 12, true);
  d->setOption(OdDgDimOption::createObject(OdDgDimOption::kView).get());
  const std::vector<OdString> texts = {L"zero", L"one", L"styled"};
  ASSERT_TRUE(itemTexts(d->kindRecord()) == texts);

  db->models().front()->addElement(d.get());
  ASSERT_TRUE(itemTexts(d->kindRecord()) == texts);
  double x = 0.0, y = 0.0;
  d->kindRecord().getTextItem(1, 1)->getValue2(x, y);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, -2.0);
  EXPECT_DOUBLE_EQ(d->kindRecord().getTextItem(1, 1)->getBlockDouble(35), 0.25);
  EXPECT_TRUE(d->kindRecord().getInfoFlag(5, 12));
  EXPECT_FALSE(d->getOption(OdDgDimOption::kView).isNull());
  // Items added once the element is in the model go with the others.
  d->kindRecordForChange().addTextItem(2, textItem(L"later").get());
  const std::vector<OdString> all = {L"zero", L"one", L"styled", L"later"};
  ASSERT_TRUE(itemTexts(d->kindRecord()) == all);

  OdMemoryStreamPtr stream = OdMemoryStream::create();
  db->writeFile(stream.get());
  stream->seek(0, OdDb::kSeekFromStart);
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(stream.get());
  OdSmartPtr<OdDgDimension> read = firstDimension(*back);
  ASSERT_FALSE(read.isNull());
  // Read back, the items are what the element wrote, linkage for linkage
  // (entries in order: segment 1 came first), the data after each header.
  const std::vector<OdDgLinkageBytes> wrote = dimLinkages(*d, 5), readBack = dimLinkages(*read, 5);
  ASSERT_EQ(readBack.size(), 4u);
  ASSERT_EQ(wrote.size(), 4u);
  for (std::size_t i = 0; i < wrote.size(); ++i)
    EXPECT_TRUE(OdDgLinkageBytes(readBack[i].begin() + 4, readBack[i].end()) ==
                OdDgLinkageBytes(wrote[i].begin() + 4, wrote[i].end()))
        << i;
  EXPECT_TRUE(itemTexts(read->kindRecord()) == all);
  EXPECT_EQ(read->kindRecord().getTextItem(1, 1)->getText(), OdString(L"styled"));
  EXPECT_DOUBLE_EQ(read->kindRecord().getTextItem(1, 1)->getBlockDouble(35), 0.25);
  EXPECT_TRUE(read->kindRecord().getInfoFlag(5, 12));
  EXPECT_FALSE(read->getOption(OdDgDimOption::kView).isNull());
}

// The text style a record keeps beside its text style data: built when the
// caches are loaded, bound to the element's database, shared by every call,
// rebuilt when the data changes and gone with it.
TEST(DimensionKindRecordFiles, TheCachedTextStyleFollowsTheTextStyleData)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int styled = 0, plain = 0;
  const auto same = [](const OdDgTextStyleTableRecord& a, const OdDgTextStyleTableRecord& b) {
    const OdDgTextStyleData x = a.fields().data(), y = b.fields().data();
    return x.width == y.width && x.height == y.height && x.lineSpacing == y.lineSpacing &&
           x.justification == y.justification && x.flags == y.flags && x.fontEntryId == y.fontEntryId;
  };
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      OdDgDimension* dim = e.isNull() ? nullptr : OdDgDimension::cast(e.get()).get();
      if (!dim || !dim->holdsFixedPart())
        return;
      const EDimension& r = dim->kindRecord();
      if (!r.hasTextStyleData())
      {
        EXPECT_TRUE(r.getTextStyle().isNull());
        ++plain;
        return;
      }
      ++styled;
      OdSmartPtr<OdDgTextStyleTableRecord> style = r.getTextStyle();
      ASSERT_FALSE(style.isNull());
      EXPECT_EQ(style.get(), r.getTextStyle().get()) << "one style, shared";
      EXPECT_EQ(style->recordDatabase(), db.get());
      OdSmartPtr<OdDgTextStyleTableRecord> fresh = r.createTextStyle(db.get());
      ASSERT_FALSE(fresh.isNull());
      EXPECT_TRUE(same(*style, *fresh));

      // A change of the data builds the style anew, for the same database.
      EDimension copy = r;
      OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> data = copy.getTextStyleData();
      data->setHasValue(5, true);
      data->setDouble(5, 3.25);
      copy.setTextStyleData(data.get());
      OdSmartPtr<OdDgTextStyleTableRecord> changed = copy.getTextStyle();
      ASSERT_FALSE(changed.isNull());
      EXPECT_NE(changed.get(), style.get());
      EXPECT_EQ(changed->recordDatabase(), db.get());
      EXPECT_TRUE(same(*changed, *copy.createTextStyle(db.get())));
      EXPECT_EQ(changed->fields().data().lineSpacing, 3.25);
      copy.setTextStyleData(nullptr);
      EXPECT_TRUE(copy.getTextStyle().isNull());
    });
  });
  EXPECT_GT(styled + plain, 0);
}

TEST_F(DimensionKindRecord, ChangedCachesStayMarkedAndOverwriteARawEditAtTheNextWrite)
{
  OdSmartPtr<OdDgDimension> d = newDimension();
  d->kindRecordForChange().setInfoFlag(19, 7, true);
  d->kindRecordForChange().setExtensionLineAngle(0.25);
  d->prepareForSave();
  const OdDgByteArray first = written(*d);
  // Written, the caches are still marked changed.
  EXPECT_TRUE(d->kindRecord().linkageFlag(0));
  EXPECT_TRUE(d->kindRecord().linkageFlag(1));
  const std::vector<OdDgLinkageBytes> info = dimLinkages(*d, 6);
  ASSERT_EQ(info.size(), 1u);
  ASSERT_EQ(dimLinkages(*d, 0).size(), 1u);
  // Written again, the element holds the same linkages in the same places.
  d->prepareForSave();
  EXPECT_TRUE(written(*d) == first);
  EXPECT_EQ(dimLinkages(*d, 6).size(), 1u);
  EXPECT_EQ(dimLinkages(*d, 0).size(), 1u);

  // The info linkage edited raw: the next write puts the cached values back.
  std::size_t at = 0;
  const std::vector<const OdDgLinkageBytes*> all = d->linkages().linkages(kDimLinkage);
  while (at < all.size() && *all[at] != info[0])
    ++at;
  ASSERT_LT(at, all.size());
  OdDgLinkageBytes edited = info[0];
  edited.back() = static_cast<OdUInt8>(edited.back() ^ 0x5A);
  ASSERT_EQ(d->replaceRawLinkage(kDimLinkage, at, edited), eOk);
  ASSERT_TRUE(dimLinkages(*d, 6)[0] != info[0]);
  d->prepareForSave();
  const std::vector<OdDgLinkageBytes> restored = dimLinkages(*d, 6);
  ASSERT_EQ(restored.size(), 1u);
  OdSmartPtr<OdDgDimension> back = reread(written(*d));
  EXPECT_TRUE(back->kindRecord().getInfoFlag(19, 7));
  EXPECT_DOUBLE_EQ(back->kindRecord().getExtensionLineAngle(), 0.25);
  // Byte for byte what the cache gave the first time, the changed bit of
  // its header aside.
  ASSERT_EQ(restored[0].size(), info[0].size());
  EXPECT_TRUE(std::equal(restored[0].begin() + 2, restored[0].end(), info[0].begin() + 2));
}
