#include "extensions/DgExtensionClasses.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "linkages/DgConversions.h"
#include "record/DgChunk.h"
#include "record/DgRecordBytes.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "extensions/DgGeometryCacheActions.h"
#include "elements/DgHatchPatterns.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgStringLinkage, OdDgAttributeLinkage)
RX_CONS_DEFINE_MEMBERS(OdDgOleLinkage, OdDgAttributeLinkage, OdDgOleLinkage)
RX_CONS_DEFINE_MEMBERS(OdDgReferenceAttachPathLinkage, OdDgAttributeLinkage, OdDgReferenceAttachPathLinkage)
RX_NO_CONS_DEFINE_MEMBERS(OdDgBrepLinkage, OdDgAttributeLinkage)
RX_NO_CONS_DEFINE_MEMBERS(OdDgProxyLinkage, OdDgAttributeLinkage)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDependencyLinkage, OdDgAttributeLinkage)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDBLinkage, OdDgAttributeLinkage)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDimensionLinkage, OdDgAttributeLinkage)
RX_NO_CONS_DEFINE_MEMBERS(OdDgXAttribute, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgProxyXAttribute, OdDgXAttribute, OdDgProxyXAttribute)
RX_NO_CONS_DEFINE_MEMBERS(OdDgHatchPattern, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgByteArrayLinkage, OdDgAttributeLinkage, OdDgByteArrayLinkage)
RX_CONS_DEFINE_MEMBERS(OdDgDoubleArrayLinkage, OdDgAttributeLinkage, OdDgDoubleArrayLinkage)
RX_CONS_DEFINE_MEMBERS(OdDgFilterMemberLinkage, OdDgAttributeLinkage, OdDgFilterMemberLinkage)
RX_CONS_DEFINE_MEMBERS(OdDgTextWhiteSpaceLinkage, OdDgAttributeLinkage, OdDgTextWhiteSpaceLinkage)
RX_CONS_DEFINE_MEMBERS(OdDgAnnotationCellXAttribute, OdDgXAttribute, OdDgAnnotationCellXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgDisplayStyleNumberXAttribute, OdDgXAttribute, OdDgDisplayStyleNumberXAttribute)
RX_NO_CONS_DEFINE_MEMBERS(OdDgStringXAttribute, OdDgXAttribute)
RX_NO_CONS_DEFINE_MEMBERS(OdDgXmlXAttribute, OdDgXAttribute)
RX_NO_CONS_DEFINE_MEMBERS(OdDgProcessedXmlXAttribute, OdDgXmlXAttribute)
RX_NO_CONS_DEFINE_MEMBERS(OdDgZippedXAttribute, OdDgXAttribute)

// The member-less rows this family declares: those of DgExtensionClasses.h
// and of the geometry-cache actions.
#define DG_EXT_KINDS_UNDER_OdRxObject ~, 1
#define DG_EXT_KINDS_UNDER_OdDgAttributeLinkage ~, 1
#define DG_EXT_KINDS_UNDER_OdDgDependencyLinkage ~, 1
#define DG_EXT_KINDS_UNDER_OdDgDimensionLinkage ~, 1
#define DG_EXT_KINDS_UNDER_OdDgXAttribute ~, 1
#define DG_EXT_KINDS_UNDER_OdDgXmlXAttribute ~, 1
#define DG_EXT_KINDS_UNDER_OdDgProcessedXmlXAttribute ~, 1
#define DG_EXT_KINDS_UNDER_OdDgStringXAttribute ~, 1
#define DG_EXT_KINDS_UNDER_OdDgHatchPattern ~, 1
#define DG_EXT_KINDS_UNDER_OdDgSchemaDescriptionItem ~, 1
#define DG_EXT_KINDS_UNDER_OdDgGeometryCacheAction ~, 1
#include "extensions/DgExtensionClassDefinition.h"
#undef DG_EXT_KINDS_UNDER_OdDgGeometryCacheAction
#undef DG_EXT_KINDS_UNDER_OdDgSchemaDescriptionItem
#undef DG_EXT_KINDS_UNDER_OdDgHatchPattern
#undef DG_EXT_KINDS_UNDER_OdDgStringXAttribute
#undef DG_EXT_KINDS_UNDER_OdDgProcessedXmlXAttribute
#undef DG_EXT_KINDS_UNDER_OdDgXmlXAttribute
#undef DG_EXT_KINDS_UNDER_OdDgXAttribute
#undef DG_EXT_KINDS_UNDER_OdDgDimensionLinkage
#undef DG_EXT_KINDS_UNDER_OdDgDependencyLinkage
#undef DG_EXT_KINDS_UNDER_OdDgAttributeLinkage
#undef DG_EXT_KINDS_UNDER_OdRxObject

namespace
{
using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;
using OdDgRecordFields::putU64;
} // namespace

// ---------------------------------------------------------------------------

void OdDgLinkageBody::setClassValue(OdUInt32 primaryId)
{
  m_primaryId = static_cast<OdUInt16>(primaryId);
  m_header.setPrimaryId(m_primaryId);
}

void OdDgLinkageBody::getData(OdDgLinkageBytes& data) const
{
  data.clear();
  writeFields(data);
  data.insert(data.end(), m_rest.begin(), m_rest.end());
}

