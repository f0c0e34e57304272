/*
 * Converts a dimension text item between its stored bytes and its fields, and its text between the
 * stored encodings and OdString. The item mask says which optional values are present, so reading
 * and writing must test the same bits in the same order. The text's length word comes before the
 * values but its characters come after them, which is why both directions hold on to the text
 * while they handle the values. The attribute block, a trailing word and the remaining bytes close
 * the record.
 */
#include "DgDimensionTextItem.h"

#include <vector>

#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

OdDgDimensionTextItemLinkageImpl::OdDgDimensionTextItemLinkageImpl()
{
  // A new item carries an empty attribute block: a text attribute linkage
  // of its header alone.
  m_attributes = {0x01, 0x10, 0xD4, 0x80};
}

OdSmartPtr<OdDgDimensionTextItemLinkageImpl> OdDgDimensionTextItemLinkageImpl::createObject()
{
  if (!OdDgDimensionTextItemLinkage::desc())
    throw OdError(eNotInitializedYet);
  return OdRxObjectImpl<OdDgDimensionTextItemLinkageImpl>::createObject();
}

OdSmartPtr<OdDgDimensionTextItemLinkageImpl> OdDgDimensionTextItemLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgDimensionTextItemLinkageImpl>(
      dynamic_cast<OdDgDimensionTextItemLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

double OdDgDimensionTextItemLinkageImpl::getValue(int n) const
{
  if (n < 4 || n > 7)
    throw OdError(eInvalidIndex);
  return m_values[n - 4];
}

void OdDgDimensionTextItemLinkageImpl::setValue(int n, double v)
{
  if (n < 4 || n > 7)
    throw OdError(eInvalidIndex);
  m_values[n - 4] = v;
  // Marks the value as present so that writeTyped stores it; value 4 sets bit 0x10 and value 7
  // sets bit 0x80.
  m_mask |= 1u << n;
}

void OdDgDimensionTextItemLinkageImpl::setTextAttributes(const OdDgLinkageBytes& whole)
{
  // The size encoded in the block's first word must match the byte count exactly, because
  // readTyped relies on that word to find where the block ends.
  if (whole.size() < 4 || OdDgLinkageHeader::encodedSize(static_cast<OdUInt16>(whole[0] | (whole[1] << 8))) !=
                              whole.size())
    throw OdError(eInvalidInput);
  m_attributes = whole;
}

OdString OdDgDimensionTextItemLinkageImpl::decodeText(const OdUInt8* t, std::size_t n)
{
  if (!t || n == 0)
    return OdString();
  // Without FF and a second byte above F0 the bytes are plain 8-bit text, ended by a zero byte or
  // by n, whichever comes first.
  if (n < 2 || t[0] != 0xFF || t[1] <= 0xF0)
  {
    std::size_t len = 0;
    while (len < n && t[len])
      ++len;
    return OdString(reinterpret_cast<const char*>(t), static_cast<int>(len), CP_UNDEFINED);
  }
  if (n >= 5 && t[2] == 0x01 && t[3] == 0x00)
  {
    std::size_t len = 0;
    while (4 + len < n && t[4 + len])
      ++len;
    return OdString(reinterpret_cast<const char*>(t + 4), static_cast<int>(len), CP_UNDEFINED);
  }
  std::vector<OdChar> chars;
  // Low byte first, two bytes a character: 41 00 gives 0x0041. A zero character ends the text, and
  // an odd last byte is ignored.
  for (std::size_t at = 2; at + 1 < n; at += 2)
  {
    const OdChar c = static_cast<OdChar>(t[at] | (t[at + 1] << 8));
    if (!c)
      break;
    chars.push_back(c);
  }
  return OdString(chars.data(), static_cast<int>(chars.size()));
}

OdDgLinkageBytes OdDgDimensionTextItemLinkageImpl::encodeText(const OdString& text)
{
  OdDgLinkageBytes out;
  // Empty text is stored as no bytes at all, without the prefix, and decodeText turns a zero
  // length back into an empty string.
  if (text.isEmpty())
    return out;
  out = {0xFF, 0xFE, 0x01, 0x00};
  const std::string utf8 = text.toUtf8();
  out.insert(out.end(), utf8.begin(), utf8.end());
  return out;
}

void OdDgDimensionTextItemLinkageImpl::readTyped(OdByteReader& r)
{
  // Everything after the head is read into locals and assigned only at the end, so an item whose
  // block is refused midway keeps its former values, text and attributes.
  readHead(r);
  const OdUInt32 itemWord = r.readU32();
  const OdUInt32 mask = r.readU32();
  OdUInt8 code = 0;
  std::size_t n = 0;
  if (mask & 1u)
  {
    const OdUInt16 w = r.readU16();
    // One word carries both the code and the byte count: 58 is code 2 (58 & 7) and 7 bytes (58 >>
    // 3), as "abc" takes with its 4-byte prefix.
    code = static_cast<OdUInt8>(w & 7u);
    n = w >> 3;
  }
  // An absent value 1 reads as -1, while absent doubles read as 0.0 and not as the defaults of a
  // new item.
  const OdInt32 v1 = (mask & 2u) ? r.readI32() : -1;
  double v2[2] = {0.0, 0.0};
  if (mask & 4u)
    v2[0] = readSaneDouble(r);
  if (mask & 8u)
    v2[1] = readSaneDouble(r);
  double v[4] = {};
  for (int i = 0; i < 4; ++i)
    if (mask & (0x10u << i))
      v[i] = readSaneDouble(r);
  OdString text;
  if (n)
  {
    // The count comes from the data, so it is checked against what is left before decodeText gets
    // a raw pointer.
    r.requireCount(n, 1);
    text = decodeText(r.current(), n);
    r.skip(n);
  }
  r.skip(2);
  // The attribute block is a whole linkage; its own header says how long.
  const std::size_t at = r.position();
  // Peeking leaves the position at the block's header, so the copy below includes the header.
  const OdUInt16 word = r.peekU16();
  const std::size_t blockSize = OdDgLinkageHeader::encodedSize(word);
  if (blockSize < 4)
    throw OdError(eInvalidInput);
  r.requireCount(blockSize, 1);
  OdDgLinkageBytes attributes(r.current(), r.current() + blockSize);
  r.seek(at + blockSize);
  const OdUInt16 trailingWord = r.readU16();
  OdDgLinkageBytes trailing(r.current(), r.current() + r.remaining());

  m_itemWord = itemWord;
  // The mask must be assigned before the setters run, since they add their bits to it: a stored
  // 0x301 ends up as 0x3FF.
  m_mask = mask;
  m_textCode = code;
  setValue1(v1);
  setValue2(v2[0], v2[1]);
  for (int i = 0; i < 4; ++i)
    setValue(4 + i, v[i]);
  m_text = text;
  m_attributes.swap(attributes);
  m_trailingWord = trailingWord;
  m_trailing.swap(trailing);
}

void OdDgDimensionTextItemLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  writeHead(out);
  putU32(out, m_itemWord);
  putU32(out, m_mask);
  // With mask bit 0 clear neither the length word nor the text is written, even when m_text holds
  // something.
  const OdDgLinkageBytes text = (m_mask & 1u) ? encodeText(m_text) : OdDgLinkageBytes();
  // The length word holds 13 bits of byte count.
  if (text.size() > 0x1FFF)
    throw OdError(eInvalidInput);
  if (m_mask & 1u)
    putU16(out, static_cast<OdUInt16>((text.size() << 3) | m_textCode));
  if (m_mask & 2u)
    putU32(out, static_cast<OdUInt32>(m_value1));
  if (m_mask & 4u)
    putDouble(out, m_value2[0]);
  if (m_mask & 8u)
    putDouble(out, m_value2[1]);
  for (int i = 0; i < 4; ++i)
    if (m_mask & (0x10u << i))
      putDouble(out, m_values[i]);
  out.insert(out.end(), text.begin(), text.end());
  putU16(out, static_cast<OdUInt16>(m_attributes.size()));
  out.insert(out.end(), m_attributes.begin(), m_attributes.end());
  putU16(out, m_trailingWord);
  out.insert(out.end(), m_trailing.begin(), m_trailing.end());
}

OdDgAttributeLinkagePtr odDgCreateDimensionTextItemKind(const OdUInt8* bytes, std::size_t size)
{
  return odDgReadTypedLinkage<OdDgDimensionTextItemLinkageImpl, OdDgDimensionTextItemLinkage>(bytes, size);
}
