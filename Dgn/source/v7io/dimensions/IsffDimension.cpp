/*
 * Reads a dimension element into a CIsffDimension and gives access to its packed words through
 * grouped values. readDimension takes the display header, the fixed fields, the points, the option
 * blocks and the point texts in stored order, since the later parts depend on counts and flags
 * read earlier. The text flags and the dimension flags are both spread over the same four words,
 * so their setters change just the bits of their own runs. Option blocks are tracked by the
 * m_present mask, which tells which members hold a block's data. The accessors that take a point
 * index go through pointAt, which throws on an index out of range.
 */
#include "v7io/dimensions/IsffDimension.h"

#include <algorithm>
#include <cstring>

#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRadix50.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/linkages/IsffLinkages.h"

namespace
{
// The words the 64-bit dimension flags and the text flags are made of.
enum Source
{
  // The enumerators index the local words arrays of the flag getters and setters, so their order
  // has to stay that of {m_fw, m_f1, m_f2, m_tx}.
  kFW,
  kF1,
  kF2,
  kTX
};

// One run of bits: `width` bits of the packed value from bit `to` come
// from bit `from` of a source word.
struct BitRun
{
  // The run {2, kFW, 5, 3} moves bits 5 to 7 of FW to bits 2 to 4 of the packed value: FW = 0x00A0
  // holds 5 there and gives 5 << 2 = 0x14.
  int to;
  Source source;
  int from;
  int width;
};

// The dimension flags without their two odd bits (47 stored inverted, 55
// written to two places), which are handled beside the table.
constexpr BitRun kDimensionFlagRuns[] = {
  {0, kFW, 0, 2},   {2, kFW, 5, 3},   {5, kFW, 8, 1},   {6, kFW, 12, 3},  {9, kFW, 15, 1},
  {10, kF1, 16, 1}, {11, kF1, 19, 6}, {17, kF1, 27, 1}, {18, kF1, 28, 4}, {22, kF1, 0, 1},
  {23, kF1, 3, 1},  {25, kF1, 6, 3},  {28, kF1, 13, 1}, {29, kF2, 16, 15}, {44, kF2, 0, 3},
  {48, kF2, 3, 1},  {49, kF2, 6, 2},  {51, kF2, 10, 1}, {52, kF1, 1, 1},  {53, kF2, 11, 2},
  {55, kF2, 14, 1}, {56, kF2, 15, 1}, {57, kF1, 4, 1},
};

// These runs fill bits 0 to 13 of the text flags. Bit 4 of F1 is shared: it is text flag 11 here
// and dimension flag 57 in the table above, so setting either one changes the other.
constexpr BitRun kTextFlagRuns[] = {
  {0, kF1, 17, 2}, {2, kF1, 25, 2}, {4, kF1, 2, 1}, {5, kTX, 0, 4},
  {9, kTX, 5, 1},  {10, kTX, 6, 1}, {11, kF1, 4, 1}, {12, kF2, 8, 2},
};

// Shifting a 64-bit value by 64 is undefined, hence the separate case for full width. A width of 3
// gives 7.
constexpr OdUInt64 lowBits(int width) { return width >= 64 ? ~0ull : ((1ull << width) - 1ull); }

// A unit value: a native int32 over the reader's divisor.
double readUnitValue(CIsffInStream& in)
{
  OdInt32 v = 0;
  in.readNativeInt32(v);
  return static_cast<double>(v) / in.divisor();
}

void checkIndex(OdUInt32 index, std::size_t count)
{
  // An index equal to the count is refused as well, so with no points there is no valid index.
  if (index >= count)
    throw OdError(eInvalidIndex);
}

// A Radix-50 name as the characters of a terminator (six at most).
void namedChars(const OdString& name, std::array<char, 7>& chars)
{
  // Zeroing all seven places first leaves a name of up to six characters with a zero behind it,
  // which is where charsText stops.
  chars.fill(0);
  for (int i = 0; i < name.getLength() && i < 7; ++i)
    chars[static_cast<std::size_t>(i)] = static_cast<char>(name[i] & 0xFF);
}

OdString charsText(const std::array<char, 7>& chars)
{
  OdString out;
  for (char c : chars)
  {
    if (!c)
      break;
    // The step through unsigned char keeps a byte above 127 from being sign-extended: 0xE9 becomes
    // the character 0x00E9.
    out += static_cast<OdChar>(static_cast<unsigned char>(c));
  }
  return out;
}

OdUInt32 encodedName(const OdString& text, OdUInt32 previous)
{
  // The code in use is the starting value, so it stays in place if encodeRadix50 stores nothing
  // for the text.
  OdUInt32 value = previous;
  encodeRadix50(text, value);
  return value;
}
} // namespace