OdDgAttributeLinkageHeader OdDgLinkageBody::getHeader(bool withSize) const
{
  OdDgAttributeLinkageHeader h = m_header;
  if (m_primaryId != 0 && !m_headerIdTaken)
    h.setPrimaryId(m_primaryId);
  if (withSize)
  {
    OdDgLinkageBytes data;
    getData(data);
    h.setSizeInBytes(static_cast<OdUInt32>(data.size() + 4));
  }
  return h;
}

void OdDgLinkageBody::setHeader(const OdDgAttributeLinkageHeader& header)
{
  copyHeaderFlags(header);
}

void OdDgLinkageBody::takeHeaderWithId(const OdDgAttributeLinkageHeader& header)
{
  m_header.setPrimaryId(header.getPrimaryId());
  m_headerIdTaken = true;
  copyHeaderFlags(header);
}

void OdDgLinkageBody::copyHeaderFlags(const OdDgAttributeLinkageHeader& header)
{
  m_header.setFlag15(header.getFlag15());
  m_header.setFlag13(header.getFlag13());
}

bool OdDgLinkageBody::setFromRawData(const OdUInt8* bytes, std::size_t size)
{
  if (!bytes || size < 4)
    return false;
  const OdByteReader linkage(bytes, size);
  const OdUInt16 word = linkage.u16At(0);
  const OdUInt16 second = linkage.u16At(2);
  std::size_t used = 0;
  m_readingSecondWord = second;
  if (!readFields(bytes + 4, size - 4, used) || used > size - 4)
    return false;
  m_header = OdDgAttributeLinkageHeader(word, second);
  if (word & OdDgLinkageHeader::kUserData)
    m_primaryId = second;
  m_rest.assign(bytes + 4 + used, bytes + size);
  m_read = true;
  return true;
}

bool OdDgLinkageBody::readFields(const OdUInt8*, std::size_t, std::size_t& used)
{
  used = 0;
  return true;
}

void OdDgLinkageBody::writeFields(OdDgLinkageBytes&) const {}

// ---------------------------------------------------------------------------

void OdDgStringLinkage::setString(const OdString& text)
{
  m_text = text;
  m_textSet = true;
}

bool OdDgStringLinkage::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  OdByteReader r(data, size);
  if (!r.canRead(8))
    return false;
  const OdUInt32 id = r.readU32();
  const OdUInt32 n = r.readU32();
  if (n > r.remaining())
    return false;
  const OdUInt8* text = r.current();
  const bool marked = n >= 5 && text[0] == 0xFF && text[1] > 0xF0 && text[2] == 0x01 && text[3] == 0x00;
  // 0xFF and a byte above 0xF0 without the multibyte mark: 16-bit units,
  // the form the element's own texts are written in.
  const bool wide = !marked && n >= 2 && text[0] == 0xFF && text[1] > 0xF0;
  m_stringId = id;
  if (wide)
  {
    OdDgLinkageBytes whole(4, 0);
    whole.insert(whole.end(), data, data + 8 + n);
    m_text = odDgRawStringLinkageText(whole);
  }
  else
  {
    const std::size_t skip = marked ? 4 : 0;
    std::size_t len = skip;
    while (len < n && text[len])
      ++len;
    const std::string bytes(reinterpret_cast<const char*>(text + skip), len - skip);
    // Narrow text, marked or not, is in the host's own page: the default
    // conversion (UTF-8 where the bytes are UTF-8, else Windows Latin).
    m_text = OdString(bytes, CP_UNDEFINED);
  }
  m_textBytes.assign(text, text + n);
  m_textSet = false;
  // The count covers the text only; its terminator and the linkage's
  // padding follow as the rest.
  used = 8 + n;
  return true;
}

void OdDgStringLinkage::getData(OdDgLinkageBytes& data) const
{
  if (!m_textSet)
  {
    OdDgLinkageBody::getData(data);
    return;
  }
  // The stored form ends with its own fill: what followed the text as
  // read is not kept after a new one.
  data.clear();
  writeFields(data);
}

void OdDgStringLinkage::writeFields(OdDgLinkageBytes& out) const
{
  if (!m_textSet)
  {
    putU32(out, m_stringId);
    putU32(out, static_cast<OdUInt32>(m_textBytes.size()));
    out.insert(out.end(), m_textBytes.begin(), m_textBytes.end());
    return;
  }
  const OdDgLinkageBytes whole = odDgMakeRawStringLinkage(m_stringId, m_text);
  out.insert(out.end(), whole.begin() + OdDgAttributeLinkage::headerSize(), whole.end());
}

OdSmartPtr<OdDgProxyLinkage> OdDgProxyLinkage::createObject(OdUInt16 primaryId)
{
  if (!desc())
    return OdSmartPtr<OdDgProxyLinkage>();
  OdSmartPtr<OdDgProxyLinkage> p = OdRxObjectImpl<OdDgProxyLinkage>::createObject();
  p->setClassValue(primaryId);
  return p;
}

void OdDgProxyLinkage::setHeader(const OdDgAttributeLinkageHeader& header)
{
  // As the element core's proxy: another id named by the header goes to
  // the kept header, the proxy keeps the id it stands for.
  if (header.getPrimaryId() != 0)
    m_header.setPrimaryId(header.getPrimaryId());
  copyHeaderFlags(header);
}

void OdDgProxyLinkage::setData(const OdDgLinkageBytes& data)
{
  // A proxy reads no fields: all it holds after the header is the rest.
  m_rest = data;
}

