/*
 * Decodes and rewrites the records of levels, level tables, level masks and the index table that
 * numbers level names. Level getters decode the record on each call, while setters edit a decoded
 * copy and write it back; the used switch and material assignments live outside the record, in
 * run-time state. A mask answers for a level first from its name states, which go by numbers from
 * the database's index table, and then from bits by entry id. So a name must be in the index table
 * before a mask can keep a state for it. Adding a level to a table also carries its visibility
 * into the masks that cover that table.
 */
#include "elements/DgElement.h"

#include <algorithm>
#include <vector>

#include "elements/DgCmColor.h"
#include "elements/DgGradientFill.h"
#include "database/DgDatabase.h"
#include "symbology/DgDrawUtilities.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "database/DgHostAppServices.h"
#include "storage/DgIdMapping.h"
#include "levels/DgLevelRecord.h"
#include "levels/DgLevelMask.h"
#include "levels/DgLevelMaskIndex.h"
#include "elements/DgPoolLock.h"
#include "levels/DgMaterialAssignmentPE.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "levels/DgLevelTable.h"
#include "tables/DgTables.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "geometry/DgColorTableElement.h"
#include "elements/DgElementCopy.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "elements/DgRecordOnlyElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"
#include "references/DgReferenceAttachment.h"

namespace
{
// Days from the start of the Julian day count to 1970-01-01.
constexpr OdInt64 kJulianDay1970 = 2440588;
constexpr OdInt64 kSecondsPerDay = 86400;
// String linkage key of a reference table's model name.
constexpr OdUInt32 kReferenceModelNameKey = 42;

// The answer goes to the code that decodes and encodes the level's fields, so it has to be worked
// out from the owner on both reading and writing. A level without an owner counts as one of the
// file's own.
bool inReferenceTable(const OdDgElement& level)
{
  const OdDgElementId owner = level.storedOwnerId();
  if (owner.isNull())
    return false;
  OdDgElementPtr table = owner.openObject();
  // The record type is tested first, so the question about reference tables is only put to an
  // owner that is a table record.
  return !table.isNull() && table->recordType() == 96 && odDgIsReferenceLevelTable(*table);
}

// The size of the level's own data. They end where the linkages start, in
// the record as it is written too (pending linkage changes follow the
// fields): a record that holds them whole is measured as kept, without
// writing it out as ownData does.
std::size_t ownDataSize(const OdDgTableRecord& record)
{
  const OdDgByteArray& bytes = record.recordBytes();
  // A level made by its class and not yet written is written as a bare
  // head (and the linkages it was given): no own data.
  if (bytes.empty())
    return 0;
  // The header can only be viewed when it is whole, so the size test has to come first. A
  // truncated record, or one whose linkages are said to start behind its end, is measured by
  // writing out its own data instead.
  if (bytes.size() < OdDgRecord::kHeaderSize || OdDgRecordView(bytes).attributeStart() > bytes.size())
    return record.ownData().size();
  // This is a length, not an offset: fields that end 40 bytes behind the header measure 40. An end
  // at or before the header gives 0, where the unsigned subtraction would wrap to a huge size.
  const std::size_t end = OdDgRecordView(bytes).fieldsEnd();
  return end > OdDgRecord::kHeaderSize ? end - OdDgRecord::kHeaderSize : 0;
}

// The level's fields from its record; a record too short for them (a new
// one made by its class) answers the defaults.
CDGLevel readLevel(const OdDgTableRecord& record)
{
  if (ownDataSize(record) < CDGLevel::kFixedSize)
  {
    // Even a record without its fixed fields can carry linkages, so the default level still takes
    // what they hold.
    CDGLevel level;
    level.readLinkages(record, inReferenceTable(record));
    return level;
  }
  return odDgReadLevel(record, inReferenceTable(record));
}
// The texts a level keeps in string linkages, by key, as it would store
// them (empty: no linkage).
std::vector<std::pair<OdUInt32, OdString>> linkageTexts(const CDGLevel& l)
{
  // change() compares two of these lists position by position, so the order must stay the same
  // from call to call. A colour that is no longer a true colour gives an empty text, which shows
  // up there as a change and so reaches the linkage.
  return {
      {OdDgLevelKeys::kElementTrueColor,
       l.getElementColorIsTrueColor() ? CDGLevel::formatTrueColor(l.getElementTrueColor(), true) : OdString()},
      {OdDgLevelKeys::kOverrideTrueColor,
       l.getOverrideColorIsTrueColor() ? CDGLevel::formatTrueColor(l.getOverrideTrueColor(), false) : OdString()},
      {OdDgLevelKeys::kOverrideMaterial,
       CDGLevel::formatMaterial(l.getOverrideMaterialPalette(), l.getOverrideMaterialName())},
      {OdDgLevelKeys::kElementMaterial,
       CDGLevel::formatMaterial(l.getElementMaterialPalette(), l.getElementMaterialName())},
  };
}
} // namespace

// The new record has no own data yet, so the getters answer the defaults of CDGLevel until the
// first change() writes the fields.
OdDgLevelTableRecord::OdDgLevelTableRecord()
{
  initNewRecord(95, 1, false);
}

OdDgLevelTableRecord::~OdDgLevelTableRecord() = default;

// Creates the state on first use, even from const methods. Code that only asks a question tests
// m_runTime first, so that looking at a level does not allocate state for it.
CDGLevel& OdDgLevelTableRecord::runTimeState() const
{
  if (!m_runTime)
    m_runTime.reset(new CDGLevel());
  return *m_runTime;
}

// Joins the two stores: the persistent fields decoded from the record, then the used switch, the
// second switch and the material assignments from the run-time state. The result is a separate
// copy, so editing it changes neither store.
CDGLevel OdDgLevelTableRecord::fields() const
{
  CDGLevel level = readLevel(*this);
  if (m_runTime)
  {
    level.setIsUsed(m_runTime->getIsUsed());
    level.setRunTimeSwitch2(m_runTime->getRunTimeSwitch2());
    for (OdUInt32 i = 0; i < m_runTime->getMaterialAssignmentCount(); ++i)
    {
      const std::pair<OdInt32, OdString> a = m_runTime->getMaterialAssignment(i);
      level.addMaterialAssignment(a.first, a.second);
    }
  }
  return level;
}

// The common path of the field setters: decode, let `f` edit the copy, then write back. Nothing is
// written before `f` returns, so an exception thrown in it leaves the record as it was. Only the
// record is updated; run-time parts that `f` alters in the copy, such as material assignments, do
// not reach m_runTime.
template <class F> void OdDgLevelTableRecord::change(F f)
{
  assertWriteEnabled();
  CDGLevel level = readLevel(*this);
  const std::vector<std::pair<OdUInt32, OdString>> textsBefore = linkageTexts(level);
  // Kept whole, because two later steps need the old values: the line style names are synchronised
  // against it, and the level number is compared with it.
  const CDGLevel before = level;
  f(level);
  // The fields first: writing them decides whether an extended colour
  // carries a true colour text.
  OdDgByteArray data;
  level.writeFields(data, database(), inReferenceTable(*this));
  // Only the linkage texts that changed are written: a file's own encoding
  // of the others stays as it was. They change the linkage area only,
  // which the new own data then keeps.
  const std::vector<std::pair<OdUInt32, OdString>> textsAfter = linkageTexts(level);
  // Changing just the override material's name alters one of the four texts, so this loop rewrites
  // one linkage and leaves the other three alone.
  for (std::size_t i = 0; i < textsAfter.size(); ++i)
    if (textsAfter[i].second != textsBefore[i].second)
      setStringLinkageText(textsAfter[i].first, textsAfter[i].second);
  level.syncLineStyleNames(*this, &before);
  level.writeMaterialHandles(*this);
  replaceOwnData(data);
  // The table finds the level under its new number.
  if (level.getNumber() != before.getNumber())
  {
    const OdDgElementId owner = storedOwnerId();
    // A table that is not in memory is not loaded just to be told of the change, and the cast
    // passes over an owner of another class.
    if (!owner.isNull() && owner.isLoaded() && !owner.isErased())
      if (OdDgLevelTable* table = dynamic_cast<OdDgLevelTable*>(owner.openObject().get()))
        table->levelNumberChanged();
  }
}

OdUInt32 OdDgLevelTableRecord::getEntryId() const
{
  // The first of the fixed fields, read as readLevel reads them but without
  // the linkages and the owner's kind, which do not touch it: the table's
  // index asks every level it takes in.
  if (ownDataSize(*this) < CDGLevel::kFixedSize)
    return CDGLevel().getEntryId();
  // The fixed fields open with it.
  const OdDgByteArray& r = recordBytes();
  const std::size_t start = OdDgRecord::kHeaderSize;
  // The range is clamped here again because ownDataSize may have measured ownData() and not these
  // raw bytes. With linkages said to start at 200 in a record of 150 bytes, the end becomes 150; a
  // start inside the header gives an empty range.
  std::size_t end = static_cast<std::size_t>(std::min<OdUInt64>(header().attributeStart(), r.size()));
  if (end < start)
    end = start;
  return OdByteReader(r.size() >= start ? r.data() + start : nullptr, r.size() >= start ? end - start : 0).readU32();
}

void OdDgLevelTableRecord::setEntryId(OdUInt32 id)
{
  change([&](CDGLevel& l) { l.setEntryId(id); });
}

OdUInt32 OdDgLevelTableRecord::getNumber() const
{
  return readLevel(*this).getNumber();
}

