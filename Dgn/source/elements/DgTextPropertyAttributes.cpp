/*
 * Converts between the raw bytes of one 0x80D4 linkage and the flag words and values held in
 * memory, and decides whether a linkage store has to change at all. The two flag words steer both
 * directions: writeFields and readLinkage walk the same sequence of flag tests, so a change in one
 * needs the same change in the other. Saving goes through odDgTextLinkagesAfterSave, which builds
 * the new list of linkages beside the old one and tells the caller whether to swap them.
 */
#include "elements/DgTextPropertyAttributes.h"
#include "elements/DgTextPropertySave.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "OdByteWriter.h"
#include "record/DgRecordBytes.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
using OdDgRecordFields::putDouble;
using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;

// Zero, subnormal, infinite and NaN values read as 0.
double readChecked(OdByteReader& r)
{
  // The eight bytes are consumed before the check, so a value taken as 0 still leaves the reader
  // at the next field.
  const OdUInt64 bits = r.readU64();
  const OdUInt64 exponent = (bits >> 52) & 0x7FFu;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// An angle kept within one turn, keeping its sign; values too large to be
// an angle are taken as 0.
double normalizeAngle(double a)
{
  if (a > 1e10 || a < -1e10)
    return 0.0;
  // fmod takes the sign of its first argument: 7.0 gives about 0.717 and -7.0 about -0.717.
  return std::fmod(a, 6.283185307179586);
}

bool isOn(OdUInt32 value)
{
  return value == 1;
}

// An element marks a linkage it is given as changed (until its record is
// stored); the part writes its header as it was read. The flag says where
// a linkage came from, not what it holds: the part stored before, read
// back, is the same linkage.
bool sameButForChangedFlag(const OdDgLinkageBytes& held, const OdDgLinkageBytes& written)
{
  // The flag sits in byte 1, so two bytes are needed to look at it; shorter linkages are compared
  // whole.
  if (held.size() != written.size() || held.size() < 2)
    return held == written;
  constexpr OdUInt8 kChangedBit = static_cast<OdUInt8>(OdDgLinkageHeader::kChanged >> 8);
  // Byte 1 is the high half of the header word, hence the mask shifted down by 8; the bit is
  // cleared on both sides before comparing.
  return held[0] == written[0] && (held[1] & ~kChangedBit) == (written[1] & ~kChangedBit) &&
         std::equal(held.begin() + 2, held.end(), written.begin() + 2);
}
} // namespace

CDGAttribText::CDGAttribText()
{
  // All bits set reads back as -1 through getInt1.
  m_int[1] = static_cast<OdUInt32>(-1);
  m_header.setPrimaryId(kPrimaryId);
}

OdResult CDGAttribText::setBit1(int n, OdUInt32 on)
{
  const OdUInt16 mask = static_cast<OdUInt16>(1u << n);
  m_flags1 = static_cast<OdUInt16>(isOn(on) ? (m_flags1 | mask) : (m_flags1 & ~mask));
  return eOk;
}

OdResult CDGAttribText::setBit2(int n, OdUInt32 on)
{
  const OdUInt32 mask = 1u << n;
  m_flags2 = isOn(on) ? (m_flags2 | mask) : (m_flags2 & ~mask);
  return eOk;
}

OdResult CDGAttribText::setDouble1(double value)
{
  if (value < 0.0)
    return eInvalidInput;
  if (value == 0.0)
    return setBit1(0, 0);
  // The flag goes on together with the value, so a caller that wants the value without flag 0 has
  // to clear the flag afterwards, as odDgPackTextProperties does.
  setBit1(0, 1);
  m_double1 = value;
  return eOk;
}

OdResult CDGAttribText::setFlag2(OdUInt32 on)
{
  setBit1(2, on);
  m_double6 = 0.0;
  return eOk;
}

OdResult CDGAttribText::setExtFlag0(OdUInt32 on)
{
  setBit2(0, on);
  m_double7 = 0.0;
  return eOk;
}

OdResult CDGAttribText::setCodePage(OdUInt32 codePage)
{
  setBit1(9, codePage != 0 ? 1 : 0);
  m_codePage = codePage != 0 ? codePage : 1251;
  return eOk;
}

OdResult CDGAttribText::setFlag11(OdUInt32 on)
{
  setBit1(11, on);
  m_int[2] = m_int[3] = m_int[4] = m_int[5] = 0;
  m_double3 = m_double4 = 0.0;
  return eOk;
}

