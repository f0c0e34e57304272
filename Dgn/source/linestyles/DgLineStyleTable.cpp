/*
 * Keeps the line styles of a database in three groups: ten fixed standard records, the records
 * loaded or added from the file, and records made on demand for styles of the RSC map. File
 * records sit in a list that two indexes, by name and by number, point into by position; erasing
 * marks a record and leaves it in the list, so positions stay good. Lookups by number or name try
 * these groups in a set order. For drawing, an RSC record's definition is turned into simple
 * dashes or linetype components, which the record caches with the map's number for its name, and a
 * changed number makes them be built again.
 */
#include "linestyles/DgLineStyleTable.h"

#include <cstdint>

#include "rsc/DgLineStyleResources.h"
#include "OdError.h"
#include "database/DgDatabase.h"

namespace
{
// All built-in patterns are multiples of one gap length; the stored doubles
// are kept literally so that patterns compare equal to those of other files.
const double kGap = 0.024718104699379823;
// Two and a half gaps, which is also the pattern length of "Dashed". Each dash of a built-in
// pattern gets it as its shape scale.
const double kShapeScale = 0.06179526174844955;

// The slot is the position in m_standard, the entry id the number that lookups use. They must
// agree for numbers up to kLastBuiltIn, because getAtEntryId uses such a number directly as the
// slot; By Level and By Cell sit in slots 8 and 9 under numbers of their own.
struct StandardRow
{
  int slot;
  OdUInt32 entryId;
  const wchar_t* name;
  // Signed lengths in drawing order: a negative value is a gap, 0.0 a dot.
  std::vector<double> dashes;
  // The sum of the dashes' magnitudes, stored and not computed: for "Dashed" 0.0371 + 0.0247 =
  // 0.0618. A changed dash needs this value changed too.
  double patternLength;
};

// The rows are made at the first call and shared by all tables, so a table built during static
// initialisation finds them ready.
const std::vector<StandardRow>& standardRows()
{
  static const std::vector<StandardRow> rows = {
      {1, 1, L"Dotted", {0.0, -0.03707715704906973}, 0.03707715704906973},
      {2, 2, L"Dashed", {0.03707715704906973, -kGap}, 0.06179526174844955},
      {3, 3, L"Long Dash", {0.06179526174844955, -kGap}, 0.08651336644782937},
      {4, 4, L"Dash Dot", {0.049436209398759645, -kGap, 0.0, -kGap}, 0.09887241879751929},
      {5, 5, L"Medium Dash", {0.018538578524534863, -kGap}, 0.04325668322391468},
      {6, 6, L"Dash Dot Dot", {0.0, -kGap, 0.04325668322391468, -kGap, 0.0, -kGap}, 0.11741099732205415},
      {7, 7, L"Long Dash Short Dash", {0.055615735573604594, -kGap, 0.018538578524534863, -kGap},
       0.1235905234968991},
      {0, OdDgLineStyleEntryId::kSolid, L"Solid", {}, 0.0},
      {8, OdDgLineStyleEntryId::kByLevel, L"By Level", {}, 0.0},
      {9, OdDgLineStyleEntryId::kByCell, L"By Cell", {}, 0.0},
  };
  return rows;
}
}

OdDgLineStyleTableImpl::OdDgLineStyleTableImpl()
{
  createStandardRecords();
}

void OdDgLineStyleTableImpl::createStandardRecords()
{
  for (const StandardRow& row : standardRows())
  {
    std::unique_ptr<OdDgLineStyleTableRecordImpl> record(new OdDgLineStyleTableRecordImpl());
    record->setEntryId(row.entryId);
    // Solid, By Level and By Cell get no pattern and so have no simple dashes.
    if (row.entryId >= 1 && row.entryId <= OdDgLineStyleEntryId::kLastBuiltIn)
    {
      std::vector<OdDgLineStyleSimpleDash> dashes;
      for (double length : row.dashes)
      {
        OdDgLineStyleSimpleDash dash;
        dash.length = length;
        dash.shapeScale = kShapeScale;
        dashes.push_back(dash);
      }
      record->setSimplePattern(dashes, row.patternLength);
    }
    record->setName(OdString(row.name));
    m_standard[row.slot] = std::move(record);
  }
}

