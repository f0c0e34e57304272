/*
 * Keeps the binary layouts of clip volume settings, of two section clip kinds and of detailing
 * symbols. Each class holds decoded members beside m_data: setters change a member and call
 * rewrite, which builds the bytes anew, and dataChanged decodes bytes that were stored. The reader
 * and the writer of a class must go through the same fields in the same order. Data that end early
 * raise an OdError, which dataChanged swallows, keeping what was read up to then.
 */
#include "extensions/DgXAttributesClip.h"

#include <cmath>

#include "extensions/DgXAttributeBytes.h"
#include "OdError.h"

using namespace dgxattr;

RX_CONS_DEFINE_MEMBERS(OdDgClipVolumeSettingsXAttribute, OdDgXAttribute, OdDgClipVolumeSettingsXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgSectionClipDataExtXAttribute, OdDgXAttribute, OdDgSectionClipDataExtXAttribute)

OdDgClipVolumeSettingsXAttribute::OdDgClipVolumeSettingsXAttribute()
{
  setClassValue(kHandlerId);
  rewrite();
}

bool OdDgClipVolumeSettingsXAttribute::getFirstFlag(int n) const
{
  // A number without a group reads as false here and in the other two flag getters, and as -1 in
  // getStyleId.
  return group(n) && group(n)->first;
}
bool OdDgClipVolumeSettingsXAttribute::getSecondFlag(int n) const
{
  return group(n) && group(n)->second;
}
bool OdDgClipVolumeSettingsXAttribute::getThirdFlag(int n) const
{
  return group(n) && group(n)->third;
}
OdInt32 OdDgClipVolumeSettingsXAttribute::getStyleId(int n) const
{
  return group(n) ? group(n)->styleId : -1;
}

void OdDgClipVolumeSettingsXAttribute::setFirstFlag(int n, bool on)
{
  // A number without a group changes nothing and leaves the bytes alone, as in the other setters
  // of this class.
  if (Group* g = group(n))
  {
    g->first = on;
    rewrite();
  }
}
void OdDgClipVolumeSettingsXAttribute::setSecondFlag(int n, bool on)
{
  if (Group* g = group(n))
  {
    g->second = on;
    rewrite();
  }
}
void OdDgClipVolumeSettingsXAttribute::setThirdFlag(int n, bool on)
{
  if (Group* g = group(n))
  {
    g->third = on;
    rewrite();
  }
}
void OdDgClipVolumeSettingsXAttribute::setStyleId(int n, OdInt32 id)
{
  if (Group* g = group(n))
  {
    g->styleId = id;
    rewrite();
  }
}

// The second and third flags are stored inverted: a set bit turns them off.
void OdDgClipVolumeSettingsXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  // A lead word of 0, which dataChanged skips unchecked.
  putU32(out, 0);
  for (const Group& g : m_groups)
  {
    // With first and second on and third off the word is 1 + 0 + 4 = 5; with all three off it is 0
    // + 2 + 4 = 6. Higher bits of a word that was read are not kept.
    putU32(out, (g.first ? 1u : 0u) | (g.second ? 0u : 2u) | (g.third ? 0u : 4u));
    putU32(out, static_cast<OdUInt32>(g.styleId));
  }
  m_data.swap(out);
}

void OdDgClipVolumeSettingsXAttribute::dataChanged()
{
  // Groups read before data that end early keep their new values.
  try
  {
    OdByteReader r(m_data.data(), m_data.size());
    r.skip(4);
    for (Group& g : m_groups)
    {
      // Both words of a group are read before its flags change, so a group cut off in the middle
      // keeps all its old values.
      const OdUInt32 flags = r.readU32();
      g.styleId = r.readI32();
      g.first = (flags & 1u) != 0;
      g.second = (flags & 2u) == 0;
      g.third = (flags & 4u) == 0;
    }
  }
  catch (const OdError&)
  {
  }
}

// ---------------------------------------------------------------------------

OdDgSectionClipDataExtXAttribute::OdDgSectionClipDataExtXAttribute()
{
  setClassValue(kHandlerId);
  rewrite();
}

void OdDgSectionClipDataExtXAttribute::setExtVector1(const OdGeVector3d& v)
{
  m_v1 = v;
  rewrite();
}

void OdDgSectionClipDataExtXAttribute::setExtVector2(const OdGeVector3d& v)
{
  m_v2 = v;
  rewrite();
}

void OdDgSectionClipDataExtXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  putVector(out, m_v1);
  putVector(out, m_v2);
  m_data.swap(out);
}

void OdDgSectionClipDataExtXAttribute::dataChanged()
{
  try
  {
    OdByteReader r(m_data.data(), m_data.size());
    // Each vector is assigned only after its three doubles are read: 30 bytes of data replace the
    // first vector and leave the second.
    m_v1 = checkedVector(r);
    m_v2 = checkedVector(r);
  }
  catch (const OdError&)
  {
  }
}

// ---------------------------------------------------------------------------

RX_CONS_DEFINE_MEMBERS(OdDgSectionClipDataXAttribute, OdDgXAttribute, OdDgSectionClipDataXAttribute)

