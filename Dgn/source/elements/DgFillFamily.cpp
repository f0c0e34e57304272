// Display style and internal material references, kept in linkages of the
// fill family (primary id 0x41). Each such linkage starts, behind its
// 4-byte header, with a kind word: 16 display style, 12 to 14 an internal
// material (kind = word - 12), 8 a fill, 9 a transparency. Both kinds here
// take 12 data bytes.
//
// The material linkage (0x4F5A) names a material: behind its header a
// 16-bit name length, 15 words of 8-bit name bytes, then (in linkages
// longer than 40 bytes) a word and the 16-bit material value.
#include "DgElement.h"

namespace
{
constexpr OdUInt16 kFillFamily = 0x41;
constexpr OdUInt16 kDisplayStyleKind = 16;
constexpr OdUInt16 kMaterialKind = 12;
constexpr std::size_t kDataAt = 4;
constexpr std::size_t kDataSize = 12;

OdUInt16 u16(const OdDgLinkageBytes& b, std::size_t at)
{
  return static_cast<OdUInt16>(b[at] | (b[at + 1] << 8));
}

OdUInt64 uN(const OdDgLinkageBytes& b, std::size_t at, int bytes)
{
  OdUInt64 v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

void putN(OdUInt8* out, OdUInt64 v, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    out[i] = static_cast<OdUInt8>(v >> (8 * i));
}

// The kind word of a fill-family linkage long enough to hold a value;
// 0 (no kind of ours) for a shorter one.
OdUInt16 kindOf(const OdDgLinkageBytes& b)
{
  return b.size() >= kDataAt + kDataSize ? u16(b, kDataAt) : 0;
}

// The position among the fill-family linkages of the first of `kind`, or
// npos.
std::size_t firstOfKind(const OdDgLinkageMultimap& store, OdUInt16 kind)
{
  const std::vector<const OdDgLinkageBytes*> all = store.linkages(kFillFamily);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (kindOf(*all[i]) == kind)
      return i;
  return static_cast<std::size_t>(-1);
}
} // namespace

OdInt32 OdDgElement::getDisplayStyleIndex() const
{
  // Every display style linkage sets the index while reading, so the last
  // one is the element's.
  OdInt32 index = -1;
  for (const OdDgLinkageBytes* b : m_linkages.linkages(kFillFamily))
    if (kindOf(*b) == kDisplayStyleKind)
      index = static_cast<OdInt32>(static_cast<OdUInt32>(uN(*b, kDataAt + 4, 4)));
  return index;
}

OdResult OdDgElement::setDisplayStyleIndex(OdInt32 index)
{
  if (index < 0)
    index = -1;
  if (index == getDisplayStyleIndex())
    return eOk;
  assertWriteEnabled(false, false);
  const std::size_t at = firstOfKind(m_linkages, kDisplayStyleKind);
  if (at != static_cast<std::size_t>(-1))
    m_linkages.removeAt(kFillFamily, at);
  m_linkagesChanged = true;
  setModified(true);
  if (index < 0)
    return eOk;
  OdUInt8 data[kDataSize] = {};
  putN(data, kDisplayStyleKind, 2);
  putN(data + 2, 1, 2);
  putN(data + 4, static_cast<OdUInt32>(index), 4);
  return addRawLinkage(kFillFamily, data, sizeof data);
}

OdUInt64 OdDgElement::getInternalMaterial(int kind) const
{
  if (kind < 0 || kind > 2)
    return 0;
  for (const OdDgLinkageBytes* b : m_linkages.linkages(kFillFamily))
    if (kindOf(*b) == kMaterialKind + kind)
      return uN(*b, kDataAt + 4, 8);
  return 0;
}

OdResult OdDgElement::setInternalMaterial(int kind, OdUInt64 handle)
{
  if (kind < 0 || kind > 2)
    return eInvalidInput;
  if (handle == getInternalMaterial(kind))
    return eOk;
  assertWriteEnabled(false, false);
  const OdUInt16 word = static_cast<OdUInt16>(kMaterialKind + kind);
  const std::size_t at = firstOfKind(m_linkages, word);
  if (at != static_cast<std::size_t>(-1))
    m_linkages.removeAt(kFillFamily, at);
  m_linkagesChanged = true;
  setModified(true);
  if (handle == 0)
    return eOk;
  OdUInt8 data[kDataSize] = {};
  putN(data, word, 2);
  putN(data + 2, 1, 2);
  putN(data + 4, handle, 8);
  return addRawLinkage(kFillFamily, data, sizeof data);
}

namespace
{
constexpr OdUInt16 kMaterialLinkage = 0x4F5A;
constexpr std::size_t kNameWordsEnd = 4 + 2 + 30;

const OdDgLinkageBytes* firstMaterialLinkage(const OdDgLinkageMultimap& store)
{
  for (const OdDgLinkageBytes* b : store.linkages(kMaterialLinkage))
    if (b->size() >= kNameWordsEnd)
      return b;
  return nullptr;
}
} // namespace

OdString OdDgElement::getMaterialName() const
{
  const OdDgLinkageBytes* b = firstMaterialLinkage(m_linkages);
  if (!b)
    return OdString();
  // The length is signed on file; a negative one admits every word. Zero
  // bytes are gaps, not ends.
  const OdInt16 stored = static_cast<OdInt16>(u16(*b, 4));
  const OdUInt32 length = static_cast<OdUInt32>(static_cast<OdInt32>(stored));
  OdString name;
  for (OdUInt32 k = 0; k < 15; ++k)
  {
    if (2 * k > length)
      continue;
    const OdUInt16 w = u16(*b, 6 + 2 * k);
    for (const OdUInt8 c : {static_cast<OdUInt8>(w), static_cast<OdUInt8>(w >> 8)})
      if (c)
        name += static_cast<OdChar>(c);
  }
  return name;
}

OdUInt16 OdDgElement::getMaterialNumber() const
{
  const OdDgLinkageBytes* b = firstMaterialLinkage(m_linkages);
  return b && b->size() > 40 ? u16(*b, 38) : 0;
}
