// The split of a linkage area into linkage objects.
#include <memory>

#include "OdByteReader.h"
#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/linkages/IsffLinkageContent.h"
#include "v7io/linkages/IsffLinkages.h"
#include "v7io/linkages/IsffTextAttrib.h"

namespace
{
// 2^31 - 1: the scale of the quaternion values of rotations.
constexpr double kUnitScale = 2147483647.0;

// The constructor presets the flags and length of a newly made linkage; the file's own values
// replace them here, so the object keeps the header it was read with.
CBaseAttrib* readFillLinkage(IsffLinkageContent& c, OdUInt8 f, OdUInt8 l, OdUInt16)
{
  std::unique_ptr<CFillAttrib> a(new CFillAttrib());
  a->setFlags(f);
  a->setLengthByte(l);
  c.int32(); // read and not kept
  a->setFillColor(static_cast<OdUInt8>(c.word() & 0xFF));
  return a.release();
}

// The count is of 16-bit values, not of points: four vertices in 3D have 12. The values stay
// ungrouped until `makePoints` learns the vertex count. A count of zero or less still yields a
// linkage, with no values.
CBaseAttrib* readVertexLinkage(IsffLinkageContent& c, OdUInt8 f, OdUInt8 l, OdUInt16)
{
  std::unique_ptr<CVertexAttrib> a(new CVertexAttrib(f, l));
  const OdInt16 count = c.int16();
  // Only a first guess from the stream's dimension: `makePoints` falls back on it when neither
  // pairs nor triplets give the element's vertex count, and then overwrites it.
  a->setTripletFlag(c.is3d() ? 1 : 0);
  a->setKeptWord(c.word());
  if (count > 0)
  {
    c.requireCount(static_cast<OdUInt64>(count), 2);
    a->values().resize(static_cast<unsigned>(count));
    for (OdInt16 i = 0; i < count; ++i)
      a->values()[static_cast<unsigned>(i)] = c.int16();
  }
  return a.release();
}

CBaseAttrib* readCustomStyleLinkage(IsffLinkageContent& c, OdUInt8 f, OdUInt8 l, OdUInt16)
{
  std::unique_ptr<CCustStyleAttrib> a(new CCustStyleAttrib(f, l));
  a->setStyleNumber(static_cast<OdUInt32>(c.offsetInt32()));
  a->setStyleFlags(0);
  a->resetValues();
  // Length 3 means four words in all: header, id and the two of the style number. No flags word
  // follows, so the flags stay 0 and the values stay at their defaults.
  if (l == 3)
    return a.release();
  const OdUInt32 file = static_cast<OdUInt32>(c.offsetInt32());
  a->setStyleFlags(isffStyleFlagsFromFile(file));
  int real = 0, integer = 0;
  // The stream is read in step with the table, so the row order is the file order. With file flags
  // 0x00080000 the scale row reads nothing but still moves `real` to 1, and the next row's D-float
  // lands in the start width.
  for (const IsffStyleFlagRow& row : isffStyleFlagRows())
  {
    // The shift rows have two file bits; either or both announce one value, not two.
    const bool present = (file & row.fileBits) != 0;
    if (row.valueKind == 1)
    {
      const double v = present ? c.dfloat() : a->getRealValue(real);
      switch (real++)
      {
      case 0: a->setScale(v); break;
      case 1: a->setStartWidth(v); break;
      case 2: a->setEndWidth(v); break;
      default: a->setShiftDistance(v); break;
      }
    }
    else if (row.valueKind == 2)
    {
      if (present)
        a->setIntegerValue(integer, c.int32() / c.divisor());
      // Counted for absent rows too, so that each integer keeps the slot of its row.
      ++integer;
    }
  }
  return a.release();
}

} // namespace