OdSmartPtr<OdDgStringLinkage> OdDgStringLinkage::createObject(OdUInt16 stringId)
{
  if (!desc())
    return OdSmartPtr<OdDgStringLinkage>();
  OdSmartPtr<OdDgStringLinkage> p = OdRxObjectImpl<OdDgStringLinkage>::createObject();
  p->setStringId(stringId);
  return p;
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgBrepLinkage> OdDgBrepLinkage::createObject(OdUInt16 kind, OdUInt16 bodyMode, double value)
{
  if (!desc())
    return OdSmartPtr<OdDgBrepLinkage>();
  OdSmartPtr<OdDgBrepLinkage> p = OdRxObjectImpl<OdDgBrepLinkage>::createObject();
  p->setKind(kind);
  p->setBodyMode(bodyMode);
  p->setValue(value);
  return p;
}

double OdDgBrepLinkage::getValue() const
{
  // Zero, subnormal, infinite and NaN values read as 0.
  const OdUInt64 exponent = (m_valueBits >> 52) & 0x7FFu;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double value;
  std::memcpy(&value, &m_valueBits, sizeof value);
  return value;
}

void OdDgBrepLinkage::setValue(double value)
{
  takeValues();
  std::memcpy(&m_valueBits, &value, sizeof value);
}

bool OdDgBrepLinkage::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  OdByteReader r(data, size);
  m_readShort = !r.canRead(12);
  if (m_readShort)
  {
    m_kind = 4;
    m_bodyMode = 0;
    m_valueBits = 0;
    used = 0;
    return true;
  }
  m_kind = r.readU16();
  m_bodyMode = r.readU16();
  OdUInt64 bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= static_cast<OdUInt64>(r.readU8()) << (8 * i);
  m_valueBits = bits;
  used = 12;
  return true;
}

void OdDgBrepLinkage::takeValues()
{
  if (!m_readShort)
    return;
  m_readShort = false;
  m_rest.clear();
}

void OdDgBrepLinkage::writeFields(OdDgLinkageBytes& out) const
{
  if (m_readShort)
    return;
  putU16(out, m_kind);
  putU16(out, m_bodyMode);
  putU64(out, m_valueBits);
}

// ---------------------------------------------------------------------------

OdDgOleLinkage::OdDgOleLinkage()
{
  setClassValue(0xB01E);
  static const OdUInt32 kNew[7] = {2, 0, 1, 1, 1, 3, 2};
  std::memcpy(m_words, kNew, sizeof(kNew));
}

OdUInt32 OdDgOleLinkage::getWord(int index) const
{
  if (index < 0 || index >= 17)
    throw OdError(eInvalidIndex);
  return m_words[index];
}

void OdDgOleLinkage::setWord(int index, OdUInt32 value)
{
  if (index < 0 || index >= 17)
    throw OdError(eInvalidIndex);
  m_words[index] = value;
  if (static_cast<std::size_t>(index) >= m_wordCount)
    m_wordCount = 17;
}

void OdDgOleLinkage::setFlag(int bit, bool on)
{
  const OdUInt32 mask = 1u << bit;
  m_words[6] = on ? (m_words[6] | mask) : (m_words[6] & ~mask);
}

bool OdDgOleLinkage::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  // Word n is read only while the linkage holds it; a short linkage keeps
  // the defaults of the words it lacks. The last ten come only with a
  // linkage of 72 bytes or more.
  OdByteReader r(data, size);
  const std::size_t wanted = size + 4 >= 72 ? 17 : 7;
  std::size_t n = 0;
  for (; n < wanted && r.canRead(4); ++n)
    m_words[n] = r.readU32();
  m_wordCount = n;
  used = r.position();
  return true;
}

void OdDgOleLinkage::writeFields(OdDgLinkageBytes& out) const
{
  for (std::size_t i = 0; i < m_wordCount; ++i)
    putU32(out, m_words[i]);
}

// ---------------------------------------------------------------------------

bool OdDgReferenceAttachPathLinkage::readData(const OdUInt8* bytes, std::size_t length)
{
  return setFromRawData(bytes, length);
}

OdUInt32 OdDgReferenceAttachPathLinkage::getCount() const
{
  return static_cast<OdUInt32>(m_path.size());
}

OdUInt64 OdDgReferenceAttachPathLinkage::getId(OdUInt32 index) const
{
  return index < m_path.size() ? m_path[index] : 0;
}

void OdDgReferenceAttachPathLinkage::setId(OdUInt64 id, OdUInt32 index)
{
  if (index < m_path.size())
    m_path[index] = id;
}

void OdDgReferenceAttachPathLinkage::removeId(OdUInt32 index)
{
  if (index < m_path.size())
    m_path.erase(m_path.begin() + index);
}

