// Dimension options kept beside the record, the proxy cell that may stand
// for a dimension, and the check sum that tells later whether the
// dimension changed since its proxy cell was made.
#include "elements/DgElement.h"
#include "OdGsDevice.h"
#include "record/DgLinkageStore.h"
#include "elements/DgRecordFields.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"
#include "OdError.h"
#include <algorithm>
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimensionRecord.h"
#include "extensions/DgExtensionClasses.h"
#include "dimensions/DgDimension.h"

namespace
{
// String linkage keys of the unit labels: master and sub unit of the
// primary units, then of the secondary ones.
constexpr OdUInt32 kPrimaryMasterLabel = 19;
constexpr OdUInt32 kPrimarySubLabel = 20;
constexpr OdUInt32 kSecondaryMasterLabel = 22;
constexpr OdUInt32 kSecondarySubLabel = 23;

bool labelKeys(const OdDgDimOption* option, OdUInt32& master, OdUInt32& sub)
{
  if (!option)
    return false;
  switch (option->getType())
  {
  case OdDgDimOption::kPrimaryUnits:
    master = kPrimaryMasterLabel;
    sub = kPrimarySubLabel;
    return OdDgDimOptionUnits::cast(option).get() != nullptr;
  case OdDgDimOption::kSecondaryUnits:
    master = kSecondaryMasterLabel;
    sub = kSecondarySubLabel;
    return OdDgDimOptionUnits::cast(option).get() != nullptr;
  default:
    return false;
  }
}
} // namespace

OdDgDimension::OdDgDimension() : m_record(new EDimension)
{
  m_optionOwner.dim = this;
  // Every dimension is a graphic element of type 33 in the dimension
  // class, whichever kind it becomes.
  initNewRecord(33, 0, true);
  m_disp.setElementClass(3);
  syncHeaderBytes();
}

OdDgDimension::~OdDgDimension()
{
  // An option may outlive its dimension (a caller still holds it); it must
  // not call back into a dimension that is gone.
  for (auto& kv : m_options)
    if (kv.second.get() && kv.second->owner() == &m_optionOwner)
      kv.second->setOwner(nullptr);
}

std::size_t OdDgDimension::templateWordOffset() const
{
  const OdDgByteArray& r = recordBytes();
  const std::size_t at = displayHeader().size() + kTemplateWordAt;
  const OdUInt64 fieldsEnd = std::min<OdUInt64>(r.size(), 2ull * displayHeader().attributeOffset + 4ull);
  return at + 4 <= fieldsEnd ? at : 0;
}

void OdDgDimension::keepRecord(const EDimension& record)
{
  std::unique_ptr<EDimension> kept = odDgDimensionRecordOfKind(record.getDimensionType(), record);
  if (!kept)
    kept.reset(new EDimension(record));
  m_record = std::move(kept);
  for (auto& kv : m_options)
    if (kv.second.get() && kv.second->owner() == &m_optionOwner)
      kv.second->setOwner(nullptr);
  m_options.clear();
  // The dimension holds the record's options under their codes, as their
  // owner; units options carry the labels of the element.
  for (int code = 1; code <= 18; ++code)
  {
    OdSmartPtr<OdDgDimOption> option = m_record->getOption(code);
    if (!option.get())
      continue;
    m_options[code] = option;
    option->setOwner(&m_optionOwner);
    loadUnitLabels(option.get());
    setCheckWordMatch(false);
  }
  m_optionsChanged = false;
}

void OdDgDimension::copyRecordFrom(const OdDgElement& other)
{
  OdDgGraphicsElement::copyRecordFrom(other);
  // Layouts of the record that is replaced would answer for the new one.
  clearMeasuredTexts();
  const OdDgDimension* dim = dynamic_cast<const OdDgDimension*>(&other);
  if (!dim)
  {
    loadTemplateWord();
    loadFullRecord();
    loadLinkageCaches();
    return;
  }
  m_template.setWord(dim->m_template.word());
  // The cells named by handle until their ids are known go along.
  m_proxyCellHandle = dim->m_proxyCellHandle;
  m_extraTerminatorCellHandle = dim->m_extraTerminatorCellHandle;
  m_record = dim->m_record->clone();
  // Being exploded is the source's state of the moment, not its data.
  m_record->setExploding(false);
  m_record->setExplodeCollector(nullptr);
  if (dim->m_optionsChanged)
  {
    // The other dimension's options are not in its bytes yet: the copy
    // takes them through their stored form, so it holds options of its own.
    EDimension r = dim->dimensionRecord();
    EDimension copy;
    std::vector<OdUInt8> bytes;
    try
    {
      bytes = r.toBytes(is3d());
    }
    catch (const OdError&)
    {
      return;
    }
    if (copy.readFromBytes(bytes.data(), bytes.size(), is3d()) == eOk)
    {
      copy.copyCachesFrom(r);
      keepRecord(copy);
      m_optionsChanged = true;
    }
    return;
  }
  loadFullRecord();
}

