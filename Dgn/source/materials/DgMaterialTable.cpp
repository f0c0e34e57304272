// The material table's rules for its records and its palette side: adding
// by name, the lookup that falls back on the palette table, and palette
// files read into a table and written from one.
#include "materials/DgMaterialTable.h"

#include <algorithm>
#include <mutex>

#include "database/DgDatabase.h"
#include "database/DgMaterialAssignments.h"
#include "elements/DgElementHooks.h"
#include "materials/DgMaterialFileSearch.h"
#include "materials/DgMaterialPalette.h"
#include "OdError.h"
#include "OdFileStream.h"
#include "OdRxSystemServices.h"

namespace
{
OdSmartPtr<OdDgMaterialTable> paletteTableOf(OdDgDatabase& db, int mode)
{
  return OdDgMaterialTable::cast(db.getBuiltinTable(kDgSecondMaterialTable, mode).get());
}

// Whether some palette assigned to the name has not been read yet.
bool hasUnreadPalette(const OdDgDatabase& db, const OdString& name)
{
  const OdDgMaterialAssignments& store = db.materialAssignments();
  for (const auto& pair : store.paletteMaterials)
    if (pair.first == name &&
        std::find(store.palettesRead.begin(), store.palettesRead.end(), pair.second) == store.palettesRead.end())
      return true;
  return false;
}

OdStreamBufPtr openFile(const OdString& path, OdUInt32 access, OdUInt32 share, OdUInt32 creation)
{
  if (path.isEmpty())
    return OdStreamBufPtr();
  try
  {
    return odrxSystemServices()->createFile(path, access, share, creation);
  }
  catch (const OdError&)
  {
    return OdStreamBufPtr();
  }
}

// Reads the palette file at `path` (already resolved) into `table`.
void readPaletteFile(OdDgMaterialTable& table, const OdString& path)
{
  OdStreamBufPtr in = openFile(path, OdFileMode::kFileRead, OdFileMode::kShareDenyWrite, OdFileMode::kOpenExisting);
  if (in.isNull())
    return;
  OdString first;
  if (!OdDgMaterialPalette::readPaletteLine(*in, first))
    return;
  const bool version1 = first == OdString(OdDgMaterialPalette::kVersion1Line);
  if (!version1 && first != OdString(OdDgMaterialPalette::kVersion0Line))
    return;
  for (;;)
  {
    OdRxObjectPtr made = OdDgMaterialTableRecord::desc() ? OdDgMaterialTableRecord::desc()->create() : OdRxObjectPtr();
    if (made.isNull())
      throw OdError(eNotInitializedYet);
    OdSmartPtr<OdDgMaterialTableRecord> record = OdDgMaterialTableRecord::cast(made.get());
    if (record.isNull())
      break;
    // Every entry read takes at least its own lines, so the loop ends with
    // the stream.
    if (!OdDgMaterialPalette::readPaletteEntry(*record, *in, version1))
      break;
    table.add(record.get());
  }
}
} // namespace

OdDgByteArray OdDgMaterialTable::getRawData() const
{
  // The own data starts with the component count.
  const OdDgByteArray own = odDgElementOwnData(*this);
  return own.size() > 4 ? OdDgByteArray(own.begin() + 4, own.end()) : OdDgByteArray();
}

namespace
{
// The table's checks passed: write access, a table record of its database.
void addMaterial(OdDgTable& table, OdDgElement* element)
{
  OdDgMaterialTableRecord* record = OdDgMaterialTableRecord::cast(element).get();
  if (!record)
    throw OdError(eNotThatKindOfClass);
  OdDgDatabase* db = table.database();
  const OdString name = record->getName();
  const OdDgElementId old = table.baseGetAt(name, true);
  if (!old.isNull() && old == record->elementId())
    return;
  if (!old.isNull())
  {
    // The new record takes the old one's place: its id, owner and entry id.
    if (old.isErased())
      db->eraseElement(old, false);
    OdDgElementPtr previous = db->openForWrite(old);
    OdDgMaterialTableRecord* was = previous.isNull() ? nullptr : OdDgMaterialTableRecord::cast(previous.get()).get();
    if (was)
    {
      const OdUInt32 entryId = was->getEntryId();
      was->handOverTo(record);
      record->setEntryId(entryId);
      table.addToIndex(name, entryId, record->elementId());
      return;
    }
  }
  // An erased record's entry id counts as free: it stands for no material.
  const OdUInt32 entryId = table.getFreeEntryId(2, 0xFFFFFFFFu, true);
  record->setEntryId(entryId);
  table.appendRecord(record);
  table.addToIndex(name, entryId, record->elementId());
}

OdDgElementId findMaterial(const OdDgTable& base, const OdString& name, bool getErased)
{
  // Rows are chosen by class: `base` is a material table.
  const OdDgMaterialTable& table = static_cast<const OdDgMaterialTable&>(base);
  const OdDgElementId found = table.baseGetAt(name, getErased);
  if (!found.isNull())
    return found;
  OdDgDatabase* db = table.database();
  if (!db)
    return OdDgElementId();
  if (table.isPaletteTable())
  {
    if (const_cast<OdDgMaterialTable&>(table).loadPaletteFor(name))
      return table.baseGetAt(name, getErased);
    return OdDgElementId();
  }
  // The palette table becomes resident only when it has a palette to read.
  OdSmartPtr<OdDgMaterialTable> palettes = paletteTableOf(*db, kDgOpenForRead);
  if (palettes.isNull() || palettes.get() == &table)
    return OdDgElementId();
  if (palettes->elementId().isNull())
  {
    {
      std::lock_guard<std::recursive_mutex> lock(*db->materialAssignments().paletteLock);
      if (!hasUnreadPalette(*db, name))
        return OdDgElementId();
    }
    palettes = paletteTableOf(*db, kDgOpenForWrite);
    if (palettes.isNull())
      return OdDgElementId();
  }
  return palettes->getAt(name, getErased);
}
} // namespace

