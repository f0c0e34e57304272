// Writing a linkage list back into the words of a linkage area.
#include <cmath>

#include "OdError.h"
#include "OdGeQuaternion.h"
#include "v7io/linkages/IsffLinkages.h"
#include "v7io/linkages/IsffTextAttrib.h"

namespace
{
// Maps a component in the range -1 to 1 onto a 32-bit integer: 1.0 is stored as 2147483647 and
// -1.0 as -2147483647.
constexpr double kUnitScale = 2147483647.0;

// The length in words, rounded up to a multiple of four: 3 gives 4 and 5 gives 8. The header's
// length byte and the padding both take it from here, so they agree.
std::size_t roundedLength(const CBaseAttrib& linkage)
{
  return (static_cast<std::size_t>(linkage.getLength()) + 3) / 4 * 4;
}
} // namespace

// Rounds halves upward, so 2.5 gives 3 and -2.5 gives -2. Values outside the 32-bit range stop at
// its nearer end, infinities included.
OdInt32 isffNearestInt32(double v)
{
  // Only NaN differs from itself. It would slip past both range tests below and reach a cast whose
  // result is undefined.
  if (!(v == v))
    return 0;
  const double r = std::floor(v + 0.5);
  if (r >= 2147483647.0)
    return 2147483647;
  if (r <= -2147483648.0)
    return static_cast<OdInt32>(-2147483647 - 1);
  return static_cast<OdInt32>(r);
}

// Overwrites one byte that was written earlier, for counts and lengths known only after their
// content. It cannot extend the output: an offset at or past the end throws.
void IsffLinkageWriter::setByteAt(std::size_t at, OdUInt8 v)
{
  if (at >= size())
    throw OdError(eInvalidIndex);
  // The end position is restored afterwards; otherwise the next write would land just behind the
  // patched byte.
  const OdUInt64 end = m_out.tell();
  m_out.seek(at);
  m_out.writeByte(v);
  m_out.seek(end);
}

// Here `start` is a byte offset and `words` counts 16-bit words, hence the factor 2. Content that
// is already longer is left as it is.
void IsffLinkageWriter::padTo(std::size_t start, std::size_t words)
{
  while (size() < start + 2 * words)
    m_out.writeByte(0);
}

// ---------------------------------------------------------------------------

void writeLinkageHeader(IsffLinkageWriter& out, const CBaseAttrib& linkage)
{
  // The length byte counts the words after the first one, so a linkage of 4 words stores 3.
  out.writeByte(static_cast<OdUInt8>(roundedLength(linkage) - 1));
  out.writeByte(linkage.getFlags());
  out.writeWord(linkage.getId());
}

void writeFillLinkage(IsffLinkageWriter& out, const CFillAttrib& linkage)
{
  // The value every drawing holds here, in the order the drawings hold
  // it: the word 0x0802, then 0x0001.
  out.writeNativeInt32(0x00010802);
  out.writeWord(linkage.getFillColor());
}

void writeAssociationLinkage(IsffLinkageWriter& out, const CAssocAttrib& linkage)
{
  out.writeNativeInt32(static_cast<OdInt32>(linkage.getAssocId()));
}

void writeUnknownLinkage(IsffLinkageWriter& out, const CUnknownAttrib& linkage)
{
  out.writeBytes(linkage.getBytes());
}

void writeVertexLinkage(IsffLinkageWriter& out, const CVertexAttrib& linkage)
{
  // The count word holds coordinate values, not points: 5 points store 15 in 3D and 10 in 2D. It
  // comes from getNumPoints while the loop walks points(), so the two have to agree.
  const int step = out.is3d() ? 3 : 2;
  out.writeWord(static_cast<OdUInt16>(linkage.getNumPoints() * step));
  out.writeWord(linkage.getKeptWord());
  for (const IsffDeltaPoint& p : linkage.points())
  {
    out.writeWord(static_cast<OdUInt16>(p.x));
    out.writeWord(static_cast<OdUInt16>(p.y));
    if (out.is3d())
      out.writeWord(static_cast<OdUInt16>(p.z));
  }
}

