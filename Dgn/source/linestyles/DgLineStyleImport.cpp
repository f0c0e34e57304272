/*
 * Copies line style definitions from an RSC map into a drawing's definition table and points named
 * style records at the copies. The import loop copies a style's top definition, and the copying
 * then recurses through its references, so that compounds and line points name their parts by
 * element handle instead of RSC position. Parts are stored before the definition that refers to
 * them, because its bytes are written with their handles in place. One state object runs through
 * the whole import and carries the copy count, the finished styles and the symbol cells. The map
 * of definition users is built before anything is copied and decides what to erase when a style
 * gets a new definition.
 */
#include "linestyles/DgLineStyleImport.h"

#include <algorithm>

#include "database/DgDatabase.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "linestyles/DgLineStyleRecord.h"
#include "rsc/DgLineStyleResources.h"
#include "tables/DgNewElementFromRecord.h"
#include "tables/DgTables.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "linestyles/DgTableRecordClasses.h"
#include "linestyles/DgLineStyleSymbolCells.h"
#include "cells/DgCellHeaderElements.h"

namespace
{
// A definition record of the table holding `impl`; the null id when the
// resource cannot be stored (a record holds at most 65,535 bytes of it).
OdDgElementId addDefinitionRecord(OdDgElement& table, OdDgLineStyleDefTableRecordImpl& impl)
{
  OdDgDatabase* db = table.database();
  if (!db)
    return OdDgElementId();
  OdDgByteArray own;
  // Serializing comes before any element is made, so a resource that cannot be written leaves the
  // table and the database as they were.
  try
  {
    impl.writeFields(own);
  }
  catch (const OdError&)
  {
    return OdDgElementId();
  }
  OdDgLineStyleDefTableRecordPtr made = OdDgLineStyleDefTableRecord::createWithResourceKind(impl.getResourceKind());
  OdDgElementPtr record = odDgCreateNewElementFromRecord(odDgRecordWithOwnData(*made, own));
  // The record enters the database with the table as its owner before it is appended there; the id
  // handed back is read after both steps.
  db->addElement(record.get(), 0, table.elementId());
  odDgAppendTableRecord(&table, record.get());
  return record->elementId();
}

// A record body holding a copy of `resource` (the map's own stays as read).
bool copyResource(const OdDgLineStyleResource& resource, const OdString& name, OdDgLineStyleDefTableRecordImpl& impl)
{
  impl.setName(name);
  impl.setResourceKind(resource.getKind());
  // The resource is asked for after the kind has been set on the record; a kind that yields none
  // ends the copy here.
  if (!impl.resource())
    return false;
  // The copy is a round trip through bytes: the source writes itself out and the new resource of
  // the same kind reads that back, so later changes to references stay in the copy.
  OdBinaryData data;
  resource.writeData(data);
  OdByteReader in(data);
  try
  {
    impl.resource()->readData(in, OdUInt32(data.size()));
  }
  catch (const OdError&)
  {
    return false;
  }
  return true;
}

// The handle of the copy of a reference, or 0 when nothing was copied.
OdUInt64 copyReference(OdDgElement& table, const OdDgLineStyleDefRscMap& map, OdInt32 id, int typeIndex,
                       OdDgLsImportState& state, int depth)
{
  // Going from a definition to one of its parts adds one to the depth here. A style's top
  // definition works at depth 0, its parts at 1, and a chain of references that loops ends once
  // the depth passes kMaxDepth.
  return odDgLsCopyRscDefinition(table, map, OdUInt32(id), typeIndex, state, depth + 1).getHandle();
}

// Copies what a definition refers to and points its references at the
// copies; a line point that already names its line code by handle keeps
// it when `keepLineCodeHandle`.
void copyReferences(OdDgLineStyleResource& resource, OdDgElement& table, const OdDgLineStyleDefRscMap& map,
                    OdDgLsImportState& state, int depth, bool keepLineCodeHandle)
{
  if (resource.getKind() == OdDgLineStyleResource::kCompound)
  {
    auto& compound = static_cast<OdDgCompoundLineStyleResource&>(resource);
    for (OdUInt32 i = 0; i < compound.getComponentsCount(); ++i)
    {
      OdDgCompoundComponentInfo c;
      compound.getComponent(i, c);
      const OdUInt64 handle = copyReference(table, map, c.getId(), c.getType(), state, depth);
      // A component whose target was not copied stays as it was read, RSC id included, and the
      // rest are still handled.
      if (handle == 0)
        continue;
      // The handle takes over from the RSC position, so the id is cleared. `c` is a local value,
      // and setComponent is what puts the change back into the resource.
      c.setId(0);
      c.handle = handle;
      compound.setComponent(i, c);
    }
  }
  else if (resource.getKind() == OdDgLineStyleResource::kLinePoint)
  {
    auto& point = static_cast<OdDgLinePointResource&>(resource);
    // The flag is true for a style's top definition and false for nested ones. With it set, a
    // nonzero line code handle leaves both id and handle alone; the symbols below are copied
    // either way.
    if (!keepLineCodeHandle || point.getLineCodeHandle() == 0)
    {
      const OdUInt64 handle = copyReference(table, map, point.getLineCodeId(), point.getLineCodeType(), state, depth);
      if (handle != 0)
      {
        point.setLineCodeId(0);
        point.setLineCodeHandle(handle);
      }
    }
    for (OdUInt32 i = 0; i < point.getSymbolsCount(); ++i)
    {
      OdDgLinePointSymbolInfo s;
      point.getSymbol(i, s);
      const OdUInt64 handle = copyReference(table, map, s.getId(), s.getType(), state, depth);
      if (handle == 0)
        continue;
      s.setId(0);
      s.setHandle(handle);
      point.setSymbol(i, s);
    }
  }
}

// The cell carrying the geometry of the symbol at `position`: the one its
// handle names in the database, else one built once per import from its
// element bytes; null when it has neither.
OdDgElementId sourceSymbolCell(const OdDgPointSymbolResource& symbol, OdDgDatabase* db, OdUInt32 position,
                               bool v7, OdDgLsImportState& state)
{
  // A handle that no longer leads to an element is no failure: the code falls through and builds
  // the cell from the symbol's bytes.
  if (symbol.getSymbolHandle() != 0)
  {
    const OdDgElementId byHandle = db->getElementId(symbol.getSymbolHandle());
    if (!byHandle.isNull())
      return byHandle;
  }
  // The position alone is not a unique key, since the V7 and the other form of symbol are looked
  // up under separate types and may share a number.
  const auto key = std::make_pair(v7, position);
  const auto built = state.builtCells.find(key);
  if (built != state.builtCells.end())
    return built->second;
  const OdDgElementPtr cell = odDgBuildSymbolCell(symbol, db, v7);
  // A failed build is not remembered, so the next use of this symbol tries again.
  if (cell.isNull())
    return OdDgElementId();
  // The stub gives the built cell an id without adding it to the database, so callers can open it
  // like any other element. The id points at the stub itself; moving the unique_ptr into the state
  // keeps that address, and the id holds as long as the state does.
  std::unique_ptr<OdDgElementStub> stub(new OdDgElementStub());
  stub->object = cell.get();
  const OdDgElementId id(stub.get());
  state.builtStubs.push_back(std::move(stub));
  cell->setElementId(id);
  state.builtCells.emplace(key, id);
  return id;
}

// The handle of the definition table's copy of the symbol's cell, copied
// on first use; 0 when the symbol has no cell.
OdUInt64 copySymbolCell(const OdDgPointSymbolResource& symbol, OdDgElement& table, OdUInt32 position, int typeIndex,
                        OdDgLsImportState& state)
{
  // The table arrives as a plain element, but symbol cells can be added just to a definition
  // table; with another table the symbol gets no cell.
  OdDgLineStyleDefTable* definitions = dynamic_cast<OdDgLineStyleDefTable*>(&table);
  OdDgDatabase* db = table.database();
  if (!definitions || !db)
    return 0;
  const OdDgElementId source =
      sourceSymbolCell(symbol, db, position, typeIndex == kLsTypePointSymbolV7, state);
  if (source.isNull())
    return 0;
  // The search goes by source cell, not by RSC position, so two symbols whose handles name the
  // same cell share one copy.
  for (const auto& copied : state.cells)
    if (copied.first == source)
      return copied.second.getHandle();
  const OdDgElementPtr cell = source.openObject();
  const OdDgCellHeaderElement* header = dynamic_cast<const OdDgCellHeaderElement*>(cell.get());
  if (!header)
    return 0;
  // A clone goes into the definition table and the source cell stays where it is. The 3d and 2d
  // headers need separate casts to pick the matching addSymbolCell; another kind of header gives
  // 0.
  const OdDgElementPtr copy = header->clone();
  if (OdDgCellHeader3d* cell3d = dynamic_cast<OdDgCellHeader3d*>(copy.get()))
    definitions->addSymbolCell(cell3d);
  else if (OdDgCellHeader2d* cell2d = dynamic_cast<OdDgCellHeader2d*>(copy.get()))
    definitions->addSymbolCell(cell2d);
  else
    return 0;
  // Recorded after the copy has joined the table, so an attempt that failed leaves no entry
  // behind.
  state.cells.emplace_back(source, copy->elementId());
  return copy->elementId().getHandle();
}

bool copiedKind(int kind)
{
  // An inclusive range test, which ties this to the order of the enum: a new kind placed between
  // these two would be copied without further change.
  return kind >= OdDgLineStyleResource::kPointSymbol && kind <= OdDgLineStyleResource::kLinePoint;
}
} // namespace

