/*
 * Decodes, edits and rewrites the stored bytes of line styles, line-style definitions and
 * multiline styles, and runs the tables that hold them. Getters decode the record's own data anew;
 * field setters go through a `change` template that decodes, lets a lambda edit, encodes and puts
 * the bytes back. A line style's drawing data are a separate cache on the object, built on demand
 * under a pool lock from the file's definitions or else from the RSC map. The line-style table
 * joins standard, file and RSC styles into one look-up and owns the stubs of records that stand in
 * no file. The last part gives a partial read the means to find an entry's number and name from
 * its raw bytes.
 */
#include "elements/DgElement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "database/DgDatabase.h"
#include "database/DgExpansionBudget.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "linestyles/DgLineStyleRecord.h"
#include "rsc/DgLineStyleRscMap.h"
#include "linestyles/DgLineStyleShapeFont.h"
#include "linestyles/DgLineStyleTable.h"
#include "linestyles/DgMultilineStyle.h"
#include "record/DgRecordView.h"
#include "tables/DgTables.h"
#include "elements/DgAttributeLinkage.h"
#include "elements/DgPoolLock.h"
#include "linkages/DgLineStyleModLinkage.h"
#include "linkages/DgConversions.h"
#include "remapping/DgCloneRemap.h"
#include "storage/DgIdMapping.h"
#include "elements/DgUnitDefinition.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdGiLinetype.h"
#include "cells/DgCellHeaderElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"
#include "OdByteWriter.h"
#include "storage/DgDeferredLoading.h"
#include "storage/DgRecordTypeRules.h"
#include "linestyles/DgTableLoadRules.h"

namespace
{
// String linkage key of the RSC file a line style came from.
constexpr OdUInt32 kRscFileNameKey = 3;

// The first live component of a table that `match` accepts.
template <class T, class F> OdDgElementId findComponent(const OdDgElement& table, F match)
{
  for (const OdDgElementId& id : table.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    // The kind is checked before the static_cast below, so children of another class are passed
    // over and never read as a T.
    if (e.isNull() || !e->isKindOf(T::desc()))
      continue;
    if (match(static_cast<const T&>(*e)))
      return id;
  }
  return OdDgElementId();
}
} // namespace

// ---------------------------------------------------------------------------
// Line style records

namespace
{
// The result is a decoded snapshot. Editing it does not touch the record: edits reach the stored
// bytes through OdDgLineStyleTableRecord::change. A body of even one byte less than kRecordSize is
// not read at all, so the fields are either all stored ones or all defaults.
OdDgLineStyleTableRecordImpl readLineStyle(const OdDgTableRecord& record)
{
  OdDgLineStyleTableRecordImpl impl;
  const OdDgByteArray data = record.ownData();
  // A record too short for its fields (a new one) answers the defaults.
  if (data.size() >= OdDgLineStyleTableRecordImpl::kRecordSize)
  {
    OdByteReader reader(data.data(), data.size());
    impl.readFields(reader);
  }
  return impl;
}
} // namespace

OdDgLineStyleTableRecord::OdDgLineStyleTableRecord()
{
  // Type 95 with subtype 7 is the pair that OdDgLineStyleTable::add and addStyle insist on; a
  // record that carries another pair is refused there.
  initNewRecord(95, 7, false);
}

namespace
{
// A standard style's record as its setters make it: the bytes and the
// drawing data.
struct StandardLineStyle
{
  OdDgByteArray record;
  OdDgLineStyleTableRecordImpl drawing;
  // While this is false, `drawing` holds nothing but defaults, and createStandard leaves the new
  // record without drawing data.
  bool drawingValid = false;
};
} // namespace

// Each call gives a new record of its own, made from a template of the slot's bytes. `slot` runs
// from 0 to kStandardSlots - 1; anything else throws eInvalidIndex. The templates sit in a
// function-local static, so the language lets one thread build them while others wait, and a build
// that throws is tried again by the next call.
OdDgLineStyleTableRecordPtr OdDgLineStyleTableRecord::createStandard(int slot)
{
  if (slot < 0 || slot >= OdDgLineStyleTableImpl::kStandardSlots)
    throw OdError(eInvalidIndex);
  // The ten styles with the exact dashes of the seven line codes, from the
  // record readers' table; made once and only read afterwards.
  static const std::vector<StandardLineStyle> standard = [] {
    const OdDgLineStyleTableImpl rows;
    std::vector<StandardLineStyle> made(static_cast<std::size_t>(OdDgLineStyleTableImpl::kStandardSlots));
    for (int i = 0; i < OdDgLineStyleTableImpl::kStandardSlots; ++i)
    {
      const OdDgLineStyleTableRecordImpl* row = rows.standardRecord(i);
      OdDgLineStyleTableRecordPtr record = OdDgLineStyleTableRecord::createObject();
      // Going through the record's setters gives a full body in the stored layout, which
      // recordBytes then captures. The number and the name are all that is carried over from the
      // row here; its dashes travel separately as drawing data.
      record->setEntryId(row->getEntryId());
      record->setName(row->getName());
      StandardLineStyle& out = made[static_cast<std::size_t>(i)];
      out.record = record->recordBytes();
      out.drawingValid = row->drawingDataValid();
      if (out.drawingValid)
        out.drawing = *row;
    }
    return made;
  }();
  const StandardLineStyle& style = standard[static_cast<std::size_t>(slot)];
  OdDgLineStyleTableRecordPtr record = OdDgLineStyleTableRecord::createObject();
  // The time of making is the new record's own, as through its setters.
  OdDgByteArray bytes = style.record;
  // This copy of the new record is written out for its time stamp alone; every other byte of the
  // result comes from the template.
  OdDgByteArray fresh;
  record->writeRecord(fresh);
  constexpr std::size_t kTimeAt = OdDgRecord::kLastModifiedAt, kTimeSize = sizeof(double);
  // Both buffers must reach past the time field, else the template's bytes go in as they are. The
  // patch has to come before rereadRecord, which takes the record's content from `bytes` and would
  // otherwise bring back the moment the template was made.
  if (fresh.size() >= kTimeAt + kTimeSize && bytes.size() >= kTimeAt + kTimeSize)
    std::copy(fresh.begin() + kTimeAt, fresh.begin() + kTimeAt + kTimeSize, bytes.begin() + kTimeAt);
  record->rereadRecord(bytes);
  if (style.drawingValid)
    record->setDrawingData(style.drawing);
  return record;
}

// The way of every field setter of this class. `f` gets the decoded fields, or the defaults when
// the body is too short, so the first setter called on a new record also gives it a complete body.
// The check for writing comes first, so a refused write has changed nothing.
template <class F> void OdDgLineStyleTableRecord::change(F f)
{
  assertWriteEnabled();
  OdDgLineStyleTableRecordImpl impl = readLineStyle(*this);
  f(impl);
  OdDgByteArray written;
  impl.writeFields(written);
  // Bytes behind the fixed fields are not the record's to drop.
  const OdDgByteArray old = ownData();
  // Suppose the fields take 300 bytes and the old data had 320: the last 20 old bytes are appended
  // unchanged. This relies on the fields having one fixed length, so that the old and the new tail
  // start at the same place.
  if (old.size() > written.size())
    written.insert(written.end(), old.begin() + static_cast<std::ptrdiff_t>(written.size()), old.end());
  replaceOwnData(written);
}

OdDgLineStyleTableRecordImpl OdDgLineStyleTableRecord::fields() const
{
  return readLineStyle(*this);
}

OdString OdDgLineStyleTableRecord::getName() const
{
  return readLineStyle(*this).getName();
}

void OdDgLineStyleTableRecord::subSetName(const OdString& name)
{
  change([&](OdDgLineStyleTableRecordImpl& r) { r.setName(name); });
}

OdUInt32 OdDgLineStyleTableRecord::getEntryId() const
{
  // Looking a style up by number asks every record of the table for its
  // entry id: the name and the other fields are not read for it.
  const OdDgByteArray data = ownData();
  // The same size limit as in readLineStyle, and the same default beyond it, so this short way and
  // a full decode give one answer for a new record.
  if (data.size() < OdDgLineStyleTableRecordImpl::kRecordSize)
    return OdDgLineStyleTableRecordImpl().getEntryId();
  OdByteReader reader(data.data(), data.size());
  return OdDgLineStyleTableRecordImpl::readEntryId(reader);
}

void OdDgLineStyleTableRecord::setEntryId(OdUInt32 id)
{
  change([&](OdDgLineStyleTableRecordImpl& r) { r.setEntryId(id); });
}

bool OdDgLineStyleTableRecord::getFlagBit0() const
{
  return readLineStyle(*this).getFlagBit0();
}

void OdDgLineStyleTableRecord::setFlagBit0(bool on)
{
  change([&](OdDgLineStyleTableRecordImpl& r) { r.setFlagBit0(on); });
}

bool OdDgLineStyleTableRecord::getFlagBit1() const
{
  return readLineStyle(*this).getFlagBit1();
}

void OdDgLineStyleTableRecord::setFlagBit1(bool on)
{
  change([&](OdDgLineStyleTableRecordImpl& r) { r.setFlagBit1(on); });
}

OdUInt32 OdDgLineStyleTableRecord::getUnitsType() const
{
  return readLineStyle(*this).getUnitsType();
}

void OdDgLineStyleTableRecord::setUnitsType(OdUInt32 type)
{
  change([&](OdDgLineStyleTableRecordImpl& r) { r.setUnitsType(type); });
}

bool OdDgLineStyleTableRecord::getOptionBit(int bit) const
{
  return readLineStyle(*this).getOptionFlag(bit);
}

void OdDgLineStyleTableRecord::setOptionBit(int bit, bool on)
{
  change([&](OdDgLineStyleTableRecordImpl& r) { r.setOptionFlag(bit, on); });
}

// The body stores a handle, not an id, so the answer depends on the record's database: without
// one, or with handle 0, the id is null.
OdDgElementId OdDgLineStyleTableRecord::getDefinitionId() const
{
  const OdUInt64 handle = readLineStyle(*this).getDefinitionHandle();
  OdDgDatabase* db = database();
  if (handle == 0 || !db)
    return OdDgElementId();
  return db->getElementId(handle);
}

void OdDgLineStyleTableRecord::setDefinitionId(const OdDgElementId& id)
{
  change([&](OdDgLineStyleTableRecordImpl& r) { r.setDefinitionHandle(id.getHandle()); });
}