// Null for a slot outside 0 to kStandardSlots - 1. The table keeps ownership of the record.
OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::standardRecord(int slot) const
{
  if (slot < 0 || slot >= kStandardSlots)
    return nullptr;
  return m_standard[slot].get();
}

// Takes a record under the name and number it already carries, without checking either for
// duplicates.
OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::addLoaded(std::unique_ptr<OdDgLineStyleTableRecordImpl> record)
{
  const std::size_t index = m_records.size();
  // Name and number are read before the move, after which `record` is null.
  const std::wstring name(record->getName().c_str());
  const OdUInt32 entryId = record->getEntryId();
  m_records.push_back(std::move(record));
  // emplace leaves an existing key alone: when two loaded records share a name or number, the
  // first one answers lookups by that key, while the later one still stays in the list.
  m_nameIndex.emplace(name, index);
  m_entryIndex.emplace(entryId, index);
  return m_records.back().get();
}

OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::readRecord(OdByteReader& reader)
{
  std::unique_ptr<OdDgLineStyleTableRecordImpl> record(new OdDgLineStyleTableRecordImpl());
  // The fields must be read first, since addLoaded takes the index keys from them. If reading
  // throws, the table is unchanged.
  record->readFields(reader);
  return addLoaded(std::move(record));
}

// Walks the numbers in use in rising order and returns the first gap, or the number of an erased
// record if that comes earlier. With live records at first, first + 1 and first + 3, the result is
// first + 2. kByCell as result means that no number is left.
OdUInt32 OdDgLineStyleTableImpl::freeEntryId() const
{
  OdUInt32 candidate = kFirstFreeEntryId;
  for (auto it = m_entryIndex.lower_bound(kFirstFreeEntryId); it != m_entryIndex.end(); ++it)
  {
    if (candidate >= OdDgLineStyleEntryId::kByCell)
      break;
    if (it->first > candidate)
      return candidate;
    // The position in the index leads to the record that now owns the number, so a number already
    // passed on to a live record is not given out again.
    if (m_records[it->second]->isErased())
      return it->first;
    candidate = it->first + 1;
  }
  return candidate >= OdDgLineStyleEntryId::kByCell ? OdDgLineStyleEntryId::kByCell : candidate;
}

// Adds a new record and chooses its number; a number already set in it is overwritten. The table
// owns the record from the call on, so a record that is refused with an exception is destroyed.
OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::add(std::unique_ptr<OdDgLineStyleTableRecordImpl> record)
{
  if (!record)
    throw OdError(eInvalidInput);
  const OdString name = record->getName();
  if (name.getLength() == 0)
    throw OdError(eEmptyRecordName);
  // Erased records are asked for as well, so that an erased style's name can be taken again. The
  // lookup also covers the standard names, so a new style cannot be called "Dashed", for example.
  OdDgLineStyleTableRecordImpl* existing = getAt(name, true);
  if (existing && !existing->isErased())
    throw OdError(eDuplicateRecordName);
  if (existing)
  {
    // The new record takes the erased one's place: same slot, same number.
    const auto it = m_nameIndex.find(std::wstring(name.c_str()));
    if (it != m_nameIndex.end() && m_records[it->second].get() == existing)
    {
      record->setEntryId(existing->getEntryId());
      record->setErased(false);
      m_records[it->second] = std::move(record);
      return m_records[it->second].get();
    }
    // An erased standard record is never reached here: they refuse erasing.
  }
  const OdUInt32 entryId = freeEntryId();
  // Here kByCell is freeEntryId's sign for a full range, not a number to hand out.
  if (entryId == OdDgLineStyleEntryId::kByCell)
    throw OdError(eOutOfMemory);
  record->setEntryId(entryId);
  const std::size_t index = m_records.size();
  m_records.push_back(std::move(record));
  // A reused number of an erased record now belongs to the new one.
  m_entryIndex[entryId] = index;
  m_nameIndex[std::wstring(name.c_str())] = index;
  return m_records.back().get();
}

