// The converter state: what the element conversions record for the steps
// that need every element, and the working units of the converted file.
#include "v7tov8/V7ToV8Converter.h"

#include <algorithm>
#include <new>

#include "OdError.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimension.h"
#include "tables/DgTables.h"
#include "v7io/settings/IsffSettings.h"
#include "v7tov8/V7ConversionTable.h"

namespace
{
constexpr int kTerminatorsOption = 2;
constexpr OdUInt16 kCellTerminator = 2;

// A registry that cannot grow says so as the platform's own arrays do:
// OdError(eOutOfMemory), not the standard library's exception.
template <class Store> void stored(Store&& store)
{
  // Only bad_alloc is translated; an OdError thrown inside the store passes through unchanged.
  try
  {
    store();
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

void appendUnique(std::vector<OdDgElementId>& list, const OdDgElementId& id)
{
  // The search is linear and keeps the order of first insertion, so the passes handle an id once,
  // however often it was recorded.
  if (std::find(list.begin(), list.end(), id) == list.end())
    list.push_back(id);
}

// The entry `i` of a list the passes read back; OdError_InvalidIndex past
// its end.
template <class Entry> const Entry& entryAt(const std::vector<Entry>& list, OdUInt32 i)
{
  if (i >= list.size())
    throw OdError_InvalidIndex();
  return list[i];
}

// The style of terminator `index` (0-3) in a terminators option's flags: a
// 3-bit field of which the values 4 to 7 mean no terminator.
OdUInt16 terminatorStyle(OdUInt16 flags, int index)
{
  // With flags 0x2A, index 0 reads 2, a cell terminator; index 1 reads 5, which becomes 0.
  const OdUInt16 style = static_cast<OdUInt16>((flags >> (3 * index)) & 7);
  return style >= 4 ? 0 : style;
}
} // namespace

// Without a root list or a design header the settings stay unset: conversion can still run, but
// getWorkingUnits throws.
OdDgDgnV7ToV8Converter::OdDgDgnV7ToV8Converter(I_dgRecordsList* rootList)
  : m_rootList(rootList), m_conversion(&odDgV7ConvertByType)
{
  if (!rootList)
    return;
  if (CRecHeader* header = rootList->getDesignHeader())
    m_settings = odIsffInterface<I_dgSettings>(header);
}

OdDgDgnV7ToV8Converter::~OdDgDgnV7ToV8Converter() = default;

void OdDgDgnV7ToV8Converter::setConversionFunction(ConversionFunction function)
{
  // Null brings back the table's conversion, so convertRecord can call the pointer without a test.
  m_conversion = function ? function : &odDgV7ConvertByType;
}

void OdDgDgnV7ToV8Converter::warning(const OdDgDatabase* database, const OdString& text)
{
  if (database)
    database->warning(OdString(L"V7-V8 converter: ") + text);
}

void OdDgDgnV7ToV8Converter::getWorkingUnits(IsffWorkingUnits& units) const
{
  // The reader refuses a file without a design file header; only a
  // converter made for element data apart from a file has none.
  if (!m_settings)
    throw OdError(eNotInitializedYet);
  m_settings->getWorkingUnits(units);
}

double OdDgDgnV7ToV8Converter::getFileUorsPerMaster() const
{
  IsffWorkingUnits units;
  getWorkingUnits(units);
  // Both factors are widened before the product: 1000 sub-units of 10000000 units give 1e10, more
  // than 32 bits hold.
  return static_cast<double>(units.subUnitsPerMaster) * static_cast<double>(units.uorsPerSubUnit);
}

void OdDgDgnV7ToV8Converter::addAssociation(OdUInt32 associationId, const OdDgElementId& elementId)
{
  // Id 0 is what a record without association linkage answers: mapping it
  // would tie every such record to one element.
  if (associationId == 0)
    return;
  // A failed emplace leaves the first element under the id. odDgV7RecordAssociation catches
  // eDuplicateKey and turns it into a warning, so this code must stay distinct from other
  // failures.
  bool added = false;
  stored([&] { added = m_associations.emplace(associationId, elementId).second; });
  if (!added)
    throw OdError(eDuplicateKey);
}

OdDgElementId OdDgDgnV7ToV8Converter::findAssociation(OdUInt32 associationId) const
{
  if (associationId == 0)
    return OdDgElementId();
  auto it = m_associations.find(associationId);
  return it == m_associations.end() ? OdDgElementId() : it->second;
}

void OdDgDgnV7ToV8Converter::addBRepCell(const OdDgElementId& id)
{
  // Filled as the walk finishes each cell's components; expandSharedCellsInCells reads the list
  // and empties it.
  stored([&] { appendUnique(m_bRepCells, id); });
}

void OdDgDgnV7ToV8Converter::addSolidOrSurface(const OdDgElementId& id)
{
  stored([&] { appendUnique(m_solidsAndSurfaces, id); });
}

void OdDgDgnV7ToV8Converter::addSharedCellReference(const OdString& name, const OdDgElementId& elementId, int index)
{
  // One element may be entered several times, once per cell name, with index telling the entries
  // apart; hence no check for duplicates.
  OdDgV7SharedCellReference entry;
  entry.name = name;
  entry.elementId = elementId;
  entry.index = index;
  stored([&] { m_sharedCellReferences.push_back(entry); });
}

OdDgV7SharedCellReference OdDgDgnV7ToV8Converter::getSharedCellReference(OdUInt32 i) const
{
  return entryAt(m_sharedCellReferences, i);
}

void OdDgDgnV7ToV8Converter::addDimensionTerminators(const OdDgElementPtr& dimension,
                                                     const std::vector<OdString>& names)
{
  // The entry is built before the lock is taken, so copying the names holds up no other thread. It
  // holds the dimension itself, not its id, so one that is not yet in a database can be entered
  // too.
  stored([&] {
    OdDgV7DimensionTerminators entry;
    entry.dimension = dimension;
    entry.cellNames = names;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_dimensionTerminators.push_back(entry);
  });
}

OdUInt32 OdDgDgnV7ToV8Converter::getDimensionTerminatorsCount() const
{
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return static_cast<OdUInt32>(m_dimensionTerminators.size());
}

void OdDgDgnV7ToV8Converter::resolveDimensionTerminators()
{
  // Held for the whole pass, so no entry can be added while the list is walked; being recursive,
  // the mutex lets this thread ask for the count meanwhile.
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  for (const OdDgV7DimensionTerminators& entry : m_dimensionTerminators)
  {
    OdDgDimension* dimension = dynamic_cast<OdDgDimension*>(entry.dimension.get());
    if (!dimension)
      throw OdError_NotThatKindOfClass(entry.dimension.isNull() ? nullptr : entry.dimension->isA(),
                                       OdDgDimension::desc());
    OdDgDatabase* db = dimension->database();
    OdDgSharedCellDefinitionTablePtr table;
    // A dimension outside a database has no table: its names are still counted off, but no handle
    // is set.
    if (db)
      table = db->getSharedCellDefinitionTable();
    OdSmartPtr<OdDgDimOption> option = dimension->getOption(kTerminatorsOption);
    OdDgDimOptionTerminators* terminators = dynamic_cast<OdDgDimOptionTerminators*>(option.get());
    if (!terminators)
      continue;
    // Names are matched to cell terminators in order, not to slots. With styles 0, 2, 5, 2 (flags
    // 0x550), slot 1 takes name 0 and slot 3 takes name 1.
    std::size_t name = 0;
    bool changed = false;
    for (int t = 0; t < 4; ++t)
    {
      if (terminatorStyle(terminators->getFlags(), t) != kCellTerminator)
        continue;
      // More cell terminators than names is an error; surplus names are ignored.
      if (name >= entry.cellNames.size())
        throw OdError_InvalidIndex();
      // A name the table does not know still uses up its place.
      const OdDgElementId definition = table.isNull() ? OdDgElementId() : table->getAt(entry.cellNames[name]);
      ++name;
      if (definition.isNull())
        continue;
      terminators->setCellHandle(t, definition.getHandle());
      changed = true;
    }
    // The option is the dimension's own; storing it again writes the
    // handles into the record's bytes.
    if (changed)
    {
      // A dimension with an id is opened for writing through its database; one without is changed
      // through the pointer the entry holds.
      OdDgElementPtr writable = db && !dimension->elementId().isNull() ? db->openForWrite(dimension->elementId())
                                                                        : entry.dimension;
      if (OdDgDimension* target = dynamic_cast<OdDgDimension*>(writable.get()))
        target->setOption(terminators);
    }
  }
  // Reached only when no entry threw; after an exception the list is still full.
  m_dimensionTerminators.clear();
}

void OdDgDgnV7ToV8Converter::addLineStyle(int v7Number, int v8EntryId)
{
  // A number added twice keeps both pairs, and findLineStyle answers with the earlier one.
  stored([&] { m_lineStyles.emplace_back(v7Number, v8EntryId); });
}

int OdDgDgnV7ToV8Converter::findLineStyle(int v7Number) const
{
  for (const auto& pair : m_lineStyles)
    if (pair.first == v7Number)
      return pair.second;
  // 0 means no entry, so a style stored with entry id 0 looks the same as an unknown one.
  return 0;
}

void OdDgDgnV7ToV8Converter::addTag(const OdDgElementId& tagId, const I_dgRecHeader* record)
{
  // The record's address serves as a key and is not dereferenced here. odDgV7RecordGoesOnceMade
  // answers false for tags, which keeps that address from passing to another record during the
  // walk.
  stored([&] { m_tags.emplace_back(tagId, record); });
}

OdDgElementId OdDgDgnV7ToV8Converter::findTag(const I_dgRecHeader* record) const
{
  // Compares addresses, not contents: an equal copy of the record is not found.
  for (const auto& pair : m_tags)
    if (pair.second == record)
      return pair.first;
  return OdDgElementId();
}

void OdDgDgnV7ToV8Converter::addReferenceAttachment(int fileNumber, const OdDgElementId& attachmentId,
                                                    const OdDgElementId& ownerId)
{
  // odDgV7FinishElement enters only attachments with a nonzero file number; the owner id is null
  // when there was no owner.
  OdDgV7ReferenceAttachmentEntry entry;
  entry.fileNumber = fileNumber;
  entry.attachmentId = attachmentId;
  entry.ownerId = ownerId;
  stored([&] { m_referenceAttachments.push_back(entry); });
}

OdDgV7ReferenceAttachmentEntry OdDgDgnV7ToV8Converter::getReferenceAttachment(OdUInt32 i) const
{
  return entryAt(m_referenceAttachments, i);
}

void OdDgDgnV7ToV8Converter::addReferenceOrder(const OdDgElementId& id)
{
  // Kept in the order added, which getReferenceOrder's index follows.
  stored([&] { m_referenceOrders.push_back(id); });
}

OdDgElementId OdDgDgnV7ToV8Converter::getReferenceOrder(OdUInt32 i) const
{
  return entryAt(m_referenceOrders, i);
}

void OdDgDgnV7ToV8Converter::setTagSet(OdInt64 key, const OdDgV7TagSetEntry& entry)
{
  // A later entry under the same key replaces the earlier one, unlike addAssociation, which
  // refuses it.
  stored([&] { m_tagSets[key] = entry; });
}

bool OdDgDgnV7ToV8Converter::getTagSet(OdInt64 key, OdDgV7TagSetEntry& entry) const
{
  auto it = m_tagSets.find(key);
  // On a miss the caller's entry is left as it was.
  if (it == m_tagSets.end())
    return false;
  entry = it->second;
  return true;
}

void OdDgDgnV7ToV8Converter::updateTagSets(const OdDgV7TagSetEntry& entry)
{
  // Several keys may name the same set, so every match gets the new definitions; otherwise
  // findTagSet, which stops at the first match, could disagree with getTagSet. An unknown set id
  // changes nothing.
  stored([&] {
    for (auto& pair : m_tagSets)
      if (pair.second.setId == entry.setId)
        pair.second.definitions = entry.definitions;
  });
}

bool OdDgDgnV7ToV8Converter::findTagSet(const OdDgElementId& setId, std::map<OdInt32, OdUInt16>& definitions) const
{
  // The map is keyed by something other than the set id, so this has to scan it. The output is
  // written only when a match is found.
  for (const auto& pair : m_tagSets)
    if (pair.second.setId == setId)
    {
      definitions = pair.second.definitions;
      return true;
    }
  return false;
}
