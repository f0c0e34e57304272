// The dimension linkages a dimension record keeps as working objects: the
// info and overall linkages, the text items of the segments and the text
// style data, read from
// the element's linkages, changed through the record and written back only
// once something changed them.
#include "dimensions/DgDimensionRecord.h"

#include <cmath>

#include "elements/DgAttributeLinkage.h"
#include "database/DgDatabase.h"
#include "OdError.h"
#include "text/DgTextTableClasses.h"

namespace
{
constexpr double kTolerance = 1e-10;
constexpr double kHalfPi = 1.5707963267948966;

// Flag words of the info linkage and the bits the record reaches in each.
constexpr int kWordA = 5;
constexpr int kWordB = 10;
constexpr int kWordC = 19;

using Info = OdDgDimensionInfoLinkageImpl;
struct InfoFlag
{
  int word;
  int bit;
  bool (Info::*get)() const;
  void (Info::*set)(bool);
};
const InfoFlag* infoFlag(int word, int bit)
{
  static const InfoFlag kFlags[] = {
    {kWordA, 1, &Info::getFlagA1, &Info::setFlagA1},
    {kWordA, 9, &Info::getFlagA9, &Info::setFlagA9},
    {kWordA, 10, &Info::getFlagA10, &Info::setFlagA10},
    {kWordA, 11, &Info::getFlagA11, &Info::setFlagA11},
    {kWordA, 12, &Info::getFlagA12, &Info::setFlagA12},
    {kWordA, 13, &Info::getFlagA13, &Info::setFlagA13},
    {kWordA, 14, &Info::getFlagA14, &Info::setFlagA14},
    {kWordB, 15, &Info::getFlagB15, &Info::setFlagB15},
    {kWordB, 18, &Info::getFlagB18, &Info::setFlagB18},
    {kWordC, 3, &Info::getFlagC3, &Info::setFlagC3},
    {kWordC, 4, &Info::getFlagC4, &Info::setFlagC4},
    {kWordC, 5, &Info::getFlagC5, &Info::setFlagC5},
    {kWordC, 7, &Info::getFlagC7, &Info::setFlagC7},
    {kWordC, 8, &Info::getFlagC8, &Info::setFlagC8},
  };
  for (const InfoFlag& f : kFlags)
    if (f.word == word && f.bit == bit)
      return &f;
  return nullptr;
}

// The record's info values 1, 5 and 6 are the info linkage's doubles 6,
// 18 and 14.

OdSmartPtr<OdDgDimensionTextItemLinkageImpl> copyOfItem(const OdDgDimensionTextItemLinkageImpl& item)
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> copy = EDimension::createTextItemLinkage();
  copy->copyFrom(&item);
  copy->setTextCode(item.getTextCode());
  return copy;
}

constexpr OdUInt16 kTextStyleDataId = 0x5801;

OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> copyOfTextStyleData(const OdDgDimensionTextStyleDataLinkageImpl* from)
{
  if (!from)
    return OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl>();
  OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> copy = OdDgDimensionTextStyleDataLinkageImpl::createObject();
  copy->copyValuesFrom(*from);
  return copy;
}

std::vector<OdUInt8> dataOf(const OdDgAttributeLinkage& linkage)
{
  OdDgLinkageBytes data;
  linkage.getData(data);
  return std::vector<OdUInt8>(data.begin(), data.end());
}
} // namespace

OdSmartPtr<OdDgDimensionInfoLinkageImpl> EDimension::createInfoLinkage()
{
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> l = OdDgDimensionInfoLinkageImpl::createObject();
  if (l.isNull())
    throw OdError(eNotInitializedYet);
  return l;
}

OdSmartPtr<OdDgDimensionOverallLinkageImpl> EDimension::createOverallLinkage()
{
  if (!OdDgDimensionOverallLinkage::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> l = OdDgDimensionOverallLinkageImpl::createObject();
  if (l.isNull())
    throw OdError(eNotInitializedYet);
  return l;
}

OdSmartPtr<OdDgDimensionTextItemLinkageImpl> EDimension::createTextItemLinkage()
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> l = OdDgDimensionTextItemLinkageImpl::createObject();
  if (l.isNull())
    throw OdError(eNotInitializedYet);
  return l;
}

