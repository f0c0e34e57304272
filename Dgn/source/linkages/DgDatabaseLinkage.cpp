#include "linkages/DgDatabaseLinkage.h"

#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

namespace
{
// By database type.
const OdUInt16 kPrimaryIds[10] = {0x0F81, 0x0020, 0x3948, 0x3A77, 0x5E62, 0x5800, 0x6091, 0x71FB, 0x4F58, 0x1971};
// Every database linkage opens its data with this word.
constexpr OdUInt16 kMarker = 0x0F81;
} // namespace

OdUInt16 OdDgDBLinkageImpl::primaryIdOfType(int dbType)
{
  if (dbType < 0 || dbType > 9)
    throw OdError(eIllegalEntityType);
  return kPrimaryIds[dbType];
}

OdSmartPtr<OdDgDBLinkageImpl> OdDgDBLinkageImpl::createObject(int dbType)
{
  const OdUInt16 id = primaryIdOfType(dbType);
  OdSmartPtr<OdDgDBLinkageImpl> l = makeImpl<OdDgDBLinkageImpl, OdDgDBLinkage>();
  l->setClassValue(id);
  return l;
}

OdSmartPtr<OdDgDBLinkageImpl> OdDgDBLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgDBLinkageImpl>(dynamic_cast<OdDgDBLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

void OdDgDBLinkageImpl::setLongValue(OdInt32 value)
{
  if (value < 0)
    throw OdError(eInvalidInput);
  m_long = value;
}

void OdDgDBLinkageImpl::readTyped(OdByteReader& r)
{
  // Data that do not open with the marker are no database row; a long with
  // its top bit set is none this class can hold. Either is refused, and the
  // factory keeps the bytes under the plain class.
  if (r.readU16() != kMarker)
    throw OdError(eInvalidInput);
  const OdUInt16 word = r.readU16();
  const OdInt32 value = static_cast<OdInt32>(r.readU32());
  const OdUInt32 trailing = r.readU32();
  if (value < 0)
    throw OdError(eInvalidInput);
  m_word = word;
  m_long = value;
  m_trailing = trailing;
}

void OdDgDBLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU16(out, kMarker);
  putU16(out, m_word);
  putU32(out, static_cast<OdUInt32>(m_long));
  putU32(out, m_trailing);
}

OdDgAttributeLinkagePtr odDgCreateDatabaseLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size)
{
  // The header's id names the type when it carries the user-data bit; else
  // the id the linkage was filed under does.
  const int type = OdDgDBLinkage::kindOfId(id);
  OdSmartPtr<OdDgDBLinkageImpl> typed = OdDgDBLinkageImpl::createObject(type < 0 ? 0 : type);
  if (typed->setFromRawData(bytes, size))
    return OdDgAttributeLinkagePtr(typed.get());
  // Too short or malformed: a plain database linkage that keeps its bytes
  // (its class is abstract, so the factory's generic reading cannot make
  // one).
  OdSmartPtr<OdDgDBLinkage> plain = OdRxObjectImpl<OdDgDBLinkage>::createObject();
  plain->setClassValue(id);
  return plain->setFromRawData(bytes, size) ? OdDgAttributeLinkagePtr(plain.get()) : OdDgAttributeLinkagePtr();
}