namespace
{
// The quarter turn about x (sign +1 or -1) between the rotation held and
// the one stored, with exact entries so that a stored identity stays exact.
OdGeMatrix3d quarterTurnX(double sign)
{
  // Changes only the y and z entries of the default identity. With sign +1 the y axis turns to z,
  // with -1 to -z, so the two matrices undo each other.
  OdGeMatrix3d m;
  m(1, 1) = 0.0;
  m(1, 2) = -sign;
  m(2, 1) = sign;
  m(2, 2) = 0.0;
  return m;
}
} // namespace

OdDgSectionClipDataXAttribute::OdDgSectionClipDataXAttribute()
{
  setClassValue(kHandlerId);
  rewrite();
}

void OdDgSectionClipDataXAttribute::setFlagWord(OdUInt32 flags)
{
  m_flags = flags;
  rewrite();
}

void OdDgSectionClipDataXAttribute::setDistance(int index, double d)
{
  m_distances[index] = d;
  rewrite();
}

void OdDgSectionClipDataXAttribute::setClipRotation(const OdGeMatrix3d& rotation)
{
  m_rotation = rotation;
  rewrite();
}

void OdDgSectionClipDataXAttribute::rewrite()
{
  // The inverse of the turn dataChanged applies. A stored identity is held as the +1 turn, and
  // multiplying that by the -1 turn gives the identity back. Both turns must stay on the
  // right-hand side and keep opposite signs.
  const OdGeMatrix3d stored = m_rotation * quarterTurnX(-1.0);
  std::vector<OdUInt8> out;
  putU32(out, m_flags);
  // No setter here changes this word; it goes back out as it was read.
  putU32(out, m_value);
  for (double d : m_distances)
    putDouble(out, d);
  // Only the 3 by 3 part is stored, row by row; a translation in the matrix does not reach the
  // bytes.
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned column = 0; column < 3; ++column)
      putDouble(out, stored(row, column));
  m_data.swap(out);
}

void OdDgSectionClipDataXAttribute::dataChanged()
{
  // Fields read before data that end early keep their new values; the
  // rotation changes only once all nine values are there.
  try
  {
    OdByteReader r(m_data.data(), m_data.size());
    m_flags = r.readU32();
    m_value = r.readU32();
    for (double& d : m_distances)
      d = checkedDouble(r);
    // Starts from the held matrix, so the entries outside the nine that are read have values too.
    OdGeMatrix3d rotation = m_rotation;
    for (unsigned row = 0; row < 3; ++row)
      for (unsigned column = 0; column < 3; ++column)
        rotation(row, column) = checkedDouble(r);
    m_rotation = rotation * quarterTurnX(1.0);
  }
  catch (const OdError&)
  {
  }
}

// ---------------------------------------------------------------------------

RX_CONS_DEFINE_MEMBERS(OdDgDetailingSymbolXAttribute, OdDgXAttribute, OdDgDetailingSymbolXAttribute)

OdDgDetailingSymbolXAttribute::OdDgDetailingSymbolXAttribute()
{
  setClassValue(kHandlerId);
  // The id selects the layout, so it has to be set before rewrite runs.
  m_xAttrId = 1;
  rewrite();
}

void OdDgDetailingSymbolXAttribute::setDetailingKind(OdUInt32 kind)
{
  // Kind 2 takes id 4 and any other kind id 1. Values of the layout left behind stay in the
  // members and are written again after a switch back.
  m_xAttrId = kind == 2 ? 4 : 1;
  rewrite();
}

void OdDgDetailingSymbolXAttribute::setBit16(OdUInt16& w, int n, bool on)
{
  // The shifts work in a wider type, hence the cast back to 16 bits.
  w = static_cast<OdUInt16>(on ? (w | (1u << n)) : (w & ~(1u << n)));
  rewrite();
}

void OdDgDetailingSymbolXAttribute::setPresence(OdUInt32& word, int bit, bool on)
{
  // Leaves m_data alone; the callers run rewrite once the value is stored as well.
  word = on ? (word | (1u << bit)) : (word & ~(1u << bit));
}

void OdDgDetailingSymbolXAttribute::setHasSymbolValue(bool on)
{
  // Switching off takes the value out of the bytes but not out of m_value, so switching on again
  // stores the same number.
  setPresence(m_presence1, 1, on);
  rewrite();
}

void OdDgDetailingSymbolXAttribute::setKind1Double(double value)
{
  setPresence(m_presence1, 1, true);
  m_value = value;
  rewrite();
}

void OdDgDetailingSymbolXAttribute::setKind1Value(int index, int bit, OdUInt32 v)
{
  // Index and bit must be paired as in rewrite: bits 2, 3, 4 and 5 belong to indexes 1, 2, 0 and
  // 3.
  setPresence(m_presence1, bit, true);
  m_values[index] = v;
  rewrite();
}

void OdDgDetailingSymbolXAttribute::setSymbolNumber(OdInt32 number)
{
  // Replaces the low three bits and keeps the rest of the word. A number of 9 is stored as 1, and
  // -1 as 7.
  m_word2 = static_cast<OdUInt16>((m_word2 & ~7u) | (static_cast<OdUInt32>(number) & 7u));
  rewrite();
}