void OdDgReferenceAttachPathLinkage::addId(OdUInt64 id)
{
  try
  {
    m_path.push_back(id);
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

void OdDgReferenceAttachPathLinkage::readPath(OdByteReader& r)
{
  const OdInt32 first = r.readI32();
  const OdInt32 second = r.readI32();
  const OdUInt32 n = r.readU32();
  // The ids must be there before the path is sized for them.
  r.requireCount(n, 8);
  std::vector<OdUInt64> path(n);
  for (OdUInt64& id : path)
    id = r.readU64();
  m_first = first;
  m_second = second;
  m_path.swap(path);
}

void OdDgReferenceAttachPathLinkage::writePath(OdDgLinkageBytes& out) const
{
  putU32(out, static_cast<OdUInt32>(m_first));
  putU32(out, static_cast<OdUInt32>(m_second));
  putU32(out, static_cast<OdUInt32>(m_path.size()));
  for (OdUInt64 id : m_path)
    putU64(out, id);
}

bool OdDgReferenceAttachPathLinkage::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  try
  {
    OdByteReader r(data, size);
    readPath(r);
    used = r.position();
  }
  catch (const OdError&)
  {
    return false;
  }
  return true;
}

void OdDgReferenceAttachPathLinkage::writeFields(OdDgLinkageBytes& out) const
{
  writePath(out);
}

// ---------------------------------------------------------------------------

OdDgDependencyLinkage::OdDgDependencyLinkage()
{
  OdDgLinkageBody::setClassValue(0x56D0);
}

void OdDgDependencyLinkage::setClassValue(OdUInt32 rootType)
{
  m_flags = static_cast<OdUInt16>((m_flags & ~0x3C00u) | ((rootType & 0xFu) << 10));
}

void OdDgDependencyLinkage::setBits8To9(OdUInt32 value)
{
  m_flags = static_cast<OdUInt16>((m_flags & ~0x0300u) | ((value & 3u) << 8));
}

std::size_t OdDgDependencyLinkage::itemSize(OdUInt32 rootType)
{
  switch (rootType)
  {
  case kElementId:
    return 8;
  case kElementIdV:
  case kFarElementId:
    return 16;
  case kFarElementIdV:
    return 24;
  default:
    return 0;
  }
}

OdDgLinkageBytes OdDgDependencyLinkage::itemBytesAt(OdUInt32 index) const
{
  if (index >= m_count)
    throw OdError(eInvalidIndex);
  const std::size_t n = itemSize(getDataType());
  if (!n)
    throw OdError(eNotApplicable);
  // The count was read with the items, but a root type set since may ask
  // for wider items than the bytes hold.
  OdByteReader items(m_items.data(), m_items.size());
  items.seek(static_cast<std::size_t>(index) * n);
  OdDgLinkageBytes item(n);
  items.readBytes(item.data(), item.size());
  return item;
}

OdUInt64 OdDgDependencyLinkage::getElementHandleAt(OdUInt32 index) const
{
  const OdDgLinkageBytes item = getItemAt(index);
  return OdByteReader(item.data(), item.size()).u64At(0);
}

void OdDgDependencyLinkage::addItem(const OdDgLinkageBytes& item)
{
  const std::size_t n = itemSize(getDataType());
  if (!n || item.size() != n || m_count >= 0xFFFF)
    throw OdError(eInvalidInput);
  m_items.insert(m_items.end(), item.begin(), item.end());
  ++m_count;
}

bool OdDgDependencyLinkage::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  OdByteReader r(data, size);
  if (!r.canRead(8))
    return false;
  const OdUInt16 appId = r.readU16();
  const OdUInt16 appValue = r.readU16();
  const OdUInt16 flags = r.readU16();
  const OdUInt16 count = r.readU16();
  const std::size_t n = itemSize((flags >> 10) & 0xFu);
  // The count is bounded by the bytes that follow it: a count the linkage
  // cannot hold makes the linkage malformed, never a long read.
  if (n && static_cast<std::size_t>(count) > r.remaining() / n)
    return false;
  m_appId = appId;
  m_appValue = appValue;
  m_flags = flags;
  m_count = count;
  if (n)
  {
    m_items.assign(r.current(), r.current() + static_cast<std::size_t>(count) * n);
    used = 8 + m_items.size();
  }
  else
  {
    // Association points and paths stay as read, together with the rest.
    m_items.clear();
    used = 8;
  }
  return true;
}

void OdDgDependencyLinkage::writeFields(OdDgLinkageBytes& out) const
{
  putU16(out, m_appId);
  putU16(out, m_appValue);
  putU16(out, m_flags);
  putU16(out, static_cast<OdUInt16>(m_count));
  out.insert(out.end(), m_items.begin(), m_items.end());
}

// ---------------------------------------------------------------------------

int OdDgDBLinkage::kindOfId(OdUInt16 primaryId)
{
  switch (primaryId)
  {
  case 0x0F81:
    return 0;
  case 0x0020:
    return 1;
  case 0x3948:
    return 2;
  case 0x3A77:
    return 3;
  case 0x5E62:
    return 4;
  case 0x5800:
    return 5;
  case 0x6091:
    return 6;
  case 0x71FB:
    return 7;
  case 0x4F58:
    return 8;
  case 0x1971:
    return 9;
  default:
    return -1;
  }
}

// ---------------------------------------------------------------------------

int OdDgDimensionLinkage::subTypeOf(const OdUInt8* data, std::size_t size)
{
  if (!data || size < 2)
    return -1;
  return OdByteReader(data, size).u16At(0);
}

bool OdDgDimensionLinkage::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  OdByteReader r(data, size);
  if (!r.canRead(4))
    return false;
  const OdUInt16 subtype = r.readU16();
  if (subtype != m_subtype)
    return false;
  m_word = r.readU16();
  if (hasFlags())
  {
    if (!r.canRead(4))
      return false;
    m_flags = r.readU32();
  }
  used = r.position();
  return true;
}

void OdDgDimensionLinkage::writeFields(OdDgLinkageBytes& out) const
{
  putU16(out, static_cast<OdUInt16>(m_subtype));
  putU16(out, m_word);
  if (hasFlags())
    putU32(out, m_flags);
}

// ---------------------------------------------------------------------------

void OdDgHatchPattern::require(int n) const
{
  if (!bit(n))
    throw OdError(eNotApplicable);
}

double OdDgHatchPattern::getLengthValue() const
{
  require(6);
  return m_lengthValue;
}

