#include "dimensions/DgDimensionKinds.h"

#include "dimensions/DgDimensionInfoLinkage.h"
#include "dimensions/DgDimensionTextItem.h"

#include <cmath>

#include "OdByteReader.h"
#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

namespace
{
template <class Impl>
OdSmartPtr<Impl> castImpl(const OdRxObject* o)
{
  return OdSmartPtr<Impl>(dynamic_cast<Impl*>(const_cast<OdRxObject*>(o)));
}
} // namespace

// ---------------------------------------------------------------------------

OdDgDimensionOverallLinkageImpl::OdDgDimensionOverallLinkageImpl()
{
  // The defaults go in through the setters; a new linkage has no value
  // present.
  setValue0(1.0);
  setValue1(1.0);
  setValue2(0);
  setValue3(0.0);
  setValue4(1.0);
  m_presence = 0;
}

OdSmartPtr<OdDgDimensionOverallLinkageImpl> OdDgDimensionOverallLinkageImpl::createObject()
{
  return makeImpl<OdDgDimensionOverallLinkageImpl, OdDgDimensionOverallLinkage>();
}

OdSmartPtr<OdDgDimensionOverallLinkageImpl> OdDgDimensionOverallLinkageImpl::cast(const OdRxObject* o)
{
  return castImpl<OdDgDimensionOverallLinkageImpl>(o);
}

void OdDgDimensionOverallLinkageImpl::setValue0(double v)
{
  m_v0 = v;
  m_presence |= 1u;
}

void OdDgDimensionOverallLinkageImpl::setValue1(double v)
{
  m_v1 = v;
  m_presence |= 2u;
}

void OdDgDimensionOverallLinkageImpl::setValue2(OdUInt16 v)
{
  m_v2 = v;
  m_presence |= 4u;
}

void OdDgDimensionOverallLinkageImpl::setValue3(double v)
{
  m_v3 = v;
  setHasValue3(std::fabs(v) > 1e-10);
}

void OdDgDimensionOverallLinkageImpl::setValue4(double v)
{
  m_v4 = v;
  m_presence |= 0x10u;
}

void OdDgDimensionOverallLinkageImpl::copyFrom(const OdDgDimensionOverallLinkageImpl* other)
{
  if (!other)
    return;
  if (other->hasValue3())
    setValue3(other->m_v3);
  if (other->hasValue1())
    setValue1(other->m_v1);
  if (other->hasValue2())
    setValue2(other->m_v2);
  if (other->hasValue4())
    setValue4(other->m_v4);
  if (other->hasValue0())
    setValue0(other->m_v0);
}

void OdDgDimensionOverallLinkageImpl::readTyped(OdByteReader& r)
{
  readHead(r);
  r.skip(4);
  const OdUInt32 f = r.readU32();
  // Read into locals first: a short linkage leaves this one as it was.
  double v0 = 0, v1 = 0, v3 = 0, v4 = 0;
  OdUInt16 v2 = 0;
  if (f & 1u)
    v0 = readSaneDouble(r);
  if (f & 2u)
    v1 = readSaneDouble(r);
  if (f & 4u)
    v2 = r.readU16();
  if (f & 8u)
    v3 = readSaneDouble(r);
  if (f & 0x10u)
    v4 = readSaneDouble(r);
  // Then through the setters, so that a stored value 3 of 0 reads absent.
  m_presence = 0;
  if (f & 1u)
    setValue0(v0);
  if (f & 2u)
    setValue1(v1);
  if (f & 4u)
    setValue2(v2);
  if (f & 8u)
    setValue3(v3);
  if (f & 0x10u)
    setValue4(v4);
}

void OdDgDimensionOverallLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  writeHead(out);
  putU32(out, 0);
  putU32(out, m_presence);
  if (hasValue0())
    putDouble(out, m_v0);
  if (hasValue1())
    putDouble(out, m_v1);
  if (hasValue2())
    putU16(out, m_v2);
  if (hasValue3())
    putDouble(out, m_v3);
  if (hasValue4())
    putDouble(out, m_v4);
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgDimensionSegmentLinkageImpl> OdDgDimensionSegmentLinkageImpl::createObject()
{
  return makeImpl<OdDgDimensionSegmentLinkageImpl, OdDgDimensionSegmentLinkage>();
}

OdSmartPtr<OdDgDimensionSegmentLinkageImpl> OdDgDimensionSegmentLinkageImpl::cast(const OdRxObject* o)
{
  return castImpl<OdDgDimensionSegmentLinkageImpl>(o);
}

void OdDgDimensionSegmentLinkageImpl::readTyped(OdByteReader& r)
{
  readHead(r);
  r.skip(4);
  const OdUInt32 f = r.readU32();
  const double v0 = (f & 1u) ? readSaneDouble(r) : 0.0;
  const OdInt32 v1 = (f & 2u) ? r.readI32() : 0;
  // Reading never clears the bits a new segment linkage has.
  m_presence = 3;
  m_v0 = v0;
  m_v1 = v1;
  m_rotationGiven = (f & 1u) != 0;
}

void OdDgDimensionSegmentLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  writeHead(out);
  putU32(out, 0);
  putU32(out, m_presence);
  if (hasValue0())
    putDouble(out, m_v0);
  if (hasValue1())
    putU32(out, static_cast<OdUInt32>(m_v1));
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgDimensionPointLinkageImpl> OdDgDimensionPointLinkageImpl::createObject()
{
  return makeImpl<OdDgDimensionPointLinkageImpl, OdDgDimensionPointLinkage>();
}

OdSmartPtr<OdDgDimensionPointLinkageImpl> OdDgDimensionPointLinkageImpl::cast(const OdRxObject* o)
{
  return castImpl<OdDgDimensionPointLinkageImpl>(o);
}

void OdDgDimensionPointLinkageImpl::readTyped(OdByteReader& r)
{
  readHead(r);
  const OdUInt32 f = r.readU32();
  OdInt32 v[3] = {};
  for (int n = 1; n <= 3; ++n)
    if (f & (1u << n))
      v[n - 1] = r.readI32();
  const double v4 = (f & 0x10u) ? readSaneDouble(r) : 0.0;
  m_presence = 0x1E;
  for (int i = 0; i < 3; ++i)
    m_v[i] = v[i];
  m_v4 = v4;
}

void OdDgDimensionPointLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  writeHead(out);
  putU32(out, m_presence);
  for (int n = 1; n <= 3; ++n)
    if (presence(n))
      putU32(out, static_cast<OdUInt32>(m_v[n - 1]));
  if (hasValue4())
    putDouble(out, m_v4);
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgDimensionSegmentFlagsLinkageImpl> OdDgDimensionSegmentFlagsLinkageImpl::createObject()
{
  return makeImpl<OdDgDimensionSegmentFlagsLinkageImpl, OdDgDimensionSegmentFlagsLinkage>();
}

OdSmartPtr<OdDgDimensionSegmentFlagsLinkageImpl> OdDgDimensionSegmentFlagsLinkageImpl::cast(const OdRxObject* o)
{
  return castImpl<OdDgDimensionSegmentFlagsLinkageImpl>(o);
}

void OdDgDimensionSegmentFlagsLinkageImpl::readTyped(OdByteReader& r)
{
  readHead(r);
  m_flags = r.readU32() & 0x3Eu;
}

void OdDgDimensionSegmentFlagsLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  writeHead(out);
  putU32(out, m_flags);
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgDimensionRefValueLinkageImpl> OdDgDimensionRefValueLinkageImpl::createObject()
{
  return makeImpl<OdDgDimensionRefValueLinkageImpl, OdDgDimensionRefValueLinkage>();
}

OdSmartPtr<OdDgDimensionRefValueLinkageImpl> OdDgDimensionRefValueLinkageImpl::cast(const OdRxObject* o)
{
  return castImpl<OdDgDimensionRefValueLinkageImpl>(o);
}

void OdDgDimensionRefValueLinkageImpl::readTyped(OdByteReader& r)
{
  readHead(r);
  r.skip(8);
  m_value = readSaneDouble(r);
}

void OdDgDimensionRefValueLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  writeHead(out);
  putU32(out, 0);
  putU32(out, 1);
  putDouble(out, m_value);
}

// ---------------------------------------------------------------------------

OdDgAttributeLinkagePtr createDimensionLinkageFromRaw(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  if (!bytes || size < 6)
    return OdDgAttributeLinkagePtr();
  const int subtype = OdByteReader(bytes, size).u16At(4);
  switch (subtype)
  {
  case 0:
    return odDgReadTypedLinkage<OdDgDimensionOverallLinkageImpl, OdDgDimensionOverallLinkage>(bytes, size);
  case 1:
    return odDgReadTypedLinkage<OdDgDimensionSegmentLinkageImpl, OdDgDimensionSegmentLinkage>(bytes, size);
  case 2:
    return odDgReadTypedLinkage<OdDgDimensionPointLinkageImpl, OdDgDimensionPointLinkage>(bytes, size);
  case 3:
    return odDgReadTypedLinkage<OdDgDimensionSegmentFlagsLinkageImpl, OdDgDimensionSegmentFlagsLinkage>(bytes, size);
  case 4:
    return odDgReadTypedLinkage<OdDgDimensionRefValueLinkageImpl, OdDgDimensionRefValueLinkage>(bytes, size);
  case 5:
    return odDgCreateDimensionTextItemKind(bytes, size);
  case 6:
    return odDgCreateDimensionInfoKind(bytes, size);
  default:
    return OdDgAttributeLinkagePtr();
  }
}