void EDimension::copyCachesFrom(const EDimension& other)
{
  m_infoLinkage.release();
  m_overallLinkage.release();
  m_textItems.clear();
  if (!other.m_infoLinkage.isNull())
  {
    m_infoLinkage = createInfoLinkage();
    m_infoLinkage->copyFrom(other.m_infoLinkage.get());
  }
  if (!other.m_overallLinkage.isNull())
  {
    m_overallLinkage = createOverallLinkage();
    m_overallLinkage->setPresenceFlags(0);
    m_overallLinkage->copyFrom(other.m_overallLinkage.get());
    m_overallLinkage->setPresenceFlags(other.m_overallLinkage->getPresenceFlags());
  }
  for (const TextItemEntry& e : other.m_textItems)
  {
    TextItemEntry copy;
    copy.segment = e.segment;
    for (const auto& item : e.items)
      copy.items.push_back(copyOfItem(*item));
    m_textItems.push_back(std::move(copy));
  }
  m_textStyleData = copyOfTextStyleData(other.m_textStyleData.get());
  m_textStyle = other.m_textStyle;
  m_infoLinkageChanged = other.m_infoLinkageChanged;
  m_overallLinkageChanged = other.m_overallLinkageChanged;
  m_textItemsChanged = other.m_textItemsChanged;
  m_textStyleChanged = other.m_textStyleChanged;
}

OdSmartPtr<OdDgTextStyleTableRecord> EDimension::getTextStyle() const
{
  return OdSmartPtr<OdDgTextStyleTableRecord>(static_cast<OdDgTextStyleTableRecord*>(m_textStyle.get()));
}

void EDimension::rebuildTextStyle(OdDgDatabase* database)
{
  m_textStyle.release();
  if (m_textStyleData.isNull())
    return;
  try
  {
    OdSmartPtr<OdDgTextStyleTableRecord> style = m_textStyleData->createTextStyle(database);
    m_textStyle = OdRxObjectPtr(style.get());
  }
  catch (const OdError&)
  {
    // Without the text style class there is no style to keep; the data
    // itself stays.
  }
}

void EDimension::loadLinkageCaches(const std::vector<OdSmartPtr<OdDgAttributeLinkage>>& linkages,
                                   OdDgDatabase* database)
{
  loadInfoLinkage(linkages);
  loadOverallLinkage(linkages);
  loadTextItems(linkages);
  loadTextStyle(linkages, database);
  clearLinkageChanges();
}

void EDimension::loadInfoLinkage(const Linkages& linkages)
{
  m_infoLinkage.release();
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : linkages)
  {
    if (l.isNull() || l->getPrimaryId() != 0x56DE)
      continue;
    // The first one counts, as the element's readers take it.
    if (OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = OdDgDimensionInfoLinkageImpl::cast(l.get()))
    {
      m_infoLinkage = createInfoLinkage();
      m_infoLinkage->copyFrom(info.get());
      return;
    }
  }
}

void EDimension::loadOverallLinkage(const Linkages& linkages)
{
  m_overallLinkage.release();
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : linkages)
  {
    if (l.isNull() || l->getPrimaryId() != 0x56DE)
      continue;
    if (OdSmartPtr<OdDgDimensionOverallLinkageImpl> overall = OdDgDimensionOverallLinkageImpl::cast(l.get()))
    {
      m_overallLinkage = createOverallLinkage();
      m_overallLinkage->copyFrom(overall.get());
      // The copy takes the values present; the presence word is the
      // stored one whatever the values hold.
      m_overallLinkage->setPresenceFlags(overall->getPresenceFlags());
      return;
    }
  }
}

void EDimension::loadTextItems(const Linkages& linkages)
{
  m_textItems.clear();
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : linkages)
  {
    if (l.isNull() || l->getPrimaryId() != 0x56DE)
      continue;
    if (OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = OdDgDimensionTextItemLinkageImpl::cast(l.get()))
      addTextItem(item->getItemWord(), item.get());
  }
}

void EDimension::loadTextStyle(const Linkages& linkages, OdDgDatabase* database)
{
  m_textStyleData.release();
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : linkages)
  {
    if (l.isNull() || l->getPrimaryId() != kTextStyleDataId)
      continue;
    // The first one counts; one whose data did not read as text style
    // data stays in the element as it is.
    OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> data = OdDgDimensionTextStyleDataLinkageImpl::cast(l.get());
    if (!data.isNull())
    {
      m_textStyleData = copyOfTextStyleData(data.get());
      break;
    }
  }
  rebuildTextStyle(database);
}

