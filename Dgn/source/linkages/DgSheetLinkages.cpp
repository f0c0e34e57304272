/*
 * Turns three kinds of linkage payload into typed fields and back, and tells whether a sheet or
 * its annotation scale differs from the defaults. Each readTyped takes its fields in the order the
 * matching writeTyped puts them, so the two must change together. Values without an accessor stay
 * in the object in between, so that editing one field does not lose them.
 */
#include "linkages/DgSheetLinkages.h"

#include <cmath>

#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

namespace
{
const double kTol = 1e-10;

template <class Impl>
OdSmartPtr<Impl> castTo(const OdRxObject* o)
{
  // The const_cast lets a caller edit an object it passed as const. Null or an object of another
  // class gives a null pointer.
  return OdSmartPtr<Impl>(dynamic_cast<Impl*>(const_cast<OdRxObject*>(o)));
}

bool nonZero(double v)
{
  return std::fabs(v) > kTol;
}

// A size that differs from its default; zero counts as the default, as the
// setters never store it.
bool sizeChanged(double v, double standard)
{
  // With the default width 2970, the values 2970 and 0 are unchanged and 2971 is changed.
  return nonZero(v) && std::fabs(v - standard) > kTol;
}

// The data lengths after which shorter sheet linkages end.
const std::size_t kSheetPart = 56;
// 56 bytes of sheet plus two words and two doubles (24) and four 16-bit label codes (8).
const std::size_t kUnitsPart = 88;
// 88 plus the 184 carried bytes, four margins (32) and the sheet scale (8).
const std::size_t kWhole = 312;
} // namespace

OdSmartPtr<OdDgSheetModelLinkageImpl> OdDgSheetModelLinkageImpl::createObject()
{
  return makeImpl<OdDgSheetModelLinkageImpl, OdDgSheetModelLinkage>();
}

OdSmartPtr<OdDgSheetModelLinkageImpl> OdDgSheetModelLinkageImpl::cast(const OdRxObject* o)
{
  return castTo<OdDgSheetModelLinkageImpl>(o);
}

bool OdDgSheetModelLinkageImpl::hasNonDefaultData() const
{
  if (m_flags != 0 || nonZero(m_originX) || nonZero(m_originY) || nonZero(m_rotation))
    return true;
  if (sizeChanged(m_width, 2970.0) || sizeChanged(m_height, 2100.0))
    return true;
  for (double m : m_margins)
    if (nonZero(m))
      return true;
  return std::fabs(m_sheetScale - 1.0) > kTol;
}

UnitDefinition OdDgSheetModelLinkageImpl::getUnits() const
{
  UnitDefinition u;
  // Bits 0 to 2 hold the base and bits 3 to 5 the system: the initial word 9 is binary 001001, so
  // base 1 and system 1.
  u.base = (m_unitWord & 7) == 1 ? 1 : 0;
  const OdUInt32 system = (m_unitWord >> 3) & 7;
  u.system = (system == 1 || system == 2) ? system : 0;
  u.numerator = m_numerator;
  u.denominator = m_denominator;
  u.label = m_label;
  return u;
}

// The unit word is rebuilt from nothing, so bits above the lowest six are dropped. Base 1 with
// system 2 gives 1 | 16 = 17. The label is kept whole here and cut when written.
void OdDgSheetModelLinkageImpl::setUnits(const UnitDefinition& u)
{
  m_numerator = u.numerator;
  m_denominator = u.denominator;
  m_label = u.label;
  const OdUInt32 system = (u.system == 1 || u.system == 2) ? u.system : 0;
  m_unitWord = (u.base == 1 ? 1u : 0u) | (system << 3);
}