void odDgRegisterMaterialTableHooks()
{
  OdDgElementHooks::TableRules rules;
  rules.tableClass = &OdDgMaterialTable::desc;
  rules.add = &addMaterial;
  rules.getAt = &findMaterial;
  odDgElementHooks().tableRules.push_back(rules);
}

bool OdDgMaterialTable::loadPaletteFor(const OdString& name)
{
  OdDgDatabase* db = database();
  if (!db)
    return false;
  OdDgMaterialAssignments& store = db->materialAssignments();
  std::lock_guard<std::recursive_mutex> lock(*store.paletteLock);
  if (store.paletteMaterials.empty())
    return false;
  bool loaded = false;
  // The list may grow while palettes are read (a palette naming others):
  // positions, not iterators.
  for (std::size_t i = 0; i < store.paletteMaterials.size(); ++i)
  {
    if (store.paletteMaterials[i].first != name)
      continue;
    const OdString palette = store.paletteMaterials[i].second;
    if (std::find(store.palettesRead.begin(), store.palettesRead.end(), palette) != store.palettesRead.end())
      continue;
    store.palettesRead.push_back(palette);
    // Made resident with the first palette it reads.
    OdSmartPtr<OdDgMaterialTable> target = paletteTableOf(*db, kDgOpenForWrite);
    if (target.isNull())
      return loaded;
    // Found again through the palette search, like any palette name: what
    // the list holds came from a file and leads nowhere else.
    target->loadPalette(palette);
    loaded = true;
  }
  return loaded;
}

void OdDgMaterialTable::loadPalette(const OdString& fileName)
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  const OdString path = findPaletteFile(db->appServices(), db, fileName);
  if (path.isEmpty())
    return;
  std::lock_guard<std::recursive_mutex> lock(*db->materialAssignments().paletteLock);
  readPaletteFile(*this, path);
}

void OdDgMaterialTable::writePalette(const OdString& fileName) const
{
  if (!database())
    return;
  OdStreamBufPtr out = openFile(fileName, OdFileMode::kFileWrite, OdFileMode::kShareDenyWrite,
                                OdFileMode::kCreateAlways);
  if (out.isNull())
    return;
  OdDgMaterialPalette::writePaletteLine(*out, OdString(OdDgMaterialPalette::kVersion1Line));
  OdDgMaterialPalette::writePaletteLine(*out, OdString());
  for (OdDgElementIteratorPtr it = createIterator(); !it->done(); it->step())
  {
    OdDgElementPtr e = it->item().openObject();
    if (const OdDgMaterialTableRecord* record = e.isNull() ? nullptr : OdDgMaterialTableRecord::cast(e.get()).get())
      OdDgMaterialPalette::writePaletteEntry(*record, *out);
  }
  if (OdFileStream* file = dynamic_cast<OdFileStream*>(out.get()))
    file->flush();
}

OdDgMaterialEnvironmentMaps OdDgMaterialTable::getEnvironmentMaps() const
{
  OdDgMaterialEnvironmentMaps maps;
  maps.top = getTop();
  maps.bottom = getBottom();
  maps.front = getFront();
  maps.back = getBack();
  maps.left = getLeft();
  maps.right = getRight();
  return maps;
}

void OdDgMaterialTable::setEnvironmentMaps(const OdDgMaterialEnvironmentMaps& maps)
{
  assertWriteEnabled();
  setTop(maps.top);
  setBottom(maps.bottom);
  setFront(maps.front);
  setBack(maps.back);
  setLeft(maps.left);
  setRight(maps.right);
}


OdString OdDgMaterialTableRecord::getPaletteName() const
{
  OdDgDatabase* db = database();
  if (!db)
    return OdString();
  const OdString name = getName();
  OdDgMaterialAssignments& store = db->materialAssignments();
  std::lock_guard<std::recursive_mutex> lock(*store.paletteLock);
  for (const auto& pair : store.paletteMaterials)
  {
    if (pair.first != name)
      continue;
    // Assignment files name palettes as paths of the machine that wrote
    // them, with either separator.
    std::wstring file(pair.second.c_str());
    const std::size_t slash = file.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
      file.erase(0, slash + 1);
    const std::size_t dot = file.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0)
      file.erase(dot);
    return OdString(file.c_str());
  }
  return OdString();
}