void OdDgHatchPattern::setLengthValue(double value)
{
  m_lengthValue = value;
  setBit(6, true);
}

void OdDgHatchPattern::getRotation(double rotation[4]) const
{
  require(11);
  std::copy(m_rotation, m_rotation + 4, rotation);
}

void OdDgHatchPattern::setRotation(const double rotation[4])
{
  std::copy(rotation, rotation + 4, m_rotation);
  setBit(11, true);
}

void OdDgHatchPattern::setMultilineLowIndex(OdInt32 index)
{
  m_index1 = index;
  setBit(15, true);
}

void OdDgHatchPattern::setMultilineHighIndex(OdInt32 index)
{
  m_index2 = index;
  setBit(15, true);
}

OdGePoint3d OdDgHatchPattern::getOffset() const
{
  require(12);
  return m_offset;
}

void OdDgHatchPattern::setOffset(const OdGePoint3d& offset)
{
  m_offset = offset;
  setBit(12, true);
}

OdUInt16 OdDgHatchPattern::getDwgStyleValue() const
{
  require(13);
  return m_dwgStyleValue;
}

void OdDgHatchPattern::setDwgStyleValue(OdUInt16 value)
{
  m_dwgStyleValue = value;
  setBit(13, true);
}

double OdDgHatchPattern::getSpacing(int which) const
{
  if (which != 0 && which != 1)
    throw OdError(eInvalidIndex);
  require(which == 0 ? 0 : 2);
  return m_spacing[which];
}

void OdDgHatchPattern::setSpacing(int which, double spacing)
{
  if (which != 0 && which != 1)
    throw OdError(eInvalidIndex);
  m_spacing[which] = spacing;
  setBit(which == 0 ? 0 : 2, true);
}

double OdDgHatchPattern::getAngle(int which) const
{
  if (which != 0 && which != 1)
    throw OdError(eInvalidIndex);
  require(which == 0 ? 1 : 3);
  return m_angle[which];
}

void OdDgHatchPattern::setAngle(int which, double angle)
{
  if (which != 0 && which != 1)
    throw OdError(eInvalidIndex);
  m_angle[which] = angle;
  setBit(which == 0 ? 1 : 3, true);
}

double OdDgHatchPattern::getSymbolScale() const
{
  require(4);
  return m_symbolScale;
}

void OdDgHatchPattern::setSymbolScale(double scale)
{
  m_symbolScale = scale;
  setBit(4, true);
}

void OdDgHatchPattern::setDwgHatchLines(const std::vector<DWGHatchLine>& lines)
{
  m_lines = lines;
  setBit(14, !lines.empty());
}

OdSmartPtr<OdDgHatchPattern> OdDgHatchPattern::clone() const
{
  const OdRxObjectPtr made = isA()->create();
  OdDgHatchPattern* copy = dynamic_cast<OdDgHatchPattern*>(made.get());
  if (!copy)
    throw OdError(eNotThatKindOfClass);
  copy->m_flags = m_flags;
  std::copy(m_spacing, m_spacing + 2, copy->m_spacing);
  std::copy(m_angle, m_angle + 2, copy->m_angle);
  copy->m_symbolScale = m_symbolScale;
  copy->m_lengthValue = m_lengthValue;
  std::copy(m_rotation, m_rotation + 4, copy->m_rotation);
  copy->m_offset = m_offset;
  copy->m_dwgStyleValue = m_dwgStyleValue;
  copy->m_index1 = m_index1;
  copy->m_index2 = m_index2;
  copy->m_lines = m_lines;
  return OdSmartPtr<OdDgHatchPattern>(copy);
}

void OdDgHatchPattern::scale(double factor)
{
  m_spacing[0] *= factor;
  m_spacing[1] *= factor;
  m_symbolScale *= factor;
  m_lengthValue *= factor;
  m_offset.set(m_offset.x * factor, m_offset.y * factor, m_offset.z * factor);
  // The lines are this pattern's own copy: a pattern copied from this one
  // keeps its values.
  for (DWGHatchLine& line : m_lines)
  {
    line.base.x *= factor;
    line.base.y *= factor;
    line.offset.x *= factor;
    line.offset.y *= factor;
    for (double& d : line.dashes)
      d *= factor;
  }
}

// ---------------------------------------------------------------------------

