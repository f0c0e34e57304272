/*
 * Decides how a pen table changes the printing of an element and stores the outcome on that
 * element. applyPenTable drives it: it substitutes text, runs the table's sections in order, maps
 * the resulting weight to a width and pushes one symbology cache entry. Each section is tested by
 * matchesSection, which resolves level, colour, line style and weight through the drawing context
 * where there is one and through the level record otherwise. The sections merge into one shared
 * set of overrides, so their order matters. The plot style methods at the top give access to the
 * maps and sections this work reads.
 */
#include "models/DgPenTable.h"

#include <cstring>
#include <iterator>

#include "linkages/DgConversions.h"
#include "database/DgDatabase.h"
#include "symbology/DgDrawUtilities.h"
#include "record/DgElementRecord.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "references/DgReferenceRecord.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

RX_CONS_DEFINE_MEMBERS(OdDgPsPlotStyle, OdRxObject, OdDgPsPlotStyleImpl)

namespace
{
constexpr int kTypeCell = 2;
constexpr int kTypeText = 17;
constexpr int kTypeTag = 37;
constexpr int kTypeReferenceAttachment = 100;
// The level a cell without a level of its own is known by.
constexpr OdUInt32 kCellLevel = 64;
// These are -1 and -2 seen as unsigned numbers. Both lie above 255, so colorIndexOf has to test
// for them before it takes a large value for a true colour.
constexpr OdUInt32 kColorByLevel = 0xFFFFFFFFu;
constexpr OdUInt32 kColorByCell = 0xFFFFFFFEu;
constexpr OdInt32 kWeightByLevel = -1;
constexpr OdInt32 kWeightByCell = -2;

template <class T>
bool contains(const std::set<T>& set, const T& value)
{
  return set.count(value) != 0;
}

// Gives the entry at `position` in key order, not in the order of insertion. It steps through the
// map from the start, so a loop over all positions costs quadratic time. Past the end it returns
// false and leaves both outputs untouched.
template <class Map>
bool entryAt(const Map& map, OdUInt32 position, typename Map::mapped_type& value, typename Map::key_type& key)
{
  if (position >= map.size())
    return false;
  auto it = map.begin();
  std::advance(it, position);
  key = it->first;
  value = it->second;
  return true;
}

// The level record of `entryId`, seen through the drawing data's level
// replacements; null when the database or its table has none.
OdDgLevelTableRecordPtr levelOf(OdDgDatabase* db, OdUInt32 entryId, const OdGiAuxDataForDgDatabase* auxData)
{
  if (!db)
    return OdDgLevelTableRecordPtr();
  OdDgLevelTablePtr table = OdDgLevelTable::cast(db->getLevelTableId().openObject().get());
  if (table.isNull())
    return OdDgLevelTableRecordPtr();
  OdDgElementId id = table->getAt(entryId);
  if (id.isNull())
    return OdDgLevelTableRecordPtr();
  // The replacement is made on the id the table returned, since the table is asked with the
  // element's own entry id. The record that comes back may thus be a different level from the one
  // numbered `entryId`.
  if (auxData)
    id = translateIdForDrawing(id, auxData);
  OdRxObjectPtr object = id.openObject();
  if (object.isNull())
    return OdDgLevelTableRecordPtr();
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(object.get());
  // An object of another class is an error, while a missing one is just no level. applyPenTable
  // catches this error and prints the element unchanged; a direct caller of matchesSection has to
  // be ready for it.
  if (level.isNull())
    throw OdError(eNotThatKindOfClass);
  return level;
}

// The number of the reference whose elements are being drawn; -1 while
// the master file is.
OdInt32 drawnReferenceNumber(const OdGiAuxDataForDgDatabase* auxData)
{
  if (!auxData || auxData->getReferenceCount() == 0)
    return -1;
  // The last entry of the reference list is the one being drawn.
  return auxData->getReferenceEntry(auxData->getReferenceCount() - 1).number;
}

// A DGN colour value as the colour index it prints with: by level the
// level's colour, a plain index itself. False when it has no index (by
// cell, a level without one); `trueColor` when it is a colour of its own.
bool colorIndexOf(OdUInt32 value, const OdDgLevelTableRecord* level, const OdGiContextForDgDatabase* context,
                  const OdGiAuxDataForDgDatabase* auxData, bool option, OdDgDatabase* database, OdInt16& index,
                  bool& trueColor)
{
  trueColor = false;
  // A context that answers with an index has the last word.
  if (context)
  {
    // An answer that is not a DGN index is not used; the rules below then decide from the raw
    // value.
    OdCmEntityColor c;
    if (context->resolveColor(value, c, level, option ? auxData : nullptr, option, database) && c.isByDgnIndex())
    {
      index = c.colorIndex();
      return true;
    }
  }
  // A by-level value is replaced once by the level's colour. If that colour is 7 the result is 7;
  // if it is itself by level or by cell, the test below ends with no index.
  if (value == kColorByLevel)
  {
    if (!level)
      return false;
    value = level->getElementColorIndex();
  }
  if (value == kColorByLevel || value == kColorByCell)
    return false;
  // Indices run from 0 to 255. A value of 300 sets `trueColor` and returns false, which lets
  // callers tell it from a value that merely stayed unresolved.
  if (value > 255u)
  {
    trueColor = true;
    return false;
  }
  index = static_cast<OdInt16>(value);
  return true;
}

// The name of the element's line style, empty when it has none that the
// table holds.
OdString lineStyleNameOf(const OdDgElement& element, const OdDgLevelTableRecord* level,
                         const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData, bool option,
                         OdDgDatabase* database)
{
  OdInt32 style = element.getLineStyleEntryId();
  OdInt32 entryId = style;
  if (context)
  {
    // With a context its answer is final, and a refusal means no name. Without one, only the value
    // 0x7FFFFFFF is looked up on the level.
    if (!context->resolveLineStyle(style, entryId, level, option ? auxData : nullptr, option))
      return OdString();
  }
  else if (style == 0x7FFFFFFF)
  {
    if (!level)
      return OdString();
    entryId = static_cast<OdInt32>(level->getElementLineStyleEntryId());
  }
  // Values that still name no single style after this step end here, before the cast to unsigned
  // would make table numbers of them.
  if (entryId < 0 || entryId == 0x7FFFFFFF || entryId == 0x7FFFFFFE)
    return OdString();
  // `database` is used without a test, so callers must pass one; matchesSection checks it before
  // the call.
  OdSmartPtr<OdDgLineStyleTable> table = database->getLineStyleTable();
  if (table.isNull())
    return OdString();
  // The table answers an unknown number with the solid style; only a
  // record of that very number counts.
  const OdDgElementId id = table->getAt(static_cast<OdUInt32>(entryId));
  if (id.isNull())
    return OdString();
  OdDgLineStyleTableRecordPtr record = OdDgLineStyleTableRecord::cast(id.openObject().get());
  if (record.isNull() || record->getEntryId() != static_cast<OdUInt32>(entryId))
    return OdString();
  return record->getName();
}

// The text a tag shows of its value: a string as it is, integers in
// decimal, a real with its trailing zeros cut; a byte block shows nothing.
// Read from the tag's own fields behind the display block.
OdString tagValueText(const OdDgElement& tag)
{
  const OdDgByteArray& record = tag.recordBytes();
  // The three offsets below count from `ownAt`, not from the start of the record. Once the record
  // is known to reach the value, the type and length in front of it can be read as well.
  const std::size_t ownAt = OdDgRecord::kHeadWithBlockSize;
  constexpr std::size_t kTypeAt = 106, kLengthAt = 208, kValueAt = 216;
  if (record.size() < ownAt + kValueAt)
    return OdString();
  OdByteReader fields(record.data(), record.size());
  const OdInt16 type = static_cast<OdInt16>(fields.u16At(ownAt + kTypeAt));
  const OdUInt16 length = fields.u16At(ownAt + kLengthAt);
  fields.seek(ownAt + kValueAt);
  const std::size_t room = fields.remaining();
  OdString text;
  switch (type)
  {
  case 1:
  {
    // The stored length is limited to the bytes that are left: a length of 300 with 40 bytes
    // remaining reads 40. The zero added afterwards ends the text even where the record has no
    // terminator.
    std::vector<OdUInt8> bytes(length <= room ? length : room);
    fields.readBytes(bytes.data(), bytes.size());
    bytes.push_back(0);
    text = decodeDgnTextString(bytes.data(), bytes.size());
    break;
  }
  case 2:
    // A record too short for its number leaves the text empty, and applyTextSubstitution then does
    // nothing. The other numeric cases behave the same way.
    if (room >= 2)
      text.format(L"%d", static_cast<int>(fields.readI16()));
    break;
  case 3:
    if (room >= 4)
      text.format(L"%d", static_cast<int>(fields.readI32()));
    break;
  case 4:
    if (room >= 8)
    {
      const OdUInt64 bits = fields.readU64();
      double d = 0.0;
      std::memcpy(&d, &bits, sizeof d);
      // An exponent field of 0 means zero or a denormal, 0x7FF an infinity or NaN. All of them are
      // shown as 0.
      const OdUInt64 exponent = (bits >> 52) & 0x7FF;
      if (exponent == 0 || exponent == 0x7FF)
        d = 0.0;
      text.format(L"%f", d);
      std::wstring s(text.c_str());
      // Zeros are cut only where there is a decimal separator, which may be a comma under some
      // locales. 2.5 is formatted as 2.500000 and becomes 2.5; 3 becomes 3.000000, then "3." and
      // finally 3.
      if (s.find_first_of(L".,") != std::wstring::npos)
      {
        while (!s.empty() && s.back() == L'0')
          s.pop_back();
        if (!s.empty() && (s.back() == L'.' || s.back() == L','))
          s.pop_back();
      }
      text = OdString(s.c_str());
    }
    break;
  default:
    break;
  }
  return text;
}
} // namespace

