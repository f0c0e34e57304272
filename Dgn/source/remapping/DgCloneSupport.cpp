// What a clone needs of the databases on either side: the records that
// elements name by number, reported before the copy and mapped after it;
// the palette map; the clone notifications.
#include <algorithm>
#include <set>

#include "registry/DgRegistryClasses.h"
#include "database/DgDatabase.h"
#include "geometry/DgColorTableElement.h"
#include "storage/DgDeferredLoading.h"
#include "storage/DgFiler.h"
#include "database/DgRxEvent.h"
#include "OdError.h"
#include "elements/DgCmColor.h"
#include "dimensions/DgDimStyleRecord.h"
#include "levels/DgLevelClasses.h"
#include "cells/DgSharedCellElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"

namespace
{
// Line codes 0 to 7 are built in, and by-cell and by-level name no record.
constexpr OdUInt32 kStyleByCell = 0x7FFFFFFE;
constexpr OdUInt32 kStyleByLevel = 0x7FFFFFFF;
// As unsigned values these are what -2 and -1 become in 32 bits, so remapColorIndex tests for them
// before it asks whether a colour is a palette index or an extended one.
constexpr OdUInt32 kColorByCell = 0xFFFFFFFE;
constexpr OdUInt32 kColorByLevel = 0xFFFFFFFF;

// Reads the number from the record's header and raw bytes instead of a typed accessor, so one
// routine serves records of different tables. The search in the source and the reading of a
// clone's number both go through it and so agree on what a number is.
OdUInt32 entryOf(const OdDgElement& record)
{
  const OdDgByteArray& bytes = record.recordBytes();
  return rawTableEntryNumber(record.header(), bytes.data(), bytes.size());
}

// The record of a table with `entryId` (a font's number); null without one.
// A level table knows its records by entry id itself.
OdDgElementId recordByEntry(const OdDgElementId& tableId, OdUInt32 entryId)
{
  OdDgElementPtr table = tableId.openObject();
  if (table.isNull())
    return OdDgElementId();
  if (OdDgLevelTable* levels = dynamic_cast<OdDgLevelTable*>(table.get()))
    return levels->getAt(entryId, false);
  // A linear search that opens records until one matches, so the cost grows with the table. If two
  // records carry the same number, the first in child order wins.
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr record = id.openObject();
    if (record.get() && entryOf(*record) == entryId)
      return id;
  }
  return OdDgElementId();
}

// The member pointer picks the table, which lets the collectors below share this body. A number
// without a record reports nothing, so the later remap finds no pair and leaves the number as it
// is.
void collectByEntry(OdDgDatabase* database, OdDgFiler* filer, OdDgElementId (OdDgDatabase::*table)() const,
                    OdUInt32 entryId)
{
  if (!database || !filer)
    return;
  const OdDgElementId id = recordByEntry((database->*table)(), entryId);
  if (!id.isNull())
    filer->writeIdB(id);
}

// The entry id of the clone of the source's record; `cls` is what the clone
// must be.
OdUInt32 remapByEntry(const OdDgIdMapping* mapping, OdDgElementId (OdDgDatabase::*table)() const,
                      OdUInt32 entryId, const OdRxClass* cls)
{
  if (!mapping || !mapping->originDatabase())
    return entryId;
  // The pair starts with only the source record as key, and lookup supplies the clone as value. If
  // the source's font 5 was cloned to a record numbered 12, the result is 12; if font 5 was not
  // cloned, the result stays 5.
  OdDgIdPair pair(recordByEntry((mapping->originDatabase()->*table)(), entryId));
  if (pair.key.isNull() || !mapping->lookup(pair) || pair.value.isNull())
    return entryId;
  OdDgElementPtr clone = pair.value.openObject();
  if (clone.isNull())
    return entryId;
  // A clone of another class would yield a number that belongs to a different table, so this
  // throws instead of returning it.
  if (!clone->isKindOf(cls))
    throw OdError_NotThatKindOfClass(clone->isA(), cls);
  return entryOf(*clone);
}

// The callers' lambdas capture their arguments by reference, so they are valid only until the fire
// function that made them returns. Without an event object the notification is dropped silently.
template <class Notify> void fireClone(Notify notify)
{
  OdDgRxEventPtr events = odDgRxEvent();
  if (events.get())
    events->fire(notify);
}
} // namespace