namespace
{
OdUInt64 bitsOf(double value)
{
  OdUInt64 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Zero, subnormal, infinite and NaN values read as 0.
double checkedDouble(OdUInt64 bits)
{
  const OdUInt64 exponent = (bits >> 52) & 0x7FFu;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void padTo8(OdDgLinkageBytes& out, std::size_t from)
{
  while ((out.size() - from) % 8)
    out.push_back(0);
}
} // namespace

OdDgAttributeLinkageHeader OdDgByteArrayLinkage::getHeader(bool withSize) const
{
  OdDgAttributeLinkageHeader h = m_header;
  if (h.getPrimaryId() == 0)
    h.setPrimaryId(kPrimaryId);
  if (withSize)
  {
    OdDgLinkageBytes data;
    getData(data);
    h.setSizeInBytes(static_cast<OdUInt32>(data.size() + 4));
  }
  return h;
}

void OdDgByteArrayLinkage::setHeader(const OdDgAttributeLinkageHeader& header)
{
  copyHeaderFlags(header);
  if (header.getPrimaryId() != 0)
    m_header.setPrimaryId(header.getPrimaryId());
}

bool OdDgByteArrayLinkage::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  OdByteReader r(data, size);
  if (!r.canRead(8))
    return false;
  const OdUInt16 first = r.readU16();
  const OdUInt16 second = r.readU16();
  const OdUInt32 count = r.readU32();
  // The count is bounded by the bytes that follow it.
  if (count > r.remaining())
    return false;
  m_first = first;
  m_second = second;
  m_bytes.assign(r.current(), r.current() + count);
  used = 8 + count;
  return true;
}

void OdDgByteArrayLinkage::writeFields(OdDgLinkageBytes& out) const
{
  putU16(out, m_first);
  putU16(out, m_second);
  putU32(out, static_cast<OdUInt32>(m_bytes.size()));
  out.insert(out.end(), m_bytes.begin(), m_bytes.end());
}

// ---------------------------------------------------------------------------

double OdDgDoubleArrayLinkage::getValue(OdUInt32 index) const
{
  return index < m_values.size() ? checkedDouble(m_values[index]) : 0.0;
}

void OdDgDoubleArrayLinkage::setValue(OdUInt32 index, double value)
{
  if (index < m_values.size())
    m_values[index] = bitsOf(value);
}

void OdDgDoubleArrayLinkage::addValue(double value)
{
  m_values.push_back(bitsOf(value));
}

void OdDgDoubleArrayLinkage::removeValue(OdUInt32 index)
{
  if (index < m_values.size())
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(index));
}

bool OdDgDoubleArrayLinkage::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  OdByteReader r(data, size);
  if (!r.canRead(8))
    return false;
  const OdInt32 kind = r.readI32();
  const OdUInt32 count = r.readU32();
  if (count > r.remaining() / 8)
    return false;
  std::vector<OdUInt64> values(count);
  for (OdUInt64& v : values)
    v = r.readU64();
  m_kind = kind;
  m_values.swap(values);
  // The zero word after the values and the padding stay as the rest.
  used = r.position();
  return true;
}

void OdDgDoubleArrayLinkage::writeFields(OdDgLinkageBytes& out) const
{
  putU32(out, static_cast<OdUInt32>(m_kind));
  putU32(out, static_cast<OdUInt32>(m_values.size()));
  for (OdUInt64 v : m_values)
    putU64(out, v);
  // A linkage made here ends with its zero word; one read keeps its own.
  if (!m_read)
    putU32(out, 0);
}

// ---------------------------------------------------------------------------

void OdDgFilterMemberLinkage::setString(int which, const OdString& text)
{
  m_strings[which] = text;
  // The strings bring their own padding; the end of the old ones goes.
  m_rest.clear();
  m_read = false;
  const std::string bytes = odWideToMultiByte(text.c_str(), static_cast<std::size_t>(text.getLength()), CP_ANSI_1252);
  m_stored[which].assign(bytes.begin(), bytes.end());
}

bool OdDgFilterMemberLinkage::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  OdByteReader r(data, size);
  if (!r.canRead(20))
    return false;
  const OdInt32 first = r.readI32();
  const OdInt16 second = r.readI16();
  const OdUInt16 kept = r.readU16();
  const OdUInt32 a = r.readU32();
  const OdUInt32 b = r.readU32();
  const OdUInt32 total = r.readU32();
  if (a > r.remaining() || b > r.remaining() - a)
    return false;
  OdDgLinkageBytes stored[2];
  stored[0].assign(r.current(), r.current() + a);
  stored[1].assign(r.current() + a, r.current() + a + b);
  m_first = first;
  m_second = second;
  m_kept = kept;
  m_storedTotal = total;
  // The strings read as every stored DGN text (8-bit, or the wide form);
  // the second only while the stored total says the data hold it, else it
  // keeps what it was. Their bytes stay as read for writing back.
  const bool secondHeld = static_cast<OdUInt64>(total) + 20 <= size;
  for (int i = 0; i < 2; ++i)
  {
    m_stored[i] = stored[i];
    if (!stored[i].empty() && (i == 0 || secondHeld))
      m_strings[i] = decodeDgnTextString(stored[i].data(), stored[i].size());
  }
  used = 20 + a + b;
  return true;
}

void OdDgFilterMemberLinkage::writeFields(OdDgLinkageBytes& out) const
{
  const std::size_t start = out.size();
  putU32(out, static_cast<OdUInt32>(m_first));
  putU16(out, static_cast<OdUInt16>(m_second));
  putU16(out, m_kept);
  const OdUInt32 a = static_cast<OdUInt32>(m_stored[0].size());
  const OdUInt32 b = static_cast<OdUInt32>(m_stored[1].size());
  putU32(out, a);
  putU32(out, b);
  // A linkage read keeps the total it stored until a string is set.
  putU32(out, m_read ? m_storedTotal : a + b);
  out.insert(out.end(), m_stored[0].begin(), m_stored[0].end());
  out.insert(out.end(), m_stored[1].begin(), m_stored[1].end());
  if (!m_read)
    padTo8(out, start + 20);
}

// ---------------------------------------------------------------------------

void OdDgTextWhiteSpaceLinkage::setCodes(const std::vector<OdUInt32>& codes)
{
  m_codes = codes;
  m_changed = true;
  // The codes bring their own padding; the end of the old ones goes.
  m_rest.clear();
}

