// The XML linkage (id 0x56E3): two texts in 16-bit units behind six words
// of lengths, kept as stored until a text changes.
#pragma once

#include "linkages/DgLinkageKinds.h"

class OdDgXmlLinkageImpl : public OdDgTypedLinkage<OdDgXmlLinkage>
{
public:
  static OdSmartPtr<OdDgXmlLinkageImpl> createObject();
  static OdSmartPtr<OdDgXmlLinkageImpl> cast(const OdRxObject* o);

  OdString getFirstText() const { return m_first; }
  void setFirstText(const OdString& text) { m_first = text; }
  OdString getSecondText() const { return m_second; }
  void setSecondText(const OdString& text) { m_second = text; }

protected:
  // Six words of lengths (skipped), then each text as its byte count and
  // its units; an odd last byte is dropped, and a count of 0 leaves the
  // text as it was.
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdString m_first;
  OdString m_second;
};

// The creator of the XML linkage kind: the linkage read from the whole raw
// linkage (header included); a malformed one is kept by the generic reading.
// OdError(eNotInitializedYet) while the kind's class is not registered.
OdDgAttributeLinkagePtr createXmlLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