// A width of practically zero is stored but leaves the default mark as it is. The mark is only
// ever cleared here, so going back to zero does not restore it.
void OdDgPsColorMapping::setWidth(double width)
{
  m_width = width;
  if (width > 1e-10 || width < -1e-10)
    m_isDefault = false;
}

// 100 percent is the neutral value and does not clear the default mark; 99 or 101 does.
void OdDgPsColorMapping::setScreening(double percent)
{
  m_screening = percent;
  if (percent - 100.0 > 1e-10 || percent - 100.0 < -1e-10)
    m_isDefault = false;
}

void OdDgPsSectionFilter::clear()
{
  *this = OdDgPsSectionFilter();
  // The filter ends up switched on whatever a new one starts with. With no criteria it still
  // matches nothing, because matchesSection needs at least one that applied.
  off = false;
}

bool OdDgPsPlotStyleImpl::getWeightWidthAt(OdUInt32 position, OdDgPsWeightWidth& value, OdInt32& weight) const
{
  return entryAt(m_widths, position, value, weight);
}

// Looks up the width for a weight. With `useDefault` a weight missing from the map gets a computed
// one in unit 0: weight 0 gives 0.25 and weight 3 gives 3 * 0.9 + 0.25 = 2.95. The map itself is
// not changed. applyWeightMap passes false, so printing uses the stored widths alone.
bool OdDgPsPlotStyleImpl::getWeightWidth(OdInt32 weight, OdDgPsWeightWidth& value, bool useDefault) const
{
  const auto it = m_widths.find(weight);
  if (it != m_widths.end())
  {
    value = it->second;
    return true;
  }
  if (!useDefault)
    return false;
  value.width = static_cast<double>(static_cast<OdUInt32>(weight)) * 0.9 + 0.25;
  value.unit = 0;
  return true;
}

