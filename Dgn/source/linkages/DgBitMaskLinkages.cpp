#include "linkages/DgBitMaskLinkages.h"

#include "linkages/DgConversions.h"
#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

namespace
{
constexpr OdUInt8 kWhiteSpaceMask = 6;
} // namespace

OdSmartPtr<OdDgBitMaskLinkageImpl> OdDgBitMaskLinkageImpl::createObject()
{
  return makeImpl<OdDgBitMaskLinkageImpl, OdDgBitMaskLinkage>();
}

OdSmartPtr<OdDgBitMaskLinkageImpl> OdDgBitMaskLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgBitMaskLinkageImpl>(dynamic_cast<OdDgBitMaskLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

void OdDgBitMaskLinkageImpl::readTyped(OdByteReader& r)
{
  const OdUInt32 type = r.readU32();
  const OdUInt32 count = r.readU32();
  const OdUInt32 words = r.readU32();
  // The words must be there before anything is allocated for them.
  r.requireCount(words, 2);
  OdBinaryData bits;
  bits.resize(static_cast<OdUInt32>(words) * 2);
  for (OdUInt32 i = 0; i < bits.size(); ++i)
    bits[i] = r.readU8();
  m_maskType = type;
  m_bitCount = count;
  m_bits = bits;
}

void OdDgBitMaskLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  const std::size_t n = m_bits.size();
  putU32(out, m_maskType);
  putU32(out, m_bitCount);
  putU32(out, static_cast<OdUInt32>((n + 1) / 2));
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(m_bits[static_cast<OdUInt32>(i)]);
  out.resize(out.size() + (8 - n % 8) % 8, 0);
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> OdDgTextWhiteSpaceLinkageImpl::createObject()
{
  return makeImpl<OdDgTextWhiteSpaceLinkageImpl, OdDgTextWhiteSpaceLinkage>();
}

OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> OdDgTextWhiteSpaceLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl>(
      dynamic_cast<OdDgTextWhiteSpaceLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

OdUInt32 OdDgTextWhiteSpaceLinkageImpl::getCode(OdUInt32 index) const
{
  return index < getCount() ? getCodes()[index] : 0;
}

void OdDgTextWhiteSpaceLinkageImpl::setCode(OdUInt32 code, OdUInt32 index)
{
  if (index >= getCount())
    return;
  std::vector<OdUInt32> codes = getCodes();
  codes[index] = code;
  setCodes(codes);
}

void OdDgTextWhiteSpaceLinkageImpl::removeCode(OdUInt32 index)
{
  if (index >= getCount())
    return;
  std::vector<OdUInt32> codes = getCodes();
  codes.erase(codes.begin() + index);
  setCodes(codes);
}

void OdDgTextWhiteSpaceLinkageImpl::addCode(OdUInt32 code)
{
  std::vector<OdUInt32> codes = getCodes();
  codes.push_back(code);
  setCodes(codes);
}

OdString OdDgTextWhiteSpaceLinkageImpl::toString() const
{
  return whiteSpaceCodesToEscapes(getCodes());
}

// ---------------------------------------------------------------------------

OdDgAttributeLinkagePtr odDgCreateBitMaskFamily(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  if (bytes && size >= 5 && bytes[4] == kWhiteSpaceMask)
  {
    OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> w = OdDgTextWhiteSpaceLinkageImpl::createObject();
    if (w->setFromRawData(bytes, size))
      return OdDgAttributeLinkagePtr(w.get());
  }
  return odDgReadTypedLinkage<OdDgBitMaskLinkageImpl, OdDgBitMaskLinkage>(bytes, size);
}
