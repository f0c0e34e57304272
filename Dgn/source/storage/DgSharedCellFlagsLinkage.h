// The shared cell flags linkage (primary id 0x56EA): a 32-bit flag word of
// a shared cell definition, stored as 8 bytes, the linkage header word
// (flags and size in words less one in the low half, the primary id in
// the high half) then the flag word. Bit 2 is the definition's flag; the
// other bits pass through unchanged.
#pragma once

#include <vector>

#include "OdPlatformTypes.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdDgSharedCellFlagsLinkage : public OdRxObject
{
public:
  static constexpr OdUInt16 kPrimaryId = 0x56EA;
  // A user-data linkage of 8 bytes with a flag word of 0.
  static OdSmartPtr<OdDgSharedCellFlagsLinkage> createObject();
  // A linkage read from its raw bytes. eEndOfFile for fewer than 8 bytes.
  static OdSmartPtr<OdDgSharedCellFlagsLinkage> createFromBytes(const OdUInt8* bytes, std::size_t count);

  OdUInt16 getPrimaryId() const { return kPrimaryId; }
  // The 4 bytes of the flag word.
  void getData(std::vector<OdUInt8>& data) const;
  // The header word; with the size, its word count says 8 bytes.
  OdUInt32 getHeader(bool withSize) const;
  // Takes bits 15 and 13 of another header word.
  void copyHeaderFlags(OdUInt32 otherHeader);
  // The header word from the first 4 bytes and the flag word from the next
  // 4; eEndOfFile (after the header word was taken) for fewer than 8.
  void setData(const OdUInt8* bytes, std::size_t count);
  bool getFlag() const { return (m_flags & 4u) != 0; }
  void setFlag(bool on) { m_flags = on ? (m_flags | 4u) : (m_flags & ~4u); }
  bool isEmpty() const { return m_flags == 0; }
  OdUInt32 flagWord() const { return m_flags; }
  // The raw form of the linkage.
  std::vector<OdUInt8> rawBytes() const;

private:
  OdUInt32 m_header = 0x1000u | (static_cast<OdUInt32>(kPrimaryId) << 16);
  OdUInt32 m_flags = 0;
};
typedef OdSmartPtr<OdDgSharedCellFlagsLinkage> OdDgSharedCellFlagsLinkagePtr;