// Marks the record and keeps the object, so pointers to it stay valid and add() can later reuse
// its name or number. A refusal by checkErase is passed on and changes nothing.
OdResult OdDgLineStyleTableImpl::erase(OdDgLineStyleTableRecordImpl* record)
{
  if (!record)
    return eInvalidInput;
  const OdResult allowed = record->checkErase();
  if (allowed != eOk)
    return allowed;
  record->setErased(true);
  return eOk;
}

// An erased record counts as absent unless `openErased` is set; null then tells the caller to go
// on with its other sources.
OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::indexedByName(const OdString& name, bool openErased) const
{
  const auto it = m_nameIndex.find(std::wstring(name.c_str()));
  if (it == m_nameIndex.end())
    return nullptr;
  OdDgLineStyleTableRecordImpl* record = m_records[it->second].get();
  return (!record->isErased() || openErased) ? record : nullptr;
}

OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::indexedByEntryId(OdUInt32 entryId, bool openErased) const
{
  const auto it = m_entryIndex.find(entryId);
  if (it == m_entryIndex.end())
    return nullptr;
  OdDgLineStyleTableRecordImpl* record = m_records[it->second].get();
  return (!record->isErased() || openErased) ? record : nullptr;
}

// Standard numbers are answered first, so no loaded record can replace them; after them come file
// records, then RSC records already made. A number that nobody owns gives null if its top bit is
// set and otherwise ends at Solid. The same happens to an erased record's number when `openErased`
// is false, so a non-null result does not prove that the number exists.
OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::getAtEntryId(OdUInt32 entryId, bool openErased) const
{
  if (entryId <= OdDgLineStyleEntryId::kLastBuiltIn)
    return m_standard[entryId].get();
  if (OdDgLineStyleTableRecordImpl* found = indexedByEntryId(entryId, openErased))
    return found;
  if (OdDgLineStyleTableRecordImpl* rsc = findRscRecordByEntryId(entryId))
    return rsc;
  if (OdInt32(entryId) < 0)
    return nullptr;
  // By Level and By Cell are tested after the indexes, so a file record carrying one of these
  // numbers wins over the standard one.
  if (entryId == OdDgLineStyleEntryId::kByLevel)
    return m_standard[8].get();
  if (entryId == OdDgLineStyleEntryId::kByCell)
    return m_standard[9].get();
  return m_standard[0].get();
}

// File records come before standard ones of the same name. The loop stops at slot 7, so By Level
// and By Cell are not found by name, and RSC records are not searched either.
OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::getAt(const OdString& name, bool openErased) const
{
  if (OdDgLineStyleTableRecordImpl* found = indexedByName(name, openErased))
    return found;
  for (int slot = 0; slot <= 7; ++slot)
    if (m_standard[slot]->getName().compare(name) == 0)
      return m_standard[slot].get();
  return nullptr;
}

// RSC style numbers sit above every number a file hands out to its own styles.
static const OdUInt32 kRscEntryIdBase = 0xFF00;

// This and the other rsc... accessors ask the table's own map when one is set and the global
// functions otherwise. Names, indexes, positions and numbers have to come from the same source, as
// each is used to look up the others.
OdString OdDgLineStyleTableImpl::rscName(OdUInt32 n) const
{
  return m_rscMap ? m_rscMap->getNameAt(n) : odDgGetRscLineStyleName(n);
}

OdInt32 OdDgLineStyleTableImpl::rscIndex(const OdString& name) const
{
  return m_rscMap ? m_rscMap->getIndex(name) : odDgGetRscLineStyleIndex(name);
}

