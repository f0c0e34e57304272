/*
 * Keeps a dimension style as one packed byte array that the views and the eight symbols read and
 * write in place, through accessors that put the low byte first. Replacing the bytes is followed
 * by unpacking the four unit blocks into a decoded copy. The description and the symbol cell names
 * lie outside the array and travel as string linkages of the element. Loading from a table record
 * takes the bytes first and then the linkages; storing sets the linkages and then patches the
 * bytes in behind the record header.
 */
#include "DgDimStyleRecordBody.h"

#include <cstring>

#include "DgDatabase.h"
#include "DgElement.h"
#include "OdError.h"

// Before C++17 a static constexpr array needs this definition outside the class, because indexing
// it or looping over it uses its address.
constexpr OdUInt32 CDGDimStyle::kUnitLabelKeys[4];
constexpr OdUInt32 CDGDimStyle::kSymbolCellKeys[6];

namespace
{
// Where each symbol keeps its font and its character; -1: no such field.
struct SymbolFields
{
  int fontAt;
  int charAt;
};
// The row is the symbol's index and the numbers are byte offsets into the style body. A font takes
// four bytes and a character two: symbol 0 has its font at 56 to 59 and its character at 72 and
// 73.
constexpr SymbolFields kSymbolFields[8] = {
    {56, 72}, {60, 74}, {64, 76}, {312, 316}, {432, 440}, {436, 442}, {68, 78}, {-1, 444},
};
} // namespace

// ---------------------------------------------------------------------------

OdUInt32 CDGDimSymbol::getKind() const
{
  // Each symbol owns four bits of the shared word and its kind is the low two of them; symbol 2 is
  // read from bits 8 and 9.
  return (m_style->u32(CDGDimStyle::kSymbolKindsAt) >> (4 * m_index)) & 3u;
}

OdResult CDGDimSymbol::setKind(OdUInt32 kind)
{
  // Kind 3 would fit the two bits but is refused, as is a kind sharing a bit with the symbol's
  // restriction. Kind 0 passes for every symbol.
  if (kind > 2 || (kind & m_restriction) != 0)
    return eInvalidInput;
  const OdUInt32 word = m_style->u32(CDGDimStyle::kSymbolKindsAt);
  const OdUInt32 mask = 3u << (4 * m_index);
  // The other symbols' bits must survive. For symbol 3 and kind 2 the mask is 0x3000, so 0x1111
  // becomes 0x2111.
  m_style->setU32(CDGDimStyle::kSymbolKindsAt, (word & ~mask) | (kind << (4 * m_index)));
  return eOk;
}

OdUInt16 CDGDimSymbol::getChar() const
{
  return m_style->u16(static_cast<std::size_t>(kSymbolFields[m_index].charAt));
}

OdResult CDGDimSymbol::setChar(OdUInt16 code)
{
  m_style->setU16(static_cast<std::size_t>(kSymbolFields[m_index].charAt), code);
  return eOk;
}

OdResult CDGDimSymbol::getValue(OdInt32* value) const
{
  if (kSymbolFields[m_index].fontAt < 0)
  {
    // A symbol without a font field still hands back -1 along with the error, and here a null
    // pointer is tolerated.
    if (value)
      *value = -1;
    return eNotImplementedYet;
  }
  if (!value)
    return eInvalidInput;
  *value = static_cast<OdInt32>(m_style->u32(static_cast<std::size_t>(kSymbolFields[m_index].fontAt)));
  return eOk;
}

OdResult CDGDimSymbol::setValue(OdInt32 value)
{
  if (kSymbolFields[m_index].fontAt < 0)
    return eNotImplementedYet;
  m_style->setU32(static_cast<std::size_t>(kSymbolFields[m_index].fontAt), static_cast<OdUInt32>(value));
  return eOk;
}

OdString CDGDimSymbol::getText() const
{
  // Symbols 6 and 7 carry this restriction. The linkage loops handle six names, so the check also
  // keeps the index within those.
  if (m_restriction == CDGDimSymbol::kCell)
    throw OdError(eIllegalEntityType);
  return m_style->m_cellNames[static_cast<std::size_t>(m_index)];
}

void CDGDimSymbol::setText(const OdString& text)
{
  if (m_restriction == CDGDimSymbol::kCell)
    throw OdError(eIllegalEntityType);
  m_style->m_cellNames[static_cast<std::size_t>(m_index)] = text;
}