void OdDgDetailingSymbolXAttribute::setKind2Id(OdUInt64 id)
{
  // An id of 0 is stored by leaving it out.
  setPresence(m_presence2, 1, id != 0);
  m_id2 = id;
  rewrite();
}

void OdDgDetailingSymbolXAttribute::setKind2Double1(double v)
{
  // This double counts as absent at 1 and not at 0: 2.5 sets the bit, while 1.0 or a value within
  // 1e-10 of it clears it. A NaN clears it as well, since the comparison is false.
  setPresence(m_presence2, 2, std::fabs(v - 1.0) > 1e-10);
  m_doubles2[0] = v;
  rewrite();
}

void OdDgDetailingSymbolXAttribute::setKind2Double(int index, int bit, double v)
{
  // Index and bit must match kSecondDoubleBits, for example index 3 with bit 6; otherwise rewrite
  // would look at a different bit for this value.
  setPresence(m_presence2, bit, std::fabs(v) > 1e-10);
  m_doubles2[index] = v;
  rewrite();
}

void OdDgDetailingSymbolXAttribute::setKind2Short(OdUInt16 v)
{
  setPresence(m_presence2, 5, v != 0);
  m_short2 = v;
  rewrite();
}

namespace
{
// Presence bits of the second layout's doubles, in stored order.
const int kSecondDoubleBits[6] = {2, 3, 4, 6, 8, 9};
} // namespace

// Writing mirrors reading exactly: the symbol word only with bit 0, the
// first double of the second layout whenever bit 2 is set, so that every
// presence word reads back as it was written.
void OdDgDetailingSymbolXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  if (isSecondForm())
  {
    putU32(out, m_presence2);
    if (m_presence2 & 1u)
      putU16(out, m_word2);
    if (m_presence2 & 2u)
      putU64(out, m_id2);
    // The loop over the doubles is split because the 16-bit value of bit 5 lies between the third
    // and the fourth. Presence bits 0, 2 and 5 (0x25) give 4 + 2 + 8 + 2 = 16 bytes.
    for (int i = 0; i < 3; ++i)
      if (m_presence2 & (1u << kSecondDoubleBits[i]))
        putDouble(out, m_doubles2[i]);
    if (m_presence2 & (1u << 5))
      putU16(out, m_short2);
    for (int i = 3; i < 6; ++i)
      if (m_presence2 & (1u << kSecondDoubleBits[i]))
        putDouble(out, m_doubles2[i]);
  }
  else
  {
    // An object read under some other id turns into the first layout here, so that id and bytes
    // agree.
    m_xAttrId = 1;
    putU32(out, m_presence1);
    if (m_presence1 & 1u)
      putU16(out, m_word1);
    // Stored order is not bit order: the value of bit 2 comes before the double of bit 1. A
    // presence word of 7 puts the 16-bit word at offset 4, this value at 6 and the double at 10,
    // 18 bytes in all.
    if (m_presence1 & 4u)
      putU32(out, m_values[1]);
    if (m_presence1 & 2u)
      putDouble(out, m_value);
    if (m_presence1 & 8u)
      putU32(out, m_values[2]);
    if (m_presence1 & 16u)
      putU32(out, m_values[0]);
    if (m_presence1 & 32u)
      putU32(out, m_values[3]);
  }
  m_data.swap(out);
}

void OdDgDetailingSymbolXAttribute::dataChanged()
{
  // The id read with the data picks the layout; another id reads nothing.
  // Values whose bits are clear keep what they held; values read before
  // data that end early keep their new values.
  try
  {
    OdByteReader r(m_data.data(), m_data.size());
    // Relies on the id being set before the data arrive, which is the order createFromRawData
    // uses.
    if (m_xAttrId == 4)
    {
      m_presence2 = r.readU32();
      if (m_presence2 & 1u)
        m_word2 = r.readU16();
      if (m_presence2 & 2u)
        m_id2 = r.readU64();
      for (int i = 0; i < 3; ++i)
        if (m_presence2 & (1u << kSecondDoubleBits[i]))
          m_doubles2[i] = checkedDouble(r);
      if (m_presence2 & (1u << 5))
        m_short2 = r.readU16();
      for (int i = 3; i < 6; ++i)
        if (m_presence2 & (1u << kSecondDoubleBits[i]))
          m_doubles2[i] = checkedDouble(r);
    }
    else if (m_xAttrId == 1)
    {
      // The presence word is taken over at once, so it stays changed even if the values it
      // announces are cut off.
      m_presence1 = r.readU32();
      if (m_presence1 & 1u)
        m_word1 = r.readU16();
      if (m_presence1 & 4u)
        m_values[1] = r.readU32();
      if (m_presence1 & 2u)
        m_value = checkedDouble(r);
      if (m_presence1 & 8u)
        m_values[2] = r.readU32();
      if (m_presence1 & 16u)
        m_values[0] = r.readU32();
      if (m_presence1 & 32u)
        m_values[3] = r.readU32();
    }
  }
  catch (const OdError&)
  {
  }
}
