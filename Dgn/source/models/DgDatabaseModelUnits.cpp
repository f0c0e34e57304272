// The database's view of a model's name and units: the name a model being
// loaded starts with, the switch of its units mode and the factor between
// its units modes, which the model's own unit definitions give.
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "models/DgViewClasses.h"

double OdDgDatabase::unitsModeFactor(const OdDgModel& model, OdInt32 mode)
{
  if (mode < 0 || mode > 4)
    return 1.0;
  return model.getUnitConversionFactor(model.getWorkingUnitKind(), mode);
}

namespace
{
void nameNewModel(OdDgModel& model, const OdString& name)
{
  model.setName(name);
}

OdUInt64 modelOwnHandle(const OdDgModel& model)
{
  const OdUInt64 handle = model.fields().ownHandle();
  return handle == CDGModel::kUnassignedHandle ? 0 : handle;
}

// The record written anew: the stored entry count of the storages just
// written and the time of the save. A header the record could not take
// whole (units it had to replace, a linkage area outside its data) goes back
// as held rather than repaired behind the file's back; a model with no full
// header of its own yet (a new one) gets one.
std::vector<OdUInt8> modelHeaderForSave(const OdDgModel& model, OdUInt32 entryCount)
{
  CDGModel record = model.fields();
  if (model.headerData().size() >= CDGModel::kFixedSize && (record.unitsRepaired() || record.linkageAreaIgnored()))
    return model.headerData();
  // The table gives a model without a header the handle of its element.
  if (record.ownHandle() == CDGModel::kUnassignedHandle && !model.elementId().isNull())
    record.setOwnHandle(model.elementId().getHandle());
  return record.toStream(entryCount);
}

double switchModelUnits(OdDgModel& model, int mode)
{
  return model.switchUnitsMode(mode);
}
} // namespace

void odDgRegisterModelDatabaseHooks()
{
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.nameNewModel = &nameNewModel;
  hooks.modelOwnHandle = &modelOwnHandle;
  hooks.modelHeaderForSave = &modelHeaderForSave;
  hooks.switchModelUnits = &switchModelUnits;
  hooks.createDefaultModel = [](OdDgDatabase& db, bool is3d) { return odDgCreateDefaultModel(&db, is3d); };
  hooks.addModel = [](OdDgDatabase& db, OdDgModel* model, bool createViewGroup) {
    return odDgModelTableAdd(&db, model, createViewGroup);
  };
  hooks.modelByName = [](OdDgDatabase& db, const OdString& name) { return odDgModelTableGetAt(&db, name); };
  hooks.modelByEntryId = [](OdDgDatabase& db, OdUInt32 entryId) { return odDgModelTableGetAtEntryId(&db, entryId); };
  hooks.maxModelEntryId = [](const OdDgDatabase& db) { return odDgModelTableMaxEntryId(&db); };
  hooks.nextModelEntryId = [](OdDgDatabase& db) { return odDgModelTableNextEntryId(&db); };
}
