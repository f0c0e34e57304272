/*
 * Reads and writes the linkage's single 32-bit flag word, lowest byte first, so unnamed bits
 * survive a round trip.
 */
#include "DgSharedCellFlagsLinkage.h"

#include "OdRxObjectImpl.h"

RX_CONS_DEFINE_MEMBERS(OdDgSharedCellFlagsLinkage, OdDgAttributeLinkage, OdDgSharedCellFlagsLinkage)

OdDgSharedCellFlagsLinkage::OdDgSharedCellFlagsLinkage()
{
  setClassValue(kPrimaryId);
}

bool OdDgSharedCellFlagsLinkage::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  if (size < 4)
    return false;
  // Data 04 00 00 00 gives 4, the bit getFlag() tests; used tells the caller that later bytes were
  // not read.
  m_flags = static_cast<OdUInt32>(data[0]) | (static_cast<OdUInt32>(data[1]) << 8) |
            (static_cast<OdUInt32>(data[2]) << 16) | (static_cast<OdUInt32>(data[3]) << 24);
  used = 4;
  return true;
}

void OdDgSharedCellFlagsLinkage::writeFields(OdDgLinkageBytes& out) const
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<OdUInt8>(m_flags >> (8 * i)));
}