void OdDgLevelTableRecord::setNumber(OdUInt32 number)
{
  change([&](CDGLevel& l) { l.setNumber(number); });
}

OdDgCmColor OdDgLevelTableRecord::getElementColor() const
{
  return readLevel(*this).getElementColor();
}

// Cuts the index to 16 bits, so a colour index of -1 is stored as 65535 and not as 0xFFFFFFFF.
// setElementColorIndex keeps all 32 bits.
void OdDgLevelTableRecord::setElementColor(const OdDgCmColor& color)
{
  // The low 16 bits of the colour's index, zero-extended.
  const OdUInt32 index = static_cast<OdUInt32>(color.colorIndex()) & 0xFFFFu;
  change([&](CDGLevel& l) { l.setElementColorIndex(index); });
}

OdUInt32 OdDgLevelTableRecord::getElementColorIndex() const
{
  return readLevel(*this).getElementColorIndex();
}

// Takes the index uncut. That matters for 0xFFFFFFFF, which layerTraits reads as no colour at all,
// and for extended colours above 16 bits.
void OdDgLevelTableRecord::setElementColorIndex(OdUInt32 index)
{
  change([&](CDGLevel& l) { l.setElementColorIndex(index); });
}

OdUInt32 OdDgLevelTableRecord::getElementLineStyleEntryId() const
{
  return readLevel(*this).getElementLineStyleEntryId();
}

void OdDgLevelTableRecord::setElementLineStyleEntryId(OdUInt32 style)
{
  change([&](CDGLevel& l) { l.setElementLineStyleEntryId(style); });
}

OdUInt32 OdDgLevelTableRecord::getElementLineWeight() const
{
  return readLevel(*this).getElementLineWeight();
}

void OdDgLevelTableRecord::setElementLineWeight(OdUInt32 weight)
{
  change([&](CDGLevel& l) { l.setElementLineWeight(weight); });
}

OdDgCmColor OdDgLevelTableRecord::getOverrideColor() const
{
  return readLevel(*this).getOverrideColor();
}

void OdDgLevelTableRecord::setOverrideColor(const OdDgCmColor& color)
{
  // The same cut as in setElementColor: index 65537 would be stored as 1. Callers with a wider
  // index use setOverrideColorIndex.
  const OdUInt32 index = static_cast<OdUInt32>(color.colorIndex()) & 0xFFFFu;
  change([&](CDGLevel& l) { l.setOverrideColorIndex(index); });
}

OdUInt32 OdDgLevelTableRecord::getOverrideColorIndex() const
{
  return readLevel(*this).getOverrideColorIndex();
}

void OdDgLevelTableRecord::setOverrideColorIndex(OdUInt32 index)
{
  change([&](CDGLevel& l) { l.setOverrideColorIndex(index); });
}

OdUInt32 OdDgLevelTableRecord::getOverrideLineStyleEntryId() const
{
  return readLevel(*this).getOverrideLineStyleEntryId();
}

void OdDgLevelTableRecord::setOverrideLineStyleEntryId(OdUInt32 style)
{
  change([&](CDGLevel& l) { l.setOverrideLineStyleEntryId(style); });
}

OdUInt32 OdDgLevelTableRecord::getOverrideLineWeight() const
{
  return readLevel(*this).getOverrideLineWeight();
}

void OdDgLevelTableRecord::setOverrideLineWeight(OdUInt32 weight)
{
  change([&](CDGLevel& l) { l.setOverrideLineWeight(weight); });
}

bool OdDgLevelTableRecord::hasTimeStamp() const
{
  return readLevel(*this).hasTimeStamp();
}

OdTimeStamp OdDgLevelTableRecord::getTimeStamp() const
{
  const OdInt64 seconds = readLevel(*this).getRawTimeStamp();
  OdTimeStamp t;
  // Splits the seconds since 1970 into a day and a time of day. For 90061 seconds the division
  // gives 1 day, so Julian day 2440589, and the remainder 3661 becomes 3661000 milliseconds, which
  // is 01:01:01.
  t.setJulianDate(static_cast<OdUInt32>(kJulianDay1970 + seconds / kSecondsPerDay),
                  static_cast<OdUInt32>((seconds % kSecondsPerDay) * 1000));
  return t;
}

void OdDgLevelTableRecord::setTimeStamp(bool clear, const OdTimeStamp& time)
{
  // The inverse of getTimeStamp, in whole seconds: 1999 milliseconds past midnight count as 1
  // second, so a stamp read back has lost its fraction. The day is widened to 64 bits before the
  // subtraction, so a day before 1970 gives a negative count and does not wrap.
  const OdInt64 seconds =
      (static_cast<OdInt64>(time.julianDay()) - kJulianDay1970) * kSecondsPerDay + time.msecsPastMidnight() / 1000;
  change([&](CDGLevel& l) { l.setTimeStampSeconds(seconds, clear); });
}

bool OdDgLevelTableRecord::getFlagWordBit(OdUInt16 mask) const
{
  return readLevel(*this).getFlag(mask);
}

void OdDgLevelTableRecord::setFlagWordBit(OdUInt16 mask, bool on)
{
  change([&](CDGLevel& l) { l.setFlag(mask, on); });
}

// Lets a caller make several edits for the price of one decode and one write, where a row of
// single setters would rewrite the record each time. The limits of change() apply: edits to
// run-time parts of the level are not kept.
void OdDgLevelTableRecord::changeFields(const std::function<void(CDGLevel&)>& edit)
{
  change([&](CDGLevel& l) { edit(l); });
}

OdUInt16 OdDgLevelTableRecord::getFlagWord() const
{
  return readLevel(*this).getFlags();
}

bool OdDgLevelTableRecord::getUseOverrideColor() const
{
  return readLevel(*this).getUseOverrideColor();
}

void OdDgLevelTableRecord::setUseOverrideColor(bool on)
{
  change([&](CDGLevel& l) { l.setUseOverrideColor(on ? 1 : 0); });
}

bool OdDgLevelTableRecord::getUseOverrideLineStyle() const
{
  return readLevel(*this).getUseOverrideLineStyle();
}

void OdDgLevelTableRecord::setUseOverrideLineStyle(bool on)
{
  change([&](CDGLevel& l) { l.setUseOverrideLineStyle(on ? 1 : 0); });
}

bool OdDgLevelTableRecord::getUseOverrideLineWeight() const
{
  return readLevel(*this).getUseOverrideLineWeight();
}

void OdDgLevelTableRecord::setUseOverrideLineWeight(bool on)
{
  change([&](CDGLevel& l) { l.setUseOverrideLineWeight(on ? 1 : 0); });
}

bool OdDgLevelTableRecord::getUseOverrideFillColor() const
{
  return readLevel(*this).getUseOverrideFillColor();
}

void OdDgLevelTableRecord::setUseOverrideFillColor(bool on)
{
  change([&](CDGLevel& l) { l.setUseOverrideFillColor(on ? 1 : 0); });
}

bool OdDgLevelTableRecord::getIsDisplayed() const
{
  return readLevel(*this).getIsDisplayed();
}

void OdDgLevelTableRecord::setIsDisplayed(bool on)
{
  change([&](CDGLevel& l) { l.setIsDisplayed(on ? 1 : 0); });
}

bool OdDgLevelTableRecord::getIsPlotted() const
{
  return readLevel(*this).getIsPlotted();
}

void OdDgLevelTableRecord::setIsPlotted(bool on)
{
  change([&](CDGLevel& l) { l.setFlag(CDGLevel::kPlotted, on); });
}

OdUInt32 OdDgLevelTableRecord::getElementAccess() const
{
  return readLevel(*this).getElementAccess();
}

void OdDgLevelTableRecord::setElementAccess(OdUInt32 access)
{
  change([&](CDGLevel& l) { l.setElementAccess(access); });
}

// The description lives in a string linkage of its own and not among the fields, so reading and
// writing it bypass readLevel and change().
OdString OdDgLevelTableRecord::getDescription() const
{
  return getStringLinkageText(OdDgLevelKeys::kDescription);
}

void OdDgLevelTableRecord::setDescription(const OdString& text)
{
  assertWriteEnabled();
  setStringLinkageText(OdDgLevelKeys::kDescription, text);
}

OdUInt32 OdDgLevelTableRecord::getTransparency() const
{
  return readLevel(*this).getTransparency();
}

void OdDgLevelTableRecord::setTransparency(OdUInt32 value)
{
  change([&](CDGLevel& l) { l.setTransparency(value); });
}

bool OdDgLevelTableRecord::hasTransparency() const
{
  return readLevel(*this).hasTransparency();
}

OdInt32 OdDgLevelTableRecord::getPriority() const
{
  return readLevel(*this).getPriority();
}

void OdDgLevelTableRecord::setPriority(OdInt32 priority)
{
  change([&](CDGLevel& l) { l.setPriority(priority); });
}

OdString OdDgLevelTableRecord::getOverrideMaterialName() const
{
  return readLevel(*this).getOverrideMaterialName();
}

void OdDgLevelTableRecord::setOverrideMaterialName(const OdString& name)
{
  change([&](CDGLevel& l) { l.setOverrideMaterialName(name); });
}

OdString OdDgLevelTableRecord::getOverrideMaterialPalette() const
{
  return readLevel(*this).getOverrideMaterialPalette();
}

void OdDgLevelTableRecord::setOverrideMaterialPalette(const OdString& palette)
{
  change([&](CDGLevel& l) { l.setOverrideMaterialPalette(palette); });
}

OdString OdDgLevelTableRecord::getElementMaterialName() const
{
  return readLevel(*this).getElementMaterialName();
}

