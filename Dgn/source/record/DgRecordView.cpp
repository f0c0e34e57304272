/*
 * Finds the parts of a record from its header and edits the head in place. Type, flags and
 * attribute offset decide whether a display block is announced; that sets the head size, and from
 * it follow the child count, the own fields and the linkage search. Nothing is cached, so each
 * call reads the bytes as they are now. The editor bounds its writes by the vector's size and goes
 * through a fresh view where an offset depends on the header.
 */
#include "record/DgRecordView.h"

#include <algorithm>

#include "OdByteWriter.h"
#include "OdError.h"
#include "record/DgLinkageStore.h"

bool OdDgRecordView::announcesDisplayBlock(OdInt16 type, OdUInt16 flags, OdUInt64 attributeStart)
{
  if (flags & OdDgRecord::kGraphicFlag)
    return type != 100;
  return type == 35 && (attributeStart < 188 || attributeStart >= 260);
}

OdUInt16 OdDgRecordView::u16(std::size_t at) const
{
  return reader().u16At(at);
}

OdUInt32 OdDgRecordView::u32(std::size_t at) const
{
  return reader().u32At(at);
}

OdInt16 OdDgRecordView::type() const
{
  return static_cast<OdInt16>(u16(OdDgRecord::kTypeAt));
}

OdUInt64 OdDgRecordView::elementId() const
{
  return reader().u64At(OdDgRecord::kElementIdAt);
}

OdUInt64 OdDgRecordView::lastModifiedBits() const
{
  return reader().u64At(OdDgRecord::kLastModifiedAt);
}

bool OdDgRecordView::announcesDisplayBlock() const
{
  return announcesDisplayBlock(type(), flags(), attributeStart());
}

OdUInt32 OdDgRecordView::childCount() const
{
  return isComplex() ? u32(childCountOffset()) : 0;
}

// Without a block, the bytes from 36 on belong to the child count or the own fields; the block
// getters call this first so that they never return those as a colour or a range.
void OdDgRecordView::requireBlock() const
{
  if (!hasDisplayBlock())
    throw OdError(eEndOfFile);
}

OdUInt32 OdDgRecordView::blockU32(std::size_t at) const
{
  requireBlock();
  return u32(at);
}

OdUInt16 OdDgRecordView::properties() const
{
  requireBlock();
  return u16(OdDgRecord::kPropertiesAt);
}

OdUInt16 OdDgRecordView::reservedWord() const
{
  requireBlock();
  return u16(OdDgRecord::kReservedAt);
}

void OdDgRecordView::range(OdInt64 out6[6]) const
{
  requireBlock();
  OdByteReader r = reader();
  r.seek(OdDgRecord::kRangeAt);
  for (int i = 0; i < 6; ++i)
    out6[i] = r.readI64();
}

bool OdDgRecordView::isThreeD() const
{
  // The block test comes first because properties() throws without one.
  return hasDisplayBlock() && (properties() & OdDgRecord::k3dProperty) != 0;
}

bool OdDgRecordView::linkageArea(std::size_t& begin, std::size_t& end) const
{
  if (!holdsHeader())
    return false;
  const OdUInt64 start = attributeStart();
  const OdUInt64 stop = recordSize();
  // An attribute offset beyond the record's end leaves no linkage area.
  const std::size_t head = hasDisplayBlock() ? OdDgRecord::kHeadWithBlockSize : OdDgRecord::kHeaderSize;
  // Equal values mean the linkages would start exactly at the record's end, so the area would be
  // empty.
  if (attributeOffset() >= wordsToFollow() || stop > m_size || start < head)
    return false;
  begin = static_cast<std::size_t>(start);
  end = static_cast<std::size_t>(stop);
  return true;
}