void OdDgLineStyleTableRecord::collectReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdUInt64 handle = 0;
  OdDgDatabase* db = database();
  if (!db || !readLineStyle(*this).collectReference(handle))
    return;
  const OdDgElementId id = db->getElementId(handle);
  if (!id.isNull())
    report(id);
}

// The remapping is tried on a local copy first. Only a handle that really changed goes through
// change(), so a record that needs nothing keeps its bytes and is not asked to be open for
// writing. Styles with flag bit 0 clear are skipped: their definition is found by name in the RSC
// map, not by a handle.
bool OdDgLineStyleTableRecord::translateReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  OdDgLineStyleTableRecordImpl record = readLineStyle(*this);
  if (!origin || !record.getFlagBit0())
    return false;
  const OdUInt64 was = record.getDefinitionHandle();
  record.translateReference([&](OdUInt64 handle) { return origin->remapElementHandle(handle, &mapping, false); });
  if (record.getDefinitionHandle() == was)
    return false;
  const OdUInt64 mapped = record.getDefinitionHandle();
  change([&](OdDgLineStyleTableRecordImpl& r) { r.setDefinitionHandle(mapped); });
  return true;
}

OdUInt16 OdDgLineStyleTableRecord::getDefinitionKind() const
{
  return readLineStyle(*this).getDefinitionKind();
}

void OdDgLineStyleTableRecord::setDefinitionKind(OdUInt16 kind)
{
  change([&](OdDgLineStyleTableRecordImpl& r) { r.setDefinitionKind(kind); });
}

OdString OdDgLineStyleTableRecord::getRscFileName() const
{
  const OdDgLineStyleTableRecordImpl impl = readLineStyle(*this);
  // Bit 0 decides the source: set, the name comes from the record's own string linkage; clear, it
  // is looked up in the RSC map under the style's name and the linkage is not consulted.
  if (impl.getFlagBit0())
    return getStringLinkageText(kRscFileNameKey);
  return odDgGetRscLineStyleFileName(impl.getName());
}

void OdDgLineStyleTableRecord::setRscFileName(const OdString& path)
{
  assertWriteEnabled();
  setStringLinkageText(kRscFileNameKey, path);
}

// The style's own check applies to erasing only. Bringing a record back, as reviveErased does with
// erase(false), goes straight to the base.
OdResult OdDgLineStyleTableRecord::subErase(bool erasing)
{
  if (erasing)
  {
    const OdResult allowed = readLineStyle(*this).checkErase();
    if (allowed != eOk)
      return allowed;
  }
  return OdDgTableRecord::subErase(erasing);
}

// Makes an empty state on first use, so that simpleDashes() has something to return a reference
// into. Such a reference must not be used after the next setDrawingData, which replaces the object
// instead of writing into it.
OdDgLineStyleTableRecordImpl& OdDgLineStyleTableRecord::drawing() const
{
  if (!m_drawing)
    m_drawing = std::make_shared<OdDgLineStyleTableRecordImpl>();
  return *m_drawing;
}

bool OdDgLineStyleTableRecord::drawingDataValid() const
{
  return m_drawing && m_drawing->drawingDataValid();
}

const std::vector<OdDgLineStyleSimpleDash>& OdDgLineStyleTableRecord::simpleDashes() const
{
  return drawing().simpleDashes();
}

double OdDgLineStyleTableRecord::simplePatternLength() const
{
  return m_drawing ? m_drawing->simplePatternLength() : 0.0;
}

// A record that has no drawing state yet answers true.
bool OdDgLineStyleTableRecord::drawingFlag() const
{
  return !m_drawing || m_drawing->drawingFlag();
}

void OdDgLineStyleTableRecord::invalidateCache()
{
  if (m_drawing)
    m_drawing->invalidateCache();
}

void OdDgLineStyleTableRecord::setDrawingData(const OdDgLineStyleTableRecordImpl& data)
{
  m_drawing = std::make_shared<OdDgLineStyleTableRecordImpl>(data);
}

namespace
{
// Turns the type index found in a reference into the kind a definition record stores. Both symbol
// types lead to the one point-symbol kind; -1 stands for a type no definition can match, and the
// search by ordinal then finds nothing.
int resourceKindOfType(int typeIndex)
{
  switch (typeIndex)
  {
  case kLsTypePointSymbolV8:
  case kLsTypePointSymbolV7:
    return OdDgLineStyleResource::kPointSymbol;
  case kLsTypeCompound:
    return OdDgLineStyleResource::kCompound;
  case kLsTypeLinePoint:
    return OdDgLineStyleResource::kLinePoint;
  case kLsTypeLineCode:
    return OdDgLineStyleResource::kLineCode;
  default:
    return -1;
  }
}

// Null covers every way of missing: no database, handle 0, an unknown or erased element, and an
// element of another class. Callers take it as the sign to go on with the ordinal, so a dead
// handle does not stop a look-up.
OdDgLineStyleDefTableRecordPtr definitionAtHandle(OdDgDatabase* db, OdUInt64 handle)
{
  if (!db || handle == 0)
    return OdDgLineStyleDefTableRecordPtr();
  const OdDgElementId id = db->getElementId(handle);
  if (id.isNull() || id.isErased())
    return OdDgLineStyleDefTableRecordPtr();
  return OdDgLineStyleDefTableRecord::cast(id.openObject().get());
}

} // namespace

// The ordinal counts from 0 among the live definitions of the wanted kind, in child order. With
// children line code, compound, line code, ordinal 1 of type kLsTypeLineCode gives the third
// child: the compound is not counted. Erasing a definition therefore shifts the ordinals behind
// it, which a reference by handle does not suffer from.
OdDgLineStyleDefTableRecordPtr odDgFindLineStyleDefinition(OdDgDatabase* db, OdUInt32 ordinal, int typeIndex)
{
  const int kind = resourceKindOfType(typeIndex);
  if (!db || kind < 0)
    return OdDgLineStyleDefTableRecordPtr();
  const OdDgElementId tableId = db->getLineStyleDefTableId();
  OdDgElementPtr table = tableId.isNull() ? OdDgElementPtr() : tableId.openObject();
  if (table.isNull())
    return OdDgLineStyleDefTableRecordPtr();
  OdUInt32 seen = 0;
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgLineStyleDefTableRecordPtr def = OdDgLineStyleDefTableRecord::cast(id.openObject().get());
    if (def.isNull() || def->getResourceKind() != kind)
      continue;
    // The counter moves on for definitions of the right kind only, since the others were left by
    // the `continue` above; the comparison uses its value before the step.
    if (seen++ == ordinal)
      return def;
  }
  return OdDgLineStyleDefTableRecordPtr();
}

// With flag bit 0 clear the built-in table builds the dashes, with it set the definition stored in
// the file does. In both cases the result is kept through setDrawingData whatever the build
// answered, so readers of the drawing state see the latest attempt.
bool OdDgLineStyleTableRecord::buildSimpleDashes()
{
  // Threads that load one database may draw with one style at the same
  // time: its drawing data are built under the record's lock, and the kept
  // state is read once the lock is held, so only the first thread builds.
  const OdDgElementPoolLock lock(elementId(), database());
  // The stored fields with the drawing state kept so far, so that a valid
  // build is not repeated.
  OdDgLineStyleTableRecordImpl record = readLineStyle(*this);
  // The stored fields always come from the bytes and only the drawing state from the cache.
  // Without this step the record would look unbuilt on every call and the validity test below
  // could not succeed.
  if (m_drawing)
    record.keepDrawingState(*m_drawing);
  if (!record.getFlagBit0())
  {
    const OdDgLineStyleTableImpl table;
    const bool built = table.buildSimpleDashes(record, database());
    setDrawingData(record);
    return built;
  }
  if (record.drawingDataValid())
    return !record.simpleDashes().empty();
  // A definition stored in the file: references go by their handle, else by
  // their ordinal among the file's definitions of their kind, else to the
  // RSC map's position.
  OdDgDatabase* db = database();
  const OdDgLineStyleDefTableRecordPtr def = definitionAtHandle(db, record.getDefinitionHandle());
  const OdDgLineStyleTableImpl::Resolver resolve = [db](int typeIndex, OdInt32 id, OdUInt64 handle) {
    OdDgLineStyleDefTableRecordPtr found = definitionAtHandle(db, handle);
    if (found.isNull())
      found = odDgFindLineStyleDefinition(db, OdUInt32(id), typeIndex);
    if (!found.isNull())
      return found->getResource();
    const OdDgRscLineStyleDefPtr rsc = odDgGetRscLineStyleDefinitionAt(OdUInt32(id), typeIndex);
    return rsc.isNull() ? OdDgLineStyleResourcePtr() : OdDgLineStyleResourcePtr(rsc->getResource());
  };
  // Symbols of the file carry the shape they got in the file's shape font,
  // which the definition table keeps (its records hand out copies).
  const OdDgLineStyleTableRecordImpl::SymbolShaper shape = [db, &record](const OdDgLinePointSymbolInfo& placement,
                                                                        OdDgLineStyleSimpleDash& dash) {
    if (!db)
      return;
    OdDgLineStyleTablePtr styles = db->getLineStyleTable(kDgOpenForRead);
    if (styles.isNull())
      return;
    // The symbol styles are made when the first symbol asks for a shape, not when the table is
    // created.
    if (styles->textSymbolStyleId().isNull())
      styles->initSymbolStyles();
    OdDgLineStyleResourcePtr found;
    OdDgLineStyleDefTableRecordPtr def = definitionAtHandle(db, placement.getHandle());
    if (def.isNull())
      def = odDgFindLineStyleDefinition(db, OdUInt32(placement.getId()), placement.getType());
    if (!def.isNull())
    {
      found = def->getResource();
      OdDgLineStyleDefTablePtr definitions = db->getLineStyleDefTable(kDgOpenForRead);
      // getResource decoded this object just now, so the shape record is put on a private copy and
      // the stored definition stays as it is. Resources that are not point symbols fail the cast
      // here and again below, and the dash then gets no shape.
      auto* symbol = dynamic_cast<OdDgPointSymbolResource*>(found.get());
      if (symbol && !definitions.isNull())
        symbol->setShapeRecord(definitions->findShapeRecord(def->elementId()));
    }
    else
    {
      const OdDgRscLineStyleDefPtr rsc =
          odDgGetRscLineStyleDefinitionAt(OdUInt32(placement.getId()), placement.getType());
      if (!rsc.isNull())
        found = rsc->getResource();
    }
    if (const auto* symbol = dynamic_cast<const OdDgPointSymbolResource*>(found.get()))
      record.setDashShape(*symbol, dash, placement, db);
  };
  const OdDgLineStyleResourcePtr resource = def.isNull() ? OdDgLineStyleResourcePtr() : def->getResource();
  // A definition that was not found goes in as a null resource. `shape` holds `record` by
  // reference and writes dash shapes into it while the build runs, so it must not be kept beyond
  // this call.
  const bool built =
      OdDgLineStyleTableImpl::buildSimpleDashesFrom(record, resource.get(), resolve, odDgLsUnitsPerStorage(db), 0, shape);
  setDrawingData(record);
  return built;
}