// --- the record ---------------------------------------------------------------

CIsffDimension::CIsffDimension()
  : CDispHeader(0x2101)
{
  // Class 3 in the low four bits of the properties word.
  setProperties(3);
}

bool CIsffDimension::getAssocId(OdUInt32& id) const
{
  // The id is reported as present whatever its value, so zero comes back as an id and not as a
  // missing one.
  id = static_cast<OdUInt32>(m_assocId);
  return true;
}

void CIsffDimension::setAssocId(OdUInt32 id)
{
  m_assocId = static_cast<OdInt32>(id);
}

// The reference points into m_points, so it must not be kept across setPointCount, which may move
// the points.
const CIsffDimension::PointData& CIsffDimension::pointAt(OdUInt32 index) const
{
  checkIndex(index, m_points.size());
  return m_points[index];
}

CIsffDimension::PointData& CIsffDimension::pointAt(OdUInt32 index)
{
  checkIndex(index, m_points.size());
  return m_points[index];
}

OdUInt16 CIsffDimension::pointFlagsWord(OdUInt32 index) const { return pointAt(index).flagsWord; }
OdUInt16 CIsffDimension::pointTextStart(OdUInt32 index) const { return pointAt(index).textStart; }

void CIsffDimension::getTextInfo(IsffDimTextInfo& info) const
{
  info.t1 = m_t1;
  info.t2 = m_t2;
  info.tb1 = m_tb1;
  info.tb2 = m_tb2;
  const OdUInt32 words[] = {m_fw, m_f1, m_f2, m_tx};
  // Bits 14 and up stay as the caller passed them in, so textFlags must hold a value before the
  // call.
  OdUInt32 flags = info.textFlags & ~0x3FFFu;
  for (const BitRun& r : kTextFlagRuns)
    flags |= static_cast<OdUInt32>(((words[r.source] >> r.from) & lowBits(r.width)) << r.to);
  info.textFlags = flags;
}

void CIsffDimension::setTextInfo(const IsffDimTextInfo& info)
{
  m_t1 = info.t1;
  m_t2 = info.t2;
  m_tb1 = info.tb1;
  m_tb2 = info.tb2;
  OdUInt32 words[] = {m_fw, m_f1, m_f2, m_tx};
  // Each run is cleared in its word and then filled, and the other bits of the word stay. Text
  // flags 0x60 hold 3 from bit 5 on, so the run {5, kTX, 0, 4} puts 3 into the low four bits of
  // TX.
  for (const BitRun& r : kTextFlagRuns)
  {
    const OdUInt32 mask = static_cast<OdUInt32>(lowBits(r.width) << r.from);
    words[r.source] = (words[r.source] & ~mask) |
                      ((static_cast<OdUInt32>((info.textFlags >> r.to) & lowBits(r.width)) << r.from) & mask);
  }
  m_fw = static_cast<OdUInt16>(words[kFW]);
  m_f1 = words[kF1];
  m_f2 = words[kF2];
  m_tx = static_cast<OdUInt8>(words[kTX]);
}

// Repacks the point's flags word: bits 0 and 1 stay, the six text slot bits 8 to 13 go to 2 to 7,
// bit 5 goes to 8, bit 4 to 9, and bits 6, 7 and 14 become a code from 0 to 4 in bits 10 to 12.
// The word 0x0142 gives 2 + 4 + 0x400 = 0x406. The pointer returned is into m_points and ends with
// the next resize.
const IsffDimPoint* CIsffDimension::getPoint(OdUInt32 index, OdUInt32& flags) const
{
  const PointData& p = pointAt(index);
  const OdUInt32 w = p.flagsWord;
  OdUInt32 f = w & 3u;
  f |= ((w >> 8) & 0x3Fu) << 2;
  f |= ((w >> 5) & 1u) << 8;
  f |= ((w >> 4) & 1u) << 9;
  const bool b6 = (w & 0x40u) != 0, b7 = (w & 0x80u) != 0;
  OdUInt32 code = 0;
  // Bit 14 turns bit 7 alone from code 2 into code 3, and gives code 2 with the other settings of
  // bits 6 and 7. Code 2 thus has several stored forms, of which setPoint writes 0x0080.
  if (w & 0x4000u)
    code = (b7 && !b6) ? 3 : 2;
  else
    code = b6 && b7 ? 4 : b7 ? 2 : b6 ? 1 : 0;
  f |= code << 10;
  // The caller's bits from 13 up are kept, so flags has to be initialised before the call.
  flags = (flags & ~0x1FFFu) | f;
  return &p.point;
}

