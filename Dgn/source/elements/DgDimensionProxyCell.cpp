// Dimension options kept beside the record, the proxy cell that may stand
// for a dimension, and the check sum that tells later whether the
// dimension changed since its proxy cell was made.
#include "DgElement.h"
#include "DgLinkageStore.h"
#include "DgRecordFields.h"
#include "OdError.h"
#include <algorithm>

namespace
{
// The dimension holds the record's options under their codes, as their owner.
void takeRecordOptions(OdDgDimension& dim, const EDimension& record)
{
  for (int code = 1; code <= 18; ++code)
  {
    OdSmartPtr<OdDgDimOption> option = record.getOption(code);
    if (option.get())
      dim.setOption(option.get());
  }
}

OdUInt16 le16(const OdUInt8* p)
{
  return static_cast<OdUInt16>(p[0] | (p[1] << 8));
}
} // namespace

OdDgDimension::OdDgDimension()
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

void OdDgDimension::copyRecordFrom(const OdDgElement& other)
{
  OdDgGraphicsElement::copyRecordFrom(other);
  const OdDgDimension* dim = dynamic_cast<const OdDgDimension*>(&other);
  if (!dim)
  {
    loadTemplateWord();
    loadFullRecord();
    return;
  }
  m_template.setWord(dim->m_template.word());
  m_record = dim->m_record;
  // Being exploded is the source's state of the moment, not its data.
  m_record.setExploding(false);
  m_record.setExplodeCollector(nullptr);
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
      m_record = copy;
      takeRecordOptions(*this, m_record);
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
}

void OdDgDimension::loadFullRecord()
{
  m_recordStatus = eOk;
  if (!holdsFixedPart())
    return;
  const std::size_t begin = fixedFieldOffset(0);
  const std::size_t end = OdDgRecordFields::fieldsEnd(*this);
  EDimension r = m_record;
  m_recordStatus = r.readFromBytes(recordBytes().data() + begin, end - begin, is3d());
  if (m_recordStatus != eOk)
  {
    // The fixed part alone is still good; what follows it is not read.
    r = m_record;
    r.readFixedPart(recordBytes().data() + begin, end - begin);
    for (int code = 1; code <= 18; ++code)
      r.removeOption(code);
  }
  m_record = r;
  for (auto& kv : m_options)
    if (kv.second.get() && kv.second->owner() == &m_optionOwner)
      kv.second->setOwner(nullptr);
  m_options.clear();
  takeRecordOptions(*this, m_record);
  m_optionsChanged = false;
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
  for (auto& kv : m_options)
    if (kv.second.get() && kv.second->owner() == &m_optionOwner)
      kv.second->setOwner(nullptr);
  m_options.clear();
  m_record = r;
  takeRecordOptions(*this, m_record);
  m_optionsChanged = false;
  setModified(true);
  return eOk;
}

void OdDgDimension::loadTemplateWord()
{
  if (const std::size_t at = templateWordOffset())
  {
    const OdUInt8* p = recordBytes().data() + at;
    m_template.setWord(static_cast<OdUInt32>(p[0]) | (static_cast<OdUInt32>(p[1]) << 8) |
                       (static_cast<OdUInt32>(p[2]) << 16) | (static_cast<OdUInt32>(p[3]) << 24));
  }
}

namespace
{
void putWord(OdUInt8* p, OdUInt32 word)
{
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<OdUInt8>(word >> (8 * i));
}
} // namespace

void OdDgDimension::writeRecord(OdDgByteArray& record) const
{
  OdDgGraphicsElement::writeRecord(record);
  // The fixed part is written as it is kept, so the word lies where the
  // kept record has it.
  const std::size_t at = templateWordOffset();
  if (at && at + 4 <= record.size())
    putWord(record.data() + at, m_template.word());
}

void OdDgDimension::prepareForSave()
{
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
      m_record = r;
      m_optionsChanged = false;
      return;
    }
    m_optionsChanged = changed;
  }
  if (const std::size_t at = templateWordOffset())
  {
    OdUInt8 bytes[4];
    putWord(bytes, m_template.word());
    patchRecord(at, bytes, sizeof(bytes));
  }
}