OdString OdDgLineStyleTableImpl::rscFile(const OdString& name) const
{
  return m_rscMap ? m_rscMap->getRscFileName(name) : odDgGetRscLineStyleFileName(name);
}

// 0 when the map has no definition of that name.
int OdDgLineStyleTableImpl::rscKind(const OdString& name) const
{
  const OdDgRscLineStyleDefPtr def = m_rscMap ? m_rscMap->getDefinition(name) : odDgGetRscLineStyleDefinition(name);
  return def.isNull() ? 0 : def->getResourceKind();
}

OdUInt32 OdDgLineStyleTableImpl::getRscLineStyleCount() const
{
  return m_rscMap ? m_rscMap->getCount() : odDgGetRscLineStyleCount();
}

// Searches the records made so far, not the map; null means that a record may still have to be
// made.
OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::findRscRecord(const OdString& name) const
{
  for (const auto& r : m_rscRecords)
    if (r->getName().compare(name) == 0)
      return r.get();
  return nullptr;
}

OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::findRscRecordByEntryId(OdUInt32 entryId) const
{
  for (const auto& r : m_rscRecords)
    if (r->getEntryId() == entryId)
      return r.get();
  return nullptr;
}

// Makes no check for an existing record, so callers search by name first. Each record is a heap
// object of its own, so pointers handed out earlier survive the growth of the list.
OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::addRscRecord(const OdString& name, OdUInt32 entryId)
{
  std::unique_ptr<OdDgLineStyleTableRecordImpl> record(new OdDgLineStyleTableRecordImpl());
  record->setName(name);
  record->setRscFileName(rscFile(name));
  record->setFlagBit0(false);                      // the definition is found by name
  record->setUnitsType(0);
  record->setDefinitionKind(OdUInt16(rscKind(name)));
  record->setDefinitionHandle(0);
  record->setEntryId(entryId);
  m_rscRecords.push_back(std::move(record));
  return m_rscRecords.back().get();
}

// An empty name means that there is no style at this position. Asking again for the same name
// gives the same record.
OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::getRscLineStyleAt(OdUInt32 n)
{
  const OdString name = rscName(n);
  if (name.getLength() == 0)
    return nullptr;
  if (OdDgLineStyleTableRecordImpl* found = findRscRecord(name))
    return found;
  const OdInt32 i = rscIndex(name);
  // A negative index is a raw built-in line code id.
  const OdUInt32 entryId = i < 0 ? OdUInt32(i) & 1 : OdUInt32(i) + kRscEntryIdBase;
  return addRscRecord(name, entryId);
}

OdDgLineStyleTableRecordImpl* OdDgLineStyleTableImpl::getRscLineStyle(const OdString& name)
{
  if (OdDgLineStyleTableRecordImpl* found = findRscRecord(name))
    return found;
  const OdInt32 i = rscIndex(name);
  // Index 0 stands for a name that the map does not know, so no record is made for it.
  if (i == 0)
    return nullptr;
  // Index 5, for example, becomes number 0xFF05.
  return addRscRecord(name, i < 0 ? 1u : OdUInt32(i) + kRscEntryIdBase);
}

// With flag bit 0 set the record's stored file name counts; without it the name is looked up in
// the map on each call.
OdString OdDgLineStyleTableImpl::rscFileNameOf(const OdDgLineStyleTableRecordImpl& record) const
{
  return record.getFlagBit0() ? record.getRscFileName() : rscFile(record.getName());
}

OdDgRscLineStyleDefPtr OdDgLineStyleTableImpl::rscDefinition(const OdString& name) const
{
  return m_rscMap ? m_rscMap->getDefinition(name) : odDgGetRscLineStyleDefinition(name);
}

OdDgRscLineStyleDefPtr OdDgLineStyleTableImpl::rscDefinitionAt(OdUInt32 position, int typeIndex) const
{
  return m_rscMap ? m_rscMap->getDefinitionAt(position, typeIndex) : odDgGetRscLineStyleDefinitionAt(position, typeIndex);
}

