/*
 * Holds a multiline's profiles, points with breaks, patterns and line styles, and converts them
 * from and to the bytes of the element. Reading goes over the lists twice, first to total the
 * breaks and check the sizes, then to fill the record, and ends with the sub-linkages. Writing
 * runs in the same order and patches counts and lengths into bytes already written. Profile lines
 * and caps share one array of style slots, with the caps behind the profiles. Sub-linkages with
 * style numbers have to precede those with style values, because the numbers create the style
 * objects that the values are read into.
 */
#include "v7io/multilines/IsffMultiLine.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/linkages/IsffLinkageContent.h"

namespace
{
// With a count of 0 every index throws, so empty lists need no test of their own.
void checkIndex(OdUInt32 index, OdUInt32 count)
{
  if (index >= count)
    throw OdError(eInvalidIndex);
}
} // namespace

// The reference points into the point list; do not keep it across setNumPoints, which may move the
// elements.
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
  // Replaces the two kind bits and keeps the rest: flags 0x0105 with kind 2 become 0x0106.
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
  // Answers 0 for a point that does not exist, where getBreak and setNumBreaks throw.
  return pointIndex < m_points.size() ? m_points[pointIndex].breaks.size() : 0;
}

void CIsffMultiLine::setNumBreaks(OdUInt32 pointIndex, OdUInt32 count)
{
  pointAt(pointIndex).breaks.resize(count);
}

void CIsffMultiLine::setNumPatterns(OdUInt32 count)
{
  // Only the low byte of the count is used, so 257 leaves one pattern and 256 none. Patterns below
  // the new count are kept.
  const std::size_t n = count & 0xFFu;
  while (m_patterns.size() > n)
    m_patterns.pop_back();
  while (m_patterns.size() < n)
    m_patterns.emplace_back(new CPatternAttrib());
}

CPatternAttrib& CIsffMultiLine::patternAt(OdUInt32 index)
{
  // Reduced to the low byte like the count in setNumPatterns, so index 256 means pattern 0.
  const OdUInt32 i = index & 0xFFu;
  checkIndex(i, static_cast<OdUInt32>(m_patterns.size()));
  return *m_patterns[i];
}

I_dgPatternAttrib* CIsffMultiLine::getPattern(OdUInt32 index)
{
  // The record keeps ownership; the pointer is valid until setNumPatterns drops the pattern or the
  // record goes away.
  return &patternAt(index);
}

CPatternAttrib& CIsffMultiLine::addPattern(OdUInt8 flags, OdUInt8 length, OdUInt16 id)
{
  m_patterns.emplace_back(new CPatternAttrib(flags, length, id));
  return *m_patterns.back();
}

I_dgCustStyleAttrib* CIsffMultiLine::getLineStyle(OdUInt32 slot)
{
  // Null stands for three cases: no style was ever created, the slot is out of range, or the slot
  // is still empty.
  if (!m_lineStyles || slot >= kLineStyleSlots)
    return nullptr;
  return m_lineStyles[slot].get();
}

I_dgCustStyleAttrib* CIsffMultiLine::getOrCreateLineStyle(OdUInt32 slot)
{
  if (slot >= kLineStyleSlots)
    throw OdError(eInvalidIndex);
  // The array is made on first use, with empty slots, so a multiline without custom styles carries
  // just a null pointer.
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
  // Keeps the low byte, so 257 is stored as 1.
  m_fillColor = static_cast<OdUInt8>(color);
}

// ---------------------------------------------------------------------------
// Reading.