// Reads the values in the one order the file has them; a bit that is clear consumes nothing and
// leaves the member of `a` as it was. With M = 0x0003 and N = 0 the content is two modifier words
// and two D-floats, 10 words, which with header and id make the 12 of `getLength`.
void readPatternContent(IsffLinkageContent& c, CPatternAttrib& a)
{
  const OdUInt16 m = c.word();
  const OdUInt16 n = c.word();
  a.setModifiers(m);
  a.setSecondModifiers(n);
  if (m & CPatternAttrib::kSpacing1)
    a.setSpacing1(c.dfloat());
  if (m & CPatternAttrib::kAngle1)
    a.setAngle1(c.dfloat());
  if (m & CPatternAttrib::kSpacing2)
    a.setSpacing2(c.dfloat());
  if (m & CPatternAttrib::kAngle2)
    a.setAngle2(c.dfloat());
  if (m & CPatternAttrib::kScale)
    a.setScale(c.dfloat());
  if (m & CPatternAttrib::kCell)
    a.setCellNameValue(static_cast<OdUInt32>(c.int32()));
  if (m & CPatternAttrib::kTolerance)
    a.setTolerance(c.nativeInt32() / c.divisor());
  // The mask covers style, weight and colour: any of the three bits announces the same single
  // word.
  if (m & CPatternAttrib::kSymbology)
    a.setPatternSymbology(c.word());
  if (m & CPatternAttrib::kRotation)
  {
    double q[4];
    for (double& v : q)
      v = c.nativeInt32() / kUnitScale;
    OdGeMatrix3d& r = a.rotation();
    // Starts from a fresh matrix, since the 2D branch sets only five entries and the others would
    // keep earlier values.
    r = OdGeMatrix3d();
    if (c.is3d())
      CIsffInStream::quaternionToMatrix(r, q[0], q[1], q[2], q[3]);
    else
    {
      // Only the 2x2 block is set; entry [2][2] = 0 tells the conversion so.
      r[0][0] = q[0];
      r[0][1] = q[1];
      r[1][0] = q[2];
      r[1][1] = q[3];
      r[2][2] = 0.0;
    }
  }
  if (m & CPatternAttrib::kOffset)
  {
    // Three separate statements, because C++ does not fix the order in which call arguments are
    // evaluated and the reads must go x, y, z. All three are stored in 2D as well.
    const double x = c.nativeInt32() / c.divisor();
    const double y = c.nativeInt32() / c.divisor();
    const double z = c.nativeInt32() / c.divisor();
    a.setOffset(OdGePoint3d(x, y, z));
  }
  if (m & CPatternAttrib::kHoleStyle)
    a.setHoleStyle(c.word());
  if (n & CPatternAttrib::kThirdDouble)
    a.setThirdDouble(c.dfloat());
  if (n & CPatternAttrib::kThirdShort)
    a.setThirdShort(c.word());
}

namespace
{

CBaseAttrib* readPatternLinkage(IsffLinkageContent& c, OdUInt8 f, OdUInt8 l, OdUInt16 id)
{
  std::unique_ptr<CPatternAttrib> a(new CPatternAttrib(f, l, id));
  readPatternContent(c, *a);
  return a.release();
}

CBaseAttrib* readAssociationLinkage(IsffLinkageContent& c, OdUInt8 f, OdUInt8 l, OdUInt16)
{
  std::unique_ptr<CAssocAttrib> a(new CAssocAttrib());
  a->setFlags(f);
  a->setLengthByte(l);
  a->setAssocId(static_cast<OdUInt32>(c.nativeInt32()));
  return a.release();
}

CBaseAttrib* readTextOptionsLinkage(IsffLinkageContent& c, OdUInt8 f, OdUInt8 l, OdUInt16)
{
  std::unique_ptr<CTextAttrib> a(new CTextAttrib(f, l));
  a->flags = c.word();
  const double unit = CTextAttrib::kDistanceUnit / c.divisor();
  if (a->flags & CTextAttrib::kDistance)
  {
    // One distance at most is stored here; the second flag only chooses which member receives it.
    const double v = c.nativeInt32() * unit;
    if (a->flags & CTextAttrib::kSecondDistance)
      a->distance2 = v;
    else
      a->distance1 = v;
  }
  if (a->flags & CTextAttrib::kAngle)
  {
    // The file counts 360000 steps to a degree. Angles above 90 are turned to their negative
    // equivalent: 126000000 gives 350, kept as -10.
    double degrees = c.nativeInt32() / 360000.0;
    if (degrees > 90.0)
      degrees -= 360.0;
    a->angle = degrees;
  }
  if ((a->flags & CTextAttrib::kThirdDistance) && !(a->flags & CTextAttrib::kNoThirdDistance))
  {
    // A linkage too short for the underline spacing does not have it.
    if (l < 7)
      a->flags = static_cast<OdUInt16>(a->flags & ~CTextAttrib::kThirdDistance);
    else
      a->distance3 = c.nativeInt32() * unit;
  }
  return a.release();
}

CBaseAttrib* readUnknownLinkage(IsffLinkageContent& c, OdUInt8 f, OdUInt8 l, OdUInt16 id)
{
  std::unique_ptr<CUnknownAttrib> a(new CUnknownAttrib(f, l, id));
  // Nothing of it is read by meaning: the linkage keeps all its words.
  a->bytes() = c.bytes();
  return a.release();
}

// One signature for all kinds lets the table hold them; readers that have no use for the id leave
// it unnamed. Each returns a new object that the caller owns.
typedef CBaseAttrib* (*LinkageReader)(IsffLinkageContent&, OdUInt8 flags, OdUInt8 length, OdUInt16 id);

struct LinkageKind
{
  OdUInt16 id;
  LinkageReader read;
};

// The user linkages read by meaning; every other id keeps its bytes.
const LinkageKind kLinkageKinds[] = {
  {kIsffFillLinkage, &readFillLinkage},
  {kIsffVertexLinkage, &readVertexLinkage},
  {kIsffCustomStyleLinkage, &readCustomStyleLinkage},
  {kIsffPatternLinkage, &readPatternLinkage},
  {kIsffAssociationLinkage, &readAssociationLinkage},
  {kIsffTextOptionsLinkage, &readTextOptionsLinkage},
};

// Never returns null, so `readLinkages` calls the result without a test.
LinkageReader readerOf(OdUInt16 id)
{
  for (const LinkageKind& kind : kLinkageKinds)
    if (kind.id == id)
      return kind.read;
  return &readUnknownLinkage;
}
} // namespace

