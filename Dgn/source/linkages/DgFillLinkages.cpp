/*
 * Turns the data words of a fill family linkage into typed objects and back.
 * odDgCreateFillFamilyLinkage looks at the kind word, and for kind 8 also at the second word,
 * picks a class and lets readKind parse the bytes; if that gives null, a generic object of the
 * matching class keeps the raw bytes. The readTyped and writeTyped of a class must agree on the
 * same layout, which starts at the kind word, after the 4 header bytes.
 */
#include "linkages/DgFillLinkages.h"

#include "OdByteReader.h"
#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

namespace
{
constexpr OdUInt16 kFillKind = 8;
constexpr OdUInt16 kTransparencyKind = 9;
constexpr OdUInt16 kDisplayStyleKind = 16;
// The four fixed kinds hold 12 data bytes.
constexpr std::size_t kFixedLinkage = 16;

// A refusal by setFromRawData becomes a null pointer, which the factory takes as the sign to fall
// back to a generic object.
template <class Impl> OdDgAttributeLinkagePtr readKind(const OdUInt8* bytes, std::size_t size)
{
  OdSmartPtr<Impl> l = Impl::createObject();
  return l->setFromRawData(bytes, size) ? OdDgAttributeLinkagePtr(l.get()) : OdDgAttributeLinkagePtr();
}
} // namespace

OdSmartPtr<OdDgFillColorLinkageImpl> OdDgFillColorLinkageImpl::createObject()
{
  return makeImpl<OdDgFillColorLinkageImpl, OdDgFillColorLinkage>();
}

void OdDgFillColorLinkageImpl::readTyped(OdByteReader& r)
{
  r.skip(4); // kind and second word
  m_color = r.readU32();
  r.skip(4);
}

void OdDgFillColorLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU16(out, kFillKind);
  putU16(out, 0);
  putU32(out, m_color);
  // Pads the data to 12 bytes: 2 + 2 + 4 + 4.
  putU32(out, 0);
}

OdSmartPtr<OdDgTransparencyLinkageImpl> OdDgTransparencyLinkageImpl::createObject()
{
  return makeImpl<OdDgTransparencyLinkageImpl, OdDgTransparencyLinkage>();
}

void OdDgTransparencyLinkageImpl::readTyped(OdByteReader& r)
{
  r.skip(4);
  m_transparency = readSaneDouble(r);
}

void OdDgTransparencyLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU16(out, kTransparencyKind);
  putU16(out, 1);
  putDouble(out, m_transparency);
}

OdSmartPtr<OdDgInternalMaterialLinkageImpl> OdDgInternalMaterialLinkageImpl::createObject()
{
  return makeImpl<OdDgInternalMaterialLinkageImpl, OdDgInternalMaterialLinkage>();
}

void OdDgInternalMaterialLinkageImpl::readTyped(OdByteReader& r)
{
  const OdUInt16 kind = r.readU16();
  r.skip(2);
  m_id = r.readU64();
  // Goes through the mode so that reading and the setter store the same kind words: 12 gives mode
  // 0, 13 gives 1, 14 gives 2. A kind below 12 is sent to mode 2, since the unsigned subtraction
  // would not yield a usable mode.
  setMaterialMode(kind >= 12 ? static_cast<OdUInt32>(kind - 12) : 2u);
}

void OdDgInternalMaterialLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU16(out, m_kind);
  putU16(out, 1);
  putU64(out, m_id);
}

OdSmartPtr<OdDgDisplayStyleLinkageImpl> OdDgDisplayStyleLinkageImpl::createObject()
{
  return makeImpl<OdDgDisplayStyleLinkageImpl, OdDgDisplayStyleLinkage>();
}

void OdDgDisplayStyleLinkageImpl::readTyped(OdByteReader& r)
{
  r.skip(2);
  // Kept along with the extra value although neither has an accessor, so that changing the style
  // id does not lose them.
  m_second = r.readU16();
  m_id = static_cast<OdInt32>(r.readU32());
  m_extra = r.readU32();
}

void OdDgDisplayStyleLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU16(out, kDisplayStyleKind);
  putU16(out, m_second);
  putU32(out, static_cast<OdUInt32>(m_id));
  putU32(out, m_extra);
}

OdSmartPtr<OdDgGradientFillLinkageImpl> OdDgGradientFillLinkageImpl::createObject()
{
  return makeImpl<OdDgGradientFillLinkageImpl, OdDgGradientFillLinkage>();
}

void OdDgGradientFillLinkageImpl::readTyped(OdByteReader& r)
{
  // The fill's reader takes a whole linkage; its header is not looked at
  // beyond its length.
  std::vector<OdUInt8> whole = {0, 0, 0x41, 0};
  // The reader stands behind the header here, so four made-up header bytes go in front of the
  // remaining data to give the fill's reader the offsets it expects.
  whole.insert(whole.end(), r.current(), r.current() + r.remaining());
  OdDgGradientFill g;
  if (!odDgReadGradientLinkage(whole.data(), whole.size(), g))
    throw OdError(eInvalidInput);
  m_gradient = g;
  // The fill's reader worked on a copy and did not move r, so the bytes are marked as consumed
  // here.
  r.skip(r.remaining());
}

void OdDgGradientFillLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  const std::vector<OdUInt8> data = odDgGradientLinkageData(m_gradient);
  out.insert(out.end(), data.begin(), data.end());
}

OdDgAttributeLinkagePtr odDgCreateFillFamilyLinkage(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  // Too short for the kind word: the factory keeps a proxy.
  if (!bytes || size < 6)
    return OdDgAttributeLinkagePtr();
  const OdByteReader r(bytes, size);
  const OdUInt16 kind = r.u16At(4);
  // The second word is read only when 8 bytes are present; a 6-byte linkage of kind 8 counts as a
  // plain fill colour.
  const bool gradient = kind == kFillKind && size >= 8 && r.u16At(6) == 1;
  OdDgAttributeLinkagePtr typed;
  // Gradients are handled before the length test because their data varies in length; the other
  // kinds need the full 16 bytes. A 12-byte linkage of kind 9, for example, skips parsing and ends
  // as a generic transparency linkage.
  if (gradient)
    typed = readKind<OdDgGradientFillLinkageImpl>(bytes, size);
  else if (size >= kFixedLinkage)
  {
    if (kind == kFillKind)
      typed = readKind<OdDgFillColorLinkageImpl>(bytes, size);
    else if (kind == kDisplayStyleKind)
      typed = readKind<OdDgDisplayStyleLinkageImpl>(bytes, size);
    else if (kind == kTransparencyKind)
      typed = readKind<OdDgTransparencyLinkageImpl>(bytes, size);
    else if (kind >= 12 && kind <= 14)
      typed = readKind<OdDgInternalMaterialLinkageImpl>(bytes, size);
  }
  if (!typed.isNull())
    return typed;
  // Short, malformed or of a kind without fields here: an object of the
  // family's class that keeps every byte, as files and callers have had it
  // (kinds other than 8, 9 and 16 count as internal materials).
  OdRxClass* cls = kind == kDisplayStyleKind    ? OdDgDisplayStyleLinkage::desc()
                   : gradient                   ? OdDgGradientFillLinkage::desc()
                   : kind == kFillKind          ? OdDgFillColorLinkage::desc()
                   : kind == kTransparencyKind  ? OdDgTransparencyLinkage::desc()
                                                : OdDgInternalMaterialLinkage::desc();
  return odDgReadGenericLinkage(cls, bytes, size);
}