OdResult CDGAttribText::setExtByte7(OdUInt8 value)
{
  // 0x7F80 covers bits 7 to 14: a value of 0x81 becomes 0x4080 in the word, and the other bits
  // stay.
  m_flags2 = (m_flags2 & ~0x7F80u) | (static_cast<OdUInt32>(value) << 7);
  return eOk;
}

OdResult CDGAttribText::setExtFlag16(OdUInt32 on)
{
  setBit2(16, on);
  m_int[6] = m_int[7] = m_int[8] = 0;
  return eOk;
}

OdResult CDGAttribText::setExtFlag17(OdUInt32 on)
{
  setBit2(17, on);
  m_int[9] = m_int[10] = m_int[11] = 0;
  return eOk;
}

OdResult CDGAttribText::setDoublePair(double x, double y)
{
  m_pair[0] = x;
  m_pair[1] = y;
  return eOk;
}

void CDGAttribText::setExtField23(OdUInt32 value)
{
  setExtBits(23, value);
}

void CDGAttribText::setExtBits(int shift, OdUInt32 value)
{
  // The value is cut to two bits so that it cannot spill into the neighbouring fields: 5 is stored
  // as 1.
  m_flags2 = (m_flags2 & ~(3u << shift)) | ((value & 3u) << shift);
}

OdResult CDGAttribText::scaleBy(double factor)
{
  return scaleByXY(factor, factor);
}

OdResult CDGAttribText::scaleByXY(double x, double y)
{
  // The initializers follow the member order of Lengths. All but the first are double references,
  // so a swapped pair would still compile and scale by the wrong factor.
  return scaleLengths(Lengths{bit2(22), m_double1, m_double3, m_pair[0], m_double4, m_double5, m_double6, m_double7,
                              m_pair[1]},
                      x, y);
}

OdResult CDGAttribText::scaleLengths(const Lengths& l, double x, double y)
{
  // Written as negations so that NaN is refused too; both factors are checked before the first
  // value changes.
  if (!(x > 0.0) || !(y > 0.0))
    return eInvalidInput;
  if (!l.fixedDouble1)
    l.double1 *= x;
  l.double3 *= x;
  l.pairX *= x;
  l.double4 *= y;
  l.double6 *= y;
  l.double7 *= y;
  l.pairY *= y;
  l.double5 *= y;
  return eOk;
}

void CDGAttribText::writeFields(OdDgLinkageBytes& out) const
{
  putU16(out, m_flags1);
  putU16(out, m_reserved);
  putU32(out, m_flags2);
  // Three flags share this one value: it is written once when any of them is set.
  if (bit1(0) || bit1(1) || bit2(22))
    putDouble(out, m_double1);
  if (bit1(3))
    putDouble(out, m_double2);
  if (bit1(2))
    putDouble(out, m_double6);
  if (bit1(8))
  {
    putDouble(out, m_pair[0]);
    putDouble(out, m_pair[1]);
  }
  if (bit1(9))
    putU32(out, m_codePage);
  if (bit1(10))
    putU32(out, m_int[15]);
  if (bit1(11))
  {
    putU32(out, m_int[3]);
    putU32(out, m_int[4]);
    putU32(out, m_int[5]);
    putDouble(out, m_double3);
    putDouble(out, m_double4);
    putU32(out, m_int[2]);
  }
  if (bit2(0))
    putDouble(out, m_double7);
  if (bit1(15))
    putU32(out, m_int[1]);
  if (bit2(16))
  {
    putU32(out, m_int[6]);
    putU32(out, m_int[7]);
    putU32(out, m_int[8]);
  }
  if (bit2(17))
  {
    putU32(out, m_int[9]);
    putU32(out, m_int[10]);
    putU32(out, m_int[11]);
  }
  if (bit2(19))
    putDouble(out, m_double5);
  if (bit2(18))
  {
    // One 64-bit value: int 14 below, int 13 above.
    putU32(out, m_int[14]);
    putU32(out, m_int[13]);
  }
  if (bit2(21))
    putU32(out, m_int[12]);
}