// The reverse of getPoint. Bits 2, 3 and 15 of the stored word have no place in the packed flags
// and keep their values.
void CIsffDimension::setPoint(OdUInt32 index, const IsffDimPoint& point, OdUInt32 flags)
{
  PointData& p = pointAt(index);
  p.point = point;
  OdUInt32 w = p.flagsWord;
  w = (w & ~3u) | (flags & 3u);
  w = (w & ~0x3F00u) | (((flags >> 2) & 0x3Fu) << 8);
  w = (w & ~0x20u) | (((flags >> 8) & 1u) << 5);
  w = (w & ~0x10u) | (((flags >> 9) & 1u) << 4);
  static const OdUInt32 kCodeBits[5] = {0x0000u, 0x0040u, 0x0080u, 0x4080u, 0x00C0u};
  const OdUInt32 code = (flags >> 10) & 7u;
  // The codes 5 to 7 have no stored form, so they leave bits 6, 7 and 14 as they are.
  if (code <= 4)
    w = (w & ~0x40C0u) | kCodeBits[code];
  p.flagsWord = static_cast<OdUInt16>(w);
}

void CIsffDimension::getPointTexts(OdUInt32 index, IsffDimPointTexts& texts) const
{
  // A slot whose bit is clear comes back empty even when a text is stored for it, so texts left
  // over from an earlier state do not show.
  const PointData& p = pointAt(index);
  for (int slot = 0; slot < 6; ++slot)
    texts.texts[static_cast<std::size_t>(slot)] =
      (p.flagsWord & (0x100u << slot)) ? p.texts.texts[static_cast<std::size_t>(slot)] : OdString();
}

void CIsffDimension::setPointTexts(OdUInt32 index, const IsffDimPointTexts& texts)
{
  // The slot bits are not touched: a new text shows in getPointTexts once setPoint has set its
  // bit, which is bit 2 + slot of the packed flags.
  pointAt(index).texts = texts;
}

double CIsffDimension::getPointOffset(OdUInt32 index) const { return pointAt(index).offset; }
void CIsffDimension::setPointOffset(OdUInt32 index, double offset) { pointAt(index).offset = offset; }

void CIsffDimension::setValueBlock(const double* values)
{
  // The pointer must lead to nine values; a null one throws before anything is changed.
  if (!values)
    throw OdError(eInvalidInput);
  std::copy(values, values + 9, m_values.begin());
}

void CIsffDimension::setPointCount(OdUInt32 count)
{
  // Points below the new count keep their data, and added ones start as a default PointData.
  m_points.resize(count, PointData());
}

void CIsffDimension::setShortLabel(const OdString& label)
{
  // The field holds two characters.
  m_shortLabel = label.left(2);
}

void CIsffDimension::setDimRotation(const double* values)
{
  if (!values)
    throw OdError(eInvalidInput);
  // The nine values are taken row by row, so values[5] lands in row 1, column 2. Starting from
  // identity clears whatever the matrix held outside these cells.
  m_rotation.setToIdentity();
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      m_rotation[row][col] = values[row * 3 + col];
}

OdUInt64 CIsffDimension::getDimensionFlags() const
{
  const OdUInt32 words[] = {m_fw, m_f1, m_f2, m_tx};
  OdUInt64 flags = 0;
  for (const BitRun& r : kDimensionFlagRuns)
    flags |= ((static_cast<OdUInt64>(words[r.source]) >> r.from) & lowBits(r.width)) << r.to;
  // The stored bit means the opposite of the flag, so words that are all zero give a flags value
  // of 1 << 47 and not 0.
  if (!(m_f2 & 0x80000000u))
    flags |= 1ull << 47;
  return flags;
}