void OdDgDimension::templateChanged(void* dimension)
{
  if (dimension)
  {
    static_cast<OdDgDimension*>(dimension)->setModified(true);
    static_cast<OdDgDimension*>(dimension)->setCheckWordMatch(false);
  }
}

void OdDgDimension::initKindTemplate(OdUInt32 kindCode)
{
  m_template.setDimensionType(kindCode);
  m_template.setDefaultTemplate();
  if (m_record.setDimensionType(kindCode) == eOk)
    m_record.setDefaultTemplate();
}

EDimension OdDgDimension::dimensionRecord() const
{
  EDimension r = m_record;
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
  r.setProxyCellValid(m_record.isProxyCellValid());
  return r;
}

void OdDgDimension::OptionOwner::optionModified(bool markModified)
{
  if (!dim)
    return;
  // Every change of an option has to reach the stored fields.
  dim->m_optionsChanged = true;
  if (markModified)
    ++dim->m_optionChanges;
}

OdSmartPtr<OdDgDimOption> OdDgDimension::getOption(int type) const
{
  auto it = m_options.find(type);
  return it == m_options.end() ? OdSmartPtr<OdDgDimOption>() : it->second;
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
  // The sum is taken after the option is in place, so it covers the
  // dimension as it now stands.
  cell->setExtraWord(computeDimensionCheckSum(dimension));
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
  if (total < fieldsEnd)
    return 0;
  OdUInt16 sum = 0;
  if (!odDgDimensionWordSum(record.data(), total, total - fieldsEnd, sum))
    return 0;
  return sum;
}

bool odDgDimensionWordSum(const OdUInt8* bytes, std::size_t totalSize, std::size_t linkageSize, OdUInt16& sum)
{
  if (!bytes || linkageSize > totalSize || (totalSize & 1u) || (linkageSize & 1u))
    return false;
  const std::size_t fixed = totalSize - linkageSize;
  if (fixed < CDGDispHeader::kHeaderSize)
    return false;
  OdUInt32 acc = 0;
  for (std::size_t at = 0; at < fixed; at += 2)
    acc += le16(bytes + at);
  std::size_t at = fixed;
  while (at < totalSize)
  {
    if (totalSize - at < 4)
      return false;
    const OdUInt16 word = le16(bytes + at);
    std::size_t length = OdDgLinkageHeader::encodedSize(word);
    // A size of 0 stands for the rest of the area, as the linkage store reads it.
    if (length == 0)
      length = totalSize - at;
    if (length < 4 || length > totalSize - at || (length & 1u))
      return false;
    acc += static_cast<OdUInt16>(word & ~OdDgLinkageHeader::kChanged);
    for (std::size_t w = at + 2; w < at + length; w += 2)
      acc += le16(bytes + w);
    at += length;
  }
  sum = static_cast<OdUInt16>(acc & 0xFFFFu);
  return true;
}

// ---------------------------------------------------------------------------
// Raster frames

OdDgRasterFrame::OdDgRasterFrame()
{
  initNewRecord(94, 0, true);
}

std::size_t OdDgRasterFrame::colorValueOffset(int number) const
{
  // The four indexes follow the render values, 216 bytes into the fields.
  constexpr std::size_t kFirstColorAt = 216;
  if (number < 1 || number > 4)
    throw OdError(eInvalidIndex);
  return displayHeader().size() + kFirstColorAt + 4u * static_cast<std::size_t>(number - 1);
}

OdUInt32 OdDgRasterFrame::getColorValue(int number) const
{
  OdUInt32 color = 0;
  OdDgRecordFields::readU32(*this, colorValueOffset(number), color);
  return color;
}

OdResult OdDgRasterFrame::setColorValue(int number, OdUInt32 color)
{
  const std::size_t at = colorValueOffset(number);
  assertWriteEnabled();
  if (!OdDgRecordFields::patchU32(*this, at, color))
    return eInvalidInput;
  setModified(true);
  return eOk;
}
