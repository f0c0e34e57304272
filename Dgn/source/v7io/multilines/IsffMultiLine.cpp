#include "v7io/multilines/IsffMultiLine.h"

#include <algorithm>
#include <numeric>

#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/linkages/IsffLinkageContent.h"

namespace
{
void checkIndex(OdUInt32 index, OdUInt32 count)
{
  if (index >= count)
    throw OdError(eInvalidIndex);
}
} // namespace

IsffMultiLinePoint& CIsffMultiLine::pointAt(OdUInt32 index)
{
  checkIndex(index, m_points.size());
  return m_points[index];
}

IsffMultiLinePoint& CIsffMultiLine::getPoint(OdUInt32 index, OdUInt32& assocKind)
{
  IsffMultiLinePoint& p = pointAt(index);
  assocKind = p.flags & 3u;
  return p;
}

void CIsffMultiLine::getProfile(OdUInt32 index, OdUInt32& symbology, double& offset) const
{
  checkIndex(index, m_profiles.size());
  symbology = m_profiles[index].symbology;
  offset = m_profiles[index].offset;
}

void CIsffMultiLine::setNumProfiles(OdUInt32 count)
{
  m_profiles.resize(count);
}

void CIsffMultiLine::setProfile(OdUInt32 index, const OdUInt32& symbology, double offset)
{
  checkIndex(index, m_profiles.size());
  m_profiles[index].symbology = symbology;
  m_profiles[index].offset = offset;
}

IsffMultiLinePoint& CIsffMultiLine::setPoint(OdUInt32 index, const IsffAssocPoint& point, OdUInt32 assocKind)
{
  IsffMultiLinePoint& p = pointAt(index);
  p.point = point;
  p.flags = static_cast<OdUInt16>((p.flags & ~3u) | (assocKind & 3u));
  return p;
}

void CIsffMultiLine::setNumPoints(OdUInt32 count)
{
  m_points.resize(count);
}

IsffMultiLineBreak& CIsffMultiLine::getBreak(OdUInt32 pointIndex, OdUInt32 breakIndex)
{
  IsffMultiLinePoint& p = pointAt(pointIndex);
  checkIndex(breakIndex, p.breaks.size());
  return p.breaks[breakIndex];
}

OdUInt32 CIsffMultiLine::getNumBreaks(OdUInt32 pointIndex) const
{
  return pointIndex < m_points.size() ? m_points[pointIndex].breaks.size() : 0;
}

void CIsffMultiLine::setNumBreaks(OdUInt32 pointIndex, OdUInt32 count)
{
  pointAt(pointIndex).breaks.resize(count);
}

void CIsffMultiLine::setNumPatterns(OdUInt32 count)
{
  const std::size_t n = count & 0xFFu;
  while (m_patterns.size() > n)
    m_patterns.pop_back();
  while (m_patterns.size() < n)
    m_patterns.emplace_back(new CPatternAttrib());
}

CPatternAttrib& CIsffMultiLine::patternAt(OdUInt32 index)
{
  const OdUInt32 i = index & 0xFFu;
  checkIndex(i, static_cast<OdUInt32>(m_patterns.size()));
  return *m_patterns[i];
}

I_dgPatternAttrib* CIsffMultiLine::getPattern(OdUInt32 index)
{
  return &patternAt(index);
}

CPatternAttrib& CIsffMultiLine::addPattern(OdUInt8 flags, OdUInt8 length, OdUInt16 id)
{
  m_patterns.emplace_back(new CPatternAttrib(flags, length, id));
  return *m_patterns.back();
}

I_dgCustStyleAttrib* CIsffMultiLine::getLineStyle(OdUInt32 slot)
{
  if (!m_lineStyles || slot >= kLineStyleSlots)
    return nullptr;
  return m_lineStyles[slot].get();
}

I_dgCustStyleAttrib* CIsffMultiLine::getOrCreateLineStyle(OdUInt32 slot)
{
  if (slot >= kLineStyleSlots)
    throw OdError(eInvalidIndex);
  if (!m_lineStyles)
    m_lineStyles.reset(new std::unique_ptr<CCustStyleAttrib>[kLineStyleSlots]);
  if (!m_lineStyles[slot])
    m_lineStyles[slot].reset(new CCustStyleAttrib());
  return m_lineStyles[slot].get();
}

void CIsffMultiLine::setFillColorValue(OdInt32 color)
{
  if (color < 0)
  {
    setFlag(2, false);
    m_fillColor = 0;
    return;
  }
  setFlag(2, true);
  m_fillColor = static_cast<OdUInt8>(color);
}

