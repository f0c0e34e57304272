/*
 * Gives typed access to a style's data block and to the settings kept in linkages beside it.
 * loadFrom copies the block, takes the record's held units and then reads the linkages; storeInto
 * writes the linkages back and patches the block over the old one. Between the two, views and
 * symbols work on the one body of this object, while the info and text style linkages are held as
 * private copies. Stored linkages are replaced only when their rewritten data differs from what is
 * held, so an unchanged style keeps its stored bytes. Each object has to wire its own views before
 * they are used.
 */
#include "dimensions/DgDimStyleRecordBody.h"

#include <algorithm>
#include <cmath>

#include "elements/DgAttributeLinkage.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimensionInfoLinkage.h"
#include "dimensions/DgDimensionStyleLinkages.h"
#include "elements/DgElement.h"
#include "text/DgTextStyle.h"
#include "OdError.h"
#include "dimensions/DgDimStyleRecord.h"
#include "text/DgTextTableClasses.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"

// Before C++17 a static constexpr array needs this definition outside the class once it is used by
// reference, as the range loop in setDefaults does.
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
// The row number is the symbol's index and the numbers are byte positions in the block: a font
// takes four bytes, a character two. Symbol 3 has its font at 312 and its character at 316; symbol
// 7 has a character at 444 and no font.
constexpr SymbolFields kSymbolFields[8] = {
    {56, 72}, {60, 74}, {64, 76}, {312, 316}, {432, 440}, {436, 442}, {68, 78}, {-1, 444},
};
} // namespace

// ---------------------------------------------------------------------------

OdUInt32 CDGDimSymbol::getType() const
{
  // Each symbol has four bits of the word and its kind is the lower two, so eight symbols fill the
  // 32 bits. For symbol 2 the shift is 8 and bits 8 and 9 are read.
  return (m_style->u32(CDGDimStyle::kSymbolKindsAt) >> (4 * m_index)) & 3u;
}