OdDgElementId odDgLsCopyRscDefinition(OdDgElement& table, const OdDgLineStyleDefRscMap& map, OdUInt32 position,
                                      int typeIndex, OdDgLsImportState& state, int depth)
{
  // Depths 0 to kMaxDepth pass. The copy count belongs to the whole import, and since finished
  // definitions are not looked up again here, a line code used by two line points is copied and
  // counted twice.
  if (depth > OdDgLsImportState::kMaxDepth || state.copies >= OdDgLsImportState::kMaxCopies)
    return OdDgElementId();
  const OdDgRscLineStyleDefPtr def = map.getDefinitionAt(position, typeIndex);
  if (def.isNull() || !def->getResource() || !copiedKind(def->getResourceKind()))
    return OdDgElementId();
  // Counted before the work starts, so an attempt that fails further down, and the parts copied on
  // its behalf, use up the allowance too.
  ++state.copies;
  OdDgLineStyleDefTableRecordImpl impl;
  if (!copyResource(*def->getResource(), def->getName(), impl))
    return OdDgElementId();
  // Records never store a symbol's element bytes: its geometry reaches
  // the drawing as a cell of the definition table.
  if (impl.resource()->getKind() == OdDgLineStyleResource::kPointSymbol)
  {
    auto& symbol = static_cast<OdDgPointSymbolResource&>(*impl.resource());
    // The cell comes from the map's own resource, and the result replaces whatever handle the copy
    // had read, with 0 when there is no cell.
    symbol.setSymbolHandle(copySymbolCell(static_cast<const OdDgPointSymbolResource&>(*def->getResource()), table,
                                          position, typeIndex, state));
  }
  // References are settled before the record is stored, because addDefinitionRecord writes the
  // resource's bytes at that moment.
  copyReferences(*impl.resource(), table, map, state, depth, false);
  return addDefinitionRecord(table, impl);
}