void OdDgLevelTableRecord::setElementMaterialName(const OdString& name)
{
  change([&](CDGLevel& l) { l.setElementMaterialName(name); });
}

OdString OdDgLevelTableRecord::getElementMaterialPalette() const
{
  return readLevel(*this).getElementMaterialPalette();
}

void OdDgLevelTableRecord::setElementMaterialPalette(const OdString& palette)
{
  change([&](CDGLevel& l) { l.setElementMaterialPalette(palette); });
}

// The record holds a handle, which becomes an id only through the level's own database. A level
// outside a database, or one with handle 0, answers a null id even when a material name is stored.
OdDgElementId OdDgLevelTableRecord::getOverrideMaterialId() const
{
  const OdUInt64 handle = readLevel(*this).getOverrideMaterialHandle();
  return database() && handle ? database()->getElementId(handle) : OdDgElementId();
}

OdDgElementId OdDgLevelTableRecord::getElementMaterialId() const
{
  const OdUInt64 handle = readLevel(*this).getElementMaterialHandle();
  return database() && handle ? database()->getElementId(handle) : OdDgElementId();
}

void OdDgLevelTableRecord::setOverrideMaterialId(const OdDgElementId& id)
{
  setMaterialId(id, true);
}

void OdDgLevelTableRecord::setElementMaterialId(const OdDgElementId& id)
{
  setMaterialId(id, false);
}

// Takes the name and the handle from the same opened material, so the two stored values agree. A
// null id, or an element that is no material record, leaves both empty and so clears the level's
// material. The palette is emptied in every case, since the material is now named by its handle.
void OdDgLevelTableRecord::setMaterialId(const OdDgElementId& id, bool override)
{
  assertWriteEnabled();
  OdString name;
  OdUInt64 handle = 0;
  if (!id.isNull())
  {
    OdDgElementPtr e = id.openObject();
    if (!e.isNull() && e->isKindOf(OdDgMaterialTableRecord::desc()) && id.getHandle() != 0)
    {
      name = odDgTableRecordName(e.get());
      handle = id.getHandle();
    }
  }
  // Name, palette and handle are set in one change(). Palette and name share one linkage text,
  // which is therefore compared and written once, in its final form.
  change([&](CDGLevel& l) {
    if (override)
    {
      l.setOverrideMaterialName(name);
      l.setOverrideMaterialPalette(OdString());
      l.setOverrideMaterialHandle(handle);
    }
    else
    {
      l.setElementMaterialName(name);
      l.setElementMaterialPalette(OdString());
      l.setElementMaterialHandle(handle);
    }
  });
}

OdUInt32 OdDgLevelTableRecord::getMaterialAssignmentCount() const
{
  return m_runTime ? m_runTime->getMaterialAssignmentCount() : 0;
}

std::pair<OdInt32, OdString> OdDgLevelTableRecord::getMaterialAssignment(OdUInt32 index) const
{
  return runTimeState().getMaterialAssignment(index);
}

// The way in for changes that start on the material table's side, whereas addMaterialAssignment
// and removeMaterialAssignment start at the level and tell the table. A removal asked of a level
// without run-time state does nothing and creates none.
void OdDgLevelTableRecord::tellColorMaterial(OdInt32 key, const OdString& material, bool takes)
{
  // Run-time state only: no write check, no undo, nothing reported back.
  if (takes)
    runTimeState().addMaterialAssignment(key, material);
  else if (m_runTime)
    m_runTime->removeMaterialAssignmentEntry(key, material);
}

namespace
{
// The level's database's material assignments hear of each change, through
// the extension the material table class answers. Any element of the
// database reaches them; the level itself serves, so no table is made
// resident for it.
void notifyMaterialAssignment(const OdDgLevelTableRecord& level, OdInt32 key, const OdString& material, bool added)
{
  OdDgDatabase* db = level.database();
  if (!db)
    return;
  // Without a database or a material table there is nobody to tell; the level's own run-time
  // change stands all the same.
  OdSmartPtr<OdDgMaterialTable> table = db->getMaterialTable(kDgOpenForRead);
  if (table.isNull())
    return;
  OdDgMaterialAssignmentElementPE* pe = OdDgMaterialAssignmentElementPE::of(*table);
  // The extension takes the level as a non-const element, while the callers' interest here is only
  // to name it as the source.
  OdDgElement* self = const_cast<OdDgLevelTableRecord*>(&level);
  if (added)
    pe->addLevelAssignment(self, level.elementId(), key, material);
  else
    pe->removeLevelAssignment(self, level.elementId(), key, material);
}
} // namespace

// An index past the last assignment is ignored, and then neither the level nor the material table
// sees a change.
void OdDgLevelTableRecord::setMaterialAssignment(OdUInt32 index, const std::pair<OdInt32, OdString>& assignment)
{
  assertWriteEnabled();
  if (index >= getMaterialAssignmentCount())
    return;
  runTimeState().setMaterialAssignment(index, assignment.first, assignment.second);
  notifyMaterialAssignment(*this, assignment.first, assignment.second, true);
}

void OdDgLevelTableRecord::addMaterialAssignment(const std::pair<OdInt32, OdString>& assignment)
{
  assertWriteEnabled();
  runTimeState().addMaterialAssignment(assignment.first, assignment.second);
  notifyMaterialAssignment(*this, assignment.first, assignment.second, true);
}

void OdDgLevelTableRecord::removeMaterialAssignment(OdUInt32 index)
{
  assertWriteEnabled();
  if (index >= getMaterialAssignmentCount())
    return;
  // The table hears of a removal before the entry goes.
  const std::pair<OdInt32, OdString> gone = runTimeState().getMaterialAssignment(index);
  notifyMaterialAssignment(*this, gone.first, gone.second, false);
  runTimeState().removeMaterialAssignment(index);
}

// Searches the mapping for the pair whose target is this level, then copies the run-time material
// assignments of that pair's source, which the record does not hold. They go through
// addMaterialAssignment, so this database's material table hears of each one. The search ends at
// the first match; without a match nothing happens.
void OdDgLevelTableRecord::translateLevelReferences(const OdDgIdMapping& mapping)
{
  for (OdDgIdMappingIterPtr it = mapping.newIterator(); !it->done(); it->next())
  {
    OdDgIdPair pair;
    it->getPair(pair);
    if (pair.value != elementId())
      continue;
    OdDgElementPtr source = pair.key.isNull() ? OdDgElementPtr() : pair.key.openObject();
    OdDgLevelTableRecordPtr level = source.isNull() ? OdDgLevelTableRecordPtr() : OdDgLevelTableRecord::cast(source.get());
    // A source that cannot be opened as a level is an error and not a level without assignments,
    // so it is reported and not passed over.
    if (level.isNull())
      throw OdError(eNotThatKindOfClass);
    for (OdUInt32 i = 0; i < level->getMaterialAssignmentCount(); ++i)
      addMaterialAssignment(level->getMaterialAssignment(i));
    return;
  }
}

bool OdDgLevelTableRecord::getOverrideColorIsTrueColor() const
{
  return readLevel(*this).getOverrideColorIsTrueColor();
}

OdDgCmColor OdDgLevelTableRecord::getOverrideTrueColor() const
{
  return readLevel(*this).getOverrideTrueColor();
}

bool OdDgLevelTableRecord::getIsUsed() const
{
  return m_runTime && m_runTime->getIsUsed();
}

// Touches run-time state only, so there is no write check and the record stays unchanged. The
// switch is therefore not saved with the level.
void OdDgLevelTableRecord::setIsUsed(bool used)
{
  runTimeState().setIsUsed(used);
}

bool OdDgLevelTableRecord::getRunTimeSwitch2() const
{
  return m_runTime && m_runTime->getRunTimeSwitch2();
}

void OdDgLevelTableRecord::setRunTimeSwitch2(bool on)
{
  runTimeState().setRunTimeSwitch2(on);
}

// Uses fields() and not readLevel, so that the run-time switches are present when the flags are
// worked out. Without a database or application services the display option counts as off.
OdUInt32 OdDgLevelTableRecord::layerFlags(OdUInt32 flags) const
{
  const OdDgDatabase* db = database();
  const bool option = db && db->appServices() && db->appServices()->getLevelDisplayOption();
  return fields().layerFlags(flags, option);
}

namespace
{
// The traits' line type for a line style entry id of the level's database:
// the style's record, or none. `weight` 0 is the plain look-up by number.
OdDbStub* lineStyleStub(OdDgDatabase* db, OdUInt32 style, OdUInt32 weight = 0)
{
  // Style 0 has no record and answers null. Style 3 with weight 2 takes the display record of that
  // line code, while style 3 with weight 0, or style 12 with any weight, is looked up in the table
  // by its number.
  if (style == 0 || !db)
    return nullptr;
  OdSmartPtr<OdDgLineStyleTable> styles = db->getLineStyleTable();
  if (styles.isNull())
    return nullptr;
  // A weighted line code draws as elements of that level do: with the
  // record shown for the code (the database's own dots and strokes), not the
  // table's thin one. Numbers 1 to 7 are otherwise the standard line codes,
  // whatever the file holds; an unknown number draws solid.
  const OdDgElementId id =
      weight != 0 && style >= 1 && style <= 7 ? styles->getDisplayLineStyle(style) : styles->getAt(style);
  return reinterpret_cast<OdDbStub*>(id.stub());
}
} // namespace