// ---------------------------------------------------------------------------

CDGDimStyle::CDGDimStyle()
{
  wireViews();
}

// The views and symbols are left out of the copy on purpose: copied as they are, they would go on
// pointing into the other style's body.
CDGDimStyle::CDGDimStyle(const CDGDimStyle& other)
  : m_body(other.m_body), m_units(other.m_units), m_description(other.m_description),
    m_cellNames(other.m_cellNames), m_textStyleCached(other.m_textStyleCached)
{
  wireViews();
}

CDGDimStyle& CDGDimStyle::operator=(const CDGDimStyle& other)
{
  m_body = other.m_body;
  m_units = other.m_units;
  m_description = other.m_description;
  m_cellNames = other.m_cellNames;
  m_textStyleCached = other.m_textStyleCached;
  wireViews();
  return *this;
}

// Must run in every constructor and assignment, as the views keep a raw pointer to this object's
// bytes and the symbols a pointer to the object itself.
void CDGDimStyle::wireViews()
{
  OdUInt8* body = m_body.data();
  m_lineView.bind(body);
  m_textView.bind(body);
  m_extView.bind(body);
  m_terminatorView.bind(body);
  m_toleranceView.bind(body);
  m_unitsView.bind(body);
  m_unitFormatView.bind(body);
  m_placementView.bind(body);
  m_leaderView.bind(body);
  for (int i = 0; i < 8; ++i)
  {
    m_symbols[static_cast<std::size_t>(i)].m_style = this;
    m_symbols[static_cast<std::size_t>(i)].m_index = i;
    // Symbols 6 and 7 have no cell.
    m_symbols[static_cast<std::size_t>(i)].m_restriction = i >= 6 ? static_cast<OdUInt32>(CDGDimSymbol::kCell) : 0u;
  }
}

OdUInt32 CDGDimStyle::u32(std::size_t at) const
{
  if (at + 4 > kBodySize)
    throw OdError(eInvalidIndex);
  // Built byte by byte, so neither the host's byte order nor the alignment of the offset matters:
  // 78 56 34 12 reads as 0x12345678.
  return static_cast<OdUInt32>(m_body[at]) | (static_cast<OdUInt32>(m_body[at + 1]) << 8) |
         (static_cast<OdUInt32>(m_body[at + 2]) << 16) | (static_cast<OdUInt32>(m_body[at + 3]) << 24);
}

void CDGDimStyle::setU32(std::size_t at, OdUInt32 value)
{
  if (at + 4 > kBodySize)
    throw OdError(eInvalidIndex);
  for (int i = 0; i < 4; ++i)
    m_body[at + static_cast<std::size_t>(i)] = static_cast<OdUInt8>(value >> (8 * i));
}

OdUInt16 CDGDimStyle::u16(std::size_t at) const
{
  if (at + 2 > kBodySize)
    throw OdError(eInvalidIndex);
  return static_cast<OdUInt16>(m_body[at] | (m_body[at + 1] << 8));
}

void CDGDimStyle::setU16(std::size_t at, OdUInt16 value)
{
  if (at + 2 > kBodySize)
    throw OdError(eInvalidIndex);
  m_body[at] = static_cast<OdUInt8>(value);
  m_body[at + 1] = static_cast<OdUInt8>(value >> 8);
}

void CDGDimStyle::setDefaults(OdDgElement* element)
{
  // One place for the values of a new style: the style record's own.
  const OdDgByteArray defaults = OdDgDimStyleTableRecord::defaultStyleData();
  std::memcpy(m_body.data(), defaults.data(), kBodySize);
  unpackUnits();
  m_description = OdString();
  for (OdString& name : m_cellNames)
    name = OdString();
  // Only the unit labels are cleared on the element at once; the emptied description and cell
  // names reach it through writeData.
  if (element)
    for (OdUInt32 key : kUnitLabelKeys)
      element->setStringLinkageText(key, OdString());
  m_textStyleCached = false;
}

