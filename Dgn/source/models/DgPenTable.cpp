#include "DgPenTable.h"

#include "DgDatabase.h"
#include "DgLevelClasses.h"
#include "DgOwnRecordElements.h"
#include "DgReferenceRecord.h"
#include "OdError.h"

namespace
{
constexpr int kTypeCell = 2;
constexpr int kTypeText = 17;
constexpr int kTypeReferenceAttachment = 100;
// The level a cell without a level of its own is known by.
constexpr OdUInt32 kCellLevel = 64;

bool contains(const std::set<OdInt32>& set, OdInt32 value) { return set.count(value) != 0; }

// The element types that carry a line weight; the first group also a line
// style.
bool hasWeight(int type)
{
  switch (type)
  {
  case 2: case 3: case 4: case 6: case 11: case 12: case 14: case 15: case 16: case 27: case 33: case 35:
  case 7: case 17: case 18: case 19: case 23: case 24: case 36: case 105:
    return true;
  default:
    return false;
  }
}

// The fill colour of an element filled with a colour (not a gradient).
bool fillColorIndex(const OdDgElement& e, OdInt32& index)
{
  switch (e.getElementType())
  {
  case 2: case 6: case 14: case 15: case 27: case 36:
    break;
  default:
    return false;
  }
  if (e.getFillType() != 1)
    return false;
  index = static_cast<OdInt32>(e.getFillColor());
  return true;
}

OdDgLevelTableRecordPtr levelOf(OdDgDatabase* db, OdUInt32 entryId)
{
  if (!db)
    return OdDgLevelTableRecordPtr();
  OdDgLevelTablePtr table = OdDgLevelTable::cast(db->getLevelTableId().openObject().get());
  if (table.isNull())
    return OdDgLevelTableRecordPtr();
  const OdDgElementId id = table->getAt(entryId);
  if (id.isNull())
    return OdDgLevelTableRecordPtr();
  OdRxObjectPtr object = id.openObject();
  if (object.isNull())
    return OdDgLevelTableRecordPtr();
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(object.get());
  if (level.isNull())
    throw OdError(eNotThatKindOfClass);
  return level;
}
} // namespace

void OdDgPsSectionFilter::clear()
{
  *this = OdDgPsSectionFilter();
  off = false;
}

OdDgPsPlotStyleSection OdDgPsPlotStyleImpl::getSectionAt(OdUInt32 position) const
{
  return position < m_sections.size() ? m_sections[position] : OdDgPsPlotStyleSection();
}

void OdDgPsPlotStyleImpl::setSectionAt(OdUInt32 position, const OdDgPsPlotStyleSection& section)
{
  if (position < m_sections.size())
    m_sections[position] = section;
}

void OdDgPsPlotStyleImpl::removeSectionAt(OdUInt32 position)
{
  if (position < m_sections.size())
    m_sections.erase(m_sections.begin() + position);
}

OdString OdDgPsPlotStyleImpl::getTextSubstitution(const OdString& text) const
{
  const auto it = m_texts.find(text);
  return it == m_texts.end() ? text : it->second;
}

bool odDgMatchesLevelPattern(const OdString& pattern, const OdString& name)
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
  std::size_t at = first.size();
  for (std::size_t i = 1; i + 1 < segments.size(); ++i)
  {
    if (segments[i].empty())
      continue;
    const std::size_t found = n.find(segments[i], at);
    if (found == std::wstring::npos)
      return false;
    at = found + segments[i].size();
  }
  // The last segment ends the name, after everything matched before it.
  return n.size() >= at + last.size() && n.compare(n.size() - last.size(), last.size(), last) == 0;
}