// Gathers the level's element symbology, without a view and without overrides. subViewportDraw is
// the place where overrides and view settings take part.
OdDgLevelTableRecord::LayerTraits OdDgLevelTableRecord::layerTraits() const
{
  const CDGLevel level = readLevel(*this);
  LayerTraits out;
  const OdUInt32 color = level.getElementColorIndex();
  OdDgDatabase* db = database();
  if (color != 0xFFFFFFFFu)
  {
    out.hasColor = true;
    // Indexes up to 255 stay indexes. A larger one is an extended colour that only the database
    // can turn into RGB: 300 becomes its RGB value where the database knows it, and falls back to
    // index 0 where it does not or where there is no database.
    if (color > 255 && db && OdDgColorTable::isCorrectIndex(db, color))
    {
      const OdCmEntityColor c = OdDgColorTable::lookupTrueColor(db, color);
      out.color.setRGB(c.red(), c.green(), c.blue());
    }
    else
      out.color.setColorIndex(static_cast<OdInt32>(color <= 255 ? color : 0));
  }
  out.lineWeight = level.getElementLineWeight();
  out.lineStyleId = OdDgElementId(
      reinterpret_cast<OdDgElementStub*>(lineStyleStub(db, level.getElementLineStyleEntryId(), out.lineWeight)));
  return out;
}

// The flags are worked out and returned even without traits to fill. The weight is passed on as
// stored, whereas subViewportDraw has the context resolve it for the view, and a level without a
// colour leaves the traits' colour as it stands.
OdUInt32 OdDgLevelTableRecord::setLayerAttributes(OdGiSubEntityTraits* traits) const
{
  // A level is no graphic element: its layer flags start from none.
  const OdUInt32 flags = layerFlags(0);
  if (!traits)
    return flags;
  const LayerTraits t = layerTraits();
  if (t.hasColor)
    traits->setTrueColor(odDgCmColorToEntityColor(t.color));
  traits->setLineType(reinterpret_cast<OdDbStub*>(t.lineStyleId.stub()));
  traits->setLineWeight(static_cast<int>(t.lineWeight));
  return flags;
}

// Returning false asks for subViewportDraw to be called for each viewport. That is needed when the
// view shows overrides, when the level has any override switched on, or when a weight has to be
// resolved by a context of this kind.
bool OdDgLevelTableRecord::subWorldDraw(OdGiWorldDraw* wd) const
{
  const CDGLevel level = readLevel(*this);
  const OdGiContextForDgDatabase* dg = wd ? OdGiContextForDgDatabase::fromContext(wd->context()) : nullptr;
  if (dg)
  {
    OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&wd->subEntityTraits());
    if (OdGiAuxDataForDgDatabase::getDisplayFlag10(aux.get(), dg->openView().get()))
      return false;
  }
  // The four switches are tested in one go on the flag word. Another kind of override would have
  // to be added to this mask, or levels using it alone could skip the viewport pass.
  constexpr OdUInt16 kAnyOverride = CDGLevel::kUseOverrideColor | CDGLevel::kUseOverrideLineStyle |
                                    CDGLevel::kUseOverrideLineWeight | CDGLevel::kUseOverrideFillColor;
  if (level.getFlags() & kAnyOverride)
    return false;
  return !(dg && level.getElementLineWeight() != 0);
}

// Sets colour, weight and line type for one viewport. For each of them the override value is taken
// only when the view shows overrides and the level's own switch for it is on; otherwise the
// element value is used. Colour and weight need a context of this kind, the line type only a
// database.
void OdDgLevelTableRecord::subViewportDraw(OdGiViewportDraw* vd) const
{
  if (!vd)
    return;
  const CDGLevel level = readLevel(*this);
  OdGiSubEntityTraits& traits = vd->subEntityTraits();
  const OdGiContextForDgDatabase* dg = OdGiContextForDgDatabase::fromContext(vd->context());
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
  OdDgViewPtr view = dg ? dg->openView() : OdDgViewPtr();
  const bool overrides = dg && OdGiAuxDataForDgDatabase::getDisplayFlag10(aux.get(), view.get());
  const bool builtInStylesOnly = !view.isNull() && OdGiAuxDataForDgDatabase::getDisplayFlagB8(aux.get(), view.get());
  OdDgDatabase* db = database();

  if (dg)
  {
    OdCmEntityColor color;
    bool resolved;
    // A true colour override is already RGB, so it skips the index resolution that the other cases
    // go through.
    if (overrides && level.getUseOverrideColor() && level.getOverrideColorIsTrueColor())
    {
      color = odDgCmColorToEntityColor(level.getOverrideTrueColor());
      resolved = true;
    }
    else
    {
      const OdUInt32 index =
          overrides && level.getUseOverrideColor() ? level.getOverrideColorIndex() : level.getElementColorIndex();
      resolved = dg->resolveColor(index, color, this, aux.get(), false, db);
    }
    // An index that cannot be resolved leaves the colour already in the traits, since `color` then
    // holds nothing usable.
    if (resolved)
      traits.setTrueColor(color);

    const OdUInt32 weight =
        overrides && level.getUseOverrideLineWeight() ? level.getOverrideLineWeight() : level.getElementLineWeight();
    OdInt32 drawn = 0;
    if (dg->resolveLineWeight(static_cast<OdInt32>(weight), drawn, this, aux.get(), false, false))
      traits.setLineWeight(drawn);
  }
  if (db)
  {
    OdUInt32 style = overrides && level.getUseOverrideLineStyle() ? level.getOverrideLineStyleEntryId()
                                                                   : level.getElementLineStyleEntryId();
    // When the view allows only built-in styles, a custom one is dropped to 0: style 12 becomes 0
    // and the line type null, while line code 5 stays 5.
    if (style > 7 && builtInStylesOnly)
      style = 0;
    // No weight is passed, so line codes 1 to 7 are looked up plainly by number here, unlike in
    // layerTraits.
    traits.setLineType(lineStyleStub(db, style));
  }
}

// The check comes before the base class acts, so a refused change leaves the level's erased state
// alone. It is asked for restoring a level as well as for erasing it.
OdResult OdDgLevelTableRecord::subErase(bool erasing)
{
  const OdResult allowed = odDgCheckLevelErase(*this, erasing);
  if (allowed != eOk)
    return allowed;
  return OdDgTableRecord::subErase(erasing);
}

// The base class clones know nothing of m_runTime, so the four clone overloads pass their result
// through here. Only the material assignments are carried over, not the used switch, and the
// material table is not told of them. A null clone, or one of another class, is handed back
// untouched.
OdDgElementPtr OdDgLevelTableRecord::copyRunTimeStateTo(const OdDgElementPtr& clone) const
{
  // A move answers the level itself, which keeps what it has.
  if (clone.isNull() || clone.get() == this || !m_runTime || m_runTime->getMaterialAssignmentCount() == 0 ||
      !clone->isKindOf(OdDgLevelTableRecord::desc()))
    return clone;
  OdDgLevelTableRecord& level = static_cast<OdDgLevelTableRecord&>(*clone);
  for (OdUInt32 i = 0; i < m_runTime->getMaterialAssignmentCount(); ++i)
  {
    const std::pair<OdInt32, OdString> a = m_runTime->getMaterialAssignment(i);
    level.runTimeState().addMaterialAssignment(a.first, a.second);
  }
  return clone;
}

OdDgElementPtr OdDgLevelTableRecord::subDeepClone(OdDgCloneIdMap& map) const
{
  return copyRunTimeStateTo(OdDgTableRecord::subDeepClone(map));
}

OdDgElementPtr OdDgLevelTableRecord::subWblockClone(OdDgCloneIdMap& map) const
{
  return copyRunTimeStateTo(OdDgTableRecord::subWblockClone(map));
}

OdDgElementPtr OdDgLevelTableRecord::subDeepClone(OdDgIdMapping& mapping) const
{
  return copyRunTimeStateTo(OdDgTableRecord::subDeepClone(mapping));
}

OdDgElementPtr OdDgLevelTableRecord::subWblockClone(OdDgIdMapping& mapping) const
{
  return copyRunTimeStateTo(OdDgTableRecord::subWblockClone(mapping));
}

// ---------------------------------------------------------------------------
// Level table

OdDgLevelTable::OdDgLevelTable()
{
  initNewRecord(96, 1, false);
}

OdDgElementId OdDgLevelTable::getAt(const OdString& name, bool includeErased) const
{
  return odDgLevelTableGetAt(this, name, includeErased);
}

OdDgElementId OdDgLevelTable::getAt(OdUInt32 entryId, bool includeErased) const
{
  return odDgLevelTableGetAtEntryId(this, entryId, includeErased);
}

OdDgElementId OdDgLevelTable::getAtNumber(OdUInt32 number) const
{
  return odDgLevelTableGetAtNumber(this, number);
}

OdUInt32 OdDgLevelTable::getLevelCount() const
{
  return odDgLevelTableLevelCount(this);
}

OdUInt32 OdDgLevelTable::getMaxEntryId() const
{
  return odDgLevelTableMaxEntryId(this);
}

OdUInt32 OdDgLevelTable::getMaxNumber() const
{
  return odDgLevelTableMaxNumber(this);
}