// The units factors of definitions stored in the file: g for lengths in
// master units, m for units of resolution, both from the default model.
void odDgLineStyleUnitsFactors(OdDgDatabase* db, double& g, double& m)
{
  // Both factors are set before the model is looked at, so a missing database or model leaves the
  // caller with the neutral 1.0.
  g = m = 1.0;
  OdDgModelPtr model = db ? OdDgModel::cast(db->getDefaultModelId().openObject().get()) : OdDgModelPtr();
  if (model.isNull())
    return;
  const OdDgStorageUnitDefinition storage = model->getStorageUnit();
  const UnitDefinition master = model->getMasterUnit();
  // As odDgLsUnitsPerStorage answers, without opening the model again.
  m = storage.uorPerStorage > 0.0 && storage.uorPerStorage < 1e300 ? storage.uorPerStorage : 1.0;
  // The ratio turns master units into storage units. With storage in metres (1/1), master in
  // millimetres (1000/1) and 10000 units of resolution per metre, ratio is 1 / 1000 = 0.001 and g
  // is 0.001 * 10000 = 10 units of resolution per millimetre, while m stays 10000.
  const double ratio = (storage.numerator / storage.denominator) / (master.numerator / master.denominator);
  g = ratio * m;
  // Written as a negated range so that a NaN, which zero numerators or denominators can give,
  // fails the comparison and falls back to 1.0 as well.
  if (!(g > 0.0 && g < 1e300))
    g = 1.0;
}

namespace
{
// Bundles what the building of components needs from its surroundings. The callbacks hold the bare
// database pointer, so the bundle may be used only while the database lives; fillDgLinetypeTraits
// uses it for a single build.
OdDgLinetypeSources fileSources(OdDgDatabase* db)
{
  OdDgLinetypeSources sources;
  // A reference is tried by handle, then by ordinal among the file's definitions, then as a
  // position in the RSC map. When all three miss, the returned reference holds no resource.
  sources.resolve = [db](int typeIndex, OdInt32 id, OdUInt64 handle) {
    OdDgLinetypeReference ref;
    OdDgLineStyleDefTableRecordPtr found = definitionAtHandle(db, handle);
    if (found.isNull())
      found = odDgFindLineStyleDefinition(db, OdUInt32(id), typeIndex);
    if (!found.isNull())
    {
      ref.resource = found->getResource();
      // A file definition is identified by its element handle, so a reference by handle and one by
      // ordinal to the same definition get the same identity.
      ref.identity = found->elementId().getHandle();
      return ref;
    }
    const OdDgRscLineStyleDefPtr rsc = odDgGetRscLineStyleDefinitionAt(OdUInt32(id), typeIndex);
    if (!rsc.isNull())
    {
      ref.resource = rsc->getResource();
      // Kept apart from file handles by the top bit.
      ref.identity = OdUInt64(reinterpret_cast<std::uintptr_t>(rsc.get())) | (OdUInt64(1) << 63);
      ref.fromRsc = true;
    }
    return ref;
  };
  sources.warning = [db](const OdString& message) {
    if (db)
      db->warning(message);
  };
  sources.symbolCell = [db](const OdDgPointSymbolResource& symbol, int typeIndex, OdInt32 id, bool fromRsc) {
    return symbol.getSymbolCellId(db, OdUInt32(id), typeIndex == kLsTypePointSymbolV7, fromRsc);
  };
  sources.builtInDashes = odDgBuiltInLineCodeDashes;
  odDgLineStyleUnitsFactors(db, sources.g, sources.m);
  return sources;
}
} // namespace

// Takes one of three ways: the built-in table, the components kept from an earlier build, or a new
// build from the file's definition. The record, with what was built into it, is then stored back
// as drawing state, which is what lets a later call take the second way.
bool OdDgLineStyleTableRecord::fillDgLinetypeTraits(OdGiDgLinetypeTraits& traits)
{
  // Built under the record's lock, as the simple dashes are.
  const OdDgElementPoolLock lock(elementId(), database());
  OdDgLineStyleTableRecordImpl record = readLineStyle(*this);
  if (m_drawing)
    record.keepDrawingState(*m_drawing);
  bool filled;
  const OdUInt32 entryId = record.getEntryId();
  // A style with bit 0 set still goes the built-in way when its entry id lies in 1 to kLastBuiltIn
  // and its dashes are already kept. Entry id 0 is outside that range.
  if (!record.getFlagBit0() ||
      (entryId >= 1 && entryId <= OdDgLineStyleEntryId::kLastBuiltIn && !record.simpleDashes().empty()))
    filled = OdDgLineStyleTableImpl().fillDgLinetypeTraits(record, traits);
  else if (record.componentsValid())
    filled = record.applyCachedComponents(traits);
  else
  {
    OdDgDatabase* db = database();
    const OdDgLineStyleDefTableRecordPtr def = definitionAtHandle(db, record.getDefinitionHandle());
    const OdDgLineStyleResourcePtr resource = def.isNull() ? OdDgLineStyleResourcePtr() : def->getResource();
    filled = record.buildComponents(resource.get(), record.getDefinitionHandle(), fileSources(db), traits);
  }
  setDrawingData(record);
  return filled;
}

// The three ids with no pattern of their own, by cell, by level and solid, leave `traits`
// untouched and get plain flags. Any other style is marked as a linetype, and also as solid when
// its traits could not be filled.
OdUInt32 OdDgLineStyleTableRecord::attributeFlags(OdUInt32 baseFlags, OdGiDgLinetypeTraits& traits)
{
  const OdUInt32 entryId = getEntryId();
  if (entryId == OdDgLineStyleEntryId::kByCell || entryId == OdDgLineStyleEntryId::kByLevel ||
      entryId == OdDgLineStyleEntryId::kSolid)
    return attributeFlags(baseFlags);
  OdUInt32 flags = baseFlags | OdDgLineStyleAttr::kLinetype;
  if (!fillDgLinetypeTraits(traits))
    flags |= OdDgLineStyleAttr::kSolid;
  // Has to follow fillDgLinetypeTraits, which replaces the drawing state this flag is read from.
  // The bit is cleared explicitly in the other case because `baseFlags` may have brought it along.
  if (drawingFlag())
    flags |= OdDgLineStyleAttr::kDrawingFlag;
  else
    flags &= ~OdDgLineStyleAttr::kDrawingFlag;
  return flags;
}

OdUInt32 OdDgLineStyleTableRecord::attributeFlags(OdUInt32 baseFlags) const
{
  OdDgLineStyleTableRecordImpl state = m_drawing ? *m_drawing : OdDgLineStyleTableRecordImpl();
  // The entry id is put on a copy, so the cached state is not altered by this const method. The id
  // comes from the stored bytes because a record without a cache starts here from a default state.
  state.setEntryId(getEntryId());
  return state.drawingAttributes(baseFlags);
}

// The traits object decides how much is given. Dgn linetype traits get the full components; plain
// linetype traits get a simple dash list, and that for entry ids 1 to kLastBuiltIn only; in the
// remaining cases the caller gets flags alone.
OdUInt32 OdDgLineStyleTableRecord::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 base = OdDgTableRecord::subSetAttributes(traits);
  // The drawing data are a cache kept with the object, built on first use.
  OdDgLineStyleTableRecord& self = const_cast<OdDgLineStyleTableRecord&>(*this);
  if (OdGiDgLinetypeTraits* dg = OdGiDgLinetypeTraits::cast(traits))
    return self.attributeFlags(base, *dg);
  const OdUInt32 entryId = getEntryId();
  if (entryId >= 1 && entryId <= OdDgLineStyleEntryId::kLastBuiltIn)
  {
    // The build runs before the kind of traits is looked at, since attributeFlags at the end also
    // reads the drawing state. simpleDashes() and simplePatternLength() must be read after it,
    // because the build replaces the object they come from.
    if (self.buildSimpleDashes())
      if (OdGiLinetypeTraits* plain = dynamic_cast<OdGiLinetypeTraits*>(traits))
      {
        OdGiLinetype linetype;
        for (const OdDgLineStyleSimpleDash& d : simpleDashes())
        {
          OdGiLinetypeDash dash;
          dash.length = d.length;
          dash.shapeOffset = OdGeVector2d(d.shapeOffsetX, d.shapeOffsetY);
          linetype.dashes.push_back(dash);
        }
        plain->setLinetype(linetype, simplePatternLength());
      }
  }
  return attributeFlags(base);
}

// ---------------------------------------------------------------------------
// Line-style definition records

OdDgLineStyleDefTableRecord::OdDgLineStyleDefTableRecord()
{
  // Subtype 8 marks a definition within type 95, as 8 within type 96 marks the table that holds
  // them.
  initNewRecord(95, 8, false);
}

namespace
{
OdDgLineStyleDefTableRecordImpl readDefinition(const OdDgTableRecord& record)
{
  OdDgLineStyleDefTableRecordImpl def;
  const OdDgByteArray data = record.ownData();
  // A new record without a body answers an empty definition.
  if (!data.empty())
  {
    OdByteReader reader(data.data(), data.size());
    def.readFields(reader);
  }
  return def;
}
} // namespace

// Decodes the whole body, lets `f` edit it and replaces the own data with the newly encoded form.
// Whatever is to survive an edit must therefore be carried by the decoded definition.
template <class F> void OdDgLineStyleDefTableRecord::change(F f)
{
  OdDgLineStyleDefTableRecordImpl def = readDefinition(*this);
  f(def);
  OdDgByteArray written;
  def.writeFields(written);
  replaceOwnData(written);
}