OdResult CDGDimSymbol::setType(OdUInt32 kind)
{
  // A kind is also refused when it shares a bit with the symbol's restriction. The value 3 can
  // come out of getType, from a stored word, but cannot be set.
  if (kind > 2 || (kind & m_restriction) != 0)
    return eInvalidInput;
  const OdUInt32 word = m_style->u32(CDGDimStyle::kSymbolKindsAt);
  // The mask covers only the two kind bits; the other two of the symbol's four stay as stored. For
  // symbol 1 the mask is 0x30, and setting kind 2 turns a word of 0x10 into 0x20.
  const OdUInt32 mask = 3u << (4 * m_index);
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

OdResult CDGDimSymbol::getFont(OdInt32* value) const
{
  // Nowhere to answer comes first, for every symbol.
  if (!value)
    return eInvalidInput;
  // A symbol without a font field still fills the caller's value, with -1, so that it is defined
  // although the result is an error.
  if (kSymbolFields[m_index].fontAt < 0)
  {
    *value = -1;
    return eNotImplementedYet;
  }
  *value = static_cast<OdInt32>(m_style->u32(static_cast<std::size_t>(kSymbolFields[m_index].fontAt)));
  return eOk;
}

OdResult CDGDimSymbol::setFont(OdInt32 value)
{
  if (kSymbolFields[m_index].fontAt < 0)
    return eNotImplementedYet;
  m_style->setU32(static_cast<std::size_t>(kSymbolFields[m_index].fontAt), static_cast<OdUInt32>(value));
  return eOk;
}

OdString CDGDimSymbol::getName() const
{
  // Names are kept for symbols 0 to 5 only. The restriction that wireViews puts on symbols 6 and 7
  // stops them here, before the index could pass the end of the names.
  if (m_restriction == CDGDimSymbol::kCell)
    throw OdError(eIllegalEntityType);
  return m_style->m_cellNames[static_cast<std::size_t>(m_index)];
}

void CDGDimSymbol::setName(const OdString& text)
{
  if (m_restriction == CDGDimSymbol::kCell)
    throw OdError(eIllegalEntityType);
  m_style->m_cellNames[static_cast<std::size_t>(m_index)] = text;
}

// ---------------------------------------------------------------------------

CDGDimStyle::CDGDimStyle()
{
  // The held units start as metre, millimetre, metre, millimetre; only a
  // read replaces them with the stored unit blocks.
  const OdUInt32 standard[4] = {20, 40, 20, 40};
  for (std::size_t i = 0; i < 4; ++i)
    initStandardUnitDefinition(m_units[i], standard[i]);
  // The views have to be bound before the first use, and the defaults above fill only the units:
  // the body gets its values later, from setDefaults or readData.
  wireViews();
}

CDGDimStyle::CDGDimStyle(const CDGDimStyle& other)
  : m_body(other.m_body), m_units(other.m_units), m_description(other.m_description),
    m_cellNames(other.m_cellNames), m_infoScanned(other.m_infoScanned)
{
  // The views and symbols are not copied from the other style, because theirs point into that
  // style's body; here they are bound to the new one.
  wireViews();
  // The caches are the style's own: a copy never shares them.
  setInfoLinkage(other.info());
  setTextStyleData(other.textStyleData());
}

CDGDimStyle& CDGDimStyle::operator=(const CDGDimStyle& other)
{
  // Assigning a style to itself ends here, before the linkage caches are serialised and built
  // again for nothing.
  if (this == &other)
    return *this;
  m_body = other.m_body;
  m_units = other.m_units;
  m_description = other.m_description;
  m_cellNames = other.m_cellNames;
  m_infoScanned = other.m_infoScanned;
  setInfoLinkage(other.info());
  setTextStyleData(other.textStyleData());
  wireViews();
  return *this;
}

CDGDimStyle::~CDGDimStyle() = default;

// Binds every view to this object's body and gives each symbol its owner and index. The pointers
// follow neither a copy nor an assignment by themselves, so a new constructor has to call this
// too, and a new view has to be added here.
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

OdUInt32 CDGDimStyle::u32(std::size_t at) const { return OdDgDimStyleFields::u32(m_body, at); }

void CDGDimStyle::setU32(std::size_t at, OdUInt32 value) { OdDgDimStyleFields::setU32(m_body, at, value); }

OdUInt16 CDGDimStyle::u16(std::size_t at) const { return OdDgDimStyleFields::u16(m_body, at); }

void CDGDimStyle::setU16(std::size_t at, OdUInt16 value) { OdDgDimStyleFields::setU16(m_body, at, value); }

void CDGDimStyle::setDefaults(OdDgElement* element)
{
  // One place for the values of a new style: the style record's own.
  const OdDgByteArray defaults = OdDgDimStyleTableRecord::defaultStyleData();
  std::copy(defaults.begin(), defaults.begin() + static_cast<std::ptrdiff_t>(kBodySize), m_body.begin());
  // The defaults change the unit blocks alone; of the held units only the
  // labels go, as a new style has none.
  for (UnitDefinition& unit : m_units)
    unit.label = OdString();
  m_description = OdString();
  for (OdString& name : m_cellNames)
    name = OdString();
  if (element)
  {
    for (OdUInt32 key : kUnitLabelKeys)
      element->setStringLinkageText(key, OdString());
    // The result is dropped: the call is made for the scan it does when none was done yet. The
    // info settings are thus not reset here, and a later flush knows what the element holds.
    getInfoLinkage(false, element);
  }
  m_textStyleData = nullptr;
}

OdResult CDGDimStyle::readData(const OdUInt8* bytes, std::size_t size)
{
  // The size is checked before anything is copied, so a failed read leaves the body and the units
  // as they were.
  if (!bytes || size < kBodySize)
    return eEndOfFile;
  std::copy(bytes, bytes + kBodySize, m_body.begin());
  const OdUInt32 flags = generalFlags();
  // One of the bits 0x20 and 0x40 has to be on after a read. Flags of 0x01 become 0x41, while 0x21
  // stays as it is. The change is made in the body and so goes to the record with the next store.
  if ((flags & 0x60u) == 0)
    setU32(kGeneralFlagsAt, flags | 0x40u);
  unpackUnits();
  return eOk;
}

// Takes the four held units from the body. The blocks carry no labels, so those are emptied here
// and come back only when readLinkages runs afterwards.
void CDGDimStyle::unpackUnits()
{
  for (int i = 0; i < OdDgDimStyleFields::kUnitBlockCount; ++i)
  {
    const OdDgDimStyleFields::UnitBlock block = OdDgDimStyleFields::unitBlock(m_body, i);
    UnitDefinition& unit = m_units[static_cast<std::size_t>(i)];
    unit.base = block.base();
    unit.system = block.system();
    unit.numerator = block.numerator;
    unit.denominator = block.denominator;
    unit.label = OdString();
  }
}

void CDGDimStyle::readLinkages(const OdDgElement& element)
{
  loadInfoLinkage(element);
  loadTextStyleData(element);
  m_description = element.getStringLinkageText(kDescriptionKey);
  for (std::size_t i = 0; i < 6; ++i)
    m_cellNames[i] = element.getStringLinkageText(kSymbolCellKeys[i]);
  for (std::size_t i = 0; i < 4; ++i)
    m_units[i].label = element.getStringLinkageText(kUnitLabelKeys[i]);
}

std::vector<OdUInt8> CDGDimStyle::writeData(OdDgElement* element) const
{
  if (element)
  {
    // A text the element holds already keeps its stored form.
    const auto store = [element](OdUInt32 key, const OdString& text) {
      // The second condition is for an empty text whose linkage is still present: the two texts
      // can compare equal there, and the call would otherwise be left out.
      if (element->getStringLinkageText(key) != text || (text.isEmpty() && element->findStringLinkage(key)))
        element->setStringLinkageText(key, text);
    };
    for (std::size_t i = 0; i < 6; ++i)
      store(kSymbolCellKeys[i], m_cellNames[i]);
    store(kDescriptionKey, m_description);
    for (std::size_t i = 0; i < 4; ++i)
      store(kUnitLabelKeys[i], m_units[i].label);
  }
  return std::vector<OdUInt8>(m_body.begin(), m_body.end());
}

std::vector<OdUInt8> CDGDimStyle::writeLinkagesAndData(OdDgElement& element) const
{
  // The flag is noted before the two flushes and put back after them, so adding or removing their
  // linkages does not show in it. The strings that writeData stores come after that and are not
  // covered.
  const bool added = (element.recordFlags() & OdDgRecordFlags::kLinkagesAdded) != 0;
  flushInfoLinkage(element);
  flushTextStyleData(element);
  element.setRecordFlags(OdDgRecordFlags::kLinkagesAdded, added);
  return writeData(&element);
}

OdResult CDGDimStyle::setTextStyleEntryId(OdUInt32 entryId, OdDgDatabase* database)
{
  // The entry id is stored and the old override dropped before the text style is looked up. Both
  // stay so when the lookup fails with eKeyNotFound, and also when there is no database or the id
  // is 0, which count as success.
  setU32(kTextStyleAt, entryId);
  m_textStyleData = nullptr;
  if (!database || entryId == 0)
    return eOk;
  // A missing table, an unknown entry id, an object that does not open and one of another class
  // all end as a null style, so one test below covers them.
  OdSmartPtr<OdDgTextStyleTable> styles = database->getTextStyleTable();
  const OdDgElementId id = styles.isNull() ? OdDgElementId() : styles->getAtEntryId(entryId);
  OdDgElementPtr element = id.isNull() ? OdDgElementPtr() : id.openObject();
  OdSmartPtr<OdDgTextStyleTableRecord> style = OdDgTextStyleTableRecord::cast(element.get());
  if (style.isNull())
    return eKeyNotFound;
  setFromTextStyle(style.get());
  return eOk;
}

const UnitDefinition& CDGDimStyle::unitDefinition(int which) const
{
  if (which < 0 || which > 3)
    throw OdError(eInvalidIndex);
  return m_units[static_cast<std::size_t>(which)];
}

OdResult CDGDimStyle::measureUnit(int which, CDGMeasureUnit* unit)
{
  if (!unit)
    return eInvalidInput;
  *unit = CDGMeasureUnit(&m_units[static_cast<std::size_t>(which)]);
  return eOk;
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
  // The record fills a short block up with zeros, so the size test in readData passes here for a
  // short record as well.
  const OdDgByteArray body = style.getStyleData();
  const OdResult res = readData(body.data(), body.size());
  if (res != eOk)
    return res;
  // The units behind the views are the record's: set when it was made,
  // taken from the blocks only when it was read.
  for (int i = 0; i < 4; ++i)
    m_units[static_cast<std::size_t>(i)] = style.heldUnit(i);
  // The linkages come last: readData empties the labels and the copy of the held units overwrites
  // them, so labels read any earlier would be lost.
  readLinkages(style);
  return res;
}

OdResult CDGDimStyle::storeInto(OdDgDimStyleTableRecord& style) const
{
  // The write check stands in front because the next step already changes the element's linkages,
  // before the block is patched.
  style.assertWriteEnabled();
  const std::vector<OdUInt8> body = writeLinkagesAndData(style);
  if (!style.patchRecord(OdDgRecord::kHeaderSize, body.data(), body.size()))
    return eInvalidInput;
  style.setModified(true);
  return eOk;
}

// ---------------------------------------------------------------------------
// Units of the stored blocks

OdDgDimUnitDefinition CDGDimStyle::getUnit(int which) const
{
  if (which < 0 || which > 3)
    throw OdError(eInvalidIndex);
  // Numbers and codes come from the block, not from the held unit, which can differ from it in a
  // new style or after setUnit. Only the label is taken from the held unit.
  const OdDgDimStyleFields::UnitBlock block = OdDgDimStyleFields::unitBlock(m_body, which);
  OdDgDimUnitDefinition unit;
  // Only a base of 1 (the metre) means anything; other codes read as none.
  unit.base = block.base() == 1 ? 1u : 0u;
  unit.system = block.system();
  unit.denominator = block.denominator;
  unit.numerator = block.numerator;
  unit.label = m_units[static_cast<std::size_t>(which)].label;
  return unit;
}

// The two codes share the low six bits of the code word, base in bits 0 to 2 and system in bits 3
// to 5. Base 1 with system 2 gives 1 + 16 = 17. A base other than 1 is stored as 0, and a system
// above 7 keeps its low three bits, so 9 becomes 1.
void CDGDimStyle::setUnit(int which, const OdDgDimUnitDefinition& unit)
{
  if (which < 0 || which > 3)
    throw OdError(eInvalidIndex);
  // The block's second word stays as stored, and so do the bits of its
  // code word beyond the two codes.
  OdDgDimStyleFields::UnitBlock block = OdDgDimStyleFields::unitBlock(m_body, which);
  // Only the two codes change: the word's other bits keep what they hold.
  block.codes = (block.codes & ~0x3Fu) | (unit.base == 1 ? 1u : 0u) | ((unit.system & 7u) << 3);
  block.denominator = unit.denominator;
  block.numerator = unit.numerator;
  OdDgDimStyleFields::setUnitBlock(m_body, which, block);
  // Only the label goes into the held unit; its base, system and ratio stay, so the measure unit
  // views keep measuring as before.
  m_units[static_cast<std::size_t>(which)].label = unit.label;
}

const OdString& CDGDimStyle::getUnitLabel(int which) const
{
  return unitDefinition(which).label;
}

void CDGDimStyle::setUnitLabel(int which, const OdString& label)
{
  if (which < 0 || which > 3)
    throw OdError(eInvalidIndex);
  // The label stays in this object until writeData puts it into the element's string linkage.
  m_units[static_cast<std::size_t>(which)].label = label;
}

// ---------------------------------------------------------------------------
// Linkage caches

namespace
{
typedef OdSmartPtr<OdDgDimensionInfoLinkageImpl> InfoPtr;
typedef OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> TextStyleDataPtr;

// Declared ahead because both copy functions below use it.
OdDgLinkageBytes wholeLinkage(const OdDgAttributeLinkage& linkage);

// A copy as the linkage's own stored form makes it again, so that nothing
// the linkage holds is lost on the way.
InfoPtr copyInfo(const OdDgDimensionInfoLinkageImpl* from)
{
  if (!from)
    return InfoPtr();
  // The copy is made by writing the linkage out and reading it in again, so the new object shares
  // nothing with the source.
  const OdDgLinkageBytes whole = wholeLinkage(*from);
  OdDgAttributeLinkagePtr object = OdDgAttributeLinkage::createFromRawData(whole.data(), whole.size());
  InfoPtr copy = OdDgDimensionInfoLinkageImpl::cast(object.get());
  if (copy.isNull())
  {
    // Without the linkage creators: every present value into an empty one.
    copy = OdDgDimensionInfoLinkageImpl::createObject();
    copy->copyFrom(from);
  }
  else
  {
    // The bytes hold only what has a stored place.
    copy->copyUnplacedFrom(*from);
  }
  return copy;
}

TextStyleDataPtr copyTextStyleData(const OdDgDimensionTextStyleDataLinkageImpl* from)
{
  if (!from)
    return TextStyleDataPtr();
  const OdDgLinkageBytes whole = wholeLinkage(*from);
  OdDgAttributeLinkagePtr object = OdDgAttributeLinkage::createFromRawData(whole.data(), whole.size());
  // The stored form keeps the mask whole (bits that name no value too);
  // the values then go over one by one, the absent ones as well.
  TextStyleDataPtr copy = OdDgDimensionTextStyleDataLinkageImpl::cast(object.get());
  if (copy.isNull())
    copy = OdDgDimensionTextStyleDataLinkageImpl::createObject();
  for (int k = 0; k < OdDgDimensionTextStyleDataLinkageImpl::kValueCount; ++k)
  {
    // A double value has two parts, 0 and 1, and both have to be copied; an integer value has one.
    if (OdDgDimensionTextStyleDataLinkageImpl::isDouble(k))
    {
      copy->setDouble(k, from->getDouble(k, 0), 0);
      copy->setDouble(k, from->getDouble(k, 1), 1);
    }
    else
      copy->setInt(k, from->getInt(k));
    // The presence mark is set after the value, so that it ends as in the source whatever setting
    // the value does to it. An absent value stays absent.
    copy->setHasValue(k, from->hasValue(k));
  }
  return copy;
}

// The whole raw linkage of a linkage object: a header for its data size
// (with the user-data and changed flags), its primary id, its data padded
// to the size the header says.
OdDgLinkageBytes wholeLinkage(const OdDgAttributeLinkage& linkage)
{
  OdDgLinkageBytes data;
  linkage.getData(data);
  // The four bytes added to the data are the header word and the id word, two bytes each.
  const OdUInt16 word = static_cast<OdUInt16>(
      OdDgLinkageHeader::forSize(static_cast<OdUInt32>(data.size() + 4), true) | OdDgLinkageHeader::kChanged);
  const OdUInt16 id = linkage.getPrimaryId();
  // The header may name a larger size than the data needs, and the zeros fill the rest. Ten data
  // bytes need 14 in all; if the header says 16, the last two stay zero.
  OdDgLinkageBytes whole(std::max<std::size_t>(OdDgLinkageHeader::encodedSize(word), data.size() + 4), 0);
  OdByteWriter out(whole.data(), whole.size());
  out.u16At(0, word);
  out.u16At(2, id);
  std::copy(data.begin(), data.end(), whole.begin() + 4);
  return whole;
}

// The data of a stored linkage as its class writes it again; empty when the
// bytes make no object of class T.
template <class T> OdDgLinkageBytes rewrittenData(const OdDgLinkageBytes& raw)
{
  // Stored bytes are compared in this rewritten form, so that a mere difference in padding or
  // header flags does not count as a change. An empty result also means that the class did not
  // recognise the bytes.
  OdDgLinkageBytes data;
  OdDgAttributeLinkagePtr object = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
  if (!T::cast(object.get()).isNull())
    object->getData(data);
  return data;
}

bool isInfoLinkage(const OdDgLinkageBytes& raw)
{
  // The sub type is the first word of the data, after the header and id words. It ends at byte 6,
  // so a shorter linkage is turned away before the read.
  return raw.size() >= 6 && OdByteReader(raw.data(), raw.size()).u16At(4) == CDGDimStyle::kInfoLinkageSubType;
}

// Drops the n-th linkage of an id: the others of the id go back in their
// order.
void removeNthLinkage(OdDgElement& element, OdUInt16 id, std::size_t n)
{
  // These are copies, not pointers, because the element's own linkages of this id are removed
  // before the kept ones are added again.
  std::vector<OdDgLinkageBytes> kept;
  std::size_t i = 0;
  for (const OdDgLinkageBytes* raw : element.linkages().linkages(id))
    if (i++ != n)
      kept.push_back(*raw);
  element.removeLinkages(id);
  // The first four bytes are left out, as the call takes the id by itself and only the data that
  // follows it.
  for (const OdDgLinkageBytes& raw : kept)
    element.addRawLinkage(id, raw.data() + 4, raw.size() - 4);
}
} // namespace

const OdDgDimensionInfoLinkageImpl* CDGDimStyle::info() const
{
  // The cast needs no check because m_info is filled from copyInfo here, which gives this class or
  // null.
  return static_cast<const OdDgDimensionInfoLinkageImpl*>(m_info.get());
}

const OdDgDimensionTextStyleDataLinkageImpl* CDGDimStyle::textStyleData() const
{
  return static_cast<const OdDgDimensionTextStyleDataLinkageImpl*>(m_textStyleData.get());
}

bool CDGDimStyle::hasCachedTextStyle() const
{
  return !m_textStyleData.isNull();
}

void CDGDimStyle::loadInfoLinkage(const OdDgElement& element)
{
  // The mark is set even when no linkage is found: "looked and found none" has to differ from "not
  // looked yet", which flushInfoLinkage leaves alone.
  m_infoScanned = true;
  m_info = nullptr;
  for (const OdDgLinkageBytes* raw : element.linkages().linkages(kDimensionLinkageId))
  {
    if (!isInfoLinkage(*raw))
      continue;
    OdDgAttributeLinkagePtr object = OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size());
    InfoPtr found = OdDgDimensionInfoLinkageImpl::cast(object.get());
    if (!found.isNull())
      m_info = copyInfo(found.get());
  }
}