void CIsffDimension::setDimensionFlags(OdUInt64 flags)
{
  OdUInt32 words[] = {m_fw, m_f1, m_f2, m_tx};
  for (const BitRun& r : kDimensionFlagRuns)
  {
    const OdUInt32 mask = static_cast<OdUInt32>(lowBits(r.width) << r.from);
    words[r.source] =
      (words[r.source] & ~mask) | ((static_cast<OdUInt32>((flags >> r.to) & lowBits(r.width)) << r.from) & mask);
  }
  // Bit 47 is stored inverted; bit 55 goes to F2 bit 13 as well as 14.
  if (flags & (1ull << 47))
    words[kF2] &= ~0x80000000u;
  else
    words[kF2] |= 0x80000000u;
  if (flags & (1ull << 55))
    words[kF2] |= 0x2000u;
  else
    words[kF2] &= ~0x2000u;
  // TX is not written back, because no run of the dimension flags draws on it.
  m_fw = static_cast<OdUInt16>(words[kFW]);
  m_f1 = words[kF1];
  m_f2 = words[kF2];
}

void CIsffDimension::getOptionData(IsffDimOptionData& d) const
{
  // The defaults cover just these members. For blocks 5, 6, 9 and 12 the caller's old values stay
  // when the block is absent, so d.present must be checked before n5, n6, units or the view
  // members are used.
  d.present = 0;
  d.k11 = 0;
  d.l11 = 0;
  d.u.fill(0.0);
  d.x0 = d.x1 = d.x2 = 0;
  for (IsffDimTerminator& t : d.terminators)
  {
    t.kind = 0;
    t.chars[0] = 0;
  }
  d.present = m_present;
  const OdUInt16 p = m_present;
  // The same visitor serves setOptionData: the record's member is the first argument in both
  // calls, and the lambda decides which side is assigned.
  eachPlainBlock(*this, d, [](const auto& mine, auto& theirs) { theirs = mine; });
  if (p & IsffDimOptionData::kTerminators)
    d.terminators = m_terminators;
  if (p & IsffDimOptionData::kBlock5)
    d.n5 = m_n5Text;
  if (p & IsffDimOptionData::kBlock6)
    d.n6 = m_n6Text;
  if (p & IsffDimOptionData::kWorkingUnits)
    d.units = m_units;
  if (p & IsffDimOptionData::kView)
  {
    // The four view values fill the upper left 2 by 2 cells row by row, and negatedView holds them
    // in the same order with the sign changed.
    d.viewTransform.setToIdentity();
    d.viewTransform[0][0] = m_view[0];
    d.viewTransform[0][1] = m_view[1];
    d.viewTransform[1][0] = m_view[2];
    d.viewTransform[1][1] = m_view[3];
    for (int i = 0; i < 4; ++i)
      d.negatedView[static_cast<std::size_t>(i)] = -m_view[static_cast<std::size_t>(i)];
  }
}

void CIsffDimension::setOptionData(const IsffDimOptionData& d)
{
  // The members of blocks 9 and 12 are the file's own and are not taken.
  m_present = d.present;
  // Terminators and names whose bit is clear keep their old members here, but getOptionData stops
  // handing them out.
  const OdUInt16 p = d.present;
  eachPlainBlock(*this, d, [](auto& mine, const auto& theirs) { mine = theirs; });
  if (p & IsffDimOptionData::kTerminators)
  {
    m_terminators = d.terminators;
    // Cell names go back through their Radix-50 code, so that they read as
    // a writer would store them.
    for (IsffDimTerminator& t : m_terminators)
      if (t.kind == 2)
      {
        // The characters are replaced only if the encoding succeeds; otherwise they stay as the
        // caller gave them.
        OdUInt32 value = 0;
        if (encodeRadix50(charsText(t.chars), value) == 0)
          namedChars(decodeRadix50(value), t.chars);
      }
  }
  if (p & IsffDimOptionData::kBlock5)
  {
    m_n5 = encodedName(d.n5, m_n5);
    // The text is decoded from the code just stored, so the two agree even where the encoding
    // changed the name that was passed in.
    m_n5Text = decodeRadix50(m_n5);
  }
  if (p & IsffDimOptionData::kBlock6)
  {
    m_n6 = encodedName(d.n6, m_n6);
    m_n6Text = decodeRadix50(m_n6);
  }
}