void OdDgLineStyleDefTableRecord::collectReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  OdDgLineStyleDefTableRecordImpl def = readDefinition(*this);
  // Done before handles() is read, here and in translateReferences, so that both work on the same
  // list: a reference that is reported is also one that can be translated.
  def.packResourceHandles();
  for (OdUInt64 handle : def.handles())
  {
    // Zero entries are empty places in the list and have no element to report; handles the
    // database does not know are passed over too.
    const OdDgElementId id = handle ? db->getElementId(handle) : OdDgElementId();
    if (!id.isNull())
      report(id);
  }
}

bool OdDgLineStyleDefTableRecord::translateReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  if (!origin)
    return false;
  OdDgLineStyleDefTableRecordImpl def = readDefinition(*this);
  def.packResourceHandles();
  std::vector<OdUInt64> handles = def.handles();
  bool changed = false;
  for (OdUInt64& handle : handles)
  {
    if (handle == 0)
      continue;
    const OdUInt64 mapped = origin->remapElementHandle(handle, &mapping, false);
    // A mapping answer of 0 keeps the old handle. With handles 0x40, 0, 0x52 and a mapping of 0x40
    // to 0x90 and of 0x52 to 0, the list becomes 0x90, 0, 0x52 and the method answers true.
    // Positions never move, so the resource's references stay matched to their entries.
    if (mapped != 0 && mapped != handle)
    {
      handle = mapped;
      changed = true;
    }
  }
  if (changed)
    change([&](OdDgLineStyleDefTableRecordImpl& d) { d.setHandles(handles); });
  return changed;
}

OdSmartPtr<OdDgLineStyleDefTableRecord> OdDgLineStyleDefTableRecord::createWithResourceKind(int kind)
{
  OdSmartPtr<OdDgLineStyleDefTableRecord> record = OdDgLineStyleDefTableRecord::createObject();
  record->setResourceKind(kind);
  return record;
}

OdString OdDgLineStyleDefTableRecord::getName() const
{
  return readDefinition(*this).getName();
}

void OdDgLineStyleDefTableRecord::subSetName(const OdString& name)
{
  change([&](OdDgLineStyleDefTableRecordImpl& d) { d.setName(name); });
}

OdSmartPtr<OdDgLineStyleResource> OdDgLineStyleDefTableRecord::getResource() const
{
  return OdSmartPtr<OdDgLineStyleResource>(readDefinition(*this).resource());
}

int OdDgLineStyleDefTableRecord::getResourceKind() const
{
  const OdDgLineStyleDefTableRecordImpl def = readDefinition(*this);
  // Two forms of "no kind" are folded into -1 here: a negative answer of the decoded definition,
  // and 0xFFFF after the cut to 16 bits.
  const int kind = def.getResourceKind();
  if (kind < 0)
    return -1;
  const OdUInt16 stored = static_cast<OdUInt16>(kind);
  return stored == 0xFFFF ? -1 : stored;
}

void OdDgLineStyleDefTableRecord::setResourceKind(int kind)
{
  change([&](OdDgLineStyleDefTableRecordImpl& d) { d.setResourceKind(kind); });
}

const std::vector<OdDgElementId>& OdDgLineStyleDefTableRecord::getReferencedIds() const
{
  OdDgDatabase* db = database();
  if (!db)
    return m_referencedIds;
  const OdDgLineStyleDefTableRecordImpl def = readDefinition(*this);
  const std::vector<OdUInt64>& handles = def.handles();
  if (m_referencedIds.size() != handles.size())
  {
    m_referencedIds.clear();
    // A zero handle gets a null id instead of being dropped, so that entry i of this list belongs
    // to handle i. Callers have to test for null.
    for (OdUInt64 h : handles)
      m_referencedIds.push_back(h == 0 ? OdDgElementId() : db->getElementId(h));
  }
  return m_referencedIds;
}

// `ids` is both the starting set and the result. The starting ids are copied into a work list
// first because the set grows during the walk. Only an id that is new to the set is queued, which
// ends the walk on cycles too: with A naming B and C, and B naming C, the set goes from {A} to {A,
// B, C} and C is opened once.
void OdDgLineStyleDefTableRecord::collectReferencedDefinitions(OdDgElementIdSet& ids)
{
  std::vector<OdDgElementId> pending(ids.begin(), ids.end());
  while (!pending.empty())
  {
    const OdDgElementId id = pending.back();
    pending.pop_back();
    const OdDgLineStyleDefTableRecordPtr def =
        id.isNull() ? OdDgLineStyleDefTableRecordPtr() : OdDgLineStyleDefTableRecord::cast(id.openObject().get());
    if (def.isNull())
      continue;
    for (const OdDgElementId& referenced : def->getReferencedIds())
      if (!referenced.isNull() && ids.insert(referenced).second)
        pending.push_back(referenced);
  }
}

// Scales this definition and everything it reaches. Collecting into a set first makes sure that a
// definition used by several others is scaled once, not once per use: with factor 2 a shared line
// code grows twofold, not fourfold.
void OdDgLineStyleDefTableRecord::scaleWithReferencedDefinitions(double factor)
{
  OdDgElementIdSet ids;
  ids.insert(elementId());
  collectReferencedDefinitions(ids);
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgDatabase* db = id.database();
    // The record's own object when it is not (yet) in a database.
    OdDgElementPtr opened = db ? db->openForWrite(id) : id.openObject();
    // `opened` holds the reference that keeps the object alive; `def` is a bare pointer into it
    // and may be used only within this turn of the loop.
    OdDgLineStyleDefTableRecord* def = OdDgLineStyleDefTableRecord::cast(opened.get()).get();
    if (!def || def->getResourceKind() < 0)
      continue;
    def->change([&](OdDgLineStyleDefTableRecordImpl& d) {
      if (OdDgLineStyleResource* resource = d.resource())
        resource->applyScale(factor);
    });
  }
}

void OdDgLineStyleDefTableRecord::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgTableRecord::setLevelFromModel(attach, children, modelId);
  // Outside loading, a definition that joins a database gets its references resolved at once.
  // During loading this is left to afterLoad, because the ordinals count through the definition
  // table's children and mean nothing while that list is still being filled.
  OdDgDatabase* db = database();
  if (db && !db->isLoading())
    resolveReferences();
}

void OdDgLineStyleDefTableRecord::afterLoad()
{
  resolveReferences();
}

// Turns references by type and ordinal into references by handle. For example, a component of type
// kLsTypeLineCode with id 2 and handle 0 gets the handle of the table's third live line code.
// References that already have a handle are left alone, so a second run finds nothing to do for
// them. True means the body was written again.
bool OdDgLineStyleDefTableRecord::resolveReferences()
{
  OdDgDatabase* db = database();
  if (!db)
    return false;
  OdDgLineStyleDefTableRecordImpl def = readDefinition(*this);
  OdDgLineStyleResource* resource = def.resource();
  if (!resource || resource->getKind() == 0 || resource->getKind() == 0xFFFF)
    return false;
  bool changed = false;
  auto find = [db](int typeIndex, OdInt32 id) {
    // Types of 0 and below name no definition and are answered with null before the table is
    // opened.
    return typeIndex > 0 ? odDgFindLineStyleDefinition(db, OdUInt32(id), typeIndex) : OdDgLineStyleDefTableRecordPtr();
  };
  if (resource->getKind() == OdDgLineStyleResource::kCompound)
  {
    auto& compound = static_cast<OdDgCompoundLineStyleResource&>(*resource);
    OdDgCompoundComponentInfo info;
    // The loop has no count to go by: getComponent answers false for the first index past the end.
    for (OdUInt32 i = 0; compound.getComponent(i, info); ++i)
    {
      if (info.getType() <= 0 || info.handle != 0)
        continue;
      const OdDgLineStyleDefTableRecordPtr found = find(info.getType(), info.getId());
      std::vector<OdDgElementId> path{elementId()};
      // A component that would lead back to this definition stays without a handle, so the stored
      // handles do not close a loop. In the simplest case a compound names itself: `found` has
      // this record's own id, which is already in `path`, and the component is skipped.
      if (found.isNull() || leadsBackToPath(path, found.get(), db))
        continue;
      info.handle = found->elementId().getHandle();
      compound.setComponent(i, info);
      changed = true;
    }
  }
  else if (resource->getKind() == OdDgLineStyleResource::kLinePoint)
  {
    auto& linePoint = static_cast<OdDgLinePointResource&>(*resource);
    // The line code and the symbols are resolved independently, so a missing line code does not
    // keep the symbols from getting their handles. No search for cycles is made here: leadsBack
    // follows compounds only.
    if (linePoint.getLineCodeHandle() == 0)
    {
      const OdDgLineStyleDefTableRecordPtr found = find(linePoint.getLineCodeType(), linePoint.getLineCodeId());
      if (!found.isNull())
      {
        linePoint.setLineCodeHandle(found->elementId().getHandle());
        changed = true;
      }
    }
    OdDgLinePointSymbolInfo info;
    for (OdUInt32 i = 0; linePoint.getSymbol(i, info); ++i)
    {
      if (info.getHandle() != 0)
        continue;
      const OdDgLineStyleDefTableRecordPtr found = find(info.getType(), info.getId());
      if (found.isNull())
        continue;
      info.setHandle(found->elementId().getHandle());
      linePoint.setSymbol(i, info);
      changed = true;
    }
  }
  if (!changed)
    return false;
  OdDgByteArray written;
  def.writeFields(written);
  replaceOwnData(written);
  // The new handles may leave the list as long as it was, and getReferencedIds compares lengths
  // only to tell whether its ids are current. Emptying them makes it build the ids again.
  m_referencedIds.clear();
  return true;
}

// `path` starts with the ids that must not be met again, and is unchanged when an answer is
// returned. The budget is created here and shared by the whole walk, so it limits the total number
// of compounds visited, not those of one branch.
bool OdDgLineStyleDefTableRecord::leadsBackToPath(std::vector<OdDgElementId>& path,
                                                  const OdDgLineStyleDefTableRecord* definition, OdDgDatabase* db)
{
  OdDgExpansionBudget budget(OdDgLineStyleTableRecordImpl::kMaxCompoundVisits);
  return leadsBack(path, definition, db, budget);
}

