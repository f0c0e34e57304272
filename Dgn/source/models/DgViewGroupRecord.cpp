/*
 * Converts a view group between its 132 stored bytes and memory, and keeps the order of its eight
 * views. The fields go through readFields and writeFields, which must walk them in the same
 * sequence. The order travels apart from them, in a linkage built by makeViewOrderLinkage and
 * taken back by applyViewOrderLinkage. Whichever way it is set, it stays a permutation of 0 to 7.
 */
#include "models/DgViewGroupRecord.h"

#include <cstring>

#include "OdByteReader.h"
#include "OdError.h"
#include "record/DgRecordBytes.h"

namespace
{
void put(OdDgViewGroupBytes& out, OdUInt64 v, int n)
{
  OdDgRecordFields::putWord(out, v, n);
}
} // namespace

void CDGViewGroup::readFields(const OdUInt8* data, std::size_t size)
{
  if (!data || size < kFieldsSize)
    throw OdError(eEndOfFile);
  OdByteReader in(data, kFieldsSize);
  CDGViewGroup g;
  // Carried over because the assignment at the end replaces the whole object, order included.
  g.m_viewOrder = m_viewOrder;  // not part of these fields
  g.m_word1 = in.readI16();
  g.m_word2 = in.readI16();
  g.m_level = in.readU32();
  readSymbology(g.m_symbology, in);
  g.m_value = in.readU32();
  for (auto& w : g.m_words)
    w = in.readI16();
  // Kept as their bits: nothing computes with them and they go back as read.
  for (auto& d : g.m_doubles)
    d = in.readDouble();
  *this = g;
}

void CDGViewGroup::readRecord(const OdDgViewGroupBytes& record)
{
  if (record.size() < kFieldsAt)
    throw OdError(eEndOfFile);
  readFields(record.data() + kFieldsAt, record.size() - kFieldsAt);
}

OdDgViewGroupBytes CDGViewGroup::writeFields() const
{
  OdDgViewGroupBytes out;
  out.reserve(kFieldsSize);
  put(out, static_cast<OdUInt16>(m_word1), 2);
  put(out, static_cast<OdUInt16>(m_word2), 2);
  put(out, m_level, 4);
  writeSymbology(m_symbology, out);
  put(out, m_value, 4);
  for (OdInt16 w : m_words)
    put(out, static_cast<OdUInt16>(w), 2);
  for (double d : m_doubles)
  {
    OdUInt64 bits;
    std::memcpy(&bits, &d, 8);
    put(out, bits, 8);
  }
  return out;
}

int CDGViewGroup::setViewOrder(const std::vector<OdUInt8>& order)
{
  if (order.size() != 8)
    return 5;
  bool seen[8] = {};
  for (OdUInt8 b : order)
  {
    // The range test comes first, as it keeps the index into `seen` within bounds.
    if (b > 7 || seen[b])
      return 5;
    seen[b] = true;
  }
  m_viewOrder = order;
  return 0;
}

OdUInt16 CDGViewGroup::nextFreeViewIndex(const std::vector<OdUInt16>& viewIndexes, bool hasChildren)
{
  if (!hasChildren)
    return 0;
  OdUInt32 largest = 0;
  bool any = false;
  for (OdUInt16 i : viewIndexes)
  {
    largest = !any || i > largest ? i : largest;
    any = true;
  }
  return static_cast<OdUInt16>(any ? largest + 1 : 1);
}

OdInt32 CDGViewGroup::modelIndexOf(const std::vector<std::pair<OdUInt16, OdInt32>>& views)
{
  for (const auto& v : views)
    if (v.first != 0xFFFF)
      return v.second;
  return -1;
}

OdDgLinkageBytes CDGViewGroup::makeViewOrderLinkage(const std::vector<std::pair<OdUInt16, bool>>& views) const
{
  std::vector<OdUInt8> listed;
  // With the default order, views 0 and 2 on and view 1 off, the bytes are 3, 1 and six zeros. If
  // an index occurs twice in `views`, its first pair decides.
  for (OdUInt8 index : m_viewOrder)
    for (const auto& v : views)
      if (v.first == index)
      {
        if (v.second)
          listed.push_back(static_cast<OdUInt8>(index + 1));
        break;
      }
  listed.resize(8, 0);
  // Header, id, array id, byte count, the bytes, padding to whole words.
  const OdUInt32 size = 24;
  // The parts take 2 + 2 + 4 + 4 + 8 = 20 bytes, so 24 leaves four for the padding.
  const OdUInt16 word = OdDgLinkageHeader::forSize(size, true);
  OdDgLinkageBytes b;
  put(b, word, 2);
  put(b, kViewOrderLinkageId, 2);
  put(b, kViewOrderArrayId, 4);
  put(b, listed.size(), 4);
  b.insert(b.end(), listed.begin(), listed.end());
  b.resize(OdDgLinkageHeader::encodedSize(word), 0);
  return b;
}

bool CDGViewGroup::applyViewOrderLinkage(const OdDgLinkageBytes& linkage)
{
  if (linkage.size() < 12)
    return false;
  // Skips the header word and the primary id; only the array id is checked here.
  OdByteReader in(linkage.data() + 4, linkage.size() - 4);
  if (in.readU32() != kViewOrderArrayId)
    return false;
  const OdUInt32 count = in.readU32();
  if (count > in.remaining())
    return false;
  // Bytes after the eighth are ignored.
  const std::size_t n = count < 8 ? count : 8;
  std::vector<OdUInt8> order;
  bool seen[8] = {};
  for (std::size_t i = 0; i < n; ++i)
  {
    const OdUInt8 b = in.readU8();
    if (b == 0 || b > 8 || seen[b - 1])
      continue;
    seen[b - 1] = true;
    order.push_back(static_cast<OdUInt8>(b - 1));
  }
  // Counting down while inserting at the front leaves the unlisted views ascending: bytes 3, 1
  // give 1, 3, 4, 5, 6, 7, 2, 0.
  for (int j = 7; j >= 0; --j)
    if (!seen[j])
      order.insert(order.begin(), static_cast<OdUInt8>(j));
  m_viewOrder = order;
  return true;
}
