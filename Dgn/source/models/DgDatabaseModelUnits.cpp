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
  hooks.switchModelUnits = &switchModelUnits;
  hooks.createDefaultModel = [](OdDgDatabase& db, bool is3d) { return odDgCreateDefaultModel(&db, is3d); };
}