// Walks the tree depth first with `path` as the chain from the start down to here. True means
// either that a definition on the chain was met again or that the walk went past its limits, so a
// caller must read it as "do not link", not as proof of a cycle.
bool OdDgLineStyleDefTableRecord::leadsBack(std::vector<OdDgElementId>& path,
                                            const OdDgLineStyleDefTableRecord* definition, OdDgDatabase* db,
                                            OdDgExpansionBudget& budget)
{
  if (!definition)
    return false;
  const OdDgElementId self = definition->elementId();
  // A definition that has no id yet cannot be named by any stored handle, so it is not compared
  // with the chain.
  if (!self.isNull() && std::find(path.begin(), path.end(), self) != path.end())
    return true;
  const OdDgLineStyleResourcePtr resource = definition->getResource();
  if (resource.isNull() || resource->getKind() != OdDgLineStyleResource::kCompound)
    return false;
  // Following a tree past these bounds is not worth it, and a definition
  // that deep is refused rather than risk a cycle.
  if (path.size() >= std::size_t(OdDgLineStyleTableRecordImpl::kMaxCompoundDepth) || !budget.spend())
    return true;
  const auto& compound = static_cast<const OdDgCompoundLineStyleResource&>(*resource.get());
  OdDgCompoundComponentInfo info;
  for (OdUInt32 i = 0; compound.getComponent(i, info); ++i)
  {
    if (info.getType() <= 0)
      continue;
    OdDgLineStyleDefTableRecordPtr next;
    // The handle wins over the ordinal, as when the style is built. A handle that opens nothing is
    // passed over, while one that opens an element of another class throws eNotThatKindOfClass.
    if (info.handle != 0)
    {
      const OdDgElementId id = db ? db->getElementId(info.handle) : OdDgElementId();
      OdDgElementPtr e = id.isNull() ? OdDgElementPtr() : id.openObject();
      if (!e.isNull())
      {
        next = OdDgLineStyleDefTableRecord::cast(e.get());
        if (next.isNull())
          throw OdError(eNotThatKindOfClass);
      }
    }
    else
      next = odDgFindLineStyleDefinition(db, OdUInt32(info.getId()), info.getType());
    if (next.isNull())
      continue;
    // The definition is on the chain only while its own components are followed. Taking it off
    // again lets two branches share a definition: when B and C both name D, the second visit to D
    // finds A and C on the chain, not B or D, and is no cycle.
    path.push_back(self);
    const bool back = leadsBack(path, next.get(), db, budget);
    path.pop_back();
    if (back)
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Multiline style records

namespace
{
// The line-style scale and width of caps and profiles travel in
// modification linkages marked for a multiline; the style's body holds
// neither.
void readStyleModifiers(const OdDgElement& record, CDGMultiLineStyle& style)
{
  // `parts` holds pointers into `style`, so the modifiers land directly in its caps and profiles.
  // The profiles are pushed in index order, and the profile list must not change size while
  // `parts` is in use.
  OdDgMultilineModifierParts<OdDgMultilineSymbology> parts;
  parts.originCap = &style.originCap();
  parts.endCap = &style.endCap();
  parts.middleCap = &style.middleCap();
  for (std::size_t i = 0; i < style.profiles().size(); ++i)
    parts.profiles.push_back(&style.profileSymbology(i));
  odDgReadMultilineModifiers(record, parts, false);
}

// Writes the caps' and profiles' modifiers as multiline modification
// linkages in place of the earlier ones; a style's line list is not cut.
void writeStyleModifiers(OdDgElement& record, const CDGMultiLineStyle& style)
{
  OdDgMultilineModifierParts<const OdDgMultilineSymbology> parts;
  parts.originCap = &style.originCap();
  parts.endCap = &style.endCap();
  parts.middleCap = &style.middleCap();
  for (const OdDgMultilineProfile& p : style.profiles())
    parts.profiles.push_back(&p.symbology());
  odDgWriteMultilineModifiers(record, parts, std::numeric_limits<std::size_t>::max());
}

// Whether two readings of a style differ in the modifiers of a cap or a
// profile: only then are the linkages written again, so that a style
// changed elsewhere keeps its linkage bytes as stored.
bool modifiersDiffer(CDGMultiLineStyle a, CDGMultiLineStyle b)
{
  const auto differ = [](const OdDgMultilineSymbology& x, const OdDgMultilineSymbology& y) {
    return x.scalePresent != y.scalePresent || x.widthPresent != y.widthPresent ||
           x.lineStyleScale != y.lineStyleScale || x.lineStyleWidth != y.lineStyleWidth;
  };
  // The number of profiles is compared before the loop below runs, which keeps its index within
  // both lists.
  if (differ(a.originCap(), b.originCap()) || differ(a.endCap(), b.endCap()) ||
      differ(a.middleCap(), b.middleCap()) || a.profiles().size() != b.profiles().size())
    return true;
  for (std::size_t i = 0; i < a.profiles().size(); ++i)
    if (differ(a.profiles()[i].symbology(), b.profiles()[i].symbology()))
      return true;
  return false;
}

// The style's body, and how many bytes of the own data it took.
CDGMultiLineStyle readMultiline(const OdDgTableRecord& record, std::size_t* consumed = nullptr)
{
  CDGMultiLineStyle style;
  const OdDgByteArray data = record.ownData();
  std::size_t used = 0;
  if (data.size() >= CDGMultiLineStyle::kFixedSize)
  {
    OdByteReader reader(data.data(), data.size());
    style.readFields(reader);
    // The place where the reader stopped is where the bytes behind the style's fields begin;
    // change() keeps the old data from there on.
    used = reader.position();
  }
  if (record.findStringLinkage(1))
  {
    const OdString name = record.getStringLinkageText(1);
    style.setNameLinkage(&name);
  }
  // Comes after the body has been read, since the profiles that receive the modifiers exist only
  // from then on.
  readStyleModifiers(record, style);
  if (consumed)
    *consumed = used;
  return style;
}
} // namespace

OdDgMultilineStyleTableRecord::OdDgMultilineStyleTableRecord()
{
  initNewRecord(95, 6, false);
}

// The multiline counterpart of the line style's change. `writeCheck` is true except for setActive.
// The body is replaced first, and the modifier linkages are written after it and only when a cap's
// or profile's modifiers differ.
template <class F> void OdDgMultilineStyleTableRecord::change(F f, bool writeCheck)
{
  if (writeCheck)
    assertWriteEnabled();
  std::size_t consumed = 0;
  CDGMultiLineStyle style = readMultiline(*this, &consumed);
  const CDGMultiLineStyle was = style;
  f(style);
  OdDgByteArray written;
  style.writeFields(written);
  const OdDgByteArray old = ownData();
  // The tail is cut at the length of the old body, not of the new one, because adding or removing
  // profiles changes that length. If the old body took 200 of 208 bytes and the new one takes 240,
  // the 8 tail bytes are taken from 200 on and the result is 248 bytes long.
  if (old.size() > consumed)
    written.insert(written.end(), old.begin() + static_cast<std::ptrdiff_t>(consumed), old.end());
  replaceOwnData(written);
  if (modifiersDiffer(was, style))
    writeStyleModifiers(*this, style);
}

CDGMultiLineStyle OdDgMultilineStyleTableRecord::fields() const
{
  return readMultiline(*this);
}

void OdDgMultilineStyleTableRecord::collectReferences(OdDgFiler* filer) const
{
  CDGMultiLineStyle style = fields();
  const auto one = [&](const OdDgMultilineSymbology& s) {
    // A cap or profile without the kOwnStyle flag has no line style of its own to report, whatever
    // number stands in its field.
    if (s.flags & CDGMultiLineStyle::kOwnStyle)
      OdDgDatabase::collectLineStyleForClone(s.lineStyle, database(), filer);
  };
  one(style.originCap());
  one(style.endCap());
  one(style.middleCap());
  for (const OdDgMultilineProfile& p : style.profiles())
    one(p.symbology());
}

bool OdDgMultilineStyleTableRecord::translateReferences(OdDgIdMapping& mapping)
{
  const CDGMultiLineStyle before = fields();
  CDGMultiLineStyle after = before;
  after.translateReferences(
      [&](OdUInt32 style) { return static_cast<OdUInt32>(odDgRemapLineStyleEntryId(mapping, static_cast<OdInt32>(style))); },
      [&](OdUInt32 color) { return odDgRemapColorIndex(mapping, color); });
  // Line style and colour index are the two values the translation can change in a cap or profile,
  // so nothing else is compared.
  const auto same = [](OdDgMultilineSymbology& a, OdDgMultilineSymbology& b) {
    return a.lineStyle == b.lineStyle && a.colorIndex == b.colorIndex;
  };
  // `same` takes its arguments by non-const reference, so the constant `before` needs a copy that
  // can be passed to it.
  CDGMultiLineStyle was = before;
  bool unchanged = was.storedWord2() == after.storedWord2() && same(was.originCap(), after.originCap()) &&
                   same(was.endCap(), after.endCap()) && same(was.middleCap(), after.middleCap());
  // No check of the list lengths is needed: `after` began as a copy of the same style, and a
  // translation replaces numbers without adding or removing profiles.
  for (std::size_t i = 0; unchanged && i < was.profiles().size(); ++i)
    unchanged = same(was.profileSymbology(i), after.profileSymbology(i));
  // An unchanged record keeps the bytes it was read from.
  if (unchanged)
    return false;
  change([&](CDGMultiLineStyle& s) { s = after; });
  return true;
}

OdString OdDgMultilineStyleTableRecord::getName() const
{
  return readMultiline(*this).getName();
}

void OdDgMultilineStyleTableRecord::subSetName(const OdString& name)
{
  // The body's copy first: a refused write leaves the linkage as it was.
  change([&](CDGMultiLineStyle& s) { s.setName(name); });
  setStringLinkageText(1, name);
}

OdUInt32 OdDgMultilineStyleTableRecord::getFillColorIndex() const
{
  return readMultiline(*this).getFillColorIndex();
}

OdResult OdDgMultilineStyleTableRecord::setFillColorIndex(OdUInt32 index)
{
  OdResult result = eOk;
  // The answer of the style's own check is carried out of the lambda by reference, since change()
  // itself returns nothing.
  change([&](CDGMultiLineStyle& s) { result = s.setFillColorIndex(index); });
  return result;
}

bool OdDgMultilineStyleTableRecord::getUseFillFlag() const
{
  return readMultiline(*this).isFilled();
}

void OdDgMultilineStyleTableRecord::setUseFillFlag(bool on)
{
  change([&](CDGMultiLineStyle& s) { s.setFillFlag(on); });
}

double OdDgMultilineStyleTableRecord::getOriginCapAngle() const
{
  return readMultiline(*this).originCapAngle();
}

double OdDgMultilineStyleTableRecord::getEndCapAngle() const
{
  return readMultiline(*this).endCapAngle();
}

void OdDgMultilineStyleTableRecord::setCapAngles(double origin, double end)
{
  change([&](CDGMultiLineStyle& s) { s.setCapAngles(origin, end); });
}

OdUInt32 OdDgMultilineStyleTableRecord::getProfilesCount() const
{
  return static_cast<OdUInt32>(readMultiline(*this).profiles().size());
}

void OdDgMultilineStyleTableRecord::getProfile(OdUInt32 index, OdDgMultilineProfile& profile) const
{
  const CDGMultiLineStyle style = readMultiline(*this);
  if (index >= style.profiles().size())
    throw OdError(eInvalidIndex);
  profile = style.profiles()[index];
}

void OdDgMultilineStyleTableRecord::addProfile(const OdDgMultilineProfile& profile)
{
  change([&](CDGMultiLineStyle& s) { s.addProfile(profile); });
}

void OdDgMultilineStyleTableRecord::removeAllProfiles()
{
  change([&](CDGMultiLineStyle& s) { s.removeAllProfiles(); });
}

void OdDgMultilineStyleTableRecord::setOriginCapAngle(double angle)
{
  // The two angles can only be set as a pair, so the other one is handed back unchanged from the
  // same decoded style. setEndCapAngle does the same the other way round.
  change([&](CDGMultiLineStyle& s) { s.setCapAngles(angle, s.endCapAngle()); });
}

void OdDgMultilineStyleTableRecord::setEndCapAngle(double angle)
{
  change([&](CDGMultiLineStyle& s) { s.setCapAngles(s.originCapAngle(), angle); });
}

void OdDgMultilineStyleTableRecord::getOriginCap(OdDgMultilineSymbology& cap) const
{
  cap = readMultiline(*this).originCap();
}

void OdDgMultilineStyleTableRecord::setOriginCap(const OdDgMultilineSymbology& cap)
{
  change([&](CDGMultiLineStyle& s) { s.originCap() = cap; });
}

void OdDgMultilineStyleTableRecord::getEndCap(OdDgMultilineSymbology& cap) const
{
  cap = readMultiline(*this).endCap();
}

void OdDgMultilineStyleTableRecord::setEndCap(const OdDgMultilineSymbology& cap)
{
  change([&](CDGMultiLineStyle& s) { s.endCap() = cap; });
}

void OdDgMultilineStyleTableRecord::getMiddleCap(OdDgMultilineSymbology& cap) const
{
  cap = readMultiline(*this).middleCap();
}

void OdDgMultilineStyleTableRecord::setMiddleCap(const OdDgMultilineSymbology& cap)
{
  change([&](CDGMultiLineStyle& s) { s.middleCap() = cap; });
}

bool OdDgMultilineStyleTableRecord::isActive() const
{
  return readMultiline(*this).isActive();
}

void OdDgMultilineStyleTableRecord::setActive(bool on)
{
  // The check for writing is left out here, so that OdDgMultilineStyleTable::setActiveStyle can
  // switch records it got from openObject() without opening each for writing.
  change([&](CDGMultiLineStyle& s) { s.setActive(on); }, false);
}

// ---------------------------------------------------------------------------
// Tables

OdDgLineStyleTable::OdDgLineStyleTable()
{
  initNewRecord(96, 7, false);
}

OdDgLineStyleTable::~OdDgLineStyleTable()
{
  // Records that outlive the table must not keep ids into freed stubs.
  for (const std::unique_ptr<OdDgElementStub>& stub : m_private)
  {
    OdDgElement* e = dynamic_cast<OdDgElement*>(stub->object.get());
    // The id is cleared only while it still points to this stub. A record that has received
    // another id since, for instance by joining a database, keeps that one.
    if (e && e->elementId().stub() == stub.get())
      e->setElementId(OdDgElementId());
  }
}

// Gives a record that stands in no file an id and keeps it alive: the table owns the stub, and the
// stub holds a reference to the record. An id is a pointer to its stub, so each stub is allocated
// on its own, and growth of the list does not move it. The lock covers just the list, which
// several threads may extend.
OdDgElementId OdDgLineStyleTable::keepPrivately(const OdDgElementPtr& record) const
{
  std::unique_ptr<OdDgElementStub> stub(new OdDgElementStub());
  stub->object = record.get();
  const OdDgElementId id(stub.get());
  {
    const std::lock_guard<std::mutex> guard(m_privateLock);
    m_private.push_back(std::move(stub));
  }
  record->setElementId(id);
  return id;
}

namespace
{
// The text symbol style draws texts 10000 high and wide; the shape scale
// of a text symbol is divided by as much.
constexpr double kSymbolTextSize = 10000.0;
} // namespace

// Each of the three styles is made only if it is still null. When one of them throws, those made
// before it stay, and the next call goes on from there.
void OdDgLineStyleTable::initSymbolStyles() const
{
  OdDgDatabase* db = database();
  auto create = [](OdRxClass* cls) {
    if (!cls)
      throw OdError(eNotInitializedYet);
    OdRxObjectPtr made = cls->create();
    if (made.isNull())
      throw OdError(eNotInitializedYet);
    OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::cast(made.get());
    // Three failures are told apart: a class that is not registered or that creates nothing gives
    // eNotInitializedYet, an object of the wrong class gives eNotThatKindOfClass.
    if (style.isNull())
      throw OdError(eNotThatKindOfClass);
    return style;
  };
  if (m_textSymbolStyle.isNull())
  {
    OdDgTextStyleTableRecordPtr style = create(OdDgTextStyleTableRecord::desc());
    style->setRecordDatabase(db);
    style->setHeight(kSymbolTextSize);
    style->setWidth(kSymbolTextSize);
    m_textSymbolStyle = keepPrivately(style.get());
  }
  auto createEx = [&](const OdFontPtr& font) {
    OdDgTextStyleTableRecordPtr made = create(OdDgTextStyleTableRecordEx::desc());
    OdDgTextStyleTableRecordEx* style = dynamic_cast<OdDgTextStyleTableRecordEx*>(made.get());
    if (!style)
      throw OdError(eNotThatKindOfClass);
    style->setRecordDatabase(db);
    style->setFont(font);
    return keepPrivately(made.get());
  };
  if (m_fileShapeStyle.isNull())
  {
    ShapeFontBuilder builder;
    // The file's shape font is built for this table's database, while the RSC style below takes
    // the one font that belongs to the RSC map.
    m_fileShapeStyle = createEx(odDgLsCreateFileShapeFont(builder, db));
  }
  if (m_rscShapeStyle.isNull())
    m_rscShapeStyle = createEx(odDgGetRscLineStyleShapeFont());
}

OdDgElementId OdDgLineStyleTable::standardStyleId(int slot) const
{
  if (slot < 0 || slot >= OdDgLineStyleTableImpl::kStandardSlots)
    return OdDgElementId();
  // Every thread's first look-up waits for the one that makes the ten; a
  // failed making leaves them to the next look-up. The records draw in the
  // table's database, so their lazily built drawing data take its lock.
  std::call_once(m_standardMade, [this] {
    OdDgDatabase* db = database();
    std::vector<OdDgElementId> made;
    for (int i = 0; i < OdDgLineStyleTableImpl::kStandardSlots; ++i)
    {
      OdDgLineStyleTableRecordPtr record = OdDgLineStyleTableRecord::createStandard(i);
      made.push_back(keepPrivately(record.get()));
      // Follows keepPrivately, so the record has its private id and a database both by the time it
      // is used: the lock taken in buildSimpleDashes is made from exactly these two.
      record->setDatabase(db);
    }
    // The list is put in place as a whole once every record exists. If one of them throws,
    // m_standard is untouched, and call_once does not count the attempt, so a later call starts
    // over.
    m_standard = std::move(made);
  });
  return m_standard[static_cast<std::size_t>(slot)];
}

// For entry ids 1, 4 and 6 the database may hold a record of its own for display, and that one is
// preferred. Every other id, and these three when the database has none or has something of
// another class, goes to getAt.
OdDgElementId OdDgLineStyleTable::getDisplayLineStyle(OdUInt32 entryId) const
{
  OdDgDatabase* db = database();
  OdDgElementPtr own;
  if (db)
  {
    if (entryId == 1)
      own = db->getLineStyleRecord1();
    else if (entryId == 4)
      own = db->getLineStyleRecord4();
    else if (entryId == 6)
      own = db->getLineStyleRecord6();
  }
  if (own.isNull() || OdDgLineStyleTableRecord::cast(own.get()).isNull())
    return getAt(entryId, false);
  // The database's records are never resident: the table keeps an id for
  // each, made the first time it is asked for.
  return own->elementId().isNull() ? keepPrivately(own) : own->elementId();
}

// File records come first, then the built-in standard styles. Styles of the RSC map are not
// searched: getOrCreateRecord asks for those separately. addStyle depends on the standard names
// being found here, as that is how it refuses them.
OdDgElementId OdDgLineStyleTable::getAt(const OdString& name, bool openErased) const
{
  if (name.isEmpty())
    return OdDgElementId();
  const OdDgElementId stored = baseGetAt(name, openErased);
  if (!stored.isNull())
    return stored;
  for (int slot = 0; slot <= static_cast<int>(OdDgLineStyleEntryId::kLastBuiltIn); ++slot)
  {
    const OdDgElementId id = standardStyleId(slot);
    if (OdDgLineStyleTableRecord::cast(id.openObject().get())->getName() == name)
      return id;
  }
  return OdDgElementId();
}

OdDgElementId OdDgLineStyleTable::getAt(OdUInt32 entryId, bool openErased) const
{
  // These ids are answered before the file is asked, so a file record that carries such a number
  // is not reached by number.
  if (entryId <= OdDgLineStyleEntryId::kLastBuiltIn)
    return standardStyleId(static_cast<int>(entryId));
  // Elements name their style by number many times a drawing: the file's
  // records are found through the table's entry-id index.
  const OdDgElementId stored = baseGetAtEntryId(entryId, openErased);
  if (!stored.isNull())
    return stored;
  // Only RSC records this table has already made are found here; a look-up by number does not
  // create any.
  const OdDgElementId rsc = findRscRecordByEntryId(entryId);
  if (!rsc.isNull())
    return rsc;
  // Numbers with the top bit set have no fallback and give null, while an unknown positive one
  // draws solid: 0x80000001 ends here, 0x7000 goes on to slot 0. By level and by cell live in
  // slots 8 and 9 but are asked for under their own large numbers, which the first test in this
  // method does not cover.
  if (static_cast<OdInt32>(entryId) < 0)
    return OdDgElementId();
  if (entryId == OdDgLineStyleEntryId::kByLevel)
    return standardStyleId(8);
  if (entryId == OdDgLineStyleEntryId::kByCell)
    return standardStyleId(9);
  // An unknown number draws solid.
  return standardStyleId(0);
}

OdDgElementId OdDgLineStyleTable::findRscRecord(const OdString& name) const
{
  for (const OdDgElementId& id : m_rsc)
  {
    OdDgLineStyleTableRecordPtr r = OdDgLineStyleTableRecord::cast(id.openObject().get());
    if (!r.isNull() && r->getName() == name)
      return id;
  }
  return OdDgElementId();
}

OdDgElementId OdDgLineStyleTable::findRscRecordByEntryId(OdUInt32 entryId) const
{
  for (const OdDgElementId& id : m_rsc)
  {
    OdDgLineStyleTableRecordPtr r = OdDgLineStyleTableRecord::cast(id.openObject().get());
    if (!r.isNull() && r->getEntryId() == entryId)
      return id;
  }
  return OdDgElementId();
}

OdUInt32 OdDgLineStyleTable::getRscLineStyleCount() const
{
  return odDgGetRscLineStyleCount();
}

// Adds a record to m_rsc without looking whether one of that name exists: both callers search with
// findRscRecord first, and a new caller must do the same or the list gets duplicates. A name
// without a definition gets kind 0.
OdDgLineStyleTableRecordPtr OdDgLineStyleTable::makeRscRecord(const OdString& name, OdUInt32 entryId)
{
  OdDgLineStyleTableRecordPtr record = OdDgLineStyleTableRecord::createObject();
  record->setName(name);
  record->setRscFileName(odDgGetRscLineStyleFileName(name));
  // The definition is found by the style's name in the RSC map.
  record->setFlagBit0(false);
  record->setUnitsType(0);
  const OdDgRscLineStyleDefPtr definition = odDgGetRscLineStyleDefinition(name);
  record->setDefinitionKind(static_cast<OdUInt16>(definition.isNull() ? 0 : definition->getResourceKind()));
  record->setEntryId(entryId);
  m_rsc.push_back(keepPrivately(record.get()));
  return record;
}

OdDgLineStyleTableRecordPtr OdDgLineStyleTable::getRscLineStyleAt(OdUInt32 n)
{
  const OdString name = odDgGetRscLineStyleName(n);
  if (name.isEmpty())
    return OdDgLineStyleTableRecordPtr();
  const OdDgElementId found = findRscRecord(name);
  if (!found.isNull())
    return OdDgLineStyleTableRecord::cast(found.openObject().get());
  // Map indices are shifted into a range of their own: index 3 becomes entry id 0xFF03. For a
  // negative index only the lowest bit is kept, so -1 gives 1 and -2 gives 0.
  const OdInt32 index = odDgGetRscLineStyleIndex(name);
  // A negative index is a raw built-in line code.
  const OdUInt32 entryId = index < 0 ? static_cast<OdUInt32>(index & 1) : static_cast<OdUInt32>(index) + 0xFF00u;
  return makeRscRecord(name, entryId);
}

OdDgLineStyleTableRecordPtr OdDgLineStyleTable::getRscLineStyle(const OdString& name)
{
  const OdDgElementId found = findRscRecord(name);
  if (!found.isNull())
    return OdDgLineStyleTableRecord::cast(found.openObject().get());
  // Index 0 means the map does not know the name, and the answer is null. A positive index 5 gives
  // entry id 0xFF05, and a negative one gives the fixed id 1.
  const OdInt32 index = odDgGetRscLineStyleIndex(name);
  if (index == 0)
    return OdDgLineStyleTableRecordPtr();
  return makeRscRecord(name, index < 0 ? 1u : static_cast<OdUInt32>(index) + 0xFF00u);
}

// Styles of the file and the standard ones win over an RSC style of the same name. A record is
// created only in the last step, and the answer is still null when the RSC map does not have the
// name either.
OdDgLineStyleTableRecordPtr OdDgLineStyleTable::getOrCreateRecord(const OdString& name)
{
  const OdDgElementId id = getAt(name);
  if (!id.isNull())
    return OdDgLineStyleTableRecord::cast(id.openObject().get());
  return getRscLineStyle(name);
}

OdResult OdDgLineStyleTable::add(OdDgLineStyleTableRecord* style)
{
  if (!style)
    return eNullObjectPointer;
  assertWriteEnabled();
  if (style->recordType() != 95 || style->recordSubType() != 7)
    return eNotThatKindOfClass;
  // The base's add checks the database and then runs this table's rules
  // (addStyle); what those refuse is answered here as a result.
  try
  {
    OdDgTable::add(style);
  }
  catch (const OdError& e)
  {
    const OdResult refused = e.code();
    // These three are the refusals a caller can be expected to handle: no name, a name that is
    // taken, no number left. Any other error stays an exception.
    if (refused == eEmptyRecordName || refused == eDuplicateRecordName || refused == eOutOfMemory)
      return refused;
    throw;
  }
  return eOk;
}

// Reached through the base's add. A live style of the same name is refused, an erased one is
// brought back under the new content, and only a name that is new to the table takes a fresh entry
// id and a place at the end.
void OdDgLineStyleTable::addStyle(OdDgElement* record)
{
  OdDgLineStyleTableRecord* style = dynamic_cast<OdDgLineStyleTableRecord*>(record);
  if (!style || style->recordType() != 95 || style->recordSubType() != 7)
    throw OdError(eNotThatKindOfClass);
  const OdString name = style->getName();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  // The standard styles' names are taken as well: a file style of that
  // name would hide the standard one from every lookup by name.
  const OdDgElementId found = getAt(name, true);
  if (!found.isNull() && !found.isErased())
    throw OdError(eDuplicateRecordName);
  // An erased style of that name gives its place and its entry id to the new one, so elements that
  // name the style by number find it again. No free number is looked for in this case.
  if (!found.isNull())
  {
    const OdResult revived = reviveErased(found, style);
    if (revived != eOk)
      throw OdError(revived);
    return;
  }
  const OdUInt32 entryId = freeEntryId();
  // Every number up to "By Cell" is used: none is left to give.
  if (entryId == OdDgLineStyleEntryId::kByCell)
    throw OdError(eOutOfMemory);
  style->setEntryId(entryId);
  // A style in no database joins the table's.
  appendRecord(style);
}

OdUInt32 OdDgLineStyleTable::freeEntryId() const
{
  // Entry ids 0 to 8 belong to the standard styles every table has. The
  // number of an erased style may be given again.
  std::map<OdUInt32, bool> used;                     // entry id -> some live style has it
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull())
      continue;
    // An erased child is read directly from its stub, as openObject without its argument is meant
    // for live ones. Its number matters because it can be given out again.
    OdDgElementPtr e = id.isErased() ? OdDgElementPtr(OdDgElement::cast(id.stub()->object.get())) : id.openObject();
    if (e.isNull() || !e->isKindOf(OdDgLineStyleTableRecord::desc()))
      continue;
    const OdUInt32 entryId = static_cast<const OdDgLineStyleTableRecord&>(*e).getEntryId();
    // Two children may share a number, one erased and one live. The value is true as soon as one
    // of them is live, whichever comes first, so a number still in use is not taken for a free
    // one.
    if (entryId >= OdDgLineStyleTableImpl::kFirstFreeEntryId && entryId < OdDgLineStyleEntryId::kByCell)
      used[entryId] = used[entryId] || !id.isErased();
  }
  OdUInt32 candidate = OdDgLineStyleTableImpl::kFirstFreeEntryId;
  // The map runs in rising order, so the first gap or erased number is the lowest. With F as the
  // first free id and live styles at F, F+1 and F+3, the candidate has reached F+2 when F+3 comes
  // up, and F+2 is returned. If F+1 belongs to an erased style only, F+1 is returned.
  for (const auto& entry : used)
  {
    if (entry.first > candidate || !entry.second)
      return entry.first > candidate ? candidate : entry.first;
    candidate = entry.first + 1;
  }
  // No gap was found, so this is the number after the highest one in use. It can reach kByCell,
  // which addStyle takes as the sign that none is left.
  return candidate;
}