// --- reading ----------------------------------------------------------------

namespace
{
// The body of one option block (the reader after its two head bytes).
// Blocks whose size is not the one of their type are passed over.
struct OptionReader
{
  CIsffInStream& in;
  // The size is in 16-bit words and includes the two head bytes, as the step to the next block
  // shows. A block of 4 words has 8 bytes, of which 6 are left for the body.
  OdUInt8 size;

  bool sized(OdUInt8 words) const { return size == words; }
};
} // namespace

// Gives the deltas of n points. In a 2D file the linkage may still hold three numbers for each
// point although it is split into pairs. For n = 4 that is 12 numbers formed as 6 pairs, and since
// 6 * 2 / 3 = 4 they are regrouped into 4 triplets. In all other cases the deltas are returned as
// formed.
OdArray<IsffDeltaPoint> isffDimensionDeltas(CVertexAttrib& vertices, OdUInt32 n, bool threeD)
{
  vertices.makePoints(static_cast<int>(n));
  OdArray<IsffDeltaPoint> deltas = vertices.points();
  const OdUInt32 formed = deltas.size();
  if (threeD || vertices.getTripletFlag() || formed <= n || (formed * 2) / 3 != n)
    return deltas;
  OdArray<OdInt16> flat;
  for (const IsffDeltaPoint& d : deltas)
  {
    flat.push_back(d.x);
    flat.push_back(d.y);
  }
  OdArray<IsffDeltaPoint> regrouped;
  for (OdUInt32 k = 0; k < flat.size(); k += 3)
  {
    IsffDeltaPoint d;
    d.x = flat[k];
    // The numbers need not divide by three: 7 pairs also pass the test for n = 4, and the fifth
    // triplet made from their 14 numbers gets a zero z.
    d.y = k + 1 < flat.size() ? flat[k + 1] : 0;
    d.z = k + 2 < flat.size() ? flat[k + 2] : 0;
    regrouped.push_back(d);
  }
  return regrouped;
}