namespace
{
// Bytes per list entry: a profile is two 32-bit values; a point is 12 association bytes, a flags
// word and two count bytes; a break is two words and two 32-bit values.
constexpr OdUInt64 kProfileBytes = 8;
constexpr OdUInt64 kPointBytes = 16;
constexpr OdUInt64 kBreakBytes = 12;

// The values a sub-linkage of kind 3 or 5 announces for a line style: the
// D-floats of the file flag bits 16 (scale), 19, 20 (widths) and 21 or 22
// (shift), in that order.
void readStyleModifiers(IsffLinkageContent& c, CCustStyleAttrib& style)
{
  // The mask 0x00790000 used below is bits 16 and 19 to 22. Each value has to be read when its bit
  // is set, since the next one starts right behind it.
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
  // Bits 21 and 22 announce the same single value, so it is read once even when both are set.
  if (file & 0x00600000u)
    style.setShiftDistance(c.dfloat());
}

// The low four bits of `f` choose the kind. For a pattern `w` is its id; for the style kinds it is
// a mask of the lines or caps that have an entry.
void readSubLinkage(IsffLinkageContent& c, CIsffMultiLine& record, OdUInt8 l, OdUInt8 f, OdUInt16 w)
{
  // The mask has 16 bits, and slots from 16 on belong to the caps, so further profiles cannot have
  // a style.
  const OdUInt32 profiles = std::min<OdUInt32>(record.getNumProfiles(), 16);
  switch (f & 0x0F)
  {
  case 1:
    // The pattern joins the record before its content is read, so it stays there with what was
    // read if the content breaks off.
    readPatternContent(c, record.addPattern(f, l, w));
    break;
  case 2:
    // Bit j stands for profile j: a mask of 0x0005 holds two numbers, for profiles 0 and 2.
    for (OdUInt32 j = 0; j < profiles; ++j)
      if (w & (1u << j))
        record.getOrCreateLineStyle(j)->setStyleNumber(static_cast<OdUInt32>(c.offsetInt32()));
    break;
  case 3:
    // Values go only to styles that already exist, which is why kind 2 has to come earlier in the
    // element.
    for (OdUInt32 j = 0; j < profiles; ++j)
      if ((w & (1u << j)) && record.getLineStyle(j))
        readStyleModifiers(c, *static_cast<CCustStyleAttrib*>(record.getLineStyle(j)));
    break;
  case 4:
    // Caps use bits 1 to 3, not 0 to 2: bit 1 leads to slot 16 and bit 3 to slot 18.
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
  // Has to come first: it also brings the linkages, among which the vertex corrections are looked
  // up further down.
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
  // Stored directly, because setFillColorValue would also set the fill flag and so override the
  // flags word just read.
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
  // Measured before the lists are read, to be compared later with the size the lists account for.
  const OdUInt64 r = in.remainingInElement();

  // First pass: the break count of every point.
  in.requireCount(p, kProfileBytes);
  in.skip(p * kProfileBytes);
  in.requireCount(n, kPointBytes);
  // Summed from the points themselves, since one byte in the fixed part cannot hold every possible
  // total: 255 points with 255 breaks each make 65025.
  OdUInt64 b = 0;
  for (OdUInt32 i = 0; i < n; ++i)
  {
    // Skips the 12 association bytes and the flags word to reach the break count; the byte after
    // it is the first-break index.
    in.skip(14);
    b += in.readByte();
    in.readByte();
  }
  in.requireCount(b, kBreakBytes);
  // The lists were only measured so far; go back and read them after the sizes have been checked.
  in.seek(start);

  // Second pass.
  record->setNumProfiles(p);
  for (OdUInt32 j = 0; j < p; ++j)
  {
    OdInt32 offset = 0, symbology = 0;
    in.readNativeInt32(offset);
    in.readNativeInt32(symbology);
    // Offsets are stored as integers in file units; dividing by the divisor gives coordinate
    // units.
    record->setProfile(j, static_cast<OdUInt32>(symbology), offset / in.divisor());
  }
  record->setNumPoints(n);

  CVertexAttrib* vertex = dynamic_cast<CVertexAttrib*>(findLinkage(record->getAttributes(), kIsffVertexLinkage));
  if (vertex)
    vertex->makePoints(static_cast<int>(n));
  // Can be smaller than the number of points, so it is tested before each access below.
  const OdUInt32 deltas = vertex ? vertex->points().size() : 0;

  std::vector<OdUInt8> firstBreak(n, 0);
  for (OdUInt32 i = 0; i < n; ++i)
  {
    IsffStoredAssocPoint stored;
    in.readAssocPoint(stored);
    OdUInt32 kind = 0;
    // Called for the reference: the kind it answers comes from flags not yet read, and is taken
    // again below.
    IsffMultiLinePoint& point = record->getPoint(i, kind);
    point.flags = in.readWord();
    const OdUInt8 breaks = in.readByte();
    firstBreak[i] = in.readByte();
    point.breaks.resize(breaks);
    kind = point.flags & 3u;
    // Only kind 1 is resolved as an association; the other kinds hold plain coordinates.
    CIsffInStream::resolveAssocPoint(stored, point.point, kind == 1, in.divisor());
    if (vertex)
    {
      // A kind-2 point moves with the first point's correction taken off;
      // a correction that is missing moves nothing (the deltas did not fit
      // the points).
      if (i < deltas)
        addVertexDelta(point.point, vertex->points()[i], i > 0 && kind == 2 ? &vertex->points()[0] : nullptr);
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
      // Kept in file units, not divided like the profile offsets; writing therefore applies no
      // scale either.
      br.value3 = v;
      in.readNativeInt32(v);
      br.value4 = v;
    }
  }

  // Sub-linkages, only when the element holds more than the lists.
  if (r != kPointBytes * n + kProfileBytes * p + kBreakBytes * b)
  {
    // With 2 profiles, 3 points and 1 break the lists take 16 + 48 + 12 = 76 bytes; when exactly
    // that was left, the sub-linkage count is not even looked at.
    const OdUInt64 end = in.elementEnd();
    for (OdUInt32 k = 0; k < s; ++k)
    {
      const OdUInt64 at = in.position();
      // A header needs 4 bytes; fewer at the end of the element are not a sub-linkage.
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
      // A sub-linkage that claims to reach past the element ends the reading without any of its
      // content being used.
      if (next > end)
        break;
      if (l > 2)
      {
        // The content gets its own buffer, so reading too much fails there instead of running into
        // the next sub-linkage.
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
      // Goes by the length and not by what was consumed, which also passes over padding and
      // unknown kinds.
      in.seek(next);
    }
  }
  return in;
}

ISFF_DEFINE_RECORD_KIND(MultiLine, CIsffMultiLine, readMultiLine)

// ---------------------------------------------------------------------------
// Writing.

namespace
{
// Scale for fractions stored as integers: 1.0 becomes the largest 32-bit value.
constexpr double kUnit = 2147483647.0;
constexpr double kPi = 3.14159265358979323846;

void putNative(OdUInt8* at, OdInt32 v)
{
  // Writes the low byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
  // Shifting the unsigned value keeps negative numbers well defined.
  const OdUInt32 u = static_cast<OdUInt32>(v);
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<OdUInt8>(u >> (8 * i));
}

// The 12 stored bytes of a point block: the inverse of resolving it.
void formAssocPoint(const IsffAssocPoint& p, OdUInt16 flags, double scale, OdUInt8 (&b)[12])
{
  // Each association kind fills only some of the bytes; the others must not carry leftovers from
  // the stack.
  std::fill(b, b + 12, OdUInt8(0));
  const OdUInt32 kind = flags & 3u;
  // A point flagged as associated but without an association is stored as a plain point.
  if (kind != 1 || p.kind == IsffAssocPoint::kNone)
  {
    // A plain point: three native values, the last one's high byte where
    // associated points keep their kind.
    putNative(b, isffNearestInt32(p.x * scale));
    putNative(b + 4, isffNearestInt32(p.y * scale));
    putNative(b + 8, isffNearestInt32(p.z * scale));
    return;
  }
  // Associated points share this frame: the id in bytes 0 to 3 and the kind in byte 11. The cases
  // fill bytes 4 to 10 as they need.
  putNative(b, static_cast<OdInt32>(p.associationId));
  b[11] = static_cast<OdUInt8>(p.kind);
  auto word = [&b](int at, OdUInt16 v) {
    b[at] = static_cast<OdUInt8>(v & 0xFF);
    b[at + 1] = static_cast<OdUInt8>(v >> 8);
  };
  switch (p.kind)
  {
  case IsffAssocPoint::kLinear:
    word(4, p.linearVertex);
    word(6, p.linearNumerator);
    word(8, p.linearDenominator);
    break;
  case IsffAssocPoint::kIntersection:
  case IsffAssocPoint::kIntersection2:
    putNative(b + 4, static_cast<OdInt32>(p.secondAssociationId));
    // Both intersection kinds have the same layout, but only the second one uses byte 8.
    if (p.kind == IsffAssocPoint::kIntersection2)
      b[8] = p.intersectionIndex;
    b[9] = p.firstVertex;
    b[10] = p.secondVertex;
    break;
  case IsffAssocPoint::kArc:
    b[8] = static_cast<OdUInt8>(p.arcKeyPoint);
    // The angle is stored only for key point 0. It is turned from radians into degrees times
    // 360000, so a right angle becomes 32400000.
    if (p.arcKeyPoint == 0)
      putNative(b + 4, isffNearestInt32(p.arcAngle * 180.0 / kPi * 360000.0));
    break;
  case IsffAssocPoint::kMultiline:
    putNative(b + 4, isffNearestInt32(p.multilineOffset * kUnit));
    // Splits the packed value: the low byte goes to byte 8 and the next five bits to byte 9, so
    // 0xFA2B is stored as 2B and 1A.
    b[8] = static_cast<OdUInt8>(p.multilinePacked & 0xFF);
    b[9] = static_cast<OdUInt8>(((p.multilinePacked >> 8) & 0x0F) | ((p.multilinePacked >> 8) & 0x10));
    break;
  case IsffAssocPoint::kBSpline:
    putNative(b + 4, isffNearestInt32(p.bsplineParameter * kUnit));
    break;
  case IsffAssocPoint::kProjection:
    putNative(b + 4, isffNearestInt32(p.projectionFraction * kUnit));
    b[8] = static_cast<OdUInt8>(p.projectionVertex & 0x7F);
    break;
  default:
    break;
  }
  b[11] = static_cast<OdUInt8>(p.kind);
}

// Both bits, 16 and 23, have to be set; either one alone announces no custom style.
bool announcesStyle(OdUInt32 symbology)
{
  return (symbology & 0x00010000u) && (symbology & 0x00800000u);
}

// A sub-linkage: header, mask word, the content `fill` writes, zero words
// to a multiple of four words; its length byte counts them all.
template <class Fill> void subLinkage(IsffLinkageWriter& out, OdUInt8 flags, OdUInt16 mask, Fill fill)
{
  const std::size_t start = out.size();
  // Holds the place of the length byte, which is known only after `fill` has run.
  out.writeByte(0);
  out.writeByte(flags);
  out.writeWord(mask);
  fill();
  // Counts header and content together: 12 bytes are 6 words and are padded to 8.
  const std::size_t words = ((out.size() - start) / 2 + 3) / 4 * 4;
  out.padTo(start, words);
  // The length byte, now that the words are known.
  out.setByteAt(start, static_cast<OdUInt8>(words));
}

// The counterpart of readStyleModifiers: same mask, same order of values, so a change to one needs
// the same change in the other.
void writeStyleValues(IsffLinkageWriter& out, const CCustStyleAttrib& style)
{
  const OdUInt32 file = isffFileFlagsFromStyle(style.getStyleFlags()) & 0x00790000u;
  out.writeOffsetInt32(static_cast<OdInt32>(file));
  if (file & 0x00010000u)
    out.writeDFloat(style.getScale());
  if (file & 0x00080000u)
    out.writeDFloat(style.getStartWidth());
  if (file & 0x00100000u)
    out.writeDFloat(style.getEndWidth());
  if (file & 0x00600000u)
    out.writeDFloat(style.getShiftDistance());
}
} // namespace

void writeMultiLine(IsffLinkageWriter& out, CIsffMultiLine& record)
{
  const OdUInt32 p = record.getNumProfiles();
  const OdUInt32 n = record.getNumPoints();
  OdUInt32 breaks = 0;
  for (OdUInt32 i = 0; i < n; ++i)
    breaks += record.getNumBreaks(i);
  // These counts are stored in single bytes. The test stands before the first write, so a
  // multiline that is too large leaves the output untouched.
  if (p > 255 || n > 255 || breaks > 255 || record.getNumPatterns() > 255)
    throw OdError(eInvalidInput);

  out.writeDFloat(record.getReal1());
  out.writeDFloat(record.getReal2());
  for (int i = 0; i < 3; ++i)
    out.writeByte(record.threeBytes()[i]);
  out.writeByte(static_cast<OdUInt8>(p));
  out.writeByte(static_cast<OdUInt8>(n));
  const std::size_t subCountAt = out.size();
  out.writeByte(0); // the sub-linkages, counted below
  out.writeByte(static_cast<OdUInt8>(breaks));
  // The raw byte, because getFillColor answers -1 while the fill flag is clear and the stored
  // colour would be lost.
  out.writeByte(record.getStoredFillColor());
  out.writeWord(record.getFlags());
  for (int i = 0; i < 5; ++i)
    out.writeWord(static_cast<OdUInt16>(record.fiveWords()[i]));
  // Collected in an array because the cap symbologies are needed again below, to decide which caps
  // get a style sub-linkage.
  OdUInt32 cap[3] = {0, 0, 0};
  record.getCap1Symbology(cap[0]);
  record.getCap2Symbology(cap[1]);
  record.getCap3Symbology(cap[2]);
  for (OdUInt32 c : cap)
    out.writeNativeInt32(static_cast<OdInt32>(c));
  for (int i = 0; i < 8; ++i)
    out.writeWord(static_cast<OdUInt16>(record.eightWords()[i]));
  out.writeInt32(record.getInt32Value());
  OdUInt32 assocId = 0;
  record.getAssocId(assocId);
  out.writeNativeInt32(static_cast<OdInt32>(assocId));

  std::vector<OdUInt32> profileSymbology(p);
  for (OdUInt32 j = 0; j < p; ++j)
  {
    double offset = 0.0;
    record.getProfile(j, profileSymbology[j], offset);
    out.writeNativeInt32(isffNearestInt32(offset * out.scale()));
    out.writeNativeInt32(static_cast<OdInt32>(profileSymbology[j]));
  }
  // Running index of each point's first break: break counts 2, 0, 3 give 0, 2, 2.
  OdUInt32 first = 0;
  for (OdUInt32 i = 0; i < n; ++i)
  {
    OdUInt32 kind = 0;
    const IsffMultiLinePoint& point = record.getPoint(i, kind);
    OdUInt8 stored[12];
    formAssocPoint(point.point, point.flags, out.scale(), stored);
    for (OdUInt8 b : stored)
      out.writeByte(b);
    // Of the point's flags only the association kind is written.
    out.writeWord(static_cast<OdUInt16>(point.flags & 3u));
    out.writeByte(static_cast<OdUInt8>(point.breaks.size()));
    out.writeByte(static_cast<OdUInt8>(first));
    first += point.breaks.size();
  }
  // Going through the points in order matches the rising first-break indexes, by which the reader
  // assigns breaks to points.
  for (OdUInt32 i = 0; i < n; ++i)
    for (OdUInt32 k = 0; k < record.getNumBreaks(i); ++k)
    {
      const IsffMultiLineBreak& b = record.getBreak(i, k);
      out.writeWord(static_cast<OdUInt16>(b.value1));
      out.writeWord(static_cast<OdUInt16>(b.value2));
      out.writeNativeInt32(isffNearestInt32(b.value3));
      out.writeNativeInt32(isffNearestInt32(b.value4));
    }

  OdUInt32 subs = 0;
  for (OdUInt32 k = 0; k < record.getNumPatterns(); ++k)
  {
    const CPatternAttrib& pattern = record.patternAt(k);
    // Keeps the upper four flag bits and sets the kind to 1, so 0x10 becomes 0x11. The pattern's
    // id takes the place of the mask.
    subLinkage(out, static_cast<OdUInt8>((pattern.getFlags() & 0xF0) | 1), pattern.getId(),
               [&] { writePatternLinkage(out, pattern); });
    ++subs;
  }
  // The slots hold only CCustStyleAttrib objects, so the cast down from the interface is valid; an
  // empty slot stays null.
  auto styleOf = [&record](OdUInt32 slot) { return static_cast<CCustStyleAttrib*>(record.getLineStyle(slot)); };
  // The first mask marks caps that get a style number, the second those among them whose style
  // also has flags and so gets values.
  OdUInt16 capMask = 0, capValues = 0;
  for (OdUInt32 c = 0; c < 3; ++c)
    if (announcesStyle(cap[c]))
    {
      capMask = static_cast<OdUInt16>(capMask | (1u << (c + 1)));
      const CCustStyleAttrib* s = styleOf(CIsffMultiLine::kFirstCapSlot + c);
      if (s && s->getStyleFlags())
        capValues = static_cast<OdUInt16>(capValues | (1u << (c + 1)));
    }
  if (capMask)
  {
    subLinkage(out, 4, capMask, [&] {
      for (OdUInt32 c = 0; c < 3; ++c)
        if (capMask & (1u << (c + 1)))
        {
          const CCustStyleAttrib* s = styleOf(CIsffMultiLine::kFirstCapSlot + c);
          // A cap whose symbology announces a style without a style object still writes a number,
          // 0, because the reader expects one for each mask bit.
          out.writeOffsetInt32(static_cast<OdInt32>(s ? s->getStyleNumber() : 0));
        }
    });
    ++subs;
    // Written after the numbers and only together with them, since the reader needs the style
    // objects that the numbers create.
    if (capValues)
    {
      subLinkage(out, 5, capValues, [&] {
        for (OdUInt32 c = 0; c < 3; ++c)
          if (capValues & (1u << (c + 1)))
            writeStyleValues(out, *styleOf(CIsffMultiLine::kFirstCapSlot + c));
      });
      ++subs;
    }
  }
  OdUInt16 lineMask = 0, lineValues = 0;
  // The same scheme for the profile lines, but with bit j for profile j and no shift; the mask's
  // 16 bits end the loop for longer lists.
  for (OdUInt32 j = 0; j < p && j < 16; ++j)
    if (announcesStyle(profileSymbology[j]))
    {
      lineMask = static_cast<OdUInt16>(lineMask | (1u << j));
      const CCustStyleAttrib* s = styleOf(j);
      if (s && s->getStyleFlags())
        lineValues = static_cast<OdUInt16>(lineValues | (1u << j));
    }
  if (lineMask)
  {
    subLinkage(out, 2, lineMask, [&] {
      for (OdUInt32 j = 0; j < 16; ++j)
        if (lineMask & (1u << j))
        {
          const CCustStyleAttrib* s = styleOf(j);
          out.writeOffsetInt32(static_cast<OdInt32>(s ? s->getStyleNumber() : 0));
        }
    });
    ++subs;
    if (lineValues)
    {
      subLinkage(out, 3, lineValues, [&] {
        for (OdUInt32 j = 0; j < 16; ++j)
          if (lineValues & (1u << j))
            writeStyleValues(out, *styleOf(j));
      });
      ++subs;
    }
  }
  // The number of sub-linkages is settled only now, so it replaces the 0 written in the fixed
  // part.
  out.setByteAt(subCountAt, static_cast<OdUInt8>(subs));
  // Without element linkages: the record itself says so.
  record.setProperties(static_cast<OdUInt16>(record.getProperties() & ~0x0800u));
}
