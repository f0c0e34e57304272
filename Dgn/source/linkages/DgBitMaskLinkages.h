// The bit mask family of id 0x56D3: a mask type, a count of valid bits and
// the bits in 16-bit words. Mask type 6 holds the white-space codes of a
// text (two bits each) and has a class of its own; the creator of the id
// chooses by the low byte of the mask type.
#pragma once

#include "linkages/DgLinkageKinds.h"
#include "OdBinaryData.h"
#include "extensions/DgExtensionClasses.h"

class OdDgBitMaskLinkageImpl : public OdDgTypedLinkage<OdDgBitMaskLinkage>
{
public:
  static OdSmartPtr<OdDgBitMaskLinkageImpl> createObject();
  static OdSmartPtr<OdDgBitMaskLinkageImpl> cast(const OdRxObject* o);

  // Both stored unchecked; the bit count is not kept in step with the bits.
  OdUInt32 getMaskType() const { return m_maskType; }
  void setMaskType(OdUInt32 type) { m_maskType = type; }
  OdUInt32 getBitCount() const { return m_bitCount; }
  void setBitCount(OdUInt32 count) { m_bitCount = count; }
  // All the bytes of the stored words.
  OdBinaryData getBits() const { return m_bits; }
  void setBits(const OdBinaryData& bits) { m_bits = bits; }

protected:
  void readTyped(OdByteReader& r) override;
  // The words that hold the bytes (an odd last byte gets a zero partner),
  // then zero fill to whole 8 bytes.
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdUInt32 m_maskType = 0;
  OdUInt32 m_bitCount = 0;
  OdBinaryData m_bits;
};

// Code 0 tab, 1 paragraph break, 2 line break. Codes are read as stored
// (0-3); an edited list writes every code but 1 and 2 as 0.
class OdDgTextWhiteSpaceLinkageImpl : public OdDgTextWhiteSpaceLinkage
{
public:
  static OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> createObject();
  static OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> cast(const OdRxObject* o);

  OdUInt32 getCount() const { return static_cast<OdUInt32>(getCodes().size()); }
  // 0 for an index out of range.
  OdUInt32 getCode(OdUInt32 index) const;
  // Out-of-range indices change nothing.
  void setCode(OdUInt32 code, OdUInt32 index);
  void removeCode(OdUInt32 index);
  void addCode(OdUInt32 code);
  // "\t", "\p" and "\n" for the codes 0, 1 and 2 in list order; other
  // codes add nothing.
  OdString toString() const;
};

// The creator of id 0x56D3: a mask type whose low byte is 6 makes the
// white-space class, any other the bit mask class. A linkage too short or
// malformed for its class is read by the bit mask class's own reading.
OdDgAttributeLinkagePtr odDgCreateBitMaskFamily(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
