// V7 tag sets become V8 tag definition sets before the element walk, and
// each V7 tag a tag element of its converted definition.
#include <cmath>
#include <map>

#include "tags/DgTagElements.h"
#include "extensions/DgNamedControls.h"
#include "OdError.h"
#include "tables/DgTables.h"
#include "v7io/tags/IsffTags.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/associations/V7Associations.h"
#include "v7tov8/cells/V7Geometry.h"

namespace
{
const double kPi = std::acos(-1.0);

// The first text of `pattern` with 1, 2, 3, ... that the set does not hold.
OdString freeName(const OdDgTagDefinitionSet& set, const wchar_t* pattern, const OdString* name)
{
  for (int n = 1;; ++n)
  {
    OdString candidate;
    if (name)
      candidate.format(pattern, name->c_str(), n);
    else
      candidate.format(pattern, n);
    if (set.getByName(candidate).isNull())
      return candidate;
  }
}

// The name a V7 definition takes in the set: its own, unless it is empty
// or the set has it already (the V8 set refuses both).
OdString definitionName(const OdDgTagDefinitionSet& set, const OdString& v7Name, const OdDgDatabase* database)
{
  if (v7Name.isEmpty())
  {
    OdDgDgnV7ToV8Converter::warning(database,
                                    L"V7-V8 converter: a tag definition with empty name was renamed automatically");
    return freeName(set, L"Unnamed #%d", nullptr);
  }
  if (set.getByName(v7Name).isNull())
    return v7Name;
  OdDgDgnV7ToV8Converter::warning(database,
                                  L"V7-V8 converter: a tag definition with duplicate name was renamed automatically");
  return freeName(set, L"%ls #%d (duplicate name)", &v7Name);
}

// The name a V7 set takes in the table: an empty name would leave the V8
// set without one, so it gets the first free "Unnamed set #n".
OdString setName(const OdDgNonDBROCollection* table, const OdString& v7Name, const OdDgDatabase* database)
{
  if (!v7Name.isEmpty())
    return v7Name;
  OdDgDgnV7ToV8Converter::warning(database, L"V7-V8 converter: a tag set with empty name was renamed automatically");
  for (int n = 1;; ++n)
  {
    OdString candidate;
    candidate.format(L"Unnamed set #%d", n);
    if (odDgTagSetTableGetAt(table, candidate).isNull())
      return candidate;
  }
}

OdDgTagDefinitionSetPtr openSet(const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    throw OdError(eNullObjectId);
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::cast(e.get());
  if (set.isNull())
    throw OdError(eNotThatKindOfClass);
  return set;
}

// One V7 definition into the set; its V8 entry id.
OdUInt16 addDefinition(OdDgTagDefinitionSet& set, I_dgTagDefinition& d, const OdDgDatabase* database)
{
  const OdString name = definitionName(set, d.getName(), database);
  // 16-bit definitions stay 16-bit: the V8 set holds them, and their tags
  // then find a definition of their own type.
  OdDgTagDefinitionPtr v8 = set.addDefinition(d.getType(), name);
  v8->setPrompt(d.getPrompt());
  switch (d.getType())
  {
  case kIsffTagString: v8->setString(d.getDefaultString()); break;
  case kIsffTagShort: v8->setShort(static_cast<OdInt16>(d.getDefaultShort())); break;
  case kIsffTagInt: v8->setInt32(d.getDefaultInt()); break;
  case kIsffTagDouble: v8->setDouble(d.getDefaultDouble()); break;
  default:
  {
    const OdBinaryData& b = d.getDefaultBinary();
    v8->setBinaryData(std::vector<OdUInt8>(b.begin(), b.end()));
    break;
  }
  }
  return v8->getEntryId();
}
} // namespace

