/*
 * Turns the payloads of three linkages into typed objects and back. The create functions at the
 * end pass raw bytes, together with the class to build, to odDgReadTypedLinkage. Each readTyped
 * takes its fields off the reader in stored order and changes the object only after its reads have
 * succeeded, so a throw leaves the former state. The writeTyped methods append the same layout,
 * but they normalise: region settings outside their range fall back to a default, and seed
 * coordinates become whole numbers.
 */
#include "linkages/DgAreaLinkages.h"

#include <cmath>
#include <limits>

#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgPatternLinkageImpl> OdDgPatternLinkageImpl::createObject()
{
  return makeImpl<OdDgPatternLinkageImpl, OdDgPatternLinkage>();
}

// The result is null when o is null or of another class, because dynamic_cast gives null for both.
// The const_cast is there because the smart pointer holds a non-const object.
OdSmartPtr<OdDgPatternLinkageImpl> OdDgPatternLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgPatternLinkageImpl>(dynamic_cast<OdDgPatternLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

// The flag word comes first and decides both the kind of pattern and which fields follow. An
// absent field takes no bytes, so the order of the tests below is the file layout: moving one
// would make every later field read from the wrong place.
void OdDgPatternLinkageImpl::readTyped(OdByteReader& r)
{
  typedef OdDgHatchPatternValues V;
  const OdUInt32 f = r.readU32();
  OdSmartPtr<OdDgHatchPattern> pattern = createHatchPattern(odDgPatternTypeOfFlags(f));
  V& p = *odDgPatternValues(pattern.get());
  if (f & V::kSpacing)
    p.setSpacing(readSaneDouble(r));
  if (f & V::kAngle)
    p.setAngle(readSaneDouble(r));
  if (f & V::kSpacing2)
    p.setSpacing2(readSaneDouble(r));
  if (f & V::kAngle2)
    p.setAngle2(readSaneDouble(r));
  if (f & V::kSymbolScale)
    p.setSymbolScale(readSaneDouble(r));
  if (f & V::kLengthValue)
    p.setLengthValue(readSaneDouble(r));
  if (f & V::kLineStyle)
    p.setLineStyle(r.readI32());
  if (f & V::kLineWeight)
    p.setLineWeight(r.readI32());
  if (f & V::kColor)
    p.setColor(r.readI32());
  if (f & V::kRotation)
  {
    double q[4];
    for (double& v : q)
      v = readSaneDouble(r);
    p.setRotation(q);
  }
  if (f & V::kOffset)
  {
    OdGePoint3d o;
    o.x = readSaneDouble(r);
    o.y = readSaneDouble(r);
    o.z = readSaneDouble(r);
    p.setOffset(o);
  }
  if (f & V::kMultilineIndices)
  {
    p.setMultilineLowIndex(r.readI32());
    p.setMultilineHighIndex(r.readI32());
  }
  if (f & V::kDwgStyle)
    p.setDwgStyleValue(r.readU16());
  if (f & V::kHatchLines)
  {
    // The 42 is five 8-byte doubles plus the 2-byte dash count, that is a line without dashes.
    const OdUInt16 n = r.readU16();
    // Every line takes at least its five doubles and its dash count: a
    // count the bytes cannot hold is refused before anything is allocated.
    r.requireCount(n, 42);
    std::vector<DWGHatchLine> lines;
    lines.reserve(n);
    // One object serves every pass: it is set up again at the top of the loop, and push_back
    // stores a copy.
    DWGHatchLine l;
    for (OdUInt16 i = 0; i < n; ++i)
    {
      initDWGHatchLine(l);
      l.angle = readSaneDouble(r);
      l.base.x = readSaneDouble(r);
      l.base.y = readSaneDouble(r);
      l.offset.x = readSaneDouble(r);
      l.offset.y = readSaneDouble(r);
      const OdUInt16 m = r.readU16();
      r.requireCount(m, 8);
      l.dashes.resize(m);
      for (double& d : l.dashes)
        d = readSaneDouble(r);
      lines.push_back(l);
    }
    p.setHatchLines(lines);
  }
  if (f & V::kProxyDouble)
    p.setProxyDouble(readSaneDouble(r));
  if (f & V::kProxyShort)
    p.setProxyShort(r.readU16());
  // Flag 19 comes from the file; flag 10 keeps the kind's default (clear).
  p.setFlag19((f & V::kFlag19) != 0);
  p.setUnusedBits(f);
  // Stored last, so that a read that throws above leaves the linkage with the pattern it had.
  m_pattern = pattern;
}

void OdDgPatternLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  if (const OdDgHatchPatternValues* p = odDgPatternValues(m_pattern.get()))
    p->writeLinkageData(out);
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgAssocRegionLinkageImpl> OdDgAssocRegionLinkageImpl::createObject()
{
  return makeImpl<OdDgAssocRegionLinkageImpl, OdDgAssocRegionLinkage>();
}

OdSmartPtr<OdDgAssocRegionLinkageImpl> OdDgAssocRegionLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgAssocRegionLinkageImpl>(
      dynamic_cast<OdDgAssocRegionLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

void OdDgAssocRegionLinkageImpl::setHeader(const OdDgAttributeLinkageHeader& header)
{
  // Only the word is taken from the argument. The id stays m_primaryId, so a header of another
  // linkage cannot change what this one is.
  m_header = OdDgAttributeLinkageHeader(header.word(), m_primaryId);
}

void OdDgAssocRegionLinkageImpl::readTyped(OdByteReader& r)
{
  const OdUInt32 g = r.readU32();
  const double value = readSaneDouble(r);
  // Bit 0x4000 means type 0 and overrides the low two bits, which otherwise give types 1 to 4. The
  // option is 2 only when 0x100 and 0x200 are both set; 0x100 alone reads as 0. For example 0x1F82
  // gives type 3, option 2 and the flag set.
  m_type = (g & 0x4000) ? 0u : (g & 3u) + 1u;
  m_option = (g & 0x300) == 0x300 ? 2u : ((g >> 9) & 1u);
  m_flag = (g & 0x400) != 0;
  m_value = value;
}

void OdDgAssocRegionLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  // Bits that no member holds are written from this fixed base, not from what was read. A type
  // above 4 keeps the bare base, which reads back as type 1, and an option above 2 adds no bits
  // and reads back as 0.
  OdUInt32 g = 0x1880;
  switch (m_type)
  {
  case 0:
    g = 0x5880;
    break;
  case 1:
  case 2:
  case 3:
  case 4:
    g = 0x1880 | (m_type - 1);
    break;
  default:
    break;
  }
  if (m_option == 1)
    g |= 0x200;
  else if (m_option == 2)
    g |= 0x300;
  if (m_flag)
    g |= 0x400;
  putU32(out, g);
  putDouble(out, m_value);
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgSeedPointsLinkageImpl> OdDgSeedPointsLinkageImpl::createObject()
{
  return makeImpl<OdDgSeedPointsLinkageImpl, OdDgSeedPointsLinkage>();
}

OdSmartPtr<OdDgSeedPointsLinkageImpl> OdDgSeedPointsLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgSeedPointsLinkageImpl>(dynamic_cast<OdDgSeedPointsLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

OdGePoint3d OdDgSeedPointsLinkageImpl::getPoint(OdUInt32 index) const
{
  return index < m_points.size() ? m_points[index] : OdGePoint3d();
}

void OdDgSeedPointsLinkageImpl::setPoint(OdUInt32 index, const OdGePoint3d& p)
{
  if (index < m_points.size())
    m_points[index] = p;
}

// The points behind the removed one move down by one index.
void OdDgSeedPointsLinkageImpl::removePoint(OdUInt32 index)
{
  if (index < m_points.size())
    m_points.erase(m_points.begin() + index);
}

void OdDgSeedPointsLinkageImpl::readTyped(OdByteReader& r)
{
  // With 48 bytes left the limit is 48 / 24 + 64 = 66 points; a count of 67 throws.
  const OdUInt32 n = r.readU32();
  // Points the bytes do not hold read as (0, 0, 0), but only a few: a
  // count far beyond the linkage would otherwise allocate without bound.
  if (n > r.remaining() / 24 + kMissingPointsAllowed)
    throw OdError(eInvalidInput);
  std::vector<OdGePoint3d> points;
  points.reserve(n);
  for (OdUInt32 i = 0; i < n; ++i)
  {
    OdGePoint3d p;
    // Tested once for each point, so the zero default stands in only for a point of which no byte
    // is left.
    if (!r.atEnd())
    {
      p.x = readSaneDouble(r);
      p.y = readSaneDouble(r);
      p.z = readSaneDouble(r);
    }
    points.push_back(p);
  }
  // The points join those already held instead of replacing them.
  m_points.insert(m_points.end(), points.begin(), points.end());
}

namespace
{
// Seed points are stored as whole numbers of the 32-bit range.
double wholeInt32(double v)
{
  // Only NaN differs from itself. It has to be caught here, since both range tests below are false
  // for it and it would be written as it is.
  if (!(v == v))
    return 0.0;
  // Truncation goes towards zero, so 2.9 gives 2 and -2.9 gives -2. Values beyond the range,
  // infinities included, stop at its ends: 3e9 gives 2147483647.
  const double t = std::trunc(v);
  const double lo = static_cast<double>(std::numeric_limits<OdInt32>::min());
  const double hi = static_cast<double>(std::numeric_limits<OdInt32>::max());
  return t < lo ? lo : (t > hi ? hi : t);
}
} // namespace

void OdDgSeedPointsLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU32(out, static_cast<OdUInt32>(m_points.size()));
  for (const OdGePoint3d& p : m_points)
  {
    // Only the written value is rounded. m_points keeps its fractions, so a point can differ from
    // its stored form until it is read again.
    putDouble(out, wholeInt32(p.x));
    putDouble(out, wholeInt32(p.y));
    putDouble(out, wholeInt32(p.z));
  }
}

OdDgAttributeLinkagePtr createPatternLinkage(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  return odDgReadTypedLinkage<OdDgPatternLinkageImpl, OdDgPatternLinkage>(bytes, size);
}

OdDgAttributeLinkagePtr createAssocRegionLinkage(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  return odDgReadTypedLinkage<OdDgAssocRegionLinkageImpl, OdDgAssocRegionLinkage>(bytes, size);
}

OdDgAttributeLinkagePtr createSeedPointsLinkage(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  return odDgReadTypedLinkage<OdDgSeedPointsLinkageImpl, OdDgSeedPointsLinkage>(bytes, size);
}