OdDgElementId odDgLsCopyRscLineStyleDefinition(const OdDgRscLineStyleDef& definition, OdDgElement& table,
                                              const OdDgLineStyleDefRscMap& map, const OdString& name,
                                              OdDgLsImportState& state)
{
  // A name already handled gives back its first result, which may be the null id of a definition
  // that could not be copied.
  for (const auto& copied : state.styles)
    if (copied.first == name)
      return copied.second;
  OdDgElementId id;
  const int kind = definition.getResourceKind();
  OdDgLineStyleDefTableRecordImpl impl;
  // A definition without a name of its own is stored under the style's name.
  if (definition.getResource() && kind != OdDgLineStyleResource::kPointSymbol && copiedKind(kind) &&
      copyResource(*definition.getResource(), definition.getName().isEmpty() ? name : definition.getName(), impl))
  {
    copyReferences(*impl.resource(), table, map, state, 0, true);
    id = addDefinitionRecord(table, impl);
  }
  state.styles.emplace_back(name, id);
  return id;
}

OdDgLsImportState::~OdDgLsImportState()
{
  // Cells built for the import must not keep ids into freed stubs.
  for (const std::unique_ptr<OdDgElementStub>& stub : builtStubs)
  {
    OdDgElement* cell = dynamic_cast<OdDgElement*>(stub->object.get());
    // The body runs before the members are destroyed, so the stubs are still alive here. A cell
    // that has since been given another id keeps it.
    if (cell && cell->elementId().stub() == stub.get())
      cell->setElementId(OdDgElementId());
  }
}

