// Texts in string linkages. After the linkage header: the 32-bit key, the
// 32-bit byte count n, then n text bytes in one of three forms chosen by
// their first bytes (see decodeText), then zeros up to the linkage size.
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgHatchPatterns.h"
#include "record/DgUtf16Text.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
constexpr OdUInt16 kStringLinkage = 0x56D2;
constexpr std::size_t kTextAt = 12;
// The key of the string linkages that name DWG hatch patterns.
constexpr OdUInt32 kDwgPatternNamesKey = 38;

OdUInt32 keyOf(const OdDgLinkageBytes& b)
{
  if (b.size() < 8)
    return 0;
  return OdByteReader(b.data() + 4, 4).readU32();
}

OdString decodeText(const OdUInt8* t, std::size_t n)
{
  if (n == 0)
    return OdString();
  // 0xFF followed by a byte above 0xF0 marks a wide form; anything else is
  // 8-bit text of the host's code page.
  if (n < 2 || t[0] != 0xFF || t[1] <= 0xF0)
  {
    std::size_t len = 0;
    while (len < n && t[len] != 0)
      ++len;
    return OdString(reinterpret_cast<const char*>(t), static_cast<int>(len), CP_UNDEFINED);
  }
  if (n >= 5 && t[2] == 0x01 && t[3] == 0x00)
  {
    // Multibyte text after a 4-byte marker, ending at its first zero.
    std::size_t len = 0;
    while (4 + len < n && t[4 + len] != 0)
      ++len;
    return OdString(reinterpret_cast<const char*>(t + 4), static_cast<int>(len), CP_UNDEFINED);
  }
  // 16-bit units after the 2-byte marker; an odd last byte is no unit, and a
  // zero unit is padding, not a character.
  // The units are UTF-16: a surrogate pair is one character.
  std::vector<OdUInt16> units;
  const OdByteReader r(t, n);
  for (std::size_t at = 2; at + 1 < n; at += 2)
    if (const OdUInt16 u = r.u16At(at))
      units.push_back(u);
  return odDgFromUtf16(units);
}

// The index among the key's linkages of the first whose key matches.
bool findIndex(const OdDgLinkageMultimap& store, OdUInt32 key, std::size_t& index)
{
  std::size_t i = 0;
  for (const OdDgLinkageBytes* b : store.linkages(kStringLinkage))
  {
    if (keyOf(*b) == key && b->size() >= 8)
    {
      index = i;
      return true;
    }
    ++i;
  }
  return false;
}
} // namespace

const OdDgLinkageBytes* OdDgElement::findStringLinkage(OdUInt32 key) const
{
  std::size_t index = 0;
  if (!findIndex(m_linkages, key, index))
    return nullptr;
  return m_linkages.linkages(kStringLinkage)[index];
}

OdString OdDgElement::getStringLinkageText(OdUInt32 key) const
{
  const OdDgLinkageBytes* b = findStringLinkage(key);
  return b ? odDgRawStringLinkageText(*b) : OdString();
}

OdString odDgRawStringLinkageText(const OdDgLinkageBytes& b)
{
  if (b.size() < kTextAt)
    return OdString();
  OdByteReader r(b.data() + 8, 4);
  const OdUInt32 n = r.readU32();
  // The count may not reach past the linkage.
  const std::size_t available = b.size() - kTextAt;
  return decodeText(b.data() + kTextAt, n < available ? n : available);
}

OdUInt32 odDgRawStringLinkageKey(const OdDgLinkageBytes& b)
{
  return keyOf(b);
}

OdDgLinkageBytes odDgMakeRawStringLinkage(OdUInt32 key, const OdString& text)
{
  // The 16-bit units to store. A zero unit would be skipped when read. A
  // first unit of 1 after the marker would read as the multibyte form's
  // marker, so such a text starts with one zero unit of padding.
  // A character above U+FFFF takes a surrogate pair.
  std::vector<OdUInt16> units;
  const std::vector<OdUInt16> all = odDgToUtf16(text);
  units.reserve(all.size() + 1);
  for (const OdUInt16 u : all)
  {
    if (u == 0)
      continue;
    if (units.empty() && u == 1)
      units.push_back(0);
    units.push_back(u);
  }
  const std::size_t chars = units.size();
  const OdUInt32 n = static_cast<OdUInt32>(2 * chars + 2);
  const OdUInt32 wanted = n + kTextAt;
  // Linkages of the plain form are kept in whole 8-byte units.
  const OdUInt32 rounded = wanted < 256 ? (wanted + 7) & ~7u : wanted;
  const OdUInt16 word = OdDgLinkageHeader::forSize(rounded, true);
  const OdUInt32 size = OdDgLinkageHeader::encodedSize(word);
  // A text too long for any linkage header cannot be stored.
  if (size < wanted)
    throw OdError(eInvalidInput);
  OdDgLinkageBytes b(size, 0);
  OdByteWriter w(b.data(), b.size());
  w.u16At(0, word);
  w.u16At(2, kStringLinkage);
  w.u32At(4, key);
  w.u32At(8, n);
  w.u8At(12, 0xFF);
  w.u8At(13, 0xFD);
  for (std::size_t i = 0; i < chars; ++i)
    w.u16At(14 + 2 * i, units[i]);
  return b;
}

void OdDgElement::setStringLinkageText(OdUInt32 key, const OdString& text)
{
  std::size_t index = 0;
  const bool present = findIndex(m_linkages, key, index);
  if (text.isEmpty())
  {
    if (present && m_linkages.removeAt(kStringLinkage, index))
      m_linkagesChanged = true;
  }
  else
  {
    const OdDgLinkageBytes b = odDgMakeRawStringLinkage(key, text);
    if (present)
      m_linkages.replace(kStringLinkage, index, b);
    else
      m_linkages.insert(kStringLinkage, b);
    // The record bytes are rebuilt from the store when written; without
    // this the new text would never reach the file.
    m_linkagesChanged = true;
  }
  // Key 38 holds the names of the DWG hatch patterns: the kept patterns
  // take their names from it again, whatever changed.
  if (key == kDwgPatternNamesKey)
    reloadHatchPatterns(1);
}
