// Dimensions written back in the layout their reader reads: the fixed
// settings, the points with their associations, the option blocks the
// record holds and the texts of the points.
#include <cmath>
#include <limits>
#include <string>

#include "OdError.h"
#include "v7io/IsffRadix50.h"
#include "v7io/dimensions/IsffDimension.h"
#include "v7io/linkages/IsffLinkages.h"
#include "v7io/writer/IsffOutStream.h"

namespace
{
// Rotation values and view values stand for value x 2147483647 and value
// x 2^31; beyond the 32-bit range they stop at its ends.
OdInt32 fraction(double value, double unit)
{
  // Truncation drops the fraction toward zero: 0.5 with unit 2147483647 gives 1073741823.5 and is
  // stored as 1073741823.
  const double v = std::trunc(value * unit);
  // Only NaN differs from itself. It would pass both range tests below, and casting it to an
  // integer is undefined, so it becomes 0.
  if (!(v == v))
    return 0;
  // A view value of exactly 1.0 reaches this: 1.0 x 2^31 is 2147483648, one past the largest
  // int32, and is stored as 2147483647.
  if (v >= 2147483647.0)
    return std::numeric_limits<OdInt32>::max();
  if (v <= -2147483648.0)
    return std::numeric_limits<OdInt32>::min();
  return static_cast<OdInt32>(v);
}

// The shifts the reader added to the points from the record's vertex
// linkage, in units: taken off again before the points are stored, since
// the linkage is written with the record and read a second time.
OdArray<IsffVertexShift> pointDeltas(CIsffDimension& record, OdUInt32 n, bool threeD)
{
  OdArray<IsffVertexShift> out;
  CVertexAttrib* vertices = dynamic_cast<CVertexAttrib*>(findLinkage(record.getAttributes(), kIsffVertexLinkage));
  if (!vertices)
    return out;
  // There may be fewer deltas than points. The loop still adds one shift per point, zero where no
  // delta exists, so the result is indexed like the points.
  const OdArray<IsffDeltaPoint> deltas = isffDimensionDeltas(*vertices, n, threeD);
  for (OdUInt32 i = 0; i < n; ++i)
  {
    // getPoint merges its bits into what the caller passes, so this has to start at 0 for the kind
    // in bits 0-1 to be right.
    OdUInt32 flags = 0;
    record.getPoint(i, flags);
    // A point of association kind 2 also passes the first point's delta; the first point itself
    // has no earlier one and takes the plain form.
    if (i > 0 && (flags & 3u) == 2 && i < deltas.size())
      out.push_back(isffVertexShift(deltas[i], &deltas[0]));
    else if (i < deltas.size())
      out.push_back(isffVertexShift(deltas[i]));
    else
      out.push_back(IsffVertexShift{0.0, 0.0, 0.0});
  }
  return out;
}

// One option block: its size word (words, head included) and type, then
// the body `fill` writes, which must fill the size exactly.
template <class Fill> void optionBlock(CIsffOutStream& out, OdUInt8 type, OdUInt8 words, Fill fill)
{
  const OdUInt64 start = out.tell();
  out.writeByte(words).writeByte(type);
  fill();
  // The list is walked by the size byte, so a body of another length would misplace the blocks
  // after it. The tolerance block shows the sum: head 2, word 2, six values of 4 and four bytes
  // make 32, which is 2 x 16.
  if (out.tell() - start != 2u * words)
    throw OdError(eInvalidInput);
}

void writeName(CIsffOutStream& out, OdUInt32 radix50)
{
  out.writeInt32(static_cast<OdInt32>(radix50));
}
} // namespace