void OdDgDimension::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgGraphicsElement::readRecord(key, record, size);
  loadTemplateWord();
  loadFullRecord();
  loadLinkageCaches();
  try
  {
    loadCellDependencies();
  }
  catch (const OdError&)
  {
    // Without the dependency or option classes the cells stay unnamed;
    // the linkages stay as they are.
  }
}

void OdDgDimension::loadFullRecord()
{
  m_recordStatus = eOk;
  if (!holdsFixedPart())
    return;
  const std::size_t begin = fixedFieldOffset(0);
  const std::size_t end = OdDgRecordFields::fieldsEnd(*this);
  EDimension r = *m_record;
  m_recordStatus = r.readFromBytes(recordBytes().data() + begin, end - begin, is3d());
  if (m_recordStatus != eOk)
  {
    // The fixed part alone is still good; what follows it is not read.
    r = *m_record;
    r.readFixedPart(recordBytes().data() + begin, end - begin);
    for (int code = 1; code <= 18; ++code)
      r.removeOption(code);
  }
  // The stored kind code picks the record class.
  keepRecord(r);
}

void OdDgDimension::loadLinkageCaches()
{
  try
  {
    m_record->loadLinkageCaches(getLinkageObjects(), database());
  }
  catch (const OdError&)
  {
    // Without the linkage classes there is nothing to cache; the raw
    // linkages stay as they are.
    m_record->loadLinkageCaches({});
  }
}

namespace
{
// Where the n-th dimension linkage of a sub-type lies among the element's
// linkages of id 0x56DE; npos when there is none.
std::size_t dimensionLinkageAt(const OdDgLinkageMultimap& store, int subType, std::size_t n = 0)
{
  const std::vector<const OdDgLinkageBytes*> all = store.linkages(0x56DE);
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    const OdDgLinkageBytes& l = *all[i];
    if (l.size() >= 6 && OdDgDimensionLinkage::subTypeOf(l.data() + 4, l.size() - 4) == subType && n-- == 0)
      return i;
  }
  return std::string::npos;
}

// Whether a stored linkage holds exactly `data` (what addRawLinkage would
// store for it), its changed bit aside.
bool linkageHolds(const OdDgLinkageBytes& stored, const std::vector<OdUInt8>& data)
{
  const OdUInt16 word = OdDgLinkageHeader::forSize(static_cast<OdUInt32>(data.size() + 4), true);
  if (stored.size() != OdDgLinkageHeader::encodedSize(word) || stored.size() < 4 + data.size())
    return false;
  const OdByteReader r(stored.data(), stored.size());
  if ((r.u16At(0) & ~OdDgLinkageHeader::kChanged) != word)
    return false;
  if (!std::equal(data.begin(), data.end(), stored.begin() + 4))
    return false;
  return std::all_of(stored.begin() + 4 + static_cast<std::ptrdiff_t>(data.size()), stored.end(),
                     [](OdUInt8 b) { return b == 0; });
}
} // namespace

void OdDgDimension::replaceFirstDimensionLinkage(int subType, const std::vector<OdUInt8>& data)
{
  const std::size_t at = dimensionLinkageAt(m_linkages, subType);
  // The changed flags stay after a write, so the cached values are written
  // again every time: a linkage that already holds them stays as it is, and
  // the element is not marked changed by being read.
  if (at != std::string::npos && !data.empty() && linkageHolds(*m_linkages.linkages(0x56DE)[at], data))
    return;
  if (at != std::string::npos)
  {
    m_linkages.removeAt(0x56DE, at);
    m_linkagesChanged = true;
    setModified(true);
  }
  if (!data.empty())
    addRawLinkage(0x56DE, data.data(), data.size());
}

void OdDgDimension::writeInfoLinkage()
{
  // Only what a change reached is written: the first stored linkage of the
  // sub-type gives way to the cached one (none when it holds only what an
  // absent linkage means).
  if (m_record->linkageFlag(0))
    replaceFirstDimensionLinkage(OdDgDimensionLinkage::kInfo, m_record->infoLinkageData());
}