bool OdDgDatabase::collectElementByHandle(OdUInt64 handle, OdDgDatabase* database, OdDgFiler* filer)
{
  // With nowhere to look or to write, the answer only says whether the handle is set. With both
  // present, true means that the handle resolved to an id and that the id was written to the
  // filer.
  if (!filer || !database)
    return handle != 0;
  if (handle == 0)
    return false;
  const OdDgElementId id = database->getElementId(handle);
  if (id.isNull())
    return false;
  filer->writeIdB(id);
  return true;
}

// Unlike the font and style collectors below, 0 is not excluded here and is searched for like any
// other number.
void OdDgDatabase::collectLevelForClone(OdUInt32 entryId, OdDgDatabase* database, OdDgFiler* filer)
{
  collectByEntry(database, filer, &OdDgDatabase::getLevelTableId, entryId);
}

void OdDgDatabase::collectLevelFilterForClone(OdUInt32 entryId, OdDgDatabase* database, OdDgFiler* filer)
{
  collectByEntry(database, filer, &OdDgDatabase::getLevelFilterTableId, entryId);
}

void OdDgDatabase::collectFontForClone(OdUInt32 number, OdDgDatabase* database, OdDgFiler* filer)
{
  // Number 0 is taken as naming no font, which also spares the walk through the table.
  if (number != 0)
    collectByEntry(database, filer, &OdDgDatabase::getFontTableId, number);
}

void OdDgDatabase::collectTextStyleForClone(OdUInt32 entryId, OdDgDatabase* database, OdDgFiler* filer)
{
  if (entryId != 0)
    collectByEntry(database, filer, &OdDgDatabase::getTextStyleTableId, entryId);
}

void OdDgDatabase::collectDimStyleForClone(OdUInt32 entryId, OdDgDatabase* database, OdDgFiler* filer)
{
  if (entryId != 0)
    collectByEntry(database, filer, &OdDgDatabase::getDimStyleTableId, entryId);
}

void OdDgDatabase::collectMultilineStyleForClone(OdUInt32 entryId, OdDgDatabase* database, OdDgFiler* filer)
{
  if (entryId != 0)
    collectByEntry(database, filer, &OdDgDatabase::getMultilineStyleTableId, entryId);
}

void OdDgDatabase::collectLineStyleForClone(OdUInt32 entryId, OdDgDatabase* database, OdDgFiler* filer)
{
  // Code 7 returns here, while 8 is the first number searched for in the line style table.
  if (entryId <= 7 || entryId == kStyleByCell || entryId == kStyleByLevel)
    return;
  collectByEntry(database, filer, &OdDgDatabase::getLineStyleTableId, entryId);
}

// Gives a new number only if the record's clone is already paired in the mapping. Called before
// that, it returns the source's number unchanged, as do the sibling functions that use
// remapByEntry.
OdUInt32 OdDgDatabase::remapLevelEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping)
{
  return remapByEntry(mapping, &OdDgDatabase::getLevelTableId, entryId, OdDgLevelTableRecord::desc());
}

OdUInt32 OdDgDatabase::remapLevelFilterEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping)
{
  return remapByEntry(mapping, &OdDgDatabase::getLevelFilterTableId, entryId, OdDgLevelFilterTableRecord::desc());
}

OdUInt32 OdDgDatabase::remapFontEntryId(OdUInt32 number, const OdDgIdMapping* mapping)
{
  return remapByEntry(mapping, &OdDgDatabase::getFontTableId, number, OdDgFontTableRecord::desc());
}

OdUInt32 OdDgDatabase::remapTextStyleEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping)
{
  return remapByEntry(mapping, &OdDgDatabase::getTextStyleTableId, entryId, OdDgTextStyleTableRecord::desc());
}

OdUInt32 OdDgDatabase::remapDimStyleEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping)
{
  return remapByEntry(mapping, &OdDgDatabase::getDimStyleTableId, entryId, OdDgDimStyleTableRecord::desc());
}

OdUInt32 OdDgDatabase::remapMultilineStyleEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping)
{
  return remapByEntry(mapping, &OdDgDatabase::getMultilineStyleTableId, entryId,
                      OdDgMultilineStyleTableRecord::desc());
}