// Serves as the stamp of cached drawing data: dashes and components built under another number are
// built again.
OdUInt32 OdDgLineStyleTableImpl::rscNumber(const OdString& name) const
{
  return m_rscMap ? m_rscMap->getNumber(name) : odDgGetRscLineStyleNumber(name);
}

bool OdDgLineStyleTableImpl::buildSimpleDashesFrom(OdDgLineStyleTableRecordImpl& record,
                                                   const OdDgLineStyleResource* resource, const Resolver& resolve,
                                                   double factor, OdUInt32 rscNumber,
                                                   const OdDgLineStyleTableRecordImpl::SymbolShaper& shape)
{
  // Emptied first, so that a rebuild does not start with the dashes of the previous definition.
  record.clearSimpleDashes();
  if (resource)
  {
    switch (resource->getKind())
    {
    case OdDgLineStyleResource::kLineCode:
      record.addLineCodeDashes(*static_cast<const OdDgLineCodeResource*>(resource), {}, factor);
      break;
    case OdDgLineStyleResource::kLinePoint:
      record.addLinePointDashes(*static_cast<const OdDgLinePointResource*>(resource), resolve, factor, shape);
      break;
    case OdDgLineStyleResource::kCompound:
      record.addCompoundDashes(*static_cast<const OdDgCompoundLineStyleResource*>(resource), resolve, factor, shape);
      break;
    default:
      break;
    }
  }
  // Marked valid even if the resource was null or of another kind, so a style without dashes is
  // not built again until its number changes. The result tells whether there is anything to draw.
  record.setDrawingDataValid(true, rscNumber);
  return !record.simpleDashes().empty();
}

bool OdDgLineStyleTableImpl::buildSimpleDashes(OdDgLineStyleTableRecordImpl& record, OdDgDatabase* db) const
{
  const bool fromRsc = !record.getFlagBit0();
  // An RSC record's dashes count as long as their stamp equals the map's present number for the
  // name.
  if (record.drawingDataValid() && (!fromRsc || record.rscNumber() == rscNumber(record.getName())))
    return !record.simpleDashes().empty();
  // Records with flag bit 0 set are not built here; whatever dashes they already hold are
  // reported.
  if (!fromRsc)
    return !record.simpleDashes().empty();
  const OdDgRscLineStyleDefPtr def = rscDefinition(record.getName());
  // RSC references name positions in the map.
  const Resolver resolve = [this](int typeIndex, OdInt32 id, OdUInt64) {
    const OdDgRscLineStyleDefPtr found = rscDefinitionAt(OdUInt32(id), typeIndex);
    return found.isNull() ? OdDgLineStyleResourcePtr() : OdDgLineStyleResourcePtr(found->getResource());
  };
  // Without a database the shaper stays empty. With one it holds `record` by reference and must
  // not outlive this call.
  OdDgLineStyleTableRecordImpl::SymbolShaper shape;
  if (db)
    shape = [this, db, &record](const OdDgLinePointSymbolInfo& placement, OdDgLineStyleSimpleDash& dash) {
      const OdDgRscLineStyleDefPtr found = rscDefinitionAt(OdUInt32(placement.getId()), placement.getType());
      const auto* symbol =
          found.isNull() ? nullptr : dynamic_cast<const OdDgPointSymbolResource*>(found->getResource());
      // A position that is unknown or names something other than a point symbol leaves the dash
      // without a shape.
      if (symbol)
        record.setDashShape(*symbol, dash, placement, db);
    };
  return buildSimpleDashesFrom(record, def.isNull() ? nullptr : def->getResource(), resolve, 1.0,
                               rscNumber(record.getName()), shape);
}

const OdDgLineStyleTableRecordImpl* odDgBuiltInLineCode(OdUInt32 code)
{
  // One table shared by all callers and made at the first call; it lives until the program ends,
  // so the pointers returned here stay valid.
  static const OdDgLineStyleTableImpl standard;
  if (code < 1 || code > OdDgLineStyleEntryId::kLastBuiltIn)
    return nullptr;
  return standard.getAtEntryId(code);
}