namespace
{
// Runs `f` on every live component of `owner` of the class T, opened.
template <class T, class F> void forEachChild(const OdDgElement& owner, F f)
{
  for (const OdDgElementId& id : owner.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    // The cast gives null for a component of another class, which is how the template parameter
    // selects the children.
    OdSmartPtr<T> child = T::cast(id.openObject().get());
    if (!child.isNull())
      f(*child);
  }
}

// The masks a new level's visibility reaches: those of the attachment that
// owns a reference table, else every view's masks of the file itself.
void showInMasks(const OdDgLevelTable& table, OdUInt32 entryId, bool visible)
{
  OdDgDatabase* db = table.database();
  if (!db)
    return;
  // Handle 0 marks the file's own table. Any other value names the attachment, and then only the
  // masks directly under it are changed; if that attachment cannot be found, no mask is.
  const OdUInt64 owner = odDgReadLevelTableFields(table).getOwnerAttachmentHandle();
  if (owner != 0)
  {
    const OdDgElementId attachment = db->getElementId(owner);
    if (attachment.isNull())
      return;
    OdDgElementPtr header = attachment.openObject();
    if (header.isNull() || !header->isKindOf(OdDgReferenceAttachmentHeader::desc()))
      return;
    forEachChild<OdDgLevelMask>(*header, [&](OdDgLevelMask& mask) { mask.setLevelIsVisible(entryId, visible); });
    return;
  }
  OdDgViewGroupTablePtr groups = db->getViewGroupTable();
  if (groups.isNull())
    return;
  for (const OdDgElementId& groupId : groups->members())
  {
    if (groupId.isNull() || groupId.isErased())
      continue;
    OdDgElementPtr group = groupId.openObject();
    if (group.isNull())
      continue;
    forEachChild<OdDgView>(*group, [&](OdDgView& view) {
      forEachChild<OdDgLevelMask>(view, [&](OdDgLevelMask& mask) {
        // A mask tied to a reference attachment counts entry ids of that reference's table. The
        // same number would mean a different level there, so such masks are left out.
        if (mask.getReferenceAttachId().isNull())
          mask.setLevelIsVisible(entryId, visible);
      });
    });
  }
}
} // namespace

// The namesake has to be looked up before the level is added, because afterwards the name would
// find a live record and a revival could no longer be told from a new level. With
// skipLevelMaskUpdate set, the masks are left as they are.
OdDgElementId OdDgLevelTable::add(OdDgLevelTableRecord* level, bool skipLevelMaskUpdate)
{
  assertWriteEnabled();
  // A revived namesake keeps the masks as they were.
  const OdDgElementId namesake = level ? getAt(level->getName(), true) : OdDgElementId();
  const bool revives = !namesake.isNull() && namesake.isErased();
  const OdDgElementId id = odDgLevelTableAdd(this, level);
  if (skipLevelMaskUpdate || revives)
    return id;
  // The level starts visible in the masks only if it is displayed and its flag bit 14 is off;
  // either one alone is enough to hide it.
  showInMasks(*this, level->getEntryId(), level->getIsDisplayed() && !level->getFlagBit14());
  return id;
}

bool OdDgLevelTable::isReferenceLevelTable() const
{
  return odDgIsReferenceLevelTable(*this);
}

// After a copy the stored owner handle still belongs to the origin database, so it is mapped to
// the new one. The record is rewritten only when the handle really changes.
void OdDgLevelTable::translateReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  const OdUInt64 owner = odDgReadLevelTableFields(*this).getOwnerAttachmentHandle();
  // 0 is the database's own table, all bits set a table known by names:
  // neither is a handle.
  if (!origin || owner == 0 || owner == ~OdUInt64(0))
    return;
  const OdUInt64 mapped = origin->remapElementHandle(owner, &mapping, false);
  if (mapped != owner)
    odDgWriteLevelTableOwner(*this, mapped);
}

bool OdDgLevelTable::getFlagBit0() const
{
  return odDgReadLevelTableFields(*this).getFlagBit0();
}

// The own data consist of a four-byte component count, the fields, and possibly further bytes.
// Only the middle part is encoded anew; the count is copied from the old data and the tail is
// appended again, so a change of one bit does not disturb either.
void OdDgLevelTable::setFlagBit0(bool on)
{
  assertWriteEnabled();
  CDGLevelTable fields = odDgReadLevelTableFields(*this);
  fields.setFlagBit0(on);
  OdDgByteArray written;
  fields.writeFields(written);
  // The component count comes first; bytes behind the fields stay.
  const OdDgByteArray old = odDgElementOwnData(*this);
  // Starts as zeros, so a table whose old data are shorter than four bytes gets a well-formed
  // count. With 30 old bytes and 20 bytes of fields, the new data reach 24 and the last 6 old
  // bytes are appended.
  OdDgByteArray own(4, 0);
  std::copy_n(old.begin(), std::min<std::size_t>(old.size(), 4), own.begin());
  own.insert(own.end(), written.begin(), written.end());
  if (old.size() > own.size())
    own.insert(own.end(), old.begin() + static_cast<std::ptrdiff_t>(own.size()), old.end());
  const OdDgByteArray record = odDgRecordWithOwnData(*this, own);
  // The re-read below takes in the whole record, so the element's current flags are saved here and
  // put back afterwards.
  const OdUInt16 flags = m_recordFlags;
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  readRecordKeepingRange(key, record.data(), static_cast<OdUInt32>(record.size()));
  m_recordFlags = flags;
}

OdString OdDgLevelTable::getReferenceFileName() const
{
  return odDgLevelTableReferenceFileName(*this);
}

// The file name is kept under the key that levels use for their name; the model name has a key of
// its own.
void OdDgLevelTable::setReferenceFileName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(OdDgLevelKeys::kName, name);
}

OdString OdDgLevelTable::getReferenceModelName() const
{
  return odDgLevelTableReferenceModelName(*this);
}

void OdDgLevelTable::setReferenceModelName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kReferenceModelNameKey, name);
}

// Opens every live graphic element of every model and marks its level, so the cost grows with the
// size of the drawing. It only switches marks on: a level marked earlier stays marked even if no
// element uses it now.
void OdDgLevelTable::markUsedLevels()
{
  assertWriteEnabled();
  OdDgDatabase* db = database();
  if (!db)
    return;
  OdDgModelTablePtr models = db->getModelTable();
  if (models.isNull())
    return;
  for (const OdDgElementId& modelId : models->members())
  {
    OdDgModelPtr model = OdDgModel::cast(modelId.isNull() ? nullptr : modelId.openObject().get());
    if (model.isNull())
      continue;
    for (const OdDgElementId& id : model->graphicElementIds())
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgElementPtr e = id.openObject();
      if (e.isNull() || !e->header().isGraphic())
        continue;
      // An element whose entry id finds no level in this table is passed over.
      OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(getAt(e->getLevelEntryId()).openObject().get());
      if (!level.isNull())
        level->setIsUsed(true);
    }
  }
}

// ---------------------------------------------------------------------------
// Level masks

namespace
{
// The visibility queries that return a number have three answers: 1 for visible, 2 for hidden and
// 0 for not known. Hidden is not zero, so the result must be compared and not used as a truth
// value.
constexpr OdUInt32 kVisible = 1;
constexpr OdUInt32 kHidden = 2;
// Element types of the owners a mask can have.
constexpr int kReferenceAttachmentType = 100;
constexpr int kLevelMaskGroupType = 107;

// Answers a decoded copy, with the name states added from their linkage. Edits to the copy are
// lost unless it goes through store().
OdDgLevelMaskImpl readMask(const OdDgElement& e)
{
  OdDgLevelMaskImpl mask;
  const OdDgByteArray own = odDgElementOwnData(e);
  // A new mask without fields answers the defaults: 64 levels, all shown.
  if (!own.empty())
    mask.readFields(own.data(), own.size());
  mask.loadNameStates(e);
  return mask;
}

// Gives `name` the index after the highest of the database's index table,
// opened for write for the addition; answers the table.
OdDgLevelMaskIndexTablePtr addNextIndex(OdDgDatabase& db, const OdString& name)
{
  OdDgLevelMaskIndexTablePtr index = db.getLevelMaskIndexTable(kDgOpenForWrite);
  OdDgLevelMaskIndexTableRecordPtr record = OdDgLevelMaskIndexTableRecord::createObject();
  record->setName(name);
  // With a highest index of 7 the name gets 8, and in an empty table whose highest index is 0 it
  // gets 1. Index 0 is thus never handed out here, and the look-ups can use it to mean that a name
  // has no index.
  record->setIndex(index->getMaxIndex() + 1);
  index->addIndexRecord(record.get());
  return index;
}

// Answers 0 both for a mask without an owner and for one whose owner cannot be opened.
int ownerType(const OdDgElement& e)
{
  if (e.storedOwnerId().isNull())
    return 0;
  OdDgElementPtr owner = e.storedOwnerId().openObject();
  return owner.isNull() ? 0 : owner->recordType();
}
} // namespace

OdDgLevelMask::OdDgLevelMask()
{
  initNewRecord(99, 0, false);
}

OdDgLevelMaskImpl OdDgLevelMask::fields() const
{
  return readMask(*this);
}

// Writes an edited mask back in two parts: the name states into their linkage, the fields into the
// own data. The element then reads the rebuilt record, so its key and its bytes agree.
void OdDgLevelMask::store(OdDgLevelMaskImpl& mask)
{
  assertWriteEnabled();
  OdDgByteArray own;
  mask.writeFields(own);
  // The name states go back into their linkage only when they changed, so
  // a file's own linkage is written as it was read otherwise.
  if (mask.hasNameStates() && mask.nameStatesModified())
  {
    // The first four bytes are left out when the payload is handed to addRawLinkage. The old
    // linkage is removed first so that two never stand side by side, and a result of four bytes or
    // less has no payload and is not added back.
    const OdDgLinkageBytes linkage = mask.storeNameStates();
    removeLinkages(OdDgLevelMaskImpl::kNameStatesLinkageId);
    if (linkage.size() > 4)
      addRawLinkage(OdDgLevelMaskImpl::kNameStatesLinkageId, linkage.data() + 4, linkage.size() - 4);
  }
  // Built after the linkage change, because the new record is made from the element as it stands
  // now; built earlier, it would bring the old name states back.
  const OdDgByteArray record = odDgRecordWithOwnData(*this, own);
  const OdUInt16 flags = m_recordFlags;
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  readRecordKeepingRange(key, record.data(), static_cast<OdUInt32>(record.size()));
  m_recordFlags = flags;
}