void DefinitionUserMap::build(const OdDgElement& styles, const OdDgElement& definitions)
{
  // The empty entries must exist before the styles are walked, since addUser records users just
  // for definitions that have one.
  for (const OdDgElementId& id : definitions.childIds())
    if (!id.isNull() && !id.isErased() && !OdDgLineStyleDefTableRecord::cast(id.openObject().get()).isNull())
      m_users[id].clear();
  for (const OdDgElementId& id : styles.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(id.openObject().get());
    if (style.isNull())
      throw OdError(eNotThatKindOfClass);
    if (style->getFlagBit0())
    {
      const OdDgElementId definition = style->getDefinitionId();
      // The user on record is the top definition itself, not the style, which is why purge takes a
      // definition id.
      addUser(definition, definition);
    }
  }
}

void DefinitionUserMap::addUser(const OdDgElementId& user, const OdDgElementId& definition)
{
  std::vector<OdDgElementId> path;
  addUser(user, definition, path);
}

// Walks the references depth first and records `user` on the way back. For a compound C that uses
// line point L, which uses line code S, addUser(C, C) puts C into the lists of S, L and C.
void DefinitionUserMap::addUser(const OdDgElementId& user, const OdDgElementId& definition,
                                std::vector<OdDgElementId>& path)
{
  // A definition met again on its own path is a cycle of the file.
  if (definition.isNull() || std::find(path.begin(), path.end(), definition) != path.end() ||
      path.size() > std::size_t(OdDgLsImportState::kMaxDepth))
    return;
  OdDgLineStyleDefTableRecordPtr record = OdDgLineStyleDefTableRecord::cast(definition.openObject().get());
  if (record.isNull())
    return;
  OdDgDatabase* db = record->database();
  const OdDgLineStyleResourcePtr resource = record->getResource();
  // The path holds just the chain from the top to here and is popped on the way out. A definition
  // shared by two branches is therefore visited in both and not mistaken for a cycle.
  path.push_back(definition);
  const auto follow = [&](OdUInt64 handle) {
    if (handle != 0 && db)
    {
      const OdDgElementId reached = db->getElementId(handle);
      if (!reached.isNull())
        addUser(user, reached, path);
    }
  };
  if (!resource.isNull() && resource->getKind() == OdDgLineStyleResource::kCompound)
  {
    const auto& compound = static_cast<const OdDgCompoundLineStyleResource&>(*resource);
    for (OdUInt32 i = 0; i < compound.getComponentsCount(); ++i)
    {
      OdDgCompoundComponentInfo c;
      compound.getComponent(i, c);
      follow(c.handle);
    }
  }
  else if (!resource.isNull() && resource->getKind() == OdDgLineStyleResource::kLinePoint)
  {
    const auto& point = static_cast<const OdDgLinePointResource&>(*resource);
    follow(point.getLineCodeHandle());
    for (OdUInt32 i = 0; i < point.getSymbolsCount(); ++i)
    {
      OdDgLinePointSymbolInfo s;
      point.getSymbol(i, s);
      follow(s.getHandle());
    }
  }
  path.pop_back();
  auto entry = m_users.find(definition);
  // The same user can arrive by several routes and is kept once, so that the list shows who uses
  // the definition and not how often.
  if (entry != m_users.end() && std::find(entry->second.begin(), entry->second.end(), user) == entry->second.end())
    entry->second.push_back(user);
}