OdSmartPtr<OdDgDimensionInfoLinkageImpl> EDimension::getInfoLinkage(bool create) const
{
  if (m_infoLinkage.isNull())
    return create ? createInfoLinkage() : OdSmartPtr<OdDgDimensionInfoLinkageImpl>();
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> copy = createInfoLinkage();
  copy->copyFrom(m_infoLinkage.get());
  return copy;
}

void EDimension::setInfoLinkage(const OdDgDimensionInfoLinkageImpl* linkage)
{
  if (!linkage)
    m_infoLinkage.release();
  else
  {
    if (m_infoLinkage.isNull())
      m_infoLinkage = createInfoLinkage();
    m_infoLinkage->copyFrom(linkage);
  }
  m_infoLinkageChanged = true;
}

OdSmartPtr<OdDgDimensionOverallLinkageImpl> EDimension::getOverallLinkage(bool create) const
{
  if (m_overallLinkage.isNull())
    return create ? createOverallLinkage() : OdSmartPtr<OdDgDimensionOverallLinkageImpl>();
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> copy = createOverallLinkage();
  copy->copyFrom(m_overallLinkage.get());
  copy->setPresenceFlags(m_overallLinkage->getPresenceFlags());
  return copy;
}

void EDimension::setOverallLinkage(const OdDgDimensionOverallLinkageImpl* linkage)
{
  if (!linkage)
    m_overallLinkage.release();
  else
  {
    if (m_overallLinkage.isNull())
      m_overallLinkage = createOverallLinkage();
    m_overallLinkage->copyFrom(linkage);
    m_overallLinkage->setPresenceFlags(linkage->getPresenceFlags());
  }
  m_overallLinkageChanged = true;
}

OdDgDimensionInfoLinkageImpl& EDimension::infoForChange()
{
  if (m_infoLinkage.isNull())
    m_infoLinkage = createInfoLinkage();
  m_infoLinkageChanged = true;
  return *m_infoLinkage;
}

OdDgDimensionOverallLinkageImpl& EDimension::overallForChange()
{
  if (m_overallLinkage.isNull())
    m_overallLinkage = createOverallLinkage();
  m_overallLinkageChanged = true;
  return *m_overallLinkage;
}

// ---------------------------------------------------------------------------
// Overall values

double EDimension::getExtensionLineAngle() const
{
  if (m_overallLinkage.isNull() || !m_overallLinkage->hasValue3())
    return kHalfPi;
  return m_overallLinkage->getValue3();
}

void EDimension::setExtensionLineAngle(double angle)
{
  overallForChange().setValue3(angle);
}

double EDimension::getOverallAnnotationScale() const
{
  if (m_overallLinkage.isNull() || !m_overallLinkage->hasValue4())
    return 1.0;
  return m_overallLinkage->getValue4();
}

void EDimension::setAnnotationScaleValue(double scale)
{
  OdDgDimensionOverallLinkageImpl& l = overallForChange();
  const bool annotative = l.hasValue4();
  l.setValue4(scale);
  l.setHasValue4(annotative);
}

bool EDimension::isOverallAnnotative() const
{
  return !m_overallLinkage.isNull() && m_overallLinkage->hasValue4();
}

void EDimension::setOverallAnnotative(bool on)
{
  if (m_overallLinkage.isNull() && !on)
    return;
  overallForChange().setHasValue4(on);
}

void EDimension::takeSymbolCellScale(const OdDgDimOption* prefix, const OdDgDimOption* suffix)
{
  const auto cellScale = [](const OdDgDimOption* o, double& scale) {
    const OdDgDimOptionPrefixSuffixSymbol* symbol = dynamic_cast<const OdDgDimOptionPrefixSuffixSymbol*>(o);
    if (!symbol || symbol->getSymbolKind() != OdDgDimOptionPrefixSuffixSymbol::kCell)
      return false;
    scale = symbol->getCellScale();
    return true;
  };
  double c = 0.0;
  if (!cellScale(prefix, c) && !cellScale(suffix, c))
    return;
  if (std::fabs(c) <= kTolerance)
    return;
  if (!m_overallLinkage.isNull() && m_overallLinkage->hasValue1() &&
      std::fabs(m_overallLinkage->getValue1() - c) <= kTolerance)
    return;
  OdDgDimensionOverallLinkageImpl& l = overallForChange();
  l.setValue1(c);
  l.setHasValue1(true);
}