OdUInt16 OdDgLevelMask::getViewIndex() const
{
  return readMask(*this).getViewIndex();
}

// A refused index is reported to the caller and nothing is written.
OdResult OdDgLevelMask::setViewIndex(OdUInt16 index)
{
  OdDgLevelMaskImpl mask = readMask(*this);
  const OdResult r = mask.setViewIndex(index);
  if (r == eOk)
    store(mask);
  return r;
}

OdUInt64 OdDgLevelMask::getLevelTableHandle() const
{
  return readMask(*this).getLevelTableHandle();
}

void OdDgLevelMask::setLevelTableHandle(OdUInt64 handle)
{
  OdDgLevelMaskImpl mask = readMask(*this);
  mask.setLevelTableHandle(handle);
  store(mask);
}

// The attachment is stored through the level table handle, which is also where
// getReferenceAttachId looks first.
void OdDgLevelMask::setReferenceAttachId(const OdDgElementId& id)
{
  setLevelTableHandle(id.getHandle());
}

// A stored handle names the attachment unless the mask has no owner or belongs to a level mask
// group; then the answer is null. With no handle or no database, a mask standing directly under an
// attachment answers that owner.
OdDgElementId OdDgLevelMask::getReferenceAttachId() const
{
  const OdUInt64 handle = readMask(*this).getLevelTableHandle();
  OdDgDatabase* db = database();
  if (db && handle != 0)
  {
    const int owner = ownerType(*this);
    if (owner == 0 || owner == kLevelMaskGroupType)
      return OdDgElementId();
    return db->getElementId(handle);
  }
  return ownerType(*this) == kReferenceAttachmentType ? storedOwnerId() : OdDgElementId();
}

OdUInt32 OdDgLevelMask::getMaxLevelEntryId() const
{
  return readMask(*this).getMaxLevelEntryId();
}

// Finds the table whose entry ids the mask speaks of. When a reference has no table in this
// database, the flag decides between null and the file's own table. Callers that search by entry
// id pass false, since the same number in the file's own table would be another level.
OdDgElementPtr OdDgLevelMask::levelTable(bool ownWhenReferenceHasNone) const
{
  OdDgDatabase* db = database();
  if (!db)
    return OdDgElementPtr();
  const OdDgElementId reference = getReferenceAttachId();
  if (!reference.isNull())
  {
    OdDgElementPtr table = db->getReferenceLevelTable(reference);
    if (!table.isNull() || !ownWhenReferenceHasNone)
      return table;
  }
  return db->getLevelTable();
}

bool OdDgLevelMask::hasIndexTable() const
{
  OdDgDatabase* db = database();
  return db && !db->getLevelMaskIndexTable().isNull();
}

// Answers 0 for an empty name, for a name that is not indexed, and when there is no index table or
// database.
OdUInt32 OdDgLevelMask::nameIndex(const OdString& name) const
{
  OdDgDatabase* db = database();
  if (!db || name.isEmpty())
    return 0;
  OdDgLevelMaskIndexTablePtr table = db->getLevelMaskIndexTable();
  return table.isNull() ? 0 : table->getIndex(name);
}

// Asks in a fixed order: the name state, then, if uncovered levels are to be hidden, whether the
// level is newer than the mask, and last the entry-id bit. An id that does not open as a level
// answers 0.
OdUInt32 OdDgLevelMask::getLevelIsVisible(const OdDgElementId& levelId, bool hideUncoveredLevels) const
{
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(levelId.isNull() ? nullptr : levelId.openObject().get());
  if (level.isNull())
    return 0;
  const OdDgLevelMaskImpl mask = readMask(*this);
  // Name states are indexes into the database's index table: without it
  // they name nothing, and the entry-id bits answer alone.
  if (mask.hasNameStates() && hasIndexTable())
  {
    const OdUInt32 index = nameIndex(level->getName());
    if (index != 0)
    {
      const OdDgLevelMaskImpl::Visibility v = mask.getNameState(index, false);
      if (v != OdDgLevelMaskImpl::kUndetermined)
        return v == OdDgLevelMaskImpl::kVisible ? kVisible : kHidden;
    }
    // A level made after the mask was last saved is not one it hides on
    // purpose; asked to hide what it does not cover, it hides that level.
    if (hideUncoveredLevels && level->hasTimeStamp())
    {
      // Both times are compared in seconds, with the mask's fraction kept. A mask modified at
      // 5000500 milliseconds counts as 5000.5, so a level stamped 5001 is newer and hidden, while
      // one stamped 5000 goes on to the bit.
      const OdInt64 levelSeconds = odDgReadLevel(*level).getRawTimeStamp();
      const double maskSeconds = getLastModifiedTime() / 1000.0;
      if (static_cast<double>(levelSeconds) > maskSeconds)
        return kHidden;
    }
  }
  return mask.getLevelBit(level->getEntryId(), hideUncoveredLevels) ? kVisible : kHidden;
}

// `k` counts in two ways. With name states it is a position from 0 and stands for index k + 1;
// without them, or past the covered positions, it is an entry id from 1. With 5 covered positions,
// 4 reads name index 5, while 5 reads the bit of entry id 5. The name is filled only in the first
// case.
bool OdDgLevelMask::getLevelEntryAt(OdUInt32 k, OdString& name, OdUInt32& state) const
{
  const OdDgLevelMaskImpl mask = readMask(*this);
  name = OdString();
  state = 0;
  if (mask.hasNameStates() && k < mask.getCoveredCount())
  {
    OdDgDatabase* db = database();
    OdDgLevelMaskIndexTablePtr index = db ? db->getLevelMaskIndexTable() : OdDgLevelMaskIndexTablePtr();
    if (index.isNull() || !index->getNameAtIndex(k + 1, name))
      return false;
    const OdDgLevelMaskImpl::Visibility v = mask.getNameState(k + 1, false);
    state = v == OdDgLevelMaskImpl::kUndetermined ? 0 : v == OdDgLevelMaskImpl::kVisible ? kVisible : kHidden;
    return true;
  }
  if (k == 0 || k > mask.getLevelCount())
    return false;
  state = mask.getLevelBit(k, false) ? kVisible : kHidden;
  return true;
}

// Adds the levels this mask hides to the shared hidden-level list and calls `freeze`, if given,
// for each. The count includes levels that were on the list before, while `hidden` receives only
// those newly put there, so a caller can later take back just its own.
OdUInt32 OdDgLevelMask::hideMaskedLevels(const std::function<void(const OdDgElementId&)>& freeze,
                                         const OdDgElement& levelTable, std::vector<OdDgElementId>* hidden,
                                         bool hideUncoveredLevels) const
{
  const OdDgLevelMaskImpl mask = readMask(*this);
  OdUInt32 count = 0;
  for (const OdDgElementId& id : levelTable.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.openObject().get());
    if (level.isNull())
      continue;
    bool visible;
    OdDgLevelMaskImpl::Visibility state = OdDgLevelMaskImpl::kUndetermined;
    if (mask.hasNameStates())
    {
      const OdUInt32 index = nameIndex(level->getName());
      if (index != 0)
        state = mask.getNameState(index, false);
      // With name states an undetermined level falls back to its plain bit; hideUncoveredLevels
      // has a say only for masks without name states.
      visible = state == OdDgLevelMaskImpl::kUndetermined ? mask.getLevelBit(level->getEntryId(), false)
                                                           : state == OdDgLevelMaskImpl::kVisible;
    }
    else
      visible = mask.getLevelBit(level->getEntryId(), hideUncoveredLevels);
    if (visible)
      continue;
    ++count;
    // This test has to come before the level is added to the list, or every level would look as if
    // it had been there already.
    if (hidden && !odDgHiddenLevelListContains(id))
      hidden->push_back(id);
    odDgHiddenLevelListAdd(id, true);
    if (freeze)
      freeze(id);
  }
  return count;
}

// Name states go by name, so the entry id is first turned into a level of the mask's table, and
// failing that the answer is false. A mask without name states needs neither table nor database
// and answers straight from the bit.
bool OdDgLevelMask::getLevelIsVisibleByEntryId(OdUInt32 entryId) const
{
  const OdDgLevelMaskImpl mask = readMask(*this);
  if (mask.hasNameStates())
  {
    if (!database())
      return false;
    // A reference whose levels the database does not keep has no level of
    // that entry id to name.
    OdDgLevelTablePtr table = OdDgLevelTable::cast(levelTable(false).get());
    if (table.isNull())
      return false;
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(table->getAt(entryId).openObject().get());
    if (level.isNull())
      return false;
    const OdUInt32 index = nameIndex(level->getName());
    if (index != 0)
    {
      const OdDgLevelMaskImpl::Visibility v = mask.getNameState(index, false);
      if (v != OdDgLevelMaskImpl::kUndetermined)
        return v == OdDgLevelMaskImpl::kVisible;
    }
  }
  return mask.getLevelBit(entryId, false);
}

