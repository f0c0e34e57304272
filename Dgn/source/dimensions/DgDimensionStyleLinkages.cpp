/*
 * Keeps two linkage payloads in memory and converts them to and from raw bytes. The text style
 * linkage is variable in length: a presence mask decides which of its 30 values follow, in index
 * order, and valueWidth and isDouble set how each is held and stored. The note linkage has a fixed
 * layout. In both, readTyped and writeTyped must walk the fields in the same order, so a change to
 * one needs the same change in the other. The two FromRaw functions at the end build a linkage
 * from bytes.
 */
#include "dimensions/DgDimensionStyleLinkages.h"

#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

OdDgDimensionTextStyleDataLinkageImpl::OdDgDimensionTextStyleDataLinkageImpl()
{
  // Value 9 starts at 1.0 but its mask bit stays clear, so it is readable through getDouble yet
  // not written out until it is set.
  m_double[9][0] = 1.0;
}

OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> OdDgDimensionTextStyleDataLinkageImpl::createObject()
{
  if (!OdDgDimensionTextStyleDataLinkage::desc())
    throw OdError(eNotInitializedYet);
  return OdRxObjectImpl<OdDgDimensionTextStyleDataLinkageImpl>::createObject();
}

OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> OdDgDimensionTextStyleDataLinkageImpl::cast(const OdRxObject* o)
{
  // An object of another class gives a null pointer here, not an exception.
  return OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl>(
      dynamic_cast<OdDgDimensionTextStyleDataLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

std::size_t OdDgDimensionTextStyleDataLinkageImpl::valueWidth(int k)
{
  // Indices 10 and 19 are pairs of doubles. What falls through to 4 bytes is 0, 1, 15-18, 20-27
  // and 29.
  if (k == 10 || k == 19)
    return 16;
  if ((k >= 2 && k <= 9) || k == 28)
    return 8;
  if (k >= 11 && k <= 14)
    return 2;
  return 4;
}

bool OdDgDimensionTextStyleDataLinkageImpl::isDouble(int k)
{
  return (k >= 2 && k <= 10) || k == 19;
}

void OdDgDimensionTextStyleDataLinkageImpl::check(int k) const
{
  if (k < 0 || k >= kValueCount)
    throw OdError(eInvalidIndex);
}

void OdDgDimensionTextStyleDataLinkageImpl::setHasValue(int k, bool on)
{
  check(k);
  // Clearing a bit keeps the stored value, which reappears if the bit is set again. The check
  // comes first because shifting by 32 or more is undefined.
  m_mask = on ? (m_mask | (1u << k)) : (m_mask & ~(1u << k));
}

OdUInt64 OdDgDimensionTextStyleDataLinkageImpl::getInt(int k) const
{
  check(k);
  return m_int[k];
}

void OdDgDimensionTextStyleDataLinkageImpl::setInt(int k, OdUInt64 v)
{
  check(k);
  if (isDouble(k))
    throw OdError(eInvalidInput);
  // Narrower values keep only what their stored width holds.
  const std::size_t w = valueWidth(k);
  // Width 8 is handled apart because a shift by 64 is undefined. For k = 11 the width is 2, so
  // 0x12345 is held as 0x2345.
  m_int[k] = w >= 8 ? v : (v & ((1ull << (8 * w)) - 1));
  setHasValue(k, true);
}

double OdDgDimensionTextStyleDataLinkageImpl::getDouble(int k, int which) const
{
  check(k);
  return m_double[k][which ? 1 : 0];
}

void OdDgDimensionTextStyleDataLinkageImpl::setDouble(int k, double v, int which)
{
  check(k);
  if (!isDouble(k))
    throw OdError(eInvalidInput);
  // Setting one half of a pair marks the whole pair present; the other half is then written as it
  // stands, 0.0 by default.
  m_double[k][which ? 1 : 0] = v;
  setHasValue(k, true);
}

void OdDgDimensionTextStyleDataLinkageImpl::readTyped(OdByteReader& r)
{
  r.skip(4);
  const OdUInt32 mask = r.readU32();
  r.skip(4);
  // Values are read into local copies so that an exception midway leaves the object unchanged. The
  // copies start from the current values, so those absent from the mask keep what they held.
  OdUInt64 ints[kValueCount];
  double doubles[kValueCount][2];
  std::copy(&m_int[0], &m_int[0] + kValueCount, ints);
  std::copy(&m_double[0][0], &m_double[0][0] + 2 * kValueCount, &doubles[0][0]);
  for (int k = 0; k < kValueCount; ++k)
  {
    // An absent value takes up no bytes. With mask 0x804, an 8-byte double for value 2 is followed
    // at once by 2 bytes for value 11.
    if (!((mask >> k) & 1u))
      continue;
    if (isDouble(k))
    {
      doubles[k][0] = readSaneDouble(r);
      if (valueWidth(k) == 16)
        doubles[k][1] = readSaneDouble(r);
    }
    else if (k == 28)
      ints[k] = r.readU64();
    else if (valueWidth(k) == 2)
      ints[k] = r.readU16();
    else
      ints[k] = r.readU32();
  }
  // Bits 30 and 31 name no value; they go back as read.
  m_mask = mask;
  std::copy(ints, ints + kValueCount, m_int);
  std::copy(&doubles[0][0], &doubles[0][0] + 2 * kValueCount, &m_double[0][0]);
}

void OdDgDimensionTextStyleDataLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  // The words on either side of the mask go out as zero; readTyped skips them without keeping
  // their content.
  putU32(out, 0);
  putU32(out, m_mask);
  putU32(out, 0);
  for (int k = 0; k < kValueCount; ++k)
  {
    if (!hasValue(k))
      continue;
    if (isDouble(k))
    {
      putDouble(out, m_double[k][0]);
      if (valueWidth(k) == 16)
        putDouble(out, m_double[k][1]);
    }
    else if (k == 28)
      putU64(out, m_int[k]);
    else if (valueWidth(k) == 2)
      putU16(out, static_cast<OdUInt16>(m_int[k]));
    else
      putU32(out, static_cast<OdUInt32>(m_int[k]));
  }
}

// ---------------------------------------------------------------------------

OdDgNoteLinkageImpl::OdDgNoteLinkageImpl() {}

OdSmartPtr<OdDgNoteLinkageImpl> OdDgNoteLinkageImpl::createObject()
{
  if (!OdDgNoteLinkage::desc())
    throw OdError(eNotInitializedYet);
  return OdRxObjectImpl<OdDgNoteLinkageImpl>::createObject();
}

OdSmartPtr<OdDgNoteLinkageImpl> OdDgNoteLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgNoteLinkageImpl>(dynamic_cast<OdDgNoteLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

OdUInt32 OdDgNoteLinkageImpl::getWord(int i) const
{
  if (i < 0 || i >= 5)
    throw OdError(eInvalidIndex);
  return m_words[i];
}

void OdDgNoteLinkageImpl::setWord(int i, OdUInt32 v)
{
  if (i < 0 || i >= 5)
    throw OdError(eInvalidIndex);
  m_words[i] = v;
}

// The size is the first word (4), the tag (4) and five words (20).
bool OdDgNoteLinkageImpl::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  // Exactly the 28 bytes of a note, or none.
  if (size != 28)
    return false;
  return OdDgTypedLinkage<OdDgNoteLinkage>::readFields(data, size, used);
}

void OdDgNoteLinkageImpl::readTyped(OdByteReader& r)
{
  const OdInt32 first = r.readI32();
  OdUInt8 tag[4];
  r.readBytes(tag, 4);
  if (first != 4 || tag[0] != 'N' || tag[1] != 'o' || tag[2] != 't' || tag[3] != 'e')
    throw OdError(eInvalidInput);
  // A wrong first word or tag has already thrown, so such data never reaches the members.
  for (OdUInt32& w : m_words)
    w = r.readU32();
  m_first = first;
}

void OdDgNoteLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU32(out, static_cast<OdUInt32>(m_first));
  out.insert(out.end(), m_tag, m_tag + 4);
  for (OdUInt32 w : m_words)
    putU32(out, w);
}

OdDgAttributeLinkagePtr createDimensionTextStyleDataLinkageFromRaw(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  // The linkage id is ignored; only the bytes are passed on.
  return odDgReadTypedLinkage<OdDgDimensionTextStyleDataLinkageImpl, OdDgDimensionTextStyleDataLinkage>(bytes, size);
}

OdDgAttributeLinkagePtr createNoteLinkageFromRaw(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  // A note of the wrong size, first word or tag is no note: the factory
  // keeps its bytes as a proxy.
  OdSmartPtr<OdDgNoteLinkageImpl> l = OdDgNoteLinkageImpl::createObject();
  if (!l->setFromRawData(bytes, size))
    return OdDgAttributeLinkagePtr();
  return OdDgAttributeLinkagePtr(l.get());
}