void OdDgDimension::writeOverallLinkage()
{
  EDimension& r = *m_record;
  const auto option = [this](int type) {
    auto it = m_options.find(type);
    return it == m_options.end() ? nullptr : it->second.get();
  };
  r.takeSymbolCellScale(option(OdDgDimOption::kPrefixSymbol), option(OdDgDimOption::kSuffixSymbol));
  if (r.linkageFlag(1))
    replaceFirstDimensionLinkage(OdDgDimensionLinkage::kOverall, r.overallLinkageData());
}

void OdDgDimension::writeTextStyleLinkage()
{
  if (!m_record->linkageFlag(3))
    return;
  // The element keeps one text style data linkage at most: the held one,
  // unless it holds no value.
  const std::vector<OdUInt8> data = m_record->textStyleLinkageData();
  const std::vector<const OdDgLinkageBytes*> held = m_linkages.linkages(0x5801);
  if (data.empty() ? held.empty() : held.size() == 1 && linkageHolds(*held[0], data))
    return;
  if (m_linkages.remove(0x5801))
  {
    m_linkagesChanged = true;
    setModified(true);
  }
  if (!data.empty())
    addRawLinkage(0x5801, data.data(), data.size());
}

void OdDgDimension::writeTextItems()
{
  const EDimension& r = *m_record;
  if (!r.linkageFlag(2))
    return;
  const std::vector<std::vector<OdUInt8>> items = r.textItemData();
  {
    std::vector<const OdDgLinkageBytes*> held;
    for (std::size_t n = 0, at; (at = dimensionLinkageAt(m_linkages, OdDgDimensionLinkage::kTextItem, n)) !=
                                std::string::npos;
         ++n)
      held.push_back(m_linkages.linkages(0x56DE)[at]);
    bool same = held.size() == items.size();
    for (std::size_t i = 0; same && i < items.size(); ++i)
      same = linkageHolds(*held[i], items[i]);
    if (same)
      return;
  }
  bool removed = false;
  for (std::size_t at; (at = dimensionLinkageAt(m_linkages, OdDgDimensionLinkage::kTextItem)) != std::string::npos;)
    removed = m_linkages.removeAt(0x56DE, at) || removed;
  if (removed)
  {
    m_linkagesChanged = true;
    setModified(true);
  }
  for (const std::vector<OdUInt8>& data : items)
    addRawLinkage(0x56DE, data.data(), data.size());
}

void OdDgDimension::writeLinkageCaches(bool withDependencies)
{
  writeInfoLinkage();
  writeOverallLinkage();
  if (withDependencies)
    writeDependencyLinkages();
  writeTextItems();
  writeTextStyleLinkage();
  // The changed flags stay: a linkage edited raw after a setter gives way
  // to the cached values at the next write again.
}

EDimension& OdDgDimension::kindRecordForChange()
{
  assertWriteEnabled();
  setModified(true);
  return *m_record;
}

void OdDgDimension::setDimensionType(OdUInt32 code)
{
  assertWriteEnabled();
  if (m_record->setDimensionType(code) != eOk)
    return;
  // The stored fields hold the code at byte 29 of the fixed part.
  if (holdsFixedPart())
  {
    const OdUInt8 byte = static_cast<OdUInt8>(code);
    patchRecord(fixedFieldOffset(29), &byte, 1);
  }
  m_template.setDimensionType(code);
  setModified(true);
}

OdResult OdDgDimension::setDimensionRecord(const EDimension& record)
{
  assertWriteEnabled();
  EDimension r = record;
  std::vector<OdUInt8> bytes;
  try
  {
    bytes = r.toBytes(is3d());
  }
  catch (const OdError&)
  {
    return eInvalidInput;
  }
  const OdResult res = rebuildOwnFields(fixedFieldOffset(0), bytes);
  if (res != eOk)
    return res;
  m_template.setWord(r.getTemplateFlags());
  // The record class stays that of the dimension's kind; the values are
  // the given record's.
  const OdUInt32 classCode = odDgDimensionRecordClassCode(*m_record);
  const OdUInt8 storedCode = r.getDimensionType();
  if (r.setDimensionType(classCode) == eOk)
  {
    keepRecord(r);
    m_record->setDimensionType(storedCode);
  }
  else
    keepRecord(r);
  setModified(true);
  return eOk;
}

void OdDgDimension::loadTemplateWord()
{
  if (const std::size_t at = templateWordOffset())
  {
    m_template.setWord(OdByteReader(recordBytes().data(), recordBytes().size()).u32At(at));
  }
}