OdUInt32 OdDgDatabase::remapLineStyleEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping)
{
  return remapByEntry(mapping, &OdDgDatabase::getLineStyleTableId, entryId, OdDgLineStyleTableRecord::desc());
}

OdUInt32 OdDgDatabase::remapModelEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping)
{
  OdDgDatabase* source = mapping ? mapping->originDatabase() : nullptr;
  if (!source)
    return entryId;
  // Models added through the model table count as well as the file's.
  OdDgModel* model = source->findByEntryId(entryId);
  if (!model)
    return entryId;
  OdDgIdPair pair(model->elementId());
  if (!mapping->lookup(pair) || pair.value.isNull())
    return entryId;
  OdDgElementPtr clone = pair.value.openObject();
  OdDgModel* cloneModel = dynamic_cast<OdDgModel*>(clone.get());
  // The cast also gives null when the clone cannot be opened, so that case throws too, whereas
  // remapByEntry keeps the old number.
  if (!cloneModel)
    throw OdError(eNotThatKindOfClass);
  return cloneModel->getEntryId();
}

OdUInt32 OdDgDatabase::remapColorIndex(OdUInt32 color, OdDgIdMapping* mapping)
{
  if (!mapping || color == kColorByCell || color == kColorByLevel)
    return color;
  OdDgDatabase* source = mapping->originDatabase();
  OdDgDatabase* destination = mapping->destinationDatabase();
  if (OdDgColorTable::isPaletteIndex(color))
  {
    // Palette indexes change only when the source's application services have this setting on.
    // Otherwise the index is kept and shows whatever colour the destination's palette has there.
    if (!source || !source->appServices() || !source->appServices()->getFlagSetting2())
      return color;
    // The map is filled by buildCloneColorMap. Until that has run, the search misses and the index
    // is kept.
    const auto it = mapping->colorMap().find(color);
    return it == mapping->colorMap().end() ? color : it->second;
  }
  // An extended index already names the right colour within one database, so only a real change of
  // database goes on to add a colour.
  if (!source || !destination || source == destination)
    return color;
  OdDgCmColor value;
  if (!OdDgColorTable::getExtendedColor(source, color, value))
    return color;
  const OdUInt32 mapped = OdDgColorTable::addExtendedColor(destination, value);
  // A result of 0 is taken to mean that no index was obtained, and the original index is kept.
  return mapped ? mapped : color;
}

// Pairs the 256 source palette indexes with the nearest destination ones for remapColorIndex to
// read. Running it again overwrites the earlier entries.
void OdDgDatabase::buildCloneColorMap(OdDgIdMapping* mapping)
{
  if (!mapping)
    throw OdError(eNullObjectPointer);
  auto paletteOf = [](const OdDgDatabase* db) {
    std::vector<OdUInt32> p = db ? OdDgColorTable::currentPalette(db) : std::vector<OdUInt32>();
    // A palette with fewer than 256 entries is replaced whole by the default, not topped up. The
    // resize then cuts a longer one, so the loops below can index 0 to 255 on both sides.
    if (p.size() < 256)
      p = OdDgColorTable::defaultPalette();
    p.resize(256, 0);
    return p;
  };
  const std::vector<OdUInt32> from = paletteOf(mapping->originDatabase());
  const std::vector<OdUInt32> to = paletteOf(mapping->destinationDatabase());
  // The channels are widened to a signed type because the differences can be negative; unsigned
  // subtraction would wrap around.
  auto channel = [](OdUInt32 rgb, int shift) { return static_cast<OdInt64>((rgb >> shift) & 0xFF); };
  for (OdUInt32 i = 0; i < 256; ++i)
  {
    // Weighted as the eye weighs red, green and blue; the first of equally
    // near colours wins.
    OdUInt32 best = 0;
    // Larger than any possible distance, which is at most 100 * 255 * 255 = 6502500, so the first
    // candidate is always accepted.
    OdInt64 bestValue = OdInt64(1) << 31;
    for (OdUInt32 j = 0; j < 256; ++j)
    {
      const OdInt64 dr = channel(to[j], 0) - channel(from[i], 0);
      const OdInt64 dg = channel(to[j], 8) - channel(from[i], 8);
      const OdInt64 db = channel(to[j], 16) - channel(from[i], 16);
      // For a source colour of 200, 100, 50, a candidate 190, 100, 60 scores 30 * 100 + 11 * 100 =
      // 4100 and beats 200, 110, 50, which scores 59 * 100 = 5900.
      const OdInt64 value = 30 * dr * dr + 59 * dg * dg + 11 * db * db;
      if (value < bestValue)
      {
        best = j;
        bestValue = value;
        // Nothing can beat an exact match. If the destination holds the same colour at 3 and 10,
        // the result is 3.
        if (value == 0)
          break;
      }
    }
    mapping->colorMap()[i] = best;
  }
}

