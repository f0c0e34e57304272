/*
 * Keeps a dimension's optional values in two arrays indexed by value number, with a presence word
 * that decides which of them are written. Setters pass through a few shared helpers that change a
 * value or a bit field and then bring its presence bit, and sometimes flags A, into line. Reading,
 * writing and copying walk the values in the one order given by kOrder, and reading and copying
 * reuse the setters, so their side effects apply there too. Unplaced flags and values take part in
 * copying and emptiness but stay out of the stored bytes.
 */
#include "dimensions/DgDimensionInfoLinkage.h"

#include <cmath>

#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

namespace
{
// The values in stored order: bits 0 to 16, 18 and 19 (17 names none).
const int kOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19};

// Guards the shift and the array index in setPresent: both arrays have 20 slots, and 17 has no
// stored value.
bool validValue(int n)
{
  return n >= 0 && n <= 19 && n != 17;
}

// One row of a table pairing a field's public value with its bits inside the flag word.
struct Code
{
  int value;
  OdUInt32 bits;
};
// Field A2 is spread over bits 2, 3, 4 and 15 of flags A, so its values map to bit patterns by
// table, not by a shift.
const Code kA2[] = {{1, 0x0010}, {2, 0x0004}, {3, 0x0018}, {4, 0x0014}, {5, 0x0008}, {6, 0x8000}, {7, 0x8010}};
} // namespace

// These defaults carry no presence bits: the getters answer them, but they are not written until
// the value is marked present.
OdDgDimensionInfoLinkageImpl::OdDgDimensionInfoLinkageImpl()
{
  m_double[6] = 1.0;
  m_double[13] = 1.0;
  m_double[16] = 3.5;
  m_double[18] = 1.0;
}

OdSmartPtr<OdDgDimensionInfoLinkageImpl> OdDgDimensionInfoLinkageImpl::createObject()
{
  if (!OdDgDimensionInfoLinkage::desc())
    throw OdError(eNotInitializedYet);
  return OdRxObjectImpl<OdDgDimensionInfoLinkageImpl>::createObject();
}