OdSmartPtr<OdDgDimensionInfoLinkageImpl> CDGDimStyle::getInfoLinkage(bool create, const OdDgElement* element)
{
  if (!m_infoScanned)
  {
    if (element)
      loadInfoLinkage(*element);
    m_infoScanned = true;
  }
  // The caller gets a copy, so its changes count only once it hands the linkage back through
  // setInfoLinkage. A linkage newly created below is not kept in the cache either.
  if (info())
    return copyInfo(info());
  return create ? OdDgDimensionInfoLinkageImpl::createObject() : InfoPtr();
}

void CDGDimStyle::setInfoLinkage(const OdDgDimensionInfoLinkageImpl* linkage)
{
  // A null linkage empties the cache, as the copy of null is null.
  m_info = copyInfo(linkage);
}

void CDGDimStyle::flushInfoLinkage(OdDgElement& element) const
{
  // Without a scan, nothing is known about the element's linkage, and an empty cache must not be
  // taken as a wish to remove it.
  if (!m_infoScanned)
    return;
  // Counts the linkages of this id in front of the info linkage, since replacing and removing go
  // by that position. With two others before it, n is 2.
  std::size_t n = 0;
  const OdDgLinkageBytes* stored = nullptr;
  for (const OdDgLinkageBytes* raw : element.linkages().linkages(kDimensionLinkageId))
  {
    if (isInfoLinkage(*raw))
    {
      stored = raw;
      break;
    }
    ++n;
  }
  const OdDgDimensionInfoLinkageImpl* held = info();
  // Settings without a stored place give the file no linkage of their own.
  if (!held || held->isStoredEmpty())
  {
    // An empty cache after a scan means the settings are gone, so the stored linkage goes too
    // while its neighbours of the same id stay.
    if (stored)
      removeNthLinkage(element, kDimensionLinkageId, n);
    return;
  }
  OdDgLinkageBytes data;
  held->getData(data);
  if (stored)
  {
    // An equal linkage is left untouched, which keeps its stored bytes exactly as they were.
    if (rewrittenData<OdDgDimensionInfoLinkageImpl>(*stored) == data)
      return;
    element.replaceRawLinkage(kDimensionLinkageId, n, wholeLinkage(*held));
  }
  else
    element.addRawLinkage(kDimensionLinkageId, data.data(), data.size());
}