bool OdDgPsPlotStyleImpl::getColorMappingAt(OdUInt32 position, OdDgPsColorMapping& mapping, OdInt32& colorIndex) const
{
  return entryAt(m_colors, position, mapping, colorIndex);
}

bool OdDgPsPlotStyleImpl::getColorMapping(OdInt32 colorIndex, OdDgPsColorMapping& mapping) const
{
  const auto it = m_colors.find(colorIndex);
  if (it == m_colors.end())
    return false;
  mapping = it->second;
  return true;
}

// A text without an entry comes back unchanged, so callers that must know whether there was one
// ask hasTextSubstitution first.
OdString OdDgPsPlotStyleImpl::getTextSubstitution(const OdString& text) const
{
  const auto it = m_texts.find(text);
  return it == m_texts.end() ? text : it->second;
}

bool OdDgPsPlotStyleImpl::getTextSubstitutionAt(OdUInt32 position, OdString& text, OdString& replacement) const
{
  // entryAt takes the mapped value before the key, hence the replacement comes before the text.
  return entryAt(m_texts, position, replacement, text);
}

// Returns a copy, so a changed section has to be put back with setSectionAt. A position past the
// end gives a default section instead of an error, and setSectionAt and removeSectionAt ignore
// such a position.
OdDgPsPlotStyleSection OdDgPsPlotStyleImpl::getSectionAt(OdUInt32 position) const
{
  return position < m_sections.size() ? m_sections[position] : OdDgPsPlotStyleSection();
}