void OdDgDgnV7ToV8Converter::convertTagSets(I_dgRecordsList* records, OdDgDatabase* database)
{
  if (!records || !database)
    throw OdError(eInvalidInput);
  OdDgTagDefinitionSetTablePtr table = database->getTagDefinitionSetTable(kDgOpenForWrite);
  clearTagSets();
  if (table.isNull())
    return;
  for (OdUInt32 i = 0; i < records->getCount(); ++i)
  {
    CRecHeader* record = records->getAt(i);
    if (!record || record->getType() != 66 || record->getLevel() != 24)
      continue;
    I_dgTagSet* v7 = odIsffInterface<I_dgTagSet>(record);
    if (!v7)
      continue;
    // One set that cannot be converted leaves the others.
    try
    {
      const OdString name = setName(table.get(), v7->getName(), database);
      OdDgElementId setId = odDgTagSetTableGetAt(table.get(), name);
      OdDgV7TagSetEntry entry;
      OdDgTagDefinitionSetPtr set;
      if (!setId.isNull())
      {
        set = openSet(setId);
        findTagSet(setId, entry.definitions);
      }
      else
      {
        set = OdDgTagDefinitionSet::createObject();
        set->setName(name);
        table->add(set.get());
        setId = set->elementId();
      }
      entry.setId = setId;
      for (OdUInt32 j = 0; j < v7->getDefinitionCount(); ++j)
        if (I_dgTagDefinition* d = v7->getDefinition(j))
          entry.definitions[d->getTagId()] = addDefinition(*set, *d, database);
      updateTagSets(entry);
      OdUInt32 key = 0;
      if (I_dgElemHeader* h = record->getElemHeader())
        if (I_dgDispElemHeader* disp = h->getDispElemHeader())
          disp->getAssocId(key);
      setTagSet(key, entry);
    }
    catch (const OdError& e)
    {
      OdString text;
      text.format(L"V7-V8 converter: tag set \"%ls\" was not converted (%ls)", v7->getName().c_str(),
                  e.description().c_str());
      warning(database, text);
    }
  }
}

OdDgElementPtr OdDgDgnV7ToV8Converter::convertTag(CRecHeader* record, bool is3d)
{
  I_dgTag* tag = record ? odIsffInterface<I_dgTag>(record) : nullptr;
  if (!tag)
    throw OdError(eInvalidInput);
  OdDgV7TagSetEntry entry;
  if (!getTagSet(tag->getTagSetId(), entry))
    return OdDgElementPtr();
  const auto found = entry.definitions.find(tag->getTagDefinitionId());
  if (found == entry.definitions.end())
    return OdDgElementPtr();
  const OdUInt16 entryId = found->second;
  OdDgTagDefinitionSetPtr set = openSet(entry.setId);
  OdDgTagDefinitionPtr definition = set->getByEntryId(entryId);
  if (definition.isNull() || definition->getType() != tag->getValueType())
    return OdDgElementPtr();

  OdDgTagElementPtr v8 = OdDgTagElement::createObject();
  v8->setTagDefinitionId(entry.setId, entryId);
  switch (tag->getValueType())
  {
  case kIsffTagString: v8->setString(tag->getStringValue()); break;
  case kIsffTagShort: v8->setInt16(static_cast<OdInt16>(tag->getShortValue())); break;
  case kIsffTagInt: v8->setInt32(tag->getIntValue()); break;
  case kIsffTagDouble: v8->setDouble(tag->getDoubleValue()); break;
  default:
  {
    const OdBinaryData& b = tag->getBinaryValue();
    v8->setBinaryData(std::vector<OdUInt8>(b.begin(), b.end()));
    break;
  }
  }

  DG_TEXT_OPTIONS o;
  tag->getTextOptions(o);
  v8->setSlant(o.angle * kPi / 180.0);
  v8->setSlantFlag((o.flags & 0x08) != 0);
  v8->setUnderlineSpacing(o.distance3);
  v8->setUnderlineFlag((o.flags & 0x04) != 0);
  v8->setVerticalFlag((o.flags & 0x10) != 0);
  v8->setCharacterSpacing(o.distance1);
  v8->setInterCharSpacingFlag((o.flags & 0x01) != 0);
  v8->setFixedWidthSpacingFlag((o.flags & 0x02) != 0);

  v8->setFontEntryId(tag->getFont());
  v8->setJustification(tag->getJustification());
  v8->setFlagBit1(true);
  // A size of 0 is no size a tag takes: the new tag keeps its own.
  if (tag->getTextWidth() != 0.0)
    v8->setWidth(tag->getTextWidth());
  if (tag->getTextHeight() != 0.0)
    v8->setHeight(tag->getTextHeight());
  v8->setPropertyBit7(!tag->isTagDisplayed(), false);

  IsffAssocPoint point;
  OdGePoint3d offset;
  tag->getTagAssociation(point, offset);
  v8->setOrigin(odDgV7AssociatedPoint(this, point, 1));
  v8->setOffset(OdGeVector3d(offset.x, offset.y, offset.z));
  if (is3d)
    v8->setRotation3d(odDgV7RotationQuaternion(tag->getTagRotation()));
  else
    v8->setRotation2d(odDgV7RotationAngle2d(tag->getTagRotation()));

  const OdDgElementId host = findAssociation(point.associationId);
  if (!host.isNull())
    v8->setAssociationId(host);
  v8->setFlagBit0(true);
  return v8;
}
