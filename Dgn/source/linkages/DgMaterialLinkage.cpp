/*
 * Reads and writes a material name and value in a fixed layout: a 2-byte length, a 30-byte name
 * field, two 16-bit words and two 32-bit markers. The base class calls readTyped and writeTyped,
 * and tells an edit by comparing what writeTyped gives now with what it gave just after reading.
 * Names from callers and from bytes both pass through setName, which keeps them within 29
 * characters.
 */
#include "linkages/DgMaterialLinkage.h"

#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

namespace
{
constexpr int kNameField = 30;
constexpr int kMaxName = 29;
} // namespace

OdSmartPtr<OdDgMaterialLinkageImpl> OdDgMaterialLinkageImpl::createObject()
{
  return makeImpl<OdDgMaterialLinkageImpl, OdDgMaterialLinkage>();
}

OdSmartPtr<OdDgMaterialLinkageImpl> OdDgMaterialLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgMaterialLinkageImpl>(dynamic_cast<OdDgMaterialLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

void OdDgMaterialLinkageImpl::setName(const OdString& name)
{
  m_name = name.getLength() > kMaxName ? name.left(kMaxName) : name;
}

void OdDgMaterialLinkageImpl::readTyped(OdByteReader& r)
{
  // The tests below count the whole linkage, its 4-byte header included.
  const std::size_t whole = r.remaining() + 4;
  // A negative count admits every word of the field.
  const OdUInt32 count = static_cast<OdUInt32>(static_cast<OdInt32>(static_cast<OdInt16>(r.readU16())));
  OdString name;
  for (OdUInt32 k = 0; k < kNameField / 2; ++k)
  {
    // The word is read even when it is then skipped, so that the fields after the name are read
    // from the right place.
    const OdUInt16 w = r.readU16();
    if (2 * k > count)
      continue;
    // Low byte first: the word 0x4241 gives 'A' and then 'B'.
    for (OdUInt16 c : {static_cast<OdUInt16>(w & 0xFF), static_cast<OdUInt16>(w >> 8)})
      if (c != 0)
        name += static_cast<OdChar>(c);
  }
  if (whole > 40)
  {
    m_firstWord = r.readU16();
    m_value = r.readU16();
  }
  if (whole > 48)
  {
    m_firstMarker = r.readU32();
    m_secondMarker = r.readU32();
  }
  setName(name);
}

void OdDgMaterialLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU16(out, static_cast<OdUInt16>(m_name.getLength()));
  // The name has at most 29 characters, so the last byte of the field is always zero.
  for (int i = 0; i < kNameField; ++i)
  {
    // Characters beyond 8 bits have no byte of their own in the field.
    const OdChar c = i < m_name.getLength() ? m_name.getAt(i) : 0;
    out.push_back(static_cast<OdUInt8>(c < 256 ? c : '?'));
  }
  putU16(out, m_firstWord);
  putU16(out, m_value);
  putU32(out, m_firstMarker);
  putU32(out, m_secondMarker);
}