// Puts `style` in the place of an erased record of the same name. The erased record is brought
// back first and then either trades ids with a style that is already in a database or hands its
// place over to one that is not. Refusals come back as results, not exceptions.
OdResult OdDgLineStyleTable::reviveErased(const OdDgElementId& erasedId, OdDgLineStyleTableRecord* style)
{
  OdDgLineStyleTableRecordPtr erased = OdDgLineStyleTableRecord::cast(erasedId.openObject(true).get());
  if (erased.isNull())
    return eNotThatKindOfClass;
  erased->setOpenMode(kDgForWrite);
  const OdResult unerased = erased->erase(false);
  if (unerased != eOk)
    return unerased;
  // Read while the old record still holds its own place; the swap or the hand-over follows, and
  // the number is set on the new style at the very end.
  const OdUInt32 entryId = erased->getEntryId();
  const OdDgElementId styleId = style->elementId();
  if (!styleId.isNull() && styleId.database() && styleId.getHandle() != 0)
  {
    // Both are in the database: the new style takes the erased one's place
    // in the table, and the old one, under the new style's former id,
    // stays erased there.
    const OdDgElementId formerOwner = style->storedOwnerId();
    // The former owner was saved above because the next line overwrites it. The old record has to
    // be erased again last: it was brought back only for the trade.
    erased->swapIdWith(styleId);
    style->storeOwnerId(elementId());
    erased->storeOwnerId(formerOwner);
    erased->erase(true);
  }
  else
    erased->handOverTo(style);
  style->setEntryId(entryId);
  return eOk;
}

