/*
 * Keeps the visibility data of one level mask in two separate blocks: fixed fields followed by
 * 16-bit words of entry-id bits, and name states packed eight to a word. Each block has its own
 * load and store path, and changing one never updates the other. Bits added by growth start as
 * 0xFFFF, all visible, and added state words as 0xAAAA, all undetermined. The hidden level list at
 * the end is one static vector, independent of any mask object.
 */
#include "levels/DgLevelMask.h"

#include <algorithm>

#include "OdByteReader.h"
#include "OdError.h"
#include "record/DgRecordBytes.h"

namespace
{
void put(OdDgByteArray& out, OdUInt64 v, int bytes)
{
  OdDgRecordFields::putWord(out, v, bytes);
}

std::vector<OdDgElementId>& hiddenLevels()
{
  static std::vector<OdDgElementId> list;
  return list;
}
} // namespace

void OdDgLevelMaskImpl::readFields(const OdUInt8* data, std::size_t size)
{
  OdByteReader r(data, size);
  m_word = r.readU16();
  m_value = r.readU32();
  m_viewIndex = r.readU16();
  m_attachHandle = r.readU64();
  const OdUInt32 count = r.readU32();
  // Rounds up to whole words: 64 levels take 4, 65 take 5. The sum is made in 64 bits because a
  // count near 0xFFFFFFFF would wrap to a tiny word count in 32.
  const OdUInt64 words = (OdUInt64(count) + 15) / 16;
  // The words must be there before the array is sized for them.
  r.requireCount(words, 2);
  // Set only after the length check, so a count the data cannot back leaves the old count and bits
  // in step.
  m_levelCount = count;
  m_bits.resize(static_cast<std::size_t>(words), 0xFFFF);
  for (OdUInt16& w : m_bits)
    w = r.readU16();
}

void OdDgLevelMaskImpl::writeFields(OdDgByteArray& out) const
{
  const OdUInt64 words = (OdUInt64(m_levelCount) + 15) / 16;
  // Checked before the buffer is cleared, so a throw leaves the caller's bytes as they were.
  if (m_bits.size() < words)
    throw OdError(eInvalidIndex);
  out.clear();
  put(out, m_word, 2);
  put(out, m_value, 4);
  put(out, m_viewIndex, 2);
  put(out, m_attachHandle, 8);
  put(out, m_levelCount, 4);
  for (std::size_t i = 0; i < words; ++i)
    put(out, m_bits[i], 2);
}