// ---------------------------------------------------------------------------
// Info values

bool EDimension::getInfoFlag(int word, int bit) const
{
  const InfoFlag* f = infoFlag(word, bit);
  if (!f || m_infoLinkage.isNull())
    return false;
  return ((*m_infoLinkage).*(f->get))();
}

void EDimension::setInfoFlag(int word, int bit, bool on)
{
  const InfoFlag* f = infoFlag(word, bit);
  if (!f)
    return;
  m_proxyCellValid = false;
  // A flag cleared on a dimension without the linkage is what the absent
  // linkage means already.
  if (m_infoLinkage.isNull() && !on)
    return;
  (infoForChange().*(f->set))(on);
}

bool EDimension::getNumberedInfoFlag(int number, bool fallback) const
{
  if (m_infoLinkage.isNull() || !m_infoLinkage->hasUnplacedFlag(number))
    return fallback;
  return m_infoLinkage->getUnplacedFlag(number);
}

void EDimension::setNumberedInfoFlag(int number, bool on, bool fallback)
{
  if (m_infoLinkage.isNull() && on == fallback)
    return;
  m_proxyCellValid = false;
  infoForChange().setUnplacedFlag(number, on);
}

OdUInt32 EDimension::getInfoCode3() const
{
  return m_infoLinkage.isNull() || !m_infoLinkage->hasValue19() ? 0u
                                                                 : static_cast<OdUInt32>(m_infoLinkage->getFieldC0());
}

void EDimension::setInfoCode3(OdUInt32 code)
{
  // Writing the code it has already is no change at all, not even of the
  // proxy cell's validity.
  if (code == getInfoCode3())
    return;
  m_proxyCellValid = false;
  OdDgDimensionInfoLinkageImpl& info = infoForChange();
  info.setHasValue19(true);
  info.setFieldC0(static_cast<int>(code & 7u));
}

bool EDimension::getInfoShort(int which, OdInt32& value) const
{
  if (m_infoLinkage.isNull() || (which != 0 && which != 1))
    return false;
  if (which == 0 ? !m_infoLinkage->hasValue0() : !m_infoLinkage->hasValue1())
    return false;
  value = which == 0 ? m_infoLinkage->getValue0() : m_infoLinkage->getValue1();
  return true;
}

void EDimension::setInfoShort(int which, OdInt32 value)
{
  if (which != 0 && which != 1)
    return;
  m_proxyCellValid = false;
  const OdInt16 stored = static_cast<OdInt16>(value);
  if (which == 0)
    infoForChange().setValue0(stored);
  else
    infoForChange().setValue1(stored);
}

double EDimension::getInfoValue1() const
{
  return m_infoLinkage.isNull() || !m_infoLinkage->hasValue6() ? 1.0 : m_infoLinkage->getValue6();
}

void EDimension::setInfoValue1(double v)
{
  m_proxyCellValid = false;
  if (!(v > 0.0) || std::fabs(v - 1.0) <= kTolerance)
    return;
  infoForChange().setValue6(v);
}

double EDimension::getInfoValue5() const
{
  return m_infoLinkage.isNull() || !m_infoLinkage->hasValue18() ? 1.0 : m_infoLinkage->getValue18();
}

void EDimension::setInfoValue5(double v)
{
  m_proxyCellValid = false;
  if (!(v > 0.0))
    return;
  infoForChange().setValue18(v);
}

double EDimension::getInfoValue6() const
{
  return m_infoLinkage.isNull() || !m_infoLinkage->hasValue14() ? 0.0 : m_infoLinkage->getValue14();
}

void EDimension::setInfoValue6(double v)
{
  m_proxyCellValid = false;
  if (!(v > 0.0))
    return;
  infoForChange().setValue14(v);
}

// ---------------------------------------------------------------------------
// Text items