void OdDgSheetModelLinkageImpl::readTyped(OdByteReader& r)
{
  const std::size_t size = r.remaining();
  if (size < kSheetPart)
    return;
  // Fields are read into locals first: nothing changes unless all the
  // parts the length announces are there.
  const OdUInt32 flags = r.readU32();
  const OdUInt32 reserved1 = r.readU32();
  const double originX = readSaneDouble(r);
  const double originY = readSaneDouble(r);
  const double rotation = readSaneDouble(r);
  const double width = readSaneDouble(r);
  const double height = readSaneDouble(r);
  const OdUInt32 reserved2 = r.readU32();
  const OdUInt32 reserved3 = r.readU32();
  m_flags = flags;
  m_reserved1 = reserved1;
  m_originX = originX;
  m_originY = originY;
  m_rotation = rotation;
  m_width = width;
  m_height = height;
  m_reserved2 = reserved2;
  m_reserved3 = reserved3;
  if (size < kUnitsPart)
    return;
  m_unitWord = r.readU32();
  m_reserved4 = r.readU32();
  m_numerator = readSaneDouble(r);
  m_denominator = readSaneDouble(r);
  // Zero codes are skipped, not an end; a zero first code means no label.
  OdString label;
  for (int i = 0; i < 4; ++i)
  {
    const OdInt16 code = static_cast<OdInt16>(r.readU16());
    // Codes m, 0, m, 0 give "mm", while 0, m, m, 0 give an empty label. The cast through OdUInt16
    // keeps codes from 0x8000 up from being sign-extended.
    if (code != 0 && (i == 0 || !label.isEmpty()))
      label += static_cast<OdChar>(static_cast<OdUInt16>(code));
  }
  m_label = label;
  if (size < kWhole)
    return;
  r.readBytes(m_reservedBlock, sizeof m_reservedBlock);
  for (double& m : m_margins)
    m = readSaneDouble(r);
  m_sheetScale = readSaneDouble(r);
}

// Writes all 312 bytes even when a 56-byte payload was read: the parts that were missing go out
// with the values the object holds.
void OdDgSheetModelLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU32(out, m_flags);
  putU32(out, m_reserved1);
  putDouble(out, m_originX);
  putDouble(out, m_originY);
  putDouble(out, m_rotation);
  putDouble(out, m_width);
  putDouble(out, m_height);
  putU32(out, m_reserved2);
  putU32(out, m_reserved3);
  putU32(out, m_unitWord);
  putU32(out, m_reserved4);
  putDouble(out, m_numerator);
  putDouble(out, m_denominator);
  // Exactly four codes keep the later fields at their offsets: "in" goes out as i, n, 0, 0 and a
  // longer label loses its tail.
  for (int i = 0; i < 4; ++i)
    putU16(out, i < m_label.getLength() ? static_cast<OdUInt16>(m_label.getAt(i)) : 0);
  out.insert(out.end(), m_reservedBlock, m_reservedBlock + sizeof m_reservedBlock);
  for (double m : m_margins)
    putDouble(out, m);
  putDouble(out, m_sheetScale);
}

OdSmartPtr<OdDgSheetAnnotationScaleLinkageImpl> OdDgSheetAnnotationScaleLinkageImpl::createObject()
{
  return makeImpl<OdDgSheetAnnotationScaleLinkageImpl, OdDgSheetAnnotationScaleLinkage>();
}

OdSmartPtr<OdDgSheetAnnotationScaleLinkageImpl> OdDgSheetAnnotationScaleLinkageImpl::cast(const OdRxObject* o)
{
  return castTo<OdDgSheetAnnotationScaleLinkageImpl>(o);
}

bool OdDgSheetAnnotationScaleLinkageImpl::hasNonDefaultData() const
{
  return std::fabs(m_values[3] - 1.0) > kTol;
}

void OdDgSheetAnnotationScaleLinkageImpl::readTyped(OdByteReader& r)
{
  // Filled through a local array, so a read that throws halfway leaves the scale and the carried
  // values as they were.
  double values[5];
  for (double& v : values)
    v = readSaneDouble(r);
  std::copy(values, values + 5, m_values);
}

void OdDgSheetAnnotationScaleLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  for (double v : m_values)
    putDouble(out, v);
}

OdSmartPtr<OdDgSheetModelExtensionLinkageImpl> OdDgSheetModelExtensionLinkageImpl::createObject()
{
  return makeImpl<OdDgSheetModelExtensionLinkageImpl, OdDgSheetModelExtensionLinkage>();
}

OdSmartPtr<OdDgSheetModelExtensionLinkageImpl> OdDgSheetModelExtensionLinkageImpl::cast(const OdRxObject* o)
{
  return castTo<OdDgSheetModelExtensionLinkageImpl>(o);
}

void OdDgSheetModelExtensionLinkageImpl::readTyped(OdByteReader& r)
{
  OdUInt32 words[5];
  for (OdUInt32& w : words)
    w = r.readU32();
  // Copied only when all five words are in hand, as for the annotation scale.
  std::copy(words, words + 5, m_words);
}

void OdDgSheetModelExtensionLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  for (OdUInt32 w : m_words)
    putU32(out, w);
}