OdDgLinkageBytes CDGAttribText::writeLinkage()
{
  // Four zero bytes hold the place of the header, whose size is known only after the fields are
  // written.
  OdDgLinkageBytes out(4, 0);
  // Room for every field at once: the part is written each time a text is,
  // and growing it field by field took several allocations a write.
  out.reserve(256);
  writeFields(out);
  m_header.setPrimaryId(kPrimaryId);
  // Stored linkages of this id end on a multiple of 8 bytes.
  m_header.setSizeInBytes(static_cast<OdUInt32>((out.size() + 7) & ~static_cast<std::size_t>(7)));
  out.resize(m_header.getSizeInBytes(), 0);
  OdByteWriter w(out.data(), out.size());
  w.u16At(0, m_header.word());
  w.u16At(2, kPrimaryId);
  return out;
}

OdResult CDGAttribText::readLinkage(const OdUInt8* bytes, std::size_t size)
{
  // A null pointer is read as an empty linkage, whatever size says.
  OdByteReader r(bytes, bytes ? size : 0);
  try
  {
    const OdUInt16 word = r.readU16();
    const OdUInt16 id = r.readU16();
    m_header = OdDgAttributeLinkageHeader(word, id);
    m_flags1 = r.readU16();
    m_reserved = r.readU16();
    // Both flag words have to be in place before the first value, since bit1 and bit2 test the
    // members just read.
    m_flags2 = r.readU32();
    if (bit1(0) || bit1(1) || bit2(22))
      m_double1 = readChecked(r);
    if (bit1(3))
      m_double2 = normalizeAngle(readChecked(r));
    if (bit1(2))
      m_double6 = readChecked(r);
    if (bit1(8))
    {
      m_pair[0] = readChecked(r);
      m_pair[1] = readChecked(r);
    }
    if (bit1(9))
      m_codePage = r.readU32();
    if (bit1(10))
      m_int[15] = r.readU32();
    if (bit1(11))
    {
      m_int[3] = r.readU32();
      m_int[4] = r.readU32();
      m_int[5] = r.readU32();
      m_double3 = readChecked(r);
      m_double4 = readChecked(r);
      m_int[2] = r.readU32();
    }
    if (bit2(0))
      m_double7 = readChecked(r);
    if (bit1(15))
      m_int[1] = r.readU32();
    if (bit2(16))
    {
      m_int[6] = r.readU32();
      m_int[7] = r.readU32();
      m_int[8] = r.readU32();
    }
    if (bit2(17))
    {
      m_int[9] = r.readU32();
      m_int[10] = r.readU32();
      m_int[11] = r.readU32();
    }
    if (bit2(19))
      m_double5 = readChecked(r);
    if (bit2(18))
    {
      m_int[14] = r.readU32();
      m_int[13] = r.readU32();
    }
    if (bit2(21))
      m_int[12] = r.readU32();
  }
  catch (const OdError& e)
  {
    // The flag words may by now announce values that were not reached; those members still hold
    // what they had before the call.
    return e.code();
  }
  return eOk;
}

OdResult CDGAttribText::loadFromLinkages(const OdDgLinkageMultimap& store)
{
  const std::vector<const OdDgLinkageBytes*> found = store.linkages(kPrimaryId);
  if (found.empty())
    return eKeyNotFound;
  return readLinkage(found.front()->data(), found.front()->size());
}

void CDGAttribText::saveToLinkages(OdDgLinkageMultimap& store)
{
  std::vector<OdDgLinkageBytes> after;
  // The new list holds copies, so removing the old linkages below does not disturb it. On false
  // the store is not touched.
  if (!odDgTextLinkagesAfterSave(*this, store.linkages(kPrimaryId), after))
    return;
  store.remove(kPrimaryId);
  for (const OdDgLinkageBytes& l : after)
    store.insert(kPrimaryId, l);
}

bool odDgTextLinkagesAfterSave(CDGAttribText& part, const std::vector<const OdDgLinkageBytes*>& was,
                               std::vector<OdDgLinkageBytes>& after)
{
  const bool nothing = part.holdsNothing();
  // Worked out beside the linkages held, not on a copy of all of them.
  OdDgLinkageBytes first;
  if (!nothing)
    first = part.writeLinkage();
  // Nothing to store and nothing held, or a first linkage that already matches: the caller has no
  // work, and the output list is left as it was.
  if (nothing ? was.empty() : (!was.empty() && sameButForChangedFlag(*was.front(), first)))
    return false;
  after.clear();
  if (!nothing)
    after.push_back(std::move(first));
  // Only the first linkage belongs to the part. Held A and B become P and B for a part written as
  // P, or just B for a part that holds nothing.
  for (std::size_t i = 1; i < was.size(); ++i)
    after.push_back(*was[i]);
  return true;
}