OdDgLineStyleDefTable::OdDgLineStyleDefTable()
{
  initNewRecord(96, 8, false);
}

OdDgElementId OdDgLineStyleDefTable::getAt(const OdString& name, bool includeErased) const
{
  // The walk visits live children only, whatever `includeErased` says: an
  // erased definition is never found by name.
  (void)includeErased;
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    // Definitions and symbol cells share this table but have no common way to their name, so each
    // class is asked in its own way and other children are skipped. When two children have the
    // same name, the earlier one is returned.
    OdString found;
    if (e->isKindOf(OdDgTableRecord::desc()))
      found = static_cast<const OdDgTableRecord&>(*e).getName();
    else if (e->isKindOf(OdDgCellHeader2d::desc()) || e->isKindOf(OdDgCellHeader3d::desc()))
      found = static_cast<const OdDgCellHeaderElement&>(*e).getName();
    else
      continue;
    if (found == name)
      return id;
  }
  return OdDgElementId();
}

OdDgRscLineStyleDefPtr OdDgLineStyleDefTable::getRscDefinition(const OdString& name) const
{
  return odDgGetRscLineStyleDefinition(name);
}

OdDgRscLineStyleDefPtr OdDgLineStyleDefTable::getRscDefinitionAt(OdUInt32 position, int typeIndex) const
{
  return odDgGetRscLineStyleDefinitionAt(position, typeIndex);
}