bool OdDgRecordView::misplacedLinkageStart(std::size_t& begin) const
{
  if (!holdsHeader() || attributeOffset() <= wordsToFollow() || recordSize() > m_size)
    return false;
  const std::size_t end = static_cast<std::size_t>(recordSize()), head = headSize();
  if (end < head + 4)
    return false;
  // One pass from the end: fills[i] tells whether linkages starting at
  // head + 2i reach the end exactly, so the work stays linear in the record.
  const std::size_t n = (end - head) / 2;
  std::vector<bool> fills(n + 1, false);
  fills[n] = true;
  bool found = false;
  // Going backwards, the entry a linkage points to is already settled. With head 36 and end 52, an
  // 8-byte linkage at 44 is i = 4 and takes its answer from fills[8], the end itself.
  for (std::size_t i = n; i-- > 0;)
  {
    const std::size_t at = head + 2 * i;
    if (end - at < 4)
      continue;
    const OdUInt16 word = u16(at);
    const std::size_t length = OdDgLinkageHeader::encodedSize(word);
    // "The rest of the area" (size 0) would fit anywhere: only a stated
    // size counts as evidence of a linkage.
    if ((word & OdDgLinkageHeader::kUserData) && length >= 4 && length <= end - at && (length & 1) == 0)
      fills[i] = fills[i + length / 2];
    if (fills[i])
    {
      // Later hits lie nearer the head and overwrite earlier ones, so the lowest offset remains.
      begin = at;
      found = true;
    }
  }
  return found;
}

std::size_t OdDgRecordView::fieldsEnd() const
{
  // The minimum is taken in 64 bits, before the narrowing, because an attribute start can exceed
  // 32 bits.
  return static_cast<std::size_t>(std::min<OdUInt64>(m_size, attributeStart()));
}

bool OdDgRecordView::ownFields(std::size_t size, OdByteReader& out) const
{
  if (!holdsHeader())
    return false;
  const std::size_t at = headSize(), end = fieldsEnd();
  // The order matters: with end before at, the unsigned difference would wrap to a huge size and
  // pass.
  if (end < at || end - at < size)
    return false;
  // Positions in this reader count from the end of the head; in a complex record the first four
  // bytes are therefore the child count.
  out = OdByteReader(m_data + at, size);
  return true;
}

bool OdDgRecordView::ownFields(OdByteReader& out) const
{
  if (!holdsHeader() || fieldsEnd() < headSize())
    return false;
  return ownFields(fieldsEnd() - headSize(), out);
}

bool OdDgRecordEditor::put(std::size_t at, OdUInt64 value, std::size_t bytes)
{
  OdByteWriter w(m_bytes.data(), m_bytes.size());
  if (!w.fits(at, bytes))
    return false;
  switch (bytes)
  {
  case 2:
    w.u16At(at, static_cast<OdUInt16>(value));
    break;
  case 4:
    w.u32At(at, static_cast<OdUInt32>(value));
    break;
  default:
    w.u64At(at, value);
    break;
  }
  return true;
}

bool OdDgRecordEditor::setSizes(std::size_t attributeStart)
{
  // This also keeps size - 4 below from wrapping.
  if (m_bytes.size() < OdDgRecord::kHeaderSize)
    return false;
  const OdUInt32 size = static_cast<OdUInt32>(std::min<std::size_t>(m_bytes.size(), 0xFFFFFFFFu));
  // A start past the end is clamped to the size, which makes both values equal and leaves no
  // linkage area. For 152 bytes and a start of 142 the words are 74 and the offset 69.
  const OdUInt32 at = static_cast<OdUInt32>(std::min<std::size_t>(attributeStart, size));
  return setWordsToFollow((size - 4u) / 2u) && setAttributeOffset(at < 4u ? 0u : (at - 4u) / 2u);
}

bool OdDgRecordEditor::setRange(const OdInt64 lowAndSizes[6])
{
  // Checked once for all six values, so a short record is left untouched instead of half written.
  if (m_bytes.size() < OdDgRecord::kHeadWithBlockSize)
    return false;
  for (int k = 0; k < 6; ++k)
    put(OdDgRecord::kRangeAt + 8 * k, static_cast<OdUInt64>(lowAndSizes[k]), 8);
  return true;
}

bool OdDgRecordEditor::setChildCount(OdUInt32 count)
{
  if (m_bytes.size() < OdDgRecord::kHeaderSize)
    return false;
  // The offset, 108 or 36, comes from the type, flags and attribute offset already in the bytes,
  // so set those before the count.
  return put(view().childCountOffset(), count, 4);
}