void OdDgDimension::writeRecord(OdDgByteArray& record) const
{
  // What a setter changed in the linkage caches or the options stands for
  // bytes of this element: bytes written for anyone (a save, a database
  // stamping a new element's handle and reading the element back, a copy)
  // carry it, or a reading of those bytes would lose it. Only changes are
  // folded in: raw linkages as they stand are not brought in line with the
  // options here. A new dimension without stored fields keeps its record as
  // it is until it is saved (a reading of its bytes leaves that record
  // alone), so that it may still be told whether it is 2D or 3D.
  OdDgDimension* self = const_cast<OdDgDimension*>(this);
  self->writeLinkageCaches();
  if (m_optionsChanged && holdsFixedPart())
    self->prepareForSave();
  OdDgGraphicsElement::writeRecord(record);
  // The fixed part is written as it is kept, so the word lies where the
  // kept record has it.
  const std::size_t at = templateWordOffset();
  OdByteWriter out(record.data(), record.size());
  if (at && out.fits(at, 4))
    out.u32At(at, m_template.word());
}

void OdDgDimension::prepareForSave()
{
  // The linkage caches first: what a setter changed goes into the
  // linkages, and the units options' labels into their string linkages.
  writeLinkageCaches(true);
  if (m_optionsChanged)
    for (const auto& kv : m_options)
      writeUnitLabels(kv.second.get());
  // Changed options, and a new dimension that has no stored fields yet,
  // are written as a whole record; otherwise the stored fields stay as
  // they came and only the template word is folded in. A stored record too
  // short for its fixed part is kept as it is: writing a record over it
  // would lose what it holds.
  const bool fresh = recordBytes().size() <= displayHeader().size();
  if ((m_optionsChanged && holdsFixedPart()) || fresh)
  {
    const bool changed = m_optionsChanged;
    EDimension r = dimensionRecord();
    std::vector<OdUInt8> bytes;
    try
    {
      bytes = r.toBytes(is3d());
    }
    catch (const OdError&)
    {
      bytes.clear();
    }
    if (!bytes.empty() && rebuildOwnFields(fixedFieldOffset(0), bytes) == eOk)
    {
      // The record written keeps the class of the dimension's kind.
      std::unique_ptr<EDimension> kept = m_record->clone();
      *kept = r;
      m_record = std::move(kept);
      m_optionsChanged = false;
      return;
    }
    m_optionsChanged = changed;
  }
  if (const std::size_t at = templateWordOffset())
  {
    OdUInt8 bytes[4];
    OdByteWriter(bytes, sizeof bytes).u32At(0, m_template.word());
    patchRecord(at, bytes, sizeof(bytes));
  }
}

void OdDgDimension::templateChanged(void* dimension)
{
  if (!dimension)
    return;
  OdDgDimension* dim = static_cast<OdDgDimension*>(dimension);
  // The tool edits the template of the kind's record.
  dim->m_record->setTemplateFlags(dim->m_template.word());
  dim->recordChanged();
}

void OdDgDimension::initKindTemplate(OdUInt32 kindCode)
{
  m_template.setDimensionType(kindCode);
  m_template.setDefaultTemplate();
  if (std::unique_ptr<EDimension> kind = odDgCreateDimensionRecord(kindCode))
    m_record = std::move(kind);
  // The new record's template is the one it starts with: its kind's
  // defaults, or the common ones alone for a code without a record of its
  // own (10), whatever the tool of the element's class would default to.
  if (m_record)
    m_template.setWord(m_record->getTemplateFlags());
}

EDimension OdDgDimension::dimensionRecord() const
{
  EDimension r = *m_record;
  // The stored fields are changed in place by the field setters: the fixed
  // part is taken from them as they stand now.
  if (holdsFixedPart())
  {
    const EDimensionFixedPart before = r.fixedPart();
    r.readFixedPart(recordBytes().data() + fixedFieldOffset(0), EDimension::kFixedPartSize);
    r.fixedPartForChange().pointCount = before.pointCount;
    r.fixedPartForChange().optionCount = before.optionCount;
  }
  for (int code = 1; code <= 18; ++code)
    r.removeOption(code);
  for (const auto& kv : m_options)
    r.setOption(kv.second.get());
  r.setTemplateFlags(m_template.word());
  r.setProxyCellValid(m_record->isProxyCellValid());
  return r;
}

void OdDgDimension::OptionOwner::optionModified(bool markModified)
{
  if (!dim)
    return;
  // Every change of an option has to reach the stored fields.
  dim->m_optionsChanged = true;
  if (markModified)
  {
    ++dim->m_optionChanges;
    // The texts were laid out with the old settings.
    dim->clearMeasuredTexts();
  }
  // Graphics kept for the dimension are out of date: its model draws it
  // again (the node itself stays).
  if (dim->elementId().isNull())
    return;
  OdGsCache* node = dim->gsNode();
  OdGsModel* model = node ? node->model() : nullptr;
  if (!model)
    return;
  const OdDgElementId parentId = OdDgGraphicsElement::getTopOwnerId(dim);
  const OdDgElementPtr parent = parentId.isNull() ? OdDgElementPtr() : parentId.openObject();
  model->onModified(dim, parent.get());
}