OdUInt32 OdDgLevelMask::getLevelIsVisibleByName(const OdString& name, bool hideUncoveredLevels) const
{
  const OdDgLevelMaskImpl mask = readMask(*this);
  if (mask.hasNameStates() && hasIndexTable())
  {
    const OdUInt32 index = nameIndex(name);
    // Index 0 is passed on as well, so for a name without an index it is getNameState that
    // decides, with hideUncoveredLevels, before the bit is tried.
    const OdDgLevelMaskImpl::Visibility v = mask.getNameState(index, hideUncoveredLevels);
    if (v != OdDgLevelMaskImpl::kUndetermined)
      return v == OdDgLevelMaskImpl::kVisible ? kVisible : kHidden;
  }
  OdDgDatabase* db = database();
  if (!db)
    return 0;
  // By name, only a mask kept under a reference attachment reads that
  // reference's levels; its attachment handle alone does not choose them.
  OdDgElementPtr levels;
  if (ownerType(*this) == kReferenceAttachmentType)
    levels = db->getReferenceLevelTable(storedOwnerId());
  // If the attachment's reference has no table here, the name is looked for among the file's own
  // levels.
  OdDgLevelTablePtr table = OdDgLevelTable::cast(levels.isNull() ? db->getLevelTable().get() : levels.get());
  if (table.isNull())
    return 0;
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(table->getAt(name).openObject().get());
  if (level.isNull())
    return 0;
  return mask.getLevelBit(level->getEntryId(), hideUncoveredLevels) ? kVisible : kHidden;
}

// Gives each level of `levels` that lacks one an index in the database's index table. Empty names
// and names already indexed are skipped, so a repeated call adds nothing. It changes the index
// table and not the mask, which is why it can be const.
void OdDgLevelMask::registerNames(const OdDgElement& levels) const
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  OdDgLevelMaskIndexTablePtr index = db->getLevelMaskIndexTable();
  if (index.isNull())
    return;
  forEachChild<OdDgLevelTableRecord>(levels, [&](OdDgLevelTableRecord& level) {
    const OdString name = level.getName();
    if (name.isEmpty() || index->getIndex(name) != 0)
      return;
    // Continues with the table that took the addition, so a second level of the same name finds
    // its index on the next step and does not get another.
    index = addNextIndex(*db, name);
  });
}

// Gives a mask its first name states. It may leave the mask without any, so callers ask
// hasNameStates() again afterwards and otherwise stay with the entry-id bits.
void OdDgLevelMask::createNameStates(OdDgLevelMaskImpl& mask) const
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  OdDgLevelMaskIndexTablePtr index = db->getLevelMaskIndexTable();
  if (index.isNull())
    return;
  const OdDgElementId reference = getReferenceAttachId();
  const OdDgElementPtr referenceTable = reference.isNull() ? OdDgElementPtr() : db->getReferenceLevelTable(reference);
  // An index table with no names in it, and no reference table either, is no reason to move the
  // mask from bits to names.
  if (index->getMaxIndex() == 0 && referenceTable.isNull())
    return;
  OdDgLevelTablePtr own = db->getLevelTable();
  if (!own.isNull())
    registerNames(*own);
  if (!referenceTable.isNull())
    registerNames(*referenceTable);
  // Fetched again, because registering the names may have opened the table for write and raised
  // its highest index.
  index = db->getLevelMaskIndexTable();
  const OdUInt32 top = index->getMaxIndex();
  // Indexes start at 1 but positions at 0, so the last position is one less: a highest index of 12
  // gives 11. An empty table gives 0, where the subtraction would wrap.
  mask.createNameStates(top > 0 ? top - 1 : 0);
  const OdDgElementPtr levels = referenceTable.isNull() ? OdDgElementPtr(own.get()) : referenceTable;
  if (levels.isNull())
    return;
  // The states start from each level's own display switch and not from the mask's bits. Levels of
  // the reference are used if it has a table, else those of the file.
  forEachChild<OdDgLevelTableRecord>(*levels, [&](OdDgLevelTableRecord& level) {
    const OdUInt32 i = index->getIndex(level.getName());
    if (i != 0)
      mask.setNameState(i, level.getIsDisplayed());
  });
}

// An unknown name causes all names of the mask's table to be indexed at once, so later calls for
// its other levels skip that pass. The mask is then widened to the highest index, so that a state
// can be kept for each of them.
void OdDgLevelMask::registerLevelNames(OdDgLevelMaskImpl& mask, const OdString& name) const
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  if (nameIndex(name) == 0)
  {
    const OdDgElementPtr levels = levelTable();
    if (!levels.isNull())
      registerNames(*levels);
  }
  OdDgLevelMaskIndexTablePtr index = db->getLevelMaskIndexTable();
  if (!index.isNull() && index->getMaxIndex() >= 1)
    mask.coverIndexes(index->getMaxIndex() - 1);
}

void OdDgLevelMask::setLevelIsVisible(OdUInt32 entryId, bool visible)
{
  setLevelsVisible({{entryId, visible}});
}

// Indexes a single name that the mask's table did not supply, then widens the mask to it: index 4
// covers up to position 3.
void OdDgLevelMask::addLevelName(OdDgLevelMaskImpl& mask, const OdString& name) const
{
  // An empty name is no level's: the index table keeps names only.
  OdDgDatabase* db = database();
  if (!db || name.isEmpty() || db->getLevelMaskIndexTable().isNull())
    return;
  const OdUInt32 i = addNextIndex(*db, name)->getIndex(name);
  if (i > 1)
    mask.coverIndexes(i - 1);
}

// Returns false when there is no database or the name cannot be indexed, and throws when the
// database has no index table. The callers in this code catch that and let the entry-id bit carry
// the state.
bool OdDgLevelMask::setNameState(OdDgLevelMaskImpl& mask, const OdString& name, bool visible) const
{
  if (!database())
    return false;
  if (!hasIndexTable())
    throw OdError(eInvalidInput);
  OdUInt32 index = nameIndex(name);
  if (index == 0)
  {
    addLevelName(mask, name);
    index = nameIndex(name);
    if (index == 0)
      return false;
  }
  mask.setNameState(index, visible);
  return true;
}

// Takes the name from the caller, so the level need not be found in any table. Here the bit is set
// only when the name state could not be kept.
void OdDgLevelMask::setLevelIsVisible(OdUInt32 entryId, const OdString& name, bool visible)
{
  assertWriteEnabled();
  OdDgLevelMaskImpl mask = readMask(*this);
  if (!mask.hasNameStates())
    createNameStates(mask);
  if (mask.hasNameStates())
  {
    // The name state answers for the level from now on; where it cannot
    // be kept (no index for the name, no database to index it in) the
    // entry-id bit takes the change rather than losing it.
    bool kept = false;
    try
    {
      // `mask` is a local copy, so an exception here leaves the record untouched until store().
      // Names indexed before the exception stay in the index table.
      registerLevelNames(mask, name);
      kept = setNameState(mask, name, visible);
    }
    catch (const OdError&)
    {
    }
    if (!kept)
      mask.setLevelBit(entryId, visible);
  }
  else
    mask.setLevelBit(entryId, visible);
  store(mask);
}

// Handles the whole batch with one read and one store(). Of two entries for the same entry id, the
// later one wins.
void OdDgLevelMask::setLevelsVisible(const std::vector<std::pair<OdUInt32, bool>>& levels)
{
  assertWriteEnabled();
  OdDgLevelMaskImpl mask = readMask(*this);
  if (!mask.hasNameStates())
    createNameStates(mask);
  // The table is the same for every level of the batch: none of the steps
  // below changes which one the mask belongs to. A reference whose levels
  // the database does not keep leaves the entry-id bits to answer.
  OdDgLevelTablePtr table;
  if (mask.hasNameStates())
    table = OdDgLevelTable::cast(levelTable(false).get());
  for (const std::pair<OdUInt32, bool>& entry : levels)
  {
    const OdUInt32 entryId = entry.first;
    const bool visible = entry.second;
    if (!table.isNull() && mask.hasNameStates())
    {
      OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(table->getAt(entryId).openObject().get());
      if (!level.isNull())
      {
        // A failure to index the name leaves the entry-id bit to answer.
        try
        {
          registerLevelNames(mask, level->getName());
          setNameState(mask, level->getName(), visible);
        }
        catch (const OdError&)
        {
        }
      }
    }
    // The bit is set even when the name state took the change, so a reader that has to fall back
    // to entry ids gets the same answer.
    mask.setLevelBit(entryId, visible);
  }
  store(mask);
}

// Maps the stored handle to the element that replaced it in the copy. Handle 0 names nothing and
// is left alone, and an unchanged handle causes no write.
void OdDgLevelMask::translateReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  const OdUInt64 handle = getLevelTableHandle();
  if (!origin || handle == 0)
    return;
  const OdUInt64 mapped = origin->remapElementHandle(handle, &mapping, false);
  if (mapped != handle)
    setLevelTableHandle(mapped);
}