OdSmartPtr<OdDgDimensionTextItemLinkageImpl> EDimension::getTextItem(OdUInt32 segment, std::size_t index) const
{
  for (const TextItemEntry& e : m_textItems)
    if (e.segment == segment)
      return index < e.items.size() ? copyOfItem(*e.items[index]) : OdSmartPtr<OdDgDimensionTextItemLinkageImpl>();
  return OdSmartPtr<OdDgDimensionTextItemLinkageImpl>();
}

std::size_t EDimension::getTextItemCount(OdUInt32 segment) const
{
  for (const TextItemEntry& e : m_textItems)
    if (e.segment == segment)
      return e.items.size();
  return 0;
}

void EDimension::removeTextItems(OdUInt32 segment)
{
  const std::size_t before = m_textItems.size();
  for (std::size_t i = m_textItems.size(); i-- > 0;)
    if (m_textItems[i].segment == segment)
      m_textItems.erase(m_textItems.begin() + static_cast<std::ptrdiff_t>(i));
  if (m_textItems.size() != before)
    m_textItemsChanged = true;
}

void EDimension::addTextItem(OdUInt32 segment, const OdDgDimensionTextItemLinkageImpl* item)
{
  if (!item)
    return;
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> copy = copyOfItem(*item);
  m_textItemsChanged = true;
  for (TextItemEntry& e : m_textItems)
    if (e.segment == segment)
    {
      e.items.push_back(copy);
      return;
    }
  TextItemEntry e;
  e.segment = segment;
  e.items.push_back(copy);
  m_textItems.push_back(std::move(e));
}

// ---------------------------------------------------------------------------
// Write-back forms

std::vector<OdUInt8> EDimension::infoLinkageData() const
{
  // The linkage's emptiness looks at the values of doubles 7 to 9, not at
  // their presence bits: a distance set to 0.0 is still a setting the
  // element keeps.
  constexpr OdUInt32 kDistanceBits = (1u << 7) | (1u << 8) | (1u << 9);
  if (m_infoLinkage.isNull() ||
      (m_infoLinkage->isEmpty() && (m_infoLinkage->getPresenceFlags() & kDistanceBits) == 0))
    return {};
  return dataOf(*m_infoLinkage);
}

std::vector<OdUInt8> EDimension::overallLinkageData() const
{
  // Bits 1 to 4 are the values the record keeps; a linkage without any of
  // them says nothing an absent one does not.
  if (m_overallLinkage.isNull() || (m_overallLinkage->getPresenceFlags() & 0x1Eu) == 0)
    return {};
  return dataOf(*m_overallLinkage);
}

std::vector<std::vector<OdUInt8>> EDimension::textItemData() const
{
  std::vector<std::vector<OdUInt8>> out;
  for (const TextItemEntry& e : m_textItems)
    for (const auto& item : e.items)
    {
      item->setItemWord(e.segment);
      out.push_back(dataOf(*item));
    }
  return out;
}

std::vector<OdUInt8> EDimension::textStyleLinkageData() const
{
  if (m_textStyleData.isNull() || !m_textStyleData->hasValues())
    return {};
  return dataOf(*m_textStyleData);
}

// ---------------------------------------------------------------------------
// Text style data

OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> EDimension::getTextStyleData() const
{
  return copyOfTextStyleData(m_textStyleData.get());
}

void EDimension::setTextStyleData(const OdDgDimensionTextStyleDataLinkageImpl* data)
{
  m_textStyleData = copyOfTextStyleData(data);
  m_textStyleChanged = true;
  m_proxyCellValid = false;
  rebuildTextStyle(m_textStyle.isNull() ? nullptr : getTextStyle()->recordDatabase());
}

OdSmartPtr<OdDgTextStyleTableRecord> EDimension::createTextStyle(OdDgDatabase* database) const
{
  if (m_textStyleData.isNull())
    return OdSmartPtr<OdDgTextStyleTableRecord>();
  return m_textStyleData->createTextStyle(database);
}

void EDimension::setFromTextStyle(const OdDgTextStyleTableRecord* style, bool dimensionForm)
{
  if (!style)
  {
    setTextStyleData(nullptr);
    return;
  }
  OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> data = OdDgDimensionTextStyleDataLinkageImpl::createObject();
  data->setFromTextStyle(style, dimensionForm);
  m_textStyleData = data;
  m_textStyleChanged = true;
  m_proxyCellValid = false;
  rebuildTextStyle(m_textStyle.isNull() ? nullptr : getTextStyle()->recordDatabase());
}
