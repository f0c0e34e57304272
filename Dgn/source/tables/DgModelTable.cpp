/*
 * Looks up, numbers and creates models through functions registered in the database hooks, handing
 * them the owning database. Where a hook or the database is absent, look-ups answer a null id or
 * 0, while creating a model throws. Counting and notifying work on the table's own member list.
 * The model index is written from that list joined with the models the database holds.
 */
#include "tables/DgTables.h"

#include <set>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "elements/DgDispHeader.h"
#include "storage/DgModelIndex.h"

bool OdDgModelTable::acceptsChildClass(const OdRxClass* cls) const
{
  // False as well while OdDgModel has no class description.
  return cls && OdDgModel::desc() && cls->isDerivedFrom(OdDgModel::desc());
}

OdDgElementId OdDgModelTable::getAt(const OdString& name) const
{
  auto byName = odDgDatabaseHooks().modelByName;
  OdDgDatabase* db = owningDatabase();
  if (!byName || !db || name.isEmpty())
    return OdDgElementId();
  return byName(*db, name);
}

OdDgElementId OdDgModelTable::getAtEntryId(OdUInt32 entryId) const
{
  auto byEntryId = odDgDatabaseHooks().modelByEntryId;
  OdDgDatabase* db = owningDatabase();
  if (!byEntryId || !db)
    return OdDgElementId();
  return byEntryId(*db, entryId);
}

void OdDgModelTable::add(OdDgElement* model, bool createViewGroup)
{
  assertWriteEnabled();
  if (!model)
    return;
  // A null model is ignored, but one of another class throws. The static_cast at the end relies on
  // this check.
  if (!acceptsChildClass(model->isA()))
    throw OdError(eNotThatKindOfClass);
  auto addModel = odDgDatabaseHooks().addModel;
  OdDgDatabase* db = owningDatabase();
  // Without the model kind (or a database) there is nothing to number the
  // model by: it only joins the list.
  if (!addModel || !db)
  {
    OdDgNonDBROCollection::add(model);
    return;
  }
  addModel(*db, static_cast<OdDgModel*>(model), createViewGroup);
}

OdDgModelPtr OdDgModelTable::createDefaultModel(bool is3d)
{
  auto create = odDgDatabaseHooks().createDefaultModel;
  OdDgDatabase* db = owningDatabase();
  // Tested before the database, so with both absent the error is eNotInitializedYet.
  if (!create)
    throw OdError(eNotInitializedYet);
  if (!db)
    throw OdError(eNotInDatabase);
  return create(*db, is3d);
}

OdUInt32 OdDgModelTable::getMaxEntryId() const
{
  auto largest = odDgDatabaseHooks().maxModelEntryId;
  const OdDgDatabase* db = owningDatabase();
  return largest && db ? largest(*db) : 0;
}

OdUInt32 OdDgModelTable::getNextEntryId()
{
  OdDgDatabase* db = owningDatabase();
  // Unlike getMaxEntryId, this throws without a database; an absent hook still gives 0.
  if (!db)
    throw OdError(eNotInDatabase);
  auto next = odDgDatabaseHooks().nextModelEntryId;
  return next ? next(*db) : 0;
}

// Counts the member list only, so a model known just to the database is missing here though
// savedModels returns it.
OdUInt32 OdDgModelTable::getCount() const
{
  OdUInt32 live = 0;
  for (const OdDgElementId& id : members())
    if (!id.isNull() && !id.isErased())
      ++live;
  return live;
}

void OdDgModelTable::notifyChildren(const std::function<void(OdDgElement*)>& operation) const
{
  // Calling an empty std::function would throw std::bad_function_call.
  if (!operation)
    return;
  // A copy: the operation may change the table.
  const std::vector<OdDgElementId> ids = members();
  for (const OdDgElementId& id : ids)
  {
    // Erased models hear it too: they may come back by undo, holding
    // elements that must not miss what the others were told.
    OdDgElementStub* stub = id.stub();
    // Taken from the stub without opening the id, so nothing is loaded; a stub holding no model is
    // passed over.
    OdDgModel* model = stub ? dynamic_cast<OdDgModel*>(stub->object.get()) : nullptr;
    if (model)
      model->forwardToChildren(operation);
  }
}

OdResult OdDgModelTable::readFromStream(const OdDgByteArray* data, std::vector<OdDgModelIndexEntry>& entries)
{
  // Cleared first, so entries of an earlier read do not survive a refusal.
  entries.clear();
  if (!data || data->empty())
    return eInvalidInput;
  return odDgReadModelIndex(*data, entries) ? eOk : eEndOfFile;
}

// Members come first, in table order, then the models only the database knows: members A, B and
// database models B, C give A, B, C.
std::vector<OdDgModelPtr> OdDgModelTable::savedModels() const
{
  std::vector<OdDgModelPtr> out;
  std::set<const OdDgModel*> seen;
  auto take = [&](const OdDgModelPtr& m) {
    // The insert is tested last, so only live models are recorded as seen. Identity is the
    // object's address, not its name or entry id.
    if (m.get() && !m->isErased() && seen.insert(m.get()).second)
      out.push_back(m);
  };
  for (const OdDgElementId& id : members())
    if (!id.isNull() && !id.isErased())
      take(OdDgModel::cast(id.openObject().get()));
  if (const OdDgDatabase* db = owningDatabase())
    for (const OdDgModelPtr& m : db->models())
      take(m);
  return out;
}

OdResult OdDgModelTable::writeToStream(OdDgByteArray* data) const
{
  if (!data)
    return eInvalidInput;
  // Taken once, so every entry of the index is made with the same time.
  const double now = currentTimeMilliseconds();
  std::vector<OdDgModelIndexEntry> entries;
  for (const OdDgModelPtr& m : savedModels())
    entries.push_back(odDgModelIndexEntryFor(*m, now));
  *data = odDgWriteModelIndex(entries);
  return eOk;
}
