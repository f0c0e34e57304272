/*
 * Holds the linkage as a header word and a flag word and converts them from and to the 8-byte
 * stored form. Size bits read in are kept as they came, but rawBytes sets them afresh, so a wrong
 * count is not written back.
 */
#include "storage/DgSharedCellFlagsLinkage.h"
#include "OdByteWriter.h"

#include "OdByteReader.h"
#include "OdRxObjectImpl.h"

OdDgSharedCellFlagsLinkagePtr OdDgSharedCellFlagsLinkage::createObject()
{
  return OdDgSharedCellFlagsLinkagePtr(new OdRxObjectImpl<OdDgSharedCellFlagsLinkage>(), kOdRxAttach);
}

OdDgSharedCellFlagsLinkagePtr OdDgSharedCellFlagsLinkage::createFromBytes(const OdUInt8* bytes, std::size_t count)
{
  OdDgSharedCellFlagsLinkagePtr l = createObject();
  l->setData(bytes, count);
  return l;
}

void OdDgSharedCellFlagsLinkage::getData(std::vector<OdUInt8>& data) const
{
  data.resize(4);
  OdByteWriter(data.data(), data.size()).u32At(0, m_flags);
}

// With the size, 0x56EA1000 is returned as 0x56EA1003; the member keeps its value.
OdUInt32 OdDgSharedCellFlagsLinkage::getHeader(bool withSize) const
{
  if (!withSize)
    return m_header;
  // 8 bytes are 4 words; the header counts the words after the first.
  return (m_header & ~0x0FFFu) | 3u;
}

void OdDgSharedCellFlagsLinkage::copyHeaderFlags(OdUInt32 otherHeader)
{
  // Both bits are replaced, not merged: 0x56EA3000 given a header with only 0x8000 set becomes
  // 0x56EA9000.
  const OdUInt32 bits = 0x8000u | 0x2000u;
  m_header = (m_header & ~bits) | (otherHeader & bits);
}

void OdDgSharedCellFlagsLinkage::setData(const OdUInt8* bytes, std::size_t count)
{
  OdByteReader reader(bytes, bytes ? count : 0);
  m_header = reader.readU32();
  m_flags = reader.readU32();
}

std::vector<OdUInt8> OdDgSharedCellFlagsLinkage::rawBytes() const
{
  const OdUInt32 header = getHeader(true);
  std::vector<OdUInt8> raw(8);
  OdByteWriter w(raw.data(), raw.size());
  w.u32At(0, header);
  w.u32At(4, m_flags);
  return raw;
}