OdResult OdDgLevelMaskImpl::loadNameStates(const OdUInt8* data, std::size_t size)
{
  m_hasNameStates = false;
  try
  {
    OdByteReader r(data, size);
    const OdUInt16 f1 = r.readU16();
    const OdUInt16 f2 = r.readU16();
    const OdUInt32 f3 = r.readU32();
    const OdUInt32 covered = r.readU32();
    const OdUInt32 n = r.readU32();
    r.requireCount(n, 2);
    std::vector<OdUInt16> states(n);
    for (OdUInt16& w : states)
      w = r.readU16();
    // Members change only once the last word has been read, so a short linkage leaves the former
    // values whole behind the cleared flag. The covered count is not compared with the word count
    // here; getNameState handles a missing word.
    m_format1 = f1;
    m_format2 = f2;
    m_format3 = f3;
    m_covered = covered;
    m_stateWordCount = n;
    m_states.swap(states);
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  m_hasNameStates = true;
  return eOk;
}

OdResult OdDgLevelMaskImpl::loadNameStates(const OdDgElement& element)
{
  const std::vector<const OdDgLinkageBytes*> found = element.linkages().linkages(kNameStatesLinkageId);
  if (found.empty())
  {
    m_hasNameStates = false;
    return eKeyNotFound;
  }
  const OdDgLinkageBytes& l = *found.front();
  if (l.size() < 4)
    return eEndOfFile;
  return loadNameStates(l.data() + 4, l.size() - 4);
}

OdDgLinkageBytes OdDgLevelMaskImpl::storeNameStates() const
{
  OdDgLinkageBytes data;
  put(data, m_format1, 2);
  put(data, m_format2, 2);
  put(data, m_format3, 4);
  put(data, m_covered, 4);
  put(data, m_stateWordCount, 4);
  // Fills up with undetermined words if the vector is short, so the word count written above
  // always matches the words that follow it.
  for (std::size_t i = 0; i < m_stateWordCount; ++i)
    put(data, i < m_states.size() ? m_states[i] : 0xAAAA, 2);
  const OdUInt16 head = OdDgLinkageHeader::forSize(static_cast<OdUInt32>(data.size() + 4), true);
  OdDgLinkageBytes out;
  put(out, head, 2);
  put(out, kNameStatesLinkageId, 2);
  out.insert(out.end(), data.begin(), data.end());
  // The header may encode a larger size than the bytes gathered; zero padding makes the two agree.
  const OdUInt32 size = OdDgLinkageHeader::encodedSize(head);
  if (size > out.size())
    out.resize(size, 0);
  return out;
}

OdResult OdDgLevelMaskImpl::setViewIndex(OdUInt16 index)
{
  if (index > 7)
    return eInvalidInput;
  m_viewIndex = index;
  return eOk;
}

bool OdDgLevelMaskImpl::getLevelBit(OdUInt32 entryId, bool hideUncovered) const
{
  if (entryId == 0 || entryId > m_levelCount)
    return !hideUncovered;
  // Entry ids start at 1, bits at 0: id 17 is bit 0 of word 1.
  const std::size_t word = (entryId - 1) / 16;
  // A level count larger than the words read: uncovered as well.
  if (word >= m_bits.size())
    return !hideUncovered;
  return (m_bits[word] >> ((entryId - 1) % 16)) & 1u;
}

void OdDgLevelMaskImpl::setLevelBit(OdUInt32 entryId, bool visible)
{
  if (entryId == 0 || entryId > kMaxBitEntryId)
    return;
  const std::size_t word = (entryId - 1) / 16;
  if (word >= m_bits.size())
    m_bits.resize(word + 1, 0xFFFF);
  // Raising the count also covers the ids in between. On a new mask of 64 levels, setting id 70
  // adds a fifth word, and 65 to 69 then answer visible even with hideUncovered.
  if (m_levelCount < entryId)
    m_levelCount = entryId;
  const OdUInt16 bit = static_cast<OdUInt16>(1u << ((entryId - 1) % 16));
  m_bits[word] = static_cast<OdUInt16>(visible ? (m_bits[word] | bit) : (m_bits[word] & ~bit));
}

OdDgLevelMaskImpl::Visibility OdDgLevelMaskImpl::getNameState(OdUInt32 index, bool hideUncovered) const
{
  if (index == 0)
    return hideUncovered ? kHidden : kUndetermined;
  if (index > m_covered)
    return kUndetermined;
  const OdUInt32 q = index - 1;
  const std::size_t word = q / 8;
  if (word >= m_states.size())
    return kUndetermined;
  // Each entry has two bits, the low one for visible and the high one for undetermined. Index 10
  // gives q 9, so word 1 and shift 2. The high bit is tested first and wins, whatever the low bit
  // holds.
  const unsigned shift = 2 * (q % 8);
  if ((m_states[word] >> (shift + 1)) & 1u)
    return kUndetermined;
  return ((m_states[word] >> shift) & 1u) ? kVisible : kHidden;
}

void OdDgLevelMaskImpl::setNameState(OdUInt32 index, bool visible)
{
  if (index == 0)
    return;
  const OdUInt32 q = index - 1;
  const std::size_t word = q / 8;
  if (word >= m_states.size())
  {
    m_states.resize(word + 1, 0xAAAA);
    m_stateWordCount = static_cast<OdUInt32>(m_states.size());
  }
  if (m_covered < index)
    m_covered = index;
  const unsigned shift = 2 * (q % 8);
  // Clearing both bits already means hidden; visible then adds the low one. For index 10 in a
  // fresh word, 0xAAAA becomes 0xAAA2 when hidden and 0xAAA6 when visible.
  OdUInt16 w = static_cast<OdUInt16>(m_states[word] & ~(3u << shift));
  if (visible)
    w = static_cast<OdUInt16>(w | (1u << shift));
  m_states[word] = w;
  // m_hasNameStates is not touched here; createNameStates or a successful load turns it on.
  m_nameStatesModified = true;
}

void OdDgLevelMaskImpl::createNameStates(OdUInt32 covered)
{
  m_format1 = 1;
  m_format2 = 2;
  m_format3 = 2;
  m_covered = covered;
  m_stateWordCount = (covered + 7) / 8;
  // Unlike the resize in coverIndexes, assign discards all earlier states.
  m_states.assign(m_stateWordCount, 0xAAAA);
  m_nameStatesModified = true;
  m_hasNameStates = true;
}

void OdDgLevelMaskImpl::coverIndexes(OdUInt32 covered)
{
  if (!m_hasNameStates || covered <= m_covered)
    return;
  m_covered = covered;
  // Eight entries share a word, so covering 20 takes 3 words. Entries already covered keep their
  // states.
  m_stateWordCount = (covered + 7) / 8;
  m_states.resize(m_stateWordCount, 0xAAAA);
  m_nameStatesModified = true;
}

bool odDgHiddenLevelListContains(const OdDgElementId& id)
{
  const auto& l = hiddenLevels();
  return std::find(l.begin(), l.end(), id) != l.end();
}

void odDgHiddenLevelListAdd(const OdDgElementId& id, bool unique)
{
  if (unique && odDgHiddenLevelListContains(id))
    return;
  hiddenLevels().push_back(id);
}

void odDgHiddenLevelListRemove(const OdDgElementId& id)
{
  auto& l = hiddenLevels();
  auto it = std::find(l.begin(), l.end(), id);
  // Takes out the first match only: an id added twice without `unique` stays listed until it is
  // removed twice.
  if (it != l.end())
    l.erase(it);
}

void odDgHiddenLevelListClear()
{
  hiddenLevels().clear();
}
