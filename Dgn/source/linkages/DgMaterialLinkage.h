// The material linkage (id 0x4F5A): a material name of at most 29
// characters in a 30-byte field, a word, the material value and two marker
// words. Older writers stop after the name or after the value; the fields
// not stored keep their defaults.
#pragma once

#include "linkages/DgLinkageKinds.h"

class OdDgMaterialLinkageImpl : public OdDgTypedLinkage<OdDgMaterialLinkage>
{
public:
  static OdSmartPtr<OdDgMaterialLinkageImpl> createObject();
  static OdSmartPtr<OdDgMaterialLinkageImpl> cast(const OdRxObject* o);

  OdString getName() const { return m_name; }
  // A name of 30 or more characters keeps its first 29.
  void setName(const OdString& name);
  OdUInt16 getMaterialValue() const { return m_value; }
  void setMaterialValue(OdUInt16 value) { m_value = value; }

protected:
  // The name length counts bytes: each 16-bit word of the name field whose
  // first byte lies within it gives its two bytes, zero bytes skipped. The
  // word and value follow in linkages longer than 40 bytes, the markers in
  // linkages longer than 48.
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdString m_name;
  OdUInt16 m_firstWord = 0;
  OdUInt16 m_value = 0;
  OdUInt32 m_firstMarker = 0x4F5A1017;
  OdUInt32 m_secondMarker = 0x0020EBA0;
};