bool OdDgDatabase::containsCloneId(const std::vector<OdDgElementId>& ids, const OdDgElement* element)
{
  if (!element)
    return false;
  const OdDgElementId id = element->elementId();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The factor between the working units of the models that own the source and its clone. It falls
// back to 1.0 whenever the pair, the owners or the units cannot be determined.
double OdDgDatabase::getCloneScaleFactor(const OdDgElementId& cloneId, const OdDgIdMapping* mapping)
{
  if (!mapping || cloneId.isNull())
    return 1.0;
  OdDgIdPair pair;
  bool found = false;
  // The mapping is looked up by source, and here only the clone is known, so the pairs are walked
  // until one flagged as cloned has it as value. That pair's key then leads to the source's owner.
  for (OdDgIdMappingIterPtr it = mapping->newIterator(); !it->done(); it->next())
  {
    it->getPair(pair);
    if (pair.cloned && pair.value == cloneId)
    {
      found = true;
      break;
    }
  }
  if (!found)
    return 1.0;
  // The topmost owner through the stubs' owner links; a chain that loops
  // ends where it meets itself.
  auto top = [](const OdDgElementId& id) {
    OdDgElementStub* stub = id.stub();
    std::set<OdDgElementStub*> seen;
    while (stub && stub->owner && seen.insert(stub).second)
      stub = stub->owner;
    return OdDgElementId(stub);
  };
  OdDgElementPtr cloneTop = top(cloneId).openObject();
  OdDgElementPtr sourceTop = top(pair.key).openObject();
  OdDgModel* sourceModel = dynamic_cast<OdDgModel*>(sourceTop.get());
  if (cloneTop.isNull() || !sourceModel)
    return 1.0;
  const double sourceUors = sourceModel->convertWorkingUnitsToUORs(1.0);
  // Guards the divisions below.
  if (sourceUors == 0.0)
    return 1.0;
  // With 1000 UORs per working unit in the source model and 10000 in the clone's, the factor is
  // 10.
  if (OdDgModel* cloneModel = dynamic_cast<OdDgModel*>(cloneTop.get()))
    return cloneModel->convertWorkingUnitsToUORs(1.0) / sourceUors;
  // A shared cell definition on top gives no model to ask for units, so only the source's side
  // counts: 1000 UORs per unit give 0.001.
  if (dynamic_cast<OdDgSharedCellDefinition*>(cloneTop.get()))
    return 1.0 / sourceUors;
  return 1.0;
}

// Reactors receive the source database here, while fireCloneStarting hands them the destination.
// The remaining notifications carry the mapping alone.
void OdDgRxEventImpl::fireWblockStarting(OdDgDatabase* source, OdDgIdMapping* mapping)
{
  fireClone([&](OdDgRxEventReactor* r) { r->wblockStarting(source, mapping); });
}

void OdDgRxEventImpl::fireCloneStarting(OdDgDatabase* destination, OdDgIdMapping* mapping)
{
  fireClone([&](OdDgRxEventReactor* r) { r->cloneStarting(destination, mapping); });
}

void OdDgRxEventImpl::fireTranslationStarting(OdDgIdMapping* mapping)
{
  fireClone([&](OdDgRxEventReactor* r) { r->translationStarting(mapping); });
}

void OdDgRxEventImpl::fireCloneAborted(OdDgIdMapping* mapping)
{
  fireClone([&](OdDgRxEventReactor* r) { r->cloneAborted(mapping); });
}

void OdDgRxEventImpl::fireCloneEnded(OdDgIdMapping* mapping)
{
  fireClone([&](OdDgRxEventReactor* r) { r->cloneEnded(mapping); });
}