// A null pointer or an object of another class gives a null result; the const of the argument is
// dropped.
OdSmartPtr<OdDgDimensionInfoLinkageImpl> OdDgDimensionInfoLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgDimensionInfoLinkageImpl>(
      dynamic_cast<OdDgDimensionInfoLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

bool OdDgDimensionInfoLinkageImpl::isDoubleValue(int n)
{
  switch (n)
  {
  case 2:
  case 3:
  case 4:
  case 6:
  case 7:
  case 8:
  case 9:
  case 13:
  case 14:
  case 16:
  case 18:
    return true;
  default:
    return false;
  }
}

// Marking a value absent mostly leaves the number in its slot, so marking it present again brings
// the old number back; the cases in the switch differ.
void OdDgDimensionInfoLinkageImpl::setPresent(int n, bool on)
{
  if (!validValue(n))
    throw OdError(eInvalidIndex);
  const OdUInt32 bit = 1u << n;
  if (on)
  {
    m_presence |= bit;
    return;
  }
  switch (n)
  {
  case 10:
    // setFieldB20(1) clears bits 20 and 21 but also marks value 10 present, so the mark is removed
    // afterwards, and only if the word is 0. Flags B of 0x108000 becomes 0x8000 and stays present.
    setFieldB20(1);
    if (m_int[10] == 0)
      m_presence &= ~bit;
    return;
  case 19:
  {
    const bool others = (m_int[19] & ~7u) != 0;
    m_int[19] &= ~7u;
    if (!others)
      m_presence &= ~bit;
    return;
  }
  case 11:
  case 12:
    m_int[n] = 0;
    break;
  default:
    break;
  }
  m_presence &= ~bit;
}

void OdDgDimensionInfoLinkageImpl::setValue0(OdInt16 v)
{
  // Going through the unsigned 16-bit type keeps the upper half of the slot clear: -1 is held as
  // 0xFFFF, not 0xFFFFFFFF.
  m_int[0] = static_cast<OdUInt16>(v);
  m_presence |= 1u;
}

void OdDgDimensionInfoLinkageImpl::setValue1(OdInt16 v)
{
  m_int[1] = static_cast<OdUInt16>(v);
  m_presence |= 2u;
}

void OdDgDimensionInfoLinkageImpl::setDoubleValue(int n, double v)
{
  if (!isDoubleValue(n))
    throw OdError(eInvalidIndex);
  // Value 4 is tied to bit 0 of flags A, so it must go through its own setter to keep the two in
  // step.
  if (n == 4)
  {
    setValue4(v);
    return;
  }
  m_double[n] = v;
  if (n != 2 && n != 3)
    m_presence |= 1u << n;
}

void OdDgDimensionInfoLinkageImpl::setValue4(double v)
{
  m_double[4] = v;
  // The number is kept even when it counts as zero: 5e-11 can still be read back, but is not
  // marked for writing.
  if (std::fabs(v) <= 1e-10)
  {
    m_presence &= ~0x10u;
    m_int[5] &= ~1u;
    presenceFollowsWord(5);
  }
  else
  {
    m_presence |= 0x30u;
    m_int[5] |= 1u;
  }
}

// Turning a bit on marks the word present; turning the last one off removes the mark. The word
// index is not checked here, so callers must pass 5, 10 or 19.
void OdDgDimensionInfoLinkageImpl::setFlag(int word, int bit, bool on)
{
  if (bit < 0 || bit > 31)
    throw OdError(eInvalidIndex);
  if (on)
  {
    m_presence |= 1u << word;
    m_int[word] |= 1u << bit;
    return;
  }
  m_int[word] &= ~(1u << bit);
  presenceFollowsWord(word);
}

// The stored bit has the opposite sense, so an absent flags B answers true.
bool OdDgDimensionInfoLinkageImpl::getFlagNotB19() const
{
  return !present(10) || !((m_int[10] >> 19) & 1u);
}

void OdDgDimensionInfoLinkageImpl::setFlagNotB19(bool on)
{
  if (!on)
  {
    m_presence |= 1u << 10;
    m_int[10] |= 1u << 19;
    return;
  }
  m_int[10] &= ~(1u << 19);
  presenceFollowsWord(10);
}

// The code must already be shifted into place and lie within the mask, as it is not masked here
// and stray bits would spill into neighbouring fields.
void OdDgDimensionInfoLinkageImpl::setField(int word, OdUInt32 mask, OdUInt32 code, bool mayClear)
{
  m_presence |= 1u << word;
  m_int[word] = (m_int[word] & ~mask) | code;
  if (mayClear && code == 0)
    presenceFollowsWord(word);
}

// A pattern not in the table, such as 0x1C, reads as 0.
int OdDgDimensionInfoLinkageImpl::getFieldA2() const
{
  const OdUInt32 bits = m_int[5] & 0x801Cu;
  for (const Code& c : kA2)
    if (c.bits == bits)
      return c.value;
  return 0;
}

// A value outside 1 to 7 clears the field, yet flags A stays marked present even if the whole word
// is 0.
void OdDgDimensionInfoLinkageImpl::setFieldA2(int v)
{
  OdUInt32 code = 0;
  for (const Code& c : kA2)
    if (c.value == v)
      code = c.bits;
  setField(5, 0x801Cu, code, false);
}

int OdDgDimensionInfoLinkageImpl::getFieldA7() const
{
  return present(5) ? static_cast<int>((m_int[5] >> 7) & 3u) : 0;
}

void OdDgDimensionInfoLinkageImpl::setFieldA7(int v)
{
  setField(5, 0x180u, (v >= 1 && v <= 3) ? static_cast<OdUInt32>(v) << 7 : 0u, true);
}

// Stored codes 0 and 1 are swapped against the public values: code 0 means 1 and code 1 means 0.
// Codes 2 to 5 stand for themselves, while 6 and 7 read as 1.
int OdDgDimensionInfoLinkageImpl::getFieldB0() const
{
  if (!present(10))
    return 1;
  const OdUInt32 s = m_int[10] & 7u;
  if (s == 0 || s >= 6)
    return 1;
  return s == 1 ? 0 : static_cast<int>(s);
}

void OdDgDimensionInfoLinkageImpl::setFieldB0(int v)
{
  OdUInt32 code = 5;
  if (v == 0)
    code = 1;
  else if (v == 1)
    code = 0;
  else if (v >= 2 && v <= 5)
    code = static_cast<OdUInt32>(v);
  // Public value 1 has no stored bits, so it is the one value that can leave flags B at 0; only
  // then is the presence mark taken back. Values outside 0 to 5 are stored as 5.
  setField(10, 7u, code, false);
  if (code == 0 && m_int[10] == 0)
    setPresent(10, false);
}

int OdDgDimensionInfoLinkageImpl::getFieldB3() const
{
  if (!present(10))
    return 2;
  const OdUInt32 s = m_int[10] & 0x18u;
  return s == 0x08 ? 1 : (s == 0x10 ? 2 : 0);
}

void OdDgDimensionInfoLinkageImpl::setFieldB3(int v)
{
  setField(10, 0x18u, v == 1 ? 0x08u : (v == 2 ? 0x10u : 0u), true);
}

int OdDgDimensionInfoLinkageImpl::getFieldB5() const
{
  if (!present(10))
    return 0;
  const OdUInt32 s = m_int[10] & 0x60u;
  return s == 0x20 ? 1 : (s == 0x40 ? 2 : 0);
}

void OdDgDimensionInfoLinkageImpl::setFieldB5(int v)
{
  setField(10, 0x60u, v == 1 ? 0x20u : (v == 2 ? 0x40u : 0u), true);
}

// The four bits hold the value plus one, leaving 0 for "not given": 7 reads as 6, while 0 and
// anything above 8 read as 1.
int OdDgDimensionInfoLinkageImpl::fieldB4Bits(int shift) const
{
  if (!present(10))
    return 1;
  const OdUInt32 p = (m_int[10] >> shift) & 0xFu;
  return (p == 0 || p > 8) ? 1 : static_cast<int>(p) - 1;
}

void OdDgDimensionInfoLinkageImpl::setFieldB4Bits(int shift, int v)
{
  // An out-of-range value is replaced by 2 before both the stored code and the flags A pair are
  // worked out.
  if (v < 0 || v > 7)
    v = 2;
  setField(10, 0xFu << shift, static_cast<OdUInt32>(v + 1) << shift, false);
  // The pair in flags A follows these two fields.
  m_presence |= 1u << 5;
  // Both fields share bits 5 and 6 of flags A, so the pair reflects whichever was set last.
  // setFieldB7(4) stores 0x280 in flags B and sets 0x20 in flags A; setFieldB11(2) afterwards
  // clears that 0x20 again.
  m_int[5] &= ~0x60u;
  const bool first = shift == 7 && (v == 0 || v == 4 || v == 6);
  const bool second = shift == 11 && v == 6;
  if (first || second)
    m_int[5] |= 0x20u;
  else if (v == 7)
    m_int[5] |= 0x40u;
  presenceFollowsWord(5);
}

int OdDgDimensionInfoLinkageImpl::getFieldB16() const
{
  return present(10) ? static_cast<int>((m_int[10] >> 16) & 3u) : 0;
}

void OdDgDimensionInfoLinkageImpl::setFieldB16(int v)
{
  setField(10, 0x30000u, (v >= 1 && v <= 3) ? static_cast<OdUInt32>(v) << 16 : 0u, true);
}

int OdDgDimensionInfoLinkageImpl::getFieldB20() const
{
  const OdUInt32 s = m_int[10] & 0x300000u;
  return s == 0x100000u ? 2 : (s == 0x200000u ? 3 : 1);
}

void OdDgDimensionInfoLinkageImpl::setFieldB20(int v)
{
  // Like every field setter it marks flags B present; unlike most it never
  // takes the mark back, also when it stores no code.
  setField(10, 0x300000u, v == 2 ? 0x100000u : (v == 3 ? 0x200000u : 0u), false);
}

int OdDgDimensionInfoLinkageImpl::getFieldB23() const
{
  if (!present(10))
    return 0;
  // Three bits hold 1 to 7 for the values 4 to 10: setting 6 stores 3 at bit 23, which reads back
  // as 3 + 3.
  const OdUInt32 p = (m_int[10] >> 23) & 7u;
  return p == 0 ? 0 : static_cast<int>(p) + 3;
}

void OdDgDimensionInfoLinkageImpl::setFieldB23(int v)
{
  setField(10, 0x3800000u, (v >= 4 && v <= 10) ? static_cast<OdUInt32>(v - 3) << 23 : 0u, true);
}

void OdDgDimensionInfoLinkageImpl::setFieldC0(int v)
{
  // Only the low three bits are kept, so 9 is stored as 1.
  setField(19, 7u, static_cast<OdUInt32>(v) & 7u, false);
}

bool OdDgDimensionInfoLinkageImpl::isEmpty() const
{
  return isStoredEmpty() && m_unplacedSet == 0 && m_unplacedValues.empty();
}

bool OdDgDimensionInfoLinkageImpl::isStoredEmpty() const
{
  // The mask leaves out bits 7, 8 and 9: those values count by their number instead, so a present
  // 0.0 is still empty and a non-zero one is not, marked or not.
  const OdUInt32 guarded = 0x7Fu | (0x7Fu << 10) | (1u << 18) | (1u << 19);
  return (m_presence & guarded) == 0 && m_double[7] == 0.0 && m_double[8] == 0.0 && m_double[9] == 0.0;
}

void OdDgDimensionInfoLinkageImpl::copyFrom(const OdDgDimensionInfoLinkageImpl* other)
{
  if (!other)
    return;
  for (int n : kOrder)
  {
    if (!other->present(n))
      continue;
    // Values 2 and 3 and the directly copied integers do not mark themselves, so the bit is set
    // here. Values the other lacks stay as they are.
    m_presence |= 1u << n;
    if (isDoubleValue(n))
      setDoubleValue(n, other->m_double[n]);
    else if (n == 0)
      setValue0(other->getValue0());
    else if (n == 1)
      setValue1(other->getValue1());
    else
      m_int[n] = other->m_int[n];
  }
  // Copying a non-zero value 4 sets bit 0 of flags A and marks value 5; with no flags A from the
  // other to overwrite that, it is undone here.
  if (!other->present(5))
  {
    m_int[5] &= ~1u;
    presenceFollowsWord(5);
  }
  // Only flags the other has set are replaced, on or off; the rest keep their state.
  m_unplacedOn = (m_unplacedOn & ~other->m_unplacedSet) | (other->m_unplacedOn & other->m_unplacedSet);
  m_unplacedSet |= other->m_unplacedSet;
  for (const auto& value : other->m_unplacedValues)
    m_unplacedValues[value.first] = value.second;
}

double OdDgDimensionInfoLinkageImpl::getUnplacedValue(int key, double fallback) const
{
  const auto found = m_unplacedValues.find(key);
  return found == m_unplacedValues.end() ? fallback : found->second;
}

void OdDgDimensionInfoLinkageImpl::setUnplacedFlag(int n, bool on)
{
  // A number out of range is ignored without an error. A flag set to off still counts as set, and
  // so keeps the object from being empty.
  if (n < 0 || n >= 32)
    return;
  const OdUInt32 bit = 1u << n;
  m_unplacedSet |= bit;
  m_unplacedOn = on ? (m_unplacedOn | bit) : (m_unplacedOn & ~bit);
}

void OdDgDimensionInfoLinkageImpl::readTyped(OdByteReader& r)
{
  readHead(r);
  r.skip(4);
  const OdUInt32 f = r.readU32();
  m_presence = 0;
  // Value 4 comes before 5, so a stored flags A word replaces what setValue4 did to it. Presence
  // bits that kOrder does not list are dropped, and values not stored keep their current numbers.
  for (int n : kOrder)
  {
    if (!((f >> n) & 1u))
      continue;
    setPresent(n, true);
    if (isDoubleValue(n))
      setDoubleValue(n, readSaneDouble(r));
    else if (n == 0)
      setValue0(r.readI16());
    else if (n == 1)
      setValue1(r.readI16());
    else if (n == 5 || n == 12 || n == 15)
      m_int[n] = r.readU16();
    else
      m_int[n] = r.readU32();
  }
}

void OdDgDimensionInfoLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  // The size word: the bytes of the present values by their widths.
  OdUInt32 count = 0;
  // These widths must agree with the writing loop below and with readTyped. Values 0, 4 and 5
  // present give 2 + 8 + 2 = 12 bytes, which leaves 4 over and so adds 4 bytes of padding.
  for (int n : kOrder)
  {
    if (!present(n))
      continue;
    if (n == 0 || n == 1 || n == 5 || n == 12 || n == 15)
      count += 2;
    else if (n == 10 || n == 11 || n == 19)
      count += 4;
    else
      count += 8;
  }
  putU16(out, 6);
  putU16(out, static_cast<OdUInt16>(count));
  putU32(out, 0);
  putU32(out, m_presence);
  for (int n : kOrder)
  {
    if (!present(n))
      continue;
    if (isDoubleValue(n))
      putDouble(out, m_double[n]);
    else if (n == 0 || n == 1 || n == 5 || n == 12 || n == 15)
      putU16(out, static_cast<OdUInt16>(m_int[n]));
    else
      putU32(out, m_int[n]);
  }
  // Zero padding behind the values: as many bytes as the size leaves over
  // a multiple of 8 when that is 2 or 4; none for 6 (or 0).
  const OdUInt32 rest = count % 8;
  if (rest == 2 || rest == 4)
    out.insert(out.end(), rest == 2 ? 2u : 4u, 0);
}

OdDgAttributeLinkagePtr odDgCreateDimensionInfoKind(const OdUInt8* bytes, std::size_t size)
{
  return odDgReadTypedLinkage<OdDgDimensionInfoLinkageImpl, OdDgDimensionInfoLinkage>(bytes, size);
}
