// The shared cell flags linkage (primary id 0x56EA): one 32-bit flag word
// of a shared cell definition, of which bit 2 is the definition's own flag
// and the other bits pass through unchanged. Registered with the linkage
// classes, and its creator with the linkage creators.
#pragma once

#include "DgExtensionClasses.h"

class OdDgSharedCellFlagsLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgSharedCellFlagsLinkage);

public:
  static constexpr OdUInt16 kPrimaryId = 0x56EA;

  OdDgSharedCellFlagsLinkage();
  bool getFlag() const { return (m_flags & 0x4u) != 0; }
  void setFlag(bool on) { m_flags = on ? (m_flags | 0x4u) : (m_flags & ~0x4u); }
  bool isEmpty() const { return m_flags == 0; }
  OdUInt32 getFlagWord() const { return m_flags; }

protected:
  // Fewer than 4 data bytes are no such linkage (the reader then keeps the
  // bytes as a proxy).
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void writeFields(OdDgLinkageBytes& out) const override;

private:
  OdUInt32 m_flags = 0;
};
typedef OdSmartPtr<OdDgSharedCellFlagsLinkage> OdDgSharedCellFlagsLinkagePtr;
