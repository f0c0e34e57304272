/*
 * Converts two strings to and from the linkage's stored bytes. createXmlLinkage hands the raw
 * bytes to the shared typed reading; readTyped and writeTyped must agree on the layout, so the 24
 * bytes skipped on reading are the six words put first on writing.
 */
#include "linkages/DgXmlLinkage.h"

#include <string>

#include "OdError.h"

using namespace OdDgLinkageIo;

OdSmartPtr<OdDgXmlLinkageImpl> OdDgXmlLinkageImpl::createObject()
{
  return makeImpl<OdDgXmlLinkageImpl, OdDgXmlLinkage>();
}

OdSmartPtr<OdDgXmlLinkageImpl> OdDgXmlLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgXmlLinkageImpl>(dynamic_cast<OdDgXmlLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

namespace
{
void readText(OdByteReader& r, OdString& text)
{
  const OdUInt32 bytes = r.readU32();
  if (!bytes)
    return;
  // The count comes from the stored bytes, so it is checked before it sizes the string. A count of
  // 7 gives 3 units and one skipped byte.
  r.requireCount(bytes, 1);
  std::wstring units(bytes / 2, L'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<wchar_t>(r.readU16());
  if (bytes % 2)
    r.skip(1);
  text = OdString(units);
}

void writeText(OdDgLinkageBytes& out, const OdString& text)
{
  putU32(out, static_cast<OdUInt32>(2 * text.getLength()));
  for (int i = 0; i < text.getLength(); ++i)
    putU16(out, static_cast<OdUInt16>(static_cast<OdUInt32>(text.getAt(i)) & 0xFFFFu));
}
} // namespace

void OdDgXmlLinkageImpl::readTyped(OdByteReader& r)
{
  r.skip(24);
  // Both texts are read into copies, so a throw in the second leaves both members unchanged.
  OdString first = m_first, second = m_second;
  readText(r, first);
  readText(r, second);
  m_first = first;
  m_second = second;
}

void OdDgXmlLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  // Texts of 3 and 2 units give a total of 30 and a last word of 22.
  const OdUInt32 total = static_cast<OdUInt32>(2 * (m_first.getLength() + m_second.getLength()) + 20);
  for (OdUInt32 v : {1u, 0u, total, 1u, total, total - 8})
    putU32(out, v);
  writeText(out, m_first);
  writeText(out, m_second);
  while (out.size() % 8)
    out.push_back(0);
}

OdDgAttributeLinkagePtr createXmlLinkage(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  if (!OdDgXmlLinkage::desc())
    throw OdError(eNotInitializedYet);
  return odDgReadTypedLinkage<OdDgXmlLinkageImpl, OdDgXmlLinkage>(bytes, size);
}