void DefinitionUserMap::purge(const OdDgElementId& definition)
{
  // Ids are gathered first because erasing from the map inside the loop over it would break the
  // iteration. With lists C:{C}, L:{C, D}, S:{C}, purge(C) leaves L:{D} and erases C and S. An
  // entry whose list was empty from the start goes as well.
  std::vector<OdDgElementId> unused;
  for (auto& entry : m_users)
  {
    auto& users = entry.second;
    users.erase(std::remove(users.begin(), users.end(), definition), users.end());
    if (users.empty())
      unused.push_back(entry.first);
  }
  for (const OdDgElementId& id : unused)
  {
    m_users.erase(id);
    OdDgElementPtr element = id.openObject();
    if (!element.isNull() && !id.isErased())
      element->erase(true);
  }
}

const std::vector<OdDgElementId>* DefinitionUserMap::usersOf(const OdDgElementId& definition) const
{
  // Null means the definition has no entry, while an empty list means it has one but no users. The
  // pointer leads into the map, so it must not be held across a purge.
  auto entry = m_users.find(definition);
  return entry == m_users.end() ? nullptr : &entry->second;
}

bool odDgLsImportRscFile(OdDgDatabase* db, const OdString& path)
{
  if (!db || path.isEmpty())
    return false;
  OdDgLineStyleDefRscMapPtr map = OdDgLineStyleDefRscMap::createObject();
  map->readRscFile(path);
  // Returning here, before the tables are opened for writing, is what keeps an empty map from
  // touching the drawing.
  if (map->getCount() == 0)
    return true;
  OdDgLineStyleTablePtr styles = db->getLineStyleTable(kDgOpenForWrite);
  OdDgLineStyleDefTablePtr definitions = db->getLineStyleDefTable(kDgOpenForWrite);
  DefinitionUserMap users;
  // Built before the first copy, so the definitions this import adds have no entry and a later
  // purge cannot erase them.
  users.build(*styles, *definitions);
  OdDgLsImportState state;
  for (OdUInt32 i = 0; i < map->getCount(); ++i)
  {
    const OdString name = map->getNameAt(i);
    const OdDgRscLineStyleDefPtr definition = map->getDefinition(name);
    if (definition.isNull() || definition->getResourceKind() == 0)
      continue;
    // The new definition is copied before the existing record is touched, so a style that cannot
    // be copied leaves the old one as it was.
    const OdDgElementId id = odDgLsCopyRscLineStyleDefinition(*definition, *definitions, *map, name, state);
    if (id.isNull())
      continue;
    const OdDgElementId existing = styles->getAt(name);
    OdDgLineStyleTableRecordPtr style =
        existing.isNull() ? OdDgLineStyleTableRecordPtr() : OdDgLineStyleTableRecord::cast(existing.openObject().get());
    if (!style.isNull() && (style->getEntryId() <= OdDgLineStyleEntryId::kLastBuiltIn ||
                            style->getEntryId() >= OdDgLineStyleEntryId::kByCell))
      continue;                                   // the standard styles keep their meaning
    if (!style.isNull())
    {
      // The purge needs the old definition id and so must run before setDefinitionId overwrites it
      // below.
      if (style->getFlagBit0())
        users.purge(style->getDefinitionId());
    }
    else
    {
      style = OdDgLineStyleTableRecord::createObject();
      style->setName(name);
      db->addElement(style.get(), 0);
      // The record is already in the database when the table is asked to take it; if the table
      // refuses, it is erased again so that it does not stay behind outside the table.
      if (styles->add(style.get()) != eOk)
      {
        style->erase(true);
        continue;
      }
    }
    style->setRscFileName(path);
    style->setUnitsType(1);
    style->setDefinitionKind(OdUInt16(definition->getResourceKind()));
    style->setDefinitionId(id);
    // This bit makes DefinitionUserMap::build count the record's definition as used, and a later
    // import purge that definition when it replaces the style.
    style->setFlagBit0(true);
    style->invalidateCache();
  }
  return true;
}