void writeCustomStyleLinkage(IsffLinkageWriter& out, const CCustStyleAttrib& linkage)
{
  out.writeOffsetInt32(static_cast<OdInt32>(linkage.getStyleNumber()));
  // Four words are just the header and the style number, so such a linkage has no flags or values.
  if (linkage.getLength() <= 4)
    return;
  const OdUInt32 style = linkage.getStyleFlags();
  out.writeOffsetInt32(static_cast<OdInt32>(isffFileFlagsFromStyle(style)));
  // Separate positions among the real and the integer rows of the flag table.
  int real = 0, integer = 0;
  for (const IsffStyleFlagRow& row : isffStyleFlagRows())
  {
    const bool present = (style & row.styleBits) != 0;
    if (row.valueKind == 1)
    {
      if (present)
        out.writeDFloat(linkage.getRealValue(real));
      // Advances for an absent value too, because the index names the row and not the values
      // written: if only the second real row is present, it is fetched with index 1.
      ++real;
    }
    else if (row.valueKind == 2)
    {
      if (present)
        out.writeInt32(isffNearestInt32(linkage.getIntegerValue(integer) * out.scale()));
      ++integer;
    }
  }
}

void writePatternLinkage(IsffLinkageWriter& out, const CPatternAttrib& linkage)
{
  // These two words are all that tells which values follow, so the order of the tests below is the
  // layout itself and must not change.
  const OdUInt16 m = linkage.getModifiers();
  const OdUInt16 n = linkage.getSecondModifiers();
  out.writeWord(m);
  out.writeWord(n);
  if (m & CPatternAttrib::kSpacing1)
    out.writeDFloat(linkage.getSpacing1());
  if (m & CPatternAttrib::kAngle1)
    out.writeDFloat(linkage.getAngle1());
  if (m & CPatternAttrib::kSpacing2)
    out.writeDFloat(linkage.getSpacing2());
  if (m & CPatternAttrib::kAngle2)
    out.writeDFloat(linkage.getAngle2());
  if (m & CPatternAttrib::kScale)
    out.writeDFloat(linkage.getScale());
  if (m & CPatternAttrib::kCell)
    out.writeInt32(static_cast<OdInt32>(linkage.getCellNameValue()));
  if (m & CPatternAttrib::kTolerance)
    out.writeNativeInt32(isffNearestInt32(linkage.getTolerance() * out.scale()));
  if (m & CPatternAttrib::kSymbology)
    out.writeWord(linkage.getPatternSymbology());
  if (m & CPatternAttrib::kRotation)
  {
    // Both forms fill four integers: a quaternion with w first in 3D, the upper left 2x2 part of
    // the matrix row by row in 2D.
    const OdGeMatrix3d& r = linkage.getRotation();
    double q[4];
    if (out.is3d())
    {
      // The stored matrix is the transpose of the quaternion's rotation.
      OdGeMatrix3d t;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          t[i][j] = r[j][i];
      const OdGeQuaternion quat(t);
      q[0] = quat.w;
      q[1] = quat.x;
      q[2] = quat.y;
      q[3] = quat.z;
    }
    else
    {
      q[0] = r[0][0];
      q[1] = r[0][1];
      q[2] = r[1][0];
      q[3] = r[1][1];
    }
    // A component of 0.5 becomes 1073741824 after rounding.
    for (double v : q)
      out.writeNativeInt32(isffNearestInt32(v * kUnitScale));
  }
  if (m & CPatternAttrib::kOffset)
  {
    const OdGePoint3d p = linkage.getOffset();
    out.writeNativeInt32(isffNearestInt32(p.x * out.scale()));
    out.writeNativeInt32(isffNearestInt32(p.y * out.scale()));
    out.writeNativeInt32(isffNearestInt32(p.z * out.scale()));
  }
  if (m & CPatternAttrib::kHoleStyle)
    out.writeWord(linkage.getHoleStyle());
  // The values announced by the second word follow all those of the first.
  if (n & CPatternAttrib::kThirdDouble)
    out.writeDFloat(linkage.getThirdDouble());
  if (n & CPatternAttrib::kThirdShort)
    out.writeWord(linkage.getThirdShort());
}