// ---------------------------------------------------------------------------
// Reading.

namespace
{
constexpr OdUInt64 kProfileBytes = 8;
constexpr OdUInt64 kPointBytes = 16;
constexpr OdUInt64 kBreakBytes = 12;

// The values a sub-linkage of kind 3 or 5 announces for a line style: the
// D-floats of the file flag bits 16 (scale), 19, 20 (widths) and 21 or 22
// (shift), in that order.
void readStyleModifiers(IsffLinkageContent& c, CCustStyleAttrib& style)
{
  const OdUInt32 file = static_cast<OdUInt32>(c.offsetInt32());
  // Kept, so that the conversion sees which values came (the values alone
  // cannot tell a scale of 1.0 that was stored from one that was not).
  style.setStyleFlags(style.getStyleFlags() | isffStyleFlagsFromFile(file & 0x00790000u));
  if (file & 0x00010000u)
    style.setScale(c.dfloat());
  if (file & 0x00080000u)
    style.setStartWidth(c.dfloat());
  if (file & 0x00100000u)
    style.setEndWidth(c.dfloat());
  if (file & 0x00600000u)
    style.setShiftDistance(c.dfloat());
}

void readSubLinkage(IsffLinkageContent& c, CIsffMultiLine& record, OdUInt8 l, OdUInt8 f, OdUInt16 w)
{
  const OdUInt32 profiles = std::min<OdUInt32>(record.getNumProfiles(), 16);
  switch (f & 0x0F)
  {
  case 1:
    readPatternContent(c, record.addPattern(f, l, w));
    break;
  case 2:
    for (OdUInt32 j = 0; j < profiles; ++j)
      if (w & (1u << j))
        record.getOrCreateLineStyle(j)->setStyleNumber(static_cast<OdUInt32>(c.offsetInt32()));
    break;
  case 3:
    for (OdUInt32 j = 0; j < profiles; ++j)
      if ((w & (1u << j)) && record.getLineStyle(j))
        readStyleModifiers(c, *static_cast<CCustStyleAttrib*>(record.getLineStyle(j)));
    break;
  case 4:
    for (OdUInt32 cap = 1; cap <= 3; ++cap)
      if (w & (1u << cap))
        record.getOrCreateLineStyle(CIsffMultiLine::kFirstCapSlot + cap - 1)
          ->setStyleNumber(static_cast<OdUInt32>(c.offsetInt32()));
    break;
  case 5:
    for (OdUInt32 cap = 1; cap <= 3; ++cap)
      if ((w & (1u << cap)) && record.getLineStyle(CIsffMultiLine::kFirstCapSlot + cap - 1))
        readStyleModifiers(c, *static_cast<CCustStyleAttrib*>(
                                record.getLineStyle(CIsffMultiLine::kFirstCapSlot + cap - 1)));
    break;
  default:
    break;
  }
}
} // namespace

