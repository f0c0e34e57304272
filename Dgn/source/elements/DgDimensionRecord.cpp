/*
 * Sets up, changes and decodes the fixed part of a dimension record. The scale and kind setters
 * check a value before storing it, and a stored change drops the proxy cell's match with the data.
 * readFixedPart walks the little-endian bytes through Reader, whose position moves on with each
 * call, so the order of the reads is the stored layout.
 */
#include "DgDimensionRecord.h"

#include <cmath>
#include <cstring>

#include "DgDimensionTemplate.h"

EDimension::EDimension()
{
  setScaleFactor(1.0);
  m_fixed.version = kCurrentVersion;
  m_proxyCellValid = false;
}

OdResult EDimension::setScaleFactor(double scale)
{
  // A zero, negative or non-finite scale would collapse or poison every
  // measured value drawn from it.
  if (!(scale > 0.0) || !std::isfinite(scale))
    return eInvalidInput;
  m_fixed.scaleFactor = scale;
  m_proxyCellValid = false;
  return eOk;
}

OdResult EDimension::setDimensionType(OdUInt32 code)
{
  // Codes 20 to 49 and those above 53 are refused (49 fails, 50 passes), so an accepted code fits
  // the one-byte field.
  if (code > 19 && (code < 50 || code > 53))
    return eInvalidInput;
  m_fixed.dimensionType = static_cast<OdUInt8>(code);
  m_proxyCellValid = false;
  return eOk;
}

void EDimension::setDefaultTemplate()
{
  // The kinds' defaults are the template's own: one table for the record
  // and for the tools that edit it.
  OdDgDimTemplate t;
  t.setWord(m_fixed.templateFlags);
  // The kind goes in before the defaults are asked for, because they depend on it;
  // initKindTemplate sets the record's kind first for the same reason.
  t.setDimensionType(m_fixed.dimensionType);
  t.setDefaultTemplate();
  m_fixed.templateFlags = t.word();
  m_proxyCellValid = false;
}

std::size_t EDimension::knownOptionsHeld() const
{
  std::size_t n = 0;
  for (const OdSmartPtr<OdDgDimOption>& o : m_options)
    n += o.isNull() ? 0 : 1;
  return n;
}

namespace
{
struct Reader
{
  const OdUInt8* p;
  std::size_t at = 0;
  // Does not check the size: readFixedPart does that once, up front. The lowest byte comes first,
  // so 34 12 gives 0x1234.
  OdUInt64 u(int bytes)
  {
    OdUInt64 v = 0;
    for (int i = 0; i < bytes; ++i)
      v |= static_cast<OdUInt64>(p[at + i]) << (8 * i);
    at += bytes;
    return v;
  }
  OdUInt8 u8() { return static_cast<OdUInt8>(u(1)); }
  OdInt16 i16() { return static_cast<OdInt16>(static_cast<OdUInt16>(u(2))); }
  OdUInt16 u16() { return static_cast<OdUInt16>(u(2)); }
  OdUInt32 u32() { return static_cast<OdUInt32>(u(4)); }
  double d()
  {
    const OdUInt64 bits = u(8);
    const OdUInt64 exponent = (bits >> 52) & 0x7FF;
    // Denormals, infinities and NaNs are not values a drawing holds.
    if (exponent == 0 || exponent == 0x7FF)
      return 0.0;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
};
} // namespace

bool EDimension::readFixedPart(const OdUInt8* bytes, std::size_t size)
{
  if (!bytes || size < kFixedPartSize)
    return false;
  Reader r{bytes};
  // The widths read below add up to 200 bytes without padding (textFormatFlags starts at byte 82),
  // so the struct cannot be copied from the bytes in one piece.
  EDimensionFixedPart f{};
  f.dimStyleHandle = r.u(8);
  f.textStyleEntryId = r.u32();
  f.preservedWord = r.u32();
  f.scaleFactor = r.d();
  f.suppressed = r.u32();
  f.version = r.u8();
  f.dimensionType = r.u8();
  f.auxByte = r.u8();
  f.pointCount = r.u8();
  f.optionCount = r.u8();
  f.preservedByte = r.u8();
  f.auxShort = r.i16();
  f.lineStyle = r.u32();
  f.lineWeight = r.u32();
  f.color = r.u32();
  f.textWidth = r.d();
  f.textHeight = r.d();
  f.textFontEntryId = r.u32();
  f.textColor = r.u32();
  f.textWeight = r.u32();
  f.textFlags = r.u32();
  f.accuracy = r.u16();
  f.textFormatFlags = r.u32();
  f.preservedShort = r.i16();
  for (double& g : f.geometryDistances)
    g = r.d();
  // The top bit is dropped: a stored 0x80000005 is kept as 5.
  f.dimFlags = r.u32() & 0x7FFFFFFFu;
  f.templateFlags = r.u32();
  for (double& q : f.storedRotation)
    q = r.d();
  m_fixed = f;
  return true;
}