// Each pass reads a header word and a second word, then bit 0x10 of the flags decides between a
// user linkage, handed to its reader, and a database linkage. Linkages found before the split ends
// stay in the list.
void readLinkages(CIsffInStream& in, CBaseAttribArray& list, OdUInt64 areaEnd)
{
  // Never past the element: the area ends with it.
  const OdUInt64 end = std::min<OdUInt64>(areaEnd, in.elementEnd());
  while (in.position() < end)
  {
    const OdUInt64 u = in.position();
    if (end - u < 4)
      break;
    const OdUInt8 l = in.readByte();
    const OdUInt8 f = in.readByte();
    const OdUInt16 id = in.readWord();
    // The length byte counts the words after the header word: 7 gives 16 bytes, eight words. This
    // test applies to database linkages too, though their length byte does not set where the next
    // one starts.
    const OdUInt64 next = u + 2 * static_cast<OdUInt64>(l) + 2;
    if (next > end)
      break;
    if (f & 0x10)
    {
      // A user linkage of no words after its header is the zero padding
      // of an area (or garbage): nothing after it can be trusted.
      if (l == 0)
        break;
      // Content that does not fit its own length is dropped (its words
      // stay in the record's raw linkage bytes) and the split goes on
      // after it.
      CBaseAttrib* linkage = nullptr;
      // A reader that throws midway frees its half-filled object through its `unique_ptr`, so only
      // the pointer needs resetting. Exceptions other than `OdError` leave the function.
      try
      {
        // The id word is already read, hence two bytes less: length 7 leaves 12. A length of 0
        // must be ruled out before this, as the unsigned subtraction would wrap.
        const OdBinaryData bytes = in.readBytes(2 * static_cast<OdUInt64>(l) - 2);
        IsffLinkageContent content(bytes, in);
        linkage = readerOf(id)(content, f, l, id);
      }
      catch (const OdError&)
      {
        linkage = nullptr;
      }
      if (linkage)
        addLinkage(list, linkage);
      // An absolute seek, so the next linkage is found whether the content was read whole, in part
      // or not at all.
      in.seek(next);
    }
    else
    {
      // A database linkage is four words whatever its length byte says.
      if (u + 8 > end)
        break;
      // For a database linkage the word read as `id` is the entity number. The two reads below
      // leave the stream at u + 8, so no seek is needed.
      std::unique_ptr<CDMRSAttrib> linkage(new CDMRSAttrib(f, l, id));
      linkage->setWord2(in.readWord());
      linkage->setWord3(in.readWord());
      addLinkage(list, linkage.release());
    }
  }
}