CIsffInStream& readMultiLine(CIsffInStream& in, CIsffMultiLine* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  in.readDisplayHeader(record);

  double real = 0.0;
  in.readDFloat(real);
  record->setReal1(real);
  in.readDFloat(real);
  record->setReal2(real);
  for (int i = 0; i < 3; ++i)
    record->threeBytes()[i] = in.readByte();
  const OdUInt32 p = in.readByte();
  const OdUInt32 n = in.readByte();
  const OdUInt32 s = in.readByte();
  in.readByte(); // the total of breaks: counted again below
  const OdUInt8 fill = in.readByte();
  record->setFlags(in.readWord());
  record->setStoredFillColor(fill);
  for (int i = 0; i < 5; ++i)
    record->fiveWords()[i] = in.readInt16();
  for (int i = 0; i < 3; ++i)
  {
    OdInt32 cap = 0;
    in.readNativeInt32(cap);
    const OdUInt32 symbology = static_cast<OdUInt32>(cap);
    if (i == 0)
      record->setCap1Symbology(symbology);
    else if (i == 1)
      record->setCap2Symbology(symbology);
    else
      record->setCap3Symbology(symbology);
  }
  for (int i = 0; i < 8; ++i)
    record->eightWords()[i] = in.readInt16();
  OdInt32 value = 0;
  in.readInt32(value);
  record->setInt32Value(value);
  in.readNativeInt32(value);
  record->setAssocId(static_cast<OdUInt32>(value));

  // Word 54: profiles, points, breaks, then perhaps sub-linkages.
  const OdUInt64 start = in.position();
  const OdUInt64 r = in.remainingInElement();

  // First pass: the break count of every point.
  in.requireCount(p, kProfileBytes);
  in.skip(p * kProfileBytes);
  in.requireCount(n, kPointBytes);
  OdUInt64 b = 0;
  for (OdUInt32 i = 0; i < n; ++i)
  {
    in.skip(14);
    b += in.readByte();
    in.readByte();
  }
  in.requireCount(b, kBreakBytes);
  in.seek(start);

  // Second pass.
  record->setNumProfiles(p);
  for (OdUInt32 j = 0; j < p; ++j)
  {
    OdInt32 offset = 0, symbology = 0;
    in.readNativeInt32(offset);
    in.readNativeInt32(symbology);
    record->setProfile(j, static_cast<OdUInt32>(symbology), offset / in.divisor());
  }
  record->setNumPoints(n);

  CVertexAttrib* vertex = dynamic_cast<CVertexAttrib*>(findLinkage(record->getAttributes(), kIsffVertexLinkage));
  if (vertex)
    vertex->makePoints(static_cast<int>(n));
  const OdUInt32 deltas = vertex ? vertex->points().size() : 0;

  std::vector<OdUInt8> firstBreak(n, 0);
  for (OdUInt32 i = 0; i < n; ++i)
  {
    IsffStoredAssocPoint stored;
    in.readAssocPoint(stored);
    OdUInt32 kind = 0;
    IsffMultiLinePoint& point = record->getPoint(i, kind);
    point.flags = in.readWord();
    const OdUInt8 breaks = in.readByte();
    firstBreak[i] = in.readByte();
    point.breaks.resize(breaks);
    kind = point.flags & 3u;
    CIsffInStream::resolveAssocPoint(stored, point.point, kind == 1, in.divisor());
    if (vertex)
    {
      // A kind-2 point moves with the first point's correction taken off;
      // a correction that is missing moves nothing (the deltas did not fit
      // the points).
      const IsffDeltaPoint* d = i < deltas ? &vertex->points()[i] : nullptr;
      if (d)
      {
        double dx = d->x, dy = d->y, dz = d->z;
        if (i > 0 && kind == 2)
        {
          const IsffDeltaPoint& d0 = vertex->points()[0];
          dx -= d0.x;
          dy -= d0.y;
          dz -= d0.z;
        }
        point.point.x += dx / 32767.0;
        point.point.y += dy / 32767.0;
        point.point.z += dz / 32767.0;
      }
    }
  }

  // The breaks, grouped by point in the order of the points' first-break
  // index (equal indexes keep the points' order).
  std::vector<OdUInt32> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&firstBreak](OdUInt32 a, OdUInt32 c) { return firstBreak[a] < firstBreak[c]; });
  for (OdUInt32 i : order)
  {
    const OdUInt32 count = record->getNumBreaks(i);
    for (OdUInt32 k = 0; k < count; ++k)
    {
      IsffMultiLineBreak& br = record->getBreak(i, k);
      br.value1 = in.readInt16();
      br.value2 = in.readInt16();
      OdInt32 v = 0;
      in.readNativeInt32(v);
      br.value3 = v;
      in.readNativeInt32(v);
      br.value4 = v;
    }
  }

  // Sub-linkages, only when the element holds more than the lists.
  if (r != kPointBytes * n + kProfileBytes * p + kBreakBytes * b)
  {
    const OdUInt64 end = in.elementEnd();
    for (OdUInt32 k = 0; k < s; ++k)
    {
      const OdUInt64 at = in.position();
      if (end < at + 4)
        break;
      const OdUInt8 l = in.readByte();
      const OdUInt8 f = in.readByte();
      const OdUInt16 w = in.readWord();
      // L counts the header's words too: below 2 there is no content, and
      // 0 would never move on.
      if (l == 0)
        break;
      const OdUInt64 next = at + 2 * static_cast<OdUInt64>(l);
      if (next > end)
        break;
      if (l > 2)
      {
        const OdBinaryData bytes = in.readBytes(2 * static_cast<OdUInt64>(l) - 4);
        IsffLinkageContent content(bytes, in);
        try
        {
          readSubLinkage(content, *record, l, f, w);
        }
        catch (const OdError&)
        {
          // Content longer than its sub-linkage: what it gave stays, the
          // next sub-linkage starts where this one's length says.
        }
      }
      in.seek(next);
    }
  }
  return in;
}

ISFF_DEFINE_RECORD_KIND(MultiLine, CIsffMultiLine, readMultiLine)