bool odDgMatchesSection(const OdDgPsSectionFilter& filter, const OdDgElement& element, OdDgDatabase* database)
{
  if (filter.off)
    return false;
  bool applied = false;
  const int type = element.getElementType();
  if (!filter.elementTypes.empty())
  {
    if (!contains(filter.elementTypes, type))
      return false;
    applied = true;
  }
  // Without a level and symbology of its own, nothing else can be asked of
  // an element that is no graphic element.
  if (!element.isKindOf(OdDgGraphicsElement::desc()))
    return false;
  const OdUInt32 entryId = element.getLevelEntryId();
  OdDgLevelTableRecordPtr own = entryId ? levelOf(database, entryId) : OdDgLevelTableRecordPtr();
  OdString levelName = own.isNull() ? OdString() : own->getName();
  if (own.isNull() && type == kTypeCell)
    if (OdDgLevelTableRecordPtr cellLevel = levelOf(database, kCellLevel))
      levelName = cellLevel->getName();
  if (!filter.levelNamePattern.isEmpty())
  {
    if (own.isNull() || own->getName().isEmpty() || !odDgMatchesLevelPattern(filter.levelNamePattern, own->getName()))
      return false;
    applied = true;
  }
  if (!filter.levelNames.empty())
  {
    if (levelName.isEmpty() || filter.levelNames.count(levelName) == 0)
      return false;
    applied = true;
  }
  if (!filter.colors.empty())
  {
    if (!contains(filter.colors, static_cast<OdInt16>(element.getColorIndex())))
      return false;
    applied = true;
  }
  if (!filter.elementClasses.empty())
  {
    if (!contains(filter.elementClasses, static_cast<OdInt32>(element.getElementClass())))
      return false;
    applied = true;
  }
  if (!filter.weights.empty())
  {
    if (!hasWeight(type))
      return false;
    OdInt32 weight = element.getLineWeight();
    if (weight == -1 && !own.isNull())
      weight = static_cast<OdInt32>(own->getElementLineWeight());
    if (!contains(filter.weights, weight))
      return false;
    applied = true;
  }
  if (!filter.fillColors.empty())
  {
    OdInt32 fill = 0;
    fillColorIndex(element, fill);
    if (!contains(filter.fillColors, fill))
      return false;
    applied = true;
  }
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
  return applied;
}

void odDgMergePlotStyleData(OdDgPlotStyleData& target, const OdDgPlotStyleData& source, bool& priorityChanged)
{
  if (source.hasPriorityOverride())
  {
    target.setPriority(source.getPriority());
    priorityChanged = true;
  }
  if (source.hasColorOverride())
    target.setColorOverride(source.getColorKind(), source.getColorValue());
  if (source.hasOverride8())
  {
    OdUInt32 kind = 0;
    OdInt32 weight = 0;
    source.getOverride8Value(kind, weight);
    target.setOverride8(kind, weight);
  }
  if (source.hasOverride9())
    target.setOverride9(source.getOverride9Value());
  if (source.hasTransparencyOverride())
    target.setTransparencyOverride(source.getTransparencyOverride());
  if (source.getFillFlag())
    target.setFillFlag(true);
  if (source.hasTextOverride())
    target.setTextOverride(source.getTextOverride());
}

void odDgApplyPenTable(const OdDgPsPlotStyle& penTable, const OdDgElement& element, OdDgDatabase* database,
                       bool& orderChanged)
{
  OdDgSymbologyCacheEntry entry;
  bool order = element.getElementType() == kTypeReferenceAttachment;
  const OdDgPsPlotStyleImpl* table = dynamic_cast<const OdDgPsPlotStyleImpl*>(&penTable);
  // An element whose level cannot be read is printed as it is. It still
  // gets its entry: the end of the plot takes one entry off every element,
  // and a missing one would take off an entry of an outer pass.
  try
  {
    if (table)
    {
      if (table->getTextSubstitutionCount() != 0 && element.getElementType() == kTypeText)
        if (const OdDgTextElement* text = dynamic_cast<const OdDgTextElement*>(&element))
        {
          const OdString shown = text->getText();
          if (!shown.isEmpty() && table->hasTextSubstitution(shown))
            entry.plotStyle.setTextOverride(table->getTextSubstitution(shown));
        }
      for (OdUInt32 i = 0; i < table->getSectionCount(); ++i)
      {
        const OdDgPsPlotStyleSection section = table->getSectionAt(i);
        if (!odDgMatchesSection(section.filter, element, database))
          continue;
        odDgMergePlotStyleData(entry.plotStyle, section.data, order);
        if (!table->getContinueAfterMatch())
          break;
      }
    }
  }
  catch (const OdError&)
  {
    entry = OdDgSymbologyCacheEntry();
    order = element.getElementType() == kTypeReferenceAttachment;
  }
  if (order)
    orderChanged = true;
  const_cast<OdDgElement&>(element).pushSymbologyCache(entry);
}