void writeDimension(CIsffOutStream& out, CRecHeader* record)
{
  CIsffDimension* r = odIsffWritten<CIsffDimension>(record);
  const OdUInt32 n = r->getPointCount();
  // The count is stored in one byte, where 256 would become 0. This throws before the element is
  // begun.
  if (n > 255)
    throw OdError(eInvalidInput, OdString(L"a V7 dimension holds at most 255 points"));

  // The texts of the points, gathered before anything is written: each
  // point with text in its slots points at its first one.
  std::string texts;
  OdArray<OdUInt16> textStarts;
  for (OdUInt32 i = 0; i < n; ++i)
  {
    IsffDimPointTexts slots;
    r->getPointTexts(i, slots);
    const OdUInt16 flagsWord = r->pointFlagsWord(i);
    bool any = false;
    for (int s = 0; s < 6; ++s)
      any = any || ((flagsWord & (0x100u << s)) && !slots.texts[static_cast<std::size_t>(s)].isEmpty());
    // A point whose flagged slots are all empty stores no bytes and gets the "none" start.
    if (!any)
    {
      textStarts.push_back(0xFFFF);
      continue;
    }
    // 0xFFFF means no text, so the highest usable start is 0xFFFE. Only the start is limited; the
    // text itself may run past it.
    if (texts.size() >= 0xFFFF)
      throw OdError(eInvalidInput, OdString(L"the texts of a V7 dimension exceed their 16-bit starts"));
    textStarts.push_back(static_cast<OdUInt16>(texts.size()));
    // Once one slot has text, every flagged slot is written, an empty one as a lone zero byte, so
    // the strings stay in step with the slot bits. Slots 0 and 2 holding "A" and "BC" take five
    // bytes, and the next point with text starts 5 further on.
    for (int s = 0; s < 6; ++s)
    {
      if (!(flagsWord & (0x100u << s)))
        continue;
      const OdString& text = slots.texts[static_cast<std::size_t>(s)];
      for (int c = 0; c < text.getLength(); ++c)
        texts.push_back(static_cast<char>(text.getAt(c) & 0xFF));
      texts.push_back('\0');
    }
  }

  const OdUInt16 p = r->m_present;
  // This table feeds the block count in the fixed part, while the blocks are written by the
  // separate tests further down. A new block needs an entry in both, or the stored count no longer
  // matches the list.
  const OdUInt16 kOrder[] = {IsffDimOptionData::kTolerance, IsffDimOptionData::kTerminators,
                             IsffDimOptionData::kBlock3,    IsffDimOptionData::kBlock4,
                             IsffDimOptionData::kBlock5,    IsffDimOptionData::kBlock6,
                             IsffDimOptionData::kBlock7,    IsffDimOptionData::kPrefixSuffix,
                             IsffDimOptionData::kWorkingUnits, IsffDimOptionData::kTerminatorSymbology,
                             IsffDimOptionData::kView};
  OdUInt16 blocks = 0;
  for (OdUInt16 bit : kOrder)
    blocks = static_cast<OdUInt16>(blocks + ((p & bit) ? 1 : 0));

  // The output's dimension is used here, not the record's own flag, and the same choice governs
  // the rotation below.
  const OdArray<IsffVertexShift> deltas = pointDeltas(*r, n, out.is3d());

  out.beginElement(r);
  out.writeDisplayHeader(r);
  out.writeDFloat(r->m_real36);
  out.writeWord(r->m_word44);
  out.writeByte(r->m_byte46).writeByte(r->m_byte47).writeByte(r->m_byte48);
  out.writeByte(static_cast<OdUInt8>(n));
  out.writeWord(blocks);
  out.writeWord(r->m_word52);
  out.writeCharField(r->m_shortLabel, 2);
  out.writeUnitValue(r->m_t1).writeUnitValue(r->m_t2);
  out.writeByte(r->m_tb1).writeByte(r->m_tb2).writeByte(r->m_tx);
  out.writeByte(r->m_byte67).writeByte(r->m_byte68).writeByte(r->m_byte69);
  out.writeWord(r->m_fw);
  for (double v : r->m_values)
    out.writeUnitValue(v);
  out.writeOffsetInt32(static_cast<OdInt32>(r->m_f1));
  out.writeOffsetInt32(static_cast<OdInt32>(r->m_f2));
  out.writeInt32(r->m_assocId);

  // The rotation: a quaternion in 3D files, the upper-left two-by-two block
  // in 2D files.
  double q[4] = {r->m_rotation[0][0], r->m_rotation[0][1], r->m_rotation[1][0], r->m_rotation[1][1]};
  // In 2D the four matrix elements gathered above go out as they are; in 3D the quaternion
  // replaces all four.
  if (out.is3d())
    CIsffOutStream::matrixToQuaternion(r->m_rotation, q[0], q[1], q[2], q[3]);
  for (double v : q)
    out.writeNativeInt32(fraction(v, 2147483647.0));

  for (OdUInt32 i = 0; i < n; ++i)
  {
    OdUInt32 flags = 0;
    // This is a copy, so taking the shift off leaves the record unchanged and a second write gives
    // the same result.
    IsffAssocPoint point = *r->getPoint(i, flags);
    const OdUInt16 flagsWord = r->pointFlagsWord(i);
    const bool associative = (flagsWord & 3u) == 1;
    // Points of kind 1 keep their values unshifted. The size test also covers a record without a
    // vertex linkage, whose list is empty.
    if (!associative && i < deltas.size())
    {
      point.x -= deltas[i].x;
      point.y -= deltas[i].y;
      point.z -= deltas[i].z;
    }
    out.writeAssocPoint(CIsffOutStream::encodeAssocPoint(point, associative, out.scale()));
    out.writeUnitValue(r->getPointOffset(i));
    // The start comes from the texts gathered above, not from the record's stored start, because
    // the text bytes are laid out anew.
    out.writeWord(textStarts[i]);
    out.writeWord(flagsWord);
  }

  if (p & IsffDimOptionData::kTolerance)
    optionBlock(out, 1, 16, [&] {
      out.writeWord(0);
      for (double u : r->m_u)
        out.writeUnitValue(u);
      out.writeByte(r->m_x0).writeByte(0).writeByte(r->m_x1).writeByte(r->m_x2);
    });
  if (p & IsffDimOptionData::kTerminators)
    optionBlock(out, 2, 10, [&] {
      // Four kinds share one word, three bits each from the lowest up: kinds 1, 2, 0, 0 give 1 +
      // (2 << 3) = 17.
      OdUInt16 kinds = 0;
      for (int t = 0; t < 4; ++t)
        kinds = static_cast<OdUInt16>(kinds | ((r->m_terminators[static_cast<std::size_t>(t)].kind & 7u) << (3 * t)));
      out.writeWord(kinds);
      for (const IsffDimTerminator& term : r->m_terminators)
      {
        // The kind is masked as in the word just written, so body and stored kind agree. Either
        // branch fills four bytes, which keeps the block at 2 + 2 + 16 = 20.
        if ((term.kind & 7u) == 2)
        {
          // A cell terminator's name goes back into its Radix-50 code.
          OdString name;
          for (char c : term.chars)
          {
            if (!c)
              break;
            // Going through unsigned char keeps a byte above 127 from being sign-extended into
            // another character.
            name += static_cast<OdChar>(static_cast<unsigned char>(c));
          }
          OdUInt32 value = 0;
          // Six characters are the most that fit the 32-bit code, three to each 16-bit half, so a
          // seventh is cut off first.
          encodeRadix50(name.left(6), value);
          writeName(out, value);
        }
        else
          for (int b = 0; b < 4; ++b)
            out.writeByte(static_cast<OdUInt8>(term.chars[static_cast<std::size_t>(b)]));
      }
    });
  if (p & IsffDimOptionData::kBlock3)
    optionBlock(out, 3, 2, [&] { out.writeByte(r->m_a3).writeByte(r->m_b3); });
  if (p & IsffDimOptionData::kBlock4)
    optionBlock(out, 4, 2, [&] { out.writeByte(r->m_a4).writeByte(r->m_b4); });
  if (p & IsffDimOptionData::kBlock5)
    optionBlock(out, 5, 4, [&] {
      out.writeWord(0);
      // The code goes back as stored; the decoded text beside it is not encoded again.
      writeName(out, r->m_n5);
    });
  if (p & IsffDimOptionData::kBlock6)
    optionBlock(out, 6, 4, [&] {
      out.writeWord(0);
      writeName(out, r->m_n6);
    });
  if (p & IsffDimOptionData::kBlock7)
    optionBlock(out, 7, 2, [&] { out.writeByte(r->m_a7).writeByte(r->m_b7); });
  if (p & IsffDimOptionData::kPrefixSuffix)
    optionBlock(out, 8, 4, [&] {
      out.writeWord(0);
      for (OdUInt8 c : r->m_c)
        out.writeByte(c);
    });
  if (p & IsffDimOptionData::kWorkingUnits)
    optionBlock(out, 9, 8, [&] {
      out.writeInt32(r->m_units.subPerMaster).writeInt32(r->m_units.uorPerSub).writeWord(0);
      out.writeCharField(r->m_units.masterName, 2).writeCharField(r->m_units.subName, 2);
    });
  if (p & IsffDimOptionData::kTerminatorSymbology)
    optionBlock(out, 11, 4, [&] {
      out.writeWord(r->m_k11);
      out.writeOffsetInt32(static_cast<OdInt32>(r->m_l11));
    });
  if (p & IsffDimOptionData::kView)
    optionBlock(out, 12, 10, [&] {
      out.writeWord(0);
      // View values scale by 2^31 and not by the rotation's 2147483647, so 0.5 is stored as
      // 1073741824.
      for (double g : r->m_view)
        out.writeNativeInt32(fraction(g, 2147483648.0));
    });

  // The starts stored in the points count from the first byte written here, so nothing may come
  // between the last option block and these bytes.
  out.writeByteArray(reinterpret_cast<const OdUInt8*>(texts.data()), texts.size());
  out.finishDisplayPart(r);
}