void OdDgLineStyleDefTable::addSymbolCell(OdDgCellHeader2d* cell)
{
  appendCell(cell);
}

void OdDgLineStyleDefTable::addSymbolCell(OdDgCellHeader3d* cell)
{
  appendCell(cell);
}

// A null element is answered with false, so callers need no test of their own before asking.
bool OdDgLineStyleDefTable::isValidChild(const OdDgElement* element)
{
  return element && (element->isKindOf(OdDgLineStyleDefTableRecord::desc()) ||
                     element->isKindOf(OdDgCellHeader2d::desc()) || element->isKindOf(OdDgCellHeader3d::desc()));
}

OdDgElementId OdDgLineStyleDefTable::add(OdDgElement* record, bool flag)
{
  (void)flag;
  // The base's checks come first (a table record of this database); its
  // rule for this kind then ends in appendCell.
  OdDgTable::add(record);
  return record->elementId();
}

// The checks come before any change, so a refused element leaves the table and the database as
// they were.
void OdDgLineStyleDefTable::appendCell(OdDgElement* cell)
{
  if (!cell)
    throw OdError(eNullObjectPointer);
  assertWriteEnabled();
  if (!isValidChild(cell))
    throw OdError(eNotThatKindOfClass);
  OdDgDatabase* db = database();
  if (!db)
    throw OdError(eNotInDatabase);
  // An element without an id is added to the database with this table as its owner. One that is
  // already in the same database is only linked in, and one from another database is refused.
  if (cell->elementId().isNull())
    db->addElement(cell, 0, elementId());
  else if (cell->database() != db)
    throw OdError(eWrongDatabase);
  // The database is told before the child list changes, so that what it records is the table as it
  // was.
  db->recordChange(elementId());
  appendChildId(cell->elementId());
  cell->storeOwnerId(elementId());
}

bool OdDgMultilineStyleTable::hasFixedFirstRecord() const
{
  return true;
}

OdDgMultilineStyleTable::OdDgMultilineStyleTable()
{
  initNewRecord(96, 6, false);
}

// Fills the table's fixed part up to kBodySize with zeros when the base writes a shorter one. A
// record that already has the full size is left as it is.
void OdDgMultilineStyleTable::writeRecord(OdDgByteArray& record) const
{
  OdDgTable::writeRecord(record);
  if (record.size() < OdDgRecord::kHeaderSize)
    return;
  const OdDgRecordView view(record);
  // The body starts at the child count, or 4 bytes later for a complex record.
  const std::size_t start = view.childCountOffset() + (view.isComplex() ? 4 : 0);
  const std::size_t end = view.fieldsEnd();
  if (end < start || end - start >= kBodySize)
    return;
  // The zeros go in at the end of the fields, not at the end of the record, so anything stored
  // behind the fields moves on. With start at 40 and end at 44, kBodySize - 4 zero bytes are
  // inserted at 44.
  record.insert(record.begin() + static_cast<std::ptrdiff_t>(end), kBodySize - (end - start), 0);
  // One more byte keeps the record's length even. It has to be there before the sizes are written
  // below, since they describe the finished record.
  if (record.size() & 1)
    record.push_back(0);
  OdDgRecordEditor(record).setSizes(start + kBodySize);
}

OdDgElementId OdDgMultilineStyleTable::getAt(const OdString& name) const
{
  if (name.isEmpty())
    return OdDgElementId();
  return findComponent<OdDgMultilineStyleTableRecord>(
      *this, [&](const OdDgMultilineStyleTableRecord& r) { return r.getName() == name; });
}

// Returns the first live style marked active, or null when none is. A child that is not a
// multiline style throws here, although the other walks through this table pass such children
// over.
OdDgMultilineStyleTableRecordPtr OdDgMultilineStyleTable::getActiveStyle(OdDgOpenMode mode) const
{
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    if (!e->isKindOf(OdDgMultilineStyleTableRecord::desc()))
      throw OdError(eNotThatKindOfClass);
    OdDgMultilineStyleTableRecordPtr style = OdDgMultilineStyleTableRecord::cast(e.get());
    if (style->isActive())
    {
      // Objects are shared: asked for reading, the record keeps the mode
      // it has, so that other holders may still write it.
      if (mode == kDgForWrite)
        style->setOpenMode(kDgForWrite);
      return style;
    }
  }
  return OdDgMultilineStyleTableRecordPtr();
}

void OdDgMultilineStyleTable::setActiveStyle(const OdDgMultilineStyleTableRecord* style)
{
  if (!style)
    return;
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgMultilineStyleTableRecordPtr record = OdDgMultilineStyleTableRecord::cast(id.openObject().get());
    if (record.isNull())
      continue;
    // Compared by object, not by name or id, so `style` must be the very object the table's id
    // opens. With a copy no record matches, and every style ends up inactive.
    const bool active = record.get() == style;
    // Only records whose state really changes are written, so the others keep their bytes.
    if (record->isActive() != active)
      record->setActive(active);
  }
}

namespace
{
// Level and dictionary entries are read as the file loads: the levels
// every element names and the dictionary the rest of the file is filed
// under (subtype 9 has bit 8 too).
bool tableEntryMayStayUnloaded(const OdDgRecordKey& key, const OdUInt8*, std::size_t, const OdDgXAttributeChunk*)
{
  // Masking out bit 8 joins two subtypes in one test: 1 stays 1 and 9 (8 + 1) becomes 1, so both
  // are loaded at once. Subtype 7 stays 7 and subtype 8 becomes 0, so these may wait.
  return (key.header.levelOrSubtype & ~8u) != 1;
}

// Where the entry number sits in the entries that have one.
OdUInt32 tableEntryNumber(const OdDgElementHeader& h, const OdUInt8* record, std::size_t size)
{
  // The offset depends on the entry's subtype, and 0 is the answer for subtypes that have no
  // number.
  std::size_t at = 0;
  switch (h.levelOrSubtype)
  {
  case 1: case 3: case 4: case 5: case 6: case 19:
    at = 36;
    break;
  case 2:
    at = 44;
    break;
  case 7:
    at = 96;
    break;
  default:
    return 0;
  }
  // The four bytes must lie wholly inside the record. A line style cut off at 98 bytes cannot hold
  // the number at 96 to 99 and gets 0, like an entry without one.
  if (at + 4 > size)
    return 0;
  return OdByteReader(record, size).u32At(at);
}

// Text styles, fonts and line styles keep their names in their own fields;
// every other entry in its string linkage.
void readTableEntryName(const OdDgElementHeader& h, const OdUInt8* record, std::size_t size,
                        const OdDgXAttributeChunk*, OdString& name, OdUInt32&, bool&)
{
  OdByteReader reader(record, size);
  switch (h.levelOrSubtype)
  {
  case 3:
  {
    // Stored DGN text, decoded as the text style reads its own name: the
    // entry is found under the name it has once loaded.
    reader.seek(236);
    const std::size_t n = std::min<std::size_t>(reader.readU16(), reader.remaining());
    name = decodeDgnTextString(reader.current(), n);
    break;
  }
  case 2:
  {
    reader.seek(48);
    // The length word is read first, as the argument, so the text is taken from offset 50 on.
    name = odDgReadWideText(reader, reader.readU16());
    break;
  }
  case 8:
    reader.seek(72);
    name = odDgReadWideText(reader, 128);
    break;
  case 7:
    // A line style's name begins directly behind its entry number, which takes bytes 96 to 99. The
    // offset and length must stay in step with the stored layout of the record, or a waiting entry
    // is filed under a name it does not have once loaded.
    reader.seek(100);
    name = odDgReadWideText(reader, 128);
    break;
  default:
    name = readNameFromStringLinkage(h, record, size);
    break;
  }
}

OdDgUnloadedRecordRule tableRule()
{
  OdDgUnloadedRecordRule rule;
  rule.loadsAtOnce = true;
  return rule;
}

OdDgUnloadedRecordRule tableEntryRule()
{
  // The loader gets three functions that work on the raw bytes, so an entry can be found by number
  // or name before any element is made for it.
  OdDgUnloadedRecordRule rule;
  rule.mayStayUnloaded = &tableEntryMayStayUnloaded;
  rule.entryNumber = &tableEntryNumber;
  rule.readName = &readTableEntryName;
  return rule;
}

// The rules are registered by their address, so they are objects of the module's lifetime and not
// locals of the registering function.
const OdDgUnloadedRecordRule kTableRule = tableRule();
const OdDgUnloadedRecordRule kTableEntryRule = tableEntryRule();
} // namespace

void odDgRegisterTableLoadRules(std::vector<std::function<void()>>& undo)
{
  odDgSetUnloadedRecordRule(96, &kTableRule, undo);
  odDgSetUnloadedRecordRule(95, &kTableEntryRule, undo);
}