void OdDgDimension::loadUnitLabels(OdDgDimOption* option) const
{
  OdUInt32 masterKey = 0, subKey = 0;
  if (!labelKeys(option, masterKey, subKey))
    return;
  OdDgDimOptionUnits* units = OdDgDimOptionUnits::cast(option).get();
  // The labels are the element's: taking them in is no change of the option.
  const bool suspended = units->isUpdateSuspended();
  units->setUpdateSuspended(true);
  units->setMasterLabel(getStringLinkageText(masterKey));
  units->setSubLabel(getStringLinkageText(subKey));
  units->setUpdateSuspended(suspended);
}

void OdDgDimension::writeUnitLabels(const OdDgDimOption* option)
{
  OdUInt32 masterKey = 0, subKey = 0;
  if (!labelKeys(option, masterKey, subKey))
    return;
  const OdDgDimOptionUnits* units = OdDgDimOptionUnits::cast(option).get();
  // A label as the linkage holds it already is left alone, so that its
  // stored form stays.
  const OdString master = units->getMasterLabel(), sub = units->getSubLabel();
  if (getStringLinkageText(masterKey) != master)
    setStringLinkageText(masterKey, master);
  if (getStringLinkageText(subKey) != sub)
    setStringLinkageText(subKey, sub);
}

OdSmartPtr<OdDgDimOption> OdDgDimension::getOption(int type) const
{
  auto it = m_options.find(type);
  if (it == m_options.end())
    return OdSmartPtr<OdDgDimOption>();
  loadUnitLabels(it->second.get());
  return it->second;
}

void OdDgDimension::setOption(OdDgDimOption* option)
{
  if (!option)
    return;
  const int type = static_cast<int>(option->getType());
  auto it = m_options.find(type);
  if (it != m_options.end() && it->second.get() != option && it->second.get() &&
      it->second->owner() == &m_optionOwner)
    it->second->setOwner(nullptr);
  m_options[type] = OdSmartPtr<OdDgDimOption>(option);
  option->setOwner(&m_optionOwner);
  writeUnitLabels(option);
  setCheckWordMatch(false);
  m_optionsChanged = true;
}

bool OdDgDimension::setProxyCell(OdDgDimension* dimension, const OdDgElementId& cellId, const OdGeMatrix3d& placement)
{
  if (!dimension || cellId.isNull())
    return false;
  OdSmartPtr<OdDgDimOption> option = dimension->getOption(OdDgDimOption::kProxyCell);
  if (!option.get())
    option = OdDgDimOption::createObject(OdDgDimOption::kProxyCell);
  OdDgDimOptionProxyCell* cell = option.get() ? OdDgDimOptionProxyCell::cast(option.get()).get() : nullptr;
  if (!cell)
    throw OdError(eNotThatKindOfClass);

  OdGePoint3d origin;
  OdGeVector3d xAxis, yAxis, zAxis;
  placement.getCoordSystem(origin, xAxis, yAxis, zAxis);
  OdGeMatrix3d rotation;
  rotation.setCoordSystem(OdGePoint3d(0.0, 0.0, 0.0), xAxis, yAxis, zAxis);
  cell->setOrigin(origin);
  cell->setTransformation(rotation);
  cell->setProxyCellId(cellId);
  cell->setProxyCellSwitch(true);
  dimension->setOption(cell);
  // The sum covers the dimension as it is written with the option in
  // place: its record and linkages are brought up to date first.
  dimension->prepareForSave();
  cell->setExtraWord(computeDimensionCheckSum(dimension));
  // The sum has to reach the stored block too.
  dimension->m_optionsChanged = true;
  dimension->m_proxyCellMarker = 1;
  return true;
}

OdUInt16 computeDimensionCheckSum(const OdDgElement* element)
{
  if (!element)
    return 0;
  // The record as the file filer writes it now: head and fields, then the
  // linkage area; the head's attribute offset says where the fields end.
  OdDgByteArray record;
  element->writeRecord(record);
  const std::size_t total = record.size();
  const std::size_t fieldsEnd =
      std::min<std::size_t>(total, 2ull * element->displayHeader().attributeOffset + 4ull);
  OdUInt16 sum = 0;
  EDimension::computeProxyCellChecksum(record.data(), total, total - fieldsEnd, sum);
  return sum;
}