CIsffInStream& readDimension(CIsffInStream& in, CIsffDimension* r)
{
  if (!r)
    throw OdError(eInvalidInput);
  in.readDisplayHeader(r);
  in.readDFloat(r->m_real36);
  r->m_word44 = in.readWord();
  r->m_byte46 = in.readByte();
  r->m_byte47 = in.readByte();
  r->m_byte48 = in.readByte();
  // The point count is a single byte, so a dimension has at most 255 points, while the count of
  // option blocks is a full word.
  const OdUInt32 n = in.readByte();
  const OdUInt32 m = in.readWord();
  r->m_word52 = in.readWord();
  in.readCharField(r->m_shortLabel, 2);

  r->m_3d = in.is3d();
  r->m_t1 = readUnitValue(in);
  r->m_t2 = readUnitValue(in);
  r->m_tb1 = in.readByte();
  r->m_tb2 = in.readByte();
  r->m_tx = in.readByte();
  r->m_byte67 = in.readByte();
  r->m_byte68 = in.readByte();
  r->m_byte69 = in.readByte();
  r->m_fw = in.readWord();
  for (double& v : r->m_values)
    v = readUnitValue(in);
  OdInt32 f1 = 0, f2 = 0;
  in.readOffsetInt32(f1);
  in.readOffsetInt32(f2);
  r->m_f1 = static_cast<OdUInt32>(f1);
  r->m_f2 = static_cast<OdUInt32>(f2);
  in.readInt32(r->m_assocId);

  // The same four numbers have two meanings: a quaternion in a 3D file, the rows of a 2 by 2
  // matrix in a 2D one. That is why m_3d is set before this point. The divisor makes the largest
  // int32 exactly 1.0.
  double q[4];
  for (double& v : q)
  {
    OdInt32 raw = 0;
    in.readNativeInt32(raw);
    v = static_cast<double>(raw) / 2147483647.0;
  }
  r->m_rotation.setToIdentity();
  if (r->m_3d)
    CIsffInStream::quaternionToMatrix(r->m_rotation, q[0], q[1], q[2], q[3]);
  else
  {
    r->m_rotation[0][0] = q[0];
    r->m_rotation[0][1] = q[1];
    r->m_rotation[1][0] = q[2];
    r->m_rotation[1][1] = q[3];
  }

  // Points are checked against the element before anything is made for
  // them.
  in.requireCount(n, 20);
  r->m_points.resize(n, CIsffDimension::PointData());

  // Points may carry a delta of their own in a vertex linkage, in 1/32767
  // of a unit.
  CVertexAttrib* vertices = dynamic_cast<CVertexAttrib*>(findLinkage(r->getAttributes(), kIsffVertexLinkage));
  OdArray<IsffDeltaPoint> deltas;
  if (vertices)
  {
    deltas = isffDimensionDeltas(*vertices, n, r->m_3d);
  }

  for (OdUInt32 i = 0; i < n; ++i)
  {
    CIsffDimension::PointData& p = r->m_points[i];
    // The stored form is held back until the flags word has been read, because its low two bits
    // decide how it is resolved: the value 1 marks an associated point.
    IsffStoredAssocPoint stored;
    in.readAssocPoint(stored);
    p.offset = readUnitValue(in);
    p.textStart = in.readWord();
    p.flagsWord = in.readWord();
    CIsffInStream::resolveAssocPoint(stored, p.point, (p.flagsWord & 3u) == 1, in.divisor());
    if (vertices)
    {
      const OdUInt32 count = deltas.size();
      // The first point has none before it to measure from, so it is handled as an absolute one
      // even if its flags say 2. A relative point must have a delta, while an absolute one beyond
      // the list just goes without.
      if (i > 0 && (p.flagsWord & 3u) == 2)
      {
        // Relative points measure from the first point's delta.
        if (i >= count)
          throw OdError(eInvalidIndex);
        addVertexDelta(p.point, deltas[i], &deltas[0]);
      }
      else if (i < count)
        addVertexDelta(p.point, deltas[i]);
    }
  }

  r->m_present = 0;
  const OdUInt64 end = in.elementEnd();
  // Reading stops at the stated count or at the end of the element, whichever comes first. The
  // text bytes begin where this loop leaves the stream.
  for (OdUInt32 j = 0; j < m && in.position() < end; ++j)
  {
    const OdUInt64 start = in.position();
    const OdUInt8 size = in.readByte();
    const OdUInt8 type = in.readByte();
    // A size of 0 would never move on: the list ends there.
    if (size == 0)
      break;
    const OptionReader o{in, size};
    switch (type)
    {
    case 1:
      // A block of another size leaves its members and its present bit alone, and the seek after
      // the switch moves past it. This break leaves the switch, not the loop.
      if (!o.sized(16))
        break;
      in.skip(2);
      for (double& u : r->m_u)
        u = readUnitValue(in);
      r->m_x0 = in.readByte();
      in.skip(1);
      r->m_x1 = in.readByte();
      r->m_x2 = in.readByte();
      r->m_present |= IsffDimOptionData::kTolerance;
      break;
    case 2:
    {
      const OdUInt16 kinds = in.readWord();
      for (int t = 0; t < 4; ++t)
      {
        IsffDimTerminator& term = r->m_terminators[static_cast<std::size_t>(t)];
        // Three bits for each terminator, the first lowest: kinds = 0x0011 gives kind 1 to the
        // first and kind 2 to the second. Each one takes four bytes of the body in either form, so
        // the next starts in the right place.
        term.kind = (kinds >> (3 * t)) & 7u;
        term.chars.fill(0);
        if (term.kind == 2)
        {
          OdUInt32 name = 0;
          in.readUInt32(name);
          namedChars(decodeRadix50(name), term.chars);
        }
        else
          for (int b = 0; b < 4; ++b)
            term.chars[static_cast<std::size_t>(b)] = static_cast<char>(in.readByte());
      }
      r->m_present |= IsffDimOptionData::kTerminators;
      break;
    }
    case 3:
    case 4:
    case 7:
    {
      if (!o.sized(2))
        break;
      const OdUInt8 a = in.readByte(), b = in.readByte();
      if (type == 3)
      {
        r->m_a3 = a;
        r->m_b3 = b;
        r->m_present |= IsffDimOptionData::kBlock3;
      }
      else if (type == 4)
      {
        r->m_a4 = a;
        r->m_b4 = b;
        r->m_present |= IsffDimOptionData::kBlock4;
      }
      else
      {
        r->m_a7 = a;
        r->m_b7 = b;
        r->m_present |= IsffDimOptionData::kBlock7;
      }
      break;
    }
    case 5:
    case 6:
    {
      if (!o.sized(4))
        break;
      // Two head bytes, two skipped ones and the four of the name make up the 8 bytes that
      // sized(4) asks for.
      in.skip(2);
      OdUInt32 name = 0;
      in.readUInt32(name);
      if (type == 5)
      {
        r->m_n5 = name;
        r->m_n5Text = decodeRadix50(name);
        r->m_present |= IsffDimOptionData::kBlock5;
      }
      else
      {
        r->m_n6 = name;
        r->m_n6Text = decodeRadix50(name);
        r->m_present |= IsffDimOptionData::kBlock6;
      }
      break;
    }
    case 8:
      if (!o.sized(4))
        break;
      in.skip(2);
      for (OdUInt8& c : r->m_c)
        c = in.readByte();
      r->m_present |= IsffDimOptionData::kPrefixSuffix;
      break;
    case 9:
      in.readInt32(r->m_units.subPerMaster);
      in.readInt32(r->m_units.uorPerSub);
      in.skip(2);
      in.readCharField(r->m_units.masterName, 2);
      in.readCharField(r->m_units.subName, 2);
      r->m_present |= IsffDimOptionData::kWorkingUnits;
      break;
    case 11:
    {
      r->m_k11 = in.readWord();
      OdInt32 l = 0;
      in.readOffsetInt32(l);
      r->m_l11 = static_cast<OdUInt32>(l);
      r->m_present |= IsffDimOptionData::kTerminatorSymbology;
      break;
    }
    case 12:
      if (!o.sized(10))
        break;
      in.skip(2);
      for (double& g : r->m_view)
      {
        OdInt32 raw = 0;
        in.readNativeInt32(raw);
        // The divisor is 2 to the power 31, unlike that of the rotation: -2147483648 gives -1.0,
        // 1073741824 gives 0.5, and the largest value stays just below 1.
        g = static_cast<double>(raw) / 2147483648.0;
      }
      r->m_present |= IsffDimOptionData::kView;
      break;
    default:
      break;
    }
    // The next block begins where this one's size says, whatever its body
    // read; a size past the element ends the list.
    const OdUInt64 next = start + 2u * size;
    // A block that ends exactly at the element's end is accepted, and the loop condition then
    // stops the list with no text bytes left.
    if (next > end)
    {
      in.seek(end);
      break;
    }
    in.seek(next);
  }

  // The texts of the points: each slot that a point has takes the next
  // zero-terminated text from the point's text start.
  r->m_textBytes.clear();
  // The test also guards the subtraction, which is unsigned and would wrap if the stream stood
  // past the end.
  if (in.position() < end)
    r->m_textBytes = in.readBytes(end - in.position());
  const OdUInt8* bytes = r->m_textBytes.getPtr();
  const OdUInt32 size = r->m_textBytes.size();
  for (CIsffDimension::PointData& p : r->m_points)
  {
    // A start of 0xFFFF marks a point without texts, so its slots stay empty even where slot bits
    // are set.
    if (p.textStart == 0xFFFF)
      continue;
    // Starts count from the first byte after the option blocks. With a start of 4 and slots 0 and
    // 2 set, a two-character text at 4 and 5 goes to slot 0, its zero is at 6, and slot 2 reads
    // from 7.
    OdUInt32 at = p.textStart;
    for (int slot = 0; slot < 6; ++slot)
    {
      if (!(p.flagsWord & (0x100u << slot)))
        continue;
      // This also covers an empty text area, and it keeps the length size - at given to memchr
      // above zero.
      if (at >= size)
        throw OdError(eInvalidIndex);
      const OdUInt8* zero = static_cast<const OdUInt8*>(std::memchr(bytes + at, 0, size - at));
      // A text has to end inside the element; one that runs to its end without a zero byte makes
      // the whole read fail.
      if (!zero)
        throw OdError(eInvalidIndex);
      OdString text;
      for (const OdUInt8* c = bytes + at; c < zero; ++c)
        text += static_cast<OdChar>(*c);
      p.texts.texts[static_cast<std::size_t>(slot)] = text;
      at = static_cast<OdUInt32>(zero - bytes) + 1;
    }
  }
  return in;
}

ISFF_DEFINE_RECORD_KIND(Dimension, CIsffDimension, readDimension)
