#include "DgElement.h"

#include <algorithm>
#include <string>

#include "DgDatabase.h"
#include "Dgn8FileController.h"
#include "OdByteReader.h"
#include "OdError.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgElement, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgProxyElement, OdDgElement, OdDgProxyElement)
RX_CONS_DEFINE_MEMBERS(OdDgComplexProxyElement, OdDgElement, OdDgComplexProxyElement)
RX_CONS_DEFINE_MEMBERS(OdDgProxyGraphicsElement, OdDgElement, OdDgProxyGraphicsElement)
RX_CONS_DEFINE_MEMBERS(OdDgComplexProxyGraphicsElement, OdDgElement, OdDgComplexProxyGraphicsElement)
RX_CONS_DEFINE_MEMBERS(OdDgModel, OdDgElement, OdDgModel)
#define DG_ELEMENT_CLASS(Name, Type, Column) RX_CONS_DEFINE_MEMBERS(Name, OdDgElement, Name)
#include "DgElementClasses.def"
#undef DG_ELEMENT_CLASS

void OdDgElement::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  if (!record || size < OdDgRecord::kHeaderSize)
    throw OdError(eInvalidInput);
  m_header = key.header;
  m_subtype = key.subtype;
  m_threeD = key.threeD;
  m_record.assign(record, record + size);
}

void OdDgElement::copyRecordFrom(const OdDgElement& other)
{
  m_header = other.m_header;
  m_subtype = other.m_subtype;
  m_threeD = other.m_threeD;
  m_record = other.m_record;
  m_xattr = other.m_xattr;
  m_children = other.m_children;
  m_ownerId = other.m_ownerId;
}

void OdDgElement::writeRecord(OdDgByteArray& record) const
{
  record = m_record;
}

bool OdDgElement::patchRecord(std::size_t offset, const OdUInt8* bytes, std::size_t size)
{
  const std::size_t fieldsEnd = static_cast<std::size_t>(std::min<OdUInt64>(m_record.size(), m_header.attributeStart()));
  if (!bytes || offset < OdDgRecord::kHeaderSize || offset > fieldsEnd || size > fieldsEnd - offset)
    return false;
  std::copy(bytes, bytes + size, m_record.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

void OdDgElement::removeChildId(const OdDgElementId& id)
{
  m_children.erase(std::remove(m_children.begin(), m_children.end(), id), m_children.end());
}

namespace
{
// The text of a string linkage: an optional FF FE 01 00 mark, then UTF-8
// text up to the first zero byte.
OdString linkageText(const OdUInt8* bytes, std::size_t n)
{
  if (n >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0x01 && bytes[3] == 0x00)
  {
    bytes += 4;
    n -= 4;
  }
  std::size_t len = 0;
  while (len < n && bytes[len])
    ++len;
  return OdString(std::string(reinterpret_cast<const char*>(bytes), len), CP_UTF_8);
}
} // namespace

void OdDgModel::setHeaderData(const OdDgByteArray& data)
{
  m_headerData = data;
  // The linkage head is a word count and flag byte 0x10, id 0x56D2 and key
  // 1; the rest of the header has no such run of bytes in any known file.
  for (std::size_t i = 0; i + 12 <= data.size(); ++i)
  {
    if (data[i + 1] != 0x10 || data[i + 2] != 0xD2 || data[i + 3] != 0x56 || data[i + 4] != 1 || data[i + 5] ||
        data[i + 6] || data[i + 7])
      continue;
    const std::size_t linkageSize = 2u * (static_cast<std::size_t>(data[i]) + 1u);
    OdByteReader reader(data.data() + i + 8, data.size() - i - 8);
    const OdUInt32 textSize = reader.readU32();
    if (linkageSize < 12 || textSize > linkageSize - 12 || i + linkageSize > data.size())
      continue;
    m_name = linkageText(data.data() + i + 12, textSize);
    return;
  }
}

void OdDgModel::removeElementId(const OdDgElementId& id)
{
  m_graphic.erase(std::remove(m_graphic.begin(), m_graphic.end(), id), m_graphic.end());
  m_control.erase(std::remove(m_control.begin(), m_control.end(), id), m_control.end());
}

// ---------------------------------------------------------------------------

bool OdDgElementId::operator<(const OdDgElementId& o) const
{
  if (database() != o.database())
    return std::less<const OdDgDatabase*>()(database(), o.database());
  return getHandle() < o.getHandle();
}

OdDgElementPtr OdDgElementId::openObject() const
{
  if (!m_stub || m_stub->hasFlag(OdDgStubFlags::kErased))
    return OdDgElementPtr();
  if (m_stub->hasFlag(OdDgStubFlags::kRestorePending))
  {
    // Left unloaded by a partial read: restored from the kept file now.
    OdDgDatabase* db = m_stub->database;
    OdDgn8FileController* controller = db ? db->fileController() : nullptr;
    if (!controller)
      return OdDgElementPtr();
    std::lock_guard<std::mutex> lock(db->onDemandMutex());
    controller->restoreElement(m_stub, true);
    controller->removeFailedStubs();
  }
  return OdDgElementPtr(dynamic_cast<OdDgElement*>(m_stub->object.get()));
}