bool OdDgTextWhiteSpaceLinkage::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  OdByteReader r(data, size);
  if (!r.canRead(12))
    return false;
  r.readU32(); // the mask type
  const OdInt32 bits = r.readI32();
  const OdUInt32 words = r.readU32();
  if (bits < 0 || words > r.remaining() / 2 || static_cast<OdUInt64>(bits) > static_cast<OdUInt64>(words) * 16)
    return false;
  const OdUInt8* packed = r.current();
  std::vector<OdUInt32> codes(static_cast<std::size_t>(bits) / 2);
  for (std::size_t i = 0; i < codes.size(); ++i)
    codes[i] = (packed[i / 4] >> (2 * (i % 4))) & 3u;
  m_codes.swap(codes);
  used = 12 + static_cast<std::size_t>(words) * 2;
  m_stored.assign(data, data + used);
  m_changed = false;
  return true;
}

void OdDgTextWhiteSpaceLinkage::writeFields(OdDgLinkageBytes& out) const
{
  if (!m_changed)
  {
    out.insert(out.end(), m_stored.begin(), m_stored.end());
    return;
  }
  const std::size_t start = out.size();
  const std::size_t g = m_codes.size();
  putU32(out, 6);
  putU32(out, static_cast<OdUInt32>(2 * g));
  putU32(out, static_cast<OdUInt32>((g + 7) / 8));
  OdDgLinkageBytes packed((g + 3) / 4, 0);
  for (std::size_t i = 0; i < g; ++i)
  {
    const OdUInt32 code = m_codes[i] == 1 || m_codes[i] == 2 ? m_codes[i] : 0;
    packed[i / 4] = static_cast<OdUInt8>(packed[i / 4] | (code << (2 * (i % 4))));
  }
  out.insert(out.end(), packed.begin(), packed.end());
  // The packed codes end on a multiple of 8 bytes.
  padTo8(out, start + 12);
}

// ---------------------------------------------------------------------------

OdDgAnnotationCellXAttribute::OdDgAnnotationCellXAttribute()
{
  setClassValue(0x57020000);
  // A new cell writes the scale it holds, as readers of the cell expect.
  m_data.resize(8);
  OdByteWriter(m_data.data(), m_data.size()).u64At(0, bitsOf(m_scale));
}

void OdDgAnnotationCellXAttribute::setAnnotationScale(double scale)
{
  // A cell whose stored scale is not positive (a damaged or unusable one
  // reads as 0) keeps it: only a cell with a working scale is rescaled.
  if (!(m_scale > 0.0))
    return;
  m_scale = scale;
  if (m_data.size() < 8)
    m_data.resize(8);
  OdByteWriter(m_data.data(), m_data.size()).u64At(0, bitsOf(scale));
}

void OdDgAnnotationCellXAttribute::dataChanged()
{
  if (m_data.size() < 8)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  m_scale = checkedDouble(r.readU64());
}

void OdDgDisplayStyleNumberXAttribute::setDisplayStyleNumber(OdUInt32 number)
{
  m_number = number;
  if (m_data.size() < 4)
    m_data.resize(4);
  OdByteWriter(m_data.data(), m_data.size()).u32At(0, number);
}

void OdDgDisplayStyleNumberXAttribute::dataChanged()
{
  if (m_data.size() < 4)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  m_number = r.readU32();
}

void OdDgStringXAttribute::setString(const OdString& text)
{
  m_text = text;
  m_format = 1;
  const std::size_t n = static_cast<std::size_t>(text.getLength());
  std::vector<OdUInt8> data;
  data.reserve(8 + 2 * (n + 1));
  OdDgLinkageBytes head;
  putU32(head, 1);
  putU32(head, static_cast<OdUInt32>(2 * (n + 1)));
  data.assign(head.begin(), head.end());
  for (std::size_t i = 0; i < n; ++i)
  {
    const OdUInt32 unit = static_cast<OdUInt32>(text.c_str()[i]) & 0xFFFFu;
    OdDgRecordFields::putU16(data, static_cast<OdUInt16>(unit));
  }
  data.push_back(0);
  data.push_back(0);
  m_data.swap(data);
}

void OdDgStringXAttribute::dataChanged()
{
  m_text.empty();
  if (m_data.size() < 8)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  m_format = r.readU32();
  const OdUInt32 n = r.readU32();
  if (m_format != 1 || n > r.remaining())
    return;
  // Units up to the closing zero (or the end of the counted bytes).
  std::wstring text;
  for (OdUInt32 i = 0; i + 1 < n; i += 2)
  {
    const OdUInt16 unit = r.readU16();
    if (!unit)
      break;
    text.push_back(static_cast<wchar_t>(unit));
  }
  m_text = OdString(text.c_str());
}

namespace
{
// Plain payloads above this are not texts any element carries; their
// stated size is not trusted for an allocation.
constexpr OdUInt32 kMaxXmlPayload = 64u << 20;

// 16-bit units up to the first zero unit (or the end).
OdString unitsToString(OdByteReader units)
{
  std::wstring text;
  while (units.canRead(2))
  {
    const OdUInt16 unit = units.readU16();
    if (!unit)
      break;
    text.push_back(static_cast<wchar_t>(unit));
  }
  return OdString(text.c_str());
}
} // namespace