void OdDgPsPlotStyleImpl::setSectionAt(OdUInt32 position, const OdDgPsPlotStyleSection& section)
{
  if (position < m_sections.size())
    m_sections[position] = section;
}

// The sections behind the removed one move down by one position, which callers that delete in a
// loop have to allow for.
void OdDgPsPlotStyleImpl::removeSectionAt(OdUInt32 position)
{
  if (position < m_sections.size())
    m_sections.erase(m_sections.begin() + position);
}

// Matches a level name against a pattern in which ".*" stands for any run of characters, including
// none; everything else is literal and case counts. The pattern is cut at each ".*": "A.*B.*C"
// gives A, B and C. On "AxBC" A fits the start, B is found at 2 and C ends the name, so it
// matches. The pattern ".*" alone gives two empty segments and fits every name.
bool matchesLevelPattern(const OdString& pattern, const OdString& name)
{
  const std::wstring p(pattern.c_str()), n(name.c_str());
  static const std::wstring kAny = L".*";
  std::vector<std::wstring> segments;
  for (std::size_t from = 0;;)
  {
    const std::size_t at = p.find(kAny, from);
    segments.push_back(p.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
    if (at == std::wstring::npos)
      break;
    from = at + kAny.size();
  }
  // One segment: no ".*" at all, the whole name must be the pattern (an
  // empty pattern fits all).
  if (segments.size() == 1)
    return p.empty() || n == p;
  const std::wstring& first = segments.front();
  const std::wstring& last = segments.back();
  if (n.compare(0, first.size(), first) != 0)
    return false;
  // `at` is the end of what has been matched so far, and no later segment may reach back before
  // it. For "AB.*B" and the name "AB" it is 2, and the last segment would need a length of 3, so
  // the name fails.
  std::size_t at = first.size();
  for (std::size_t i = 1; i + 1 < segments.size(); ++i)
  {
    if (segments[i].empty())
      continue;
    // Taking the earliest occurrence leaves the most room for the segments that follow, so no
    // other choice needs to be tried.
    const std::size_t found = n.find(segments[i], at);
    if (found == std::wstring::npos)
      return false;
    at = found + segments[i].size();
  }
  // The last segment ends the name, after everything matched before it.
  return n.size() >= at + last.size() && n.compare(n.size() - last.size(), last.size(), last) == 0;
}

// The first group of types has both a line style and a weight, the second a weight only. Type 17
// thus gives true when asked for a weight and false when asked for a line style. Section filters
// and the weight map share this list, so a type added here becomes open to both.
bool hasLineStyleOrWeight(const OdDgElement& element, bool lineStyle)
{
  switch (element.getElementType())
  {
  case 2: case 3: case 4: case 6: case 11: case 12: case 14: case 15: case 16: case 27: case 33: case 35:
    return true;
  case 7: case 17: case 18: case 19: case 23: case 24: case 36: case 105:
    return !lineStyle;
  default:
    return false;
  }
}

bool isTextOrTag(const OdDgElement& element)
{
  const int type = element.getElementType();
  return type == kTypeText || type == kTypeTag;
}

// Gives the stored fill colour, not yet resolved: by level or by cell is still possible, and
// matchesSection puts it through colorIndexOf. `index` is written only when the result is true,
// that is for the listed types with fill type 1.
bool getFillColorIndex(const OdDgElement& element, OdInt32& index)
{
  switch (element.getElementType())
  {
  case 2: case 6: case 14: case 15: case 27: case 36:
    break;
  default:
    return false;
  }
  if (!element.isKindOf(OdDgGraphicsElement::desc()))
    throw OdError(eNotThatKindOfClass);
  if (element.getFillType() != 1)
    return false;
  index = static_cast<OdInt32>(element.getFillColor());
  return true;
}

// Tests an element against the criteria of a filter. They are joined by "and": the first one that
// refuses ends the test, and an empty one is not asked. With colours {3} and weights {2}, an
// element of colour 3 and weight 5 passes the colours and fails at the weights. `applied` records
// that a criterion really took part, so a filter that asks nothing matches nothing. `context`,
// `auxData` and `penTable` may be null; the element's and level's own values then decide.
bool matchesSection(const OdDgPsPlotStyle* penTable, const OdDgElement& element, OdDgDatabase* database,
                        const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                        const OdDgPsSectionFilter& filter)
{
  if (filter.off)
    return false;
  const OdDgPsPlotStyleSettings settings = penTable ? penTable->getSettings() : OdDgPsPlotStyleSettings();
  // In this mode colours and line styles are resolved with the drawing data, and a level's
  // override weight can take effect.
  const bool option = settings.getSymbologyMode() == 1;
  bool applied = false;
  const int type = element.getElementType();
  if (!filter.elementTypes.empty())
  {
    if (!contains<OdInt32>(filter.elementTypes, type))
      return false;
    applied = true;
  }
  const bool graphic = element.isKindOf(OdDgGraphicsElement::desc());
  const bool attachment = type == kTypeReferenceAttachment;
  // Without a level and symbology of its own, only the reference criteria
  // can be asked of an element that is no graphic element.
  if (!graphic && (!attachment || filter.referenceNumbers.empty()))
    return false;

  // `own` is read once and serves the colour, line style, weight and fill criteria too. Entry id 0
  // means no level. A cell without a level gets a name from level 64, but `own` stays null, so its
  // by-level values are not resolved from that level.
  OdDgLevelTableRecordPtr own;
  OdString levelName;
  if (graphic)
  {
    const OdUInt32 entryId = element.getLevelEntryId();
    own = entryId ? levelOf(database, entryId, auxData) : OdDgLevelTableRecordPtr();
    if (!own.isNull())
      levelName = own->getName();
    else if (type == kTypeCell)
      if (OdDgLevelTableRecordPtr cellLevel = levelOf(database, kCellLevel, auxData))
        levelName = cellLevel->getName();
  }
  if (!filter.levelNamePattern.isEmpty())
  {
    // The pattern asks for a level of the element's own. A cell known only by level 64 fails here,
    // though the list of names below can accept it.
    if (own.isNull() || own->getName().isEmpty() || !matchesLevelPattern(filter.levelNamePattern, own->getName()))
      return false;
    applied = true;
  }
  if (!filter.levelNames.empty())
  {
    if (levelName.isEmpty() || !contains(filter.levelNames, levelName))
      return false;
    applied = true;
  }
  if (!filter.colors.empty())
  {
    if (!graphic)
      return false;
    // The raw value stands when the colour cannot be resolved: by cell, 0xFFFFFFFE, becomes -2 in
    // 16 bits, and a filter that lists -2 finds it. A true colour has no index to compare and is
    // refused.
    OdInt16 index = static_cast<OdInt16>(element.getColorIndex());
    bool trueColor = false;
    OdInt16 resolved = 0;
    if (colorIndexOf(element.getColorIndex(), own.get(), context, auxData, option, database, resolved, trueColor))
      index = resolved;
    else if (trueColor)
      return false;
    if (!contains<OdInt32>(filter.colors, index))
      return false;
    applied = true;
  }
  if (!filter.elementClasses.empty())
  {
    if (!graphic || !contains<OdInt32>(filter.elementClasses, static_cast<OdInt32>(element.getElementClass())))
      return false;
    applied = true;
  }
  if (!filter.lineStyleNames.empty())
  {
    if (!graphic || !hasLineStyleOrWeight(element, true) || !database)
      return false;
    const OdString name = lineStyleNameOf(element, own.get(), context, auxData, option, database);
    if (name.isEmpty() || !contains(filter.lineStyleNames, name))
      return false;
    applied = true;
  }
  if (!filter.weights.empty())
  {
    if (!graphic || !hasLineStyleOrWeight(element, false))
      return false;
    OdInt32 weight = element.getLineWeight();
    // By level becomes the level's weight. By cell is not resolved and is compared as -2.
    if (weight == kWeightByLevel && !own.isNull())
      weight = static_cast<OdInt32>(own->getElementLineWeight());
    // The override replaces any weight found so far, even one set on the element itself. It needs
    // the level to use it and the display flag to be on for the view, which may be null without a
    // context.
    if (option && !own.isNull() && own->getUseOverrideLineWeight())
    {
      OdDgViewPtr view = context ? context->openView() : OdDgViewPtr();
      if (OdGiAuxDataForDgDatabase::getDisplayFlag10(auxData, view.get()))
        weight = static_cast<OdInt32>(own->getOverrideLineWeight());
    }
    if (!contains(filter.weights, weight))
      return false;
    applied = true;
  }
  if (!filter.fillColors.empty())
  {
    OdInt32 fill = 0;
    if (graphic && getFillColorIndex(element, fill))
    {
      OdInt16 resolved = 0;
      bool trueColor = false;
      // As with the colours, a fill that resolves to no index is compared by its raw value and a
      // true colour is refused.
      if (colorIndexOf(static_cast<OdUInt32>(fill), own.get(), context, auxData, option, database, resolved,
                       trueColor))
        fill = resolved;
      else if (trueColor)
        return false;
    }
    if (!contains(filter.fillColors, fill))
      return false;
    applied = true;
  }
  // An element without an id skips this criterion: it is neither refused nor counted as a match by
  // it. Both ends of a range belong to it, so 10 to 20 accepts handles 10 and 20.
  if (!filter.idRanges.empty() && !element.elementId().isNull())
  {
    const OdUInt64 handle = element.elementId().getHandle();
    bool inside = false;
    for (const auto& range : filter.idRanges)
      inside = inside || (range.first <= handle && handle <= range.second);
    if (!inside)
      return false;
    applied = true;
  }
  if (!filter.referenceNumbers.empty())
  {
    // Within a reference the number being drawn counts, also for an attachment nested in it; an
    // attachment in the master file uses its own number. Other elements of the master file are
    // compared as -1.
    const OdInt32 drawn = drawnReferenceNumber(auxData);
    if (attachment)
    {
      const OdDgReferenceAttachment reference(element);
      const OdInt32 number = drawn >= 0 ? drawn : reference.fields().attachmentNumber;
      if (!contains(filter.referenceNumbers, number))
        return false;
      // The logical name is a further condition on attachments with a number of 0 or more, asked
      // only when the filter lists names.
      if (number >= 0 && !filter.referenceNames.empty() && !contains(filter.referenceNames, reference.getLogicalName()))
        return false;
      applied = true;
    }
    else if (!contains(filter.referenceNumbers, drawn))
      return false;
  }
  return applied;
}

// Tests without a pen table, context or drawing data: the settings are default ones, and
// everything counts as drawn from the master file.
bool matchesSection(const OdDgPsSectionFilter& filter, const OdDgElement& element, OdDgDatabase* database)
{
  return matchesSection(nullptr, element, database, nullptr, nullptr, filter);
}

// Merges the section's data into `overrides` when its filter matches and tells the caller whether
// it did. `overrides` is carried from section to section, so the data is laid over what earlier
// ones left. When the result is false nothing has been changed.
bool applySection(const OdDgPsPlotStyle& penTable, const OdDgElement& element, OdDgDatabase* database,
                      const OdDgPsPlotStyleSection& section, const OdGiContextForDgDatabase* context,
                      const OdGiAuxDataForDgDatabase* auxData, OdDgPlotStyleData& overrides, bool& orderChanged)
{
  const OdDgPsSectionFilter filter = section.filter;
  if (filter.off || !matchesSection(&penTable, element, database, context, auxData, filter))
    return false;
  OdDgPlotStyleData::merge(overrides, section.data, orderChanged);
  return true;
}

// The whole shown text has to be a key of the table; parts of a text are not replaced. Tags are
// compared by the text tagValueText makes of their value, so a real of 2.5 is found under "2.5".
void applyTextSubstitution(const OdDgPsPlotStyle& penTable, const OdDgElement& element,
                               OdDgPlotStyleResult& result)
{
  if (penTable.getTextSubstitutionCount() == 0 || !isTextOrTag(element))
    return;
  OdString shown;
  if (const OdDgTextElement* text = dynamic_cast<const OdDgTextElement*>(&element))
    shown = text->getText();
  else if (element.getElementType() == kTypeTag)
    shown = tagValueText(element);
  if (shown.isEmpty() || !penTable.hasTextSubstitution(shown))
    return;
  result.text = penTable.getTextSubstitution(shown);
  result.textSubstituted = true;
}

void odDgMergePlotStyleData(OdDgPlotStyleData& target, const OdDgPlotStyleData& source, bool& priorityChanged)
{
  OdDgPlotStyleData::merge(target, source, priorityChanged);
}

// Turns a weight into the width the table stores for it. A weight set by the sections comes first,
// otherwise the element's own is taken and resolved where needed. It has to run after the
// sections, because their result is its input. If the sections set weight 4 with kind 0 and the
// map gives 4 a width of 0.5 in unit 1, the override becomes kind 2, weight 0, width 0.5.
void applyWeightMap(const OdDgPsPlotStyle& penTable, const OdDgElement& element,
                        const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                        OdDgPlotStyleData& overrides)
{
  OdInt32 weight = 0;
  if (overrides.hasOverride8())
  {
    // Kind 0 carries a weight to look up. Any other kind is kept as the sections left it.
    if (overrides.getOverride8Value().kind != 0)
      return;
    weight = overrides.getOverride8Value().weight;
  }
  else
  {
    if (penTable.getWeightWidthCount() == 0 || !hasLineStyleOrWeight(element, false) ||
        !element.isKindOf(OdDgGraphicsElement::desc()))
      return;
    weight = element.getLineWeight();
    // A plain weight is looked up as it is unless the symbology mode asks for it to be resolved.
    // Without a context only by level can be resolved, and by cell stays -2 for the lookup.
    if (penTable.getSettings().getSymbologyMode() == 1 || weight == kWeightByLevel || weight == kWeightByCell)
    {
      const OdUInt32 entryId = element.getLevelEntryId();
      OdDgLevelTableRecordPtr level = entryId ? levelOf(element.database(), entryId, auxData)
                                              : OdDgLevelTableRecordPtr();
      OdInt32 resolved = weight;
      bool done = false;
      if (context)
        done = context->resolveLineWeight(weight, resolved, level.get(), auxData, false, true);
      else if (weight == kWeightByLevel && !level.isNull())
      {
        resolved = static_cast<OdInt32>(level->getElementLineWeight());
        done = true;
      }
      if (done)
        weight = resolved;
    }
  }
  OdDgPsWeightWidth width;
  // No computed default is wanted here: a weight missing from the map leaves the overrides
  // untouched.
  if (!penTable.getWeightWidth(weight, width, false))
    return;
  OdDgPlotStyleWeight w;
  w.kind = width.unit == 1 ? 2 : 1;
  w.weight = 0;
  w.width = width.width;
  overrides.setOverride8Value(w);
}

// Applies the whole table to one element: text first, then the sections, then the weight map. The
// results gather in locals and reach the element as one cache entry at the end, so a failure part
// way leaves nothing half applied.
void applyPenTable(const OdDgPsPlotStyle& penTable, const OdDgElement& element, OdDgDatabase* database,
                       const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                       bool& orderChanged)
{
  OdDgPlotStyleResult result;
  // A reference attachment raises the order flag even when no section matches. The local copy
  // keeps `orderChanged` clear of a failed run.
  bool order = element.getElementType() == kTypeReferenceAttachment;
  // An element whose level or attachment cannot be read is printed as it
  // is. It still gets its entry: the end of the plot takes one entry off
  // every element, and a missing one would take off an entry of an outer
  // pass.
  try
  {
    applyTextSubstitution(penTable, element, result);
    // Without this setting the first matching section ends the loop. If sections 0 and 2 match,
    // only 0 is used; with it both are merged, 0 before 2.
    const bool goOn = penTable.getSettings().getContinueAfterMatch();
    for (OdUInt32 i = 0; i < penTable.getSectionCount(); ++i)
    {
      const OdDgPsPlotStyleSection section = penTable.getSectionAt(i);
      if (applySection(penTable, element, database, section, context, auxData, result.data, order) && !goOn)
        break;
    }
    // The weight the sections left, or the element's own, becomes the
    // width the table's map gives it: the drawing prints that width.
    applyWeightMap(penTable, element, context, auxData, result.data);
  }
  catch (const OdError&)
  {
    // What earlier sections had merged is thrown away too, and the flag returns to its starting
    // value.
    result = OdDgPlotStyleResult();
    order = element.getElementType() == kTypeReferenceAttachment;
  }
  // The flag is only raised, never cleared, so a caller can collect it over many elements and has
  // to set it to false beforehand.
  if (order)
    orderChanged = true;
  OdDgSymbologyCacheEntry entry;
  entry.plotStyle = result.data;
  if (result.textSubstituted)
    entry.plotStyle.setTextOverride(result.text);
  // A do-not-plot entry hides the element from the drawing.
  if (result.data.isNoPlot())
    entry.overrideFlags[0] = 1;
  // The element is const to the pen table functions, yet its cache is written here. An entry is
  // pushed even when nothing matched, to keep the count per element even.
  const_cast<OdDgElement&>(element).pushSymbologyCache(entry);
}

void applyPenTable(const OdDgPsPlotStyle& penTable, const OdDgElement& element, OdDgDatabase* database,
                       bool& orderChanged)
{
  applyPenTable(penTable, element, database, nullptr, nullptr, orderChanged);
}