void writeTextOptionsLinkage(IsffLinkageWriter& out, const CTextAttrib& linkage)
{
  const OdUInt16 flags = linkage.flags;
  // Turns a spacing into file units: 0.6 becomes 100 times the writer's scale.
  const double unit = out.scale() / CTextAttrib::kDistanceUnit;
  out.writeWord(flags);
  // There is one slot for two spacings: kSecondDistance chooses which one fills it, and without
  // kDistance neither is written.
  if (flags & CTextAttrib::kDistance)
    out.writeNativeInt32(
      isffNearestInt32(((flags & CTextAttrib::kSecondDistance) ? linkage.distance2 : linkage.distance1) * unit));
  if (flags & CTextAttrib::kAngle)
  {
    // A negative angle is stored one turn higher: -90 becomes 270 and is written as 97200000.
    const double degrees = linkage.angle < 0 ? linkage.angle + 360.0 : linkage.angle;
    out.writeNativeInt32(isffNearestInt32(degrees * 360000.0));
  }
  // getLength tests the same pair of flags; change both together, or the length byte no longer
  // fits the content.
  if ((flags & CTextAttrib::kThirdDistance) && !(flags & CTextAttrib::kNoThirdDistance))
    out.writeNativeInt32(isffNearestInt32(linkage.distance3 * unit));
}

void writeLinkages(IsffLinkageWriter& out, const CBaseAttribArray& list)
{
  for (const CBaseAttrib* linkage : list)
  {
    if (!linkage)
      continue;
    // A database linkage is written whole here, as four words from its own stored header bytes,
    // without the common header or padding.
    if (const CDMRSAttrib* db = dynamic_cast<const CDMRSAttrib*>(linkage))
    {
      // In the order it is read: length byte low, flags byte high.
      out.writeByte(db->getLengthByte());
      out.writeByte(db->getFlags());
      out.writeWord(db->getWord1());
      out.writeWord(db->getWord2());
      out.writeWord(db->getWord3());
      continue;
    }
    // Taken before the header, because the linkage's length includes the header words.
    const std::size_t start = out.size();
    writeLinkageHeader(out, *linkage);
    if (const CFillAttrib* fill = dynamic_cast<const CFillAttrib*>(linkage))
      writeFillLinkage(out, *fill);
    else if (const CAssocAttrib* assoc = dynamic_cast<const CAssocAttrib*>(linkage))
      writeAssociationLinkage(out, *assoc);
    else if (const CVertexAttrib* vertex = dynamic_cast<const CVertexAttrib*>(linkage))
      writeVertexLinkage(out, *vertex);
    else if (const CCustStyleAttrib* style = dynamic_cast<const CCustStyleAttrib*>(linkage))
      writeCustomStyleLinkage(out, *style);
    else if (const CPatternAttrib* pattern = dynamic_cast<const CPatternAttrib*>(linkage))
      writePatternLinkage(out, *pattern);
    else if (const CTextAttrib* text = dynamic_cast<const CTextAttrib*>(linkage))
      writeTextOptionsLinkage(out, *text);
    else if (const CUnknownAttrib* unknown = dynamic_cast<const CUnknownAttrib*>(linkage))
      writeUnknownLinkage(out, *unknown);
    // Fills up to the length the header announced. A linkage that matches none of the casts above
    // becomes its header followed by zeros.
    out.padTo(start, roundedLength(*linkage));
  }
}


// ---------------------------------------------------------------------------
// Text options.

OdUInt32 CTextAttrib::getLength() const
{
  // Two header words and the flags word. With a distance and an angle the length is 7, which is
  // written as 8.
  OdUInt32 words = 3;
  if (flags & kDistance)
    words += 2;
  if (flags & kAngle)
    words += 2;
  if ((flags & kThirdDistance) && !(flags & kNoThirdDistance))
    words += 2;
  return words;
}

CTextAttrib* findTextOptions(const CBaseAttribArray& list)
{
  // Database linkages are ruled out before the id is looked at, and an entry with the right id but
  // another class does not end the search.
  for (CBaseAttrib* linkage : list)
    if (linkage && !linkage->isDatabaseLinkage() && linkage->getId() == kIsffTextOptionsLinkage)
      if (CTextAttrib* text = dynamic_cast<CTextAttrib*>(linkage))
        return text;
  return nullptr;
}

DG_TEXT_OPTIONS getTextOptions(const CBaseAttribArray& list)
{
  const CTextAttrib* text = findTextOptions(list);
  return text ? text->options() : DG_TEXT_OPTIONS();
}

void setTextOptions(CBaseAttribArray& list, const DG_TEXT_OPTIONS& options)
{
  // An existing linkage is updated even when the new flags are 0; it is not removed from the list.
  if (CTextAttrib* text = findTextOptions(list))
  {
    text->setOptions(options);
    return;
  }
  if (options.flags == 0)
    return;
  CTextAttrib* text = new CTextAttrib();
  text->setOptions(options);
  addLinkage(list, text);
}