bool odDgWriteXmlXAttributeText(const OdString& xml, std::vector<OdUInt8>& out)
{
  std::vector<OdUInt8> units;
  const std::size_t n = static_cast<std::size_t>(xml.getLength());
  if (2 * (n + 1) > kMaxXmlPayload)
    return false;
  units.reserve(2 * (n + 1));
  // Low byte first, without a field writer per unit: documents run to many
  // thousands of units.
  const OdChar* text = xml.c_str();
  for (std::size_t i = 0; i < n; ++i)
  {
    const OdUInt32 unit = static_cast<OdUInt32>(text[i]) & 0xFFFFu;
    units.push_back(static_cast<OdUInt8>(unit & 0xFF));
    units.push_back(static_cast<OdUInt8>(unit >> 8));
  }
  units.push_back(0);
  units.push_back(0);
  OdDgByteArray packed;
  if (OdDgZipChunk::deflateData(units.data(), units.size(), packed) != eOk)
    return false;
  OdDgLinkageBytes data;
  putU32(data, 3);
  putU32(data, static_cast<OdUInt32>(units.size()));
  data.insert(data.end(), packed.begin(), packed.end());
  out.swap(data);
  return true;
}

bool OdDgXmlXAttribute::setXmlString(const OdString& xml)
{
  if (!odDgWriteXmlXAttributeText(xml, m_data))
    return false;
  m_xml = xml;
  return true;
}

namespace
{
// Reads the compressed-or-plain frame of the zipped kind into `plain`.
// Format 2 with a byte count equal to what follows is plain; anything else
// (format 3 as written, and a format 2 whose count does not match) is a
// zlib stream that must inflate to no more than its stated count, itself
// bounded by the payload cap, so a small record cannot claim unbounded
// memory. False, with `plain` empty, otherwise.
bool readFramedPayload(const std::vector<OdUInt8>& data, OdDgByteArray& plain)
{
  plain.clear();
  if (data.size() < 8)
    return false;
  OdByteReader r(data.data(), data.size());
  const OdUInt32 format = r.readU32();
  const OdUInt32 size = r.readU32();
  if (format == 2 && size == r.remaining())
  {
    plain.assign(r.current(), r.current() + r.remaining());
    return true;
  }
  if (size > kMaxXmlPayload || r.remaining() == 0)
    return false;
  // One byte of room past the stated size lets the stream report its end.
  if (OdDgZipChunk::inflateData(r.current(), r.remaining(), plain, static_cast<std::size_t>(size) + 1) != eOk)
  {
    plain.clear();
    return false;
  }
  return true;
}

// The frame of the compressed form: 3, the plain byte count, the stream.
bool writeFramedPayload(const OdUInt8* plain, std::size_t size, std::vector<OdUInt8>& data)
{
  if (size > kMaxXmlPayload)
    return false;
  OdDgLinkageBytes out;
  putU32(out, 3);
  putU32(out, static_cast<OdUInt32>(size));
  if (size)
  {
    OdDgByteArray packed;
    if (OdDgZipChunk::deflateData(plain, size, packed) != eOk)
      return false;
    out.insert(out.end(), packed.begin(), packed.end());
  }
  data.swap(out);
  return true;
}
} // namespace

void OdDgXmlXAttribute::dataChanged() { m_xml = odDgReadXmlXAttributeText(m_data); }

OdString odDgReadXmlXAttributeText(const std::vector<OdUInt8>& data)
{
  if (data.size() < 8)
    return OdString();
  OdDgByteArray plain;
  if (readFramedPayload(data, plain))
    return unitsToString(OdByteReader(plain.data(), plain.size()));
  // A plain payload whose count is off is still the text: a format 2 that
  // does not inflate is taken as its units rather than dropped.
  OdByteReader r(data.data(), data.size());
  const OdUInt32 format = r.readU32();
  const OdUInt32 size = r.readU32();
  if (format == 2)
    return unitsToString(r.subReader(std::min<std::size_t>(size, r.remaining())));
  return OdString();
}

void OdDgProcessedXmlXAttribute::dataChanged()
{
  OdDgXmlXAttribute::dataChanged();
  m_listChanged = false;
  // New data replace the tree rather than add to it: a second read of the
  // same object must not double its items.
  m_items = OdDgProcessedXmlItemList();
  parseXmlToItemList(getXmlString(), m_items, true, CP_UTF_8);
}

bool OdDgProcessedXmlXAttribute::printItemList(const OdDgProcessedXmlItemList& list)
{
  OdDgProcessedXmlItemList copy(list);
  OdString xml;
  writeItemListToXml(xml, copy, CP_UTF_8);
  if (!OdDgXmlXAttribute::setXmlString(xml))
    return false;
  m_items = copy;
  return true;
}

void OdDgProcessedXmlXAttribute::setItemList(const OdDgProcessedXmlItemList& list)
{
  if (printItemList(list))
    m_listChanged = true;
}

bool OdDgProcessedXmlXAttribute::setXmlString(const OdString& xml)
{
  if (m_listChanged)
    return true;
  return OdDgXmlXAttribute::setXmlString(xml);
}

void OdDgProcessedXmlXAttribute::writeRawData(OdBinaryData& data) const
{
  // The stored bytes already hold the list's print.
  OdDgXmlXAttribute::writeRawData(data);
  m_listChanged = false;
}

void OdDgZippedXAttribute::dataChanged()
{
  OdDgByteArray plain;
  // An empty stream keeps what the object held; a damaged one empties it.
  if (m_data.size() <= 8)
    return;
  readFramedPayload(m_data, plain);
  m_plain.assign(plain.begin(), plain.end());
}

void OdDgZippedXAttribute::setData(const std::vector<OdUInt8>& plain)
{
  std::vector<OdUInt8> data;
  if (!writeFramedPayload(plain.data(), plain.size(), data))
    return;
  m_data.swap(data);
  m_plain = plain;
}