void CDGDimStyle::loadTextStyleData(const OdDgElement& element)
{
  m_textStyleData = nullptr;
  // The loop runs to the end, so with several linkages of this kind the last readable one is held.
  for (const OdDgLinkageBytes* raw : element.linkages().linkages(kTextStyleDataLinkageId))
  {
    OdDgAttributeLinkagePtr object = OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size());
    TextStyleDataPtr found = OdDgDimensionTextStyleDataLinkageImpl::cast(object.get());
    if (!found.isNull())
      m_textStyleData = copyTextStyleData(found.get());
  }
}

void CDGDimStyle::flushTextStyleData(OdDgElement& element) const
{
  const OdDgDimensionTextStyleDataLinkageImpl* held = textStyleData();
  OdDgLinkageBytes data;
  // An override without values counts as none: the data stays empty, and any stored linkage is
  // then removed.
  if (held && held->hasValues())
    held->getData(data);
  const std::vector<const OdDgLinkageBytes*> stored = element.linkages().linkages(kTextStyleDataLinkageId);
  // What is stored already says the same: left as it is.
  if (stored.size() == 1 && !data.empty() &&
      rewrittenData<OdDgDimensionTextStyleDataLinkageImpl>(*stored.front()) == data)
    return;
  if (stored.empty() && data.empty())
    return;
  // All linkages of the id go before one is added, so several stored ones end up as one. With no
  // data to write, none is left.
  element.removeLinkages(kTextStyleDataLinkageId);
  if (!data.empty())
    element.addRawLinkage(kTextStyleDataLinkageId, data.data(), data.size());
}

OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> CDGDimStyle::getTextStyleData() const
{
  return copyTextStyleData(textStyleData());
}

void CDGDimStyle::setTextStyleData(const OdDgDimensionTextStyleDataLinkageImpl* data)
{
  m_textStyleData = copyTextStyleData(data);
}

// ---------------------------------------------------------------------------
// The text style override and text style records

OdSmartPtr<OdDgTextStyleTableRecord> CDGDimStyle::createTextStyle(OdDgDatabase* database) const
{
  // Without an override there is nothing to build a text style from, and the answer is null.
  const OdDgDimensionTextStyleDataLinkageImpl* held = textStyleData();
  return held ? held->createTextStyle(database) : OdSmartPtr<OdDgTextStyleTableRecord>();
}

void CDGDimStyle::setFromTextStyle(const OdDgTextStyleTableRecord* style, bool dimensionForm)
{
  if (!style)
  {
    m_textStyleData = nullptr;
    return;
  }
  // The values go into a fresh object, so nothing of an earlier override is carried over, and the
  // cache changes only once the new one is filled.
  TextStyleDataPtr data = OdDgDimensionTextStyleDataLinkageImpl::createObject();
  data->setFromTextStyle(style, dimensionForm);
  m_textStyleData = data;
}