OdResult CDGDimStyle::readData(const OdUInt8* bytes, std::size_t size)
{
  // A short buffer is refused before anything changes; bytes beyond kBodySize are ignored.
  if (!bytes || size < kBodySize)
    return eEndOfFile;
  std::memcpy(m_body.data(), bytes, kBodySize);
  const OdUInt32 flags = generalFlags();
  // At least one of the bits 0x20 and 0x40 is set after a read. If both are clear 0x40 is added,
  // so 0x03 becomes 0x43; the changed word is also what writeData returns.
  if ((flags & 0x60u) == 0)
    setU32(kGeneralFlagsAt, flags | 0x40u);
  unpackUnits();
  return eOk;
}

// The units are a decoded copy, so this has to follow each replacement of the body or
// unitDefinition would answer with the old values.
void CDGDimStyle::unpackUnits()
{
  for (std::size_t i = 0; i < 4; ++i)
  {
    const std::size_t at = kUnitBlocksAt + kUnitBlockSize * i;
    const OdUInt32 codes = u32(at);
    double denominator, numerator;
    // In each block the denominator comes before the numerator. Copying avoids reading a double
    // from an offset that may not be aligned for one.
    std::memcpy(&denominator, m_body.data() + at + 8, 8);
    std::memcpy(&numerator, m_body.data() + at + 16, 8);
    // Two three-bit codes share the word: 0x0A gives base 2 and system 1.
    m_units[i].base = codes & 7u;
    m_units[i].system = (codes >> 3) & 7u;
    m_units[i].numerator = numerator;
    m_units[i].denominator = denominator;
    m_units[i].label = OdString();
  }
}

void CDGDimStyle::readLinkages(const OdDgElement& element)
{
  m_description = element.getStringLinkageText(kDescriptionKey);
  for (std::size_t i = 0; i < 6; ++i)
    m_cellNames[i] = element.getStringLinkageText(kSymbolCellKeys[i]);
}

std::vector<OdUInt8> CDGDimStyle::writeData(OdDgElement* element) const
{
  // Without an element only the bytes are returned, and the description and cell names are not
  // written anywhere.
  if (element)
  {
    for (std::size_t i = 0; i < 6; ++i)
      element->setStringLinkageText(kSymbolCellKeys[i], m_cellNames[i]);
    element->setStringLinkageText(kDescriptionKey, m_description);
  }
  return std::vector<OdUInt8>(m_body.begin(), m_body.end());
}

OdResult CDGDimStyle::setTextStyleEntryId(OdUInt32 entryId, OdDgDatabase* database)
{
  // The id is stored before it is looked up, so it stays in the body even when eKeyNotFound is
  // returned. With no database or an id of 0 the look-up is skipped and the call succeeds.
  setU32(kTextStyleAt, entryId);
  m_textStyleCached = false;
  if (!database || entryId == 0)
    return eOk;
  OdSmartPtr<OdDgTextStyleTable> styles = database->getTextStyleTable();
  if (styles.isNull() || styles->getAtEntryId(entryId).isNull())
    return eKeyNotFound;
  m_textStyleCached = true;
  return eOk;
}

const OdDgDimUnitDefinition& CDGDimStyle::unitDefinition(int which) const
{
  if (which < 0 || which > 3)
    throw OdError(eInvalidIndex);
  return m_units[static_cast<std::size_t>(which)];
}

CDGDimSymbol& CDGDimStyle::symbol(int index)
{
  if (index < 0 || index > 7)
    throw OdError(eInvalidIndex);
  return m_symbols[static_cast<std::size_t>(index)];
}

const CDGDimSymbol& CDGDimStyle::symbol(int index) const
{
  if (index < 0 || index > 7)
    throw OdError(eInvalidIndex);
  return m_symbols[static_cast<std::size_t>(index)];
}

OdResult CDGDimStyle::loadFrom(const OdDgDimStyleTableRecord& style)
{
  const OdDgByteArray body = style.getStyleData();
  const OdResult res = readData(body.data(), body.size());
  // Read only once the body is accepted, so a refused record leaves the description and cell names
  // as they were.
  if (res == eOk)
    readLinkages(style);
  return res;
}

OdResult CDGDimStyle::storeInto(OdDgDimStyleTableRecord& style) const
{
  // Has to come first, because writeData already changes the record's linkages.
  style.assertWriteEnabled();
  const std::vector<OdUInt8> body = writeData(&style);
  if (!style.patchRecord(OdDgRecord::kHeaderSize, body.data(), body.size()))
    return eInvalidInput;
  style.setModified(true);
  return eOk;
}