// Carries visibility from one mask to another by level name, because entry ids may differ between
// the two databases. It first notes what the source shows for its own levels, then looks each
// level of this mask's table up by name and sets them all in one batch.
void OdDgLevelMask::takeVisibilityByName(const OdDgLevelMask& source)
{
  std::vector<std::pair<OdString, bool>> shown;
  if (OdDgElementPtr from = source.levelTable())
    for (const OdDgElementId& id : from->childIds())
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.openObject().get());
      // Only a definite hidden counts as hidden; an answer of 0, not known, is carried over as
      // visible.
      if (!level.isNull())
        shown.emplace_back(level->getName(), source.getLevelIsVisible(id, false) != kHidden);
    }
  OdDgDatabase* db = database();
  if (!db)
    return;
  // The levels here are those of the reference the copy's own handle names
  // in this database (with no handle, of the attachment that owns it), else
  // the file's own.
  const OdUInt64 handle = getLevelTableHandle();
  // Here a stored handle is followed whoever owns the mask, whereas getReferenceAttachId would
  // answer null for a mask in a level mask group.
  OdDgElementId reference;
  if (handle != 0)
    reference = db->getElementId(handle);
  else if (ownerType(*this) == kReferenceAttachmentType)
    reference = storedOwnerId();
  OdDgElementPtr to = reference.isNull() ? OdDgElementPtr() : db->getReferenceLevelTable(reference);
  if (to.isNull())
    to = db->getLevelTable();
  if (to.isNull())
    return;
  // Every level is set, also where the copied bits already answer right:
  // the copy then keeps the states by name of this database, which stay
  // right when its levels are renumbered.
  std::vector<std::pair<OdUInt32, bool>> levels;
  for (const OdDgElementId& id : to->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.openObject().get());
    if (level.isNull())
      continue;
    const OdString name = level->getName();
    // A level the source does not have stays visible. If the source has a name twice, the first
    // one found decides.
    bool visible = true;
    for (const auto& s : shown)
      if (s.first == name)
      {
        visible = s.second;
        break;
      }
    levels.emplace_back(level->getEntryId(), visible);
  }
  if (!levels.empty())
    setLevelsVisible(levels);
}

// ---------------------------------------------------------------------------
// Level-mask index table

OdDgLevelMaskIndexTableRecord::OdDgLevelMaskIndexTableRecord()
{
  initNewRecord(95, 19, false);
}

OdUInt32 OdDgLevelMaskIndexTableRecord::getIndex() const
{
  const OdDgByteArray own = odDgElementOwnData(*this);
  OdDgLevelMaskIndexRecordFields fields;
  if (own.size() >= OdDgLevelMaskIndexRecordFields::kSize)
    fields.read(own.data(), own.size());
  return fields.index;
}

void OdDgLevelMaskIndexTableRecord::setIndex(OdUInt32 index)
{
  assertWriteEnabled();
  OdDgByteArray own = odDgElementOwnData(*this);
  OdDgLevelMaskIndexRecordFields fields;
  fields.index = index;
  OdDgByteArray written;
  fields.write(written);
  // Bytes behind the fields are kept: with 10 old bytes and 4 written ones, the last 6 are carried
  // over.
  if (own.size() > written.size())
    written.insert(written.end(), own.begin() + static_cast<std::ptrdiff_t>(written.size()), own.end());
  replaceOwnData(written);
}

OdDgLevelMaskIndexTable::OdDgLevelMaskIndexTable() : m_cache(new OdDgLevelMaskIndexCache())
{
  initNewRecord(96, 19, false);
}

OdDgLevelMaskIndexTable::~OdDgLevelMaskIndexTable() = default;

// The maps between names and indexes are built on first use and kept until they are marked stale
// or the number of children changes. The reference returned points into the table's own cache, so
// a later rebuild changes what it shows.
const OdDgLevelMaskIndexCache& OdDgLevelMaskIndexTable::cache() const
{
  // Records that came or went since the maps were built make them stale.
  const std::size_t children = childIds().size();
  if (!m_cache->isStale() && m_cachedChildren == children)
    return *m_cache;
  // Threads of a database shared in multi-threaded access may look names
  // up at once: the first builds the maps under the table's pooled lock,
  // the others find them built once they get it.
  OdDgElementPoolLock lock(elementId(), database());
  // Tested again under the lock, because another thread may have rebuilt the maps while this one
  // waited; then both tests fail and the fresh maps are used as they are.
  if (m_cachedChildren != children)
  {
    m_cache->markStale();
    m_cachedChildren = children;
  }
  if (m_cache->isStale())
    m_cache->rebuild(*this);
  return *m_cache;
}

namespace
{
// The table's own data open with a component count of this size, and the fields start right behind
// it.
constexpr std::size_t kComponentCountSize = 4;

OdDgLevelMaskIndexTableImpl readIndexTable(const OdDgElement& table)
{
  OdDgLevelMaskIndexTableImpl fields;
  const OdDgByteArray own = odDgElementOwnData(table);
  // Data too short for the count and the fields together are not read in part; the defaults answer
  // instead.
  if (own.size() >= kComponentCountSize + OdDgLevelMaskIndexTableImpl::kFieldsSize)
    fields.readFields(own.data() + kComponentCountSize, own.size() - kComponentCountSize);
  return fields;
}
} // namespace

OdUInt32 OdDgLevelMaskIndexTable::getMaxIndex() const
{
  return readIndexTable(*this).getMaxIndex();
}

// Replaces the fields between the component count and any bytes behind them, then re-reads the
// rebuilt record with the element's flags preserved. The records in the table keep their indexes.
void OdDgLevelMaskIndexTable::setMaxIndex(OdUInt32 index)
{
  assertWriteEnabled();
  OdDgLevelMaskIndexTableImpl fields = readIndexTable(*this);
  fields.setMaxIndex(index);
  OdDgByteArray written;
  fields.writeFields(written);
  const OdDgByteArray old = odDgElementOwnData(*this);
  OdDgByteArray own(kComponentCountSize, 0);
  std::copy_n(old.begin(), std::min(old.size(), kComponentCountSize), own.begin());
  own.insert(own.end(), written.begin(), written.end());
  if (old.size() > own.size())
    own.insert(own.end(), old.begin() + static_cast<std::ptrdiff_t>(own.size()), old.end());
  const OdDgByteArray record = odDgRecordWithOwnData(*this, own);
  const OdUInt16 flags = m_recordFlags;
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  readRecordKeepingRange(key, record.data(), static_cast<OdUInt32>(record.size()));
  m_recordFlags = flags;
}

// Names and indexes are both unique among live records. The checks come before anything is
// changed, so a refused record leaves the table as it was.
OdResult OdDgLevelMaskIndexTable::addIndexRecord(OdDgLevelMaskIndexTableRecord* record)
{
  assertWriteEnabled();
  if (!record || !record->isKindOf(OdDgLevelMaskIndexTableRecord::desc()))
    return eNotThatKindOfClass;
  const OdString name = record->getName();
  if (name.isEmpty())
    return eEmptyRecordName;
  const OdUInt32 index = record->getIndex();
  // The table's own look-ups: a live record of the name comes before an
  // erased one, which is revived only when no live namesake stands.
  const OdDgElementId namesake = getAt(name, true);
  const OdDgElementId sameIndex = getAtEntryId(index, false);
  if (!namesake.isNull() && !namesake.isErased())
    return eDuplicateRecordName;
  // The index may be in use only by the namesake itself. At this point that namesake can only be
  // erased, as a live one was refused above.
  if (!sameIndex.isNull() && sameIndex != namesake)
    return eDuplicateIndex;
  if (!namesake.isNull())
  {
    // The erased namesake comes back: a free record takes over its id and
    // its place in the table; one already in the database lends it its
    // content instead.
    OdDgElementPtr old = OdDgElement::cast(namesake.stub()->object.get());
    if (old.isNull() || old.get() == record)
      return eInvalidInput;
    // Restored first, since both the write check and the takeover below act on a live element; a
    // refusal is handed back before any content moves.
    const OdResult r = old->erase(false);
    if (r != eOk)
      return r;
    old->assertWriteEnabled();
    if (record->elementId().isNull())
      old->handOverTo(record);
    else
      old->copyRecordFrom(*record);
    return eOk;
  }
  OdDgDatabase* db = database();
  // A record without an id must first join the database under this table, which is impossible
  // while the table itself is in none. One that has an id is only appended.
  if (record->elementId().isNull())
  {
    if (!db)
      return eNotInDatabase;
    db->addElement(record, 0, elementId());
  }
  odDgAppendTableRecord(this, record);
  // The highest index only ever rises here: adding index 3 to a table at 9 leaves 9, so
  // addNextIndex does not hand out a number already in use.
  if (getMaxIndex() < index)
    setMaxIndex(index);
  if (m_cache)
    m_cache->markStale();
  return eOk;
}

OdUInt32 OdDgLevelMaskIndexTable::getIndex(const OdString& name) const
{
  return cache().getIndex(name);
}

OdUInt32 OdDgLevelMaskIndexTable::getLevelIndex(const OdDgLevelTableRecord* level) const
{
  return level ? getIndex(level->getName()) : 0;
}

// Looks only in the file's own level table, so an entry id of a reference's level is not resolved
// here. An unknown entry id answers 0, but an id that leads to something other than a level
// throws.
OdUInt32 OdDgLevelMaskIndexTable::getLevelIndexByEntryId(OdUInt32 entryId) const
{
  OdDgDatabase* db = database();
  if (!db)
    return 0;
  OdDgLevelTablePtr levels = db->getLevelTable();
  if (levels.isNull())
    return 0;
  const OdDgElementId id = levels->getAt(entryId);
  if (id.isNull())
    return 0;
  OdDgElementPtr e = id.openObject();
  if (e.isNull() || !e->isKindOf(OdDgLevelTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  return getLevelIndex(static_cast<const OdDgLevelTableRecord*>(e.get()));
}

bool OdDgLevelMaskIndexTable::getNameAtIndex(OdUInt32 index, OdString& name) const
{
  return cache().getNameAtIndex(index, name);
}