// Null for codes outside 1 to kLastBuiltIn.
const std::vector<OdDgLineStyleSimpleDash>* odDgBuiltInLineCodeDashes(OdUInt32 code)
{
  const OdDgLineStyleTableRecordImpl* record = odDgBuiltInLineCode(code);
  return record ? &record->simpleDashes() : nullptr;
}

OdDgLinetypeSources OdDgLineStyleTableImpl::rscSources() const
{
  // The resolver captures this table, so the sources must not be used after it is gone.
  OdDgLinetypeSources sources;
  // RSC references name positions in the map; the map's definitions live
  // as long as it does, so their address tells them apart.
  sources.resolve = [this](int typeIndex, OdInt32 id, OdUInt64) {
    OdDgLinetypeReference ref;
    const OdDgRscLineStyleDefPtr found = rscDefinitionAt(OdUInt32(id), typeIndex);
    if (!found.isNull())
    {
      ref.resource = found->getResource();
      ref.identity = OdUInt64(reinterpret_cast<std::uintptr_t>(found.get()));
    }
    return ref;
  };
  sources.builtInDashes = odDgBuiltInLineCodeDashes;
  return sources;
}

bool OdDgLineStyleTableImpl::fillDgLinetypeTraits(OdDgLineStyleTableRecordImpl& record,
                                                  OdGiDgLinetypeTraits& traits) const
{
  // An RSC record made for a negative index can carry number 1 as well. It starts without dashes,
  // so the test for dashes below sends it on to the map instead of treating it as the standard
  // record.
  const OdUInt32 entryId = record.getEntryId();
  // The standard records of the built-in codes hold their own dashes.
  if (entryId >= 1 && entryId <= OdDgLineStyleEntryId::kLastBuiltIn && !record.simpleDashes().empty())
    return record.applyCachedComponents(traits);
  // Components of such a record are not built here: false until they have been made elsewhere.
  if (record.getFlagBit0())
    return record.componentsValid() && record.applyCachedComponents(traits);
  const OdUInt32 number = rscNumber(record.getName());
  if (record.componentsValid() && record.componentsRscNumber() == number)
    return record.applyCachedComponents(traits);
  const OdDgRscLineStyleDefPtr def = rscDefinition(record.getName());
  if (def.isNull())
  {
    const OdInt32 index = rscIndex(record.getName());
    // These seven values are the raw ids 0x80000001 to 0x80000007 read as signed numbers. Taking
    // off the top bit gives the code: -0x7FFFFFFE is 0x80000002, hence code 2, "Dashed", repeating
    // at 0.0618.
    if (index >= -0x7FFFFFFF && index <= -0x7FFFFFF9)
    {
      // The name stands for a built-in line code by its raw id; it repeats
      // at that code's pattern length (the record has none of its own).
      const OdDgLineStyleTableRecordImpl* code = odDgBuiltInLineCode(OdUInt32(index) - 0x80000000u);
      record.fillFromDashes(code->simpleDashes(), code->simplePatternLength(), traits);
      record.setComponentsValid(true, number);
      return true;
    }
    // Other negative indexes have no pattern to give: the traits are left untouched, and the empty
    // result is cached as valid.
    if (index < 0)
    {
      record.setComponentsValid(true, number);
      return true;
    }
  }
  // The starting identity is the definition's address, the same kind of value that rscSources
  // gives for references, so a reference back to this definition has an equal identity. It is 0
  // without a definition.
  const bool filled = record.buildComponents(def.isNull() ? nullptr : def->getResource(),
                                             OdUInt64(reinterpret_cast<std::uintptr_t>(def.get())), rscSources(),
                                             traits);
  // Set even when nothing was filled, so the next call under the same number takes the cached
  // components instead of building again.
  record.setComponentsValid(true, number);
  return filled;
}
